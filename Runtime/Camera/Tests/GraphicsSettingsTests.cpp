// The graphics settings: defaults, the stored form (its order, sizes and type tree), older data
// without the light switches, the lights marked dirty once per changed switch, the lookups and the
// smart reset; the render manager's lifetime through the class hooks.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/ShaderVariantCollection.h"

namespace
{
// SetMarkAllLightsDirtyHook is given a plain function, so the count has to live at file scope.
// SetUp zeroes it for each test, which lets the tests compare exact totals.
int gLightsMarked = 0;
void CountLightsMarked()
{
    ++gLightsMarked;
}

class GraphicsSettingsTest : public ::testing::Test
{
protected:
    // The order matters: the classes are registered before InitializeTypes, and the types and
    // object model are up before Produce creates the settings. Putting the object in the manager
    // slot makes GetGraphicsSettings() return it.
    void SetUp() override
    {
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        RegisterClass(*GetTypeRegistry(), GraphicsSettings::MakeRegistration(30));
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        m_Settings = Object::Produce<GraphicsSettings>();
        SetGameManager(kGraphicsSettings, m_Settings);
        gLightsMarked = 0;
        SetMarkAllLightsDirtyHook(&CountLightsMarked);
    }
    // The hook and the manager slot are cleared before the object is deleted, so neither outlives
    // the test and the slot is not left pointing at freed memory. The registry goes last because
    // the object's class is registered in it.
    void TearDown() override
    {
        SetMarkAllLightsDirtyHook(nullptr);
        SetGameManager(kGraphicsSettings, nullptr);
        Object::Delete(m_Settings);
        TypeRegistryCleanup();
    }
    GraphicsSettings* m_Settings = nullptr;
};

// Data of version 10: no light switches; only the sort mode is stored here, every other field
// keeps its value.
struct GraphicsSettingsV10
{
    // The value 2 differs from the 0 that a reset gives, so finding it in the settings after a
    // read shows that the stored data arrived.
    int32_t sortMode = 2;
    static const char* GetTypeString() { return "GraphicsSettings"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(10);
        transfer.Transfer(sortMode, "m_TransparencySortMode");
    }
};

// Version 12 with both switches on.
struct GraphicsSettingsSwitches
{
    // Both default to true, and a test can override them in braces, in this order: linear first,
    // then temperature. Fields not listed here are absent from the data.
    bool linear = true, temperature = true;
    static const char* GetTypeString() { return "GraphicsSettings"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(12);
        transfer.Transfer(linear, "m_LightsUseLinearIntensity");
        transfer.Transfer(temperature, "m_LightsUseColorTemperature");
    }
};

TEST_F(GraphicsSettingsTest, DefaultsAndTheStoredFormInItsOrder)
{
    for (int32_t type = 0; type < kBuiltinShaderTypeCount; ++type)
    {
        EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(type).m_Mode, 1);
        EXPECT_TRUE(m_Settings->GetBuiltinShaderSettings(type).m_Shader.IsNull());
    }
    EXPECT_EQ(m_Settings->GetTransparencySortAxis(), Vector3f(0, 0, 1));
    EXPECT_FALSE(m_Settings->GetTierSettings(2).useHDR);
    EXPECT_FALSE(m_Settings->GetLightsUseLinearIntensity());

    // Eight (mode, file id, path id) records, two empty arrays, two pointers, the sort mode and
    // axis, three tiers of three ints and three bools aligned to 4, the two switches.
    m_Settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Mode = 7;
    m_Settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Mode = 9;
    // Tier indices start at 0, so index 1 is the tier stored as m_TierSettings_Tier2. Changing
    // only the middle tier lets the offsets below catch a wrong tier order or size.
    m_Settings->GetTierSettings(1).hdrMode = 2;
    m_Settings->GetTierSettings(1).useHDR = true;
    m_Settings->SetTransparencySortAxis(Vector3f(1, 2, 3));
    m_Settings->SetLightsUseColorTemperature(true);
    const TransferBytes bytes = WriteObjectBytes(*m_Settings);
    // The sum is 128 + 8 + 24 + 4 + 12 + 48 + 2 = 226 bytes. An empty array still stores its
    // 4-byte count, and a pointer takes 4 + 8 bytes. Any field added to the stored form changes
    // this total and the offsets below.
    ASSERT_EQ(bytes.size(), 8u * 16 + 4 + 4 + 12 + 12 + 4 + 12 + 3 * 16 + 2);
    int32_t word = 0;
    // Reading at a fixed byte offset pins the record's place in the data. The round trip further
    // down could not show that, because a writer and reader sharing a wrong order would still
    // agree.
    std::memcpy(&word, bytes.data() + 2 * 16, 4);   // the third record: screen-space shadows
    EXPECT_EQ(word, 7);
    std::memcpy(&word, bytes.data() + 4 * 16, 4);   // the fifth: depth-normals
    EXPECT_EQ(word, 9);
    // This is 128 for the shader records, 8 for the arrays, 24 for the pointers, 4 and 12 for the
    // sort mode and axis, and 16 to skip the first tier: 192. The hdrMode read next is the tier's
    // second int, at 196.
    const size_t tier2 = 8 * 16 + 8 + 24 + 4 + 12 + 16;
    std::memcpy(&word, bytes.data() + tier2 + 4, 4);
    EXPECT_EQ(word, 2);
    // The three ints fill bytes 0 to 11 of the tier and the bools sit at 12, 13 and 14, so useHDR
    // is byte 192 + 14 = 206. Byte 15 pads the tier to 16.
    EXPECT_EQ(bytes[tier2 + 14], 1);   // useHDR, then two bytes of alignment
    // The colour temperature switch is the last byte, at 225. No padding follows the two switches,
    // which is why the total is not a multiple of 4.
    EXPECT_EQ(bytes[bytes.size() - 1], 1);

