#pragma once
// The process's one Box2D world with its static ground body and its contact filter, from
// InitializePhysics2D (the settings' class initialisation) to CleanupPhysics2D.
//
//     b2World& world = *Physics2DWorld::GetWorld();
//     b2Body* ground = Physics2DWorld::GetGroundBody();   // carries colliders without a body
//
// After a single scene load has destroyed the previous scene's objects the world is made anew
// when nothing but the ground body is left (RecreateWorldIfEmpty), with the settings' gravity.
// Main thread.
#include <box2d/b2_collision.h>
#include <box2d/b2_math.h>
#include <box2d/b2_world_callbacks.h>

class b2Body;
class b2Fixture;
class b2World;
class CollisionListener2D;
class NonDynamicContacts2D;

// Decides whether two fixtures may touch: both colliders enabled; two bodies that are not dynamic
// only through a trigger or a kinematic body's full kinematic contacts; then the layer matrix of
// the 2D settings and the pairs the manager ignores (fixtures without a collider: Box2D's own
// filter data rules). The library itself drops pairs of bodies that are not dynamic before it
// asks the filter; the world's pass of those pairs (NonDynamicContacts2D) asks it after each step.
class WorldContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

namespace Physics2DWorld
{
// Null outside InitializePhysics2D ... CleanupPhysics2D.
b2World* GetWorld();
b2Body* GetGroundBody();
// The world object exists.
bool IsInitialized();
// The world's contact listener (it keeps its pairs across a re-made world), null outside
// InitializePhysics2D ... CleanupPhysics2D.
CollisionListener2D* GetListener();

// After a world step, before the listener's report: the contacts of fixture pairs of which
// neither body is dynamic, found and updated (NonDynamicContacts2D).
void UpdateNonDynamicContacts();
// Before a fixture is destroyed: its contacts of such pairs end (the listener hears a touching
// one end) and are forgotten.
void EndFixtureContacts(const b2Fixture& fixture);
// Those contacts, null outside InitializePhysics2D ... CleanupPhysics2D.
const NonDynamicContacts2D* GetNonDynamicContacts();

// When the world holds only the ground body (no other body, no joint, no fixture on the ground),
// destroys it and makes a new one with the gravity of the settings in slot 16 ((0, -9.81)
// without settings). Answers whether it was made anew.
bool RecreateWorldIfEmpty();
}  // namespace Physics2DWorld

// Every fixture child (a chain has one per edge) whose broad-phase bounds (a little larger than
// the shape's) overlap box, asked of the world's broad phase itself: visit gets the fixture and
// the child's index and answers false to stop.
using FixtureChildVisitor = bool (*)(void* userData, b2Fixture& fixture, int32 childIndex);
void QueryFixtureChildren(const b2World& world, const b2AABB& box, FixtureChildVisitor visit, void* userData);

// Start-up and shut-down of the world object; the world starts with gravity (0, -9.81).
void InitializePhysics2D();
void CleanupPhysics2D();
