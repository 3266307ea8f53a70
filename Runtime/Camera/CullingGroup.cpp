/*
 * Tests scripts' bounding spheres against a camera's planes and distance limits and reports the
 * changes. CullCullingGroups numbers the spheres of the registered groups in one run, splits it
 * into job ranges and waits for the jobs, which write the state bytes. SendChangedStates then
 * compares these with the previous states and sends batches to the sink or the script. The group
 * list exists only between the start-up and clean-up callbacks; without it, registering and
 * culling do nothing. Handlers may unregister or destroy groups, so a group's place in the list is
 * checked again after each batch.
 */
#include "Runtime/Camera/CullingGroup.h"

#include <emmintrin.h>

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/JobRanges.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// At least this many spheres per culling job.
constexpr int32_t kMinimumSpheresPerJob = 256;
// The most culling planes a cull hands over (six of the frustum, more for a custom set).
constexpr int32_t kMaxCullingGroupPlanes = 16;

// Holds plain pointers and owns no group, so a group has to leave the list before its memory goes;
// the destructor sees to that.
constinit dynamic_array<CullingGroup*>* gCullingGroups = nullptr;
constinit CullingGroupEventSink gEventSink = nullptr;

// Bits, because a group with band limits that targets the culling camera needs both tests.
enum : int32_t
{
    kJobVisibility = 1,
    kJobDistance = 2,
};

