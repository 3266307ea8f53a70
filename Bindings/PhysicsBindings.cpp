// The native side of VexraEngine.Physics, Rigidbody, Collider, BoxCollider, SphereCollider, Joint and
// SpringJoint. The queries run against the 3D physics' scene (Runtime/Physics/PhysicsQueries.h):
// a direction of length 1e-5 or less queries nothing (an empty array, 0 or false), any other is
// normalised first. Hit records are the physics area's own layout: they are copied (or written
// straight into a script's array) and each one's collider pointer is then replaced by the
// collider's wrapper. Component entries unwrap `this` (System.NullReferenceException with an
// empty message for a null or destroyed component).
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Rigidbody.h"

// Gives scripts the 3D physics queries and access to bodies, colliders and joints. Ray queries by
// origin and direction go through QueryRay first and end early when it refuses the direction. Hits
// then come back in one of two ways: ScriptHitOf converts a native record into a finished script
// record, or the query fills the script's own array and ResolveCollider corrects each entry in
// place. The component entries unwrap the object, make one native call and convert the result.
// These asserts guard the layout that both ways of returning hits rely on.
static_assert(sizeof(::RaycastHit) == sizeof(VexraEngine::RaycastHit));
// Physics_INTERNAL_CALL_RaycastNonAlloc lets the query write native records directly into managed
// memory, so a field that moved on one side would give scripts wrong values. barycentricCoordinate
// and m_UV are the same field under two names.
static_assert(offsetof(::RaycastHit, point) == offsetof(VexraEngine::RaycastHit, m_Point) &&
              offsetof(::RaycastHit, normal) == offsetof(VexraEngine::RaycastHit, m_Normal) &&
              offsetof(::RaycastHit, faceID) == offsetof(VexraEngine::RaycastHit, m_FaceID) &&
              offsetof(::RaycastHit, distance) == offsetof(VexraEngine::RaycastHit, m_Distance) &&
              offsetof(::RaycastHit, barycentricCoordinate) == offsetof(VexraEngine::RaycastHit, m_UV) &&
              offsetof(::RaycastHit, collider) == offsetof(VexraEngine::RaycastHit, m_Collider));

namespace
{
// This helper and the two below take the address of the caller's self argument and return a
// reference, so the one-line entries can chain a call without a null test.
Rigidbody& ThisBody(ScriptingObject* const* self) { return *ScriptingObjectToNative<Rigidbody>(self); }
Collider& ThisCollider(ScriptingObject* const* self) { return *ScriptingObjectToNative<Collider>(self); }
Vexra::Joint& ThisJoint(ScriptingObject* const* self) { return *ScriptingObjectToNative<Vexra::Joint>(self); }

// The ray of a query, or false for a direction too short to cast.
bool QueryRay(const Vector3f& origin, const Vector3f& direction, Ray& ray)
{
    // Normalising works in place, so it is done on a copy and the caller's vector stays as it was.
    Vector3f unit = direction;
    // A direction of (0, 0, 5) becomes (0, 0, 1), so the distance limit does not depend on the
    // length the script passed. One of (0, 0, 0.000001) is below the limit and gives false; ray is
    // then left unset, and callers must return without using it.
    if (!NormalizeQueryDirection(unit))
        return false;
    ray = Ray(origin, unit);
    return true;
}

// The number passes through unchanged, so the script's enum and the native one must number their
// members alike.
QueryTriggerInteraction InteractionOf(int32_t value) { return static_cast<QueryTriggerInteraction>(value); }

// The record as scripts see it: the native collider replaced by its wrapper (null without one).
void ResolveCollider(VexraEngine::RaycastHit& hit)
{
    Object* native = nullptr;
    // The field still holds native pointer bits although its type is the managed collider. Call
    // this exactly once per record, because afterwards the field holds a wrapper.
    std::memcpy(&native, &hit.m_Collider, sizeof native);
    hit.m_Collider = static_cast<VexraEngine::Collider*>(Scripting::WrapperForObject(native));
}

// Works on a local record, so what the caller stores already has its wrapper and script memory
// never holds the native pointer on this path.
VexraEngine::RaycastHit ScriptHitOf(const ::RaycastHit& native)
{
    VexraEngine::RaycastHit hit;
    // The static_assert on the sizes makes this copy cover the whole native record. The cast to
    // void* marks the raw copy over a class type as intended.
    std::memcpy(static_cast<void*>(&hit), &native, sizeof hit);
    ResolveCollider(hit);
    return hit;
}

System::Array* NewHitArray(int32_t length) { return cv::Array<VexraEngine::RaycastHit>::New(length); }
}  // namespace

