// vexra-shader: writes the stored form of a shader asset from its text description and GLSL files,
// checking every variant with Mesa's compiler; a ".compute" description writes a compute shader
// asset from its kernel files (ComputeShaderBuilder.h).
//
//     vexra-shader <description.shader> <out.bin>
//     vexra-shader <description.compute> <out.bin>
//
// The output is the Shader object's bytes in native order; a serialized-file source places it
// with "objectfile <path id> 48 <out.bin>". A GLSL error stops the build with "file:line:column:".
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/ShaderBuilder/ComputeShaderBuilder.h"
#include "Tools/ShaderBuilder/GlslCompiler.h"
#include "Tools/ShaderBuilder/ShaderAssetBuilder.h"
#include "Tools/ShaderBuilder/ShaderDescription.h"

namespace
{
int Build(const char* descriptionPath, const char* outPath)
{
    std::ifstream in(descriptionPath, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "vexra-shader: cannot read %s\n", descriptionPath);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // A ".compute" description is a compute shader's; anything else a shader's.
    const std::string name(descriptionPath);
    const bool compute = name.size() > 8 && name.compare(name.size() - 8, 8, ".compute") == 0;
    ShaderDescription description;
    ComputeShaderDescription computeDescription;
    std::string error;
    if (compute ? !ParseComputeShaderDescription(text.str(), computeDescription, error)
                : !ParseShaderDescription(text.str(), description, error))
    {
        std::fprintf(stderr, "%s:%s\n", descriptionPath, error.c_str());
        return 1;
    }
    GlslCompiler compiler;
    if (!compiler.Open(error))
    {
        std::fprintf(stderr, "vexra-shader: %s\n", error.c_str());
        return 1;
    }
    const std::string path(descriptionPath);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    std::vector<uint8_t> bytes;
    const bool built = compute ? BuildComputeShaderObject(computeDescription, folder, compiler, bytes, error)
                               : BuildShaderObject(description, folder, compiler, bytes, error);
    if (!built)
    {
        std::fprintf(stderr, "%s", error.c_str());
        if (!error.empty() && error.back() != '\n')
            std::fprintf(stderr, "\n");
        return 1;
    }
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
    {
        std::fprintf(stderr, "vexra-shader: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: vexra-shader <description.shader> <out.bin>\n");
        return 2;
    }
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    InitializeFastPropertyNames();
    ShaderKeywords::Initialize();
    InitializeShaderTags();
    const int result = Build(argv[1], argv[2]);
    CleanupShaderTags();
    ShaderKeywords::Cleanup();
    CleanupFastPropertyNames();
    GetMemoryManager().DetachThread();
    return result;
}
