// The VR splash: the quad's size from the texture, the splash holding the first scene's load for
// its display time and until the scene has loaded, skipped without a texture, and quit by Escape.
#include "Runtime/VR/Tests/VRCameraFixture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/VR/VRSplashScreen.h"

namespace
{
// The state behind the fake player services. A test sets now, logo, loadStatus and loadDone as
// inputs; the services count their calls in the other fields. The service lambdas capture nothing,
// so they reach it through the global g_World.
struct SplashWorld
{
    double now = 0.0;
    Texture2D* logo = nullptr;
    int32_t loadStatus = 0;
    bool loadDone = false;
    int32_t loadsBegun = 0;
    int32_t activationsAllowed = 0;
    int32_t released = 0;
    int32_t loadedNow = 0;
};
SplashWorld g_World;
// Only its address matters: a non-null handle for the begun load, which the other services accept
// and ignore.
int g_Operation;

VRPlayerServices SplashServices()
{
    VRPlayerServices services;
    services.timeSinceStartup = []() { return g_World.now; };
    services.showSplashScreen = []() { return true; };
    // Only this exact name finds the logo. Another name gives null, and so does this one once a
    // test clears logo.
    services.findBuiltinResource = [](const ClassType*, const char* name) -> Object* {
        return std::string(name) == "VexraSplash-cube.png" ? g_World.logo : nullptr;
    };
    services.beginFirstSceneLoad = []() -> void* {
        ++g_World.loadsBegun;
        return &g_Operation;
    };
    services.firstSceneLoadStatus = [](void*) { return g_World.loadStatus; };
    services.allowFirstSceneActivation = [](void*) { ++g_World.activationsAllowed; };
    services.isFirstSceneLoadDone = [](void*) { return g_World.loadDone; };
    services.releaseFirstSceneLoad = [](void*) { ++g_World.released; };
    services.loadFirstSceneNow = []() { ++g_World.loadedNow; };
    return services;
}

class VRSplashTest : public VRCameraTest
{
protected:
    void SetUp() override
    {
        VRCameraTest::SetUp();
        // The global outlives each test, so the counts start again here. This comes before logo is
        // set below, or the reset would wipe it.
        g_World = SplashWorld();
        m_Logo = Object::Produce<Texture2D>();
        m_Logo->Reset();
        ASSERT_TRUE(m_Logo->InitTexture(8, 4, kTexFormatRGBA32, 0, 1, -1, 0));
        g_World.logo = m_Logo;
        SetVRPlayerServices(SplashServices());
    }
    void TearDown() override
    {
        // A test can end, or stop at a failed assertion, with a splash still holding the logo, so
        // the device goes before the texture is deleted.
        m_Manager.UnloadDevice();
        m_Logo->MainThreadCleanup();
        Object::Delete(m_Logo);
        VRCameraTest::TearDown();
    }
    // The frame at a time: the manager's frame start advances the splash.
    void FrameAt(double now)
    {
        // The clock moves first, so that the splash sees this frame's time when the frame start
        // advances it.
        g_World.now = now;
        m_Manager.FrameStart();
    }
    Texture2D* m_Logo = nullptr;
};

TEST_F(VRSplashTest, TheQuadKeepsTheTexturesAspectWithItsLongerSideOne)
{
    // Each expected side is the texture's side over its longer one: 1024 x 2048 gives 1024 / 2048
    // = 0.5 by 1.
    const struct
    {
        int32_t width, height;
        float x, y;
    } cases[] = {{1024, 2048, 0.5f, 1.0f}, {2048, 1024, 1.0f, 0.5f}, {512, 512, 1.0f, 1.0f}, {8, 4, 1.0f, 0.5f}};
    for (const auto& c : cases)
    {
        const Vector2f size = ComputeVRSplashSize(c.width, c.height, 1.0f);
        EXPECT_FLOAT_EQ(size.x, c.x) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(size.y, c.y) << c.width << "x" << c.height;
    }
}

TEST_F(VRSplashTest, TheSplashShowsDuringTheFirstSceneLoadAndIsGoneAfterIt)
{
    Start();
    ASSERT_TRUE(m_Manager.OnFirstSceneLoad());
    VRDevice& device = *GetVRDevice();
    // The splash exists as soon as OnFirstSceneLoad returns, before a frame start has advanced it.
    ASSERT_NE(device.GetSplash(), nullptr);
    // The rows are successive frames of one splash, so their order matters. Status 1 at 4.7 hides
    // the splash, but the object stays until done turns true at 4.9.
    const struct
    {
        double now;
        int32_t status;
        bool done, splashExists, visible;
    } frames[] = {
        {0.0, 0, false, true, true},    // started: the first scene begins to load
        {2.0, 0, false, true, true},    // on display
        {4.6, 0, false, true, true},    // display over, the scene still loading: held
        {4.7, 1, false, true, false},   // loaded: the splash hides and lets the scene activate
        {4.8, 1, false, true, false},   // activating
        {4.9, 1, true, false, false},   // the scene is in: the splash is gone
    };
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.now);
        g_World.loadStatus = frame.status;
        g_World.loadDone = frame.done;
        FrameAt(frame.now);
        ASSERT_EQ(device.GetSplash() != nullptr, frame.splashExists);
        if (device.GetSplash() != nullptr)
        {
            EXPECT_EQ(device.GetSplash()->IsVisible(), frame.visible);
            EXPECT_EQ(device.GetSplash()->GetTexture(), m_Logo);
            ASSERT_NE(device.GetSplash()->GetRoot(), nullptr);
            // Hiding switches the root object off with the flag; the splash itself still exists.
            EXPECT_EQ(device.GetSplash()->GetRoot()->IsActive(), frame.visible);
        }
    }
    EXPECT_EQ(g_World.loadsBegun, 1);
    // At least one, not exactly one: both 4.7 and 4.8 report status 1 with the load not done, and
    // the splash may allow activation in each.
    EXPECT_GE(g_World.activationsAllowed, 1);
    // The handle from the one begun load is given back once, and the immediate load stays unused
    // because the two paths are alternatives.
    EXPECT_EQ(g_World.released, 1);
    EXPECT_EQ(g_World.loadedNow, 0);
}

