#pragma once
// The realtime GI scene mapping and the GI settings of the lightmap settings (LightmapSettings.h):
// which GI system every renderer of the loaded scenes belongs to, where each system lies in its
// atlas, and how terrains split into chunk systems. Data and queries only: the realtime GI
// runtime (its kit slot, IEnlighten of Runtime/Core/Modules/ModuleInterfaces.h) reads it.
//
//     EnlightenSceneMapping& mapping = settings.GetEnlightenSceneMapping();
//     mapping.AddScene(sceneHandle, loadedMapping);              // an additive load
//     const uint64_t shift = mapping.RemoveScene(mapping.FindSceneRange(sceneHandle));
//
// Invariants: the systems of one scene are consecutive, and so are their renderers and atlases;
// the renderer index (instance id -> position, sorted) is rebuilt after every change and after
// every read. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Hash128.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializeHash128.h"

// One scene's run of a list (lightmaps or GI systems): the scene's handle, the first index and the
// count.
struct SceneIndexRange
{
    int32_t sceneHandle = 0;
    int32_t first = 0;
    int32_t count = 0;
};

namespace SceneRangeList
{
// Empties the list; one range (handle, 0, count) when the count is not 0.
void ResetToSingleScene(dynamic_array<SceneIndexRange>& list, int32_t sceneHandle, int32_t count);
void Append(dynamic_array<SceneIndexRange>& list, int32_t sceneHandle, int32_t first, int32_t count);
// The index of the range of that scene, or -1.
int32_t Find(const dynamic_array<SceneIndexRange>& list, int32_t sceneHandle);
}  // namespace SceneRangeList

struct EnlightenRendererInformation
{
    int32_t renderer = 0;   // instance id ("renderer", PPtr<Object>)
    Vector4f dynamicLightmapSTInSystem{1.0f, 1.0f, 0.0f, 0.0f};
    int32_t systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    static constexpr uint32_t kMinimumStreamedSize = 12 + 16 + 4 + 16;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    static constexpr uint32_t kMinimumStreamedSize = 5 * 4 + 2 * 16;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    static constexpr uint32_t kMinimumStreamedSize = 4 + 16 + 4;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    static constexpr uint32_t kMinimumStreamedSize = 12;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class EnlightenSceneMapping
{
public:
    explicit EnlightenSceneMapping(MemoryLabel label = MemLabel::GI);

    // --- Lookups ---
    // Null (0) for a system index outside the systems.
    const EnlightenRendererInformation* GetSystemFirstRenderer(int32_t systemIndex) const;
    uint32_t GetSystemRendererCount(int32_t systemIndex) const;
    const EnlightenRendererInformation* GetRendererInformation(int32_t rendererInstanceID) const;
    // The zero hash when the renderer is not mapped.
    Hash128 GetInputSystemHashForRenderer(int32_t rendererInstanceID) const;
    void GetRadiositySystemHashes(dynamic_array<Hash128>& out) const;
    void GetProbesetHashes(dynamic_array<Hash128>& out) const;
    int32_t FindSceneRange(int32_t sceneHandle) const { return SceneRangeList::Find(m_SceneRanges, sceneHandle); }
    // The chunk entry whose first system's first renderer is the terrain renderer.
    bool GetTerrainChunksInfo(int32_t terrainInstanceID, int32_t& firstSystem, int32_t* chunksX, int32_t* chunksY) const;
    // (1 / nx, 1 / ny, (j mod nx) / nx, (j div nx) / ny) for the j-th chunk system with that hash.
    bool GetTerrainChunkUVST(int32_t terrainInstanceID, const Hash128& inputSystemHash, Vector4f& out) const;
    bool GetTerrainChunkCounts(const Hash128& inputSystemHash, int32_t& chunksX, int32_t& chunksY) const;
    int32_t FindSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* FindSystem(const Hash128& inputSystemHash) const;
    // Null when the system's atlas index is outside the atlases (stored data may say anything).
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation& system) const;
    const EnlightenSystemAtlasInformation* FindSystemAtlas(const Hash128& inputSystemHash) const;

