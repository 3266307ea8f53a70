/*
 * Produces the vertex and fragment sub-programs of a Metal variant by two routes.
 * BuildMetalVariant has the kit compile Metal text, takes the names of its two entry points and
 * lets FillStage wrap the same source once per stage. BuildMetalFormOfGlsl compiles nothing: it
 * walks an already reflected GLSL sub-program and, for its uniforms, blocks and textures, writes a
 * table line into the source and a matching parameter on a sub-program, so the two must agree on
 * buffer indices and offsets. Both routes end in WriteMetalProgramBlob, where the entry name tells
 * one stage's blob from the other's.
 */
#include "Tools/ShaderBuilder/MetalSource.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Kits/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Lumaform/SerializedShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Tools/ShaderBuilder/GlslCompiler.h"

namespace
{
// The sub-program of one stage: its blob, type and the variant's keywords.
void FillStage(const std::string& entry, const std::string& source, int32_t type, const ShaderVariantSource& variant,
               SerializedSubProgram& program)
{
    // Starting from a fresh object drops whatever the caller's sub-program held, so keywords and
    // channels do not pile up when one is filled again.
    program = SerializedSubProgram();
    program.m_GpuProgramType = type;
    for (const std::string& keyword : variant.keywords)
        program.AddKeyword(ShaderKeywords::GetIndex(keyword.c_str()));
    const core::string blob = WriteMetalProgramBlob(entry.c_str(), source.data(), source.size());
    program.m_Code.assign(blob.begin(), blob.end());
    program.AddChannel(0, 12);
}

// Bytes a loose value takes in the Metal device's packing (two-column vectors packed in pairs,
// three columns padded to four, one byte a bool).
int32_t PackedBytes(int32_t type, int32_t rows, int32_t columns, int32_t count)
{
    // A count of 0 marks a plain value rather than an array, and it still takes the room of one
    // element.
    const int32_t elements = count > 0 ? count : 1;
    // A matrix takes 64 bytes an element whatever its row count or type, so an array of three
    // takes 192.
    if (rows > 1)
        return 64 * elements;
    // Three loose floats give 3 values and 12 bytes, three two-column float vectors 6 values and
    // 24 bytes. One three-column float vector counts as 4 values and takes 16 bytes, while a bool
    // vector of the same width takes 4.
    const int32_t values = columns == 1 ? elements : (columns == 2 ? 2 : 4) * elements;
    return values * (type == 2 ? 1 : 4);
}

std::string TableLine(const char* kind, std::initializer_list<int32_t> numbers, const core::string& name)
{
    // The name goes last, behind the numbers: kind "texture" with 0, 1, 2 and the name _Tex gives
    // "@@texture 0 1 2 _Tex" and a line break.
    std::string line = std::string("@@") + kind;
    for (const int32_t number : numbers)
        line += " " + std::to_string(number);
    return line + " " + name.c_str() + "\n";
}
}  // namespace

