#pragma once
// The precomputed data of GI systems (by radiosity hash) and probe sets (by probe-set hash): which
// hashes are wanted, loaded, pending; loading their files (GIDataFiles.h) and releasing them.
//
//     store.LoadSystems(folder, wanted);   // each hash without an entry: iws, vis, rsc+rgb+ecm, caw
//     store.CommitPending();               // completed loads become loaded
//     store.UnloadSystemsNotIn(wanted);
//
// An entry whose load failed in part stays (incomplete, never committed) until it is unloaded;
// later loads skip it. Main thread only.
#include <map>

#include "Kits/Enlighten/EnlightenMaterials.h"
#include "Kits/Enlighten/EnlightenObjects.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GI/GIDataFiles.h"

// A sorted set of hashes without duplicates, with a combined hash (SpookyHash chained over the
// keys in sorted order from seeds 0) that does not depend on the order of insertion.
class Hash128Set
{
public:
    void Insert(const Hash128& key);
    void Remove(const Hash128& key);
    bool Contains(const Hash128& key) const;
    void Clear();
    size_t Size() const;
    const Hash128& operator[](size_t i) const;
    Hash128 CombinedHash() const;
    bool operator==(const Hash128Set& other) const { return CombinedHash() == other.CombinedHash(); }

private:
    void Prepare() const;
    mutable dynamic_array<Hash128> m_Items;
    mutable bool m_NeedsSort = false;
    mutable bool m_HashStale = true;
    mutable Hash128 m_Combined;
};

// Keys of `from` that are not in `to` (removed) and keys of `to` not in `from` (added); nothing when
// the combined hashes are equal.
void ComputeSetChanges(const Hash128Set& from, const Hash128Set& to, dynamic_array<Hash128>& removed,
                       dynamic_array<Hash128>& added);

struct RadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;
    VisibilityData* visibility = nullptr;
    Enlighten::RadSystemCore* systemCore = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    Geo::GeoRGBXTexture* rgbxTexture = nullptr;
    ChartIndexMap* chartIndexMap = nullptr;
    // The buffers of albedo and emissive updates, made on first need (AllocateDynamicBuffers) from
    // the kit allocator and kept until the data is released: the albedo and emissive textures
    // (RGBA8, the core's output size, zero at first), the dynamic material workspace and the two
    // cluster buffers.
    uint8_t* albedoTextureData = nullptr;
    uint8_t* emissiveTextureData = nullptr;
    int32_t textureWidth = 0, textureHeight = 0;
    Enlighten::DynamicMaterialWorkspace* dynamicMaterialWorkspace = nullptr;
    Enlighten::AlbedoBuffer* albedoBuffer = nullptr;
    Enlighten::EmissiveBuffer* emissiveBuffer = nullptr;
    // False unless the core, the material data and the input workspace are present and all five
    // buffers exist afterwards.
    bool AllocateDynamicBuffers();
    bool HasDynamicBuffers() const;
    void ReleaseDynamicBuffers();
    void Release();
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* core = nullptr;
    ProbeSetPositions* positions = nullptr;
    void Release();
};

class GIDataStore
{
public:
    GIDataStore() = default;
    ~GIDataStore();
    GIDataStore(const GIDataStore&) = delete;
    GIDataStore& operator=(const GIDataStore&) = delete;

    // True when every load succeeded.
    bool LoadSystems(const core::string& folder, const Hash128Set& wanted);
    bool LoadProbeSets(const core::string& folder, const Hash128Set& wanted);
    void CommitPending();
    void UnloadSystem(const Hash128& hash);
    void UnloadProbeSet(const Hash128& hash);
    void UnloadSystemsNotIn(const Hash128Set& wanted);
    void UnloadProbeSetsNotIn(const Hash128Set& wanted);
    void UnloadAll();
    // Unloads every loaded system whose radiosity hash is not in registered (the systems the kit has).
    void UnloadOrphans(const Hash128Set& registered);

    const RadiosityData* FindSystem(const Hash128& hash) const;
    // The same entry for its dynamic buffers.
    RadiosityData* FindSystemForUpdate(const Hash128& hash);
    const ProbeSetData* FindProbeSet(const Hash128& hash) const;
    const Hash128Set& LoadedSystems() const { return m_LoadedSystems; }
    const Hash128Set& LoadedProbeSets() const { return m_LoadedProbeSets; }
    const Hash128Set& PendingSystems() const { return m_PendingSystems; }
    // Every radiosity hash with an entry, complete or not.
    void SystemEntries(dynamic_array<Hash128>& out) const;

private:
    bool LoadSystemCore(const core::string& folder, const Hash128& hash);
    RadiosityData& Entry(const Hash128& hash) { return m_Systems[hash]; }

    Hash128Set m_LoadedSystems, m_PendingSystems;
    std::map<Hash128, RadiosityData> m_Systems;
    Hash128Set m_LoadedProbeSets, m_PendingProbeSets;
    std::map<Hash128, ProbeSetData> m_ProbeSets;
};
