// Font faces: FreeType faces from a font's bytes, installed fonts found through the platform's
// lookup, the face that holds a character, glyph rasterisation and the font's metrics.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Kits/CoreText/FontDescriptor.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Platform/SystemInformation.h"
#include "Runtime/TextRendering/Font.h"

namespace TextRendering
{
namespace
{
struct OSFontFile
{
    // An empty path is a remembered miss: the platform was asked for this family and style and
    // nothing usable came back, so FindOSFace returns null without asking again.
    core::string path;
    int32_t faceIndex = 0;
};

FT_Library s_Library = nullptr;
bool s_LibraryCreated = false;
// FreeType keeps the address of this record for the whole life of the library, so it must not be a
// local of InitFontSystem.
FT_MemoryRec_ s_Memory;
// One conversion target reused by successive glyphs. GetCharacterBitmap may hand out a pointer
// into its buffer, so those pixels last only until the next conversion.
FT_Bitmap s_ConvertBitmap;
bool s_ConvertBitmapInitialised = false;
// The tables are created by InitFontSystem and deleted by CleanupFontSystem; null means the system
// is not running, and FindOSFace then finds nothing.
std::map<FontRef, OSFontFile>* s_OSFonts = nullptr;
std::set<core::string>* s_ScannedFiles = nullptr;
std::vector<core::string>* s_FallbackNames = nullptr;
// The face whose character size was set last and that size: consecutive glyphs of one size skip
// FreeType's size request. Forgotten whenever a face is closed or sized another way.
FT_Face s_SizedFace = nullptr;
FT_F26Dot6 s_SizedHeight = 0;

void* FontAlloc(FT_Memory, long size)
{
    return VEXRA_MALLOC(MemLabel::Font, static_cast<size_t>(size));
}
void FontFree(FT_Memory, void* block)
{
    VEXRA_FREE(MemLabel::Font, block);
}
// FreeType also passes the old size, which goes unused because the allocator is given only the
// block and the new size.
void* FontRealloc(FT_Memory, long, long newSize, void* block)
{
    return VEXRA_REALLOC(MemLabel::Font, block, static_cast<size_t>(newSize), 16);
}

// Reduces FreeType's flags to the two style bits used in FontRef keys, so that a face's own style
// can be compared with a requested one.
int32_t StyleOfFace(FT_Face face)
{
    int32_t style = 0;
    if (face->style_flags & FT_STYLE_FLAG_BOLD)
        style |= kStyleBold;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC)
        style |= kStyleItalic;
    return style;
}

// Enters every scalable face of the file into the installed-font table.
void ScanFontFile(const core::string& path)
{
    FT_Face face = nullptr;
    if (FT_New_Face(s_Library, path.c_str(), 0, &face) != 0)
        return;
    // A collection file holds several faces, and the count can be read from any of them. Face 0 is
    // opened just for that and closed again before the loop opens each index in turn.
    const FT_Long count = face->num_faces;
    FT_Done_Face(face);
    for (FT_Long i = 0; i < count; ++i)
    {
        if (FT_New_Face(s_Library, path.c_str(), i, &face) != 0)
            continue;
        if ((face->face_flags & FT_FACE_FLAG_SCALABLE) && face->family_name != nullptr)
        {
            const FontRef key{core::string(face->family_name), StyleOfFace(face)};
            // An entry already in the table is kept, so of two faces with the same family and
            // style the first one scanned stays.
            if (s_OSFonts->find(key) == s_OSFonts->end())
                (*s_OSFonts)[key] = OSFontFile{path, static_cast<int32_t>(i)};
        }
        FT_Done_Face(face);
    }
}

// The installed face of (family, style), opened into faces; null when there is none.
FT_Face FindOSFace(const FontRef& key, FaceMap& faces)
{
    if (s_Library == nullptr || s_OSFonts == nullptr)
        return nullptr;
    // The table answers first. Only an unknown key reaches the platform lookup, and each path
    // through the block below leaves an entry for that key, found or missed, so the lookup runs
    // once per key.
    auto entry = s_OSFonts->find(key);
    if (entry == s_OSFonts->end())
    {
        const ct::FontMatch match =
            ct::CopyFontForFamily(key.family.c_str(), (key.style & kStyleBold) != 0, (key.style & kStyleItalic) != 0);
        if (match.path.empty())
            (*s_OSFonts)[key] = OSFontFile();
        else
        {
            const core::string path(match.path.c_str());
            // Several families or styles can lead to the same file, so a file already scanned is
            // not opened face by face again.
            if (s_ScannedFiles->find(path) == s_ScannedFiles->end())
            {
                ScanFontFile(path);
                s_ScannedFiles->insert(path);
            }
            const core::string answered(match.familyName.c_str());
            // The platform answered with the family asked for. If the scan still entered no face
            // under the exact style, that style is recorded as a miss, and callers can retry with
            // style 0.
            if (answered == key.family)
            {
                if (s_OSFonts->find(key) == s_OSFonts->end())
                    (*s_OSFonts)[key] = OSFontFile();
            }
            else
            {
                // The platform substituted another family. The requested key becomes an alias of
                // the substitute's entry: if "Foo" is answered with "Arial", "Foo" gets Arial's
                // path and face index. If the scan did not enter the substitute either, both keys
                // are recorded as misses.
                const FontRef key2{answered, (match.bold ? kStyleBold : 0) | (match.italic ? kStyleItalic : 0)};
                auto found = s_OSFonts->find(key2);
                if (found != s_OSFonts->end())
                    (*s_OSFonts)[key] = found->second;
                else
                {
                    (*s_OSFonts)[key2] = OSFontFile();
                    (*s_OSFonts)[key] = OSFontFile();
                }
            }
        }
        // The iterator still holds end() from the first search, so it is looked up again before it
        // is dereferenced.
        entry = s_OSFonts->find(key);
    }
    if (entry->second.path.empty())
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(s_Library, entry->second.path.c_str(), entry->second.faceIndex, &face) != 0)
        return nullptr;
    // The opened face now belongs to the caller's map and is closed by CloseFaces. The key must
    // not be in the map yet, or the face stored there would be lost unclosed; FindFace searches
    // the map before it comes here.
    faces[key] = face;
    return face;
}

