// Materials without a device: the saved values and their movement to and from sheets, the sorted
// pair vector of tag overrides, the shared record's copy, and the stored form's readers on bad
// data (random, truncated, repeated keys, more keywords than the table holds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderSources/MaterialSource.h"
#include "Runtime/Materials/Tests/MaterialTestSupport.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Tests write property names as text, while sheets and saved maps are keyed by int32_t ids. The
// property name table has to be initialised before the first call, by the fixture's SetUp or by
// the test itself.
int32_t Id(const char* name) { return ShaderPropertyName::Find(name); }

// The little-endian stream of a material, field by field.
class StreamBuilder
{
public:
    void Int(int32_t value) { Raw(&value, 4); }
    void Int64(int64_t value) { Raw(&value, 8); }
    void Float(float value) { Raw(&value, 4); }
    // A string is its length, its characters without a terminator, then zeros up to the next
    // multiple of 4. "RenderType" takes 4 + 10 + 2 = 16 bytes.
    void Text(const std::string& text)
    {
        Int(static_cast<int32_t>(text.size()));
        Raw(text.data(), text.size());
        // The padding is measured on the whole buffer, not on this string; the two agree because
        // the other writers leave the length a multiple of 4.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    void Raw(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    // Name, no shader, the keywords, lightmap flags 4, both flags clear, queue -1.
    void Header(const std::string& keywords)
    {
        // "M" fills bytes 0 to 7, the shader's file index 8 to 11 and its path id 12 to 19, with
        // no padding before the 64-bit value. A caller must go on with the tag map, the disabled
        // passes, the texture entries, the floats and the colours, each starting with a count.
        Text("M");
        Int(0);
        Int64(0);
        Text(keywords);
        Int(4);
        Int(0);
        Int(-1);
    }
    Bytes bytes;
};

// Gives each test its own type registry and object model, and keeps the materials it makes until
// TearDown. Property names and shader tags are process-wide tables that TearDown leaves alone, so
// SetUp fills them only when an earlier test has not.
class MaterialStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!FastPropertyNamesInitialized())
            InitializeFastPropertyNames();
        if (kShaderTagLightMode.id == 0)
            InitializeShaderTags();
        TypeRegistryStartup();
        // Both registrations have to fall between the registry's startup and InitializeTypes, and
        // the object model comes last because it builds on the initialised types.
        RegisterClassList(*GetTypeRegistry(), ClassesWithMaterial());
        RegisterClass(*GetTypeRegistry(), Shader::MakeRegistration(48));
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
    }
    void TearDown() override
    {
        // Objects go first, while the object model and the type registry they rely on are still
        // up.
        for (Object* object : m_Objects)
            Object::Delete(object);
        Object::CleanupObjectModel();
        TypeRegistryCleanup();
    }
    Material* NewMaterial()
    {
        Material* material = Object::Produce<Material>(MemLabel::Material);
        m_Objects.push_back(material);
        return material;
    }
    // Reads the bytes into a new material and awakens it; whether the reader stayed in bounds.
    bool Read(const Bytes& bytes, Material*& material)
    {
        // The pointer is set before reading, so a caller has a material to inspect even when the
        // result is false. Awakening follows a failed read too, which runs the load step on
        // whatever part of the data arrived.
        material = NewMaterial();
        const bool inBounds = ReadObject(*material, bytes);
        material->AwakeFromLoad(kDidLoadFromDisk);
        return inBounds;
    }
    Bytes Write(Material& material) { return WriteObject(material); }
    std::vector<Object*> m_Objects;
};
}  // namespace

