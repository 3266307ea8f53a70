#pragma once
// The per-renderer record of a particle geometry job and its per-particle render data, and the
// set-up that runs before any vertex is written: the camera velocity in view space, the sort, the
// render attributes, the texture-sheet tile constants, the axes spanning horizontal and vertical
// billboards, the sheet flag bits and the normal-bending constants. Runs inside the renderer's
// geometry job on a job worker; it touches only its record, its render data and (reading) the
// store.
//
// This is the least form of the geometry job record until the render preparation is built: the
// fields the set-up reads and writes.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/ParticleMeshGeometry.h"
#include "Runtime/Particles/ParticleSort.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleTrailGeometry.h"

struct ParticleSystemModules;
class ParticleStore;


// geometryFlags: tiles X in bits 0-11, tiles Y in 12-23, the sheet's UV channel mask in 24-28,
// per-particle sheet frames (29), a flipping sheet (30), geometry in the system's local space (31).
enum : uint32_t
{
    kGeometryTilesXMask = 0xFFFu,
    kGeometryTilesYShift = 12,
    kGeometryUVMaskShift = 24,
    kGeometrySheetFrames = 1u << 29,
    kGeometrySheetFlip = 1u << 30,
    kGeometryLocalSpace = 1u << 31,
};

struct ParticleGeometryJob
{
    Matrix4x4f viewMatrix = Matrix4x4f::identity;
    Matrix4x4f inverseViewMatrix = Matrix4x4f::identity;
    Matrix4x4f localToViewMatrix = Matrix4x4f::identity;
    Vector3f cameraVelocity = Vector3f(0, 0, 0);
    uint32_t geometryFlags = 1u | (1u << kGeometryTilesYShift);
    float sheetTileCount = 1.0f, sheetTileWidth = 1.0f, sheetTileHeight = 1.0f;
    Vector3f spanAxisA = Vector3f(0, 0, 0), spanAxisB = Vector3f(0, 0, 0);
    float normalBendFactor = 0.0f;
    Vector3f normalBendVector = Vector3f(0, 0, 0);
    ParticleRendererSettings settings;
    // The quad writers' inputs.
    Matrix4x4f localToWorldMatrix = Matrix4x4f::identity;   // simulation space to world
    Matrix4x4f systemRotationMatrix = Matrix4x4f::identity; // the system's world rotation
    Vector3f systemScale = Vector3f(1, 1, 1);
    bool localSimulation = false;  // particles in the system's space (localToWorldMatrix not the identity)
    float depthPlane[4] = {0, 0, -1, 0};  // the view-space z row of simulation-to-view
    float minSizeSlope = 0.0f, minSizeOffset = 0.0f;
    float maxSizeSlope = 0.0f, maxSizeOffset = 1e30f;
    ParticleStreamList activeStreams;  // the renderer's layout list
    uint16_t customStreamStride = 0;
    // The mesh writers' layout: the texture channels of the fixed mesh layout and the vertex stride.
    uint16_t uvChannelCount = 0;
    uint32_t vertexStride = 0;
    // The counted hold on the system's store (and its module set) the job drops; none for the
    // shared index request.
    ParticleStore* store = nullptr;
    ParticleSystemModules* modules = nullptr;
    // A mesh-mode renderer's pre-pass (its mesh references are dropped with the store hold).
    MeshParticleBatches meshBatches;
    // A trail job writes the system's trails instead (its store and modules are the hold's).
    bool writesTrails = false;
    ParticleTrailJob trail;
};

// One geometry request: the memory the device reserved for it (null where its count is 0).
struct ParticleGeometryRequest
{
    uint8_t* vertices = nullptr;
    uint16_t* indices = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t vertexStride = 0;
};

// The most quads one draw covers (and the shared index pattern holds): 16-bit indices.
constexpr uint32_t kMaxParticleQuadsPerDraw = 16384;

// The request sizes of quad renderers with these particle counts: 4 x roundup4(count) vertices
// each, and the shared index request's min(largest roundup4(count), 16384) x 6 indices (0 when no
// renderer has particles).
void SizeParticleQuadRequests(const size_t* particleCounts, size_t renderers, uint32_t* vertexCounts,
                              uint32_t& sharedIndexCount);
// Quads 0-1-2 and 0-2-3 for floor(indexCount / 6) quads.
void WriteQuadIndexPattern(uint16_t* indices, uint32_t indexCount);
// The job's counted hold on a system's store (the render preparation takes it).
class ParticleSystem;
void HoldParticleStore(ParticleGeometryJob& job, ParticleSystem& system);
// One request: the index pattern, or the render data, the set-up and the quad writer; then the
// job's hold on the store is dropped (the last hold frees the store and module set of a system
// destroyed meanwhile).
void RunParticleGeometryJob(ParticleGeometryRequest& request, ParticleGeometryJob& job);

