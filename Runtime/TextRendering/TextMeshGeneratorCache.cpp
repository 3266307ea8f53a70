/*
 * Lays strings out into meshes once and hands the same entry back while its settings still match.
 * Get scans a flat list and, on a miss, fills a new entry and runs Generate, which builds the
 * mesh, text rectangle and cursor positions that the static offset and cursor functions read
 * later. A layout is stored relative to its own origin, so the target rectangle enters at query
 * time through GetRawTextOffset. GarbageCollect deletes stale entries and Flush deletes all of
 * them, after which references returned earlier dangle.
 */
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

namespace TextRendering
{
namespace
{
// Created on first use, emptied by Flush and freed by it when empty at module stop.
dynamic_array<TextMeshGeneratorCacheEntry*>* s_Cache = nullptr;
// Shared by requests that end up without a font. It sits outside s_Cache, so GarbageCollect and
// GetEntryCount do not see it.
TextMeshGeneratorCacheEntry* s_Empty = nullptr;

dynamic_array<TextMeshGeneratorCacheEntry*>& Cache()
{
    if (s_Cache == nullptr)
        s_Cache = VEXRA_NEW(dynamic_array<TextMeshGeneratorCacheEntry*>, MemLabel::Font)(MemLabel::Font);
    return *s_Cache;
}

// Expects the entry's text and settings to be filled in already; the results are written back into
// the same entry.
void Generate(TextMeshGeneratorCacheEntry& entry, FontImpl& font)
{
    const int32_t length = static_cast<int32_t>(entry.text.size());
    // Four vertices per character plus one spare quad, so 3 characters get 16 vertices. The buffer
    // is declared before the generator that holds its raw pointer, so it is destroyed after it.
    dynamic_array<UIVertex> vertices(4 * (size_t(length) + 1), UIVertex(), MemLabel::TempAlloc);
    TextLayoutSettings settings;
    settings.color = entry.color;
    settings.fontSize = entry.fontSize;
    // The unlimited height leaves wrapWidth as the one bound on the layout.
    settings.extents = Vector2f(entry.wrapWidth, FLT_MAX);
    settings.richText = entry.richText;
    settings.fontStyle = entry.fontStyle;
    settings.lineSpacing = entry.lineSpacing;
    settings.sizeScale = entry.sizeScale;
    settings.alignment = entry.alignment;
    settings.tabSize = static_cast<int32_t>(entry.tabSize);
    settings.pixelCorrect = entry.pixelCorrect;
    TextMeshGenerator generator(entry.text.data(), length, font, settings, vertices.data(), static_cast<int32_t>(vertices.size()));
    generator.Prepare();
    generator.ReserveFirstIndexList(6 * size_t(generator.GetCharacterLimit()));
    generator.Generate();
    entry.textRect = generator.GetTextRect();
    generator.FillMesh(entry.mesh, entry.textRect);
    entry.meshInstanceID = entry.mesh != nullptr ? entry.mesh->GetInstanceID() : 0;
    const dynamic_array<Vector2f>& cursors = generator.GetCursorPositions();
    // Takes at most GetCharacterCount positions and no more than the generator holds, so the list
    // can be shorter than the text.
    entry.cursorPositions.assign(cursors.begin(), cursors.begin() + std::min<size_t>(cursors.size(), size_t(generator.GetCharacterCount())));
}
}  // namespace

TextMeshGeneratorCacheEntry::~TextMeshGeneratorCacheEntry()
{
    if (mesh != nullptr && Object::IDToPointer(meshInstanceID) == mesh)
        Object::Delete(mesh);
}

// Anchors 0 to 8 form a grid: anchor % 3 picks the column and anchor / 3 the row. The text height
// is subtracted from y, but the text width is not subtracted from x. With rect (10, 20, 100, 50)
// and text height 10, anchor 4 gives (60, 40) and anchor 8 gives (110, 60).
Vector2f TextMeshGeneratorCacheEntry::GetRawTextOffset(const TextMeshGeneratorCacheEntry& e, const Rectf& rect)
{
    float x = 0.0f, y = 0.0f;
    switch (e.anchor)
    {
        case 0: case 3: case 6: x = rect.x; break;
        case 1: case 4: x = rect.x + rect.width * 0.5f; break;
        // Algebraically the same midpoint as for anchors 1 and 4; only float rounding can differ.
        case 7: x = (rect.x + (rect.x + rect.width)) * 0.5f; break;
        case 2: case 5: case 8: x = rect.x + rect.width; break;
        default: return Vector2f(0.0f, 0.0f);
    }
    if (e.anchor <= 2)
        y = rect.y;
    else if (e.anchor <= 5)
        y = (rect.y + (rect.y + rect.height) - e.textRect.height) * 0.5f;
    else
        y = rect.y + rect.height - e.textRect.height;
    // Rounds halves upwards: 40.5 becomes 41 and -0.5 becomes 0.
    if (e.pixelCorrect)
    {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

Vector2f TextMeshGeneratorCacheEntry::GetBlockOffset(const TextMeshGeneratorCacheEntry& e, int32_t alignment, bool roundCentre)
{
    const float width = e.textRect.width;
    // The negative width turns the anchor's column into a shift to the left. For a 40 x 10 text,
    // anchor 1 gives x = -20, which alignment 1 brings back to 0; the doubled height makes y 0, 5
    // or 10 for the three rows.
    Vector2f o = GetRawTextOffset(e, Rectf(0.0f, 0.0f, -width, 2.0f * e.textRect.height));
    if (alignment == 1)
        o.x += roundCentre ? std::floor(width * 0.5f + 0.5f) : width * 0.5f;
    else if (alignment == 2)
        o.x += width;
    return o;
}

Vector2f TextMeshGeneratorCacheEntry::GetCursorPosition(const TextMeshGeneratorCacheEntry& e, const Rectf& rect, int32_t index)
{
    int32_t i = index < 0 ? 0 : std::min(index, static_cast<int32_t>(e.text.size()));
    // Index 16382 gives 65532 and is kept, while 16383 gives 65536 and is replaced. The product is
    // taken in 64 bits so that a long text cannot overflow it.
    if (4 * int64_t(i) + 4 > 65535)
        i = TextMeshGenerator::kMaxCharacters;
    const Vector2f offset = GetRawTextOffset(e, rect);
    if (e.cursorPositions.empty())
        return offset;
    const Vector2f& c = e.cursorPositions[std::min<size_t>(size_t(i), e.cursorPositions.size() - 1)];
    return Vector2f(c.x + offset.x, c.y + offset.y);
}

// Binary search over the cursor positions, which relies on them being ordered by line and then by
// x. A position's line covers c.y up to, but not including, c.y + L; within it the nearer caret
// wins.
int32_t TextMeshGeneratorCacheEntry::GetCursorIndex(const TextMeshGeneratorCacheEntry& e, const Rectf& rect, const Vector2f& point)
{
    const Vector2f o = GetRawTextOffset(e, rect);
    const Vector2f p(point.x - o.x, point.y - o.y);
    const Font* font = static_cast<const Font*>(Object::IDToPointer(e.font));
    float L = 0.0f;
    if (font != nullptr)
    {
        L = font->m_LineSpacing;
        // Scales the line height to the entry's size: spacing 20 at font size 16 becomes 40 for an
        // entry of size 32.
        if (e.fontSize != 0 && font->m_FontSize != 0)
            L = font->m_LineSpacing * std::min(e.fontSize, 500) / font->m_FontSize;
    }
    if (e.pixelCorrect)
        L = std::floor(L + 0.5f);
    const int32_t n = static_cast<int32_t>(e.cursorPositions.size());
    int32_t lo = 0, hi = n - 1;
    while (n > 0)
    {
        const int32_t mid = (lo + hi) / 2;
        const Vector2f& c = e.cursorPositions[mid];
        if (p.y - L >= c.y)
        {
            if (mid >= hi)
                break;
            lo = mid + 1;
        }
        else if (p.y < c.y)
        {
            hi = mid - 1;
            if (lo >= mid)
                break;
        }
        else
        {
            const Vector2f& nc = e.cursorPositions[std::min(mid + 1, n - 1)];
            const Vector2f& pc = e.cursorPositions[std::max(mid - 1, 0)];
            // A neighbour on another line is replaced by a far-off x, so a point beyond the end of
            // a line stays on it: with c.x = 90 the midpoint becomes 5045.
            const float nextX = nc.y != c.y ? 10000.0f : nc.x;
            const float prevX = pc.y != c.y ? -10000.0f : pc.x;
            if (p.x > (c.x + nextX) / 2.0f)
            {
                if (mid >= hi)
                    break;
                lo = mid + 1;
            }
            else if (p.x >= (c.x + prevX) / 2.0f)
                return mid;
            else
            {
                hi = mid - 1;
                if (lo >= mid)
                    break;
            }
        }
    }
    // An empty list, or a point before the first caret, leaves hi at -1, which becomes index 0.
    return std::max(hi, 0);
}

namespace TextMeshGeneratorCache
{
TextMeshGeneratorCacheEntry& Get(const uint16_t* text, int32_t length, FontImpl* font, int32_t anchor, int32_t alignment,
                                 bool richText, bool pixelCorrect, ColorRGBA32 color, int32_t fontSize, float wrapWidth,
                                 float tabSize, float lineSpacing, float sizeScale, int32_t fontStyle)
{
    if (font == nullptr)
        if (Font* builtin = GetBuiltinFont())
            font = &builtin->GetImpl();
    if (font == nullptr)
    {
        // Nothing to lay out with: an empty entry that draws nothing.
        if (s_Empty == nullptr)
            s_Empty = VEXRA_NEW(TextMeshGeneratorCacheEntry, MemLabel::Font)();
        return *s_Empty;
    }
    if (text == nullptr)
        length = 0;
    length = std::max(length, 0);
    const bool dynamic = font->IsDynamic();
    const bool overrides = fontSize != 0 || fontStyle != 0;
    // Clearing both lets static-font requests that differ only in size or style share one entry;
    // overrides was taken beforehand so the warning can still be given.
    if (!dynamic)
        fontSize = fontStyle = 0;
    fontSize = std::min(fontSize, 500);
    // Alignment 3 takes the anchor's column, so anchor 5 becomes alignment 2. This has to precede
    // the search, because entries store the resolved value.
    if (anchor >= 0 && anchor <= 8 && alignment == 3)
        alignment = anchor % 3;
    const int32_t fontID = font->GetOwner().GetInstanceID();
    const int32_t frame = GetTextFrameCount();
    for (TextMeshGeneratorCacheEntry* e : Cache())
    {
        // Floats must match exactly. The length test has to stay ahead of the memcmp, which reads
        // length characters from both sides.
        if (e->font != fontID || (anchor != 9 && (e->anchor != anchor || e->alignment != alignment)) ||
            e->wrapWidth != wrapWidth || e->tabSize != tabSize || e->lineSpacing != lineSpacing ||
            e->text.size() != size_t(length) || e->fontSize != fontSize || e->sizeScale != sizeScale ||
            e->fontStyle != fontStyle || e->richText != richText || e->pixelCorrect != pixelCorrect || e->color != color)
            continue;
        if (length > 0 && std::memcmp(e->text.data(), text, size_t(length) * sizeof(uint16_t)) != 0)
            continue;
        e->lastUsedFrame = frame;
        return *e;
    }
    // Reached on a miss only, so a cached string does not repeat the warning.
    if (!dynamic && overrides)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    TextMeshGeneratorCacheEntry* entry = VEXRA_NEW(TextMeshGeneratorCacheEntry, MemLabel::Font)();
    entry->font = fontID;
    entry->anchor = anchor == 9 ? 0 : anchor;
    entry->alignment = alignment;
    entry->pixelCorrect = pixelCorrect;
    entry->wrapWidth = wrapWidth;
    entry->lineSpacing = lineSpacing;
    entry->tabSize = tabSize;
    entry->richText = richText;
    entry->fontSize = fontSize;
    entry->sizeScale = sizeScale;
    entry->fontStyle = fontStyle;
    entry->color = color;
    entry->text.assign(text, text + length);
    Generate(*entry, *font);
    entry->lastUsedFrame = frame;
    // The list holds pointers, so its growth does not move entries that callers still reference.
    Cache().push_back(entry);
    return *entry;
}

void GarbageCollect()
{
    if (s_Cache == nullptr)
        return;
    const int32_t frame = GetTextFrameCount();
    dynamic_array<TextMeshGeneratorCacheEntry*>& cache = *s_Cache;
    // Walking backwards means an erase shifts only elements already visited. At frame 20 an entry
    // last used in frame 14 goes and one from frame 15 stays.
    for (size_t i = cache.size(); i-- > 0;)
        if (cache[i]->lastUsedFrame < frame - 5)
        {
            VEXRA_DELETE(cache[i], MemLabel::Font);
            cache.erase(cache.begin() + i);
        }
}

// Both pointers are reset, so a repeated call does nothing and the next Get starts a new list.
void Flush()
{
    if (s_Cache != nullptr)
    {
        for (size_t i = s_Cache->size(); i-- > 0;)
            VEXRA_DELETE((*s_Cache)[i], MemLabel::Font);
        VEXRA_DELETE(s_Cache, MemLabel::Font);
        s_Cache = nullptr;
    }
    if (s_Empty != nullptr)
    {
        VEXRA_DELETE(s_Empty, MemLabel::Font);
        s_Empty = nullptr;
    }
}

size_t GetEntryCount()
{
    return s_Cache != nullptr ? s_Cache->size() : 0;
}
}  // namespace TextMeshGeneratorCache
}  // namespace TextRendering
