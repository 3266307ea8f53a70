// Materials over a real shader on Mesa: the fixture shader multiplies _Color by _MainTex; the
// material builds its runtime sheet from the shader's defaults and its saved values, copies its
// shared record on write while a render job holds it, stores its values sorted by name and reads
// them back (current and earlier sheet layouts), and draws a full-screen triangle through the
// device in gamma and in linear colour space.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <sstream>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Lumaform/Tests/FullScreenTriangle.h"
#include "Runtime/Lumaform/ShaderScripting.h"
#include "Runtime/Lumaform/ShaderProgram.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/ShaderVariantCollection.h"
#include "Runtime/Materials/Tests/MaterialTestSupport.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Width and height of the back buffer in pixels; Draw samples the pixel at (8, 8).
constexpr int32_t kSize = 16;

// A file that cannot be opened gives empty text, which fails the test but still returns, so the
// caller goes on with no bytes.
Bytes ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    EXPECT_FALSE(text.empty()) << path;
    return Bytes(text.begin(), text.end());
}

// Read through ColorSpaceQuery at each query, so a test switches colour space just by assigning
// it. Being static it outlives a test, which is why SetUp sets it back to gamma.
int32_t s_ColorSpace = kGammaColorSpace;
int32_t ColorSpaceQuery() { return s_ColorSpace; }

int32_t PropertyID(const char* name) { return ShaderPropertyName::Find(name); }

class MaterialDraw;
// The running fixture, for LoadBuiltin: that is a plain function pointer and gets no object passed
// to it.
MaterialDraw* s_Fixture = nullptr;

