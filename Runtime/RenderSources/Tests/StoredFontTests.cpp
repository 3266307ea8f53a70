/*
 * Checks that a font survives being stored: a font with set values is written to bytes, read back
 * through the plain, byte-swapped and layout-checked readers, and compared field by field. Earlier
 * stored forms are imitated by small structs with their own Transfer functions, whose data is read
 * into a current font to test the upgrade steps. Cut streams and oversized counts must make
 * reading fail. The last tests build fonts from text statements instead, one of them together with
 * a glyph texture in a SerializedFileWriter. Fonts from MakeEmpty are kept in m_Fonts, which comes
 * from the base fixture.
 */
#include <string>
#include <vector>

#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/RenderSources/FontSource.h"
#include "Runtime/TextRendering/FontTransfer.h"
#include "Runtime/TextRendering/Tests/TextTestFixture.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

using namespace TextRendering;

namespace
{
class StoredFontTest : public TextTest
{
protected:
    Font* MakeEmpty()
    {
        // Reset gives a newly produced font its default values before a reader or test fills it.
        // The pointer is kept in m_Fonts, so a test that deletes a font itself must take it out of
        // the list first.
        Font* font = Object::Produce<Font>(MemLabel::Font);
        font->Reset();
        m_Fonts.push_back(font);
        return font;
    }
    // A static font with every stored field set.
    Font* MakeStatic()
    {
        Font* font = MakeEmpty();
        font->SetName("Fixture");
        font->m_LineSpacing = 13.5f;
        font->m_FontSize = 12;
        font->m_DefaultMaterial = PPtr<Object>::FromInstanceID(77);
        FontImpl& impl = font->GetImpl();
        impl.m_AsciiStartOffset = 3;
        impl.m_Tracking = 1.25f;
        impl.m_CharacterSpacing = 2;
        impl.m_CharacterPadding = 0;
        // 1 keeps the font static, so its character rects are stored; the dynamic font test
        // changes this one field to -2 and the rects are left out.
        impl.m_ConvertCase = 1;
        // Three glyphs for codes 65, 66 and 67 with advances 8, 9 and 10; only the middle one is
        // flipped, so records that were shifted or exchanged would not compare equal.
        for (uint32_t i = 0; i < 3; ++i)
        {
            CharacterInfo glyph;
            glyph.index = 65 + i;
            glyph.uv = Rectf{0.1f * i, 0.5f, 0.1f, -0.2f};
            glyph.vert = Rectf{1.0f, 9.0f, 7.0f, -10.0f};
            glyph.advance = 8.0f + i;
            glyph.flipped = i == 1;
            impl.m_CharacterRects.push_back(glyph);
        }
        impl.m_KerningValues = {{65, 66, -1.5f}, {66, 65, 0.5f}};
        impl.m_PixelScale = 0.25f;
        impl.m_FontData.assign(5, uint8_t(7));
        impl.m_Ascent = 10.0f;
        impl.m_Descent = -3.0f;
        impl.m_DefaultStyle = 1;
        impl.m_FontNames = {core::string("One"), core::string("Two")};
        impl.m_FallbackFonts = {PPtr<Font>::FromInstanceID(91)};
        impl.m_FontRenderingMode = 3;
        impl.m_UseLegacyBoundsCalculation = true;
        return font;
    }
    static void ExpectSame(const Font& a, const Font& b)
    {
        EXPECT_STREQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.m_LineSpacing, b.m_LineSpacing);
        EXPECT_EQ(a.m_FontSize, b.m_FontSize);
        EXPECT_EQ(a.m_DefaultMaterial.GetInstanceID(), b.m_DefaultMaterial.GetInstanceID());
        const FontImpl &x = a.GetImpl(), &y = b.GetImpl();
        EXPECT_EQ(x.m_AsciiStartOffset, y.m_AsciiStartOffset);
        EXPECT_EQ(x.m_Tracking, y.m_Tracking);
        EXPECT_EQ(x.m_CharacterSpacing, y.m_CharacterSpacing);
        EXPECT_EQ(x.m_CharacterPadding, y.m_CharacterPadding);
        EXPECT_EQ(x.m_ConvertCase, y.m_ConvertCase);
        // ASSERT_EQ ends this function on unequal sizes, before the loop indexes past the shorter
        // list. It does not end the calling test, which goes on after ExpectSame.
        ASSERT_EQ(x.m_CharacterRects.size(), y.m_CharacterRects.size());
        for (size_t i = 0; i < x.m_CharacterRects.size(); ++i)
        {
            EXPECT_EQ(x.m_CharacterRects[i].index, y.m_CharacterRects[i].index);
            EXPECT_TRUE(x.m_CharacterRects[i].uv == y.m_CharacterRects[i].uv);
            EXPECT_TRUE(x.m_CharacterRects[i].vert == y.m_CharacterRects[i].vert);
            EXPECT_EQ(x.m_CharacterRects[i].advance, y.m_CharacterRects[i].advance);
            EXPECT_EQ(x.m_CharacterRects[i].flipped, y.m_CharacterRects[i].flipped);
        }
        ASSERT_EQ(x.m_KerningValues.size(), y.m_KerningValues.size());
        for (size_t i = 0; i < x.m_KerningValues.size(); ++i)
        {
            EXPECT_EQ(x.m_KerningValues[i].first, y.m_KerningValues[i].first);
            EXPECT_EQ(x.m_KerningValues[i].second, y.m_KerningValues[i].second);
            EXPECT_EQ(x.m_KerningValues[i].value, y.m_KerningValues[i].value);
        }
        EXPECT_EQ(x.m_PixelScale, y.m_PixelScale);
        EXPECT_TRUE(std::equal(x.m_FontData.begin(), x.m_FontData.end(), y.m_FontData.begin(), y.m_FontData.end()));
        EXPECT_EQ(x.m_Ascent, y.m_Ascent);
        EXPECT_EQ(x.m_Descent, y.m_Descent);
        EXPECT_EQ(x.m_DefaultStyle, y.m_DefaultStyle);
        EXPECT_EQ(x.m_FontNames, y.m_FontNames);
        ASSERT_EQ(x.m_FallbackFonts.size(), y.m_FallbackFonts.size());
        EXPECT_EQ(x.m_FallbackFonts[0].GetInstanceID(), y.m_FallbackFonts[0].GetInstanceID());
        EXPECT_EQ(x.m_FontRenderingMode, y.m_FontRenderingMode);
        EXPECT_EQ(x.m_UseLegacyBoundsCalculation, y.m_UseLegacyBoundsCalculation);
    }
};

