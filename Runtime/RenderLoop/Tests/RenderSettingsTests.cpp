// The render settings: the defaults and the stored form in its order, the clamps of loaded data
// (and none for the setters), fog and ambient values as the shaders receive them, older stored
// layouts, and the fallbacks of references that do not resolve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace rstest
{
// A stand-in of the camera area's light: the render settings know lights by their class name.
class Light : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(Light, Vexra::Component)
public:
    Light(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
};
VEXRA_IMPLEMENT_OBJECT_CLASS(Light)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(Light)
}  // namespace rstest

namespace
{
// The queries and hooks of the engine call free functions that cannot reach the fixture, so what
// they answer and what they record is kept at file scope. A test writes the variable and the next
// query sees it. SetUp resets these variables, since they outlive a single test.
int32_t s_ColorSpace = kGammaColorSpace;
int32_t ColorSpaceQuery() { return s_ColorSpace; }

Object* s_MainLight = nullptr;
Object* FindMainLight() { return s_MainLight; }
// One pair is appended for each hand-over to the reflection hook, so the size tells how often the
// settings called it and not just what they passed last.
std::vector<std::pair<int32_t, float>> s_Reflections;
void RecordReflection(int32_t cubemap, float intensity) { s_Reflections.emplace_back(cubemap, intensity); }
std::vector<std::string> s_Loaded;
// Answers null for each name, so the texture asked for stays unresolved. Only the request itself
// can be checked.
Texture2D* RecordLoad(const char* name)
{
    s_Loaded.emplace_back(name);
    return nullptr;
}

// Runs each test with a fresh object model, a spy device, a global property sheet and hooks that
// record their calls. The settings object is produced last and registered as the render settings
// manager. TearDown takes everything down in about the reverse order, because the engine keeps
// these things in globals that would otherwise point at destroyed objects in the next test.
class RenderSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The property names are set up once for the whole process and TearDown leaves them in
        // place, hence the check.
        if (!FastPropertyNamesInitialized())
            InitializeFastPropertyNames();
        ShaderKeywords::Initialize();
        static std::vector<ClassListEntry> entries;
        // The vector is static, so assign has to refill it for each test. With only the push_back
        // calls below, the classes 104 and 108 would be entered again by every test.
        entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
        // The shared test list has its own entry for class 21. It gets the registration of the
        // real Material here, so that NewMaterial can produce one and "m_SkyboxMaterial" has its
        // type.
        for (ClassListEntry& entry : entries)
            if (entry.classID == 21)
                entry.makeRegistration = &Material::MakeRegistration;
        entries.push_back({104, "RenderSettings", "", 3, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                           &RenderSettings::MakeRegistration});
        entries.push_back({108, "Light", "", 2, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                           &rstest::Light::MakeRegistration});
        // The class list has to be complete at this point, and the model has to run before
        // Object::Produce is called below.
        StartObjectModelWithClasses(entries);
        s_ColorSpace = kGammaColorSpace;
        SetActiveColorSpaceQuery(&ColorSpaceQuery);
        SetGfxDevice(&m_Device);
        m_Global = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
        SetGlobalShaderProperties(m_Global);
        // The default pass context is global, so keywords that an earlier test enabled are dropped
        // before the settings can touch them.
        GetDefaultPassContext().m_EnabledKeywords.Reset();
        s_MainLight = nullptr;
        s_Reflections.clear();
        s_Loaded.clear();
        RenderSettingsHooks& hooks = GetRenderSettingsHooks();
        hooks.findMainDirectionalLight = &FindMainLight;
        hooks.updateDefaultReflection = &RecordReflection;
        hooks.loadBuiltinTexture = &RecordLoad;
        m_Settings = Object::Produce<RenderSettings>();
        SetGameManager(kRenderSettings, m_Settings);
    }
    void TearDown() override
    {
        // The manager slot is emptied before the object is deleted, so that nothing can fetch a
        // deleted settings object through it.
        SetGameManager(kRenderSettings, nullptr);
        Object::Delete(m_Settings);
        for (Object* object : m_Objects)
            Object::Delete(object);
        // Assigning a default-constructed value drops the recorders set in SetUp.
        GetRenderSettingsHooks() = RenderSettingsHooks();
        GetDefaultPassContext().m_EnabledKeywords.Reset();
        // The global pointer is cleared first and the sheet deleted after, so the pointer never
        // refers to freed memory. The device below is cleared for the same reason, as it dies with
        // the fixture.
        SetGlobalShaderProperties(nullptr);
        VEXRA_DELETE(m_Global, MemLabel::Shader);
        SetGfxDevice(nullptr);
        SetActiveColorSpaceQuery(nullptr);
        // The model stops only after the settings and the tracked objects are gone, as they are
        // instances of its classes.
        StopObjectModel();
        ClearFieldNameConversions();
    }
    // Resolves the name to its index and reads the vector from the spy device, so a test sees what
    // the settings have pushed there and not what they store.
    Vector4f Builtin(const char* name) const
    {
        int32_t index = -1;
        EXPECT_TRUE(GetBuiltinVectorParamIndex(name, index)) << name;
        return m_Device.GetBuiltinParamValues().vectors[index];
    }
    // Reads the keyword set of the default pass context, the same set that SetUp and TearDown
    // reset.
    static bool KeywordOn(const char* name)
    {
        return GetDefaultPassContext().m_EnabledKeywords.IsEnabled(ShaderKeywords::GetIndex(name));
    }
    // The material is remembered in m_Objects and deleted by TearDown after the settings that may
    // refer to it. Tests must not delete it themselves.
    Material* NewMaterial()
    {
        Material* material = Object::Produce<Material>(MemLabel::Material);
        m_Objects.push_back(material);
        return material;
    }

    SpyGfxDevice m_Device;
    ShaderPropertySheet* m_Global = nullptr;
    RenderSettings* m_Settings = nullptr;
    std::vector<Object*> m_Objects;
};

