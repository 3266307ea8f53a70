/*
 * Exercises dynamic and static fonts through their public behaviour: opening faces, caching glyphs
 * per size and style, packing them into a texture, growing or refusing when full, and falling back
 * to installed or built-in fonts. Most tests make a font, request characters with Request and
 * inspect the cached entry through Glyph, which finds only what was requested with the same size
 * and style. The fixture supplies the recording device, the frame counter and the count of rebuild
 * notifications.
 */
#include <cstring>
#include <string>

#include "Runtime/Core/Containers/Format.h"

#include "Runtime/TextRendering/Tests/TextTestFixture.h"
#include "Runtime/Image/SharedTextureData.h"

using namespace TextRendering;

namespace
{
// Widens byte by byte without decoding, so it suits plain ASCII text only.
std::vector<uint16_t> U16(const char* text)
{
    return std::vector<uint16_t>(text, text + std::strlen(text));
}

// The scale of 1 given here must equal the one in Glyph's key, or the lookups would miss what was
// requested.
bool Request(Font* font, const char* text, int32_t size, int32_t style = 0)
{
    const std::vector<uint16_t> chars = U16(text);
    return font->GetImpl().RequestCharactersInTexture(chars.data(), int32_t(chars.size()), size, style, nullptr, 1.0f);
}

// Null when no such glyph is cached; looking up does not render it.
const CharacterInfo* Glyph(Font* font, uint16_t c, int32_t size, int32_t style = 0)
{
    CharacterInfo key;
    key.index = c;
    key.size = size;
    key.style = style;
    key.scale = 1.0f;
    return font->GetImpl().FindGlyph(key);
}
}  // namespace

TEST_F(TextTest, FontBytesOpenAsFacesWithTheirFamilyAndMetrics)
{
    Font* font = MakeDynamicFont("DejaVuSans.ttf", 16);
    const FontImpl& impl = font->GetImpl();
    ASSERT_FALSE(impl.m_FontNames.empty());
    EXPECT_EQ(impl.m_FontNames[0], "DejaVu Sans");
    EXPECT_EQ(impl.GetFaces().size(), 1u);
    // DejaVu Sans: ascender 1901 and height 2384 of 2048 units, at 16 pixels per em.
    EXPECT_NEAR(impl.m_Ascent, 1901.0f * 16 / 2048, 1e-3);
    // The expected values come to about 14.85 pixels of ascent and 18.625 of line spacing.
    EXPECT_NEAR(font->m_LineSpacing, 2384.0f * 16 / 2048, 1e-3);
    EXPECT_EQ(impl.GetCellSize(), 128u);   // next power of two of 8 x 16
}

TEST_F(TextTest, TheSameStringTwiceAddsNothingAndOnlyStampsFrames)
{
    Font* font = MakeDynamicFont("DejaVuSans.ttf", 16);
    ASSERT_TRUE(Request(font, "Hello", 16));
    const size_t entries = font->GetImpl().GetGlyphCache().size();
    EXPECT_EQ(entries, 4u);   // H e l o
    // The device's uploads are counted as well as the cache entries, so rendering a glyph again
    // into its old place would show too.
    const size_t uploads = device.subUploads.size();
    // Moving the frame on makes the stamps of the first request stale, so the check on
    // lastUsedFrame passes only if the second request renewed them.
    NextFrame();
    NextFrame();
    ASSERT_TRUE(Request(font, "Hello", 16));
    EXPECT_EQ(font->GetImpl().GetGlyphCache().size(), entries);
    EXPECT_EQ(device.subUploads.size(), uploads);
    EXPECT_EQ(Glyph(font, 'H', 16)->lastUsedFrame, GetTextFrameCount());
    EXPECT_EQ(s_Rebuilt, 1);   // the load's notification only
}

