/*
 * Reads a line-based atlas description into sprite rectangles and RGBA texels, and writes the
 * texels out again as a texture source. ReadAtlasSource clears the result and runs a Reader, which
 * needs the atlas statement ahead of the sprites because its size and texture settings decide how
 * each sprite is checked. Without a texture the sprites are painted as they are read; with one,
 * the texels stay empty until LoadAtlasTexture decodes a PNG. Reading stops at the first error,
 * which can leave the result partly filled.
 */
#include "Runtime/TextureSource/AtlasSource.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Image/ImageFormat.h"

namespace
{
// Bounds the atlas sides as well as each sprite coordinate, so sums such as x + width stay at or
// below 4096 and the largest painted atlas takes 16777216 bytes.
constexpr int32_t kMaxSide = 2048;
constexpr double kMaxPixelSize = 256.0;

// 5 x 7 dot glyphs: seven rows of five bits each, the top row first, bit 4 the left column.
struct Glyph
{
    char character;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
    {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'^', {0x04, 0x0E, 0x15, 0x04, 0x04, 0x04, 0x04}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
};

struct Line
{
    int number = 0;
    std::vector<std::string> words;
};

// Words at blanks; a double-quoted run belongs to its word.
bool SplitWords(const std::string& line, std::vector<std::string>& words)
{
    words.clear();
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        // A '#' that starts the line or stands alone starts a comment; a colour's '#' starts a word.
        if (i >= line.size() ||
            (line[i] == '#' && (words.empty() || i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t')))
            break;
        std::string word;
        bool quoted = false;
        // Blanks inside quotes do not end the word, so name="a b" stays whole. The quote marks are
        // kept here and removed by SplitSetting.
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t' && line[i] != '\r')))
        {
            if (line[i] == '"')
                quoted = !quoted;
            word.push_back(line[i]);
            ++i;
        }
        if (quoted)
            return false;
        words.push_back(word);
    }
    return true;
}

// A whole decimal int in [low, high].
bool ParseInt(const std::string& text, int32_t low, int32_t high, int32_t& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The end test rejects trailing characters such as "12x", and errno catches values too large
    // for long. The range is tested before the narrowing cast, and out is written only on success.
    if (*end != '\0' || errno != 0 || value < low || value > high)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// A decimal number above 0 and at most high.
bool ParsePositive(const std::string& text, double high, float& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // The negated comparisons also reject NaN, which strtod accepts and for which value <= 0.0
    // would be false.
    if (*end != '\0' || errno != 0 || !(value > 0.0) || !(value <= high))
        return false;
    out = static_cast<float>(value);
    return true;
}

// "a,b,c,d": count ints of [low, high].
bool ParseInts(const std::string& text, int count, int32_t low, int32_t high, int32_t* out)
{
    size_t start = 0;
    for (int i = 0; i < count; ++i)
    {
        const size_t comma = text.find(',', start);
        // A comma must be absent at the last part and present at the others. With count 4, "1,2,3"
        // fails at the third part and "1,2,3,4,5" at the fourth.
        if ((comma == std::string::npos) != (i == count - 1))
            return false;
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!ParseInt(part, low, high, out[i]))
            return false;
        start = comma + 1;
    }
    return true;
}

bool ParseColour(const std::string& text, ColorRGBA32& out)
{
    return ColorFromString(core::string(text.c_str()), out);
}

// "key=value" with the value's quotes removed when it has them.
bool SplitSetting(const std::string& word, std::string& key, std::string& value)
{
    // Splits at the first '=', so later ones belong to the value: a=b=c gives key a and value b=c.
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    key = word.substr(0, equals);
    value = word.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    // Refuses empty values, including a bare pair of quotes, and quote marks left inside the
    // value.
    return !value.empty() && value.find('"') == std::string::npos;
}

// Parses one description in a single pass. It holds references to the caller's file name, result
// and error string, so those must outlive it. A width of 0 in the result means that no atlas
// statement has been accepted yet.
class Reader
{
public:
    Reader(const std::string& fileName, AtlasSource& out, std::string& error) : m_File(fileName), m_Out(out), m_Error(error)
    {
    }

    bool Read(const std::string& text)
    {
        size_t start = 0;
        int number = 0;
        std::vector<std::string> words;
        // The <= lets a text without a final newline, or an empty one, go through the loop
        // normally; the last line sets start to size + 1, which ends it.
        while (start <= text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            ++number;
            // Set before the line is split, so that a failure in SplitWords already reports the
            // right line.
            m_Line = number;
            if (!SplitWords(text.substr(start, end - start), words))
                return Fail("a quote is not closed");
            start = end + 1;
            if (words.empty())
                continue;
            if (words[0] == "atlas")
            {
                if (!ReadAtlas(words))
                    return false;
            }
            else if (words[0] == "sprite")
            {
                if (m_Out.width == 0)
                    return Fail("a sprite before the atlas statement");
                if (!ReadSprite(words))
                    return false;
            }
            else
                return Fail("'" + words[0] + "' is neither an atlas nor a sprite statement");
        }
        // The remaining checks concern the whole description, so Fail leaves the line number out.
        m_Line = 0;
        if (m_Out.width == 0)
            return Fail("no atlas statement");
        if (m_Out.sprites.empty())
            return Fail("the atlas has no sprite");
        return true;
    }

private:
    bool Fail(const std::string& reason)
    {
        char where[32] = "";
        if (m_Line > 0)
            std::snprintf(where, sizeof(where), " line %d", m_Line);
        m_Error = m_File + where + ": " + reason;
        return false;
    }

    // Settings may come in any order, so the required ones are checked after the loop. A setting
    // given twice keeps its last value.
    bool ReadAtlas(const std::vector<std::string>& words)
    {
        if (m_Out.width != 0)
            return Fail("a second atlas statement");
        for (size_t i = 1; i < words.size(); ++i)
        {
            std::string key, value;
            if (!SplitSetting(words[i], key, value))
                return Fail("'" + words[i] + "' is not setting=value");
            if (key == "size")
            {
                // size=64x32 gives 64 and 32. A further 'x' stays in the second part and makes
                // ParseInt fail.
                const size_t x = value.find('x');
                int32_t w = 0, h = 0;
                if (x == std::string::npos || !ParseInt(value.substr(0, x), 1, kMaxSide, w) ||
                    !ParseInt(value.substr(x + 1), 1, kMaxSide, h))
                    return Fail("'" + words[i] + "' is not size=WxH with sides of 1 to 2048");
                m_Width = w;
                m_Height = h;
            }
            else if (key == "pixelSize")
            {
                if (!ParsePositive(value, kMaxPixelSize, m_Out.pixelSize))
                    return Fail("'" + words[i] + "' is not pixelSize=<units above 0, at most 256>");
            }
            else if (key == "material")
                m_Out.material = value;
            else if (key == "name")
                m_Out.name = value;
            else if (key == "texture")
                m_Out.texture = value;
            else if (key == "variants")
            {
                // Exactly one comma is accepted, with text on both sides of it.
                const size_t comma = value.find(',');
                if (comma == std::string::npos || comma == 0 || comma + 1 == value.size() ||
                    value.find(',', comma + 1) != std::string::npos)
                    return Fail("'" + words[i] + "' is not variants=<property A>,<property B>");
                m_Out.variantProperty[0] = value.substr(0, comma);
                m_Out.variantProperty[1] = value.substr(comma + 1);
            }
            else
                return Fail("the atlas has no setting '" + key + "'");
        }
        if (m_Width == 0)
            return Fail("the atlas statement needs size=WxH");
        if (m_Out.material.empty())
            return Fail("the atlas statement needs material=\"<file>\"");
        if (m_Out.variantProperty[0].empty())
            return Fail("the atlas statement needs variants=<property A>,<property B>");
        if (m_Out.name.empty())
        {
            // The default name is the file name without its directories and last extension:
            // "ui/icons.txt" gives "icons". With no dot, rfind returns npos and the whole stem is
            // kept.
            const size_t slash = m_File.rfind('/');
            std::string stem = m_File.substr(slash == std::string::npos ? 0 : slash + 1);
            m_Out.name = stem.substr(0, stem.rfind('.'));
        }
        // Published only after the checks above, because a nonzero width is what admits sprites
        // and refuses a second atlas statement.
        m_Out.width = m_Width;
        m_Out.height = m_Height;
        if (m_Out.texture.empty())
        {
            m_Out.texelWidth = m_Width;
            m_Out.texelHeight = m_Height;
            // Zero fill leaves texels that no sprite covers at transparent black.
            m_Out.texels.assign(static_cast<size_t>(m_Width) * m_Height * 4, 0);
        }
        m_Covered.assign(static_cast<size_t>(m_Width) * m_Height, 0);
        return true;
    }

    // Validates everything it can before painting, then records the sprite and claims its texels.
    // That order means a refused sprite is neither listed nor marked as covering anything.
    bool ReadSprite(const std::vector<std::string>& words)
    {
        // Guarantees that words[1] and words[2] exist before they are read. A painted sprite needs
        // a fourth word for its fill.
        if (words.size() < (m_Out.texture.empty() ? 4u : 3u))
            return Fail(m_Out.texture.empty() ? "expected \"sprite <name> <x>,<y>,<width>,<height> [border=l,r,t,b] <fill>\""
                                              : "expected \"sprite <name> <x>,<y>,<width>,<height> [border=l,r,t,b]\"");
        AtlasSprite sprite;
        sprite.name = words[1];
        for (const AtlasSprite& other : m_Out.sprites)
            if (other.name == sprite.name)
                return Fail("the sprite '" + sprite.name + "' is named twice");
        int32_t rect[4];
        // ParseInts allows 0 in all four places because x and y may be 0, so width and height need
        // their own test.
        if (!ParseInts(words[2], 4, 0, kMaxSide, rect) || rect[2] < 1 || rect[3] < 1)
            return Fail("'" + words[2] + "' is not a rectangle x,y,width,height with a size of at least 1x1");
        sprite.x = rect[0];
        sprite.y = rect[1];
        sprite.width = rect[2];
        sprite.height = rect[3];
        // Touching the edge is allowed: x = 48 with width 16 fits an atlas 64 wide.
        if (sprite.x + sprite.width > m_Out.width || sprite.y + sprite.height > m_Out.height)
            return Fail("the sprite '" + sprite.name + "' reaches past the atlas's " + std::to_string(m_Out.width) + "x" +
                        std::to_string(m_Out.height) + " texels");
        size_t next = 3;
        // Matches the prefix at position 0 only, and 7 is the length of "border=". When the
        // optional border is there, next moves on to the fill.
        if (next < words.size() && words[next].rfind("border=", 0) == 0)
        {
            int32_t border[4];
            if (!ParseInts(words[next].substr(7), 4, 0, kMaxSide, border))
                return Fail("'" + words[next] + "' is not border=left,right,top,bottom");
            // Opposite borders may meet but not cross: 8 and 8 fit a sprite 16 wide.
            if (border[0] + border[1] > sprite.width || border[2] + border[3] > sprite.height)
                return Fail("the border of '" + sprite.name + "' is wider or taller than the sprite");
            sprite.borderLeft = border[0];
            sprite.borderRight = border[1];
            sprite.borderTop = border[2];
            sprite.borderBottom = border[3];
            ++next;
        }
        // Runs before Paint so that an overlapping sprite cannot overwrite texels that belong to
        // another one. Owners count from 1, hence the - 1 when looking up the name.
        for (int32_t y = sprite.y; y < sprite.y + sprite.height; ++y)
            for (int32_t x = sprite.x; x < sprite.x + sprite.width; ++x)
                if (uint16_t owner = m_Covered[static_cast<size_t>(y) * m_Out.width + x]; owner != 0)
                    return Fail("the sprite '" + sprite.name + "' overlaps '" + m_Out.sprites[owner - 1].name + "'");
        if (!m_Out.texture.empty())
        {
            if (next < words.size())
                return Fail("the sprite '" + sprite.name + "' has a fill, but its texels are the texture's");
        }
        else if (next >= words.size())
            return Fail("the sprite '" + sprite.name + "' has no fill (flat, frame, gradient or glyph)");
        else if (!Paint(sprite, words, next))
            return false;
        m_Out.sprites.push_back(sprite);
        // The cap keeps the number inside 16 bits; without it the 65536th sprite would wrap to 0
        // and its texels would read as uncovered.
        const uint16_t owner = static_cast<uint16_t>(std::min<size_t>(m_Out.sprites.size(), 65535));
        for (int32_t y = sprite.y; y < sprite.y + sprite.height; ++y)
            for (int32_t x = sprite.x; x < sprite.x + sprite.width; ++x)
                m_Covered[static_cast<size_t>(y) * m_Out.width + x] = owner;
        return true;
    }

    // The colours of words[from, from + count), each named in the failure.
    bool Colours(const std::vector<std::string>& words, size_t from, size_t count, ColorRGBA32* out)
    {
        for (size_t i = 0; i < count; ++i)
            if (!ParseColour(words[from + i], out[i]))
                return Fail("'" + words[from + i] + "' is not a colour (#rrggbb, #rrggbbaa or a colour name)");
        return true;
    }

    // Takes atlas coordinates and does no range check of its own: it relies on ReadSprite having
    // kept the rectangle inside the atlas and on ReadAtlas having allocated the texels.
    void Put(int32_t x, int32_t y, ColorRGBA32 colour)
    {
        uint8_t* texel = &m_Out.texels[(static_cast<size_t>(y) * m_Out.width + x) * 4];
        texel[0] = colour.r;
        texel[1] = colour.g;
        texel[2] = colour.b;
        texel[3] = colour.a;
    }

    // The word at index at names the fill and the words after it are its arguments. Each fill
    // checks its argument count first, then parses the arguments, and touches texels only when all
    // of them are good.
    bool Paint(const AtlasSprite& s, const std::vector<std::string>& words, size_t at)
    {
        const std::string& kind = words[at];
        const size_t arguments = words.size() - at - 1;
        // Has to run before the arguments are read, since it is what proves that they exist.
        // Surplus words fail as well.
        auto expect = [&](size_t count, const char* form) {
            if (arguments == count)
                return true;
            return Fail(std::string("expected \"") + kind + " " + form + "\" for the sprite '" + s.name + "'");
        };
        ColorRGBA32 colours[2];
        if (kind == "flat")
        {
            if (!expect(1, "<colour>") || !Colours(words, at + 1, 1, colours))
                return false;
            for (int32_t y = 0; y < s.height; ++y)
                for (int32_t x = 0; x < s.width; ++x)
                    Put(s.x + x, s.y + y, colours[0]);
            return true;
        }
        if (kind == "frame")
        {
            int32_t thickness = 0;
            if (!expect(3, "<edge colour> <inside colour> <thickness>") || !Colours(words, at + 1, 2, colours))
                return false;
            // Half the shorter side, but at least 1, so a 16x10 sprite allows up to 5 and a sprite
            // one texel wide still accepts 1. At the maximum of an even side the edge colour fills
            // everything.
            const int32_t most = std::max(1, std::min(s.width, s.height) / 2);
            if (!ParseInt(words[at + 3], 1, most, thickness))
                return Fail("the frame's thickness '" + words[at + 3] + "' is not 1 to " + std::to_string(most));
            for (int32_t y = 0; y < s.height; ++y)
                for (int32_t x = 0; x < s.width; ++x)
                {
                    const bool edge = x < thickness || y < thickness || x >= s.width - thickness || y >= s.height - thickness;
                    Put(s.x + x, s.y + y, colours[edge ? 0 : 1]);
                }
            return true;
        }
        if (kind == "gradient")
        {
            if (!expect(2, "<top colour> <bottom colour>") || !Colours(words, at + 1, 2, colours))
                return false;
            for (int32_t y = 0; y < s.height; ++y)
            {
                // Runs from 0 in the top row to 1 in the bottom row. A single row would divide by
                // zero, so it takes the top colour.
                const float t = s.height == 1 ? 0.0f : static_cast<float>(y) / static_cast<float>(s.height - 1);
                auto mix = [t](uint8_t a, uint8_t b) {
                    // The cast truncates, so the added 0.5 rounds to nearest: halfway between 0
                    // and 255 is 127.5, which becomes 128.
                    return static_cast<uint8_t>(static_cast<float>(a) + (static_cast<float>(b) - a) * t + 0.5f);
                };
                const ColorRGBA32 row(mix(colours[0].r, colours[1].r), mix(colours[0].g, colours[1].g),
                                      mix(colours[0].b, colours[1].b), mix(colours[0].a, colours[1].a));
                for (int32_t x = 0; x < s.width; ++x)
                    Put(s.x + x, s.y + y, row);
            }
            return true;
        }
        if (kind == "glyph")
        {
            if (!expect(3, "<character> <ink colour> <paper colour>"))
                return false;
            const Glyph* glyph = nullptr;
            for (const Glyph& candidate : kGlyphs)
                if (words[at + 1].size() == 1 && words[at + 1][0] == candidate.character)
                    glyph = &candidate;
            // Checked before the colours are parsed, so a bad character is the error reported when
            // both are wrong.
            if (glyph == nullptr)
                return Fail("the glyph '" + words[at + 1] + "' is not one of \"" + AtlasGlyphCharacters() + "\"");
            if (!Colours(words, at + 2, 2, colours))
                return false;
            for (int32_t y = 0; y < s.height; ++y)
                for (int32_t x = 0; x < s.width; ++x)
                {
                    // Stretches the 5 x 7 dots over the sprite by integer division. In a 10 x 14
                    // sprite each dot covers 2 x 2 texels, and x = 9 gives column 4. Since x <
                    // width and y < height, the results stay below 5 and 7.
                    const int32_t column = x * 5 / s.width;
                    const int32_t row = y * 7 / s.height;
                    const bool ink = (glyph->rows[row] >> (4 - column)) & 1;
                    Put(s.x + x, s.y + y, colours[ink ? 0 : 1]);
                }
            return true;
        }
        return Fail("'" + kind + "' is not a fill (flat, frame, gradient or glyph)");
    }

    const std::string& m_File;
    AtlasSource& m_Out;
    std::string& m_Error;
    int m_Line = 0;
    int32_t m_Width = 0, m_Height = 0;
    std::vector<uint16_t> m_Covered;   // 1 + the index of the sprite painting a texel, 0 for none
};
}  // namespace

// The list is built from the glyph table on the first call, so new glyphs appear in it and in the
// error message by themselves. The string is static, so the returned pointer stays valid between
// calls.
const char* AtlasGlyphCharacters()
{
    static const std::string characters = [] {
        std::string all;
        for (const Glyph& glyph : kGlyphs)
            all.push_back(glyph.character);
        return all;
    }();
    return characters.c_str();
}

bool ReadAtlasSource(const std::string& text, const std::string& fileName, AtlasSource& out, std::string& error)
{
    // Starts from a fresh result; a width left over from an earlier read would be taken for a
    // second atlas statement.
    out = AtlasSource{};
    return Reader(fileName, out, error).Read(text);
}

// Fills the texels of an atlas that names a texture, after its description was read. On failure
// the atlas is left unchanged, since the image is decoded into a local buffer and moved in at the
// end.
bool LoadAtlasTexture(AtlasSource& atlas, const uint8_t* png, size_t size, std::string& error)
{
    const std::string where = atlas.texture + ": ";
    if (atlas.texture.empty() || atlas.width <= 0 || atlas.height <= 0)
    {
        error = where + "the atlas names no texture";
        return false;
    }
    MemorySource source{png, size};
    PngDecoder decoder;
    decoder.Open(&source, MemorySource::Read);
    // Checked once after opening, before the size is used, and again after Decode, where the pixel
    // data can still fail.
    if (decoder.IsFailed())
    {
        error = where + "not a PNG image (" + decoder.GetError().c_str() + ")";
        return false;
    }
    const int32_t w = decoder.GetWidth(), h = decoder.GetHeight();
    // Both sides must share one whole factor. For a 64x32 atlas, 128x64 passes with scale 2 and
    // 128x96 fails; an image narrower than the atlas gives 0. The sprite rectangles stay in atlas
    // units, whatever the scale.
    const int32_t scale = w / atlas.width;
    if (scale < 1 || w != scale * atlas.width || h != scale * atlas.height)
    {
        error = where + "its " + std::to_string(w) + "x" + std::to_string(h) + " texels are not a whole multiple of the atlas's " +
                std::to_string(atlas.width) + "x" + std::to_string(atlas.height);
        return false;
    }
    std::vector<uint8_t> texels(static_cast<size_t>(w) * h * 4);
    decoder.Decode(texels.data(), w * 4, false, kTexFormatRGBA32);
    if (decoder.IsFailed())
    {
        error = where + "the image does not decode (" + decoder.GetError().c_str() + ")";
        return false;
    }
    atlas.texelWidth = w;
    atlas.texelHeight = h;
    atlas.texels = std::move(texels);
    return true;
}

// Writes the texel size rather than the atlas size, so a scaled image is described by its own
// dimensions. The filter setting differs between painted and loaded atlases.
std::string AtlasSource::TextureSourceHeader() const
{
    return "Texture2D size=" + std::to_string(texelWidth) + "x" + std::to_string(texelHeight) +
           " format=RGBA32 mips=0 filter=" + (texture.empty() ? "0" : "1") + " wrap=1 name=\"" + name + "\"";
}

// Returns a copy with the row order reversed: with three rows, output rows 0, 1 and 2 come from
// texel rows 2, 1 and 0.
std::vector<uint8_t> AtlasSource::TextureSourceRows() const
{
    const size_t rowBytes = static_cast<size_t>(texelWidth) * 4;
    std::vector<uint8_t> rows(texels.size());
    for (int32_t row = 0; row < texelHeight; ++row)
        std::memcpy(&rows[row * rowBytes], &texels[(static_cast<size_t>(texelHeight) - 1 - row) * rowBytes], rowBytes);
    return rows;
}

// Writes the header line, then one line of text for each reversed row, with the texels in r, g, b,
// a order as lowercase hex.
std::string AtlasSource::TextureSourceText() const
{
    const std::vector<uint8_t> rows = TextureSourceRows();
    std::string text = TextureSourceHeader() + "\n";
    // Each texel takes nine characters, eight hex digits and a separator, so the loop appends
    // without growing the string again.
    text.reserve(text.size() + rows.size() / 4 * 9);
    static const char kHex[] = "0123456789abcdef";
    for (size_t at = 0; at < rows.size(); at += 4)
    {
        for (size_t c = 0; c < 4; ++c)
        {
            text += kHex[rows[at + c] >> 4];
            text += kHex[rows[at + c] & 15];
        }
        // The last texel of a row ends the line: at width 4, texel index 3 gives (3 + 1) % 4 == 0
        // and a newline, while the others get a blank.
        text += (at / 4 + 1) % static_cast<size_t>(texelWidth) == 0 ? '\n' : ' ';
    }
    return text;
}
