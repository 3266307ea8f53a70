/*
 * Lays one string out into a UI record. The settings are first turned into scaled pixel values,
 * then a loop lays the text out, repeatedly when best fit is searching for a size, and the last
 * pass is anchored, flipped in y and copied to the record. The record can be reused, and its valid
 * flag is set only once a pass has been stored.
 */
#include "Runtime/TextRendering/UITextGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/TextRendering/Font.h"

namespace TextRendering
{
uint32_t PopulateTextGenerator(UITextGeneratorRecord& record, const uint16_t* text, int32_t length,
                               const UITextGenerationSettings& s)
{
    // Cleared first, so a call without a font leaves the previous lists in place but marked
    // invalid.
    record.valid = false;
    if (s.font == nullptr)
        return 4;
    if (text == nullptr)
        length = 0;
    length = std::max(length, 0);
    Font& font = *s.font;
    const int32_t column = s.textAnchor >= 0 ? s.textAnchor % 3 : 0;
    const int32_t alignment = (s.textAnchor >= 0 && s.textAnchor <= 8) ? column : 0;
    Vector2f area(s.generationExtents.x * s.scaleFactor + 0.0001f, s.generationExtents.y * s.scaleFactor + 0.0001f);
    if (s.verticalOverflow == 1)
        area.y = FLT_MAX;
    // A width of 0 stands for no wrapping.
    float wrap = area.x;
    if (s.horizontalOverflow == 1)
        wrap = 0.0f;
    int32_t fontSize = s.fontSize;
    if (fontSize == 0 && font.IsDynamic())
        fontSize = font.m_FontSize;

    // With both axes free to overflow there is no bound to fit against, so best fit is skipped.
    const bool bestFit = s.resizeTextForBestFit && !(s.verticalOverflow == 1 && s.horizontalOverflow == 1);
    // Taking the larger of the two settings keeps upper from falling below lower. Sizes 10 and 40
    // at scale 1.5 give the range 15 to 60.
    int32_t upper = std::min(static_cast<int32_t>(std::floor(std::max(s.resizeTextMinSize, s.resizeTextMaxSize) * s.scaleFactor)), 500);
    int32_t lower = std::min(static_cast<int32_t>(std::floor(s.resizeTextMinSize * s.scaleFactor)), 500);
    int32_t start = std::min(static_cast<int32_t>(std::floor(fontSize * s.scaleFactor)), 500);
    if (bestFit)
        start = start < lower ? lower : std::min(start, upper);
    int32_t trial = start;

    TextLayoutSettings layout;
    layout.color = s.color;
    layout.fontSize = start;
    layout.extents = Vector2f(wrap, area.y);
    layout.richText = s.richText;
    layout.fontStyle = s.fontStyle;
    layout.sizeMultiplier = s.scaleFactor;
    layout.lineSpacing = s.lineSpacing;
    layout.rasterScale = 1.0f;
    layout.alignment = alignment;
    layout.tabSize = 4;
    layout.pixelCorrect = true;
    layout.keepOverflow = s.generateOutOfBounds;
    layout.geometryBounds = s.alignByGeometry;

    uint32_t errors = 0;
    for (;;)
    {
        // Refilled for each trial, and before the generator takes the data pointer, since
        // assigning may move the storage.
        record.vertices.assign(4 * (size_t(length) + 1), UIVertex());
        // The layout's font size stays at start and trials only change this factor: trial 21 from
        // start 14 gives 1.5.
        layout.sizeScale = start != 0 ? static_cast<float>(trial) / start : 1.0f;
        TextMeshGenerator generator(text, length, font.GetImpl(), layout, record.vertices.data(),
                                    static_cast<int32_t>(record.vertices.size()));
        generator.Prepare();
        const bool fit = generator.Generate();
        if (bestFit && lower < upper)
        {
            if (fit)
                lower = trial;
            else
                upper = trial - 1;
            // Rounding up keeps the search moving when the bounds are neighbours. From 10 to 40
            // with start 14, a fit gives trial 27, and a failure there gives 20. If even the lower
            // bound fails, upper drops to lower - 1 and trial comes out as lower, which the final
            // pass uses.
            trial = (upper + lower + 1) / 2;
            continue;
        }
        errors = generator.GetFontFlags() & 3u;
        record.fontSizeUsed = trial;
        const Rectf rect = generator.GetTextRect();
        Vector2f extents = area;
        if (s.updateBounds && s.horizontalOverflow == 1)
            extents.x = rect.width;
        if (s.updateBounds && s.verticalOverflow == 1)
            extents.y = rect.height;
        record.rectExtents = extents;
        const Vector3f offset = TextMeshGenerator::GetAnchorOffset(extents, rect, s.textAnchor, s.pivot, true);
        const int32_t vertexCount = generator.GetVertexCount();
        for (int32_t i = 0; i < vertexCount; ++i)
        {
            Vector3f& p = record.vertices[i].position;
            p.x += offset.x;
            // The layout's y grows downwards and the output's upwards: y = 5 with offset 10
            // becomes -15. Carets and line tops get the same flip.
            p.y = -(p.y + offset.y);
        }
        record.vertices.resize_uninitialized(size_t(vertexCount));
        record.vertexCount = vertexCount;
        const int32_t count = generator.GetCharacterCount();
        record.characters.resize_uninitialized(size_t(count));
        for (int32_t i = 0; i < count; ++i)
        {
            const Vector2f& c = generator.GetCursorPositions()[i];
            record.characters[i].cursorPos = Vector2f(c.x + offset.x, -(c.y + offset.y));
            record.characters[i].charWidth = generator.GetAdvances()[i];
        }
        record.lines.assign(generator.GetLines().begin(), generator.GetLines().end());
        for (UILineInfo& line : record.lines)
            line.topY = -(line.topY + offset.y);
        break;
    }
    record.valid = true;
    return errors;
}
}  // namespace TextRendering
