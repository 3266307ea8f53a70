/*
 * Builds the shader records and stored bytes that shader asset tests work on, and brings the type
 * registry and object model up and down around each test. MakeSampleParsedForm fills its records
 * through two file-local helpers, and its result can be passed to WriteShaderObject along with the
 * tables from MakeBlobTables. WriteShaderObject writes the body through Shader::TransferBody
 * instead of keeping a layout of its own, so the bytes follow whatever that function does.
 */
#include "Runtime/Lumaform/Tests/LumaformTestSupport.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Lumaform/CGProgram.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Shaders/ShaderTags.h"

void LumaformTest::SetUp()
{
    // The property names of the state values resolve at once (the player's start-up list makes the
    // registry; this test program has no list of its own).
    if (!FastPropertyNamesInitialized())
        InitializeFastPropertyNames();
    // The order matters: the registry must exist before classes are added, and they are all added
    // before InitializeTypes and the object model start.
    TypeRegistryStartup();
    RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
    RegisterClass(*GetTypeRegistry(), TextAsset::MakeRegistration(49));
    RegisterClass(*GetTypeRegistry(), Shader::MakeRegistration(48));
    RegisterClass(*GetTypeRegistry(), ScriptMapper::MakeRegistration(94));
    RegisterCGProgramClass();
    InitializeTypes(*GetTypeRegistry());
    Object::InitializeObjectModel();
}

void LumaformTest::TearDown()
{
    // Undoes SetUp in reverse, objects before the types they rest on. The property names stay
    // initialized, so the next SetUp finds them and skips that step.
    Object::CleanupObjectModel();
    TypeRegistryCleanup();
}

namespace
{
// A state value that always carries a literal; the name is set only when a property is given, so
// Value(4) is purely literal while Value(2, "_Cull") has both.
SerializedShaderFloatValue Value(float value, const char* property = nullptr)
{
    SerializedShaderFloatValue result;
    result.val = value;
    if (property != nullptr)
        result.name.Init(property);
    return result;
}

SerializedSubProgram MakeProgram(int32_t type, const char* keyword)
{
    SerializedSubProgram program;
    program.m_BlobIndex = 0;
    program.m_GpuProgramType = type;
    program.m_ShaderHardwareTier = 1;
    program.AddChannel(0, 0);
    program.AddChannel(3, 1);
    if (keyword != nullptr)
        program.AddKeyword(ShaderKeywords::GetIndex(keyword));
    program.AddVectorParam(core::string("_Color"), 0, 0, 0, 4, false);
    program.AddMatrixParam(core::string("vexra_ObjectToWorld"), 16, 0, 0, 4, false);
    // The 80 bytes are filled exactly by the two parameters flagged true below: a 4x4 float matrix
    // at 0 takes 64 bytes and a four-float vector at 64 takes the other 16.
    program.AddConstantBuffer(core::string("PerDraw"), 80);
    program.AddVectorParam(core::string("_MainTex_ST"), 64, 0, 0, 4, true);
    program.AddMatrixParam(core::string("vexra_MatrixVP"), 0, 0, 0, 4, true);
    program.AddTextureParam(core::string("_MainTex"), 0, 0, 2);
    program.AddConstantBufferBinding(core::string("PerDraw"), 1);
    program.AddBufferParam(core::string("_Points"), 2);
    program.AddUAVParam(core::string("_Result"), 0, 5);
    return program;
}
}  // namespace