// Compares component by component with the tolerance of a few units in the last place, because
// converted colours and quotients need not match to the bit.
void ExpectVector(const Vector4f& actual, const Vector4f& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}

// Version 1: the flat ambient colour "m_AmbientLight" (or its older name) and an intensity.
struct RenderSettingsV1
{
    // The three colour channels differ, so a swapped channel would show. With the intensity 0.5
    // the upgrade has to give 0.4, 0.2 and 0.1.
    ColorRGBAf ambient = ColorRGBAf(0.8f, 0.4f, 0.2f, 1.0f);
    float intensity = 0.5f;
    // Replaced by the test to write the same layout under the older name of the field.
    const char* ambientName = "m_AmbientLight";
    static const char* GetTypeString() { return "RenderSettings"; }
    template <class T>
    void Transfer(T& transfer)
    {
        // The version in the written layout is what tells the reader which upgrade steps apply.
        // The type name matches that of the current class, so the data is taken for an older form
        // of it.
        transfer.SetVersion(1);
        transfer.Transfer(ambient, ambientName);
        transfer.Transfer(intensity, "m_AmbientIntensity");
    }
};

// Version 7: the subtractive shadow colour under its former name.
struct RenderSettingsV7
{
    ColorRGBAf shadow = ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f);
    // Stored with an intensity of 2. If the upgrade multiplied by it, the result would be 1.0 and
    // not 0.5, so the test can tell the two apart.
    ColorRGBAf sky = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    float intensity = 2.0f;
    static const char* GetTypeString() { return "RenderSettings"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(7);
        transfer.Transfer(sky, "m_AmbientSkyColor");
        transfer.Transfer(intensity, "m_AmbientIntensity");
        transfer.Transfer(shadow, "m_MixedShadowColor");
    }
};
}  // namespace