TEST(VexraPropertySheet, SavedValuesAndSheetsMoveBothWays)
{
    if (!FastPropertyNamesInitialized())
        InitializeFastPropertyNames();
    ShaderPropertySheet sheet(MemLabel::Material);
    sheet.SetFloat(Id("_Cutoff"), 0.5f);
    sheet.SetVector(Id("_Color"), Vector4f(1, 1, 1, 1), kShaderPropFlagGamma);
    sheet.AddTextureProperty(Id("_MainTex"));
    sheet.SetTextureScaleOffset(Id("_MainTex"), 2, 3, 0.25f, 0.5f);
    sheet.AddTextureProperty(Id("_BumpMap"));

    VexraPropertySheet saved;
    saved.m_Floats[Id("_Cutoff")] = 0.75f;         // kept: never overwritten
    saved.m_Floats[Id("_NotInShader")] = 9.0f;     // stays saved, never reaches the sheet
    EXPECT_TRUE(saved.AddNewProperties(sheet));
    EXPECT_EQ(saved.m_Floats.at(Id("_Cutoff")), 0.75f);
    EXPECT_EQ(saved.m_Colors.size(), 1u);           // no "_ST", "_TexelSize" or "_HDR" vectors
    EXPECT_EQ(saved.m_Colors.at(Id("_Color")), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(saved.m_TexEnvs.at(Id("_MainTex")).m_Scale, Vector2f(2, 3));
    EXPECT_EQ(saved.m_TexEnvs.at(Id("_MainTex")).m_Offset, Vector2f(0.25f, 0.5f));
    EXPECT_EQ(saved.m_TexEnvs.at(Id("_BumpMap")), VexraTexEnv());
    // A second pass finds every sheet property saved already, so it adds nothing and says so.
    EXPECT_FALSE(saved.AddNewProperties(sheet));

    saved.m_Colors[Id("_Color")] = ColorRGBAf(0.5f, 0.25f, 0, 1);
    saved.m_TexEnvs[Id("_BumpMap")].m_Scale = Vector2f(4, 4);
    // Now the other direction: saved values overwrite the sheet, but only for names it already
    // defines. _NotInShader is therefore still not found (-1) afterwards.
    saved.AssignDefinedProperties(sheet);
    EXPECT_EQ(sheet.GetFloat(sheet.FindPropertyIndex(Id("_Cutoff"), kShaderPropertyFloat)), 0.75f);
    EXPECT_EQ(sheet.FindPropertyIndex(Id("_NotInShader"), kShaderPropertyFloat), -1);
    EXPECT_EQ(sheet.GetVector(sheet.FindPropertyIndex(Id("_Color"), kShaderPropertyVector)), Vector4f(0.5f, 0.25f, 0, 1));
    // A saved texture entry reaches the sheet as one vector, scale in x and y, offset in z and w:
    // (4, 4) and the default (0, 0) give (4, 4, 0, 0).
    EXPECT_EQ(sheet.GetVector(sheet.FindPropertyIndex(Id("_BumpMap_ST"), kShaderPropertyVector)), Vector4f(4, 4, 0, 0));

    // Merging keeps the receiver's values.
    VexraPropertySheet other;
    other.m_Floats[Id("_Cutoff")] = 0.1f;
    other.m_Floats[Id("_Extra")] = 2.0f;
    saved.AddMissingFrom(other);
    EXPECT_EQ(saved.m_Floats.at(Id("_Cutoff")), 0.75f);
    EXPECT_EQ(saved.m_Floats.at(Id("_Extra")), 2.0f);
}

TEST(VexraPropertySheet, SortedListsFollowTheNameTextNotTheIds)
{
    if (!FastPropertyNamesInitialized())
        InitializeFastPropertyNames();
    VexraPropertySheet saved;
    // Registered in the opposite order of their texts, so the ids run the other way.
    for (const char* name : {"_Zeta", "_MainTex", "_Cutoff", "_Color", "_Alpha"})
        saved.m_Floats[Id(name)] = 1.0f;
    saved.m_Floats[Id("_Time")] = 1.0f;   // a built-in name sorts by its text too
    std::vector<std::pair<int32_t, float>> sorted;
    saved.GetSortedFloats(sorted);
    // Ids are turned back into text for the comparison. _Color comes before _Cutoff because o
    // sorts before u in the third character.
    std::vector<std::string> names;
    for (const auto& entry : sorted)
        names.emplace_back(ShaderPropertyName::GetName(entry.first));
    EXPECT_EQ(names, (std::vector<std::string>{"_Alpha", "_Color", "_Cutoff", "_MainTex", "_Time", "_Zeta"}));
}

TEST(SharedMaterialData, TagOverridesAndTheCopyForWriting)
{
    ShaderTagMap map;
    // Keys go in as 7, 3, 5 and must be walked as 3, 5, 7: the map is a vector kept sorted by key
    // id, so each insert has to find its place.
    map[ShaderTagID{7}] = ShaderTagID{1};
    map[ShaderTagID{3}] = ShaderTagID{2};
    map[ShaderTagID{5}];   // inserted as 0, in key order
    std::vector<int32_t> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key.id);
    EXPECT_EQ(keys, (std::vector<int32_t>{3, 5, 7}));
    EXPECT_EQ(map.find(ShaderTagID{5})->second.id, 0);
    // A sorted search for 4 lands on the entry for 5; find must notice that the key differs and
    // return end().
    EXPECT_EQ(map.find(ShaderTagID{4}), map.end());
    map.erase(map.find(ShaderTagID{7}));
    EXPECT_EQ(map.size(), 2u);

    SharedMaterialData* data = SharedMaterialData::Create();
    // The two hash values are made up and marked dirty on purpose: a copy that recalculated
    // anything would lose 0x1234 or 0x5678 or clear the flag.
    data->m_HashesDirty = true;
    data->m_PropertiesValid = true;
    data->m_StateKey = 0x1234;
    data->m_ShadowCasterHash = 0x5678;
    data->m_OwnerInstanceID = -42;
    data->m_TagMap = map;
    data->m_DisabledPassTags.push_back(ShaderTagID{9});
    data->m_Properties.SetFloat(ShaderPropertyName::Find("_Cutoff"), 0.5f);
    SharedMaterialData* copy = SharedMaterialData::CreateCopy(*data);
    // Nothing is recomputed by copying.
    EXPECT_TRUE(copy->m_HashesDirty && copy->m_PropertiesValid);
    EXPECT_EQ(copy->m_StateKey, 0x1234u);
    EXPECT_EQ(copy->m_ShadowCasterHash, 0x5678u);
    EXPECT_EQ(copy->m_OwnerInstanceID, -42);
    EXPECT_EQ(copy->m_TagMap.size(), 2u);
    EXPECT_EQ(copy->m_DisabledPassTags.size(), 1u);
    // The copy starts with a reference count of its own, which is why each of the two objects gets
    // exactly one Release at the end.
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->m_Properties.GetFloat(copy->m_Properties.FindPropertyIndex(ShaderPropertyName::Find("_Cutoff"),
                                                                                kShaderPropertyFloat)),
              0.5f);
    // The copy's values are its own.
    copy->m_Properties.SetFloat(ShaderPropertyName::Find("_Cutoff"), 0.25f);
    EXPECT_EQ(data->m_Properties.GetFloat(0), 0.5f);
    copy->Release(MemLabel::Material);
    data->Release(MemLabel::Material);
}

