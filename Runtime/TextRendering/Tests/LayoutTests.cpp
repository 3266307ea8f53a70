/*
 * Checks text layout against exact numbers: carets, quads, lines, kerning, materials, grid
 * snapping, the character limit and anchor offsets. The fixture builds a font with round metrics,
 * so expected values can be worked out by hand, and Layout() runs the generator over a text and
 * copies its output. Two tests share one text file of cases: ReadLayoutCases() parses it, cases
 * with a ui line go through PopulateTextGenerator() and the rest through Layout(). The other tests
 * state their input in code, and some edit the font first, which stays local because SetUp()
 * builds a new one for each test.
 */
#include <cfloat>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/TextRendering/Tests/TextTestFixture.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/UITextGenerator.h"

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
        // Descent is negative, below the baseline: ascent 8 and descent -2 span 10, and the line
        // spacing of 12 leaves a leading of 2.
        m_Font->GetImpl().m_Ascent = 8.0f;
        m_Font->GetImpl().m_Descent = -2.0f;
        // Codes 32 to 126 get a glyph; newline and tab have none and are left to the generator.
        for (uint32_t c = 32; c < 127; ++c)
        {
            CharacterInfo glyph;
            glyph.index = c;
            // The negative height runs downwards: the quad goes from 8 above the baseline to 2
            // below it, which on a first line with its baseline at 8 is y 0 to 10.
            glyph.vert = Rectf{0.0f, 8.0f, 8.0f, -10.0f};
            glyph.uv = Rectf{0.0f, 0.0f, 0.1f, 0.1f};
            glyph.advance = 10.0f;
            m_Font->GetImpl().m_CharacterRects.push_back(glyph);
        }
        // Comes after the metrics and glyphs are filled in; a test that edits the glyphs later
        // calls it again.
        m_Font->AwakeFromLoad(kDidLoadFromDisk);
        m_Fonts.push_back(m_Font);
    }

    // Holds copies of the generator's output, because the generator is local to Layout() and gone
    // when the checks run.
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
        // Each byte becomes one 16-bit unit with no decoding, so the texts have to be ASCII to
        // meet the font's glyphs.
        const std::vector<uint16_t> chars(text.begin(), text.end());
        // Four vertices per character and four more for the virtual newline the generator adds at
        // the end; an empty text still needs one quad of room.
        std::vector<UIVertex> vertices(4 * (chars.size() + 1));
        TextMeshGenerator generator(chars.data(), int32_t(chars.size()), m_Font->GetImpl(), settings, vertices.data(),
                                    int32_t(vertices.size()));
        // Prepare() goes before Generate(), and the results are read only after both.
        generator.Prepare();
        Result r;
        r.allFit = generator.Generate();
        const auto& cursors = generator.GetCursorPositions();
        // The cursor list is cut to the character count, which includes the virtual newline, so a
        // case needs one caret more than its text has characters.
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

// The x extent is the wrapping width and the y extent the height limit; the defaults of 0 and
// FLT_MAX are for tests that want neither to take effect.
TextLayoutSettings Settings(int32_t alignment = 0, float wrap = 0.0f, float maxHeight = FLT_MAX)
{
    TextLayoutSettings s;
    s.alignment = alignment;
    s.extents = Vector2f(wrap, maxHeight);
    s.tabSize = 4;
    return s;
}
}  // namespace

namespace
{
// One case of the text source of layout cases (Tests/LayoutCases.txt, its format in its head).
struct LayoutCase
{
    std::string name;
    std::string text;
    TextLayoutSettings settings = Settings();
    bool allFit = true;
    size_t lines = 0;
    std::vector<std::pair<float, float>> carets;
    // A case of the UI framework's generator: its settings (the font set when it runs), the font
    // (the test font when no file is named) and the size it must use.
    bool ui = false;
    UITextGenerationSettings box = UpperLeftBox();
    std::string fontFile;
    int32_t fontSize = 0;
    // -1 means the case gave no size line; a ui case must give one, as the check at the end of
    // ReadLayoutCases() demands.
    int32_t sizeUsed = -1;
    // -1 means the carets are compared one by one; from 0 up, just their number is.
    int32_t characters = -1;
    bool layoutOnly = false;  // has a line only the layout generator's cases take (settings, fit)

