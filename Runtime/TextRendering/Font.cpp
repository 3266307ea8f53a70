/*
 * Keeps the glyphs of a dynamic font in one texture that is packed, grown and refilled on demand,
 * and answers metric lookups for dynamic and static fonts alike. RequestCharactersInTexture
 * collects the distinct glyph keys of a string, skips those in the sorted cache, and rasterises,
 * packs and uploads the rest. When the packer runs out of room the texture is reset, usually
 * larger, the needed glyphs are placed again and text meshes are refreshed, because their old
 * texture coordinates no longer hold. Lookups such as GetCharacterAdvance only read the cache, so
 * dynamic text has to be requested first.
 */
#include "Runtime/TextRendering/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/TextRendering/FontTransfer.h"
#include "Runtime/TextRendering/RichText.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

namespace TextRendering
{
namespace
{
// Larger sizes are cut to this one, so requests for 600 and 700 share the same glyph key.
constexpr int32_t kMaxGlyphSize = 500;
constexpr uint32_t kMaxFontTextureSide = 4096;

BuiltinFontLookup s_BuiltinFont = nullptr;
FontTextureRebuiltCallback s_TextureRebuilt = nullptr;
RefreshTextMeshesCallback s_RefreshTextMeshes = nullptr;
// Counts rebuilds that are still refreshing text meshes, so that a nested one does not send its
// own notification.
int32_t s_RebuildDepth = 0;

// The cache order and key equality as function objects, so the algorithms inline them.
struct GlyphOrder
{
    bool operator()(const CharacterInfo& a, const CharacterInfo& b) const { return GlyphKeyLess(a, b); }
};
struct SameGlyph
{
    bool operator()(const CharacterInfo& a, const CharacterInfo& b) const { return SameGlyphKey(a, b); }
};

// Rounds up: 0 and 1 give 1, and 100 gives 128. The second condition stops at the top bit, where a
// further shift would give 0 and the loop would not end.
uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

}  // namespace

void SetBuiltinFontLookup(BuiltinFontLookup lookup) { s_BuiltinFont = lookup; }
Font* GetBuiltinFont() { return s_BuiltinFont != nullptr ? s_BuiltinFont() : nullptr; }
void SetFontTextureRebuiltCallback(FontTextureRebuiltCallback callback) { s_TextureRebuilt = callback; }
void SetRefreshTextMeshesCallback(RefreshTextMeshesCallback callback) { s_RefreshTextMeshes = callback; }

// Without a time manager every glyph is stamped with frame 0 and so counts as used in the current
// frame.
int32_t GetTextFrameCount()
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? time->GetFrameCount() : 0;
}

void RefreshTextMeshes()
{
    // Flushed before the callback runs, so text rebuilt there does not start from generators made
    // for the old texture.
    TextMeshGeneratorCache::Flush();
    if (s_RefreshTextMeshes != nullptr)
        s_RefreshTextMeshes();
}

void NotifyFontTextureRebuilt(Font& font)
{
    if (s_TextureRebuilt != nullptr)
        s_TextureRebuilt(font);
}