// Fixes the default values, the order and types of the stored fields, and the exact byte size. A
// change to any of these changes the stored form of existing data, so it needs a new version and
// an upgrade step along with new numbers here.
TEST_F(RenderSettingsTest, DefaultsAndTheStoredFormInItsOrder)
{
    EXPECT_EQ(m_Settings->GetAmbientSkyColor(), ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f));
    EXPECT_EQ(m_Settings->GetFogMode(), RenderSettings::kFogExp2);
    EXPECT_FLOAT_EQ(m_Settings->GetFogEndDistance(), 300.0f);
    EXPECT_FLOAT_EQ(m_Settings->GetHaloStrength(), 0.5f);
    EXPECT_EQ(m_Settings->GetDefaultReflectionResolution(), 128);
    EXPECT_EQ(m_Settings->GetIndirectSpecularColor(), ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(m_Settings->GetAmbientProbe(), SphericalHarmonicsL2{});

    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, kNoTransferOptions);
    const char* const order[] = {"m_Fog", "m_FogColor", "m_FogMode", "m_FogDensity", "m_LinearFogStart",
                                 "m_LinearFogEnd", "m_AmbientSkyColor", "m_AmbientEquatorColor",
                                 "m_AmbientGroundColor", "m_AmbientIntensity", "m_AmbientMode",
                                 "m_SubtractiveShadowColor", "m_SkyboxMaterial", "m_HaloStrength", "m_FlareStrength",
                                 "m_FlareFadeSpeed", "m_HaloTexture", "m_SpotCookie", "m_DefaultReflectionMode",
                                 "m_DefaultReflectionResolution", "m_ReflectionBounces", "m_ReflectionIntensity",
                                 "m_CustomReflection", "m_AmbientProbe", "m_GeneratedSkyboxReflection", "m_Sun",
                                 "m_IndirectSpecularColor"};
    // Walks the children of the root in step with the expected names. The null check is an ASSERT,
    // so a missing field ends the test before its name is read.
    TypeTreeIterator field = tree.Root().FirstChild();
    for (const char* name : order)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(field.Name(), name);
        field = field.NextSibling();
    }
    // Nothing may follow the last expected name, so an added field fails here even when all the
    // others are in place.
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(tree.Root().GetNode().m_Version, 8);
    EXPECT_STREQ(tree.Root().FindChild("m_AmbientProbe").Type(), "SphericalHarmonicsL2");
    // The index in the element name is padded to two characters, so the first is "sh[ 0]" with a
    // blank and the last of the 27 is "sh[26]".
    EXPECT_STREQ(tree.Root().FindChild("m_AmbientProbe").FirstChild().Name(), "sh[ 0]");
    EXPECT_FALSE(tree.Root().FindChild("m_AmbientProbe.sh[26]").IsNull());
    EXPECT_STREQ(tree.Root().FindChild("m_Sun").Type(), "PPtr<Light>");
    EXPECT_STREQ(tree.Root().FindChild("m_SkyboxMaterial").Type(), "PPtr<Material>");
    EXPECT_STREQ(tree.Root().FindChild("m_CustomReflection").Type(), "PPtr<Cubemap>");

    // The bool takes one byte and three of alignment; 27 floats of the probe; 6 pointers of 12.
    const TransferBytes bytes = WriteObjectBytes(*m_Settings);
    // The terms follow the field order: 4 for the bool, 16 for each colour, 4 for each number and
    // 12 for each pointer. The sum is 332 bytes.
    EXPECT_EQ(bytes.size(), 4u + 16 + 4 * 4 + 3 * 16 + 4 + 4 + 16 + 12 + 3 * 4 + 2 * 12 + 3 * 4 + 4 + 12 + 27 * 4 +
                                2 * 12 + 16);
    m_Settings->SetFogStartDistance(7.0f);
    SphericalHarmonicsL2 probe{};
    // The last float of the probe is the one set, so a transfer that stops early would lose it in
    // the round trip.
    probe.sh[26] = 3.0f;
    m_Settings->SetAmbientProbe(probe);
    RenderSettings* copy = Object::Produce<RenderSettings>();
    ASSERT_TRUE(ReadObjectBytes(*copy, WriteObjectBytes(*m_Settings)));
    EXPECT_FLOAT_EQ(copy->GetFogStartDistance(), 7.0f);
    EXPECT_EQ(copy->GetAmbientProbe(), probe);
    // The copy is not in m_Objects, so the test deletes it itself.
    Object::Delete(copy);
}