// The events are passed as a raw address into the sender's temporary array, which is reused for
// the second batch, so the script has to read them before it returns. Without a managed object the
// batch is dropped and not sent again.
void SendToScript(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
{
    ScriptingObject* object = group.GetManagedObject();
    ScriptingMethodPtr dispatch = GetCoreScriptingClasses().cullingGroup_SendEvents;
    if (object == nullptr || dispatch == nullptr)
        return;
    ScriptingInvocation invocation(dispatch);
    invocation.AddObject(object);
    invocation.AddIntPtr(reinterpret_cast<intptr_t>(events));
    invocation.AddInt(count);
    invocation.Invoke();   // an exception is logged
}

void SendEvents(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
{
    if (gEventSink != nullptr)
        gEventSink(group, events, count);
    else
        SendToScript(group, events, count);
}
}  // namespace

// One cull's work: an item per group (its spheres numbered on from the previous group's), the
// camera's planes, and the ranges of the numbering that the jobs take.
struct CullingGroupJobs
{
    struct Item
    {
        CullingGroup* group;
        int32_t type;   // kJobVisibility | kJobDistance, or 0
        Vector3f reference;
        int64_t firstSphere;
    };

    dynamic_array<Item> items{MemLabel::TempJobAlloc};

    // At clean-up: groups still alive are left unregistered.
    static void DestroyList()
    {
        if (gCullingGroups == nullptr)
            return;
        // Resetting the index makes a later destructor call to RegisterCullingGroup a no-op, even
        // if a new list has been created by then.
        for (CullingGroup* group : *gCullingGroups)
            group->m_ListIndex = -1;
        VEXRA_DELETE(gCullingGroups, MemLabel::Culling);
        gCullingGroups = nullptr;
    }
    OptimizedPlanes planes[kMaxCullingGroupPlanes / 4];
    int32_t planeCount = 0;
    JobRange ranges[kMaxJobRanges];

    // Walks the items the range overlaps and turns its numbers into indices within each group.
    // With groups of 300, 0 and 500 spheres the items start at 0, 300 and 300; a range of 256
    // spheres from 256 then takes spheres 256 to 299 of the first, none of the second and 0 to 211
    // of the third.
    static void Run(void* userData, unsigned index)
    {
        CullingGroupJobs& jobs = *static_cast<CullingGroupJobs*>(userData);
        const JobRange& range = jobs.ranges[index];
        int64_t begin = range.startIndex;
        const int64_t end = range.startIndex + range.itemCount;
        // The first item holding sphere `begin`.
        auto item = std::upper_bound(jobs.items.begin(), jobs.items.end(), begin,
                                     [](int64_t sphere, const Item& i) { return sphere < i.firstSphere; });
        // The search gives the item after the wanted one, and the first item starts at 0, so
        // stepping back stays inside the array. Setting begin to the next item's start may take it
        // past end, which finishes the loop.
        for (--item; begin < end; ++item)
        {
            const int32_t count = item->group->m_SphereCount;
            const int32_t first = static_cast<int32_t>(begin - item->firstSphere);
            const int32_t last = static_cast<int32_t>(std::min<int64_t>(count, end - item->firstSphere));
            if (first < last)
                jobs.Process(*item, first, last);
            begin = item->firstSphere + count;
        }
    }

    void Process(const Item& item, int32_t first, int32_t last) const
    {
        CullingGroup& group = *item.group;
        uint8_t* states = group.m_States.data();
        // No band limits and another target camera: only the visible bit is cleared. The previous
        // states stay as they are, so this cull sends no event for the group.
        if (item.type == 0)
        {
            for (int32_t i = first; i < last; ++i)
                states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
            return;
        }
        // Distance must run first: it writes the whole state byte, which would wipe out a visible
        // bit set before it. The band check at the end needs both results.
        if (item.type & kJobDistance)
            Distance(item, first, last);
        if (item.type & kJobVisibility)
            for (int32_t i = first; i < last; ++i)
            {
                if (IntersectSphereOptimizedPlanes(group.m_Spheres[i], planes, planeCount))
                    states[i] |= kCullingGroupVisibleBit;
                else
                    states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
            }
        // Past the last band limit a sphere is invisible unless the group keeps it.
        if ((item.type & kJobDistance) && !group.m_KeepBeyondLastBand)
            for (int32_t i = first; i < last; ++i)
                if ((states[i] & kCullingGroupBandMask) >= group.m_DistanceCount)
                    states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
    }

    // The band of each sphere: how many squared limits lie below |centre - reference|^2 - r^2,
    // four spheres at a time. The visible bit is cleared.
    static void Distance(const Item& item, int32_t first, int32_t last)
    {
        CullingGroup& group = *item.group;
        const Sphere* spheres = group.m_Spheres;
        uint8_t* states = group.m_States.data();
        const float* limits = group.m_Distances.data();
        const int32_t limitCount = group.m_DistanceCount;
        // For a centre 15 units away and a radius of 5 this gives 225 - 25 = 200. Against limits
        // of 10 and 20, kept as 100 and 400, one limit is passed and the sphere is in band 1. A
        // measure equal to a limit has not passed it.
        auto measure = [&](int32_t i) {
            const Vector3f d = spheres[i].m_Center - item.reference;
            return Dot(d, d) - spheres[i].m_Radius * spheres[i].m_Radius;
        };
        int32_t i = first;
        for (; i + 4 <= last; i += 4)
        {
            const __m128 m = _mm_setr_ps(measure(i), measure(i + 1), measure(i + 2), measure(i + 3));
            __m128i bands = _mm_setzero_si128();
            // A true comparison fills its lane with ones, which is -1 as an integer, so
            // subtracting it adds one to that sphere's band. The four copies of each limit let one
            // load compare it with four spheres.
            for (int32_t t = 0; t < limitCount; ++t)
                bands = _mm_sub_epi32(bands, _mm_castps_si128(_mm_cmplt_ps(_mm_loadu_ps(limits + 4 * t), m)));
            alignas(16) int32_t out[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(out), bands);
            for (int32_t k = 0; k < 4; ++k)
                states[i + k] = static_cast<uint8_t>(out[k]);
        }
        // The one to three spheres left over use the same strict comparison, so a sphere's band
        // does not depend on where a job range happened to split.
        for (; i < last; ++i)
        {
            const float m = measure(i);
            int32_t band = 0;
            for (int32_t t = 0; t < limitCount; ++t)
                band += limits[4 * t] < m ? 1 : 0;
            states[i] = static_cast<uint8_t>(band);
        }
    }
};

CullingGroup::CullingGroup()
    : m_States(MemLabel::Culling), m_PreviousStates(MemLabel::Culling), m_Distances(MemLabel::Culling)
{
}

CullingGroup::~CullingGroup()
{
    RegisterCullingGroup(*this, false);
    ScriptingGCHandle::Release(m_ManagedObject);
}

void CullingGroup::SetManagedObject(ScriptingObject* object)
{
    // The old handle is released first, so replacing the object leaks nothing; passing null just
    // detaches the group from its script object.
    ScriptingGCHandle::Release(m_ManagedObject);
    if (object != nullptr)
        ScriptingGCHandle::Acquire(m_ManagedObject, object, 1);
}

ScriptingObject* CullingGroup::GetManagedObject() const
{
    return m_ManagedObject.kind == 0 ? nullptr : ScriptingGCHandle::Resolve(m_ManagedObject);
}

void CullingGroup::SetBoundingSpheres(const Sphere* spheres, int32_t capacity)
{
    if (spheres == nullptr || capacity < 0)
        capacity = 0;
    m_Spheres = capacity > 0 ? spheres : nullptr;
    m_SphereCapacity = m_SphereCount = capacity;
    // Both arrays are sized by capacity, not by count, so the count can later move within the
    // capacity without resizing. The fills below also clear entries kept from an earlier sphere
    // array.
    m_States.resize_initialized(static_cast<size_t>(capacity), 0);
    m_PreviousStates.resize_initialized(static_cast<size_t>(capacity), 0);
    std::fill(m_States.begin(), m_States.end(), 0);
    std::fill(m_PreviousStates.begin(), m_PreviousStates.end(), 0);
}

bool CullingGroup::SetBoundingSphereCount(int32_t count)
{
    if (count < 0 || count > m_SphereCapacity)
        return false;
    // Lowering the count keeps the state bytes past it. Those spheres are neither tested nor
    // reported until the count covers them again.
    m_SphereCount = count;
    return true;
}

bool CullingGroup::SetBoundingDistances(const float* distances, int32_t count)
{
    if (count < 0 || count > kMaxBoundingDistances || (count > 0 && distances == nullptr))
        return false;
    // Limits 10 and 20 become 100, 100, 100, 100, 400, 400, 400, 400, so limit t starts at index 4
    // * t.
    m_Distances.resize_uninitialized(4 * static_cast<size_t>(count));
    for (int32_t t = 0; t < count; ++t)
        for (int32_t k = 0; k < 4; ++k)
            m_Distances[4 * t + k] = distances[t] * distances[t];
    m_DistanceCount = count;
    return true;
}

uint8_t CullingGroup::GetState(int32_t index) const
{
    VEXRA_ASSERT(index >= 0 && index < m_SphereCapacity);
    return m_States[index];
}

void CullingGroup::SendChangedStates()
{
    // The first pass takes changed spheres that are visible now, including those where only the
    // band moved; the second takes the rest. A change from 0x00 to 0x81 goes in the first batch,
    // one from 0x80 to 0x01 in the second. Storing the previous state while collecting keeps the
    // second pass from repeating the first.
    dynamic_array<CullingGroupEvent> events(MemLabel::TempAlloc);
    events.reserve(static_cast<size_t>(m_SphereCount));
    // Newly visible spheres first, then every other change.
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        events.clear();
        for (int32_t i = 0; i < m_SphereCount; ++i)
        {
            const uint8_t current = m_States[i];
            if (current == m_PreviousStates[i] || (pass == 0 && (current & kCullingGroupVisibleBit) == 0))
                continue;
            events.push_back(CullingGroupEvent{i, m_PreviousStates[i], current, {0, 0}});
            m_PreviousStates[i] = current;
        }
        SendEvents(*this, events.data(), static_cast<int32_t>(events.size()));
        // The script may have disposed of this group from its handler.
        if (gCullingGroups == nullptr || std::find(gCullingGroups->begin(), gCullingGroups->end(), this) ==
                                             gCullingGroups->end())
            return;
    }
}