// The last character looked up and its glyph index in that face: the face search tests the
// character and rasterising then needs its index, one lookup for both.
FT_Face s_IndexFace = nullptr;
uint32_t s_IndexCharacter = 0;
FT_UInt s_GlyphIndex = 0;

FT_UInt GlyphIndex(FT_Face face, uint32_t character)
{
    // Both the face and the character must match. The cached face is compared by address alone,
    // which is why closing faces has to clear it: a later face could be allocated at the same
    // address.
    if (face != s_IndexFace || character != s_IndexCharacter)
    {
        s_GlyphIndex = FT_Get_Char_Index(face, character);
        s_IndexFace = face;
        s_IndexCharacter = character;
    }
    return s_GlyphIndex;
}

bool FaceHasCharacter(FT_Face face, uint32_t character)
{
    // Index 0 is the font's missing-glyph entry, so it counts as not having the character.
    return face != nullptr && GlyphIndex(face, character) != 0;
}
}  // namespace

FT_LibraryRec_* GetFreeTypeLibrary()
{
    return s_Library;
}

void InitFontSystem()
{
    // The tables and the library are guarded separately. After a failed FT_New_Library a second
    // call keeps the tables and tries the library again, because s_LibraryCreated is set only on
    // success.
    if (s_OSFonts == nullptr)
    {
        s_OSFonts = new std::map<FontRef, OSFontFile>();
        s_ScannedFiles = new std::set<core::string>();
    }
    if (s_LibraryCreated)
        return;
    s_Memory.user = nullptr;
    s_Memory.alloc = FontAlloc;
    s_Memory.free = FontFree;
    s_Memory.realloc = FontRealloc;
    if (FT_New_Library(&s_Memory, &s_Library) != 0)
    {
        s_Library = nullptr;
        ErrorString("Could not initialize FreeType");
        return;
    }
    // FT_New_Library gives a library without any font drivers or renderers; without this call no
    // font file could be opened.
    FT_Add_Default_Modules(s_Library);
    s_LibraryCreated = true;
}

void CleanupFontSystem()
{
    // The bitmap's buffer came from the library's allocator, so it has to be released while the
    // library still exists.
    if (s_ConvertBitmapInitialised)
    {
        FT_Bitmap_Done(s_Library, &s_ConvertBitmap);
        s_ConvertBitmapInitialised = false;
    }
    s_SizedFace = nullptr;
    s_IndexFace = nullptr;
    if (s_LibraryCreated)
    {
        // This also destroys the faces still open in any font. It pairs with FT_New_Library;
        // FT_Done_FreeType would try to free the memory record as well, which is a static here.
        FT_Done_Library(s_Library);
        s_Library = nullptr;
        s_LibraryCreated = false;
    }
    delete s_OSFonts;
    delete s_ScannedFiles;
    delete s_FallbackNames;
    s_OSFonts = nullptr;
    s_ScannedFiles = nullptr;
    s_FallbackNames = nullptr;
}