// The setters store any value, and only CheckConsistency brings it into range. The test therefore
// uses the setters to plant bad values as loaded data could hold them, then calls CheckConsistency
// by hand.
TEST_F(RenderSettingsTest, LoadedValuesAreClampedAndScriptValuesStoredUnchanged)
{
    struct Case
    {
        int32_t resolution;
        int32_t expected;
    };
    // The resolution goes to the nearest power of two within 16 to 2048. 700 is 188 away from 512
    // and 324 from 1024, so it becomes 512. 96 lies midway between 64 and 128 and goes up. 5000
    // meets the upper limit, while 3, 0 and -7 meet the lower one.
    for (const Case& c : {Case{100, 128}, Case{96, 128}, Case{5000, 2048}, Case{3, 16}, Case{0, 16}, Case{-7, 16},
                          Case{700, 512}, Case{2048, 2048}})
    {
        m_Settings->SetDefaultReflectionResolution(c.resolution);
        m_Settings->CheckConsistency();
        EXPECT_EQ(m_Settings->GetDefaultReflectionResolution(), c.expected) << c.resolution;
    }
    m_Settings->SetFogStartDistance(50.0f);
    m_Settings->SetFogEndDistance(20.0f);
    m_Settings->SetFogDensity(2.0f);
    m_Settings->SetHaloStrength(-1.0f);
    m_Settings->SetReflectionBounces(9);
    // The setters keep what they are given.
    EXPECT_FLOAT_EQ(m_Settings->GetFogEndDistance(), 20.0f);
    EXPECT_FLOAT_EQ(m_Settings->GetFogDensity(), 2.0f);
    m_Settings->CheckConsistency();
    // The end was 20, before the start at 50, so it is raised to the start plus 0.01. This keeps
    // the range of linear fog from being zero or negative.
    EXPECT_FLOAT_EQ(m_Settings->GetFogEndDistance(), 50.01f);
    EXPECT_FLOAT_EQ(m_Settings->GetFogDensity(), 1.0f);
    EXPECT_FLOAT_EQ(m_Settings->GetHaloStrength(), 0.0f);
    EXPECT_EQ(m_Settings->GetReflectionBounces(), 5);
    // The other end of the range: bounces run from 1 to 5, so 0 is raised just as 9 was lowered.
    m_Settings->SetReflectionBounces(0);
    m_Settings->CheckConsistency();
    EXPECT_EQ(m_Settings->GetReflectionBounces(), 1);
}

// The values are read from the device right after the setters, with no apply call between, so the
// fog setters have to push their changes themselves. The colour space is switched in the middle of
// the test and takes effect with the next push.
TEST_F(RenderSettingsTest, FogValuesAndKeywordsByMode)
{
    // Off: the far defaults and no keyword, whatever the stored mode.
    m_Settings->SetFogMode(RenderSettings::kFogLinear);
    // Enabled by hand as a leftover of another mode. Switching fog off has to remove it and not
    // merely refrain from adding a keyword.
    GetDefaultPassContext().m_EnabledKeywords.Enable(ShaderKeywords::GetIndex("FOG_EXP"));
    m_Settings->SetUseFog(false);
    ExpectVector(Builtin("vexra_FogStart"), Vector4f(10000, 10000, 10000, 10000));
    ExpectVector(Builtin("vexra_FogEnd"), Vector4f(20000, 20000, 20000, 20000));
    ExpectVector(Builtin("vexra_FogDensity"), Vector4f(0, 0, 0, 0));
    ExpectVector(Builtin("vexra_FogParams"), Vector4f(0, 0, 0, 0));
    EXPECT_FALSE(KeywordOn("FOG_LINEAR") || KeywordOn("FOG_EXP") || KeywordOn("FOG_EXP2"));

    // Linear from 10 to 30.
    m_Settings->SetFogDensity(0.5f);
    m_Settings->SetFogStartDistance(10.0f);
    m_Settings->SetFogEndDistance(30.0f);
    m_Settings->SetUseFog(true);
    ExpectVector(Builtin("vexra_FogStart"), Vector4f(10, 10, 10, 10));
    // x and y scale the density for the exponential modes and are filled in linear mode too. z is
    // -1 / (end - start) = -0.05 and w is end / (end - start) = 1.5, so distance * z + w falls
    // from 1 at distance 10 to 0 at distance 30.
    ExpectVector(Builtin("vexra_FogParams"), Vector4f(0.5f * 1.2011224f, 0.5f * 1.442695f, -1.0f / 20, 30.0f / 20));
    EXPECT_TRUE(KeywordOn("FOG_LINEAR"));
    EXPECT_FALSE(KeywordOn("FOG_EXP"));
    // Start = end: no range, so z and w are 0.
    m_Settings->SetFogEndDistance(10.0f);
    // With start and end both 10 the divisor would be 0. The exact comparison makes sure that
    // plain zeros arrive and no infinity or NaN.
    EXPECT_EQ(Builtin("vexra_FogParams").z, 0.0f);
    EXPECT_EQ(Builtin("vexra_FogParams").w, 0.0f);

    // Exponential squared: its keyword alone, no linear terms; the colour linear in linear space.
    s_ColorSpace = kLinearColorSpace;
    m_Settings->SetFogMode(RenderSettings::kFogExp2);
    m_Settings->SetFogEndDistance(30.0f);
    // Only the colour channels are converted: 0.5 and 0.02 change, 1.0 stays 1.0, and the alpha of
    // 0.25 reaches the shader as stored.
    m_Settings->SetFogColor(ColorRGBAf(0.5f, 1.0f, 0.02f, 0.25f));
    EXPECT_TRUE(KeywordOn("FOG_EXP2"));
    EXPECT_FALSE(KeywordOn("FOG_LINEAR"));
    EXPECT_EQ(Builtin("vexra_FogParams").z, 0.0f);
    ExpectVector(Builtin("vexra_FogColor"),
                 Vector4f(GammaToLinearSpace(0.5f), 1.0f, GammaToLinearSpace(0.02f), 0.25f));
}