void RegisterCullingGroup(CullingGroup& group, bool enable)
{
    if (gCullingGroups == nullptr || enable == (group.m_ListIndex != -1))
        return;
    dynamic_array<CullingGroup*>& list = *gCullingGroups;
    if (enable)
    {
        group.m_ListIndex = static_cast<int32_t>(list.size());
        list.push_back(&group);
        return;
    }
    // Removal moves the last group into the freed slot, so list order is not kept. When the group
    // is itself the last one, moved is the same object, which is why its index is set to -1 only
    // at the end.
    CullingGroup* moved = list.back();
    list[group.m_ListIndex] = moved;
    moved->m_ListIndex = group.m_ListIndex;
    list.pop_back();
    group.m_ListIndex = -1;
}

void DestroyCullingGroup(CullingGroup* group)
{
    if (group != nullptr)
        VEXRA_DELETE(group, MemLabel::Culling);
}

void CullCullingGroups(const CullingGroupCullParams& params, const JobFence& dependsOn)
{
    if (gCullingGroups == nullptr || gCullingGroups->empty())
        return;
    // The jobs read this object on the stack, so the fence must be synced before the function
    // returns.
    CullingGroupJobs jobs;
    const int32_t planeCount = std::clamp(params.planeCount, 0, kMaxCullingGroupPlanes);
    jobs.planeCount = PrepareOptimizedPlanes(params.planes, planeCount, jobs.planes);
    int64_t spheres = 0;
    jobs.items.reserve(gCullingGroups->size());
    for (CullingGroup* group : *gCullingGroups)
    {
        const bool distance = group->m_DistanceCount > 0;
        const int32_t type = (group->m_TargetCamera == params.cameraInstanceID ? kJobVisibility : 0) |
                             (distance ? kJobDistance : 0);
        Vector3f reference = group->m_ReferencePoint;
        // The transform is looked up by id at each cull, so one that no longer resolves falls back
        // to the reference point. The position is copied into the item here, so the jobs never
        // touch the transform.
        if (distance && group->m_ReferenceTransform != 0)
            if (Object* object = Object::IDToPointer(group->m_ReferenceTransform); object != nullptr && object->Is<Transform>())
                reference = static_cast<Transform*>(object)->GetPosition();
        jobs.items.push_back(CullingGroupJobs::Item{group, type, reference, spheres});
        spheres += group->m_SphereCount;
    }
    if (spheres > 0)
    {
        const int32_t rangeCount =
            SplitJobRanges(jobs.ranges, static_cast<int32_t>(std::min<int64_t>(spheres, INT32_MAX)), kMinimumSpheresPerJob);
        JobFence fence;
        ScheduleJobForEachDepends(fence, &CullingGroupJobs::Run, &jobs, rangeCount, dependsOn);
        JobFence::Sync(fence);
    }

    // The events, on the main thread; a handler may dispose of any group, so each is checked
    // against the list before it sends.
    dynamic_array<CullingGroup*> targets(MemLabel::TempAlloc);
    // Handlers can reorder or grow the global list, so the targets are copied out before the first
    // event goes. A target with no spheres still sends its two empty batches.
    for (CullingGroup* group : *gCullingGroups)
        if (group->m_TargetCamera == params.cameraInstanceID)
            targets.push_back(group);
    for (CullingGroup* group : targets)
        if (gCullingGroups != nullptr &&
            std::find(gCullingGroups->begin(), gCullingGroups->end(), group) != gCullingGroups->end())
            group->SendChangedStates();
}

int32_t GetCullingGroupCount()
{
    return gCullingGroups == nullptr ? 0 : static_cast<int32_t>(gCullingGroups->size());
}

void SetCullingGroupEventSink(CullingGroupEventSink sink)
{
    gEventSink = sink;
}

void RegisterCullingGroupInitCleanup()
{
    RegisterInitCleanupCallbacks(
        [](void*) {
            // An existing list is kept, so running start-up again does not lose the registered
            // groups.
            if (gCullingGroups == nullptr)
                gCullingGroups = VEXRA_NEW(dynamic_array<CullingGroup*>, MemLabel::Culling)(MemLabel::Culling);
        },
        [](void*) { CullingGroupJobs::DestroyList(); }, 0);
}