    // A fresh object starts from the defaults, so the changed values checked below can only have
    // come from the bytes. The legacy deferred mode, stored between the two changed records, must
    // still be 1.
    GraphicsSettings* copy = Object::Produce<GraphicsSettings>();
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_EQ(copy->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Mode, 7);
    EXPECT_EQ(copy->GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferred).m_Mode, 1);
    EXPECT_EQ(copy->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Mode, 9);
    EXPECT_EQ(copy->GetTierSettings(1).hdrMode, 2);
    EXPECT_TRUE(copy->GetTierSettings(1).useHDR);
    EXPECT_EQ(copy->GetTransparencySortAxis(), Vector3f(1, 2, 3));
    EXPECT_TRUE(copy->GetLightsUseColorTemperature());
    Object::Delete(copy);

    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, kNoTransferOptions);
    const char* const order[] = {"m_Deferred", "m_DeferredReflections", "m_ScreenSpaceShadows", "m_LegacyDeferred",
                                 "m_DepthNormals", "m_MotionVectors", "m_LightHalo", "m_LensFlare",
                                 "m_AlwaysIncludedShaders", "m_PreloadedShaders", "m_SpritesDefaultMaterial",
                                 "m_CustomRenderPipeline", "m_TransparencySortMode", "m_TransparencySortAxis",
                                 "m_TierSettings_Tier1", "m_TierSettings_Tier2", "m_TierSettings_Tier3",
                                 "m_LightsUseLinearIntensity", "m_LightsUseColorTemperature"};
    // The walk compares the root's children with the list one by one. The assert stops it before a
    // missing field's name is read, and the null check after the loop catches extra fields at the
    // end.
    TypeTreeIterator field = tree.Root().FirstChild();
    for (const char* name : order)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(field.Name(), name);
        field = field.NextSibling();
    }
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(tree.Root().GetNode().m_Version, 12);
    EXPECT_STREQ(tree.Root().FindChild("m_Deferred").Type(), "BuiltinShaderSettings");
    EXPECT_STREQ(tree.Root().FindChild("m_Deferred").FirstChild().Name(), "m_Mode");
    EXPECT_STREQ(tree.Root().FindChild("m_Deferred.m_Shader").Type(), "PPtr<Shader>");
    EXPECT_STREQ(tree.Root().FindChild("m_PreloadedShaders.Array.data").Type(), "PPtr<ShaderVariantCollection>");
    EXPECT_STREQ(tree.Root().FindChild("m_CustomRenderPipeline").Type(), "PPtr<MonoBehaviour>");
    EXPECT_NE(tree.Root().FindChild("m_TransparencySortAxis").GetNode().m_MetaFlag & 0x200000u, 0u);
    EXPECT_STREQ(tree.Root().FindChild("m_TierSettings_Tier3.useHDR").Type(), "bool");
}

TEST_F(GraphicsSettingsTest, LightsAreMarkedOncePerChangedSwitchAndOlderDataTurnsBothOff)
{
    // The same values again: nothing marked.
    GraphicsSettingsSwitches same{false, false};
    // Each read goes into the same live settings, so a switch is compared with the value the
    // previous read left there. Here both are still off from the defaults.
    ASSERT_TRUE(ReadOlderLayout(same, *m_Settings));
    EXPECT_EQ(gLightsMarked, 0);
    // Both changed: marked twice.
    GraphicsSettingsSwitches both;
    ASSERT_TRUE(ReadOlderLayout(both, *m_Settings));
    // Each switch that changes marks the lights by itself, so one read can mark them twice.
    EXPECT_EQ(gLightsMarked, 2);
    EXPECT_TRUE(m_Settings->GetLightsUseLinearIntensity());
    EXPECT_TRUE(m_Settings->GetLightsUseColorTemperature());
    // One changed: once.
    GraphicsSettingsSwitches one{true, false};
    ASSERT_TRUE(ReadOlderLayout(one, *m_Settings));
    // The counter is not reset between reads: 2 from before plus 1 for the temperature switch
    // going off gives 3.
    EXPECT_EQ(gLightsMarked, 3);

    // Version 10 has no switches: both end off, and the lights are not marked for that.
    m_Settings->SetLightsUseColorTemperature(true);
    // The previous read left only the linear switch on, and the setter above turns the other on
    // too, so both have something to lose. Zeroing after the setter keeps any marking it does out
    // of the count.
    gLightsMarked = 0;
    GraphicsSettingsV10 older;
    ASSERT_TRUE(ReadOlderLayout(older, *m_Settings));
    EXPECT_EQ(m_Settings->GetTransparencySortMode(), 2);
    EXPECT_FALSE(m_Settings->GetLightsUseLinearIntensity());
    EXPECT_FALSE(m_Settings->GetLightsUseColorTemperature());
    EXPECT_EQ(gLightsMarked, 0);
}

