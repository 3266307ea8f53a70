// The native side of VexraEngine.Physics2D, Rigidbody2D, Collider2D and BoxCollider2D. The queries
// run against the current 2D world (Runtime/Physics2D/PhysicsQuery2D.h) with the script's contact
// filter as it is; hit records are the 2D physics area's own layout, written straight into
// scripts' arrays, and each one's collider pointer is then replaced by the collider's wrapper.
// Arrays are bounded by their own length: nothing is written past it.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsQuery2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

// Lets scripts query the 2D physics world, look up bodies and colliders by instance id, and set a
// few of their properties. A query first copies the script's filter into the native type. Ray hits
// then reach script memory as raw records whose collider field still holds a native pointer, and
// that field has to be turned into a wrapper before control returns to the script. Point overlaps
// have no record: they hand back collider wrappers directly. The raw copies depend on both sides
// having the same layout, which these asserts fix at compile time.
static_assert(sizeof(::RaycastHit2D) == sizeof(VexraEngine::RaycastHit2D));
// Equal size alone would not notice two fields of the same type changing places, such as distance
// and fraction, so each offset is compared as well.
static_assert(offsetof(::RaycastHit2D, centroid) == offsetof(VexraEngine::RaycastHit2D, m_Centroid) &&
              offsetof(::RaycastHit2D, point) == offsetof(VexraEngine::RaycastHit2D, m_Point) &&
              offsetof(::RaycastHit2D, normal) == offsetof(VexraEngine::RaycastHit2D, m_Normal) &&
              offsetof(::RaycastHit2D, distance) == offsetof(VexraEngine::RaycastHit2D, m_Distance) &&
              offsetof(::RaycastHit2D, fraction) == offsetof(VexraEngine::RaycastHit2D, m_Fraction) &&
              offsetof(::RaycastHit2D, collider) == offsetof(VexraEngine::RaycastHit2D, m_Collider));
// FilterOf copies the filter byte for byte, so a change to either struct has to be made in both.
static_assert(sizeof(::ContactFilter2D) == sizeof(VexraEngine::ContactFilter2D) &&
              offsetof(::ContactFilter2D, layerMask) == offsetof(VexraEngine::ContactFilter2D, layerMask) &&
              offsetof(::ContactFilter2D, maxNormalAngle) == offsetof(VexraEngine::ContactFilter2D, maxNormalAngle));

namespace
{
// The script's filter as the 2D queries read it (its booleans as bytes 0 or 1).
::ContactFilter2D FilterOf(const VexraEngine::ContactFilter2D* filter)
{
    ::ContactFilter2D native;
    // The query gets its own copy, and copying bytes avoids reading the script's struct through a
    // pointer to an unrelated type. The filter pointer must not be null.
    std::memcpy(&native, filter, sizeof native);
    return native;
}

void ResolveCollider(VexraEngine::RaycastHit2D& hit)
{
    Object* native = nullptr;
    // At this point the field is declared as a managed collider but holds the bits of a native
    // pointer. Run this once per record: a second pass would take the wrapper for a native object.
    std::memcpy(&native, &hit.m_Collider, sizeof native);
    hit.m_Collider = static_cast<VexraEngine::Collider2D*>(Scripting::WrapperForObject(native));
}

// The live object of an instance id when it is of class T (0, an unknown id or another class: null).
template <class T>
T* ObjectOfInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // dynamic_cast passes null through, so an id without an object and an object of the wrong
    // class need no separate tests.
    return dynamic_cast<T*>(PPtr<Object>::FromInstanceID(instanceID).Get());
}

System::Array* RequireArray(System::Array* array, const char* name)
{
    // Raises with the parameter's name as the message, so the code after the call can use the
    // array unchecked.
    if (array == nullptr)
        Scripting::RaiseNullReferenceException("%s", name);
    return array;
}
}  // namespace

int32_t Physics2D_get_queriesHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // As the queries read it: without settings no query hits a trigger.
    return settings != nullptr && settings->GetQueriesHitTriggers() ? 1 : 0;
}

int32_t Physics2D_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance,
                                                 VexraEngine::ContactFilter2D* filter, VexraEngine::RaycastHit2D* hit)
{
    auto* out = reinterpret_cast<::RaycastHit2D*>(hit);
    // The script's single record serves as a buffer of length 1. Without a hit there is no native
    // pointer in it to convert, so ResolveCollider is skipped.
    const int32_t count = PhysicsQuery2D::Raycast(*origin, *direction, FilterOf(filter), nullptr, false, out, 1, distance);
    if (count == 1)
        ResolveCollider(*hit);
    return count;
}