TEST_F(VRSplashTest, AMissingSplashTextureSkipsTheSplash)
{
    g_World.logo = nullptr;
    Start();
    // True even without a texture: the first scene is still loaded from here, through
    // loadFirstSceneNow instead of a begun load.
    ASSERT_TRUE(m_Manager.OnFirstSceneLoad());
    FrameAt(0.0);
    EXPECT_EQ(GetVRDevice()->GetSplash(), nullptr);
    EXPECT_TRUE(m_Log.Contains("VR splash: no splash texture resolves; the splash is skipped."));
    EXPECT_EQ(g_World.loadsBegun, 0);
    EXPECT_EQ(g_World.loadedNow, 1);
}

TEST_F(VRSplashTest, EscapeEndsASplashThatAllowsQuitting)
{
    VRDevice& device = Start();
    // The factory has to be set before OnFirstSceneLoad, which makes the splash.
    device.SetSplashFactory([]() {
        VRSplashParameters parameters = VRSplashScreen::DefaultParameters(true);
        parameters.allowQuit = 1;
        return new VRSplashScreen(parameters);
    });
    ASSERT_TRUE(m_Manager.OnFirstSceneLoad());
    FrameAt(0.0);
    ASSERT_NE(device.GetSplash(), nullptr);
    // Key 27 is Escape. It goes down only after the first frame has shown that the splash is up.
    m_Input->SetKeyState(27, true);
    // At 0.1 the display time is not over and the load has not finished, so only the key can have
    // ended the splash.
    FrameAt(0.1);
    EXPECT_EQ(device.GetSplash(), nullptr);
    EXPECT_TRUE(InputManagerServices::IsQuitRequested());
    // The quit request is shared state that would outlast this test, so it is withdrawn.
    InputManagerServices::CancelQuit();
}

TEST_F(VRSplashTest, NoDeviceMeansNoVRSplash)
{
    // With no enabled device OnFirstSceneLoad returns false, unlike the missing texture, where a
    // device exists and it returns true.
    m_Manager.SetEnabledDevices({});
    EXPECT_FALSE(m_Manager.OnFirstSceneLoad());
    EXPECT_EQ(GetVRDevice(), nullptr);
}
}  // namespace
