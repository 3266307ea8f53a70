/*
 * Translates the engine's numbers for compare functions, blend factors, texture formats and the
 * like into GL constants, and device formats into rows of one format table. The constant tables
 * are indexed directly by engine value, so the position of an entry is its meaning.
 * BuildTranslation fills a GlTranslation for one device: it copies the format-to-row maps, lets
 * BuildFormatRows adapt the base rows to the capabilities and GL level, then sets the targets and,
 * from those, the sampler types. Until it has run, texture and render-texture format lookups
 * answer unsupported. MakeGlBlendRecord and MakeGlStencilRecord need no GlTranslation; they use
 * the constant tables alone.
 */
#include "Runtime/GfxDevice/opengles/GlTranslation.h"

#include <iterator>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/opengles/GlEntryPoints.h"

// Indexes 0 and 8 both mean "always pass"; index 0 is also what MakeGlStencilRecord falls back to
// for a comparison number above 8.
const uint32_t kGlCompareFunction[9] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Has exactly eight entries because MakeGlStencilRecord masks the index with 7 instead of checking
// its range.
const uint32_t kGlStencilOperation[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// BlendFactor stores these in 16 bits. Factors 1 and 0 (GL_ONE, GL_ZERO) as source and destination
// are the pair MakeGlBlendRecord takes as "no blending".
const uint32_t kGlBlendFactor[11] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                     GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
#define VEXRA_X16(v) v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v
// Five basic operations (0 to 4), sixteen invalid entries (5 to 20) and fifteen advanced equations
// (21 to 35) make 36. The filler keeps GL_MULTIPLY_KHR at 21, where IsAdvanced starts its range; a
// change in its length would shift the advanced equations away from that test.
const uint32_t kGlBlendOperation[36] = {
    GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX, VEXRA_X16(kGlInvalidMarker),
    GL_MULTIPLY_KHR, GL_SCREEN_KHR, GL_OVERLAY_KHR, GL_DARKEN_KHR, GL_LIGHTEN_KHR, GL_COLORDODGE_KHR,
    GL_COLORBURN_KHR, GL_HARDLIGHT_KHR, GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR, GL_EXCLUSION_KHR, GL_HSL_HUE_KHR,
    GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR};
#undef VEXRA_X16
const uint32_t kGlShaderStage[6] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                    GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER, GL_COMPUTE_SHADER};
// Index 2 has no GL primitive in this table, so its marker must be caught before a draw uses the
// value.
const uint32_t kGlPrimitive[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, kGlInvalidMarker, GL_LINES, GL_LINE_STRIP, GL_POINTS};
// Colour attachment n is at index n + 3, so attachment 0 is at 3 and attachment 7 at 10. Index 1
// has no GL buffer.
const uint32_t kGlReadDrawBuffer[11] = {GL_NONE, kGlInvalidMarker, GL_BACK, GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                        GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3, GL_COLOR_ATTACHMENT4,
                                        GL_COLOR_ATTACHMENT5, GL_COLOR_ATTACHMENT6, GL_COLOR_ATTACHMENT7};
// The first index says whether mipmaps are used, the second is the filter mode. Mode 2 blends
// between two mips, so it has no value in the row without mipmaps.
const uint32_t kGlMinFilter[2][3] = {{GL_NEAREST, GL_LINEAR, kGlInvalidMarker},
                                     {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR}};
// Magnification never reads a mip chain, so modes 1 and 2 are both plain linear.
const uint32_t kGlMagFilter[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
const uint32_t kGlWrapMode[2] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// Index 3 is a combination, colour and depth together, not a fourth buffer.
const uint32_t kGlBufferBits[4] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
// Indexed by capability number. A list shorter than kGlCapCount still compiles and leaves zeros at
// its end, so a new capability needs its enum inserted at the matching position.
const uint32_t kGlCapabilityEnum[kGlCapCount] = {
    GL_BLEND, GL_CULL_FACE, GL_DEBUG_OUTPUT, GL_DEBUG_OUTPUT_SYNCHRONOUS, GL_DEPTH_TEST, GL_DITHER,
    GL_FRAMEBUFFER_SRGB, GL_LINE_SMOOTH, GL_MULTISAMPLE, GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE,
    GL_RASTERIZER_DISCARD, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
    GL_TEXTURE_CUBE_MAP_SEAMLESS, GL_PROGRAM_POINT_SIZE};
// The three code tables below use separate bits: kind bits 0 and 1, component count bits 2 and 3,
// format bits 4 to 6. One code of each can therefore be combined without overlap, for example kind
// 1, three components and format 2 give 1 + 8 + 48 = 57.
const uint8_t kGlAttributeKindCode[4] = {0, 1, 2, 3};
// A count n from 1 to 4 gives (n - 1) * 4; count 0 shares the code of count 1.
const uint8_t kGlAttributeComponentCode[5] = {0, 0, 4, 8, 12};
// Not in ascending order: format 2 is 48 and format 3 is 32, so the code cannot be computed as
// index * 16.
const uint8_t kGlAttributeFormatCode[5] = {0, 16, 48, 32, 64};
// In the order of GlBarrierKind, which indexes it. The GL bit is not 1 << kind: GL leaves out
// 0x10, so kind 4 (shader image access) is 0x20.
const uint32_t kGlMemoryBarrierBit[13] = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT, GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT, GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT, GL_TEXTURE_UPDATE_BARRIER_BIT, GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT, GL_TRANSFORM_FEEDBACK_BARRIER_BIT, GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT};
const uint32_t kGlSRGBDecode[2] = {GL_DECODE_EXT, GL_SKIP_DECODE_EXT};
const uint32_t kGlBufferUsageHint[11] = {GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_COPY,
                                         GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_DRAW,
                                         GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW};
