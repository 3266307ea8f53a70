/*
 * Keeps the loaded GI data of systems and probe sets by hash and owns its memory. GIDataStore
 * holds the data in two maps, while sorted hash sets tell which entries are pending and which are
 * loaded. A complete load leaves its hash pending, CommitPending moves it to the loaded set, and
 * unloading frees the entry and drops the hash from both sets. RadiosityData and ProbeSetData free
 * nothing when destroyed, so an entry must be released before it is erased.
 */
#include "Runtime/GI/GIDataStore.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Math/SpookyHash.h"
#include "Runtime/Core/Startup/Log.h"

// Brings the lazy state up to date before a query, so a run of Inserts costs one sort. std::unique
// needs sorted items, and the hash comes last so that it depends only on the keys. Even const
// queries can change members through this call.
void Hash128Set::Prepare() const
{
    if (m_NeedsSort)
    {
        std::sort(m_Items.begin(), m_Items.end());
        m_Items.resize_uninitialized(size_t(std::unique(m_Items.begin(), m_Items.end()) - m_Items.begin()));
        m_NeedsSort = false;
        m_HashStale = true;
    }
    if (m_HashStale)
    {
        // Restarting from the same value matters: chaining onto the old result would give equal
        // sets different hashes.
        m_Combined = Hash128();
        for (const Hash128& key : m_Items)
            SpookyHashAppend(&key, sizeof(key), m_Combined);
        m_HashStale = false;
    }
}

void Hash128Set::Insert(const Hash128& key)
{
    m_Items.push_back(key);
    m_NeedsSort = m_HashStale = true;
}

void Hash128Set::Remove(const Hash128& key)
{
    // Sorts for the binary search and also drops duplicates, so taking out one item removes the
    // key entirely.
    Prepare();
    auto at = std::lower_bound(m_Items.begin(), m_Items.end(), key);
    if (at == m_Items.end() || !(*at == key))
        return;
    *at = m_Items.back();
    // The last item has filled the gap: {1,2,3,4} without 2 becomes {1,4,3}, which must be sorted
    // again.
    m_Items.pop_back();
    m_NeedsSort = m_HashStale = true;
}

bool Hash128Set::Contains(const Hash128& key) const
{
    Prepare();
    return std::binary_search(m_Items.begin(), m_Items.end(), key);
}

void Hash128Set::Clear()
{
    m_Items.clear();
    m_NeedsSort = false;
    m_HashStale = true;
}

size_t Hash128Set::Size() const
{
    Prepare();
    return m_Items.size();
}

// i must be below Size(), and the reference is good only until the set changes.
const Hash128& Hash128Set::operator[](size_t i) const
{
    Prepare();
    return m_Items[i];
}

Hash128 Hash128Set::CombinedHash() const
{
    Prepare();
    return m_Combined;
}

void ComputeSetChanges(const Hash128Set& from, const Hash128Set& to, dynamic_array<Hash128>& removed,
                       dynamic_array<Hash128>& added)
{
    removed.clear();
    added.clear();
    if (from == to)
        return;
    size_t i = 0, j = 0;
    const size_t n = from.Size(), m = to.Size();
    // Merges two sorted lists. From {1,3,5} to {3,4}: 1 is removed, 3 is in both and skipped, 4 is
    // added, and 5 is removed once the second list has run out.
    while (i < n || j < m)
    {
        if (j == m || (i < n && from[i] < to[j]))
            removed.push_back(from[i++]);
        else if (i == n || to[j] < from[i])
            added.push_back(to[j++]);
        else
            ++i, ++j;
    }
}

