#pragma once
// The shader values the render loops set per draw or per job: a node's reflection-probe values,
// its spherical-harmonics ambient, and colour vectors that follow the active colour space. Each is
// written either into the device's built-in value table (the ...OnDevice forms, run by the thread
// that owns the device state) or into the pending sheet of a drawing job's NodeBatchContext (the
// ...ForDraw forms, which flush the pending run first, so batched nodes share identical values);
// the context applies its sheet to the device before the next pass, draw or flush.
//
//     AmbientProbeTracker ambient;           // or directly:
//     SetAmbientValuesForDraw(context, sh);  // flushes, then "vexra_SHAr" ... "vexra_SHC" in the sheet
//     SetDynamicVector(sheet, colorID, color, kDynamicVectorGammaColor);  // linear when rendering linear
//
// Also here: the ids of the render-loop properties the deferred, legacy deferred and motion-vector
// loops use, registered once by InitializeRenderLoopShaderValues at start-up.
#include <cstdint>

#include "Runtime/Camera/ReflectionProbeSelection.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector4.h"

class DynamicPropertySheet;
class NodeBatchContext;
struct BuiltinShaderParamValues;
struct RenderNode;

// Mode bits of SetDynamicVector.
enum : uint32_t
{
    kDynamicVectorGammaColor = 1u << 0,   // the value is a colour in gamma space
    kDynamicVectorAppend = 1u << 1,       // append without searching for an existing entry
};

// Sets a four-float vector in the sheet: the existing entry (unless appending) or a new one at the
// end of the vector range. A gamma colour (mode bit 0, or an entry flagged so before) is stored
// converted when the active colour space is linear.
void SetDynamicVector(DynamicPropertySheet& sheet, int32_t propertyID, const Vector4f& value, uint32_t mode);
// The shared gamma-to-linear formula on x, y and z (w copied), whatever the colour space.
Vector4f GammaToLinearColor(const Vector4f& value);
// GammaToLinearColor when the active colour space is linear, else the value.
Vector4f ToActiveColorSpace(const Vector4f& value);

// The built-in vector or texture slot of a name; -1 when the name is not built in.
int32_t FindBuiltinVectorSlot(const char* name);
int32_t FindBuiltinTextureSlot(const char* name);

// Nine RGB coefficients, red c0-c8 first, then green, then blue.
inline constexpr int32_t kSphericalHarmonicsFloats = 27;
// "vexra_SHAr" .. "vexra_SHAb" = (c3, c1, c2, c0 - c6), "vexra_SHBr" .. "vexra_SHBb" = (c4, c5, 3 c6,
// c7) per channel, "vexra_SHC" = (c8 of each channel, 1).
void PackSphericalHarmonics(const float (&coefficients)[kSphericalHarmonicsFloats], Vector4f (&packed)[7]);
// The built-in vector slots of "vexra_SHAr" to "vexra_SHC", in that order.
const int32_t (&GetSphericalHarmonicsVectorSlots())[7];
// Clears the record and writes its seven (zero) vectors into the table.
void ResetAmbientValues(float (&record)[kSphericalHarmonicsFloats], BuiltinShaderParamValues& builtins);
// Flushes the context's pending run and puts the seven packed vectors into its sheet (append mode).
void SetAmbientValuesForDraw(NodeBatchContext& context, const float (&coefficients)[kSphericalHarmonicsFloats]);

