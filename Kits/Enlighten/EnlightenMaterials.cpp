/*
 * Keeps the albedo and emissive colour of each cluster in flat buffers and hands them to the
 * lighting systems. The caller asks a Calc function for a size, provides the memory, and the
 * matching Create function lays out a header followed by arrays. Textures are sampled at the
 * clusters' UVs to fill the buffers; materials marked dynamic then replace the emissive texture
 * colour with one set at run time. A changed colour reaches the buffer at the next
 * UpdateEmissiveBuffer, and a system once EnqueueSystemAlbedo has queued a copy and a worker has
 * run it.
 */
#include "Kits/Enlighten/EnlightenMaterials.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Kits/Enlighten/EnlightenUpdateManager.h"

namespace Enlighten
{
// A 16-byte header with one 16-byte MaterialState per material behind it in the same memory: 3
// materials take 16 + 3 * 16 = 64 bytes.
struct DynamicMaterialWorkspace
{
    uint32_t materialCount;
    uint32_t reserved[3];
    // Then per material: a dynamic flag and a linear emissive colour.
};

// All zero means not dynamic, with a black colour; the memset at creation relies on this.
struct MaterialState
{
    uint32_t dynamic;
    float colour[3];
};

// Behind the header come 2 floats of UV and 3 of colour per cluster, 5 in all. The arrays are
// separate, all UVs first.
struct AlbedoBuffer
{
    uint32_t clusterCount;
    uint32_t reserved[3];
    // Then per cluster: UV (2 floats), then per cluster 3 values.
};

// Takes 8 floats per cluster: UV, final values, texture values. With 10 clusters the final values
// start at float 20 and the texture values at float 50, and the whole is 16 + 80 * 4 = 336 bytes.
struct EmissiveBuffer
{
    uint32_t clusterCount;
    uint32_t reserved[3];
    // The same layout, then per cluster 3 texture values (before dynamic materials).
};

namespace
{
MaterialState* States(DynamicMaterialWorkspace* ws) { return reinterpret_cast<MaterialState*>(ws + 1); }

template <typename Buffer>
float* Uvs(Buffer* b) { return reinterpret_cast<float*>(b + 1); }
template <typename Buffer>
const float* Uvs(const Buffer* b) { return reinterpret_cast<const float*>(b + 1); }
// The position depends on the stored clusterCount, so the header has to be written before this is
// used.
template <typename Buffer>
float* Values(Buffer* b) { return Uvs(b) + size_t(b->clusterCount) * 2; }
template <typename Buffer>
const float* Values(const Buffer* b) { return Uvs(b) + size_t(b->clusterCount) * 2; }
float* TextureValues(EmissiveBuffer* b) { return Values(b) + size_t(b->clusterCount) * 3; }

// The block holds exactly count records (stored counts are checked before they size anything).
bool Holds(const DataBlock& block, uint64_t count, size_t recordBytes)
{
    // A negative length is refused before the cast could turn it into a huge unsigned one, and the
    // product is formed in 64 bits. A null start is accepted only for zero records.
    return block.m_Length >= 0 && (count == 0 || block.m_DataStart != nullptr) && uint64_t(block.m_Length) == count * recordBytes;
}

bool WorkspaceHolds(const InputWorkspace& workspace)
{
    return Holds(workspace.blocks[0], workspace.header.clusterCount, sizeof(ClusterRecord));
}

bool MaterialsHeld(const ClusterAlbedoWorkspaceMaterialData& material)
{
    // Two 64-bit halves of a GUID per material.
    return Holds(material.blocks[1], material.header.materialCount, 2 * sizeof(uint64_t));
}

// Builds either kind of buffer in the caller's memory, which must have the size given by the
// matching Calc function. Gives null for null memory or a workspace whose cluster block does not
// match its count. keepTextureValues belongs to the emissive buffer alone: for an albedo buffer it
// would clear 3 floats per cluster past the end.
template <typename Buffer>
Buffer* CreateBuffer(const InputWorkspace& workspace, void* memory, bool keepTextureValues)
{
    if (memory == nullptr || !WorkspaceHolds(workspace))
        return nullptr;
    const uint32_t n = workspace.header.clusterCount;
    Buffer* b = new (memory) Buffer{n, {}};
    float* uv = Uvs(b);
    const ClusterRecord* clusters = Clusters(workspace);
    for (uint32_t c = 0; c < n; ++c)
        uv[c * 2] = clusters[c].albedoUv[0], uv[c * 2 + 1] = clusters[c].albedoUv[1];
    std::fill(Values(b), Values(b) + size_t(n) * (keepTextureValues ? 6 : 3), 0.0f);
    return b;
}

// The material data fits a buffer of this many clusters and a workspace of its materials.
bool Fits(const DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material, uint32_t clusters)
{
    // ApplyDynamic indexes the material states without checks of its own, so the public functions
    // call this first. The null test has to precede the read of materialCount.
    return ws != nullptr && ws->materialCount == material.header.materialCount && ValidateClusterAlbedo(material, clusters);
}

bool TextureFits(const TextureParams& t)
{
    // The pitch is in bytes and a texel takes 4, so a row must be at least width * 4 long; padding
    // after it is allowed.
    return t.pixels != nullptr && t.width > 0 && t.height > 0 && t.pitch >= t.width * 4;
}

// The nearest texel, clamped to the edges without wrapping: at width 256 a u of 0.5 gives column
// 128, 1.0 gives 256 and is clamped to 255, and -0.1 gives column 0. A UV that is not finite
// counts as 0, since converting it to an integer would be undefined.
const uint8_t* Texel(const TextureParams& t, const float* uv)
{
    const float u = std::isfinite(uv[0]) ? uv[0] : 0.0f, v = std::isfinite(uv[1]) ? uv[1] : 0.0f;
    const int32_t x = std::clamp(int32_t(std::floor(u * float(t.width))), 0, t.width - 1);
    const int32_t y = std::clamp(int32_t(std::floor(v * float(t.height))), 0, t.height - 1);
    return t.pixels + size_t(y) * size_t(t.pitch) + size_t(x) * 4;
}

bool Matches(const Geo::GeoGuid& wanted, const uint64_t* guid)
{
    return wanted.A == guid[0] && wanted.B == guid[1];
}

// Marks (lookup) the materials of the instance GUID; their count.
uint32_t FindMaterials(const ClusterAlbedoWorkspaceMaterialData& material, const Geo::GeoGuid& instance, uint32_t* lookup)
{
    // Every material may match, so lookup needs room for materialCount indices, the size
    // CalcMaterialGuidsLookupWorkspaceSize gives.
    uint32_t found = 0;
    for (uint32_t m = 0; m < material.header.materialCount; ++m)
        if (Matches(instance, MaterialGuids(material) + size_t(m) * 2))
            lookup[found++] = m;
    return found;
}

// Writes the final emissive values from scratch: the colour of a dynamic material, otherwise the
// texture value. The texture values are only read, so this can run again after each colour change
// without errors adding up.
void ApplyDynamic(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material, EmissiveBuffer* e)
{
    const MaterialState* states = States(ws);
    const float* base = TextureValues(e);
    float* out = Values(e);
    for (uint32_t c = 0; c < e->clusterCount; ++c)
    {
        const MaterialState& s = states[ClusterMaterials(material)[c]];
        for (int k = 0; k < 3; ++k)
            out[c * 3 + k] = s.dynamic ? s.colour[k] : base[c * 3 + k];
    }
}

// A queued copy of a system's albedo and emissive values (6 floats per cluster), freed once run.
class SetSystemAlbedoCommand final : public CommandBase<SetSystemAlbedoCommand>
{
public:
    // Takes over values, which must come from GeoAlloc. Copies of the command share the pointer
    // and there is no destructor, so exactly one copy is to be executed, once.
    SetSystemAlbedoCommand(const Geo::GeoGuid& guid, float* values, uint32_t clusters)
        : m_Guid(guid), m_Values(values), m_Clusters(clusters) {}
    void Execute(CpuWorker& worker) const override
    {
        CpuSystem* system = worker.FindSystem(m_Guid);
        // The system may be absent or have another cluster count by the time the command runs; the
        // values are then dropped.
        if (system != nullptr && system->ClusterCount() == m_Clusters)
        {
            std::memcpy(system->Albedo(), m_Values, size_t(m_Clusters) * 3 * sizeof(float));
            std::memcpy(system->Emissive(), m_Values + size_t(m_Clusters) * 3, size_t(m_Clusters) * 3 * sizeof(float));
        }
        // Outside the condition, so that dropped values are freed too.
        Geo::GeoFree(m_Values);
    }

private:
    Geo::GeoGuid m_Guid;
    float* m_Values;
    uint32_t m_Clusters;
};
}  // namespace

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData& material)
{
    if (!MaterialsHeld(material))
        return 0;
    return sizeof(DynamicMaterialWorkspace) + size_t(material.header.materialCount) * sizeof(MaterialState);
}

DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData& material, void* memory)
{
    if (memory == nullptr || !MaterialsHeld(material))
        return nullptr;
    DynamicMaterialWorkspace* ws = new (memory) DynamicMaterialWorkspace{material.header.materialCount, {}};
    // No material starts out dynamic, so the texture values show until one is marked.
    std::memset(States(ws), 0, size_t(ws->materialCount) * sizeof(MaterialState));
    return ws;
}

size_t CalcAlbedoBufferSize(const InputWorkspace& workspace)
{
    if (!WorkspaceHolds(workspace))
        return 0;
    return sizeof(AlbedoBuffer) + size_t(workspace.header.clusterCount) * 5 * sizeof(float);
}

AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace& workspace, void* memory)
{
    return CreateBuffer<AlbedoBuffer>(workspace, memory, false);
}

size_t CalcEmissiveBufferSize(const InputWorkspace& workspace)
{
    if (!WorkspaceHolds(workspace))
        return 0;
    return sizeof(EmissiveBuffer) + size_t(workspace.header.clusterCount) * 8 * sizeof(float);
}

EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace& workspace, void* memory)
{
    return CreateBuffer<EmissiveBuffer>(workspace, memory, true);
}

bool InitialiseAlbedoBufferFromTexture(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material,
                                       const TextureParams& texture, float scale, AlbedoBuffer* albedo)
{
    if (albedo == nullptr || !TextureFits(texture) || !Fits(ws, material, albedo->clusterCount))
        return false;
    float* out = Values(albedo);
    for (uint32_t c = 0; c < albedo->clusterCount; ++c)
    {
        const uint8_t* t = Texel(texture, Uvs(albedo) + size_t(c) * 2);
        // Albedo is capped at 1: a byte of 204 with scale 1.5 gives 0.8 * 1.5 = 1.2, stored as 1.
        for (int k = 0; k < 3; ++k)
            out[c * 3 + k] = std::min(1.0f, float(t[k]) / 255.0f * scale);
    }
    return true;
}

