// The start-up logo splash on a simulated clock: the sequence's phases and the fade-out, the logo's
// place, size and fade, the background colour's overlay adjustment and region, the pause while the
// first scene loads, and the watermark's rectangle.
#include <gtest/gtest.h>

#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/LogoSplash.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
double s_Now = 0.0;
double SimulatedClock()
{
    return s_Now;
}

Object* s_EngineLogo = nullptr;
Object* LookUpTestResource(const ClassType* type, const char* name)
{
    if (type == Sprite::GetClassTypeStatic() && std::string(name) == "VexraSplash-cube.png")
        return s_EngineLogo;
    return nullptr;
}

class LogoSplashTest : public PlayerClassesTest
{
protected:
    void SetUp() override
    {
        PlayerClassesTest::SetUp();
        ResolveGameManagerTypes();
        m_Settings = Make<PlayerSettings>();
        m_Settings->Reset();
        SetGameManager(kPlayerSettings, m_Settings);
        // The engine logo: a 200 x 100 sprite over the lower half of a 256 x 256 texture.
        m_LogoTexture = Make<Texture2D>();
        m_LogoTexture->InitTexture(256, 256, kTexFormatRGBA32, 0, 1, -1, 0);
        Sprite* logo = Make<Sprite>();
        logo->SetRect(Rectf(0, 0, 200, 100));
        logo->GetRenderData().texture = m_LogoTexture;
        logo->GetRenderData().textureRect = SpriteRect{};
        static_cast<Rectf&>(logo->GetRenderData().textureRect) = Rectf(0, 0, 256, 128);
        s_EngineLogo = logo;
        s_Now = 0.0;
        ResetLogoSplash();
        SetLogoSplashClock(&SimulatedClock);
        SetLogoSplashResourceLookup(&LookUpTestResource);
    }
    void TearDown() override
    {
        ResetLogoSplash();
        SetLogoSplashClock(nullptr);
        SetLogoSplashResourceLookup(nullptr);
        s_EngineLogo = nullptr;
        ClearGameManagerTable();
        PlayerClassesTest::TearDown();
    }
    SplashScreenSettings& Splash() { return m_Settings->EditSplashScreen(); }
    int32_t Quads(SplashQuad* out) { return BuildLogoSplashQuads(s_Now, 400.0f, 200.0f, out); }
    void Step(double seconds)
    {
        s_Now += seconds;
        AdvanceLogoSplash();
    }

    PlayerSettings* m_Settings = nullptr;
    Texture2D* m_LogoTexture = nullptr;
};

TEST_F(LogoSplashTest, TheEngineLogoAloneShowsTwoSecondsCentredThenTheBackgroundFadesOut)
{
    Splash().backgroundColor = ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f);
    Splash().overlayOpacity = 0.0f;
    Splash().animation = 0;
    Splash().logoStyle = 0;
    EXPECT_FALSE(IsLogoSplashFinished()) << "enabled: not finished, and not begun";
    EXPECT_EQ(GetLogoSplashState(), kLogoSplashNotStarted);
    BeginLogoSplash();
    ASSERT_EQ(GetLogoSplashState(), kLogoSplashShowingLogos);

    // At 1 s: the background colour over the whole screen and the logo at full alpha in its place:
    // the logo area (50, 0, 300, 200) around the centred square, scaled by 0.8, with the 2:1 logo
    // fitted into it.
    Step(1.0);
    SplashQuad quads[3];
    ASSERT_EQ(Quads(quads), 2);
    EXPECT_EQ(quads[0].texture, nullptr);
    EXPECT_EQ(quads[0].rect.width, 400.0f);
    EXPECT_EQ(quads[0].color, ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f));
    EXPECT_EQ(quads[1].texture, m_LogoTexture);
    EXPECT_FLOAT_EQ(quads[1].rect.width, 240.0f);
    EXPECT_FLOAT_EQ(quads[1].rect.height, 120.0f);
    EXPECT_FLOAT_EQ(quads[1].rect.x, 80.0f);
    EXPECT_FLOAT_EQ(quads[1].rect.y, 40.0f);
    EXPECT_FLOAT_EQ(quads[1].color.a, 1.0f);
    EXPECT_FLOAT_EQ(quads[1].color.r, 34.0f / 255.0f) << "style 0 draws the engine logo dark";
    EXPECT_FLOAT_EQ(quads[1].uv.height, 0.5f);

    // 0.4 s into the phase the logo is half faded in; at 1.8 s it is fading out (0.2 s left).
    s_Now = 0.4;
    ASSERT_EQ(Quads(quads), 2);
    EXPECT_FLOAT_EQ(quads[1].color.a, 0.5f);
    s_Now = 1.8;
    ASSERT_EQ(Quads(quads), 2);
    EXPECT_NEAR(quads[1].color.a, 0.25f, 1e-5f);

    // At 2 s the sequence has run: the 0.5 s fade-out of the background, no logo.
    Step(0.2);
    EXPECT_EQ(GetLogoSplashState(), kLogoSplashFadingOut);
    EXPECT_TRUE(IsLogoSplashFadingOut());
    s_Now = 2.25;
    ASSERT_EQ(Quads(quads), 1);
    EXPECT_FLOAT_EQ(quads[0].color.a, 0.5f) << "smooth step at the half";
    Step(0.25);
    EXPECT_TRUE(IsLogoSplashFinished());
    EXPECT_EQ(Quads(quads), 0);
}