// --- Physics -------------------------------------------------------------------------------------

System::Array* Physics_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float maxDistance,
                                                int32_t layerMask, int32_t interaction)
{
    Ray ray;
    // A refused direction still gives an array, of length 0, so a script can loop over the result
    // without a null test.
    if (!QueryRay(*origin, *direction, ray))
        return NewHitArray(0);
    const std::vector<::RaycastHit>& hits =
        Physics::RaycastAll(ray, static_cast<uint32_t>(layerMask), InteractionOf(interaction), maxDistance);
    auto* array = static_cast<cv::Array<VexraEngine::RaycastHit>*>(NewHitArray(static_cast<int32_t>(hits.size())));
    VexraEngine::RaycastHit* out = array->Elements();
    // Each record is converted before it is stored. The array was sized from the same list, so the
    // index stays in range.
    for (size_t i = 0; i < hits.size(); ++i)
        out[i] = ScriptHitOf(hits[i]);
    return array;
}

int32_t Physics_INTERNAL_CALL_RaycastNonAlloc(const Vector3f* origin, const Vector3f* direction, System::Array* results,
                                              float maxDistance, int32_t layerMask, int32_t interaction)
{
    // Tested before the direction, so a null array raises even when the ray itself would have been
    // refused.
    if (results == nullptr)
        Scripting::RaiseNullReferenceException("results");
    Ray ray;
    if (!QueryRay(*origin, *direction, ray))
        return 0;
    auto* array = static_cast<cv::Array<VexraEngine::RaycastHit>*>(results);
    VexraEngine::RaycastHit* out = array->Elements();
    // The array's own length is the capacity given to the query, and the records land directly in
    // the script's elements.
    const int32_t count = Physics::RaycastNonAlloc(ray, reinterpret_cast<::RaycastHit*>(out), array->Length(),
                                                   static_cast<uint32_t>(layerMask), InteractionOf(interaction), maxDistance);
    // Stops at the count just written. Entries beyond it may be left from an earlier call and
    // already hold wrappers, which ResolveCollider would misread as native pointers.
    for (int32_t i = 0; i < count; ++i)
        ResolveCollider(out[i]);
    return count;
}

System::Array* Physics_INTERNAL_CALL_OverlapSphere(const Vector3f* position, float radius, int32_t layerMask,
                                                   int32_t interaction)
{
    // A sphere has no direction, so there is no QueryRay step and the query is always made.
    const std::vector<::Collider*>& found =
        Physics::OverlapSphere(*position, radius, static_cast<uint32_t>(layerMask), InteractionOf(interaction));
    // The result is an array of collider references sized to the matches, with length 0 when
    // nothing overlaps.
    System::Array* array = cv::NewArray(VexraEngine::Collider::StaticClass(), static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        ScriptingArray::SetObjectElement(array, static_cast<int32_t>(i), Scripting::WrapperForObject(found[i]));
    return array;
}

int32_t Physics_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, VexraEngine::RaycastHit* hit,
                                               float maxDistance, int32_t layerMask, int32_t interaction)
{
    // Cleared before the first early return, so a script that ignores the result does not find a
    // stale collider in its record. The other fields keep their old values on a miss.
    hit->m_Collider = nullptr;
    Ray ray;
    if (!QueryRay(*origin, *direction, ray))
        return 0;
    ::RaycastHit found;
    // The query fills a local record, and the script's one is overwritten only after a hit.
    if (!Physics::Raycast(ray, found, static_cast<uint32_t>(layerMask), InteractionOf(interaction), maxDistance))
        return 0;
    *hit = ScriptHitOf(found);
    return 1;
}

