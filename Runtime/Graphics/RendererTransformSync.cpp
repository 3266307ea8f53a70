/*
 * Brings the cached world matrix and boxes of renderers up to date when their transforms change.
 * Each renderer type registers a handler and is given a system, a bit in the transform change
 * masks, which Watch turns on for a renderer's transform. Update runs the handlers over all
 * changed transforms in batches, while SyncRenderer runs the same handler for one renderer on
 * demand. In the standard path both end in UpdateRendererCacheWithBoxes, where the frame stamp
 * keeps the previous matrix right however often a renderer is updated in one frame. A type must be
 * registered before its renderers are watched.
 */
#include "Runtime/Graphics/RendererTransformSync.h"

#include <cstring>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"

namespace
{
// The single instance, owned here: Create makes it, Destroy frees it, and Get answers null outside
// that span.
RendererTransformSync* gSync = nullptr;

Transform* TransformOf(Renderer& renderer)
{
    // Must come first, because a detached renderer has no game object to ask for a transform.
    if (!renderer.IsAttached())
        return nullptr;
    Component* transform = renderer.GetGameObject().GetTransform();
    return transform != nullptr ? static_cast<Transform*>(transform) : nullptr;
}

// The world box of a box under a matrix; a box that is no box (zero extents) stays at the origin
// of the matrix.
AABB WorldBox(const AABB& local, const Matrix4x4f& world)
{
    return TransformAABB(local, world);
}
}  // namespace

bool IsFinite(const AABB& box)
{
    const float values[6] = {box.m_Center.x, box.m_Center.y, box.m_Center.z,
                             box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    for (float v : values)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        // An exponent of all ones means infinity or NaN: infinity is 0x7F800000, while 1.0f is
        // 0x3F800000 and passes. Testing the bits does not depend on float comparisons, which
        // fast-math settings may fold away.
        if ((bits & 0x7F800000u) == 0x7F800000u)
            return false;
    }
    return true;
}

RendererTransformSync::RendererTransformSync() = default;

RendererTransformSync* RendererTransformSync::Get()
{
    return gSync;
}

void RendererTransformSync::Create()
{
    if (gSync == nullptr)
        gSync = VEXRA_NEW(RendererTransformSync, MemLabel::Renderer)();
}

void RendererTransformSync::RegisterStandardType(int32_t type)
{
    // Creates the instance on demand, so the first type to register needs no separate set-up.
    Create();
    gSync->RegisterType(type, &StandardHandler, &CreateBatchJobData, &CreateSingleJobData, &DestroyJobData);
}

void RendererTransformSync::Destroy()
{
    if (gSync != nullptr)
    {
        // The destructor is called by hand before the memory is released. The pointer is then
        // cleared so that a later Create starts afresh.
        gSync->~RendererTransformSync();
        VEXRA_FREE(MemLabel::Renderer, gSync);
        gSync = nullptr;
    }
}

void RendererTransformSync::RegisterType(int32_t type, RendererTransformHandler handler,
                                         RendererBatchJobDataCreator batchCreator,
                                         RendererSingleJobDataCreator singleCreator,
                                         RendererJobDataDestroyer destroyer)
{
    // The type is used as an index directly, so it must lie in 0 to kRendererTypeCount - 1.
    TypeEntry& entry = m_Types[type];
    entry.handler = handler;
    entry.batchCreator = batchCreator;
    entry.singleCreator = singleCreator;
    entry.destroyer = destroyer;
    for (int32_t other = 0; other < kRendererTypeCount; ++other)
    {
        const TypeEntry& o = m_Types[other];
        // Types with the same handler, batch creator and destroyer share one system. When two
        // types both use RegisterStandardType, the first owns the system and the second borrows
        // it, so Update runs one batch that covers both.
        if (other != type && o.system >= 0 && o.handler == handler && o.batchCreator == batchCreator &&
            o.destroyer == destroyer)
        {
            entry.system = o.system;
            entry.ownsSystem = false;
            return;
        }
    }
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    entry.system = dispatch->RegisterSystem(kTransformChangePosition | kTransformChangeRotation |
                                            kTransformChangeScale | kTransformChangeExtra);
    // A negative system is not owned, which makes Update skip the type.
    entry.ownsSystem = entry.system >= 0;
    // Refreshed after each new system, since MarkChanged uses this mask to know which bits it may
    // set. A borrowed system adds no bit and returns earlier.
    m_ChangeMask = dispatch->GetSystemsForKinds(kTransformChangeExtra);
}