TEST_F(MaterialStore, ReadingFillsTagsAndDisabledPassesAndKeepsTheFirstOfRepeatedNames)
{
    StreamBuilder stream;
    stream.Header("KW_ONE KW_TWO");
    // The count is of pairs, so 3 is followed by six strings. The repeated key still counts in the
    // stream although only two tags end up in the map.
    stream.Int(3);   // stringTagMap, "RenderType" twice: the first value stays
    for (const char* text : {"RenderType", "Opaque", "RenderType", "Transparent", "MyTag", "Mine"})
        stream.Text(text);
    stream.Int(2);   // disabledShaderPasses
    stream.Text("SHADOWCASTER");
    stream.Text("Always");
    stream.Int(0);   // m_TexEnvs
    stream.Int(2);   // m_Floats, "_Dup" twice: the first value stays
    stream.Text("_Dup");
    stream.Float(1.0f);
    stream.Text("_Dup");
    stream.Float(2.0f);
    stream.Int(0);   // m_Colors
    Material* material = nullptr;
    ASSERT_TRUE(Read(stream.bytes, material));
    EXPECT_EQ(material->GetOverrideTag(GetShaderTagID("RenderType")), GetShaderTagID("Opaque"));
    EXPECT_EQ(material->GetOverrideTag(GetShaderTagID("MyTag")), GetShaderTagID("Mine"));
    const SharedMaterialData* data = material->PeekSharedMaterialData();
    ASSERT_EQ(data->m_DisabledPassTags.size(), 2u);
    EXPECT_EQ(data->m_DisabledPassTags[0], GetShaderTagID("SHADOWCASTER"));
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(Id("_Dup")), 1.0f);
    EXPECT_TRUE(material->IsKeywordEnabled("KW_TWO"));
    // Written back: tags by name, one "_Dup".
    const Bytes written = Write(*material);
    const std::string text(written.begin(), written.end());
    // MyTag was last in the stream and must now come before RenderType, which shows that the
    // writer orders tags by name.
    EXPECT_LT(text.find("MyTag"), text.find("RenderType"));
    EXPECT_EQ(text.find("Transparent"), std::string::npos);
    Material* again = nullptr;
    ASSERT_TRUE(Read(written, again));
    // The first output may differ from the hand-made stream, since the repeats are gone, but from
    // then on reading and writing must give the same bytes.
    EXPECT_EQ(Write(*again), written);
}

