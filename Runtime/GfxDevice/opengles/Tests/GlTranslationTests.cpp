/*
 * Checks the tables that turn engine enumerations into OpenGL values, and the records built from
 * stencil and blend descriptions. The translation tests start from one capability set, change
 * fields in it, build a GlTranslation for a GL level and then query rows, targets and sampler
 * types, so the capabilities have to be final before the build. The stencil and blend tests need
 * no translation object: they pass a description to a Make function and compare the returned
 * record with literal GL values. Most checks are tables of cases run by one loop, and each failure
 * message carries the case's name or numbers.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/GfxDevice/opengles/GlEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GlTranslation.h"

namespace
{
// The device the base rows assume: texture storage, sRGB, texture swizzle, packed depth-stencil.
GraphicsCaps FullCaps()
{
    // Returned by value, so a test can change its own copy without affecting the other cases.
    GraphicsCaps caps;
    GraphicsCaps::GLES& g = caps.gles;
    g.hasTextureStorage = g.hasSRGB = g.hasPackedDepthStencil = g.hasDepth24 = true;
    // The variant cases lower this to 1, where row 7 takes GL_BGRA_EXT as its format, and to 0,
    // where row 13 becomes plain GL_ALPHA without the immutable flag.
    g.swizzleSupport = 2;
    g.has3DTextures = g.has2DArrayTextures = g.hasSeparateReadDrawFramebuffers = true;
    return caps;
}

// The members share one type, so a brace list in the wrong order still compiles; keep the order
// internal format, format, type, flags.
struct RowExpectation
{
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    uint32_t flags;
};

// Uses EXPECT rather than ASSERT, so one wrong row reports every differing value at once. The text
// in what tells apart cases that look at the same row under different capabilities.
void ExpectRow(const GlTranslation& t, int32_t row, const RowExpectation& e, const char* what)
{
    const GlFormatRow& r = t.FormatRow(row);
    EXPECT_EQ(r.internalFormat, e.internalFormat) << what << " row " << row;
    EXPECT_EQ(r.format, e.format) << what << " row " << row;
    EXPECT_EQ(r.type, e.type) << what << " row " << row;
    EXPECT_EQ(r.flags, e.flags) << what << " row " << row;
}
}  // namespace

TEST(GlTranslation, EngineFormatsToRows)
{
    GlTranslation t;
    // The tables are filled here from the capabilities and the level; the member lookups below
    // depend on this call.
    BuildTranslation(t, FullCaps(), kGlLevelES30);
    struct Case
    {
        // Picks the lookup: true for RowOfRenderTextureFormat, false for RowOfTextureFormat. The
        // two number their formats separately: 0 has no row as a texture format but gives row 3 as
        // a render texture format.
        bool render;
        int32_t format;
        bool sRGB;
        int32_t row;
    };
    // The sRGB flag can select a different row for the same format: texture format 5 gives row 9
    // when linear and row 10 when sRGB, and render texture format 0 gives rows 3 and 4.
    const Case cases[] = {
        {false, 5, true, 10},   {false, 5, false, 9},  {false, 4, true, 4},   {false, 12, true, 44},
        {false, 48, true, 73},  {false, 63, false, 12}, {false, 17, true, 23}, {false, 34, true, 61},
        // Formats without a row, and numbers outside the table, are unsupported, never row 0.
        {false, 0, false, kGlFormatUnsupported},  {false, 21, false, kGlFormatUnsupported},
        {false, 28, true, kGlFormatUnsupported},  {false, 40, false, kGlFormatUnsupported},
        {false, 64, false, kGlFormatUnsupported}, {false, -1, false, kGlFormatUnsupported},
        {true, 0, false, 3},    {true, 0, true, 4},    {true, 20, false, 7},  {true, 25, false, 31},
        {true, 21, false, kGlFormatUnsupported},   {true, 1, false, kGlFormatUnsupported},
        {true, 26, false, kGlFormatUnsupported},   {true, -3, false, kGlFormatUnsupported},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.render ? t.RowOfRenderTextureFormat(c.format, c.sRGB) : t.RowOfTextureFormat(c.format, c.sRGB), c.row)
            << (c.render ? "render texture format " : "texture format ") << c.format << (c.sRGB ? " sRGB" : "");
    // The sRGB encoding shows in the internal format alone; the upload format stays GL_RGBA.
    ExpectRow(t, 10, {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, kGlFormatImmutable}, "full");
    // Depth format 2 lands on row 36, which the next lines require to have stencil as well, while
    // its neighbour row 35 must not.
    EXPECT_EQ(t.RowOfDepthFormat(2), 36);
    EXPECT_TRUE(t.RowHasDepthAndStencil(36));
    EXPECT_FALSE(t.RowHasDepthAndStencil(35));
    // Row 21 is a half float row and row 27 a full float one, so the predicate has to accept both
    // kinds.
    EXPECT_TRUE(t.RowIsFloat(21));
    EXPECT_TRUE(t.RowIsFloat(27));
    EXPECT_TRUE(t.RowIsInteger(34));
    // Called on the class, not on t: the reverse lookup from a GL format to its row does not
    // depend on what the device supports.
    EXPECT_EQ(GlTranslation::RowOfGlFormat(GL_RGBA8), 3);
    EXPECT_EQ(GlTranslation::RowOfGlFormat(GL_BGRA8_EXT), 7);
    EXPECT_EQ(GlTranslation::RowOfGlFormat(0x93DD), 83);
}

TEST(GlTranslation, RowVariantsFollowTheDevice)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, which the lambdas convert to because they capture nothing. It
        // edits a fresh full capability set, so a case states just its differences.
        void (*change)(GraphicsCaps::GLES&);
        int32_t level;
        int32_t row;
        RowExpectation expected;
    };
    const uint32_t S = kGlFormatImmutable;
    // The expected flags show when a row loses immutability: the cases that clear
    // hasTextureStorage lack S, and so do the compressed rows marked as lacking storage. Row 7
    // also shows the internal format following the device: GL_BGRA8_EXT with storage, unsized
    // GL_BGRA_EXT without it, and GL_RGBA8 on desktop. Row 36 keeps the same flags whether it
    // falls back to 24-bit or 16-bit depth.
    const Case cases[] = {
        {"full", [](GraphicsCaps::GLES&) {}, kGlLevelES30, 21, {GL_R16F, GL_RED, GL_HALF_FLOAT, S | kGlFormatHalf}},
        {"BGRA extension", [](GraphicsCaps::GLES& g) { g.swizzleSupport = 1; }, kGlLevelES30, 7,
         {GL_BGRA8_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, S}},
        {"BGRA extension, no storage", [](GraphicsCaps::GLES& g) { g.swizzleSupport = 1; g.hasTextureStorage = false; },
         kGlLevelES30, 7, {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0}},
        {"BGRA extension, desktop", [](GraphicsCaps::GLES& g) { g.swizzleSupport = 1; }, kGlLevelGL45, 7,
         {GL_RGBA8, GL_BGRA_EXT, GL_UNSIGNED_BYTE, S}},
        {"no swizzle", [](GraphicsCaps::GLES& g) { g.swizzleSupport = 0; }, kGlLevelES30, 13,
         {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0}},
        {"no storage", [](GraphicsCaps::GLES& g) { g.hasTextureStorage = false; }, kGlLevelES30, 27,
         {GL_RGBA32F, GL_RGBA, GL_FLOAT, kGlFormatFloat}},
        {"ES 2 without storage", [](GraphicsCaps::GLES& g) { g.hasTextureStorage = false; }, kGlLevelES20, 4,
         {GL_SRGB_ALPHA_EXT, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0}},
        {"ES 2 without storage", [](GraphicsCaps::GLES& g) { g.hasTextureStorage = false; }, kGlLevelES20, 10,
         {GL_SRGB_ALPHA_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 0}},
        {"ES 2 half float", [](GraphicsCaps::GLES&) {}, kGlLevelES20, 23, {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT_OES, S | kGlFormatHalf}},
        {"ES 2 ETC1", [](GraphicsCaps::GLES&) {}, kGlLevelES20, 61, {GL_ETC1_RGB8_OES, 0, 0, S | 0x03}},
        {"no sRGB", [](GraphicsCaps::GLES& g) { g.hasSRGB = false; }, kGlLevelES30, 44,
         {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, S | kGlFormatCompressed}},
        {"nonlinear depth", [](GraphicsCaps::GLES& g) { g.hasNonlinearDepth16 = true; }, kGlLevelES30, 35,
         {GL_DEPTH_COMPONENT16_NONLINEAR_NV, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, S | kGlFormatDepth}},
        {"no packed depth", [](GraphicsCaps::GLES& g) { g.hasPackedDepthStencil = false; }, kGlLevelES30, 36,
         {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, S | 0x18}},
        {"no packed depth, no 24-bit", [](GraphicsCaps::GLES& g) { g.hasPackedDepthStencil = g.hasDepth24 = false; },
         kGlLevelES30, 36, {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, S | 0x18}},
        {"S3TC without storage", [](GraphicsCaps::GLES& g) { g.compressedWithoutStorage = true; }, kGlLevelES30, 41,
         {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, kGlFormatCompressed}},
        {"ETC without storage", [](GraphicsCaps::GLES& g) { g.etcWithoutStorage = true; }, kGlLevelES30, 70,
         {GL_COMPRESSED_RG11_EAC, 0, 0, 0x03}},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, so that one case's change does not carry over into the next.
        GraphicsCaps caps = FullCaps();
        c.change(caps.gles);
        GlTranslation t;
        BuildTranslation(t, caps, c.level);
        ExpectRow(t, c.row, c.expected, c.what);
    }
}

TEST(GlTranslation, TargetsAndSamplerTypesFollowTheDevice)
{
    GraphicsCaps caps = FullCaps();
    // Has to precede BuildTranslation, which reads the capabilities; the 3D expectations below
    // follow from this one field.
    caps.gles.has3DTextures = false;
    GlTranslation t;
    BuildTranslation(t, caps, kGlLevelES30);
    EXPECT_EQ(t.TargetCount(kGlTexDim3D), 0);
    EXPECT_EQ(t.TextureTarget(kGlTexDim3D), kGlInvalidMarker);
    EXPECT_EQ(t.DimensionOfTarget(GL_TEXTURE_3D), -1);
    // The missing 3D dimension reports this marker as its target, so a reverse lookup that matched
    // it would answer kGlTexDim3D. It has to answer -1 instead.
    EXPECT_EQ(t.DimensionOfTarget(kGlInvalidMarker), -1);
    EXPECT_EQ(t.DimensionOfTarget(GL_TEXTURE_2D_ARRAY), kGlTexDim2DArray);
    // Shadow samplers map to the same dimension as the texture they read.
    EXPECT_EQ(t.DimensionOfSamplerType(GL_SAMPLER_CUBE_SHADOW), kGlTexDimCube);
    EXPECT_EQ(t.DimensionOfSamplerType(GL_SAMPLER_3D), -1);
    EXPECT_EQ(t.FramebufferTarget(1), static_cast<uint32_t>(GL_READ_FRAMEBUFFER));

    // Adds to a table that is already built. The extra target goes to index 1, behind the one
    // already there, and the reverse lookup must then find it as a 2D texture too.
    t.AddExtraTarget(kGlTexDim2D, GL_TEXTURE_EXTERNAL_OES);
    EXPECT_EQ(t.TargetCount(kGlTexDim2D), 2);
    EXPECT_EQ(t.TargetAt(kGlTexDim2D, 1), static_cast<uint32_t>(GL_TEXTURE_EXTERNAL_OES));
    EXPECT_EQ(t.DimensionOfTarget(GL_TEXTURE_EXTERNAL_OES), kGlTexDim2D);
    EXPECT_EQ(t.LabelType(0), 0x9151u);
    EXPECT_EQ(t.VertexType(1), static_cast<uint32_t>(GL_HALF_FLOAT));
}

TEST(GlTranslation, StencilRecordTranslatesBothFaces)
{
    // In each face's group the first number is a comparison and the other three are operations,
    // translated separately: 4 becomes GL_LEQUAL and 8 GL_ALWAYS, while 2 becomes GL_REPLACE and 7
    // GL_DECR_WRAP.
    const GfxStencilState description{1, 0xF0, 0x0F, 0, {4, 2, 1, 6}, {8, 7, 0, 3}};
    const GlStencilRecord record = MakeGlStencilRecord(description);
    // First face in 0 to 3, second in 4 to 7, each in the description's order. The eight values
    // all differ, so swapped faces or fields cannot pass.
    const uint16_t expected[8] = {GL_LEQUAL, GL_REPLACE, GL_ZERO, GL_INCR_WRAP, GL_ALWAYS, GL_DECR_WRAP, GL_KEEP, GL_INCR};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(record.gl[i], expected[i]) << i;
    EXPECT_EQ(record.source.readMask, 0xF0);
}

namespace
{
// What the device's default blend state describes: every target writes all channels with
// (ONE, ZERO, ONE, ZERO, add, add).
GfxBlendState OpaqueBlend()
{
    // Zeroing leaves the flags and both operations at 0, which translates to GL_FUNC_ADD.
    GfxBlendState blend{};
    for (GfxBlendTarget& target : blend.renderTarget)
    {
        target.writeMask = 15;
        // Factor 1 translates to GL_ONE and factor 0 to GL_ZERO.
        target.srcBlend = target.srcBlendAlpha = 1;
        target.dstBlend = target.dstBlendAlpha = 0;
    }
    return blend;
}

struct BlendCase
{
    const char* name;
    void (*change)(GfxBlendState&);
    int target;                     // the target whose GL values are checked
    uint16_t gl[6];                 // source and destination colour, alpha; colour and alpha operation
    uint16_t opClass;
    // Compared with the whole record, not the checked target: a change in target 7 alone is enough
    // to turn it on.
    bool enabled;
};
}  // namespace

TEST(GlTranslation, BlendRecordTranslatesEachTargetAndDecidesWhetherToBlend)
{
    const uint16_t opaque[6] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD};
    const GfxBlendState opaqueDescription = OpaqueBlend();
    // Blending counts as on when a target's factors or operations differ from opaque, or when flag
    // bit 0 is set; flag bit 1 or a changed write mask alone leaves it off. Braced targets list
    // the write mask, the colour source and destination, then the alpha pair, so {15, 2, 3, 4, 6,
    // ...} gives GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR and GL_ONE_MINUS_SRC_COLOR.
    const BlendCase cases[] = {
        {"opaque", [](GfxBlendState&) {}, 0, {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD}, 0, false},
        {"opaque, flag bit 0", [](GfxBlendState& b) { b.flags = 1; }, 0,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD}, 0, true},
        {"opaque, flag bit 1 only", [](GfxBlendState& b) { b.flags = 2; }, 0,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD}, 0, false},
        {"write mask alone", [](GfxBlendState& b) { b.renderTarget[0].writeMask = 0; }, 0,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD}, 0, false},
        {"alpha blending",
         [](GfxBlendState& b) {
             // Just the colour pair changes, 5 to GL_SRC_ALPHA and 10 to GL_ONE_MINUS_SRC_ALPHA;
             // the alpha pair must stay GL_ONE, GL_ZERO.
             b.renderTarget[0].srcBlend = 5;
             b.renderTarget[0].dstBlend = 10;
         },
         0, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD}, 0, true},
        {"first table half", [](GfxBlendState& b) { b.renderTarget[2] = {15, 2, 3, 4, 6, 0, 0, 0}; }, 2, {GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_FUNC_ADD, GL_FUNC_ADD}, 0,
         true},
        {"second table half", [](GfxBlendState& b) { b.renderTarget[3] = {15, 7, 8, 9, 0, 0, 0, 0}; }, 3,
         {GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD}, 0, true},
        {"only the last target blends", [](GfxBlendState& b) { b.renderTarget[7].dstBlendAlpha = 1; }, 7,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ONE, GL_FUNC_ADD, GL_FUNC_ADD}, 0, true},
        {"subtract and reverse subtract",
         [](GfxBlendState& b) {
             b.renderTarget[1].blendOp = 1;
             b.renderTarget[1].blendOpAlpha = 2;
         },
         1, {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT}, 0, true},
        {"min colour", [](GfxBlendState& b) { b.renderTarget[0].blendOp = 3; }, 0,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_MIN, GL_FUNC_ADD}, kGlBlendOpMinMax, true},
        {"max alpha", [](GfxBlendState& b) { b.renderTarget[0].blendOpAlpha = 4; }, 0,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_MAX}, kGlBlendOpMinMax, true},
        {"first advanced equation", [](GfxBlendState& b) { b.renderTarget[0].blendOp = 21; }, 0,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_MULTIPLY_KHR, GL_FUNC_ADD}, kGlBlendOpAdvanced, true},
        {"last advanced equation on both",
         [](GfxBlendState& b) { b.renderTarget[0].blendOp = b.renderTarget[0].blendOpAlpha = 35; }, 0,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_HSL_LUMINOSITY_KHR, GL_HSL_LUMINOSITY_KHR}, kGlBlendOpAdvanced, true},
        {"max with an advanced equation",
         [](GfxBlendState& b) {
             // Colour and alpha operations of different classes in one target: 4 is GL_MAX and 22
             // is GL_SCREEN_KHR, so the class has to name both.
             b.renderTarget[4].blendOp = 4;
             b.renderTarget[4].blendOpAlpha = 22;
         },
         4, {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_MAX, GL_SCREEN_KHR}, kGlBlendOpMinMaxAndAdvanced, true},
        {"logical operation", [](GfxBlendState& b) { b.renderTarget[0].blendOp = 5; }, 0,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, kGlInvalidMarker16, GL_FUNC_ADD}, 0, true},
        {"operation and factor past their tables",
         [](GfxBlendState& b) {
             // Factor 10 and operation 35 still translate in the cases above, so 11 and 36 are the
             // first numbers past them. Each bad field gets the marker by itself while its
             // neighbours are translated as usual, and blending still counts as on.
             b.renderTarget[0].srcBlend = 11;
             b.renderTarget[0].dstBlendAlpha = 255;
             b.renderTarget[0].blendOpAlpha = 36;
         },
         0, {kGlInvalidMarker16, GL_ZERO, GL_ONE, kGlInvalidMarker16, GL_FUNC_ADD, kGlInvalidMarker16}, 0, true},
    };
    for (const BlendCase& c : cases)
    {
        GfxBlendState description = opaqueDescription;
        c.change(description);
        const GlBlendRecord record = MakeGlBlendRecord(description);
        // The record keeps the description it was made from, byte for byte.
        EXPECT_EQ(0, std::memcmp(&record.source, &description, sizeof(description))) << c.name;
        const GlBlendTargetRecord& t = record.target[c.target];
        const uint16_t got[6] = {t.srcColor, t.dstColor, t.srcAlpha, t.dstAlpha, t.colorOp, t.alphaOp};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], c.gl[i]) << c.name << " value " << i;
        EXPECT_EQ(t.opClass, c.opClass) << c.name;
        EXPECT_EQ(record.blendEnabled, c.enabled) << c.name;
        // Targets the case leaves alone keep the opaque values.
        for (int i = 0; i < 8; ++i)
        {
            // Skips targets whose description the case changed; the one named by the case was
            // checked above. Cases that change nothing but the flags have all eight targets
            // compared here.
            if (std::memcmp(&description.renderTarget[i], &opaqueDescription.renderTarget[i], sizeof(GfxBlendTarget)) != 0)
                continue;
            const GlBlendTargetRecord& o = record.target[i];
            const uint16_t untouched[6] = {o.srcColor, o.dstColor, o.srcAlpha, o.dstAlpha, o.colorOp, o.alphaOp};
            EXPECT_EQ(0, std::memcmp(untouched, opaque, sizeof(opaque))) << c.name << " target " << i;
            EXPECT_EQ(o.opClass, 0) << c.name << " target " << i;
        }
    }
}
