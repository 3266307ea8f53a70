#pragma once
// The one object that runs realtime GI for the loaded scenes: it follows the scene's GI mapping,
// loads the precomputed data the mapping names (GIDataStore), registers the systems with the kit's
// update manager and runs the kit once per frame.
//
//     EnlightenRuntimeManager manager;              // or GetEnlightenRuntimeManager ()
//     manager.SyncSceneSystems("Levels/GI/Forest"); // after a scene load; "" after an unload
//     manager.Update();                             // the player loop's GI stage
//
// A system is named by the mapping's radiosity hash (its files) and known to the kit by its GUID
// (the first 16 bytes of its core). A system whose add fails leaves no table entry, so the next
// sync tries it again; its loaded data stays in the store. Main thread only; the kit's worker
// threads see only commands, and the manager flushes the kit before it frees anything a queued
// command may touch.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/GI/Enlighten/GIAtlasTextures.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/GIDataStore.h"
#include "Runtime/GI/GIInputs.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class EnlightenSceneMapping;
class LightProbes;
struct SphericalHarmonicsL2;
struct GISettings;
class Texture2D;

// The kit's update manager as the engine makes it: over an HLRTThreadGroup (or unthreaded).
class HLRTManager final : public Enlighten::MultithreadCpuUpdateManager
{
public:
    HLRTManager(const Enlighten::UpdateManagerProperties& properties, HLRTThreadGroup* group);
    ~HLRTManager() override;
    HLRTThreadGroup* ThreadGroup() const { return m_Group; }

protected:
    // Every kit system is an AtlasedSystem.
    Enlighten::CpuSystem* CreateSystem(const Enlighten::InputWorkspace& workspace, const Enlighten::RadSystemCore& core,
                                       const void* visibility, int32_t visibilityBytes) override;

private:
    HLRTThreadGroup* m_Group;
};

// What the kit is lit by besides surfaces, as the render settings, the lights and the graphics
// settings give it.
struct GISceneInputs
{
    GIAmbientInputs ambient;
    std::vector<GILightInputs> lights;
    GILightSettings lightSettings;
};

// The engine's falloff table for point and spot lights: entries 0 and 1 zero, 2 to 14 the light
// attenuation at the engine's sample distances, 15 the kit's default.
Enlighten::FalloffTable MakeLightFalloffTable();
// An emissive colour channel from sRGB to linear (above 1: a 2.2 power).
float GIEmissiveToLinear(float v);
// 1 / (1 + 25 d2), faded out linearly between d2 0.64 and 1, 0 beyond.
float GILightAttenuation(float d2);

