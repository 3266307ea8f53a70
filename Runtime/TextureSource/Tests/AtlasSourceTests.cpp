// Atlas sources: the sprite table and the painted texels of each fill, the texture source they
// give, an atlas drawn into a PNG, and bad sources refused with their file and line.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/TextureSource/AtlasSource.h"
#include "Runtime/Textures/ImageDecoder.h"

namespace
{
// Formats one texel as eight lower case hex digits in r, g, b, a order, so expected values read
// like the source's colours. There is no range check: x must be below texelWidth, y (from the top)
// below texelHeight, and texels already filled.
std::string Texel(const AtlasSource& atlas, int32_t x, int32_t y)
{
    // The row step is texelWidth and not width, since a texture's texels can be finer than the
    // atlas units. In a 32x16 image, (31, 15) starts at byte (15 * 32 + 31) * 4 = 2044, the last
    // four of 2048.
    const uint8_t* at = &atlas.texels[(static_cast<size_t>(y) * atlas.texelWidth + x) * 4];
    // Eight digits and the closing zero take nine characters; a byte never prints more than two
    // digits.
    char text[10];
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x", at[0], at[1], at[2], at[3]);
    return text;
}

// The sprites leave column 9, column 15 and rows 7 to 11 bare, which gives the clear texels
// checked below. The fills use all three colour forms: six digits, eight digits and a name.
const char* const kAtlas = R"(# a comment line
atlas size=16x12 material="ui.material" variants=_Fade,_OutlineColor
sprite Frame 0,0,6,6 border=2,2,2,2 frame #ff0000 #00ff00 2   # red edge, green inside
sprite Fade 6,0,2,5 gradient #000000 #ff0000ff
sprite Dot 8,0,1,1 flat yellow
sprite Cross 10,0,5,7 glyph X #ffffff #00000000
)";

TEST(AtlasSource, EachFillPaintsItsRectangleAndTheSpritesKeepTheirTable)
{
    AtlasSource atlas;
    std::string error;
    // The directory and extension in the file name must both be dropped for the atlas to be called
    // "game".
    ASSERT_TRUE(ReadAtlasSource(kAtlas, "dir/game.atlas", atlas, error)) << error;
    EXPECT_EQ(atlas.name, "game");
    EXPECT_EQ(atlas.material, "ui.material");
    EXPECT_EQ(atlas.variantProperty[0], "_Fade");
    EXPECT_EQ(atlas.variantProperty[1], "_OutlineColor");
    EXPECT_EQ(atlas.pixelSize, 1.0f) << "an atlas unit is an interface unit unless the atlas says";
    // Asserted rather than expected, because the indexing of sprites below would run past the end
    // of a shorter table.
    ASSERT_EQ(atlas.sprites.size(), 4u);
    const AtlasSprite& frame = atlas.sprites[0];
    EXPECT_EQ(frame.name, "Frame");
    EXPECT_EQ((std::vector<int32_t>{frame.x, frame.y, frame.width, frame.height, frame.borderLeft, frame.borderRight,
                                    frame.borderTop, frame.borderBottom}),
              (std::vector<int32_t>{0, 0, 6, 6, 2, 2, 2, 2}));
    EXPECT_EQ(atlas.sprites[3].borderLeft + atlas.sprites[3].borderTop, 0);

    // Frame is 6 wide with an edge of 2, so its inside is columns and rows 2 to 3: (3, 3) is green
    // and (4, 3) red again. Fade has 5 rows, so row 2 is 2/4 of the way down: 255 / 2 = 127.5,
    // rounded up to 0x80. Cross is exactly 5x7, one texel a dot, which puts the X's centre at (12,
    // 3). (6, 5) lies just below Fade's last row.
    struct Case
    {
        int32_t x, y;
        const char* texel;
    } cases[] = {
        {0, 0, "ff0000ff"},  {1, 1, "ff0000ff"},  {2, 2, "00ff00ff"},  {3, 3, "00ff00ff"},  {4, 3, "ff0000ff"},
        {5, 5, "ff0000ff"},  {6, 0, "000000ff"},  {7, 4, "ff0000ff"},  {6, 2, "800000ff"},  {8, 0, "ffff00ff"},
        {10, 0, "ffffffff"}, {11, 0, "00000000"}, {12, 3, "ffffffff"}, {14, 6, "ffffffff"}, {12, 6, "00000000"},
        {9, 0, "00000000"},  {15, 11, "00000000"}, {6, 5, "00000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texel(atlas, c.x, c.y), c.texel) << c.x << "," << c.y;

    // The texture source stores the rows bottom first: its first row is the atlas's last.
    const std::string texture = atlas.TextureSourceText();
    EXPECT_EQ(texture.substr(0, texture.find('\n')),
              "Texture2D size=16x12 format=RGBA32 mips=0 filter=0 wrap=1 name=\"game\"");
    const size_t firstRow = texture.find('\n') + 1;
    // The search starts before the text's final newline; starting on it would find that newline
    // and put lastRow at the end of the text.
    const size_t lastRow = texture.rfind('\n', texture.size() - 2) + 1;
    EXPECT_EQ(texture.substr(firstRow, 8), "00000000");
    // The last row written is the atlas's top one, so it opens with Frame's edge; two texels and
    // the blank between them make 17 characters.
    EXPECT_EQ(texture.substr(lastRow, 17), "ff0000ff ff0000ff");
    // A texel and its separator take 9 characters, so column 8, the Dot sprite, starts 72
    // characters into the row.
    EXPECT_EQ(texture.substr(lastRow + 8 * 9, 8), "ffff00ff");
}

// A PNG of w x h texels whose texel (x, y) (y from the top) is x, y, 7, 255.
std::vector<uint8_t> TestPng(int32_t w, int32_t h)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            // The encoder writes the view's last row first: row h-1-y holds the picture's row y.
            uint8_t* at = &rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
            // Column and row are stored in a byte each, so texels stay distinguishable only up to
            // 256 a side; a flipped or shifted image then shows in the values.
            at[0] = static_cast<uint8_t>(x);
            at[1] = static_cast<uint8_t>(y);
            at[2] = 7;
            at[3] = 255;
        }
    // Rows are packed without padding, hence the row step of w * 4 bytes.
    const ImageReference view{kTexFormatRGBA32, w, h, w * 4, rgba.data()};
    dynamic_array<uint8_t> png(MemLabel::TempAlloc);
    // An ASSERT cannot stand here: it returns without a value, and this function returns one.
    EXPECT_TRUE(EncodeImageToPNG(view, png));
    return std::vector<uint8_t>(png.begin(), png.end());
}

