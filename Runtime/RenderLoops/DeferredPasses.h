#pragma once
// The decisions of the deferred paths that do not touch the device: the three entry orders
// (deferred shading, legacy deferred, motion records), the light-layer table, the node filter that
// splits the opaque entries into G-buffer and forward entries and gathers the shadow receivers'
// box, and the stencil references and records of the G-buffer and light passes. The passes that
// draw (DeferredRenderLoops.cpp, MotionVectors.cpp) build on these.
//
//     DeferredSortInput input{entries.data(), queue.GetNodes(), bucketFirst};
//     SortDeferredOrder(input, order.data(), order.size());
//     LightLayerTable layers = BuildLightLayerTable(lights, lightCount);
//     DeferredNodeFilter filter(...);  RunDeferredNodeFilter(input, order, settings, filter);
//
// All of it is pure: any thread may call it on data that is not written meanwhile.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/RenderLoops/RenderLoop.h"

struct ActiveLight;
struct RenderNode;

// ---- Entry orders ----------------------------------------------------------------------------

struct DeferredSortInput
{
    const RenderObjectEntry* entries;
    const RenderNode* nodes;    // the scene's first queue, indexed by the entries' node index
    bool distanceBucketFirst;   // the coarse near-to-far bucket before the state rules
};

// The top 8 bits of the sort distance's bit pattern.
uint32_t DistanceBucket(float sortDistance);

bool DeferredEntryLess(const DeferredSortInput& input, const RenderObjectEntry& a, const RenderObjectEntry& b);
bool LegacyDeferredEntryLess(const DeferredSortInput& input, const RenderObjectEntry& a, const RenderObjectEntry& b);
// Motion records compare their entries by index (the option byte is not read: the bucket always
// counts); the entry index decides last, so the order is total.
bool MotionRecordLess(const DeferredSortInput& input, uint32_t a, uint32_t b);

// order holds positions into input.entries; sorted in place.
void SortDeferredOrder(const DeferredSortInput& input, uint32_t* order, size_t count);
void SortLegacyDeferredEntries(const RenderNode* nodes, bool distanceBucketFirst, RenderObjectEntry* entries,
                               size_t count);
void SortMotionRecordOrder(const DeferredSortInput& input, uint32_t* entryIndices, size_t count);

// ---- Light layers ----------------------------------------------------------------------------

// The layers some visible light leaves out, and the stencil bit each of the first four gets.
struct LightLayerTable
{
    uint32_t excludedMask = 0;
    int32_t stencilBit[32];       // -1: no bit
    int32_t excludedCount = 0;
    LightLayerTable();
};

// mask = ~(AND of the non-zero culling masks), 0 without lights; layers 0..31 in order, the first
// four excluded ones get bits 3, 2, 1, 0.
LightLayerTable BuildLightLayerTable(const ActiveLight* lights, size_t count);
// The stencil bit value of a layer (0 when it has none or the layer is out of range).
uint32_t LayerStencilBits(const LightLayerTable& table, int32_t layer);
// The bits of the layers a light with cullingMask leaves out that have a stencil bit.
uint32_t ExcludedLayerStencilBits(const LightLayerTable& table, uint32_t cullingMask);

// ---- Stencil ---------------------------------------------------------------------------------

enum : uint32_t
{
    kDeferredStencilObject = 128,          // a deferred object covers the pixel
    kDeferredStencilNotLightmapped = 64,   // neither lightmapped nor lit by light probes
    kDeferredStencilBeyondShadows = 32,    // the node lies beyond the shadow distance
    kDeferredStencilVolume = 16,           // a light volume's marking
};

// The reference a G-buffer (or legacy base pass) draw writes for a node: 128, | 64 unless the node
// is lightmapped or probe-lit, | 32 when it lies beyond the shadow distance, | its layer's bit.
uint32_t DeferredStencilReference(const RenderNode& node, bool usesLightProbes, bool withinShadowDistance,
                                  const LightLayerTable& layers);
// A node with a baked lightmap (static index below 65534).
bool IsStaticLightmapped(const RenderNode& node);

GfxStencilState MakeStencilState(bool enabled, uint8_t readMask, uint8_t writeMask, uint8_t compare, uint8_t pass,
                                 uint8_t fail, uint8_t zFail);
// {1, 255, 239, always replace keep keep}: bit 4 is never written by the object passes.
GfxStencilState GBufferStencilState();
// {0, 255, 255, always keep keep keep}.
GfxStencilState NoStencilState();

// One light's stencil work: an optional volume marking, then one or two drawing passes.
struct DeferredLightStencilPlan
{
    bool marks = false;
    GfxStencilState marking{};
    uint32_t markingReference = 0;
    int32_t passCount = 1;
    GfxStencilState drawing{};
    uint32_t references[2] = {};
};
// lightingMode 0 realtime, 1 mixed, 2 baked; marks = a point or spot light of mode 0 that crosses
// neither plane. Mode 2 draws twice (192, then 128) under the one read mask of mode 0: a
// second mask with bit 5 would never be used, and so it is not computed here.
DeferredLightStencilPlan PlanDeferredLightStencil(int32_t lightingMode, uint32_t excludedLayerBits, bool marks);