TEST_F(LogoSplashTest, TheFadeOutWaitsForTheFirstSceneAndShortLogosLastTwoSeconds)
{
    Splash().animation = 0;
    Splash().overlayOpacity = 0.0f;
    Splash().backgroundColor = ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f);
    Sprite* project = Make<Sprite>();
    project->SetRect(Rectf(0, 0, 100, 100));
    project->GetRenderData().texture = m_LogoTexture;
    Splash().logos.push_back(SplashScreenLogo{SpriteReference{project->GetInstanceID()}, 0.5f});
    BeginLogoSplash();
    // The engine logo shows below the project's logo for the whole time, in a box of a tenth of
    // the area's height (20 px): 40 x 20 for the 2:1 logo.
    s_Now = 1.0;
    SplashQuad quads[3];
    ASSERT_EQ(Quads(quads), 3);
    EXPECT_FLOAT_EQ(quads[2].rect.height, 20.0f);
    EXPECT_FLOAT_EQ(quads[2].rect.width, 40.0f);
    Step(0.9);   // the 0.5 s logo is stretched to 2 s
    EXPECT_EQ(GetLogoSplashState(), kLogoSplashShowingLogos);
    Step(0.1);
    ASSERT_EQ(GetLogoSplashState(), kLogoSplashFadingOut);

    // The first scene is still loading: the platform restarts the fade-out and pauses it, so the
    // background stays at its own alpha however long the load takes.
    BeginLogoSplashFadeOut();
    PauseLogoSplash(true);
    Step(5.0);
    EXPECT_EQ(GetLogoSplashState(), kLogoSplashFadingOut);
    ASSERT_EQ(Quads(quads), 1);
    EXPECT_FLOAT_EQ(quads[0].color.a, 1.0f);
    PauseLogoSplash(false);
    Step(0.25);
    ASSERT_EQ(Quads(quads), 1);
    EXPECT_FLOAT_EQ(quads[0].color.a, 0.5f);
    Step(0.25);
    EXPECT_EQ(GetLogoSplashState(), kLogoSplashFinished);
}

TEST_F(LogoSplashTest, WithoutEntriesOrEngineLogoTheFadeOutStartsAtOnceAndADisabledSplashIsFinished)
{
    Splash().showLogo = false;
    BeginLogoSplash();
    Step(0.0);
    EXPECT_EQ(GetLogoSplashState(), kLogoSplashFadingOut);
    ResetLogoSplash();
    Splash().showSplashScreen = false;
    EXPECT_TRUE(IsLogoSplashFinished());
    EXPECT_EQ(GetLogoSplashState(), kLogoSplashNotStarted) << "never begun";
}

TEST_F(LogoSplashTest, TheOverlayAdjustsTheBackgroundColourTowardsMidGrey)
{
    struct Case
    {
        int32_t style;
        float opacity;
        ColorRGBAf color, expected;
    };
    const Case cases[] = {
        {1, 0.0f, {0.9f, 0.2f, 0.1f, 1.0f}, {0.9f, 0.2f, 0.1f, 1.0f}},         // no overlay
        {1, 1.0f, {0.4f, 0.2f, 0.1f, 1.0f}, {0.4f, 0.2f, 0.1f, 1.0f}},         // already dark enough
        {1, 1.0f, {1.0f, 0.5f, 0.0f, 0.5f}, {0.5f, 0.25f, 0.0f, 0.75f}},       // t = 0.5 towards black
        {0, 1.0f, {0.0f, 1.0f, 0.5f, 1.0f}, {0.5f, 1.0f, 0.75f, 1.0f}},        // t = 0.5 towards white
        {0, 1.0f, {0.6f, 0.7f, 0.8f, 1.0f}, {0.6f, 0.7f, 0.8f, 1.0f}},         // already light enough
    };
    for (const Case& c : cases)
    {
        Splash().logoStyle = c.style;
        Splash().overlayOpacity = c.opacity;
        Splash().backgroundColor = c.color;
        const ColorRGBAf got = GetSplashBackgroundColor(Splash(), 400, 200);
        EXPECT_NEAR(got.r, c.expected.r, 1e-6f) << c.style << " " << c.color.r;
        EXPECT_NEAR(got.g, c.expected.g, 1e-6f);
        EXPECT_NEAR(got.b, c.expected.b, 1e-6f);
        EXPECT_NEAR(got.a, c.expected.a, 1e-6f);
    }
}

