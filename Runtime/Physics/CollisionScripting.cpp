// The managed "Collision" argument of the 3D collision messages, built from the step's record as
// its receiver sees it: side 0 while the record is not flipped, side 1 while it is.
#include "Runtime/Mono/CollisionArgument.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Physics/CollisionScripting.h"
#include "Runtime/Physics/PhysicsEvents.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
template <class Managed>
Managed* WrapperOf(int32_t instanceID)
{
    Object* native = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return static_cast<Managed*>(native != nullptr ? Scripting::WrapperForObject(native) : nullptr);
}
}  // namespace

ScriptingObject* ConvertCollisionToScripting(const void* data)
{
    if (data == nullptr)
        return nullptr;
    const auto& record = *static_cast<const CollisionRecord*>(data);
    const bool flipped = record.flipped;
    // The record's normals point from collider 1 towards collider 0 and its relative velocity is
    // body 0's minus body 1's; the receiver on side 1 sees the normals turned, the one on side 0
    // the velocity.
    auto* collision = cv::New<VexraEngine::Collision>();
    collision->m_Impulse = record.impulse;
    collision->m_RelativeVelocity = flipped ? record.relativeVelocity : -record.relativeVelocity;
    collision->m_Rigidbody = WrapperOf<VexraEngine::Rigidbody>(flipped ? record.body0 : record.body1);
    collision->m_Collider = WrapperOf<VexraEngine::Collider>(flipped ? record.collider0 : record.collider1);
    auto* points = cv::Array<VexraEngine::ContactPoint>::New(static_cast<int32_t>(record.contacts.size()));
    VexraEngine::ContactPoint* out = points->Elements();
    for (const ContactPointRecord& contact : record.contacts)
    {
        VexraEngine::ContactPoint& point = *out++;
        point.m_Point = contact.point;
        point.m_Normal = flipped ? -contact.normal : contact.normal;
        point.m_ThisColliderInstanceID = flipped ? contact.collider1 : contact.collider0;
        point.m_OtherColliderInstanceID = flipped ? contact.collider0 : contact.collider1;
        point.m_Separation = contact.separation;
    }
    collision->m_Contacts = points;
    return collision;
}

void InstallCollisionArgumentMaker() { SetCollisionArgumentMaker(&ConvertCollisionToScripting); }

void RemoveCollisionArgumentMaker()
{
    if (GetCollisionArgumentMaker() == &ConvertCollisionToScripting)
        SetCollisionArgumentMaker(nullptr);
}
