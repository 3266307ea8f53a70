#pragma once
// The UI framework's text generator: lays text out into vertex, character and line lists inside a
// rectangle, with best-fit sizing between two bounds, overflow modes and anchoring. Sizes are
// pixel sizes times the canvas scale factor; layout always rounds to pixels with tab size 4.
//
//     UITextGeneratorRecord record;
//     UITextGenerationSettings settings; ... settings.font = font; ...
//     PopulateTextGenerator(record, text, length, settings);
//     record.vertices ... record.characters ... record.lines
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

namespace TextRendering
{
class Font;

struct UICharInfo
{
    Vector2f cursorPos{0.0f, 0.0f};
    float charWidth = 0.0f;
};

// The native record of one managed TextGenerator.
struct UITextGeneratorRecord
{
    dynamic_array<UIVertex> vertices = dynamic_array<UIVertex>(MemLabel::Font);
    dynamic_array<UICharInfo> characters = dynamic_array<UICharInfo>(MemLabel::Font);
    dynamic_array<UILineInfo> lines = dynamic_array<UILineInfo>(MemLabel::Font);
    bool valid = false;
    Vector2f rectExtents{0.0f, 0.0f};
    int32_t vertexCount = 0;
    int32_t fontSizeUsed = 0;
};

struct UITextGenerationSettings
{
    Font* font = nullptr;
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t fontSize = 0;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    int32_t fontStyle = 0;
    bool richText = false;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 10;
    int32_t resizeTextMaxSize = 40;
    int32_t verticalOverflow = 0;     // 1: overflow allowed
    int32_t horizontalOverflow = 0;   // 1: overflow allowed (no wrapping)
    bool updateBounds = false;
    int32_t textAnchor = 0;
    Vector2f generationExtents{0.0f, 0.0f};
    Vector2f pivot{0.5f, 0.5f};
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
};

// Lays the text out into the record. Returns the error bits: 1 a size and 2 a style asked of a
// static font (ignored), 4 no font to lay out with (nothing laid out).
uint32_t PopulateTextGenerator(UITextGeneratorRecord& record, const uint16_t* text, int32_t length,
                               const UITextGenerationSettings& settings);
}  // namespace TextRendering