TEST_F(GraphicsSettingsTest, LookupsAndTheSmartReset)
{
    m_Settings->GetBuiltinShaderSettings(kBuiltinShaderDeferred).m_Mode = 0;
    EXPECT_FALSE(m_Settings->GetBuiltinShaderSettings(kBuiltinShaderDeferred).IsEnabled());
    // With eight types, 8 is the first index past the end. Comparing addresses shows that an index
    // out of range yields the deferred slot itself, not a copy, so writing through such a
    // reference would change the deferred settings.
    for (int32_t outside : {9, 8, -1})
        EXPECT_EQ(&m_Settings->GetBuiltinShaderSettings(outside),
                  &m_Settings->GetBuiltinShaderSettings(kBuiltinShaderDeferred));

    GraphicsSettings* material = Object::Produce<GraphicsSettings>();   // any object stands in
    m_Settings->SetDefaultSpriteMaterial(PPtr<Material>::FromInstanceID(material->GetInstanceID()));
    EXPECT_EQ(m_Settings->GetDefaultSpriteMaterial(0), material->GetInstanceID());
    EXPECT_EQ(m_Settings->GetDefaultSpriteMaterial(1), 0);

    const PPtr<Shader> halo = PPtr<Shader>::FromInstanceID(1234);
    m_Settings->GetBuiltinShaderSettings(kBuiltinShaderLightHalo) = BuiltinShaderSettings{0, halo};
    m_Settings->GetAlwaysIncludedShaders().push_back(halo);
    m_Settings->GetPreloadedShaders().push_back(PPtr<ShaderVariantCollection>::FromInstanceID(99));
    // Before the reset each group of settings gets values unlike its defaults, so what survives
    // and what is cleared can be told apart.
    m_Settings->GetTierSettings(0) = TierGraphicsSettings{1, 2, 50, true, true, true};
    m_Settings->SetTransparencySortMode(3);
    m_Settings->SetTransparencySortAxis(Vector3f(0, 1, 0));
    m_Settings->SetLightsUseLinearIntensity(true);
    // The reset restores modes, tiers, sorting and the linear switch, and empties the preloaded
    // list. The shader references, the always included list and the sprite material survive. The
    // halo slot shows both sides: its mode returns to 1 while its shader stays.
    m_Settings->SmartReset();
    EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Mode, 1);
    EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader, halo);
    EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(kBuiltinShaderDeferred).m_Mode, 1);
    ASSERT_EQ(m_Settings->GetAlwaysIncludedShaders().size(), 1u);
    EXPECT_TRUE(m_Settings->GetPreloadedShaders().empty());
    EXPECT_EQ(m_Settings->GetTierSettings(0).realtimeGICPUUsage, 0);
    EXPECT_FALSE(m_Settings->GetTierSettings(0).useHDR);
    EXPECT_EQ(m_Settings->GetTransparencySortMode(), 0);
    EXPECT_EQ(m_Settings->GetTransparencySortAxis(), Vector3f(0, 0, 1));
    EXPECT_FALSE(m_Settings->GetLightsUseLinearIntensity());
    EXPECT_EQ(m_Settings->GetDefaultSpriteMaterial(0), material->GetInstanceID());
    Object::Delete(material);

    // Collections that do not resolve are skipped without a message.
    m_Settings->GetPreloadedShaders().push_back(PPtr<ShaderVariantCollection>::FromInstanceID(99));
    // Two kinds of unresolved entry are covered: ID 99, which belongs to no collection created
    // here, and a null pointer.
    m_Settings->GetPreloadedShaders().push_back(PPtr<ShaderVariantCollection>());
    LogCapture log;
    m_Settings->WarmUpPreloadedShaders();
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(&GetGraphicsSettings(), m_Settings);
}

TEST(RenderManagerTest, TheClassHooksStartAndStopTheOneManager)
{
    // No fixture prepares this test, so it must begin without a manager. Otherwise the first
    // InitializeClass would not be what created the one checked below.
    ASSERT_EQ(GetRenderManager(), nullptr);
    RenderManager::InitializeClass();
    RenderManager* manager = GetRenderManager();
    EXPECT_NE(manager, nullptr);
    // A second start must keep the existing manager, since pointers already handed out refer to
    // it. Likewise the second CleanupClass at the end runs with no manager left and must do
    // nothing.
    RenderManager::InitializeClass();
    EXPECT_EQ(GetRenderManager(), manager);
    RenderManager::CleanupClass();
    EXPECT_EQ(GetRenderManager(), nullptr);
    RenderManager::CleanupClass();
}
}  // namespace
