#pragma once
// ParticleSystemRenderer (class 199, renderer type 7): the renderer that draws the particles of
// the ParticleSystem on its game object. It holds the render settings (mode, sort mode, on-screen
// size limits, stretch scales, alignment, pivot, the custom vertex stream list and up to four
// meshes), the meshes mesh mode may draw (joined to their user lists) and the particles' world
// bounds the system writes after each update. Main thread only.
//
// Stored as "ParticleSystemRenderer" version 3: the Renderer's fields, then "m_RenderMode" and
// "m_SortMode" (UInt16), the seven floats "m_MinParticleSize" ... "m_NormalDirection",
// "m_RenderAlignment" (int), "m_Pivot", "m_UseCustomVertexStreams" (bool, align),
// "m_VertexStreams" (vector of UInt8, align), "m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3". Older
// records (version 2 or lower) hold "m_VertexStreamMask", converted into the stream list.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/VertexData/DynamicVBO.h"
#include "Runtime/VertexData/VertexChannelLayout.h"

class MeshVertexFormat;
class ParticleSystem;
class TypeRegistry;
struct Quaternionf;
struct TransformAccess;

// Vertex stream codes of a particle vertex layout; kStreamListEnd ends a stream list.
enum ParticleSystemVertexStream : uint8_t
{
    kStreamPosition = 0,
    kStreamNormal = 1,
    kStreamTangent = 2,
    kStreamColor = 3,
    kStreamUV0 = 4,
    kStreamUV1 = 5,
    kStreamSheetBlend = 8,
    kStreamSheetFrame = 9,
    kStreamParticleCenter = 10,
    kStreamCornerIndex = 11,
    kStreamSize1 = 12,
    kStreamSize3 = 14,
    kStreamRotation1 = 15,
    kStreamRotation3 = 16,
    kStreamVelocity = 19,
    kStreamAgeFraction = 21,
    kStreamInverseStartLifetime = 22,
    kStreamConstantRandom3 = 25,
    kStreamAgeRandom1 = 27,
    kStreamCustomData0_1 = 31,
    kStreamCustomData0_4 = 34,
    kStreamCustomData1_4 = 38,
    kStreamListEnd = 39,
};
// The floats a stream kind adds to the texture-coordinate block (kinds 4 to 38); 0 for the
// attributes with channels of their own and for codes past the last kind.
int ParticleStreamFloats(uint8_t code);

// A stream list: up to 39 codes, then kStreamListEnd.
struct ParticleStreamList
{
    static constexpr int kCapacity = 39;
    uint8_t codes[kCapacity + 1] = {kStreamListEnd};
    // The codes before the first end code (at most 39).
    int Count() const;
    // The first count codes of list (clamped to 0..39; a null list is the empty one).
    void Assign(const uint8_t* list, int count);
    bool operator==(const ParticleStreamList& other) const;
};

// The renderer settings a geometry job works with (copied from the renderer once a frame); the
// stored names are "m_RenderMode" ... "m_UseCustomVertexStreams".
struct ParticleRendererSettings
{
    uint16_t renderMode = 0;       // ParticleRenderMode
    uint16_t sortMode = 0;         // ParticleSortMode
    float minParticleSize = 0.0f;  // fraction of the view's width at the particle's depth
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;  // stretched billboards only
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float sortingFudge = 0.0f;
    float normalDirection = 1.0f;  // billboard normal bending, 0 to 1
    int32_t renderAlignment = 0;   // 0 view, 1 world, 2 local, 3 facing
    Vector3f pivot = Vector3f(0, 0, 0);
    bool useCustomVertexStreams = false;
};

// Where a renderer's quads for the camera being drawn lie: written by the camera's preparation
// after culling (ParticleRenderNodes.cpp), copied into the renderer's render node.
class VertexDeclaration;
// The batches of a mesh-mode node: each batch's vertex and index ends (its indices are relative
// to its first vertex); count 0 for quad nodes.
struct ParticleMeshDrawRanges
{
    uint32_t count = 0;
    uint32_t vertexEnd[8] = {};
    uint32_t indexEnd[8] = {};
};