// Font version 4 with version-1 character records: "width" where "advance" is now, no descent.
struct CharacterInfoV1
{
    uint32_t index = 0;
    Rectf uv, vert;
    float width = 0.0f;
    bool flipped = false;
    // Reports the current type's name, so that the reader matches this record to CharacterInfo and
    // sees only an older version of it.
    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        // The fields take 4 + 16 + 16 + 4 + 1 = 41 bytes; Align pads the record to 44 so the next
        // one starts on a multiple of 4.
        transfer.Align();
    }
};

template <int kVersion>
struct FontOld
{
    core::string name{"Old"};
    float lineSpacing = 14.0f;
    // Stored as a float with a fraction, while the font keeps a whole number: 16.7 has to arrive
    // as 16.
    float fontSize = 16.7f;
    int32_t convertCase = 0;
    dynamic_array<CharacterInfoV1> rects = dynamic_array<CharacterInfoV1>(MemLabel::Test);
    float ascent = 11.0f;
    bool grid = false;
    int32_t countX = 16, countY = 8;
    dynamic_array<StoredGridKerning> perCharacter = dynamic_array<StoredGridKerning>(MemLabel::Test);
    static const char* GetTypeString() { return "Font"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(kVersion);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(convertCase, "m_ConvertCase");
        transfer.Transfer(rects, "m_CharacterRects");
        transfer.Transfer(ascent, "m_Ascent");
        // Versions 1 to 3 carry the grid flag, and the cell counts and kerning follow only when it
        // is set; a version 4 stream ends after the ascent.
        if (kVersion <= 3)
        {
            transfer.Transfer(grid, "m_GridFont");
            if (grid)
            {
                transfer.Transfer(countX, "m_FontCountX");
                transfer.Transfer(countY, "m_FontCountY");
                transfer.Transfer(perCharacter, "m_PerCharacterKerning");
            }
        }
    }
};
}  // namespace