void BuildMetalFormOfGlsl(const SerializedSubProgram& glsl, SerializedSubProgram& vertex, SerializedSubProgram& fragment)
{
    // glsl must be a different object from vertex and fragment, because both are reset below
    // before its keywords, channels and parameters are read.
    const std::string text(glsl.m_Code.begin(), glsl.m_Code.end());
    std::string table;
    vertex = SerializedSubProgram();
    vertex.m_GpuProgramType = kShaderGpuProgramMetalVS;
    vertex.m_KeywordIndices = glsl.m_KeywordIndices;
    vertex.m_KeywordSet = glsl.m_KeywordSet;
    vertex.m_Channels = glsl.m_Channels;
    fragment = SerializedSubProgram();
    fragment.m_GpuProgramType = kShaderGpuProgramMetalFS;
    fragment.m_KeywordIndices = glsl.m_KeywordIndices;
    fragment.m_KeywordSet = glsl.m_KeywordSet;

    for (const GlslVertexInput& input : GlslCompiler::VertexInputs(text))
        table += TableLine("attribute", {input.location}, core::string(input.name));

    // The loose uniforms, matrices first, each on a 16-byte boundary.
    int32_t buffers = 0;
    // The uniform lines are gathered apart from the table because the buffer line in front of them
    // needs the total size, which is known once the last value is placed.
    std::string uniforms;
    int32_t size = 0;
    auto place = [&](const core::string& name, int32_t type, int32_t rows, int32_t columns, int32_t count) {
        const int32_t offset = size;
        // Rounds the value's size up to a multiple of 16: 12 bytes become 16, 16 stay 16 and 20
        // become 32. The next value therefore starts on a boundary as well.
        size += (PackedBytes(type, rows, columns, count) + 15) / 16 * 16;
        uniforms += TableLine("uniform", {0, offset, type, rows, columns, count}, name);
        return offset;
    };
    // Pairs each parameter with the offset place() gave it, so the sub-program gets the same
    // offsets as the table. The pointers lead into glsl, which must stay unchanged until the loops
    // below are done.
    std::vector<std::pair<const MatrixParameter*, int32_t>> matrices;
    std::vector<std::pair<const VectorParameter*, int32_t>> vectors;
    // The order of the calls to place() decides the layout, so the matrices have to go through
    // before the vectors. The row count is passed for the columns too, which describes each matrix
    // as square.
    for (const MatrixParameter& p : glsl.m_MatrixParams)
        matrices.emplace_back(&p, place(p.m_Name, p.m_Type, p.m_RowCount, p.m_RowCount, p.m_ArraySize));
    for (const VectorParameter& p : glsl.m_VectorParams)
        vectors.emplace_back(&p, place(p.m_Name, p.m_Type, 1, p.m_Dim, p.m_ArraySize));
    // Without loose uniforms the size stays 0, no globals buffer is declared and the first uniform
    // block takes index 0.
    if (size > 0)
    {
        // The uniform lines above name buffer 0 outright, so this buffer has to be the first to
        // draw an index from the counter.
        table += TableLine("buffer", {buffers++, size, 0}, core::string("VexraGlobals"));
        table += uniforms;
        vertex.AddConstantBuffer(core::string("VexraGlobals"), size);
        for (const auto& [p, offset] : matrices)
            vertex.AddMatrixParam(p->m_Name, offset, p->m_ArraySize, p->m_Type, p->m_RowCount, true);
        for (const auto& [p, offset] : vectors)
            vertex.AddVectorParam(p->m_Name, offset, p->m_ArraySize, p->m_Type, p->m_Dim, true);
    }
    // The text's uniform blocks keep their layout.
    for (const ConstantBuffer& block : glsl.m_ConstantBuffers)
    {
        const int32_t index = buffers++;
        table += TableLine("buffer", {index, block.m_Size, 1}, block.m_Name);
        vertex.AddConstantBuffer(block.m_Name, block.m_Size);
        // For a block's member m_Index is its byte offset in the block, and it goes unchanged into
        // both the table line and the parameter.
        for (const MatrixParameter& p : block.m_MatrixParams)
        {
            table += TableLine("uniform", {index, p.m_Index, p.m_Type, p.m_RowCount, p.m_RowCount, p.m_ArraySize}, p.m_Name);
            vertex.AddMatrixParam(p.m_Name, p.m_Index, p.m_ArraySize, p.m_Type, p.m_RowCount, true);
        }
        for (const VectorParameter& p : block.m_VectorParams)
        {
            table += TableLine("uniform", {index, p.m_Index, p.m_Type, 1, p.m_Dim, p.m_ArraySize}, p.m_Name);
            vertex.AddVectorParam(p.m_Name, p.m_Index, p.m_ArraySize, p.m_Type, p.m_Dim, true);
        }
    }
    for (const TextureParameter& p : glsl.m_TextureParams)
    {
        table += TableLine("texture", {p.m_Index, p.m_SamplerIndex, p.m_Dim}, p.m_Name);
        fragment.AddTextureParam(p.m_Name, p.m_Index, p.m_SamplerIndex, p.m_Dim);
    }

    // Both stage blobs hold this whole source. The program text comes last, so it needs no end
    // mark and goes in unaltered.
    const std::string source = "// The Metal form of an OpenGL ES 3 program: the kit runs the program below.\n"
                               "vertex float4 vexraGlslVertex();\n"
                               "fragment float4 vexraGlslFragment();\n"
                               "@@gles-program\n" +
                               table + "@@source\n" + text;
    const core::string vertexBlob = WriteMetalProgramBlob("vexraGlslVertex", source.data(), source.size());
    vertex.m_Code.assign(vertexBlob.begin(), vertexBlob.end());
    const core::string fragmentBlob = WriteMetalProgramBlob("vexraGlslFragment", source.data(), source.size());
    fragment.m_Code.assign(fragmentBlob.begin(), fragmentBlob.end());
}

bool BuildMetalVariant(const std::string& file, const std::string& fileText, const ShaderVariantSource& variant,
                       SerializedSubProgram& vertex, SerializedSubProgram& fragment, std::string& error)
{
    const std::string where = file + ":" + std::to_string(variant.line) + ": ";
    std::string source;
    for (const std::string& keyword : variant.keywords)
        source += "#define " + keyword + " 1\n";
    source += fileText;

    mtl::MTLDevice* device = mtl::MTLCreateSystemDefaultDevice();
    if (device == nullptr)
    {
        error = where + "the Metal kit has no device to compile with";
        return false;
    }
    mtl::MTLCompileOptions options;
    mtl::NSError* failure = nullptr;
    mtl::MTLLibrary* library = device->newLibraryWithSource(source, &options, &failure);
    std::vector<std::string> vertexEntries;
    std::vector<std::string> fragmentEntries;
    if (library != nullptr)
    {
        // Entry points of other kinds are passed over and do not count against the one-of-each
        // rule checked below.
        for (const auto& [name, type] : library->entryPoints())
        {
            if (type == mtl::MTLFunctionType::Vertex)
                vertexEntries.push_back(name);
            else if (type == mtl::MTLFunctionType::Fragment)
                fragmentEntries.push_back(name);
        }
    }
    const bool found = library != nullptr && vertexEntries.size() == 1 && fragmentEntries.size() == 1;
    if (library == nullptr)
        error = where + (failure != nullptr ? failure->localizedDescription() + " " + failure->localizedFailureReason()
                                            : std::string("the Metal source did not compile"));
    else if (vertexEntries.size() != 1 || fragmentEntries.size() != 1)
        error = where + "a Metal variant declares one vertex and one fragment function (found " +
                std::to_string(vertexEntries.size()) + " and " + std::to_string(fragmentEntries.size()) + ")";
    // The release waits until the message has been taken from failure. The entry names are copies
    // in the two vectors, so they outlive the library.
    mtl::MTLRelease(failure);
    mtl::MTLRelease(library);
    mtl::MTLRelease(device);
    if (!found)
        return false;
    // Both stages get the full source with its defines. A vertex-only cut would not do, since the
    // text is never split into stages here.
    FillStage(vertexEntries[0], source, kShaderGpuProgramMetalVS, variant, vertex);
    FillStage(fragmentEntries[0], source, kShaderGpuProgramMetalFS, variant, fragment);
    return true;
}