// Each row lists what the red, green, blue and alpha outputs read. Row 5 swaps red and blue and
// forces alpha to one, row 6 swaps them and keeps alpha, and row 7 makes an alpha-only texture out
// of a red one. The fifth number of a format row selects a row here: format row 13 stores GL_R8
// and uses swizzle 7.
const uint32_t kGlSwizzleTable[9][4] = {
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE}, {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},   {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE}};

namespace
{
// Relies on the table layout: the sRGB variant of a listed linear row is the row right after it.
// Row 3 (GL_RGBA8) gives 4 (GL_SRGB8_ALPHA8); row 4 is not listed and gives 4 again, and row 12,
// which has no sRGB variant, stays 12. Inserting a format row means renumbering this list, both
// format maps, the reverse map and the row numbers in BuildFormatRows.
constexpr uint8_t MakeSRGBRowMap(int row)
{
    constexpr uint8_t kLinear[] = {1, 3, 5, 7, 9, 39, 41, 43, 48, 50, 52, 54, 56, 60, 62, 64, 66, 72, 74, 76, 78, 80, 82};
    for (uint8_t linear : kLinear)
        if (linear == row)
            return static_cast<uint8_t>(row + 1);
    return static_cast<uint8_t>(row);
}

// Engine texture format -> row (0 and -1: no row).
constexpr int32_t kTextureFormatMap[kGlTextureFormatCount] = {
    0, 13, 20, 1, 3, 9, 27, 17, 5, 14, 39, 41, 43, 19, 7, 21, 22, 23, 24, 25, 27, 0, 28, 26, 47, 48, 45, 46, 0, 0, 50, 54,
    52, 56, 60, 58, 59, 0, 0, 0, 0, 68, 69, 70, 71, 62, 64, 66, 72, 74, 76, 78, 80, 82, 72, 74, 76, 78, 80, 82, 0, 0, 31, 12};
// Engine render-texture format -> row. Format 0 is a real format here (row 3); entries of 0 or -1
// are the ones RowOfRenderTextureFormat reports as unsupported.
constexpr int32_t kRenderTextureFormatMap[kGlRenderTextureFormatCount] = {
    3, 0, 23, 0, 17, 19, 18, 0, 11, 0, 16, 27, 25, 22, 24, 21, 12, 34, 33, 32, 7, -1, 29, 15, 30, 31};

// Shorthand for the flag that marks a row as allocated with immutable texture storage;
// BuildFormatRows clears it where the device has no such storage.
constexpr uint32_t S = kGlFormatImmutable;
constexpr uint32_t kHalfMarker = 0xFFFF0001u;   // replaced by the level's half-float type

// The rows of a device with texture storage, sRGB, texture swizzle, packed depth-stencil and 24-bit depth.
const GlFormatRow kBaseRows[kGlFormatRowCount] = {
    {0, 0, 0, 0, 0, 0},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 3, 3},
    {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 3, 3},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 4, 4},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 4, 4},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 5, 3},
    {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 5, 3},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 6, 4},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 6, 4},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 8, 4},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 8, 4},
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S, 4, 4},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, S, 1, 1},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, S, 7, 1},
    {GL_R16, GL_RED, GL_UNSIGNED_SHORT, S, 7, 2},
    {GL_RG16, GL_RG, GL_UNSIGNED_SHORT, S, 2, 4},
    {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, S, 4, 8},
    {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, S, 3, 2},
    {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, S, 4, 2},
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 4, 2},
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 6, 2},
    {GL_R16F, GL_RED, kHalfMarker, S | kGlFormatHalf, 1, 2},
    {GL_RG16F, GL_RG, kHalfMarker, S | kGlFormatHalf, 2, 4},
    {GL_RGBA16F, GL_RGBA, kHalfMarker, S | kGlFormatHalf, 4, 8},
    {GL_R32F, GL_RED, GL_FLOAT, S | kGlFormatFloat, 1, 4},
    {GL_RG32F, GL_RG, GL_FLOAT, S | kGlFormatFloat, 2, 8},
    {GL_RGB32F, GL_RGB, GL_FLOAT, S | kGlFormatFloat, 3, 12},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT, S | kGlFormatFloat, 4, 16},
    {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, S, 3, 4},
    {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, S, 3, 4},
    {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, S | kGlFormatInteger, 4, 8},
    {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, S, 2, 2},
    {GL_R32I, GL_RED_INTEGER, GL_INT, S | kGlFormatInteger, 1, 4},
    {GL_RG32I, GL_RG_INTEGER, GL_INT, S | kGlFormatInteger, 2, 8},
    {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, S | kGlFormatInteger, 4, 16},
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, S | kGlFormatDepth, 4, 2},
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, S | kGlFormatDepth | kGlFormatStencil, 4, 3},
    {GL_STENCIL_INDEX8, 0, 0, S | kGlFormatStencil, 4, 1},
    {GL_COVERAGE_COMPONENT4_NV, 0, 0, S, 4, 0},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, S | kGlFormatCompressed, 3, 8},
    {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0, S | kGlFormatCompressed, 3, 8},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_RED_RGTC1, 0, 0, S | kGlFormatCompressed, 1, 8},
    {GL_COMPRESSED_RG_RGTC2, 0, 0, S | kGlFormatCompressed, 2, 16},
    {GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 0, 0, S | kGlFormatCompressed, 3, 16},
    {GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, S | kGlFormatCompressed, 3, 32},
    {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, 0, 0, S | kGlFormatCompressed, 3, 32},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, S | kGlFormatCompressed, 3, 32},
    {GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, 0, 0, S | kGlFormatCompressed, 3, 32},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, S | kGlFormatCompressed, 4, 32},
    {GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, 0, 0, S | kGlFormatCompressed, 4, 32},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, S | kGlFormatCompressed, 4, 32},
    {GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, 0, 0, S | kGlFormatCompressed, 4, 32},
    {GL_ATC_RGB_AMD, 0, 0, S | kGlFormatCompressed, 3, 8},
    {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGB8_ETC2, 0, 0, S | 0x03, 3, 16},
    {GL_COMPRESSED_SRGB8_ETC2, 0, 0, S | 0x03, 3, 16},
    {GL_COMPRESSED_RGB8_ETC2, 0, 0, S | 0x03, 3, 8},
    {GL_COMPRESSED_SRGB8_ETC2, 0, 0, S | 0x03, 3, 8},
    {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, S | 0x03, 4, 8},
    {GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, S | 0x03, 4, 8},
    {GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, S | 0x03, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, S | 0x03, 4, 16},
    {GL_COMPRESSED_R11_EAC, 0, 0, S | 0x03, 1, 8},
    {GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, S | 0x03, 1, 8},
    {GL_COMPRESSED_RG11_EAC, 0, 0, S | 0x03, 2, 16},
    {GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, S | 0x03, 2, 16},
    {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0, 0, S | kGlFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, 0, 0, S | kGlFormatCompressed, 4, 16},
};

