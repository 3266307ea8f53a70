/*
 * Draws the particles of older emitters by turning each one into a quad in a dynamic vertex chunk
 * shared by the visible renderers of one camera. InitializeClass hooks the type into three engine
 * paths: a transform handler that refreshes the renderer boxes, a visibility callback that writes
 * the quads, and node callbacks that queue them for drawing. The last two meet in drawData: the
 * visibility callback resets and fills it and the node callbacks pass it on, so the quads have to
 * be prepared before the nodes.
 */
#include "Runtime/Particles/LegacyParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LineGeometryJobs.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(LegacyParticleRenderer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(LegacyParticleRenderer)

namespace
{
// WriteLegacyParticleQuad stores these four channels at fixed byte offsets, so a change to this
// mask also needs a change to those offsets and to kLegacyParticleVertexStride.
constexpr uint32_t kLegacyChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                                     (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
static_assert(kLegacyChannels == 15u);
// Four corners of at most 16250 particles stay below the 16-bit index limit of one draw.
static_assert(kMaxLegacyParticles * 4 <= 65536);

// Gives null both for a renderer without a game object and for a game object without an emitter.
// The preparation calls it in its counting pass and again in its writing pass, and the two passes
// must get the same answer.
ParticleEmitter* EmitterOf(const LegacyParticleRenderer& renderer)
{
    const GameObject* go = renderer.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<ParticleEmitter>() : nullptr;
}

// The emitter hands over its box in one space only, so the other box is derived here with the
// world matrix. The downcast holds because this visitor is reached only through the handler
// registered for kRendererLegacyParticle.
void VisitLegacyRenderer(Renderer& renderer, const RendererTransformJobData& job, const Matrix4x4f& world,
                         int32_t transformType)
{
    const LegacyParticleRenderer& legacy = static_cast<const LegacyParticleRenderer&>(renderer);
    const AABB& box = legacy.GetParticleBounds();
    AABB worldBox, localBox;
    if (legacy.GetParticleBoundsInWorldSpace())
    {
        worldBox = box;
        localBox = WorldBoxToLocal(box, world);
    }
    else
    {
        localBox = box;
        worldBox = TransformAABB(box, world);
    }
    RendererTransformSync::UpdateRendererCacheWithBoxes(renderer, job, world, transformType, worldBox, localBox);
}

void UpdateLegacyTransforms(void* jobData, int32_t, const TransformAccess* records, uint32_t count)
{
    RendererTransformSync::ForEachChangedRenderer(*static_cast<const RendererTransformJobData*>(jobData), records, count,
                                                  &VisitLegacyRenderer);
}

void PrepareVisibleLegacyParticles(const CullResults& results, const VisibleNodeReference* visible, int32_t count,
                                   Camera& camera, const Matrix4x4f& worldToCamera)
{
    if (!IsGfxDevice())
        return;
    dynamic_array<Renderer*> renderers(MemLabel::TempAlloc);
    CollectVisibleRenderers(results, visible, count, kRendererLegacyParticle, renderers);
    if (renderers.empty())
        return;
    LegacyParticleView view;
    view.worldToCamera = worldToCamera;
    view.orthographic = camera.GetOrthographic();
    // The field of view is in degrees: it is halved and then converted to radians. For 60 degrees
    // this is tan(30 degrees), about 0.57735, the default in LegacyParticleView.
    view.tanHalfFov = std::tan(camera.GetFieldOfView() * 0.5f * 0.017453292f);
    view.orthographicSize = camera.GetOrthographicSize();
    // The cast adjusts no pointer. It depends on the list holding this renderer type alone and on
    // the Renderer base lying at the start of the object.
    PrepareLegacyParticleRenderers(CurrentGraphicsDevice(), reinterpret_cast<LegacyParticleRenderer* const*>(renderers.data()),
                                   renderers.size(), view);
}

template <bool kInJob>
void PrepareLegacyNode(RenderNodePrepareJob& job, const SceneNode& entry)
{
    LegacyParticleRenderer& renderer = *static_cast<LegacyParticleRenderer*>(entry.renderer);
    AddParticleRenderNode(job, entry, renderer, renderer.drawData, kInJob);
}

void PrepareLegacyNodesOnMainThread(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, &PrepareLegacyNode<false>);
}

void PrepareLegacyNodesInJob(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, &PrepareLegacyNode<true>);
}
}  // namespace

// The record is built in two stages with separate tests. The mask is zero only until the record
// has entered the registration list, so if the format is null while the mask is set, the format is
// resolved again without a second entry.
MeshVertexFormat* GetLegacyParticleVertexFormat()
{
    static StaticVertexFormat s_Record;
    if (s_Record.format == nullptr)
    {
        if (s_Record.channelMask == 0)
            StaticRegistrationList::Add(s_Record, kLegacyChannels);
        VertexChannelLayout layout{};
        BuildPackedChannelLayout(s_Record.channelMask, GetDefaultChannelFormats(), layout.channels);
        s_Record.format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout);
    }
    return s_Record.format;
}

