/*
 * Gives the player settings object its defaults, its stored layout and its links to the rest of
 * the engine. InitializeClass registers old field names, Transfer moves the fields in a fixed
 * order, CheckConsistency brings values back into range, and AwakeFromLoad hands the cursor and
 * stack-trace kinds to the systems that use them. The free functions at the end look up the
 * installed object at each call; all but GetPlayerSettings accept that there may be none.
 */
#include "Runtime/Player/PlayerSettings.h"

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/Cursor.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Serialize/SerializeGUID.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(PlayerSettings)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(PlayerSettings)

namespace
{
// Transfer passes this to SetVersion but has no branch for older versions; fields stored under
// older names are matched through kRenamedFields instead.
constexpr int32_t kStoredVersion = 11;

// About (0.133, 0.173, 0.212) and opaque. The splash constructor and Reset both use it, so a new
// object and a reset one agree.
const ColorRGBAf kDefaultSplashColor(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);

// Old stored name -> current name.
constexpr const char* kRenamedFields[][2] = {
    {"defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"iPhoneBundleVersion", "bundleVersion"},
    {"enableHWStatistics", "submitAnalytics"},
    {"Override IPod Music", "muteOtherAudioSources"},
    {"singlePassStereoRendering", "m_StereoRenderingPath"},
};

// The log types whose stack-trace kinds the settings carry, in stored order.
constexpr LogType kStackTraceLogTypes[PlayerSettings::kStackTraceTypeCount] = {
    LogType_Error, LogType_Assert, LogType_Warning, LogType_Log, LogType_Exception, static_cast<LogType>(5),
};

// A stored 0 is not a valid full-screen mode of that platform; it reads as 1.
void FixMacFullscreenMode(int32_t& mode)
{
    if (mode == 0)
        mode = 1;
}
}  // namespace

// In a sequential stream the order of these calls is the stored layout, here and in the other
// Transfer templates. Moving, adding or dropping a call, Align included, shifts what is read after
// it.
template <class TransferFunction>
void SplashRect::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(width, "width");
    transfer.Transfer(height, "height");
}

template <class TransferFunction>
void SplashScreenLogo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(logo, "logo");
    transfer.Transfer(duration, "duration");
    transfer.Align();
}

template <class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer)
{
    // The string is the stored name and need not match the member: ratio16x9 is stored as "16:9".
    transfer.Transfer(ratio4x3, "4:3");
    transfer.Transfer(ratio5x4, "5:4");
    transfer.Transfer(ratio16x10, "16:10");
    transfer.Transfer(ratio16x9, "16:9");
    transfer.Transfer(others, "Others");
    transfer.Align();
}

namespace
{
// Carries no values, yet still takes the "none" place among the devices; its Transfer only aligns.
struct VRDeviceNone
{
    static const char* GetTypeString() { return "DeviceNone"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Align(); }
};

// The members are references into VRSettings, so a read through this short-lived wrapper lands
// directly in the settings. It must not outlive the VRSettings it was built from.
struct VRCardboard
{
    int32_t& depthFormat;
    bool& enableTransitionView;
    static const char* GetTypeString() { return "Google"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(depthFormat, "depthFormat");
        transfer.Align();
        transfer.Transfer(enableTransitionView, "enableTransitionView");
        transfer.Align();
    }
};

struct VRDaydream
{
    int32_t& depthFormat;
    bool& useSustainedPerformanceMode;
    // The same type string as VRCardboard; the two are told apart by the field names "cardboard"
    // and "daydream" that VRSettings gives them.
    static const char* GetTypeString() { return "Google"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(depthFormat, "depthFormat");
        transfer.Transfer(useSustainedPerformanceMode, "useSustainedPerformanceMode");
        transfer.Align();
        transfer.Align();
    }
};

struct VRHoloLens
{
    int32_t& depthFormat;
    static const char* GetTypeString() { return "HoloLens"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(depthFormat, "depthFormat");
        transfer.Align();
    }
};
}  // namespace

// The members are flat, but the stored form has one group per device. The wrappers bridge the two:
// depthFormat inside "daydream" is read into daydreamDepthFormat, while depthFormat inside
// "hololens" goes to hololensDepthFormat. The same field name can therefore appear in three groups
// without a clash.
template <class TransferFunction>
void VRSettings::Transfer(TransferFunction& transfer)
{
    VRDeviceNone none;
    VRCardboard cardboard{cardboardDepthFormat, cardboardEnableTransitionView};
    VRDaydream daydream{daydreamDepthFormat, daydreamUseSustainedPerformanceMode};
    VRHoloLens hololens{hololensDepthFormat};
    transfer.Transfer(none, "none");
    transfer.Transfer(cardboard, "cardboard");
    transfer.Transfer(daydream, "daydream");
    transfer.Transfer(hololens, "hololens");
}