TEST_F(MaterialStore, TheRemapperSeesTheShaderAndTheTexturesOnly)
{
    Material* material = NewMaterial();
    material->GetSavedProperties().m_TexEnvs[Id("_MainTex")].m_Texture = PPtr<Texture>::FromInstanceID(500);
    material->GetSavedProperties().m_TexEnvs[Id("_BumpMap")].m_Texture = PPtr<Texture>::FromInstanceID(600);
    material->GetSavedProperties().m_Floats[Id("_Cutoff")] = 0.5f;
    // Notes each id it is asked about and answers id + 1, so the test can see both which
    // references were visited and that the answer was stored: 500 becomes 501.
    struct Recorder : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        int32_t GenerateInstanceID(int32_t id, TransferMetaFlags) override
        {
            seen.push_back(id);
            return id + 1;
        }
    } recorder;
    RemapPPtrTransfer remapper(kNoTransferOptions, true);
    remapper.SetGenerateIDFunctor(&recorder);
    material->VirtualTransfer(remapper);
    std::vector<int32_t> seen = recorder.seen;
    std::sort(seen.begin(), seen.end());
    // The 0 is the shader, which was never set: a null reference is offered to the functor as well
    // and turns into 1.
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 500, 600}));
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.at(Id("_MainTex")).m_Texture.GetInstanceID(), 501);
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.at(Id("_BumpMap")).m_Texture.GetInstanceID(), 601);
    EXPECT_EQ(material->GetShaderPPtr().GetInstanceID(), 1);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(Id("_Cutoff")), 0.5f);
}