class EnlightenRuntimeManager final : public IEnlighten
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    // Where the mapping and the GI settings come from; null (the default) means the lightmap
    // settings' own.
    void SetSceneSource(const EnlightenSceneMapping* mapping, const GISettings* settings);
    // The active graphics tier's realtimeGICPUUsage (percent) and the processor count used for the
    // worker count; the update manager is re-created at the next frame when the count changes.
    void SetRealtimeGICPUUsage(int32_t percent) { m_CPUUsage = percent; }
    void SetProcessorCount(int32_t count) { m_ProcessorCount = count; }
    // The environment and lights; null (the default): the kit gets neither.
    void SetSceneInputs(const GISceneInputs* inputs) { m_Inputs = inputs; }
    // The scene's light probes (their probe-set table and the realtime coefficients they take);
    // not set: the active scene's (GetLightProbes).
    void SetLightProbes(LightProbes* probes)
    {
        m_Probes = probes;
        m_ProbesSet = true;
    }
    // True: an unthreaded kit worker (every command runs inside its enqueue).
    void SetUnthreaded(bool unthreaded) { m_Unthreaded = unthreaded; }

    bool SetRendererEmissiveColor(int32_t rendererInstanceID, const ColorRGBAf& color) override;
    bool MarkRendererSystemDirty(int32_t rendererInstanceID) override;
    void LoadSceneGI(const core::string& scenePath) override;
    void SyncSceneSystems(const core::string& folder) override;
    void MarkAllSystemsDirty() override;
    // The format of the output textures the atlases hold (chosen by the device when the update
    // manager is made; a change re-makes it with textures of the new format).
    bool IsRealtimeGIOutputSharedExponent() const override;

    void Update();
    // Scripted runs of the player, before each frame: waits until the kit's worker has run the
    // solve the last Update asked for (so the next Update commits it), or until the deadline
    // (steady-clock nanoseconds); false when the deadline came first. True at once without a kit.
    bool WaitForSolve(uint64_t deadlineNanoseconds);
    static core::string GetSceneGIFolder(const core::string& scenePath);

    // --- Queries (tests and other subsystems) ---
    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    uint32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    bool IsProbeSetRegistered(const Hash128& probeSetHash) const { return m_ProbeSetTable.count(probeSetHash) != 0; }
    size_t RegisteredProbeSetCount() const { return m_ProbeSetTable.size(); }
    // One record (27 floats) per light probe of the scene, written by the registered probe sets.
    const std::vector<SphericalHarmonicsL2>& ProbeOutput() const { return m_ProbeOutput; }
    bool IsSystemRegistered(const Hash128& radiosityHash) const { return m_SystemTable.count(radiosityHash) != 0; }
    size_t RegisteredSystemCount() const { return m_SystemTable.size(); }
    const Hash128Set& DirtySystems() const { return m_DirtySystems; }
    const Hash128Set& AlbedoIssues() const { return m_AlbedoIssues; }
    const GIDataStore& DataStore() const { return m_Store; }
    size_t RegisteredLightCount() const { return m_Lights.size(); }
    // Lights handed to the kit and not removed since (by hash).
    const Hash128Set& SentLights() const { return m_SentLights; }
    const Hash128& EnvironmentState() const { return m_EnvironmentState; }
    // Environment cubes handed to the kit.
    uint64_t EnvironmentUploads() const { return m_EnvironmentUploads; }
    // The kit's system of a registered radiosity hash, or null (its albedo and emissive values are
    // read by tests between frames of an unthreaded kit).
    Enlighten::CpuSystem* GetKitSystem(const Hash128& radiosityHash) const
    {
        const auto it = m_SystemTable.find(radiosityHash);
        return it == m_SystemTable.end() ? nullptr : it->second.system;
    }
    // Texture 0 irradiance, 1 directionality, 2 RGBX copy of the system's atlas, or null.
    Texture2D* GetSystemOutputTexture(const Hash128& radiosityHash, int32_t index) const;
    size_t AtlasCount() const { return m_Atlases.size(); }
    // False while any registered system's atlas texture is dirty or not yet valid (the
    // directionality texture only counts in directional lightmaps mode).
    bool AreOutputsUpToDate() const;
    // The device ids of the three output textures of every atlas of the mapping (0 for a missing
    // one), as last handed to the lightmap settings.
    const std::vector<TextureID>& RealtimeTextureIDs() const { return m_RealtimeTextureIDs; }
    // Parameter records sent to the kit (bounce scale, indirect output scale, temporal coherence).
    uint64_t ParameterSends() const { return m_ParameterSends; }
    // Frames the kit was run for (the GI stage passed its gates).
    uint64_t KitUpdateCount() const { return m_KitUpdates; }

