/*
 * Turns 4x4 ETC blocks into 8-bit RGBA pixels. The image functions share DecodeImage, which walks
 * the blocks, clips those at the edge and hands each one to a small lambda; the lambda reads the
 * bytes as a big-endian 64-bit word and calls the block decoders. DecodeColor serves the three
 * colour variants: it first works out the block's mode from its bits, then writes pixels through
 * one local function that settles the alpha byte. Blocks with separate alpha are decoded in two
 * passes over the same pixels, one for R, G, B and one for A. There is no shared state beyond
 * constant tables.
 */
#include "Runtime/Image/ETCDecoder.h"

#include <algorithm>
#include <cstring>

namespace
{
// Intensity modifiers by table and pixel index (msb << 1 | lsb); the second set is that of
// punch-through blocks without the opaque bit, where index 2 is transparent.
const int32_t kModifiers[8][4] = {
    {2, 8, -2, -8}, {5, 17, -5, -17}, {9, 29, -9, -29}, {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};
// Index 0 has modifier 0 here, so it yields the plain base colour. Index 2 is written as
// transparent, so its 0 never shows.
const int32_t kModifiersNonOpaque[8][4] = {
    {0, 8, 0, -8}, {0, 17, 0, -17}, {0, 29, 0, -29}, {0, 42, 0, -42},
    {0, 60, 0, -60}, {0, 80, 0, -80}, {0, 106, 0, -106}, {0, 183, 0, -183},
};
// Offsets between paint colours in the T and H modes, picked by a 3-bit index.
const int32_t kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// A row is picked by the block's 4-bit table number and a column by the pixel's 3-bit index.
// Columns 0 to 3 lower the alpha; columns 4 to 7 raise it or, where the entry is 0, keep it.
const int32_t kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

// Bit 0 is the least significant bit of the word, so after the big-endian read the block's first
// byte is bits 56 to 63. The count must stay below 64 for the shift to be defined.
inline uint32_t Bits(uint64_t block, int32_t low, int32_t count)
{
    return static_cast<uint32_t>((block >> low) & ((1ull << count) - 1));
}

inline uint8_t Clamp255(int32_t v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Repeats the four bits, so the full range is reached: 0 stays 0, 10 becomes 170 and 15 becomes
// 255.
inline uint8_t Extend4(uint32_t v)
{
    return static_cast<uint8_t>(v << 4 | v);
}
// The top bits refill the low end: 16 becomes 132 and 31 becomes 255, where a plain shift would
// stop at 248.
inline uint8_t Extend5(uint32_t v)
{
    return static_cast<uint8_t>(v << 3 | v >> 2);
}
inline uint8_t Extend6(uint32_t v)
{
    return static_cast<uint8_t>(v << 2 | v >> 4);
}
inline uint8_t Extend7(uint32_t v)
{
    return static_cast<uint8_t>(v << 1 | v >> 6);
}

// Reads three bits as two's complement, range -4 to 3: 3 stays 3, 4 becomes -4 and 7 becomes -1.
inline int32_t SignExtend3(uint32_t v)
{
    return v & 4 ? static_cast<int32_t>(v) - 8 : static_cast<int32_t>(v);
}

// Pixel index of (x, y): the indices run column by column.
inline uint32_t PixelIndex(uint64_t block, int32_t x, int32_t y)
{
    // The high bits of the indices lie 16 above the low ones. Pixel (1, 2) is number 6, so its
    // index comes from bits 22 and 6.
    const int32_t i = x * 4 + y;
    return (Bits(block, 16 + i, 1) << 1) | Bits(block, i, 1);
}

// Chooses more than the alpha byte: for PunchThrough, DecodeColor also reads bit 33 with another
// meaning.
enum class Alpha
{
    Keep,          // colour of an RGBA8 block: R, G, B only
    Opaque,        // RGB8: alpha 255
    PunchThrough,  // RGB8A1
};

// Decodes one colour block into the top-left columns x rows pixels of its 4x4 area. The T, H and
// planar modes return early; what falls through to the end is the individual or differential mode
// with its two halves.
void DecodeColor(uint64_t block, uint8_t* destination, int32_t pitch, int32_t columns, int32_t rows, Alpha alpha)
{
    const bool punchThrough = alpha == Alpha::PunchThrough;
    // In plain blocks bit 33 selects differential against individual. Punch-through blocks have no
    // individual mode, and the same bit tells whether the block is opaque.
    const bool differential = punchThrough || Bits(block, 33, 1) != 0;
    const bool opaque = !punchThrough || Bits(block, 33, 1) != 0;
    uint8_t paint[4][3];   // T and H modes: four paint colours
    int32_t mode = 0;       // 0 individual/differential, 1 T, 2 H, 3 planar
    // Filled only in mode 0. The other modes return before it is read.
    uint8_t base[2][3];
    if (differential)
    {
        const int32_t r = static_cast<int32_t>(Bits(block, 59, 5)), g = static_cast<int32_t>(Bits(block, 51, 5)),
                      b = static_cast<int32_t>(Bits(block, 43, 5));
        const int32_t r2 = r + SignExtend3(Bits(block, 56, 3)), g2 = g + SignExtend3(Bits(block, 48, 3)),
                      b2 = b + SignExtend3(Bits(block, 40, 3));
        // A second base colour outside 0 to 31 is not an error but the mark of another mode: red
        // 31 with delta 1 gives 32 and selects T. The order of the tests matters, since once red
        // is out of range the sums of green and blue are ordinary data.
        if (r2 < 0 || r2 > 31)
            mode = 1;
        else if (g2 < 0 || g2 > 31)
            mode = 2;
        else if (b2 < 0 || b2 > 31)
            mode = 3;
        else
        {
            base[0][0] = Extend5(r); base[0][1] = Extend5(g); base[0][2] = Extend5(b);
            base[1][0] = Extend5(r2); base[1][1] = Extend5(g2); base[1][2] = Extend5(b2);
        }
    }
    else
    {
        base[0][0] = Extend4(Bits(block, 60, 4)); base[0][1] = Extend4(Bits(block, 52, 4)); base[0][2] = Extend4(Bits(block, 44, 4));
        base[1][0] = Extend4(Bits(block, 56, 4)); base[1][1] = Extend4(Bits(block, 48, 4)); base[1][2] = Extend4(Bits(block, 40, 4));
    }

    // A pixel as one 32-bit store; the colour of an RGBA8 block keeps the alpha byte in place.
    const uint32_t alphaBits = alpha == Alpha::Keep ? 0 : 0xFF000000u;
    auto write = [&](int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, bool transparent) {
        // The row offset is computed in 64 bits, so a large image does not overflow it.
        uint8_t* p = destination + static_cast<int64_t>(y) * pitch + x * 4;
        uint32_t texel = transparent ? 0u
                                     : static_cast<uint32_t>(Clamp255(r)) | static_cast<uint32_t>(Clamp255(g)) << 8 |
                                           static_cast<uint32_t>(Clamp255(b)) << 16 | alphaBits;
        // Transparent pixels occur only with PunchThrough, so here the new texel has a zero alpha
        // byte and the old alpha can be merged in. The merge makes this path read the destination,
        // while the others only write it.
        if (alpha == Alpha::Keep)
        {
            uint32_t old;
            std::memcpy(&old, p, 4);
            texel |= old & 0xFF000000u;
        }
        std::memcpy(p, &texel, 4);
    };

    if (mode == 3)
    {
        // Planar mode stores three 6-7-6-bit colours: the origin, one for x = 4 and one for y = 4.
        // Their fields are split around the bits that force the blue sum out of range, which is
        // why some are put together from pieces.
        const uint32_t ro = Bits(block, 57, 6);
        const uint32_t go = Bits(block, 56, 1) << 6 | Bits(block, 49, 6);
        const uint32_t bo = Bits(block, 48, 1) << 5 | Bits(block, 43, 2) << 3 | Bits(block, 39, 3);
        const uint32_t rh = Bits(block, 34, 5) << 1 | Bits(block, 32, 1);
        const uint32_t gh = Bits(block, 25, 7), bh = Bits(block, 19, 6);
        const uint32_t rv = Bits(block, 13, 6), gv = Bits(block, 6, 7), bv = Bits(block, 0, 6);
        // Signed, because the differences taken below can be negative.
        const int32_t o[3] = {Extend6(ro), Extend7(go), Extend6(bo)};
        const int32_t h[3] = {Extend6(rh), Extend7(gh), Extend6(bh)};
        const int32_t v[3] = {Extend6(rv), Extend7(gv), Extend6(bv)};
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < columns; ++x)
            {
                int32_t c[3];
                // Linear in x and y in quarter steps, with + 2 for rounding. Origin 100 and
                // horizontal 140 at (3, 0) give (120 + 400 + 2) >> 2 = 130. The far corner can
                // leave the byte range: origin 0 with both others 255 gives 383 at (3, 3), which
                // write clamps to 255.
                for (int32_t k = 0; k < 3; ++k)
                    c[k] = (x * (h[k] - o[k]) + y * (v[k] - o[k]) + 4 * o[k] + 2) >> 2;
                // Planar pixels have no index that could mean transparent, so they are opaque in
                // punch-through blocks too.
                write(x, y, c[0], c[1], c[2], false);
            }
        return;
    }
    if (mode == 1 || mode == 2)
    {
        uint32_t c0[3], c1[3];
        int32_t distance;
        if (mode == 1)
        {
            // Red is stored in two parts around bit 58, which takes part in the red overflow that
            // selects this mode.
            c0[0] = Bits(block, 59, 2) << 2 | Bits(block, 56, 2);
            c0[1] = Bits(block, 52, 4); c0[2] = Bits(block, 48, 4);
            c1[0] = Bits(block, 44, 4); c1[1] = Bits(block, 40, 4); c1[2] = Bits(block, 36, 4);
            // Bit 33 lies between the parts of the distance index and is skipped, as it is the
            // differential or opaque flag.
            distance = kDistances[Bits(block, 34, 2) << 1 | Bits(block, 32, 1)];
        }
        else
        {
            c0[0] = Bits(block, 59, 4);
            c0[1] = Bits(block, 56, 3) << 1 | Bits(block, 52, 1);
            c0[2] = Bits(block, 51, 1) << 3 | Bits(block, 47, 3);
            c1[0] = Bits(block, 43, 4); c1[1] = Bits(block, 39, 4); c1[2] = Bits(block, 35, 4);
            const uint32_t value0 = c0[0] << 8 | c0[1] << 4 | c0[2];
            const uint32_t value1 = c1[0] << 8 | c1[1] << 4 | c1[2];
            // Only two bits of the distance index are stored; the third is the order of the two
            // colours. With bit 34 set, bit 32 clear and value0 >= value1 the index is 5, a
            // distance of 32. The comparison uses the raw 4-bit colours packed as r, g, b.
            distance = kDistances[Bits(block, 34, 1) << 2 | Bits(block, 32, 1) << 1 | (value0 >= value1 ? 1 : 0)];
        }
        int32_t a[3], b[3];
        for (int32_t k = 0; k < 3; ++k)
        {
            a[k] = Extend4(c0[k]);
            b[k] = Extend4(c1[k]);
        }
        for (int32_t k = 0; k < 3; ++k)
        {
            // T keeps the first colour as it is and spreads the second into three; H spreads each
            // colour into two.
            if (mode == 1)
            {
                paint[0][k] = Clamp255(a[k]);
                paint[1][k] = Clamp255(b[k] + distance);
                paint[2][k] = Clamp255(b[k]);
                paint[3][k] = Clamp255(b[k] - distance);
            }
            else
            {
                paint[0][k] = Clamp255(a[k] + distance);
                paint[1][k] = Clamp255(a[k] - distance);
                paint[2][k] = Clamp255(b[k] + distance);
                paint[3][k] = Clamp255(b[k] - distance);
            }
        }
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < columns; ++x)
            {
                const uint32_t index = PixelIndex(block, x, y);
                write(x, y, paint[index][0], paint[index][1], paint[index][2], !opaque && index == 2);
            }
        return;
    }
    const bool flip = Bits(block, 32, 1) != 0;
    // The table at bit 37 belongs to the left or top half, the one at bit 34 to the right or
    // bottom half, matching sub below.
    const uint32_t tables[2] = {Bits(block, 37, 3), Bits(block, 34, 3)};
    // The four colours of each half, then one lookup a pixel.
    uint8_t colors[2][4][3];
    for (int32_t sub = 0; sub < 2; ++sub)
        for (int32_t index = 0; index < 4; ++index)
        {
            // Base 132 with table 1 and index 1 gives 132 + 17 = 149 for each channel of that
            // value. One modifier serves all three channels, so a half varies in brightness, apart
            // from clamping.
            const int32_t m = opaque ? kModifiers[tables[sub]][index] : kModifiersNonOpaque[tables[sub]][index];
            for (int32_t k = 0; k < 3; ++k)
                colors[sub][index][k] = Clamp255(base[sub][k] + m);
        }
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x)
        {
            // Without the flip bit the halves are two columns wide and lie side by side; with it
            // they are two rows high, one above the other.
            const int32_t sub = flip ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
            const uint32_t index = PixelIndex(block, x, y);
            const uint8_t* c = colors[sub][index];
            write(x, y, c[0], c[1], c[2], !opaque && index == 2);
        }
}