// One GL internal format and the format row it is read back as.
struct GlFormatPair
{
    uint32_t internalFormat;
    int32_t row;
};
// Several GL formats may lead to one row (0x8C42 and 0x8C43 both give 4), but each format gives
// one row. Rows that share an internal format, such as 1 and 5 with GL_RGB8, therefore cannot be
// told apart by a reverse lookup. The entries are sorted, though the linear search does not depend
// on it.
const GlFormatPair kReverseMap[] = {
    {0x1906, 13}, {0x803C, 13}, {0x803E, 14}, {0x8051, 1},  {0x8056, 19}, {0x8057, 18}, {0x8059, 11}, {0x805B, 16},
    {0x81A5, 35}, {0x81A6, 36}, {0x822A, 21}, {0x822C, 15}, {0x822D, 21}, {0x822E, 24}, {0x822F, 22}, {0x8230, 25},
    {0x83F0, 39}, {0x83F2, 41}, {0x83F3, 43}, {0x87EE, 59}, {0x8814, 27}, {0x8815, 26}, {0x881A, 23}, {0x88F0, 36},
    {0x8A54, 51}, {0x8A55, 53}, {0x8A56, 55}, {0x8A57, 57}, {0x8C00, 52}, {0x8C01, 50}, {0x8C02, 56}, {0x8C03, 54},
    {0x8C3A, 29}, {0x8C3D, 28}, {0x8C41, 2},  {0x8C42, 4},  {0x8C43, 4},  {0x8C4C, 40}, {0x8C4E, 42}, {0x8C4F, 44},
    {0x8C92, 58}, {0x8D62, 17}, {0x8D64, 60}, {0x8DBB, 45}, {0x8DBD, 46}, {0x8E2C, 35}, {0x8E8C, 48}, {0x8E8D, 49},
    {0x8E8F, 47}, {0x9270, 68}, {0x9271, 69}, {0x9272, 70}, {0x9273, 71}, {0x9274, 62}, {0x9276, 64}, {0x9278, 66},
    {0x93A1, 7},  {0x93B0, 72}, {0x93B2, 74}, {0x93B4, 76}, {0x93B7, 78}, {0x93BB, 80}, {0x93BD, 82}, {0x93D0, 73},
    {0x93D2, 75}, {0x93D4, 77}, {0x93D7, 79}, {0x93DB, 81}, {0x93DD, 83}};

