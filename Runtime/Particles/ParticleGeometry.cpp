/*
 * Finishes a particle geometry job's record just before its vertices are written. The sort keys,
 * render attributes and sheet frames go into the render data, while the tile sizes, span axes,
 * flag bits and normal-bending constants go into the job. The job's matrices, settings and packed
 * tile counts must be filled in beforehand, since these steps derive from them. The span axes come
 * before the normal constants, which use their cross product.
 */
#include "Runtime/Particles/ParticleGeometry.h"

#include <cmath>

#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleStore.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

float SetupParticleGeometry(const ParticleSystemModules& modules, ParticleRenderData& data, ParticleStore& store,
                            ParticleGeometryJob& job)
{
    const Matrix4x4f& R = job.viewMatrix;
    const Matrix4x4f& inverseR = job.inverseViewMatrix;
    const ParticleRendererSettings& s = job.settings;
    job.cameraVelocity = R.MultiplyVector3(job.cameraVelocity);

    if (s.sortMode != kParticleSortNone)
        SortParticles(job.localToViewMatrix, store, s.sortMode, data.sortKeys);
    else
        data.sortKeys.clear();
    ComputeRenderAttributes(modules, store, data.attributes);
    // Per-particle frames only for a sheet of more than one tile.
    data.hasSheetFrames = modules.uv.enabled && (modules.uv.tilesX > 1 || modules.uv.tilesY > 1);
    if (data.hasSheetFrames)
        UpdateSheetFrames(modules.uv, store, data.sheetFrames);
    else
        data.sheetFrames.clear();

    const uint32_t tilesX = job.geometryFlags & kGeometryTilesXMask;
    const uint32_t tilesY = (job.geometryFlags >> kGeometryTilesYShift) & kGeometryTilesXMask;
    job.sheetTileCount = static_cast<float>(tilesX * tilesY);
    // Both counts must be at least 1 here, which FillParticleGeometryJob ensures. A 4 x 2 sheet
    // gives 8 tiles, each 0.25 wide and 0.5 high.
    job.sheetTileWidth = 1.0f / static_cast<float>(tilesX);
    job.sheetTileHeight = 1.0f / static_cast<float>(tilesY);

    Vector3f a(-1, 0, 0), b(0, 0, 1);
    if (s.renderMode == kParticleRenderVerticalBillboard)
    {
        const Vector3f d = R.MultiplyVector3(Vector3f(0, 0, 1));
        // A quarter turn of d in the xz plane: d = (0, 0, 1) gives (1, 0, 0). If d lies along y, c
        // has no length and the axis becomes zero instead of dividing by it.
        const Vector3f c(d.z, 0.0f, -d.x);
        const float length = Magnitude(c);
        a = length > 0.00001f ? c / length : Vector3f(0, 0, 0);
        b = Vector3f(0, 1, 0);
    }
    job.spanAxisA = R.MultiplyVector3(a);
    job.spanAxisB = R.MultiplyVector3(b);

    const uint32_t uvMask = static_cast<uint32_t>(modules.uv.uvChannelMask) & 0x1Fu;
    // Clears bits 24 to 30, so the channel mask and both sheet flags are rebuilt while the tile
    // counts and bit 31 stay.
    job.geometryFlags = (job.geometryFlags & ~(0x7Fu << kGeometryUVMaskShift)) | (uvMask << kGeometryUVMaskShift);
    if (uvMask != 0)
    {
        if (data.hasSheetFrames)
            job.geometryFlags |= kGeometrySheetFrames;
        if (modules.uv.enabled && (modules.uv.flipU > 0.0f || modules.uv.flipV > 0.0f))
            job.geometryFlags |= kGeometrySheetFlip;
    }

    const float angle = s.normalDirection * 90.0f * 0.017453292f;
    const float sine = std::sin(angle), cosine = std::cos(angle);
    Vector3f n(0, 0, 1);
    if (s.renderMode == kParticleRenderHorizontalBillboard || s.renderMode == kParticleRenderVerticalBillboard)
    {
        const Vector3f cross = Cross(job.spanAxisA, job.spanAxisB);
        const float length = Magnitude(cross);
        n = R.MultiplyVector3(length > 0.00001f ? cross / length : Vector3f(0, 0, 0));
    }
    job.normalBendVector = inverseR.MultiplyVector3(n * sine);
    job.normalBendFactor = cosine * (s.renderMode == kParticleRenderBillboard ? 0.70710677f : 1.0f);
    return job.normalBendFactor;
}
