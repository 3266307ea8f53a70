#pragma once
// TextRendering::Font (class 128): the font asset. A static font carries glyphs baked into its
// texture (m_CharacterRects); a dynamic font (m_ConvertCase -2) carries the bytes of a font file
// and rasterises glyphs on demand through FreeType into a single-channel texture it owns and
// repacks. Text layout asks the font for the glyphs of a string (RequestCharactersInTexture),
// then reads each glyph's texture rectangle, quad and advance.
//
//     font->RequestCharactersInTexture(chars, count, 24, kStyleBold, nullptr, 1.0f);
//     font->GetCharacterRenderInfo('A', 24, kStyleBold, vert, uv, flipped, flags, 1.0f);
//
// The dynamic texture starts at 256 x 256 and is filled cell by cell; a request that does not fit
// grows one side (driven by an estimate of the needed area) and re-adds this frame's glyphs. Sides
// never exceed min(device maximum, 4096).
//
// Stored form (version 5): "m_Name", "m_LineSpacing", "m_DefaultMaterial", "m_FontSize" (float),
// "m_Texture", "m_AsciiStartOffset", "m_Tracking", "m_CharacterSpacing", "m_CharacterPadding",
// "m_ConvertCase", "m_CharacterRects", "m_KerningValues", "m_PixelScale", "m_FontData",
// "m_Ascent", "m_Descent", "m_DefaultStyle", "m_FontNames", "m_FallbackFonts",
// "m_FontRenderingMode", "m_UseLegacyBoundsCalculation". Older versions are read by the checked
// reader (grid fonts, no descent, line spacing of version 1).
//
// Main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/TextRendering/RichText.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;
class Material;
class Texture;
class Texture2D;

namespace TextRendering
{
class Font;

enum FontStyle : int32_t
{
    kStyleNormal = 0,
    kStyleBold = 1,
    kStyleItalic = 2,
    kStyleBoldAndItalic = 3,
};

// One glyph: where it lies in the texture (uv), the quad relative to the pen on the baseline
// (vert; y up, height negative), the pen advance, and the key it was made for.
struct CharacterInfo
{
    uint32_t index = 0xFFFFFFFFu;   // stored -1: the element's position
    Rectf uv;
    Rectf vert;
    float advance = 0.0f;
    int32_t size = 0;               // 0: the font's size
    int32_t style = 0;
    float scale = 1.0f;
    int32_t lastUsedFrame = 0;
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Cache order: index (unsigned) ascending, size ascending, style descending, scale ascending.
inline bool GlyphKeyLess(const CharacterInfo& a, const CharacterInfo& b)
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    if (a.style != b.style)
        return a.style > b.style;
    return a.scale < b.scale;
}
inline bool SameGlyphKey(const CharacterInfo& a, const CharacterInfo& b)
{
    return a.index == b.index && a.size == b.size && a.style == b.style && a.scale == b.scale;
}

// The order of (family name, style) keys: by family, then style.
inline bool FontKeyLess(const core::string& family, int32_t style, const core::string& otherFamily, int32_t otherStyle)
{
    const int c = family.compare(otherFamily);
    return c != 0 ? c < 0 : style < otherStyle;
}

// A (family name, style) pair: the key of faces and of installed font files.
struct FontRef
{
    core::string family;
    int32_t style = 0;
    bool operator<(const FontRef& o) const { return FontKeyLess(family, style, o.family, o.style); }
};
// The same key over a family name held elsewhere: faces are looked up by it without copying the name.
struct FontRefView
{
    const core::string& family;
    int32_t style = 0;
};
inline bool operator<(const FontRef& a, const FontRefView& b) { return FontKeyLess(a.family, a.style, b.family, b.style); }
inline bool operator<(const FontRefView& a, const FontRef& b) { return FontKeyLess(a.family, a.style, b.family, b.style); }
using FaceMap = std::map<FontRef, FT_FaceRec_*, std::less<>>;

struct KerningPair
{
    uint16_t first = 0, second = 0;
    float value = 0.0f;
};

// A glyph rasterised by FreeType: 8-bit coverage rows, the quad and the advance.
struct GlyphBitmap
{
    const uint8_t* pixels = nullptr;   // null: nothing to draw
    int32_t width = 0, rows = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
};

// The run-time data of one font.
class FontImpl
{
public:
    explicit FontImpl(Font& owner, MemoryLabel label);
    ~FontImpl();
    FontImpl(const FontImpl&) = delete;
    FontImpl& operator=(const FontImpl&) = delete;

