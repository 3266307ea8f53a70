#pragma once
// TrailRenderer (class 96, renderer type 5): a ribbon behind a moving game object. Before each
// camera culls, every trail in the scene whose transform changed records its world position once
// it lies more than "m_MinVertexDistance" from the newest point, forgets the points older than "m_Time" and
// brings its point bounds up to date (UpdateTrailsInScene). Each camera that sees it expires
// points again, auto-destructs an emptied trail, and builds the strip through the current position
// and the live points (newest first) in a geometry job into the camera's chunk of the device's
// dynamic vertex buffer (PrepareTrailGeometry). The points and the parameters are shared records
// copied before every write while a job holds them.
//
// Persistent layout (version 2, after the Renderer's): "m_Time" (float), "m_Parameters"
// (LineParameters), "m_MinVertexDistance" (float), "m_Autodestruct" (bool), no alignment after
// it. Version 1 data carries "m_StartWidth", "m_EndWidth" (float) and "m_Colors"
// ("DeprecatedColors": five "ColorRGBA" "m_Color[0]" .. "m_Color[4]"), converted on read.
//
// Main thread only; the geometry jobs hold their own references on the two records.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/TrailPoints.h"
#include "Runtime/VertexData/DynamicVBO.h"

// The five colours of old trail data.
struct DeprecatedTrailColors
{
    static const char* GetTypeString() { return "DeprecatedColors"; }
    static constexpr bool kMightContainPPtr = false;
    ColorRGBA32 colors[5] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                             ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                             ColorRGBA32(255, 255, 255, 255)};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(colors[0], "m_Color[0]");
        transfer.Transfer(colors[1], "m_Color[1]");
        transfer.Transfer(colors[2], "m_Color[2]");
        transfer.Transfer(colors[3], "m_Color[3]");
        transfer.Transfer(colors[4], "m_Color[4]");
    }
};

// Old trail widths and colours in the current form: the widths as LineParameters' version 1, the
// five colours as colour and alpha keys at times 0, 0.25 .. 1.
void ConvertTrailVersion1(LineParameters& parameters, float startWidth, float endWidth, const ColorRGBA32 (&colors)[5]);

class TrailRenderer : public Renderer
{
    VEXRA_DECLARE_OBJECT_CLASS(TrailRenderer, Renderer)
public:
    TrailRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~TrailRenderer() override;

    static ClassID GetClassIDStatic() { return 96; }
    static void InitializeClass();
    static void CleanupClass();

    // "m_Time" 5, "m_MinVertexDistance" 0.1, the parameters' defaults, the points cleared
    // ("m_Autodestruct" is left alone).
    void Reset() override;
    void CheckConsistency() override;
    // A component added at run time (mode bit 4) records its first point at once.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // -1 without a live point; otherwise the base node with this frame's chunk, offset and count.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request) override;
    void OnEnteredScene() override;
    void OnLeftScene() override;

    // Empties the points (their storage freed); the had-points state stays.
    void Clear();
    // Records position at the current time unless it lies within the minimum distance of the
    // newest point. Answers whether a point was recorded.
    bool AddPoint(const Vector3f& position);
    // Drops the expired points; answers whether it asked for its game object's destruction (the
    // trail emptied, autodestruct set, a live point seen since the last load, the player playing
    // and skipAutodestruct false).
    bool RemoveExpiredPoints(bool skipAutodestruct);
    // What a move does: AddPoint, RemoveExpiredPoints without destruction, and the point bounds.
    // Answers whether the points changed.
    bool UpdateMoved(const Vector3f& position);

    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool value) { m_Autodestruct = value; }
    const LineParameters& GetParameters() const { return *m_Parameters; }
    LineParameters& GetWritableParameters();
    const TrailPointRing& GetPoints() const { return m_Ring; }
    int32_t GetPositionCount() const { return m_Ring.GetCount(); }
    // The live points, oldest first; answers how many were copied (at most capacity).
    int32_t GetPositions(Vector3f* out, int32_t capacity) const;

    // The vertex count of this frame's strip through count + 1 positions (0 without points).
    int32_t GetVertexCount() const;
    const DynamicVBOChunkHandle& GetChunk() const { return m_Chunk; }
    uint32_t GetVertexByteOffset() const { return m_VertexByteOffset; }

    // The point bounds (or nothing when empty) with the transform's position, grown by half the
    // width multiplier, and that box in the transform's space.
    void ComputeBounds(const Matrix4x4f& world, AABB& worldBox, AABB& localBox) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void MakeParametersUnique() { m_Parameters = LineParameters::Unshare(m_Parameters); }
    friend void PrepareTrailGeometry(Renderer* const* trails, int32_t count, const Matrix4x4f& worldToCamera);

    TrailPointRing m_Ring;
    LineParameters* m_Parameters;
    float m_Time = 5.0f;
    float m_MinVertexDistance = 0.1f;
    bool m_Autodestruct = false;
    DynamicVBOChunkHandle m_Chunk;
    uint32_t m_VertexByteOffset = 0;
};

template <class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (transfer.IsRemapPPtrTransfer())
        return;
    if (transfer.IsReading())
        MakeParametersUnique();
    transfer.Transfer(m_Time, "m_Time");
    transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    if (!transfer.IsReading())
        return;
    if (transfer.IsStoredVersionAtMost(1))
    {
        float startWidth = 1.0f;
        float endWidth = 1.0f;
        DeprecatedTrailColors colors;
        transfer.Transfer(startWidth, "m_StartWidth");
        transfer.Transfer(endWidth, "m_EndWidth");
        transfer.Transfer(colors, "m_Colors");
        ConvertTrailVersion1(*m_Parameters, startWidth, endWidth, colors.colors);
    }
    m_Ring.OnLoaded(m_Autodestruct);
}


// The trails in the renderer scene whose transforms moved, turned or scaled since the last call
// (the trails' transform-change system), each updated as UpdateMoved with its transform's
// position; those whose points changed get their boxes recomputed.
void UpdateTrailsInScene();
// The geometry of a camera's visible trails: each expires its points (and may auto-destruct); those
// with live points get one geometry job each into one dynamic-vertex-buffer chunk.
void PrepareTrailGeometry(Renderer* const* trails, int32_t count, const Matrix4x4f& worldToCamera);
