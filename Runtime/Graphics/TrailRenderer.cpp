/*
 * Records where moving game objects have been and turns the live points into ribbon geometry for a
 * camera. UpdateTrailsInScene drains the changed transforms from the dispatch, lets UpdateMoved
 * add and expire points, and has the renderer sync refresh the trails whose points changed.
 * PrepareTrailGeometry expires once more, hands points and parameters to jobs by reference, and
 * stores the resulting chunk and offset in the trail. InitializeClass must run first: while
 * s_TrailSystem is -1, scene registration and updating do nothing.
 */
#include "Runtime/Graphics/TrailRenderer.h"

#include <algorithm>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/Mutex.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LineGeometryJobs.h"
#include "Runtime/Graphics/LineStripGeometry.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/AnimationInterface.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(TrailRenderer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TrailRenderer)

namespace
{
// The transform-change system of the trails (position, rotation and scale; -1 before the class
// start-up): the transforms of the trails in the scene are watched by it.
int32_t s_TrailSystem = -1;

// Recording and expiry both read this clock, so a point's age is a plain difference of two values.
float CurrentTrailTime()
{
    return static_cast<float>(GetCameraFrameTime().time);
}

// The changed transforms a gathering hands over from its jobs.
struct ChangedTrailTransforms
{
    // Batches may arrive from several job threads at once, and appending to the array needs
    // exclusive access.
    Mutex mutex;
    dynamic_array<Transform*> transforms{MemLabel::TempJobAlloc};
};

void CollectChangedTrailTransforms(void* userData, int32_t, const TransformAccess* records, uint32_t count)
{
    ChangedTrailTransforms& changed = *static_cast<ChangedTrailTransforms*>(userData);
    changed.mutex.Lock();
    for (uint32_t i = 0; i < count; ++i)
        if (Transform* transform = records[i].hierarchy->mainTransforms[records[i].index])
            changed.transforms.push_back(transform);
    changed.mutex.Unlock();
}

// The trail's transform with the hierarchy the system's interest lives in, or null.
Transform* WatchedTransform(TrailRenderer& trail)
{
    if (!trail.IsAttached() || s_TrailSystem < 0 || TransformChangeDispatch::Get() == nullptr)
        return nullptr;
    Transform* transform = static_cast<Transform*>(trail.GetGameObject().GetTransform());
    return transform != nullptr && transform->GetHierarchy() != nullptr ? transform : nullptr;
}
}  // namespace

void TrailRenderer::InitializeClass()
{
    RegisterLineRendererType(kRendererTrail, &UpdateTrailsInScene);
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterPropertyBinding(*GetClassTypeStatic(), kTrailWidthBindingType, GetLineWidthMultiplierBinding());
    // The dispatch is made anew with the transforms' class, so each start-up registers again.
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    s_TrailSystem = dispatch != nullptr
                        ? dispatch->RegisterSystem(kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale)
                        : -1;
}

void TrailRenderer::CleanupClass()
{
    UnregisterLineRendererType(kRendererTrail);
    // Back to -1, so trails leaving the scene afterwards do not call the dispatch with an old id.
    s_TrailSystem = -1;
}

TrailRenderer::TrailRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererTrail), m_Ring(label), m_Parameters(VEXRA_NEW(LineParameters, label)(label))
{
    // Runs after the Renderer constructor and so overrides the probe bits it may have set.
    m_RendererFlags &= ~(RendererFlags::kLightProbeUsageMask | RendererFlags::kReflectionProbeMask);
}

TrailRenderer::~TrailRenderer()
{
    m_Parameters->Release();
}

// The interest belongs to the transform's slot in its hierarchy, not to the trail, which is why
// OnLeftScene has to look for other trails before clearing it.
void TrailRenderer::OnEnteredScene()
{
    if (Transform* transform = WatchedTransform(*this))
        TransformChangeDispatch::Get()->SetSystemInterested(*transform->GetHierarchy(),
                                                            static_cast<uint32_t>(transform->GetIndex()), s_TrailSystem, true);
}

void TrailRenderer::OnLeftScene()
{
    Transform* transform = WatchedTransform(*this);
    if (transform == nullptr)
        return;
    // Another trail of the game object in the scene keeps the interest.
    GameObject& gameObject = GetGameObject();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (&component != this && component.IsDerivedFrom(GetClassTypeStatic()) &&
            static_cast<TrailRenderer&>(component).IsInScene())
            return;
    }
    TransformChangeDispatch::Get()->SetSystemInterested(*transform->GetHierarchy(), static_cast<uint32_t>(transform->GetIndex()),
                                                        s_TrailSystem, false);
}

