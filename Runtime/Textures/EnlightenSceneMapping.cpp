/*
 * Holds tables of renderers, systems, atlases and terrain chunks, and merges whole scenes into
 * them or takes them out again. The tables refer to each other by index: a renderer to its system,
 * a system to its first renderer and its atlas, an atlas and a terrain record to their first
 * system. AddScene therefore shifts the indices of what it appends, and RemoveScene those behind
 * the gap, with m_SceneRanges recording which systems each scene brought. Lookups by renderer id
 * use m_RendererIndex, a sorted side table that has to be rebuilt whenever m_Renderers changes.
 */
#include "Runtime/Textures/EnlightenSceneMapping.h"

#include <algorithm>

namespace SceneRangeList
{
// A count of 0 leaves the list empty, whereas Append records a range even for a scene without
// systems, so that Find still knows the scene.
void ResetToSingleScene(dynamic_array<SceneIndexRange>& list, int32_t sceneHandle, int32_t count)
{
    list.clear();
    if (count != 0)
        list.push_back(SceneIndexRange{sceneHandle, 0, count});
}

void Append(dynamic_array<SceneIndexRange>& list, int32_t sceneHandle, int32_t first, int32_t count)
{
    list.push_back(SceneIndexRange{sceneHandle, first, count});
}

// Gives the position RemoveScene expects. The first match wins; -1 for an unknown scene is a value
// RemoveScene ignores.
int32_t Find(const dynamic_array<SceneIndexRange>& list, int32_t sceneHandle)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].sceneHandle == sceneHandle)
            return static_cast<int32_t>(i);
    return -1;
}
}  // namespace SceneRangeList

