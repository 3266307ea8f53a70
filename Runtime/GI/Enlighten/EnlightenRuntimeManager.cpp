/*
 * Keeps the realtime GI kit in step with the scene. SyncSceneSystems loads the systems and probe
 * sets that the mapping names, creates the kit once data is wanted and registers them. Each Update
 * that finds the kit idle feeds it changed materials, environment, lights and parameters, then
 * collects textures and probe coefficients. Systems are stored under their radiosity hash but
 * marked dirty under their kit guid, and m_OwnerOfGuid leads from the second to the first. Systems
 * are registered before the probe sets that refer to them.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Math/SpookyHash.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/PlatformProcessor.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/GI/GISystemTextures.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/RenderLoop/LightProbes.h"

namespace
{
Geo::GeoGuid ToGuid(const Hash128& h) { return {h.hash1, h.hash2}; }
Hash128 ToHash(const Geo::GeoGuid& g) { return Hash128(g.A, g.B); }
core::string HashText(const Hash128& h) { return Hash128ToString(&h); }

void ReportAddError(const Hash128& hash, const char* reason)
{
    ErrorString(Format("Error adding Enlighten system %s: %s", HashText(hash).c_str(), reason).c_str());
}

Hash128Set MakeSet(const dynamic_array<Hash128>& keys)
{
    Hash128Set set;
    for (const Hash128& key : keys)
        set.Insert(key);
    return set;
}

// Created by InitializeEnlightenModule and deleted by CleanupEnlightenModule; null outside that
// span.
EnlightenRuntimeManager* gManager = nullptr;
}  // namespace

HLRTManager::HLRTManager(const Enlighten::UpdateManagerProperties& properties, HLRTThreadGroup* group)
    : Enlighten::MultithreadCpuUpdateManager(properties), m_Group(group)
{
}

// Builds the manager's systems as AtlasedSystem objects, the type that the static casts further
// down rely on. Returns null when the memory cannot be had or Initialise fails.
Enlighten::CpuSystem* HLRTManager::CreateSystem(const Enlighten::InputWorkspace& workspace, const Enlighten::RadSystemCore& core,
                                               const void* visibility, int32_t visibilityBytes)
{
    void* memory = Geo::GeoAlloc(sizeof(AtlasedSystem), 16, "AtlasedSystem");
    if (!memory)
        return nullptr;
    auto* system = new (memory) AtlasedSystem(workspace, core);
    if (!system->Initialise(visibility, visibilityBytes))
    {
        // The object was placed by hand in kit memory, so it goes back through the kit's Destroy
        // and not through delete.
        Enlighten::CpuSystem::Destroy(system);
        return nullptr;
    }
    return system;
}

HLRTManager::~HLRTManager()
{
    // The update thread stops the group when it ends; the group is released after it.
    ShutdownWorker();
    if (m_Group)
        m_Group->Release();
}

EnlightenRuntimeManager::EnlightenRuntimeManager() : m_ProcessorCount(GetProcessorCount()) {}

// Registered systems leave the kit before the store unloads their data, and the kit goes before
// the atlases its systems write to.
EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    m_Store.UnloadOrphans(m_RegisteredSystems);
    RemoveAll(true);
    m_Store.UnloadAll();
    ReleaseUpdateManager();
    ReleaseUnusedAtlases(true);
}

// Frees the atlases whose two counters are both zero, or every atlas when all is set. The loop
// continues from the iterator that erase returns, as the erased one can no longer be advanced.
void EnlightenRuntimeManager::ReleaseUnusedAtlases(bool all)
{
    for (auto it = m_Atlases.begin(); it != m_Atlases.end();)
    {
        if (all || (it->second->inUse.load() == 0 && it->second->creation.load() == 0))
        {
            ReleaseAtlasTextureRecord(it->second);
            it = m_Atlases.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// Checks each registered system that has an atlas record. Texture 1 is skipped in lightmaps mode
// 0, and so is an output without a texture; the others must carry no dirty mark and have valid
// equal to 1. With no systems the answer is true.
bool EnlightenRuntimeManager::AreOutputsUpToDate() const
{
    for (const auto& [hash, entry] : m_SystemTable)
    {
        const AtlasTextureRecord* record = static_cast<AtlasedSystem*>(entry.system)->GetRecord();
        if (!record)
            continue;
        for (int32_t i = 0; i < 3; ++i)
        {
            if ((i == 1 && m_LightmapsMode == 0) || record->textures[i] == 0)
                continue;
            if (record->dirty[i] != 0 || record->valid[i] != 1)
                return false;
        }
    }
    return true;
}

Texture2D* EnlightenRuntimeManager::GetSystemOutputTexture(const Hash128& radiosityHash, int32_t index) const
{
    const auto it = m_SystemTable.find(radiosityHash);
    if (it == m_SystemTable.end() || index < 0 || index > 2)
        return nullptr;
    const AtlasTextureRecord* record = static_cast<AtlasedSystem*>(it->second.system)->GetRecord();
    const int32_t id = record ? record->textures[index] : 0;
    return id ? dynamic_cast<Texture2D*>(Object::IDToPointer(id)) : nullptr;
}

// The pointers are kept and the objects are not copied, so both have to outlive their use here.
// Passing null goes back to the scene's LightmapSettings.
void EnlightenRuntimeManager::SetSceneSource(const EnlightenSceneMapping* mapping, const GISettings* settings)
{
    m_Mapping = mapping;
    m_Settings = settings;
}

// A mapping set through SetSceneSource wins over the one in LightmapSettings. Null means that
// there is neither, and callers have to handle it.
const EnlightenSceneMapping* EnlightenRuntimeManager::Mapping() const
{
    if (m_Mapping)
        return m_Mapping;
    const LightmapSettings* settings = GetLightmapSettingsIfExists();
    return settings ? &settings->GetEnlightenSceneMapping() : nullptr;
}

const GISettings* EnlightenRuntimeManager::Settings() const
{
    if (m_Settings)
        return m_Settings;
    const LightmapSettings* settings = GetLightmapSettingsIfExists();
    return settings ? &settings->GetGISettings() : nullptr;
}

// With a result of 0, CreateUpdateManager makes no thread group and gives the kit a null one.
int32_t EnlightenRuntimeManager::WantedWorkerCount() const
{
    return m_Unthreaded ? 0 : GetGIWorkerThreadCount(m_ProcessorCount, m_CPUUsage);
}

core::string EnlightenRuntimeManager::GetSceneGIFolder(const core::string& scenePath)
{
    const core::string directory = DeleteLastPathNameComponent(scenePath);
    const core::string name = DeletePathNameExtension(GetLastPathNameComponent(scenePath));
    return AppendPathName(AppendPathName(directory, "GI"), name);
}

void EnlightenRuntimeManager::LoadSceneGI(const core::string& scenePath) { SyncSceneSystems(GetSceneGIFolder(scenePath)); }

// Moves the kit from the previous scene's data to that of folder. New data is loaded first, then
// removals and additions are applied, and after that unwanted data is unloaded, so that nothing
// still registered loses its data. Without a mapping both wanted sets stay empty and everything
// registered goes.
void EnlightenRuntimeManager::SyncSceneSystems(const core::string& folder)
{
    if (m_UpdateManager)
        m_UpdateManager->FlushAndWait();
    dynamic_array<Hash128> keys(MemLabel::GI);
    Hash128Set wantedSystems, wantedProbeSets;
    if (const EnlightenSceneMapping* mapping = Mapping())
    {
        mapping->GetRadiositySystemHashes(keys);
        wantedSystems = MakeSet(keys);
        mapping->GetProbesetHashes(keys);
        wantedProbeSets = MakeSet(keys);
    }
    m_Store.LoadSystems(folder, wantedSystems);
    m_Store.LoadProbeSets(folder, wantedProbeSets);
    const LightProbes* probes = Probes();
    const int32_t probeCount = probes ? probes->GetProbeCount() : 0;
    // The output is rebuilt when the probe count differs or when the loaded sets are not exactly
    // the wanted ones, for instance while sets of the previous scene are still loaded.
    if (size_t(probeCount) != m_ProbeOutput.size() || !(wantedProbeSets == m_Store.LoadedProbeSets()))
        ResizeProbeOutput(probeCount);
    // The kit is made by the first sync that wants data, with the settings in force then (the
    // player's sync before its first scene wants nothing: a kit made there was made again at the
    // first frame, under the scene's settings, with every system added twice).
    if (wantedSystems.Size() != 0 || wantedProbeSets.Size() != 0)
        if (!m_UpdateManager || NeedsRebuild())
            CreateUpdateManager();
    // Systems come first because AddProbeSet looks up the system that a probe set refers to and
    // fails without it.
    UpdateSystems(wantedSystems, true);
    UpdateProbeSets(wantedProbeSets, true);
    m_Store.CommitPending();
    m_Store.UnloadSystemsNotIn(wantedSystems);
    m_Store.UnloadProbeSetsNotIn(wantedProbeSets);
    // Data that completed loading only now is registered here.
    UpdateSystems(m_Store.LoadedSystems(), true);
    UpdateProbeSets(m_Store.LoadedProbeSets(), true);
    HandProbeOutput();
    const GISettings* settings = Settings();
    if (settings && settings->m_EnableRealtimeLightmaps)
    {
        MarkAllSystemsDirty();
        // All bits set differs from the default hash that stands for no environment, so the next
        // UpdateEnvironment sees a change even when there is nothing to upload.
        m_EnvironmentState = Hash128(~0ull, ~0ull);  // resend
    }
    UpdateRealtimeLightmaps();
}

// Collects three texture IDs per atlas, found through the atlas's first system. A missing texture
// gets an empty ID so that the groups of three stay aligned: two atlases give six entries, handed
// over as a count of 2.
void EnlightenRuntimeManager::UpdateRealtimeLightmaps()
{
    m_RealtimeTextureIDs.clear();
    const EnlightenSceneMapping* mapping = Mapping();
    if (!mapping)
        return;
    for (const EnlightenSystemAtlasInformation& atlas : mapping->m_SystemAtlases)
    {
        const int32_t first = atlas.firstSystemId;
        const bool known = first >= 0 && static_cast<size_t>(first) < mapping->m_Systems.size();
        const Hash128 input = known ? mapping->m_Systems[first].inputSystemHash : Hash128();
        const Hash128 radiosity = known ? mapping->m_Systems[first].radiositySystemHash : Hash128();
        Texture2D* textures[3] = {};
        for (int32_t i = 0; i < 3; ++i)
            textures[i] = known ? GetSystemOutputTexture(radiosity, i) : nullptr;
        if (!textures[0])
            WarningString(Format("GI output for inputsystem: %s (%s) is missing.", HashText(input).c_str(), HashText(radiosity).c_str()).c_str());
        for (Texture2D* texture : textures)
            m_RealtimeTextureIDs.push_back(texture ? texture->GetTextureID() : TextureID());
    }
    // With a mapping from SetSceneSource the IDs stay in m_RealtimeTextureIDs and LightmapSettings
    // is left alone.
    if (!m_Mapping)
        if (LightmapSettings* settings = GetLightmapSettingsIfExists())
            settings->SetRealtimeTextureIDs(m_RealtimeTextureIDs.data(), m_RealtimeTextureIDs.size() / 3);
}

int32_t EnlightenRuntimeManager::CurrentLightmapsMode() const
{
    const LightmapSettings* settings = GetLightmapSettingsIfExists();
    return settings ? settings->GetLightmapsMode() : 0;
}

// Compares the settings in force with those that CreateUpdateManager recorded. The kit and its
// outputs are set up for one worker count, format and lightmaps mode, so a difference in one of
// them calls for a new kit.
bool EnlightenRuntimeManager::NeedsRebuild() const
{
    return WantedWorkerCount() != static_cast<int32_t>(m_WorkerThreadCount) || GetGIIrradianceFormat() != m_OutputFormat ||
           CurrentLightmapsMode() != m_LightmapsMode;
}

// Brings the registered systems to wanted. An unchanged set returns before the kit is touched, so
// the call also works without a kit when nothing is registered or wanted. With unloadRemoved false
// the store keeps the data, which lets CreateUpdateManager register it again.
void EnlightenRuntimeManager::UpdateSystems(const Hash128Set& wanted, bool unloadRemoved)
{
    dynamic_array<Hash128> removed(MemLabel::GI), added(MemLabel::GI);
    ComputeSetChanges(m_RegisteredSystems, wanted, removed, added);
    if (removed.empty() && added.empty())
        return;
    ApplySystemChanges(added, removed);
    if (!unloadRemoved)
        return;
    for (const Hash128& hash : removed)
    {
        // Queued work may still use the data, so the worker has to finish before it is unloaded.
        m_UpdateManager->FlushAndWait();
        m_Store.UnloadSystem(hash);
    }
}

// A removed and an added system can share a guid when the radiosity hash alone changed. Removing
// first keeps RemoveSystem from erasing the m_OwnerOfGuid entry that AddSystem would just have
// written.
void EnlightenRuntimeManager::ApplySystemChanges(const dynamic_array<Hash128>& added, const dynamic_array<Hash128>& removed)
{
    for (const Hash128& hash : removed)
        RemoveSystem(hash);
    for (const Hash128& hash : added)
        AddSystem(hash);
    m_UpdateManager->SetUpdateCount(-1);
}

// Creates a system from stored data, gives it output textures and a solution space, and hands it
// to the kit. The tables are filled after the kit has accepted it, so a failed hash stays
// unregistered and is tried again by the next UpdateSystems that still wants it.
bool EnlightenRuntimeManager::AddSystem(const Hash128& radiosityHash)
{
    const RadiosityData* data = m_Store.FindSystem(radiosityHash);
    if (!data || !data->systemCore || !data->inputWorkspace)
    {
        ErrorString(Format("Error adding Enlighten system data: %s. RadiosityData is missing.", HashText(radiosityHash).c_str()).c_str());
        return false;
    }
    const void* visibility = data->visibility ? data->visibility->bytes : nullptr;
    const int32_t visibilityBytes = data->visibility ? data->visibility->length : 0;
    Enlighten::CpuSystem* system = m_UpdateManager->AllocateSystem(*data->inputWorkspace, *data->systemCore, visibility, visibilityBytes);
    if (!system)
    {
        ReportAddError(radiosityHash, "Failed to allocate system.");
        return false;
    }
    const Geo::GeoGuid guid = system->GetGuid();
    // The outputs in the system's atlas; a failed texture (or no atlas) gives the kit no texture.
    const bool rgb9e5 = GetGIIrradianceFormat() == kTexFormatRGB9e5Float;
    Enlighten::IGpuTexture* textures[4] = {};
    if (const EnlightenSceneMapping* mapping = Mapping())
    {
        auto& atlased = static_cast<AtlasedSystem&>(*system);
        const Hash128 key = ToHash(guid);
        for (int32_t output = 0; output < 2; ++output)
        {
            void* destination = AcquireAtlasOutput(m_Atlases, *mapping, atlased, output, data->rgbxTexture);
            // Output 0 follows the irradiance format; output 1 is RGBA8 in either case.
            const int32_t kitFormat = output == 0 && rgb9e5 ? Enlighten::kOutputFormatRGB9E5 : Enlighten::kOutputFormatRGBA8;
            textures[output] = VexraGPUTexture::Create(destination, GetAtlasRowPitch(*mapping, key, output), kitFormat);
        }
    }
    auto releaseTextures = [&textures] {
        for (Enlighten::IGpuTexture*& texture : textures)
            if (texture)
                texture->Release(), texture = nullptr;
    };
    // The solution space is set before the worker sees the system, so the worker never reads it
    // while the main thread writes it.
    Enlighten::SolutionSpace* space = m_UpdateManager->AllocateSystemSolutionSpace(
        *system, textures, rgb9e5 ? Enlighten::kOutputFormatRGB9E5 : Enlighten::kOutputFormatRGBA8);
    if (!space)
    {
        Enlighten::CpuSystem::Destroy(system);
        releaseTextures();
        ReportAddError(radiosityHash, "Failed to allocate system solution space.");
        return false;
    }
    system->SetSolutionSpace(space);
    if (!m_UpdateManager->AddSystem(system))
    {
        m_UpdateManager->RemoveSystem(guid);
        Enlighten::CpuSystem::Destroy(system);
        Enlighten::SolutionSpace::Release(space);
        releaseTextures();
        ReportAddError(radiosityHash, "Failed to add system to manager.");
        return false;
    }
    // The kit knows the system by now, so the environment guid goes through the command queue.
    // AddProbeSet can set its guid directly because it does so before adding.
    m_UpdateManager->EnqueueCommand(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>(
        guid, m_EnvironmentGuid, &Enlighten::BaseSystem::SetEnvironmentGuid));
    m_SystemTable[radiosityHash] = RegisteredSystem{system, space, {textures[0], textures[1]}, ToHash(guid)};
    m_RegisteredSystems.Insert(radiosityHash);
    // Dirty marks and albedo updates carry the guid, while the store and m_SystemTable use the
    // radiosity hash; this entry connects the two.
    m_OwnerOfGuid[ToHash(guid)] = radiosityHash;
    m_DirtySystems.Insert(ToHash(guid));
    return true;
}

// Takes a system out of the kit and the tables. Its pending dirty mark and albedo issue go too,
// since they would otherwise look for an owner that is gone. An unknown hash is ignored.
void EnlightenRuntimeManager::RemoveSystem(const Hash128& radiosityHash)
{
    const auto it = m_SystemTable.find(radiosityHash);
    if (it == m_SystemTable.end())
        return;
    const RegisteredSystem entry = it->second;
    m_UpdateManager->RemoveSystem(ToGuid(entry.guid));
    // The worker may still read the space until the removal has run.
    m_UpdateManager->FlushAndWait();
    Enlighten::SolutionSpace::Release(entry.space);
    for (Enlighten::IGpuTexture* texture : entry.textures)
        if (texture)
            texture->Release();
    m_OwnerOfGuid.erase(entry.guid);
    m_DirtySystems.Remove(entry.guid);
    m_AlbedoIssues.Remove(entry.guid);
    m_SystemTable.erase(it);
    m_RegisteredSystems.Remove(radiosityHash);
}

// Probe sets go before the systems whose clusters they project. Without a kit nothing is
// registered, so there is nothing to remove.
void EnlightenRuntimeManager::RemoveAll(bool unload)
{
    if (!m_UpdateManager)
        return;
    UpdateProbeSets(Hash128Set(), unload);
    UpdateSystems(Hash128Set(), unload);
}

// m_ProbesSet tells an explicit null from no choice at all: once it is set, a null m_Probes means
// no probes and the scene's are not consulted.
LightProbes* EnlightenRuntimeManager::Probes() const { return m_ProbesSet ? m_Probes : GetLightProbes(); }

// Treats a negative count as 0 and zeroes all coefficients, including those of sets that stay
// registered.
void EnlightenRuntimeManager::ResizeProbeOutput(int32_t probeCount)
{
    // Queued solves write the slices: none may run while they move.
    if (m_UpdateManager)
        m_UpdateManager->FlushAndWait();
    SphericalHarmonicsL2 zero;
    zero.SetZero();
    m_ProbeOutput.assign(size_t(std::max(probeCount, 0)), zero);
    // Registered sets keep slices only while they still fit.
    for (auto it = m_ProbeSetTable.begin(); it != m_ProbeSetTable.end();)
    {
        // With 10 probes left, a set of 4 starting at 8 would end at 12 and is removed; one
        // starting at 6 ends at 10 and stays.
        const RegisteredProbeSet& entry = it->second;
        if (entry.firstProbe + entry.probeCount <= m_ProbeOutput.size())
        {
            ++it;
            continue;
        }
        // The key is copied and the iterator advanced first, because RemoveProbeSet erases the
        // entry and still uses the hash afterwards.
        const Hash128 hash = it->first;
        ++it;
        RemoveProbeSet(hash);
    }
}

void EnlightenRuntimeManager::UpdateProbeSets(const Hash128Set& wanted, bool unloadRemoved)
{
    dynamic_array<Hash128> removed(MemLabel::GI), added(MemLabel::GI);
    ComputeSetChanges(m_RegisteredProbeSets, wanted, removed, added);
    if (removed.empty() && added.empty())
        return;
    for (const Hash128& hash : removed)
        RemoveProbeSet(hash);
    for (const Hash128& hash : added)
        AddProbeSet(hash);
    m_UpdateManager->SetUpdateCount(-1);
    if (!unloadRemoved)
        return;
    for (const Hash128& hash : removed)
    {
        m_UpdateManager->FlushAndWait();
        m_Store.UnloadProbeSet(hash);
    }
}

// Registers one stored probe set and ties it to a slice of the probe output. The slice starts at
// the set's first probe in LightProbes and spans the probe count in the data's header.
bool EnlightenRuntimeManager::AddProbeSet(const Hash128& probeSetHash)
{
    const ProbeSetData* data = m_Store.FindProbeSet(probeSetHash);
    if (!data || !data->core)
    {
        ErrorString(Format("Error adding Enlighten probeset %s: Data not available.", HashText(probeSetHash).c_str()).c_str());
        return false;
    }
    const LightProbes* probes = Probes();
    const int64_t first = probes ? probes->FindProbeSetFirstProbe(probeSetHash) : -1;
    if (first < 0)
        return false;  // not one of the scene's probe sets: skipped without a message
    const uint32_t count = data->core->header.probeCount;
    // The system whose clusters the set projects must be registered; its slice must lie inside
    // the probe output (stored data may say anything).
    Hash128 systemGuid;
    std::memcpy(&systemGuid, data->core->header.systemGuid, sizeof(systemGuid));
    const auto owner = m_OwnerOfGuid.find(systemGuid);
    const auto system = owner != m_OwnerOfGuid.end() ? m_SystemTable.find(owner->second) : m_SystemTable.end();
    Enlighten::ProbeSet* set = nullptr;
    // The sum is made in 64 bits, so a large stored count cannot wrap and pass the test. A first
    // probe of 90 with 20 probes needs an output of at least 110.
    if (system != m_SystemTable.end() && uint64_t(first) + count <= m_ProbeOutput.size())
        set = m_UpdateManager->AllocateProbeSet(*data->core, system->second.system->ClusterCount(), ToGuid(probeSetHash));
    if (!set)
    {
        ErrorString(Format("Error adding Enlighten probe set: Failed to allocate probe set %s.", HashText(probeSetHash).c_str()).c_str());
        return false;
    }
    set->SetEnvironmentGuid(m_EnvironmentGuid);
    if (!m_UpdateManager->AddProbeSet(set))
    {
        Enlighten::ProbeSet::Destroy(set);
        ErrorString(Format("Error adding Enlighten probe set: Failed to add probe set %s to update manager.",
                           HashText(probeSetHash).c_str()).c_str());
        return false;
    }
    RegisteredProbeSet& entry = m_ProbeSetTable[probeSetHash];
    const uint32_t version = entry.version;  // an existing entry keeps its version
    entry = RegisteredProbeSet{set, probeSetHash, size_t(first), count, version};
    m_RegisteredProbeSets.Insert(probeSetHash);
    // A probe set's guid is the hash it is stored under, so it is its own owner here.
    m_OwnerOfGuid[probeSetHash] = probeSetHash;
    return true;
}

void EnlightenRuntimeManager::RemoveProbeSet(const Hash128& probeSetHash)
{
    const auto it = m_ProbeSetTable.find(probeSetHash);
    if (it == m_ProbeSetTable.end())
        return;
    m_UpdateManager->RemoveProbeSet(ToGuid(it->second.guid));
    m_OwnerOfGuid.erase(it->second.guid);
    m_ProbeSetTable.erase(it);
    m_RegisteredProbeSets.Remove(probeSetHash);
}

// Asks each set to copy its coefficients into its slice and returns whether a version has changed
// since the last call. CopyOutput is called for unchanged sets as well; the result tells Update
// whether to hand the output on.
bool EnlightenRuntimeManager::CollectProbeOutput()
{
    bool changed = false;
    for (auto& [hash, entry] : m_ProbeSetTable)
    {
        if (entry.firstProbe + entry.probeCount > m_ProbeOutput.size())
            continue;
        const uint32_t version = entry.set->CopyOutput(m_ProbeOutput[entry.firstProbe].sh,
                                                       size_t(entry.probeCount) * SphericalHarmonicsL2::kFloatCount);
        changed |= version != entry.version;
        entry.version = version;
    }
    return changed;
}

void EnlightenRuntimeManager::HandProbeOutput()
{
    if (LightProbes* probes = Probes())
        probes->SetRealtimeCoefficients(m_ProbeOutput.empty() ? nullptr : m_ProbeOutput.data(), int32_t(m_ProbeOutput.size()));
}

// Replaces the kit while the store keeps its data: systems and probe sets are unregistered without
// unloading, the old manager is deleted, and the loaded data is registered with the new one.
// Output textures may be different ones afterwards, so Update fetches them again.
void EnlightenRuntimeManager::CreateUpdateManager()
{
    RemoveAll(false);
    ReleaseUpdateManager();
    // Atlases no system uses any more go now, so that the systems added again get textures of the
    // format in force.
    ReleaseUnusedAtlases(false);
    const int32_t workers = WantedWorkerCount();
    // Recorded with the two values below so that NeedsRebuild can compare against what this kit
    // was made with.
    m_WorkerThreadCount = static_cast<uint32_t>(workers);
    m_OutputFormat = GetGIIrradianceFormat();
    m_LightmapsMode = CurrentLightmapsMode();
    Enlighten::UpdateManagerProperties properties;
    HLRTThreadGroup* group = workers > 0 ? HLRTThreadGroup::Create(workers) : nullptr;
    properties.threadGroup = group;
    m_UpdateManager = new HLRTManager(properties, group);
    // A new kit has no lights and no environment: everything is sent again.
    m_Lights.clear();
    m_RegisteredLights.Clear();
    m_SentLights.Clear();
    // The default hash stands for no environment, which is how a new kit starts; a scene without
    // one then needs no call.
    m_EnvironmentState = Hash128();
    m_UpdateManager->SetFalloffTable(MakeLightFalloffTable());
    // Forced, because the cached values may equal the current settings although the new kit has
    // not received them.
    UpdateParameters(true);
    UpdateSystems(m_Store.LoadedSystems(), true);
    UpdateProbeSets(m_Store.LoadedProbeSets(), true);
}

// RemoveAll has to run before this, as it does nothing once the kit is gone.
void EnlightenRuntimeManager::ReleaseUpdateManager()
{
    if (!m_UpdateManager)
        return;
    m_UpdateManager->FlushAndWait();
    delete m_UpdateManager;
    m_UpdateManager = nullptr;
}

bool EnlightenRuntimeManager::IsRealtimeGIOutputSharedExponent() const
{
    return m_OutputFormat == kTexFormatRGB9e5Float;
}

void EnlightenRuntimeManager::MarkAllSystemsDirty()
{
    for (const auto& [hash, entry] : m_SystemTable)
        m_DirtySystems.Insert(entry.guid);
}

// The input system hash serves as the dirty key, the same value as the kit guid under which
// AddSystem marks a new system. A default hash means that the renderer belongs to no system.
bool EnlightenRuntimeManager::MarkRendererSystemDirty(int32_t rendererInstanceID)
{
    const EnlightenSceneMapping* mapping = Mapping();
    if (!mapping)
        return false;
    const Hash128 hash = mapping->GetInputSystemHashForRenderer(rendererInstanceID);
    if (hash == Hash128())
        return false;
    m_DirtySystems.Insert(hash);
    return true;
}

// sRGB to linear for the emissive colour: the exact curve below 1, 1 at 1, a 2.2 power above.
float GIEmissiveToLinear(float v)
{
    // Zero and negative values take this branch too, so pow below never gets a negative base.
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    // For example, 0.5 becomes about 0.214 on the curve above, while 2 becomes about 4.59 here.
    return std::pow(v, 2.2f);
}

// Changes one renderer's emissive colour without drawing its materials: the colour goes into the
// dynamic workspace, the emissive buffer is rebuilt, and the system is queued for an albedo
// update. Returns false when the renderer, its system or its material data is unavailable, or when
// a kit call fails.
bool EnlightenRuntimeManager::SetRendererEmissiveColor(int32_t rendererInstanceID, const ColorRGBAf& color)
{
    const EnlightenSceneMapping* mapping = Mapping();
    const EnlightenRendererInformation* renderer = mapping ? mapping->GetRendererInformation(rendererInstanceID) : nullptr;
    if (!renderer || renderer->systemId < 0 || size_t(renderer->systemId) >= mapping->m_Systems.size())
        return false;
    const EnlightenSystemInformation& system = mapping->m_Systems[size_t(renderer->systemId)];
    RadiosityData* data = m_Store.FindSystemForUpdate(system.radiositySystemHash);
    if (!data || !data->materialData || (!data->HasDynamicBuffers() && !data->AllocateDynamicBuffers()))
        return false;
    const float linear[3] = {GIEmissiveToLinear(color.r), GIEmissiveToLinear(color.g), GIEmissiveToLinear(color.b)};
    const Enlighten::ClusterAlbedoWorkspaceMaterialData& material = *data->materialData;
    // Scratch memory for the two kit calls, freed before their results are checked so that the
    // failure return does not leak it. If the allocation fails, both results are false.
    void* lookup = Geo::GeoAlloc(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(material), 16,
                                 "Enlighten::CalcMaterialGuidsLookupWorkspaceSize(radData->materialData) 16");
    const Geo::GeoGuid instance = ToGuid(renderer->instanceHash), any{~0ull, ~0ull};
    const bool dynamic = lookup && Enlighten::InitialiseMaterialEmissiveAsDynamic(data->dynamicMaterialWorkspace, material,
                                                                                   instance, any, any, lookup);
    const bool set = lookup && Enlighten::SetMaterialEmissiveColour(data->dynamicMaterialWorkspace, material, instance,
                                                                     any, any, linear, lookup);
    Geo::GeoFree(lookup);
    if (!dynamic || !set || !InitialiseEmissiveFromTexture(*data))
        return false;
    m_AlbedoIssues.Insert(system.inputSystemHash);
    return true;
}

bool EnlightenRuntimeManager::InitialiseEmissiveFromTexture(RadiosityData& data)
{
    // Rows hold four bytes per texel without padding, so a texture 64 texels wide has a stride of
    // 256.
    const Enlighten::TextureParams emissive{data.emissiveTextureData, data.textureWidth, data.textureHeight,
                                            data.textureWidth * 4};
    return Enlighten::InitialiseEmissiveBufferFromTexture(data.dynamicMaterialWorkspace, *data.materialData, emissive,
                                                          1.0f, data.emissiveBuffer, 97.0f);
}

// Finds the store data for a kit guid and allocates its dynamic buffers on first use. Null means
// that the guid has no registered owner, that material data is missing or that the allocation
// failed.
RadiosityData* EnlightenRuntimeManager::DynamicDataOf(const Hash128& guid)
{
    const auto owner = m_OwnerOfGuid.find(guid);
    RadiosityData* data = owner != m_OwnerOfGuid.end() ? m_Store.FindSystemForUpdate(owner->second) : nullptr;
    if (!data || !data->materialData || (!data->HasDynamicBuffers() && !data->AllocateDynamicBuffers()))
        return nullptr;
    return data;
}

namespace
{
// The mapping's renderers of the system whose input hash is guid, as meta-pass records; empty
// when none of them is a loaded mesh renderer.
void GatherMetaPassRecords(const EnlightenSceneMapping* mapping, const Hash128& guid,
                           std::vector<MetaPassRendererRecord>& records)
{
    records.clear();
    if (mapping == nullptr)
        return;
    bool anyLoaded = false;
    for (const EnlightenSystemInformation& system : mapping->m_Systems)
    {
        if (system.inputSystemHash != guid)
            continue;
        const size_t begin = system.rendererIndex, end = begin + system.rendererSize;
        // The second bound ends the loop when a system's range reaches beyond the renderer list.
        for (size_t i = begin; i < end && i < mapping->m_Renderers.size(); ++i)
        {
            const EnlightenRendererInformation& renderer = mapping->m_Renderers[i];
            MetaPassRendererRecord record;
            record.renderer = renderer.renderer;
            const Vector4f& st = renderer.dynamicLightmapSTInSystem;
            record.lightmapST[0] = st.x, record.lightmapST[1] = st.y, record.lightmapST[2] = st.z,
            record.lightmapST[3] = st.w;
            records.push_back(record);
            // One loaded mesh renderer is enough to keep the records of the whole system,
            // including those of renderers that are not loaded.
            const Object* object = Object::IDToPointer(renderer.renderer);
            anyLoaded = anyLoaded || (object != nullptr && object->Is<MeshRenderer>());
        }
        break;
    }
    if (!anyLoaded)
        records.clear();
}
}  // namespace

// Fills the albedo and emissive textures of one system and turns them into the buffers that
// IssueAlbedoUpdate sends later. ProcessDirtySystems queues that step when this returns true.
bool EnlightenRuntimeManager::InitialiseSystemMaterials(const Hash128& guid)
{
    RadiosityData* data = DynamicDataOf(guid);
    if (!data)
        return false;
    std::vector<MetaPassRendererRecord> records;
    GatherMetaPassRecords(Mapping(), guid, records);
    if (!records.empty())
    {
        // The system's renderers drawn with their META passes at twice the output size, reduced
        // once after one dilation pass within the charts; emissive only after albedo.
        MetaPassRenderers renderers{records.data(), static_cast<int32_t>(records.size())};
        const GISettings* settings = Settings();
        const MetaPassDraw draw = MakeRendererMetaPassDraw(renderers, settings ? settings->m_AlbedoBoost : 1.0f,
                                                           GetActiveColorSpace() == kLinearColorSpace);
        // A 64 by 32 output is drawn at 128 by 64.
        const int32_t w = data->textureWidth * 2, h = data->textureHeight * 2;
        if (!RenderGIAlbedo(w, h, draw, data->albedoTextureData, 1, 1, data->chartIndexMap) ||
            !RenderGIEmissive(w, h, draw, data->emissiveTextureData, 1, 1, data->chartIndexMap))
            return false;
    }
    else
    {
        // Systems whose renderers are not loaded (precomputed data alone): the precomputed albedo
        // texture stands in when it has the system's size; the emissive texture keeps what it holds.
        const Geo::GeoRGBXTexture* precomputed = data->rgbxTexture;
        // The size test guards the copy, which moves width times height times 4 bytes, 8192 for 64
        // by 32. When it fails, the albedo texture keeps what it holds.
        if (precomputed && precomputed->GetTexels() && precomputed->GetWidth() == data->textureWidth &&
            precomputed->GetHeight() == data->textureHeight)
            std::memcpy(data->albedoTextureData, precomputed->GetTexels(),
                        size_t(data->textureWidth) * size_t(data->textureHeight) * 4);
    }
    const Enlighten::TextureParams albedo{data->albedoTextureData, data->textureWidth, data->textureHeight,
                                          data->textureWidth * 4};
    return Enlighten::InitialiseAlbedoBufferFromTexture(data->dynamicMaterialWorkspace, *data->materialData, albedo, 1.0f,
                                                        data->albedoBuffer) &&
           InitialiseEmissiveFromTexture(*data);
}

// Prepares each marked system and moves it to m_AlbedoIssues on success. The clear also drops
// systems that failed; they come back when something marks them again.
void EnlightenRuntimeManager::ProcessDirtySystems()
{
    for (size_t i = 0; i < m_DirtySystems.Size(); ++i)
        if (InitialiseSystemMaterials(m_DirtySystems[i]))
            m_AlbedoIssues.Insert(m_DirtySystems[i]);
    m_DirtySystems.Clear();
}

bool EnlightenRuntimeManager::IssueAlbedoUpdate(const Hash128& guid)
{
    RadiosityData* data = DynamicDataOf(guid);
    if (!data)
        return false;
    Enlighten::UpdateAlbedoBuffer(data->dynamicMaterialWorkspace, *data->materialData, data->albedoBuffer);
    Enlighten::UpdateEmissiveBuffer(data->dynamicMaterialWorkspace, *data->materialData, data->emissiveBuffer);
    return Enlighten::EnqueueSystemAlbedo(*m_UpdateManager, ToGuid(guid), {data->albedoBuffer, data->emissiveBuffer});
}

// Sends pending changes and starts one kit update. While the kit is busy it returns early and
// keeps the dirty marks and issues for a later call. Materials are processed before the albedo
// issues they add to, and all inputs are sent before the kit's own Update runs.
void EnlightenRuntimeManager::Update()
{
    const GISettings* settings = Settings();
    if (!settings || !settings->m_EnableRealtimeLightmaps || !m_UpdateManager)
        return;
    if (NeedsRebuild())
    {
        // The systems added again have new output textures (the old ones went with their
        // atlases): the renderers are handed those, and the new kit gets every system's albedo.
        CreateUpdateManager();
        UpdateRealtimeLightmaps();
        MarkAllSystemsDirty();
    }
    if (m_UpdateManager->IsBusy())
        return;
    ProcessDirtySystems();
    UpdateEnvironment();
    UpdateLights();
    UpdateParameters(false);
    for (size_t i = 0; i < m_AlbedoIssues.Size(); ++i)
        if (!IssueAlbedoUpdate(m_AlbedoIssues[i]))
            ErrorString("Failed to issue albedo update.");
    m_AlbedoIssues.Clear();
    m_UpdateManager->Update();
    ++m_KitUpdates;
    // The kit wrote its outputs inside Update (the commit point): apply what it marked dirty.
    for (auto& [hash, record] : m_Atlases)
        ApplyDirtyAtlasTextures(*record);
    ReleaseUnusedAtlases(false);
    if (CollectProbeOutput())
        HandProbeOutput();
}

// The deadline is a point on the steady clock, in nanoseconds since that clock's epoch, not a
// duration. Without a kit there is nothing to wait for and the result is true.
bool EnlightenRuntimeManager::WaitForSolve(uint64_t deadlineNanoseconds)
{
    if (m_UpdateManager == nullptr)
        return true;
    return m_UpdateManager->WaitUntilIdle(
        std::chrono::steady_clock::time_point{std::chrono::nanoseconds(deadlineNanoseconds)});
}

// Acts when the environment's hash has changed. The default hash means no environment and clears
// it; it results from missing inputs, missing settings or unused realtime GI.
void EnlightenRuntimeManager::UpdateEnvironment()
{
    const GISettings* settings = Settings();
    Hash128 state;
    if (m_Inputs && settings && settings->IsRealtimeGIUsed())
        state = ComputeEnvironmentHash(m_Inputs->ambient);
    if (state == m_EnvironmentState)
        return;
    if (state == Hash128())
    {
        m_UpdateManager->ClearEnvironment(m_EnvironmentGuid);
    }
    else
    {
        // A state other than the default implies that m_Inputs is set, so it can be used here. A
        // resolution of 16 needs 16 * 16 * 24 = 6144 elements.
        m_EnvironmentTexels.resize(size_t(m_EnvironmentResolution) * m_EnvironmentResolution * 24);
        if (RenderEnvironmentCube(m_Inputs->ambient, m_EnvironmentResolution, m_EnvironmentTexels.data()))
        {
            m_UpdateManager->UpdateEnvironment(m_EnvironmentGuid, m_EnvironmentResolution, m_EnvironmentTexels.data());
            ++m_EnvironmentUploads;
        }
        else
        {
            m_UpdateManager->ClearEnvironment(m_EnvironmentGuid);
        }
    }
    m_UpdateManager->SetAllSystemsForFullUpdate();
    // Stored even when rendering the cube failed, so the same inputs are not tried again on each
    // call.
    m_EnvironmentState = state;
}

// Lights are identified by a hash of their inputs, so a changed light appears as one hash removed
// and another added; there is no update in place. Without inputs or settings the list is empty and
// all registered lights are removed.
void EnlightenRuntimeManager::UpdateLights()
{
    const GISettings* settings = Settings();
    std::vector<const GILightInputs*> lights;
    if (m_Inputs && settings)
        CollectRealtimeGILights(m_Inputs->lights, settings->m_EnableRealtimeLightmaps, lights);
    Hash128Set wanted;
    std::map<Hash128, const GILightInputs*> byHash;
    for (const GILightInputs* light : lights)
    {
        Hash128 hash = ComputeLightHash(*light, m_Inputs->lightSettings);
        const uint32_t mask = GetGILightmappingMask(*light);
        SpookyHashAppend(&mask, sizeof(mask), hash);
        wanted.Insert(hash);
        // Lights with equal hashes share one entry, and the later one is kept.
        byHash[hash] = light;
    }
    dynamic_array<Hash128> removed(MemLabel::GI), added(MemLabel::GI);
    ComputeSetChanges(m_RegisteredLights, wanted, removed, added);
    for (const Hash128& hash : removed)
    {
        // Registered but never sent lights are removed all the same (the kit ignores them).
        m_UpdateManager->RemoveLight(ToGuid(hash));
        m_SentLights.Remove(hash);
        m_RegisteredLights.Remove(hash);
        m_Lights.erase(hash);
    }
    for (const Hash128& hash : added)
    {
        const GILightInputs& light = *byHash[hash];
        // Registered even if it is not sent, so a light with zero bounce or a type the kit does
        // not take is not seen as added again on each call.
        m_RegisteredLights.Insert(hash);
        m_Lights[hash] = light.instanceID;
        const bool kitType = light.type == kGILightSpot || light.type == kGILightDirectional || light.type == kGILightPoint;
        if (light.bounceIntensity != 0.0f && kitType)
            SendLight(light, hash);
    }
}

// Expects a type that UpdateLights lets through, as anything but spot and directional is sent as a
// point light.
void EnlightenRuntimeManager::SendLight(const GILightInputs& light, const Hash128& hash)
{
    Enlighten::LightRecord record{};
    record.guid[0] = hash.hash1;
    record.guid[1] = hash.hash2;
    record.type = light.type == kGILightSpot ? Enlighten::kLightSpot
                  : light.type == kGILightDirectional ? Enlighten::kLightDirectional
                                                      : Enlighten::kLightPoint;
    const Matrix4x4f& m = light.localToWorld;
    for (int i = 0; i < 3; ++i)
    {
        record.position[i] = m.Get(i, 3);
        record.direction[i] = m.Get(i, 2);
    }
    const float bounce = light.bounceIntensity;
    const float channels[3] = {light.color.r, light.color.g, light.color.b};
    // With linear intensity the channel is converted first and then scaled; otherwise the scaled
    // product is converted. For a channel of 0.5, intensity 2 and bounce 1, the first way converts
    // 0.5 and doubles the result, the second converts 1.
    for (int i = 0; i < 3; ++i)
        record.colour[i] = m_Inputs->lightSettings.linearIntensity
                               ? GammaToLinearSpace(channels[i]) * light.intensity * bounce
                               : GammaToLinearSpace(light.intensity * channels[i] * bounce);
    record.range = light.range;
    // The whole cone angle in radians. For 60 degrees outer is about 1.047, the scaled tangent
    // gives an inner angle of about 0.787, and the cosines of the half angles are about 0.866 and
    // 0.924.
    const float outer = light.spotAngle / 360.0f * 2.0f * 3.14159265f;
    const float inner = 2.0f * std::atan(std::tan(outer / 2.0f) * 0.71875f);
    record.spotCosOuter = std::cos(outer / 2.0f);
    record.spotCosInner = std::cos(inner / 2.0f);
    m_UpdateManager->EnqueueCommand(Enlighten::UpdateLightCommand(record));
    m_SentLights.Insert(hash);
}

float GILightAttenuation(float d2)
{
    const float a = 1.0f / (1.0f + 25.0f * d2);
    if (d2 < 0.64f)
        return a;
    if (d2 > 1.0f)
        return 0.0f;
    return a * (1.0f - (d2 - 0.64f) / 0.36f);
}

Enlighten::FalloffTable MakeLightFalloffTable()
{
    static const float kSamples[13] = {0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f, 0.32732683f,
                                       0.2857143f,  0.25f,        0.21821789f, 0.18898223f, 0.1611646f,
                                       0.13363062f, 0.10482848f, 0.07142857f};
    Enlighten::FalloffTable table = Enlighten::DefaultFalloffTable();
    table.values[0] = table.values[1] = 0.0f;
    // The samples are distances that shrink from about 0.68 to 0.07, so the entries grow: entry 2
    // gets about 0.079 and entry 14 about 0.887. Entries after that keep the kit's defaults.
    for (int i = 0; i < 13; ++i)
        table.values[i + 2] = GILightAttenuation(kSamples[i] * kSamples[i]);
    return table;
}

// Sends the parameters when forced or when a value differs from the ones recorded at the last
// send. The kit must exist, which CreateUpdateManager and Update ensure. Without settings each
// value is 1.
void EnlightenRuntimeManager::UpdateParameters(bool force)
{
    const GISettings* settings = Settings();
    const float bounce = settings ? settings->m_BounceScale : 1.0f;
    const float indirect = settings ? settings->m_IndirectOutputScale : 1.0f;
    const float coherence = settings ? settings->m_TemporalCoherenceThreshold : 1.0f;
    if (!force && m_Parameters.state == 2 && bounce == m_Parameters.bounceScale &&
        indirect == m_Parameters.indirectOutputScale && coherence == m_Parameters.temporalCoherenceThreshold)
        return;
    m_Parameters = {2, bounce, indirect, coherence};
    // The kit's solver takes the bounce scale (its per-bounce transfer scale).
    m_UpdateManager->SetIndirectScale(bounce);
    m_UpdateManager->SetUpdateCount(-1);
    ++m_ParameterSends;
}

EnlightenRuntimeManager* GetEnlightenRuntimeManager() { return gManager; }

// The kit services are installed before the manager is built, and the manager is published last,
// once it is complete. A second call does nothing.
void InitializeEnlightenModule()
{
    if (gManager)
        return;
    InstallGIKitServices();
    gManager = new EnlightenRuntimeManager();
    SetIEnlighten(gManager);
}

// Undoes the initialisation in reverse order: the interface is withdrawn before the manager goes,
// and the kit services stay until the manager's destructor, which still uses the kit, has run.
void CleanupEnlightenModule()
{
    if (!gManager)
        return;
    SetIEnlighten(nullptr);
    delete gManager;
    gManager = nullptr;
    UninstallGIKitServices();
}