int32_t Physics2D_INTERNAL_CALL_Internal_RaycastNonAlloc(const Vector2f* origin, const Vector2f* direction, float distance,
                                                         VexraEngine::ContactFilter2D* filter, System::Array* results)
{
    auto* array = static_cast<cv::Array<VexraEngine::RaycastHit2D>*>(RequireArray(results, "results"));
    VexraEngine::RaycastHit2D* out = array->Elements();
    const int32_t count = PhysicsQuery2D::Raycast(*origin, *direction, FilterOf(filter), nullptr, false,
                                                  reinterpret_cast<::RaycastHit2D*>(out), array->Length(), distance);
    // Only the records just written are converted. Later slots may hold wrappers from an earlier
    // call, which must not be read as native pointers.
    for (int32_t i = 0; i < count; ++i)
        ResolveCollider(out[i]);
    return count;
}

System::Array* Physics2D_INTERNAL_CALL_GetRayIntersectionAll(const Ray* ray, float distance, int32_t layerMask)
{
    // The number of hits is unknown beforehand, so they are gathered here and the managed array is
    // then made to fit exactly.
    std::vector<::RaycastHit2D> hits;
    const int32_t count = Physics2D::GetRayIntersectionAll(*ray, layerMask, nullptr, hits, distance);
    // A negative count gives an empty array, and the loop below does not run for it either.
    auto* array = cv::Array<VexraEngine::RaycastHit2D>::New(std::max(count, 0));
    VexraEngine::RaycastHit2D* out = array->Elements();
    for (int32_t i = 0; i < count; ++i)
    {
        // The copied record carries a native pointer until ResolveCollider replaces it in the same
        // pass.
        std::memcpy(static_cast<void*>(&out[i]), &hits[static_cast<size_t>(i)], sizeof out[i]);
        ResolveCollider(out[i]);
    }
    return array;
}

ScriptingObject* Physics2D_INTERNAL_CALL_Internal_OverlapPoint(const Vector2f* point, VexraEngine::ContactFilter2D* filter)
{
    return Scripting::WrapperForObject(Physics2D::OverlapPoint(*point, FilterOf(filter), nullptr));
}

int32_t Physics2D_INTERNAL_CALL_Internal_OverlapPointNonAlloc(const Vector2f* point, VexraEngine::ContactFilter2D* filter,
                                                              System::Array* results)
{
    System::Array* array = RequireArray(results, "results");
    std::vector<::Collider2D*> found;
    Physics2D::OverlapPointNonAlloc(*point, FilterOf(filter), nullptr, found);
    // All matches are collected first and then cut to the room available: 5 found with an array of
    // 3 stores 3 and returns 3. Slots past the count keep their old contents.
    const int32_t count = std::min(static_cast<int32_t>(found.size()), array->Length());
    // The elements are object references and not hit records, so each goes in through
    // SetObjectElement.
    for (int32_t i = 0; i < count; ++i)
        ScriptingArray::SetObjectElement(array, i, Scripting::WrapperForObject(found[static_cast<size_t>(i)]));
    return count;
}

ScriptingObject* Physics2D_GetRigidbodyFromInstanceID(int32_t instanceID)
{
    // The id of a collider finds an object here but fails the class test, so it is treated like an
    // unknown id.
    return Scripting::WrapperForObject(ObjectOfInstanceID<Rigidbody2D>(instanceID));
}

ScriptingObject* Physics2D_GetColliderFromInstanceID(int32_t instanceID)
{
    return Scripting::WrapperForObject(ObjectOfInstanceID<::Collider2D>(instanceID));
}

void Rigidbody2D_set_bodyType(ScriptingObject* self, int32_t type)
{
    ScriptingObjectToNative<Rigidbody2D>(&self)->SetBodyType(type, false);
}

void Collider2D_set_isTrigger(ScriptingObject* self, int32_t value)
{
    // Script booleans arrive as 32-bit integers, and a value other than 0 means true.
    ScriptingObjectToNative<::Collider2D>(&self)->SetIsTrigger(value != 0);
}

void Collider2D_INTERNAL_set_offset(ScriptingObject* self, const Vector2f* offset)
{
    ScriptingObjectToNative<::Collider2D>(&self)->SetOffset(*offset);
}

void BoxCollider2D_INTERNAL_set_size(ScriptingObject* self, const Vector2f* size)
{
    ScriptingObjectToNative<BoxCollider2D>(&self)->SetSize(*size);
}