SplashScreenSettings::SplashScreenSettings(MemoryLabel label) : backgroundColor(kDefaultSplashColor), logos(label)
{
}

// Leaves owner alone, so the back pointer set in the PlayerSettings constructor survives a reset.
void SplashScreenSettings::Reset()
{
    backgroundColor = kDefaultSplashColor;
    showSplashScreen = true;
    showLogo = true;
    overlayOpacity = 1.0f;
    animation = 1;
    logoStyle = 1;
    drawMode = 0;
    backgroundAnimationZoom = 1.0f;
    logoAnimationZoom = 1.0f;
    backgroundLandscapeAspect = 1.0f;
    backgroundPortraitAspect = 1.0f;
    backgroundLandscapeUvs = SplashRect();
    backgroundPortraitUvs = SplashRect();
    // Clearing drops the entries; the shrink that follows gives back their storage too.
    logos.clear();
    logos.shrink_to_fit();
    backgroundLandscape = Texture2DReference();
    backgroundPortrait = Texture2DReference();
    virtualRealitySplashScreen = Texture2DReference();
}

PlayerSettings::PlayerSettings(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Splash(label)
{
    // Construction leaves the strings empty; Reset gives the stored defaults.
    macAppStoreCategory.clear();
    bundleVersion.clear();
    // Points at this very object, so it holds only while the splash settings stay inside the
    // PlayerSettings that contains them.
    m_Splash.owner = this;
    // The engine's colour-space query reads the installed player settings; it holds no state of
    // this object, so it stays installed.
    SetActiveColorSpaceQuery(&QueryActiveColorSpace);
}

PlayerSettings::~PlayerSettings() = default;

void PlayerSettings::Reset()
{
    Super::Reset();
    // The identity of the product and project keeps its values; the stack-trace list keeps its
    // entries and is brought to six.
    const GUID guid = productGUID;
    // These copies have to be taken before the assignment below, which overwrites the fields they
    // come from.
    core::string company = companyName, product = productName;
    core::string cloud = cloudProjectId, project = projectName, organization = organizationId;
    dynamic_array<int32_t> stackTraceTypes(m_StackTraceTypes, MemLabel::TempAlloc);

    // Assigning through the base reference replaces only the PlayerSettingsFields part of the
    // object. m_Splash is a member of PlayerSettings itself and is not reached by this, which is
    // why it gets its own Reset at the end.
    static_cast<PlayerSettingsFields&>(*this) = PlayerSettingsFields();
    preloadedAssets.shrink_to_fit();
    productGUID = guid;
    companyName = company;
    productName = product;
    cloudProjectId = cloud;
    projectName = project;
    organizationId = organization;
    m_StackTraceTypes = stackTraceTypes;
    // Needed after the restore because the kept list may have another length; an empty one becomes
    // six entries of 1.
    ResizeStackTraceTypes();
    m_Splash.Reset();
}

void PlayerSettings::ResizeStackTraceTypes()
{
    // Existing entries stay and new ones are set to 1: a list of 0, 2 becomes 0, 2, 1, 1, 1, 1. A
    // list of eight is cut to its first six.
    m_StackTraceTypes.resize_initialized(static_cast<size_t>(kStackTraceTypeCount), 1);
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Clamps to 0 or 1: a stored -3 becomes 0 and a stored 5 becomes 1. The lower bound also keeps
    // a stored negative from being mistaken for the -1 that QueryActiveColorSpace returns when
    // there are no settings.
    if (m_ActiveColorSpace < 0)
        m_ActiveColorSpace = 0;
    else if (m_ActiveColorSpace > 1)
        m_ActiveColorSpace = 1;
    if (m_StackTraceTypes.size() != static_cast<size_t>(kStackTraceTypeCount))
        ResizeStackTraceTypes();
}

void PlayerSettings::ApplyDefaultCursor() const
{
    // The cursor is kept as an instance id and looked up at each call, so a later call picks up an
    // object that has been loaded in the meantime.
    Cursor::SetDefaultCursor(Object::IDToPointer(defaultCursor.instanceID), cursorHotspot);
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Only the cursor depends on the mode and on a graphics device. The stack-trace kinds below
    // are applied on every awake, matched by position: entry 0 is for errors, entry 2 for
    // warnings.
    if ((mode == 1 || mode == 2) && IsGfxDevice())
        ApplyDefaultCursor();
    // Six entries, which reset and the consistency check guarantee; read with a bound all the same.
    for (int32_t i = 0; i < kStackTraceTypeCount && static_cast<size_t>(i) < m_StackTraceTypes.size(); ++i)
        SetStackTraceLogType(kStackTraceLogTypes[i], static_cast<StackTraceLogType>(m_StackTraceTypes[static_cast<size_t>(i)]));
}

bool PlayerSettings::GetAutorotationAllowed(int32_t orientation) const
{
    // Right comes before left: 2 is landscape right and 3 is landscape left. Callers must use this
    // numbering, since the value is not translated.
    switch (orientation)
    {
    case 0: return allowedAutorotateToPortrait;
    case 1: return allowedAutorotateToPortraitUpsideDown;
    case 2: return allowedAutorotateToLandscapeRight;
    case 3: return allowedAutorotateToLandscapeLeft;
    default:
        // Anything outside 0 to 3, such as -1 or 4, is logged and counts as not allowed.
        ErrorString("orientation out of range");
        return false;
    }
}

// One template serves every transfer kind, so reading and writing cannot drift apart in order or
// names. Values are taken as stored, with the Mac full-screen mode as the one exception; the other
// range repairs are left to CheckConsistency.
template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first in the stored data, ahead of this class's version and
    // fields.
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(productGUID, "productGUID");
    transfer.Transfer(androidProfiler, "AndroidProfiler");
    // A single flag would leave the next integer off its boundary. Align closes that gap, and runs
    // of flags further down share one in the same way.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot", kTransferAsCompactValue);

    // The splash settings are a separate struct in memory but are stored flat among the player's
    // own fields, with no group of their own. Their stored names therefore carry the prefix that
    // the members lack: animation is stored as "m_SplashScreenAnimation".
    SplashScreenSettings& splash = m_Splash;
    transfer.Transfer(splash.backgroundColor, "m_SplashScreenBackgroundColor");
    transfer.Transfer(splash.showSplashScreen, "m_ShowVexraSplashScreen");
    transfer.Transfer(splash.showLogo, "m_ShowVexraSplashLogo");
    transfer.Align();
    transfer.Transfer(splash.overlayOpacity, "m_SplashScreenOverlayOpacity");
    transfer.Transfer(splash.animation, "m_SplashScreenAnimation");
    transfer.Transfer(splash.logoStyle, "m_SplashScreenLogoStyle");
    transfer.Transfer(splash.drawMode, "m_SplashScreenDrawMode");
    transfer.Align();
    transfer.Transfer(splash.backgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
    transfer.Transfer(splash.logoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
    transfer.Transfer(splash.backgroundLandscapeAspect, "m_SplashScreenBackgroundLandscapeAspect");
    transfer.Transfer(splash.backgroundPortraitAspect, "m_SplashScreenBackgroundPortraitAspect");
    transfer.Transfer(splash.backgroundLandscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
    transfer.Transfer(splash.backgroundPortraitUvs, "m_SplashScreenBackgroundPortraitUvs");
    transfer.Transfer(splash.logos, "m_SplashScreenLogos");
    transfer.Transfer(splash.backgroundLandscape, "m_SplashScreenBackgroundLandscape");
    transfer.Transfer(splash.backgroundPortrait, "m_SplashScreenBackgroundPortrait");
    transfer.Transfer(splash.virtualRealitySplashScreen, "m_VirtualRealitySplashScreen");

    transfer.Transfer(holographicTrackingLossScreen, "m_HolographicTrackingLossScreen");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    // Also receives data stored as "singlePassStereoRendering", through the rename table.
    transfer.Transfer(m_StereoRenderingPath, "m_StereoRenderingPath");
    // May hold any integer straight after a read; it is limited to 0 or 1 in CheckConsistency.
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Align();
    // The stored list brings its own length, so after a read it may not have six entries until
    // CheckConsistency has run.
    transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(tizenShowActivityIndicatorOnLoading, "tizenShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    // GetAutorotationAllowed answers from this flag and the next three; useOSAutorotation plays no
    // part in its answer.
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(muteOtherAudioSources, "muteOtherAudioSources");
    // The stored name has spaces and is matched as it stands. Changing the string would cut off
    // existing data unless the old name were added to kRenamedFields.
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Align();
    transfer.Transfer(deferSystemGesturesMode, "deferSystemGesturesMode");
    transfer.Transfer(hideHomeButton, "hideHomeButton");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Align();
    transfer.Transfer(macAppStoreCategory, "macAppStoreCategory");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(graphicsJobs, "graphicsJobs");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(graphicsJobMode, "graphicsJobMode");
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    // Has to follow the transfer of the field, since it corrects the value just read. There is no
    // check of direction, so the member is also changed from 0 to 1 when the settings are being
    // written. The two Direct3D modes below are left as stored.
    FixMacFullscreenMode(macFullscreenMode);
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    // Here each flag is closed by its own Align instead of sharing one with its neighbours.
    // Joining them into one run would move every later field in the stored data.
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(n3dsDisableStereoscopicView, "n3dsDisableStereoscopicView");
    transfer.Transfer(n3dsEnableSharedListOpt, "n3dsEnableSharedListOpt");
    transfer.Transfer(n3dsEnableVSync, "n3dsEnableVSync");
    transfer.Transfer(ignoreAlphaClear, "ignoreAlphaClear");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Transfer(xboxOneSResolution, "xboxOneSResolution");
    transfer.Transfer(xboxOneXResolution, "xboxOneXResolution");
    transfer.Transfer(xboxOneMonoLoggingLevel, "xboxOneMonoLoggingLevel");
    transfer.Transfer(xboxOneLoggingLevel, "xboxOneLoggingLevel");
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(wiiUTVResolution, "wiiUTVResolution");
    transfer.Transfer(wiiUGamePadMSAA, "wiiUGamePadMSAA");
    transfer.Transfer(wiiUSupportsNunchuk, "wiiUSupportsNunchuk");
    transfer.Transfer(wiiUSupportsClassicController, "wiiUSupportsClassicController");
    transfer.Transfer(wiiUSupportsBalanceBoard, "wiiUSupportsBalanceBoard");
    transfer.Transfer(wiiUSupportsMotionPlus, "wiiUSupportsMotionPlus");
    transfer.Transfer(wiiUSupportsProController, "wiiUSupportsProController");
    transfer.Transfer(wiiUAllowScreenCapture, "wiiUAllowScreenCapture");
    transfer.Align();
    transfer.Transfer(wiiUControllerCount, "wiiUControllerCount");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Transfer(metroInputSource, "metroInputSource");
    transfer.Transfer(m_HolographicPauseOnTrackingLoss, "m_HolographicPauseOnTrackingLoss");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Transfer(xboxOneEnable7thCore, "xboxOneEnable7thCore");
    transfer.Align();
    // Unlike the splash settings, these form a nested group, laid out by VRSettings::Transfer.
    transfer.Transfer(vrSettings, "vrSettings");
    transfer.Align();
    transfer.Transfer(protectGraphicsMemory, "protectGraphicsMemory");
    transfer.Align();
    transfer.Transfer(useHDRDisplay, "useHDRDisplay");
    transfer.Align();
    transfer.Align();
    // Reset keeps this string and the two after it, along with the product GUID, company and
    // product names. The cloudEnabled flag that follows is not among the values it saves.
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(projectName, "projectName");
    transfer.Transfer(organizationId, "organizationId");
    transfer.Transfer(cloudEnabled, "cloudEnabled");
    transfer.Transfer(enableNewInputSystem, "enableNewInputSystem");
}

// Has to run before older data is read, or fields stored under their former names would find no
// match. With it, a value stored as "iPhoneBundleVersion" arrives in bundleVersion.
void PlayerSettings::InitializeClass()
{
    for (const auto& rename : kRenamedFields)
        RegisterFieldNameConversion("PlayerSettings", rename[0], rename[1]);
}

void PlayerSettings::PostInitializeClass()
{
    // The settings may not be installed yet; then nothing is done here, and the cursor is left to
    // AwakeFromLoad.
    if (PlayerSettings* settings = GetPlayerSettingsIfExists())
        settings->ApplyDefaultCursor();
}

// For callers that know the settings are installed: the slot's object is cast and dereferenced
// with no test for null or type. Code that may run earlier should use GetPlayerSettingsIfExists.
PlayerSettings& GetPlayerSettings()
{
    return *static_cast<PlayerSettings*>(GetGameManager(kPlayerSettings));
}

PlayerSettings* GetPlayerSettingsIfExists()
{
    Object* manager = GetGameManagerIfExists(kPlayerSettings);
    // The null test must come first, because Is is called on the object. An object of another type
    // in the slot also gives null, so callers have a single case to handle.
    return manager != nullptr && manager->Is<PlayerSettings>() ? static_cast<PlayerSettings*>(manager) : nullptr;
}

// Installed as the engine's colour-space query by the PlayerSettings constructor. It looks the
// settings up at each call instead of remembering an object, so it keeps working after that object
// is gone; -1 means there are no settings, as opposed to the real values 0 and 1.
int32_t QueryActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr ? settings->GetActiveColorSpace() : -1;
}

bool GetRunInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    // Missing settings count as not running in the background.
    return settings != nullptr && settings->runInBackground;
}