// ---- Node filter -----------------------------------------------------------------------------

enum : uint8_t
{
    kDeferredFilterInShadowRange = 1u << 0,
    kDeferredFilterToForward = 1u << 1,
};

struct DeferredFilterSettings
{
    Vector3f viewRow2{0, 0, 1};   // the third row of the camera's view matrix (x, y, z)
    float shadowDistance = 0.0f;
    bool mainLightMixed = false;
    int32_t shadowMaskMode = 0;   // 0 none, 1 in G-buffer slot 4, 2 needed but not storable
    bool sceneHasTetrahedra = false;
    uint32_t sceneProbeFlags = 0; // bit 0: the scene has a probe
    int32_t renderPath = 4;       // Lumaform::kRenderPathDeferred; kRenderPathPrepass (3) for the legacy path
};

struct DeferredFilterResult
{
    dynamic_array<uint8_t> filterBytes = dynamic_array<uint8_t>(MemLabel::TempJobAlloc);   // per position of the order
    RenderObjectList forwardList{MemLabel::TempJobAlloc};
    Vector3f receiverMin{__builtin_huge_valf(), __builtin_huge_valf(), __builtin_huge_valf()};
    Vector3f receiverMax{-__builtin_huge_valf(), -__builtin_huge_valf(), -__builtin_huge_valf()};
    bool forwardReceivers = false;
};

// The sub-shader an entry draws a deferred path with: its own, else the shader's sub-shader for
// renderPath (Lumaform::kRenderPathDeferred, or kRenderPathPrepass for the legacy path); -1 none.
int32_t DeferredSubShaderOf(const RenderObjectEntry& entry, int32_t renderPath);
// Within the shadow distance: not both the view depth and the near side of the box past it.
bool IsWithinShadowDistance(const RenderObjectEntry& entry, const RenderNode& node, const DeferredFilterSettings& s);
// The filter over the sorted order: filter bytes, the forward list (in order), the receivers.
void RunDeferredNodeFilter(const DeferredSortInput& input, const uint32_t* order, size_t count,
                           const DeferredFilterSettings& settings, DeferredFilterResult& out);
// min - 0.01 and max + 0.01 unless the box is still empty (+inf / -inf everywhere).
void GrowReceiverBounds(Vector3f& min, Vector3f& max);

// ---- Reflection probe boxes ------------------------------------------------------------------

// How a reflection probe's box (grown by its blend distance) meets the clip planes: d is the box
// centre's depth along the camera's view (eye minus centre against the camera's backward axis), r
// the length of the grown extents; it crosses the near plane when nearPlane >= d - r, the far plane
// when farPlane <= d + r. A box that crosses both draws as a full-screen quad, one that crosses the
// near plane only as its back faces with depth test greater, one that crosses neither is marked in
// stencil first.
struct ReflectionBoxCrossing
{
    bool crossesNear;
    bool crossesFar;
};
ReflectionBoxCrossing ClassifyReflectionBox(const Vector3f& centre, const Vector3f& grownExtents, const Vector3f& eye,
                                            const Vector3f& backwardAxis, float nearPlane, float farPlane);

// Whether a probe's box (grown by its blend distance) lies at least partly inside the frustum of
// worldToClip (the camera's projection times its world-to-camera matrix): the reflections pass
// draws only such probes.
bool IsReflectionBoxVisible(const Vector3f& centre, const Vector3f& grownExtents, const Matrix4x4f& worldToClip);

// The draw order of probes: lower importance first, then larger boxes (extents' volume) first,
// then the set's order.
void SortReflectionProbeOrder(const int32_t* importance, const Vector3f* extents, int32_t* order, size_t count);

// ---- Light cookies -----------------------------------------------------------------------------

// "vexra_WorldToLight" of a light in the deferred light pass (lightType 0 spot, 1 directional,
// 2 point): a point light's world-to-local matrix; a directional light's translate(0.5, 0.5, 0) x
// scale(1 / cookieSize, 1 / cookieSize, 0) x world-to-local (its cookie tiles the plane every
// cookieSize units); a spot light's translate(0.5, 0.5, 0) x scale(-0.5, -0.5, 1) x the perspective
// of its cone (cotangent c, near 0: the range drops out) x world-to-local, so that its cookie spans the cone
// and w < 0 in front of the light. False (out untouched) for other types.
bool CalculateDeferredWorldToLight(int32_t lightType, const Matrix4x4f& worldToLocal, float cotanHalfSpotAngle,
                                   float cookieSize, Matrix4x4f& out);
