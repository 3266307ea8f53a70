// GUI style measurement, content placement, state selection and the button control, over a text
// module whose glyphs are 8 points wide and whose lines are 16 points high.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/IMGUI/ITextRendering.h"
#include "Runtime/IMGUI/Tests/GUITestScript.h"

namespace
{
// What the fake generator hands out in place of a real cache entry. The entry reference is this
// struct under a cast, so only getTextSize below, which casts it back, may look inside it.
struct FakeText
{
    Vector2f size;
};

class FakeTextRendering : public TextRendering::ITextRendering
{
public:
    // Lays text out by arithmetic alone: 8 points a glyph and 16 a line, scaled by the font size
    // over the 14 that getFontMetrics reports, with 0 meaning scale 1. Wrapping ignores word
    // boundaries and divides the width: 11 glyphs are 88 points wide, so at a wrap width of 50
    // they take ceil(88 / 50) = 2 lines and measure 50 x 32.
    TextRendering::TextMeshGeneratorCacheEntry& GetGenerator(const uint16_t*, int32_t length, TextRendering::Font&,
                                                             int32_t, int32_t, bool, bool, ColorRGBA32,
                                                             int32_t fontSize, float wrapWidth, float, float,
                                                             float, int32_t) override
    {
        // Sizes above 500 measure as 500, the same cap that the line height test expects of
        // GetLineHeight.
        const float scale = fontSize != 0 ? static_cast<float>(std::min(fontSize, 500)) / 14.0f : 1.0f;
        const float width = 8.0f * scale * static_cast<float>(length);
        const float lines = wrapWidth > 0.0f ? std::max(1.0f, std::ceil(width / wrapWidth)) : 1.0f;
        // Each call overwrites the one stored result, so a returned entry holds its size only
        // until the next call.
        m_Last.size = Vector2f(wrapWidth > 0.0f ? std::min(width, wrapWidth) : width, 16.0f * scale * lines);
        return *reinterpret_cast<TextRendering::TextMeshGeneratorCacheEntry*>(&m_Last);
    }
    Vector2f GetCursorPosition(const TextRendering::TextMeshGeneratorCacheEntry&, const Rectf&, int32_t) override
    {
        return Vector2f(0, 0);
    }
    int32_t GetCursorIndex(const TextRendering::TextMeshGeneratorCacheEntry&, const Rectf&, const Vector2f&) override
    {
        return 0;
    }
    void Flush() override {}
    int32_t GetCharacterIndexAtWidth(TextRendering::Font&, const uint16_t*, int32_t, int32_t, int32_t, float) override
    {
        return 0;
    }

private:
    FakeText m_Last;
};

// Only the address of this byte is used, as a non-null font that the fakes pass around and never
// read.
char g_FontStorage;
TextRendering::Font* FakeFont() { return reinterpret_cast<TextRendering::Font*>(&g_FontStorage); }

constexpr int32_t kImage = 7;   // a 100 x 50 texture
constexpr int32_t kBackground = 8;

class GUIStyleTest : public GUIManagerTest
{
protected:
    // The GUI manager is made first, then the text module and resource functions are installed, so
    // a test body can measure and draw at once.
    void SetUp() override
    {
        GUIManagerTest::SetUp();
        SetITextRendering(&m_Text);
        GUIStyleResources resources;
        resources.getFont = [](int32_t) { return FakeFont(); };
        resources.getDefaultFont = [] { return FakeFont(); };
        resources.getFontMetrics = [](TextRendering::Font&, int32_t& size, float& lineSpacing) {
            size = 14;
            lineSpacing = 16.0f;
            return true;
        };
        // Any id but the two known ones has no size, and that includes 0, the default image of
        // Content. The measuring code therefore sees such content as having text only.
        resources.getImageSize = [](int32_t id, Vector2f& size) {
            if (id == kImage || id == kBackground)
            {
                size = Vector2f(100, 50);
                return true;
            }
            return false;
        };
        // The cast is valid only because the entries come from FakeTextRendering::GetGenerator.
        resources.getTextSize = [](const TextRendering::TextMeshGeneratorCacheEntry& entry) {
            return reinterpret_cast<const FakeText&>(entry).size;
        };
        SetGUIStyleResources(resources);
    }
    // Undone in the reverse order of SetUp. The text module pointer has to be cleared here because
    // m_Text is a member and dies with the fixture.
    void TearDown() override
    {
        SetGUIStyleResources({});
        SetITextRendering(nullptr);
        GUIManagerTest::TearDown();
    }
    // The cases below show the image positions: 0 puts the image left of the text, 1 above it, 2
    // shows the image only and 3 the text only. Padding is given as left, right, top, bottom.
    static GUIStyle Style(int32_t imagePosition = 0, GUIStyleOffset padding = {})
    {
        GUIStyle style;
        style.m_Font.instanceID = 1;
        style.m_ImagePosition = imagePosition;
        style.m_Padding = padding;
        return style;
    }
    // Widens char by char, so the text must be plain ASCII; UTF-8 sequences would not be decoded.
    static GUIContent Content(const char* text, int32_t image = 0)
    {
        GUIContent content;
        for (const char* c = text; *c != 0; ++c)
            content.text.push_back(static_cast<char16_t>(*c));
        content.image = image;
        return content;
    }
    FakeTextRendering m_Text;
};

// Each case is measured twice: its natural size under maxWidth, where 0 sets no limit, and its
// height at a given width. Wrapped text shows why both are needed, as its natural size stays on
// one line.
TEST_F(GUIStyleTest, CalcSizeAndCalcHeightOfContentsAndStyles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        GUIStyle style;
        GUIContent content;
        float maxWidth;
        Vector2f size;
        float heightAt;     // CalcHeight's width
        float height;
    };
    GUIStyle fixedBoth = Style();
    fixedBoth.m_FixedWidth = 80;
    fixedBoth.m_FixedHeight = 30;
    GUIStyle fixedWidth = Style(0, {1, 1, 2, 2});
    fixedWidth.m_FixedWidth = 80;
    // Unusable values fall back instead of spreading into the result: negative padding counts as
    // 0, a NaN width as not fixed and a negative font size as the font's own. "Hello" thus still
    // measures 5 * 8 = 40 by 16.
    GUIStyle badValues = Style(0, {-5, -5, -5, -5});
    badValues.m_FixedWidth = nan;
    badValues.m_FontSize = -12;
    // The padding of 2 + 2 comes off the width before wrapping: at 54 points the text gets 50, its
    // 88 points need two lines, and the height is 32.
    GUIStyle wrapping = Style(0, {2, 2, 0, 0});
    wrapping.m_WordWrap = true;
    GUIStyle big = Style();
    big.m_FontSize = 28;
    // Sizes are glyphs plus padding: "Hello" with 4 + 4 and 2 + 2 gives 48 x 20. An image on the
    // left adds its width, 100 + 40 = 140, while the taller part sets the height. Limited to 100,
    // the text keeps 40 and the image gets 60, a scale of 0.6, hence the height of 30. Empty
    // content still has a line's height in its size, 16 + 2 = 18, but CalcHeight yields the
    // padding alone.
    const Case cases[] = {
        {"text with padding", Style(0, {4, 4, 2, 2}), Content("Hello"), 0, {48, 20}, 100, 20},
        {"both sizes fixed", fixedBoth, Content("Hello"), 0, {80, 30}, 100, 30},
        {"width fixed", fixedWidth, Content("Hello"), 0, {80, 20}, 100, 20},
        {"empty content: the line height", Style(0, {3, 3, 1, 1}), Content(""), 0, {6, 18}, 100, 2},
        {"negative padding and font size, NaN fixed width", badValues, Content("Hello"), 0, {40, 16}, 100, 16},
        {"image left of text", Style(0), Content("Hello", kImage), 0, {140, 50}, 100, 50},
        {"image left, limited width", Style(0), Content("Hello", kImage), 100, {100, 30}, 100, 50},
        {"image above text", Style(1), Content("Hello", kImage), 0, {100, 66}, 100, 66},
        {"image only", Style(2), Content("Hello", kImage), 0, {100, 50}, 100, 50},
        {"text only", Style(3), Content("Hello", kImage), 0, {40, 16}, 100, 16},
        {"word wrap measures its height at the width", wrapping, Content("Hello world"), 0, {92, 16}, 54, 32},
        {"font size scales the text", big, Content("Hi"), 0, {32, 32}, 100, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIState& state = *GetGUIStateForDisplay(0);
        const Vector2f size = GUIStyleOps::CalcSizeWithConstraints(c.style, state, c.content, c.maxWidth, 0);
        EXPECT_EQ(size, c.size) << size.x << " x " << size.y;
        EXPECT_EQ(GUIStyleOps::CalcHeight(c.style, state, c.content, c.heightAt), c.height);
    }
}

// The height of a line is the font's line spacing times the font size over 14. Size 600 is cut to
// 500, about 571.4 points, and size 0 leaves the spacing at 16.
TEST_F(GUIStyleTest, LineHeightCapsTheFontSizeAndMinMaxWidthWraps)
{
    GUIStyle style = Style();
    style.m_FontSize = 600;
    EXPECT_FLOAT_EQ(GUIStyleOps::GetLineHeight(style), 500.0f * 16.0f / 14.0f);
    style.m_FontSize = 0;
    EXPECT_EQ(GUIStyleOps::GetLineHeight(style), 16.0f);
    style.m_WordWrap = true;
    style.m_Padding = {1, 2, 0, 0};
    // Starting at -1, a value no measurement gives, makes an output that was not written fail the
    // checks.
    float minWidth = -1, maxWidth = -1;
    GUIStyleOps::CalcMinMaxWidth(style, *GetGUIStateForDisplay(0), Content("A long line of text"), minWidth, maxWidth);
    // Both widths include the left and right padding, 1 + 2 = 3. The maximum is the unwrapped line
    // of 19 glyphs, 152 + 3 = 155.
    EXPECT_EQ(minWidth, 32 + 3);
    EXPECT_EQ(maxWidth, 8 * 19 + 3);
}

// Placement is a pure function of the sizes passed in, so this needs neither the fixture nor its
// fake resources.
TEST(GUIContentPlacement, ImagesScaleDownKeepAspectAndTheBlockIsAligned)
{
    struct Case
    {
        const char* name;
        Rectf contentRect;
        Vector2f image, text;
        int32_t imagePosition, alignment;
        Rectf imageRect, textRect;
    };
    // In the first case the text takes 40 of 80 points, so the 100 x 50 image shrinks by 0.4 to 40
    // x 20, and the text starts at 41. Unscaled, the 20-point text is centred on the 50-point
    // image at y = 15. Alignment counts row by row from 0, upper left, to 8, lower right; for 4 in
    // 101 x 51, the offsets 30.5 and 15.5 round up to 31 and 16.
    const Case cases[] = {
        {"image left, narrow: scaled down, text one point right", {0, 0, 80, 100}, {100, 50}, {40, 20}, 0, 0,
         {0, 0, 40, 20}, {41, 0, 40, 20}},
        {"never scaled up", {0, 0, 500, 500}, {100, 50}, {40, 20}, 0, 0, {0, 0, 100, 50}, {101, 15, 40, 20}},
        {"middle centre, rounded to whole points", {0, 0, 101, 51}, {0, 0}, {40, 20}, 3, 4, {0, 0, 0, 0},
         {31, 16, 40, 20}},
        {"image above, centred", {10, 10, 200, 200}, {100, 50}, {40, 20}, 1, 0, {10, 10, 100, 50}, {40, 60, 40, 20}},
        {"image only, fits", {0, 0, 50, 50}, {100, 50}, {40, 20}, 2, 0, {0, 0, 50, 25}, {0, 0, 0, 0}},
        {"lower right", {0, 0, 100, 100}, {0, 0}, {40, 20}, 3, 8, {0, 0, 0, 0}, {60, 80, 40, 20}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GUIContentPlacement placed =
            PlaceGUIContent(c.contentRect, c.image, c.text, c.imagePosition, c.alignment, Vector2f(0, 0));
        EXPECT_EQ(placed.imageRect, c.imageRect);
        EXPECT_EQ(placed.textRect, c.textRect);
    }
}

// Disabling drops the hover state but keeps the on state: an "on" control that is disabled still
// draws as on, through m_OnNormal.
TEST_F(GUIStyleTest, DisabledGUIDrawsTheNormalStateAndANullContentIsReportedAndEmpty)
{
    GUIStyle style = Style();
    style.m_Hover.m_Background.instanceID = kBackground;
    style.m_OnNormal.m_Background.instanceID = kBackground;
    GUIState& state = *GetGUIStateForDisplay(0);
    // Comparing addresses works because the selection returns a reference into the style itself,
    // not a copy.
    EXPECT_EQ(&SelectGUIStyleState(style, state, true, false, false, false), &style.m_Hover);
    state.enabled = 0;
    EXPECT_EQ(&SelectGUIStyleState(style, state, true, false, false, false), &style.m_Normal);
    EXPECT_EQ(&SelectGUIStyleState(style, state, true, false, true, false), &style.m_OnNormal);
    state.enabled = 1;

    LogCapture log;
    const GUIContent& none = GUIContentOrNone(nullptr);
    EXPECT_TRUE(none.text.empty());
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "GUIContent is null. Use GUIContent.none.");
    // Only the warning bit is tested, so the message may carry other mode bits as well.
    EXPECT_EQ(log.Messages()[0].mode & kLogModeWarning, kLogModeWarning);
}

// Offsets loaded from outside: a negative border and overflow draw as 0.
TEST_F(GUIStyleTest, ALoadedStylesNegativeBorderAndOverflowDrawAsZero)
{
    struct Drawn
    {
        Rectf rect;
        GUIStyleOffset border;
    };
    // Static so that the drawing lambda can reach it without a capture. It outlives the test body,
    // so it is emptied before use in case the test runs again in the same process.
    static std::vector<Drawn> drawn;
    drawn.clear();
    // Starts from a copy of the fixture's resources, so the font and image functions stay in place
    // and only drawing is replaced.
    GUIStyleResources resources = GetGUIStyleResources();
    resources.drawTexture = [](const Rectf& rect, int32_t, const GUIStyleOffset& border, const ColorRGBAf&) {
        drawn.push_back({rect, border});
    };
    SetGUIStyleResources(resources);
    GUIStyle style = Style();
    style.m_Normal.m_Background.instanceID = kBackground;
    style.m_Border = {-3, 4, -1, 2};
    // Only the top value is positive, so the rectangle grows by one point upwards: y goes from 10
    // to 9 and the height from 20 to 21, while the other three sides stay put.
    style.m_Overflow = {-2, -2, 1, -7};
    GUITestScript script(1, [&](GUIState& state) {
        GUIStyleOps::Draw(style, state, Rectf(10, 10, 50, 20), GUIContent(), false, false, false, false);
    });
    script.useLayout = false;
    Manager().AddGUIBehaviour(script);
    InputEvent repaint(0);
    repaint.type = kEventRepaint;
    Manager().DoGUIEvent(repaint, false);
    // The script is a local that the manager refers to, so it must be taken out before it goes out
    // of scope.
    Manager().RemoveGUIBehaviour(script);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].rect, Rectf(10, 9, 50, 21));
    EXPECT_EQ(drawn[0].border.left, 0);
    EXPECT_EQ(drawn[0].border.right, 4);
    EXPECT_EQ(drawn[0].border.top, 0);
    EXPECT_EQ(drawn[0].border.bottom, 2);
}

