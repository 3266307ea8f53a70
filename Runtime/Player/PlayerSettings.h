#pragma once
// PlayerSettings: the settings chosen for the built player (manager slot 0, class id 129, stored
// version 11): product names and ids, the initial screen orientation and the orientations that
// auto-rotation may use, screen and display-buffer options, audio options, the default cursor, the
// splash screen, the VR device options and assets kept loaded with the settings. Settings of other
// target platforms are part of the stored layout; they are carried in memory and written back
// unchanged, never read here.
//
// Fields stored under older names stay readable through the renames the class registers:
// "defaultWebScreenWidth", "defaultWebScreenHeight", "iPhoneBundleVersion", "enableHWStatistics",
// "Override IPod Music" and "singlePassStereoRendering".
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

// A reference to an object of a class that is named in the stored layout ("PPtr<Texture2D>",
// "PPtr<Sprite>"); in memory the instance id.
template <const char* TypeName>
struct NamedObjectReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return TypeName; }
    static constexpr uint32_t kMinimumStreamedSize = kPPtrStreamedSize;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferPPtrInstanceID(instanceID, transfer);
    }
};
inline constexpr char kTexture2DReferenceType[] = "PPtr<Texture2D>";
inline constexpr char kSpriteReferenceType[] = "PPtr<Sprite>";
using Texture2DReference = NamedObjectReference<kTexture2DReferenceType>;
using SpriteReference = NamedObjectReference<kSpriteReferenceType>;

