// The start-up splash and the development watermark drawn on the OpenGL ES device (Mesa,
// surfaceless) with the built-in GUI-texture and clear shaders, on a simulated clock: the
// background colour with the engine logo in its place, the background fading over the game's
// frame once the sequence has run, and the watermark 1 pixel short of the right edge; each frame
// read back and compared with its golden image; the built-in engine logo from its source blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/LogoSplash.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixtureComponents.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "Runtime/Player/Tests/PlayerFrameTest.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/TextureSource/TextureSource.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int32_t kScreen = 64;

double s_SplashNow = 0.0;
double SplashClock()
{
    return s_SplashNow;
}

Object* s_SplashLogo = nullptr;
Object* s_Watermark = nullptr;
Object* LookUpSplashResource(const ClassType*, const char* name)
{
    const std::string wanted(name);
    return wanted == "VexraSplash-cube.png" ? s_SplashLogo : wanted == "VexraWaterMark-dev.png" ? s_Watermark : nullptr;
}

class LogoSplashGLES : public PlayerFrameTest
{
protected:
    LogoSplashGLES() : PlayerFrameTest(kScreen) {}

    void SetUp() override
    {
        PlayerFrameTest::SetUp();
        if (!m_Started)
            return;
        ResolveGameManagerTypes();
        Shader* guiTexture = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/Internal-GUITexture.bin");
        ASSERT_NE(guiTexture, nullptr);
        guiTexture->AwakeFromLoad(kDidLoadFromDisk);
        m_Objects.push_back(guiTexture);
        ScriptMapper* mapper = Object::Produce<ScriptMapper>();
        mapper->Insert(PPtr<Shader>(guiTexture), core::string("Hidden/Internal-GUITexture"));
        SetGameManager(4, mapper);
        m_Objects.insert(m_Objects.begin(), mapper);
        PlayerSettings* settings = Object::Produce<PlayerSettings>();
        settings->Reset();
        SetGameManager(kPlayerSettings, settings);
        m_Objects.insert(m_Objects.begin(), settings);
        SplashScreenSettings& splash = settings->EditSplashScreen();
        splash.backgroundColor = ColorRGBAf(0.0f, 0.25f, 0.5f, 1.0f);
        splash.overlayOpacity = 0.0f;
        splash.animation = 0;
        splash.logoStyle = 1;   // a white engine logo
        // The engine logo: a 2:1 sprite over a yellow 4 x 2 texture; the watermark an 8 x 4 green one.
        s_SplashLogo = FilledSprite(4, 2, ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
        s_Watermark = Filled(8, 4, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
        s_SplashNow = 0.0;
        ResetLogoSplash();
        SetLogoSplashClock(&SplashClock);
        SetLogoSplashResourceLookup(&LookUpSplashResource);
    }
    void ReleaseScene() override
    {
        ResetLogoSplash();
        SetLogoSplashClock(nullptr);
        SetLogoSplashResourceLookup(nullptr);
        s_SplashLogo = s_Watermark = nullptr;
        RemoveGameManagerFromTable(GetGameManagerIfExists(4));
        SetGameManager(kPlayerSettings, nullptr);
        for (Object* object : m_Objects)
            Object::Delete(object);
        DeleteFixtureBuiltinShaders();
    }
    Texture2D* Filled(int32_t width, int32_t height, const ColorRGBAf& color)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0);
        const std::vector<ColorRGBAf> pixels(static_cast<size_t>(width) * height, color);
        texture->SetPixels(0, 0, width, height, static_cast<int64_t>(pixels.size()), pixels.data(), 0, 0);
        texture->Apply(false, false);
        m_Objects.insert(m_Objects.begin(), texture);
        return texture;
    }
    // A sprite over the whole of a filled texture.
    Sprite* FilledSprite(int32_t width, int32_t height, const ColorRGBAf& color)
    {
        Sprite* sprite = Object::Produce<Sprite>();
        sprite->SetRect(Rectf(0, 0, static_cast<float>(width), static_cast<float>(height)));
        sprite->GetRenderData().texture = Filled(width, height, color);
        static_cast<Rectf&>(sprite->GetRenderData().textureRect) = sprite->GetRect();
        m_Objects.insert(m_Objects.begin(), sprite);
        return sprite;
    }
    // The back buffer cleared to the game's frame (dark red), then the splash frame at now.
    std::vector<uint8_t> SplashFrame(double now, bool clear)
    {
        AimAtBackBuffer(*m_Device, kScreen);
        m_Device->Clear(1, ColorRGBAf(0.5f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        s_SplashNow = now;
        DrawLogoSplash(clear);
        return ReadPixels(0, 0, kScreen, kScreen);
    }
    static const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
    {
        return &pixels[(static_cast<size_t>(y) * kScreen + x) * 4];
    }
    static bool Near(const uint8_t* p, int32_t r, int32_t g, int32_t b)
    {
        return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
    }

    std::vector<Object*> m_Objects;
};

TEST_F(LogoSplashGLES, TheLogoShowsOverTheBackgroundThenTheBackgroundFadesOverTheGame)
{
    if (!m_Started)
        GTEST_SKIP();
    BeginLogoSplash();
    // At 1 s: the background colour everywhere but the logo, centred at 0.8 of the 64 x 64 logo
    // area: a 51.2 x 25.6 quad from (6.4, 19.2).
    const std::vector<uint8_t> logo = SplashFrame(1.0, true);
    EXPECT_TRUE(Near(Pixel(logo, 2, 2), 0, 64, 128));
    EXPECT_TRUE(Near(Pixel(logo, 32, 32), 255, 255, 0));
    EXPECT_TRUE(Near(Pixel(logo, 32, 50), 0, 64, 128));
    EXPECT_TRUE(Near(Pixel(logo, 4, 32), 0, 64, 128));
    golden::Expect(logo, kScreen, "SplashLogo.ppm.txt", 2);

    // The sequence has run at 2 s and the first scene has loaded: 0.25 s into the 0.5 s fade the
    // background is half transparent over the game's frame, the logo gone.
    s_SplashNow = 2.0;
    AdvanceLogoSplash();
    ASSERT_TRUE(IsLogoSplashFadingOut());
    const std::vector<uint8_t> fading = SplashFrame(2.25, false);
    EXPECT_TRUE(Near(Pixel(fading, 32, 32), 64, 32, 64)) << int(Pixel(fading, 32, 32)[0]) << " "
                                                          << int(Pixel(fading, 32, 32)[1]) << " "
                                                          << int(Pixel(fading, 32, 32)[2]);
    golden::Expect(fading, kScreen, "SplashFadeOut.ppm.txt", 2);
    s_SplashNow = 2.5;
    EXPECT_TRUE(IsLogoSplashFinished());
}

// A project logo (a red square) as the one entry with the engine logo shown: the project's logo
// fills the upper three quarters of the logo area at 0.8, the engine logo sits below it for the
// whole sequence, in the band from 0.15 of the area's height.
TEST_F(LogoSplashGLES, TheEngineLogoShowsBelowTheProjectsLogo)
{
    if (!m_Started)
        GTEST_SKIP();
    const Sprite* project = FilledSprite(4, 4, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    SplashScreenSettings& splash = GetPlayerSettings().EditSplashScreen();
    splash.logos.push_back(SplashScreenLogo{SpriteReference{project->GetInstanceID()}, 2.0f});
    splash.showLogo = true;
    BeginLogoSplash();
    // Box (0, 16, 64, 48): a 38.4 square from (12.8, 20.8); the engine logo's box (0, 9.6, 64,
    // 6.4): a 12.8 x 6.4 quad from (25.6, 9.6).
    const std::vector<uint8_t> frame = SplashFrame(1.0, true);
    EXPECT_TRUE(Near(Pixel(frame, 32, 40), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(frame, 32, 12), 255, 255, 0));
    EXPECT_TRUE(Near(Pixel(frame, 20, 12), 0, 64, 128));
    EXPECT_TRUE(Near(Pixel(frame, 32, 18), 0, 64, 128));
    EXPECT_TRUE(Near(Pixel(frame, 8, 40), 0, 64, 128));
    golden::Expect(frame, kScreen, "SplashLogoBelow.ppm.txt", 2);
}

// The lines of the built-in resource source's "engine <path id> ..." block (comments dropped).
std::vector<std::pair<int, std::string>> BuiltinBlock(const std::string& source, const std::string& header)
{
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(source);
    std::string line;
    bool inside = false;
    for (int number = 1; std::getline(in, line); ++number)
    {
        line = line.substr(0, line.find('#'));
        const size_t first = line.find_first_not_of(' ');
        line = first == std::string::npos ? std::string() : line.substr(first, line.find_last_not_of(' ') + 1 - first);
        if (!inside)
            inside = line == header;
        else if (line == "end")
            break;
        else if (!line.empty())
            lines.emplace_back(number, line);
    }
    return lines;
}

// The engine logo as the built-in resource source makes it (its texture and sprite blocks, read by
// the writer's own readers), alone in the sequence in the dark logo colour: at 1 s centred at 0.8 of the logo area, its opaque
// cube and bar over the background and its transparent gap showing the background.
TEST_F(LogoSplashGLES, TheBuiltinEngineLogoShowsAloneInTheDarkLogoColour)
{
    if (!m_Started)
        GTEST_SKIP();
    std::ifstream file(std::string(VEXRA_BUILT_SHADERS_DIR) + "/builtin-resources.txt");
    std::ostringstream text;
    text << file.rdbuf();
    std::string textureSource;
    for (const auto& line : BuiltinBlock(text.str(), "engine 10403 Texture2D"))
        textureSource += line.second + "\n";
    TextureSourceSet textures(core::string("."));
    core::string error;
    Texture* texture = textures.Make(core::string(textureSource.c_str()), core::string("builtin-resources.txt"), error);
    ASSERT_NE(texture, nullptr) << error.c_str();
    ASSERT_TRUE(texture->Is<Texture2D>());
    texture->AwakeFromLoad(kDidLoadFromDisk);
    SpriteSource logo;
    ASSERT_TRUE(ReadSpriteSource(BuiltinBlock(text.str(), "engine 10404 Sprite"), logo, error)) << error.c_str();
    EXPECT_EQ(logo.name, "VexraSplash-cube.png");
    EXPECT_EQ(logo.texturePathID, 10403);
    Sprite* sprite = MakeSourceSprite(logo, texture->GetInstanceID());
    m_Objects.insert(m_Objects.begin(), sprite);
    s_SplashLogo = sprite;
    GetPlayerSettings().EditSplashScreen().logoStyle = 0;

    BeginLogoSplash();
    // An 8 x 4 logo drawn 51.2 x 25.6 from (6.4, 19.2): 6.4 pixels a texel.
    const std::vector<uint8_t> frame = SplashFrame(1.0, true);
    EXPECT_TRUE(Near(Pixel(frame, 16, 32), 34, 44, 54));    // texel columns 1 and 2: the cube
    EXPECT_TRUE(Near(Pixel(frame, 52, 20), 34, 44, 54));    // columns 5 to 7 of the first row: the bar
    EXPECT_TRUE(Near(Pixel(frame, 32, 20), 0, 64, 128));    // columns 3 and 4 of that row: transparent
    EXPECT_TRUE(Near(Pixel(frame, 32, 50), 0, 64, 128));    // above the logo
    golden::Expect(frame, kScreen, "SplashBuiltinLogo.ppm.txt", 2);
    ResetLogoSplash();   // before the texture set lets the logo's texture go
}

TEST_F(LogoSplashGLES, TheWatermarkEndsOnePixelShortOfTheRightEdge)
{
    if (!m_Started)
        GTEST_SKIP();
    AimAtBackBuffer(*m_Device, kScreen);
    m_Device->Clear(1, ColorRGBAf(0.5f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    EXPECT_EQ(DrawWatermark(3.0f), 4);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kScreen, kScreen);
    // Columns 55..62, rows 3..6 green; column 63 and the rows around it the game's frame.
    EXPECT_TRUE(Near(Pixel(pixels, 55, 3), 0, 255, 0));
    EXPECT_TRUE(Near(Pixel(pixels, 62, 6), 0, 255, 0));
    EXPECT_TRUE(Near(Pixel(pixels, 63, 4), 128, 0, 0));
    EXPECT_TRUE(Near(Pixel(pixels, 54, 4), 128, 0, 0));
    EXPECT_TRUE(Near(Pixel(pixels, 58, 7), 128, 0, 0));
    EXPECT_TRUE(Near(Pixel(pixels, 58, 2), 128, 0, 0));
    golden::Expect(pixels, kScreen, "Watermark.ppm.txt", 2);
}
}  // namespace
