#pragma once
// The kit's material functions: per-system albedo and emissive buffers (one RGB value per
// cluster) filled from the engine's albedo and emissive textures, dynamic emissive colours per
// material, and the command that hands a system's buffers to the worker.
//
//     DynamicMaterialWorkspace* ws = CreateDynamicMaterialWorkspace(material, GeoAlloc(CalcDynamicMaterialWorkspaceSize(material)...));
//     AlbedoBuffer* albedo = CreateAlbedoBuffer(workspace, GeoAlloc(CalcAlbedoBufferSize(workspace)...));
//     InitialiseAlbedoBufferFromTexture(ws, material, texture, 1, albedo);
//     EnqueueSystemAlbedo(manager, systemGuid, {albedo, emissive});
//
// A cluster samples both textures at its albedo UV (nearest texel, RGBA8). Albedo is rgb / 255
// times the scale; emissive is RGBM: rgb / 255 x a / 255 x the fixed-point maximum. Materials are
// named by the GUIDs of the material data (the precompute tool writes the instance hash of the
// surface there); a dynamic material's emissive colour replaces the texture's value on its
// clusters. Buffers and workspaces live in memory the caller gives (16-byte aligned) and need no
// destruction. Every function checks the material data against the buffer's cluster count and
// fails (false) on a mismatch; the Calc* sizes are 0 and Create* gives null when the workspace's
// cluster block or the material GUID block does not hold its stored count. Not thread-safe; the worker only sees copies (EnqueueSystemAlbedo).
#include <cstddef>
#include <cstdint>

#include "Kits/Enlighten/EnlightenObjects.h"

namespace Enlighten
{
class MultithreadCpuUpdateManager;
struct DynamicMaterialWorkspace;
struct AlbedoBuffer;
struct EmissiveBuffer;

struct TextureParams
{
    const uint8_t* pixels = nullptr;  // RGBA8 rows
    int32_t width = 0, height = 0, pitch = 0;
};

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData& material);
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData& material, void* memory);
size_t CalcAlbedoBufferSize(const InputWorkspace& workspace);
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace& workspace, void* memory);
size_t CalcEmissiveBufferSize(const InputWorkspace& workspace);
EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace& workspace, void* memory);

bool InitialiseAlbedoBufferFromTexture(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material,
                                       const TextureParams& texture, float scale, AlbedoBuffer* albedo);
bool InitialiseEmissiveBufferFromTexture(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material,
                                         const TextureParams& texture, float scale, EmissiveBuffer* emissive,
                                         float fixedPointMaximum);

size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData& material);
// Marks the materials whose GUID is the instance GUID as having a dynamic emissive colour; mesh
// and material GUIDs of all ones match any. False when no material matches.
bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material,
                                         const Geo::GeoGuid& instance, const Geo::GeoGuid& mesh,
                                         const Geo::GeoGuid& materialGuid, void* lookup);
// Sets the linear emissive colour of the matching dynamic materials; false when none matches.
bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material,
                               const Geo::GeoGuid& instance, const Geo::GeoGuid& mesh, const Geo::GeoGuid& materialGuid,
                               const float rgb[3], void* lookup);
// Apply the dynamic materials to the buffers (albedo has no dynamic part: unchanged).
bool UpdateAlbedoBuffer(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material, AlbedoBuffer* albedo);
bool UpdateEmissiveBuffer(DynamicMaterialWorkspace* ws, const ClusterAlbedoWorkspaceMaterialData& material,
                          EmissiveBuffer* emissive);

uint32_t BufferClusterCount(const AlbedoBuffer& albedo);
// Three floats per cluster.
const float* BufferValues(const AlbedoBuffer& albedo);
const float* BufferValues(const EmissiveBuffer& emissive);

struct SystemAlbedoData
{
    const AlbedoBuffer* albedo = nullptr;
    const EmissiveBuffer* emissive = nullptr;
};
// Copies both buffers now and queues the copy for the system's solver (a system of another
// cluster count, or an unknown GUID, takes nothing). False when the copy cannot be made.
bool EnqueueSystemAlbedo(MultithreadCpuUpdateManager& manager, const Geo::GeoGuid& system, const SystemAlbedoData& data);
}  // namespace Enlighten