int32_t Physics_INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction, float maxDistance,
                                                   int32_t layerMask, int32_t interaction)
{
    Ray ray;
    if (!QueryRay(*origin, *direction, ray))
        return 0;
    // Answers only whether something was hit, so no record is converted and no wrapper is made.
    return Physics::RaycastTest(ray, static_cast<uint32_t>(layerMask), InteractionOf(interaction), maxDistance) ? 1 : 0;
}

// --- Rigidbody -----------------------------------------------------------------------------------

void Rigidbody_INTERNAL_get_velocity(ScriptingObject* self, Vector3f* value) { *value = ThisBody(&self).GetVelocity(); }
void Rigidbody_INTERNAL_set_velocity(ScriptingObject* self, const Vector3f* value) { ThisBody(&self).SetVelocity(*value); }
void Rigidbody_INTERNAL_get_angularVelocity(ScriptingObject* self, Vector3f* value)
{
    *value = ThisBody(&self).GetAngularVelocity();
}
void Rigidbody_INTERNAL_set_angularVelocity(ScriptingObject* self, const Vector3f* value)
{
    ThisBody(&self).SetAngularVelocity(*value);
}
float Rigidbody_get_drag(ScriptingObject* self) { return ThisBody(&self).GetDrag(); }
// Drag, angular drag and mass are passed on as given; a limit on their range has to come from the
// body's own setters.
void Rigidbody_set_drag(ScriptingObject* self, float value) { ThisBody(&self).SetDrag(value); }
float Rigidbody_get_angularDrag(ScriptingObject* self) { return ThisBody(&self).GetAngularDrag(); }
void Rigidbody_set_angularDrag(ScriptingObject* self, float value) { ThisBody(&self).SetAngularDrag(value); }
float Rigidbody_get_mass(ScriptingObject* self) { return ThisBody(&self).GetMass(); }
void Rigidbody_set_mass(ScriptingObject* self, float value) { ThisBody(&self).SetMass(value); }
void Rigidbody_set_useGravity(ScriptingObject* self, int32_t value) { ThisBody(&self).SetUseGravity(value != 0); }
int32_t Rigidbody_get_isKinematic(ScriptingObject* self) { return ThisBody(&self).GetIsKinematic() ? 1 : 0; }
void Rigidbody_set_isKinematic(ScriptingObject* self, int32_t value) { ThisBody(&self).SetIsKinematic(value != 0); }
void Rigidbody_set_freezeRotation(ScriptingObject* self, int32_t value)
{
    Rigidbody& body = ThisBody(&self);
    // The three rotation bits together. The script's single flag covers all axes at once.
    constexpr int32_t kRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ;
    // Setting the flag adds the three bits and clearing it removes them, while all other
    // constraint bits are kept. Clearing also drops an axis that was frozen on its own: a body
    // with only rotation Y frozen has no frozen rotation after true and then false.
    body.SetConstraints(value != 0 ? body.GetConstraints() | kRotation : body.GetConstraints() & ~kRotation);
}
void Rigidbody_INTERNAL_CALL_AddForce(ScriptingObject* self, const Vector3f* force, int32_t mode)
{
    // The mode stays a plain integer here, and its meaning is left to the body, as in the two
    // force entries below.
    ThisBody(&self).AddForce(*force, mode);
}
void Rigidbody_INTERNAL_CALL_AddForceAtPosition(ScriptingObject* self, const Vector3f* force, const Vector3f* position,
                                                int32_t mode)
{
    ThisBody(&self).AddForceAtPosition(*force, *position, mode);
}
void Rigidbody_INTERNAL_CALL_AddExplosionForce(ScriptingObject* self, float force, const Vector3f* position, float radius,
                                               float upwardsModifier, int32_t mode)
{
    // The force is a single strength here and not a vector, unlike in the entries above, and it
    // comes with a centre and a radius.
    ThisBody(&self).AddExplosionForce(force, *position, radius, upwardsModifier, mode);
}
void Rigidbody_INTERNAL_set_position(ScriptingObject* self, const Vector3f* position)
{
    // Uses a different native call from the MovePosition entry below, so the two should not be
    // merged.
    ThisBody(&self).SetPosition(*position);
}
void Rigidbody_INTERNAL_CALL_MovePosition(ScriptingObject* self, const Vector3f* position)
{
    ThisBody(&self).MovePosition(*position);
}
void Rigidbody_INTERNAL_CALL_MoveRotation(ScriptingObject* self, const Quaternionf* rotation)
{
    ThisBody(&self).MoveRotation(*rotation);
}

