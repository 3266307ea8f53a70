#pragma once
// The 2D world's contact listener: one Collision2D record per pair of colliders, kept up to date
// from inside the Box2D step (begin, pre-solve, post-solve, end) and settled after it into
// "OnCollisionEnter2D" / "OnCollisionStay2D" / "OnCollisionExit2D" (the record as data) or
// "OnTriggerEnter2D" / "OnTriggerStay2D" / "OnTriggerExit2D" (the other Collider2D as data),
// sent to both colliders' game objects and to those of their rigid bodies.
//
//     world.SetContactListener(&listener);
//     world.Step(dt, 8, 3);
//     listener.ReportCollisions(nullptr, true);   // scripts run here, never inside the step
//
// Records name colliders and bodies by instance id: a record a script keeps after its colliders
// are destroyed resolves to null colliders, never to freed memory. Delivery works on copies made
// before any script runs, so pairs that scripts create or end while being told wait for the next
// report. Main thread only.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include <box2d/b2_world_callbacks.h>

#include "Runtime/Core/Math/Vector2.h"

class b2Contact;
class b2Fixture;
class Collider2D;
class Object;
class Rigidbody2D;

struct Collision2DContact
{
    bool ended = false;
    bool enabled = true;
    const b2Fixture* fixtureA = nullptr;   // of colliderA
    const b2Fixture* fixtureB = nullptr;
    int32_t childIndexA = 0;
    int32_t childIndexB = 0;
    int32_t pointCount = 0;
    Vector2f normal = Vector2f(0, 0);   // from colliderB toward colliderA
    Vector2f points[2] = {};
    Vector2f relativeVelocities[2] = {};   // B's velocity minus A's at each point
    float separations[2] = {};
    float normalImpulses[2] = {};
    float tangentImpulses[2] = {};
};

// State of a pair: none, entered, exited, entered and exited within one step, staying.
enum Collision2DState : int32_t
{
    kCollision2DNone = 0,
    kCollision2DEnter = 1,
    kCollision2DExit = 2,
    kCollision2DEnterExit = 3,
    kCollision2DStay = 4,
};

struct Collision2D
{
    std::vector<Collision2DContact> contacts;
    int32_t state = kCollision2DNone;
    int32_t contactCount = 0;
    // Instance ids (0: none). colliderA has the lower id.
    int32_t rigidbodyA = 0, rigidbodyB = 0;
    int32_t colliderA = 0, colliderB = 0;
    int32_t receiver = 0;   // the collider being told, during delivery
    bool enabled = true;
    bool isTrigger = false;
    bool reevaluate = false;

    // The live objects the ids name, or null once destroyed.
    Collider2D* GetColliderA() const;
    Collider2D* GetColliderB() const;
    Rigidbody2D* GetRigidbodyA() const;
    Rigidbody2D* GetRigidbodyB() const;
};

class CollisionListener2D final : public b2ContactListener
{
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    // Settles every pair (or only those of onlyCollider) and, when sendCallbacks, delivers them.
    void ReportCollisions(const Collider2D* onlyCollider, bool sendCallbacks);
    // Erases the collider's pairs without messages.
    void RemoveCollider(const Collider2D& collider);
    // The collider's pairs are re-evaluated at the next report: contacts that resume after a
    // rebuild keep the pair in Stay, none turns it into Exit.
    void MarkColliderPairs(const Collider2D& collider);
    void Clear()
    {
        m_Pairs.clear();
        m_Index.clear();
        m_Spare.clear();
    }

    size_t GetPairCount() const { return m_Pairs.size(); }

    // Told of every message just before it is sent (receiver: the collider or body told; other:
    // the other collider). One observer at a time; null removes it.
    using DeliveryObserver = void (*)(void* userData, const char* message, const Object& receiver, const Collider2D& other);
    static void SetDeliveryObserver(DeliveryObserver observer, void* userData);
    const Collision2D* FindPair(const Collider2D& a, const Collider2D& b) const;

private:
    using Key = uint64_t;   // lower instance id in the high word
    static Key MakeKey(int32_t a, int32_t b);
    Collision2D* Lookup(b2Contact& contact, bool& firstIsA);
    static Collision2DContact* FindEntry(Collision2D& record, const b2Contact& contact, bool firstIsA);
    void Deliver(std::vector<Collision2D>& list, size_t count);
    using PairIterator = std::map<uint64_t, Collision2D>::iterator;
    PairIterator ErasePair(PairIterator it);

    // Ordered by the pair's instance ids, the order of delivery; the index finds a pair's record
    // for the contacts the solver reports (several times a step each) without the tree's walk.
    std::map<Key, Collision2D> m_Pairs;
    std::unordered_map<Key, Collision2D*> m_Index;
    std::vector<Collision2D> m_Spare;   // the last report's list, for its room
};
