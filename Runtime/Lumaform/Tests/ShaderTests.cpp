/*
 * Checks whole shader objects, the name map that finds them and the program asset, by passing them
 * through the binary, checked and remapping transfers. Shader bytes are made from the sample
 * parsed form and a set of blob tables, then read back while a chosen graphics device is current,
 * which decides the platform blob to decompress. Damaged input must leave an empty blob or a
 * failed read and keep memory within a bound. The fixture owns the shaders listed in m_Shaders and
 * deletes them at teardown, so a test that deletes one early must also take it off the list. Other
 * objects are deleted by the tests themselves.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Lumaform/CGProgram.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Lumaform/Tests/LumaformTestSupport.h"

namespace
{
// Repeats a 19-character pattern up to 3000 bytes. It differs from the Metal data in both length
// and content, so a mix-up of the two blobs cannot pass a comparison.
const Bytes kGlesProgram = [] {
    Bytes bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.push_back(static_cast<uint8_t>("gles3 program data "[i % 19]));
    return bytes;
}();
const Bytes kMetalProgram(500, 0x4D);

// A device of the given renderer kind for the life of the scope (none for kind 0).
class DeviceScope
{
public:
    explicit DeviceScope(int32_t renderer)
    {
        if (renderer != 0)
        {
            m_Device = VEXRA_NEW(SpyGfxDevice, MemLabel::GfxDevice)(renderer);
            SetGfxDevice(m_Device);
        }
    }
    // Clears the current device before deleting it, so the global setting does not point at a
    // deleted object in between.
    ~DeviceScope()
    {
        if (m_Device != nullptr)
        {
            SetGfxDevice(nullptr);
            VEXRA_DELETE(m_Device, MemLabel::GfxDevice);
        }
    }

private:
    // Stays null for kind 0, and the destructor then leaves the global device setting untouched.
    SpyGfxDevice* m_Device = nullptr;
};

// Gives the tests one way to read a shader from bytes and one to write an object to bytes. Shaders
// that are read become the fixture's, so the tests can stop at a failed assertion without leaking
// them.
class ShaderTest : public LumaformTest
{
protected:
    // Returns the shader even when the read failed, so that callers can inspect what a damaged
    // input left behind. Success is reported through inBounds, which may be null when the caller
    // does not need it.
    Shader* ReadShader(const Bytes& bytes, bool swapped = false, bool* inBounds = nullptr)
    {
        Shader* shader = Object::Produce<Shader>(MemLabel::Shader);
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        StreamedBinaryRead reader;
        reader.Init(swapped ? kSwapEndianess : kNoTransferOptions, MemLabel::Shader);
        reader.InitRead(cacher, 0, bytes.size());
        shader->VirtualTransfer(reader);
        // Not failing is not enough: the reader must also end exactly at the last byte, which
        // catches a layout that reads too little.
        const bool ok = !reader.HasFailed() && reader.EndReading() == bytes.size();
        if (inBounds != nullptr)
            *inBounds = ok;
        m_Shaders.push_back(shader);
        return shader;
    }
    // Takes any object, since the transfer is virtual. The writer must be completed before the
    // bytes are copied out, as the array is its target.
    Bytes WriteObject(Object& object)
    {
        dynamic_array<uint8_t> bytes(MemLabel::Serialization);
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite writer;
        writer.Init(kNoTransferOptions);
        writer.SetCacheWriter(cacher);
        object.VirtualTransfer(writer);
        writer.CompleteWriting();
        return Bytes(bytes.begin(), bytes.end());
    }
    // Takes the tables by value, so the caller's own tables stay as they were and can be used for
    // another shader.
    Bytes BuiltShader(ShaderBlobTables tables)
    {
        SerializedShader parsed = MakeSampleParsedForm();
        return WriteShaderObject("Sample/Everything", parsed, tables);
    }
    void TearDown() override
    {
        // The shaders go before the base fixture is torn down, so they are deleted while its setup
        // is still in place.
        for (Shader* shader : m_Shaders)
            Object::Delete(shader);
        LumaformTest::TearDown();
    }
    // Owning pointers; each entry is deleted once, at teardown.
    std::vector<Shader*> m_Shaders;
};
}  // namespace

TEST_F(ShaderTest, TheRunningPlatformsBlobIsDecompressedFromTheTable)
{
    // The two lists run in parallel: platform 14 gets the Metal data and platform 9 the GLES data.
    const Bytes bytes = BuiltShader(MakeBlobTables({14, 9}, {kMetalProgram, kGlesProgram}));
    struct Case
    {
        int32_t renderer;
        const Bytes* expected;
    };
    // A null renderer and no device at all both end up with the Metal blob, here the first entry
    // of the table, and without a logged error.
    const Case cases[] = {{kGfxRendererOpenGLES3x, &kGlesProgram}, {kGfxRendererMetal, &kMetalProgram},
                          {kGfxRendererNull, &kMetalProgram}, {0, &kMetalProgram}};
    for (const Case& c : cases)
    {
        // Must come before the read, because the blob is picked for the device that is current at
        // that time. A new scope in each round restores the state without a device.
        DeviceScope device(c.renderer);
        LogCapture log;
        bool inBounds = false;
        Shader* shader = ReadShader(bytes, false, &inBounds);
        EXPECT_TRUE(inBounds);
        EXPECT_EQ(Bytes(shader->GetDecompressedBlob().begin(), shader->GetDecompressedBlob().end()), *c.expected) << c.renderer;
        EXPECT_EQ(log.Count(), 0u) << c.renderer;
        EXPECT_STREQ(shader->GetName(), "Sample/Everything");
        EXPECT_TRUE(shader->IsBaked());
    }
}

TEST_F(ShaderTest, ABlobWithoutTheRunningPlatformGivesNoPrograms)
{
    DeviceScope device(kGfxRendererOpenGLES3x);
    // Neither 16 nor 5 is the platform 9 that this device asks for.
    const Bytes bytes = BuiltShader(MakeBlobTables({16, 5}, {kMetalProgram, kMetalProgram}));
    LogCapture log;
    Shader* shader = ReadShader(bytes);
    EXPECT_TRUE(shader->GetDecompressedBlob().empty());
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Desired shader compiler platform 9 is not available in shader blob");
    EXPECT_EQ(log.Messages()[0].mode & kLogModeError, kLogModeError);
    // The error names the shader's own instance, so that the log entry can be traced to the
    // object.
    EXPECT_EQ(log.Messages()[0].instanceID, shader->GetInstanceID());
    // The parsed form is still there for the runtime to fall back from.
    EXPECT_EQ(shader->GetParsedForm().m_SubShaders.size(), 1u);
}

TEST_F(ShaderTest, DamagedBlobTablesAreRefusedWithAnError)
{
    DeviceScope device(kGfxRendererOpenGLES3x);
    struct Case
    {
        const char* what;
        void (*damage)(ShaderBlobTables&);
        bool reported;
    };
    // The flag separates two outcomes. Tables that contradict themselves or do not decode log one
    // error, while an offset at the blob's end or a zero length gives no programs without a
    // message. In the short decode, 3100 bytes are claimed but 3000 come out. With a single entry,
    // one extra compressed byte already passes the end of the blob.
    const Case cases[] = {
        {"tables of unequal length", [](ShaderBlobTables& t) { t.offsets.push_back(0); }, true},
        {"a compressed range past the blob", [](ShaderBlobTables& t) { t.compressedLengths[0] += 1; }, true},
        {"a 4 GiB decompressed length", [](ShaderBlobTables& t) { t.decompressedLengths[0] = 0xFFFFFFFFu; }, true},
        {"a short decode", [](ShaderBlobTables& t) { t.decompressedLengths[0] += 100; }, true},
        {"corrupt LZ4", [](ShaderBlobTables& t) { std::memset(t.compressedBlob.data(), 0xFF, 16); }, true},
        {"an offset at the blob's end", [](ShaderBlobTables& t) { t.offsets[0] = static_cast<uint32_t>(t.compressedBlob.size()); }, false},
        {"a zero length", [](ShaderBlobTables& t) { t.compressedLengths[0] = 0; }, false},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, so one kind of damage does not carry over into the next.
        ShaderBlobTables tables = MakeBlobTables({9}, {kGlesProgram});
        c.damage(tables);
        LogCapture log;
        Shader* shader = ReadShader(BuiltShader(tables));
        EXPECT_TRUE(shader->GetDecompressedBlob().empty()) << c.what;
        EXPECT_EQ(log.Count(), c.reported ? 1u : 0u) << c.what;
        // Damage to the tables does not cost the parsed form, which is read independently of the
        // decompression.
        EXPECT_EQ(shader->GetParsedForm().m_Name, "Sample/Everything") << c.what;
    }
}

// A write does not put the decompressed programs back. The first write therefore loses the blob,
// and from then on reading and writing again must give the same bytes.
TEST_F(ShaderTest, WritingStoresNoBlobTableAndMarksTheShaderBaked)
{
    Shader* built = ReadShader(BuiltShader(MakeBlobTables({9}, {kGlesProgram})));
    const Bytes written = WriteObject(*built);
    bool inBounds = false;
    Shader* read = ReadShader(written, false, &inBounds);
    EXPECT_TRUE(inBounds);
    EXPECT_TRUE(read->GetDecompressedBlob().empty());
    EXPECT_TRUE(read->IsBaked());
    EXPECT_EQ(WriteObject(*read), written);
    EXPECT_EQ(read->GetParsedForm().m_SubShaders[0].m_Passes.size(), 3u);

    // The same through the checked reader, against the current layout.
    TypeTree tree;
    // The tree is generated from the object itself, so it describes the same layout as the written
    // bytes. The checked reader looks fields up in it instead of trusting their order.
    GenerateTypeTree(*read, tree, kNoTransferOptions);
    Shader* checked = Object::Produce<Shader>(MemLabel::Shader);
    m_Shaders.push_back(checked);
    MemoryCacheReader cacher(written.data(), written.size());
    CheckedBinaryReader reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, written.size(), kNoTransferOptions, MemLabel::Shader);
    cache.InitRead(cacher, 0, written.size());
    ReadObjectChecked(*checked, reader);
    reader.EndReading();
    // Writing the result compares the whole object at once, without a check per field.
    EXPECT_EQ(WriteObject(*checked), written);
}

// Every damage of a built shader object ends in a clean refusal: cut at every length, swapped
// reads of native data, bytes flipped one by one, and each word (stored counts are word-aligned)
// set to the most records of 4, 12 or 48 stored bytes that the bytes after it could hold. No such
// read takes more memory at its peak than 12 bytes for each byte of its input (the dearest stored
// byte is that of an empty name in a list: 4 stored bytes, 40 in memory) and 16 KiB for the shader
// object, the decompressor and the log. The allocators' counters see every block in the sanitizer
// builds (all from the system heap); elsewhere the global operators' small blocks go uncounted.
TEST_F(ShaderTest, DamagedShaderObjectsAreRefusedWithinMemoryBoundedByTheirInput)
{
    DeviceScope device(kGfxRendererOpenGLES3x);
    const Bytes bytes = BuiltShader(MakeBlobTables({9}, {kGlesProgram}));
    // For an input of 1000 bytes this allows 12000 + 16384 = 28384 bytes.
    const size_t bound = 12 * bytes.size() + 16384;
    // Reads the bytes, checks the peak and answers whether the reader stayed in bounds.
    auto read = [&](const Bytes& damaged, const char* damage, size_t at) {
        LogCapture log;
        bool inBounds = false;
        // Opened after the log capture and closed over the read alone, so the rise it reports is
        // measured from the level just before the shader is produced.
        MemoryPeakWindow window;
        Shader* shader = ReadShader(damaged, false, &inBounds);
        EXPECT_LE(window.RiseBytes(), bound) << damage << " at " << at;
        EXPECT_LE(shader->GetDecompressedBlob().size(), kGlesProgram.size());
        // Deleted at once and not at teardown, since the loops below read thousands of shaders.
        // ReadShader has just put this one at the end of the list, so popping the last entry keeps
        // it from being deleted twice.
        Object::Delete(shader);
        m_Shaders.pop_back();
        return inBounds;
    };
    // The undamaged bytes must pass under the same bound; without this, the refusals below could
    // come from a reader that accepts nothing.
    EXPECT_TRUE(read(bytes, "nothing", 0));
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(read(Bytes(bytes.begin(), bytes.begin() + length), "cut", length)) << length;
    // A step of 3 meets all four byte positions of a word in turn: 0, 3, 6 and 9 fall on positions
    // 0, 3, 2 and 1.
    for (size_t at = 0; at < bytes.size(); at += 3)
    {
        Bytes damaged = bytes;
        damaged[at] ^= 0xA5;
        // The answer is not checked, because a changed character or number may still be a readable
        // shader. The limits on memory and blob size inside the lambda apply either way.
        read(damaged, "flip", at);
    }
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        for (uint32_t recordBytes : {4u, 12u, 48u})
        {
            Bytes damaged = bytes;
            // Counts the bytes after this word, so the claim is just small enough to look
            // possible. With 56 bytes left, the three record sizes give counts of 14, 4 and 1.
            const uint32_t count = static_cast<uint32_t>((bytes.size() - at - 4) / recordBytes);
            std::memcpy(damaged.data() + at, &count, 4);
            read(damaged, "count", at);
        }
    LogCapture log;
    // Reads native data as if it were swapped, so counts come out reversed. Nothing is asserted
    // about the result; the read has to return, and its messages go to the capture.
    ReadShader(bytes, true);
}

TEST_F(ShaderTest, TheNameMapFindsShadersByNameAndOldName)
{
    Shader* standard = Object::Produce<Shader>(MemLabel::Shader);
    Shader* stencil = Object::Produce<Shader>(MemLabel::Shader);
    Shader* legacy = Object::Produce<Shader>(MemLabel::Shader);
    Shader* hidden = Object::Produce<Shader>(MemLabel::Shader);
    m_Shaders = {standard, stencil, legacy, hidden};
    // This shader is later mapped to the same name as the standard one. A lookup must prefer the
    // shader without these flags for as long as it exists.
    hidden->SetHideFlags(0x3D);

    ScriptMapper* mapper = Object::Produce<ScriptMapper>(MemLabel::BaseObject);
    mapper->Insert(PPtr<Shader>(standard), core::string("Standard"));
    mapper->Insert(PPtr<Shader>(stencil), core::string("Hidden/Internal-StencilWrite"));
    mapper->Insert(PPtr<Shader>(legacy), core::string("Legacy Shaders/Diffuse"));
    mapper->Insert(PPtr<Shader>(hidden), core::string("Standard"));
    mapper->Insert(PPtr<Shader>(standard), core::string("Renamed"));   // keeps its first name

    const Bytes bytes = WriteObject(*mapper);
    // Lookups are made on a copy read from bytes, not on the mapper that was filled. The bytes
    // hold references and not the shaders, so the copy must find the same live objects.
    ScriptMapper* read = Object::Produce<ScriptMapper>(MemLabel::BaseObject);
    {
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        StreamedBinaryRead reader;
        reader.Init(kNoTransferOptions, MemLabel::BaseObject);
        reader.InitRead(cacher, 0, bytes.size());
        read->VirtualTransfer(reader);
        EXPECT_EQ(reader.EndReading(), bytes.size());
    }
    EXPECT_EQ(read->FindShader(core::string("Standard")), standard);
    EXPECT_EQ(read->FindShader(core::string("Hidden/Internal-StencilWrite")), stencil);
    // Both spellings of the old name, with and without the leading space, lead to "Legacy
    // Shaders/Diffuse". The lookup is case-sensitive, so "diffuse" finds nothing.
    EXPECT_EQ(read->FindShader(core::string(" Diffuse")), legacy);
    EXPECT_EQ(read->FindShader(core::string("Diffuse")), legacy);
    EXPECT_EQ(read->FindShader(core::string("diffuse")), nullptr);
    EXPECT_EQ(read->FindShader(core::string("Renamed")), nullptr);
    // Five inserts leave four entries, because the second one for the standard shader added none.
    EXPECT_EQ(read->GetShaders().m_ObjectToName.size(), 4u);

    // With the standard shader gone, the hidden one is what is left under its name.
    Object::Delete(standard);
    // Takes the deleted shader off the fixture's list, which would otherwise delete it again at
    // teardown.
    m_Shaders.erase(m_Shaders.begin());
    EXPECT_EQ(read->FindShader(core::string("Standard")), hidden);

    // The unused-asset gathering pass sees the mapped shaders only when they are preloaded.
    TypeTree tree;
    // With this flag the transfer leaves the whole field out of the tree until preloading is
    // turned on, so mapped shaders do not count as referenced just for being in the map.
    GenerateTypeTree(*read, tree, kGatherReferencedAssets);
    EXPECT_TRUE(tree.Root().FindChild("m_Shaders").IsNull());
    read->SetPreloadShaders(true);
    TypeTree preloaded;
    GenerateTypeTree(*read, preloaded, kGatherReferencedAssets);
    EXPECT_FALSE(preloaded.Root().FindChild("m_Shaders.m_ObjectToName").IsNull());

    Object::Delete(mapper);
    Object::Delete(read);

    EXPECT_STREQ(Lumaform::GetLegacyShaderName(" Glossy"), "Legacy Shaders/Specular");
    EXPECT_STREQ(Lumaform::GetLegacyShaderName("RenderFX/Skybox"), "Skybox/6 Sided");
    // A name without a replacement gives null and not an empty string, so callers must check
    // before using it.
    EXPECT_EQ(Lumaform::GetLegacyShaderName("diffuse"), nullptr);
}

TEST_F(ShaderTest, AShaderProgramAssetIsATextAsset)
{
    // Produced through the class id and not the template, which also checks that id 109 is
    // registered for this type. The type check below must pass before the cast.
    Object* object = Object::Produce(FindTypeByClassID(109), 0, MemLabel::BaseObject, kCreateObjectDefault);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->Is<CGProgram>());
    CGProgram* program = static_cast<CGProgram*>(object);
    EXPECT_STREQ(program->GetName(), "");
    EXPECT_TRUE(program->GetScript().empty());
    EXPECT_TRUE(program->GetScriptClassName().empty());

    // The bytes are written by a plain text asset and read by the program asset. Equal bytes on
    // the way back show that the program adds no stored fields of its own.
    TextAsset* text = Object::Produce<TextAsset>(MemLabel::BaseObject);
    text->SetName("program");
    text->SetScript(core::string("void main() {}"));
    text->SetPathName(core::string("Assets/program.glsl"));
    const Bytes bytes = WriteObject(*text);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions, MemLabel::BaseObject);
    reader.InitRead(cacher, 0, bytes.size());
    program->VirtualTransfer(reader);
    EXPECT_EQ(reader.EndReading(), bytes.size());
    EXPECT_STREQ(program->GetName(), "program");
    EXPECT_EQ(program->GetScript(), "void main() {}");
    EXPECT_EQ(program->GetPathName(), "Assets/program.glsl");
    EXPECT_EQ(WriteObject(*program), bytes);
    Object::Delete(program);
    Object::Delete(text);
}

namespace
{
// The first stored layout of a render state: one blend state as direct fields after the name.
struct FirstLayoutState
{
    // The blend values 5, 10 and 7 differ from the current defaults of 1, 0 and 15, so a value
    // taken from the old data can be told from one that was never set.
    core::string m_Name{"OLD"};
    SerializedShaderFloatValue srcBlend{5.0f, {}};
    SerializedShaderFloatValue destBlend{10.0f, {}};
    SerializedShaderFloatValue colMask{7.0f, {}};
    SerializedShaderFloatValue zTest{3.0f, {}};
    // Uses the name of the current type, so that the checked reader accepts the old record as the
    // same structure and goes on to compare its fields.
    static const char* GetTypeString() { return "SerializedShaderState"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Marks the data as the earlier layout; the current state is stored with version 2.
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(srcBlend, "srcBlend");
        transfer.Transfer(destBlend, "destBlend");
        transfer.Transfer(colMask, "colMask");
        transfer.Transfer(zTest, "zTest");
    }
};

// Records the ids that a remapping transfer visits. Returning each id unchanged leaves the
// pointers of the visited object as they were.
class CollectIDs : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        ids.push_back(oldInstanceID);
        return oldInstanceID;
    }
    std::vector<int32_t> ids;
};
}  // namespace

TEST_F(ShaderTest, AFirstLayoutStateFillsOnlyTheFirstBlendState)
{
    FirstLayoutState old;
    TypeTree tree;
    // The tree comes from the old structure, not from the current one, so the reader learns which
    // fields the bytes really contain.
    BuildRecordTree(old, tree);
    const Bytes bytes = WriteRecord(old);

    SerializedShaderState state;
    // Set to the opposite of the expected result, so the check below shows that reading the old
    // layout resets it.
    state.rtSeparateBlend = true;
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    CheckedBinaryReader reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), kNoTransferOptions, MemLabel::Shader);
    cache.InitRead(cacher, 0, bytes.size());
    // Opens the root node by hand, since the state is a bare record and not an object. Its fields
    // are looked up beneath this node, and EndTransfer closes it again.
    ASSERT_NE(reader.BeginTransfer("Base", "SerializedShaderState", nullptr, true), kFieldAbsent);
    state.Transfer(reader);
    reader.EndTransfer();
    reader.EndReading();

    EXPECT_EQ(state.m_Name, "OLD");
    EXPECT_EQ(state.rtBlend[0].srcBlend.val, 5.0f);
    EXPECT_EQ(state.rtBlend[0].destBlend.val, 10.0f);
    EXPECT_EQ(state.rtBlend[0].colMask.val, 7.0f);
    EXPECT_EQ(state.rtBlend[0].srcBlendAlpha.val, 1.0f);   // absent: the default
    // The one old blend state must not be spread over the other render targets, which keep their
    // defaults.
    for (int i = 1; i < kSerializedRenderTargetCount; ++i)
    {
        EXPECT_EQ(state.rtBlend[i].srcBlend.val, 1.0f);
        EXPECT_EQ(state.rtBlend[i].destBlend.val, 0.0f);
        EXPECT_EQ(state.rtBlend[i].colMask.val, 15.0f);
    }
    EXPECT_FALSE(state.rtSeparateBlend);
    EXPECT_EQ(state.zTest.val, 3.0f);
    EXPECT_EQ(state.fogMode, -1);
}

TEST_F(ShaderTest, PointerRemappingSeesTheDependenciesAndPreloadedMappedShaders)
{
    Shader* dependency = Object::Produce<Shader>(MemLabel::Shader);
    m_Shaders.push_back(dependency);
    SerializedShader parsed = MakeSampleParsedForm();
    ShaderBlobTables tables;
    dynamic_array<uint8_t> written(MemLabel::Serialization);
    {
        MemoryCacheWriter cacher(written);
        StreamedBinaryWrite writer;
        writer.Init(kNoTransferOptions);
        writer.SetCacheWriter(cacher);
        // The object is written by hand in the order in which a shader reads it, the name first
        // and the body after it, because the sample builder takes no dependencies. The blob tables
        // stay empty.
        core::string name("WithDependency");
        std::vector<PPtr<Shader>> dependencies{PPtr<Shader>(dependency)};
        bool baked = false;
        writer.Transfer(name, "m_Name");
        Shader::TransferBody(writer, parsed, tables, dependencies, baked);
        writer.CompleteWriting();
    }
    Shader* shader = ReadShader(Bytes(written.begin(), written.end()));
    ASSERT_EQ(shader->GetDependencies().size(), 1u);
    // The flag was written as false, so this shows that it comes from the data and is not set by
    // the read.
    EXPECT_FALSE(shader->IsBaked());
    CollectIDs collect;
    {
        RemapPPtrTransfer remap(kNoTransferOptions, false);
        remap.SetGenerateIDFunctor(&collect);
        shader->VirtualTransfer(remap);
    }
    // The dependency is the only pointer that the shader reports, and it is visited once.
    EXPECT_EQ(collect.ids, (std::vector<int32_t>{dependency->GetInstanceID()}));

    ScriptMapper* mapper = Object::Produce<ScriptMapper>(MemLabel::BaseObject);
    mapper->Insert(PPtr<Shader>(dependency), core::string("Standard"));
    for (bool preload : {false, true})
    {
        mapper->SetPreloadShaders(preload);
        // A new collector in each round keeps the ids of one setting from being counted in the
        // other.
        CollectIDs gathered;
        RemapPPtrTransfer remap(kGatherReferencedAssets, false);
        remap.SetGenerateIDFunctor(&gathered);
        mapper->VirtualTransfer(remap);
        // While gathering references, the mapped shader is reported only when preloading is on.
        EXPECT_EQ(gathered.ids.size(), preload ? 1u : 0u);
    }
    Object::Delete(mapper);
}
