/*
 * Turns the text description of a compute shader into the stored bytes of its object.
 * ParseComputeShaderDescription fills a ComputeShaderDescription line by line;
 * BuildComputeShaderObject then reads each kernel's file, has the GlslCompiler build it and writes
 * the result through a StreamedBinaryWrite. Both stop at the first problem, return false and leave
 * the reason in error. The compiler handed in must have been opened before, because the check
 * calls GL entry points that Open looks up.
 */
#include "Tools/ShaderBuilder/ComputeShaderBuilder.h"

#include <fstream>
#include <sstream>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lumaform/ComputeShader.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Tools/ShaderBuilder/GlslCompiler.h"
#include "Tools/ShaderBuilder/ShaderDescription.h"

namespace
{
constexpr int32_t kComputeAssetLevel = 3;   // OpenGL ES 3.1
}

bool ParseComputeShaderDescription(const std::string& text, ComputeShaderDescription& description, std::string& error)
{
    description = ComputeShaderDescription();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::vector<std::string> w;
    // Prefixes the reason with the current line number. After the loop that is the last line read,
    // so an empty text gives "0: the description names no compute shader".
    auto fail = [&](const std::string& reason) {
        error = std::to_string(number) + ": " + reason;
        return false;
    };
    while (std::getline(lines, line))
    {
        ++number;
        if (!SplitDescriptionWords(line, w))
            return fail("a quote is not closed");
        if (w.empty())
            continue;
        // The word counts include the statement itself, so a full kernel statement has 3 words. A
        // known statement with another count falls through to the usage messages below.
        if (w[0] == "computeshader" && w.size() == 2)
            description.name = w[1];
        else if (w[0] == "kernel" && w.size() == 3)
        {
            for (const ComputeKernelDescription& kernel : description.kernels)
                if (kernel.name == w[1])
                    return fail("kernel " + w[1] + " is named twice");
            description.kernels.push_back(ComputeKernelDescription{w[1], w[2], number});
        }
        else if (w[0] == "computeshader" || w[0] == "kernel")
            return fail(w[0] == "kernel" ? "kernel takes <name> <file>" : "computeshader takes <name>");
        else
            return fail("unknown statement '" + w[0] + "'");
    }
    if (description.name.empty())
        return fail("the description names no compute shader");
    if (description.kernels.empty())
        return fail("the description names no kernel");
    return true;
}

bool BuildComputeShaderObject(const ComputeShaderDescription& description, const std::string& folder,
                              GlslCompiler& compiler, std::vector<uint8_t>& bytes, std::string& error)
{
    std::vector<ComputeShaderPlatformVariant> variants(1);
    variants[0].rendererType = kGfxRendererOpenGLES3x;
    variants[0].level = kComputeAssetLevel;
    for (const ComputeKernelDescription& kernel : description.kernels)
    {
        const std::string path = folder + "/" + kernel.file;
        // Binary mode keeps the file's bytes free of newline conversion, for the compiler as for
        // the stored text.
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            error = path + ": cannot read the kernel file (line " + std::to_string(kernel.line) + ")\n";
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (!compiler.CheckCompute(path, text.str(), error))
            return false;
        // CheckCompute compiles this same StoredComputeSource text, so what is stored is what was
        // checked.
        const std::string stored = GlslCompiler::StoredComputeSource(text.str());
        variants[0].kernels.push_back(
            ComputeShaderKernelSource{core::string(kernel.name.c_str()), core::string(stored.c_str())});
    }
    // The object's stored form: the name, then the variants (ComputeShader::Transfer).
    dynamic_array<uint8_t> written(MemLabel::Serialization);
    MemoryCacheWriter cacher(written);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    core::string name(description.name.c_str());
    writer.Transfer(name, "m_Name");
    writer.Transfer(variants, "variants");
    writer.CompleteWriting();
    // Assigned last, so bytes keeps its old content when a kernel fails.
    bytes.assign(written.begin(), written.end());
    return true;
}
