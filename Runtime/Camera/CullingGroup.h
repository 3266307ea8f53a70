#pragma once
// Culling groups: a script's set of bounding spheres whose visibility from one camera and whose
// distance band from a reference point the engine tracks, telling the script when either changes.
//
//     CullingGroup* group = VEXRA_NEW(CullingGroup, MemLabel::Culling)();
//     group->SetManagedObject(wrapper);                    // the script object events go to
//     group->SetBoundingSpheres(spheres, capacity);        // the caller's array, kept by pointer
//     group->SetBoundingSphereCount(count);                // 0 .. capacity
//     group->SetBoundingDistances(distances, 2);           // ascending band limits: bands 0, 1, 2
//     group->SetTargetCamera(camera.GetInstanceID());
//     RegisterCullingGroup(*group, true);
//     ...                                                  // every camera cull then does:
//     CullCullingGroups(CullingGroupCullParams{planes, 6, cameraID}, cullingFence);
//     ...
//     DestroyCullingGroup(group);                          // unregisters, frees, releases
//
// State byte per sphere: bit 7 visible from the target camera, bits 0-6 the distance band (the
// number of band limits the sphere's distance passes; beyond the last limit a sphere is invisible
// unless the group keeps it visible). An event (8 bytes: index, previous state, current state) is
// sent for every sphere whose state changed during a cull of the target camera: the newly
// visible-and-changed ones first, then the rest, as two batches (each sent even when empty).
//
// The live groups are one global list (created and destroyed with the start-up and clean-up list).
// Culling runs the sphere tests on the job queue; jobs write only their own spheres' state bytes,
// and everything else (the list, the previous states, the events) is main-thread only. The sphere
// array and the band limits must not change while a cull runs (scripts run on the main thread).
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Sphere.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Mono/ScriptingAPI.h"

enum : uint8_t
{
    kCullingGroupVisibleBit = 0x80,
    kCullingGroupBandMask = 0x7F,
};

// One state change, in the layout the script side reads (events 8 bytes apart).
struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8);

// What a camera's cull hands the groups: its culling planes (a point is inside when
// normal . p + distance >= 0) and its identity, which the groups' target cameras name.
struct CullingGroupCullParams
{
    const Plane* planes = nullptr;
    int32_t planeCount = 0;
    int32_t cameraInstanceID = 0;
};

class CullingGroup
{
public:
    // The most band limits a group takes (the band index has 7 bits).
    static constexpr int32_t kMaxBoundingDistances = 127;

    CullingGroup();
    // Unregisters and releases the managed object's handle.
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // The script object the events go to, held weakly (its finaliser must still run).
    void SetManagedObject(ScriptingObject* object);
    ScriptingObject* GetManagedObject() const;

    // The spheres (centre and radius, four floats each) of the caller's array of capacity entries,
    // kept by pointer; every state is cleared and the count becomes the capacity. Null or 0: none.
    void SetBoundingSpheres(const Sphere* spheres, int32_t capacity);
    // False (nothing changed) outside 0 .. capacity.
    bool SetBoundingSphereCount(int32_t count);
    int32_t GetBoundingSphereCount() const { return m_SphereCount; }
    int32_t GetBoundingSphereCapacity() const { return m_SphereCapacity; }

    // Band limits in world units, ascending; false (nothing changed) for a negative count or more
    // than kMaxBoundingDistances. Kept squared: the distance measure is |centre - point|^2 - r^2.
    bool SetBoundingDistances(const float* distances, int32_t count);
    int32_t GetBoundingDistanceCount() const { return m_DistanceCount; }
    // The point distances are measured from; a reference transform (instance id, 0 for none) that
    // resolves overrides it with its world position.
    void SetDistanceReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    void SetDistanceReferenceTransform(int32_t transformInstanceID) { m_ReferenceTransform = transformInstanceID; }
    // Whether spheres beyond the last band limit stay visible (off: they count as invisible).
    void SetKeepBeyondLastBandVisible(bool keep) { m_KeepBeyondLastBand = keep; }

    void SetTargetCamera(int32_t cameraInstanceID) { m_TargetCamera = cameraInstanceID; }
    int32_t GetTargetCamera() const { return m_TargetCamera; }

    // The current state of sphere index (0 .. capacity - 1, asserted).
    uint8_t GetState(int32_t index) const;
    bool IsVisible(int32_t index) const { return (GetState(index) & kCullingGroupVisibleBit) != 0; }
    int32_t GetDistanceBand(int32_t index) const { return GetState(index) & kCullingGroupBandMask; }

    // The group's slot in the global list, -1 while not registered.
    int32_t GetListIndex() const { return m_ListIndex; }

private:
    friend void RegisterCullingGroup(CullingGroup& group, bool enable);
    friend void CullCullingGroups(const CullingGroupCullParams& params, const JobFence& dependsOn);
    friend struct CullingGroupJobs;

    void SendChangedStates();

    ScriptingGCHandle m_ManagedObject;
    int32_t m_ListIndex = -1;
    int32_t m_TargetCamera = 0;
    const Sphere* m_Spheres = nullptr;
    int32_t m_SphereCount = 0;
    int32_t m_SphereCapacity = 0;
    dynamic_array<uint8_t> m_States;
    dynamic_array<uint8_t> m_PreviousStates;
    Vector3f m_ReferencePoint{0.0f, 0.0f, 0.0f};
    int32_t m_ReferenceTransform = 0;
    dynamic_array<float> m_Distances;   // four copies of each squared limit
    int32_t m_DistanceCount = 0;
    bool m_KeepBeyondLastBand = false;
};

// Adds the group to (enable) or takes it from the global list; nothing when it already is so.
void RegisterCullingGroup(CullingGroup& group, bool enable);
// Unregisters, releases the handle, frees the arrays and the group (from MemLabel::Culling). Null:
// nothing.
void DestroyCullingGroup(CullingGroup* group);
// The groups' part of one camera cull: every group's spheres are tested on jobs behind dependsOn
// (distance for every group with band limits, visibility for the groups targeting this camera),
// then the groups targeting this camera send their events. Main thread; returns when done.
void CullCullingGroups(const CullingGroupCullParams& params, const JobFence& dependsOn = JobFence());

// The live groups (main thread).
int32_t GetCullingGroupCount();
// Where the events go: the managed dispatch method by default (null restores it); a sink set here
// receives them instead (tests, native listeners).
using CullingGroupEventSink = void (*)(CullingGroup& group, const CullingGroupEvent* events, int32_t count);
void SetCullingGroupEventSink(CullingGroupEventSink sink);

// The global list's start-up and clean-up records.
void RegisterCullingGroupInitCleanup();
