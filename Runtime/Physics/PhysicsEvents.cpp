#include "Runtime/Physics/PhysicsEvents.h"

#include <algorithm>

#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// The game object that hears for a collider: its body's, or its own without a body.
GameObject* BodyGameObject(const Collider& collider)
{
    const Rigidbody* body = collider.GetAttachedRigidbody();
    return body != nullptr ? body->GetGameObjectPtr() : collider.GetGameObjectPtr();
}

void Send(GameObject* go, const MessageIdentifier& message, Collider& data)
{
    if (go == nullptr)
        return;
    MessageData payload;
    payload.SetObject(&data, message.parameterType);
    go->SendMessage(message, payload);
}

// The deliveries of a trigger message, in order.
void SendTriggerMessage(int32_t triggerID, int32_t otherID, const MessageIdentifier& message)
{
    // Each delivery may destroy objects: both colliders are looked up again before each.
    Collider* trigger = ResolveCollider(triggerID);
    Collider* other = ResolveCollider(otherID);
    if (trigger == nullptr || other == nullptr)
        return;
    Send(trigger->GetGameObjectPtr(), message, *other);
    if ((trigger = ResolveCollider(triggerID)) == nullptr || (other = ResolveCollider(otherID)) == nullptr)
        return;
    GameObject* otherBody = BodyGameObject(*other);
    Send(otherBody, message, *trigger);
    if ((trigger = ResolveCollider(triggerID)) == nullptr || (other = ResolveCollider(otherID)) == nullptr)
        return;
    otherBody = BodyGameObject(*other);
    if (otherBody != other->GetGameObjectPtr() && other->GetIsTrigger())
        Send(other->GetGameObjectPtr(), message, *trigger);
    if ((trigger = ResolveCollider(triggerID)) == nullptr || (other = ResolveCollider(otherID)) == nullptr)
        return;
    GameObject* triggerBody = BodyGameObject(*trigger);
    if (triggerBody != trigger->GetGameObjectPtr())
        Send(triggerBody, message, *other);
}

bool HandlesStay(GameObject* go)
{
    return go != nullptr && go->WillHandleMessage(kOnTriggerStay);
}

// Whether any game object that hears a trigger pair handles "OnTriggerStay".
bool PairWantsStays(int32_t triggerID, int32_t otherID)
{
    Collider* trigger = ResolveCollider(triggerID);
    Collider* other = ResolveCollider(otherID);
    if (trigger == nullptr || other == nullptr)
        return false;
    return HandlesStay(trigger->GetGameObjectPtr()) || HandlesStay(other->GetGameObjectPtr()) ||
           HandlesStay(BodyGameObject(*other)) || HandlesStay(BodyGameObject(*trigger));
}

// Whether the game object that hears a collider's collisions handles any collision message.
bool Listens(const Collider& collider)
{
    GameObject* go = BodyGameObject(collider);
    return go != nullptr && (go->WillHandleMessage(kOnCollisionEnter) || go->WillHandleMessage(kOnCollisionStay) ||
                             go->WillHandleMessage(kOnCollisionExit));
}

int32_t BodyID(const Collider& collider)
{
    const Rigidbody* body = collider.GetAttachedRigidbody();
    return body != nullptr ? body->GetInstanceID() : 0;
}

Vector3f LinearVelocity(int32_t bodyID)
{
    const auto* body = bodyID != 0 ? dynamic_cast<Rigidbody*>(Object::IDToPointer(bodyID)) : nullptr;
    return body != nullptr && !body->GetIsKinematic() ? body->GetVelocity() : Vector3f(0, 0, 0);
}

void SendCollisionMessage(CollisionRecord& record, const MessageIdentifier& message)
{
    for (int side = 0; side < 2; ++side)
    {
        record.flipped = side == 1;
        const int32_t bodyID = side == 0 ? record.body0 : record.body1;
        const int32_t colliderID = side == 0 ? record.collider0 : record.collider1;
        GameObject* go = nullptr;
        if (auto* body = bodyID != 0 ? dynamic_cast<Rigidbody*>(Object::IDToPointer(bodyID)) : nullptr)
            go = body->GetGameObjectPtr();
        else if (Collider* collider = ResolveCollider(colliderID))
            go = collider->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        MessageData payload;
        payload.SetPointer(&record, message.parameterType);
        go->SendMessage(message, payload);
    }
}
}  // namespace