TEST_F(MaterialStore, BadStreamsFailCleanly)
{
    Material* source = NewMaterial();
    source->SetName("Source");
    source->GetSavedProperties().m_Floats[Id("_Cutoff")] = 0.5f;
    source->GetSavedProperties().m_Colors[Id("_Color")] = ColorRGBAf(1, 0, 0, 1);
    source->GetSavedProperties().m_TexEnvs[Id("_MainTex")] = VexraTexEnv();
    source->SetOverrideTag(GetShaderTagID("RenderType"), GetShaderTagID("Opaque"));
    const Bytes good = Write(*source);
    // Every truncation.
    for (size_t length = 0; length < good.size(); ++length)
    {
        Material* material = nullptr;
        // The loop stops one short of the full size, so each prefix tried lacks at least one byte
        // and the reader has to report it.
        EXPECT_FALSE(Read(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)), material)) << length;
    }
    // Random bytes and random changes of the good stream: whatever they read, nothing breaks.
    std::mt19937 random(31);
    // The fixed seed makes each run try the same 200 streams. Even rounds replace every byte; odd
    // rounds overwrite up to four bytes of the good stream, which can get further into the reader
    // before something is wrong.
    for (int round = 0; round < 200; ++round)
    {
        Bytes bytes = good;
        if (round % 2 == 0)
            for (uint8_t& byte : bytes)
                byte = static_cast<uint8_t>(random());
        else
            for (int i = 0; i < 4; ++i)
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        Material* material = nullptr;
        // The result is ignored, because a changed stream may still be valid. Writing afterwards
        // walks the state that the bad data left behind.
        Read(bytes, material);
        Write(*material);
    }
    // Counts past what remains are refused before anything is made for them.
    StreamBuilder huge;
    huge.Header("");
    huge.Int(0x7FFFFFFF);   // stringTagMap
    Material* material = nullptr;
    EXPECT_FALSE(Read(huge.bytes, material));
    EXPECT_TRUE(material->GetSavedProperties().m_Floats.empty());
}

TEST_F(MaterialStore, RepeatedKeysAndMoreKeywordsThanTheTableHolds)
{
    StreamBuilder stream;
    std::string keywords;
    for (int i = 0; i < 300; ++i)
        keywords += "  OVERFLOW_KEYWORD_" + std::to_string(i);
    stream.Header(keywords);
    stream.Int(0);
    stream.Int(0);
    stream.Int(0);
    // Each entry takes 16 bytes for the padded name and 4 for the value, so about 2 MB are read
    // down to a single saved float.
    stream.Int(100000);
    for (int i = 0; i < 100000; ++i)
    {
        stream.Text("_Repeated");
        stream.Float(static_cast<float>(i));
    }
    stream.Int(0);
    Material* material = nullptr;
    // Measured before reading, since keywords registered by earlier tests take up slots. With 20
    // in use, a table of 256 leaves room for 236 of the 300 names, and 64 errors are expected.
    const int32_t room = ShaderKeywords::kMaxKeywords - ShaderKeywords::GetCount();
    {
        LogCapture log;
        ASSERT_TRUE(Read(stream.bytes, material));
        size_t overflowErrors = 0;
        for (const CapturedMessage& message : log.Messages())
            overflowErrors += message.message.find("Maximum number (256) of shader keywords exceeded") != std::string::npos;
        // One error for each keyword that found no room.
        EXPECT_EQ(overflowErrors, static_cast<size_t>(300 - room));
    }
    EXPECT_EQ(material->GetSavedProperties().m_Floats.size(), 1u);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(Id("_Repeated")), 0.0f);
    // The material keeps working: the keywords it could register are set, the rest share 255.
    EXPECT_TRUE(material->IsKeywordEnabled("OVERFLOW_KEYWORD_0"));
    EXPECT_EQ(material->GetShaderKeywords().size(), static_cast<size_t>(room));
    material->SetFloat(Id("_Repeated"), 3.0f);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(Id("_Repeated")), 3.0f);
    Write(*material);
    // The full table would change every later test's keywords.
    for (Object* object : m_Objects)
        Object::Delete(object);
    // Without this, TearDown would delete the same objects again. The keyword table goes after the
    // materials so that none of them outlives it.
    m_Objects.clear();
    ShaderKeywords::Cleanup();
}