// Goes through the ambient modes one after another on the same object, so each step starts from
// the colours, probe and intensity left by the one before. Probes are compared exactly, which is
// why the expected ones are built with the same calls in the same order as described for the mode.
TEST_F(RenderSettingsTest, AmbientProbeByModeAndTheAmbientBuiltins)
{
    const ColorRGBAf c(0.5f, 0.25f, 0.75f, 1.0f);
    const ColorRGBAf linear(GammaToLinearSpace(0.5f), GammaToLinearSpace(0.25f), GammaToLinearSpace(0.75f), 1.0f);
    SphericalHarmonicsL2 ambientOnly{};
    ambientOnly.AddAmbient(linear);

    // Trilight with one colour: only the ambient terms, made linear even in gamma space.
    m_Settings->SetAmbientMode(RenderSettings::kAmbientTrilight);
    m_Settings->SetAmbientEquatorColor(c);
    m_Settings->SetAmbientGroundColor(c);
    m_Settings->SetAmbientSkyColor(c);
    // Read without a call to UpdateAmbientProbe, so the colours set above must already show in the
    // probe in use.
    EXPECT_EQ(m_Settings->GetAmbientProbeInUse(), ambientOnly);
    // Distinct colours: the equator as ambient, sky and ground as lights from above and below.
    const ColorRGBAf ground(0.0f, 0.0f, 0.0f, 1.0f);
    m_Settings->SetAmbientGroundColor(ground);
    m_Settings->UpdateAmbientProbe();
    SphericalHarmonicsL2 expected{};
    expected.AddAmbient(linear);
    // Sky and equator are the same colour, so this light is black. It is still added, so that the
    // expected probe states the whole rule: each light carries its colour minus the equator, which
    // the ambient term already covers.
    expected.AddDirectionalLight(Vector3f(0, 1, 0), linear - linear);
    expected.AddDirectionalLight(Vector3f(0, -1, 0), ground - linear);
    EXPECT_EQ(m_Settings->GetAmbientProbeInUse(), expected);

    // Skybox mode without a skybox material is flat mode with the sky colour.
    m_Settings->SetAmbientMode(RenderSettings::kAmbientSkybox);
    m_Settings->UpdateAmbientProbe();
    // The ground is still black here, so a match with the ambient-only probe shows that flat mode
    // takes the sky colour and ignores the other two.
    EXPECT_EQ(m_Settings->GetAmbientProbeInUse(), ambientOnly);
    // With one: the stored probe times the intensity made linear; custom mode copies the probe.
    SphericalHarmonicsL2 probe{};
    // Each coefficient gets its own value, so a shifted or repeated index would be noticed.
    // Coefficient 10 is 1.0, which leaves the bare linear intensity as the expected product below.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        probe.sh[i] = 0.1f * static_cast<float>(i);
    m_Settings->SetAmbientProbe(probe);
    m_Settings->SetSkyboxMaterial(NewMaterial());
    m_Settings->SetAmbientIntensity(0.5f);
    EXPECT_FLOAT_EQ(m_Settings->GetAmbientProbeInUse().sh[10], 1.0f * GammaToLinearSpace(0.5f));
    m_Settings->SetAmbientMode(RenderSettings::kAmbientCustom);
    m_Settings->UpdateAmbientProbe();
    // The intensity is still 0.5, yet the probe comes through unscaled: custom mode does not apply
    // it.
    EXPECT_EQ(m_Settings->GetAmbientProbeInUse(), probe);

    // The built-ins: the legacy ambient is half the (linear) sky colour, alpha included.
    s_ColorSpace = kLinearColorSpace;
    // SetupAmbient writes into the block it is given. Here that is the block of the spy device,
    // which Builtin reads.
    m_Settings->SetupAmbient(m_Device.GetBuiltinParamValues());
    ExpectVector(Builtin("glstate_lightmodel_ambient"), Vector4f(linear.r * 0.5f, linear.g * 0.5f, linear.b * 0.5f, 0.5f));
    ExpectVector(Builtin("vexra_AmbientSky"), Vector4f(linear.r, linear.g, linear.b, 1.0f));
    ExpectVector(Builtin("vexra_AmbientGround"), Vector4f(0, 0, 0, 1));
    // Taken from the object and not written out, so this check covers the conversion only and does
    // not depend on the default colour.
    const ColorRGBAf shadow = m_Settings->GetSubtractiveShadowColor();
    ExpectVector(Builtin("vexra_ShadowColor"),
                 Vector4f(GammaToLinearSpace(shadow.r), GammaToLinearSpace(shadow.g), GammaToLinearSpace(shadow.b), 1));
}