void ResetAllFontTextures()
{
    dynamic_array<Object*, alignof(Object*)> fonts(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(Font::GetClassTypeStatic(), fonts);
    // The meshes are refreshed once after the loop, when all fonts have been reset, rather than
    // once per font.
    for (Object* object : fonts)
        static_cast<Font*>(object)->GetImpl().ResetCachedTexture();
    RefreshTextMeshes();
}

// --- FontImpl ------------------------------------------------------------------------------------

FontImpl::FontImpl(Font& owner, MemoryLabel label)
    : m_CharacterRects(label), m_FontData(label), m_Owner(owner), m_Label(label), m_GlyphCache(label), m_FreeCorners(label), m_Scratch(label)
{
    ResetPacker();
}

FontImpl::~FontImpl()
{
    CloseFaces();
}

// Turns a character into the index used in glyph keys. Mode 1 maps a to z to upper case and mode 2
// maps A to Z to lower case, both working on the low byte alone. With mode 1 and a start offset of
// 32, 'a' (97) becomes 65 and then index 33.
int32_t FontImpl::CharacterToIndex(uint32_t character) const
{
    if (m_ConvertCase == 1 || m_ConvertCase == 2)
    {
        uint8_t low = static_cast<uint8_t>(character & 0xff);
        if (m_ConvertCase == 2 && low >= 'A' && low <= 'Z')
            low = static_cast<uint8_t>(low + 32);
        else if (m_ConvertCase == 1 && low >= 'a' && low <= 'z')
            low = static_cast<uint8_t>(low - 32);
        return static_cast<int32_t>(static_cast<int8_t>(low)) - m_AsciiStartOffset;
    }
    return static_cast<int32_t>(character) - m_AsciiStartOffset;
}

// A static font has one size and no styles, so other requests are mapped to what it has, and flags
// records the change: bit 1 for the size, bit 2 for the style. The bits are only ever added, so
// the caller clears flags first.
void FontImpl::NormaliseSizeAndStyle(int32_t& size, int32_t& style, uint32_t& flags) const
{
    if (size == 0)
        size = m_Owner.m_FontSize;
    size = std::min(size, kMaxGlyphSize);
    if (!IsDynamic())
    {
        if (size != m_Owner.m_FontSize)
        {
            size = m_Owner.m_FontSize;
            flags |= 1;
        }
        if (style != 0)
        {
            style = 0;
            flags |= 2;
        }
    }
}

const CharacterInfo* FontImpl::FindGlyph(const CharacterInfo& key) const
{
    // Only the sorted front part can be searched by halving. Glyphs added since the last
    // MergeAddedGlyphs lie behind it and are not found here.
    const CharacterInfo* end = m_GlyphCache.begin() + std::min(m_SortedGlyphs, m_GlyphCache.size());
    const CharacterInfo* it = std::lower_bound(m_GlyphCache.begin(), end, key, GlyphOrder());
    return it != end && SameGlyphKey(*it, key) ? it : nullptr;
}

bool FontImpl::HasCharacter(uint32_t character) const
{
    // A dynamic font accepts any character from the space upwards without asking its faces for a
    // glyph.
    if (IsDynamic())
        return character >= 32;
    CharacterInfo key;
    key.index = static_cast<uint32_t>(CharacterToIndex(character));
    key.size = m_Owner.m_FontSize;
    return FindGlyph(key) != nullptr;
}

bool FontImpl::HasCharacterInTexture(uint32_t character, int32_t size, int32_t style, uint32_t& flags, float scale)
{
    CharacterInfo* glyph = const_cast<CharacterInfo*>(FindNormalised(character, size, style, flags, scale));
    if (glyph == nullptr)
        return false;
    // The stamp matters when the texture overflows: glyphs used in the current frame are carried
    // over into the new one.
    glyph->lastUsedFrame = GetTextFrameCount();
    return true;
}

const CharacterInfo* FontImpl::FindNormalised(uint32_t character, int32_t size, int32_t style, uint32_t& flags,
                                              float scale) const
{
    NormaliseSizeAndStyle(size, style, flags);
    CharacterInfo key;
    key.index = static_cast<uint32_t>(CharacterToIndex(character));
    key.size = size;
    key.style = style;
    key.scale = scale;
    return FindGlyph(key);
}

// A glyph that is not in the cache gives empty rectangles and no error, so the caller draws
// nothing for it.
void FontImpl::GetCharacterRenderInfo(uint32_t character, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                      bool& flipped, uint32_t& flags, float scale) const
{
    const CharacterInfo* glyph = FindNormalised(character, size, style, flags, scale);
    vert = glyph != nullptr ? glyph->vert : Rectf();
    uv = glyph != nullptr ? glyph->uv : Rectf();
    flipped = glyph != nullptr && glyph->flipped;
}

float FontImpl::GetCharacterAdvance(uint32_t character, int32_t size, int32_t style, uint32_t& flags, float scale) const
{
    const CharacterInfo* glyph = FindNormalised(character, size, style, flags, scale);
    // A missing glyph and a glyph without width both give 0, and callers cannot tell them apart
    // from this value.
    return glyph != nullptr ? glyph->advance * m_Tracking : 0.0f;
}

// Relies on the pairs being sorted by first and then by second character. A null result means that
// no pair is stored, which differs from a stored kerning of 0.
const float* FontImpl::FindKerning(uint16_t first, uint16_t second) const
{
    const KerningPair key{first, second, 0.0f};
    auto it = std::lower_bound(m_KerningValues.begin(), m_KerningValues.end(), key, [](const KerningPair& a, const KerningPair& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    return it != m_KerningValues.end() && it->first == first && it->second == second ? &it->value : nullptr;
}

Material* Font::GetDefaultMaterial() const
{
    Object* object = m_DefaultMaterial.Get();
    return object != nullptr && object->IsDerivedFrom(Material::GetClassTypeStatic()) ? static_cast<Material*>(object)
                                                                                      : nullptr;
}

// The font's own texture wins over the "_MainTex" of its default material, and 0 stands for
// neither. GetTexturePointer goes through this id, so both follow the same choice.
int32_t FontImpl::GetTexture() const
{
    if (Texture* texture = m_Owner.m_Texture.Get())
        return texture->GetInstanceID();
    if (const Material* material = m_Owner.GetDefaultMaterial())
    {
        static const int32_t mainTexture = ShaderPropertyName::Find("_MainTex");
        if (Texture* texture = material->GetTexture(mainTexture))
            return texture->GetInstanceID();
    }
    return 0;
}

Texture* FontImpl::GetTexturePointer() const
{
    Object* object = Object::IDToPointer(GetTexture());
    return object != nullptr && object->IsDerivedFrom(Texture::GetClassTypeStatic()) ? static_cast<Texture*>(object) : nullptr;
}

// Starts packing over in the first cell with its origin as the one free corner. Corners and used
// rectangles are relative to the current cell, not to the texture.
void FontImpl::ResetPacker()
{
    m_FreeCorners.clear();
    m_FreeCorners.push_back(Corner{0, 0});
    ClearUsedRects();
    m_CornerCursor = 0;
    m_CellIndex = 0;
}

void FontImpl::ClearUsedRects()
{
    for (std::vector<UsedRect>& band : m_Bands)
        band.clear();
}

// Doubles the shorter side, or the height when both are equal: 256x256 becomes 256x512 and then
// 512x512.
void FontImpl::Grow(int32_t argument)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    // The cell becomes at least the power of two that holds four times the argument, but no wider
    // than the texture: 40 asks for 160 and gets 256.
    m_CellSize = std::min(m_TexWidth, std::max(m_CellSize, NextPowerOfTwo(static_cast<uint32_t>(std::max(4 * argument, 1)))));
}

// Empties the cache and the texture at the current m_TexWidth and m_TexHeight. A static font
// reports success untouched. On true the texture is blank and the packer is at its start, so any
// glyph still needed has to be added again.
bool FontImpl::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    const uint32_t limit = std::min<uint32_t>(static_cast<uint32_t>(std::max(GetGraphicsCaps().maxTextureSize, 1)), kMaxFontTextureSide);
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        ErrorStringObject(Format("Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a "
                                 "single texture (max size %i). Try using less text or a smaller font size.",
                                 m_Owner.GetName(), static_cast<int>(limit))
                              .c_str(),
                          m_Owner.GetInstanceID());
        // The size is put back to the limit, so a later reset can pass this check even though the
        // present request fails.
        m_TexWidth = m_TexHeight = limit;
        return false;
    }
    // Both lists describe places in the old texture, so they go before its contents do.
    m_CharacterRects.clear();
    m_CharacterRects.shrink_to_fit();
    m_GlyphCache.clear();
    m_SortedGlyphs = 0;
    Texture* base = GetTexturePointer();
    if (base == nullptr || !base->IsDerivedFrom(Texture2D::GetClassTypeStatic()))
        return false;
    Texture2D& texture = *static_cast<Texture2D*>(base);
    // Every renderer this system creates re-creates the texture on each reset. Its pixels are
    // cleared to 0 right below, so the texture's own fill pattern is skipped.
    if (!texture.InitTexture(static_cast<int32_t>(m_TexWidth), static_cast<int32_t>(m_TexHeight), kTexFormatAlpha8,
                             Texture2D::kNoFillMask, 1, 1, 0))
        return false;
    texture.ApplySettings();
    if (SharedTextureData* data = texture.GetCPUData())
    {
        texture.UnshareTextureData();
        // Fetched again because the pointer from before the unsharing may belong to the shared
        // copy.
        data = texture.GetCPUData();
        std::memset(data->GetData(), 0, data->GetDataSize());
    }
    texture.Apply(false, false);
    ResetPacker();
    // Eight times the font size, rounded up: size 16 gives a cell of 128. The value does not
    // shrink here unless the texture is narrower.
    m_CellSize = std::min(m_TexWidth, std::max(m_CellSize, NextPowerOfTwo(static_cast<uint32_t>(std::max(8 * m_Owner.m_FontSize, 1)))));
    return true;
}