struct ParticleNodeData
{
    DynamicVBOChunkHandle chunk;
    uint32_t chunkVertexBytes = 0;  // the vertex bytes the camera's jobs fill in the chunk
    uint32_t vertexByteOffset = 0;
    uint32_t indexByteOffset = 0;
    uint32_t particleCount = 0;
    uint32_t vertexStride = 0;
    uint32_t channelMask = 0;
    uint32_t batchKey = 0;  // the stream list's key: nodes batch only with equal keys
    VertexDeclaration* declaration = nullptr;
    ParticleMeshDrawRanges meshBatches;
    // The trails (material slot 1): 24-byte vertices, their strip written as a triangle list.
    uint32_t trailVertexByteOffset = 0;
    uint32_t trailVertexCount = 0;
    uint32_t trailIndexByteOffset = 0;
};

enum ParticleRenderMode : uint16_t
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretch = 1,
    kParticleRenderHorizontalBillboard = 2,
    kParticleRenderVerticalBillboard = 3,
    kParticleRenderMesh = 4,
    kParticleRenderNone = 5,
};

class ParticleSystemRenderer : public Renderer
{
    VEXRA_DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer)
public:
    static constexpr int kMeshSlots = 4;

    ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;

    static ClassID GetClassIDStatic() { return 199; }
    static void InitializeClass();
    static void CleanupClass();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Leaves the meshes' user lists.
    void MainThreadCleanup() override;
    // The renderer's awake; at least two material slots (the second is the trails'); the meshes.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The renderer's check, then: the minimum size at least 0 (not a number: 0), the maximum at
    // least the minimum (not a number: 0.5), the normal direction into [0, 1] (not a number: 1),
    // a pivot component that is not a number 0, the mode, sort mode and alignment into their
    // ranges (the default outside them).
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    float GetSortingFudge() const { return m_Settings.sortingFudge; }
    uint16_t GetRenderMode() const { return m_Settings.renderMode; }
    // The renderer's notifications, then the system's culling: visible leaves it (catching up),
    // invisible enters it for a system that can be culled.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    // Brings the vertex layout up to date with the stream list (custom or the default of the
    // render mode and first mesh): activeVertexStreams, the strides, the UV count, the channel
    // layout and vertex format, and the batch key (xxHash32 of the list when custom, else 0).
    void UpdateVertexLayout();

    // Resolves the four mesh slots into the usable meshes: a mesh with exactly one sub-mesh, in
    // slot order; a triangle strip gets a converted triangle list without degenerate triangles.
    void UpdateMeshes();

    // The settings block (scripts and tests write it directly; CheckConsistency clamps it), copied
    // as one unit into every geometry job; the stream list and the meshes.
    ParticleRendererSettings m_Settings;
    ParticleStreamList m_VertexStreams;
    PPtr<Mesh> m_Meshes[kMeshSlots];

    // Derived state.
    uint8_t layoutBuiltForCustom = 1;
    uint32_t vertexStreamsHash = 0;
    ParticleStreamList activeVertexStreams;
    uint16_t vertexStride = 0;
    uint16_t customStreamStride = 0;
    uint16_t uvChannelCount = 0;
    float maxMeshExtent = 0.0f;
    VertexChannelLayout channelLayout = {};
    MeshVertexFormat* vertexFormat = nullptr;
    Mesh* usableMeshes[kMeshSlots] = {};
    dynamic_array<uint16_t> convertedMeshIndices[kMeshSlots];
    AABB particleWorldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    ParticleNodeData drawData;

private:
    void SetDefaults();
    void ReportStreamListCut(int kept);
    static void OnMeshDeleted(Object* receiver, int32_t, MessageData& data);
    // Renderer type 7's transform handler: the boxes above into the renderer's cache and scene.
    static void UpdateTransforms(void* jobData, int32_t, const TransformAccess* records, uint32_t count);
    // Reads the stored stream list into m_VertexStreams; codes past the last kind cut it.
    void ReadStreamList(const dynamic_array<uint8_t>& stored);
    // The stream list of an older record's bit mask.
    void ConvertStreamMask(int32_t mask);

    MeshUserNode m_MeshNodes[kMeshSlots];
};

// The conversion of an older record's vertex stream bit mask into a stream list (bits 14 and
// above ignored); returns the number of codes.
int ParticleStreamsFromMask(int32_t mask, uint8_t* out);

void RegisterParticleRendererClass(TypeRegistry& registry);

// A particle renderer's world and local boxes for its world matrix M: without a system a point
// box at M's position and a zero local box; with one the system's world box, and as local box that
// box taken into the system's frame (M's inverse in hierarchy scaling, the identity when M is
// singular; else the world position and rotation alone).
void ComputeParticleRendererBoxes(const Matrix4x4f& world, const ParticleSystem* system, const AABB& particleWorldBounds,
                                  const Quaternionf& worldRotation, AABB& worldBox, AABB& localBox);