bool RadiosityData::AllocateDynamicBuffers()
{
    if (!systemCore || !materialData || !inputWorkspace)
        return false;
    using namespace Enlighten;
    // Sizes come from stored counts: a workspace or material data whose blocks do not hold them
    // gives size 0 and nothing is allocated.
    const size_t workspaceBytes = CalcDynamicMaterialWorkspaceSize(*materialData);
    if (workspaceBytes == 0 || CalcAlbedoBufferSize(*inputWorkspace) == 0)
        return false;
    // This workspace and the two cluster buffers are kept if they exist, so a repeated call makes
    // only the missing ones. The two textures are replaced and zeroed each time.
    if (!dynamicMaterialWorkspace)
        dynamicMaterialWorkspace = CreateDynamicMaterialWorkspace(
            *materialData, Geo::GeoAlloc(CalcDynamicMaterialWorkspaceSize(*materialData), 16, "dynamicMaterialWorkspaceSize 16"));
    if (!albedoBuffer)
        albedoBuffer = CreateAlbedoBuffer(*inputWorkspace, Geo::GeoAlloc(CalcAlbedoBufferSize(*inputWorkspace), 16, "albedoBuffersSize 16"));
    if (!emissiveBuffer)
        emissiveBuffer =
            CreateEmissiveBuffer(*inputWorkspace, Geo::GeoAlloc(CalcEmissiveBufferSize(*inputWorkspace), 16, "emissiveBuffersSize 16"));
    Geo::GeoFree(albedoTextureData);
    Geo::GeoFree(emissiveTextureData);
    textureWidth = int32_t(systemCore->header.outputWidth);
    textureHeight = int32_t(systemCore->header.outputHeight);
    // Four bytes per texel: 64 x 32 takes 8192. The minimum of 1 avoids a zero-size request when a
    // dimension is 0, since HasDynamicBuffers judges by the pointers.
    const size_t bytes = std::max<size_t>(1, size_t(textureWidth) * size_t(textureHeight) * 4);
    albedoTextureData = static_cast<uint8_t*>(Geo::GeoAlloc(bytes, 16, "width * height * 4 16"));
    emissiveTextureData = static_cast<uint8_t*>(Geo::GeoAlloc(bytes, 16, "width * height * 4 16"));
    if (albedoTextureData)
        std::memset(albedoTextureData, 0, bytes);
    if (emissiveTextureData)
        std::memset(emissiveTextureData, 0, bytes);
    return HasDynamicBuffers();
}

bool RadiosityData::HasDynamicBuffers() const
{
    return dynamicMaterialWorkspace && albedoBuffer && emissiveBuffer && albedoTextureData && emissiveTextureData;
}

void RadiosityData::ReleaseDynamicBuffers()
{
    // The casts give the list a single element type. GeoFree gets what the Create functions
    // returned, so that must be the start of the block each was given.
    for (void* buffer : {static_cast<void*>(dynamicMaterialWorkspace), static_cast<void*>(albedoBuffer),
                         static_cast<void*>(emissiveBuffer), static_cast<void*>(albedoTextureData),
                         static_cast<void*>(emissiveTextureData)})
        Geo::GeoFree(buffer);
    dynamicMaterialWorkspace = nullptr, albedoBuffer = nullptr, emissiveBuffer = nullptr;
    albedoTextureData = nullptr, emissiveTextureData = nullptr;
}

void RadiosityData::Release()
{
    // After all parts are freed, the assignment at the end nulls the pointers so that none is used
    // or freed again.
    ReleaseDynamicBuffers();
    Enlighten::FreeInputWorkspace(inputWorkspace);
    DestroyVisibilityData(visibility);
    Enlighten::FreeRadSystemCore(systemCore);
    Enlighten::FreeClusterAlbedoWorkspaceMaterialData(materialData);
    DestroyRGBXTexture(rgbxTexture);
    DestroyChartIndexMap(chartIndexMap);
    *this = RadiosityData();
}

void ProbeSetData::Release()
{
    Enlighten::FreeRadProbeSetCore(core);
    DestroyProbeSetPositions(positions);
    *this = ProbeSetData();
}

// Destroying the maps would drop only the pointers, not the memory behind them.
GIDataStore::~GIDataStore() { UnloadAll(); }

