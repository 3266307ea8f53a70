// The particle renderer's boxes: the system writes its particles' world box after each update,
// and renderer type 7's transform handler copies it into the renderer's cache and the scene with a
// local box derived from it, with the world matrices of this and the last frame.
#include <cmath>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

// Keeps the world box as given and derives the local one by moving it through a world-to-local
// frame. Without a system both boxes have no size, and the world box sits at the transform's
// position.
void ComputeParticleRendererBoxes(const Matrix4x4f& world, const ParticleSystem* system, const AABB& particleWorldBounds,
                                  const Quaternionf& worldRotation, AABB& worldBox, AABB& localBox)
{
    if (system == nullptr)
    {
        worldBox = AABB(world.GetPosition(), Vector3f(0, 0, 0));
        localBox = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    Matrix4x4f frame;
    // Scaling mode 0 inverts the whole matrix, scale included; the other modes undo position and
    // rotation only.
    if (system->GetSettings().scalingMode == 0)
    {
        // A matrix flattened to almost no volume has no usable inverse; with identity the local
        // box repeats the world box.
        if (std::fabs(world.GetDeterminant()) <= 1e-30f || !Matrix4x4f::InvertAffine(world, frame))
            frame = Matrix4x4f::identity;
    }
    else
        frame.SetTRInverse(world.GetPosition(), worldRotation);
    worldBox = particleWorldBounds;
    const Vector3f c = particleWorldBounds.GetCenter(), e = particleWorldBounds.GetExtent();
    Vector3f extent;
    // Absolute values make the new box enclose the turned one. A quarter turn about z takes
    // extents (3, 1, 2) to (1, 3, 2).
    for (int i = 0; i < 3; ++i)
        extent[i] = std::fabs(frame.Get(i, 0)) * e.x + std::fabs(frame.Get(i, 1)) * e.y + std::fabs(frame.Get(i, 2)) * e.z;
    localBox = AABB(frame.MultiplyPoint3(c), extent);
}

namespace
{
void VisitParticleRenderer(Renderer& renderer, const RendererTransformJobData& job, const Matrix4x4f& world,
                           int32_t transformType)
{
    ParticleSystemRenderer& particles = static_cast<ParticleSystemRenderer&>(renderer);
    const GameObject* go = renderer.GetGameObjectPtr();
    const ParticleSystem* system = go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
    // The rotation is fetched only for the modes that use it.
    const Quaternionf rotation = system != nullptr && system->GetSettings().scalingMode != 0
                                     ? renderer.GetTransform().GetRotation()
                                     : Quaternionf::identity;
    AABB worldBox, localBox;
    ComputeParticleRendererBoxes(world, system, particles.particleWorldBounds, rotation, worldBox, localBox);
    RendererTransformSync::UpdateRendererCacheWithBoxes(renderer, job, world, transformType, worldBox, localBox);
}
}  // namespace

// jobData must point to a RendererTransformJobData; only changed renderers are visited.
void ParticleSystemRenderer::UpdateTransforms(void* jobData, int32_t, const TransformAccess* records, uint32_t count)
{
    RendererTransformSync::ForEachChangedRenderer(*static_cast<const RendererTransformJobData*>(jobData), records, count,
                                                  &VisitParticleRenderer);
}
