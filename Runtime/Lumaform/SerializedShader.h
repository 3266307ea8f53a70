#pragma once
// The parsed form of a shader asset as it is stored: SerializedShader with its properties,
// subshaders, passes (render state, tags, the per-pass name table), programs, sub-programs with
// their parameter lists, fallback and dependencies. Plain records; each has one Transfer template
// (defined and instantiated for every transfer kind in SerializedShader.cpp), so the field order
// is written once for writing, reading, byte-swapped reading, checked reading, type trees and
// pointer remapping.
//
//     SerializedShader parsed;
//     reader.Transfer(parsed, "m_ParsedForm");     // any kind; a pass's names are restored after it is read
//     writer.Transfer(parsed, "m_ParsedForm");     // a pass's name table is rebuilt before it is written
//
// Names: parameter and keyword names live in memory as texts (parameters) and keyword sets
// (sub-programs); the stored form carries indices into the owning pass's m_NameIndices.
// Containers grow with the global operators; readers bound every stored count by the bytes left
// (each record states the least number of stream bytes it takes).
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// The record's type-tree name, its least stream size and its transfer.
#define VEXRA_SERIALIZED_SHADER_RECORD(TypeName, MinimumStreamedSize)           \
    static const char* GetTypeString() { return TypeName; }                     \
    static constexpr bool kMightContainPPtr = false;                            \
    static constexpr uint32_t kMinimumStreamedSize = MinimumStreamedSize;       \
    template <class TransferFunction>                                           \
    void Transfer(TransferFunction& transfer);

// Byte-wise order of names (stored maps are written in it).
struct SerializedNameLess
{
    bool operator()(const core::string& a, const core::string& b) const;
};

struct SerializedTextureProperty
{
    core::string m_DefaultName;
    int32_t m_TexDim = 1;
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedTextureProperty", 8)
};

// Property type codes of m_Type.
enum SerializedPropertyType : int32_t
{
    kSerializedPropertyColor = 0,
    kSerializedPropertyVector = 1,
    kSerializedPropertyFloat = 2,
    kSerializedPropertyRange = 3,
    kSerializedPropertyTexture = 4,
};
inline constexpr uint32_t kSerializedPropertyGammaFlag = 0x20;

struct SerializedProperty
{
    core::string m_Name;
    core::string m_Description;
    std::vector<core::string> m_Attributes;
    int32_t m_Type = 0;
    uint32_t m_Flags = 0;
    float m_DefValue[4] = {0, 0, 0, 0};
    SerializedTextureProperty m_DefTexture;
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedProperty", 44)
};

struct SerializedProperties
{
    std::vector<SerializedProperty> m_Props;
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedProperties", 4)
};

struct SerializedShaderDependency
{
    core::string from;
    core::string to;
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedShaderDependency", 8)
};

// A render-state number, or the material property that gives it at render time (unset: -1).
struct SerializedShaderFloatValue
{
    float val = 0.0f;
    FastPropertyName name;
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedShaderFloatValue", 8)
};

struct SerializedShaderVectorValue
{
    SerializedShaderFloatValue x, y, z, w;
    FastPropertyName name;
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedShaderVectorValue", 36)
};

struct SerializedShaderRTBlendState
{
    SerializedShaderFloatValue srcBlend{1.0f, {}};
    SerializedShaderFloatValue destBlend;
    SerializedShaderFloatValue srcBlendAlpha{1.0f, {}};
    SerializedShaderFloatValue destBlendAlpha;
    SerializedShaderFloatValue blendOp;
    SerializedShaderFloatValue blendOpAlpha;
    SerializedShaderFloatValue colMask{15.0f, {}};
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedShaderRTBlendState", 56)
};

struct SerializedStencilOp
{
    SerializedShaderFloatValue pass, fail, zFail, comp;
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedStencilOp", 32)
};

// Tag name id to tag value id (the shader tag registry's ids); stored as texts.
struct SerializedTagMap
{
    std::map<int32_t, int32_t> tags;
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedTagMap", 4)
};

