#pragma once
// The batch build of a canvas: its instruction records become batches (one material each, or a
// marker where a nested canvas draws), the draw items of each batch (a property sheet and a range
// of one shared vertex and index buffer) and the geometry written into those buffers.
//
//     BuildCanvasBatches(batches, params);   // schedules the chain and returns at once
//     batches.Sync();                        // before reading batches, draw items or bounds
//     ... draw each item: batches.vertexBuffer, batches.indexBuffer, item.range ...
//
// The chain runs on the core job queue, handed to the workers in one kick: a preparation job per
// range of records (visible elements, one per used sub-mesh, each a record pointer, its sub-mesh
// and material) with a combine step, a sort job (depth from a bucket grid, so elements that do not
// overlap can share a draw even with other elements between them in the hierarchy), a batch job
// (merges elements into draw items, at most 65535 vertices each) and the vertex writer, which
// fills the mapped device buffers. Every read or free of the batch data first waits for the job
// fence and ends the buffer write (Sync). The jobs read the records and the meshes' shared data
// only; the chain takes one mesh reference per element it makes and releases each once. The
// buffers and sheets are the canvas's own, reused across frames while nothing else holds them.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderPropertySheet;
class VertexDeclaration;

namespace UI
{
struct CanvasInstruction;
struct CanvasClipChange;

struct CanvasBatch
{
    uint8_t nestedCanvas = 0;
    int32_t materialID = 0;
    int32_t firstDrawItem = 0;
    int32_t drawItemCount = 0;
};

struct CanvasDrawItem
{
    ShaderPropertySheet* sheet = nullptr;   // counted
    DrawBuffersRange range;
    int32_t headRecord = -1;   // the record whose state the sheet holds
};

struct CanvasBuildParams
{
    const CanvasInstruction* records = nullptr;
    int32_t recordCount = 0;
    int32_t totalVertexCount = 0;
    int32_t totalIndexCount = 0;
    bool screenSpace = true;
    float bucketFraction = 0.1f;
    int32_t bucketSizeInPixels = 120;
    int32_t channelFlags = 0;
    float alpha = 1.0f;
};

struct CanvasBatchWrite;

struct CanvasBatchData
{
    dynamic_array<CanvasBatch> batches;
    dynamic_array<CanvasDrawItem> drawItems;
    int32_t drawItemCount = 0;
    MinMaxAABB bounds;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    int32_t vertexStride = 24;
    VertexDeclaration* vertexDeclaration = nullptr;
    JobFence fence;
    // The pending buffer write (mapped pointers and the writer's data), or null; the last finished
    // one, kept for the next build to reuse its memory, or null.
    CanvasBatchWrite* pendingWrite = nullptr;
    CanvasBatchWrite* spareWrite = nullptr;
    // How many records the last build read (-1: none since the last release), and the marks of the
    // records whose clip moved (scratch of UpdateCanvasClipsInPlace).
    int32_t builtRecordCount = -1;
    dynamic_array<uint8_t> movedClips;

    CanvasBatchData();
    ~CanvasBatchData();
    CanvasBatchData(const CanvasBatchData&) = delete;
    CanvasBatchData& operator=(const CanvasBatchData&) = delete;

    // Waits for the chain and ends the pending buffer write (unmaps both buffers).
    void Sync();
    // Sync, then releases the sheets and the buffers and empties both arrays.
    void Release();
};

// Bytes per vertex of the canvas layout for the additional channel flags (1, 2, 4 texture
// coordinates 1-3, 8 normal, 16 tangent): 24, plus 12, 8 each and 16.
int32_t CanvasVertexStride(int32_t channelFlags);

// Ends the previous write, resets the output, ensures the buffers and schedules the chain (nothing
// for no records, vertices or indices).
void BuildCanvasBatches(CanvasBatchData& data, const CanvasBuildParams& params);

// After a change of clip rectangles alone (each listed record already holds its new clip), from
// the records the last build read: when every listed record moved from one same clip to one same
// clip and every other record compares with the new clip as it did with the old one, the batches,
// draw items and vertices a build would make are the ones built, so only the sheets of the items
// drawn with the moved clip are filled again, and the answer is true. Otherwise nothing changes and
// the answer is false (the caller builds the batches again). Main thread, after Sync.
bool UpdateCanvasClipsInPlace(CanvasBatchData& data, const CanvasInstruction* records, int32_t recordCount,
                              const CanvasClipChange* changes, int32_t changeCount);

// The shader properties the batches set, looked up once (also by the drawing path).
struct CanvasShaderProperties
{
    int32_t mainTex, alphaTex, mainTexTexelSize, textureSampleAdd, useClipRect, clipRect;
};
const CanvasShaderProperties& GetCanvasShaderProperties();
}  // namespace UI