TEST_F(TextTest, SizesAndStylesAreEntriesOfTheirOwnAndBoldRendersWider)
{
    Font* font = MakeDynamicFont("DejaVuSans.ttf", 16);
    ASSERT_TRUE(Request(font, "m", 16));
    ASSERT_TRUE(Request(font, "m", 32));
    ASSERT_TRUE(Request(font, "m", 16, kStyleBold));
    ASSERT_TRUE(Request(font, "m", 16, kStyleItalic));
    // One character, four entries: size and style are both part of the key.
    EXPECT_EQ(font->GetImpl().GetGlyphCache().size(), 4u);
    const CharacterInfo* plain = Glyph(font, 'm', 16);
    const CharacterInfo* large = Glyph(font, 'm', 32);
    const CharacterInfo* bold = Glyph(font, 'm', 16, kStyleBold);
    const CharacterInfo* italic = Glyph(font, 'm', 16, kStyleItalic);
    ASSERT_TRUE(plain && large && bold && italic);
    // Different corners in the texture show that the two sizes do not share one image.
    EXPECT_NE(plain->uv.x + plain->uv.y, large->uv.x + large->uv.y);
    // Synthetic bold stretches by 1.25 (the padding of 1 on each side excluded), italic shears.
    const float plainWidth = plain->vert.width - 2, boldWidth = bold->vert.width - 2;
    // The tolerance leaves room for rounding to whole pixels, which weighs heavily on a glyph this
    // small.
    EXPECT_NEAR(boldWidth / plainWidth, 1.25f, 0.12f);
    EXPECT_GT(italic->vert.width, plain->vert.width);
    // Twice the size gives twice the advance, within a pixel.
    EXPECT_NEAR(large->advance, 2 * plain->advance, 1.0f);
}

TEST_F(TextTest, AGlyphWiderThanTallIsStoredRotated)
{
    Font* font = MakeDynamicFont("DejaVuSans.ttf", 32);
    ASSERT_TRUE(Request(font, "-", 32));
    const CharacterInfo* dash = Glyph(font, '-', 32);
    ASSERT_NE(dash, nullptr);
    EXPECT_TRUE(dash->flipped);
    const float texelsWide = dash->uv.width * font->GetImpl().GetTextureWidth();
    // The uv height is negative, as is the height of vert below, so both are negated before they
    // are compared as lengths.
    const float texelsTall = -dash->uv.height * font->GetImpl().GetTextureHeight();
    // A dash is wide and flat, so more texels down than across means it was turned in the texture.
    EXPECT_GT(texelsTall, texelsWide);
    // The quad keeps its own (wide) shape.
    EXPECT_GT(dash->vert.width, -dash->vert.height);
}

TEST_F(TextTest, CharactersBelowSpaceAreNeverRendered)
{
    Font* font = MakeDynamicFont("DejaVuSans.ttf", 16);
    // The request still succeeds: characters that are not rendered count as handled, not as
    // failures.
    ASSERT_TRUE(Request(font, "\t\n\r", 16));
    EXPECT_TRUE(font->GetImpl().GetGlyphCache().empty());
    EXPECT_FALSE(font->GetImpl().HasCharacter('\t'));
    EXPECT_TRUE(font->GetImpl().HasCharacter(' '));
    // Nothing has been cached at this point, so a dynamic font answers yes without needing a
    // rendered glyph.
    EXPECT_TRUE(font->GetImpl().HasCharacter(0x4E00));
}

TEST_F(TextTest, AnOverflowingRequestKeepsThisFramesGlyphsAndNotifiesOnce)
{
    Font* font = MakeDynamicFont("DejaVuSans.ttf", 16);
    ASSERT_TRUE(Request(font, "abcdefghij", 64));
    // Puts the two sets in different frames. Without this step the lower-case glyphs would count
    // as in use and would not be dropped.
    NextFrame();
    ASSERT_TRUE(Request(font, "ABCDEFGHIJ", 64));
    const uint32_t width = font->GetImpl().GetTextureWidth(), height = font->GetImpl().GetTextureHeight();
    // Clears earlier notifications, so that the count below belongs to the overflowing request
    // alone.
    s_Rebuilt = 0;
    // Large glyphs do not fit the 256 x 256 texture with the others.
    ASSERT_TRUE(Request(font, "KLMNOPQRSTUVWXYZ", 64));
    EXPECT_EQ(s_Rebuilt, 1);
    // Compares areas, so growth in either direction counts; the 64-bit casts keep the products
    // from overflowing.
    EXPECT_GT(uint64_t(font->GetImpl().GetTextureWidth()) * font->GetImpl().GetTextureHeight(), uint64_t(width) * height);
    EXPECT_EQ(Glyph(font, 'a', 64), nullptr);   // last frame's
    EXPECT_NE(Glyph(font, 'A', 64), nullptr);   // this frame's
    EXPECT_NE(Glyph(font, 'Z', 64), nullptr);   // requested
}