TEST_F(MaterialStore, MaterialsFromTextSources)
{
    const std::vector<std::pair<int, std::string>> lines = {
        {1, "name Red Metal"},
        {2, "shader 1 72"},
        {3, "float _Cutoff 0.25"},
        {4, "color _Color 1 0 0 1"},
        {5, "texture _MainTex 0 0 scale 2 3 offset 0.5 0"},
        {6, "keywords FOG_EXP _EMISSION"},
        {7, "queue 3000"},
        {8, "tag RenderType Opaque"},
        {9, "disable SHADOWCASTER"},
        {10, "instancing 1"},
    };
    // The writer ties an instance ID to a pair of file index and path id, so the shader reference
    // can be translated back below: "shader 1 72" must return file 1, path 72.
    SerializedFileWriter writer(SerializedFileWriterOptions{});
    Material* material = NewMaterial();
    core::string error;
    ASSERT_TRUE(ReadMaterialSource(lines, *material, writer, error)) << error.c_str();
    EXPECT_STREQ(material->GetName(), "Red Metal");
    int32_t fileIndex = 0;
    int64_t pathID = 0;
    ASSERT_TRUE(writer.LookupInstanceID(material->GetShaderPPtr().GetInstanceID(), fileIndex, pathID));
    EXPECT_EQ(fileIndex, 1);
    EXPECT_EQ(pathID, 72);
    const VexraPropertySheet& saved = material->GetSavedProperties();
    EXPECT_EQ(saved.m_Floats.at(Id("_Cutoff")), 0.25f);
    EXPECT_EQ(saved.m_Colors.at(Id("_Color")), ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(saved.m_TexEnvs.at(Id("_MainTex")).m_Scale, Vector2f(2, 3));
    EXPECT_EQ(saved.m_TexEnvs.at(Id("_MainTex")).m_Offset, Vector2f(0.5f, 0));
    EXPECT_TRUE(saved.m_TexEnvs.at(Id("_MainTex")).m_Texture.IsNull());
    EXPECT_EQ(material->GetShaderKeywordsString(), "FOG_EXP _EMISSION");
    EXPECT_EQ(material->GetCustomRenderQueue(), 3000);
    EXPECT_EQ(material->GetOverrideTag(GetShaderTagID("RenderType")), GetShaderTagID("Opaque"));
    ASSERT_EQ(material->PeekSharedMaterialData()->m_DisabledPassTags.size(), 1u);
    EXPECT_TRUE(material->GetEnableInstancingVariants());

    const std::vector<std::pair<std::string, std::string>> bad = {
        {"float _Cutoff", "line 1: malformed float statement (float <name> <value>)"},
        {"color _Color 1 0 0", "line 1: malformed color statement (color <name> <r> <g> <b> <a>)"},
        {"shader 1", "line 1: malformed shader statement (shader <file index> <path id>)"},
        {"texture _MainTex 0 0 scale 2",
         "line 1: malformed texture statement (texture <name> <file index> <path id> [scale x y] [offset x y])"},
        // A texture named by its file needs a resolver.
        {"texture _MainTex wall.texture",
         "line 1: malformed texture statement (texture <name> <file index> <path id> [scale x y] [offset x y])"},
        {"texture _MainTex", "line 1: malformed texture statement (texture <name> <file index> <path id> [scale x y] [offset x y])"},
        {"queue many", "line 1: malformed number statement"},
        {"glow 1", "line 1: unknown statement"},
    };
    for (const auto& [line, message] : bad)
    {
        Material* other = NewMaterial();
        core::string why;
        EXPECT_FALSE(ReadMaterialSource({{1, line}}, *other, writer, why)) << line;
        EXPECT_EQ(std::string(why.c_str()), message);
    }
    Material* twice = NewMaterial();
    // Unlike a stored stream, where the first of two equal names wins silently, a text source is
    // refused, and the error names the line of the second one.
    EXPECT_FALSE(ReadMaterialSource({{1, "float _A 1"}, {2, "float _A 2"}}, *twice, writer, error));
    EXPECT_EQ(std::string(error.c_str()), "line 2: property given twice");
}
