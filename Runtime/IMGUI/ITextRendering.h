#pragma once
// The text rendering module's interface, through which the immediate-mode GUI reaches the text
// engine (published with SetITextRendering by the text module while it runs; null otherwise).
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

namespace TextRendering
{
class Font;
struct TextMeshGeneratorCacheEntry;

class ITextRendering
{
public:
    virtual ~ITextRendering() = default;
    // The laid-out text of the settings (the font must be given).
    virtual TextMeshGeneratorCacheEntry& GetGenerator(const uint16_t* text, int32_t length, Font& font, int32_t anchor,
                                                      int32_t alignment, bool richText, bool pixelCorrect,
                                                      ColorRGBA32 color, int32_t fontSize, float wrapWidth,
                                                      float tabSize, float lineSpacing, float sizeScale,
                                                      int32_t fontStyle) = 0;
    virtual Vector2f GetCursorPosition(const TextMeshGeneratorCacheEntry& entry, const Rectf& rect,
                                       int32_t characterIndex) = 0;
    virtual int32_t GetCursorIndex(const TextMeshGeneratorCacheEntry& entry, const Rectf& rect, const Vector2f& point) = 0;
    virtual void Flush() = 0;
    // The index of the character during which the text's width passes width (-1 at a character
    // without advance, the length when it never does).
    virtual int32_t GetCharacterIndexAtWidth(Font& font, const uint16_t* text, int32_t length, int32_t size,
                                             int32_t style, float width) = 0;
};
}  // namespace TextRendering
