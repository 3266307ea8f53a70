#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Tests/GIFileFixture.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Textures/EnlightenSceneMapping.h"

using namespace GITestFiles;

namespace
{
// The fixture's system core names GUID (1, 0).
const Hash128 kSystemGuid(1, 0);
const int32_t kRenderer = 42;

class RuntimeManagerTest : public GIFolderTest
{
protected:
    RuntimeManagerTest() : GIFolderTest("gi-runtime") {}
    void SetUp() override
    {
        GIFolderTest::SetUp();
        manager = std::make_unique<EnlightenRuntimeManager>();
        manager->SetSceneSource(&mapping, &settings);
        manager->SetUnthreaded(true);
    }
    void TearDown() override
    {
        manager.reset();  // before the kit's allocator goes
        GIFolderTest::TearDown();
    }
    void MapSystem()
    {
        EnlightenSystemInformation system;
        system.inputSystemHash = kSystemGuid;
        system.radiositySystemHash = kSystem;
        system.rendererSize = 1;
        mapping.m_Systems.push_back(system);
        EnlightenRendererInformation renderer;
        renderer.renderer = kRenderer;
        mapping.m_Renderers.push_back(renderer);
        mapping.RebuildRendererIndex();
    }
    void Unmap()
    {
        mapping.Clear();
        mapping.RebuildRendererIndex();
    }
    std::string HashText(const Hash128& h) const { return Hash128ToString(&h).c_str(); }

    EnlightenSceneMapping mapping;
    GISettings settings;
    std::unique_ptr<EnlightenRuntimeManager> manager;
};
}  // namespace