// Finds room for a rectangle in the current cell by trying its top left at the free corners, and
// moves on to the next cell when none fits. The result is relative to the cell, and
// AddCharacterToTexture shifts it to texture coordinates. False means that the last cell is full
// too.
bool FontImpl::PlaceRect(int32_t width, int32_t height, int32_t& outX, int32_t& outY)
{
    const int32_t cell = static_cast<int32_t>(m_CellSize);
    // The corners searched: from the cursor to the end, then the ones before the cursor (those
    // after it were just tried against the same rectangles), then a fresh cell.
    size_t first = m_CornerCursor, last = m_FreeCorners.size();
    for (;;)
    {
        for (size_t at = first; at < last; ++at)
        {
            const int32_t x = m_FreeCorners[at].x, y = m_FreeCorners[at].y;
            if (x < 0 || y < 0 || int64_t(x) + width > cell || int64_t(y) + height > cell)
                continue;
            // Only the rectangles of the column bands the candidate spans can overlap it, and of
            // those only the ones whose bottom edge lies below its top: a band is walked from its
            // lowest bottom edge up to the first rectangle that ends above the candidate.
            const int32_t x1 = x + width, y1 = y + height;
            bool overlaps = false;
            // x1 lies just outside the rectangle, so x1 - 1 keeps one that ends on a band's edge
            // out of the next band.
            const int32_t firstBand = x >> kBandShift, lastBand = (x1 - 1) >> kBandShift;
            for (int32_t band = firstBand; band <= lastBand && !overlaps && band < int32_t(m_Bands.size()); ++band)
            {
                const std::vector<UsedRect>& rects = m_Bands[band];
                for (size_t i = rects.size(); i-- > 0;)
                {
                    const UsedRect& r = rects[i];
                    if (r.y1 <= y)
                        break;
                    // The intervals are half open, so rectangles that merely share an edge do not
                    // overlap. The single & evaluates all three tests without a branch between
                    // them.
                    if ((x < r.x1) & (r.x0 < x1) & (r.y0 < y1))
                    {
                        overlaps = true;
                        break;
                    }
                }
            }
            if (overlaps)
                continue;
            if (int32_t(m_Bands.size()) <= lastBand)
                m_Bands.resize(size_t(lastBand) + 1);
            // The rectangle is recorded in each band it spans, which is what lets the overlap test
            // above look at the candidate's bands alone.
            for (int32_t band = firstBand; band <= lastBand; ++band)
            {
                // New rectangles lie at the packing's front, so their place is near the end.
                std::vector<UsedRect>& rects = m_Bands[band];
                auto place = rects.end();
                while (place != rects.begin() && (place - 1)->y1 > y1)
                    --place;
                rects.insert(place, UsedRect{x, y, x1, y1});
            }
            // The used corner goes first and the cursor takes its index, because InsertCorner
            // moves the cursor along for corners that land at or before it.
            m_FreeCorners.erase(m_FreeCorners.begin() + at);
            m_CornerCursor = at;
            // The two new corners lie right of and below the rectangle. One on the cell's edge is
            // dropped, as nothing could fit there.
            if (x1 < cell)
                InsertCorner(Corner{x1, y});
            if (y1 < cell)
                InsertCorner(Corner{x, y1});
            outX = x;
            outY = y;
            return true;
        }
        // A pass that began at 0 has tried all that was left, so this cell is full for this
        // rectangle.
        if (first == 0)
        {
            // A 512x1024 texture with cells of 256 has 4 * 2 = 8 of them. Once the last one fails,
            // the caller has to grow the texture.
            const int64_t cells = int64_t(m_TexHeight / m_CellSize) * int64_t(m_TexWidth / m_CellSize);
            if (m_CellIndex + 1 >= cells)
                return false;
            ++m_CellIndex;
            // Free space left in the old cell is given up; nothing returns to it before the next
            // reset.
            m_FreeCorners.clear();
            m_FreeCorners.push_back(Corner{0, 0});
            ClearUsedRects();
            last = m_FreeCorners.size();
        }
        else
            last = first;
        first = 0;
        m_CornerCursor = 0;
    }
}