// --- Collider ------------------------------------------------------------------------------------

int32_t Collider_get_enabled(ScriptingObject* self) { return ThisCollider(&self).GetEnabled() ? 1 : 0; }
void Collider_set_enabled(ScriptingObject* self, int32_t value) { ThisCollider(&self).SetEnabled(value != 0); }
ScriptingObject* Collider_get_attachedRigidbody(ScriptingObject* self)
{
    // A collider without a body gives scripts a null result.
    return Scripting::WrapperForObject(ThisCollider(&self).GetAttachedRigidbody());
}
void Collider_set_isTrigger(ScriptingObject* self, int32_t value) { ThisCollider(&self).SetIsTrigger(value != 0); }
// The box around the collider's world shape (an oriented box's corners, a sphere's radius on every
// axis); a zero box at the origin when the physics is down or the collider has no geometry.
void Collider_INTERNAL_get_bounds(ScriptingObject* self, AABB* value)
{
    // Unwrapped before the output is touched, so a missing collider raises and leaves the caller's
    // box unchanged.
    Collider& collider = ThisCollider(&self);
    *value = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    IPhysics* physics = GetIPhysics();
    ColliderGeometry geometry;
    // The zero box is already in place, so this return leaves a defined result. The null test has
    // to come first because the second half calls through the pointer.
    if (physics == nullptr || !physics->GetColliderGeometry(collider, geometry))
        return;
    // The geometry gives the full size, while AABB is built from a centre and half extents: a size
    // of 4 along x reaches 2 to each side.
    const Vector3f half = geometry.size * 0.5f;
    // Only kind 1 needs its rotation taken into account. For any other kind the half size already
    // is the extent on the world axes.
    if (geometry.kind != 1)
    {
        *value = AABB(geometry.center, half);
        return;
    }
    const Matrix3x3f rotation = QuaternionToMatrix3x3(geometry.rotation);
    Vector3f extent(0, 0, 0);
    // Each world axis adds up how far the three box axes reach along it. Half sizes (2, 1, 1)
    // turned 90 degrees about z give (1, 2, 1). The absolute values keep opposite signs from
    // cancelling: a unit half size turned 45 degrees about z reaches about 0.707 + 0.707 = 1.414
    // along x and y.
    for (int row = 0; row < 3; ++row)
        extent[row] = std::fabs(rotation.Get(row, 0)) * half.x + std::fabs(rotation.Get(row, 1)) * half.y +
                      std::fabs(rotation.Get(row, 2)) * half.z;
    *value = AABB(geometry.center, extent);
}
int32_t Collider_INTERNAL_CALL_Internal_Raycast(ScriptingObject* self, const Ray* ray, VexraEngine::RaycastHit* hit,
                                                float maxDistance)
{
    Collider& collider = ThisCollider(&self);
    // Same contract as the scene raycast: a miss returns 0 with the collider field null and the
    // other fields untouched.
    hit->m_Collider = nullptr;
    ::RaycastHit found;
    // Tests this one collider only, so there is no layer mask or trigger setting to pass. The
    // script's ray is handed over as it is, without the QueryRay step.
    if (!Physics::RaycastCollider(collider, *ray, found, maxDistance))
        return 0;
    *hit = ScriptHitOf(found);
    return 1;
}

