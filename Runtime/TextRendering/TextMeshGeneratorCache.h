#pragma once
// The laid-out text cache: every string drawn as a mesh (GUI text, text meshes, the immediate-mode
// GUI) is laid out once and kept with its settings, its Mesh, its text rectangle and the caret
// position of every character. An entry is found again by the full settings (anchor 9 matches any
// anchor and alignment), stamped with the frame it was last used in, and dropped when it went
// unused for more than five frames (GarbageCollect, once a frame) or when fonts change (Flush).
//
//     TextMeshGeneratorCacheEntry& entry = TextMeshGeneratorCache::Get(text, &font.GetImpl(), 0, 3, ...);
//     draw entry.mesh ...
//
// An entry is valid for the rest of the frame it was returned in. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

class Mesh;

namespace TextRendering
{
class FontImpl;

struct TextMeshGeneratorCacheEntry
{
    Mesh* mesh = nullptr;
    // The mesh's instance id: the entry frees the mesh only while that id still names it (the
    // object model may have destroyed it first, at shutdown).
    int32_t meshInstanceID = 0;
    int32_t font = 0;
    Rectf textRect;
    int32_t anchor = 0;
    bool pixelCorrect = false;
    float wrapWidth = 0.0f;
    int32_t alignment = 0;
    float lineSpacing = 1.0f;
    float tabSize = 4.0f;
    bool richText = false;
    int32_t fontSize = 0;
    float sizeScale = 1.0f;
    int32_t fontStyle = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    dynamic_array<uint16_t> text = dynamic_array<uint16_t>(MemLabel::Font);
    dynamic_array<Vector2f> cursorPositions = dynamic_array<Vector2f>(MemLabel::Font);
    int32_t lastUsedFrame = 0;

    ~TextMeshGeneratorCacheEntry();

    // Where the text starts inside rect for the entry's anchor.
    static Vector2f GetRawTextOffset(const TextMeshGeneratorCacheEntry& entry, const Rectf& rect);
    // Where a text component places the block: the raw offset inside (0, 0, -width, 2 × height),
    // moved right by half the width for alignment 1 (rounded to a whole pixel when asked) and by
    // the width for alignment 2, so the block's left edge stays where the anchor puts it.
    static Vector2f GetBlockOffset(const TextMeshGeneratorCacheEntry& entry, int32_t alignment, bool roundCentre);
    static Vector2f GetCursorPosition(const TextMeshGeneratorCacheEntry& entry, const Rectf& rect, int32_t characterIndex);
    static int32_t GetCursorIndex(const TextMeshGeneratorCacheEntry& entry, const Rectf& rect, const Vector2f& point);
};

namespace TextMeshGeneratorCache
{
// font null: the built-in font. Never null (an entry without a font has no mesh).
TextMeshGeneratorCacheEntry& Get(const uint16_t* text, int32_t length, FontImpl* font, int32_t anchor, int32_t alignment,
                                 bool richText, bool pixelCorrect, ColorRGBA32 color, int32_t fontSize, float wrapWidth,
                                 float tabSize, float lineSpacing, float sizeScale, int32_t fontStyle);
void GarbageCollect();
void Flush();
size_t GetEntryCount();
}  // namespace TextMeshGeneratorCache
}  // namespace TextRendering