private:
    const EnlightenSceneMapping* Mapping() const;
    const GISettings* Settings() const;
    int32_t WantedWorkerCount() const;
    void CreateUpdateManager();
    void ReleaseUpdateManager();
    void UpdateSystems(const Hash128Set& wanted, bool unloadRemoved);
    void ApplySystemChanges(const dynamic_array<Hash128>& added, const dynamic_array<Hash128>& removed);
    bool AddSystem(const Hash128& radiosityHash);
    void RemoveSystem(const Hash128& radiosityHash);
    void RemoveAll(bool unload);
    LightProbes* Probes() const;
    void ResizeProbeOutput(int32_t probeCount);
    void UpdateProbeSets(const Hash128Set& wanted, bool unloadRemoved);
    bool AddProbeSet(const Hash128& probeSetHash);
    void RemoveProbeSet(const Hash128& probeSetHash);
    // Copies each probe set's output into its slice; true when a version changed.
    bool CollectProbeOutput();
    void HandProbeOutput();
    void ReleaseUnusedAtlases(bool all);
    void UpdateRealtimeLightmaps();
    bool NeedsRebuild() const;
    int32_t CurrentLightmapsMode() const;
    void UpdateEnvironment();
    void UpdateLights();
    void SendLight(const GILightInputs& light, const Hash128& hash);
    void UpdateParameters(bool force);
    // Albedo and emissive updates: dirty systems initialise their buffers and become albedo
    // issues; each issue sends its buffers to the kit.
    void ProcessDirtySystems();
    bool InitialiseSystemMaterials(const Hash128& guid);
    bool IssueAlbedoUpdate(const Hash128& guid);
    bool InitialiseEmissiveFromTexture(RadiosityData& data);
    // The loaded data of a registered system GUID with its dynamic buffers made, or null.
    RadiosityData* DynamicDataOf(const Hash128& guid);

    struct RegisteredSystem
    {
        Enlighten::CpuSystem* system = nullptr;
        Enlighten::SolutionSpace* space = nullptr;
        Enlighten::IGpuTexture* textures[2] = {};
        Hash128 guid;
    };

    struct RegisteredProbeSet
    {
        Enlighten::ProbeSet* set = nullptr;  // owned by the kit once added
        Hash128 guid;
        size_t firstProbe = 0;
        uint32_t probeCount = 0, version = 0;
    };

    Hash128Set m_DirtySystems, m_AlbedoIssues;
    GIDataStore m_Store;
    uint32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    std::map<Hash128, Hash128> m_OwnerOfGuid;              // system GUID -> radiosity hash
    std::map<Hash128, RegisteredSystem> m_SystemTable;     // radiosity hash -> registered system
    Hash128Set m_RegisteredSystems;                        // the table's keys
    std::map<Hash128, RegisteredProbeSet> m_ProbeSetTable; // probe-set hash -> registered probe set
    Hash128Set m_RegisteredProbeSets;
    std::vector<SphericalHarmonicsL2> m_ProbeOutput;
    LightProbes* m_Probes = nullptr;
    bool m_ProbesSet = false;
    Geo::GeoGuid m_EnvironmentGuid{0, 8};
    AtlasRecordMap m_Atlases;                              // atlas hash -> record
    std::map<Hash128, int32_t> m_Lights;                   // light hash -> light instance id
    Hash128Set m_RegisteredLights, m_SentLights;
    Hash128 m_EnvironmentState;
    int32_t m_EnvironmentResolution = 8;
    std::vector<float> m_EnvironmentTexels;
    uint64_t m_EnvironmentUploads = 0;
    struct Parameters
    {
        int32_t state = 1;  // 2 once sent
        float bounceScale = 0.9f, indirectOutputScale = 1.0f, temporalCoherenceThreshold = 1.0f;
    } m_Parameters;
    uint64_t m_ParameterSends = 0;
    std::vector<TextureID> m_RealtimeTextureIDs;
    int32_t m_OutputFormat = 22;
    int32_t m_LightmapsMode = 0;
    const GISceneInputs* m_Inputs = nullptr;
    const EnlightenSceneMapping* m_Mapping = nullptr;
    const GISettings* m_Settings = nullptr;
    int32_t m_ProcessorCount;
    int32_t m_CPUUsage = 0;
    bool m_Unthreaded = false;
    uint64_t m_KitUpdates = 0;
};

EnlightenRuntimeManager* GetEnlightenRuntimeManager();
// Module start-up and shutdown: the kit's allocator and services, the manager and the IEnlighten slot.
void InitializeEnlightenModule();
void CleanupEnlightenModule();