void RendererTransformSync::SetFrameCallback(int32_t type, RendererFrameCallback callback)
{
    m_Types[type].frameCallback = callback;
}

void RendererTransformSync::CallFrameCallbacks(RendererScene& scene)
{
    for (TypeEntry& entry : m_Types)
        if (entry.frameCallback != nullptr)
            entry.frameCallback(scene, m_FrameCounter);
}

void RendererTransformSync::Update(RendererScene& scene)
{
    void* jobData[kRendererTypeCount] = {};
    for (int32_t type = 0; type < kRendererTypeCount; ++type)
    {
        TypeEntry& entry = m_Types[type];
        // Types that borrow a system get no job data; the owner's batch handles their renderers
        // too.
        if (!entry.ownsSystem)
            continue;
        jobData[type] = entry.batchCreator(scene, MemLabel::TempJobAlloc);
        // The creator leaves placeholders in both fields. The stamp tells the handlers which frame
        // they work for, and the system tells them which renderers are theirs.
        static_cast<RendererTransformJobData*>(jobData[type])->frameStamp = m_FrameCounter;
        static_cast<RendererTransformJobData*>(jobData[type])->system = static_cast<int16_t>(entry.system);
    }
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    for (int32_t type = 0; type < kRendererTypeCount; ++type)
        if (m_Types[type].ownsSystem)
            dispatch->GetAndClearChangedAsBatchedJobs(m_Types[type].system, m_Types[type].handler, jobData[type], nullptr);
    // The data is freed straight after the dispatch loop, which relies on the handlers being done
    // when each dispatch call returns.
    for (int32_t type = 0; type < kRendererTypeCount; ++type)
        if (m_Types[type].ownsSystem)
            m_Types[type].destroyer(jobData[type], MemLabel::TempJobAlloc);

    // Passes once per frame number, so a second Update in the same frame does not save the
    // previous matrices again.
    if (m_LastCatchUpFrame < m_FrameCounter)
    {
        scene.SavePreviousMatrices(m_LastCatchUpFrame);
        m_LastCatchUpFrame = m_FrameCounter;
    }
}

void RendererTransformSync::SyncRenderer(Renderer& renderer, RendererScene& scene)
{
    const TypeEntry& entry = m_Types[renderer.GetRendererType()];
    Transform* transform = TransformOf(renderer);
    if (transform == nullptr || transform->GetHierarchy() == nullptr)
        return;
    TransformHierarchy* hierarchy = transform->GetHierarchy();
    const uint32_t index = static_cast<uint32_t>(transform->GetIndex());
    if (entry.system >= 0)
    {
        const uint32_t bit = 1u << entry.system;
        // Interested but not changed means the cache is current. Without interest no change would
        // have been recorded, so the renderer is recomputed to be sure. The changed bit is not
        // cleared here, so the next Update may visit the transform again; the frame stamp makes
        // that repeat harmless.
        if ((hierarchy->systemInterested[index] & bit) != 0 && (hierarchy->systemChanged[index] & bit) == 0)
            return;
    }
    if (entry.singleCreator == nullptr)
        return;
    void* data = entry.singleCreator(scene, renderer, MemLabel::TempJobAlloc);
    RendererTransformJobData& job = *static_cast<RendererTransformJobData*>(data);
    job.frameStamp = m_FrameCounter;
    job.system = static_cast<int16_t>(entry.system);
    AABB scratch;
    // A renderer outside the scene has no entry in the scene's bounds array, so its box is written
    // to a local one, which must outlive the handler call.
    if (!renderer.IsInScene())
    {
        job.bounds = &scratch;
        job.scratchBounds = 1;
    }
    const TransformAccess access = transform->GetTransformAccess();
    // The batch handler is run as a batch of one, so both paths share the same code.
    entry.handler(data, 0, &access, 1);
    entry.destroyer(data, MemLabel::TempJobAlloc);
}