LineParameters& TrailRenderer::GetWritableParameters()
{
    // A job that retained the old record keeps reading its values while the caller edits the copy.
    // The returned reference is for immediate use: once PrepareTrailGeometry retains the record, a
    // write through it would skip this copy.
    MakeParametersUnique();
    BoundsChanged();
    return *m_Parameters;
}

void TrailRenderer::Reset()
{
    Super::Reset();
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    MakeParametersUnique();
    m_Parameters->Reset();
    Clear();
}

void TrailRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Clamping writes to the parameters, so they must be unshared first.
    MakeParametersUnique();
    ClampLineParameters(*m_Parameters);
}

void TrailRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The position comes from the game object's transform, so an unattached trail records nothing
    // here.
    if ((static_cast<int32_t>(mode) & 4) != 0 && IsAttached())
        AddPoint(GetTransform().GetPosition());
}

void TrailRenderer::Clear()
{
    m_Ring.Clear();
    BoundsChanged();
}

bool TrailRenderer::AddPoint(const Vector3f& position)
{
    return m_Ring.AddPoint(position, CurrentTrailTime(), m_MinVertexDistance);
}

bool TrailRenderer::RemoveExpiredPoints(bool skipAutodestruct)
{
    if (!m_Ring.RemoveExpiredPoints(CurrentTrailTime(), m_Time, skipAutodestruct, m_Autodestruct, IsWorldPlaying()))
        return false;
    // The destruction is requested as a delayed one: PrepareTrailGeometry still reads the trail
    // after this returns.
    if (IsAttached())
        DestroyObjectDelayed(&GetGameObject(), -100.0f);
    return true;
}

bool TrailRenderer::UpdateMoved(const Vector3f& position)
{
    // Adding comes first, then expiry, then the bounds, so the box is built from the final set.
    // One point added and one expired leaves the count as it was, and there the added flag reports
    // the change.
    const int32_t count = m_Ring.GetCount(), tail = m_Ring.GetTail();
    const bool added = AddPoint(position);
    RemoveExpiredPoints(true);
    m_Ring.UpdateBounds(position);
    return added || count != m_Ring.GetCount() || tail != m_Ring.GetTail();
}

int32_t TrailRenderer::GetPositions(Vector3f* out, int32_t capacity) const
{
    // A negative capacity counts as 0; a small one yields the n oldest points.
    const int32_t n = std::min(std::max(capacity, 0), m_Ring.GetCount());
    if (n == 0)
        return 0;
    // Newest first after the current position; handed out oldest first.
    dynamic_array<Vector3f> gathered(MemLabel::TempAlloc);
    gathered.resize_uninitialized(static_cast<size_t>(m_Ring.GetCount()) + 1);
    TrailPointStore* store = m_Ring.RetainStore();
    // Slot 0 is a filler for the current position. With 3 points the slots 1 to 3 run newest to
    // oldest, so out[0] takes slot 3 and out[2] slot 1.
    GatherTrailPositions(*store, m_Ring.GetTail(), m_Ring.GetCount(), Vector3f(0, 0, 0), gathered.data());
    store->Release();
    for (int32_t i = 0; i < n; ++i)
        out[i] = gathered[static_cast<size_t>(m_Ring.GetCount() - i)];
    return n;
}

int32_t TrailRenderer::GetVertexCount() const
{
    if (m_Ring.GetCount() == 0)
        return 0;
    return CalculateLineStripVertexCount(m_Ring.GetCount() + 1, false, m_Parameters->numCornerVertices,
                                         m_Parameters->numCapVertices);
}

void TrailRenderer::ComputeBounds(const Matrix4x4f& world, AABB& worldBox, AABB& localBox) const
{
    MinMaxAABB box;
    if (!m_Ring.BoundsEmpty())
        box = MinMaxAABB(m_Ring.GetBoundsMin(), m_Ring.GetBoundsMax());
    // The current position may lie within the minimum distance of the newest point and so be
    // unrecorded, yet the strip reaches it.
    box.Encapsulate(world.GetPosition());
    // Half the width lies on either side of the line: a multiplier of 2 grows the box by 1 in each
    // direction.
    const float grow = m_Parameters->widthMultiplier * 0.5f;
    const AABB points(box);
    worldBox = AABB(points.m_Center, points.m_Extent + Vector3f(grow, grow, grow));
    localBox = WorldBoxToLocal(worldBox, world);
}

int32_t TrailRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request)
{
    return AddLineRenderNode(*this, queue, request);
}

