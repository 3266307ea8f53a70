#pragma once
// The per-canvas instruction list: what each canvas renderer below a canvas draws, one record per
// attached slot (a renderer's main slot, and its pop slot when it has a pop instruction) and one
// placeholder record per nested canvas, in hierarchy order.
//
//     CanvasData& data = canvas.GetCanvasData();
//     data.dirty |= kCanvasDirtyList;     // the next will-render-canvases step rebuilds the list
//     for (const CanvasInstruction& record : data.records) ...   // after the canvas's job fence
//
// Ownership: a canvas owns its CanvasData; every record holds one counted reference on its mesh
// data (released when the slot detaches or the list is rebuilt). A slot belongs to its renderer
// and points at its record by index; the data's slot array holds a pointer per attached slot (null
// once detached), so record indexes stay stable until the next rebuild. Growth: both arrays grow
// by doubling and are emptied by each rebuild. Main thread only; the batch jobs read the records
// between the will-render-canvases step and the wait on the canvas's job fence, and nothing
// changes them in between.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Meshes/SharedMeshData.h"

namespace UI
{
// Bits of a canvas's dirty word.
enum CanvasDirtyBits : uint16_t
{
    kCanvasDirtyBatches = 2,   // rebuild the batches
    kCanvasDirtyList = 4,      // rebuild the instruction list
};

// A canvas renderer draws at most this many sub-meshes (and materials).
inline constexpr int32_t kMaxCanvasSubMeshes = 8;

struct CanvasData;

struct InstructionSlot
{
    CanvasData* owner = nullptr;   // null when detached
    int32_t recordIndex = -1;
    int32_t slotIndex = -1;
    int32_t absoluteDepth = -1;

    bool IsAttached() const { return owner != nullptr; }
    void Reset()
    {
        owner = nullptr;
        recordIndex = -1;
        slotIndex = -1;
        absoluteDepth = -1;
    }
};

struct CanvasInstruction
{
    int32_t materials[kMaxCanvasSubMeshes] = {};
    SubMesh subMeshes[kMaxCanvasSubMeshes] = {};
    int32_t usedCount = 0;
    int32_t mainTextureID = 0;
    int32_t alphaTextureID = 0;
    float texelInfo[4] = {};
    SharedMeshData* meshData = nullptr;   // counted
    int32_t recordIndex = 0;
    Matrix4x4f matrix = Matrix4x4f::identity;
    MinMaxAABB localBounds;
    MinMaxAABB rootBounds;
    // (xmin, ymin, -xmax, -ymax) and (xmax, ymax, -xmin, -ymin) of the root bounds.
    Vector4f rectVectors[2] = {Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)};
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    float groupAlpha = 1.0f;
    Rectf clipRect;
    uint8_t textureSampleAdd = 0;
    uint8_t rectClipping = 0;
    uint8_t nestedCanvas = 0;   // placeholder of a nested canvas
    uint8_t flat = 1;
    uint8_t cull = 0;

    // Drops the mesh reference (when held).
    void ReleaseMesh();
    // Root bounds, rect vectors and flat from the local bounds and the matrix.
    void UpdateRootBounds();
    // The rect vectors of a box.
    void SetRectVectors(const MinMaxAABB& box);
};

// A record whose clip alone changed since the batches were built, with the clip it was built with.
struct CanvasClipChange
{
    int32_t recordIndex = 0;
    uint8_t rectClipping = 0;
    Rectf clipRect;
};

struct CanvasData
{
    Matrix4x4f worldToRoot = Matrix4x4f::identity;
    dynamic_array<InstructionSlot*> slots;
    dynamic_array<CanvasInstruction> records;
    int32_t totalVertexCount = 0;
    int32_t totalIndexCount = 0;
    uint16_t dirty = kCanvasDirtyBatches | kCanvasDirtyList;
    // The records whose clip alone changed at this update (noted as the renderers apply their
    // changes); the canvas updates its draw items' clips in place when that keeps its batches, else
    // builds them again, and empties the list either way.
    dynamic_array<CanvasClipChange> clipChanges;

    CanvasData();
    ~CanvasData();
    CanvasData(const CanvasData&) = delete;
    CanvasData& operator=(const CanvasData&) = delete;

    // Appends a fresh record (see CanvasInstruction's defaults) and returns its index.
    int32_t AppendRecord();
    // Detaches every slot that points here (indices and depth -1, the dirty word untouched),
    // releases every record's mesh reference, empties both arrays and zeroes the totals.
    void DetachAll();
};

// The 8-corner box of `box` transformed by `matrix`.
MinMaxAABB TransformBounds(const Matrix4x4f& matrix, const MinMaxAABB& box);
}  // namespace UI
