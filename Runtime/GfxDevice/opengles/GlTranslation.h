#pragma once
// The translation of engine values into GL enums: fixed tables (compare functions, blend factors,
// primitives, filters ...) and the tables built once per device from its capabilities and level
// (texture targets, the 84 texture format rows, the engine format maps), so that the rest of the
// back end never tests a capability to find a GL format.
//
// Usage:
//     GlTranslation t;
//     BuildTranslation(t, GetGraphicsCaps(), level);         // GlApi::Init does this
//     int32_t row = t.RowOfTextureFormat(format, sRGB);       // kGlFormatUnsupported: refuse
//     const GlFormatRow& r = t.FormatRow(row);
//
// Unsupported values of the fixed and target tables translate to kGlInvalidMarker and are
// handed to GL unchanged (GL then reports GL_INVALID_ENUM). Engine formats without a row give
// kGlFormatUnsupported; only rows 0 .. kGlFormatRowCount-1 exist.
#include <cstdint>
#include <map>
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

inline constexpr uint32_t kGlInvalidMarker = 0xBEEFBEEFu;

enum : int32_t
{
    kGlFormatRowCount = 84,
    kGlTextureFormatCount = 64,
    kGlRenderTextureFormatCount = 26,
    kGlFormatUnsupported = -1,
};

// Texture dimensions as the engine numbers them.
enum GlTextureDimension : int32_t
{
    kGlTexDim2D = 2,
    kGlTexDim3D = 3,
    kGlTexDimCube = 4,
    kGlTexDim2DArray = 5,
    kGlTexDimCubeArray = 6,
    kGlTexDimBuffer = 7,
};

enum GlFormatFlags : uint32_t
{
    kGlFormatCompressed = 0x01,
    kGlFormatBlockMin4 = 0x02,      // ETC and EAC rows: levels are stored with at least 4x4 texels
    kGlFormatImmutable = 0x04,      // allocated with glTexStorage
    kGlFormatDepth = 0x08,
    kGlFormatStencil = 0x10,
    kGlFormatFloat = 0x20,
    kGlFormatHalf = 0x40,
    kGlFormatInteger = 0x80,
};

struct GlFormatRow
{
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    uint32_t flags;
    uint32_t swizzleLayout;   // index into kGlSwizzleTable
    uint32_t unitSize;        // bytes of a texel, or of a block for compressed rows
};

// Buffer kinds (index into the buffer target table).
enum GlBufferKind : int32_t
{
    kGlBufferElement = 0,
    kGlBufferArray = 1,
    kGlBufferCopyWrite = 2,
    kGlBufferCopyRead = 3,
    kGlBufferDispatchIndirect = 4,
    kGlBufferDrawIndirect = 5,
    kGlBufferUniform = 6,
    kGlBufferTransformFeedback = 7,
    kGlBufferShaderStorage = 8,
    kGlBufferAtomicCounter = 9,
};

// Capabilities by engine index (Enable/Disable of GlApi).
enum GlCapability : int32_t
{
    kGlCapBlend, kGlCapCullFace, kGlCapDebugOutput, kGlCapDebugOutputSynchronous, kGlCapDepthTest, kGlCapDither,
    kGlCapFramebufferSRGB, kGlCapLineSmooth, kGlCapMultisample, kGlCapPolygonOffsetFill, kGlCapPolygonOffsetLine,
    kGlCapRasterizerDiscard, kGlCapAlphaToCoverage, kGlCapScissorTest, kGlCapStencilTest, kGlCapSeamlessCubemap,
    kGlCapProgramPointSize, kGlCapCount
};

// The fixed tables.
extern const uint32_t kGlCompareFunction[9];
extern const uint32_t kGlStencilOperation[8];
extern const uint32_t kGlBlendFactor[11];
extern const uint32_t kGlBlendOperation[36];
extern const uint32_t kGlShaderStage[6];
extern const uint32_t kGlPrimitive[6];
extern const uint32_t kGlReadDrawBuffer[11];
extern const uint32_t kGlMinFilter[2][3];   // [has mips][point, bilinear, trilinear]
extern const uint32_t kGlMagFilter[3];
extern const uint32_t kGlWrapMode[2];
extern const uint32_t kGlBufferBits[4];
extern const uint32_t kGlCapabilityEnum[kGlCapCount];
extern const uint8_t kGlAttributeKindCode[4];
extern const uint8_t kGlAttributeComponentCode[5];   // by component count 1-4 (entry 0 unused)
extern const uint8_t kGlAttributeFormatCode[5];      // by vertex format 0-4
extern const uint32_t kGlMemoryBarrierBit[13];
extern const uint32_t kGlSRGBDecode[2];
extern const uint32_t kGlBufferUsageHint[11];
extern const uint32_t kGlSwizzleTable[9][4];
// Each linear row with an sRGB twin -> the twin; every other row -> itself.
extern const uint8_t kGlSRGBRowMap[kGlFormatRowCount];