    // Pivot (0, 1) puts the box's top left corner at the origin, so the carets differ from layout
    // space just by the sign of y.
    static UITextGenerationSettings UpperLeftBox()
    {
        UITextGenerationSettings s;
        s.pivot = Vector2f(0.0f, 1.0f);
        return s;
    }
};

// Turns \n and \t into the control characters and drops the backslash before anything else, so a
// doubled backslash gives one.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size())
        {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

// One word of a ui line into the generator's settings; false for a word it does not know.
bool ReadUiSetting(const std::string& word, UITextGenerationSettings& box)
{
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
    // Splits pairs such as box=100x40 into 100 and 40, or bestfit=5-20 into 5 and 20. The first
    // match counts, so the first number cannot carry a minus sign. Words that need a pair but have
    // no separator are turned down before the substr calls use the position.
    const size_t separator = value.find_first_of("x-");
    if (name == "size")
        box.fontSize = std::stoi(value);
    else if (name == "overflow" && (value == "h" || value == "v" || value == "hv"))
    {
        // Both directions are set each time: h gives 1 and 0, v gives 0 and 1, hv gives 1 and 1.
        box.horizontalOverflow = value.find('h') != std::string::npos ? 1 : 0;
        box.verticalOverflow = value.find('v') != std::string::npos ? 1 : 0;
    }
    else if (separator == std::string::npos)
        return false;
    else if (name == "box")
        box.generationExtents = Vector2f(std::stof(value.substr(0, separator)), std::stof(value.substr(separator + 1)));
    else if (name == "bestfit")
    {
        box.resizeTextForBestFit = true;
        box.resizeTextMinSize = std::stoi(value.substr(0, separator));
        box.resizeTextMaxSize = std::stoi(value.substr(separator + 1));
    }
    else
        return false;
    return true;
}

// The cases of the file; a line it does not understand fails the test with its number.
std::vector<LayoutCase> ReadLayoutCases(const std::string& path)
{
    std::vector<LayoutCase> cases;
    std::ifstream in(path);
    // EXPECT rather than ASSERT, since a fatal check cannot be used in a function that returns a
    // value. An unreadable file fails here and yields no cases.
    EXPECT_TRUE(in.good()) << path;
    std::string line;
    // Blank lines and notes are counted too, so a reported number matches the line in the file.
    for (int number = 1; std::getline(in, line); ++number)
    {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        // Everything after the first space is kept, so a text may begin with spaces or contain
        // several in a row.
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (key == "case")
        {
            cases.push_back(LayoutCase{});
            cases.back().name = rest;
            continue;
        }
        if (cases.empty())
        {
            // Without a case there is nothing for cases.back() to refer to, so the line is
            // reported and skipped.
            ADD_FAILURE() << path << ":" << number << ": a case must start with \"case\"";
            continue;
        }
        LayoutCase& c = cases.back();
        std::istringstream words(rest);
        std::string word;
        if (key == "text")
            c.text = Unescape(rest);
        else if (key == "fit")
        {
            // Anything other than yes counts as not fitting.
            c.allFit = rest == "yes";
            c.layoutOnly = true;
        }
        else if (key == "lines")
            c.lines = std::stoul(rest);
        else if (key == "font")
            words >> c.fontFile >> c.fontSize;
        else if (key == "size")
            c.sizeUsed = std::stoi(rest);
        else if (key == "characters")
            c.characters = std::stoi(rest);
        else if (key == "ui")
        {
            c.ui = true;
            while (words >> word)
                if (!ReadUiSetting(word, c.box))
                    ADD_FAILURE() << path << ":" << number << ": unknown ui setting " << word;
        }
        else if (key == "carets")
            while (words >> word)
            {
                // Each word is one caret as x,y: 10,12 is x 10 with its top at y 12.
                const size_t comma = word.find(',');
                c.carets.emplace_back(std::stof(word.substr(0, comma)), std::stof(word.substr(comma + 1)));
            }
        else if (key == "settings")
        {
            c.layoutOnly = true;
            while (words >> word)
            {
                const size_t equals = word.find('=');
                const std::string name = word.substr(0, equals);
                // A word without an equals sign gets 0, which lets keep and rich stand alone;
                // those two turn on whatever value follows them.
                const float value = equals == std::string::npos ? 0.0f : std::stof(word.substr(equals + 1));
                if (name == "align")
                    c.settings.alignment = static_cast<int32_t>(value);
                else if (name == "wrap")
                    c.settings.extents.x = value;
                else if (name == "height")
                    c.settings.extents.y = value;
                else if (name == "keep")
                    c.settings.keepOverflow = true;
                else if (name == "rich")
                    c.settings.richText = true;
                else
                    ADD_FAILURE() << path << ":" << number << ": unknown setting " << word;
            }
        }
        else
            ADD_FAILURE() << path << ":" << number << ": unknown line " << line;
    }
    // Checked once the whole file is read, because a ui line may come after the others of its
    // case. A ui case needs a size and may not have fit or settings; a layout case may not have
    // size, characters or font.
    for (const LayoutCase& c : cases)
        if (c.ui ? c.layoutOnly || c.sizeUsed < 0 : c.sizeUsed >= 0 || c.characters >= 0 || !c.fontFile.empty())
            ADD_FAILURE() << path << ": case " << c.name << " mixes the lines of the two kinds of case";
    return cases;
}

// The two literals are joined at compile time, so the macro has to expand to a string literal.
const char* const kLayoutCasesPath = VEXRA_SOURCE_DIR "/Runtime/TextRendering/Tests/LayoutCases.txt";
}  // namespace

// Each case of the text source: the text, the settings, the all-fit flag, the caret (x, top y) of
// every character and the virtual newline, and the number of lines.
TEST_F(LayoutTest, LinesTabsAlignmentAndWrappingPlaceTheCarets)
{
    const std::vector<LayoutCase> cases = ReadLayoutCases(kLayoutCasesPath);
    // Keeps the test from passing with nothing checked when the file is empty or cut short; cases
    // of both kinds count.
    EXPECT_GE(cases.size(), 15u);
    for (const LayoutCase& c : cases)
    {
        if (c.ui)
            continue;
        const Result r = Layout(c.text, c.settings);
        EXPECT_EQ(r.allFit, c.allFit) << c.name;
        EXPECT_EQ(r.lines.size(), c.lines) << c.name;
        // Fatal, because the loop below indexes the cursors by the number of expected carets.
        ASSERT_EQ(r.cursors.size(), c.carets.size()) << c.name;
        for (size_t i = 0; i < c.carets.size(); ++i)
        {
            // Compared without tolerance, so the numbers in the file must be exactly what the
            // float arithmetic gives.
            EXPECT_EQ(r.cursors[i].x, c.carets[i].first) << c.name << " #" << i;
            EXPECT_EQ(r.cursors[i].y, c.carets[i].second) << c.name << " #" << i;
        }
    }
}

// Each ui case of the text source through the UI framework's generator: the size it used (best fit
// takes the largest size between its bounds at which everything fits, the lower bound when none
// does, and the asked size when both overflows are allowed), the lines kept and the carets, in
// layout space (the generator's y negated; the box's top left is 0, 0) or, for an installed face,
// their number.
TEST_F(LayoutTest, BestFitAndOverflowChooseTheSizeAndTheLinesKept)
{
    for (const LayoutCase& c : ReadLayoutCases(kLayoutCasesPath))
    {
        if (!c.ui)
            continue;
        UITextGenerationSettings settings = c.box;
        // A named file is loaded as a dynamic font at the case's font size; otherwise the
        // fixture's fixed-size font is used.
        settings.font = c.fontFile.empty() ? m_Font : MakeDynamicFont(c.fontFile.c_str(), c.fontSize);
        const std::vector<uint16_t> chars(c.text.begin(), c.text.end());
        UITextGeneratorRecord record;
        PopulateTextGenerator(record, chars.data(), int32_t(chars.size()), settings);
        ASSERT_TRUE(record.valid) << c.name;
        EXPECT_EQ(record.fontSizeUsed, c.sizeUsed) << c.name;
        EXPECT_EQ(record.lines.size(), c.lines) << c.name;
        if (c.characters >= 0)
            EXPECT_EQ(record.characters.size(), size_t(c.characters)) << c.name;
        else
        {
            ASSERT_EQ(record.characters.size(), c.carets.size()) << c.name;
            for (size_t i = 0; i < c.carets.size(); ++i)
            {
                EXPECT_EQ(record.characters[i].cursorPos.x, c.carets[i].first) << c.name << " #" << i;
                // The generator's y points up: a caret on a second line at layout y 12 is stored
                // as -12. A negated zero still equals 0.
                EXPECT_EQ(-record.characters[i].cursorPos.y, c.carets[i].second) << c.name << " #" << i;
            }
        }
    }
}

TEST_F(LayoutTest, QuadsTextRectangleAndSecondLineAdvance)
{
    // The newline takes a quad slot as well, so 'c' is character 3 and its vertices start at 12.
    // Corner 0 is the top left, 2 the bottom right, and 3 lies on the bottom edge.
    const Result r = Layout("ab\ncd", Settings());
    // 'a': top-left (0, 0), bottom-right (8, 10) with the first line's baseline at 8.
    EXPECT_EQ(r.vertices[0].position.x, 0.0f);
    EXPECT_EQ(r.vertices[0].position.y, 0.0f);
    EXPECT_EQ(r.vertices[2].position.x, 8.0f);
    EXPECT_EQ(r.vertices[2].position.y, 10.0f);
    // The second baseline: 8 + line spacing x (leading 2 + ascent 8 - descent -2) = 20.
    EXPECT_EQ(r.vertices[4 * 3 + 3].position.y, 22.0f);
    ASSERT_EQ(r.lines.size(), 2u);
    // The line's top is its baseline less the ascent, 20 - 8 = 12; its height of 12 is ascent 8,
    // descent 2 and leading 2.
    EXPECT_EQ(r.lines[1].topY, 12.0f);
    EXPECT_EQ(r.lines[1].height, 12);
    EXPECT_EQ(r.lines[1].leading, 2.0f);
    // The width is two advances of 10, not the 18 where the second quad ends. The height reaches
    // the last line's descent, 20 + 2, without another leading.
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
    // The pair is looked up past the space: 'b' would start at 20 and moves to 18. In "ba" the
    // order is reversed, the pair does not match and 'a' stays at 10.
    EXPECT_EQ(Layout("a b", Settings()).vertices[8].position.x, 18.0f);
    EXPECT_EQ(Layout("ba", Settings()).vertices[4].position.x, 10.0f);

    TextLayoutSettings rich = Settings();
    rich.richText = true;
    LogCapture log;
    // Index 9 is beyond the limit: one error is logged and the glyph is still drawn, with its six
    // indices in material 0.
    const Result r = Layout("<material=9>a</material>", rich);
    EXPECT_EQ(log.CountOf("Only 8 materials are allowed per TextMesh."), 1u);
    EXPECT_EQ(r.materialCount, 1);
    EXPECT_EQ(r.indices0.size(), 6u);
    // Indices count from 0, so using material 2 makes the count 3 even though nothing is drawn
    // with material 1.
    const Result two = Layout("<material=2>a</material>", rich);
    EXPECT_EQ(two.materialCount, 3);
}

TEST_F(LayoutTest, PixelCorrectQuadsLieOnTheRasterGrid)
{
    m_Font->GetImpl().m_CharacterRects[0].vert = Rectf{0.3f, 7.7f, 8.2f, -9.9f};
    // Uneven metrics put unsnapped corners off the grid: a left edge at 0.3 times the raster scale
    // 2 is 0.6, not a whole number.
    for (CharacterInfo& glyph : m_Font->GetImpl().m_CharacterRects)
        glyph.vert = Rectf{0.3f, 7.7f, 8.2f, -9.9f}, glyph.advance = 9.3f;
    m_Font->AwakeFromLoad(kDidLoadFromDisk);
    TextLayoutSettings s = Settings(1);
    s.pixelCorrect = true;
    s.rasterScale = 2.0f;
    const Result r = Layout("ab c\nd", s);
    for (int32_t i = 0; i < r.vertexCount; ++i)
    {
        // At raster scale 2 the grid step is 0.5, so each coordinate doubled must be whole: 8.5
        // gives 17 and passes.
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
    // 16382 characters are kept and the virtual newline makes 16383. Their 65532 vertices stay
    // within reach of 16-bit indices, and the newline adds no indices, hence 6 x 16382 below.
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
    // The anchor's column (anchor % 3) gives x as 0, half or all of the box width 100; the text
    // width of 40 plays no part. Its row gives y from the spare height 20 - 10 less the
    // rectangle's top of 2: 0 - 2 = -2, 5 - 2 = 3, 10 - 2 = 8. Anchor 9 lies past the nine
    // positions and gives no offset.
    const Case cases[] = {{0, 0, -2}, {1, 50, -2}, {2, 100, -2}, {4, 50, 3}, {8, 100, 8}, {9, 0, 0}};
    for (const Case& c : cases)
    {
        const Vector3f o = TextMeshGenerator::GetAnchorOffset(Vector2f(100, 20), rect, c.anchor, Vector2f(0, 1), true);
        EXPECT_EQ(o.x, c.x) << c.anchor;
        EXPECT_EQ(o.y, c.y) << c.anchor;
    }
}