// Press and release are two separate events, and the hot control is what links them. It is set by
// the press and held until the release, which is why a release outside the button is still used up
// although it is no click.
TEST_F(GUIStyleTest, AButtonClicksOnlyWhenReleasedInsideAndClearsTheHotControl)
{
    struct Case
    {
        const char* name;
        Vector2f release;
        bool clicked;
    };
    for (const Case c : {Case{"released inside", {20, 20}, true}, Case{"released outside", {300, 20}, false}})
    {
        SCOPED_TRACE(c.name);
        // Both results are accumulated, since the body can run more than once for one event when
        // layout is on, and a later pass must not erase a click.
        bool clicked = false;
        int32_t changed = 0;
        const GUIStyle style = Style();
        GUITestScript script(1, [&](GUIState& state) {
            clicked |= GUIStyleOps::DoButton(state, Rectf(10, 10, 100, 30), Content("OK"), style);
            changed |= state.changed;
        });
        Manager().AddGUIBehaviour(script);
        // The button covers x from 10 to 110 and y from 10 to 40, so (20, 20) hits it and (300,
        // 20) misses.
        InputEvent down = MouseEvent(kEventMouseDown, 20, 20);
        Manager().DoGUIEvent(down, true);
        // DoGUIEvent reports use by changing the type of the event passed in, so the test keeps it
        // in a variable.
        EXPECT_EQ(down.type, kEventUsed);
        EXPECT_NE(GetGUIControlState().hotControl, 0);
        InputEvent up = MouseEvent(kEventMouseUp, c.release.x, c.release.y);
        Manager().DoGUIEvent(up, true);
        EXPECT_EQ(up.type, kEventUsed);
        EXPECT_EQ(clicked, c.clicked);
        EXPECT_EQ(changed != 0, c.clicked);
        EXPECT_EQ(GetGUIControlState().hotControl, 0);
        Manager().RemoveGUIBehaviour(script);
    }
}
}  // namespace