bool GIDataStore::LoadSystemCore(const core::string& folder, const Hash128& hash)
{
    Enlighten::RadSystemCore* core = nullptr;
    if (!LoadRadSystemCore(folder, hash, core))
        return false;
    Entry(hash).systemCore = core;
    Geo::GeoRGBXTexture* texture = nullptr;
    ChartIndexMap* map = nullptr;
    const bool textureOk = LoadRGBXTexture(folder, hash, texture);
    if (textureOk)
        Entry(hash).rgbxTexture = texture;
    const bool mapOk = textureOk && LoadChartIndexMap(folder, hash, map);
    if (mapOk)
        Entry(hash).chartIndexMap = map;
    if (!mapOk)
    {
        // Drops the whole entry, including the workspace and visibility data that LoadSystems
        // stored before this call.
        UnloadSystem(hash);
        return false;
    }
    m_PendingSystems.Insert(hash);
    return true;
}

bool GIDataStore::LoadSystems(const core::string& folder, const Hash128Set& wanted)
{
    bool all = true;
    for (size_t i = 0; i < wanted.Size(); ++i)
    {
        const Hash128 hash = wanted[i];
        // Uses count because operator[] would create an entry. If no part of a hash loads, no
        // entry is made and a later call tries again.
        if (m_Systems.count(hash))
            continue;
        Enlighten::InputWorkspace* workspace = nullptr;
        VisibilityData* visibility = nullptr;
        Enlighten::ClusterAlbedoWorkspaceMaterialData* material = nullptr;
        const bool workspaceOk = LoadInputWorkspace(folder, hash, workspace);
        if (workspaceOk)
            Entry(hash).inputWorkspace = workspace;
        const bool visibilityOk = LoadVisibilityData(folder, hash, visibility);
        if (visibilityOk)
            Entry(hash).visibility = visibility;
        // May erase the entry, so each part is stored through a new Entry(hash) lookup; a
        // reference kept across this call could dangle. The material is tried even when this
        // fails.
        const bool coreOk = LoadSystemCore(folder, hash);
        const bool materialOk = LoadClusterAlbedoWorkspaceMaterialData(folder, hash, material);
        if (materialOk)
            Entry(hash).materialData = material;
        if (!(workspaceOk && visibilityOk && coreOk && materialOk))
        {
            // A pending hash with a missing part is not complete.
            m_PendingSystems.Remove(hash);
            ErrorString(Format("Failed loading Enlighten system data for hash: 0x%s", Hash128ToString(&hash).c_str()).c_str());
            all = false;
        }
    }
    return all;
}

bool GIDataStore::LoadProbeSets(const core::string& folder, const Hash128Set& wanted)
{
    bool all = true;
    for (size_t i = 0; i < wanted.Size(); ++i)
    {
        const Hash128 hash = wanted[i];
        if (m_ProbeSets.count(hash))
            continue;
        Enlighten::RadProbeSetCore* core = nullptr;
        if (!LoadRadProbeSetCore(folder, hash, core))
        {
            all = false;
            continue;
        }
        m_ProbeSets[hash].core = core;
        ProbeSetPositions* positions = nullptr;
        if (!LoadProbeSetPositions(folder, hash, positions))
        {
            // Unlike a system, a probe set is dropped when a part fails. Between calls each entry
            // therefore has both core and positions, and a later load tries the failed hash again.
            UnloadProbeSet(hash);
            all = false;
            continue;
        }
        m_ProbeSets[hash].positions = positions;
        m_PendingProbeSets.Insert(hash);
    }
    return all;
}

// Pending hashes gather over any number of load calls until this one. A hash unloaded in the
// meantime has left the pending set and is not committed.
void GIDataStore::CommitPending()
{
    for (size_t i = 0; i < m_PendingSystems.Size(); ++i)
        m_LoadedSystems.Insert(m_PendingSystems[i]);
    m_PendingSystems.Clear();
    for (size_t i = 0; i < m_PendingProbeSets.Size(); ++i)
        m_LoadedProbeSets.Insert(m_PendingProbeSets[i]);
    m_PendingProbeSets.Clear();
}

