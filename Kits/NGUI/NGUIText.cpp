/*
 * Turns a string with bracket markup into coloured, textured quads, and answers size, wrapping and
 * shrinking questions from the same layout. LayOut is the shared core: it reads the markup into
 * coloured characters, calls the requester and then the glyph source for metrics, breaks the
 * characters into lines and trims them. Print, CalculatePrintedSize, WrapText and ShrunkFontSize
 * run it into one static scratch layout, so a result must be used up before the next layout
 * overwrites it. Stripping and escaping work on the string alone and need no font.
 */
#include "Kits/NGUI/NGUIText.h"

#include <algorithm>
#include <cmath>

#include "Kits/NGUI/UIRect.h"

namespace NGUI
{
namespace
{
// Does nothing for a dead font; FontGlyph then reports each character missing, so the text takes
// no width and gives no quads.
void FontRequest(VexraEngine::Font* font, cv::Str text, int32_t size, int32_t style)
{
    if (IsAlive(font))
        font->RequestCharactersInTexture(text, size, style);
}

// On failure the glyph is left as it came in. LayOut passes a zeroed one, so a missing character
// has no advance.
bool FontGlyph(VexraEngine::Font* font, char16_t character, int32_t size, int32_t style, NGUIGlyph& glyph)
{
    VexraEngine::CharacterInfo info;
    if (!IsAlive(font) || !font->GetCharacterInfo(character, &info, size, style))
        return false;
    // The font's box from the baseline, y up, given from its top (its height negative).
    glyph.minX = info.glyphRect.x;
    glyph.maxX = info.glyphRect.x + info.glyphRect.width;
    // With y = 12 and height = -15 the box runs from -3 to 12; min and max keep it upright for
    // either sign of the height.
    glyph.maxY = std::max(info.glyphRect.y, info.glyphRect.y + info.glyphRect.height);
    glyph.minY = std::min(info.glyphRect.y, info.glyphRect.y + info.glyphRect.height);
    glyph.advance = info.advanceWidth;
    glyph.uvBottomLeft = info.get_uvBottomLeft();
    glyph.uvTopLeft = info.get_uvTopLeft();
    glyph.uvTopRight = info.get_uvTopRight();
    glyph.uvBottomRight = info.get_uvBottomRight();
    return true;
}

// Both pointers start at the defaults and SetGlyphSource swaps null for a default, so LayOut calls
// them without a check.
NGUIText::Requester s_Requester = &FontRequest;   // main thread only
NGUIText::GlyphSource s_GlyphSource = &FontGlyph;  // main thread only

// Takes both letter cases; -1 marks a character that is no hex digit, and HexByte passes it on.
int32_t HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The byte of two hex digits at text[at], or -1.
int32_t HexByte(const char16_t* text, int32_t at)
{
    // Reads two characters from `at`, so the caller must have checked the length. "8F" gives 8 x
    // 16 + 15 = 143.
    const int32_t high = HexDigit(text[at]), low = HexDigit(text[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The length is tested before each character is read, so a word cut off by the text's end is no
// match. Case counts: "[B]" does not match "[b]".
bool Matches(const char16_t* text, int32_t length, int32_t index, const char16_t* word)
{
    for (int32_t i = 0; word[i] != 0; ++i)
        if (index + i >= length || text[index + i] != word[i])
            return false;
    return true;
}

// The baseline's depth below a line's top, as a share of the size (the managed font gives no
// ascent).
constexpr float kBaselineShare = 0.8f;

// One character left after the markup is read. A line feed keeps its entry, so indexes count it,
// but it gets no glyph and lies outside the lines' ranges.
struct PrintedChar
{
    char16_t character;
    ColorRGBAf color;
    NGUIGlyph glyph;
    bool visible;
    // Where the character starts in the laid-out text (its markup before it not counted).
    int32_t source;
};

// A half-open range of Layout::chars. The entry at `end` is the space or line feed dropped at the
// break, or the next line's first character when a word was split; for the last line of the text
// `end` is the character count.
struct Line
{
    int32_t first;
    int32_t end;
    // Includes trailing spaces until LayOut's last pass takes them off.
    float width;
};

// The characters with their colours and glyphs, and the lines they fall into.
struct Layout
{
    std::vector<PrintedChar> chars;
    std::vector<Line> lines;
    float lineHeight = 0.0f;
    float width = 0.0f;
    // A word wider than its line broke inside; the lines before the height dropped any.
    bool brokeWord = false;
    size_t allLines = 0;
};

float LineWidth(const std::vector<PrintedChar>& chars, int32_t first, int32_t end)
{
    float width = 0.0f;
    for (int32_t i = first; i < end; ++i)
        width += chars[i].glyph.advance;
    return width;
}

// Empty text leaves no lines, while other text gets at least one, even if it is all markup. A line
// feed at the very end opens one more empty line, so "a\n" has two.
void LayOut(const NGUIText::Settings& settings, cv::Str text, Layout& layout)
{
    layout.chars.clear();
    layout.lines.clear();
    layout.width = 0.0f;
    layout.brokeWord = false;
    layout.allLines = 0;
    // A size of at least 1 keeps the line height above zero, which the height cut below divides
    // by.
    const int32_t size = settings.fontSize > 0 ? settings.fontSize : 1;
    layout.lineHeight = static_cast<float>(size);
    if (cv::Str::IsNullOrEmpty(text))
        return;
    const char16_t* chars = text.Chars();
    const int32_t length = text.Length();
    // The first entry is the tint and ParseSymbol leaves it in place, so colors.back() is valid
    // throughout.
    std::vector<ColorRGBAf> colors{settings.tint};
    std::u16string plain;
    for (int32_t i = 0; i < length;)
    {
        int32_t step = 1;
        if (settings.encoding)
        {
            // chars[i] is already the '[' to print; the step of three only skips the rest of the
            // escape. Without `encoding` all three characters print.
            if (NGUIText::IsEscapedBracket(chars, length, i))
                step = NGUIText::kEscapedBracketLength;
            else if (const int32_t used = NGUIText::ParseSymbol(chars, length, i, colors); used > 0)
            {
                i += used;
                continue;
            }
        }
        PrintedChar printed{chars[i], colors.back(), NGUIGlyph(), false, i};
        layout.chars.push_back(printed);
        plain.push_back(chars[i]);
        i += step;
    }
    const float density =
        settings.pixelDensity > 0.0f && std::isfinite(settings.pixelDensity) ? settings.pixelDensity : 1.0f;
    const int32_t rasterSize = std::max(1, static_cast<int32_t>(std::lround(static_cast<float>(size) * density)));
    // Size 16 at density 1.3 is rasterised at 21 (20.8 rounded). Scaling back by 16/21 rather than
    // by the density undoes the rounding too.
    const float toUnits = static_cast<float>(size) / static_cast<float>(rasterSize);
    // The request must come before the glyph loop and use the same size and style, since the
    // default source reads back what was requested here.
    s_Requester(settings.font, cv::Str(cv::NewString(plain.data(), static_cast<int32_t>(plain.size()))), rasterSize,
                settings.fontStyle);
    for (PrintedChar& printed : layout.chars)
        if (printed.character != u'\n')
        {
            NGUIGlyph& glyph = printed.glyph;
            printed.visible = s_GlyphSource(settings.font, printed.character, rasterSize, settings.fontStyle, glyph);
            // Only the box and the advance are lengths in raster pixels; the texture corners stay
            // as they are.
            if (rasterSize != size)
            {
                glyph.minX *= toUnits;
                glyph.maxX *= toUnits;
                glyph.minY *= toUnits;
                glyph.maxY *= toUnits;
                glyph.advance *= toUnits;
            }
        }

    const float maxWidth = settings.rect.z - settings.rect.x;
    int32_t lineStart = 0;
    float pen = 0.0f;
    const int32_t count = static_cast<int32_t>(layout.chars.size());
    for (int32_t i = 0; i < count; ++i)
    {
        const PrintedChar& printed = layout.chars[i];
        if (printed.character == u'\n')
        {
            layout.lines.push_back(Line{lineStart, i, pen});
            lineStart = i + 1;
            pen = 0.0f;
            continue;
        }
        // A space may hang over the edge, as trailing spaces are trimmed later. Requiring i >
        // lineStart puts at least one character on each wrapped line; otherwise one wider than the
        // line would leave an empty line before it.
        if (settings.wrap && i > lineStart && pen + printed.glyph.advance > maxWidth && printed.character != u' ')
        {
            // Back to the last space of the line; none: the word breaks here.
            int32_t cut = i;
            // Stops short of lineStart, because cutting at a space that opens the line would leave
            // an empty line.
            for (int32_t j = i - 1; j > lineStart; --j)
                if (layout.chars[j].character == u' ')
                {
                    cut = j;
                    break;
                }
            const bool atSpace = cut < i;
            layout.brokeWord = layout.brokeWord || !atSpace;
            layout.lines.push_back(Line{lineStart, cut, LineWidth(layout.chars, lineStart, cut)});
            // With advances of 10 and a width of 50, "ab cdef" overflows at 'e' (index 5). The cut
            // is the space at 2, the line "ab" is 20 wide, the next starts at 3, and the pen
            // restarts at 20 for "cd" before 'e' is added.
            lineStart = atSpace ? cut + 1 : cut;
            pen = LineWidth(layout.chars, lineStart, i);
        }
        pen += printed.glyph.advance;
    }
    layout.lines.push_back(Line{lineStart, count, pen});
    layout.allLines = layout.lines.size();
    if (settings.keepHeight)
    {
        const float height = settings.rect.w - settings.rect.y;
        // A height of 100 with 16-unit lines keeps floor(6.25) = 6. The minimum of 1 keeps the
        // first line even in a rectangle too low for it.
        const size_t fit = static_cast<size_t>(std::max(1.0f, std::floor(height / layout.lineHeight)));
        if (layout.lines.size() > fit)
            layout.lines.resize(fit);
    }
    // Runs after the height cut, so the layout's width is that of the widest line kept.
    for (Line& line : layout.lines)
    {
        // Spaces at a line's end take no room.
        float trimmed = line.width;
        for (int32_t j = line.end - 1; j >= line.first && layout.chars[j].character == u' '; --j)
            trimmed -= layout.chars[j].glyph.advance;
        line.width = trimmed;
        layout.width = std::max(layout.width, trimmed);
    }
}

// One buffer reused between calls, so its vectors keep their capacity. The reference always names
// the latest layout.
Layout& ScratchLayout()
{
    static Layout layout;
    return layout;
}
}  // namespace

// Each null falls back to its own default, so one of the two can be replaced alone.
void NGUIText::SetGlyphSource(Requester requester, GlyphSource source)
{
    s_Requester = requester != nullptr ? requester : &FontRequest;
    s_GlyphSource = source != nullptr ? source : &FontGlyph;
}

// Needs `index` inside the text and at least one entry in `colors`, whose last alpha a six-digit
// colour reads.
int32_t NGUIText::ParseSymbol(const char16_t* text, int32_t length, int32_t index, std::vector<ColorRGBAf>& colors)
{
    if (text[index] != u'[')
        return 0;
    if (Matches(text, length, index, u"[-]"))
    {
        // A "[-]" with nothing left to pop is still consumed, so it does not print.
        if (colors.size() > 1)
            colors.pop_back();
        return 3;
    }
    static const char16_t* const kStyles[] = {u"[b]", u"[i]", u"[u]", u"[s]", u"[sub]", u"[sup]", u"[/b]", u"[/i]",
                                              u"[/u]", u"[/s]", u"[/sub]", u"[/sup]", u"[/url]", u"[/c]", u"[c]"};
    for (const char16_t* style : kStyles)
        if (Matches(text, length, index, style))
            return static_cast<int32_t>(std::char_traits<char16_t>::length(style));
    if (Matches(text, length, index, u"[url="))
    {
        // Ends at the first ']': "[url=a]" gives 6 - 0 + 1 = 7. Without a closing bracket it is no
        // symbol and prints as text.
        for (int32_t end = index + 5; end < length; ++end)
            if (text[end] == u']')
                return end - index + 1;
        return 0;
    }
    for (const int32_t digits : {6, 8})
    {
        // The closing bracket's place tells the two lengths apart: an eight-digit code has a digit
        // where the six-digit one closes. The same test keeps HexByte's reads inside the text.
        if (index + digits + 1 >= length || text[index + digits + 1] != u']')
            continue;
        int32_t bytes[4] = {0, 0, 0, 255};
        bool valid = true;
        for (int32_t b = 0; b < digits / 2 && valid; ++b)
            valid = (bytes[b] = HexByte(text, index + 1 + b * 2)) >= 0;
        if (!valid)
            continue;
        // "[FF8000]" gives 255, 128, 0, so red 1, green about 0.502 and blue 0, with the alpha of
        // the colour in force.
        ColorRGBAf color(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f,
                         digits == 8 ? bytes[3] / 255.0f : colors.back().a);
        colors.push_back(color);
        return digits + 2;
    }
    return 0;
}

cv::Str NGUIText::StripSymbols(cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(text))
        return text;
    // ParseSymbol needs a colour list to work on; this one is thrown away.
    std::vector<ColorRGBAf> colors{ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)};
    std::u16string plain;
    const char16_t* chars = text.Chars();
    for (int32_t i = 0; i < text.Length();)
    {
        if (IsEscapedBracket(chars, text.Length(), i))
        {
            // The escape becomes the bracket it stands for, so the result holds what would print
            // and must not be parsed as markup again.
            plain.push_back(u'[');
            i += kEscapedBracketLength;
            continue;
        }
        if (const int32_t used = ParseSymbol(chars, text.Length(), i, colors); used > 0)
        {
            i += used;
            continue;
        }
        plain.push_back(chars[i++]);
    }
    return cv::Str(cv::NewString(plain.data(), static_cast<int32_t>(plain.size())));
}

bool NGUIText::IsEscapedBracket(const char16_t* text, int32_t length, int32_t index)
{
    return index + 2 < length && text[index] == u'[' && text[index + 1] == u'[' && text[index + 2] == u']';
}

cv::Str NGUIText::EscapeSymbols(cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(text))
        return text;
    const char16_t* chars = text.Chars();
    std::u16string escaped;
    escaped.reserve(static_cast<size_t>(text.Length()));
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        if (chars[i] == u'[')
            escaped.append(u"[[]");
        else
            escaped.push_back(chars[i]);
    }
    // Each '[' adds two characters, so an equal length means there was none and the given text is
    // returned without a new string. "a[b]" grows from 4 to 6 as "a[[]b]".
    if (static_cast<int32_t>(escaped.size()) == text.Length())
        return text;
    return cv::Str(cv::NewString(escaped.data(), static_cast<int32_t>(escaped.size())));
}