TEST(GIWorkerThreads, CountFollowsProcessorsAndUsage)
{
    const struct { int32_t processors, usage, workers; } cases[] = {
        {4, 50, 2}, {4, 25, 1}, {1, 100, 1}, {8, 0, 1}, {8, 150, 8}, {8, -10, 1}, {16, 75, 12}, {3, 100, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetGIWorkerThreadCount(c.processors, c.usage), c.workers) << c.processors << " " << c.usage;
}

TEST(GIRuntimeFolders, SceneFolderIsDirectoryGIAndName)
{
    EXPECT_STREQ(EnlightenRuntimeManager::GetSceneGIFolder("Levels/Forest.scene").c_str(), "Levels/GI/Forest");
    EXPECT_STREQ(EnlightenRuntimeManager::GetSceneGIFolder("Assets/Levels/Forest").c_str(), "Assets/Levels/GI/Forest");
}

TEST_F(RuntimeManagerTest, SceneWithoutGIDataReportsNothingAndRegistersNothing)
{
    PutAll(GIFiles());
    LogCapture log;
    manager->SyncSceneSystems(Folder());
    manager->Update();
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    EXPECT_EQ(manager->RegisteredSystemCount(), 0u);
    EXPECT_EQ(manager->DataStore().LoadedSystems().Size(), 0u);
    EXPECT_FALSE(manager->MarkRendererSystemDirty(kRenderer));
    EXPECT_TRUE(manager->RealtimeTextureIDs().empty());
}

// The player syncs once before its first scene (the unload of the scenes before it) while no
// scene's settings are in force: that sync wants nothing and makes no kit, so that the scene's own
// sync makes the one kit its settings need and its first frame keeps it (one set of workers).
TEST_F(RuntimeManagerTest, OnlyASyncThatWantsDataMakesTheKitAndTheFirstFrameKeepsIt)
{
    PutAll(GIFiles());
    manager->SyncSceneSystems("");
    EXPECT_EQ(manager->GetUpdateManager(), nullptr);
    manager->Update();
    MapSystem();
    manager->SyncSceneSystems(Folder());
    const HLRTManager* kit = manager->GetUpdateManager();
    ASSERT_NE(kit, nullptr);
    EXPECT_TRUE(manager->IsSystemRegistered(kSystem));
    manager->Update();
    EXPECT_EQ(manager->GetUpdateManager(), kit);
    EXPECT_EQ(manager->KitUpdateCount(), 1u);
}

TEST_F(RuntimeManagerTest, SyncFollowsTheMappingAndUnloadsWhatItNoLongerNames)
{
    PutAll(GIFiles());
    MapSystem();
    LogCapture log;
    manager->SyncSceneSystems(Folder());
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    EXPECT_TRUE(manager->IsSystemRegistered(kSystem));
    EXPECT_TRUE(manager->DataStore().LoadedSystems().Contains(kSystem));
    EXPECT_TRUE(manager->DirtySystems().Contains(kSystemGuid));
    manager->Update();
    EXPECT_EQ(manager->DirtySystems().Size(), 0u);
    EXPECT_EQ(manager->KitUpdateCount(), 1u);

    // A second sync of the same mapping changes nothing.
    manager->SyncSceneSystems(Folder());
    EXPECT_EQ(manager->RegisteredSystemCount(), 1u);

    // The scene is unloaded: the remaining mapping names nothing.
    Unmap();
    manager->SyncSceneSystems("");
    EXPECT_EQ(manager->RegisteredSystemCount(), 0u);
    EXPECT_EQ(manager->DataStore().LoadedSystems().Size(), 0u);
    EXPECT_EQ(log.Count(), 0u) << log.Console();
}

TEST_F(RuntimeManagerTest, FailedAddLeavesNoEntrySoALaterSyncAddsTheSystem)
{
    GIFiles files;
    const std::string rsc = files.rsc;
    files.rsc.clear();
    PutAll(files);
    std::filesystem::remove(P(GetGIFileName(kSystem, "rsc").c_str()));
    MapSystem();
    {
        LogCapture log;
        manager->SyncSceneSystems(Folder());
        EXPECT_TRUE(log.Contains("Failed loading Enlighten system data for hash: 0x" + HashText(kSystem))) << log.Console();
        EXPECT_TRUE(log.Contains("Error adding Enlighten system data: " + HashText(kSystem) + ". RadiosityData is missing."))
            << log.Console();
        EXPECT_EQ(HashText(kSystem).size(), 32u);
    }
    EXPECT_FALSE(manager->IsSystemRegistered(kSystem));

    // Unloading drops the incomplete data; with the file back the next sync adds the system.
    Unmap();
    manager->SyncSceneSystems("");
    Put(kSystem, "rsc", rsc);
    MapSystem();
    LogCapture log;
    manager->SyncSceneSystems(Folder());
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    EXPECT_TRUE(manager->IsSystemRegistered(kSystem));
}

TEST_F(RuntimeManagerTest, RealtimeSwitchGatesTheFrameAndSyncMarksEverySystemDirty)
{
    PutAll(GIFiles());
    MapSystem();
    manager->SyncSceneSystems(Folder());
    manager->Update();
    settings.m_EnableRealtimeLightmaps = false;
    EXPECT_TRUE(manager->MarkRendererSystemDirty(kRenderer));
    EXPECT_FALSE(manager->MarkRendererSystemDirty(kRenderer + 1));
    EXPECT_FALSE(manager->SetRendererEmissiveColor(kRenderer + 1, ColorRGBAf(1, 0, 0, 1)));
    manager->Update();
    manager->Update();
    EXPECT_EQ(manager->KitUpdateCount(), 1u);
    EXPECT_TRUE(manager->DirtySystems().Contains(kSystemGuid));

    settings.m_EnableRealtimeLightmaps = true;
    manager->Update();
    EXPECT_EQ(manager->KitUpdateCount(), 2u);
    EXPECT_EQ(manager->DirtySystems().Size(), 0u);
    // Switched back on: every system is dirty again only after the next sync.
    manager->SyncSceneSystems(Folder());
    EXPECT_TRUE(manager->DirtySystems().Contains(kSystemGuid));
}

// Threaded: the workers are made from the CPU usage, re-made when it changes (every loaded system
// registered again), and joined when the manager goes.
TEST_F(RuntimeManagerTest, WorkersFollowTheCPUUsageAndSolveOnEnlightenWorkers)
{
    PutAll(GIFiles());
    MapSystem();
    manager->SetUnthreaded(false);
    manager->SetProcessorCount(4);
    manager->SetRealtimeGICPUUsage(50);
    LogCapture log;
    manager->SyncSceneSystems(Folder());
    ASSERT_NE(manager->GetUpdateManager(), nullptr);
    EXPECT_TRUE(manager->GetUpdateManager()->IsThreaded());
    EXPECT_EQ(manager->GetWorkerThreadCount(), 2u);
    for (int frame = 0; frame < 3; ++frame)
    {
        manager->GetUpdateManager()->FlushAndWait();
        manager->Update();
    }
    manager->GetUpdateManager()->FlushAndWait();
    EXPECT_GE(manager->GetUpdateManager()->SolveCount(), 1u);
    EXPECT_NE(log.Console().find("Setting up 2 worker threads for Enlighten.\n"), std::string::npos) << log.Console();
    EXPECT_NE(log.Console().find("  Thread -> id: "), std::string::npos);

    manager->SetRealtimeGICPUUsage(100);
    manager->Update();
    EXPECT_EQ(manager->GetWorkerThreadCount(), 4u);
    EXPECT_TRUE(manager->IsSystemRegistered(kSystem));
    EXPECT_NE(log.Console().find("Setting up 4 worker threads for Enlighten.\n"), std::string::npos);
    manager->GetUpdateManager()->FlushAndWait();
    manager->Update();
    manager->GetUpdateManager()->FlushAndWait();
    EXPECT_GE(manager->GetUpdateManager()->SolveCount(), 1u);
}

// Lights and the environment reach the kit only when their hashes change.
TEST_F(RuntimeManagerTest, LightsAndEnvironmentAreSentWhenTheirHashesChange)
{
    PutAll(GIFiles());
    MapSystem();
    GISceneInputs inputs;
    inputs.ambient.mode = kGIAmbientFlat;
    GILightInputs sun;
    sun.instanceID = 7;
    sun.type = kGILightDirectional;
    GILightInputs dark = sun;
    dark.instanceID = 8;
    dark.type = kGILightPoint;
    dark.bounceIntensity = 0.0f;
    inputs.lights = {sun, dark};
    manager->SetSceneInputs(&inputs);
    manager->SyncSceneSystems(Folder());
    manager->Update();
    EXPECT_EQ(manager->RegisteredLightCount(), 2u);
    ASSERT_EQ(manager->SentLights().Size(), 1u);  // bounce intensity 0 never reaches the kit
    const Hash128 sunHash = manager->SentLights()[0];
    EXPECT_EQ(manager->EnvironmentUploads(), 1u);

    // Moving the directional light and an unchanged ambient send nothing.
    inputs.lights[0].localToWorld.Get(0, 3) = 12.0f;
    manager->Update();
    EXPECT_EQ(manager->SentLights()[0], sunHash);
    EXPECT_EQ(manager->EnvironmentUploads(), 1u);

    // A colour change replaces the light within one frame; a sky change re-sends the cube.
    inputs.lights[0].color = {1, 0.5f, 0.5f, 1};
    inputs.ambient.sky = {0.1f, 0.2f, 0.9f, 1};
    manager->Update();
    ASSERT_EQ(manager->SentLights().Size(), 1u);
    EXPECT_FALSE(manager->SentLights()[0] == sunHash);
    EXPECT_EQ(manager->RegisteredLightCount(), 2u);
    EXPECT_EQ(manager->EnvironmentUploads(), 2u);

    // Realtime GI used only in part: no environment (state 0) and no lights once off.
    settings.m_EnvironmentLightingMode = 1;
    manager->Update();
    EXPECT_EQ(manager->EnvironmentState(), Hash128());
    inputs.lights.clear();
    manager->Update();
    EXPECT_EQ(manager->RegisteredLightCount(), 0u);
    EXPECT_EQ(manager->SentLights().Size(), 0u);
}

TEST(GILightFalloff, EngineTableOverTheKitDefault)
{
    const Enlighten::FalloffTable table = MakeLightFalloffTable();
    EXPECT_EQ(table.values[0], 0.0f);
    EXPECT_EQ(table.values[1], 0.0f);
    EXPECT_NEAR(table.values[2], 1.0f / (1.0f + 25.0f * 0.68138516f * 0.68138516f), 1e-6f);
    EXPECT_NEAR(table.values[14], 1.0f / (1.0f + 25.0f * 0.07142857f * 0.07142857f), 1e-6f);
    EXPECT_EQ(table.values[15], Enlighten::DefaultFalloffTable().values[15]);
    const struct { float d2, expected; } cases[] = {{0.0f, 1.0f}, {0.5f, 1.0f / 13.5f}, {0.82f, 0.5f / 21.5f}, {1.0f, 0.0f}, {1.5f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(GILightAttenuation(c.d2), c.expected, 1e-6f) << c.d2;
}

TEST_F(RuntimeManagerTest, ParametersAreSentWhenMadeAndWhenTheSettingsChange)
{
    PutAll(GIFiles());
    MapSystem();
    manager->SyncSceneSystems(Folder());
    EXPECT_EQ(manager->ParameterSends(), 1u);  // forced with the new update manager
    manager->Update();
    EXPECT_EQ(manager->ParameterSends(), 1u);
    settings.m_BounceScale = 2.0f;
    manager->Update();
    manager->Update();
    EXPECT_EQ(manager->ParameterSends(), 2u);
}

// Dirty systems send their buffers at the next frame; an emissive change of a mapped renderer
// (its instance hash names the fixture's material (5, 6)) reaches the solver once per frame, in
// linear colour; unlisted renderers and unknown materials queue nothing.
TEST_F(RuntimeManagerTest, AlbedoAndEmissiveBuffersReachTheKitAtTheNextFrame)
{
    PutAll(GIFiles());
    MapSystem();
    mapping.m_Renderers[0].instanceHash = Hash128(5, 6);
    EnlightenRendererInformation stranger;
    stranger.renderer = kRenderer + 1;
    stranger.instanceHash = Hash128(9, 9);
    mapping.m_Renderers.push_back(stranger);
    mapping.RebuildRendererIndex();
    LogCapture log;
    manager->SyncSceneSystems(Folder());
    Enlighten::CpuSystem* system = manager->GetKitSystem(kSystem);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->Albedo()[0], 0.5f);  // the kit's default until sent
    manager->Update();
    EXPECT_EQ(manager->DirtySystems().Size(), 0u);
    EXPECT_EQ(manager->AlbedoIssues().Size(), 0u);
    Enlighten::CpuSystem& kit = *system;
    EXPECT_EQ(kit.Albedo()[0], 0.0f);  // the fixture's albedo texture is black

    EXPECT_TRUE(manager->SetRendererEmissiveColor(kRenderer, ColorRGBAf(2, 1, 0.5f, 1)));
    EXPECT_TRUE(manager->SetRendererEmissiveColor(kRenderer, ColorRGBAf(2, 1, 0.5f, 1)));
    EXPECT_EQ(manager->AlbedoIssues().Size(), 1u);  // one system, queued once
    EXPECT_EQ(kit.Emissive()[0], 0.0f);            // sent by the frame
    manager->Update();
    EXPECT_EQ(manager->AlbedoIssues().Size(), 0u);
    for (int cluster = 0; cluster < 2; ++cluster)
    {
        EXPECT_FLOAT_EQ(kit.Emissive()[cluster * 3 + 0], std::pow(2.0f, 2.2f));
        EXPECT_FLOAT_EQ(kit.Emissive()[cluster * 3 + 1], 1.0f);
        EXPECT_NEAR(kit.Emissive()[cluster * 3 + 2], 0.2140f, 1e-4f);
    }
    EXPECT_FALSE(manager->SetRendererEmissiveColor(kRenderer + 1, ColorRGBAf(1, 1, 1, 1)));  // no such material
    EXPECT_FALSE(manager->SetRendererEmissiveColor(kRenderer + 7, ColorRGBAf(1, 1, 1, 1)));  // not mapped
    EXPECT_EQ(manager->AlbedoIssues().Size(), 0u);
    EXPECT_EQ(log.Count(), 0u) << log.Console();
}

namespace
{
// The manager over a scene whose mapped renderer may be a loaded mesh renderer, on a device of
// no real kind.
class RuntimeManagerRendererTest : public RuntimeManagerTest
{
protected:
    void SetUp() override
    {
        RuntimeManagerTest::SetUp();
        StartRendererObjectModel({}, true);
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        RuntimeManagerTest::TearDown();
        if (go != nullptr)
            DestroyGameObjectHierarchy(*go);
        if (mesh != nullptr)
            Object::Delete(mesh);
        Object::Delete(Material::GetDefaultMaterial());
        SetGfxDevice(nullptr);
        StopObjectModel();
    }
    int32_t MakeMeshRenderer()
    {
        go = CreateGameObjectWithComponents("Wall", {"Transform", "MeshFilter", "MeshRenderer"});
        mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        return renderer.GetInstanceID();
    }

    SpyGfxDevice device{kGfxRendererNull};
    GameObject* go = nullptr;
    Mesh* mesh = nullptr;
};
}  // namespace

TEST_F(RuntimeManagerRendererTest, ALoadedRendererTakesItsAlbedoFromTheMetaPassAndWithoutADeviceNone)
{
    PutAll(GIFiles());
    MapSystem();
    mapping.m_Renderers[0].renderer = MakeMeshRenderer();
    mapping.RebuildRendererIndex();
    LogCapture log;
    manager->SyncSceneSystems(Folder());
    Enlighten::CpuSystem* system = manager->GetKitSystem(kSystem);
    ASSERT_NE(system, nullptr);
    manager->Update();
    // The precomputed albedo is not used for a system whose renderers are loaded: the meta pass
    // needs a device, so the kit keeps its default and the error is reported.
    EXPECT_EQ(system->Albedo()[0], 0.5f);
    EXPECT_EQ(manager->AlbedoIssues().Size(), 0u);
    EXPECT_NE(log.Console().find("Error: Global Illumination requires a graphics device to render albedo."),
              std::string::npos)
        << log.Console();

    // The renderer no longer loaded: the precomputed albedo (black) stands in again.
    DestroyGameObjectHierarchy(*go);
    go = nullptr;
    log.Clear();
    EXPECT_TRUE(manager->MarkRendererSystemDirty(mapping.m_Renderers[0].renderer));
    manager->Update();
    EXPECT_EQ(system->Albedo()[0], 0.0f);
    EXPECT_EQ(log.Count(), 0u) << log.Console();
}

TEST(GIEmissiveColour, SRGBToLinearKeepsOneAndRaisesValuesAboveIt)
{
    EXPECT_FLOAT_EQ(GIEmissiveToLinear(0.04f), 0.04f / 12.92f);
    EXPECT_NEAR(GIEmissiveToLinear(0.5f), 0.2140f, 1e-4f);
    EXPECT_EQ(GIEmissiveToLinear(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(GIEmissiveToLinear(2.0f), std::pow(2.0f, 2.2f));
}

// Material data of another cluster count (a "caw" that does not belong to the system) never gets
// buffers: the system keeps the kit's defaults, emissive changes fail, and nothing is reported.
TEST_F(RuntimeManagerTest, MaterialDataThatDoesNotFitFailsEveryInitialisation)
{
    GIFiles files;
    Enlighten::ClusterAlbedoWorkspaceMaterialData foreign;
    foreign.header = {3, 1, {}};
    SetRecords(foreign.blocks[0], std::vector<uint32_t>{0, 0, 0});
    SetRecords(foreign.blocks[1], std::vector<uint64_t>{5, 6});
    Geo::MemoryStream caw;
    ASSERT_TRUE(WriteClusterAlbedoWorkspaceMaterialData(foreign, caw));
    FreeDataBlock(foreign.blocks[0]);
    FreeDataBlock(foreign.blocks[1]);
    files.caw = Bytes(caw);
    PutAll(files);
    MapSystem();
    mapping.m_Renderers[0].instanceHash = Hash128(5, 6);
    mapping.RebuildRendererIndex();
    manager->SyncSceneSystems(Folder());
    ASSERT_TRUE(manager->IsSystemRegistered(kSystem));
    LogCapture log;
    manager->Update();
    EXPECT_EQ(manager->DirtySystems().Size(), 0u);  // dropped, not retried
    EXPECT_EQ(manager->AlbedoIssues().Size(), 0u);
    EXPECT_EQ(manager->GetKitSystem(kSystem)->Albedo()[0], 0.5f);
    EXPECT_FALSE(manager->SetRendererEmissiveColor(kRenderer, ColorRGBAf(1, 0, 0, 1)));
    manager->Update();
    EXPECT_EQ(manager->AlbedoIssues().Size(), 0u);
}

// Hostile files through the whole runtime (load, register, frames): each gives its messages, the
// system is registered only when its files read, and frames run without touching what failed.
TEST_F(RuntimeManagerTest, HostileFilesGiveTheirMessagesAndTheFramesRunOn)
{
    const GIFiles good;
    const std::string failed = "Failed reading from: '";
    const std::string loading = "Failed loading Enlighten system data for hash: 0x" + HashText(kSystem);
    const std::string missing = "Error adding Enlighten system data: " + HashText(kSystem) + ". RadiosityData is missing.";
    auto name = [](const char* kind) { return std::string(GetGIFileName(kSystem, kind).c_str()); };
    Enlighten::ClusterAlbedoWorkspaceMaterialData manyMaterials;
    manyMaterials.header = {2, 1u << 20, {}};
    Geo::MemoryStream manyMaterialsCaw;
    ASSERT_TRUE(WriteClusterAlbedoWorkspaceMaterialData(manyMaterials, manyMaterialsCaw));
    struct Case
    {
        const char* name;
        const char* kind;
        std::string bytes;
        bool registered;
        std::vector<std::string> messages;
    } cases[] = {
        {"wrong magic", "iws", Word(good.iws, 0, 0xDEADBEEF), false,
         {"ReadInputWorkspace failed : invalid data format", failed + name("iws") + "'.\n", loading, missing}},
        {"wrong version", "rsc", Word(good.rsc, 4, 36), false, {failed + name("rsc") + "'.\n", loading, missing}},
        {"truncated block", "rsc", Cut(good.rsc, 2), false,
         {"ReadRadSystemCore failed : corrupt data", failed + name("rsc") + "'.\n", loading, missing}},
        {"block length past the file", "iws", Word(good.iws, 8 + 16 + 4, 0x7FFFFFF0), false,
         {"Enlighten: data block of 2147483632 bytes is above the limit", "ReadInputWorkspace failed : corrupt data",
          failed + name("iws") + "'.\n", loading, missing}},
        {"cluster count past the blocks", "iws", Word(good.iws, 8, 1000), false, {}},
        {"caw cut short", "caw", Cut(good.caw, 4), true, {}},
        {"caw naming a million materials it does not hold", "caw", Bytes(manyMaterialsCaw), true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager = std::make_unique<EnlightenRuntimeManager>();
        manager->SetSceneSource(&mapping, &settings);
        manager->SetUnthreaded(true);
        Unmap();
        PutAll(good);
        Put(kSystem, c.kind, c.bytes);
        MapSystem();
        mapping.m_Renderers[0].instanceHash = Hash128(5, 6);
        mapping.RebuildRendererIndex();
        LogCapture log;
        manager->SyncSceneSystems(Folder());
        for (int frame = 0; frame < 3; ++frame)
            manager->Update();
        manager->SetRendererEmissiveColor(kRenderer, ColorRGBAf(1, 0, 0, 1));
        manager->Update();
        EXPECT_EQ(manager->IsSystemRegistered(kSystem), c.registered);
        for (const std::string& message : c.messages)
            EXPECT_TRUE(log.Contains(message)) << message << "\n" << log.Console();
        if (!c.registered)
        {
            EXPECT_GT(log.Count(), 0u);
        }
        manager.reset();
    }
}
