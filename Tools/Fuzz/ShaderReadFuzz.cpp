// Fuzz target of serialized shaders: any bytes read as a Shader object (its parsed form and its
// per-platform table of compressed program data) in native order, woken on a spy OpenGL ES 3
// device (the running platform's blob decompressed, the runtime shader built from the parsed
// form with its passes, fallbacks and variants), every sub-program's entry found in the program
// data and parsed, then destroyed. The seeds are the built-in shaders the build compiles with the
// project's shader builder (vexra-shader), read from the folder --sources names.
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyCapsProfiles.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Lumaform/BinaryShaderData.h"
#include "Runtime/Lumaform/CGProgram.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
SpyGfxDevice* s_Device = nullptr;

void Start()
{
    if (s_Device != nullptr)
        return;
    StartFuzzMainThread();
    LogCapture quiet;
    if (!FastPropertyNamesInitialized())
        InitializeFastPropertyNames();
    if (kShaderTagLightMode.id == 0)
        InitializeShaderTags();
    TypeRegistryStartup();
    RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
    RegisterClass(*GetTypeRegistry(), TextAsset::MakeRegistration(49));
    RegisterClass(*GetTypeRegistry(), Shader::MakeRegistration(48));
    RegisterClass(*GetTypeRegistry(), ScriptMapper::MakeRegistration(94));
    RegisterCGProgramClass();
    InitializeTypes(*GetTypeRegistry());
    Object::InitializeObjectModel();
    s_Device = VEXRA_NEW(SpyGfxDevice, MemLabel::GfxDevice)(kGfxRendererOpenGLES3x);
    GraphicsCaps& caps = GetGraphicsCaps();
    ApplySpyCapsProfile(caps, kGfxRendererOpenGLES3x);
    // The program types an ES 3 context takes (the device's detection lists them).
    caps.supportedShaderTypes[0] = 4;
    caps.supportedShaderTypes[1] = 5;
    caps.supportedShaderTypeCount = 2;
    SetGfxDevice(s_Device);
}

void ParseEntries(const Shader& shader)
{
    const dynamic_array<uint8_t>& blob = shader.GetDecompressedBlob();
    for (const SerializedSubShader& sub : shader.GetParsedForm().m_SubShaders)
        for (const SerializedPass& pass : sub.m_Passes)
            for (const SerializedProgram& program : pass.m_Programs)
                for (const SerializedSubProgram& stored : program.m_SubPrograms)
                {
                    const uint8_t* begin = nullptr;
                    const uint8_t* end = nullptr;
                    if (!FindProgramDataEntry(blob.data(), blob.size(), stored.m_BlobIndex, begin, end))
                        continue;
                    GetBinaryShaderDataProgramType(begin, end);
                    if (SerializedSubProgram* parsed = ParseBinaryShaderData(begin, end))
                        DestroyBinaryShaderData(parsed);
                }
}

void Run(const uint8_t* data, size_t size)
{
    Start();
    LogCapture quiet;
    Shader* shader = Object::Produce<Shader>(MemLabel::Shader);
    MemoryCacheReader cacher(data, size);
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions, MemLabel::Shader);
    reader.InitRead(cacher, 0, size);
    shader->VirtualTransfer(reader);
    reader.EndReading();
    // The wake builds the runtime form from the parsed form and the program data, then frees both.
    ParseEntries(*shader);
    shader->AwakeFromLoad(kDidLoadFromDisk);
    shader->GetRuntimeShader();
    Object::Delete(shader);
}

std::vector<std::string> Seeds()
{
    std::vector<std::string> seeds;
    const std::string& folder = FuzzSourcesFolder();
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return seeds;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        seeds.push_back(ReadFuzzFile(folder + "/" + name));
    return seeds;
}

const FuzzTarget kTarget{"shader read", &Run, &Seeds, 300};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