TEST_F(LogoSplashTest, TheBackgroundRegionFillsTheScreenUndistortedAndTheWatermarkEndsOnePixelShort)
{
    Texture2D* background = Make<Texture2D>();
    background->InitTexture(16, 9, kTexFormatRGBA32, 0, 1, -1, 0);
    Splash().backgroundLandscape.instanceID = background->GetInstanceID();
    Splash().backgroundLandscapeAspect = 16.0f / 9.0f;
    Splash().backgroundLandscapeUvs = SplashRect{0.0f, 0.0f, 1.0f, 1.0f};
    const Rectf wide = GetSplashBackgroundUVRect(Splash(), 1920, 1080);
    EXPECT_NEAR(wide.width, 1.0f, 1e-5f);
    EXPECT_NEAR(wide.height, 1.0f, 1e-5f);
    const Rectf tall = GetSplashBackgroundUVRect(Splash(), 1080, 1920);
    EXPECT_NEAR(tall.width, 1.0f - (16.0f / 9.0f * 1920.0f - 1080.0f) / (16.0f / 9.0f * 1920.0f), 1e-5f);
    EXPECT_NEAR(tall.width, 0.3164f, 1e-4f);
    EXPECT_NEAR(tall.x, (1.0f - tall.width) * 0.5f, 1e-5f);
    EXPECT_EQ(GetSplashBackgroundColor(Splash(), 1920, 1080), ColorRGBAf(1, 1, 1, 1)) << "white under a texture";

    const Rectf mark = GetWatermarkRect(3.0f, 64.0f, 16.0f, 400.0f, 200.0f);
    EXPECT_EQ(mark.x, 400.0f - 64.0f - 1.0f);
    EXPECT_EQ(mark.x + mark.width, 399.0f);
    EXPECT_EQ(mark.y, 19.0f);
    EXPECT_EQ(mark.height, -16.0f);
    EXPECT_EQ(GetWatermarkRect(-1.0f, 64.0f, 16.0f, 400.0f, 200.0f).y, 200.0f) << "counted from the top";
}
}  // namespace

TEST_F(LogoSplashTest, ThePlayerStartBeginsTheSplashAsTheSettingsSayAndTheFrameStepHoldsItForTheFirstScene)
{
    Splash().animation = 0;
    Splash().overlayOpacity = 0.0f;
    Splash().showSplashScreen = false;
    StartLogoSplashAtPlayerStart();
    EXPECT_EQ(GetLogoSplashState(), kLogoSplashNotStarted) << "settings that turn the splash off begin nothing";
    EXPECT_TRUE(IsLogoSplashFinished());

    Splash().showSplashScreen = true;
    StartLogoSplashAtPlayerStart();
    ASSERT_EQ(GetLogoSplashState(), kLogoSplashShowingLogos);
    // Frames while the first scene loads: the 2 s engine logo runs out, then the fade-out is held.
    SplashQuad quads[3];
    for (double t : {1.0, 1.0, 0.5, 4.0})
    {
        s_Now += t;
        HoldLogoSplashForFirstScene(false);
        AdvanceLogoSplash();
    }
    EXPECT_EQ(GetLogoSplashState(), kLogoSplashFadingOut);
    ASSERT_EQ(Quads(quads), 1);
    EXPECT_FLOAT_EQ(quads[0].color.a, 1.0f) << "the background is drawn without fading while the scene loads";

    // The load has completed: the fade-out resumes from its start and runs its 0.5 s.
    HoldLogoSplashForFirstScene(true);
    s_Now += 0.25;
    AdvanceLogoSplash();
    ASSERT_EQ(Quads(quads), 1);
    EXPECT_NEAR(quads[0].color.a, 0.5f, 1e-5f);
    s_Now += 0.25;
    HoldLogoSplashForFirstScene(true);
    AdvanceLogoSplash();
    EXPECT_EQ(GetLogoSplashState(), kLogoSplashFinished);
    // A frame step that sees no loaded scene again (a later load) leaves a finished splash alone.
    HoldLogoSplashForFirstScene(false);
    EXPECT_EQ(GetLogoSplashState(), kLogoSplashFinished);
}