// Builds the word byte by byte, so the result does not depend on the host's byte order or on the
// alignment of p.
inline uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int32_t i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}

// Walks the source's blocks in row order and decodes those that touch the destination. width and
// height describe the encoded image, the destination sizes describe the pixels to write, and the
// two may differ.
template <typename BlockDecoder>
void DecodeImage(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth,
                 int32_t destinationHeight, int32_t blockBytes, BlockDecoder decode)
{
    if (destination == nullptr || source == nullptr || width < 1 || height < 1)
        return;
    // Rounded up, so a partial block counts in full: width 5 takes two blocks a row.
    const int32_t across = (width + 3) / 4, down = (height + 3) / 4;
    const int32_t pitch = destinationWidth * 4;
    for (int32_t by = 0; by < down; ++by)
    {
        // A destination 6 high gets four rows from the first block row and two from the second;
        // zero or less means that the block lies wholly below it.
        const int32_t rows = std::min(4, destinationHeight - 4 * by);
        // The source pointer moves in the loop header, so the continue below still steps over a
        // skipped block. Moved into the body, it would leave later blocks reading the wrong bytes.
        for (int32_t bx = 0; bx < across; ++bx, source += blockBytes)
        {
            const int32_t columns = std::min(4, destinationWidth - 4 * bx);
            if (rows <= 0 || columns <= 0)
                continue;
            decode(source, destination + static_cast<int64_t>(4 * by) * pitch + static_cast<int64_t>(4 * bx) * 4, pitch,
                   columns, rows);
        }
    }
}
}  // namespace

