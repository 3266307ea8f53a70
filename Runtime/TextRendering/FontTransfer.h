/*
 * Reads and writes a font through one templated function per type, so the sequence of calls and
 * their field names define the stored layout in both directions. Steps that apply to one direction
 * test IsReading, and older layouts are recognised by their stored version and converted while
 * reading. Values whose stored form differs from the one in memory pass through small helper
 * structs or locals: kerning travels as nested pairs, the font size as a float. Some conversions
 * use fields read earlier, so the order of the steps matters as well as the order of the data.
 */
#pragma once
// The stored form of TextRendering::Font and CharacterInfo (included by Font.cpp, which
// instantiates the transfers, and by tests that write older layouts).
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture.h"

namespace TextRendering
{
// One kerning entry as stored: "pair" {"first": "pair" {"first", "second"}, "second"}.
struct StoredKerningKey
{
    uint16_t first = 0, second = 0;
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
struct StoredKerning
{
    StoredKerningKey key;
    float value = 0.0f;
    static constexpr bool kMightContainPPtr = false;
    // Two 16-bit characters and a 4-byte float.
    static constexpr uint32_t kMinimumStreamedSize = 8;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(key, "first");
        transfer.Transfer(value, "second");
    }
};
// The kerning table as a "map".
struct StoredKerningMap
{
    dynamic_array<StoredKerning> entries = dynamic_array<StoredKerning>(MemLabel::Font);
};

// A float size read into an integer (truncated; values outside the int range give 0).
inline int32_t TruncateStoredSize(float value)
{
    // The test is written as a negated range so that NaN, which fails every comparison, also gives
    // 0. Inside the range the fraction is dropped: 12.9 becomes 12 and -12.9 becomes -12.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return static_cast<int32_t>(value);
}

template <class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(advance, "advance");
    transfer.Transfer(flipped, "flipped");
    // Pads after the single-byte flag, so that whatever follows starts aligned.
    transfer.Align();
    // Version 1 kept the advance in a field of its own that newer data derives from the quad.
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
        advance = vert.width;
}

