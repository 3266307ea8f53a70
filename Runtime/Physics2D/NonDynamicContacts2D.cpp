/*
 * Gives kinematic bodies contacts with static and other kinematic bodies in a pass of its own.
 * Update raises the pass number, asks the broad phase about each child of the enabled kinematic
 * bodies and hands the hits to Visit, which filters a pair, finds or makes its contact in
 * m_Contacts and refreshes it. Entries still bearing an older number are then ended and deleted.
 * The map owns its contacts, which are never handed to the world, so each removal must also
 * delete.
 */
#include "Runtime/Physics2D/NonDynamicContacts2D.h"

#include <utility>

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include "Runtime/Physics2D/Physics2DWorld.h"

// A contact the library did not make: its shapes collide the way the library's own contact
// classes collide them, and its update is the library's (b2Contact::Update: the overlap test of a
// trigger, else the manifold; begin, end and pre-solve told to the listener).
class NonDynamicContact2D final : public b2Contact
{
public:
    NonDynamicContact2D(b2Fixture* fixtureA, int32 indexA, b2Fixture* fixtureB, int32 indexB)
        : b2Contact(fixtureA, indexA, fixtureB, indexB)
    {
    }
    ~NonDynamicContact2D() override = default;

    // Update is protected in b2Contact; this opens it to the pass below.
    void Refresh(b2ContactListener& listener) { Update(&listener); }

    // The shape kinds the library collides, fixture A's kind first: circle-circle, polygon-circle,
    // polygon-polygon, edge-circle, edge-polygon, chain-circle, chain-polygon.
    static bool Collides(b2Shape::Type a, b2Shape::Type b)
    {
        // A circle is accepted as B beside any A, a polygon beside anything but a circle:
        // circle-polygon fails while polygon-circle passes. Edges and chains never stand as B.
        if (b == b2Shape::e_circle)
            return true;
        return b == b2Shape::e_polygon && a != b2Shape::e_circle;
    }

    void Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB) override
    {
        manifold->pointCount = 0;
        const b2Shape* a = m_fixtureA->GetShape();
        const b2Shape* b = m_fixtureB->GetShape();
        // Holds a chain's child edge. edgeA may point at it, so it must live until the collide
        // calls below are done.
        b2EdgeShape edge;
        const b2EdgeShape* edgeA = nullptr;
        if (a->GetType() == b2Shape::e_edge)
            edgeA = static_cast<const b2EdgeShape*>(a);
        else if (a->GetType() == b2Shape::e_chain)
        {
            static_cast<const b2ChainShape*>(a)->GetChildEdge(&edge, m_indexA);
            edgeA = &edge;
        }
        // The branches below cast B to a polygon whenever it is no circle, which holds only
        // because Visit admits no pair that Collides refuses.
        const bool circleB = b->GetType() == b2Shape::e_circle;
        if (edgeA != nullptr)
        {
            if (circleB)
                b2CollideEdgeAndCircle(manifold, edgeA, xfA, static_cast<const b2CircleShape*>(b), xfB);
            else
                b2CollideEdgeAndPolygon(manifold, edgeA, xfA, static_cast<const b2PolygonShape*>(b), xfB);
        }
        else if (a->GetType() == b2Shape::e_circle)
            b2CollideCircles(manifold, static_cast<const b2CircleShape*>(a), xfA, static_cast<const b2CircleShape*>(b), xfB);
        else if (circleB)
            b2CollidePolygonAndCircle(manifold, static_cast<const b2PolygonShape*>(a), xfA,
                                      static_cast<const b2CircleShape*>(b), xfB);
        else
            b2CollidePolygons(manifold, static_cast<const b2PolygonShape*>(a), xfA, static_cast<const b2PolygonShape*>(b),
                              xfB);
    }
};

namespace
{
// Whether a joint between the two bodies keeps them from colliding (the library's own rule).
bool JointedApart(const b2Body& body, const b2Body& other)
{
    // Box2D links a joint into the lists of both its bodies, so walking one list is enough.
    for (const b2JointEdge* edge = const_cast<b2Body&>(body).GetJointList(); edge != nullptr; edge = edge->next)
        if (edge->other == &other && !edge->joint->GetCollideConnected())
            return true;
    return false;
}

// A body whose contacts are updated this step: awake and not static.
bool IsActive(const b2Body& body) { return body.IsAwake() && body.GetType() != b2_staticBody; }
}  // namespace

NonDynamicContacts2D::~NonDynamicContacts2D() { Clear(); }

void NonDynamicContacts2D::Clear()
{
    for (auto& [key, entry] : m_Contacts)
        delete entry.contact;
    m_Contacts.clear();
}

