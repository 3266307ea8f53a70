#pragma once
// LegacyParticleRenderer (renderer type 8): draws the particles of the older emitter on its game
// object as camera-facing quads, each turned by the particle's rotation, coloured by the
// particle's colour and textured 0..1 over the quad. The emitter's frame hands the renderer the
// box of its particles (ParticleEmitter::UpdateEmitter) and marks its bounds changed; renderer type
// 8's transform handler turns that box into the renderer's world and local boxes.
//
// Each camera's visibility callback writes the quads of its visible legacy renderers on the main
// thread into one chunk of the device's dynamic vertex buffer, in the vertex format of the
// position, normal, colour and first texture coordinates (channel mask 15, 36 bytes a vertex;
// GetLegacyParticleVertexFormat), with the quad index pattern; the renderer's node draws its
// quads from that chunk. A particle's size is clamped to maxParticleSize times the view's height
// at the particle's depth (the view's width for an orthographic camera); degenerate values (NaN
// positions or sizes) give a quad collapsed onto a point, never a NaN vertex.
//
// Persistent layout (after the Renderer's): "m_MaxParticleSize" (float). The class record is not
// in the player's list; a program registers it (MakeLegacyParticleRendererClassEntry).
//
// Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Objects/ClassList.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

class MeshVertexFormat;

class LegacyParticleRenderer final : public Renderer
{
    VEXRA_DECLARE_OBJECT_CLASS(LegacyParticleRenderer, Renderer)
public:
    LegacyParticleRenderer(MemoryLabel label, ObjectCreationMode mode);

    // Renderer type 8 in the transform sync, the culling rows and the node callbacks.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    // maxParticleSize: 0 unless above 0 and finite (also right after reading it).
    void CheckConsistency() override;

    // The emitter's frame: the box of its particles in the emitter's space (world or local, as
    // the emitter simulates), already grown by the largest half size; an empty emitter gives an
    // empty box at the emitter's origin.
    void SetParticleBounds(const AABB& box, bool worldSpace);
    const AABB& GetParticleBounds() const { return m_ParticleBounds; }
    bool GetParticleBoundsInWorldSpace() const { return m_BoundsInWorldSpace; }

    float maxParticleSize = 0.25f;
    // This frame's quads for the camera being drawn (written by the camera's preparation).
    ParticleNodeData drawData;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    AABB m_ParticleBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    bool m_BoundsInWorldSpace = true;
};

template <class TransferFunction>
void LegacyParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(maxParticleSize, "m_MaxParticleSize");
    if (transfer.IsReading() && !(maxParticleSize > 0.0f && maxParticleSize <= 1e30f))
        maxParticleSize = 0.0f;
}

// The static vertex-format record of the legacy particles: channel mask 15 (position, normal,
// colour, first texture coordinates), entered into the static formats and resolved on first use.
MeshVertexFormat* GetLegacyParticleVertexFormat();

// What the camera needs for the quads: its world-to-camera matrix, projection kind, the tangent
// of half its vertical field of view and its orthographic half size.
struct LegacyParticleView
{
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    bool orthographic = false;
    float tanHalfFov = 0.57735f;
    float orthographicSize = 5.0f;
};

// The quads of the renderers' emitters for one camera: one dynamic-vertex-buffer chunk for all,
// each renderer's drawData pointing at its quads (particleCount 0 when it draws nothing: no
// emitter, no particle, no device or no chunk).
class GfxDevice;
void PrepareLegacyParticleRenderers(GfxDevice& device, LegacyParticleRenderer* const* renderers, size_t count,
                                    const LegacyParticleView& view);
// The four corners of one particle's quad (36-byte vertices: position, normal, colour, uv) facing
// the camera (right and up in world space, normal towards the camera), sized size, turned by
// rotation; a non-finite centre or size collapses the quad onto the centre (the origin when the
// centre is not finite).
void WriteLegacyParticleQuad(uint8_t* vertices, const Vector3f& center, float size, float rotation, uint32_t color,
                             const Vector3f& right, const Vector3f& up, const Vector3f& normal);
inline constexpr uint32_t kLegacyParticleVertexStride = 36;

// The class-list row of the renderer under the id given (the player's list has none).
ClassListEntry MakeLegacyParticleRendererClassEntry(ClassID classID);