// Older stored forms: a grid font's per-character kerning.
struct StoredGridKerning
{
    int32_t first = 0;
    float second = 0.0f;
    static constexpr bool kMightContainPPtr = false;
    // A 4-byte character code and a 4-byte float.
    static constexpr uint32_t kMinimumStreamedSize = 8;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

template <class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    FontImpl& impl = *m_Impl;
    // Raise this when the layout changes. The branches below that test for versions up to 1, 3 and
    // 4 depend on the older numbers keeping their meaning.
    transfer.SetVersion(5);
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.TransferWithTypeString(m_DefaultMaterial, "m_DefaultMaterial", "PPtr<Material>");
    // Version 1 data holds a line spacing one smaller than is used now: 15 becomes 16. This must
    // happen before the descent is derived from the spacing further down.
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
        m_LineSpacing += 1.0f;
    // The size is a whole number in memory but a float in the data, so it goes through a local and
    // is cut back to an integer only when reading.
    float fontSize = static_cast<float>(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kHideInEditorMask);
    if (transfer.IsReading())
        m_FontSize = TruncateStoredSize(fontSize);
    transfer.Transfer(m_Texture, "m_Texture", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(impl.m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(impl.m_Tracking, "m_Tracking");
    transfer.Transfer(impl.m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(impl.m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(impl.m_ConvertCase, "m_ConvertCase");
    if (transfer.IsReading())
    {
        // A grown element starts as an unset index of the font's size and plain style.
        dynamic_array<CharacterInfo> rects(GetMemoryLabel());
        // The table is read even for a dynamic font, to stay in step with the data, and is then
        // dropped. The local uses the font's own memory label because its storage may be swapped
        // into m_CharacterRects.
        transfer.Transfer(rects, "m_CharacterRects");
        if (!impl.IsDynamic())
            impl.m_CharacterRects.swap(rects);
        else
            impl.m_CharacterRects.clear();
    }
    else
    {
        // A dynamic font writes an empty table in place of its current characters, matching the
        // reading branch, which clears them.
        dynamic_array<CharacterInfo> none(MemLabel::TempAlloc);
        transfer.Transfer(impl.IsDynamic() ? none : impl.m_CharacterRects, "m_CharacterRects");
    }
    StoredKerningMap kerning;
    if (!transfer.IsReading())
        for (const KerningPair& pair : impl.m_KerningValues)
            kerning.entries.push_back(StoredKerning{{pair.first, pair.second}, pair.value});
    transfer.TransferWithTypeString(kerning.entries, "m_KerningValues", "map", kHideInEditorMask);
    if (transfer.IsReading())
    {
        impl.m_KerningValues.clear();
        impl.m_KerningValues.reserve(kerning.entries.size());
        for (const StoredKerning& entry : kerning.entries)
            impl.m_KerningValues.push_back(KerningPair{entry.key.first, entry.key.second, entry.value});
        auto less = [](const KerningPair& a, const KerningPair& b) {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        };
        // Sorted by first, then second character, which brings equal pairs next to each other as
        // std::unique needs. The sort has to be stable so that the earlier of two equal pairs
        // stays in front: (65, 86) stored with -1 and then -2 keeps -1.
        std::stable_sort(impl.m_KerningValues.begin(), impl.m_KerningValues.end(), less);
        // A map keeps one value per pair: the first stored.
        impl.m_KerningValues.erase(std::unique(impl.m_KerningValues.begin(), impl.m_KerningValues.end(),
                                               [](const KerningPair& a, const KerningPair& b) {
                                                   return a.first == b.first && a.second == b.second;
                                               }),
                                   impl.m_KerningValues.end());
    }
    transfer.Transfer(impl.m_PixelScale, "m_PixelScale", kHideInEditorMask);
    transfer.Align();
    // Faces read the font bytes in place: they go before the bytes are replaced.
    if (transfer.IsReading())
        impl.CloseFaces();
    // CloseFaces has just emptied m_Faces, which is also what LoadFontFromMemory requires before
    // it opens faces from the new bytes.
    transfer.Transfer(impl.m_FontData, "m_FontData", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(impl.m_Ascent, "m_Ascent", kHideInEditorMask);
    // Data up to version 4 has no descent field, so nothing is read here and the value is derived:
    // an ascent of 14.5 and a spacing of 18 give -3.5.
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(4))
        impl.m_Descent = impl.m_Ascent - m_LineSpacing;
    else
        transfer.Transfer(impl.m_Descent, "m_Descent", kHideInEditorMask);
    transfer.Transfer(impl.m_DefaultStyle, "m_DefaultStyle", kHideInEditorMask);
    transfer.Transfer(impl.m_FontNames, "m_FontNames", kHideInEditorMask);
    transfer.Transfer(impl.m_FallbackFonts, "m_FallbackFonts", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(impl.m_FontRenderingMode, "m_FontRenderingMode");
    // This block exists only in data up to version 3 and is never written.
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(3))
    {
        bool gridFont = false;
        transfer.Transfer(gridFont, "m_GridFont");
        if (gridFont)
        {
            // All three fields are read before the counts are checked, so that a rejected grid
            // still leaves the reader at the right place.
            int32_t countX = 0, countY = 0;
            dynamic_array<StoredGridKerning> perCharacter(MemLabel::TempAlloc);
            transfer.Transfer(countX, "m_FontCountX");
            transfer.Transfer(countY, "m_FontCountY");
            transfer.Transfer(perCharacter, "m_PerCharacterKerning");
            // The grid's cells become characters; a grid larger than 256 x 256 cells is no font.
            if (countX > 0 && countY > 0 && countX <= 256 && countY <= 256)
            {
                impl.m_PixelScale = -static_cast<float>(countX);
                // The limits above cap this at 65536 and keep both divisors below from being 0.
                // The cells replace the character table read earlier.
                const int32_t cells = countX * countY;
                impl.m_CharacterRects.clear();
                impl.m_CharacterRects.reserve(static_cast<size_t>(cells));
                for (int32_t i = 0; i < cells; ++i)
                {
                    // Cells are numbered row by row from the top, while v grows upwards. With 16
                    // columns and 8 rows, cell 17 is row 1, column 1, and its uv is x 0.0625, y
                    // 0.75, width 0.0625, height 0.125.
                    const int32_t r = i / countX, c = i % countX;
                    CharacterInfo entry;
                    entry.index = static_cast<uint32_t>(i);
                    entry.uv = Rectf{static_cast<float>(c) / countX, 1.0f - static_cast<float>(r + 1) / countY,
                                     1.0f / countX, 1.0f / countY};
                    // Each cell is a unit quad whose negative height runs downwards, the same
                    // convention GetCharacterBitmap uses.
                    entry.vert = Rectf{0.0f, 0.0f, 1.0f, -1.0f};
                    entry.advance = 1.0f;
                    // The entries are keyed by character code, and the start offset read above
                    // turns a code into a cell: with an offset of 32, code 65 sets the advance of
                    // cell 33. Cells without an entry keep 1, and the last of several entries for
                    // one cell wins.
                    for (const StoredGridKerning& k : perCharacter)
                        if (k.first - impl.m_AsciiStartOffset == i)
                            entry.advance = k.second;
                    impl.m_CharacterRects.push_back(entry);
                }
            }
        }
    }
    transfer.Transfer(impl.m_UseLegacyBoundsCalculation, "m_UseLegacyBoundsCalculation", kHideInEditorMask);
}
}  // namespace TextRendering
