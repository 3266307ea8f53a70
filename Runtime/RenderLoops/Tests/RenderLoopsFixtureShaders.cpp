#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Lumaform/Shader.h"

namespace
{
Shader* s_ErrorShader = nullptr;
Shader* s_ClearShader = nullptr;

GpuProgram* MakeRecordedProgram(int32_t type, const core::string&, GpuProgramCreationOutput&)
{
    struct RecordedProgram final : GpuProgram
    {
        explicit RecordedProgram(int32_t t) { m_ImplType = t; }
    };
    return VEXRA_NEW(RecordedProgram, MemLabel::GfxDevice)(type);
}
}  // namespace

Shader* ReadFixtureShader(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    const std::string bytes = content.str();
    EXPECT_FALSE(bytes.empty()) << path;
    Shader* shader = Object::Produce<Shader>(MemLabel::Shader);
    MemoryCacheReader cacher(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions, MemLabel::Shader);
    reader.InitRead(cacher, 0, bytes.size());
    shader->VirtualTransfer(reader);
    reader.EndReading();
    EXPECT_FALSE(reader.HasFailed()) << path;
    shader->PostReadHook();
    return shader;
}

Shader* LoadFixtureBuiltinShader(const char* name)
{
    const std::string wanted(name);
    if (wanted == "Internal-ErrorShader.shader")
    {
        if (s_ErrorShader == nullptr)
            s_ErrorShader = ReadFixtureShader(VEXRA_BUILT_SHADERS_DIR "/Internal-ErrorShader.bin");
        return s_ErrorShader;
    }
    if (wanted == "Internal-Clear.shader")
    {
        if (s_ClearShader == nullptr)
        {
            s_ClearShader = ReadFixtureShader(VEXRA_BUILT_SHADERS_DIR "/Internal-Clear.bin");
            s_ClearShader->AwakeFromLoad(kDidLoadFromDisk);
        }
        return s_ClearShader;
    }
    return nullptr;
}

void DeleteFixtureBuiltinShaders()
{
    for (Shader** shader : {&s_ErrorShader, &s_ClearShader})
    {
        if (*shader != nullptr)
            Object::Delete(*shader);
        *shader = nullptr;
    }
}

const GpuProgramFactories& GetRecordedProgramFactories()
{
    static const GpuProgramFactories factories{&MakeRecordedProgram, nullptr};
    return factories;
}