TEST(AtlasSource, ADrawnTextureKeepsTheTableInAtlasUnitsAndItsTexelsFiltered)
{
    // The sprite has no fill because the atlas names a texture; giving one is an error, covered by
    // the last bad source below.
    const char* const source = "atlas size=8x4 pixelSize=2.5 material=\"m.material\" variants=_A,_B texture=\"ui.png\"\n"
                               "sprite Button 0,0,6,4 border=2,2,1,1\n";
    AtlasSource atlas;
    std::string error;
    ASSERT_TRUE(ReadAtlasSource(source, "a.atlas", atlas, error)) << error;
    EXPECT_EQ(atlas.texture, "ui.png");
    // Reading only records the PNG's name, so Texel must not be called until LoadAtlasTexture has
    // succeeded.
    EXPECT_TRUE(atlas.texels.empty());
    // 32x16 is 4 times 8x4 on both sides, the single whole multiple the loader requires.
    const std::vector<uint8_t> png = TestPng(32, 16);
    ASSERT_TRUE(LoadAtlasTexture(atlas, png.data(), png.size(), error)) << error;
    EXPECT_EQ((std::vector<int32_t>{atlas.width, atlas.height, atlas.texelWidth, atlas.texelHeight}),
              (std::vector<int32_t>{8, 4, 32, 16}));
    // Still 6 units, not the 24 texels the sprite covers in the image.
    EXPECT_EQ(atlas.sprites[0].width, 6);
    EXPECT_EQ(atlas.pixelSize, 2.5f);
    EXPECT_EQ(Texel(atlas, 0, 0), "000007ff");
    // 31 is 0x1f and 15 is 0x0f: the picture's bottom right texel stays last, so the rows are kept
    // top first.
    EXPECT_EQ(Texel(atlas, 31, 15), "1f0f07ff");
    const std::string texture = atlas.TextureSourceText();
    EXPECT_EQ(texture.substr(0, texture.find('\n')),
              "Texture2D size=32x16 format=RGBA32 mips=0 filter=1 wrap=1 name=\"a\"");

    // 30 is no multiple of 8, while 32x12 fails differently: each side is a whole multiple, but 4
    // times across and 3 times down.
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {{1, 2, 3}, "ui.png: not a PNG image"},
        {TestPng(30, 15), "ui.png: its 30x15 texels are not a whole multiple of the atlas's 8x4"},
        {TestPng(32, 12), "ui.png: its 32x12 texels are not a whole multiple of the atlas's 8x4"},
    };
    for (const Case& c : cases)
    {
        // A fresh atlas for each case, so that empty texels afterwards prove the failed load
        // stored nothing.
        AtlasSource again;
        ASSERT_TRUE(ReadAtlasSource(source, "a.atlas", again, error)) << error;
        EXPECT_FALSE(LoadAtlasTexture(again, c.bytes.data(), c.bytes.size(), error));
        // Only the start of the message is compared, which leaves room for further detail after
        // it.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
        EXPECT_TRUE(again.texels.empty());
    }
}