// Copies the base rows, then patches them for the device. The order of the patches matters: later
// ones overwrite or read what earlier ones left, as noted at each. Row 0 stays all zeros and
// serves as the empty row.
void BuildFormatRows(GlFormatRow* rows, const GraphicsCaps::GLES& gles, int32_t level)
{
    const bool es2 = level == kGlLevelES20;
    const bool es = IsGlLevelES(level);
    // ES 2.0 takes its half-float type from an extension, whose enum has another value than the
    // core GL_HALF_FLOAT.
    const uint32_t halfType = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    for (int32_t i = 0; i < kGlFormatRowCount; ++i)
    {
        rows[i] = kBaseRows[i];
        if (rows[i].type == kHalfMarker)
            rows[i].type = halfType;
        // This must precede the later patches that replace whole flag words, since those already
        // take storage into account.
        if (!gles.hasTextureStorage)
            rows[i].flags &= ~S;
    }
    // The immutable flag if the device has texture storage, for patches that set a flag word anew
    // and must not bring the bit back on a device without it.
    const uint32_t storage = gles.hasTextureStorage ? S : 0;
    // Storage allocation takes sized internal formats, so the unsized names are set just where ES
    // 2.0 has to do without it.
    if (es2 && !gles.hasTextureStorage)
    {
        rows[7].internalFormat = GL_RGBA;
        rows[7].format = GL_RGBA;
        rows[2].internalFormat = rows[6].internalFormat = GL_SRGB_EXT;
        rows[4].internalFormat = rows[8].internalFormat = rows[10].internalFormat = GL_SRGB_ALPHA_EXT;
        if (gles.hasSRGB)
        {
            rows[2].format = rows[6].format = GL_SRGB_EXT;
            rows[4].format = GL_SRGB_ALPHA_EXT;
        }
    }
    // Without sRGB support the S3TC, BPTC and PVRTC sRGB rows take the internal format of the
    // linear row before them: row 40 gets the DXT1 name of row 39. Such a texture still loads, but
    // is sampled without sRGB decoding.
    if (!gles.hasSRGB)
        for (int32_t row : {40, 42, 44, 49, 51, 53, 55, 57})
            rows[row].internalFormat = rows[row - 1].internalFormat;
    // With swizzleSupport 2, row 13 stays GL_R8 and swizzle 7 moves red into alpha. Otherwise it
    // becomes GL_ALPHA, which delivers its value in alpha without a swizzle.
    if (gles.swizzleSupport != 2)
    {
        rows[13].internalFormat = GL_ALPHA;
        rows[13].format = GL_ALPHA;
        rows[13].type = GL_UNSIGNED_BYTE;
    }
    // Replaces the whole flag word, which loses nothing because the base row 13 carries the
    // storage bit alone. ES 2.0 and swizzleSupport 0 clear that bit even if the device has texture
    // storage.
    rows[13].flags = (!es2 && gles.swizzleSupport != 0) ? storage : 0;
    // Here the pixels are uploaded in BGRA order instead of being swizzled. It runs after the ES
    // 2.0 patch and overrides its row 7: ES 2.0 without storage ends with GL_BGRA_EXT as both
    // format and internal format. With storage, ES needs the sized GL_BGRA8_EXT; desktop GL keeps
    // GL_RGBA8 inside and takes BGRA as the upload order.
    if (gles.swizzleSupport == 1)
    {
        rows[7].format = rows[8].format = GL_BGRA_EXT;
        rows[7].internalFormat = es ? (gles.hasTextureStorage ? GL_BGRA8_EXT : GL_BGRA_EXT) : GL_RGBA8;
    }
    // ETC1 has no sRGB form, so on ES 2.0 rows 60 and 61 become the same format and the sRGB
    // request has no effect there.
    if (es2)
        rows[60].internalFormat = rows[61].internalFormat = GL_ETC1_RGB8_OES;
    // Must come before the depth-stencil fallback, which copies the internal format of row 35 when
    // there is no 24-bit depth.
    if (gles.hasNonlinearDepth16)
        rows[35].internalFormat = GL_DEPTH_COMPONENT16_NONLINEAR_NV;
    // Row 36 turns into a depth-only format, 24-bit if possible, else the one of row 35. It keeps
    // its old flags, the stencil bit included, so RowHasDepthAndStencil still answers true for it.
    if (!gles.hasPackedDepthStencil)
    {
        if (gles.hasDepth24)
            rows[36] = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, rows[36].flags, 4, 3};
        else
            rows[36] = {rows[35].internalFormat, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, rows[36].flags, 4, 3};
    }
    // Rows 39 to 44 are the S3TC formats. Assigning the word drops the immutable flag even though
    // the device has texture storage for other formats.
    if (gles.compressedWithoutStorage)
        for (int32_t row = 39; row <= 44; ++row)
            rows[row].flags = kGlFormatCompressed;
    // Rows 60 to 71 are the ETC and EAC formats. The flags named here are all that remain, so a
    // flag added to these base rows is lost on such a device unless it is added here too.
    if (gles.etcWithoutStorage)
        for (int32_t row = 60; row <= 71; ++row)
            rows[row].flags = kGlFormatCompressed | kGlFormatBlockMin4;
}
}  // namespace