// --- BoxCollider, SphereCollider -----------------------------------------------------------------

void BoxCollider_INTERNAL_get_center(ScriptingObject* self, Vector3f* value)
{
    *value = ScriptingObjectToNative<BoxCollider>(&self)->GetCenter();
}
void BoxCollider_INTERNAL_set_center(ScriptingObject* self, const Vector3f* value)
{
    // Unwrapped as a BoxCollider and not through ThisCollider, which returns the base type; centre
    // and size are reached through the box class.
    ScriptingObjectToNative<BoxCollider>(&self)->SetCenter(*value);
}
void BoxCollider_INTERNAL_get_size(ScriptingObject* self, Vector3f* value)
{
    *value = ScriptingObjectToNative<BoxCollider>(&self)->GetSize();
}
void BoxCollider_INTERNAL_set_size(ScriptingObject* self, const Vector3f* value)
{
    ScriptingObjectToNative<BoxCollider>(&self)->SetSize(*value);
}
void SphereCollider_INTERNAL_get_center(ScriptingObject* self, Vector3f* value)
{
    *value = ScriptingObjectToNative<SphereCollider>(&self)->GetCenter();
}
void SphereCollider_INTERNAL_set_center(ScriptingObject* self, const Vector3f* value)
{
    // The sphere has its own centre accessors, so this cannot share the box entry above.
    ScriptingObjectToNative<SphereCollider>(&self)->SetCenter(*value);
}
float SphereCollider_get_radius(ScriptingObject* self) { return ScriptingObjectToNative<SphereCollider>(&self)->GetRadius(); }
void SphereCollider_set_radius(ScriptingObject* self, float value)
{
    // The radius is passed on unchanged, so a negative or zero value is left to SetRadius to deal
    // with.
    ScriptingObjectToNative<SphereCollider>(&self)->SetRadius(value);
}

// --- Joint, SpringJoint --------------------------------------------------------------------------

ScriptingObject* Joint_get_connectedBody(ScriptingObject* self)
{
    // A joint connected to the world has no body, and the script reads null.
    return Scripting::WrapperForObject(ThisJoint(&self).GetConnectedBody());
}
// A null or destroyed body connects the joint to the world.
void Joint_set_connectedBody(ScriptingObject* self, ScriptingObject* body)
{
    // The joint must exist and raises if it does not, whereas the body below may be missing.
    Vexra::Joint& joint = ThisJoint(&self);
    // NativeOrNull does not raise, and dynamic_cast turns both null and an object that is no
    // Rigidbody into null, so either one connects the joint to the world.
    joint.SetConnectedBody(dynamic_cast<Rigidbody*>(NativeOrNull<Object>(body)));
}
void Joint_INTERNAL_set_anchor(ScriptingObject* self, const Vector3f* anchor) { ThisJoint(&self).SetAnchor(*anchor); }
void SpringJoint_set_spring(ScriptingObject* self, float value)
{
    // The spring's settings need the derived type, since ThisJoint gives only the base joint.
    ScriptingObjectToNative<Vexra::SpringJoint>(&self)->SetSpring(value);
}
void SpringJoint_set_damper(ScriptingObject* self, float value)
{
    ScriptingObjectToNative<Vexra::SpringJoint>(&self)->SetDamper(value);
}
void SpringJoint_set_maxDistance(ScriptingObject* self, float value)
{
    // Like spring and damper, the distance is handed on without a range check at this level.
    ScriptingObjectToNative<Vexra::SpringJoint>(&self)->SetMaxDistance(value);
}
