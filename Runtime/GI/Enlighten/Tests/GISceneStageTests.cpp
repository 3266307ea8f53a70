// The GI frame stage as the player runs it: the start-up record fills and clears its loop slot and
// the module, each frame the scene's live lights reach the kit by their hashes, and the scene's
// light probes get the probe sets' output.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GISceneStage.h"
#include "Runtime/GI/Tests/GIFileFixture.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/RenderLoop/LightProbes.h"
#include "Runtime/Textures/EnlightenSceneMapping.h"

using namespace GITestFiles;

namespace
{
GIStageFunction gSlot = nullptr;

class GIStageTest : public GIFolderTest
{
protected:
    GIStageTest() : GIFolderTest("gi-stage") {}
    void SetUp() override
    {
        GIFolderTest::SetUp();
        static std::vector<ClassListEntry> entries;
        entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
        entries.push_back(ClassListEntry{108, "Light", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                                         &Light::MakeRegistration});
        entries.push_back(ClassListEntry{258, "LightProbes", "", 130, kClassFlagSealed, 0, nullptr, nullptr, nullptr,
                                         nullptr, &LightProbes::MakeRegistration});
        StartObjectModelWithClasses(entries);
        SetGfxDevice(&device);
        // The record the player's start-up list enters; run by hand so no other record of the
        // process list runs.
        const int32_t index = GetInitCleanupList().GetCount();
        RegisterEnlightenInitCleanup(&gSlot);
        record = GetInitCleanupList().GetRecord(index);
    }
    void TearDown() override
    {
        if (GetEnlightenRuntimeManager() != nullptr)
            record.cleanup(record.userData);
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        if (probes != nullptr)
            Object::Delete(probes);
        SetGfxDevice(nullptr);
        StopObjectModel();
        GIFolderTest::TearDown();
    }
    Light& MakeLight(int32_t type)
    {
        GameObject* go = CreateGameObjectWithComponents("Light", {"Transform", "Light"});
        objects.push_back(go);
        Light& light = *go->QueryComponent<Light>();
        light.SetLightType(type);
        return light;
    }
    // The module with the fixture's one system registered and an unthreaded kit.
    EnlightenRuntimeManager& StartWithSystem()
    {
        record.init(record.userData);
        EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
        manager.SetSceneSource(&mapping, &settings);
        manager.SetLightProbes(probes);
        manager.SetUnthreaded(true);
        PutAll(GIFiles());
        EnlightenSystemInformation system;
        system.inputSystemHash = Hash128(1, 0);
        system.radiositySystemHash = kSystem;
        mapping.m_Systems.push_back(system);
        mapping.RebuildRendererIndex();
        manager.SyncSceneSystems(Folder());
        return manager;
    }

    // Three scene probes; the fixture's probe set (one probe over the fixture's system) starts at
    // the given probe.
    void MakeProbes(int64_t firstProbe)
    {
        probes = Object::Produce<LightProbes>();
        probes->GetData().positions.assign(3, Vector3f(0, 0, 0));
        const SortedKeyRecord table[] = {{kProbes, firstProbe}};
        probes->SetProbeSetTable(table, 1);
        mapping.m_Probesets.push_back(kProbes);
    }

    InitCleanupRecord record{};
    LightProbes* probes = nullptr;
    SpyGfxDevice device;
    std::vector<GameObject*> objects;
    EnlightenSceneMapping mapping;
    GISettings settings;
};
}  // namespace

TEST_F(GIStageTest, TheStartupRecordFillsTheSlotAndTheModuleAndItsCleanupEmptiesBoth)
{
    EXPECT_EQ(record.order, 0);
    record.init(record.userData);
    ASSERT_NE(GetEnlightenRuntimeManager(), nullptr);
    EXPECT_EQ(GetIEnlighten(), static_cast<IEnlighten*>(GetEnlightenRuntimeManager()));
    EXPECT_EQ(gSlot, &RealtimeGIFrameStage);
    record.cleanup(record.userData);
    EXPECT_EQ(gSlot, nullptr);
    EXPECT_EQ(GetIEnlighten(), nullptr);
    EXPECT_EQ(GetEnlightenRuntimeManager(), nullptr);
    RealtimeGIFrameStage();  // without the module: nothing
}