SerializedShader MakeSampleParsedForm()
{
    SerializedShader shader;
    shader.m_Name = "Sample/Everything";
    shader.m_FallbackName = "Diffuse";
    shader.m_CustomEditorName = "";
    shader.m_Dependencies.push_back(SerializedShaderDependency{core::string("BaseMap"), core::string("Standard")});
    SerializedProperty color;
    color.m_Name = "_Color";
    color.m_Description = "Tint";
    color.m_Type = kSerializedPropertyColor;
    color.m_DefValue[0] = 1.0f;
    color.m_DefValue[3] = 0.5f;
    color.m_Attributes.push_back(core::string("HDR"));
    SerializedProperty texture;
    texture.m_Name = "_MainTex";
    texture.m_Description = "Albedo";
    texture.m_Type = kSerializedPropertyTexture;
    texture.m_Flags = kSerializedPropertyGammaFlag;
    texture.m_DefTexture.m_DefaultName = "white";
    texture.m_DefTexture.m_TexDim = 2;
    shader.m_PropInfo.m_Props = {color, texture};

    SerializedSubShader sub;
    sub.m_LOD = 200;
    sub.m_Tags.tags[GetShaderTagID("RenderType").id] = GetShaderTagID("Opaque").id;
    SerializedPass pass;
    pass.m_Name = "FORWARD";
    pass.m_State.m_Name = "FORWARD";
    pass.m_State.zTest = Value(4);
    pass.m_State.zWrite = Value(1);
    pass.m_State.culling = Value(2, "_Cull");
    pass.m_State.rtBlend[0].srcBlend = Value(5);
    pass.m_State.rtBlend[0].destBlend = Value(10);
    pass.m_State.stencilRef = Value(1, "_StencilRef");
    pass.m_State.fogMode = 0;
    pass.m_State.lighting = true;
    pass.m_State.m_Tags.tags[GetShaderTagID("LightMode").id] = GetShaderTagID("ForwardBase").id;
    pass.m_Tags.tags[GetShaderTagID("Queue").id] = GetShaderTagID("Geometry").id;
    // The mask has to agree with the stages filled below: one bit for vertex and one for fragment.
    pass.m_ProgramMask = (1u << kSerializedStageVertex) | (1u << kSerializedStageFragment);
    // The vertex stage gets a variant without keywords and one with SAMPLE_ON, the fragment stage
    // only the latter, so the stages differ in variant count.
    pass.m_Programs[kSerializedStageVertex].m_SubPrograms = {MakeProgram(4, nullptr), MakeProgram(4, "SAMPLE_ON")};
    pass.m_Programs[kSerializedStageFragment].m_SubPrograms = {MakeProgram(4, "SAMPLE_ON")};
    SerializedPass grab;
    grab.m_Type = kSerializedPassGrab;
    grab.m_Name = "GRAB";
    grab.m_TextureName = "_GrabTexture";
    SerializedPass use;
    use.m_Type = kSerializedPassUse;
    use.m_UseName = "Standard/FORWARD";
    sub.m_Passes = {pass, grab, use};
    shader.m_SubShaders = {sub};
    return shader;
}

Bytes WriteShaderObject(const char* name, SerializedShader& parsed, ShaderBlobTables& tables)
{
    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    core::string objectName(name);
    std::vector<PPtr<Shader>> dependencies;
    bool baked = true;
    writer.Transfer(objectName, "m_Name");
    Shader::TransferBody(writer, parsed, tables, dependencies, baked);
    // The stream is completed before the copy, so the returned bytes hold the whole object.
    writer.CompleteWriting();
    return Bytes(bytes.begin(), bytes.end());
}

// Pairs platforms[i] with data[i], so data needs at least as many entries as platforms; the four
// arrays grow together and share one index.
ShaderBlobTables MakeBlobTables(const std::vector<uint32_t>& platforms, const std::vector<Bytes>& data)
{
    ShaderBlobTables tables;
    ICompressor* compressor = CreateCompressor(2, MemLabel::Shader);
    for (size_t i = 0; i < platforms.size(); ++i)
    {
        Bytes compressed(compressor->GetMaxCompressedSize(data[i].size()));
        // Goes in as the room available and comes back as the length actually written.
        size_t size = compressed.size();
        EXPECT_TRUE(compressor->Compress(data[i].data(), data[i].size(), compressed.data(), &size));
        tables.platforms.push_back(platforms[i]);
        // Taken before this entry is appended, so it marks where the entry starts: if the first
        // compresses to 40 bytes, the offsets are 0 and 40.
        tables.offsets.push_back(static_cast<uint32_t>(tables.compressedBlob.size()));
        tables.compressedLengths.push_back(static_cast<uint32_t>(size));
        tables.decompressedLengths.push_back(static_cast<uint32_t>(data[i].size()));
        // Only the bytes written are appended; the unused rest of the worst-case buffer would
        // shift every later offset.
        tables.compressedBlob.insert(tables.compressedBlob.end(), compressed.begin(), compressed.begin() + size);
    }
    VEXRA_DELETE(compressor, MemLabel::Shader);
    return tables;
}