void DecodeETC2RGBBlock(uint64_t block, uint8_t* destination, int32_t pitch, int32_t columns, int32_t rows)
{
    DecodeColor(block, destination, pitch, columns, rows, Alpha::Opaque);
}

void DecodeETC2RGBA1Block(uint64_t block, uint8_t* destination, int32_t pitch, int32_t columns, int32_t rows)
{
    DecodeColor(block, destination, pitch, columns, rows, Alpha::PunchThrough);
}

void DecodeETC2ColorBlock(uint64_t block, uint8_t* destination, int32_t pitch, int32_t columns, int32_t rows)
{
    DecodeColor(block, destination, pitch, columns, rows, Alpha::Keep);
}

// Each alpha is base + modifier * multiplier, clamped. Base 100, multiplier 3 and table 0 give 142
// for index 7 and 55 for index 3. A multiplier of 0 gives the whole block the base value.
void DecodeEACAlphaBlock(uint64_t block, uint8_t* destination, int32_t pitch, int32_t columns, int32_t rows)
{
    const int32_t base = static_cast<int32_t>(Bits(block, 56, 8));
    const int32_t multiplier = static_cast<int32_t>(Bits(block, 52, 4));
    const int32_t* modifiers = kAlphaModifiers[Bits(block, 48, 4)];
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x)
        {
            const int32_t i = x * 4 + y;
            // The indices start at the high end: pixel 0 uses bits 45 to 47 and pixel 15 uses bits
            // 0 to 2, with pixels counted down the columns as in PixelIndex.
            const uint32_t index = Bits(block, 45 - 3 * i, 3);
            destination[static_cast<int64_t>(y) * pitch + x * 4 + 3] = Clamp255(base + modifiers[index] * multiplier);
        }
}