// The free corners stay sorted and unique; the cursor keeps pointing at the same corner.
void FontImpl::InsertCorner(const Corner& corner)
{
    // The first corner not below the new one, by a binary search whose steps select rather than
    // branch (the order of corners is not predictable).
    Corner* at = m_FreeCorners.begin();
    if (!m_FreeCorners.empty())
    {
        for (size_t length = m_FreeCorners.size(); length > 1;)
        {
            const size_t half = length / 2;
            at = at[half] < corner ? at + half : at;
            length -= half;
        }
        at += *at < corner ? 1 : 0;
    }
    // A corner that is already in the list is not added twice.
    if (at != m_FreeCorners.end() && !(corner < *at))
        return;
    // Kept as an index because push_back may move the storage and leave the pointer dangling.
    const size_t index = static_cast<size_t>(at - m_FreeCorners.begin());
    m_FreeCorners.push_back(corner);
    Corner* corners = m_FreeCorners.begin();
    // The tail moves one place to the right, last element first, because source and destination
    // overlap.
    std::move_backward(corners + index, corners + m_FreeCorners.size() - 1, corners + m_FreeCorners.size());
    corners[index] = corner;
    if (index <= m_CornerCursor)
        ++m_CornerCursor;
}

// Copies tightly packed rows, width bytes each, into the texture's CPU data and, if the texture is
// already on the device, into the device copy as well.
void FontImpl::UploadGlyph(Texture2D& texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t rows)
{
    // A rectangle that is empty or not wholly inside the texture is dropped, so the copy below
    // cannot write out of bounds.
    if (width <= 0 || rows <= 0 || x < 0 || y < 0 || x + width > texture.GetDataWidth() || y + rows > texture.GetDataHeight())
        return;
    // The CPU copy stays the texture's contents, so a device that lost them can be given them back.
    if (SharedTextureData* data = texture.GetCPUData())
    {
        uint8_t* base = data->GetData();
        const int32_t texWidth = texture.GetDataWidth();
        for (int32_t r = 0; r < rows; ++r)
            std::memcpy(base + size_t(y + r) * texWidth + x, pixels + size_t(r) * width, size_t(width));
    }
    if (IsGfxDevice() && texture.IsUploaded())
        GetGfxDevice().UploadTextureSubData2D(texture.GetTextureID(), pixels, 0, RectInt{x, y, width, rows}, kTexFormatAlpha8);
}