// Written out by hand for rows 0 to 83, so that the table is a compile-time constant. Each number
// must stand at its own position, and a new format row needs its entry: a missing one at the end
// would silently map to row 0.
const uint8_t kGlSRGBRowMap[kGlFormatRowCount] = {
#define VEXRA_R(n) MakeSRGBRowMap(n)
    VEXRA_R(0),  VEXRA_R(1),  VEXRA_R(2),  VEXRA_R(3),  VEXRA_R(4),  VEXRA_R(5),  VEXRA_R(6),  VEXRA_R(7),  VEXRA_R(8),
    VEXRA_R(9),  VEXRA_R(10), VEXRA_R(11), VEXRA_R(12), VEXRA_R(13), VEXRA_R(14), VEXRA_R(15), VEXRA_R(16), VEXRA_R(17),
    VEXRA_R(18), VEXRA_R(19), VEXRA_R(20), VEXRA_R(21), VEXRA_R(22), VEXRA_R(23), VEXRA_R(24), VEXRA_R(25), VEXRA_R(26),
    VEXRA_R(27), VEXRA_R(28), VEXRA_R(29), VEXRA_R(30), VEXRA_R(31), VEXRA_R(32), VEXRA_R(33), VEXRA_R(34), VEXRA_R(35),
    VEXRA_R(36), VEXRA_R(37), VEXRA_R(38), VEXRA_R(39), VEXRA_R(40), VEXRA_R(41), VEXRA_R(42), VEXRA_R(43), VEXRA_R(44),
    VEXRA_R(45), VEXRA_R(46), VEXRA_R(47), VEXRA_R(48), VEXRA_R(49), VEXRA_R(50), VEXRA_R(51), VEXRA_R(52), VEXRA_R(53),
    VEXRA_R(54), VEXRA_R(55), VEXRA_R(56), VEXRA_R(57), VEXRA_R(58), VEXRA_R(59), VEXRA_R(60), VEXRA_R(61), VEXRA_R(62),
    VEXRA_R(63), VEXRA_R(64), VEXRA_R(65), VEXRA_R(66), VEXRA_R(67), VEXRA_R(68), VEXRA_R(69), VEXRA_R(70), VEXRA_R(71),
    VEXRA_R(72), VEXRA_R(73), VEXRA_R(74), VEXRA_R(75), VEXRA_R(76), VEXRA_R(77), VEXRA_R(78), VEXRA_R(79), VEXRA_R(80),
    VEXRA_R(81), VEXRA_R(82), VEXRA_R(83)
#undef VEXRA_R
};

namespace
{
// Factor 5 gives GL_SRC_ALPHA; 11 and above lie outside the table and give the 16-bit marker
// instead of reading past its end.
uint16_t BlendFactor(uint8_t factor)
{
    return factor < std::size(kGlBlendFactor) ? static_cast<uint16_t>(kGlBlendFactor[factor]) : kGlInvalidMarker16;
}

// Invalid numbers take two ways: 5 to 20 find the table's 32-bit marker, which the cast narrows,
// and 36 and above get the 16-bit marker directly.
uint16_t BlendOperation(uint8_t operation)
{
    return operation < std::size(kGlBlendOperation) ? static_cast<uint16_t>(kGlBlendOperation[operation])
                                                    : kGlInvalidMarker16;
}

// Engine blend operations 3 and 4 are min and max, 21-35 the advanced equations.
bool IsMinMax(uint8_t operation)
{
    return operation == 3 || operation == 4;
}

bool IsAdvanced(uint8_t operation)
{
    return operation >= 21 && operation <= 35;
}
}  // namespace

// Blending counts as enabled if the description's flag 1 is set or if one of the eight targets
// differs from GL_ONE, GL_ZERO with GL_FUNC_ADD. All eight are tested, whether or not they are
// bound, so a target left zeroed (source factor 0 is GL_ZERO) turns blending on; an unused target
// has to hold factors 1 and 0.
GlBlendRecord MakeGlBlendRecord(const GfxBlendState& description)
{
    GlBlendRecord record{};
    record.source = description;
    record.blendEnabled = (description.flags & 1u) != 0;
    for (int i = 0; i < 8; ++i)
    {
        const GfxBlendTarget& in = description.renderTarget[i];
        GlBlendTargetRecord& out = record.target[i];
        out.srcColor = BlendFactor(in.srcBlend);
        out.dstColor = BlendFactor(in.dstBlend);
        out.srcAlpha = BlendFactor(in.srcBlendAlpha);
        out.dstAlpha = BlendFactor(in.dstBlendAlpha);
        out.colorOp = BlendOperation(in.blendOp);
        out.alphaOp = BlendOperation(in.blendOpAlpha);
        // Colour and alpha operations are judged together, so a target can carry both class bits,
        // for example with min for colour and an advanced equation for alpha.
        const bool minMax = IsMinMax(in.blendOp) || IsMinMax(in.blendOpAlpha);
        const bool advanced = IsAdvanced(in.blendOp) || IsAdvanced(in.blendOpAlpha);
        out.opClass = static_cast<uint16_t>((minMax ? kGlBlendOpMinMax : 0) | (advanced ? kGlBlendOpAdvanced : 0));
        // Compares the translated values, so an invalid factor or operation, being none of these
        // constants, also enables blending.
        if (out.srcColor != GL_ONE || out.dstColor != GL_ZERO || out.srcAlpha != GL_ONE || out.dstAlpha != GL_ZERO ||
            out.colorOp != GL_FUNC_ADD || out.alphaOp != GL_FUNC_ADD)
            record.blendEnabled = true;
    }
    return record;
}

