// Reflection of a linked GLSL program into the engine's parameter set: uniform blocks become
// constant buffers, plain uniforms value, matrix, texture and image parameters, storage blocks
// (with the atomic counters named after them) buffer parameters.
#include <algorithm>
#include <cstring>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
// Size passed to GL with each name query, terminator included, so a longer name arrives cut to
// 1023 characters. One buffer of this size serves uniform blocks, uniforms and storage blocks in
// turn, so a name must be turned into its id before the next query overwrites it.
constexpr GLsizei kNameBufferSize = 1024;

// One row of the two type tables, turning a GL uniform type into the base type and shape the
// parameter set stores. A vec3 is 1 row by 3 columns.
struct GlslTypeInfo
{
    GLenum type;
    int32_t baseType;   // value types: kGlslParam*
    int32_t rows;       // matrices: rows and columns; vectors: rows 1
    int32_t columns;
};
// Scalars and vectors. Only the base type and columns of these rows reach AddValueParameter. A
// type must sit in this table or in the matrix table, not both, because the value table is
// searched first.
constexpr GlslTypeInfo kValueTypes[] = {
    {GL_FLOAT, kGlslParamFloat, 1, 1},           {GL_FLOAT_VEC2, kGlslParamFloat, 1, 2},
    {GL_FLOAT_VEC3, kGlslParamFloat, 1, 3},      {GL_FLOAT_VEC4, kGlslParamFloat, 1, 4},
    {GL_INT, kGlslParamInt, 1, 1},               {GL_INT_VEC2, kGlslParamInt, 1, 2},
    {GL_INT_VEC3, kGlslParamInt, 1, 3},          {GL_INT_VEC4, kGlslParamInt, 1, 4},
    {GL_BOOL, kGlslParamBool, 1, 1},             {GL_BOOL_VEC2, kGlslParamBool, 1, 2},
    {GL_BOOL_VEC3, kGlslParamBool, 1, 3},        {GL_BOOL_VEC4, kGlslParamBool, 1, 4},
    {GL_UNSIGNED_INT, kGlslParamUInt, 1, 1},     {GL_UNSIGNED_INT_VEC2, kGlslParamUInt, 1, 2},
    {GL_UNSIGNED_INT_VEC3, kGlslParamUInt, 1, 3}, {GL_UNSIGNED_INT_VEC4, kGlslParamUInt, 1, 4},
};
// GL_FLOAT_MATCxR: C columns, R rows.
constexpr GlslTypeInfo kMatrixTypes[] = {
    {GL_FLOAT_MAT2, kGlslParamFloat, 2, 2},   {GL_FLOAT_MAT3, kGlslParamFloat, 3, 3},
    {GL_FLOAT_MAT4, kGlslParamFloat, 4, 4},   {GL_FLOAT_MAT2x3, kGlslParamFloat, 3, 2},
    {GL_FLOAT_MAT2x4, kGlslParamFloat, 4, 2}, {GL_FLOAT_MAT3x2, kGlslParamFloat, 2, 3},
    {GL_FLOAT_MAT3x4, kGlslParamFloat, 4, 3}, {GL_FLOAT_MAT4x2, kGlslParamFloat, 2, 4},
    {GL_FLOAT_MAT4x3, kGlslParamFloat, 3, 4},
};
// The matrix type of "hlslcc_mtxAxB" names, by [B - 2][A - 2].
constexpr GLenum kVectorMatrixTypes[3][3] = {
    {GL_FLOAT_MAT2, GL_FLOAT_MAT2x3, GL_FLOAT_MAT2x4},
    {GL_FLOAT_MAT3x2, GL_FLOAT_MAT3, GL_FLOAT_MAT3x4},
    {GL_FLOAT_MAT4x2, GL_FLOAT_MAT4x3, GL_FLOAT_MAT4},
};

