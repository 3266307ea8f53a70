#pragma once
// The strips of many lines built in the job workers into one chunk of the device's dynamic
// vertex buffer: one geometry job per line, each writing exactly the vertex count reserved for it
// (CalculateLineStripVertexCount) at its own place in the chunk, 24-byte vertices, one triangle
// strip per line.
//
//     LineGeometryItem items[n];                  // parameters and points retained by the caller
//     DynamicVBOGeometryJobTask tasks[n];
//     DynamicVBOChunkHandle chunk;
//     ScheduleLineGeometryJobs(device, items, tasks, n, &chunk);
//     ...                                         // tasks[i].vertexCount, items[i].vertexByteOffset
//     device.ReleaseSharedGeometryJobChunk();     // before the draw: waits for the jobs
//
// Each item's parameters (and its points' owner, when given) hold one reference taken for the
// jobs; they are released once every job is done (or at once when there is nothing to build).
// The item and task arrays must live until then.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/RenderLoop/RenderNode.h"
#include "Runtime/VertexData/DynamicVBO.h"

class GfxDevice;
class LineParameters;
class ThreadSharedObject;

class TrailPointStore;

// A line's points, or a trail's: with a trail store the job gathers the current position and the
// live points (newest first) itself, pointCount being the live count + 1.
struct LineGeometryItem
{
    LineParameters* parameters;       // one reference for the jobs
    ThreadSharedObject* pointsOwner;  // one reference for the jobs, or null (the trail store when a trail)
    const Vector3f* points;           // lines
    int32_t pointCount;
    bool loop;
    Matrix4x4f pointToAlignment;
    Matrix4x4f alignmentToWorld;
    uint32_t vertexByteOffset;  // out: where the line's vertices begin in the chunk
    const TrailPointStore* trail = nullptr;
    int32_t trailTail = 0;
    Vector3f trailHead = Vector3f(0, 0, 0);  // the transform's current position
};

// A strip that would take the chunk's vertex bytes past kMaxLineChunkBytes is given no vertices
// (task count 0): it is not built, the others are.
inline constexpr uint64_t kMaxLineChunkBytes = 0x7FFFFFFFu;
void ScheduleLineGeometryJobs(GfxDevice& device, LineGeometryItem* items, DynamicVBOGeometryJobTask* tasks,
                              int32_t count, DynamicVBOChunkHandle* chunk);

// ---- What the line and trail renderers share ----

class Renderer;
class RenderNodeQueue;
struct RenderNodeAddRequest;
struct RendererTransformJobData;
class CullResults;
struct VisibleNodeReference;
struct TransformAccess;

// The type data of a line or trail node: this frame's chunk, where the renderer's vertices begin
// in it, and how many there are (one triangle strip of 24-byte world-space vertices).
struct LineNodeData
{
    DynamicVBOChunkHandle chunk;
    uint32_t vertexByteOffset;
    uint32_t vertexCount;
};

// How line and trail nodes draw: the batch drawing's LineNode::Draw and LineNode::DrawBatch
// (Runtime/BatchRendering/LineNodeDrawing.h), installed by the render loops' start-up; null until
// then.
void SetLineRenderNodeDrawCallbacks(RenderNodeDrawOneCallback drawOne, RenderNodeDrawBatchCallback drawBatch);

// A line's or trail's node data (this frame's chunk, its offset and the vertex count of its
// points); false when it draws nothing (a line below two points, a trail without a live point).
// Any thread while the main thread changes no renderer (node preparation).
bool GetLineNodeData(const Renderer& renderer, LineNodeData& out);
// The base node of the renderer with a LineNodeData attached (type word = the renderer type, so
// lines and trails never share a batch); -1 when it draws nothing, the base node fails or the page
// buffer is full.
int32_t AddLineRenderNode(Renderer& renderer, RenderNodeQueue& queue, const RenderNodeAddRequest& request);
// The renderer-type callbacks of types 5 and 6: the main-thread one loads materials, the job one
// defers a renderer whose materials are not ready.
struct RenderNodePrepareJob;
void PrepareLineRenderNodesOnMainThread(RenderNodePrepareJob& job);
void PrepareLineRenderNodesInJob(RenderNodePrepareJob& job);

// The transform handler of renderer types 5 and 6 (one system for both): world and local boxes
// from each renderer's points (ComputeLineBounds / ComputeTrailBounds) under its new world matrix.
void LineTransformHandler(void* jobData, int32_t ignored, const TransformAccess* records, uint32_t count);
// The per-camera geometry of types 5 and 6 (their culling rows' visibility callback): the visible
// lines through PrepareLineGeometry, the visible trails through PrepareTrailGeometry.
class Camera;
void PrepareVisibleLineGeometry(const CullResults& results, const VisibleNodeReference* visible, int32_t count,
                                Camera& camera, const Matrix4x4f& worldToCamera);
// One line's or trail's geometry on its own, outside a camera's batch (a renderer asked for its
// strip between cullings): built with the current camera's world-to-camera matrix, or the
// identity when no camera is rendering; the renderer keeps the chunk and offset as after a
// camera's batch. Renderers of other types are left alone. Main thread.
void PrepareSingleLineGeometry(Renderer& renderer);
// The shadow casters of types 5 and 6 among a light's caster lists (casters[s]: indices into
// sources[s], kRendererSourceCount of each), built with the shadow view's world-to-camera matrix
// before the caster nodes are made, so that a line or trail seen only by the light still has its
// strip. Nodes already made for a camera keep the chunk and offset they copied. Main thread.
struct RendererCullingSource;
void PrepareShadowCasterLineGeometry(const RendererCullingSource* sources, const dynamic_array<int32_t>* casters,
                                     const Matrix4x4f& worldToView);
// What the two classes' start-up does for their type: the sync made when missing, the type on
// LineTransformHandler with the standard job data, the culling row (sceneUpdate before culling,
// PrepareVisibleLineGeometry after it) and the node callbacks; Unregister empties both rows.
void RegisterLineRendererType(int32_t type, void (*sceneUpdate)());
void UnregisterLineRendererType(int32_t type);

// The renderers of one type among a camera's visible entries, in order.
void CollectVisibleRenderers(const CullResults& results, const VisibleNodeReference* visible, int32_t count, int32_t type,
                             dynamic_array<Renderer*>& out);
// An item's two matrices: camera space (worldToCamera and its inverse) for alignment 0, the
// transform's space (the inverse of world and world) for any other.
void SetLineAlignment(LineGeometryItem& item, int32_t alignment, const Matrix4x4f& worldToCamera,
                      const Matrix4x4f& cameraToWorld, const Matrix4x4f& world);

// A world box brought into the space of world (centre through the inverse 3x3 part after the
// translation is taken off, extents through its absolute values; the identity and no translation
// when |determinant| <= 1e-30).
AABB WorldBoxToLocal(const AABB& worldBox, const Matrix4x4f& world);

// One temporary-job block of count items and tasks, freed after the jobs when scheduled with
// ScheduleLineGeometryBatch (at once when nothing is built). From the schedule on the block is
// the jobs' (they may be done and have freed it when the call returns): each item's vertex byte
// offset comes back in vertexByteOffsets (count entries), written before the jobs start.
struct LineGeometryBatch
{
    LineGeometryItem* items;
    DynamicVBOGeometryJobTask* tasks;
    int32_t count;
};
LineGeometryBatch AllocateLineGeometryBatch(int32_t count);
void ScheduleLineGeometryBatch(GfxDevice& device, const LineGeometryBatch& batch, DynamicVBOChunkHandle* chunk,
                               uint32_t* vertexByteOffsets);