// Packs the front face into gl[0] to gl[3] and the back face into gl[4] to gl[7], each as
// comparison, pass, fail, depth fail; the back face's depth-fail operation is at 1 * 4 + 3 = 7.
// glStencilOpSeparate takes fail, depth fail, pass, so the values cannot be handed over in stored
// order.
GlStencilRecord MakeGlStencilRecord(const GfxStencilState& description)
{
    GlStencilRecord record{};
    record.source = description;
    const GfxStencilFace* faces[2] = {&description.front, &description.back};
    for (int i = 0; i < 2; ++i)
    {
        const GfxStencilFace& face = *faces[i];
        // Bad input is treated in two ways: a comparison above 8 becomes GL_ALWAYS, while an
        // operation number wraps, so that 9 acts as 1 (GL_ZERO).
        record.gl[i * 4 + 0] = static_cast<uint16_t>(kGlCompareFunction[face.comp < 9 ? face.comp : 0]);
        record.gl[i * 4 + 1] = static_cast<uint16_t>(kGlStencilOperation[face.pass & 7]);
        record.gl[i * 4 + 2] = static_cast<uint16_t>(kGlStencilOperation[face.fail & 7]);
        record.gl[i * 4 + 3] = static_cast<uint16_t>(kGlStencilOperation[face.zFail & 7]);
    }
    return record;
}

// The state before BuildTranslation: one framebuffer target for reading and drawing, 2D and cube
// textures only, and empty format tables. The depth rows already have their final numbers.
GlTranslation::GlTranslation()
    : m_FramebufferTargets{GL_FRAMEBUFFER, GL_FRAMEBUFFER},
      m_TextureTargets{GL_TEXTURE_2D, kGlInvalidMarker, GL_TEXTURE_CUBE_MAP, kGlInvalidMarker, kGlInvalidMarker, kGlInvalidMarker},
      m_ExtraTargets{dynamic_array<uint32_t>(MemLabel::DynamicArray), dynamic_array<uint32_t>(MemLabel::DynamicArray),
                     dynamic_array<uint32_t>(MemLabel::DynamicArray), dynamic_array<uint32_t>(MemLabel::DynamicArray),
                     dynamic_array<uint32_t>(MemLabel::DynamicArray), dynamic_array<uint32_t>(MemLabel::DynamicArray)},
      m_Rows{},
      m_TextureFormatRows{},
      m_RenderTextureFormatRows{},
      m_DepthFormatRows{0, 35, 36},
      m_VertexTypes{},
      m_BufferTargets{},
      m_LabelTypes{}
{
}

// The marker has two causes a caller cannot tell apart: a dimension outside the range, or one this
// device does not support.
uint32_t GlTranslation::TextureTarget(int32_t dimension) const
{
    if (dimension < kGlTexDim2D || dimension > kGlTexDimBuffer)
        return kGlInvalidMarker;
    return m_TextureTargets[dimension - kGlTexDim2D];
}

// The main target plus the ones added by AddExtraTarget. An unsupported dimension counts 0 even if
// extra targets were added to it.
int32_t GlTranslation::TargetCount(int32_t dimension) const
{
    if (TextureTarget(dimension) == kGlInvalidMarker)
        return 0;
    return 1 + static_cast<int32_t>(m_ExtraTargets[dimension - kGlTexDim2D].size());
}

// Index 0 is the main target and index i the extra target i - 1. With the range 0 to TargetCount -
// 1 a caller can visit every target of a dimension.
uint32_t GlTranslation::TargetAt(int32_t dimension, int32_t i) const
{
    VEXRA_ASSERT(i >= 0 && i < TargetCount(dimension));
    return i == 0 ? TextureTarget(dimension) : m_ExtraTargets[dimension - kGlTexDim2D][static_cast<size_t>(i - 1)];
}

// Looks through the main targets, then the extra ones, and gives -1 for an unknown target.
// Unsupported dimensions hold the marker in their slot, so without the second test the marker
// itself would be found as a dimension.
int32_t GlTranslation::DimensionOfTarget(uint32_t target) const
{
    for (int32_t dimension = kGlTexDim2D; dimension <= kGlTexDimBuffer; ++dimension)
        if (m_TextureTargets[dimension - kGlTexDim2D] == target && target != kGlInvalidMarker)
            return dimension;
    auto found = m_ExtraTargetMap.find(target);
    return found != m_ExtraTargetMap.end() ? found->second : -1;
}