class MaterialDraw : public GlesDevice
{
protected:
    void SetUp() override
    {
        GlesDevice::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to leave by
        // itself.
        if (IsSkipped())
            return;
        // The name and tag tables are not torn down after a test, so only the first test in the
        // process sets them up.
        if (!FastPropertyNamesInitialized())
            InitializeFastPropertyNames();
        if (kShaderTagLightMode.id == 0)
            InitializeShaderTags();
        s_ColorSpace = kGammaColorSpace;
        SetActiveColorSpaceQuery(&ColorSpaceQuery);
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), ClassesWithMaterial());
        RegisterClass(*GetTypeRegistry(), Shader::MakeRegistration(48));
        RegisterClass(*GetTypeRegistry(), Texture::MakeRegistration(27, true));
        RegisterClass(*GetTypeRegistry(), Texture2D::MakeRegistration(28));
        // Runs after the registrations above, since it works on the registry as filled so far. A
        // test that registers another class later calls it again.
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        Material::InitializeClass();

        InstallGfxDeviceGLESFactory();
        ASSERT_NE(&MakeDevice(), nullptr);
        UseRenderbufferBackBuffer(kSize, kSize);
        SetGfxDevice(m_Device);
        AimAtBackBuffer(*m_Device, kSize);
        m_Global = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
        GetDefaultPassContext().m_GlobalProperties = m_Global;
        GetDefaultPassContext().m_EnabledKeywords.Reset();
        // Must be set before Load below asks for the error shader, because LoadBuiltin answers
        // null while there is no fixture.
        s_Fixture = this;
        SetBuiltinShaderLoader(&LoadBuiltin);

        m_Triangle.Create(*m_Device);
        m_Shader = Load("ColorTexture");
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // Materials and textures go before the shaders, so no shader is deleted under a
            // material still using it. Each object may be listed only once, or it would be deleted
            // twice.
            for (Object* object : m_Objects)
                Object::Delete(object);
            for (Shader* shader : m_Shaders)
                Object::Delete(shader);
            // Kept out of m_Shaders and deleted after them, because a shader's deletion moves its
            // remaining materials to the error shader.
            if (m_ErrorShader != nullptr)
                Object::Delete(m_ErrorShader);
            Shader::DestroyDefaultRuntimeShader();
            SetBuiltinShaderLoader(nullptr);
            Material::CleanupClass();
            m_Triangle.Destroy(*m_Device);
            // The default context outlives the test, so it lets go of the sheet before the sheet
            // is deleted.
            GetDefaultPassContext().m_GlobalProperties = nullptr;
            VEXRA_DELETE(m_Global, MemLabel::Shader);
            SetGfxDevice(nullptr);
            ReleaseBackBuffer();
            Object::CleanupObjectModel();
            TypeRegistryCleanup();
            SetActiveColorSpaceQuery(nullptr);
        }
        s_Fixture = nullptr;
        GlesDevice::TearDown();
    }

    static Shader* LoadBuiltin(const char* name)
    {
        // Serves a single built-in shader by name; a request for another one gets null.
        if (std::string(name) != "Internal-ErrorShader.shader" || s_Fixture == nullptr)
            return nullptr;
        // Read from disk on the first request and kept, so later requests in the same test get the
        // same object.
        if (s_Fixture->m_ErrorShader == nullptr)
            s_Fixture->m_ErrorShader = s_Fixture->Read(std::string(VEXRA_BUILT_SHADERS_DIR) + "/Internal-ErrorShader.bin");
        return s_Fixture->m_ErrorShader;
    }
    // Produces the shader and fills it from the file, but stops short of AwakeFromLoad, which Load
    // calls itself. The caller takes care of deleting the result.
    Shader* Read(const std::string& path)
    {
        const Bytes bytes = ReadFile(path);
        Shader* shader = Object::Produce<Shader>(MemLabel::Shader);
        EXPECT_TRUE(ReadObject(*shader, bytes));
        shader->PostReadHook();
        return shader;
    }
    Shader* Load(const char* name)
    {
        // Called for its effect alone: the error shader is loaded before the test starts. The
        // missing-material test relies on this when it expects its first use to add exactly one
        // object.
        Shader::GetErrorShader();
        Shader* shader = Read(std::string(VEXRA_LUMAFORM_SHADERS) + "/" + name + ".bin");
        shader->AwakeFromLoad(kDidLoadFromDisk);
        m_Shaders.push_back(shader);
        return shader;
    }
    // A material on the fixture's shader, deleted by TearDown through m_Objects.
    Material* NewMaterial()
    {
        Material* material = Material::CreateMaterial(m_Shader, 0);
        m_Objects.push_back(material);
        return material;
    }
    // A material without a shader, for tests that fill it by reading or by copying properties.
    Material* EmptyMaterial()
    {
        Material* material = Object::Produce<Material>(MemLabel::Material);
        m_Objects.push_back(material);
        return material;
    }
    // The four texels are equal and opaque, so what the shader samples depends neither on the
    // coordinates nor on filtering.
    Texture2D* SolidTexture(uint8_t r, uint8_t g, uint8_t b)
    {
        Texture2D* texture = Object::Produce<Texture2D>(MemLabel::Texture);
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
        const ColorRGBA32 texels[4] = {{r, g, b, 255}, {r, g, b, 255}, {r, g, b, 255}, {r, g, b, 255}};
        EXPECT_TRUE(texture->SetPixels32(0, texels, 4));
        texture->Apply(false, false);
        return texture;
    }
    // The material's pass 0 over black; the centre's colour.
    std::array<int, 3> Draw(Material& material)
    {
        m_Device->SetDepthState(m_Device->CreateDepthState(GfxDepthState{1, 8}));
        m_Device->Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // -1 means the pass was not applied; the triangle would then be drawn with whatever state
        // was set before.
        EXPECT_NE(material.SetPass(0, GetDefaultPassContext()), -1);
        m_Triangle.Draw(*m_Device);
        const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
        // Four bytes per pixel, row after row: for the centre (8 * 16 + 8) * 4 = byte 544. Alpha,
        // the fourth byte, is left out of the result.
        const uint8_t* p = &pixels[(static_cast<size_t>(kSize / 2) * kSize + kSize / 2) * 4];
        return {p[0], p[1], p[2]};
    }

    std::vector<Shader*> m_Shaders;
    std::vector<Object*> m_Objects;
    Shader* m_Shader = nullptr;
    Shader* m_ErrorShader = nullptr;
    ShaderPropertySheet* m_Global = nullptr;
    FullScreenTriangle m_Triangle;
};

void ExpectNear(const std::array<int, 3>& actual, const std::array<int, 3>& expected)
{
    // A difference of 2 out of 255 is allowed for rounding: 0.5 * 255 is 127.5 and may be stored
    // as 127 or 128.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 2) << "channel " << i;
}
}  // namespace