// The device's sampler table: GL sampler types and the texture dimension they read.
struct GlslSamplerType
{
    GLenum type;
    int32_t dimension;
};
// Sampler types that read the same dimension share it whether they are float, integer, shadow or
// multisample. The kGlTexDimBuffer rows matter most: they send the uniform to the buffer
// parameters instead of the texture parameters.
constexpr GlslSamplerType kSamplerTypes[] = {
    {GL_SAMPLER_2D, kGlTexDim2D},
    {GL_SAMPLER_2D_SHADOW, kGlTexDim2D},
    {GL_INT_SAMPLER_2D, kGlTexDim2D},
    {GL_UNSIGNED_INT_SAMPLER_2D, kGlTexDim2D},
    {GL_SAMPLER_EXTERNAL_OES, kGlTexDim2D},
    {GL_SAMPLER_2D_MULTISAMPLE, kGlTexDim2D},
    {GL_INT_SAMPLER_2D_MULTISAMPLE, kGlTexDim2D},
    {GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, kGlTexDim2D},
    {GL_SAMPLER_3D, kGlTexDim3D},
    {GL_INT_SAMPLER_3D, kGlTexDim3D},
    {GL_UNSIGNED_INT_SAMPLER_3D, kGlTexDim3D},
    {GL_SAMPLER_CUBE, kGlTexDimCube},
    {GL_SAMPLER_CUBE_SHADOW, kGlTexDimCube},
    {GL_INT_SAMPLER_CUBE, kGlTexDimCube},
    {GL_UNSIGNED_INT_SAMPLER_CUBE, kGlTexDimCube},
    {GL_SAMPLER_2D_ARRAY, kGlTexDim2DArray},
    {GL_SAMPLER_2D_ARRAY_SHADOW, kGlTexDim2DArray},
    {GL_INT_SAMPLER_2D_ARRAY, kGlTexDim2DArray},
    {GL_UNSIGNED_INT_SAMPLER_2D_ARRAY, kGlTexDim2DArray},
    {GL_SAMPLER_2D_MULTISAMPLE_ARRAY, kGlTexDim2DArray},
    {GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY, kGlTexDim2DArray},
    {GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY, kGlTexDim2DArray},
    {GL_SAMPLER_CUBE_MAP_ARRAY, kGlTexDimCubeArray},
    {GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW, kGlTexDimCubeArray},
    {GL_INT_SAMPLER_CUBE_MAP_ARRAY, kGlTexDimCubeArray},
    {GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY, kGlTexDimCubeArray},
    {GL_SAMPLER_BUFFER, kGlTexDimBuffer},
    {GL_INT_SAMPLER_BUFFER, kGlTexDimBuffer},
    {GL_UNSIGNED_INT_SAMPLER_BUFFER, kGlTexDimBuffer},
};
// Image types; true for buffer images.
struct GlslImageType
{
    GLenum type;
    bool buffer;
};
// The flag decides whether the image unit is tagged as a buffer image before it is stored.
constexpr GlslImageType kImageTypes[] = {
    {GL_IMAGE_2D, false},        {GL_INT_IMAGE_2D, false},        {GL_UNSIGNED_INT_IMAGE_2D, false},
    {GL_IMAGE_3D, false},        {GL_INT_IMAGE_3D, false},        {GL_UNSIGNED_INT_IMAGE_3D, false},
    {GL_IMAGE_CUBE, false},      {GL_INT_IMAGE_CUBE, false},      {GL_UNSIGNED_INT_IMAGE_CUBE, false},
    {GL_IMAGE_2D_ARRAY, false},  {GL_INT_IMAGE_2D_ARRAY, false},  {GL_UNSIGNED_INT_IMAGE_2D_ARRAY, false},
    {GL_IMAGE_BUFFER, true},     {GL_INT_IMAGE_BUFFER, true},     {GL_UNSIGNED_INT_IMAGE_BUFFER, true},
};