void ConvertTrailVersion1(LineParameters& parameters, float startWidth, float endWidth, const ColorRGBA32 (&colors)[5])
{
    // This call gets just the first and last colour, so the five keys are set after it to be the
    // ones that remain.
    parameters.ConvertVersion1(startWidth, endWidth, colors[0], colors[4]);
    Gradient::ColorKey colorKeys[5];
    Gradient::AlphaKey alphaKeys[5];
    for (int i = 0; i < 5; ++i)
    {
        const ColorRGBAf c = colors[i].ToColorRGBAf();
        // Colour and opacity go to separate key lists, hence the fixed alpha of 1. Index 3 lands
        // at time 0.75.
        colorKeys[i] = Gradient::ColorKey{ColorRGBAf(c.r, c.g, c.b, 1.0f), 0.25f * static_cast<float>(i)};
        alphaKeys[i] = Gradient::AlphaKey{c.a, 0.25f * static_cast<float>(i)};
    }
    parameters.colorGradient.SetColorKeys(colorKeys, 5);
    parameters.colorGradient.SetAlphaKeys(alphaKeys, 5);
}

void UpdateTrailsInScene()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr || s_TrailSystem < 0)
        return;
    ChangedTrailTransforms changed;
    // The list lives on this stack and is read below without the mutex, so the jobs have to be
    // done when this call returns.
    dispatch->GetAndClearChangedAsBatchedJobs(s_TrailSystem, &CollectChangedTrailTransforms, &changed, nullptr);
    RendererTransformSync* sync = RendererTransformSync::Get();
    bool marked = false;
    for (Transform* transform : changed.transforms)
    {
        if (!transform->IsAttached())
            continue;
        GameObject& gameObject = transform->GetGameObject();
        for (size_t c = 0; c < gameObject.GetComponentCount(); ++c)
        {
            Component& component = gameObject.GetComponentAtIndex(c);
            if (!component.IsDerivedFrom(TrailRenderer::GetClassTypeStatic()))
                continue;
            TrailRenderer& trail = static_cast<TrailRenderer&>(component);
            // UpdateMoved stands before the sync test so that points are recorded even without a
            // sync.
            if (!trail.IsInScene() || !trail.UpdateMoved(transform->GetPosition()) || sync == nullptr)
                continue;
            // The box follows the points: the renderer's caches are brought up to date below.
            sync->MarkChanged(trail);
            marked = true;
        }
    }
    if (marked)
        sync->Update(GetRendererScene());
}

void PrepareTrailGeometry(Renderer* const* trails, int32_t count, const Matrix4x4f& worldToCamera)
{
    int32_t drawn = 0;
    // Expiry comes before counting because the batch is allocated for exactly the trails that
    // still have points. It also runs without a graphics device, so emptied trails can still
    // destruct there.
    for (int32_t i = 0; i < count; ++i)
    {
        static_cast<TrailRenderer*>(trails[i])->RemoveExpiredPoints(false);
        drawn += static_cast<TrailRenderer*>(trails[i])->GetPositionCount() > 0 ? 1 : 0;
    }
    if (drawn == 0 || !IsGfxDevice())
        return;
    Matrix4x4f cameraToWorld;
    Matrix4x4f::InvertAffine(worldToCamera, cameraToWorld);
    const LineGeometryBatch batch = AllocateLineGeometryBatch(drawn);
    int32_t at = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        TrailRenderer& trail = static_cast<TrailRenderer&>(*trails[i]);
        if (trail.GetPositionCount() == 0)
            continue;
        LineGeometryItem& item = batch.items[at++];
        // The job gets a reference to each record. While it holds them, an AddPoint or a parameter
        // write on the main thread goes to a copy.
        trail.m_Parameters->Retain();
        TrailPointStore* store = trail.m_Ring.RetainStore();
        item.parameters = trail.m_Parameters;
        item.pointsOwner = store;
        item.trail = store;
        item.trailTail = trail.m_Ring.GetTail();
        // The ring is described by trail and trailTail instead of a flat array.
        item.points = nullptr;
        item.pointCount = trail.m_Ring.GetCount() + 1;
        item.loop = false;
        const Matrix4x4f& world = trail.GetTransformCache().worldMatrix;
        item.trailHead = world.GetPosition();
        SetLineAlignment(item, trail.m_Parameters->alignment, worldToCamera, cameraToWorld, world);
    }
    DynamicVBOChunkHandle chunk;
    dynamic_array<uint32_t> offsets(static_cast<size_t>(batch.count), 0u, MemLabel::TempAlloc);
    ScheduleLineGeometryBatch(CurrentGraphicsDevice(), batch, &chunk, offsets.data());
    // The same skip rule as above keeps trails and offsets paired: with point counts 3, 0 and 2
    // the batch has two items, and offsets[1] goes to the third trail. The chunk is common to
    // them.
    at = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        TrailRenderer& trail = static_cast<TrailRenderer&>(*trails[i]);
        if (trail.GetPositionCount() == 0)
            continue;
        trail.m_Chunk = chunk;
        trail.m_VertexByteOffset = offsets[static_cast<size_t>(at++)];
    }
}
