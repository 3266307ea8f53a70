// The managed "Collision2D" argument of the 2D collision messages, built from the listener's record
// as its receiver sees it (Physics2DManager::ConvertCollisionToScripting).
#include <cstddef>

#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "ScriptingAPI/EngineClasses.h"

// Goes over the contacts twice: first to count the points, so that the managed array has its exact
// size, then to fill it. The record's receiver must already be set for the message at hand, as
// CollisionListener2D::Deliver does before each send.
System::Object* Physics2DManager::ConvertCollisionToScripting(const void* data)
{
    if (data == nullptr)
        return nullptr;
    const auto& record = *static_cast<const Collision2D*>(data);
    // The record's normals point from B towards A and its relative velocities are B's minus A's;
    // a receiver on side B sees both turned.
    const bool flip = record.receiver != 0 && record.receiver == record.colliderB;
    // A receiver of 0 leaves the record as side A sees it. For a receiver on side B a normal of
    // (0, 1) becomes (0, -1), and the collider and body ids change places.
    const float sign = flip ? -1.0f : 1.0f;
    const int32_t thisCollider = flip ? record.colliderB : record.colliderA;
    const int32_t otherCollider = flip ? record.colliderA : record.colliderB;
    const int32_t thisBody = flip ? record.rigidbodyB : record.rigidbodyA;
    const int32_t otherBody = flip ? record.rigidbodyA : record.rigidbodyB;
    const int32_t enabled = record.enabled ? 1 : 0;

    int32_t pointCount = 0;
    // The clamp to 0 ... 2 has to match the bounds of the fill loop below, or out would leave the
    // array. Counts of 2, 1 and 2 give 5 elements.
    for (const Collision2DContact& contact : record.contacts)
        pointCount += contact.pointCount < 0 ? 0 : (contact.pointCount > 2 ? 2 : contact.pointCount);
    auto* points = cv::Array<VexraEngine::ContactPoint2D>::New(pointCount);
    VexraEngine::ContactPoint2D* out = points->Elements();
    for (const Collision2DContact& contact : record.contacts)
        for (int32_t i = 0; i < contact.pointCount && i < 2; ++i)
        {
            VexraEngine::ContactPoint2D& point = *out++;
            point.m_Point = contact.points[i];
            point.m_Normal = contact.normal * sign;
            point.m_RelativeVelocity = contact.relativeVelocities[i] * sign;
            point.m_Separation = contact.separations[i];
            point.m_NormalImpulse = contact.normalImpulses[i];
            point.m_TangentImpulse = contact.tangentImpulses[i];
            point.m_OtherColliderID = otherCollider;
            point.m_ColliderID = thisCollider;
            point.m_OtherRigidbodyID = otherBody;
            point.m_RigidbodyID = thisBody;
            point.m_Enabled = enabled;
        }

    auto* collision = cv::New<VexraEngine::Collision2D>();
    collision->m_OtherColliderID = otherCollider;
    collision->m_ColliderID = thisCollider;
    collision->m_OtherRigidbodyID = otherBody;
    collision->m_RigidbodyID = thisBody;
    collision->m_Contacts = points;
    // Read back from the array, so it is already turned for the receiver. A record without points
    // gets zero.
    collision->m_RelativeVelocity = pointCount > 0 ? points->Elements()[0].m_RelativeVelocity : Vector2f(0.0f, 0.0f);
    collision->m_Enabled = enabled;
    return collision;
}