// Linear search over any table whose rows have a type member; the array size is deduced from the
// argument. Null means the type is not of this kind, which lets the caller try one table after
// another.
template <class Entry, size_t N>
const Entry* FindType(const Entry (&table)[N], GLenum type)
{
    for (const Entry& entry : table)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The first-character digit value, -1 for a non-digit.
int32_t Digit(char c)
{
    // The -1 makes a non-digit fail the range test on matrix sizes as well as the test before the
    // division.
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// An atomic counter waiting for the storage block of its name.
struct PendingCounter
{
    // Id of the storage block's name, with the counter's suffix already removed, so that it
    // compares directly with a block's id.
    int32_t nameID;
    int32_t binding;
    // Byte offset of the counter inside its atomic counter buffer.
    int32_t offset;
};

GLint ResourceInteger(GlApi& api, uint32_t program, GLenum interface, GLuint index, GLenum property)
{
    // Stays -1 when GL reports an error and writes nothing, so callers can treat a negative result
    // as "none".
    GLint value = -1;
    api.gl.glGetProgramResourceiv(program, interface, index, 1, &property, 1, nullptr, &value);
    return value;
}
}  // namespace

// Works in a fixed order: uniform blocks, atomic counter buffers, uniforms, then storage blocks.
// Counters turn up among the uniforms but belong to storage blocks, so they are collected first
// and matched by name id at the end.
void ReflectGLSLUniforms(GlApi& api, uint32_t program, GpuProgramParameters& params, std::vector<int32_t>* used)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool uniformBuffers = caps.gles.hasUniformBuffers;
    // The program interface queries are called through pointers that may be null, so the
    // capability alone is not enough. When this is false, atomic counters and storage blocks add
    // no parameters.
    const bool compute = caps.gles.hasComputeShaders && api.gl.glGetProgramResourceiv != nullptr &&
                         api.gl.glGetProgramInterfaceiv != nullptr;
    char name[kNameBufferSize];

    if (uniformBuffers)
    {
        GLint blocks = 0;
        api.gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        // Blocks are added in GL's index order because the block index stored with each member
        // uniform below refers to this same numbering.
        for (GLint i = 0; i < blocks; ++i)
        {
            GLsizei length = 0;
            name[0] = '\0';
            api.gl.glGetActiveUniformBlockName(program, static_cast<GLuint>(i), kNameBufferSize, &length, name);
            GLint size = 0;
            api.gl.glGetActiveUniformBlockiv(program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            // The first name must match exactly, while the second is a prefix, so names with a
            // suffix after it also get kind 1.
            const int32_t kind = std::strcmp(name, "VexraDrawCallInfo") == 0 || StartsWith(name, "VexraInstancing") ? 1 : 0;
            // Blocks are bound at their own index, which is also their place in the list.
            params.AddConstantBuffer(ShaderPropertyName::Find(name), size, kind);
            api.gl.glUniformBlockBinding(program, static_cast<GLuint>(i), static_cast<GLuint>(i));
        }
    }

    // Binding points by atomic counter buffer index. With bindings {0, 4}, a counter whose buffer
    // index is 1 resolves to binding 4.
    dynamic_array<int32_t> counterBufferBindings(MemLabel::TempAlloc);
    if (compute)
    {
        GLint buffers = 0;
        api.gl.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &buffers);
        for (GLint i = 0; i < buffers; ++i)
            counterBufferBindings.push_back(
                ResourceInteger(api, program, GL_ATOMIC_COUNTER_BUFFER, static_cast<GLuint>(i), GL_BUFFER_BINDING));
    }

    dynamic_array<PendingCounter> counters(MemLabel::TempAlloc);
    GLint uniforms = 0;
    api.gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    // Next free texture unit, counted over all samplers of the program, buffer samplers included,
    // so that no two sampler uniforms share a unit.
    int32_t textureUnit = 0;
    for (GLint i = 0; i < uniforms; ++i)
    {
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        // The name, size and type are reset on each pass, so a query that fails leaves type 0,
        // which matches no table and adds no parameter, rather than the previous uniform's data.
        name[0] = '\0';
        api.gl.glGetActiveUniform(program, static_cast<GLuint>(i), kNameBufferSize, &length, &arraySize, &type, name);
        // The length is measured from the text itself instead of taken from the driver's answer.
        // The bound of 1023 keeps the terminator written next inside the buffer.
        length = static_cast<GLsizei>(strnlen(name, kNameBufferSize - 1));
        name[length] = '\0';
        if (StartsWith(name, "gl_"))
            continue;
        GLint location = api.gl.glGetUniformLocation(program, name);
        GLint block = -1;
        // A uniform inside a block has no location. Its byte offset then takes the place of the
        // location, and block says which buffer it lies in; plain uniforms keep block at -1.
        if (location == -1 && uniformBuffers)
        {
            const GLuint index = static_cast<GLuint>(i);
            api.gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &location);
            api.gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
            // Atomic counters have no location and no uniform block either. For them block becomes
            // an index into counterBufferBindings, not into the constant buffers, which is why
            // only the counter branch may read it that way.
            if (block < 0 && compute)
                block = ResourceInteger(api, program, GL_UNIFORM, index, GL_ATOMIC_COUNTER_BUFFER_INDEX);
        }

        // Matrices written as arrays of column vectors: "hlslcc_mtx" A 'x' B, then the name.
        char* own = name;
        uint8_t matrixFlags = 1;
        // The prefix is 10 characters, so A is at 10, 'x' at 11, B at 12 and the real name starts
        // at 13. GL reports such a uniform as an array of vectors: "hlslcc_mtx4x3Bones[0]" of size
        // 6 becomes type GL_FLOAT_MAT3x4 (3 columns, 4 rows), size 6 / 3 = 2 and name "Bones[0]".
        if (StartsWith(name, "hlslcc_mtx") && length >= 13)
        {
            const int32_t a = Digit(name[10]);
            const int32_t b = Digit(name[12]);
            // With digits outside 2 to 4 the lookup would leave the table, so the type stays the
            // one GL reported.
            if (a >= 2 && a <= 4 && b >= 2 && b <= 4)
                type = kVectorMatrixTypes[b - 2][a - 2];
            // A B of 0 would divide by zero: such a name is no matrix array.
            arraySize = b > 0 ? arraySize / b : 0;
            own = name + 13;
            length -= 13;
            // A single matrix still carries the "[0]" of its vector array. It is cut here so the
            // name reads as a plain matrix, while true matrix arrays keep it for the array check
            // below.
            if (arraySize == 1 && length >= 4 && own[length - 3] == '[')
            {
                length -= 3;
                own[length] = '\0';
            }
            matrixFlags = 1 | kGlslMatrixAsVectors;
        }

        bool endsWithIndex = false;
        if (IsArrayUniformName(own, static_cast<size_t>(length), arraySize, &endsWithIndex))
        {
            // An array whose name does not end in an index is logged and left out of the parameter
            // set; the remaining uniforms are still read.
            if (!endsWithIndex)
            {
                ErrorString(Format("GLSL: unsupported array parameter '%s'", own).c_str());
                continue;
            }
            // Drops the three characters of "[0]", so "Weights[0]" is looked up as "Weights".
            length -= 3;
            own[length] = '\0';
        }
        else
        {
            // GL reports size 1 for a single uniform, but the parameter set is given 0 for "not an
            // array".
            arraySize = 0;
            // Skips the 11 characters of the prefix so the sampler gets the id of the texture name
            // behind it. From here length no longer matches own, so later code has to measure own
            // again.
            if (StartsWith(own, "hlslcc_zcmp"))
                own += 11;
        }

        const int32_t nameID = ShaderPropertyName::Find(own);
        // The tables are tried in turn and a type found in none of them adds nothing. For value
        // and matrix parameters, location is a GL location when block is -1 and a byte offset
        // otherwise.
        if (const GlslTypeInfo* value = FindType(kValueTypes, type))
        {
            params.AddValueParameter(nameID, location, arraySize, value->baseType, value->columns, block, used);
        }
        else if (const GlslTypeInfo* matrix = FindType(kMatrixTypes, type))
        {
            params.AddMatrixParameter(nameID, location, arraySize, matrix->baseType, matrix->rows, matrix->columns,
                                      block, used, matrixFlags);
        }
        else if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER)
        {
            const size_t ownLength = std::strlen(own);
            // At least 9 characters means one or more before the 8 of "_counter":
            // "Particles_counter" yields the block name "Particles". A counter with any other name
            // is ignored.
            if (compute && ownLength >= 9 && std::strcmp(own + ownLength - 8, "_counter") == 0)
            {
                const core::string blockName(own, ownLength - 8);
                // The index is checked before use, since it is -1 when the query gave no buffer;
                // the counter is then kept with binding -1.
                const int32_t binding = block >= 0 && static_cast<size_t>(block) < counterBufferBindings.size()
                                            ? counterBufferBindings[static_cast<size_t>(block)]
                                            : -1;
                counters.push_back(PendingCounter{ShaderPropertyName::Find(blockName.c_str()), binding, location});
            }
        }
        else if (const GlslSamplerType* sampler = FindType(kSamplerTypes, type))
        {
            // Writes to the current program, so the sampler reads from the unit recorded in its
            // parameter. The third sampler uniform found gets unit 2.
            api.gl.glUniform1i(location, textureUnit);
            if (sampler->dimension == kGlTexDimBuffer)
                params.AddBufferParameter(nameID, static_cast<int32_t>(static_cast<uint32_t>(textureUnit) | 0x80000000u),
                                          -1, -1, used);
            else
                params.AddTextureParameter(nameID, textureUnit, -1, sampler->dimension, used);
            ++textureUnit;
        }
        else if (const GlslImageType* image = FindType(kImageTypes, type))
        {
            GLint unit = 0;
            // Image units are read, not assigned: OpenGL ES fixes them by the shader's binding
            // layout and rejects glUniform1i on image uniforms.
            api.gl.glGetUniformiv(program, location, &unit);
            // Buffer images carry a different tag bit from buffer samplers, so unit 1 becomes
            // 0x40000001; other images keep the bare unit.
            params.AddImageParameter(nameID, image->buffer ? static_cast<int32_t>(static_cast<uint32_t>(unit) | 0x40000000u) : unit,
                                     used);
        }
    }

    if (compute)
    {
        // Storage blocks by binding; bindings without a block hold an entry without a name.
        struct StorageEntry
        {
            int32_t nameID, binding, counterBinding, counterOffset;
        };
        dynamic_array<StorageEntry> table(MemLabel::TempAlloc);
        GLint blocks = 0;
        api.gl.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
        // The device binds storage buffers below its own limit only.
        const GLint maxBindings = std::max<GLint>(caps.gles.maxShaderStorageBindings, 1);
        for (GLint i = 0; i < blocks; ++i)
        {
            GLsizei length = 0;
            name[0] = '\0';
            api.gl.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), kNameBufferSize,
                                            &length, name);
            const GLint binding = ResourceInteger(api, program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i),
                                                  GL_BUFFER_BINDING);
            // Also catches the -1 of a failed query, which would otherwise be used as a table
            // index. A counter belonging to a skipped block stays in the list and is added on its
            // own below.
            if (binding < 0 || binding >= maxBindings)
                continue;
            StorageEntry entry{ShaderPropertyName::Find(name), binding, -1, -1};
            // Takes the first counter with the block's name id and removes it, so that it is not
            // added a second time by the last loop. The break must follow the erase, as the
            // positions behind it have shifted.
            for (size_t c = 0; c < counters.size(); ++c)
            {
                if (counters[c].nameID == entry.nameID)
                {
                    entry.counterBinding = counters[c].binding;
                    entry.counterOffset = counters[c].offset;
                    counters.erase(counters.begin() + c);
                    break;
                }
            }
            // Grows the table just far enough to index it by binding. A first block at binding 3
            // pushes four empty entries, and the last is then overwritten. Blocks may arrive in
            // any binding order; if two share a binding, the later one stays.
            while (table.size() <= static_cast<size_t>(binding))
                table.push_back(StorageEntry{-1, 0, -1, -1});
            table[static_cast<size_t>(binding)] = entry;
        }
        for (const StorageEntry& entry : table)
            params.AddBufferParameter(entry.nameID, entry.binding, entry.counterBinding, entry.counterOffset, used);
        // Counters no block claimed still become parameters, with -1 as the buffer binding and
        // only their counter binding and offset filled in.
        for (const PendingCounter& counter : counters)
            params.AddBufferParameter(counter.nameID, -1, counter.binding, counter.offset, used);
    }

    // Must stay after the last Add call, so that it works on the complete set, leftover counters
    // included.
    params.FinalizeParameters();
}
