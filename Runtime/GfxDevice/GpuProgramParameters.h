#pragma once
// What a GPU program reads (value uniforms, constant buffers, textures with their samplers and
// buffers) and the parameter value buffer: the compact stream of current values gathered from
// property sheets before a draw, which the back end walks to upload uniforms and bind textures.
//
//     GpuProgramParameters params;
//     params.AddValueParameter(colorID, 0, 0, kParamFloat, 4, -1, &usedNames);
//     params.FinalizeParameters();
//     GpuProgramParamValues values;
//     PrepareValues(params, &localSheet, &globalSheet, values, nullptr, &missingTexture);
//
// Value buffer layout (32-bit little-endian words): per list (the global list, then each constant
// buffer) a header (array length << 16 | index in the list) and the elements of every parameter
// written, ended by 0xFFFF; a buffer whose binding kind excludes it is only 0xFFFF. Then the
// texture count and (bind index, sampler index, texture id) per texture, then (list index, handle)
// per buffer, then -1.
//
// Every write is checked: a parameter whose values would pass the end of its constant buffer, or
// of the value buffer's reserved size, is refused with an error and left out.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"

struct BuiltinShaderParamValues;

class ShaderPropertySheet;
class GfxDevice;

enum : uint32_t
{
    kValueSectionEnd = 0xFFFF,
    kValueBufferEnd = 0xFFFFFFFFu,
};

struct ValueParameter
{
    int32_t nameID;
    int32_t index;       // uniform index, or byte offset inside a constant buffer
    int32_t arraySize;   // 0: not an array
    int32_t baseType;
    uint8_t rows;
    uint8_t columns;
    uint8_t flags;       // bit 0: matrix; bit 1: a matrix the program declares as column vectors
};

struct ConstantBufferParameter
{
    int32_t nameID;
    dynamic_array<ValueParameter> values;
    int32_t size;          // bytes
    int32_t bindingKind;   // 0 written one by one; others: only the end marker (2 also for sheets)
    int32_t counts[3];     // scalars, vectors, matrices
};

// A texture the program samples (a name apart from the serialized shader's own texture record,
// which has another layout).
struct GpuTextureParameter
{
    int32_t nameID, bindIndex, samplerIndex, dimension;
};
struct SamplerParameter
{
    int32_t nameID, bindIndex, value;
};
struct BufferParameter
{
    int32_t nameID, bindIndex, first, second;
};
// A texture or buffer the program reads and writes as an image, by image unit.
struct ImageParameter
{
    int32_t nameID, unit;
};
struct BuiltinMatrixParameter
{
    int32_t index = -1;   // -1: not used
    uint16_t rows = 0;
    uint16_t columns = 0;
    uint32_t constantBuffer = 0;   // ConstantBufferKey of the block holding it; 0: a plain uniform
    uint8_t flag = 0;
};

// How a built-in matrix record names its uniform block: the block's name id in the low 16 bits and
// its size in bytes in the high 16 bits. The device finds the block among the program's constant
// buffers by this key.
inline uint32_t ConstantBufferKey(int32_t nameID, int32_t size)
{
    return (static_cast<uint32_t>(nameID) & 0xFFFFu) | (static_cast<uint32_t>(size) << 16);
}

// A value produced later in the frame, to be written at its position before the buffer is used.
struct ValuePatch
{
    uint32_t position;
    int32_t nameID;
    uint32_t elementSize;
    uint32_t count;
};

using GpuProgramParamValues = dynamic_array<uint8_t>;

// The bytes one element of a value takes in a value buffer: 64 for a matrix, 4 for one column, 16
// for wider vectors.
inline uint32_t ValueElementBytes(const ValueParameter& p)
{
    if ((p.flags & 1u) != 0)
        return 64;
    return p.columns == 1 ? 4 : 16;
}

// The next entry of a value list at position (moved past it): its parameter of list, its element
// count and its data. False at the list's end marker (ended true, position past the marker) or
// when the bytes are not an entry of this list or do not fit before end (ended false).
inline bool NextValueEntry(const dynamic_array<ValueParameter>& list, const uint8_t*& position, const uint8_t* end,
                           const ValueParameter*& parameter, uint32_t& count, const uint8_t*& data, bool& ended)
{
    ended = false;
    if (end - position < 4)
        return false;
    uint32_t header;
    std::memcpy(&header, position, 4);
    position += 4;
    const uint32_t index = header & 0xFFFFu;
    if (index == kValueSectionEnd)
    {
        ended = true;
        return false;
    }
    count = header >> 16;
    if (index >= list.size())
        return false;
    parameter = &list[index];
    const uint64_t bytes = static_cast<uint64_t>(ValueElementBytes(*parameter)) * count;
    if (bytes > static_cast<uint64_t>(end - position))
        return false;
    data = position;
    position += bytes;
    return true;
}