// Rasterises one glyph, finds room for it, uploads it and records it in the cache. It returns
// false, with nothing recorded, when the packer has no room left.
bool FontImpl::AddCharacterToTexture(uint32_t character, int32_t size, int32_t style, float scale, Texture2D* texture)
{
    GlyphBitmap bitmap;
    // The font's default style is mixed in for drawing only. The cache keeps the requested style,
    // so a lookup with the same request finds the glyph.
    GetCharacterBitmap(character, size, scale, style | static_cast<int32_t>(m_DefaultStyle), bitmap);
    // A glyph without pixels still gets a small place and a cache entry, so its advance can be
    // found later.
    if (bitmap.pixels == nullptr)
        bitmap.width = bitmap.rows = 0;
    int32_t width = bitmap.width, rows = bitmap.rows;
    const uint8_t* pixels = bitmap.pixels;
    bool flipped = false;
    const int32_t pitch = std::abs(bitmap.pitch);
    // A wide glyph is stored turned by a quarter, and flipped tells readers of the entry so. A
    // bitmap of 3 columns and 2 rows is written as 2 columns and 3 rows.
    if (pixels != nullptr && rows < width)
    {
        // Long side vertical: (x, y) goes to (rows - 1 - y, width - 1 - x).
        // Each destination row is one source column read bottom up, written in order.
        m_Scratch.resize_uninitialized(size_t(width) * rows);
        uint8_t* out = m_Scratch.data();
        for (int32_t x = width - 1; x >= 0; --x)
        {
            const uint8_t* column = pixels + x;
            for (int32_t y = rows - 1; y >= 0; --y)
                *out++ = column[size_t(y) * pitch];
        }
        std::swap(width, rows);
        pixels = m_Scratch.data();
        flipped = true;
    }
    else if (pixels != nullptr && width < pitch)
    {
        // The rows carry extra bytes at their ends, which are removed here because UploadGlyph
        // expects rows exactly width bytes apart.
        m_Scratch.resize_uninitialized(size_t(width) * rows);
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(m_Scratch.data() + size_t(y) * width, pixels + size_t(y) * pitch, size_t(width));
        pixels = m_Scratch.data();
    }
    // Padding is in texels, so it is divided by the scale to match the quad: padding 1 at scale 2
    // widens it by 0.5 on each side. Height counts downwards as a negative number, so it grows by
    // subtraction.
    const float p = m_CharacterPadding / scale;
    Rectf vert = bitmap.vert;
    vert.x -= p;
    vert.y += p;
    vert.width += 2 * p;
    vert.height -= 2 * p;

    const int32_t padding = m_CharacterPadding;
    int32_t x = 0, y = 0;
    // Spacing is reserved in the packing but left out of the texture coordinates below, so it
    // stays as a gap between neighbours.
    if (!PlaceRect(width + m_CharacterSpacing + 2 * padding, rows + m_CharacterSpacing + 2 * padding, x, y))
        return false;
    // Cells are numbered row by row. With cells of 128 in a texture 256 wide, cell 3 gives k =
    // 384, which adds 128 to x and 128 to y.
    const int64_t k = int64_t(m_CellSize) * m_CellIndex;
    x += static_cast<int32_t>(k % m_TexWidth);
    y += static_cast<int32_t>(m_CellSize * (k / m_TexWidth));
    if (pixels != nullptr && texture != nullptr)
        UploadGlyph(*texture, pixels, x + padding, y + padding, width, rows);

    CharacterInfo glyph;
    // The character arrives already case-converted, being built from a key's index, so subtracting
    // the offset gives back that same index.
    glyph.index = static_cast<uint32_t>(static_cast<int32_t>(character) - m_AsciiStartOffset);
    // The rectangle starts at its last row and has a negative height. It takes in the padding, as
    // the enlarged quad does.
    glyph.uv = Rectf{static_cast<float>(x) / m_TexWidth, static_cast<float>(y + rows + 2 * padding) / m_TexHeight,
                     static_cast<float>(width + 2 * padding) / m_TexWidth, -static_cast<float>(rows + 2 * padding) / m_TexHeight};
    glyph.vert = vert;
    glyph.advance = bitmap.advance;
    glyph.size = size == 0 ? m_Owner.m_FontSize : size;
    glyph.style = style;
    glyph.scale = scale;
    glyph.lastUsedFrame = GetTextFrameCount();
    glyph.flipped = flipped;
    AddGlyph(glyph);
    return true;
}