// Lays the whole text out again, glyph requests included, for each size tried, so a large size
// with long text is costly. Size 1 is returned without a trial.
int32_t NGUIText::ShrunkFontSize(const Settings& settings, cv::Str text)
{
    Settings trial = settings;
    // Wrapping on and the height cut off, whatever the settings say, so that the line count covers
    // the whole text.
    trial.wrap = true;
    trial.keepHeight = false;
    const float height = settings.rect.w - settings.rect.y;
    Layout& layout = ScratchLayout();
    for (trial.fontSize = std::max(settings.fontSize, 1); trial.fontSize > 1; --trial.fontSize)
    {
        LayOut(trial, text, layout);
        if (!layout.brokeWord && static_cast<float>(layout.allLines) * layout.lineHeight <= height)
            break;
    }
    return trial.fontSize;
}

Vector2f NGUIText::CalculatePrintedSize(const Settings& settings, cv::Str text)
{
    Layout& layout = ScratchLayout();
    LayOut(settings, text, layout);
    // Text that is all markup still has one empty line in the layout; testing the characters gives
    // it height 0.
    const float height = layout.chars.empty() ? 0.0f : layout.lineHeight * static_cast<float>(layout.lines.size());
    return Vector2f(std::ceil(layout.width), height);
}

cv::Str NGUIText::WrapText(const Settings& settings, cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(text))
        return cv::Str(cv::EmptyString());
    // Keeping the height would drop lines, and the text in them would be lost from the result.
    Settings free = settings;
    free.keepHeight = false;
    Layout& layout = ScratchLayout();
    LayOut(free, text, layout);
    const int32_t count = static_cast<int32_t>(layout.chars.size());
    const char16_t* chars = text.Chars();
    std::u16string wrapped;
    wrapped.reserve(static_cast<size_t>(text.Length()) + layout.lines.size());
    int32_t start = 0;
    for (size_t k = 0; k < layout.lines.size(); ++k)
    {
        const Line& line = layout.lines[k];
        // `source` maps a laid-out character back to the given text, so markup standing before the
        // break character stays on the line it ends. The last line runs to the text's end and
        // takes any closing markup along.
        const int32_t end = line.end < count ? layout.chars[line.end].source : text.Length();
        if (k > 0)
            wrapped.push_back(u'\n');
        wrapped.append(chars + start, chars + end);
        // The line feed or the space the line broke at is dropped; a word broken inside keeps all.
        const bool consumed = k + 1 < layout.lines.size() && layout.lines[k + 1].first == line.end + 1;
        // The dropped character is a plain space or line feed, one character in the source too, so
        // + 1 skips exactly it.
        start = consumed ? end + 1 : end;
    }
    return cv::Str(cv::NewString(wrapped.data(), static_cast<int32_t>(wrapped.size())));
}