LegacyParticleRenderer::LegacyParticleRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode, kRendererLegacyParticle)
{
    m_RendererFlags &= ~(RendererFlags::kMotionVectorsMask | RendererFlags::kLightProbeUsageMask |
                         RendererFlags::kReflectionProbeMask);
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
}

// Create has to come before Get, whose result is used at once to register the transform handler.
void LegacyParticleRenderer::InitializeClass()
{
    RendererTransformSync::Create();
    RendererTransformSync::Get()->RegisterType(kRendererLegacyParticle, &UpdateLegacyTransforms,
                                               &RendererTransformSync::CreateBatchJobData,
                                               &RendererTransformSync::CreateSingleJobData,
                                               &RendererTransformSync::DestroyJobData);
    RegisterRendererTypeCullingCallbacks(kRendererLegacyParticle, nullptr, &PrepareVisibleLegacyParticles);
    RegisterRendererTypeCallbacks(kRendererLegacyParticle, &PrepareLegacyNodesOnMainThread, &PrepareLegacyNodesInJob);
}

void LegacyParticleRenderer::CleanupClass()
{
    RegisterRendererTypeCullingCallbacks(kRendererLegacyParticle, nullptr, nullptr);
    RegisterRendererTypeCallbacks(kRendererLegacyParticle, nullptr, nullptr);
}

void LegacyParticleRenderer::Reset()
{
    Super::Reset();
    maxParticleSize = 0.25f;
}

void LegacyParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated range test so that NaN, which fails both comparisons, also ends up as
    // 0. With a limit of 0 the preparation clamps positive particle sizes to 0, and the quads
    // collapse to points.
    if (!(maxParticleSize > 0.0f && maxParticleSize <= 1e30f))
        maxParticleSize = 0.0f;
}

// The box and its space flag belong together, because VisitLegacyRenderer reads the flag to
// interpret the box. Both are stored before BoundsChanged announces them.
void LegacyParticleRenderer::SetParticleBounds(const AABB& box, bool worldSpace)
{
    m_ParticleBounds = box;
    m_BoundsInWorldSpace = worldSpace;
    BoundsChanged();
}

// Expects right and up to be unit length and perpendicular, since size is applied to them
// directly. The rotation is in radians, and a non-finite one leaves the quad unturned.
void WriteLegacyParticleQuad(uint8_t* vertices, const Vector3f& center, float size, float rotation, uint32_t color,
                             const Vector3f& right, const Vector3f& up, const Vector3f& normal)
{
    const bool finite = IsFinite(center);
    const Vector3f c = finite ? center : Vector3f(0, 0, 0);
    float half = finite && std::isfinite(size) ? size * 0.5f : 0.0f;
    const float angle = std::isfinite(rotation) ? rotation : 0.0f;
    const float s = std::sin(angle), k = std::cos(angle);
    // The quad's own axes: right and up turned by the rotation in the view plane.
    const Vector3f r = (right * k + up * s) * half;
    // Stays perpendicular to r. A rotation of pi/2 gives r = up and u = -right, a quarter turn
    // from right towards up.
    const Vector3f u = (up * k - right * s) * half;
    // The corners run round the quad in the same order as the uvs below. With size 2, no rotation
    // and the centre at the origin they are (-1,-1), (1,-1), (1,1) and (-1,1) along right and up.
    const Vector3f corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        uint8_t* v = vertices + i * kLegacyParticleVertexStride;
        // Position at 0, normal at 12, colour at 24 and uv at 28 fill the 36-byte stride exactly.
        // Copying bytes puts no alignment demand on the destination.
        std::memcpy(v, &corners[i], 12);
        std::memcpy(v + 12, &normal, 12);
        std::memcpy(v + 24, &color, 4);
        std::memcpy(v + 28, uvs[i], 8);
    }
}