bool InitialiseEmissiveBufferFromTexture(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material,
                                         const TextureParams& texture, float scale, EmissiveBuffer* emissive,
                                         float fixedPointMaximum)
{
    if (emissive == nullptr || !TextureFits(texture) || !Fits(ws, material, emissive->clusterCount))
        return false;
    float* base = TextureValues(emissive);
    for (uint32_t c = 0; c < emissive->clusterCount; ++c)
    {
        const uint8_t* t = Texel(texture, Uvs(emissive) + size_t(c) * 2);
        // Alpha is a shared multiplier for the three colours: alpha 51 with a maximum of 10 and
        // scale 1 gives 0.2 * 10 = 2, so a red of 255 becomes 2.0. Unlike albedo, the result has
        // no upper limit.
        const float m = float(t[3]) / 255.0f * fixedPointMaximum * scale;
        for (int k = 0; k < 3; ++k)
            base[c * 3 + k] = float(t[k]) / 255.0f * m;
    }
    // The loop filled only the texture values; this derives the final ones that BufferValues
    // returns.
    ApplyDynamic(ws, material, emissive);
    return true;
}

size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData& material)
{
    // At least one entry, so that data without materials still asks for a usable block, not one of
    // zero bytes.
    return std::max<size_t>(1, material.header.materialCount) * sizeof(uint32_t);
}