const RendererTransformCache& RendererTransformSync::SyncAndGetTransformCache(Renderer& renderer, RendererScene& scene)
{
    // When the renderer has no transform the sync does nothing, and the cache is returned as it
    // was last left. The reference points into the renderer, so a later sync changes what it
    // shows.
    SyncRenderer(renderer, scene);
    return renderer.GetTransformCache();
}

AABB RendererTransformSync::SyncAndGetWorldAABB(Renderer& renderer, RendererScene& scene)
{
    SyncRenderer(renderer, scene);
    return renderer.GetTransformCache().worldAABB;
}

AABB RendererTransformSync::SyncAndGetLocalAABB(Renderer& renderer, RendererScene& scene)
{
    SyncRenderer(renderer, scene);
    return renderer.GetTransformCache().localAABB;
}

void RendererTransformSync::Watch(Renderer& renderer)
{
    const int32_t system = m_Types[renderer.GetRendererType()].system;
    Transform* transform = TransformOf(renderer);
    TransformHierarchy* hierarchy = transform != nullptr ? transform->GetHierarchy() : nullptr;
    if (system < 0 || hierarchy == nullptr)
        return;
    // Interest must be set before MarkChanged, which ignores systems that are not interested. The
    // mark makes the next Update fill the cache even if the transform does not move.
    TransformChangeDispatch::Get()->SetSystemInterested(*hierarchy, static_cast<uint32_t>(transform->GetIndex()), system, true);
    MarkChanged(renderer);
}

void RendererTransformSync::Unwatch(Renderer& renderer)
{
    const int32_t system = m_Types[renderer.GetRendererType()].system;
    Transform* transform = TransformOf(renderer);
    TransformHierarchy* hierarchy = transform != nullptr ? transform->GetHierarchy() : nullptr;
    if (system < 0 || hierarchy == nullptr)
        return;
    // Another renderer of a type on the same system keeps the interest.
    GameObject& gameObject = renderer.GetGameObject();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (&component == &renderer || !component.IsDerivedFrom(Renderer::GetClassTypeStatic()))
            continue;
        Renderer& other = static_cast<Renderer&>(component);
        // The interest bit belongs to the transform and not to one renderer, so it stays while
        // another renderer in the scene still needs it.
        if (other.IsInScene() && m_Types[other.GetRendererType()].system == system)
            return;
    }
    TransformChangeDispatch::Get()->SetSystemInterested(*hierarchy, static_cast<uint32_t>(transform->GetIndex()), system, false);
}

void RendererTransformSync::MarkChanged(Renderer& renderer)
{
    Transform* transform = TransformOf(renderer);
    TransformHierarchy* hierarchy = transform != nullptr ? transform->GetHierarchy() : nullptr;
    if (hierarchy == nullptr)
        return;
    const uint32_t index = static_cast<uint32_t>(transform->GetIndex());
    // Only systems that watch this transform are marked: a mask of 0110 and an interest of 0011
    // leave 0010.
    const uint32_t bits = m_ChangeMask & hierarchy->systemInterested[index];
    if (bits == 0)
        return;
    // The transform's own bits, the hierarchy's combined bits and the queue entry go together, so
    // that the dispatch finds the change at each level.
    hierarchy->systemChanged[index] |= bits;
    hierarchy->combinedSystemChanged |= bits;
    TransformChangeDispatch::Get()->QueueTransformHierarchy(*hierarchy);
}

void RendererTransformSync::InitializeJobData(RendererTransformJobData& data, RendererScene& scene)
{
    // Points into the scene's array and does not own it. The stamp and system of -1 are
    // placeholders that Update and SyncRenderer replace.
    data.bounds = scene.GetWorldBounds();
    data.frameStamp = -1;
    data.system = -1;
    data.scratchBounds = 0;
    data.unused = 0;
}

void* RendererTransformSync::CreateBatchJobData(RendererScene& scene, MemoryLabel label)
{
    // This is raw memory with no constructor run, so the fields mean nothing until
    // InitializeJobData has set them.
    auto* data = static_cast<RendererTransformJobData*>(VEXRA_MALLOC_ALIGNED(label, sizeof(RendererTransformJobData), 16));
    InitializeJobData(*data, scene);
    return data;
}