TEST_F(GIStageTest, TheStageHandsTheLiveLightsToTheKitAndFollowsTheirChanges)
{
    EnlightenRuntimeManager& manager = StartWithSystem();
    Light& point = MakeLight(::kLightPoint);
    Light& quiet = MakeLight(::kLightSpot);
    quiet.SetBounceIntensity(0.0f);
    gSlot();
    EXPECT_EQ(manager.KitUpdateCount(), 1u);
    EXPECT_EQ(manager.RegisteredLightCount(), 2u);
    ASSERT_EQ(manager.SentLights().Size(), 1u);  // bounce intensity 0 never reaches the kit
    const Hash128 first = manager.SentLights()[0];
    EXPECT_EQ(manager.EnvironmentUploads(), 1u);  // no render settings: the default ambient

    gSlot();  // nothing changed
    EXPECT_EQ(manager.SentLights()[0], first);
    EXPECT_EQ(manager.EnvironmentUploads(), 1u);

    point.SetColor(ColorRGBAf(1, 0, 0, 1));
    gSlot();
    ASSERT_EQ(manager.SentLights().Size(), 1u);
    EXPECT_FALSE(manager.SentLights()[0] == first);

    // A moved point light is a new light; a disabled one leaves the kit at the next frame.
    static_cast<Transform*>(point.GetGameObject().GetTransform())->SetPosition(Vector3f(0, 3, 0));
    const Hash128 red = manager.SentLights()[0];
    gSlot();
    EXPECT_FALSE(manager.SentLights()[0] == red);
    point.SetEnabled(false);
    gSlot();
    EXPECT_EQ(manager.SentLights().Size(), 0u);
    EXPECT_EQ(manager.RegisteredLightCount(), 1u);

    // Realtime lightmaps off: the stage does nothing at all.
    settings.m_EnableRealtimeLightmaps = false;
    point.SetEnabled(true);
    gSlot();
    EXPECT_EQ(manager.RegisteredLightCount(), 1u);
    EXPECT_EQ(manager.KitUpdateCount(), 5u);
}

// The probe set writes its slice of the scene's probe output; the light probes take the whole
// output when a set's version changes; unmapping removes the set and its data.
TEST_F(GIStageTest, AProbeSetWritesItsSliceAndTheSceneProbesTakeTheOutput)
{
    MakeProbes(1);
    LogCapture log;
    EnlightenRuntimeManager& manager = StartWithSystem();
    ASSERT_TRUE(manager.IsProbeSetRegistered(kProbes));
    ASSERT_EQ(manager.ProbeOutput().size(), 3u);
    EXPECT_EQ(probes->GetRealtimeCoefficientCount(), 3);  // handed over at the sync, zero
    gSlot();
    // The default ambient reaches the probe through its environment visibility.
    const auto& out = manager.ProbeOutput();
    EXPECT_GT(out[1].sh[0], 0.0f);
    EXPECT_EQ(out[0].sh[0], 0.0f);
    EXPECT_EQ(out[2].sh[0], 0.0f);
    ASSERT_EQ(probes->GetRealtimeCoefficientCount(), 3);
    EXPECT_EQ(probes->GetRealtimeCoefficients()[1].sh[0], out[1].sh[0]);
    EXPECT_EQ(log.Count(), 0u) << log.Console();

    mapping.m_Probesets.clear();
    manager.SyncSceneSystems(Folder());
    EXPECT_FALSE(manager.IsProbeSetRegistered(kProbes));
    EXPECT_FALSE(manager.DataStore().LoadedProbeSets().Contains(kProbes));
}

// A set the probe table does not list is skipped silently; one whose slice lies past the scene's
// probes is refused with its message (its data stays, so a later sync may add it).
TEST_F(GIStageTest, ProbeSetsOutsideTheSceneProbesAreNotAdded)
{
    MakeProbes(-1);
    {
        LogCapture log;
        EnlightenRuntimeManager& manager = StartWithSystem();
        EXPECT_FALSE(manager.IsProbeSetRegistered(kProbes));
        EXPECT_EQ(log.Count(), 0u) << log.Console();
    }
    const SortedKeyRecord past[] = {{kProbes, 3}};
    probes->SetProbeSetTable(past, 1);
    LogCapture log;
    GetEnlightenRuntimeManager()->SyncSceneSystems(Folder());
    EXPECT_FALSE(GetEnlightenRuntimeManager()->IsProbeSetRegistered(kProbes));
    EXPECT_TRUE(log.Contains(("Error adding Enlighten probe set: Failed to allocate probe set " +
                              std::string(Hash128ToString(&kProbes).c_str()) + ".").c_str()))
        << log.Console();
    const SortedKeyRecord inside[] = {{kProbes, 2}};
    probes->SetProbeSetTable(inside, 1);
    GetEnlightenRuntimeManager()->SyncSceneSystems(Folder());
    EXPECT_TRUE(GetEnlightenRuntimeManager()->IsProbeSetRegistered(kProbes));
}