// x, y, width, height.
struct SplashRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;

    static const char* GetTypeString() { return "Rectf"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 16;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SplashScreenLogo
{
    SpriteReference logo;
    float duration = 2.0f;   // seconds; the splash screen shows each logo at least 2 seconds

    static const char* GetTypeString() { return "SplashScreenLogo"; }
    static constexpr uint32_t kMinimumStreamedSize = kPPtrStreamedSize + 4;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class PlayerSettings;

// The splash-screen settings; stored flat among the fields of the settings.
struct SplashScreenSettings
{
    PlayerSettings* owner = nullptr;   // not stored
    ColorRGBAf backgroundColor;
    bool showSplashScreen = true;
    bool showLogo = true;
    float overlayOpacity = 1.0f;
    int32_t animation = 1;             // 0 no zoom, 1 fixed zoom pair, 2 the zooms below
    int32_t logoStyle = 1;
    int32_t drawMode = 0;
    float backgroundAnimationZoom = 1.0f;
    float logoAnimationZoom = 1.0f;
    float backgroundLandscapeAspect = 1.0f;
    float backgroundPortraitAspect = 1.0f;
    SplashRect backgroundLandscapeUvs;
    SplashRect backgroundPortraitUvs;
    dynamic_array<SplashScreenLogo> logos;
    Texture2DReference backgroundLandscape;
    Texture2DReference backgroundPortrait;
    Texture2DReference virtualRealitySplashScreen;

    explicit SplashScreenSettings(MemoryLabel label);
    void Reset();
};

// Stored "4:3", "5:4", "16:10", "16:9", "Others"; in memory "Others" first.
struct AspectRatios
{
    bool others = true;
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct VRSettings
{
    int32_t cardboardDepthFormat = 0;
    bool cardboardEnableTransitionView = false;
    int32_t daydreamDepthFormat = 0;
    bool daydreamUseSustainedPerformanceMode = false;
    int32_t hololensDepthFormat = 1;

    static const char* GetTypeString() { return "VRSettings"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The stored fields of the player settings other than the splash screen, with their defaults.
// Public: the readers throughout the engine read them directly.
struct PlayerSettingsFields
{
    GUID productGUID;
    bool androidProfiler = false;
    int32_t defaultScreenOrientation = 4;   // 0..3 an orientation, 4 auto-rotation
    int32_t targetDevice = 2;
    bool useOnDemandResources = false;
    int32_t accelerometerFrequency = 60;
    core::string companyName;
    core::string productName;
    Texture2DReference defaultCursor;
    Vector2f cursorHotspot = Vector2f(0.0f, 0.0f);
    Texture2DReference holographicTrackingLossScreen;
    int32_t defaultScreenWidth = 1024;
    int32_t defaultScreenHeight = 768;
    int32_t defaultScreenWidthWeb = 960;
    int32_t defaultScreenHeightWeb = 600;
    int32_t m_StereoRenderingPath = 0;
    int32_t m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    dynamic_array<int32_t> m_StackTraceTypes = dynamic_array<int32_t>(6, 1);
    int32_t iosShowActivityIndicatorOnLoading = -1;
    int32_t androidShowActivityIndicatorOnLoading = -1;
    int32_t tizenShowActivityIndicatorOnLoading = -1;
    int32_t iosAppInBackgroundBehavior = 0;
    int32_t displayResolutionDialog = 1;
    bool iosAllowHTTPDownload = true;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool disableDepthAndStencilBuffers = false;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool muteOtherAudioSources = false;
    bool prepareIOSForRecording = false;
    int32_t deferSystemGesturesMode = 0;   // edge bits 1, 2, 4, 8
    bool hideHomeButton = false;
    bool submitAnalytics = true;
    bool usePlayerLog = true;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    core::string macAppStoreCategory = core::string("public.app-category.games");
    bool gpuSkinning = false;
    bool graphicsJobs = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    bool allowFullscreenSwitch = true;
    int32_t graphicsJobMode = 0;
    int32_t macFullscreenMode = 2;
    int32_t d3d9FullscreenMode = 1;
    int32_t d3d11FullscreenMode = 1;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    bool xboxEnablePIXSampling = false;
    bool n3dsDisableStereoscopicView = false;
    bool n3dsEnableSharedListOpt = true;
    bool n3dsEnableVSync = false;
    bool ignoreAlphaClear = false;
    int32_t xboxOneResolution = 0;
    int32_t xboxOneSResolution = 0;
    int32_t xboxOneXResolution = 3;
    int32_t xboxOneMonoLoggingLevel = 0;
    int32_t xboxOneLoggingLevel = 1;
    int32_t videoMemoryForVertexBuffers = 0;
    int32_t psp2PowerMode = 0;
    bool psp2AcquireBGM = true;
    int32_t wiiUTVResolution = 0;
    int32_t wiiUGamePadMSAA = 1;
    bool wiiUSupportsNunchuk = false;
    bool wiiUSupportsClassicController = false;
    bool wiiUSupportsBalanceBoard = false;
    bool wiiUSupportsMotionPlus = false;
    bool wiiUSupportsProController = false;
    bool wiiUAllowScreenCapture = true;
    int32_t wiiUControllerCount = 0;
    AspectRatios m_SupportedAspectRatios;
    core::string bundleVersion = core::string("1.0");
    dynamic_array<PPtr<Object> > preloadedAssets;
    int32_t metroInputSource = 0;
    bool m_HolographicPauseOnTrackingLoss = true;
    bool xboxOneDisableKinectGpuReservation = false;
    bool xboxOneEnable7thCore = false;
    VRSettings vrSettings;
    bool protectGraphicsMemory = false;
    bool useHDRDisplay = false;
    core::string cloudProjectId;
    core::string projectName;
    core::string organizationId;
    bool cloudEnabled = false;
    bool enableNewInputSystem = false;

};

class PlayerSettings : public GlobalGameManager, public PlayerSettingsFields
{
    VEXRA_DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager)
public:
    static constexpr int32_t kStackTraceTypeCount = 6;

    PlayerSettings(MemoryLabel label, ObjectCreationMode mode);
    ~PlayerSettings() override;

    // Modes 1 and 2 with a graphics device: the default cursor; always: the stack-trace kinds of
    // the six log types.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Colour space into 0..1, six stack-trace entries (missing ones 1, surplus dropped).
    void CheckConsistency() override;
    // The defaults of every stored field, except the product, company and project identity.
    void Reset() override;

    // Orientation index 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape left;
    // another index reports "orientation out of range" and answers false.
    bool GetAutorotationAllowed(int32_t orientation) const;
    int32_t GetActiveColorSpace() const { return m_ActiveColorSpace; }

    bool GetShowSplashScreen() const { return m_Splash.showSplashScreen; }
    float GetOverlayOpacity() const { return m_Splash.overlayOpacity < 0.0f ? 0.0f : m_Splash.overlayOpacity; }
    float GetBackgroundLandscapeAspect() const { return m_Splash.backgroundLandscapeAspect; }
    float GetBackgroundPortraitAspect() const { return m_Splash.backgroundPortraitAspect; }
    const SplashRect& GetBackgroundLandscapeUvs() const { return m_Splash.backgroundLandscapeUvs; }
    const SplashRect& GetBackgroundPortraitUvs() const { return m_Splash.backgroundPortraitUvs; }
    int32_t GetBackgroundLandscape() const { return m_Splash.backgroundLandscape.instanceID; }
    int32_t GetBackgroundPortrait() const { return m_Splash.backgroundPortrait.instanceID; }
    const SplashScreenSettings& GetSplashScreen() const { return m_Splash; }
    SplashScreenSettings& EditSplashScreen() { return m_Splash; }

    // Applies "defaultCursor" with "cursorHotspot" (the post-initialise class callback's step).
    void ApplyDefaultCursor() const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Class callbacks: the renames; the default cursor once graphics exist; nothing at clean-up.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass() {}

private:
    void ResizeStackTraceTypes();

    SplashScreenSettings m_Splash;
};

// The manager of slot 0; readers that run after the global managers are loaded use it.
PlayerSettings& GetPlayerSettings();
// The same, or null while no settings exist.
PlayerSettings* GetPlayerSettingsIfExists();
// The settings' colour space (0 gamma, 1 linear), -1 without settings: the query behind the
// engine's GetActiveColorSpace (ColorUtility.h), which every player settings object installs.
int32_t QueryActiveColorSpace();
// The settings' "runInBackground", false without settings.
bool GetRunInBackground();