void FontImpl::AddGlyph(const CharacterInfo& glyph)
{
    m_CharacterRects.push_back(glyph);
    // A request adds only keys that are neither cached nor added before in it, so the new glyphs
    // wait unsorted at the end and are merged in once (MergeAddedGlyphs) instead of one by one.
    m_GlyphCache.push_back(glyph);
}

void FontImpl::MergeAddedGlyphs()
{
    // Nothing waits behind the sorted part. The count is still brought down to the size, in case
    // the cache has shrunk.
    if (m_SortedGlyphs >= m_GlyphCache.size())
    {
        m_SortedGlyphs = m_GlyphCache.size();
        return;
    }
    CharacterInfo* middle = m_GlyphCache.begin() + m_SortedGlyphs;
    // Glyphs are added in the needed set's order, so the new run is usually sorted already.
    if (!std::is_sorted(middle, m_GlyphCache.end(), GlyphOrder()))
        std::sort(middle, m_GlyphCache.end(), GlyphOrder());
    // The merge is stable, so of two entries with equal keys the one from the sorted part comes
    // first and is the one unique keeps.
    std::inplace_merge(m_GlyphCache.begin(), middle, m_GlyphCache.end(), GlyphOrder());
    m_GlyphCache.erase(std::unique(m_GlyphCache.begin(), m_GlyphCache.end(), SameGlyph()), m_GlyphCache.end());
    m_SortedGlyphs = m_GlyphCache.size();
}

// Builds the sorted cache from the stored character rectangles. An index of 0xFFFFFFFF stands for
// the entry's own position in the list and a size of 0 for the font's size. The stored entries
// stay as they are, and of several with the same key the first wins.
void FontImpl::RebuildGlyphCache()
{
    m_GlyphCache.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo entry = m_CharacterRects[i];
        if (entry.index == 0xFFFFFFFFu)
            entry.index = static_cast<uint32_t>(i);
        if (entry.size == 0)
            entry.size = m_Owner.m_FontSize;
        CharacterInfo* at = std::lower_bound(m_GlyphCache.begin(), m_GlyphCache.end(), entry, GlyphOrder());
        if (at == m_GlyphCache.end() || !SameGlyphKey(*at, entry))
            m_GlyphCache.insert(at, entry);
    }
    m_SortedGlyphs = m_GlyphCache.size();
}