TEST_F(MaterialDraw, ColourTimesTextureReadsBackInGammaAndLinearSpace)
{
    ASSERT_TRUE(m_Shader->GetIsSupported());
    Material* material = NewMaterial();
    material->SetTexture(PropertyID("_MainTex"), SolidTexture(255, 255, 255));
    material->SetColor(PropertyID("_Color"), ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f));
    // The white texture leaves the colour as it is: 0.5 * 255 gives 128, 1.0 gives 255 and 0.25
    // gives 64, each rounded.
    ExpectNear(Draw(*material), {128, 255, 64});
    // The value read back is the one given, whatever the colour space.
    EXPECT_EQ(material->GetColor(PropertyID("_Color")), ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f));

    // Linear: the gamma-flagged colour reaches the program converted, so 0.5 draws as about 0.214.
    s_ColorSpace = kLinearColorSpace;
    // A fresh material, so that its sheet is built and its colour set while the linear space is
    // already active.
    Material* linear = NewMaterial();
    linear->SetTexture(PropertyID("_MainTex"), SolidTexture(255, 255, 255));
    linear->SetColor(PropertyID("_Color"), ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f));
    // Adding 0.5 before the cast rounds to the nearest integer: 0.214 * 255 + 0.5 is about 55.1,
    // so 0.5 is expected as 55. A full channel is 1 in both spaces, hence the plain 255 for green.
    const auto expected = [](float gamma) { return static_cast<int>(GammaToLinearSpace(gamma) * 255.0f + 0.5f); };
    ExpectNear(Draw(*linear), {expected(0.5f), 255, expected(0.25f)});
    const ColorRGBAf back = linear->GetColor(PropertyID("_Color"));
    // Compared with a tolerance, unlike the gamma case above, as a trip through linear space and
    // back can lose the last bits.
    EXPECT_NEAR(back.r, 0.5f, 1e-4f);
    EXPECT_NEAR(back.b, 0.25f, 1e-4f);
    // Its saved value stays in gamma space.
    EXPECT_NEAR(linear->GetSavedProperties().m_Colors.at(PropertyID("_Color")).r, 0.5f, 1e-4f);
}

TEST_F(MaterialDraw, TheTextureAndColourOfTheSavedValuesDraw)
{
    Material* material = NewMaterial();
    Texture2D* texture = SolidTexture(255, 128, 0);
    // _Color is not set and stays at the shader's default white, so the pixel shows the texture's
    // colour alone.
    material->SetTexture(PropertyID("_MainTex"), texture);
    EXPECT_EQ(material->GetTexture(PropertyID("_MainTex")), texture);
    ExpectNear(Draw(*material), {255, 128, 0});
    // A second material made from the first draws the same.
    Material* copy = Material::CreateWithMaterial(material, 0);
    // CreateWithMaterial is called directly, not through NewMaterial, so the copy has to be listed
    // by hand for TearDown to delete it.
    m_Objects.push_back(copy);
    ExpectNear(Draw(*copy), {255, 128, 0});
}