size_t NonDynamicContacts2D::GetTouchingCount() const
{
    size_t touching = 0;
    for (const auto& [key, entry] : m_Contacts)
        touching += entry.contact->IsTouching() ? 1 : 0;
    return touching;
}

void NonDynamicContacts2D::EndAndDelete(NonDynamicContact2D* contact, b2ContactListener* listener)
{
    // Told before the delete, since the listener is handed the contact itself.
    if (listener != nullptr && contact->IsTouching())
        listener->EndContact(contact);
    delete contact;
}

void NonDynamicContacts2D::Visit(b2Fixture& fixture, int32_t child, b2Fixture& other, int32_t otherChild,
                                 b2ContactFilter& filter, b2ContactListener& listener)
{
    b2Body& body = *fixture.GetBody();
    b2Body& otherBody = *other.GetBody();
    // Pairs with a dynamic body are left to Box2D, which makes those contacts itself.
    if (&otherBody == &body || otherBody.GetType() == b2_dynamicBody)
        return;
    // Two kinematic bodies: the pair is taken from the first of them only.
    if (otherBody.GetType() == b2_kinematicBody && &otherBody < &body)
        return;
    b2Fixture* a = &fixture;
    b2Fixture* b = &other;
    int32_t indexA = child;
    int32_t indexB = otherChild;
    const b2Shape::Type typeA = a->GetType();
    const b2Shape::Type typeB = b->GetType();
    // Puts the pair in one fixed order, since the order is part of the map key and decides which
    // collide routine runs. Circle against polygon is swapped to polygon against circle; two
    // circles are ordered by fixture address, then child index, so a pair yields the same key
    // whichever side found it.
    if (!NonDynamicContact2D::Collides(typeA, typeB) ||
        (typeA == typeB && std::make_pair(b, indexB) < std::make_pair(a, indexA)))
    {
        std::swap(a, b);
        std::swap(indexA, indexB);
    }
    // Fails only when neither order collides, such as edge against chain.
    if (!NonDynamicContact2D::Collides(a->GetType(), b->GetType()))
        return;
    // Asked again on each pass, so a new joint or a changed filter leaves the entry unstamped and
    // Update ends its contact.
    if (JointedApart(body, otherBody) || !filter.ShouldCollide(a, b))
        return;
    Entry& entry = m_Contacts[Key(a, indexA, b, indexB)];
    if (entry.contact == nullptr)
        entry.contact = new NonDynamicContact2D(a, indexA, b, indexB);
    // Stamped before the sleep test, so that a pair at rest is not swept away as gone.
    entry.seen = m_Pass;
    if (IsActive(*a->GetBody()) || IsActive(*b->GetBody()))
        entry.contact->Refresh(listener);
}

void NonDynamicContacts2D::Update(b2World& world, b2ContactFilter& filter, b2ContactListener& listener)
{
    ++m_Pass;
    // The callback is a plain function with one user pointer, so the arguments for Visit travel in
    // this struct.
    struct Query
    {
        NonDynamicContacts2D* self;
        b2Fixture* fixture;
        int32_t child;
        b2ContactFilter* filter;
        b2ContactListener* listener;
        static bool Found(void* userData, b2Fixture& other, int32 otherChild)
        {
            Query& query = *static_cast<Query*>(userData);
            query.self->Visit(*query.fixture, query.child, other, otherChild, *query.filter, *query.listener);
            // Never stops early: an overlapping child left unvisited would have its contact ended
            // as missing.
            return true;
        }
    };
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // A disabled body has no broad phase proxies, and GetAABB below asserts on a child without
        // one.
        if (body->GetType() != b2_kinematicBody || !body->IsEnabled())
            continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
            {
                Query query{this, fixture, child, &filter, &listener};
                QueryFixtureChildren(world, fixture->GetAABB(child), &Query::Found, &query);
            }
    }
    // In pass 7 an entry seen at 7 stays, while one last seen at 6 is ended.
    for (auto it = m_Contacts.begin(); it != m_Contacts.end();)
    {
        if (it->second.seen == m_Pass)
        {
            ++it;
            continue;
        }
        EndAndDelete(it->second.contact, &listener);
        it = m_Contacts.erase(it);
    }
}

void NonDynamicContacts2D::EndFixture(const b2Fixture& fixture, b2ContactListener* listener)
{
    for (auto it = m_Contacts.begin(); it != m_Contacts.end();)
    {
        // Positions 0 and 2 of the key are the two fixtures, so the contact is found whichever
        // side the fixture is on.
        if (std::get<0>(it->first) != &fixture && std::get<2>(it->first) != &fixture)
        {
            ++it;
            continue;
        }
        EndAndDelete(it->second.contact, listener);
        it = m_Contacts.erase(it);
    }
}