// What the preparation needs of the camera: its world-to-camera matrix, projection kind, far clip
// distance, the world width of its pixel rectangle at the far plane, and its velocity.
struct ParticleCameraView
{
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    bool orthographic = false;
    float farClip = 1000.0f;
    float viewWidth = 1.0f;
    Vector3f velocity = Vector3f(0, 0, 0);
};

// The camera-dependent fields of a renderer's job: matrices, depth plane, size limits, camera
// velocity, system scale, sheet tiles; and the settings copy (local alignment when the shape
// aligns to the direction).
void FillParticleGeometryJob(const ParticleSystemRenderer& renderer, const ParticleSystem& system,
                             const ParticleCameraView& camera, ParticleGeometryJob& job);

// Where a prepared renderer's geometry lies in the frame's chunk.
struct ParticleDrawPlacement
{
    uint32_t vertexByteOffset = 0;
    uint32_t indexByteOffset = 0;
    uint32_t particleCount = 0;
    uint32_t vertexStride = 0;
    uint32_t vertexCount = 0;  // the vertices its request reserves
    int32_t job = -1;  // its job, -1 when it has none
    ParticleMeshDrawRanges meshBatches;  // mesh mode: the pre-pass's batches
    int32_t trailJob = -1;  // its trail job, -1 when it has none
    uint32_t trailVertexByteOffset = 0;
    uint32_t trailVertexCount = 0;
    uint32_t trailIndexByteOffset = 0;
};

// The most vertices one trail draw covers (16-bit indices); consecutive draws share two vertices.
constexpr uint32_t kMaxParticleTrailVerticesPerDraw = 65535;
// A strip of vertexCount vertices as the triangle list of the same triangles and windings, its
// indices relative to the first vertex of each draw's window (3 x (vertexCount - 2) indices).
void WriteTrailStripIndices(uint16_t* indices, uint32_t vertexCount);
// The trail job's camera and module fields, from a filled geometry job of the same renderer.
void FillParticleTrailJob(const ParticleSystem& system, const ParticleGeometryJob& filled, ParticleTrailJob& trail);

// The CPU side of a camera's preparation (trails aside): each renderer with particles and a
// drawing mode gets a job (holding its store) and a request at an offset rounded up to its stride:
// quad modes 4 x roundup4(count) vertices over the shared quad indices, mesh mode the pre-pass's
// vertex and index totals (its indices laid out before the shared ones); one more job writes the
// shared quad indices. Renderers without a system, without particles, in mode None or in mesh mode
// without usable meshes get no job and hold nothing. jobs and requests are filled in order;
// placements has one entry a renderer.
void PlanParticleGeometry(ParticleSystemRenderer* const* renderers, size_t count, const ParticleCameraView& camera,
                          dynamic_array<ParticleGeometryJob>& jobs, dynamic_array<ParticleGeometryRequest>& requests,
                          ParticleDrawPlacement* placements);

// Hands a plan to the device: one geometry job per request into one chunk of the device's dynamic
// buffer (chunk), run on job workers; the jobs (moved out of jobs) drop their store holds as they
// run, also when the device has no chunk for them. The device's geometry-job fence orders the
// draws after them.
class GfxDevice;
struct DynamicVBOChunkHandle;
void ScheduleParticleGeometry(GfxDevice& device, dynamic_array<ParticleGeometryJob>& jobs,
                              const dynamic_array<ParticleGeometryRequest>& requests, DynamicVBOChunkHandle* chunk);

// A camera's preparation after culling: plans the renderers' quads, schedules the plan on the
// device's geometry jobs into one chunk of its dynamic buffer and writes each renderer's drawData
// (a renderer without a job gets an empty one, so it draws nothing) with the vertex declaration of
// its layout on the current device. Main thread.
void PrepareParticleRenderersForCamera(GfxDevice& device, ParticleSystemRenderer* const* renderers, size_t count,
                                       const ParticleCameraView& camera);
