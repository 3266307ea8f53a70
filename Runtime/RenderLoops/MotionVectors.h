#pragma once
// The camera's motion-vector texture ("_CameraMotionVectorsTexture"): cameras whose depth texture
// mode asks for depth and motion vectors get the motion of the camera, drawn as one full-screen
// pass from the depth, then the motion of the objects that moved or deform, each with its own
// "MOTIONVECTORS" pass or with the graphics settings' "m_MotionVectors" material.
//
//     RenderMotionVectors(context, cullResults);   // after the opaque objects and the skybox
//
// Nothing happens without the setting's shader (at least three passes, one of light mode
// "MOTIONVECTORS"), without render-texture format 13, or when the texture cannot be made. Main
// thread; the object records are drawn in their sort order on the main thread.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/RenderLoops/RenderLoop.h"

class SharedMaterialData;
namespace Lumaform
{
class Pass;
}

// One object draw of the motion pass.
struct MotionRecord
{
    const SharedMaterialData* material;
    Shader* shader;
    Lumaform::Pass* pass;
    int32_t passIndex;
    uint32_t entryIndex;   // into the opaque list
    Matrix4x4f previousViewProjection;
    Matrix4x4f previousWorld;
    Matrix4x4f nonJitteredViewProjection;
};

// The record of every opaque entry that draws motion: nodes of motion mode 0 never; nodes without
// last-position data whose shader has no "MOTIONVECTORS" pass only when they moved (world against
// previous world beyond 1e-5) or their mode is 2 (no motion forced). Entries whose shader has the
// pass draw with it, the others with the fallback material, shader and pass. Sorted by the motion
// record order.
void BuildMotionRecords(const RenderObjectList& opaque, RenderNodeQueue& queue,
                        const SharedMaterialData* fallbackMaterial, Shader* fallbackShader,
                        Lumaform::Pass* fallbackPass, int32_t fallbackPassIndex, const Matrix4x4f& previousVP,
                        const Matrix4x4f& currentVP, dynamic_array<MotionRecord>& out);

// True when the setting names an enabled, supported shader and the device renders format 13.
bool MotionVectorsSupported();

void RenderMotionVectors(RenderLoopContext& context, CullResults& cullResults);

// The process-wide motion-vector material's slot, forgotten at clean-up.
void ForgetMotionVectorMaterial();