inline constexpr int kSerializedRenderTargetCount = 8;

struct SerializedShaderState
{
    core::string m_Name;
    SerializedShaderFloatValue zTest, zWrite, culling, offsetFactor, offsetUnits, alphaToMask;
    SerializedShaderRTBlendState rtBlend[kSerializedRenderTargetCount];
    SerializedStencilOp stencilOp, stencilOpFront, stencilOpBack;
    SerializedShaderFloatValue stencilReadMask, stencilWriteMask, stencilRef;
    SerializedShaderFloatValue fogStart, fogEnd, fogDensity;
    SerializedShaderVectorValue fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    bool lighting = false;
    bool rtSeparateBlend = false;
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedShaderState", 704)
};

// One vertex data channel feeding one program input (codes of the graphics device layer).
struct ShaderBindChannel
{
    int32_t source = -1;
    int32_t target = -1;
    VEXRA_SERIALIZED_SHADER_RECORD("ShaderBindChannel", 2)
};

struct ParserBindChannels
{
    std::vector<ShaderBindChannel> m_Channels;
    int32_t m_SourceMap = 0;
    VEXRA_SERIALIZED_SHADER_RECORD("ParserBindChannels", 8)
};

struct VectorParameter
{
    core::string m_Name;   // not stored: restored from the pass's name table
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int32_t m_Type = 0;
    int8_t m_Dim = 0;
    VEXRA_SERIALIZED_SHADER_RECORD("VectorParameter", 16)
};

struct MatrixParameter
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int32_t m_Type = 0;
    int8_t m_RowCount = 0;
    VEXRA_SERIALIZED_SHADER_RECORD("MatrixParameter", 16)
};

struct TextureParameter
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_SamplerIndex = 0;
    int32_t m_Dim = 0;
    VEXRA_SERIALIZED_SHADER_RECORD("TextureParameter", 16)
};

struct BufferBinding
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    VEXRA_SERIALIZED_SHADER_RECORD("BufferBinding", 8)
};

struct ConstantBuffer
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    std::vector<MatrixParameter> m_MatrixParams;
    std::vector<VectorParameter> m_VectorParams;
    int32_t m_Size = 0;
    VEXRA_SERIALIZED_SHADER_RECORD("ConstantBuffer", 16)
};

struct UAVParameter
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_OriginalIndex = 0;
    VEXRA_SERIALIZED_SHADER_RECORD("UAVParameter", 12)
};

inline constexpr uint32_t kSerializedNoBlobIndex = 0xFFFFFFFFu;
// A hardware tier above 2 fits every tier.
inline constexpr int32_t kSerializedAnyHardwareTier = 3;

class ShaderErrorList;
// Vertex input bindings a program may declare: (0, 0), any source to -1 or to an input slot 12-27,
// (1, 2), (2, 1), and sources 3-7 to 3-11.
bool IsValidChannelBinding(int32_t source, int32_t target);

struct SerializedSubProgram
{
    int32_t m_ShaderHardwareTier = kSerializedAnyHardwareTier;
    int32_t m_GpuProgramType = 0;
    std::vector<uint8_t> m_Code;   // not stored: filled from the variant's blob entry
    uint32_t m_BlobIndex = kSerializedNoBlobIndex;
    ParserBindChannels m_Channels;
    std::vector<uint16_t> m_KeywordIndices;
    ShaderKeywordSet m_KeywordSet;   // not stored: from m_KeywordIndices after reading
    std::vector<VectorParameter> m_VectorParams;
    std::vector<MatrixParameter> m_MatrixParams;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<UAVParameter> m_UAVParams;
    std::vector<BufferBinding> m_BufferParams;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    std::vector<BufferBinding> m_ConstantBufferBindings;