void DecodeETC2RGBImage(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height,
                        int32_t destinationWidth, int32_t destinationHeight)
{
    DecodeImage(destination, source, width, height, destinationWidth, destinationHeight, 8,
                [](const uint8_t* s, uint8_t* d, int32_t pitch, int32_t columns, int32_t rows) {
                    DecodeETC2RGBBlock(ReadBigEndian64(s), d, pitch, columns, rows);
                });
}

void DecodeETC2RGBA1Image(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height,
                          int32_t destinationWidth, int32_t destinationHeight)
{
    DecodeImage(destination, source, width, height, destinationWidth, destinationHeight, 8,
                [](const uint8_t* s, uint8_t* d, int32_t pitch, int32_t columns, int32_t rows) {
                    DecodeETC2RGBA1Block(ReadBigEndian64(s), d, pitch, columns, rows);
                });
}

void DecodeETC2RGBA8Image(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height,
                          int32_t destinationWidth, int32_t destinationHeight)
{
    DecodeImage(destination, source, width, height, destinationWidth, destinationHeight, 16,
                [](const uint8_t* s, uint8_t* d, int32_t pitch, int32_t columns, int32_t rows) {
                    // The alpha half comes first in the 16 bytes, so the colour word is at + 8.
                    // The colour pass carries over whatever alpha the destination held, and the
                    // alpha pass then replaces it.
                    DecodeETC2ColorBlock(ReadBigEndian64(s + 8), d, pitch, columns, rows);
                    DecodeEACAlphaBlock(ReadBigEndian64(s), d, pitch, columns, rows);
                });
}