void NGUIText::Print(const Settings& settings, cv::Str text, std::vector<SpriteQuad>& quads)
{
    quads.clear();
    Layout& layout = ScratchLayout();
    LayOut(settings, text, layout);
    if (layout.chars.empty())
        return;
    const Vector4f& rect = settings.rect;
    // The pivot counts 0 to 8 row by row from the top left: 5 gives column 2 and row 1, the middle
    // of the right edge.
    const int32_t column = settings.pivot % 3;
    const int32_t row = settings.pivot / 3;
    const float blockHeight = layout.lineHeight * static_cast<float>(layout.lines.size());
    // y runs up, so row 0 hangs the block from the rectangle's top. Centred, two 16-unit lines in
    // -50..50 start at 16, with baselines at 3 and -13.
    float top = rect.w;
    if (row == 1)
        top = std::round((rect.y + rect.w + blockHeight) * 0.5f);
    else if (row == 2)
        top = rect.y + blockHeight;
    for (const Line& line : layout.lines)
    {
        float pen = rect.x;
        if (column == 1)
            pen = std::round((rect.x + rect.z - line.width) * 0.5f);
        else if (column == 2)
            pen = rect.z - line.width;
        for (int32_t i = line.first; i < line.end; ++i)
        {
            const PrintedChar& printed = layout.chars[i];
            const NGUIGlyph& g = printed.glyph;
            // Spaces and missing glyphs give no quad, yet the pen below still moves by their
            // advance.
            if (printed.visible && g.maxX > g.minX && g.maxY > g.minY)
            {
                const float baseline = top - std::round(layout.lineHeight * kBaselineShare);
                SpriteQuad quad{pen + g.minX, baseline + g.minY, pen + g.maxX, baseline + g.maxY,
                                g.uvBottomLeft.x, g.uvBottomLeft.y, g.uvTopRight.x, g.uvTopRight.y};
                // A turned glyph's top-left corner is the texture's bottom-right.
                quad.rotated = g.uvTopLeft.x != g.uvBottomLeft.x;
                quad.tint = printed.color;
                quads.push_back(quad);
            }
            pen += g.advance;
        }
        top -= layout.lineHeight;
    }
}
}  // namespace NGUI