// The records the device keeps in its blend and stencil state objects: a copy of the engine's
// description (Runtime/GfxDevice/GfxDeviceTypes.h) and its GL values. Values a table has no GL
// enum for become the low half of kGlInvalidMarker, which GL refuses with GL_INVALID_ENUM.
inline constexpr uint16_t kGlInvalidMarker16 = static_cast<uint16_t>(kGlInvalidMarker);

// How a render target's operations are carried out.
enum GlBlendOperationClass : uint16_t
{
    kGlBlendOpPlain = 0,
    kGlBlendOpMinMax = 1,     // min or max: the factors are ignored
    kGlBlendOpAdvanced = 2,   // an advanced equation: blend barriers between overlapping draws
    kGlBlendOpMinMaxAndAdvanced = 3,
};

struct GlBlendTargetRecord
{
    uint16_t srcColor, dstColor, srcAlpha, dstAlpha;   // through kGlBlendFactor
    uint16_t colorOp, alphaOp;                          // through kGlBlendOperation
    uint16_t opClass;                                   // GlBlendOperationClass
};
struct GlBlendRecord
{
    GfxBlendState source;
    GlBlendTargetRecord target[8];
    // Starts as bit 0 of the description's flag word; set when any target blends other than
    // (ONE, ZERO, ONE, ZERO, ADD, ADD).
    bool blendEnabled;
};
GlBlendRecord MakeGlBlendRecord(const GfxBlendState& description);

struct GlStencilRecord
{
    GfxStencilState source;
    // front compare, pass, fail, depth-fail; then the same for the back face.
    uint16_t gl[8];
};
GlStencilRecord MakeGlStencilRecord(const GfxStencilState& description);

class GlTranslation
{
public:
    GlTranslation();

    uint32_t FramebufferTarget(int32_t index) const { return m_FramebufferTargets[index]; }
    // kGlInvalidMarker for an unsupported or unknown dimension.
    uint32_t TextureTarget(int32_t dimension) const;
    int32_t TargetCount(int32_t dimension) const;
    uint32_t TargetAt(int32_t dimension, int32_t i) const;
    // -1 when no dimension holds the target.
    int32_t DimensionOfTarget(uint32_t target) const;
    int32_t DimensionOfSamplerType(uint32_t samplerType) const;
    // Targets the capability code adds (an external-image target for 2D, for example).
    void AddExtraTarget(int32_t dimension, uint32_t target);

    const GlFormatRow& FormatRow(int32_t row) const;
    bool RowHasDepthAndStencil(int32_t row) const;
    bool RowIsFloat(int32_t row) const;
    bool RowIsInteger(int32_t row) const;
    bool RowIsCompressed(int32_t row) const;
    // kGlFormatUnsupported for formats outside the maps and formats this back end has no row for.
    int32_t RowOfTextureFormat(int32_t format, bool sRGB) const;
    int32_t RowOfRenderTextureFormat(int32_t format, bool sRGB) const;
    int32_t RowOfDepthFormat(int32_t format) const;
    static int32_t RowOfGlFormat(uint32_t internalFormat);

    uint32_t VertexType(int32_t vertexFormat) const { return m_VertexTypes[vertexFormat]; }
    uint32_t BufferTarget(int32_t kind) const { return m_BufferTargets[kind]; }
    uint32_t LabelType(int32_t type) const { return m_LabelTypes[type]; }

private:
    friend void BuildTranslation(GlTranslation& translation, const GraphicsCaps& caps, int32_t level);

    uint32_t m_FramebufferTargets[2];
    uint32_t m_TextureTargets[6];
    std::map<uint32_t, int32_t> m_ExtraTargetMap;
    dynamic_array<uint32_t> m_ExtraTargets[6];
    std::map<uint32_t, int32_t> m_SamplerTypes;
    GlFormatRow m_Rows[kGlFormatRowCount];
    int32_t m_TextureFormatRows[kGlTextureFormatCount];
    int32_t m_RenderTextureFormatRows[kGlRenderTextureFormatCount];
    int32_t m_DepthFormatRows[3];
    uint32_t m_VertexTypes[5];
    uint32_t m_BufferTargets[10];
    uint32_t m_LabelTypes[10];
};

// Fills every table for the capabilities and the (final) device level.
void BuildTranslation(GlTranslation& translation, const GraphicsCaps& caps, int32_t level);
