#pragma once
// The contact and trigger bookkeeping of the fixed step: which pairs of shapes touch, step to
// step, turned into "OnTriggerEnter" / "OnTriggerStay" / "OnTriggerExit" (the other Collider as
// data) and "OnCollisionEnter" / "OnCollisionStay" / "OnCollisionExit" (a CollisionRecord as data).
//
// Records name colliders and bodies by instance id and resolve them at delivery, so a handler
// that destroys objects does not leave the records still to be sent pointing at freed memory: a
// record whose colliders are gone is skipped. A pair whose collider was disabled, deactivated or
// destroyed, or left its body, is forgotten without an exit message; a pair whose shape was
// rebuilt (a structural or geometry change) ends at the next step: a trigger pair with an exit
// before the new shape's enter, a collision pair without one. Main thread only.
//
// "OnTriggerStay" goes only to trigger pairs kept for stays: those where, when the pair entered,
// a game object that hears it (either collider's, either collider's body's) handled the message,
// and those promoted later when such a game object starts handling it (a static collider's game
// object promotes the collider's pairs, a body's game object the pairs of the body's colliders).
// The other trigger pairs are kept for their exit alone. Stays are sent in the order of the pair
// keys (trigger shape, other shape), after the step's enters and exits.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

namespace physx
{
struct PxContactPair;
class PxShape;
}  // namespace physx
class Collider;

struct ContactPointRecord
{
    int32_t collider0 = 0, collider1 = 0;
    Vector3f point = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    float separation = 0.0f;
};

// The data of the collision messages: side 0 is the receiver while flipped is false.
struct CollisionRecord
{
    bool flipped = false;
    int32_t body0 = 0, body1 = 0;
    int32_t collider0 = 0, collider1 = 0;
    // The sum of the contact points' impulses (the adapter reports none: zero).
    Vector3f impulse = Vector3f(0, 0, 0);
    // Body 0's linear velocity minus body 1's; a static or kinematic side counts as still.
    Vector3f relativeVelocity = Vector3f(0, 0, 0);
    std::vector<ContactPointRecord> contacts;
};

class PhysicsEvents
{
public:
    // The pairs the step found touching, in report order: the messages of this step.
    void Process(const std::vector<physx::PxContactPair>& pairs);
    // Forgets every pair naming the collider (no message): it lost its shape.
    void ForgetCollider(int32_t colliderID);
    // The collider's shape was replaced by a new one: its pairs end at the next step, trigger
    // pairs with an exit while both colliders have shapes then (collision pairs without one); a
    // pair of the new shape enters anew.
    void ColliderShapeReplaced(int32_t colliderID);
    // A game object started handling "OnTriggerStay": the trigger pairs naming the collider, or
    // whose colliders are attached to the body, are kept for stays from now on.
    void PromoteColliderTriggerPairs(int32_t colliderID);
    void PromoteRigidbodyTriggerPairs(int32_t bodyID);
    void Clear() { m_Touching.clear(); }
    size_t GetTouchingPairCount() const { return m_Touching.size(); }
    size_t GetStayPairCount() const;

private:
    struct Pair
    {
        int32_t collider0 = 0, collider1 = 0;
        bool trigger = false;  // collider0 is the trigger
        ContactPointRecord contacts[4];
        int contactCount = 0;
        bool replaced = false;  // a shape of the pair was replaced: it ends at the next step
        bool stay = false;      // a trigger pair kept for "OnTriggerStay"
    };
    template <class Match>
    void Promote(Match match);
    using Key = std::pair<const physx::PxShape*, const physx::PxShape*>;
    std::map<Key, Pair> m_Touching;
};

// The collider an instance id names while it is alive, or null.
Collider* ResolveCollider(int32_t instanceID);
