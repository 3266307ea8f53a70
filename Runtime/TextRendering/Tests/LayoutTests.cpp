#include <cfloat>
#include <string>
#include <vector>

#include "Runtime/TextRendering/Tests/TextTestFixture.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

using namespace TextRendering;

namespace
{
// A static font of size 10 whose printable ASCII glyphs all advance 10 with an 8 x 10 quad from 8
// above the baseline; ascent 8, descent -2, line spacing 12.
class LayoutTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        m_Font = Object::Produce<Font>(MemLabel::Font);
        m_Font->Reset();
        m_Font->m_FontSize = 10;
        m_Font->m_LineSpacing = 12.0f;
        m_Font->GetImpl().m_Ascent = 8.0f;
        m_Font->GetImpl().m_Descent = -2.0f;
        for (uint32_t c = 32; c < 127; ++c)
        {
            CharacterInfo glyph;
            glyph.index = c;
            glyph.vert = Rectf{0.0f, 8.0f, 8.0f, -10.0f};
            glyph.uv = Rectf{0.0f, 0.0f, 0.1f, 0.1f};
            glyph.advance = 10.0f;
            m_Font->GetImpl().m_CharacterRects.push_back(glyph);
        }
        m_Font->AwakeFromLoad(kDidLoadFromDisk);
        m_Fonts.push_back(m_Font);
    }

    struct Result
    {
        bool allFit;
        std::vector<Vector2f> cursors;
        std::vector<UILineInfo> lines;
        Rectf rect;
        std::vector<UIVertex> vertices;
        int32_t vertexCount, materialCount;
        std::vector<uint16_t> indices0;
    };
    Result Layout(const std::string& text, const TextLayoutSettings& settings)
    {
        const std::vector<uint16_t> chars(text.begin(), text.end());
        std::vector<UIVertex> vertices(4 * (chars.size() + 1));
        TextMeshGenerator generator(chars.data(), int32_t(chars.size()), m_Font->GetImpl(), settings, vertices.data(),
                                    int32_t(vertices.size()));
        generator.Prepare();
        Result r;
        r.allFit = generator.Generate();
        const auto& cursors = generator.GetCursorPositions();
        r.cursors.assign(cursors.begin(), cursors.begin() + generator.GetCharacterCount());
        r.lines.assign(generator.GetLines().begin(), generator.GetLines().end());
        r.rect = generator.GetTextRect();
        r.vertices = vertices;
        r.vertexCount = generator.GetVertexCount();
        r.materialCount = generator.GetMaterialCount();
        r.indices0.assign(generator.GetIndices(0).begin(), generator.GetIndices(0).end());
        return r;
    }
    Font* m_Font = nullptr;
};

TextLayoutSettings Settings(int32_t alignment = 0, float wrap = 0.0f, float maxHeight = FLT_MAX)
{
    TextLayoutSettings s;
    s.alignment = alignment;
    s.extents = Vector2f(wrap, maxHeight);
    s.tabSize = 4;
    return s;
}
}  // namespace

// Each case: the text, the settings, the all-fit flag, the caret (x, top y) of every character
// and the virtual newline, and the number of lines.
TEST_F(LayoutTest, LinesTabsAlignmentAndWrappingPlaceTheCarets)
{
    struct Case
    {
        const char* name;
        std::string text;
        TextLayoutSettings settings;
        bool allFit;
        std::vector<std::pair<float, float>> carets;
        size_t lines;
    };
    TextLayoutSettings keep = Settings(0, 0.0f, 15.0f);
    keep.keepOverflow = true;
    TextLayoutSettings rich = Settings();
    rich.richText = true;
    const Case cases[] = {
        {"empty", "", Settings(), true, {{0, 0}}, 1},
        {"newline", "a\nb", Settings(), true, {{0, 0}, {10, 0}, {0, 12}, {10, 12}}, 2},
        {"tab", "a\tb", Settings(), true, {{0, 0}, {10, 0}, {40, 0}, {50, 0}}, 1},
        {"tab on a stop", "aaaa\tb", Settings(), true, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {80, 0}, {90, 0}}, 1},
        {"right", "ab", Settings(2), true, {{-20, 0}, {-10, 0}, {0, 0}}, 1},
        {"centre", "ab", Settings(1), true, {{-10, 0}, {0, 0}, {10, 0}}, 1},
        {"no alignment", "ab", Settings(5), true, {{0, 0}, {10, 0}, {20, 0}}, 1},
        {"word broken", "aaaaa", Settings(0, 25.0f), false, {{0, 0}, {10, 0}, {0, 12}, {10, 12}, {0, 24}, {10, 24}}, 3},
        {"wrap at space", "ab cd", Settings(0, 45.0f), true, {{0, 0}, {10, 0}, {20, 0}, {0, 12}, {10, 12}, {20, 12}}, 2},
        // Trailing spaces of a wrapped line do not count in its width; before a newline they do.
        {"wrapped right", "ab cd", Settings(2, 45.0f), true, {{-20, 0}, {-10, 0}, {0, 0}, {-20, 12}, {-10, 12}, {0, 12}}, 2},
        {"newline right", "ab \ncd", Settings(2), true, {{-30, 0}, {-20, 0}, {-10, 0}, {0, 0}, {-20, 12}, {-10, 12}, {0, 12}}, 2},
        {"overflow dropped", "a\nb", Settings(0, 0.0f, 15.0f), false, {{0, 0}, {10, 0}}, 1},
        {"overflow kept", "a\nb", keep, false, {{0, 0}, {10, 0}, {0, 12}, {10, 12}}, 2},
        // Markup characters keep the pen on the baseline (8) as their caret.
        {"valid markup", "<b>x</b>", rich, true, {{0, 8}, {0, 8}, {0, 8}, {0, 0}, {10, 8}, {10, 8}, {10, 8}, {10, 8}, {10, 0}}, 1},
        {"invalid markup", "<b>x", rich, true, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}, 1},
    };
    for (const Case& c : cases)
    {
        const Result r = Layout(c.text, c.settings);
        EXPECT_EQ(r.allFit, c.allFit) << c.name;
        EXPECT_EQ(r.lines.size(), c.lines) << c.name;
        ASSERT_EQ(r.cursors.size(), c.carets.size()) << c.name;
        for (size_t i = 0; i < c.carets.size(); ++i)
        {
            EXPECT_EQ(r.cursors[i].x, c.carets[i].first) << c.name << " #" << i;
            EXPECT_EQ(r.cursors[i].y, c.carets[i].second) << c.name << " #" << i;
        }
    }
}