Collider* ResolveCollider(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<Collider*>(Object::IDToPointer(instanceID)) : nullptr;
}

void PhysicsEvents::ForgetCollider(int32_t colliderID)
{
    std::erase_if(m_Touching, [&](const auto& entry) {
        return entry.second.collider0 == colliderID || entry.second.collider1 == colliderID;
    });
}

void PhysicsEvents::ColliderShapeReplaced(int32_t colliderID)
{
    for (auto& [key, pair] : m_Touching)
        if (pair.collider0 == colliderID || pair.collider1 == colliderID)
            pair.replaced = true;
}

size_t PhysicsEvents::GetStayPairCount() const
{
    return static_cast<size_t>(
        std::count_if(m_Touching.begin(), m_Touching.end(), [](const auto& entry) { return entry.second.stay; }));
}

template <class Match>
void PhysicsEvents::Promote(Match match)
{
    for (auto& [key, pair] : m_Touching)
    {
        if (!pair.trigger || pair.stay)
            continue;
        const Collider* trigger = ResolveCollider(pair.collider0);
        const Collider* other = ResolveCollider(pair.collider1);
        if (trigger != nullptr && other != nullptr && (match(*trigger) || match(*other)))
            pair.stay = true;
    }
}

void PhysicsEvents::PromoteColliderTriggerPairs(int32_t colliderID)
{
    Promote([colliderID](const Collider& collider) { return collider.GetInstanceID() == colliderID; });
}

void PhysicsEvents::PromoteRigidbodyTriggerPairs(int32_t bodyID)
{
    Promote([bodyID](const Collider& collider) {
        const Rigidbody* body = collider.GetAttachedRigidbody();
        return body != nullptr && body->GetInstanceID() == bodyID;
    });
}

