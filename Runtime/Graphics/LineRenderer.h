#pragma once
// LineRenderer (class 120, renderer type 6): a polyline drawn as one triangle strip facing the
// viewer or lying flat in the transform's x-y directions. Its points and its parameters are two
// shared records (LinePoints, LineParameters) that every change copies first when a geometry job
// still holds them, so a job reads a snapshot while the main thread edits the component. Each
// camera's culling builds the strips of its visible lines in geometry jobs into one chunk of the
// device's dynamic vertex buffer (PrepareLineGeometry); the line's node then draws its slice.
//
// Persistent layout (after the Renderer's): "m_Positions" (vector of Vector3f), "m_Parameters"
// (LineParameters, version 2), "m_UseWorldSpace" (bool; stored "m_WorldSpace" is read into it),
// "m_Loop" (bool), no alignment after them.
//
// Main thread only; the geometry jobs hold their own references on the two records.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/VertexData/DynamicVBO.h"

class LineRenderer : public Renderer
{
    VEXRA_DECLARE_OBJECT_CLASS(LineRenderer, Renderer)
public:
    // The shared point list (the component's label).
    class LinePoints : public ThreadSharedObject
    {
    public:
        explicit LinePoints(MemoryLabel label) : ThreadSharedObject(label), points(label) {}
        dynamic_array<Vector3f> points;
    };

    LineRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~LineRenderer() override;

    static ClassID GetClassIDStatic() { return 120; }
    static void InitializeClass();
    static void CleanupClass();

    // World space, open, two points from the origin to (0, 0, 1), the parameters' defaults.
    void Reset() override;
    // Width multiplier 0 unless above 0 (NaN too); corner and cap counts clamped to 0..90.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // -1 below two points; otherwise the base node with this frame's chunk, offset and count.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request) override;

    // A negative count logs "LineRenderer.SetPositionsCount: Vertex count can't be set to negative
    // value!" and counts as 0; new points are (0, 0, 0).
    void SetPositionsCount(int32_t count);
    int32_t GetPositionsCount() const { return static_cast<int32_t>(m_Points->points.size()); }
    // An index outside the points logs "LineRenderer.SetPosition index out of bounds!" and changes
    // nothing.
    void SetPosition(int32_t index, const Vector3f& position);
    // (0, 0, 0) outside the points (with the same message as SetPosition's).
    Vector3f GetPosition(int32_t index) const;
    // The first min(count, positions count) points are overwritten; the count stays.
    void SetPositions(const Vector3f* positions, int32_t count);
    // Copies at most capacity points into out; answers how many.
    int32_t GetPositions(Vector3f* out, int32_t capacity) const;

    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool value);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool value);

    const LineParameters& GetParameters() const { return *m_Parameters; }
    // The parameters made this component's own (copied when a job holds them); bounds follow.
    LineParameters& GetWritableParameters();
    // Key 0 of the width curve (times the multiplier); the last key with more than one key, else a
    // key added at time 1. Values are stored divided by the multiplier (a multiplier of 0 stores 0).
    float GetStartWidth() const;
    float GetEndWidth() const;
    void SetStartWidth(float width);
    void SetEndWidth(float width);

    // The vertex count of this frame's strip (0 below two points).
    int32_t GetVertexCount() const;
    const DynamicVBOChunkHandle& GetChunk() const { return m_Chunk; }
    uint32_t GetVertexByteOffset() const { return m_VertexByteOffset; }
    const LinePoints& GetPoints() const { return *m_Points; }

    // World and local boxes of the points under world (the transform's matrix), grown by half the
    // width multiplier when there are points; with none, a zero box at the transform's position.
    void ComputeBounds(const Matrix4x4f& world, AABB& worldBox, AABB& localBox) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void MakePointsUnique();
    void MakeParametersUnique() { m_Parameters = LineParameters::Unshare(m_Parameters); }
    friend void PrepareLineGeometry(Renderer* const* lines, int32_t count, const Matrix4x4f& worldToCamera);

    LinePoints* m_Points;
    LineParameters* m_Parameters;
    DynamicVBOChunkHandle m_Chunk;
    uint32_t m_VertexByteOffset = 0;
    bool m_UseWorldSpace = true;
    bool m_Loop = false;
};

template <class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    if (transfer.IsReading())
    {
        MakePointsUnique();
        MakeParametersUnique();
    }
    transfer.Transfer(m_Points->points, "m_Positions");
    transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
    transfer.Transfer(m_Loop, "m_Loop");
}

// The geometry of a camera's visible lines (fewer than two points: skipped): one geometry job per
// line into one dynamic-vertex-buffer chunk whose handle and offsets the lines keep for their
// nodes. Alignment 0 builds in camera space (worldToCamera and its inverse), any other in the
// transform's space; local-space points are brought into world space first.
void PrepareLineGeometry(Renderer* const* lines, int32_t count, const Matrix4x4f& worldToCamera);