TEST_F(StoredFontTest, AFontRoundTripsThroughTheStreamSwappedAndCheckedReaders)
{
    Font* source = MakeStatic();
    for (TransferOptions options : {kNoTransferOptions, kSwapEndianess})
    {
        Font* copy = MakeEmpty();
        ASSERT_TRUE(ReadObjectBytes(*copy, WriteObjectBytes(*source, options), options));
        ExpectSame(*source, *copy);
    }
    // The checked reader against the font's own layout.
    TypeTree tree;
    // This path reads by the layout description: the tree is generated from the same font, the
    // reader is set up on its root, and the cache it hands back must be opened on the bytes before
    // reading starts. EndReading comes before the failure check.
    GenerateTypeTree(*source, tree, kNoTransferOptions);
    const TransferBytes bytes = WriteObjectBytes(*source);
    Font* copy = MakeEmpty();
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), kNoTransferOptions, MemLabel::Font);
    cache.InitRead(cacher, 0, bytes.size());
    ReadObjectChecked(*copy, reader);
    reader.EndReading();
    EXPECT_FALSE(reader.HasFailed());
    ExpectSame(*source, *copy);
}

TEST_F(StoredFontTest, TheRemapperVisitsTheMaterialTheTextureAndTheFallbackFonts)
{
    struct Add1000 : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        int32_t GenerateInstanceID(int32_t id, TransferMetaFlags) override
        {
            seen.push_back(id);
            return id + 1000;
        }
    } functor;
    Font* font = MakeStatic();
    font->m_Texture = PPtr<Texture>::FromInstanceID(55);
    RemapPPtrTransfer remap(kNoTransferOptions, true);
    remap.SetGenerateIDFunctor(&functor);
    font->VirtualTransfer(remap);
    // The list is not sorted, so the order is part of the check: default material, texture, then
    // fallback fonts.
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{77, 55, 91}));
    EXPECT_EQ(font->m_DefaultMaterial.GetInstanceID(), 1077);
    EXPECT_EQ(font->GetImpl().m_FallbackFonts[0].GetInstanceID(), 1091);
    EXPECT_EQ(font->GetImpl().m_CharacterRects.size(), 3u);
}

TEST_F(StoredFontTest, TheLayoutNamesItsFieldsAndTypes)
{
    Font* font = MakeStatic();
    TypeTree tree;
    GenerateTypeTree(*font, tree, kNoTransferOptions);
    struct Field
    {
        const char* path;
        const char* type;
    };
    // These are the type names written into the layout, which can differ from the C++ members: the
    // material member takes a PPtr of Object but is stored as one of Material, and the size is
    // stored as a float.
    for (const Field& f : {Field{"m_FontSize", "float"}, Field{"m_DefaultMaterial", "PPtr<Material>"},
                           Field{"m_Texture", "PPtr<Texture>"}, Field{"m_KerningValues", "map"},
                           Field{"m_CharacterRects", "vector"}, Field{"m_FontData", "vector"},
                           Field{"m_FontNames", "vector"}, Field{"m_FallbackFonts", "vector"},
                           Field{"m_DefaultStyle", "unsigned int"}, Field{"m_UseLegacyBoundsCalculation", "bool"}})
    {
        const TypeTreeIterator node = tree.Root().FindChild(f.path);
        ASSERT_TRUE(bool(node)) << f.path;
        EXPECT_STREQ(node.Type(), f.type) << f.path;
    }
}

TEST_F(StoredFontTest, ADynamicFontStoresNoCharacterRectsButKeepsItsDataNamesAndMetrics)
{
    Font* source = MakeStatic();
    // The source still has its three rects; -2 makes the font dynamic, and they are then missing
    // from the copy.
    source->GetImpl().m_ConvertCase = -2;
    Font* copy = MakeEmpty();
    ASSERT_TRUE(ReadObjectBytes(*copy, WriteObjectBytes(*source)));
    EXPECT_TRUE(copy->GetImpl().m_CharacterRects.empty());
    EXPECT_EQ(copy->GetImpl().m_FontData.size(), 5u);
    EXPECT_EQ(copy->GetImpl().m_FontNames.size(), 2u);
    EXPECT_EQ(copy->GetImpl().m_Ascent, 10.0f);
    EXPECT_EQ(copy->GetImpl().m_Descent, -3.0f);
}

