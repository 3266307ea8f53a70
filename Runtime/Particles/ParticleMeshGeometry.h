#pragma once
// Mesh particles: every particle drawn as a copy of one of up to four meshes, moved, turned and
// scaled by the particle. The main thread's pre-pass takes a reference on each mesh's shared data
// and splits the particles into at most eight batches of fewer than 65535 vertices (16-bit indices
// relative to each batch's first vertex); the geometry job then writes every particle's mesh
// vertices (position, normal, tinted colour, texture coordinates with sheet tiles, custom block,
// tangent) and its triangles rebased to the batch, never past the totals the pre-pass sized.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class ParticleStore;
class ParticleSystem;
class ParticleSystemRenderer;
class SharedMeshData;
struct ParticleGeometryJob;
struct ParticleRenderData;

constexpr uint32_t kMaxMeshParticleBatches = 8;
constexpr uint32_t kMeshParticleBatchVertexLimit = 65535;
// The salt of the per-particle mesh choice.
constexpr uint32_t kMeshParticleChoiceSalt = static_cast<uint32_t>(-1135456673);

struct MeshParticleMesh
{
    uint32_t indexCount = 0;
    const uint16_t* indices = nullptr;       // triangle list, not owned
    SharedMeshData* sharedMeshData = nullptr;  // counted reference, null in tests of the split
    uint32_t vertexCount = 0;
};

struct MeshParticleBatches
{
    uint16_t meshCount = 0;
    uint16_t batchCount = 0;
    uint32_t maxVertexCount = 0;
    uint32_t batchParticleEnd[kMaxMeshParticleBatches] = {};
    uint32_t batchVertexEnd[kMaxMeshParticleBatches] = {};
    uint32_t batchIndexEnd[kMaxMeshParticleBatches] = {};
    MeshParticleMesh meshes[4];

    uint32_t TotalVertices() const { return batchCount == 0 ? 0 : batchVertexEnd[batchCount - 1]; }
    uint32_t TotalIndices() const { return batchCount == 0 ? 0 : batchIndexEnd[batchCount - 1]; }
};

// The mesh of a particle with this random seed among meshCount meshes (0 with fewer than two).
uint32_t PickMeshParticleMesh(uint32_t randomSeed, uint32_t meshCount);

// The batch walk over count particles in storage order (seeds: their random seeds) with the meshes
// already in batches.meshes: fills the batch ends. At the eighth split it reports "Mesh particle
// system has too many vertices - some particles will be ignored (%zu exceeds limit of %d)" and the
// particles after the eighth end get no geometry; returns false then.
bool SplitMeshParticleBatches(MeshParticleBatches& batches, const uint32_t* seeds, size_t count);

// The pre-pass of a mesh-mode renderer (main thread): the usable meshes from the first slot on (an
// empty slot or one without vertex data ends the list; a slot whose indices name a vertex past its
// vertex count is skipped), a reference on each mesh's shared data, the index source (the
// renderer's converted strip, else the mesh's index buffer), and the split.
void PrepareMeshParticleBatches(const ParticleSystemRenderer& renderer, MeshParticleBatches& batches,
                                const ParticleSystem& system);
// Drops the pre-pass's references (the geometry job's end); the mesh list is emptied.
void ReleaseMeshParticleBatches(MeshParticleBatches& batches);

// Writes every particle's mesh copy in drawing order (the sort keys when present) into vertices
// (the job's layout and stride) and indices, within the totals of batches; a particle whose matrix
// would not be finite collapses to its position (to the origin when that is not finite either).
void GenerateMeshParticleGeometry(const MeshParticleBatches& batches, const ParticleGeometryJob& job,
                                  const ParticleStore& store, const ParticleRenderData& data, uint8_t* vertices,
                                  uint16_t* indices);

// One particle's matrix and rotation: M = T(position) R(q) S(size [x system scale in world space]),
// N = R(q); and the pivot offset (pivot.x sx, -pivot.z sy, pivot.y sz).
void MeshParticleMatrix(const ParticleStore& store, const ParticleRenderData& data, size_t p, const Vector3f& pivot,
                        const Vector3f* systemScale, Matrix4x4f& M, Matrix4x4f& N, Vector3f& pivotOffset);