// Does nothing for an unknown hash. The argument is read again after the erase, so it must not
// refer to the key inside the map entry or to an item of the hash sets.
void GIDataStore::UnloadSystem(const Hash128& hash)
{
    if (auto it = m_Systems.find(hash); it != m_Systems.end())
    {
        it->second.Release();
        m_Systems.erase(it);
    }
    m_LoadedSystems.Remove(hash);
    m_PendingSystems.Remove(hash);
}

void GIDataStore::UnloadProbeSet(const Hash128& hash)
{
    if (auto it = m_ProbeSets.find(hash); it != m_ProbeSets.end())
    {
        it->second.Release();
        m_ProbeSets.erase(it);
    }
    m_LoadedProbeSets.Remove(hash);
    m_PendingProbeSets.Remove(hash);
}

// Every entry, loaded or incomplete: an incomplete one left behind would make every later load of
// its hash skip it.
template <typename Entries>
static void CollectUnwanted(const Entries& entries, const Hash128Set& wanted, dynamic_array<Hash128>& out)
{
    // Only copies hashes; the callers unload afterwards, because erasing during this walk would
    // invalidate the iterator.
    for (const auto& entry : entries)
        if (!wanted.Contains(entry.first))
            out.push_back(entry.first);
}

void GIDataStore::UnloadSystemsNotIn(const Hash128Set& wanted)
{
    dynamic_array<Hash128> removed;
    CollectUnwanted(m_Systems, wanted, removed);
    for (const Hash128& hash : removed)
        UnloadSystem(hash);
}

void GIDataStore::UnloadOrphans(const Hash128Set& registered)
{
    dynamic_array<Hash128> orphans;
    // Walks the loaded set, not the map, so pending and incomplete entries stay. The hashes are
    // gathered first because UnloadSystem removes items from the set being indexed.
    for (size_t i = 0; i < m_LoadedSystems.Size(); ++i)
        if (!registered.Contains(m_LoadedSystems[i]))
            orphans.push_back(m_LoadedSystems[i]);
    for (const Hash128& hash : orphans)
        UnloadSystem(hash);
}

void GIDataStore::UnloadProbeSetsNotIn(const Hash128Set& wanted)
{
    dynamic_array<Hash128> removed;
    CollectUnwanted(m_ProbeSets, wanted, removed);
    for (const Hash128& hash : removed)
        UnloadProbeSet(hash);
}

// Clears the maps and all four sets together, so no set names a hash without data and the store
// can load again.
void GIDataStore::UnloadAll()
{
    for (auto& entry : m_Systems)
        entry.second.Release();
    m_Systems.clear();
    for (auto& entry : m_ProbeSets)
        entry.second.Release();
    m_ProbeSets.clear();
    m_LoadedSystems.Clear();
    m_PendingSystems.Clear();
    m_LoadedProbeSets.Clear();
    m_PendingProbeSets.Clear();
}

// Also finds incomplete entries, so callers must check the parts they use. The pointer survives
// loads of other hashes, since std::map does not move its elements, and ends when this entry is
// unloaded.
const RadiosityData* GIDataStore::FindSystem(const Hash128& hash) const
{
    auto it = m_Systems.find(hash);
    return it == m_Systems.end() ? nullptr : &it->second;
}

RadiosityData* GIDataStore::FindSystemForUpdate(const Hash128& hash)
{
    auto it = m_Systems.find(hash);
    return it == m_Systems.end() ? nullptr : &it->second;
}

const ProbeSetData* GIDataStore::FindProbeSet(const Hash128& hash) const
{
    auto it = m_ProbeSets.find(hash);
    return it == m_ProbeSets.end() ? nullptr : &it->second;
}

void GIDataStore::SystemEntries(dynamic_array<Hash128>& out) const
{
    out.clear();
    // The map is ordered, so the hashes come out ascending and without duplicates.
    for (const auto& entry : m_Systems)
        out.push_back(entry.first);
}