// Works in two passes: the first counts the quads so that one chunk can be requested, the second
// writes them. The particle lists must not change in between, or the writes would no longer match
// the reserved space.
void PrepareLegacyParticleRenderers(GfxDevice& device, LegacyParticleRenderer* const* renderers, size_t count,
                                    const LegacyParticleView& view)
{
    uint32_t total = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Cleared before any early return, so a failed chunk request leaves the renderers with a
        // particle count of 0 instead of offsets into an older chunk.
        renderers[i]->drawData = ParticleNodeData();
        if (const ParticleEmitter* emitter = EmitterOf(*renderers[i]))
            total += static_cast<uint32_t>(std::min(emitter->GetParticles().size(), kMaxLegacyParticles));
    }
    MeshVertexFormat* format = GetLegacyParticleVertexFormat();
    if (total == 0 || format == nullptr)
        return;
    // Vertices are reserved for the whole total, but indices only for the quads of one draw. The
    // renderers share that index pattern from byte 0 and select their own quads through
    // vertexByteOffset.
    const uint32_t quadLimit = std::min<uint32_t>(total, kMaxParticleQuadsPerDraw);
    DynamicVBOChunkHandle chunk;
    if (!device.GetDynamicVBO().GetChunk(kLegacyParticleVertexStride, total * 4, quadLimit * 6, kPrimitiveTriangles,
                                         &chunk) ||
        chunk.vertexData == nullptr || chunk.indexData == nullptr)
        return;
    WriteQuadIndexPattern(chunk.indexData, quadLimit * 6);

    Matrix4x4f cameraToWorld;
    Matrix4x4f::InvertAffine(view.worldToCamera, cameraToWorld);
    // Normalizing keeps any scale in the camera matrix from changing the size of the quads.
    const Vector3f right = Normalize(cameraToWorld.MultiplyVector3(Vector3f(1, 0, 0)));
    const Vector3f up = Normalize(cameraToWorld.MultiplyVector3(Vector3f(0, 1, 0)));
    // The camera looks down its -z: the quads' normal points back at it.
    const Vector3f normal = Normalize(cameraToWorld.MultiplyVector3(Vector3f(0, 0, 1)));
    VertexDeclaration* declaration = format->GetVertexDeclaration(kLegacyChannels, nullptr, false);

    uint8_t* out = static_cast<uint8_t*>(chunk.vertexData);
    // Counts quads across all the renderers, so each one's block starts where the previous one
    // ended.
    uint32_t written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        LegacyParticleRenderer& renderer = *renderers[i];
        ParticleEmitter* emitter = EmitterOf(renderer);
        if (emitter == nullptr)
            continue;
        const dynamic_array<LegacyParticle>& particles = emitter->GetParticles();
        const size_t n = std::min(particles.size(), kMaxLegacyParticles);
        if (n == 0)
            continue;
        const Matrix4x4f& world = renderer.GetTransformCache().worldMatrix;
        const uint32_t first = written;
        for (size_t p = 0; p < n; ++p)
        {
            const LegacyParticle& particle = particles[p];
            const Vector3f center = emitter->useWorldSpace ? particle.position : world.MultiplyPoint3(particle.position);
            // The largest size at the particle's depth: a share of the view's height there.
            const float depth = std::fabs(view.worldToCamera.MultiplyPoint3(center).z);
            // With a perspective depth of 10 and a tangent of 0.57735 the view is about 11.55
            // high, so a maxParticleSize of 0.25 limits the size to about 2.89. An orthographic
            // size of 5 gives a height of 10 at every depth and a limit of 2.5.
            const float viewHeight = view.orthographic ? 2.0f * view.orthographicSize : 2.0f * depth * view.tanHalfFov;
            // The argument order matters for NaN: std::min returns its first argument when the
            // comparison fails. A NaN size therefore passes through, and a NaN limit leaves the
            // size alone; WriteLegacyParticleQuad then collapses the quad because the size or the
            // centre is not finite.
            const float size = std::min(particle.size, renderer.maxParticleSize * viewHeight);
            WriteLegacyParticleQuad(out + size_t(written) * 4 * kLegacyParticleVertexStride, center, size,
                                    particle.rotation, particle.color, right, up, normal);
            ++written;
        }
        ParticleNodeData& data = renderer.drawData;
        data.chunk = chunk;
        // This is the size of the whole shared chunk, while the offset below is the renderer's
        // own. If 100 quads were written before it, its vertices start at 100 * 4 * 36 = 14400
        // bytes.
        data.chunkVertexBytes = total * 4 * kLegacyParticleVertexStride;
        data.vertexByteOffset = first * 4 * kLegacyParticleVertexStride;
        data.indexByteOffset = 0;
        data.particleCount = written - first;
        data.vertexStride = kLegacyParticleVertexStride;
        data.channelMask = kLegacyChannels;
        data.batchKey = 0;
        data.declaration = declaration;
    }
    // Releases the same vertex and index counts that were requested. The writing pass fills all of
    // the vertices because it applies the same particle cap as the counting pass.
    device.GetDynamicVBO().ReleaseChunk(chunk, total * 4, quadLimit * 6);
    // The copies stored in the loop above were taken before the release, so they are replaced by
    // the handle as ReleaseChunk left it.
    for (size_t i = 0; i < count; ++i)
        if (renderers[i]->drawData.particleCount != 0)
            renderers[i]->drawData.chunk = chunk;
}

ClassListEntry MakeLegacyParticleRendererClassEntry(ClassID classID)
{
    return ClassListEntry{classID, "LegacyParticleRenderer", "", Renderer::GetClassIDStatic(), kClassFlagSealed, 0,
                          nullptr, nullptr, nullptr, nullptr, &LegacyParticleRenderer::MakeRegistration};
}