// Marks all materials of the instance: the two unnamed GUIDs take no part in the match. False
// means bad input or no match. A newly marked material is black until SetMaterialEmissiveColour
// gives it a colour.
bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material,
                                         const Geo::GeoGuid& instance, const Geo::GeoGuid&, const Geo::GeoGuid&,
                                         void* lookup)
{
    // No buffer is involved here, so the material data is checked against its own cluster count.
    if (lookup == nullptr || !Fits(ws, material, material.header.clusterCount))
        return false;
    uint32_t* found = static_cast<uint32_t*>(lookup);
    const uint32_t count = FindMaterials(material, instance, found);
    for (uint32_t i = 0; i < count; ++i)
        States(ws)[found[i]].dynamic = 1;
    return count != 0;
}

bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material,
                               const Geo::GeoGuid& instance, const Geo::GeoGuid&, const Geo::GeoGuid&,
                               const float rgb[3], void* lookup)
{
    if (lookup == nullptr || rgb == nullptr || !Fits(ws, material, material.header.clusterCount))
        return false;
    uint32_t* found = static_cast<uint32_t*>(lookup);
    const uint32_t count = FindMaterials(material, instance, found);
    uint32_t set = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        MaterialState& s = States(ws)[found[i]];
        // Only materials marked dynamic beforehand take a colour; if none of those found is, the
        // function returns false.
        if (!s.dynamic)
            continue;
        // Negative and non-finite components become 0, so (-1, 2.5, NaN) is stored as (0, 2.5, 0).
        for (int k = 0; k < 3; ++k)
            s.colour[k] = std::isfinite(rgb[k]) ? std::max(0.0f, rgb[k]) : 0.0f;
        ++set;
    }
    return set != 0;
}

// Checks that the arguments fit together and writes nothing: the dynamic state holds an emissive
// colour and no albedo.
bool UpdateAlbedoBuffer(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material, AlbedoBuffer* albedo)
{
    return albedo != nullptr && Fits(ws, material, albedo->clusterCount);
}

bool UpdateEmissiveBuffer(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material,
                          EmissiveBuffer* emissive)
{
    if (emissive == nullptr || !Fits(ws, material, emissive->clusterCount))
        return false;
    ApplyDynamic(ws, material, emissive);
    return true;
}

uint32_t BufferClusterCount(const AlbedoBuffer& albedo) { return albedo.clusterCount; }
// Points into the buffer itself, 3 floats per cluster, and is valid as long as the caller's memory
// is.
const float* BufferValues(const AlbedoBuffer& albedo) { return Values(&albedo); }
const float* BufferValues(const EmissiveBuffer& emissive) { return Values(&emissive); }

// Copies both value arrays, so the caller may change or free the buffers as soon as this returns.
// False means a missing buffer, differing cluster counts or a failed allocation, and nothing is
// queued then.
bool EnqueueSystemAlbedo(MultithreadCpuUpdateManager& manager, const Geo::GeoGuid& system, const SystemAlbedoData& data)
{
    if (data.albedo == nullptr || data.emissive == nullptr || data.albedo->clusterCount != data.emissive->clusterCount)
        return false;
    const uint32_t n = data.albedo->clusterCount;
    // Albedo first, emissive behind it: 10 clusters take 60 floats, 240 bytes. Zero clusters still
    // allocate one float, so that null can only mean failure.
    float* values = static_cast<float*>(Geo::GeoAlloc(std::max<size_t>(1, size_t(n) * 6) * sizeof(float), 16,
                                                      "SystemAlbedoData"));
    if (values == nullptr)
        return false;
    std::memcpy(values, Values(data.albedo), size_t(n) * 3 * sizeof(float));
    std::memcpy(values + size_t(n) * 3, Values(data.emissive), size_t(n) * 3 * sizeof(float));
    // From here the command owns the copy and frees it when it runs.
    manager.EnqueueCommand(SetSystemAlbedoCommand(system, values, n));
    return true;
}
}  // namespace Enlighten