    Font& GetOwner() const { return m_Owner; }
    bool IsDynamic() const { return m_ConvertCase == -2; }

    int32_t CharacterToIndex(uint32_t character) const;
    bool HasCharacter(uint32_t character) const;
    // flags gets bit 0 when a size other than the font's was asked of a static font, bit 1 when a
    // style was; it is only ORed into.
    bool HasCharacterInTexture(uint32_t character, int32_t size, int32_t style, uint32_t& flags, float scale);
    void GetCharacterRenderInfo(uint32_t character, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                bool& flipped, uint32_t& flags, float scale) const;
    float GetCharacterAdvance(uint32_t character, int32_t size, int32_t style, uint32_t& flags, float scale) const;
    bool RequestCharactersInTexture(const uint16_t* characters, int32_t count, int32_t size, int32_t style,
                                    const dynamic_array<FormatChange>* formats, float scale);
    int32_t GetCharacterIndexAtWidth(const uint16_t* text, int32_t count, int32_t size, int32_t style, float width);
    // The kerning of (first, second), or null.
    const float* FindKerning(uint16_t first, uint16_t second) const;
    bool HasKerning() const { return !m_KerningValues.empty(); }

    int32_t GetTexture() const;
    Texture* GetTexturePointer() const;
    bool ResetCachedTexture();
    void RebuildGlyphCache();

    // The glyph of a cache key, or null.
    const CharacterInfo* FindGlyph(const CharacterInfo& key) const;
    const dynamic_array<CharacterInfo>& GetGlyphCache() const { return m_GlyphCache; }
    uint32_t GetTextureWidth() const { return m_TexWidth; }
    uint32_t GetTextureHeight() const { return m_TexHeight; }
    uint32_t GetCellSize() const { return m_CellSize; }

    // Faces (FontFaces.cpp).
    void LoadFontFromMemory();
    FT_FaceRec_* FindFace(const FontRef& key);
    FT_FaceRec_* FindFace(const FontRefView& key);
    FT_FaceRec_* FindFaceForCharacter(const std::vector<core::string>& names,
                                      const std::vector<PPtr<Font>>& fallbacks, int32_t style, uint32_t character);
    bool GetCharacterBitmap(uint32_t character, int32_t size, float scale, int32_t style, GlyphBitmap& out);
    void CloseFaces();
    const FaceMap& GetFaces() const { return m_Faces; }

    // Persistent and run-time fields (the stored form names them).
    std::vector<KerningPair> m_KerningValues;   // sorted by (first, second)
    float m_Tracking = 1.0f;
    int32_t m_CharacterSpacing = 0;
    int32_t m_CharacterPadding = 1;
    int32_t m_AsciiStartOffset = 0;
    bool m_UseLegacyBoundsCalculation = false;
    int32_t m_ConvertCase = 0;
    float m_PixelScale = 0.1f;
    dynamic_array<CharacterInfo> m_CharacterRects;
    dynamic_array<uint8_t> m_FontData;
    std::vector<core::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    float m_Descent = 0.0f;
    int32_t m_FontRenderingMode = 0;

private:
    struct Corner
    {
        int32_t x, y;
        bool operator<(const Corner& o) const
        {
            const int64_t a = int64_t(x) + y, b = int64_t(o.x) + o.y;
            return a != b ? a < b : x < o.x;
        }
    };
    // A used rectangle by its edges: [x0, x1) x [y0, y1).
    struct UsedRect
    {
        int32_t x0, y0, x1, y1;
    };