const std::vector<core::string>& GetOSFallbackFontNames()
{
    // Built on first use and kept until CleanupFontSystem, so the returned reference must not be
    // held beyond that. The order is the search order: the fixed names, then the platform's CJK
    // names, then "LastResort".
    if (s_FallbackNames == nullptr)
    {
        s_FallbackNames = new std::vector<core::string>();
        for (const char* name : {"Arial", "Arial Unicode MS", "Helvetica Neue", "Microsoft Sans Serif", "Microsoft YaHei",
                                 "Gulim", "Malgun Gothic", "MS Gothic", "Nirmala UI"})
            s_FallbackNames->emplace_back(name);
        const CJKFontFallbacks platform = GetCJKFontFallbacks();
        for (const char* name : platform.names)
            s_FallbackNames->emplace_back(name);
        s_FallbackNames->emplace_back("LastResort");
    }
    return *s_FallbackNames;
}

void FontImpl::CloseFaces()
{
    s_SizedFace = nullptr;
    s_IndexFace = nullptr;
    // Once CleanupFontSystem has run, the library has already destroyed the faces, so the entries
    // are only dropped and not closed a second time.
    for (auto& entry : m_Faces)
        if (entry.second != nullptr && s_Library != nullptr)
            FT_Done_Face(entry.second);
    m_Faces.clear();
}

void FontImpl::LoadFontFromMemory()
{
    // The face reads m_FontData in place, so the bytes must stay unchanged until CloseFaces. A
    // font that already has faces is not opened again.
    if (!m_FontData.empty() && m_Faces.empty() && s_Library != nullptr)
    {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(s_Library, m_FontData.data(), static_cast<FT_Long>(m_FontData.size()), 0, &face) != 0)
            ErrorString("Failed to load font from memory");
        else
        {
            const core::string family(face->family_name != nullptr ? face->family_name : "Unreadeable font name.");
            // The embedded family goes to the front so that name searches try the font's own face
            // first; the test keeps repeated loads from adding it twice.
            if (m_FontNames.empty() || m_FontNames.front() != family)
                m_FontNames.insert(m_FontNames.begin(), family);
            const int32_t style = StyleOfFace(face);
            m_Faces[FontRef{family, style}] = face;
            // A bold or italic file is also entered under style 0, because the metrics below and
            // the style fallback in FindFaceForCharacter ask for the plain face. It is opened a
            // second time since CloseFaces closes each entry, and one shared face would be closed
            // twice.
            if (style != 0)
            {
                FT_Face plain = nullptr;
                if (FT_New_Memory_Face(s_Library, m_FontData.data(), static_cast<FT_Long>(m_FontData.size()), 0, &plain) == 0)
                    m_Faces[FontRef{family, 0}] = plain;
            }
        }
    }
    // An ascent of 0 means the metrics are not known yet; a stored or already computed ascent is
    // kept.
    if (m_Ascent != 0.0f)
        return;
    Font& owner = GetOwner();
    // Takes ascent and line spacing from the first name that yields a face, and returns whether it
    // did. Design units are scaled to pixels: an ascender of 1536 and a height of 2560 in a
    // 2048-unit em at 16 pixels give 12 and 20.
    auto metricsFrom = [&](const std::vector<core::string>& names) {
        for (const core::string& name : names)
        {
            FT_Face face = FindFace(FontRef{name, 0});
            if (face == nullptr)
                continue;
            s_SizedFace = nullptr;
            FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(std::max(owner.m_FontSize, 0)), 0);
            // A face without scalable outlines can have an em of 0, which must not become the
            // divisor below. It ends the search of this list.
            if (face->units_per_EM == 0)
                return false;
            const float ppem = face->size->metrics.y_ppem;
            m_Ascent = face->ascender * ppem / face->units_per_EM;
            owner.m_LineSpacing = face->height * ppem / face->units_per_EM;
            return true;
        }
        return false;
    };
    if (metricsFrom(m_FontNames) || metricsFrom(GetOSFallbackFontNames()))
        return;
    // With no usable face the built-in font's metrics are borrowed; the built-in font itself has
    // nothing to borrow from.
    Font* builtin = GetBuiltinFont();
    if (builtin != nullptr && builtin != &owner)
    {
        m_Ascent = builtin->GetImpl().m_Ascent;
        owner.m_LineSpacing = builtin->m_LineSpacing;
    }
}

FT_FaceRec_* FontImpl::FindFace(const FontRef& key)
{
    return FindFace(FontRefView{key.family, key.style});
}