TEST_F(LayoutTest, QuadsTextRectangleAndSecondLineAdvance)
{
    const Result r = Layout("ab\ncd", Settings());
    // 'a': top-left (0, 0), bottom-right (8, 10) with the first line's baseline at 8.
    EXPECT_EQ(r.vertices[0].position.x, 0.0f);
    EXPECT_EQ(r.vertices[0].position.y, 0.0f);
    EXPECT_EQ(r.vertices[2].position.x, 8.0f);
    EXPECT_EQ(r.vertices[2].position.y, 10.0f);
    // The second baseline: 8 + line spacing x (leading 2 + ascent 8 - descent -2) = 20.
    EXPECT_EQ(r.vertices[4 * 3 + 3].position.y, 22.0f);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[1].topY, 12.0f);
    EXPECT_EQ(r.lines[1].height, 12);
    EXPECT_EQ(r.lines[1].leading, 2.0f);
    EXPECT_TRUE((r.rect == Rectf{0.0f, 0.0f, 20.0f, 22.0f}));
    // Two glyphs per line: twelve indices each, spaces and newlines none.
    EXPECT_EQ(r.indices0.size(), 24u);
    EXPECT_EQ(r.indices0[0], 1);
    EXPECT_EQ(r.indices0[2], 0);
}

TEST_F(LayoutTest, KerningAppliesAcrossSpacesAndMarkupMaterialsAreLimited)
{
    m_Font->GetImpl().m_KerningValues.push_back(KerningPair{'a', 'b', -2.0f});
    // The caret is taken before the kerning moves the pen; the quad moves.
    EXPECT_EQ(Layout("ab", Settings()).vertices[4].position.x, 8.0f);
    EXPECT_EQ(Layout("a b", Settings()).vertices[8].position.x, 18.0f);
    EXPECT_EQ(Layout("ba", Settings()).vertices[4].position.x, 10.0f);

    TextLayoutSettings rich = Settings();
    rich.richText = true;
    LogCapture log;
    const Result r = Layout("<material=9>a</material>", rich);
    EXPECT_EQ(log.CountOf("Only 8 materials are allowed per TextMesh."), 1u);
    EXPECT_EQ(r.materialCount, 1);
    EXPECT_EQ(r.indices0.size(), 6u);
    const Result two = Layout("<material=2>a</material>", rich);
    EXPECT_EQ(two.materialCount, 3);
}

TEST_F(LayoutTest, PixelCorrectQuadsLieOnTheRasterGrid)
{
    m_Font->GetImpl().m_CharacterRects[0].vert = Rectf{0.3f, 7.7f, 8.2f, -9.9f};
    for (CharacterInfo& glyph : m_Font->GetImpl().m_CharacterRects)
        glyph.vert = Rectf{0.3f, 7.7f, 8.2f, -9.9f}, glyph.advance = 9.3f;
    m_Font->AwakeFromLoad(kDidLoadFromDisk);
    TextLayoutSettings s = Settings(1);
    s.pixelCorrect = true;
    s.rasterScale = 2.0f;
    const Result r = Layout("ab c\nd", s);
    for (int32_t i = 0; i < r.vertexCount; ++i)
    {
        EXPECT_EQ(std::fmod(r.vertices[i].position.x * 2.0f, 1.0f), 0.0f) << i;
        EXPECT_EQ(std::fmod(r.vertices[i].position.y * 2.0f, 1.0f), 0.0f) << i;
    }
}

TEST_F(LayoutTest, TextBeyondTheCharacterLimitIsCutWithOneError)
{
    const std::string text(20000, 'a');
    LogCapture log;
    const Result r = Layout(text, Settings());
    EXPECT_EQ(log.CountOf("String too long for TextMeshGenerator. Cutting off characters."), 1u);
    EXPECT_EQ(r.cursors.size(), 16383u);
    EXPECT_EQ(r.vertexCount, 4 * 16383);
    EXPECT_EQ(r.indices0.size(), 6u * 16382);
}

TEST_F(LayoutTest, AnchorOffsetsPlaceTheRectangle)
{
    const Rectf rect{0.0f, 2.0f, 40.0f, 10.0f};
    struct Case
    {
        int32_t anchor;
        float x, y;
    };
    const Case cases[] = {{0, 0, -2}, {1, 50, -2}, {2, 100, -2}, {4, 50, 3}, {8, 100, 8}, {9, 0, 0}};
    for (const Case& c : cases)
    {
        const Vector3f o = TextMeshGenerator::GetAnchorOffset(Vector2f(100, 20), rect, c.anchor, Vector2f(0, 1), true);
        EXPECT_EQ(o.x, c.x) << c.anchor;
        EXPECT_EQ(o.y, c.y) << c.anchor;
    }
}
