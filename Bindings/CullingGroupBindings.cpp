// The native side of VexraEngine.CullingGroup: each managed group owns one native CullingGroup in
// its first field (Init creates and registers it, Dispose destroys it and clears the field; a
// second Dispose does nothing). The finaliser of a group still holding its native group calls
// FinalizerFailure, which reports the missing Dispose and disposes. Every other entry first
// checks that the group is there (a null-reference exception "GetRef" when it is gone); a sphere
// index outside the array raises index-out-of-range, a count outside it or too many band limits
// an argument exception, each leaving the group unchanged. Managed spheres and events share the
// native layouts.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "ScriptingAPI/EngineClasses.h"

static_assert(sizeof(VexraEngine::BoundingSphere) == sizeof(Sphere) &&
              offsetof(VexraEngine::BoundingSphere, radius) == offsetof(Sphere, m_Radius));
static_assert(sizeof(VexraEngine::CullingGroupEvent) == sizeof(CullingGroupEvent) &&
              offsetof(VexraEngine::CullingGroupEvent, m_PrevState) == offsetof(CullingGroupEvent, previousState) &&
              offsetof(VexraEngine::CullingGroupEvent, m_ThisState) == offsetof(CullingGroupEvent, currentState));

namespace
{
VexraEngine::CullingGroup& ManagedGroup(ScriptingObject* self)
{
    return *static_cast<VexraEngine::CullingGroup*>(Scripting::NullCheck(self));
}

CullingGroup& Group(ScriptingObject* self)
{
    void* native = ManagedGroup(self).m_Ptr;
    if (native == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    return *static_cast<CullingGroup*>(native);
}

int32_t CheckedIndex(const CullingGroup& group, int32_t index, const char* call)
{
    if (index < 0 || index >= group.GetBoundingSphereCapacity())
        Scripting::RaiseIndexOutOfRangeException("%s", call);
    return index;
}
}  // namespace

void CullingGroup_Init(ScriptingObject* self)
{
    VexraEngine::CullingGroup& managed = ManagedGroup(self);
    if (managed.m_Ptr != nullptr)
        return;
    CullingGroup* group = VEXRA_NEW(CullingGroup, MemLabel::Culling)();
    group->SetManagedObject(self);
    RegisterCullingGroup(*group, true);
    managed.m_Ptr = group;
}

void CullingGroup_Dispose(ScriptingObject* self)
{
    VexraEngine::CullingGroup& managed = ManagedGroup(self);
    DestroyCullingGroup(static_cast<CullingGroup*>(managed.m_Ptr));
    managed.m_Ptr = nullptr;
    managed.m_BoundingSpheres = nullptr;
}

void CullingGroup_FinalizerFailure(ScriptingObject* self)
{
    ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
                "likely result in a crash.");
    CullingGroup_Dispose(self);
}

void CullingGroup_SetBoundingSpheres(ScriptingObject* self, ScriptingArrayPtr spheres)
{
    CullingGroup& group = Group(self);
    const int32_t count = ScriptingArrayLengthOrZero(spheres);
    const Sphere* first =
        count > 0 ? static_cast<const Sphere*>(ScriptingArray::ElementAddress(spheres, 0, sizeof(Sphere))) : nullptr;
    // The managed field keeps the array alive while the native group reads it in place.
    ManagedGroup(self).m_BoundingSpheres = count > 0 ? static_cast<cv::Array<VexraEngine::BoundingSphere>*>(spheres) : nullptr;
    group.SetBoundingSpheres(first, count);
}

void CullingGroup_SetBoundingSphereCount(ScriptingObject* self, int32_t count)
{
    CullingGroup& group = Group(self);
    if (!group.SetBoundingSphereCount(count))
        Scripting::RaiseArgumentException("Count must be between 0 and the length of the bounding sphere array (%d)",
                                          group.GetBoundingSphereCapacity());
}

void CullingGroup_SetBoundingDistances(ScriptingObject* self, ScriptingArrayPtr distances)
{
    CullingGroup& group = Group(self);
    const int32_t count = ScriptingArrayLengthOrZero(distances);
    const float* first =
        count > 0 ? static_cast<const float*>(ScriptingArray::ElementAddress(distances, 0, sizeof(float))) : nullptr;
    if (!group.SetBoundingDistances(first, count))
        Scripting::RaiseArgumentException("A culling group takes at most %d bounding distances",
                                          CullingGroup::kMaxBoundingDistances);
}

void CullingGroup_INTERNAL_CALL_SetDistanceReferencePoint_InternalVector3(ScriptingObject* self, const Vector3f* point)
{
    CullingGroup& group = Group(self);
    group.SetDistanceReferencePoint(*point);
    group.SetDistanceReferenceTransform(0);
}

void CullingGroup_SetDistanceReferencePoint_InternalTransform(ScriptingObject* self, ScriptingObject* transform)
{
    Group(self).SetDistanceReferenceTransform(transform != nullptr ? Scripting::InstanceIDOfWrapper(transform) : 0);
}

ScriptingObject* CullingGroup_get_targetCamera(ScriptingObject* self)
{
    const int32_t camera = Group(self).GetTargetCamera();
    return camera != 0 ? Scripting::WrapperForInstanceID(camera) : nullptr;
}

void CullingGroup_set_targetCamera(ScriptingObject* self, ScriptingObject* camera)
{
    Group(self).SetTargetCamera(camera != nullptr ? Scripting::InstanceIDOfWrapper(camera) : 0);
}

int32_t CullingGroup_IsVisible(ScriptingObject* self, int32_t index)
{
    const CullingGroup& group = Group(self);
    return group.IsVisible(CheckedIndex(group, index, "IsVisible")) ? 1 : 0;
}

int32_t CullingGroup_GetDistance(ScriptingObject* self, int32_t index)
{
    const CullingGroup& group = Group(self);
    return group.GetDistanceBand(CheckedIndex(group, index, "GetDistance"));
}