TEST(AtlasSource, BadSourcesNameTheirFileAndLine)
{
    const std::string head = "atlas size=16x16 material=\"m.material\" variants=_A,_B\n";
    // Several cases sit just past a limit: in the 16 wide atlas 10 + 8 = 18 reaches outside, B at
    // 3,3 shares the single texel (3, 3) with A, borders 3 + 2 = 5 exceed a width of 4, and a
    // thickness of 3 exceeds half of 4.
    struct Case
    {
        std::string source;
        const char* error;
    } cases[] = {
        {"sprite A 0,0,1,1 flat red\n", "a.atlas line 1: a sprite before the atlas statement"},
        {"", "a.atlas: no atlas statement"},
        {head, "a.atlas: the atlas has no sprite"},
        {"atlas size=0x4 material=\"m\" variants=_A,_B\n", "a.atlas line 1: 'size=0x4' is not size=WxH with sides of 1 to 2048"},
        {"atlas size=4x4 variants=_A,_B\n", "a.atlas line 1: the atlas statement needs material=\"<file>\""},
        {"atlas size=4x4 material=\"m\"\n", "a.atlas line 1: the atlas statement needs variants=<property A>,<property B>"},
        {"atlas size=4x4 material=\"m\" variants=_A\n", "a.atlas line 1: 'variants=_A' is not variants=<property A>,<property B>"},
        {"atlas size=4x4 material=\"m\" variants=_A,_B mips=1\n", "a.atlas line 1: the atlas has no setting 'mips'"},
        {"atlas size=4x4 pixelSize=0 material=\"m\" variants=_A,_B\n", "a.atlas line 1: 'pixelSize=0' is not pixelSize=<units above 0, at most 256>"},
        {"atlas size=4x4 pixelSize=300 material=\"m\" variants=_A,_B\n", "a.atlas line 1: 'pixelSize=300' is not pixelSize=<units above 0, at most 256>"},
        {"atlas size=4x4 pixelSize=ten material=\"m\" variants=_A,_B\n", "a.atlas line 1: 'pixelSize=ten' is not pixelSize=<units above 0, at most 256>"},
        {head + head, "a.atlas line 2: a second atlas statement"},
        {head + "frame A 0,0,1,1 flat red\n", "a.atlas line 2: 'frame' is neither an atlas nor a sprite statement"},
        {head + "sprite A 0,0,1 flat red\n", "a.atlas line 2: '0,0,1' is not a rectangle x,y,width,height with a size of at least 1x1"},
        {head + "sprite A 0,0,0,4 flat red\n", "a.atlas line 2: '0,0,0,4' is not a rectangle x,y,width,height with a size of at least 1x1"},
        {head + "sprite A 10,0,8,4 flat red\n", "a.atlas line 2: the sprite 'A' reaches past the atlas's 16x16 texels"},
        {head + "sprite A 0,0,4,4 flat red\nsprite A 8,8,2,2 flat red\n", "a.atlas line 3: the sprite 'A' is named twice"},
        {head + "sprite A 0,0,4,4 flat red\nsprite B 3,3,2,2 flat red\n", "a.atlas line 3: the sprite 'B' overlaps 'A'"},
        {head + "sprite A 0,0,4,4 border=3,2,0,0 flat red\n", "a.atlas line 2: the border of 'A' is wider or taller than the sprite"},
        {head + "sprite A 0,0,4,4 border=1,1,1 flat red\n", "a.atlas line 2: 'border=1,1,1' is not border=left,right,top,bottom"},
        {head + "sprite A 0,0,4,4 border=1,1,1,1\n", "a.atlas line 2: the sprite 'A' has no fill (flat, frame, gradient or glyph)"},
        {head + "sprite A 0,0,4,4 stripes red\n", "a.atlas line 2: 'stripes' is not a fill (flat, frame, gradient or glyph)"},
        {head + "sprite A 0,0,4,4 flat #12345\n", "a.atlas line 2: '#12345' is not a colour (#rrggbb, #rrggbbaa or a colour name)"},
        {head + "sprite A 0,0,4,4 flat red blue\n", "a.atlas line 2: expected \"flat <colour>\" for the sprite 'A'"},
        {head + "sprite A 0,0,4,4 frame red blue 3\n", "a.atlas line 2: the frame's thickness '3' is not 1 to 2"},
        {head + "sprite A 0,0,4,4 glyph Q red blue\n", "a.atlas line 2: the glyph 'Q' is not one of \"X+-!?<>OKV^1234567890\""},
        {head + "sprite \"A 0,0,4,4 flat red\n", "a.atlas line 2: a quote is not closed"},
        {"atlas size=4x4 material=\"m\" variants=_A,_B texture=\"t.png\"\nsprite A 0,0,4,4 flat red\n",
         "a.atlas line 2: the sprite 'A' has a fill, but its texels are the texture's"},
    };
    for (const Case& c : cases)
    {
        AtlasSource atlas;
        std::string error;
        EXPECT_FALSE(ReadAtlasSource(c.source, "a.atlas", atlas, error)) << c.source;
        // The whole message is compared, so a change to the reader's wording, or to its list of
        // glyph characters, has to be made here too.
        EXPECT_EQ(error, c.error) << c.source;
    }
}
}  // namespace
