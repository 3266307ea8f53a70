/*
 * Checks the shader and compute shader builders from both ends. Descriptions written in the tests
 * are parsed and built to see what is refused and how the error reads; shaders built beforehand
 * are read from a folder to see what a device gets. The prebuilt bytes go either into a plain
 * layout that can be written back, or through ReadShader into a Shader whose program data Entry
 * parses. The current graphics device must be set before a shader is read, because it decides
 * which entries have content. The Metal tests swap in their own device and put the fixture's back
 * at their end.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Kits/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Lumaform/BinaryShaderData.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/RuntimeShaderBuilder.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Tests/LumaformTestSupport.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Lumaform/ComputeShader.h"
#include "Tools/ShaderBuilder/ComputeShaderBuilder.h"
#include "Tools/ShaderBuilder/GlslCompiler.h"
#include "Tools/ShaderBuilder/ShaderAssetBuilder.h"
#include "Tools/ShaderBuilder/ShaderDescription.h"

namespace
{
// Reads a built shader from the folder in VEXRA_BUILT_SHADERS, or from the working directory when
// the variable is not set. A file that cannot be opened gives empty Bytes without a message, so a
// wrong folder shows up later, as a failed read or an empty program blob in the calling test.
Bytes ReadBuilt(const char* name)
{
    const char* folder = std::getenv("VEXRA_BUILT_SHADERS");
    std::ifstream file(std::string(folder != nullptr ? folder : ".") + "/" + name + ".bin", std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    return Bytes(text.begin(), text.end());
}

// The stored layout of a built shader, with its blob table kept.
struct BuiltLayout
{
    core::string name;
    SerializedShader parsed;
    ShaderBlobTables tables;
    std::vector<PPtr<Shader>> dependencies;
    bool baked = false;
    static const char* GetTypeString() { return "Shader"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The stored object begins with its name, which the count offset in
        // DamagedBuiltShadersAreRefusedCleanly relies on too. Reading and writing both run through
        // this function, so the order here fixes the layout in both directions.
        transfer.Transfer(name, "m_Name");
        Shader::TransferBody(transfer, parsed, tables, dependencies, baked);
    }
};

// Stored pointers kept as written: the reader hands out id i + 1 for the i-th identifier it meets,
// the writer turns it back, so a round trip of a shader's dependency list keeps its file and path
// ids.
class IdentifierTable final : public SerializedObjectIdentifierConverter
{
public:
    // Ids start at 1, so id 1 is m_Identifiers[0]. Zero, a negative id or one past the table gives
    // a default identifier instead of an index out of range.
    SerializedObjectIdentifier InstanceIDToSerializedObjectIdentifier(int32_t instanceID) override
    {
        return instanceID > 0 && static_cast<size_t>(instanceID) <= m_Identifiers.size() ? m_Identifiers[instanceID - 1]
                                                                                         : SerializedObjectIdentifier();
    }
    int32_t SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier) override
    {
        // Adds an entry even for an identifier met before, so two equal pointers get two ids. If
        // the first stored pointer is file 0, path 17, it gets id 1, and the writer turns 1 back
        // into that pair. This works only while one table serves both the read and the write that
        // follows.
        m_Identifiers.push_back(identifier);
        return static_cast<int32_t>(m_Identifiers.size());
    }

private:
    std::vector<SerializedObjectIdentifier> m_Identifiers;
};

// Loads a built shader into the plain layout, with pointer ids from the table. It succeeds only if
// the reader reports no failure and ends exactly at the last byte, so bytes left over count as a
// failure too. With swapped set, the input is taken to be in the opposite byte order.
bool ReadStored(const Bytes& bytes, BuiltLayout& layout, IdentifierTable& table, bool swapped = false)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead reader;
    reader.Init(TransferOptions(kReadWriteFromSerializedFile | (swapped ? kSwapEndianess : kNoTransferOptions)),
                MemLabel::Serialization);
    reader.SetIdentifierConverter(&table);
    reader.InitRead(cacher, 0, bytes.size());
    reader.Transfer(layout, "Base");
    const uint64_t end = reader.EndReading();
    return !reader.HasFailed() && end == bytes.size();
}

// Writes in the machine's own byte order, whichever order the layout was read from, since no swap
// option is set. The table must be the one ReadStored filled for this layout, because the ids in
// the dependency list are positions in it.
Bytes WriteStored(BuiltLayout& layout, IdentifierTable& table)
{
    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kReadWriteFromSerializedFile);
    writer.SetIdentifierConverter(&table);
    writer.SetCacheWriter(cacher);
    writer.Transfer(layout, "Base");
    writer.CompleteWriting();
    return Bytes(bytes.begin(), bytes.end());
}

// Gives each test a fresh OpenGL ES 3 spy device and owns the shaders it reads. TearDown deletes
// the shaders while a device is still installed, then uninstalls the device before freeing it, so
// the current device does not point at freed memory. The base class is set up first and torn down
// last.
class ShaderBuilderTest : public LumaformTest
{
protected:
    void SetUp() override
    {
        LumaformTest::SetUp();
        m_Device = VEXRA_NEW(SpyGfxDevice, MemLabel::GfxDevice)(kGfxRendererOpenGLES3x);
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        for (Shader* shader : m_Shaders)
            Object::Delete(shader);
        SetGfxDevice(nullptr);
        VEXRA_DELETE(m_Device, MemLabel::GfxDevice);
        LumaformTest::TearDown();
    }
    // Reads the bytes into a real Shader, which unpacks the program data for the installed device.
    // The object is returned even when its bytes are refused, so callers learn the outcome from
    // the blob, the parsed form or the log. TearDown deletes what is in m_Shaders; a test that
    // deletes a shader earlier must take it off that list.
    Shader* ReadShader(const Bytes& bytes)
    {
        Shader* shader = Object::Produce<Shader>(MemLabel::Shader);
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        StreamedBinaryRead reader;
        reader.Init(kNoTransferOptions, MemLabel::Shader);
        reader.InitRead(cacher, 0, bytes.size());
        shader->VirtualTransfer(reader);
        m_Shaders.push_back(shader);
        return shader;
    }
    // The entry a sub-program names in the shader's decompressed program data, parsed.
    SerializedSubProgram* Entry(const Shader& shader, const SerializedSubProgram& stored)
    {
        // An index that is not found gives null. The type inside the entry must agree with the one
        // in the parsed form. The caller owns the result and frees it with
        // DestroyBinaryShaderData. Entries of another platform's variants are empty, and the tests
        // look at those with FindProgramDataEntry instead.
        const dynamic_array<uint8_t>& data = shader.GetDecompressedBlob();
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        if (!FindProgramDataEntry(data.data(), data.size(), stored.m_BlobIndex, begin, end))
            return nullptr;
        EXPECT_EQ(GetBinaryShaderDataProgramType(begin, end), stored.m_GpuProgramType);
        return ParseBinaryShaderData(begin, end);
    }

    SpyGfxDevice* m_Device = nullptr;
    std::vector<Shader*> m_Shaders;
};

struct TempFolder
{
    std::string path;
    TempFolder()
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/vexra-shader-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path + "/" + name, std::ios::binary) << text;
    }
};
}  // namespace

TEST(ShaderDescriptionTest, MalformedDescriptionsNameTheirLine)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // A wrong statement is reported with its own line. Something left out can be noticed only when
    // the text ends, so a missing end or shader name gets the last line: "subshader", "end"
    // without a name gives 2. The uses rows cover a missing word, a zero path id, a negative file
    // id, a trailing letter, and a 20-digit number, which does not fit the 64-bit path id (its
    // largest value has 19 digits).
    const Case cases[] = {
        {"shader A\nbogus 1\n", "2: unknown statement 'bogus'"},
        {"shader \"A\nsubshader\n", "1: a quote is not closed"},
        {"shader A\nsubshader\n  pass\n", "3: a pass or subshader has no end"},
        {"shader A\nsubshader\n  pass\n    state zTest often\n  end\nend\n", "4: state zTest takes a number"},
        {"shader A\nsubshader\n  pass\n    state depth 4\n  end\nend\n", "4: no state value named depth"},
        {"shader A\nproperty _C \"C\" color 1 1 1\n", "2: color takes four numbers"},
        {"subshader\nend\n", "2: the description names no shader"},
        {"shader A\nsubshader\n  pass\n    tag LightMode ForwardBase\n  end\nend\n",
         "4: a pass's tags are its state's: write statetag LightMode ForwardBase"},
        {"shader A\nsubshader\n  usepass NoSlash\nend\n",
         "3: usepass takes <shader>/<pass> with a shader name under 256 bytes"},
        {"shader A\nuses 0\n", "2: uses takes a file id (0 or more) and a path id (not 0)"},
        {"shader A\nuses 0 0\n", "2: uses takes a file id (0 or more) and a path id (not 0)"},
        {"shader A\nuses -1 17\n", "2: uses takes a file id (0 or more) and a path id (not 0)"},
        {"shader A\nuses 0 17x\n", "2: uses takes a file id (0 or more) and a path id (not 0)"},
        {"shader A\nuses 0 99999999999999999999\n", "2: uses takes a file id (0 or more) and a path id (not 0)"},
    };
    for (const Case& c : cases)
    {
        ShaderDescription description;
        std::string error;
        EXPECT_FALSE(ParseShaderDescription(c.text, description, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    ShaderDescription description;
    std::string error;
    // The slash is present here, but the 300 characters before it break the limit of under 256
    // bytes.
    const std::string longUse = "shader A\nsubshader\n  usepass " + std::string(300, 'S') + "/P\nend\n";
    EXPECT_FALSE(ParseShaderDescription(longUse, description, error));
}

TEST_F(ShaderBuilderTest, AGlslErrorStopsTheBuildWithFileAndLine)
{
    GlslCompiler compiler;
    std::string error;
    if (!compiler.Open(error))
        GTEST_SKIP() << error;
    TempFolder folder;
    folder.Write("broken.shader", "shader Broken\nsubshader\n  pass\n    variant broken.glsl\n  end\nend\n");
    folder.Write("broken.glsl",
                 "#ifdef VERTEX\nin highp vec4 in_POSITION0;\n\nvoid main() { gl_Position = in_POSITION0 * missing; }\n"
                 "#endif\n#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n");
    ShaderDescription description;
    ASSERT_TRUE(ParseShaderDescription("shader Broken\nsubshader\n  pass\n    variant broken.glsl\n  end\nend\n",
                                       description, error));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(BuildShaderObject(description, folder.path, compiler, bytes, error));
    EXPECT_NE(error.find(folder.path + "/broken.glsl:4:"), std::string::npos) << error;
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(ShaderBuilderTest, TheBuiltInShadersCarryTheirProgramsForTheDevice)
{
    struct Case
    {
        const char* file;
        const char* name;
        const char* uniform;   // a loose uniform of the vertex entry
    };
    const Case cases[] = {
        {"Internal-ErrorShader", "Hidden/Internal-ErrorShader", "vexra_MatrixVP"},
        {"Internal-Clear", "Hidden/Internal-Clear", nullptr},
        {"BlitCopy", "Hidden/BlitCopy", "_MainTex_ST"},
        {"BlitCopyFromTexArray", "Hidden/VR/BlitCopyFromTexArray", "_MainTex_ST"},
        {"BlitCopyDepth", "Hidden/BlitCopyDepth", "_MainTex_ST"},
        {"Internal-StencilWrite", "Hidden/Internal-StencilWrite", "vexra_ObjectToWorld"},
        {"Standard", "Standard", "_Color"},
        {"Font", "GUI/Text Shader", "_MainTex_ST"},
        {"UI-Default", "UI/Default", "_MainTex_ST"},
        {"UI-DefaultETC1", "UI/DefaultETC1", "_MainTex_ST"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each shader, started before the load, so a count of 0 means that this
        // shader loaded without a message.
        LogCapture log;
        Shader* shader = ReadShader(ReadBuilt(c.file));
        EXPECT_EQ(log.Count(), 0u) << c.file;
        EXPECT_STREQ(shader->GetName(), c.name);
        ASSERT_FALSE(shader->GetDecompressedBlob().empty()) << c.file;
        const SerializedPass& pass = shader->GetParsedForm().m_SubShaders.at(0).m_Passes.at(0);
        ASSERT_EQ(pass.m_ProgramMask, 6u) << c.file;
        const SerializedSubProgram& vertexStage = pass.m_Programs[kSerializedStageVertex].m_SubPrograms.at(0);
        EXPECT_EQ(vertexStage.m_GpuProgramType, 4);
        SerializedSubProgram* vertex = Entry(*shader, vertexStage);
        ASSERT_NE(vertex, nullptr) << c.file;
        // The vertex entry holds the text of both stages, which is why a FRAGMENT block is looked
        // for in it and the fragment entry further down has no code. rfind with position 0 is a
        // prefix test: the #version line must be the very first thing in the text.
        const std::string code(vertex->m_Code.begin(), vertex->m_Code.end());
        EXPECT_EQ(code.rfind("#version 300 es\n", 0), 0u) << c.file;
        EXPECT_NE(code.find("#ifdef FRAGMENT"), std::string::npos);
        ASSERT_FALSE(vertex->m_Channels.m_Channels.empty());
        EXPECT_EQ(vertex->m_Channels.m_Channels[0].source, 0);   // in_POSITION0 at input slot 0
        EXPECT_EQ(vertex->m_Channels.m_Channels[0].target, 12);
        if (c.uniform != nullptr)
        {
            bool found = false;
            for (const VectorParameter& p : vertex->m_VectorParams)
                found = found || p.m_Name == c.uniform;
            for (const MatrixParameter& p : vertex->m_MatrixParams)
                found = found || p.m_Name == c.uniform;
            EXPECT_TRUE(found) << c.file << " " << c.uniform;
        }
        DestroyBinaryShaderData(vertex);
        SerializedSubProgram* fragment = Entry(*shader, pass.m_Programs[kSerializedStageFragment].m_SubPrograms.at(0));
        ASSERT_NE(fragment, nullptr);
        EXPECT_TRUE(fragment->m_Code.empty());
        DestroyBinaryShaderData(fragment);
    }
    Shader* standard = ReadShader(ReadBuilt("Standard"));
    SerializedSubProgram* entry =
        Entry(*standard, standard->GetParsedForm().m_SubShaders[0].m_Passes[0].m_Programs[kSerializedStageVertex].m_SubPrograms[0]);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->m_TextureParams.size(), 1u);
    EXPECT_EQ(entry->m_TextureParams[0].m_Name, "_MainTex");
    EXPECT_EQ(entry->m_TextureParams[0].m_Dim, 2);
    ASSERT_EQ(entry->m_Channels.m_Channels.size(), 2u);
    EXPECT_EQ(entry->m_Channels.m_Channels[1].source, 3);   // in_TEXCOORD0
    // Targets count up from the 12 of in_POSITION0: this second input gets 13, and the third input
    // of the Fixture shader gets 14 in the Metal test. The source is 3 for in_TEXCOORD0 in both.
    EXPECT_EQ(entry->m_Channels.m_Channels[1].target, 13);
    DestroyBinaryShaderData(entry);
}

// The light mode a built shader's pass loads with: the loader reads it from the pass state's tags,
// so a pass meant for the forward base loads as one, not as "always".
TEST_F(ShaderBuilderTest, BuiltPassesLoadWithTheLightModeTheirDescriptionGives)
{
    struct Case
    {
        const char* file;
        int32_t lightMode;
    };
    const Case cases[] = {
        {"Standard", kLightModeForwardBase},
        {"Fixture", kLightModeForwardBase},
        {"Internal-ErrorShader", kLightModeAlways},
    };
    for (const Case& c : cases)
    {
        Shader* shader = ReadShader(ReadBuilt(c.file));
        // BuildPass is called directly on the parsed pass, so the check sees the state the loader
        // made and not just the stored tags. The pass is released here, while the shader stays
        // with the fixture.
        Lumaform::Pass* pass = Lumaform::BuildPass(shader->GetParsedForm().m_SubShaders.at(0).m_Passes.at(0), shader);
        ASSERT_NE(pass, nullptr) << c.file;
        EXPECT_EQ(pass->m_State.m_LightMode, c.lightMode) << c.file;
        pass->Release();
    }
}

TEST_F(ShaderBuilderTest, TheFixtureHoldsKeywordVariantsBlocksAndBothLevels)
{
    BuiltLayout layout;
    const Bytes bytes = ReadBuilt("Fixture");
    // The plain layout keeps the tables of all platforms, while a loaded Shader gives out the
    // program data of the current device. So the first half checks the layout, and the second
    // reads the same bytes as a Shader.
    ASSERT_TRUE(ReadRecord(bytes, layout));
    // Each OpenGL ES 3 variant is followed by its Metal form.
    EXPECT_EQ(layout.tables.platforms, (std::vector<uint32_t>{5, 9, kShaderCompilerPlatformMetal}));
    const SerializedSubShader& sub = layout.parsed.m_SubShaders.at(0);
    EXPECT_EQ(sub.m_LOD, 300);
    ASSERT_EQ(sub.m_Passes.size(), 3u);
    EXPECT_EQ(sub.m_Passes[1].m_Type, kSerializedPassGrab);
    EXPECT_EQ(sub.m_Passes[1].m_TextureName, "_GrabTexture");
    EXPECT_EQ(sub.m_Passes[2].m_UseName, "Standard/FORWARD");
    EXPECT_EQ(sub.m_Passes[0].m_State.culling.name.GetName(), std::string("_Cull"));
    const auto& vertex = sub.m_Passes[0].m_Programs[kSerializedStageVertex].m_SubPrograms;
    ASSERT_EQ(vertex.size(), 5u);
    // 0 is the plain OpenGL ES 3 variant and 1 its Metal form, 2 and 3 are the same pair with
    // FIXTURE_TINT, and 4 is the #version 100 variant, which has no Metal form after it. Lookups
    // by index, 2 and 4 below and 3 in the Metal test, depend on this order.
    const int32_t types[] = {kShaderGpuProgramGLES, kShaderGpuProgramMetalVS, kShaderGpuProgramGLES,
                             kShaderGpuProgramMetalVS, 5};
    for (size_t i = 0; i < vertex.size(); ++i)
        EXPECT_EQ(vertex[i].m_GpuProgramType, types[i]) << i;
    EXPECT_TRUE(vertex[0].m_KeywordSet.IsEmpty());
    EXPECT_TRUE(vertex[1].m_KeywordSet.IsEmpty());
    EXPECT_TRUE(vertex[2].m_KeywordSet.IsEnabled(ShaderKeywords::GetIndex("FIXTURE_TINT")));
    EXPECT_TRUE(vertex[3].m_KeywordSet.IsEnabled(ShaderKeywords::GetIndex("FIXTURE_TINT")));
    EXPECT_EQ(layout.parsed.m_PropInfo.m_Props.size(), 4u);
    EXPECT_EQ(layout.parsed.m_PropInfo.m_Props[1].m_Flags, kSerializedPropertyGammaFlag);
    EXPECT_EQ(layout.parsed.m_Dependencies.at(0).to, "Standard");

    // On the OpenGL ES 3 device: the level-2 variants parse, the level-1 one has no entry here.
    Shader* shader = ReadShader(bytes);
    SerializedSubProgram* tinted = Entry(*shader, shader->GetParsedForm().m_SubShaders[0].m_Passes[0]
                                                      .m_Programs[kSerializedStageVertex].m_SubPrograms[2]);
    ASSERT_NE(tinted, nullptr);
    EXPECT_TRUE(tinted->m_KeywordSet.IsEnabled(ShaderKeywords::GetIndex("FIXTURE_TINT")));
    ASSERT_EQ(tinted->m_ConstantBuffers.size(), 1u);
    const ConstantBuffer& block = tinted->m_ConstantBuffers[0];
    EXPECT_EQ(block.m_Name, "FixtureBlock");
    // A matrix of sixteen floats takes bytes 0 to 63 and a vector of four floats 64 to 79, so the
    // offsets are 0 and 64 and the size is 64 + 16 = 80.
    EXPECT_EQ(block.m_Size, 80);
    ASSERT_EQ(block.m_MatrixParams.size(), 1u);
    EXPECT_EQ(block.m_MatrixParams[0].m_Index, 0);
    ASSERT_EQ(block.m_VectorParams.size(), 1u);
    EXPECT_EQ(block.m_VectorParams[0].m_Index, 64);
    ASSERT_EQ(tinted->m_ConstantBufferBindings.size(), 1u);
    EXPECT_EQ(tinted->m_ConstantBufferBindings[0].m_Name, "FixtureBlock");
    DestroyBinaryShaderData(tinted);
    const SerializedSubProgram& es2 =
        shader->GetParsedForm().m_SubShaders[0].m_Passes[0].m_Programs[kSerializedStageVertex].m_SubPrograms[4];
    // Entry would try to parse this one, but there is nothing to parse: the index is still found
    // in this platform's data, with an empty range.
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    ASSERT_TRUE(FindProgramDataEntry(shader->GetDecompressedBlob().data(), shader->GetDecompressedBlob().size(),
                                     es2.m_BlobIndex, begin, end));
    EXPECT_EQ(begin, end);
}

TEST_F(ShaderBuilderTest, BuiltShadersWriteBackByteForByteInBothByteOrders)
{
    // An empty shader is enough to generate the type tree, which tells SwapObjectDataByTypeTree
    // where the fields lie. It goes into m_Shaders so that TearDown deletes it.
    Shader* prototype = Object::Produce<Shader>(MemLabel::Shader);
    m_Shaders.push_back(prototype);
    TypeTree tree;
    GenerateTypeTree(*prototype, tree, kSerializeGameRelease);
    for (const char* name : {"Internal-ErrorShader", "Internal-Clear", "BlitCopy", "BlitCopyFromTexArray", "BlitCopyDepth",
                             "Internal-StencilWrite", "Standard", "UI-Default", "UI-DefaultETC1", "Fixture"})
    {
        const Bytes bytes = ReadBuilt(name);
        BuiltLayout native;
        IdentifierTable nativeIds;
        ASSERT_TRUE(ReadStored(bytes, native, nativeIds)) << name;
        // Byte equality covers field order, padding and the dependency pointers. The pointers come
        // back right because the read filled the same table that the write now looks in.
        EXPECT_EQ(WriteStored(native, nativeIds), bytes) << name;
        Bytes big = bytes;
        ASSERT_TRUE(SwapObjectDataByTypeTree(big.data(), big.size(), tree)) << name;
        BuiltLayout swapped;
        IdentifierTable swappedIds;
        ASSERT_TRUE(ReadStored(big, swapped, swappedIds, true)) << name;
        // The swapped copy is read into native values and written in native order, so the result
        // must equal bytes and not big.
        EXPECT_EQ(WriteStored(swapped, swappedIds), bytes) << name;
    }
}

TEST_F(ShaderBuilderTest, TheNameMapFindsTheBuiltInShaders)
{
    ScriptMapper* mapper = Object::Produce<ScriptMapper>(MemLabel::BaseObject);
    for (const char* file : {"Internal-ErrorShader", "Internal-StencilWrite", "Standard"})
    {
        Shader* shader = ReadShader(ReadBuilt(file));
        // The key is the name stored in the shader, not the file name: the file
        // Internal-StencilWrite is found as Hidden/Internal-StencilWrite. A name that was not
        // inserted gives null, even if a shader of that name was built.
        mapper->Insert(PPtr<Shader>(shader), core::string(shader->GetName()));
    }
    EXPECT_STREQ(mapper->FindShader(core::string("Standard"))->GetName(), "Standard");
    EXPECT_STREQ(mapper->FindShader(core::string("Hidden/Internal-StencilWrite"))->GetName(),
                 "Hidden/Internal-StencilWrite");
    EXPECT_EQ(mapper->FindShader(core::string("Hidden/BlitCopy")), nullptr);
    Object::Delete(mapper);
}

// Damaged copies of a built shader: every one ends in a clean refusal with an error, never a crash
// (the sanitizer build runs this), and nothing it allocates outgrows what the input can describe.
TEST_F(ShaderBuilderTest, DamagedBuiltShadersAreRefusedCleanly)
{
    const Bytes bytes = ReadBuilt("Standard");
    LogCapture log;
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        // Cuts the shader at each length from 0 to one byte short of whole. If it had 1000 bytes,
        // lengths 997 to 999 could still keep the programs, since they lose padding alone; at 996
        // the bool itself is gone and the blob must be empty.
        Shader* shader = ReadShader(Bytes(bytes.begin(), bytes.begin() + length));
        // Only the final bool's padding may be missing from an object that keeps its programs.
        EXPECT_TRUE(shader->GetDecompressedBlob().empty() || length + 3 >= bytes.size()) << length;
        // The shader also leaves the list, or TearDown would delete it a second time.
        Object::Delete(shader);
        m_Shaders.pop_back();
    }

    BuiltLayout layout;
    ASSERT_TRUE(ReadRecord(bytes, layout));
    struct Case
    {
        const char* what;
        void (*damage)(BuiltLayout&);
        const char* message;
    };
    // Each row breaks one thing in its own copy of the layout, so the message belongs to that
    // check. The offset row starts the data at the blob's last byte, which makes its stored length
    // run over the end. 0xFFFFFFFF is one byte less than 4 GiB. The LZ4 row keeps the first byte
    // and overwrites the next 8, leaving the tables untouched. The lambdas capture nothing, so
    // they convert to plain function pointers.
    const Case cases[] = {
        {"unequal table lengths", [](BuiltLayout& l) { l.tables.decompressedLengths.push_back(1); }, "program blob table is corrupt"},
        {"an offset past the blob",
         [](BuiltLayout& l) { l.tables.offsets[0] = static_cast<uint32_t>(l.tables.compressedBlob.size() - 1); },
         "reaches past the compressed data"},
        {"a 4 GiB decompressed length", [](BuiltLayout& l) { l.tables.decompressedLengths[0] = 0xFFFFFFFFu; },
         "more decompressed bytes"},
        {"corrupt LZ4", [](BuiltLayout& l) { std::memset(l.tables.compressedBlob.data() + 1, 0xF0, 8); },
         "does not decompress to its stated length"},
    };
    for (const Case& c : cases)
    {
        BuiltLayout damaged = layout;
        c.damage(damaged);
        log.Clear();
        Shader* shader = ReadShader(WriteRecord(damaged));
        EXPECT_TRUE(shader->GetDecompressedBlob().empty()) << c.what;
        ASSERT_EQ(log.Count(), 1u) << c.what;
        EXPECT_NE(log.Messages()[0].message.find(c.message), std::string::npos) << log.Messages()[0].message;
    }

    // A bad magic in the program data: the entry is refused, not used.
    Shader* shader = ReadShader(bytes);
    // A copy, so that the shader's own data stays whole. begin and end point into it and stay
    // valid because it is not resized; flipping the byte at begin therefore damages the first byte
    // of entry 0 and is seen by both calls below.
    Bytes data(shader->GetDecompressedBlob().begin(), shader->GetDecompressedBlob().end());
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    ASSERT_TRUE(FindProgramDataEntry(data.data(), data.size(), 0, begin, end));
    data[static_cast<size_t>(begin - data.data())] ^= 0xFF;
    EXPECT_EQ(GetBinaryShaderDataProgramType(begin, end), 0);
    EXPECT_EQ(ParseBinaryShaderData(begin, end), nullptr);
    // A program data table whose entry reaches past the data.
    std::memset(data.data() + 8, 0xFF, 4);
    EXPECT_FALSE(FindProgramDataEntry(data.data(), data.size(), 0, begin, end));

    // A vector count of 2^31: refused before it drives an allocation.
    Bytes huge = bytes;
    // The count follows the name, which is stored as a 4-byte length and its characters padded to
    // a multiple of 4. Standard has 8 characters: (8 + 3) / 4 * 4 = 8, so the count is at byte 12.
    // A name of 9 characters would take 12 bytes and move it to 16.
    const size_t firstCount = 4 + (layout.name.size() + 3) / 4 * 4;   // m_PropInfo.m_Props
    const uint32_t count = 0x80000000u;
    std::memcpy(huge.data() + firstCount, &count, 4);
    log.Clear();
    Shader* refused = ReadShader(huge);
    EXPECT_TRUE(refused->GetParsedForm().m_PropInfo.m_Props.empty());
    EXPECT_GE(log.Count(), 1u);

    // A 300-character used-pass name is refused, not cut into another shader's name.
    BuiltLayout used = layout;
    // The used pass goes straight into the layout, because ParseShaderDescription would refuse a
    // name of this length. What is tested is the second barrier, SplitUsedPassName, which works on
    // the loaded form.
    SerializedPass use;
    use.m_Type = kSerializedPassUse;
    use.m_UseName = core::string(300, 'S') + "/FORWARD";
    used.parsed.m_SubShaders[0].m_Passes.push_back(use);
    Shader* withUse = ReadShader(WriteRecord(used));
    core::string shaderName, passName;
    EXPECT_FALSE(Lumaform::SplitUsedPassName(withUse->GetParsedForm().m_SubShaders[0].m_Passes.back().m_UseName,
                                             shaderName, passName));
}

// Metal variants: each stage's entry is the program blob the Metal device reads, naming the
// function the kit found in the file, with the keyword defines in front of the whole file.
TEST_F(ShaderBuilderTest, MetalVariantsCarryAProgramBlobPerStage)
{
    // Installed before ReadShader, since the load unpacks the program data for the current device.
    // This device lives on the stack, so m_Device has to be current again before the test ends.
    SpyGfxDevice metal(kGfxRendererMetal);
    SetGfxDevice(&metal);
    mtl::MTLSetDefaultDeviceAvailable(true);
    mtl::MTLDevice* kit = mtl::MTLCreateSystemDefaultDevice();
    ASSERT_NE(kit, nullptr);
    SetMetalProgramDevice(kit);
    BuiltLayout layout;
    const Bytes bytes = ReadBuilt("FixtureMetal");
    ASSERT_TRUE(ReadRecord(bytes, layout));
    EXPECT_EQ(layout.tables.platforms, (std::vector<uint32_t>{9, kShaderCompilerPlatformMetal}));
    Shader* shader = ReadShader(bytes);
    const SerializedPass& pass = shader->GetParsedForm().m_SubShaders.at(0).m_Passes.at(0);
    struct Case
    {
        int32_t stage;
        int32_t type;
        const char* entry;
        int32_t metalStage;
    };
    const Case cases[] = {{kSerializedStageVertex, kShaderGpuProgramMetalVS, "fixtureVertex", kMetalStageVertex},
                          {kSerializedStageFragment, kShaderGpuProgramMetalFS, "fixtureFragment", kMetalStageFragment}};
    for (const Case& c : cases)
    {
        const auto& stages = pass.m_Programs[c.stage].m_SubPrograms;
        // Two Metal variants, without and with FIXTURE_TINT, and then the OpenGL ES one. The loop
        // covers the first two.
        ASSERT_EQ(stages.size(), 3u);
        for (size_t variant = 0; variant < 2; ++variant)
        {
            EXPECT_EQ(stages[variant].m_GpuProgramType, c.type);
            SerializedSubProgram* entry = Entry(*shader, stages[variant]);
            ASSERT_NE(entry, nullptr) << c.entry;
            const std::string blob(entry->m_Code.begin(), entry->m_Code.end());
            ASSERT_GT(blob.size(), 4u);
            // The blob starts with the offset of the source as four bytes, lowest first, followed
            // by the function name and a zero byte. The cast to uint8_t keeps a byte of 0x80 or
            // more from being sign-extended. fixtureVertex has 13 characters, so its offset is 4 +
            // 13 + 1 = 18.
            uint32_t offset = 0;
            for (int32_t i = 0; i < 4; ++i)
                offset |= static_cast<uint32_t>(static_cast<uint8_t>(blob[i])) << (8 * i);
            ASSERT_LT(offset, blob.size());
            EXPECT_EQ(std::string(blob.c_str() + 4), c.entry);
            EXPECT_EQ(offset, 4 + std::strlen(c.entry) + 1);
            const std::string source = blob.substr(offset);
            // Checks both directions at once: the define must stand at the front in variant 1 and
            // must not in variant 0.
            EXPECT_EQ(source.rfind("#define FIXTURE_TINT 1\n", 0) == 0, variant == 1) << source.substr(0, 40);
            EXPECT_NE(source.find("vertex VertexOutput fixtureVertex("), std::string::npos);
            EXPECT_EQ(entry->m_KeywordSet.IsEnabled(ShaderKeywords::GetIndex("FIXTURE_TINT")), variant == 1);
            // The device compiles the blob into the stage's function.
            GpuProgramCreationOutput output;
            auto* program = static_cast<GpuProgramMetal*>(
                CreateGpuProgramMetal(c.type, core::string(blob.data(), blob.size()), output));
            EXPECT_TRUE(program->IsSupported());
            EXPECT_NE(program->GetFunction(), nullptr) << c.entry;
            EXPECT_EQ(program->GetStage(), c.metalStage);
            VEXRA_DELETE(program, MemLabel::GfxDevice);
            DestroyBinaryShaderData(entry);
        }
        // The OpenGL ES variant has no entry in the Metal platform's data.
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        ASSERT_TRUE(FindProgramDataEntry(shader->GetDecompressedBlob().data(), shader->GetDecompressedBlob().size(),
                                         stages[2].m_BlobIndex, begin, end));
        EXPECT_EQ(begin, end);
    }
    // The order matters: the shaders go while the Metal device they were loaded with is current,
    // the list is cleared so that TearDown does not delete them again, the fixture's device
    // returns before the local one is destroyed, and the program device is reset before the kit
    // device is released.
    for (Shader* read : m_Shaders)
        Object::Delete(read);
    m_Shaders.clear();
    SetGfxDevice(m_Device);
    SetMetalProgramDevice(nullptr);
    mtl::MTLRelease(kit);
}

// The Metal form of an OpenGL ES 3 variant: both stages' blobs carry one source (the entry points
// the kit scans for, the binding table, the stored program), and the device reads the table into
// the parameters it fills constant buffers and textures by: the loose uniforms packed into
// "VexraGlobals" (the world matrix its built-in), the text's block at its compiler offsets, the
// texture on the fragment stage.
TEST_F(ShaderBuilderTest, OpenGLESVariantsCarryAMetalFormWithTheirBindingTable)
{
    SpyGfxDevice metal(kGfxRendererMetal);
    SetGfxDevice(&metal);
    mtl::MTLSetDefaultDeviceAvailable(true);
    mtl::MTLDevice* kit = mtl::MTLCreateSystemDefaultDevice();
    ASSERT_NE(kit, nullptr);
    SetMetalProgramDevice(kit);
    Shader* shader = ReadShader(ReadBuilt("Fixture"));
    const SerializedPass& pass = shader->GetParsedForm().m_SubShaders.at(0).m_Passes.at(0);
    // Index 3 is the Metal form of the FIXTURE_TINT variant, in both stages.
    SerializedSubProgram* vertex = Entry(*shader, pass.m_Programs[kSerializedStageVertex].m_SubPrograms.at(3));
    SerializedSubProgram* fragment = Entry(*shader, pass.m_Programs[kSerializedStageFragment].m_SubPrograms.at(3));
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    const std::string vertexBlob(vertex->m_Code.begin(), vertex->m_Code.end());
    const std::string fragmentBlob(fragment->m_Code.begin(), fragment->m_Code.end());
    EXPECT_EQ(std::string(vertexBlob.c_str() + 4), "vexraGlslVertex");
    EXPECT_EQ(std::string(fragmentBlob.c_str() + 4), "vexraGlslFragment");
    // Skips the 4 offset bytes, the name and its zero byte: 4 + 15 + 1 = 20 for vexraGlslVertex
    // and 22 for the longer fragment name. Each blob is cut at its own place before the two
    // sources are compared.
    const std::string source = vertexBlob.substr(4 + std::strlen("vexraGlslVertex") + 1);
    EXPECT_EQ(fragmentBlob.substr(4 + std::strlen("vexraGlslFragment") + 1), source);
    const size_t table = source.find("@@gles-program\n");
    const size_t program = source.find("@@source\n");
    ASSERT_NE(table, std::string::npos);
    ASSERT_NE(program, std::string::npos);
    // In VexraGlobals the matrix takes bytes 0 to 63, _Color 64 to 79 and _Cutoff 80 to 83; the 84
    // bytes are rounded up to 96, a multiple of 16. The table is compared as text, so a change in
    // the order, spacing or numbers the builder writes fails here.
    EXPECT_EQ(source.substr(table, program - table),
              "@@gles-program\n"
              "@@attribute 0 in_POSITION0\n"
              "@@attribute 1 in_NORMAL0\n"
              "@@attribute 2 in_TEXCOORD0\n"
              "@@buffer 0 96 0 VexraGlobals\n"
              "@@uniform 0 0 0 4 4 0 vexra_ObjectToWorld\n"
              "@@uniform 0 64 0 1 4 0 _Color\n"
              "@@uniform 0 80 0 1 1 0 _Cutoff\n"
              "@@buffer 1 80 1 FixtureBlock\n"
              "@@uniform 1 0 0 4 4 0 vexra_MatrixVP\n"
              "@@uniform 1 64 0 1 4 0 _Offset\n"
              "@@texture 0 0 2 _MainTex\n");
    // The marker is 9 characters long with its newline. The stored OpenGL ES program starts right
    // behind it, with the version line first and the keyword define second.
    EXPECT_EQ(source.substr(program + 9).rfind("#version 300 es\n#define FIXTURE_TINT 1\n", 0), 0u);
    // The vertex stage reads the three inputs at their locations.
    ASSERT_EQ(vertex->m_Channels.m_Channels.size(), 3u);
    EXPECT_EQ(vertex->m_Channels.m_Channels[2].source, 3);
    EXPECT_EQ(vertex->m_Channels.m_Channels[2].target, 14);

    struct Case
    {
        int32_t type;
        const std::string* blob;
        size_t constantBuffers, textures;
    };
    // Both blobs carry the same table, yet each program lists what its own stage uses: the vertex
    // stage the two constant buffers, the fragment stage the texture.
    const Case cases[] = {{kShaderGpuProgramMetalVS, &vertexBlob, 2, 0}, {kShaderGpuProgramMetalFS, &fragmentBlob, 0, 1}};
    for (const Case& c : cases)
    {
        GpuProgramCreationOutput output;
        auto* made = static_cast<GpuProgramMetal*>(CreateGpuProgramMetal(c.type, core::string(c.blob->data(), c.blob->size()), output));
        ASSERT_TRUE(made->IsSupported()) << c.type;
        ASSERT_NE(made->GetFunction(), nullptr) << c.type;
        const GpuProgramParameters* parameters = made->GetProgramParameters();
        ASSERT_NE(parameters, nullptr) << c.type;
        ASSERT_EQ(parameters->GetConstantBuffers().size(), c.constantBuffers) << c.type;
        ASSERT_EQ(parameters->GetTextures().size(), c.textures) << c.type;
        if (c.constantBuffers != 0)
        {
            EXPECT_EQ(parameters->GetConstantBuffers()[0].size, 96);
            EXPECT_EQ(parameters->GetConstantBuffers()[1].size, 80);
            EXPECT_EQ(parameters->GetBuiltinMatrix(kShaderInstanceMatObjectToWorld).index, 0);
            const auto& globals = parameters->GetConstantBuffers()[0].values;
            ASSERT_EQ(globals.size(), 2u);   // the world matrix is the draw's own
            // The two values left are _Color at 64 and _Cutoff at 80. Testing their sum, 144,
            // accepts them in either order.
            EXPECT_EQ(globals[0].index + globals[1].index, 64 + 80);
        }
        else
        {
            EXPECT_EQ(parameters->GetTextures()[0].nameID, ShaderPropertyName::Find("_MainTex"));
            EXPECT_EQ(parameters->GetTextures()[0].bindIndex, 0);
        }
        VEXRA_DELETE(made, MemLabel::GfxDevice);
    }
    DestroyBinaryShaderData(vertex);
    DestroyBinaryShaderData(fragment);
    for (Shader* read : m_Shaders)
        Object::Delete(read);
    m_Shaders.clear();
    SetGfxDevice(m_Device);
    SetMetalProgramDevice(nullptr);
    mtl::MTLRelease(kit);
}

TEST_F(ShaderBuilderTest, MetalSourcesWithoutOneFunctionPerStageAreRefused)
{
    struct Case
    {
        const char* source;
        const char* message;
    };
    // The message counts vertex functions first and fragment functions second, so the second case
    // reads "found 2 and 1". Too many are refused like too few, since the stage's entry point
    // would not be unique.
    const Case cases[] = {
        {"vertex float4 onlyVertex(uint id [[vertex_id]]) { return float4(0.0); }\n", "found 1 and 0"},
        {"vertex float4 a(uint id [[vertex_id]]) { return float4(0.0); }\n"
         "vertex float4 b(uint id [[vertex_id]]) { return float4(0.0); }\n"
         "fragment half4 f() { return half4(1.0h); }\n",
         "found 2 and 1"},
        {"float4 helper(float4 v) { return v; }\n", ""},
    };
    GlslCompiler compiler;   // not opened: a Metal variant does not use it
    for (const Case& c : cases)
    {
        TempFolder folder;
        folder.Write("broken.metal", c.source);
        ShaderDescription description;
        std::string error;
        ASSERT_TRUE(ParseShaderDescription("shader Broken\nsubshader\n  pass\n    variant broken.metal metal\n  end\nend\n",
                                           description, error));
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(BuildShaderObject(description, folder.path, compiler, bytes, error)) << c.source;
        EXPECT_EQ(error.rfind(folder.path + "/broken.metal:4: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    ShaderDescription description;
    std::string error;
    // The parser itself refuses unchecked together with metal, so a.metal need not exist.
    EXPECT_FALSE(ParseShaderDescription("shader A\nsubshader\n  pass\n    variant a.metal metal unchecked\n  end\nend\n",
                                        description, error));
    EXPECT_EQ(error.rfind("4: ", 0), 0u) << error;
}

namespace
{
// The stored layout of a built compute shader.
struct BuiltComputeLayout
{
    core::string name;
    std::vector<ComputeShaderPlatformVariant> variants;
    static const char* GetTypeString() { return "ComputeShader"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Name first, then the variants, as they are stored. The byte comparison after WriteRecord
        // depends on this order.
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(variants, "variants");
    }
};
}  // namespace

TEST(ComputeShaderDescriptionTest, MalformedDescriptionsNameTheirLine)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"computeshader A\nkernel K\n", "2: kernel takes <name> <file>"},
        {"computeshader A\nkernel K k.comp\nkernel K other.comp\n", "3: kernel K is named twice"},
        {"computeshader A\nshader B\n", "2: unknown statement 'shader'"},
        {"computeshader \"A\n", "1: a quote is not closed"},
        {"kernel K k.comp\n", "1: the description names no compute shader"},
        {"computeshader A\n# no kernels\n", "2: the description names no kernel"},
    };
    for (const Case& c : cases)
    {
        ComputeShaderDescription description;
        std::string error;
        EXPECT_FALSE(ParseComputeShaderDescription(c.text, description, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// The fixture's two kernels in one variant of the OpenGL ES device at level 3, each with its
// stored text; the bytes write back as they were read.
TEST_F(ShaderBuilderTest, TheComputeFixtureHoldsItsKernelsForTheDevice)
{
    const Bytes bytes = ReadBuilt("FixtureCompute");
    BuiltComputeLayout layout;
    ASSERT_TRUE(ReadRecord(bytes, layout));
    EXPECT_EQ(layout.name, "Hidden/FixtureCompute");
    ASSERT_EQ(layout.variants.size(), 1u);
    EXPECT_EQ(layout.variants[0].rendererType, kGfxRendererOpenGLES3x);
    EXPECT_EQ(layout.variants[0].level, 3);
    ASSERT_EQ(layout.variants[0].kernels.size(), 2u);
    EXPECT_EQ(layout.variants[0].kernels[0].name, "Fill");
    EXPECT_EQ(layout.variants[0].kernels[1].name, "Add");
    // The #line directive restarts the count after the version line put in front, so compiler
    // messages use the line numbers of the kernel file.
    for (const ComputeShaderKernelSource& kernel : layout.variants[0].kernels)
        EXPECT_EQ(kernel.source.rfind("#version 310 es\n#line 1\n", 0), 0u) << kernel.name.c_str();
    EXPECT_EQ(WriteRecord(layout), bytes);
}

TEST_F(ShaderBuilderTest, AKernelErrorStopsTheBuildWithFileAndLine)
{
    GlslCompiler compiler;
    std::string error;
    if (!compiler.Open(error))
        GTEST_SKIP() << error;
    TempFolder folder;
    folder.Write("broken.comp", "layout(local_size_x = 1) in;\n\nvoid main() { int x = missing; }\n");
    ComputeShaderDescription description;
    ASSERT_TRUE(ParseComputeShaderDescription("computeshader Broken\nkernel K broken.comp\n", description, error));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(BuildComputeShaderObject(description, folder.path, compiler, bytes, error));
    EXPECT_NE(error.find(folder.path + "/broken.comp:3:"), std::string::npos) << error;
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    ComputeShaderDescription missingFile;
    ASSERT_TRUE(ParseComputeShaderDescription("computeshader Gone\nkernel K gone.comp\n", missingFile, error));
    EXPECT_FALSE(BuildComputeShaderObject(missingFile, folder.path, compiler, bytes, error));
    EXPECT_NE(error.find("gone.comp: cannot read the kernel file (line 2)"), std::string::npos) << error;
}