EnlightenSceneMapping::EnlightenSceneMapping(MemoryLabel label)
    : m_Renderers(label), m_Systems(label), m_Probesets(label), m_SystemAtlases(label), m_TerrainChunks(label),
      m_SceneRanges(label), m_RendererIndex(label)
{
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemFirstRenderer(int32_t systemIndex) const
{
    if (systemIndex < 0 || static_cast<size_t>(systemIndex) >= m_Systems.size())
        return nullptr;
    // The renderer index is checked as well as the system index. rendererSize is not looked at, so
    // a result does not prove that the system has renderers; GetSystemRendererCount tells that.
    const uint32_t first = m_Systems[systemIndex].rendererIndex;
    return first < m_Renderers.size() ? &m_Renderers[first] : nullptr;
}

uint32_t EnlightenSceneMapping::GetSystemRendererCount(int32_t systemIndex) const
{
    if (systemIndex < 0 || static_cast<size_t>(systemIndex) >= m_Systems.size())
        return 0;
    return m_Systems[systemIndex].rendererSize;
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetRendererInformation(int32_t rendererInstanceID) const
{
    // Binary search, valid only while the index is sorted and matches m_Renderers, because the
    // position found is used directly. For repeated ids it lands on the first entry, which is the
    // earliest renderer: ids 30, 10, 30 are indexed as (10, 1), (30, 0), (30, 2), and a search for
    // 30 gives renderer 0.
    const auto at = std::lower_bound(m_RendererIndex.begin(), m_RendererIndex.end(), rendererInstanceID,
                                     [](const RendererIndexEntry& e, int32_t id) { return e.instanceID < id; });
    if (at == m_RendererIndex.end() || at->instanceID != rendererInstanceID)
        return nullptr;
    return &m_Renderers[at->position];
}

Hash128 EnlightenSceneMapping::GetInputSystemHashForRenderer(int32_t rendererInstanceID) const
{
    const EnlightenRendererInformation* renderer = GetRendererInformation(rendererInstanceID);
    // An unknown renderer and a renderer whose system is not in the table both give the default
    // hash, so the caller cannot tell them apart.
    if (renderer == nullptr || renderer->systemId < 0 || static_cast<size_t>(renderer->systemId) >= m_Systems.size())
        return Hash128();
    return m_Systems[renderer->systemId].inputSystemHash;
}

void EnlightenSceneMapping::GetRadiositySystemHashes(dynamic_array<Hash128>& out) const
{
    out.resize(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        out[i] = m_Systems[i].radiositySystemHash;
}

void EnlightenSceneMapping::GetProbesetHashes(dynamic_array<Hash128>& out) const
{
    out.assign(m_Probesets.begin(), m_Probesets.end());
}

// A terrain record is not matched by an id of its own: the terrain is recognized by the first
// renderer of the record's first system. A record whose system or renderer does not exist is
// passed over.
const EnlightenTerrainChunksInformation* EnlightenSceneMapping::FindTerrainChunks(int32_t terrainInstanceID) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetSystemFirstRenderer(chunks.firstSystemId);
        if (first != nullptr && first->renderer == terrainInstanceID)
            return &chunks;
    }
    return nullptr;
}

bool EnlightenSceneMapping::GetTerrainChunksInfo(int32_t terrainInstanceID, int32_t& firstSystem, int32_t* chunksX,
                                                 int32_t* chunksY) const
{
    const EnlightenTerrainChunksInformation* chunks = FindTerrainChunks(terrainInstanceID);
    if (chunks == nullptr)
        return false;
    // Written only on success; when the terrain is unknown the caller's values stay as they were.
    // Either count may be left out by passing null.
    firstSystem = chunks->firstSystemId;
    if (chunksX != nullptr)
        *chunksX = chunks->numChunksInX;
    if (chunksY != nullptr)
        *chunksY = chunks->numChunksInY;
    return true;
}

bool EnlightenSceneMapping::GetTerrainChunkUVST(int32_t terrainInstanceID, const Hash128& inputSystemHash,
                                                Vector4f& out) const
{
    const EnlightenTerrainChunksInformation* chunks = FindTerrainChunks(terrainInstanceID);
    if (chunks == nullptr || chunks->numChunksInX <= 0 || chunks->numChunksInY <= 0)
        return false;
    const int32_t nx = chunks->numChunksInX, ny = chunks->numChunksInY;
    // Stored counts may say anything: walk only the systems that exist.
    const int64_t total = std::min<int64_t>(static_cast<int64_t>(nx) * ny,
                                            static_cast<int64_t>(m_Systems.size()) - chunks->firstSystemId);
    // firstSystemId is a valid index here, since FindTerrainChunks returns only records whose
    // first system exists. With the capped total, each index in the loop is valid too.
    for (int64_t j = 0; j < total; ++j)
    {
        if (!(m_Systems[chunks->firstSystemId + j].inputSystemHash == inputSystemHash))
            continue;
        const float fx = static_cast<float>(nx), fy = static_cast<float>(ny);
        // Scale in x and y, offset in z and w. Chunks are numbered row by row along X: with 4 x 2
        // chunks, chunk 5 is column 1 of row 1, which gives scale (0.25, 0.5) and offset (0.25,
        // 0.5).
        out = Vector4f(1.0f / fx, 1.0f / fy, static_cast<float>(j % nx) / fx, static_cast<float>(j / nx) / fy);
        return true;
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunkCounts(const Hash128& inputSystemHash, int32_t& chunksX,
                                                  int32_t& chunksY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        if (chunks.firstSystemId < 0 || static_cast<size_t>(chunks.firstSystemId) >= m_Systems.size())
            continue;
        // Only the first system of a terrain is compared, so the hash of one of its later chunks
        // does not find it.
        if (m_Systems[chunks.firstSystemId].inputSystemHash == inputSystemHash)
        {
            chunksX = chunks.numChunksInX;
            chunksY = chunks.numChunksInY;
            return true;
        }
    }
    return false;
}

// Linear search; where hashes repeat, the lowest index wins.
int32_t EnlightenSceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return static_cast<int32_t>(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystem(const Hash128& inputSystemHash) const
{
    const int32_t index = FindSystemIndex(inputSystemHash);
    // Points into m_Systems, so it must not be kept across AddScene, RemoveScene or another change
    // to that table.
    return index >= 0 ? &m_Systems[index] : nullptr;
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation& system) const
{
    if (system.atlasIndex < 0 || static_cast<size_t>(system.atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    return &m_SystemAtlases[system.atlasIndex];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::FindSystemAtlas(const Hash128& inputSystemHash) const
{
    const EnlightenSystemInformation* system = FindSystem(inputSystemHash);
    return system != nullptr ? GetSystemAtlas(*system) : nullptr;
}

void EnlightenSceneMapping::RebuildRendererIndex()
{
    m_RendererIndex.resize(0);
    m_RendererIndex.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererIndex.push_back(RendererIndexEntry{m_Renderers[i].renderer, static_cast<int32_t>(i)});
    // The stable sort keeps equal ids in renderer order, which is what makes
    // GetRendererInformation return the earliest of them.
    std::stable_sort(m_RendererIndex.begin(), m_RendererIndex.end(),
                     [](const RendererIndexEntry& a, const RendererIndexEntry& b) { return a.instanceID < b.instanceID; });
}

namespace
{
// Appends other's elements, growing to the larger of the need and twice the capacity.
template <class T>
void AppendArray(dynamic_array<T>& to, const dynamic_array<T>& from)
{
    const size_t needed = to.size() + from.size();
    // Doubling avoids a reallocation for each scene added. With 90 elements in a capacity of 100,
    // adding 20 reserves 200; adding 150 reserves the 240 needed.
    if (needed > to.capacity())
        to.reserve(std::max(needed, to.capacity() * 2));
    to.insert(to.end(), from.begin(), from.end());
}
}  // namespace

void EnlightenSceneMapping::AddScene(int32_t sceneHandle, const EnlightenSceneMapping& other)
{
    // The old sizes are both the shift for the new indices and the place where the new elements
    // start, so they are read before anything is appended. With 3 systems and 10 renderers
    // present, the added system 0 with first renderer 2 becomes system 3 with first renderer 12.
    const uint32_t renderers = static_cast<uint32_t>(m_Renderers.size());
    const int32_t systems = static_cast<int32_t>(m_Systems.size());
    const int32_t atlases = static_cast<int32_t>(m_SystemAtlases.size());
    const size_t chunks = m_TerrainChunks.size();
    SceneRangeList::Append(m_SceneRanges, sceneHandle, systems, static_cast<int32_t>(other.m_Systems.size()));
    AppendArray(m_Renderers, other.m_Renderers);
    AppendArray(m_Systems, other.m_Systems);
    AppendArray(m_SystemAtlases, other.m_SystemAtlases);
    AppendArray(m_TerrainChunks, other.m_TerrainChunks);
    // From here on only the appended elements are shifted; the earlier ones already hold indices
    // into the merged tables.
    for (size_t i = renderers; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += systems;
    for (size_t i = static_cast<size_t>(systems); i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += renderers;
        m_Systems[i].atlasIndex += atlases;
    }
    for (size_t i = static_cast<size_t>(atlases); i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += systems;
    for (size_t i = chunks; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += systems;
    RebuildRendererIndex();
}

// Takes out one scene and closes the gaps. AddScene appends each scene as one block per table, so
// removal cuts one slice from each and lowers the indices that pointed behind it. The result tells
// the caller how the remaining atlas indices moved, or is kNoShift when there is nothing to
// adjust.
uint64_t EnlightenSceneMapping::RemoveScene(int32_t rangeIndex)
{
    if (rangeIndex < 0 || static_cast<size_t>(rangeIndex) >= m_SceneRanges.size())
        return kNoShift;
    // A copy, because the record is erased below while its first and count are still needed.
    const SceneIndexRange range = m_SceneRanges[rangeIndex];
    const bool wasLast = static_cast<size_t>(rangeIndex) + 1 == m_SceneRanges.size();
    const int32_t first = range.first;
    // A range of no systems (or one the systems do not hold, from damaged data) erases the range
    // record alone: nothing else belongs to it.
    const bool holdsSystems = range.count > 0 && first >= 0 &&
                              static_cast<int64_t>(first) + range.count <= static_cast<int64_t>(m_Systems.size());
    if (!holdsSystems)
    {
        m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex, m_SceneRanges.begin() + rangeIndex + 1);
        RebuildRendererIndex();
        return kNoShift;
    }
    const int32_t count = range.count;
    // These references hold only until m_Systems is erased from, so all slice bounds are worked
    // out before the first erase.
    const EnlightenSystemInformation& firstSystem = m_Systems[first];
    const EnlightenSystemInformation& lastSystem = m_Systems[first + count - 1];
    // The slice runs from the first system's first renderer to the end of the last system's
    // renderers, which relies on renderers being stored in system order. If the first starts at 4
    // and the last at 9 with 3 renderers, 4 to 11 are removed. The clamps keep damaged indices
    // inside the table.
    const size_t rendererBegin = std::min<size_t>(firstSystem.rendererIndex, m_Renderers.size());
    const size_t rendererEnd =
        std::clamp<size_t>(static_cast<size_t>(lastSystem.rendererIndex) + lastSystem.rendererSize, rendererBegin,
                           m_Renderers.size());
    // Atlas indices need not rise with the systems, and systems may share an atlas, so the
    // smallest and largest are searched for: 2, 4, 3 gives the slice 2 up to, but not including,
    // 5.
    int32_t atlasMin = m_Systems[first].atlasIndex, atlasMax = atlasMin;
    for (int32_t s = first; s < first + count; ++s)
    {
        atlasMin = std::min(atlasMin, m_Systems[s].atlasIndex);
        atlasMax = std::max(atlasMax, m_Systems[s].atlasIndex);
    }
    const size_t atlasBegin = std::clamp<int64_t>(atlasMin, 0, static_cast<int64_t>(m_SystemAtlases.size()));
    const size_t atlasEnd = std::clamp<int64_t>(static_cast<int64_t>(atlasMax) + 1, static_cast<int64_t>(atlasBegin),
                                                static_cast<int64_t>(m_SystemAtlases.size()));
    const uint32_t removedRenderers = static_cast<uint32_t>(rendererEnd - rendererBegin);
    const int32_t removedAtlases = static_cast<int32_t>(atlasEnd - atlasBegin);

    m_Renderers.erase(m_Renderers.begin() + rendererBegin, m_Renderers.begin() + rendererEnd);
    m_Systems.erase(m_Systems.begin() + first, m_Systems.begin() + first + count);
    m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex, m_SceneRanges.begin() + rangeIndex + 1);
    m_SystemAtlases.erase(m_SystemAtlases.begin() + atlasBegin, m_SystemAtlases.begin() + atlasEnd);

    // After the erase the elements that followed the slice start at its old beginning, so each of
    // these loops touches just the ones that moved.
    for (size_t i = rendererBegin; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId -= count;
    for (size_t i = static_cast<size_t>(first); i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex -= removedRenderers;
        m_Systems[i].atlasIndex -= removedAtlases;
    }
    for (size_t i = static_cast<size_t>(rangeIndex); i < m_SceneRanges.size(); ++i)
        m_SceneRanges[i].first -= count;
    for (size_t i = atlasBegin; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId -= count;
    // Compacts in place: records of removed systems are dropped and later ones shifted. Removing
    // systems 3 and 4 drops a record starting at 3, turns 7 into 5 and keeps 1. kept never gets
    // ahead of i, so no unread record is overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < m_TerrainChunks.size(); ++i)
    {
        EnlightenTerrainChunksInformation chunks = m_TerrainChunks[i];
        if (chunks.firstSystemId >= first && chunks.firstSystemId < first + count)
            continue;
        if (chunks.firstSystemId >= first + count)
            chunks.firstSystemId -= count;
        m_TerrainChunks[kept++] = chunks;
    }
    m_TerrainChunks.resize(kept);
    RebuildRendererIndex();
    // No scene followed this one, so there are no later atlas indices to report.
    if (wasLast)
        return kNoShift;
    // The low half is the old end of the atlas slice, the high half the change as a 32-bit two's
    // complement number. Removing atlases 2 to 4 gives 5 and 0xFFFFFFFD (-3): old indices from 5
    // on drop by 3.
    return static_cast<uint64_t>(static_cast<uint32_t>(atlasEnd)) |
           (static_cast<uint64_t>(static_cast<uint32_t>(-removedAtlases)) << 32);
}

// Replaces everything, scene ranges included. The renderer index is copied and not rebuilt, as its
// positions fit the equally ordered copy of the renderers.
void EnlightenSceneMapping::CopyFrom(const EnlightenSceneMapping& other)
{
    m_Renderers.assign(other.m_Renderers.begin(), other.m_Renderers.end());
    m_Systems.assign(other.m_Systems.begin(), other.m_Systems.end());
    m_Probesets.assign(other.m_Probesets.begin(), other.m_Probesets.end());
    m_SystemAtlases.assign(other.m_SystemAtlases.begin(), other.m_SystemAtlases.end());
    m_TerrainChunks.assign(other.m_TerrainChunks.begin(), other.m_TerrainChunks.end());
    m_SceneRanges.assign(other.m_SceneRanges.begin(), other.m_SceneRanges.end());
    m_RendererIndex.assign(other.m_RendererIndex.begin(), other.m_RendererIndex.end());
}

void EnlightenSceneMapping::Clear()
{
    m_Renderers.clear();
    m_Systems.clear();
    m_Probesets.clear();
    m_SystemAtlases.clear();
    m_TerrainChunks.clear();
    m_SceneRanges.clear();
    // Must go with the renderers: a leftover entry would point GetRendererInformation into an
    // empty table.
    m_RendererIndex.clear();
}

Vector4f ComputeDynamicLightmapST(const float* systemPlacement, const EnlightenRendererInformation& renderer)
{
    const Vector4f& st = renderer.dynamicLightmapSTInSystem;
    if (systemPlacement == nullptr)
        return st;
    // Placement is scale (a, b) and offset (c, d); both scales must be non-zero.
    const float a = systemPlacement[0], b = systemPlacement[1], c = systemPlacement[2], d = systemPlacement[3];
    // Undoes the placement before applying st: with u = a * v + c, the result applied to u equals
    // st applied to v. For st.x 0.5, st.z 0.25, a 2 and c 0.5 it gives scale 0.25 and offset
    // 0.125; v = 0.5 is placed at u = 1.5, and both ways yield 0.5.
    return Vector4f(st.x / a, st.y / b, st.z - c / a * st.x, st.w - d / b * st.y);
}