// Searches this font's faces, then those of its fallback fonts, then the installed fonts. Only
// faces a fallback has already opened are considered, and those stay owned by that fallback. An
// installed face is stored in this font's own map, so the next search finds it at the first step.
FT_FaceRec_* FontImpl::FindFace(const FontRefView& key)
{
    auto own = m_Faces.find(key);
    if (own != m_Faces.end())
        return own->second;
    for (const PPtr<Font>& fallback : m_FallbackFonts)
    {
        Font* font = fallback.Get();
        if (font == nullptr || font == &m_Owner)
            continue;
        auto found = font->GetImpl().m_Faces.find(key);
        if (found != font->GetImpl().m_Faces.end())
            return found->second;
    }
    return FindOSFace(FontRef{key.family, key.style}, m_Faces);
}

FT_FaceRec_* FontImpl::FindFaceForCharacter(const std::vector<core::string>& names,
                                            const std::vector<PPtr<Font>>& fallbacks, int32_t style,
                                            uint32_t character)
{
    // The fallbacks searched are the ones given; the own faces and the OS go through FindFace.
    std::vector<PPtr<Font>> saved;
    // Compared by address: a caller that passes m_FallbackFonts itself needs no copy. Otherwise
    // the given list stands in for the member while FindFace runs, so nothing may return before
    // the swap at the end puts it back.
    const bool swap = &fallbacks != &m_FallbackFonts;
    if (swap)
    {
        saved.swap(m_FallbackFonts);
        m_FallbackFonts = fallbacks;
    }
    // Tries the name in the requested style, then plain. A plain face is good enough because
    // GetCharacterBitmap widens or slants it to imitate the missing style.
    auto attempt = [&](const core::string& name, int32_t s) -> FT_Face {
        FT_Face face = FindFace(FontRefView{name, s});
        if (FaceHasCharacter(face, character))
            return face;
        if (s != 0)
        {
            face = FindFace(FontRefView{name, 0});
            if (FaceHasCharacter(face, character))
                return face;
        }
        return nullptr;
    };
    FT_Face result = nullptr;
    for (const core::string& name : names)
    {
        result = attempt(name, style);
        if (result != nullptr)
            break;
        // A name may carry its style as words. "Arial Bold" with style 0 is tried as written, then
        // as "Arial" in bold, then as plain "Arial". The erased lengths, 5 and 7, include the
        // leading space.
        core::string shortened = name;
        int32_t added = style;
        bool changed = false;
        size_t at = shortened.find(" Bold");
        if (at != core::string::npos)
        {
            shortened.erase(at, 5);
            added |= kStyleBold;
            changed = true;
        }
        at = shortened.find(" Italic");
        if (at != core::string::npos)
        {
            shortened.erase(at, 7);
            added |= kStyleItalic;
            changed = true;
        }
        if (changed)
        {
            result = attempt(shortened, added);
            if (result != nullptr)
                break;
        }
    }
    // Only when no listed name has the character are the system-wide fallback names tried, in the
    // requested style and then plain.
    if (result == nullptr)
        for (const core::string& name : GetOSFallbackFontNames())
        {
            result = attempt(name, style);
            if (result != nullptr)
                break;
        }
    if (swap)
        m_FallbackFonts.swap(saved);
    return result;
}

