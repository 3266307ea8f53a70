#pragma once
// Rich-text markup: the tags of a string ("<b>", "<i>", "<color=...>", "<size=...>",
// "<material=...>", "<quad ...>") as format changes in text order. The tag characters stay in the
// string; layout gives them invisible quads and no advance. Tags must be closed in reverse order of
// opening (quads close themselves); otherwise the markup is invalid and the list is empty, so the
// text is shown with its tags as plain characters.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"

namespace TextRendering
{
enum FormatFlags : int32_t
{
    kFormatBold = 1 << 0,
    kFormatItalic = 1 << 1,
    kFormatColor = 1 << 2,
    kFormatSize = 1 << 3,
    kFormatMaterial = 1 << 4,
    kFormatImage = 1 << 5,
    kFormatPop = 1 << 15,
};

struct FormatChange
{
    int32_t startPosition = 0;
    int32_t skipCharacters = 0;   // '<' through '>' (0 for a quad's closing record)
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t size = 0;
    int32_t material = 0;
    Rectf imageRect{0.0f, 0.0f, 1.0f, 1.0f};
    int32_t flags = 0;
};

// One entry of the format stack a walk over formatted text keeps: the innermost open tags' values.
struct TextFormat
{
    int32_t style = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t size = 0;
    int32_t material = 0;
};

// A closing change pops the top (the bottom entry stays); an opening one pushes a copy of the top
// with the change's bold, italic, colour, size and material applied.
void ApplyFormatChange(dynamic_array<TextFormat>& stack, const FormatChange& change);

// The format changes of text[0, count); empty when the markup is invalid. Works in one pass with no
// recursion, so any nesting depth is fine.
void ParseFormatChanges(const uint16_t* text, int32_t count, dynamic_array<FormatChange>& out);
}  // namespace TextRendering