// Writes data in the layouts of versions 1 and 7 and reads it into the current class. Fields that
// an older layout lacks keep what the object held before, and the test uses this to plant values
// for the upgrade steps.
TEST_F(RenderSettingsTest, OlderLayoutsUpgrade)
{
    // Version 1: c x intensity in all three colours, flat mode.
    RenderSettings::InitializeClass();
    for (const char* name : {"m_AmbientLight", "m_Ambient"})
    {
        RenderSettingsV1 older;
        older.ambientName = name;
        ASSERT_TRUE(ReadOlderLayout(older, *m_Settings)) << name;
        // For the colour 0.8, 0.4, 0.2 this is 0.4, 0.2, 0.1. Both field names have to give the
        // same result.
        const ColorRGBAf expected = older.ambient * 0.5f;
        EXPECT_EQ(m_Settings->GetAmbientSkyColor(), expected) << name;
        EXPECT_EQ(m_Settings->GetAmbientEquatorColor(), expected) << name;
        EXPECT_EQ(m_Settings->GetAmbientGroundColor(), expected) << name;
        EXPECT_EQ(m_Settings->GetAmbientMode(), RenderSettings::kAmbientFlat) << name;
    }
    // Version 5 and older in linear space: the intensity and the reflection intensity to gamma.
    s_ColorSpace = kLinearColorSpace;
    m_Settings->SetAmbientMode(RenderSettings::kAmbientFlat);
    // Version 1 has no such field, so 0.25 is still in the object when the upgrade runs and is
    // converted along with the intensity that was read.
    m_Settings->SetReflectionIntensity(0.25f);
    RenderSettingsV1 linear;
    ASSERT_TRUE(ReadOlderLayout(linear, *m_Settings));
    EXPECT_FLOAT_EQ(m_Settings->GetAmbientIntensity(), LinearToGammaSpace(0.5f));
    EXPECT_FLOAT_EQ(m_Settings->GetReflectionIntensity(), LinearToGammaSpace(0.25f));

    // Version 7: the shadow colour's former name; the colours already carry the intensity.
    s_ColorSpace = kGammaColorSpace;
    // Away from flat mode, which the version 1 reads above left behind.
    m_Settings->SetAmbientMode(RenderSettings::kAmbientTrilight);
    RenderSettingsV7 seven;
    ASSERT_TRUE(ReadOlderLayout(seven, *m_Settings));
    EXPECT_EQ(m_Settings->GetSubtractiveShadowColor(), seven.shadow);
    // The sky stays 0.5 although the intensity is 2, so the multiplication of version 1 is not
    // applied to version 7.
    EXPECT_EQ(m_Settings->GetAmbientSkyColor(), seven.sky);
    EXPECT_FLOAT_EQ(m_Settings->GetAmbientIntensity(), 2.0f);
    // Pairs with InitializeClass at the start of the test. The older field names have to be read
    // between the two calls.
    RenderSettings::CleanupClass();
}