bool FontImpl::GetCharacterBitmap(uint32_t character, int32_t size, float scale, int32_t style, GlyphBitmap& out)
{
    out = GlyphBitmap();
    if (s_Library == nullptr)
        return false;
    if (size == 0)
        size = m_Owner.m_FontSize;
    // The search tests the character through GlyphIndex, so the index needed further down is
    // normally already cached.
    FT_Face face = FindFaceForCharacter(m_FontNames, m_FallbackFonts, style, character);
    if (face == nullptr)
    {
        Font* builtin = GetBuiltinFont();
        if (builtin != nullptr && builtin != &m_Owner)
        {
            FontImpl& impl = builtin->GetImpl();
            face = impl.FindFaceForCharacter(impl.m_FontNames, impl.m_FallbackFonts, style, character);
        }
        if (face == nullptr)
            return false;
    }
    const int32_t faceStyle = StyleOfFace(face);
    FT_Matrix matrix;
    // The matrix is in 16.16 fixed point: 0x10000 is 1, 0x14000 widens by 1.25 to imitate bold,
    // and an xy of 0x4000 slants by 0.25 to imitate italic. A style the face already has is not
    // applied twice.
    matrix.xx = ((style & kStyleBold) && !(faceStyle & kStyleBold)) ? 0x14000 : 0x10000;
    matrix.xy = ((style & kStyleItalic) && !(faceStyle & kStyleItalic)) ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    // The transform stays with the face, so it is set for every glyph, even when it is the
    // identity; otherwise a slant from an earlier request would carry over.
    FT_Set_Transform(face, &matrix, nullptr);
    // FreeType takes 26.6 fixed point, and at 72 dpi a point is a pixel: size 16 at scale 2 gives
    // 2048, or 32 pixels.
    const FT_F26Dot6 height = static_cast<FT_F26Dot6>(size * scale * 64.0f);
    if (face != s_SizedFace || height != s_SizedHeight)
    {
        // Cleared before the request so that a failed one leaves no face marked as sized.
        s_SizedFace = nullptr;
        if (FT_Set_Char_Size(face, 0, height, 72, 72) != 0)
            return false;
        s_SizedFace = face;
        s_SizedHeight = height;
    }
    const FT_UInt glyph = GlyphIndex(face, character);
    if (glyph == 0)
        return false;
    FT_Int32 flags;
    switch (m_FontRenderingMode)
    {
        case 0: flags = FT_LOAD_NO_HINTING; break;
        case 1: flags = FT_LOAD_DEFAULT; break;
        case 2: flags = FT_LOAD_TARGET_MONO; break;
        case 3: flags = FT_LOAD_NO_HINTING; break;
        default:
            ErrorString("Unknown font rendering mode.");
            flags = FT_LOAD_NO_HINTING;
            break;
    }
    if (FT_Load_Glyph(face, glyph, flags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // The render mode comes from the load flags, so mode 2 yields a 1-bit bitmap and the others
    // 8-bit grey. A glyph that is already an embedded bitmap is not rendered.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, static_cast<FT_Render_Mode>(FT_LOAD_TARGET_MODE(flags))) != 0)
        return false;
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_ConvertBitmapInitialised)
        {
            FT_Bitmap_Init(&s_ConvertBitmap);
            s_ConvertBitmapInitialised = true;
        }
        // Converts to one byte per pixel with rows padded to 4 bytes: a width of 10 gives a pitch
        // of 12.
        if (FT_Bitmap_Convert(s_Library, bitmap, &s_ConvertBitmap, 4) != 0)
            return false;
        // The converted values run from 0 to num_grays - 1 and are stretched to 0..255. A 1-bit
        // source has 2 levels and a factor of 255; 16 levels give a factor of 17.
        if (s_ConvertBitmap.num_grays != 256 && s_ConvertBitmap.num_grays > 1)
        {
            // Only the pixels of each row: the bytes that pad a row to its pitch are not written by
            // the conversion and keep what the reused bitmap held (already scaled coverage).
            const float factor = (1.0f / static_cast<float>(s_ConvertBitmap.num_grays - 1)) * 255.0f;
            const size_t pitch = size_t(std::abs(s_ConvertBitmap.pitch));
            for (size_t y = 0; y < size_t(s_ConvertBitmap.rows); ++y)
            {
                uint8_t* row = s_ConvertBitmap.buffer + y * pitch;
                for (size_t x = 0; x < size_t(s_ConvertBitmap.width) && x < pitch; ++x)
                    row[x] = static_cast<uint8_t>(factor * std::min<float>(row[x], float(s_ConvertBitmap.num_grays - 1)));
            }
        }
        bitmap = &s_ConvertBitmap;
    }
    out.width = static_cast<int32_t>(bitmap->width);
    out.rows = static_cast<int32_t>(bitmap->rows);
    out.pitch = bitmap->pitch;
    // Bitmap pixels are divided by the scale to return to unscaled units, and the negative height
    // runs downwards from the top edge. Left 2, top 12 and 14 rows at scale 2 give x 1, y 6 and
    // height -7.
    out.vert = Rectf{slot->bitmap_left / scale, slot->bitmap_top / scale, out.width / scale, -out.rows / scale};
    // The advance is in 1/64 pixel and is rounded to a whole unit: 672 at scale 1 is 10.5 and
    // becomes 11. These metrics are not affected by the transform set above.
    out.advance = std::floor(slot->metrics.horiAdvance / 64.0f / scale + 0.5f);
    // A space has no pixels, so the result is false although its advance is filled in. Otherwise
    // the pointer leads into FreeType's glyph slot or the shared conversion bitmap, and the caller
    // must use the pixels before the next glyph is rasterised.
    if (out.width * out.rows != 0)
        out.pixels = bitmap->buffer;
    return out.pixels != nullptr;
}
}  // namespace TextRendering