class GpuProgramParameters
{
public:
    GpuProgramParameters();

    // used: the ids of the names the program reads from the sheets (and -1); built-in ids of every
    // kind are left out.
    void AddValueParameter(int32_t nameID, int32_t index, int32_t arraySize, int32_t baseType, int32_t columns,
                           int32_t constantBuffer, std::vector<int32_t>* used);
    // matrixFlags: ValueParameter::flags (bit 0, the matrix bit, is always set).
    void AddMatrixParameter(int32_t nameID, int32_t index, int32_t arraySize, int32_t baseType, int32_t rows,
                            int32_t columns, int32_t constantBuffer, std::vector<int32_t>* used,
                            uint8_t matrixFlags = 1);
    void AddTextureParameter(int32_t nameID, int32_t bindIndex, int32_t samplerIndex, int32_t dimension,
                             std::vector<int32_t>* used);
    void AddSamplerParameter(int32_t nameID, int32_t bindIndex, int32_t value, std::vector<int32_t>* used);
    void AddBufferParameter(int32_t nameID, int32_t bindIndex, int32_t first, int32_t second,
                            std::vector<int32_t>* used);
    void AddImageParameter(int32_t nameID, int32_t unit, std::vector<int32_t>* used);
    // A constant buffer for the parameters added with its index.
    int32_t AddConstantBuffer(int32_t nameID, int32_t size, int32_t bindingKind);
    // Sorts each list (scalars, vectors, matrices), counts the groups and sizes the value buffer.
    void FinalizeParameters();

    uint32_t GetValueBufferSize() const { return m_ValueBufferSize; }
    const dynamic_array<ValueParameter>& GetValues() const { return m_Values; }
    const dynamic_array<ConstantBufferParameter>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const dynamic_array<GpuTextureParameter>& GetTextures() const { return m_Textures; }
    const dynamic_array<BufferParameter>& GetBuffers() const { return m_Buffers; }
    const dynamic_array<ImageParameter>& GetImages() const { return m_Images; }
    const BuiltinMatrixParameter& GetBuiltinMatrix(int32_t slot) const { return m_BuiltinMatrices[slot]; }
    const int32_t* GetCounts() const { return m_Counts; }
    // A number given anew by every change of the lists, never the same for two lists (a copy
    // shares its source's until either changes): a value writer keeps where it found each value
    // in the sheets against it and the sheets' layout versions.
    uint64_t GetLayoutVersion() const { return m_LayoutVersion; }

private:
    void RenewLayoutVersion();

    uint64_t m_LayoutVersion = 0;
    int32_t m_Counts[3] = {};
    uint32_t m_ValueBufferSize = 0;
    dynamic_array<ValueParameter> m_Values;
    dynamic_array<ConstantBufferParameter> m_ConstantBuffers;
    dynamic_array<GpuTextureParameter> m_Textures;
    dynamic_array<SamplerParameter> m_Samplers;
    dynamic_array<BufferParameter> m_Buffers;
    dynamic_array<ImageParameter> m_Images;
    BuiltinMatrixParameter m_BuiltinMatrices[6];
};

// The per-program value cache of the OpenGL ES programs: each uniform's float offset (the plain
// uniforms, then every constant buffer's in order) and the cached values, all starting as the
// quiet NaN 0x7FC00000 so that the first write of every value is seen as a change.
struct UniformValueCache
{
    dynamic_array<uint32_t> offsets;
    dynamic_array<uint32_t> values;
};
void BuildUniformValueCacheLayout(UniformValueCache& cache, const GpuProgramParameters& params);

// Writes the complete value buffer from the local sheet, then the global sheet (either may be
// null). missingTexture (when given) tells whether a deferred texture property had no texture.
// With builtins, parameters named after a built-in vector or matrix ("_LightColor0",
// "_WorldSpaceLightPos0", "vexra_FogParams"...) take the device's value instead of a sheet's.
// A texture parameter whose entry holds no texture takes the built-in texture the entry names as
// its default ("white", "bump"...; with builtins, of a matching dimension), else the device's
// default texture of the parameter's dimension (GfxDeviceHooks::defaultTextureForDimension).
void PrepareValues(const GpuProgramParameters& params, const ShaderPropertySheet* local,
                   const ShaderPropertySheet* global, GpuProgramParamValues& buffer, std::vector<ValuePatch>* patches,
                   bool* missingTexture, const BuiltinShaderParamValues* builtins = nullptr);
// Writes a value buffer holding only what the sheet defines.
void WriteSheetValues(const GpuProgramParameters& params, const ShaderPropertySheet& sheet,
                      GpuProgramParamValues& buffer);
// Reads the texture section at position and binds it (SetTextures); answers the position after it,
// or null when the section does not fit within end.
const uint8_t* ApplyTextureSection(const uint8_t* position, const uint8_t* end, GfxDevice& device, int32_t stage);