    // --- Changes ---
    void RebuildRendererIndex();
    // Appends the other scene's renderers, systems, atlases and terrain chunks re-based onto the
    // current counts, with the scene range (handle, current system count, other's system count).
    // The probe-set hashes are not merged.
    void AddScene(int32_t sceneHandle, const EnlightenSceneMapping& other);
    // Erases the range's systems with their renderers and atlases and re-bases what follows.
    // Answers the shift of the atlas indices: -1 in the low 32 bits and 0 in the high ones when the
    // range was the last (nothing follows), else one past the last removed atlas in the low bits
    // and minus the removed atlas count in the high bits. A range of no systems erases only the
    // range. An index outside the ranges changes nothing and answers the no-shift value.
    uint64_t RemoveScene(int32_t rangeIndex);
    // The no-shift value and the two halves of a shift.
    static constexpr uint64_t kNoShift = 0xFFFFFFFFull;
    static int32_t ShiftThreshold(uint64_t shift) { return static_cast<int32_t>(static_cast<uint32_t>(shift)); }
    static int32_t ShiftDelta(uint64_t shift) { return static_cast<int32_t>(static_cast<uint32_t>(shift >> 32)); }

    // Takes over the five arrays, the ranges and the renderer index (an active-scene change).
    void CopyFrom(const EnlightenSceneMapping& other);
    void Clear();

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;
    dynamic_array<SceneIndexRange> m_SceneRanges;   // not stored

private:
    struct RendererIndexEntry
    {
        int32_t instanceID;
        int32_t position;
    };
    const EnlightenTerrainChunksInformation* FindTerrainChunks(int32_t terrainInstanceID) const;
    dynamic_array<RendererIndexEntry> m_RendererIndex;   // not stored, sorted by instance id
};

// The GI settings record of the lightmap settings.
struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    // The four floats 1, mode 0, both switches on.
    void Reset() { *this = GISettings(); }
    // (mode 0 and realtime on) or (baked off and realtime on).
    bool IsRealtimeGIUsed() const
    {
        return (m_EnvironmentLightingMode == 0 && m_EnableRealtimeLightmaps) ||
               (!m_EnableBakedLightmaps && m_EnableRealtimeLightmaps);
    }

    static const char* GetTypeString() { return "GISettings"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A renderer's rectangle in the realtime lightmap: its rectangle in the system, placed by the
// system's own lightmap placement (a, b, c, d) when the GI runtime answers for the renderer
// (placement null: unchanged).
Vector4f ComputeDynamicLightmapST(const float* systemPlacement, const EnlightenRendererInformation& renderer);

// ---- Stored forms ----

template <class TransferFunction>
inline void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    if (transfer.IsStoredVersionAtMost(1))
    {
        bool dynamicEnvironment = true;
        transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        m_EnvironmentLightingMode = transfer.DidReadLastProperty() && !dynamicEnvironment ? 1u : 0u;
    }
    else
    {
        transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    }
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    transfer.Align();
}

template <class TransferFunction>
inline void EnlightenRendererInformation::Transfer(TransferFunction& transfer)
{
    PPtr<Object> object;
    object.SetInstanceID(renderer);
    transfer.Transfer(object, "renderer");
    renderer = object.GetInstanceID();
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
    transfer.Transfer(systemId, "systemId");
    transfer.Transfer(instanceHash, "instanceHash");
}

template <class TransferFunction>
inline void EnlightenSystemInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(rendererIndex, "rendererIndex");
    transfer.Transfer(rendererSize, "rendererSize");
    transfer.Transfer(atlasIndex, "atlasIndex");
    transfer.Transfer(atlasOffsetX, "atlasOffsetX");
    transfer.Transfer(atlasOffsetY, "atlasOffsetY");
    transfer.Transfer(inputSystemHash, "inputSystemHash");
    transfer.Transfer(radiositySystemHash, "radiositySystemHash");
}

template <class TransferFunction>
inline void EnlightenSystemAtlasInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(atlasSize, "atlasSize");
    transfer.Transfer(atlasHash, "atlasHash");
    transfer.Transfer(firstSystemId, "firstSystemId");
}

template <class TransferFunction>
inline void EnlightenTerrainChunksInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstSystemId, "firstSystemId");
    transfer.Transfer(numChunksInX, "numChunksInX");
    transfer.Transfer(numChunksInY, "numChunksInY");
}

template <class TransferFunction>
inline void EnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Renderers, "m_Renderers");
    transfer.Transfer(m_Systems, "m_Systems");
    transfer.Transfer(m_Probesets, "m_Probesets");
    transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
    transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
    if (transfer.IsReading())
        RebuildRendererIndex();
}