void PhysicsEvents::Process(const std::vector<physx::PxContactPair>& pairs)
{
    enum Event
    {
        kEnter,
        kStay,
        kExit
    };
    struct Pending
    {
        Event event;
        Pair pair;
        Key key;
    };
    std::vector<Pending> pending;
    std::map<Key, Pair> touching;
    // Trigger pairs of replaced shapes end first, while both colliders have shapes (the new ones).
    for (const auto& [key, pair] : m_Touching)
        if (pair.replaced && pair.trigger)
        {
            const Collider* c0 = ResolveCollider(pair.collider0);
            const Collider* c1 = ResolveCollider(pair.collider1);
            if (c0 != nullptr && c1 != nullptr && c0->GetShape() != nullptr && c1->GetShape() != nullptr)
                pending.push_back({kExit, pair, key});
        }
    for (const physx::PxContactPair& contact : pairs)
    {
        const physx::PxShape* a = contact.shapes[0];
        const physx::PxShape* b = contact.shapes[1];
        auto* colliderA = static_cast<Collider*>(a->userData);
        auto* colliderB = static_cast<Collider*>(b->userData);
        if (colliderA == nullptr || colliderB == nullptr || (a->IsTrigger() && b->IsTrigger()))
            continue;
        Pair pair;
        pair.trigger = a->IsTrigger() || b->IsTrigger();
        // The trigger comes first in a trigger pair.
        const bool swap = b->IsTrigger() && !a->IsTrigger();
        pair.collider0 = (swap ? colliderB : colliderA)->GetInstanceID();
        pair.collider1 = (swap ? colliderA : colliderB)->GetInstanceID();
        if (!pair.trigger)
            for (int p = 0; p < contact.pointCount && p < 4; ++p)
            {
                ContactPointRecord& record = pair.contacts[pair.contactCount++];
                record.collider0 = pair.collider0;
                record.collider1 = pair.collider1;
                record.point = contact.points[p].point;
                // Bullet's normal points from shape 1 towards shape 0.
                record.normal = contact.points[p].normal;
                record.separation = contact.points[p].separation;
            }
        const Key key = swap ? Key(b, a) : Key(a, b);
        if (!touching.emplace(key, pair).second)
            continue;
        // Collision records only for pairs whose receivers handle a collision message (decided
        // before any message of this step is sent, while the shapes' colliders are all alive).
        if (!pair.trigger && !Listens(*colliderA) && !Listens(*colliderB))
            continue;
        // Kept only when the same colliders held the pair: a new shape at a released one's address
        // is a new pair.
        const auto previous = m_Touching.find(key);
        const bool kept = previous != m_Touching.end() && !previous->second.replaced &&
                          previous->second.collider0 == pair.collider0 && previous->second.collider1 == pair.collider1;
        if (kept)
            touching[key].stay = previous->second.stay;
        pending.push_back({kept ? kStay : kEnter, pair, key});
    }
    // Pairs no longer touching: an exit while both colliders still have those shapes; a pair
    // whose shape was released is forgotten without one.
    for (const auto& [key, pair] : m_Touching)
    {
        if (pair.replaced || touching.count(key) != 0)
            continue;
        const Collider* c0 = ResolveCollider(pair.collider0);
        const Collider* c1 = ResolveCollider(pair.collider1);
        if (c0 != nullptr && c1 != nullptr && c0->GetShape() == key.first && c1->GetShape() == key.second)
            pending.push_back({kExit, pair, key});
    }
    m_Touching = std::move(touching);

    // Trigger enters and exits first, then the stays, then the collisions (enter, exit, stay).
    // Handlers may forget or promote pairs: entries are looked up again by key, never held.
    for (const Pending& p : pending)
    {
        if (!p.pair.trigger || p.event == kStay)
            continue;
        if (p.event == kEnter)
        {
            // Kept for stays when a hearing game object handles them as the pair enters.
            const auto entry = m_Touching.find(p.key);
            if (entry != m_Touching.end() && entry->second.collider0 == p.pair.collider0 &&
                entry->second.collider1 == p.pair.collider1)
                entry->second.stay = PairWantsStays(p.pair.collider0, p.pair.collider1);
        }
        SendTriggerMessage(p.pair.collider0, p.pair.collider1, p.event == kEnter ? kOnTriggerEnter : kOnTriggerExit);
    }
    std::vector<std::pair<Key, Pair>> stays;
    for (const auto& [key, pair] : m_Touching)
        if (pair.trigger && pair.stay)
            stays.emplace_back(key, pair);
    for (const auto& [key, pair] : stays)
    {
        // Still kept for stays, and both colliders still own the pair's shapes.
        const auto entry = m_Touching.find(key);
        if (entry == m_Touching.end() || !entry->second.stay || entry->second.collider0 != pair.collider0 ||
            entry->second.collider1 != pair.collider1)
            continue;
        const Collider* trigger = ResolveCollider(pair.collider0);
        const Collider* other = ResolveCollider(pair.collider1);
        if (trigger == nullptr || other == nullptr || trigger->GetShape() != key.first || other->GetShape() != key.second)
            continue;
        SendTriggerMessage(pair.collider0, pair.collider1, kOnTriggerStay);
    }
    for (const Pending& p : pending)
    {
        if (p.pair.trigger)
            continue;
        CollisionRecord record;
        record.collider0 = p.pair.collider0;
        record.collider1 = p.pair.collider1;
        if (const Collider* c0 = ResolveCollider(record.collider0))
            record.body0 = BodyID(*c0);
        if (const Collider* c1 = ResolveCollider(record.collider1))
            record.body1 = BodyID(*c1);
        record.relativeVelocity = LinearVelocity(record.body0) - LinearVelocity(record.body1);
        record.contacts.assign(p.pair.contacts, p.pair.contacts + p.pair.contactCount);
        SendCollisionMessage(record, p.event == kEnter ? kOnCollisionEnter : p.event == kExit ? kOnCollisionExit : kOnCollisionStay);
    }
}