// Makes sure that all glyphs of a text are in the texture, in three steps: collect the keys under
// the formats in force, add those not cached, and refresh text meshes if the texture was reset on
// the way. A static font returns true at once. False means the texture could not be reset, for one
// because it would pass the size limit, and the cache may then be empty.
bool FontImpl::RequestCharactersInTexture(const uint16_t* characters, int32_t count, int32_t size, int32_t style,
                                          const dynamic_array<FormatChange>* formats, float scale)
{
    if (!IsDynamic())
        return true;
    if (GetTexturePointer() == nullptr && !ResetCachedTexture())
        return false;
    if (size == 0)
        size = m_Owner.m_FontSize;

    dynamic_array<CharacterInfo> needed(MemLabel::TempAlloc);
    int32_t largest = 0;
    double sumSquares = 0.0;
    // Adds a key after the set has been sorted, keeping its order and both tallies. It serves the
    // overflow path, where glyphs from outside this text join the set.
    auto addNeeded = [&](const CharacterInfo& key) {
        CharacterInfo* at = std::lower_bound(needed.begin(), needed.end(), key, GlyphOrder());
        if (at != needed.end() && SameGlyphKey(*at, key))
            return;
        needed.insert(at, key);
        largest = std::max(largest, key.size);
        sumSquares += double(key.size) * key.size;
    };

    dynamic_array<TextFormat> stack(MemLabel::TempAlloc);
    // The bottom entry carries the call's own style and size, which apply wherever no format
    // change is in force.
    stack.push_back(TextFormat{style, ColorRGBA32(255, 255, 255, 255), size, 0});
    size_t nextFormat = 0;
    for (int32_t position = 0; position < count;)
    {
        bool skipped = false;
        // Several changes may start at one position, and a skip can bring the next one into reach,
        // so the loop goes on until none is due. Skipped characters ask for no glyph.
        while (formats != nullptr && nextFormat < formats->size() && (*formats)[nextFormat].startPosition <= position)
        {
            const FormatChange& change = (*formats)[nextFormat++];
            ApplyFormatChange(stack, change);
            if (change.skipCharacters > 0)
            {
                position += change.skipCharacters;
                skipped = true;
            }
        }
        if (skipped && position >= count)
            break;
        if (skipped)
            continue;
        CharacterInfo key;
        key.index = static_cast<uint32_t>(CharacterToIndex(characters[position]));
        const int32_t topSize = stack.back().size == 0 ? m_Owner.m_FontSize : stack.back().size;
        // The same cap as in NormaliseSizeAndStyle, so that a later lookup builds the same key.
        key.size = std::min(topSize, kMaxGlyphSize);
        key.style = stack.back().style;
        key.scale = scale;
        needed.push_back(key);
        ++position;
    }
    // Sorted and made unique once for the whole string rather than by an insertion per character.
    std::sort(needed.begin(), needed.end(), GlyphOrder());
    needed.erase(std::unique(needed.begin(), needed.end(), SameGlyph()), needed.end());
    // The squared sizes stand in for the area the glyphs will take, and the largest size later
    // sets the cell size.
    for (const CharacterInfo& key : needed)
    {
        largest = std::max(largest, key.size);
        sumSquares += double(key.size) * key.size;
    }

    // The texture glyphs go to, resolved once: nothing in the pass changes which texture it is.
    Texture* base = GetTexturePointer();
    Texture2D* texture =
        base != nullptr && base->IsDerivedFrom(Texture2D::GetClassTypeStatic()) ? static_cast<Texture2D*>(base) : nullptr;
    bool changed = false, anyReset = false, grewOnce = false;
    // The needed set and the cache's sorted prefix share one order, and the prefix stays as it is
    // during a pass (added glyphs wait after it), so one forward walk finds every glyph already
    // cached, stamping it as HasCharacterInTexture would (a needed key is already normalised).
    size_t cached = 0;
    for (size_t i = 0; i < needed.size(); ++i)
    {
        const CharacterInfo& glyph = needed[i];
        const uint32_t character = glyph.index + static_cast<uint32_t>(m_AsciiStartOffset);
        // Control characters such as a line feed (10) get no glyph.
        if (static_cast<uint16_t>(character) < 32)
            continue;
        const size_t sorted = std::min(m_SortedGlyphs, m_GlyphCache.size());
        // Both lists ascend, so the position never has to go back within a pass.
        while (cached < sorted && GlyphKeyLess(m_GlyphCache[cached], glyph))
            ++cached;
        if (cached < sorted && SameGlyphKey(m_GlyphCache[cached], glyph))
        {
            m_GlyphCache[cached].lastUsedFrame = GetTextFrameCount();
            continue;
        }
        if (AddCharacterToTexture(character, glyph.size, glyph.style, glyph.scale, texture))
        {
            changed = true;
            continue;
        }
        // The texture is full: grow by the estimated area of what is needed now, then re-add it all.
        const int32_t argument = static_cast<int32_t>(std::floor(largest * scale + 0.5f));
        // Glyphs added in this pass must be in the cache before it is copied below, as they count
        // towards its density and may have to be kept.
        MergeAddedGlyphs();
        // The estimate is made once for each request. If the glyphs still do not fit, each further
        // failure doubles one side.
        if (!grewOnce)
        {
            grewOnce = true;
            const int32_t frame = GetTextFrameCount();
            double cacheSquares = 0.0;
            const dynamic_array<CharacterInfo> cache(m_GlyphCache);
            for (const CharacterInfo& entry : cache)
            {
                cacheSquares += double(entry.size) * entry.size;
                // Glyphs that other texts used in this frame are placed again too. Older ones are
                // dropped, which can free enough room without growing at all.
                if (entry.lastUsedFrame == frame)
                    addNeeded(entry);
            }
            // Density is squared glyph size per texel, with 2 assumed for an empty cache. A
            // 256x256 texture filled by 25600 has 0.390625, so a need of 50000 asks for 140800
            // texels with the margin of 1.1, and the texture grows to 512x512.
            double density = 2.0;
            if (!cache.empty() && cacheSquares != 0.0)
                density = cacheSquares / (double(m_TexWidth) * m_TexHeight);
            const double area = std::floor(sumSquares / density * 1.1 + 0.5);
            // Growth may step past the limit. ResetCachedTexture then refuses the size and the
            // request fails.
            while (double(m_TexWidth) * m_TexHeight < area && m_TexWidth <= kMaxFontTextureSide && m_TexHeight <= kMaxFontTextureSide)
                Grow(argument);
        }
        else
            Grow(argument);
        anyReset = true;
        if (!ResetCachedTexture())
            return false;
        // The loop's increment wraps this to 0. The reset threw away all placed glyphs, so the
        // whole set has to be gone through again.
        i = static_cast<size_t>(-1);
        cached = 0;
    }
    (void)changed;   // uploads go straight to the device; nothing is left to apply
    // Has to come before the refresh, since lookups made while meshes are rebuilt see the sorted
    // part alone.
    MergeAddedGlyphs();
    if (anyReset)
    {
        // Refreshing can request characters again and so rebuild again inside this call. Only the
        // outermost rebuild notifies, once the texture has settled.
        ++s_RebuildDepth;
        RefreshTextMeshes();
        --s_RebuildDepth;
        if (s_RebuildDepth == 0)
            NotifyFontTextureRebuilt(m_Owner);
    }
    return true;
}

