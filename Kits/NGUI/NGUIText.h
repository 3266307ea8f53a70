#pragma once
// The kit's shared text printer: a label's text, with the kit's markup, laid out into glyph quads
// in the label's space. Markup (when the label allows it): "[RRGGBB]" and "[RRGGBBAA]" push a
// colour (six digits keep the current alpha), "[-]" goes back to the colour before; "[b]", "[i]",
// "[u]", "[s]", "[sub]", "[sup]", "[url=...]" and their closing forms are read and drawn as plain
// text styles (no bold, slant, lines or offsets yet). Anything else in brackets is text. Lines end
// at "\n" and, unless the width is free, wrap at the last space that fits (a word wider than the
// line breaks inside it); lines below the height are dropped when the height is kept. Each line is
// aligned by the pivot's column and the block by its row.
//
// Glyphs come from a glyph source: the default asks the label's dynamic font to put the text's
// characters into its texture at the size (`Font.RequestCharactersInTexture`) and reads each
// one's metrics (`Font.GetCharacterInfo`); a test sets its own (`SetGlyphSource`). The size asked
// for is the one the glyphs cover on the screen: the font size times the settings' pixel density
// (screen pixels per unit, rounded, at least 1), and the metrics come back divided by the density,
// so the layout stays in the label's units and the texture holds glyphs at the screen's pixel
// size. Main thread only.
#include <cstdint>
#include <vector>

#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UIWidget.h"
#include "ScriptingAPI/TextClasses.h"

namespace NGUI
{
// One glyph at a size: its box around the pen on the baseline (y up), its advance and its
// texture corners. The baseline sits 0.8 of the size below the line's top.
struct NGUIGlyph
{
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    float advance = 0.0f;
    Vector2f uvBottomLeft, uvTopLeft, uvTopRight, uvBottomRight;
};

class NGUIText
{
public:
    // Asked once a print for the whole text, then glyph by glyph (false: the glyph is skipped).
    using Requester = void (*)(VexraEngine::Font* font, cv::Str text, int32_t size, int32_t style);
    using GlyphSource = bool (*)(VexraEngine::Font* font, char16_t character, int32_t size, int32_t style,
                                 NGUIGlyph& glyph);
    // Both null: the font's own.
    static void SetGlyphSource(Requester requester, GlyphSource source);

    struct Settings
    {
        VexraEngine::Font* font = nullptr;
        int32_t fontSize = 16;
        int32_t fontStyle = 0;
        // Screen pixels per unit of the label's space.
        float pixelDensity = 1.0f;
        int32_t pivot = UIWidget::kCenter;
        // The rectangle laid out in (left, bottom, right, top).
        Vector4f rect = Vector4f(-50.0f, -50.0f, 50.0f, 50.0f);
        bool wrap = true;
        bool keepHeight = true;
        bool encoding = true;
        ColorRGBAf tint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    };
    // The text as quads (their tint the markup's colour).
    static void Print(const Settings& settings, cv::Str text, std::vector<SpriteQuad>& quads);
    // The size shrink content prints the text at: the settings' size stepped down by one until the
    // text, wrapped at the rectangle's width, breaks no word inside and its lines fit the height;
    // 1 when none fits.
    static int32_t ShrunkFontSize(const Settings& settings, cv::Str text);
    // The text broken into the lines Print lays it out in, all of them (the height is not kept),
    // joined by line feeds: its markup kept where it stands, the line feed or space each line broke
    // at dropped (a word wider than the line splits inside). Null or empty: the empty text.
    static cv::Str WrapText(const Settings& settings, cv::Str text);
    // The width and height the text takes laid out with these settings.
    static Vector2f CalculatePrintedSize(const Settings& settings, cv::Str text);
    // The markup symbol at `index` of the text (colour pushed on or popped off `colors`, whose
    // first entry stays): its length, 0 when none starts there.
    static int32_t ParseSymbol(const char16_t* text, int32_t length, int32_t index, std::vector<ColorRGBAf>& colors);
    // The text without its markup.
    static cv::Str StripSymbols(cv::Str text);
    // A text from outside (a player's name, a posted entry, a chat line) made to print literally:
    // every '[' becomes the escaped bracket "[[]", which prints as '[', so no colour, size, style
    // or link code in it takes effect. Null stays null.
    static cv::Str EscapeSymbols(cv::Str text);
    // Whether the escaped bracket "[[]" starts at `index`.
    static bool IsEscapedBracket(const char16_t* text, int32_t length, int32_t index);
    static constexpr int32_t kEscapedBracketLength = 3;
};
}  // namespace NGUI