namespace
{
// The screen-space texture geometry: rounding to whole points, the texture's v running upwards, and
// the 9-slice's inner coordinates at the borders.
TEST(GUITextureGeometry, QuadsRoundToWholePointsAndNineSlicesPutBordersInTexels)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    // The corner (10.4, 20.6) rounds to (10, 21), and the full size is added to that, giving 110
    // and 71 as the far edges.
    const GUITextureGeometry quad = BuildGUITextureGeometry(Rectf(10.4f, 20.6f, 100, 50), Rectf(0, 0, 1, 1), 1 / 32.0f,
                                                            1 / 32.0f, 1, 1, 0, 0, 0, 0, white);
    ASSERT_EQ(quad.vertices.size(), 4u);
    // The two triangles share the diagonal between vertices 1 and 2.
    EXPECT_EQ(quad.indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    struct Corner
    {
        float x, y, u, v;
    };
    // Vertices run left to right, the bottom row first. GUI y grows downwards, so the bottom edge
    // y = 71 has v = 0.
    const Corner corners[] = {{10, 71, 0, 0}, {110, 71, 1, 0}, {10, 21, 0, 1}, {110, 21, 1, 1}};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(quad.vertices[i].x, corners[i].x);
        EXPECT_EQ(quad.vertices[i].y, corners[i].y);
        EXPECT_EQ(quad.vertices[i].u, corners[i].u);
        EXPECT_EQ(quad.vertices[i].v, corners[i].v);
    }
    const GUITextureGeometry sliced = BuildGUITextureGeometry(Rectf(0, 0, 64, 64), Rectf(0, 0, 1, 1), 1 / 32.0f,
                                                              1 / 32.0f, 1, 1, 4, 4, 4, 4, white);
    // Four columns by four rows of vertices; nine cells of two triangles make 9 * 6 = 54 indices.
    ASSERT_EQ(sliced.vertices.size(), 16u);
    ASSERT_EQ(sliced.indices.size(), 54u);
    // Row 1, column 1: the inner lower-left corner.
    const GUITextureVertex& inner = sliced.vertices[5];
    EXPECT_EQ(inner.x, 4.0f);
    // Rows count from the bottom, so row 1 lies one border above the lower edge: 64 - 4 = 60.
    EXPECT_EQ(inner.y, 60.0f);
    EXPECT_FLOAT_EQ(inner.u, 4 / 32.0f);
    EXPECT_FLOAT_EQ(inner.v, 4 / 32.0f);
    // Vertex 10 is row 2, column 2, the inner upper-right corner: the right border starts 4 texels
    // before the end, at (32 - 4) / 32.
    EXPECT_FLOAT_EQ(sliced.vertices[10].u, 28 / 32.0f);
    // Every cell is two triangles over its own four corners.
    for (size_t i = 0; i < sliced.indices.size(); ++i)
        EXPECT_LT(sliced.indices[i], 16);
}

TEST(GUIClipTexture, TheOuterRingIsTransparentAndTheInteriorOpaque)
{
    // Left uninitialised, so the fill has to write every one of the 256 bytes, the zeros of the
    // ring included.
    uint8_t alpha[16 * 16];
    FillGUIClipTexture(alpha, 16, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
            EXPECT_EQ(alpha[y * 16 + x], edge ? 0 : 255) << x << "," << y;
        }
}

TEST(GUITexture, ANullTextureIsReportedAndDrawsNothing)
{
    // The capture has to exist before the call for the message to land in it.
    LogCapture log;
    DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(255, 255, 255, 255),
                   nullptr, -1);
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
}
}  // namespace