    // The builders the binary entry parser fills a sub-program with. Vector and matrix parameters
    // go into the last constant buffer added, or into the sub-program's own lists before any.
    void AddKeyword(int32_t keywordIndex) { m_KeywordSet.Enable(keywordIndex); }
    // With errors given (the entry is validated), a pair that is not a valid binding adds "Invalid channel binding (%d to %d)"
    // there and changes nothing.
    void AddChannel(int32_t source, int32_t target, ShaderErrorList* errors = nullptr, int32_t platform = 0);
    void AddConstantBuffer(const core::string& name, int32_t size);
    void AddVectorParam(const core::string& name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension,
                        bool intoConstantBuffer);
    void AddMatrixParam(const core::string& name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount,
                        bool intoConstantBuffer);
    void AddTextureParam(const core::string& name, int32_t index, int32_t samplerIndex, int32_t dimension);
    void AddConstantBufferBinding(const core::string& name, int32_t index);
    void AddBufferParam(const core::string& name, int32_t index);
    void AddUAVParam(const core::string& name, int32_t index, int32_t originalIndex);

    VEXRA_SERIALIZED_SHADER_RECORD("SerializedSubProgram", 48)
};

struct SerializedProgram
{
    std::vector<SerializedSubProgram> m_SubPrograms;
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedProgram", 4)
};

// Shader stage codes: slot 0 exists but is never stored.
enum SerializedShaderStage : int32_t
{
    kSerializedStageNone = 0,
    kSerializedStageVertex = 1,
    kSerializedStageFragment = 2,
    kSerializedStageGeometry = 3,
    kSerializedStageHull = 4,
    kSerializedStageDomain = 5,
    kSerializedStageCount = 6,
};

// Pass type codes of m_Type.
enum SerializedPassType : int32_t
{
    kSerializedPassNormal = 0,
    kSerializedPassUse = 1,
    kSerializedPassGrab = 2,
};

using SerializedNameIndexMap = std::map<core::string, int32_t, SerializedNameLess>;

struct SerializedPass
{
    int32_t m_Type = kSerializedPassNormal;
    SerializedShaderState m_State;
    uint32_t m_ProgramMask = 0;
    SerializedProgram m_Programs[kSerializedStageCount];
    bool m_HasInstancingVariant = false;
    core::string m_UseName;
    core::string m_Name;
    core::string m_TextureName;
    SerializedTagMap m_Tags;
    SerializedNameIndexMap m_NameIndices;

    bool HasStage(int32_t stage) const { return (m_ProgramMask >> stage & 1u) != 0; }
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedPass", 756)
};

struct SerializedSubShader
{
    std::vector<SerializedPass> m_Passes;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedSubShader", 12)
};

struct SerializedShader
{
    SerializedProperties m_PropInfo;
    std::vector<SerializedSubShader> m_SubShaders;
    core::string m_Name;
    core::string m_CustomEditorName;
    core::string m_FallbackName;
    std::vector<SerializedShaderDependency> m_Dependencies;
    bool m_DisableNoSubshadersMessage = false;
    VEXRA_SERIALIZED_SHADER_RECORD("SerializedShader", 24)
};

namespace Lumaform
{
// After a pass is read: every parameter whose m_NameIndex the pass's table holds takes that name
// (inside constant buffers too); each sub-program's keyword set is rebuilt from m_KeywordIndices.
// Only the stages of m_ProgramMask are visited.
void RestorePassNames(SerializedPass& pass);
// Before a pass is written: a new m_NameIndices from the names in use (the first use of a name
// takes the next free index), then every m_NameIndex and m_KeywordIndices from it. Parameters
// without a name keep index -1.
void RebuildPassNames(SerializedPass& pass);

// The used-pass name "Shader/Name/Pass" split at its last "/": false when there is no "/" after
// the first character, or the shader part does not fit the 256-byte buffer the runtime copies it
// into (such a name is refused, never cut down to another shader's name).
inline constexpr size_t kUsedShaderNameCapacity = 256;
bool SplitUsedPassName(const core::string& useName, core::string& shaderName, core::string& passName);
}  // namespace Lumaform