TEST_F(MaterialDraw, BuildingFromTheShaderDefaultsAndSavedValues)
{
    Material* material = NewMaterial();
    const VexraPropertySheet& saved = material->GetSavedProperties();
    // Every declared property has a saved entry; derived vectors have none.
    EXPECT_EQ(saved.m_Colors.size(), 1u);
    EXPECT_EQ(saved.m_Colors.at(PropertyID("_Color")), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(saved.m_Floats.at(PropertyID("_Cutoff")), 0.5f);
    ASSERT_EQ(saved.m_TexEnvs.count(PropertyID("_MainTex")), 1u);
    EXPECT_EQ(saved.m_TexEnvs.at(PropertyID("_MainTex")), VexraTexEnv());
    // Offering the built sheet's properties to the saved ones adds none, so the saved values
    // already cover what the shader declares.
    EXPECT_FALSE(material->GetSavedProperties().AddNewProperties(material->PeekSharedMaterialData()->m_Properties));

    // A declared property keeps its value across a rebuild; an undeclared one is gone.
    material->SetFloat(PropertyID("_Cutoff"), 0.25f);
    // The shader does not declare this name, yet the value can be set and read until the next
    // rebuild.
    material->SetFloat(PropertyID("_Undeclared"), 3.0f);
    EXPECT_EQ(material->GetFloat(PropertyID("_Undeclared")), 3.0f);
    EXPECT_TRUE(material->HasProperty(PropertyID("_Undeclared")));
    material->SetRenderQueue(2500);
    material->SetOverrideTag(GetShaderTagID("RenderType"), GetShaderTagID("Opaque"));
    // Passing the shader it already has still rebuilds the sheet, which is what the following
    // checks rely on.
    material->SetShader(m_Shader);
    EXPECT_EQ(material->GetFloat(PropertyID("_Cutoff")), 0.25f);
    // With the property gone the read falls back to the neutral 0, so only HasProperty tells a
    // missing float from one set to 0.
    EXPECT_EQ(material->GetFloat(PropertyID("_Undeclared")), 0.0f);
    EXPECT_FALSE(material->HasProperty(PropertyID("_Undeclared")));
    // A shader change (even to the same shader) drops the queue override and the "RenderType" tag.
    EXPECT_EQ(material->GetCustomRenderQueue(), -1);
    EXPECT_EQ(material->GetOverrideTag(GetShaderTagID("RenderType")).id, 0);
    EXPECT_EQ(material->GetRenderQueue(), 2000);
    // A negative queue counts as no override, so -5 is not read back: the answer is 2000, the same
    // as with -1.
    material->SetRenderQueue(-5);
    EXPECT_EQ(material->GetRenderQueue(), 2000);

    // Neutral reads.
    EXPECT_EQ(material->GetTextureScaleAndOffset(PropertyID("_Nothing")), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(material->GetColor(PropertyID("_Nothing")), ColorRGBAf(0, 0, 0, 0));
    EXPECT_EQ(material->GetTexture(PropertyID("_Nothing")), nullptr);
    material->SetTextureScaleAndOffset(PropertyID("_MainTex"), Vector2f(2, 3), Vector2f(0.5f, 0.25f));
    // Packed as scale x, scale y, offset x, offset y.
    EXPECT_EQ(material->GetTextureScaleAndOffset(PropertyID("_MainTex")), Vector4f(2, 3, 0.5f, 0.25f));
    // Index 3 is the last of those four components, offset y: the offset goes from (0.5, 0.25) to
    // (0.5, 0.75) and the rest stays.
    material->SetTextureScaleAndOffsetIndexed(PropertyID("_MainTex"), 3, 0.75f);
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.at(PropertyID("_MainTex")).m_Offset, Vector2f(0.5f, 0.75f));
}

TEST_F(MaterialDraw, AHeldRecordIsUnchangedByWritesOnTheMaterial)
{
    Material* material = NewMaterial();
    // A starting value different from the 0.9 written below, so that the first write really
    // changes the record.
    material->SetFloat(PropertyID("_Cutoff"), 0.1f);
    Texture2D* texture = SolidTexture(10, 20, 30);
    using Write = std::function<void(Material&)>;
    // One entry for each kind of change that has to copy the record first. The last one adds a
    // property, so the sheet's layout changes too and not just a value in it.
    const std::vector<std::pair<const char*, Write>> writes = {
        {"SetFloat", [](Material& m) { m.SetFloat(PropertyID("_Cutoff"), 0.9f); }},
        {"SetColor", [](Material& m) { m.SetColor(PropertyID("_Color"), ColorRGBAf(0, 0, 1, 1)); }},
        {"SetTexture", [texture](Material& m) { m.SetTexture(PropertyID("_MainTex"), texture); }},
        {"EnableKeyword", [](Material& m) { m.EnableKeyword("HELD_KEYWORD"); }},
        {"SetFloat of a new property", [](Material& m) { m.SetFloat(PropertyID("_NewAfterCopy"), 2.5f); }},
    };
    for (const auto& [name, write] : writes)
    {
        SCOPED_TRACE(name);
        SharedMaterialData* held = material->GetSharedMaterialData();
        // One reference is the material's and one is held, standing for a render job.
        ASSERT_EQ(held->GetRefCount(), 2);
        // The comma runs ComputeHash first and then yields GetHash, so the stored number belongs
        // to the values as they are before the write.
        const uint32_t heldHash = (held->m_Properties.ComputeHash(), held->m_Properties.GetHash());
        // A copy, not a reference, or the later comparison would set the record's keywords against
        // themselves.
        const ShaderKeywordSet heldKeywords = held->m_Keywords;
        write(*material);
        // The material moved to its own copy; the job's record kept every value and keyword.
        EXPECT_NE(material->PeekSharedMaterialData(), held);
        // On moving to its copy the material gave up its reference, and only the one taken above
        // is left.
        EXPECT_EQ(held->GetRefCount(), 1);
        // Computed again from the values, so that a write which had reached the held record would
        // show as a different hash.
        held->m_Properties.ComputeHash();
        EXPECT_EQ(held->m_Properties.GetHash(), heldHash);
        EXPECT_TRUE(held->m_Keywords == heldKeywords);
        // The last reference, so the old record goes here. The material is then the only holder of
        // its new one, and the next round starts from a count of 2 again.
        held->Release(MemLabel::Material);
    }
    EXPECT_EQ(material->GetFloat(PropertyID("_Cutoff")), 0.9f);
    EXPECT_EQ(material->GetFloat(PropertyID("_NewAfterCopy")), 2.5f);
    EXPECT_TRUE(material->IsKeywordEnabled("HELD_KEYWORD"));
    // A record held by nobody else is changed in place.
    const SharedMaterialData* own = material->PeekSharedMaterialData();
    material->SetFloat(PropertyID("_Cutoff"), 0.3f);
    EXPECT_EQ(material->PeekSharedMaterialData(), own);
}

TEST_F(MaterialDraw, KeywordsParseSortAndChangeOnlyOnChange)
{
    Material* material = NewMaterial();
    // Runs of spaces at the start, the end and between names produce no empty keywords, and the
    // names come back sorted.
    material->SetShaderKeywordsString(core::string("  KW_B   KW_A "));
    EXPECT_EQ(material->GetShaderKeywords(), (std::vector<core::string>{"KW_A", "KW_B"}));
    EXPECT_EQ(material->GetShaderKeywordsString(), "KW_A KW_B");

    Material* other = NewMaterial();
    other->EnableKeyword("KW_D");
    other->EnableKeyword("KW_C");
    EXPECT_EQ(other->GetShaderKeywordsString(), "KW_C KW_D");
    // Enabling an enabled keyword neither rebuilds the text nor marks the hashes.
    SharedMaterialData* data = other->GetSharedMaterialData();
    // Given back at once, as only the side effect is wanted: GetSharedMaterialData leaves the
    // hashes current. Keeping the reference would also make the next change move to a copy.
    data->Release(MemLabel::Material);
    ASSERT_FALSE(other->PeekSharedMaterialData()->m_HashesDirty);
    other->EnableKeyword("KW_C");
    EXPECT_FALSE(other->PeekSharedMaterialData()->m_HashesDirty);
    other->DisableKeyword("KW_D");
    EXPECT_EQ(other->GetShaderKeywordsString(), "KW_C");
    EXPECT_TRUE(other->PeekSharedMaterialData()->m_HashesDirty);
    // A ready record is handed out only once the hashes are current.
    EXPECT_EQ(other->GetSharedMaterialDataIfReady(), nullptr);
    // The full getter brings the hashes up to date, after which the ready getter answers a record.
    other->GetSharedMaterialData()->Release(MemLabel::Material);
    SharedMaterialData* ready = other->GetSharedMaterialDataIfReady();
    ASSERT_NE(ready, nullptr);
    ready->Release(MemLabel::Material);
}

TEST_F(MaterialDraw, PassApplicationRestoresTheContextKeywords)
{
    Material* material = NewMaterial();
    material->SetTexture(PropertyID("_MainTex"), SolidTexture(255, 255, 255));
    material->EnableKeyword("MATERIAL_ONLY");
    PassApplyContext& context = GetDefaultPassContext();
    // With a keyword already in the context the test covers both sides: GLOBAL_ON has to survive
    // the draw, and MATERIAL_ONLY, merged in for the draw, has to be gone after it.
    context.m_EnabledKeywords.Enable(ShaderKeywords::GetIndex("GLOBAL_ON"));
    const ShaderKeywordSet before = context.m_EnabledKeywords;
    Draw(*material);
    EXPECT_TRUE(context.m_EnabledKeywords == before);
    // The default context is shared with the other tests, so GLOBAL_ON is taken out again.
    context.m_EnabledKeywords.Reset();
}

TEST_F(MaterialDraw, InstancesCopiesAndTheDestroyedShader)
{
    Material* material = NewMaterial();
    material->SetName("Base");
    material->SetColor(PropertyID("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    material->EnableKeyword("KW_X");
    material->SetRenderQueue(3000);
    Material* instance = Material::GetInstantiatedMaterial(material, 1234, kInstantiateMaterialQuiet);
    m_Objects.push_back(instance);
    EXPECT_STREQ(instance->GetName(), "Base (Instance)");
    // Asked again for the same owner, 1234, an instance is answered as it is and not instantiated
    // a second time. It is therefore not listed in m_Objects again.
    EXPECT_EQ(Material::GetInstantiatedMaterial(instance, 1234, kInstantiateMaterialQuiet), instance);
    EXPECT_EQ(instance->GetColor(PropertyID("_Color")), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    // The record carries the instance's own ID, not the 1234 passed in and not the ID of the
    // material it was made from.
    EXPECT_EQ(instance->PeekSharedMaterialData()->m_OwnerInstanceID, instance->GetInstanceID());
    EXPECT_EQ(instance->GetRenderQueue(), 3000);
    EXPECT_TRUE(instance->IsKeywordEnabled("KW_X"));
    {
        LogCapture log;
        const bool playing = IsWorldPlaying();
        // The message belongs to edit mode, so playing is switched off around the call and then
        // put back as it was.
        SetIsWorldPlaying(false);
        // Flags of 0 in place of kInstantiateMaterialQuiet let the message through. The owner also
        // differs from the first instance's.
        Material* loud = Material::GetInstantiatedMaterial(material, 99, 0);
        m_Objects.push_back(loud);
        SetIsWorldPlaying(playing);
        EXPECT_TRUE(log.Contains("Instantiating material due to calling renderer.material during edit mode. This will "
                                 "leak materials into the scene. You most likely want to use renderer.sharedMaterial "
                                 "instead."));
    }

    // Properties copied keep the receiver's shader.
    Material* receiver = EmptyMaterial();
    // The receiver has no shader, so the values, the queue and the keywords have to arrive without
    // one that declares them.
    receiver->CopyPropertiesFromMaterial(*material);
    EXPECT_TRUE(receiver->GetShaderPPtr().IsNull());
    EXPECT_EQ(receiver->GetColor(PropertyID("_Color")), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(receiver->GetRenderQueue(), 3000);
    EXPECT_TRUE(receiver->IsKeywordEnabled("KW_X"));

}

TEST_F(MaterialDraw, ADestroyedShaderLeavesItsMaterialsOnTheErrorShader)
{
    Material* material = NewMaterial();
    material->SetTexture(PropertyID("_MainTex"), SolidTexture(255, 255, 255));
    ExpectNear(Draw(*material), {255, 255, 255});
    ASSERT_EQ(material->PeekSharedMaterialData()->m_SourceShader, m_Shader);
    // Remembers a pass of the shader about to be deleted; after the deletion its result has to
    // read -1 and not refer to the dead shader.
    ShaderScripting::RememberScriptedPass(m_Shader, 0);
    // Taken off the list before the deletion, or TearDown would delete the shader a second time.
    m_Shaders.erase(std::find(m_Shaders.begin(), m_Shaders.end(), m_Shader));
    Object::Delete(m_Shader);
    EXPECT_EQ(ShaderScripting::GetLastScriptedPassResult(), -1);
    // Nothing was called on the material in between: deleting the shader is what switched the
    // record to the error shader.
    EXPECT_EQ(material->PeekSharedMaterialData()->m_SourceShader, Shader::GetErrorShader());
    EXPECT_EQ(material->GetShader(), Shader::GetErrorShader());
    // Magenta is what the error shader draws, whatever texture the material holds.
    ExpectNear(Draw(*material), {255, 0, 255});
}

TEST_F(MaterialDraw, TheMissingMaterialIsMadeOnItsFirstUseNotAtTheGraphicsStart)
{
    // The graphics start makes no material (the missing one would bring the error shader's
    // program with it).
    const size_t objects = Object::GetLoadedObjectCount();
    GetGlobalCallbackArrays().engineGraphicsInitialized.Invoke();
    // An unchanged count shows that the graphics start produced no object, neither a material nor
    // a shader.
    EXPECT_EQ(Object::GetLoadedObjectCount(), objects);
    Material* missing = Material::GetMissingMaterial();
    ASSERT_NE(missing, nullptr);
    // Listed so that TearDown deletes it along with the other materials.
    m_Objects.push_back(missing);
    // One object more, the material itself; the error shader it uses was already loaded by SetUp.
    EXPECT_EQ(Object::GetLoadedObjectCount(), objects + 1);
    EXPECT_EQ(missing->GetShader(), Shader::GetErrorShader());
    EXPECT_EQ(Material::GetMissingMaterial(), missing);
    ExpectNear(Draw(*missing), {255, 0, 255});
}

TEST_F(MaterialDraw, TheStoredFormIsSortedByNameAndReadsBackByteIdentical)
{
    Material* material = NewMaterial();
    material->SetName("Stored");
    material->SetColor(PropertyID("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    material->SetFloat(PropertyID("_Cutoff"), 0.75f);
    material->SetTexture(PropertyID("_MainTex"), SolidTexture(1, 2, 3));
    material->SetTextureScaleAndOffset(PropertyID("_MainTex"), Vector2f(2, 2), Vector2f(0.5f, 0));
    // Names whose ids run against their text order.
    material->GetSavedProperties().m_Floats[PropertyID("_ZzzLater")] = 1.0f;
    material->GetSavedProperties().m_Floats[PropertyID("_AaaEarlier")] = 2.0f;
    material->EnableKeyword("KW_STORED");
    material->SetOverrideTag(GetShaderTagID("RenderType"), GetShaderTagID("Opaque"));
    material->SetOverrideTag(GetShaderTagID("MyTag"), GetShaderTagID("Mine"));
    const Bytes bytes = WriteObject(*material);

    std::vector<std::pair<int32_t, float>> floats;
    material->GetSavedProperties().GetSortedFloats(floats);
    // The two names added above and the declared _Cutoff, which NewMaterial had already saved.
    ASSERT_EQ(floats.size(), 3u);
    EXPECT_STREQ(ShaderPropertyName::GetName(floats[0].first), "_AaaEarlier");
    EXPECT_STREQ(ShaderPropertyName::GetName(floats[1].first), "_Cutoff");
    EXPECT_STREQ(ShaderPropertyName::GetName(floats[2].first), "_ZzzLater");
    // Names are stored as plain text, so their positions in the bytes show the order in which they
    // were written.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_LT(text.find("_AaaEarlier"), text.find("_Cutoff"));
    EXPECT_LT(text.find("_Cutoff"), text.find("_ZzzLater"));
    // The tags were set in the opposite order, RenderType before MyTag; the stored form sorts them
    // by name as well.
    EXPECT_LT(text.find("MyTag"), text.find("RenderType"));

    Material* read = EmptyMaterial();
    ASSERT_TRUE(ReadObject(*read, bytes));
    // Reading only fills the saved values; the getters below are used once the material has been
    // awakened.
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(read->GetColor(PropertyID("_Color")), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(read->GetFloat(PropertyID("_Cutoff")), 0.75f);
    EXPECT_EQ(read->GetTextureScaleAndOffset(PropertyID("_MainTex")), Vector4f(2, 2, 0.5f, 0));
    EXPECT_TRUE(read->IsKeywordEnabled("KW_STORED"));
    EXPECT_EQ(read->GetOverrideTag(GetShaderTagID("RenderType")), GetShaderTagID("Opaque"));
    // Writing the read material again has to give the same bytes, which also covers fields without
    // a check of their own above.
    EXPECT_EQ(WriteObject(*read), bytes);
}

TEST_F(MaterialDraw, EarlierSheetLayoutsLoadTheSameValues)
{
    Material* material = NewMaterial();
    material->SetColor(PropertyID("_Color"), ColorRGBAf(0.5f, 0.25f, 1, 1));
    material->SetFloat(PropertyID("_Cutoff"), 0.125f);
    material->SetTextureScaleAndOffset(PropertyID("_MainTex"), Vector2f(3, 4), Vector2f(0.5f, 0.5f));
    for (const bool version2 : {false, true})
    {
        SCOPED_TRACE(version2 ? "version 2" : "version 3");
        // A process-wide switch that has to be on for both the type tree and the bytes, since the
        // tree describes how those bytes are laid out. It is set back before the read, so the
        // reading material is in its normal state.
        SetMaterialWritesVersion2PropertySheets(version2);
        TypeTree tree;
        GenerateTypeTree(*material, tree, kNoTransferOptions);
        const Bytes bytes = WriteObject(*material);
        SetMaterialWritesVersion2PropertySheets(false);
        TypeTreeIterator sheet = tree.Root().FindChild("m_SavedProperties");
        ASSERT_TRUE(sheet);
        // Confirms that the switch took effect; without this both rounds could test the same
        // layout unnoticed.
        EXPECT_EQ(sheet.GetNode().m_Version, version2 ? 2 : 3);

        Material* read = EmptyMaterial();
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        CheckedBinaryReader reader;
        // The reader follows the tree stored with the data rather than the current layout, which
        // is how the version 2 form can be read.
        CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), kNoTransferOptions, MemLabel::Material);
        cache.InitRead(cacher, 0, bytes.size());
        ReadObjectChecked(*read, reader);
        reader.EndReading();
        EXPECT_FALSE(reader.HasFailed());
        // Only the saved values are compared, so the material is not awakened and needs no shader.
        EXPECT_EQ(read->GetSavedProperties().m_Colors, material->GetSavedProperties().m_Colors);
        EXPECT_EQ(read->GetSavedProperties().m_Floats, material->GetSavedProperties().m_Floats);
        EXPECT_EQ(read->GetSavedProperties().m_TexEnvs, material->GetSavedProperties().m_TexEnvs);
    }
}

namespace
{
struct WarmUpCall
{
    int32_t subShader;
    const Lumaform::Pass* pass;
};
// Filled by RecordWarmUp, a plain function that gets no pointer to the test. It is static, so the
// test clears it before use.
std::vector<WarmUpCall> s_WarmUpCalls;
// Stands in for the drawing step of a warm-up: it notes which pass was asked for and draws
// nothing.
void RecordWarmUp(Shader&, int32_t subShader, Lumaform::Pass& pass, const ShaderVariantCollection::Variant&, DynamicVBO*,
                  const DynamicVBOChunkHandle&, PassApplyContext&)
{
    s_WarmUpCalls.push_back(WarmUpCall{subShader, &pass});
}
}  // namespace

TEST_F(MaterialDraw, PreloadedVariantsAreMadeOnceAtStartUpBeforeTheFirstDraw)
{
    // SetUp does not register this class, so the test adds it and has the types initialised again
    // before producing one.
    RegisterClass(*GetTypeRegistry(), ShaderVariantCollection::MakeRegistration(200));
    InitializeTypes(*GetTypeRegistry());
    Lumaform::Pass& pass = *m_Shader->GetRuntimeShader()->GetActiveSubShader().GetPass(0);
    Lumaform::Program* vertex = pass.m_State.GetProgram(Lumaform::kStageVertex);
    ASSERT_NE(vertex, nullptr);
    ASSERT_GT(vertex->GetSubProgramCount(), 0u);
    ASSERT_EQ(vertex->GetCacheSize(), 0u);   // no variant chosen yet

    ShaderVariantCollection* collection = Object::Produce<ShaderVariantCollection>(MemLabel::Shader);
    m_Objects.push_back(collection);
    collection->AddVariant(m_Shader, kLightModeAlways, {});
    Shader* gone = Object::Produce<Shader>(MemLabel::Shader);
    collection->AddVariant(gone, kLightModeAlways, {});
    Object::Delete(gone);   // a listed shader that no longer exists is skipped
    // The list also holds an empty reference, which the warm-up has to pass over just like the
    // deleted shader.
    const PPtr<ShaderVariantCollection> preloaded[] = {PPtr<ShaderVariantCollection>(collection),
                                                       PPtr<ShaderVariantCollection>()};
    m_Device->BeginFrame();
    // Taken as a starting point, so the checks compare differences and do not depend on what the
    // frame has already counted.
    const uint32_t before = m_Device->GetFrameStats().frame.setPassCalls;
    WarmUpShaderVariantCollections(preloaded, std::size(preloaded));
    const uint32_t first = m_Device->GetFrameStats().frame.setPassCalls;
    EXPECT_TRUE(collection->IsWarmedUp());
    // One variant of the shader was listed, so exactly one entry was cached, and its program
    // exists before anything is drawn.
    EXPECT_EQ(vertex->GetCacheSize(), 1u);
    EXPECT_NE(vertex->GetSubProgram(0)->GetGpuProgram(), nullptr);
    // One pass set for the one usable variant; the deleted shader and the empty reference added
    // none.
    EXPECT_EQ(first - before, 1u);
    // A second warm-up draws nothing.
    collection->WarmUp();
    EXPECT_EQ(m_Device->GetFrameStats().frame.setPassCalls, first);
    m_Device->EndFrame();

    // Pass types: the pass's own light mode collects it, another or one past the table nothing.
    ShaderVariantCollection* types = Object::Produce<ShaderVariantCollection>(MemLabel::Shader);
    m_Objects.push_back(types);
    types->AddVariant(m_Shader, kLightModeAlways, {"FOG_EXP"});
    types->AddVariant(m_Shader, kLightModeForwardBase, {});
    types->AddVariant(m_Shader, 20, {});
    s_WarmUpCalls.clear();
    // The recorder takes the place of the real draw, so no vertex buffer is needed and null and an
    // empty chunk handle will do.
    WarmUpShaderVariants(*types, &RecordWarmUp, nullptr, DynamicVBOChunkHandle());
    // Three variants are listed but one call arrives: only kLightModeAlways matches the pass's
    // light mode.
    ASSERT_EQ(s_WarmUpCalls.size(), 1u);
    EXPECT_EQ(s_WarmUpCalls[0].pass, &pass);

    // The stored form keeps the variants.
    const Bytes bytes = WriteObject(*types);
    ShaderVariantCollection* read = Object::Produce<ShaderVariantCollection>(MemLabel::Shader);
    m_Objects.push_back(read);
    ASSERT_TRUE(ReadObject(*read, bytes));
    // Variants are grouped by shader, and the three belong to the same one, so there is one group
    // with three entries.
    ASSERT_EQ(read->GetVariants().size(), 1u);
    const auto& variants = read->GetVariants().begin()->second;
    ASSERT_EQ(variants.size(), 3u);
    EXPECT_TRUE(variants[0].keywords.IsEnabled(ShaderKeywords::GetIndex("FOG_EXP")));
    // Pass type 20 collected nothing in the warm-up, yet it is stored and read back unchanged and
    // in its place.
    EXPECT_EQ(variants[2].passType, 20);
}