    // texture: where the glyph's pixels go (none: the glyph is only packed and recorded).
    bool AddCharacterToTexture(uint32_t character, int32_t size, int32_t style, float scale, Texture2D* texture);
    bool PlaceRect(int32_t width, int32_t height, int32_t& x, int32_t& y);
    void ResetPacker();
    void ClearUsedRects();
    void InsertCorner(const Corner& corner);
    void Grow(int32_t argument);
    void NormaliseSizeAndStyle(int32_t& size, int32_t& style, uint32_t& flags) const;
    const CharacterInfo* FindNormalised(uint32_t character, int32_t size, int32_t style, uint32_t& flags, float scale) const;
    void AddGlyph(const CharacterInfo& glyph);
    void MergeAddedGlyphs();
    void UploadGlyph(Texture2D& texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t rows);

    Font& m_Owner;
    MemoryLabel m_Label;
    dynamic_array<CharacterInfo> m_GlyphCache;
    size_t m_SortedGlyphs = 0;   // the sorted prefix of the glyph cache; glyphs added since follow it
    // The used rectangles of the cell by column bands of 1 << kBandShift pixels, each rectangle in
    // every band it spans; a band is sorted by bottom edge (y1), ties in placement order.
    static constexpr int32_t kBandShift = 5;
    std::vector<std::vector<UsedRect>> m_Bands;
    dynamic_array<Corner> m_FreeCorners;   // sorted by Corner's order, unique
    size_t m_CornerCursor = 0;
    uint32_t m_TexWidth = 256;
    uint32_t m_TexHeight = 256;
    int32_t m_CellIndex = 0;
    uint32_t m_CellSize = 1;
    FaceMap m_Faces;
    dynamic_array<uint8_t> m_Scratch;
};

class Font : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(Font, NamedObject)
public:
    Font(MemoryLabel label, ObjectCreationMode mode);
    ~Font() override;

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    FontImpl& GetImpl() { return *m_Impl; }
    const FontImpl& GetImpl() const { return *m_Impl; }
    bool IsDynamic() const { return m_Impl->IsDynamic(); }
    // The material m_DefaultMaterial resolves to, or null (none, not loaded, or not a material).
    Material* GetDefaultMaterial() const;

    float m_LineSpacing = 0.1f;
    int32_t m_FontSize = 0;
    PPtr<Object> m_DefaultMaterial;   // a Material
    PPtr<Texture> m_Texture;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    FontImpl* m_Impl = nullptr;
};

// --- Hooks of the layers above (set at start-up; while unset the step does nothing) ------------
// The built-in font resource "Arial.ttf", or null. Set by the player's resource manager.
using BuiltinFontLookup = Font* (*)();
void SetBuiltinFontLookup(BuiltinFontLookup lookup);
Font* GetBuiltinFont();
// Tells the managed side that a font's texture was rebuilt ("InvokeTextureRebuilt_Internal" of the
// managed Font). Set by the text bindings.
using FontTextureRebuiltCallback = void (*)(Font& font);
void SetFontTextureRebuiltCallback(FontTextureRebuiltCallback callback);
// Regenerates every live text mesh after a rebuild. Set by the text mesh component.
using RefreshTextMeshesCallback = void (*)();
void SetRefreshTextMeshesCallback(RefreshTextMeshesCallback callback);

// Flushes the laid-out text cache and regenerates the text meshes.
void RefreshTextMeshes();
void NotifyFontTextureRebuilt(Font& font);
// Every live font resets its texture (after a device lost its texture contents), then text meshes
// are refreshed once.
void ResetAllFontTextures();

// The frame count glyphs and cached layouts are stamped with (the time manager's; 0 without one).
int32_t GetTextFrameCount();

// The FreeType library of the font class (null before the class started or when it failed).
struct FT_LibraryRec_* GetFreeTypeLibrary();
// Creates and destroys the FreeType library and the installed-font tables (class start and stop).
void InitFontSystem();
void CleanupFontSystem();
// The OS fallback family names, built on first use.
const std::vector<core::string>& GetOSFallbackFontNames();
}  // namespace TextRendering
