// The immediate-mode GUI drawn on the OpenGL ES device (Mesa, surfaceless) into a 128x128 target
// by the GUI manager's repaint: a style's 9-sliced background in a GUI colour inside a clip group,
// whose part outside the group is clipped away, a second one at half alpha while the GUI is
// disabled, and a button's centred text in a dynamic DejaVu Sans font (laid out and drawn by the
// text module). The read-back matches a golden image kept as text within 8 per channel (glyph
// edges are where rasterisers differ; VEXRA_UPDATE_GOLDENS=1 writes it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/IMGUI/Tests/GUITestScript.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/Tests/GUIFrameSupport.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "Runtime/Player/Tests/PlayerFrameTest.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/TextRendering/Tests/TextTestFixture.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int32_t kSize = PlayerFrameTest::kFrameSize;

class GUIRender : public PlayerFrameTest
{
protected:
    void SetUp() override
    {
        PlayerFrameTest::SetUp();
        if (!m_Started)
            return;
        m_Font = guiframe::Start(m_Objects);
        ASSERT_NE(m_Font, nullptr);
        // An 8x8 frame: a white border of 2 texels around a grey middle.
        m_Frame = Object::Produce<Texture2D>();
        m_Frame->Reset();
        ASSERT_TRUE(m_Frame->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1, 0));
        std::vector<ColorRGBA32> texels(64, ColorRGBA32(128, 128, 128, 255));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                if (x < 2 || y < 2 || x > 5 || y > 5)
                    texels[y * 8 + x] = ColorRGBA32(255, 255, 255, 255);
        ASSERT_TRUE(m_Frame->SetPixels32(0, texels.data(), 64));
        m_Frame->Apply(false, false);
        m_Objects.insert(m_Objects.begin(), m_Frame);
        GetFixedSizeScreenManager().SetSize(kSize, kSize);
        InitGUIManager();
    }
    void ReleaseScene() override
    {
        CleanupGUIManager();
        guiframe::Stop(m_Objects);
    }

    Texture2D* m_Frame = nullptr;
    TextRendering::Font* m_Font = nullptr;
    std::vector<Object*> m_Objects;
};

TEST_F(GUIRender, AClippedNineSlicedBackgroundADisabledOneAndAButtonsTextMatchTheirGolden)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    GUIStyle style;
    style.m_Normal.m_Background.instanceID = m_Frame->GetInstanceID();
    style.m_Border = {2, 2, 2, 2};
    GUIStyle textStyle;
    textStyle.m_Font.instanceID = m_Font->GetInstanceID();
    textStyle.m_Normal.m_TextColor = ColorRGBAf(1.0f, 1.0f, 0.6f, 1.0f);
    textStyle.m_Alignment = 4;   // middle centre
    GUITestScript script(1, [&](GUIState& state) {
        state.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
        // A group at (16, 16) of 64 x 40: the background reaches past its right and lower edges.
        state.clip.Push(*state.event, Rectf(16, 16, 64, 40), Vector2f(0, 0), Vector2f(0, 0), false);
        GUIStyleOps::Draw(style, state, Rectf(8, 8, 80, 60), GUIContent{}, false, false, false, false);
        state.clip.Pop(*state.event);
        state.color = ColorRGBAf(0.25f, 0.5f, 1.0f, 1.0f);
        state.enabled = 0;
        GUIStyleOps::Draw(style, state, Rectf(20.4f, 90.6f, 90, 24), GUIContent{}, false, false, false, false);
        state.enabled = 1;
        state.color = ColorRGBAf(1, 1, 1, 1);
        GUIContent text;
        text.text = u"Press";
        GUIStyleOps::Draw(textStyle, state, Rectf(20, 90, 90, 24), text, false, false, false, false);
    });
    GetGUIManagerIfExists()->AddGUIBehaviour(script);
    AimAtBackBuffer(*m_Device, kSize);
    m_Device->Clear(1 | 2, ColorRGBAf(0.05f, 0.1f, 0.3f, 1.0f), 1.0f, 0);
    GetGUIManagerIfExists()->Repaint(0);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
    GetGUIManagerIfExists()->RemoveGUIBehaviour(script);
    golden::Expect(pixels, kSize, "GUIRender.ppm.txt", 8);
    // Rows of the read-back run from the bottom: GUI point (x, y) is pixel (x, 127 - y).
    auto at = [&](int32_t x, int32_t y) { return &pixels[(static_cast<size_t>(kSize - 1 - y) * kSize + x) * 4]; };
    // The grey middle (away from the filtered border) in the orange GUI colour ...
    EXPECT_NEAR(at(60, 45)[0], 128, 2);
    EXPECT_NEAR(at(60, 45)[1], 64, 2);
    EXPECT_NEAR(at(60, 45)[2], 32, 2);
    EXPECT_LT(at(90, 30)[0], 40);       // ... and nothing right of the group, where the style reached
    EXPECT_LT(at(30, 62)[0], 40);       // nor below it
    // The button's text: light yellow glyph pixels in the middle of its rectangle, none at its ends.
    int32_t brightest = 0;
    for (int32_t y = 96; y < 108; ++y)
        for (int32_t x = 45; x < 85; ++x)
            brightest = std::max<int32_t>(brightest, at(x, y)[0]);
    EXPECT_GT(brightest, 200);
    EXPECT_LT(at(24, 102)[0], 150);
}
}  // namespace