TEST_F(TextTest, ARequestNeedingMoreThanTheLimitFailsNamingTheFontAndTheLimit)
{
    struct Case
    {
        int32_t deviceMax;
        int32_t limit;
    };
    // The limit is the smaller of the device's maximum and 4096: a device allowing 16384 still
    // stops at 4096, one allowing 1024 stops there.
    for (const Case c : {Case{16384, 4096}, Case{1024, 1024}})
    {
        GetGraphicsCaps().maxTextureSize = c.deviceMax;
        Font* font = MakeDynamicFont("DejaVuSans.ttf", 16, "Huge");
        std::vector<uint16_t> text;
        // 600 different codes, 0x21 to 0x278, at size 300 are far more than either limit can hold.
        for (uint16_t ch = 0x21; ch < 0x21 + 600; ++ch)
            text.push_back(ch);
        // Opened after the font is made, so the first captured message is the request's own.
        LogCapture log;
        EXPECT_FALSE(font->GetImpl().RequestCharactersInTexture(text.data(), int32_t(text.size()), 300, 0, nullptr, 1.0f));
        ASSERT_GE(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0].message, Format("Failed to update dynamic font (Huge) texture; all the needed characters do not fit "
                                         "onto a single texture (max size %d). Try using less text or a smaller font size.",
                                         c.limit)
                                      .c_str());
        // The texture has grown to the limit before the request gives up, and it keeps that size.
        EXPECT_EQ(font->GetImpl().GetTextureWidth(), uint32_t(c.limit));
    }
}