// Covers the sun, the spot cookie, the reflection cubemap and the skybox material when they are
// unset, unknown or of the wrong class. The second half counts the hand-overs to the reflection
// hook, so the order of its calls matters.
TEST_F(RenderSettingsTest, ReferencesThatDoNotResolveFallBack)
{
    // The sun: a light when it is one, else the main directional light.
    GameObject* lit = CreateGameObjectWithComponents("Sun", {"Transform", "Light"});
    GameObject* other = CreateGameObjectWithComponents("Other", {"Transform"});
    Object* light = lit->QueryComponentByType(FindTypeByName("Light"));
    ASSERT_NE(light, nullptr);
    // A Transform serves as the answer of the hook. It differs from the light component, so the
    // results show which way GetSun went.
    Object* main = other->GetTransform();
    s_MainLight = main;
    EXPECT_EQ(m_Settings->GetSun(), main);
    // This ID resolves to an existing object, but it is a Transform and not a Light, so the
    // fallback applies as it does for an unset sun.
    m_Settings->SetSunInstanceID(other->GetTransform()->GetInstanceID());
    EXPECT_EQ(m_Settings->GetSun(), main);
    m_Settings->SetSunInstanceID(light->GetInstanceID());
    EXPECT_EQ(m_Settings->GetSun(), light);
    // No object has this ID, and the hook now has no light either, so the answer is null.
    m_Settings->SetSunInstanceID(987654);
    s_MainLight = nullptr;
    EXPECT_EQ(m_Settings->GetSun(), nullptr);

    // Applying asks for "Soft.psd" while the cookie does not resolve, and hands the reflection
    // probes the generated sky reflection (mode 0) with the intensity.
    m_Settings->ApplySettings();
    // The comparison is with the whole list, so exactly one load may have been asked for.
    EXPECT_EQ(s_Loaded, std::vector<std::string>{"Soft.psd"});
    ASSERT_EQ(s_Reflections.size(), 1u);
    EXPECT_EQ(s_Reflections[0], std::make_pair(0, 1.0f));
    // Without a skybox material no indirect specular; the same reflection intensity does nothing.
    EXPECT_EQ(m_Settings->GetIndirectSpecularColor(), ColorRGBAf(0, 0, 0, 1));
    // The intensity is 1 already, so the setter must not hand the reflection over a second time.
    m_Settings->SetReflectionIntensity(1.0f);
    EXPECT_EQ(s_Reflections.size(), 1u);
    // With one: coefficient 0 of each channel times the intensity (made gamma in gamma space).
    SphericalHarmonicsL2 probe{};
    // The first argument is the channel and the second the coefficient. Red and blue are set and
    // green stays 0, so a mixed-up channel would show.
    probe.GetCoefficient(0, 0) = 0.5f;
    probe.GetCoefficient(2, 0) = 0.25f;
    m_Settings->SetAmbientProbe(probe);
    m_Settings->SetSkyboxMaterial(NewMaterial());
    // A new value, so the setter hands the reflection over again and the specular colour follows.
    // Red is 0.5 * 0.5 = 0.25 and blue 0.25 * 0.5 = 0.125, each then made gamma. The alpha is the
    // intensity itself, unconverted.
    m_Settings->SetReflectionIntensity(0.5f);
    ASSERT_EQ(s_Reflections.size(), 2u);
    EXPECT_EQ(s_Reflections[1].second, 0.5f);
    const ColorRGBAf specular = m_Settings->GetIndirectSpecularColor();
    EXPECT_FLOAT_EQ(specular.r, LinearToGammaSpace(0.25f));
    EXPECT_FLOAT_EQ(specular.g, 0.0f);
    EXPECT_FLOAT_EQ(specular.b, LinearToGammaSpace(0.125f));
    EXPECT_FLOAT_EQ(specular.a, 0.5f);
    // These objects are not in m_Objects, so they are destroyed here, while the object model is
    // still running.
    DestroyGameObjectHierarchy(*lit);
    DestroyGameObjectHierarchy(*other);
}
