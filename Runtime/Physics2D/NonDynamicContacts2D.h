#pragma once
// The contacts of fixture pairs of which neither body is dynamic. Box2D never makes a contact for
// such a pair (b2Body::ShouldCollide drops it before the contact filter is asked), yet a kinematic
// body with full kinematic contacts touches static and kinematic bodies, and a trigger on one
// touches the other. After each world step this pass finds those pairs itself: every fixture child
// of a kinematic body is asked of the broad phase, each pair of bounds that overlap and that the
// world's contact filter lets through gets a contact of its own, updated as Box2D updates its own
// (a trigger by an overlap test, otherwise by the shapes' manifold), so the collision listener
// hears begin, pre-solve and end exactly as for the library's contacts. No impulse is solved: both
// bodies move as they are driven.
//
//     world.Step(dt, 8, 3);
//     contacts.Update(world, filter, listener);    // before the listener's report
//     contacts.EndFixture(fixture, &listener);     // before a fixture is destroyed
//
// Static pairs are never looked at: two static bodies (the ground carries every collider without a
// body) meet through neither rule. Main thread only.
#include <cstdint>
#include <map>
#include <tuple>

#include <box2d/b2_math.h>

class b2ContactFilter;
class b2ContactListener;
class b2Fixture;
class b2World;
class NonDynamicContact2D;

class NonDynamicContacts2D
{
public:
    NonDynamicContacts2D() = default;
    NonDynamicContacts2D(const NonDynamicContacts2D&) = delete;
    NonDynamicContacts2D& operator=(const NonDynamicContacts2D&) = delete;
    ~NonDynamicContacts2D();

    // Finds the pairs after a step, updates their contacts and ends those of pairs gone (bounds
    // apart, the filter now refusing, a body turned dynamic). A pair whose bodies both sleep keeps
    // its state, as Box2D keeps a sleeping contact's.
    void Update(b2World& world, b2ContactFilter& filter, b2ContactListener& listener);
    // Ends (the listener hears the end of a touching one) and forgets the contacts of the fixture,
    // which is still alive; null listener: forgets them silently.
    void EndFixture(const b2Fixture& fixture, b2ContactListener* listener);
    // Forgets every contact without telling the listener (the world goes).
    void Clear();
    size_t GetCount() const { return m_Contacts.size(); }
    // How many of them touch now.
    size_t GetTouchingCount() const;

private:
    using Key = std::tuple<const b2Fixture*, int32_t, const b2Fixture*, int32_t>;
    struct Entry
    {
        NonDynamicContact2D* contact = nullptr;
        uint32_t seen = 0;   // the pass that last found the pair
    };
    void Visit(b2Fixture& fixture, int32_t child, b2Fixture& other, int32_t otherChild, b2ContactFilter& filter,
               b2ContactListener& listener);
    static void EndAndDelete(NonDynamicContact2D* contact, b2ContactListener* listener);

    std::map<Key, Entry> m_Contacts;
    uint32_t m_Pass = 0;
};