TEST_F(StoredFontTest, OlderVersionsUpgrade)
{
    // Version 4: no descent (ascent minus line spacing); version-1 characters take the quad width.
    FontOld<4> four;
    CharacterInfoV1& c = four.rects.emplace_back();
    c.index = 65;
    // The quad is 7 wide while the old width field says 9, so the advance of 7 below shows which
    // of the two the upgrade uses.
    c.vert = Rectf{0, 0, 7, -8};
    c.width = 9;
    Font* font = MakeEmpty();
    ASSERT_TRUE(ReadOlderLayout(four, *font));
    EXPECT_EQ(font->m_FontSize, 16);
    EXPECT_EQ(font->GetImpl().m_Descent, 11.0f - 14.0f);
    ASSERT_EQ(font->GetImpl().m_CharacterRects.size(), 1u);
    EXPECT_EQ(font->GetImpl().m_CharacterRects[0].advance, 7.0f);

    // Version 1 adds one to the line spacing.
    FontOld<1> one;
    font = MakeEmpty();
    ASSERT_TRUE(ReadOlderLayout(one, *font));
    EXPECT_EQ(font->m_LineSpacing, 15.0f);

    // Version 3 grid font of 16 x 8 cells: 128 characters and a negative pixel scale before load.
    FontOld<3> grid;
    grid.grid = true;
    // Only cell 5 gets its own advance, 0.5; cell 6, without an entry, must come out as 1.
    grid.perCharacter.push_back(StoredGridKerning{5, 0.5f});
    font = MakeEmpty();
    ASSERT_TRUE(ReadOlderLayout(grid, *font));
    ASSERT_EQ(font->GetImpl().m_CharacterRects.size(), 128u);
    EXPECT_EQ(font->GetImpl().m_PixelScale, -16.0f);
    // Cell 17 is column 1, row 1, as 17 = 1 * 16 + 1. Rows count from the top of the texture while
    // v runs from the bottom, so v starts at 1 - 2/8 = 0.75 and the cell covers 1/16 by 1/8.
    const CharacterInfo& cell = font->GetImpl().m_CharacterRects[17];
    EXPECT_TRUE((cell.uv == Rectf{1.0f / 16, 1.0f - 2.0f / 8, 1.0f / 16, 1.0f / 8}));
    EXPECT_EQ(font->GetImpl().m_CharacterRects[5].advance, 0.5f);
    EXPECT_EQ(font->GetImpl().m_CharacterRects[6].advance, 1.0f);
    // Loading normalises the grid: no texture, so a scale of 1.
    font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(font->GetImpl().m_PixelScale, 1.0f);
    EXPECT_TRUE((font->GetImpl().m_CharacterRects[3].vert == Rectf{0, 0, 1, -1}));
}

TEST_F(StoredFontTest, EveryPrefixAndHugeCountsReadCleanly)
{
    Font* source = MakeStatic();
    const TransferBytes bytes = WriteObjectBytes(*source);
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        TransferBytes prefix(MemLabel::Test);
        prefix.assign(bytes.begin(), bytes.begin() + n);
        Font* copy = MakeEmpty();
        EXPECT_FALSE(ReadObjectBytes(*copy, prefix)) << n;
        copy->AwakeFromLoad(kDidLoadFromDisk);
        // The copy is the last font added, so pop_back removes exactly this pointer before it is
        // deleted, and the loop does not pile up one font per byte.
        m_Fonts.pop_back();
        Object::Delete(copy);
    }
    // The character-rect count, the kerning count and the font-data length set to 10^8.
    Font* empty = MakeEmpty();
    empty->SetName("F");
    const TransferBytes plain = WriteObjectBytes(*empty);
    StoredStream head;
    // Written by hand up to the character-rect count. The comparison with a real font's stream
    // below ties it to the layout: if a field before that count is added or moved, the test stops
    // there and not in the cases that follow.
    head.String("F").Float(0.1f).PPtr(0).Float(0.0f).PPtr(0).Int(0).Float(1.0f).Int(0).Int(1).Int(0);
    const TransferBytes prefix = head.Get();
    ASSERT_TRUE(std::equal(prefix.begin(), prefix.end(), plain.begin()));
    for (int field = 0; field < 3; ++field)
    {
        StoredStream s = head;
        // The loop variable picks the oversized count: 0 the rects, 1 the kerning, 2 the font
        // data. Counts before it are 0 so that the reader gets that far, and a float lies between
        // the kerning and the data.
        s.Int(field == 0 ? 100000000 : 0);
        if (field >= 1)
            s.Int(field == 1 ? 100000000 : 0).Float(0.1f).Int(field == 2 ? 100000000 : 0);
        s.Bytes("abcdefgh", 8);
        Font* copy = MakeEmpty();
        EXPECT_FALSE(ReadObjectBytes(*copy, s.Get())) << field;
        EXPECT_TRUE(copy->GetImpl().m_CharacterRects.empty());
        EXPECT_TRUE(copy->GetImpl().m_FontData.empty());
    }
}