// Draws a node's quads as sub-draws of at most 16384 quads over the shared index block, the
// vertices in world space; returns the number of sub-draws (0: nothing to draw, or a placement
// that does not lie inside the chunk the device returned).
int32_t DrawParticleNodeData(GfxDevice& device, const ParticleNodeData& data, bool trails = false);
// The nodes of one batch in one submission: every node's sub-draws (nodes outside their chunk, or
// of another chunk or layout than the first drawn node, are left out); returns the sub-draws.
// trails: the nodes' trails (24-byte vertices) instead of their particles.
int32_t DrawParticleNodes(GfxDevice& device, const ParticleNodeData* const* nodes, int32_t count, bool trails = false);
// The render node of a renderer whose quads (and trails) data describes, drawn by the particle
// nodes' drawing (material slot 1: the trails): nothing without quads, a node abandoned when the
// first material has no shader, deferred from a job when its materials or the page buffer are
// not ready. The render-node callbacks of types 7 and 8.
struct RenderNodePrepareJob;
struct SceneNode;
class BaseRenderer;
void AddParticleRenderNode(RenderNodePrepareJob& job, const SceneNode& entry, BaseRenderer& renderer,
                           const ParticleNodeData& data, bool inJob);
// Renderer type 7's rows: the visibility callback (the camera's preparation) and the render-node
// callbacks; registered by the renderer's class initialisation.
void RegisterParticleRendererType();
void UnregisterParticleRendererType();

// One sub-draw of a chunk: stride, vertex byte offset, vertex count, index byte offset, index count.
struct ParticleSubDraw
{
    uint32_t stride, vertexByteOffset, vertexCount, indexByteOffset, indexCount;
};
// A quad renderer's draws of at most 16384 quads each, sharing the index block.
void AppendParticleQuadSubDraws(uint32_t stride, uint32_t vertexByteOffset, uint32_t indexByteOffset,
                                size_t particleCount, dynamic_array<ParticleSubDraw>& list);
// A mesh-mode node's draws: one a batch, its indices relative to the batch's first vertex.
void AppendParticleMeshSubDraws(const ParticleNodeData& data, dynamic_array<ParticleSubDraw>& list);
// A node's trail draws: windows of at most 65535 vertices over its trail indices.
void AppendParticleTrailSubDraws(const ParticleNodeData& data, dynamic_array<ParticleSubDraw>& list);

struct ParticleRenderData
{
    ParticleRenderAttributes attributes;
    bool hasSheetFrames = false;
    dynamic_array<float, 16> sheetFrames = dynamic_array<float, 16>(MemLabel::TempJobAlloc);
    dynamic_array<ParticleSortRecord> sortKeys = dynamic_array<ParticleSortRecord>(MemLabel::TempJobAlloc);
};

// Where each stream kind of a custom block lives: for position, normal, tangent and colour the
// staging start (present), for the others particle 0's slot (particle i's is i x stride further);
// null for kinds not listed. A kind listed twice names its later slot.
struct CustomStreamSlots
{
    uint8_t* slots[39] = {};
};

// Writes the per-particle values of the custom stream block into staging (one block of stride
// bytes per live particle, in store order) and fills slots; the kinds the writers compute (UV0,
// UV1, the particle centre, the corner index) keep their slots zeroed, as do UV2 and UV3, which
// the billboard writers leave. A code past the last kind is reported and takes no space.
void WriteCustomStreamBlock(const uint8_t* list, uint8_t* staging, uint16_t stride, bool rotation3D,
                            const ParticleGeometryJob& job, const ParticleStore& store, const ParticleRenderData& data,
                            CustomStreamSlots& slots);
// The block's per-particle random value in [0, 1).
float CustomStreamRandom(uint32_t x);

// Writes four vertices per particle for the count rounded up to 4, in drawing order (the sort keys
// when present), as quads of the settings' render mode: billboards of the alignment (view, world,
// local, facing) with 2D or 3D rotation, stretched quads along the motion relative to the camera,
// horizontal and vertical quads along the span axes; with pivot, screen-size clamp, bent normals,
// random flip and sheet frames, in the fixed 36-byte layout or the custom one (position, normal,
// colour, stream block, tangent). vertices must hold 4 x roundup4(count) vertices of the layout's
// stride.
void WriteParticleQuads(uint8_t* vertices, const ParticleGeometryJob& job, const ParticleSystemModules& modules,
                        const ParticleStore& store, const ParticleRenderData& data, bool rotation3D);
// The writers' sine and cosine of theta (one polynomial, within about 1e-6).
void ParticleSinCos(float theta, float& sine, float& cosine);

// Fills the render data and finishes the record; returns normalBendFactor. Runs once per record
// (the camera velocity is rotated in place).
float SetupParticleGeometry(const ParticleSystemModules& modules, ParticleRenderData& data, ParticleStore& store,
                            ParticleGeometryJob& job);
