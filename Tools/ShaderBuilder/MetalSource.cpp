#include "Tools/ShaderBuilder/MetalSource.h"

#include "Kits/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Lumaform/SerializedShader.h"
#include "Runtime/Lumaform/Shader.h"

namespace
{
// The sub-program of one stage: its blob, type and the variant's keywords.
void FillStage(const std::string& entry, const std::string& source, int32_t type, const ShaderVariantSource& variant,
               SerializedSubProgram& program)
{
    program = SerializedSubProgram();
    program.m_GpuProgramType = type;
    for (const std::string& keyword : variant.keywords)
        program.AddKeyword(ShaderKeywords::GetIndex(keyword.c_str()));
    const core::string blob = WriteMetalProgramBlob(entry.c_str(), source.data(), source.size());
    program.m_Code.assign(blob.begin(), blob.end());
    program.AddChannel(0, 12);
}
}  // namespace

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
    mtl::MTLRelease(failure);
    mtl::MTLRelease(library);
    mtl::MTLRelease(device);
    if (!found)
        return false;
    FillStage(vertexEntries[0], source, kShaderGpuProgramMetalVS, variant, vertex);
    FillStage(fragmentEntries[0], source, kShaderGpuProgramMetalFS, variant, fragment);
    return true;
}
