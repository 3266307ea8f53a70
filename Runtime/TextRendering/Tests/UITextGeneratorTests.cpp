/*
 * Runs PopulateTextGenerator on small settings and checks the record it fills: extents, lines,
 * vertices and carets. One test lets a dynamic font overflow its box; the other builds a static
 * font with a single glyph, so that the expected numbers can be worked out by hand.
 */
#include <string>
#include <vector>

#include "Runtime/TextRendering/Tests/TextTestFixture.h"
#include "Runtime/TextRendering/UITextGenerator.h"

using namespace TextRendering;

namespace
{
class UITextGeneratorTest : public TextTest
{
protected:
    uint32_t Populate(UITextGeneratorRecord& record, const std::string& text, const UITextGenerationSettings& settings)
    {
        const std::vector<uint16_t> chars(text.begin(), text.end());
        return PopulateTextGenerator(record, chars.data(), int32_t(chars.size()), settings);
    }
    // The pivot (0, 1) puts the origin at the box's top left corner, so text runs right from x = 0
    // and down from y = 0.
    UITextGenerationSettings Box(Font* font, float width, float height)
    {
        UITextGenerationSettings s;
        s.font = font;
        s.fontSize = 14;
        s.generationExtents = Vector2f(width, height);
        s.pivot = Vector2f(0.0f, 1.0f);
        return s;
    }
};
}  // namespace

// Best fit and the overflow modes' sizes are cases of the layout text source (Tests/LayoutCases.txt,
// LayoutTest.BestFitAndOverflowChooseTheSizeAndTheLinesKept).

TEST_F(UITextGeneratorTest, OverflowWithUpdatedBoundsTakesTheTextsExtentsAndVerticesFlipToYUp)
{
    Font* font = MakeDynamicFont("DejaVuSans.ttf", 16);
    UITextGenerationSettings s = Box(font, 50.0f, 20.0f);
    s.horizontalOverflow = 1;
    s.updateBounds = true;
    UITextGeneratorRecord record;
    Populate(record, "a much longer line than fifty", s);
    EXPECT_GT(record.rectExtents.x, 50.0f);
    EXPECT_EQ(record.lines.size(), 1u);
    // Only the width follows the text: the height stays at the 20 asked for, plus a tiny margin.
    EXPECT_EQ(record.rectExtents.y, 20.0f + 0.0001f);
    // Upper-left anchor, pivot at the top: glyphs hang below y = 0.
    for (const UIVertex& v : record.vertices)
        EXPECT_LE(v.position.y, 0.5f);
    EXPECT_EQ(record.vertexCount, int32_t(record.vertices.size()));
}

TEST_F(UITextGeneratorTest, AStaticFontKeepsItsGlyphsAndReportsTheIgnoredOverrides)
{
    Font* font = Object::Produce<Font>(MemLabel::Font);
    font->Reset();
    font->m_FontSize = 16;
    font->m_LineSpacing = 20.0f;
    font->GetImpl().m_Ascent = 14.0f;
    font->GetImpl().m_Descent = -4.0f;
    CharacterInfo glyph;
    glyph.index = 'a';
    // The negative height makes the glyph hang from its top: 14 - 18 = -4, so it spans exactly the
    // ascent and descent set above.
    glyph.vert = Rectf{0, 14, 10, -18};
    glyph.advance = 10.0f;
    font->GetImpl().m_CharacterRects.push_back(glyph);
    font->AwakeFromLoad(kDidLoadFromDisk);
    m_Fonts.push_back(font);
    UITextGenerationSettings s = Box(font, 200.0f, 200.0f);
    s.fontSize = 30;
    s.fontStyle = kStyleItalic;
    UITextGeneratorRecord record;
    // Size 30 and italic are both refused by a static font; the result reports this, yet the
    // record is still filled.
    EXPECT_EQ(Populate(record, "aa", s), 3u);
    // Two glyphs and one closing entry for the caret behind them.
    ASSERT_EQ(record.characters.size(), 3u);
    EXPECT_EQ(record.characters[1].cursorPos.x - record.characters[0].cursorPos.x, 10.0f);   // the 16-pixel glyph
    ASSERT_EQ(record.lines.size(), 1u);
    // 20 * 30 / 16 is 37.5, cut to 37, while the advance above stays at the unscaled 10.
    EXPECT_EQ(record.lines[0].height, int32_t(20.0f * 30 / 16));   // metrics at the asked size
    UITextGeneratorRecord none;
    s.font = nullptr;
    // Without a font the call returns another code and leaves the record invalid.
    EXPECT_EQ(PopulateTextGenerator(none, nullptr, 0, s), 4u);
    EXPECT_FALSE(none.valid);
}