// A node's reflection-probe data: compared bytewise between draws, so it is cleared to zero
// before it is filled.
struct NodeReflectionProbeData
{
    struct Probe
    {
        float boxCentre[3];
        float boxExtent[3];
        int32_t texture;   // device texture id, cube
        float decode[4];
        float position[4];
    };
    Probe probes[2];
    float blend;   // written into the first probe's box-minimum w
};
// The record of a renderer's two chosen probes (SelectReflectionProbes): cleared, then each slot's
// box, texture, decode values and position with the box-projection flag as the position's w.
void FillNodeReflectionProbeData(const RendererReflectionProbes& chosen, NodeReflectionProbeData& record);
// Clears the record and writes its rows and (cube) textures into the device's table.
void SetProbeValuesOnDevice(NodeReflectionProbeData& record, BuiltinShaderParamValues& builtins);
// Flushes the pending run and puts the record's rows and textures into the context's sheet.
void SetProbeValuesForDraw(NodeBatchContext& context, const NodeReflectionProbeData& record);
// SetProbeValuesForDraw only for a record that differs bytewise from the last one it sent.
class ReflectionProbeTracker
{
public:
    void Reset() { m_HasLast = false; }
    void Apply(NodeBatchContext& context, const NodeReflectionProbeData& record);

private:
    NodeReflectionProbeData m_Last{};
    bool m_HasLast = false;
};

// The reflection probes as a loop's drawing jobs read them: a copy of the probe manager's set
// taken on the main thread when the loop is prepared, so that jobs on other threads never read the
// manager, and a rebuild of its data while the loop draws changes nothing the loop sees.
class ReflectionProbeSnapshot
{
public:
    ReflectionProbeSnapshot();
    // The manager's set now (no manager: no probes and zero defaults). Main thread.
    void Capture();
    // As Capture, from a given set (copied).
    void CaptureFrom(const ReflectionProbeSet& set);
    // A node's record: the default data when its reflection-probe usage (flag bits 14-15) is off or
    // no probe exists, else the two probes SelectReflectionProbes picks around its probe bounds with
    // its anchor (index, importance in the anchor indices) and usage. Any thread.
    void GetNodeData(const RenderNode& node, NodeReflectionProbeData& out) const;
    int32_t GetProbeCount() const { return int32_t(m_Rows.size()); }

private:
    dynamic_array<ReflectionProbeBox> m_Boxes;
    dynamic_array<ReflectionProbeRow> m_Rows;
    RendererReflectionProbes m_Defaults;
};

// The render-loop property ids, in registration order; a name registered twice has two slots with
// the same id (used by different loops).
enum RenderLoopPropertySlot : int32_t
{
    kRLPDeferredLightPos, kRLPDeferredLightDir, kRLPDeferredLightColor, kRLPDeferredLightTexture0,
    kRLPDeferredLightBuffer, kRLPDeferredLightAsQuad, kRLPStencilNonBackground, kRLPDeferredShadowMapTexture,
    kRLPCameraDepthTexture, kRLPCameraNormalsTexture, kRLPLastCameraDepthTexture, kRLPLastCameraNormalsTexture,
    kRLPCameraReflectionsTexture, kRLPCameraGBufferTexture0, kRLPCameraGBufferTexture1, kRLPCameraGBufferTexture2,
    kRLPCameraGBufferTexture3, kRLPCameraGBufferTexture4, kRLPSrcBlend, kRLPDstBlend, kRLPReflectionsLightTexture0,
    kRLPReflectionsShadowMapTexture, kRLPHasLastPositionData, kRLPForceNoMotion, kRLPPreviousM, kRLPPreviousVP,
    kRLPNonJitteredVP, kRLPMotionVectorDepthBias, kRLPCameraMotionVectorsTexture, kRLPLegacyLightPos,
    kRLPLegacyLightDir, kRLPLegacyLightColor, kRLPLegacyLightTexture0, kRLPLegacyLightBuffer, kRLPLegacyLightAsQuad,
    kRLPLegacyShadowMapTexture,
    kRenderLoopPropertyCount,
};
// The names of the slots, in order.
extern const char* const kRenderLoopPropertyNames[kRenderLoopPropertyCount];
// The render loops' start-up: resolves the slot ids once (main thread).
void InitializeRenderLoopShaderValues();
// -1 before start-up.
int32_t GetRenderLoopPropertyID(RenderLoopPropertySlot slot);
// The four camera texture ids of the legacy deferred lighting step, resolved on first use under a
// one-time guard (any thread): depth, normals, last depth, last normals.
const int32_t (&GetLegacyDeferredCameraTextureIDs())[4];
