/*
 * Supplies shaders and GPU programs to render-loop tests without a real graphics API. Shaders are
 * deserialised from built binary files, and the two built-in ones are cached by instance id in
 * file-level variables. A request for a built-in first tries its cached id and reads the file
 * again if the object is gone. The factory table makes programs that carry only a type.
 */
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Lumaform/Shader.h"

namespace
{
// The source text and the creation output are ignored, so the output stays as the caller passed
// it. Only the type is kept.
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
    // The reader works over the bytes held in the local string, so reading must finish before this
    // function returns.
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions, MemLabel::Shader);
    reader.InitRead(cacher, 0, bytes.size());
    shader->VirtualTransfer(reader);
    reader.EndReading();
    EXPECT_FALSE(reader.HasFailed()) << path;
    shader->PostReadHook();
    return shader;
}

namespace
{
// The built-in shaders are objects like any other: a frame's unused-asset sweep may unload one that
// nothing references, so they are kept by instance id and read again once gone.
int32_t s_ErrorShaderID = 0;
int32_t s_ClearShaderID = 0;

// Id 0 means not read yet and skips the lookup. The type check covers an id that resolves to some
// other kind of object, which then counts as gone.
Shader* LiveFixtureShader(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<Shader>() ? static_cast<Shader*>(object) : nullptr;
}
}  // namespace

Shader* LoadFixtureBuiltinShader(const char* name)
{
    const std::string wanted(name);
    if (wanted == "Internal-ErrorShader.shader")
    {
        Shader* shader = LiveFixtureShader(s_ErrorShaderID);
        if (shader == nullptr)
        {
            shader = ReadFixtureShader(VEXRA_BUILT_SHADERS_DIR "/Internal-ErrorShader.bin");
            s_ErrorShaderID = shader->GetInstanceID();
        }
        return shader;
    }
    if (wanted == "Internal-Clear.shader")
    {
        Shader* shader = LiveFixtureShader(s_ClearShaderID);
        if (shader == nullptr)
        {
            shader = ReadFixtureShader(VEXRA_BUILT_SHADERS_DIR "/Internal-Clear.bin");
            // ReadFixtureShader stops after the post-read hook, so waking happens here, once per
            // read and not on cached returns.
            shader->AwakeFromLoad(kDidLoadFromDisk);
            s_ClearShaderID = shader->GetInstanceID();
        }
        return shader;
    }
    return nullptr;
}

void DeleteFixtureBuiltinShaders()
{
    // Zeroing the id even when the shader was already gone makes the next request read the file
    // again.
    for (int32_t* id : {&s_ErrorShaderID, &s_ClearShaderID})
    {
        if (Shader* shader = LiveFixtureShader(*id))
            Object::Delete(shader);
        *id = 0;
    }
}

const GpuProgramFactories& GetRecordedProgramFactories()
{
    static const GpuProgramFactories factories{&MakeRecordedProgram, nullptr};
    return factories;
}