void* RendererTransformSync::CreateSingleJobData(RendererScene& scene, Renderer&, MemoryLabel label)
{
    // One renderer needs the same data as a batch, so the renderer argument is not used.
    return CreateBatchJobData(scene, label);
}

void RendererTransformSync::DestroyJobData(void* jobData, MemoryLabel label)
{
    // The label must be the one the data was allocated with; Update and SyncRenderer pass
    // TempJobAlloc both times.
    VEXRA_FREE(label, jobData);
}

void RendererTransformSync::UpdateRendererCache(Renderer& renderer, const RendererTransformJobData& job,
                                                const Matrix4x4f& world, int32_t transformType)
{
    // Taken as a copy because the call below writes to the same cache while still reading the box
    // it was given.
    const AABB localBox = renderer.GetTransformCache().localAABB;
    UpdateRendererCacheWithBoxes(renderer, job, world, transformType, WorldBox(localBox, world), localBox);
}

void RendererTransformSync::UpdateRendererCacheWithBoxes(Renderer& renderer, const RendererTransformJobData& job,
                                                         const Matrix4x4f& world, int32_t transformType,
                                                         const AABB& worldBox, const AABB& localBox)
{
    RendererTransformCache& cache = renderer.GetTransformCache();
    cache.worldAABB = worldBox;
    cache.localAABB = localBox;
    cache.transformType = transformType;
    const int32_t handle = renderer.GetSceneHandle();
    // Scratch bounds have a single element, so the scene handle must not index them. A renderer
    // with no handle and no scratch box updates only its cache.
    if (job.scratchBounds != 0)
        job.bounds[0] = cache.worldAABB;
    else if (handle >= 0)
        job.bounds[handle] = cache.worldAABB;
    // The first update in a frame moves the old matrix to the previous one. With M1 stored in
    // frame 7, an update to M2 in frame 8 makes M1 the previous matrix, and a second one to M3 in
    // frame 8 leaves it at M1. A stamp of -1 means no matrix was stored yet, so previous equals
    // current. This must run before worldMatrix is overwritten below.
    if (renderer.GetFrameStamp() != job.frameStamp)
    {
        cache.previousWorldMatrix = renderer.GetFrameStamp() == -1 ? world : cache.worldMatrix;
        renderer.SetFrameStamp(job.frameStamp);
    }
    cache.worldMatrix = world;
}

void RendererTransformSync::StandardHandler(void* jobData, int32_t, const TransformAccess* records, uint32_t count)
{
    ForEachChangedRenderer(*static_cast<const RendererTransformJobData*>(jobData), records, count, &UpdateRendererCache);
}

void RendererTransformSync::ForEachChangedRenderer(const RendererTransformJobData& job, const TransformAccess* records,
                                                   uint32_t count, RendererVisitor visit)
{
    RendererTransformSync* sync = Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = records[i].hierarchy->mainTransforms[records[i].index];
        // Entries without a main transform, or whose transform has no game object, have no
        // renderers to visit.
        if (transform == nullptr || !transform->IsAttached())
            continue;
        GameObject& gameObject = transform->GetGameObject();
        bool computed = false;
        Matrix4x4f world;
        int32_t type = 0;
        for (size_t c = 0; c < gameObject.GetComponentCount(); ++c)
        {
            Component& component = gameObject.GetComponentAtIndex(c);
            if (!component.IsDerivedFrom(Renderer::GetClassTypeStatic()))
                continue;
            Renderer& renderer = static_cast<Renderer&>(component);
            // A game object may hold renderers of several systems. Each job visits just its own,
            // and the others are reached by the jobs of their systems.
            if (sync->GetSystem(renderer.GetRendererType()) != job.system)
                continue;
            // The matrix is worked out for the first matching renderer and shared by the others on
            // the same game object; an object with no match costs no matrix.
            if (!computed)
            {
                world = transform->GetLocalToWorldMatrix();
                type = transform->GetTransformType();
                computed = true;
            }
            visit(renderer, job, world, type);
        }
    }
}