// Gives -1 also for a sampler type whose texture target the device lacks, because BuildTranslation
// does not enter those.
int32_t GlTranslation::DimensionOfSamplerType(uint32_t samplerType) const
{
    auto found = m_SamplerTypes.find(samplerType);
    return found != m_SamplerTypes.end() ? found->second : -1;
}

// Keeps two views in step: the array serves TargetAt, the map DimensionOfTarget. Adding a target
// twice lengthens the array again, while emplace keeps the dimension entered first.
// BuildTranslation does not clear either, so extra targets outlive a rebuild.
void GlTranslation::AddExtraTarget(int32_t dimension, uint32_t target)
{
    VEXRA_ASSERT(dimension >= kGlTexDim2D && dimension <= kGlTexDimBuffer);
    m_ExtraTargets[dimension - kGlTexDim2D].push_back(target);
    m_ExtraTargetMap.emplace(target, dimension);
}

// If execution continues past the assert, a bad row number yields the all-zero row 0, for which
// the Row... tests below answer false.
const GlFormatRow& GlTranslation::FormatRow(int32_t row) const
{
    VEXRA_ASSERT_MSG(row >= 0 && row < kGlFormatRowCount, "format row out of range (an unsupported format reached the GL layer)");
    return m_Rows[row >= 0 && row < kGlFormatRowCount ? row : 0];
}

// Both bits must be set; row 35 (depth alone) and row 37 (stencil alone) do not qualify.
bool GlTranslation::RowHasDepthAndStencil(int32_t row) const
{
    const uint32_t both = kGlFormatDepth | kGlFormatStencil;
    return (FormatRow(row).flags & both) == both;
}

// True for half and full floats, rows 21 to 27. The packed formats GL_RGB9_E5 and
// GL_R11F_G11F_B10F carry neither flag and answer false.
bool GlTranslation::RowIsFloat(int32_t row) const
{
    return (FormatRow(row).flags & (kGlFormatFloat | kGlFormatHalf)) != 0;
}

bool GlTranslation::RowIsInteger(int32_t row) const
{
    return (FormatRow(row).flags & kGlFormatInteger) != 0;
}

bool GlTranslation::RowIsCompressed(int32_t row) const
{
    return (FormatRow(row).flags & kGlFormatCompressed) != 0;
}

// Format 4 is row 3, or row 4 when sRGB is asked for. A format without an sRGB variant returns its
// linear row without notice: format 1 is row 13 either way.
int32_t GlTranslation::RowOfTextureFormat(int32_t format, bool sRGB) const
{
    // Format 0 and the formats without a row (stored as row 0) are not textures this back end can
    // make; a format number read from a file may also lie outside the table.
    if (format < 0 || format >= kGlTextureFormatCount || m_TextureFormatRows[format] <= 0)
        return kGlFormatUnsupported;
    const int32_t row = m_TextureFormatRows[format];
    return sRGB ? kGlSRGBRowMap[row] : row;
}

// Works like RowOfTextureFormat, but format 0 is valid: it gives row 3, or 4 with sRGB. Format 2
// (half-float RGBA, row 23) ignores the sRGB request.
int32_t GlTranslation::RowOfRenderTextureFormat(int32_t format, bool sRGB) const
{
    if (format < 0 || format >= kGlRenderTextureFormatCount || m_RenderTextureFormatRows[format] <= 0)
        return kGlFormatUnsupported;
    const int32_t row = m_RenderTextureFormatRows[format];
    return sRGB ? kGlSRGBRowMap[row] : row;
}

// Format 0 returns the empty row 0, not kGlFormatUnsupported, so a caller has to treat "no depth"
// and "unknown format" separately.
int32_t GlTranslation::RowOfDepthFormat(int32_t format) const
{
    return format >= 0 && format < 3 ? m_DepthFormatRows[format] : kGlFormatUnsupported;
}

// Uses the fixed reverse table, not the rows adapted to the device. A format that is not listed
// gives row 3 (GL_RGBA8), so a caller cannot see that the lookup missed.
int32_t GlTranslation::RowOfGlFormat(uint32_t internalFormat)
{
    for (const GlFormatPair& pair : kReverseMap)
        if (pair.internalFormat == internalFormat)
            return pair.row;
    return 3;
}

