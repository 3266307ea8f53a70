#pragma once
// The splash shown inside VR during the first scene load: a textured quad in front of a camera of
// its own (optionally following the view), shown for the display time, faded out, while the first
// scene loads. The device owns it and advances it once per frame until Update answers false.
//
//     VRSplashScreen splash(VRSplashScreen::DefaultParameters(false));
//     while (splash.Update()) { /* render the frame */ }
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"

class GameObject;
class Texture2D;

struct VRSplashParameters
{
    int32_t placementMode;  // 1: follow the view
    uint8_t asyncLoad;
    float displayTime;      // seconds, fade included
    float backgroundColor[4];
    float distance;
    float cameraPosition[3];
    float fadeTime;
    uint8_t allowQuit;
};
static_assert(sizeof(VRSplashParameters) == 52);
static_assert(offsetof(VRSplashParameters, displayTime) == 8);
static_assert(offsetof(VRSplashParameters, backgroundColor) == 12);
static_assert(offsetof(VRSplashParameters, distance) == 28);
static_assert(offsetof(VRSplashParameters, cameraPosition) == 32);
static_assert(offsetof(VRSplashParameters, fadeTime) == 44);
static_assert(offsetof(VRSplashParameters, allowQuit) == 48);

// The quad's size for a texture: the longer side 1, times k.
Vector2f ComputeVRSplashSize(int32_t textureWidth, int32_t textureHeight, float k);

class VRSplashScreen
{
public:
    // The defaults: fixed placement when the descriptor says the splash is not view-locked.
    static VRSplashParameters DefaultParameters(bool notViewLocked);

    explicit VRSplashScreen(const VRSplashParameters& parameters);
    virtual ~VRSplashScreen();
    VRSplashScreen(const VRSplashScreen&) = delete;
    VRSplashScreen& operator=(const VRSplashScreen&) = delete;

    // False once the splash has finished (or was skipped or quit).
    bool Update();

    bool IsStarted() const { return m_Started; }
    bool IsVisible() const { return m_Visible; }
    GameObject* GetCamera() const { return m_Camera; }
    GameObject* GetRoot() const { return m_Root; }
    GameObject* GetQuad() const { return m_Quad; }
    const VRSplashParameters& GetParameters() const { return m_Parameters; }
    // The texture shown (null: none resolved, the splash is skipped).
    Texture2D* GetTexture() const { return m_Texture; }

private:
    void BuildVisuals();
    void Fade(float f);
    void FollowView(double now);
    void Finish();

    VRSplashParameters m_Parameters;
    GameObject* m_Camera = nullptr;
    GameObject* m_Root = nullptr;
    GameObject* m_Quad = nullptr;
    Texture2D* m_Texture = nullptr;
    void* m_LoadOperation = nullptr;
    double m_StartTime = 0.0;
    double m_EndOfDisplay = 0.0;
    double m_EndOfFade = 0.0;
    double m_LastTime = 0.0;
    float m_Progress = 0.0f;
    float m_Velocity = 0.0f;
    Quaternionf m_Rotation = Quaternionf(0, 0, 0, 1);
    bool m_Started = false;
    bool m_Visible = true;
    bool m_FollowView = false;
    bool m_FollowInitialised = false;
    bool m_Skipped = false;
};