// Returns the index of the first character whose end passes the width, or count when all fit.
// Advances of 5, 5 and 5 with a width of 11 give 2. A character with no advance ends the search
// with -1.
int32_t FontImpl::GetCharacterIndexAtWidth(const uint16_t* text, int32_t count, int32_t size, int32_t style, float width)
{
    // The lookups in the loop do not add glyphs, so the whole text is requested up front.
    RequestCharactersInTexture(text, count, size, style, nullptr, 1.0f);
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t flags = 0;
        const float advance = GetCharacterAdvance(text[i], size, style, flags, 1.0f);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        if (sum > width)
            return i;
    }
    return count;
}

// --- Font ----------------------------------------------------------------------------------------

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Font)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Font)

Font::Font(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // The implementation keeps a reference to this font, so it is created with it and deleted in
    // the destructor.
    m_Impl = VEXRA_NEW(FontImpl, label)(*this, label);
}

Font::~Font()
{
    VEXRA_DELETE(m_Impl, GetMemoryLabel());
}

void Font::InitializeClass()
{
    InitFontSystem();
    RegisterFieldNameConversion("CharacterInfo", "width", "advance");
}

void Font::CleanupClass()
{
    CleanupFontSystem();
}

void Font::Reset()
{
    Super::Reset();
    m_LineSpacing = 0.1f;
    m_Impl->m_Tracking = 1.0f;
    m_Impl->m_AsciiStartOffset = 0;
    m_Impl->m_ConvertCase = 0;
}

void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    FontImpl& impl = *m_Impl;
    // A negative scale marks data that still needs converting. Its size over the texture width is
    // the real scale: -512 with a texture 1024 wide gives 0.5, and an advance of 10 becomes 20.
    // The stored result is positive, so a second load does not convert again.
    if (impl.m_PixelScale < 0.0f)
    {
        Texture* texture = impl.GetTexturePointer();
        float s = texture != nullptr && texture->GetDataWidth() > 0 ? -impl.m_PixelScale / texture->GetDataWidth() : 1.0f;
        // Written as a negated comparison so that a NaN is caught too.
        if (!(s > 0.0f) || !std::isfinite(s))
            s = 1.0f;
        impl.m_PixelScale = s;
        for (CharacterInfo& entry : impl.m_CharacterRects)
        {
            entry.vert = Rectf{0.0f, 0.0f, 1.0f / s, -1.0f / s};
            entry.advance /= s;
        }
        m_LineSpacing /= s;
    }
    // The cache copies the stored rectangles, so it can only be built after their conversion
    // above.
    impl.RebuildGlyphCache();
    if (impl.IsDynamic())
    {
        // A dynamic font gets a fallback name before its faces are loaded, so the list is not
        // empty from here on.
        if (impl.m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", GetInstanceID());
            impl.m_FontNames.emplace_back("Arial");
        }
        impl.LoadFontFromMemory();
        impl.ResetCachedTexture();
        // With bit 1 set the font still notifies, but the general refresh of text meshes below is
        // left out.
        if (mode == kDefaultAwakeFromLoad || (mode & 1))
            NotifyFontTextureRebuilt(*this);
    }
    if (!(mode & 1))
        RefreshTextMeshes();
}
}  // namespace TextRendering