// May be called again for other capabilities: it overwrites each table it fills and leaves the
// extra targets alone. The texture targets have to be set before the sampler types, which are
// chosen by them.
void BuildTranslation(GlTranslation& t, const GraphicsCaps& caps, int32_t level)
{
    const GraphicsCaps::GLES& gles = caps.gles;
    for (int32_t i = 0; i < kGlTextureFormatCount; ++i)
        t.m_TextureFormatRows[i] = kTextureFormatMap[i];
    for (int32_t i = 0; i < kGlRenderTextureFormatCount; ++i)
        t.m_RenderTextureFormatRows[i] = kRenderTextureFormatMap[i];
    // The row numbers are the same on every device; what differs is the content BuildFormatRows
    // gives rows 35 and 36.
    t.m_DepthFormatRows[0] = 0;
    t.m_DepthFormatRows[1] = 35;
    t.m_DepthFormatRows[2] = 36;
    BuildFormatRows(t.m_Rows, gles, level);

    // Slot 0 is for drawing, slot 1 for reading. Without separate targets both are GL_FRAMEBUFFER,
    // and binding one replaces the other.
    t.m_FramebufferTargets[0] = gles.hasSeparateReadDrawFramebuffers ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    t.m_FramebufferTargets[1] = gles.hasSeparateReadDrawFramebuffers ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    t.m_TextureTargets[0] = GL_TEXTURE_2D;
    t.m_TextureTargets[1] = gles.has3DTextures ? GL_TEXTURE_3D : kGlInvalidMarker;
    t.m_TextureTargets[2] = GL_TEXTURE_CUBE_MAP;
    t.m_TextureTargets[3] = gles.has2DArrayTextures ? GL_TEXTURE_2D_ARRAY : kGlInvalidMarker;
    t.m_TextureTargets[4] = gles.hasCubeArrayTextures ? GL_TEXTURE_CUBE_MAP_ARRAY : kGlInvalidMarker;
    t.m_TextureTargets[5] = gles.hasTextureBuffer ? GL_TEXTURE_BUFFER : kGlInvalidMarker;

    // One row per dimension, in the order of m_TextureTargets, ended by a zero. The first row uses
    // seven of its eight places; a longer list needs a wider array.
    static const uint32_t kSamplers[6][8] = {
        {GL_SAMPLER_2D, GL_SAMPLER_2D_SHADOW, GL_SAMPLER_2D_MULTISAMPLE, GL_INT_SAMPLER_2D, GL_INT_SAMPLER_2D_MULTISAMPLE,
         GL_UNSIGNED_INT_SAMPLER_2D, GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, 0},
        {GL_SAMPLER_3D, GL_INT_SAMPLER_3D, GL_UNSIGNED_INT_SAMPLER_3D, 0},
        {GL_SAMPLER_CUBE, GL_SAMPLER_CUBE_SHADOW, GL_INT_SAMPLER_CUBE, GL_UNSIGNED_INT_SAMPLER_CUBE, 0},
        {GL_SAMPLER_2D_ARRAY, 0},
        {GL_SAMPLER_CUBE_MAP_ARRAY, 0},
        {GL_SAMPLER_BUFFER, GL_INT_SAMPLER_BUFFER, GL_UNSIGNED_INT_SAMPLER_BUFFER, 0}};
    // Needed on a rebuild: emplace does not replace entries, and types of a target the device no
    // longer supports would otherwise stay.
    t.m_SamplerTypes.clear();
    for (int32_t d = 0; d < 6; ++d)
    {
        if (t.m_TextureTargets[d] == kGlInvalidMarker)
            continue;
        for (int32_t i = 0; i < 8 && kSamplers[d][i] != 0; ++i)
            t.m_SamplerTypes.emplace(kSamplers[d][i], d + kGlTexDim2D);
    }

    // The cast gives the conditional an unsigned type. With two int constants and a level known
    // only at run time, the braces would reject the value as a narrowing conversion.
    const uint32_t vertexTypes[5] = {GL_FLOAT, level == kGlLevelES20 ? static_cast<uint32_t>(GL_HALF_FLOAT_OES) : GL_HALF_FLOAT,
                                     GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_INT};
    for (int32_t i = 0; i < 5; ++i)
        t.m_VertexTypes[i] = vertexTypes[i];
    // All ten targets are stored whatever the capabilities, so finding one here does not show that
    // the device supports it.
    const uint32_t bufferTargets[10] = {GL_ELEMENT_ARRAY_BUFFER, GL_ARRAY_BUFFER, GL_COPY_WRITE_BUFFER,
                                        GL_COPY_READ_BUFFER, GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER,
                                        GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER, GL_SHADER_STORAGE_BUFFER,
                                        GL_ATOMIC_COUNTER_BUFFER};
    for (int32_t i = 0; i < 10; ++i)
        t.m_BufferTargets[i] = bufferTargets[i];
    const uint32_t labelsExt[5] = {0x9151, 0x8B48, 0x8B40, 0x9154, 0x9153};
    const uint32_t labelsKhr[5] = {GL_BUFFER, GL_SHADER, GL_PROGRAM, GL_VERTEX_ARRAY, GL_QUERY};
    const uint32_t labelsCommon[5] = {GL_TRANSFORM_FEEDBACK, GL_SAMPLER, GL_TEXTURE, GL_RENDERBUFFER, GL_FRAMEBUFFER};
    // Slots 0 to 4 come from one of two lists, chosen by hasKhrDebug; slots 5 to 9 are the same
    // for both, so GL_TEXTURE is at 5 + 2 = 7 either way.
    for (int32_t i = 0; i < 5; ++i)
    {
        t.m_LabelTypes[i] = gles.hasKhrDebug ? labelsKhr[i] : labelsExt[i];
        t.m_LabelTypes[5 + i] = labelsCommon[i];
    }
}