TEST_F(TextTest, RefusedFontBytesReportAndGlyphsComeFromTheInstalledFonts)
{
    // The same family is installed, so the name given below can supply the glyphs once the font's
    // own bytes are refused.
    InstallFont("DejaVuSans.ttf");
    LogCapture log;
    Font* font = Object::Produce<Font>(MemLabel::Font);
    font->Reset();
    font->m_FontSize = 16;
    font->GetImpl().m_ConvertCase = -2;
    // Eight equal bytes do not form a font file, so opening them has to fail.
    font->GetImpl().m_FontData.assign(8, uint8_t(0x5A));
    font->GetImpl().m_FontNames.emplace_back("DejaVu Sans");
    // The font is built by hand here, so it also needs its texture; without one, requests fail.
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    m_Textures.push_back(texture);
    font->m_Texture = PPtr<Texture>::FromInstanceID(texture->GetInstanceID());
    m_Fonts.push_back(font);
    font->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_GE(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Failed to load font from memory");
    // A refused font file is not fatal: the request goes on to the installed face found by name.
    ASSERT_TRUE(Request(font, "A", 16));
    EXPECT_NE(Glyph(font, 'A', 16), nullptr);
    EXPECT_GT(Glyph(font, 'A', 16)->advance, 0.0f);
}

TEST_F(TextTest, TheSameInstalledFamilyIsAskedOfThePlatformOnce)
{
    InstallFont("DejaVuSans-Bold.ttf");
    Font* font = MakeDynamicFont(nullptr, 16);
    font->GetImpl().m_FontNames.assign(1, core::string("DejaVu Sans Bold"));
    // Read after the name is set, so the rise measured below comes from the request.
    const uint64_t before = ct::GetFontLookupCount();
    ASSERT_TRUE(Request(font, "A", 16));
    const uint64_t after = ct::GetFontLookupCount();
    EXPECT_GT(after, before);
    // The " Bold" suffix finds the face under (family, bold).
    EXPECT_NE(font->GetImpl().GetFaces().count(FontRef{core::string("DejaVu Sans"), kStyleBold}), 0u);
    // A new character needs a new glyph but not a new search, as the face is already held.
    ASSERT_TRUE(Request(font, "B", 16));
    EXPECT_EQ(ct::GetFontLookupCount(), after);
}

// Glyphs of different widths one after another: the converted bitmap is reused, and the bytes
// that pad its rows still hold the last glyph's coverage, which must not be scaled again.
TEST_F(TextTest, MonochromeRenderingGivesOnlyFullAndEmptyCoverage)
{
    Font* font = MakeDynamicFont("DejaVuSans.ttf", 24);
    font->GetImpl().m_FontRenderingMode = 2;
    GlyphBitmap bitmap;
    // Wide and narrow glyphs alternate, so a narrow one follows a wide one in the same bitmap
    // object.
    for (const char c : std::string("SWi.m|W"))
    {
        ASSERT_TRUE(font->GetImpl().GetCharacterBitmap(uint32_t(c), 24, 1.0f, 0, bitmap)) << c;
        bool onlyExtremes = true;
        for (int32_t y = 0; y < bitmap.rows; ++y)
            for (int32_t x = 0; x < bitmap.width; ++x)
            {
                // Rows are pitch bytes apart but only width of them are pixels; the padding behind
                // is not checked.
                const uint8_t v = bitmap.pixels[y * bitmap.pitch + x];
                // Gathers the result per glyph, so a bad one gives a single failure naming its
                // character instead of one per pixel.
                onlyExtremes &= v == 0 || v == 255;
            }
        EXPECT_TRUE(onlyExtremes) << c;
    }
    font->GetImpl().m_FontRenderingMode = 7;
    LogCapture log;
    // An unknown mode is reported once, yet the glyph is still delivered.
    ASSERT_TRUE(font->GetImpl().GetCharacterBitmap('S', 24, 1.0f, 0, bitmap));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Unknown font rendering mode.");
}

TEST_F(TextTest, StaticFontsLookUpTheirOwnSizeAndPlainStyle)
{
    Font* font = Object::Produce<Font>(MemLabel::Font);
    font->Reset();
    font->m_FontSize = 16;
    m_Fonts.push_back(font);
    // The only glyph, entered by hand with neither size nor style set, stands in for a font's
    // stored table.
    CharacterInfo a;
    a.index = 'A';
    a.advance = 9.0f;
    a.vert = Rectf{0, 12, 8, -12};
    font->GetImpl().m_CharacterRects.push_back(a);
    font->AwakeFromLoad(kDidLoadFromDisk);
    uint32_t flags = 0;
    // Size 30 and bold are not in the table, yet 'A' is found; the request raises both low bits of
    // flags.
    EXPECT_TRUE(font->GetImpl().HasCharacterInTexture('A', 30, kStyleBold, flags, 1.0f));
    EXPECT_EQ(flags, 3u);
    // Reset so that the next check sees only its own bits; size 0 with style 0 raises none.
    flags = 0;
    EXPECT_EQ(font->GetImpl().GetCharacterAdvance('A', 0, 0, flags, 1.0f), 9.0f);
    EXPECT_EQ(flags, 0u);
    EXPECT_TRUE(font->GetImpl().HasCharacter('A'));
    EXPECT_FALSE(font->GetImpl().HasCharacter('B'));
    // Upper-casing fonts: 'a' is the glyph of 'A', and a code above 255 its low byte.
    font->GetImpl().m_ConvertCase = 1;
    EXPECT_TRUE(font->GetImpl().HasCharacter('a'));
    // 0x141 has the low byte 0x41, which is 'A'.
    EXPECT_TRUE(font->GetImpl().HasCharacter(0x141));
}

TEST_F(TextTest, GlyphPixelsReachTheTextureAndTheDevice)
{
    Font* font = MakeDynamicFont("DejaVuSans.ttf", 20);
    // Drops what making the font uploaded, so exactly one upload, that of the 'O', is expected.
    device.subUploads.clear();
    ASSERT_TRUE(Request(font, "O", 20));
    ASSERT_EQ(device.subUploads.size(), 1u);
    const GlyphRecordingDevice::SubUpload& up = device.subUploads[0];
    Texture2D* texture = m_Textures.back();
    const uint8_t* texels = texture->GetCPUData()->GetData();
    uint32_t sum = 0;
    for (int32_t y = 0; y < up.rect.height; ++y)
        for (int32_t x = 0; x < up.rect.width; ++x)
        {
            // The texture's rows are GetDataWidth apart while the upload's are packed at its own
            // width, hence the two strides.
            const uint8_t v = texels[(up.rect.y + y) * texture->GetDataWidth() + up.rect.x + x];
            EXPECT_EQ(v, up.bytes[y * up.rect.width + x]);
            sum += v;
        }
    // Two blank images would also compare equal; this makes sure that something was drawn.
    EXPECT_GT(sum, 0u);
    // The padding of one texel around the glyph: uv covers the bitmap and the padding.
    const CharacterInfo* o = Glyph(font, 'O', 20);
    // An upload 14 texels wide at x = 5 would give a uv 16 wide that starts at 4.
    EXPECT_FLOAT_EQ(o->uv.width * texture->GetDataWidth(), float(up.rect.width + 2));
    EXPECT_FLOAT_EQ(o->uv.x * texture->GetDataWidth(), float(up.rect.x - 1));
}

TEST_F(TextTest, ADynamicFontWithoutNamesReportsAndSearchesArial)
{
    Font* font = Object::Produce<Font>(MemLabel::Font);
    font->Reset();
    font->m_FontSize = 16;
    font->GetImpl().m_ConvertCase = -2;
    m_Fonts.push_back(font);
    // Must be in place before AwakeFromLoad, which is where the missing names are reported and
    // replaced.
    LogCapture log;
    font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(log.CountOf("Font does not contain font names!"), 1u);
    ASSERT_EQ(font->GetImpl().m_FontNames.size(), 1u);
    EXPECT_EQ(font->GetImpl().m_FontNames[0], "Arial");
    // No texture: the request fails and nothing is cached.
    EXPECT_FALSE(Request(font, "A", 16));
}

TEST_F(TextTest, GlyphsNoFaceHoldsComeFromTheBuiltinFont)
{
    // Static, so that the lambda below can name it without a capture.
    static Font* s_Builtin = nullptr;
    s_Builtin = MakeDynamicFont("DejaVuSans.ttf", 16, "Arial.ttf");
    SetBuiltinFontLookup([] { return s_Builtin; });
    // A font whose only face is the bold one: plain requests find it too; a glyph that face lacks
    // (none here) would come from the built-in font. A font with no faces at all draws from it.
    Font* empty = MakeDynamicFont(nullptr, 16, "NoFaces");
    // A name that matches no installed font leaves this font without a face of its own.
    empty->GetImpl().m_FontNames.assign(1, core::string("Nothing Installed"));
    ASSERT_TRUE(Request(empty, "Q", 16));
    // The glyph is looked up in the requesting font: the built-in one lends its face, but the
    // entry is cached here.
    const CharacterInfo* q = Glyph(empty, 'Q', 16);
    ASSERT_NE(q, nullptr);
    EXPECT_GT(q->advance, 0.0f);
    // Its metrics were taken from the built-in font when none of its names resolved.
    EXPECT_EQ(empty->GetImpl().m_Ascent, s_Builtin->GetImpl().m_Ascent);
}

TEST_F(TextTest, TheCharacterIndexAtAWidth)
{
    Font* font = MakeDynamicFont("DejaVuSans.ttf", 16);
    const std::vector<uint16_t> text = U16("iiii");
    uint32_t flags = 0;
    // The advance read next comes from the cached glyph, so the request has to come first.
    ASSERT_TRUE(Request(font, "i", 16));
    const float i = font->GetImpl().GetCharacterAdvance('i', 16, 0, flags, 1.0f);
    ASSERT_GT(i, 0.0f);
    FontImpl& impl = font->GetImpl();
    // Two and a half advances hold two whole letters, so the index is 2.
    EXPECT_EQ(impl.GetCharacterIndexAtWidth(text.data(), 4, 16, 0, 2.5f * i), 2);
    // A width larger than the text gives the character count, not an index inside it.
    EXPECT_EQ(impl.GetCharacterIndexAtWidth(text.data(), 4, 16, 0, 100.0f * i), 4);
    const std::vector<uint16_t> tab = U16("i\ti");
    // A tab has no rendered glyph to measure, and the answer is -1 instead of a position.
    EXPECT_EQ(impl.GetCharacterIndexAtWidth(tab.data(), 3, 16, 0, 100.0f), -1);
}