TEST_F(StoredFontTest, FontSourcesFillTheFontOrNameTheBadLine)
{
    Font* font = MakeEmpty();
    core::string error;
    const std::string data = std::string(kDejaVuFolder) + "/DejaVuSans.ttf";
    ASSERT_TRUE(ReadFontSource({{1, "name Arial"}, {2, "size 16"}, {3, "dynamic"}, {4, "family Arial"}, {5, "data " + data},
                                {6, "rendering 1"}},
                               *font, error))
        << error.c_str();
    EXPECT_STREQ(font->GetName(), "Arial");
    EXPECT_EQ(font->m_FontSize, 16);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->GetImpl().m_FontNames.size(), 1u);
    EXPECT_GT(font->GetImpl().m_FontData.size(), 100000u);
    EXPECT_EQ(font->GetImpl().m_FontRenderingMode, 1);
    struct Case
    {
        const char* line;
        const char* error;
    };
    // Each line is read as number 7 into the font already filled above. The error string is reused
    // as well, so a message must replace the previous one, not be added to it.
    for (const Case& c : {Case{"size 0", "line 7: unknown or malformed font statement"},
                          Case{"data /nonexistent/font.ttf", "line 7: the font data file cannot be read"},
                          Case{"rendering 4", "line 7: unknown or malformed font statement"},
                          Case{"dynamic please", "line 7: unknown or malformed font statement"}})
    {
        EXPECT_FALSE(ReadFontSource({{7, c.line}}, *font, error)) << c.line;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(StoredFontTest, AFontSourcesTextureStatementWritesItsEmptyGlyphTextureBesideIt)
{
    SerializedFileWriter writer{SerializedFileWriterOptions()};
    core::string error;
    const std::string data = std::string(kDejaVuFolder) + "/DejaVuSans.ttf";
    ASSERT_TRUE(MakeFontFromSource("Font", 2, {{1, "name Arial"}, {2, "dynamic"}, {3, "data " + data}, {4, "texture 3 64x32"}},
                                   writer, error))
        << error.c_str();
    dynamic_array<Object*, alignof(Object*)> fonts(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(Font::GetClassTypeStatic(), fonts);
    ASSERT_EQ(fonts.size(), 1u);
    Texture* texture = static_cast<Font*>(fonts[0])->GetImpl().GetTexturePointer();
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->IsDerivedFrom(Texture2D::GetClassTypeStatic()));
    EXPECT_EQ(static_cast<Texture2D*>(texture)->GetDataWidth(), 64);
    EXPECT_EQ(static_cast<Texture2D*>(texture)->GetDataHeight(), 32);
    EXPECT_EQ(static_cast<Texture2D*>(texture)->GetTextureFormat(), kTexFormatAlpha8);
    // Starts at -1 so that the expected 0 must have been written by the lookup. The path id 3 is
    // the number from the texture statement.
    int32_t fileIndex = -1;
    int64_t pathID = 0;
    EXPECT_TRUE(writer.LookupInstanceID(texture->GetInstanceID(), fileIndex, pathID));
    EXPECT_EQ(fileIndex, 0);
    EXPECT_EQ(pathID, 3);
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    EXPECT_TRUE(writer.WriteToMemory(bytes));
    // The sources are released only after WriteToMemory, which still needs the objects it writes.
    ReleaseSourceFonts();

    // No size, a zero side, a side above 4096, the 2 already given to the font itself, and a
    // trailing word: each is refused with the same message.
    for (const char* line : {"texture 3", "texture 3 0x32", "texture 3 64x5000", "texture 2 8x8", "texture 3 8x8 more"})
    {
        EXPECT_FALSE(MakeFontFromSource("Font", 2, {{9, line}}, writer, error)) << line;
        EXPECT_EQ(error, "line 9: malformed texture statement (texture <path id> <width>x<height>, sides 1..4096)") << line;
    }
}
