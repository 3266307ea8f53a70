/*
 * Turns Box2D's contact callbacks into one record per pair of touching colliders, and the records
 * into enter, stay and exit messages. BeginContact and EndContact count a pair's contacts and move
 * its state, while PreSolve and PostSolve fill in points, velocities and impulses.
 * ReportCollisions then copies what is to be told into a list, advances or erases the originals,
 * and passes the list to Deliver, so scripts run on copies. The records live in m_Pairs and
 * m_Index holds pointers to them, so both must change together.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// Box2D's contact flags: enabled, and the engine's keep-disabled mark.
constexpr uint32 kContactEnabledFlag = 0x4;
constexpr uint32 kContactKeepDisabledFlag = 0x40;

// Box2D keeps the flag word protected; the engine reaches it through a derived view.
struct ContactFlags : b2Contact
{
    static uint32& Of(b2Contact& contact) { return static_cast<ContactFlags&>(contact).m_flags; }
};

Collider2D* ColliderOf(const b2Fixture* fixture) { return GetFixtureCollider(*fixture); }

// The fixtures of a collider share one body, so the first answers for the rest. The result is 0
// for the ground body and for a collider without fixtures.
int32_t BodyIDOf(const Collider2D& collider)
{
    const std::vector<b2Fixture*>& fixtures = collider.GetFixtures();
    if (fixtures.empty())
        return 0;
    const Rigidbody2D* body = GetBodyRigidbody(*fixtures.front()->GetBody());
    return body != nullptr ? body->GetInstanceID() : 0;
}

// Linear velocity plus the turn about the centre of mass, at world point p. With v = (1, 0), w = 2
// and p one unit above the centre, the result is (1 - 2 * 1, 0) = (-1, 0).
Vector2f VelocityAt(const b2Body& body, const b2Vec2& p)
{
    const b2Vec2 v = body.GetLinearVelocity();
    const b2Vec2 c = body.GetWorldCenter();
    const float w = body.GetAngularVelocity();
    return Vector2f(v.x - w * (p.y - c.y), v.y + w * (p.x - c.x));
}

// Whether some class has a handler for the message (a game object's components are told only
// through such handlers).
bool AnyClassHandles(const MessageIdentifier& message)
{
    const MessageHandler& handler = MessageHandler::Get();
    for (int32_t c = 0; c < handler.GetClassCount(); ++c)
        if (handler.HasMessageCallback(c, message))
            return true;
    return false;
}

// The six messages by trigger (0 ... 2) and collision (3 ... 5), each enter, stay, exit.
const MessageIdentifier* const kMessagesBySlot[6] = {&kOnTriggerEnter2D,   &kOnTriggerStay2D,   &kOnTriggerExit2D,
                                                     &kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D};
// A collision's Exit gives 3 + 2 = 5, a trigger's Stay 0 + 1 = 1. EnterExit would come out as a
// Stay, so ReportCollisions has to split it before delivery.
int MessageSlot(const Collision2D& record)
{
    const int kind = record.state == kCollision2DEnter ? 0 : record.state == kCollision2DExit ? 2 : 1;
    return (record.isTrigger ? 0 : 3) + kind;
}

// The live object of the id when it is a T (the class records' check, not the language's cast,
// which compares type names).
template <class T>
T* ResolveLive(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// A rigid body counts as awake when its Box2D body is missing or awake.
bool IsBodyAwake(int32_t bodyID)
{
    const Rigidbody2D* body = ResolveLive<Rigidbody2D>(bodyID);
    return body != nullptr && (body->GetBody() == nullptr || body->GetBody()->IsAwake());
}

// Whether a rigid body of the pair is awake. A live contact entry names fixtures that still exist
// (Box2D ends a fixture's contacts when it is destroyed), so their bodies answer without looking
// the rigid bodies up.
bool IsEitherBodyAwake(const Collision2D& record)
{
    // The first live entry decides for the pair. A side with id 0 does not count as awake. Trigger
    // pairs have no entries, because Box2D calls PreSolve for solid contacts only, and so take the
    // look-up below.
    for (const Collision2DContact& entry : record.contacts)
        if (!entry.ended)
            return (record.rigidbodyA != 0 && entry.fixtureA->GetBody()->IsAwake()) ||
                   (record.rigidbodyB != 0 && entry.fixtureB->GetBody()->IsAwake());
    return IsBodyAwake(record.rigidbodyA) || IsBodyAwake(record.rigidbodyB);
}

// The rigid body a record names for a collider: the one of the collider's fixtures when it is
// that one (no look-up), else found by its instance id.
Rigidbody2D* BodyOfRecord(const Collider2D& collider, int32_t bodyID)
{
    if (bodyID == 0)
        return nullptr;
    if (collider.HasFixtures())
        if (Rigidbody2D* body = GetBodyRigidbody(*collider.GetFixtures().front()->GetBody()); body != nullptr && body->GetInstanceID() == bodyID)
            return body;
    return ResolveLive<Rigidbody2D>(bodyID);
}

void RemoveEndedEntries(Collision2D& record)
{
    // With one entry per touching contact, size and count agree and there is nothing to search
    // for.
    if (record.contacts.empty() || static_cast<int32_t>(record.contacts.size()) == record.contactCount)
        return;
    for (size_t i = 0; i < record.contacts.size();)
        if (record.contacts[i].ended)
        {
            // The last entry fills the hole and i stays where it is, so the moved entry is checked
            // as well. The order of the entries is not kept.
            record.contacts[i] = record.contacts.back();
            record.contacts.pop_back();
        }
        else
            ++i;
}
}  // namespace

namespace
{
constinit CollisionListener2D::DeliveryObserver s_Observer = nullptr;
constinit void* s_ObserverData = nullptr;
}  // namespace

void CollisionListener2D::SetDeliveryObserver(DeliveryObserver observer, void* userData)
{
    s_Observer = observer;
    s_ObserverData = userData;
}

Collider2D* Collision2D::GetColliderA() const { return ResolveLive<Collider2D>(colliderA); }
Collider2D* Collision2D::GetColliderB() const { return ResolveLive<Collider2D>(colliderB); }
Rigidbody2D* Collision2D::GetRigidbodyA() const { return ResolveLive<Rigidbody2D>(rigidbodyA); }
Rigidbody2D* Collision2D::GetRigidbodyB() const { return ResolveLive<Rigidbody2D>(rigidbodyB); }

// The smaller id goes into the high half, so (7, 3) and (3, 7) both give 0x0000000300000007. The
// casts to uint32_t keep the sign bits of a negative id out of the other half.
CollisionListener2D::Key CollisionListener2D::MakeKey(int32_t a, int32_t b)
{
    if (b < a)
        std::swap(a, b);
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// Null when a fixture has no collider or the pair has no record, for instance after
// RemoveCollider. Box2D orders the two fixtures its own way and the record orders them by instance
// id; firstIsA tells whether the contact's fixture A is the record's first side.
Collision2D* CollisionListener2D::Lookup(b2Contact& contact, bool& firstIsA)
{
    const Collider2D* a = ColliderOf(contact.GetFixtureA());
    const Collider2D* b = ColliderOf(contact.GetFixtureB());
    if (a == nullptr || b == nullptr)
        return nullptr;
    firstIsA = a->GetInstanceID() < b->GetInstanceID();
    auto it = m_Index.find(MakeKey(a->GetInstanceID(), b->GetInstanceID()));
    return it != m_Index.end() ? it->second : nullptr;
}

CollisionListener2D::PairIterator CollisionListener2D::ErasePair(PairIterator it)
{
    // The index goes first, since it->first dies with the pair.
    m_Index.erase(it->first);
    return m_Pairs.erase(it);
}

// The child indices belong to the match because a chain shape makes a separate contact for each
// child edge, so one pair of fixtures can have several entries.
Collision2DContact* CollisionListener2D::FindEntry(Collision2D& record, const b2Contact& contact, bool firstIsA)
{
    const b2Fixture* first = firstIsA ? contact.GetFixtureA() : contact.GetFixtureB();
    const b2Fixture* second = firstIsA ? contact.GetFixtureB() : contact.GetFixtureA();
    const int32_t firstChild = firstIsA ? contact.GetChildIndexA() : contact.GetChildIndexB();
    const int32_t secondChild = firstIsA ? contact.GetChildIndexB() : contact.GetChildIndexA();
    for (Collision2DContact& entry : record.contacts)
        if (entry.fixtureA == first && entry.fixtureB == second && entry.childIndexA == firstChild &&
            entry.childIndexB == secondChild)
            return &entry;
    return nullptr;
}

// Colliders with several fixtures can touch in several contacts. The first one makes the record,
// the later ones only raise contactCount and may undo an exit that has not been told yet.
void CollisionListener2D::BeginContact(b2Contact* contact)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    const bool enabled = (ContactFlags::Of(*contact) & kContactEnabledFlag) != 0;
    const bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    auto [it, inserted] = m_Pairs.try_emplace(MakeKey(a->GetInstanceID(), b->GetInstanceID()));
    Collision2D& record = it->second;
    record.enabled = enabled;
    record.isTrigger = trigger;
    if (inserted)
    {
        // The index keeps the record's address, so m_Pairs has to leave its elements in place when
        // others are added or erased.
        m_Index.emplace(it->first, &record);
        if (b->GetInstanceID() < a->GetInstanceID())
            std::swap(a, b);
        record.contacts.reserve(4);
        record.contactCount = 1;
        record.state = kCollision2DEnter;
        record.colliderA = a->GetInstanceID();
        record.colliderB = b->GetInstanceID();
        record.rigidbodyA = BodyIDOf(*a);
        record.rigidbodyB = BodyIDOf(*b);
        return;
    }
    ++record.contactCount;
    if (record.reevaluate)
        return;
    // The pair parted and met again between two reports, and receivers are not to hear of the gap.
    // Exit returns to Stay; EnterExit returns to Enter, because that Enter is still untold.
    if (record.state == kCollision2DExit)
        record.state = kCollision2DStay;
    else if (record.state == kCollision2DEnterExit)
        record.state = kCollision2DEnter;
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    uint32& flags = ContactFlags::Of(*contact);
    // Box2D enables a contact anew at each update, so the mark has to clear the flag again here,
    // before the solver reads it.
    if ((flags & kContactKeepDisabledFlag) != 0)
        flags &= ~kContactEnabledFlag;
    bool firstIsA = true;
    Collision2D* record = Lookup(*contact, firstIsA);
    if (record == nullptr)
        return;
    Collision2DContact* entry = FindEntry(*record, *contact, firstIsA);
    if (entry == nullptr)
    {
        Collision2DContact fresh;
        fresh.fixtureA = firstIsA ? contact->GetFixtureA() : contact->GetFixtureB();
        fresh.fixtureB = firstIsA ? contact->GetFixtureB() : contact->GetFixtureA();
        fresh.childIndexA = firstIsA ? contact->GetChildIndexA() : contact->GetChildIndexB();
        fresh.childIndexB = firstIsA ? contact->GetChildIndexB() : contact->GetChildIndexA();
        record->contacts.push_back(fresh);
        entry = &record->contacts.back();
    }
    record->enabled = entry->enabled = (flags & kContactEnabledFlag) != 0;
    const b2Body& bodyA = *contact->GetFixtureA()->GetBody();
    const b2Body& bodyB = *contact->GetFixtureB()->GetBody();
    b2WorldManifold world;
    // The contact's manifold is in local coordinates; the transforms and shape radii turn it into
    // a world normal, points and separations.
    world.Initialize(contact->GetManifold(), bodyA.GetTransform(), contact->GetFixtureA()->GetShape()->m_radius,
                     bodyB.GetTransform(), contact->GetFixtureB()->GetShape()->m_radius);
    // Box2D's normal points from its fixture A toward B; the record's from second toward first.
    const float sign = firstIsA ? -1.0f : 1.0f;
    entry->normal = Vector2f(sign * world.normal.x, sign * world.normal.y);
    entry->pointCount = contact->GetManifold()->pointCount;
    const b2Body& first = firstIsA ? bodyA : bodyB;
    const b2Body& second = firstIsA ? bodyB : bodyA;
    for (int32_t i = 0; i < entry->pointCount && i < 2; ++i)
    {
        entry->points[i] = Vector2f(world.points[i].x, world.points[i].y);
        entry->separations[i] = world.separations[i];
        // Second minus first, which is B minus A in the record. The solver has not yet handled
        // this contact, so this is the velocity at which the two meet, not the one after the
        // bounce.
        entry->relativeVelocities[i] = VelocityAt(second, world.points[i]) - VelocityAt(first, world.points[i]);
    }
}

// Completes the entry that PreSolve made for the same contact; without one there is nothing to
// fill. The loop is bounded by both counts, as the two come from different Box2D structures.
void CollisionListener2D::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    bool firstIsA = true;
    Collision2D* record = Lookup(*contact, firstIsA);
    if (record == nullptr)
        return;
    Collision2DContact* entry = FindEntry(*record, *contact, firstIsA);
    if (entry == nullptr)
        return;
    for (int32_t i = 0; i < entry->pointCount && i < impulse->count && i < 2; ++i)
    {
        entry->normalImpulses[i] = impulse->normalImpulses[i];
        entry->tangentImpulses[i] = impulse->tangentImpulses[i];
    }
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    uint32& flags = ContactFlags::Of(*contact);
    // Box2D keeps the contact object while the bounding boxes overlap, so a later touch may reuse
    // it. Dropping the mark and enabling the contact lets that touch start afresh.
    flags = (flags & ~(kContactKeepDisabledFlag | kContactEnabledFlag)) | kContactEnabledFlag;
    bool firstIsA = true;
    Collision2D* record = Lookup(*contact, firstIsA);
    if (record == nullptr)
        return;
    --record->contactCount;
    if (!record->isTrigger)
        if (Collision2DContact* entry = FindEntry(*record, *contact, firstIsA))
        {
            if (record->state == kCollision2DEnter || record->state == kCollision2DEnterExit)
                entry->ended = true;   // kept for the Enter report
            else
            {
                *entry = record->contacts.back();
                record->contacts.pop_back();
            }
        }
    // Only the last contact ends the pair: with two contacts, the first end leaves a count of 1
    // and the state as it was. A marked pair may pass through 0 while its fixtures are rebuilt, so
    // ReportCollisions settles its state.
    if (record->contactCount > 0 || record->reevaluate)
        return;
    if (record->state == kCollision2DStay)
        record->state = kCollision2DExit;
    else if (record->state == kCollision2DEnter)
        record->state = kCollision2DEnterExit;
}

// Reports the pairs of onlyCollider, or every pair when it is null. Without sendCallbacks the
// states advance in the same way but nobody is told. A pair it visits ends up in Stay or is
// erased.
void CollisionListener2D::ReportCollisions(const Collider2D* onlyCollider, bool sendCallbacks)
{
    // The last report's list: its records keep their contact arrays' room, so a steady scene's
    // report allocates nothing. A report made from inside a delivery finds none and makes its own.
    std::vector<Collision2D> list = std::move(m_Spare);
    // Elements from used onwards are left over from an earlier, longer report and must not be
    // delivered.
    size_t used = 0;
    auto append = [&list, &used](const Collision2D& record) -> Collision2D& {
        if (used < list.size())
            list[used] = record;
        else
            list.push_back(record);
        return list[used++];
    };
    const int32_t only = onlyCollider != nullptr ? onlyCollider->GetInstanceID() : 0;
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
    {
        Collision2D& record = it->second;
        if (only != 0 && record.colliderA != only && record.colliderB != only)
        {
            ++it;
            continue;
        }
        if (record.reevaluate)
        {
            // A rebuilt collider that touches the other one again carries on in Stay, with neither
            // Exit nor Enter; with no contact left, the pair exits now.
            record.reevaluate = false;
            if (record.contactCount == 0)
                record.state = kCollision2DExit;
        }
        // A pair at rest keeps its record, so its Stay messages resume once a body wakes.
        const bool staySkipped = record.state == kCollision2DStay && !IsEitherBodyAwake(record);
        // The copy has to come before RemoveEndedEntries, since an Enter also reports contacts
        // that have already ended.
        if (sendCallbacks && !staySkipped)
            append(record);
        RemoveEndedEntries(record);
        if (record.state == kCollision2DEnterExit)
        {
            if (sendCallbacks)
            {
                // EnterExit is not subject to the Stay skip, so the last copy is this pair's. It
                // is told as an Enter with its contacts, followed by an Exit without any.
                list[used - 1].state = kCollision2DEnter;
                Collision2D& exit = append(list[used - 1]);
                exit.state = kCollision2DExit;
                exit.contacts.clear();
                exit.contactCount = 0;
            }
            it = ErasePair(it);
            continue;
        }
        if (record.state == kCollision2DExit)
        {
            it = ErasePair(it);
            continue;
        }
        if (record.state == kCollision2DEnter)
            record.state = kCollision2DStay;
        ++it;
    }
    // Delivery waits until the walk over m_Pairs is done, because a script may change colliders
    // and so erase pairs, which would break the iterator.
    if (sendCallbacks)
        Deliver(list, used);
    m_Spare = std::move(list);
}

// Tells each record to collider A, A's body, collider B and B's body, in that order. A trigger
// message carries the other collider, a collision message a pointer to the record itself.
void CollisionListener2D::Deliver(std::vector<Collision2D>& list, size_t count)
{
    // Objects destroyed by a script while it is told go later.
    DisallowImmediateDestroyScope scope(GetDisallowImmediateDestroyFlags() | 1u);
    const Physics2DSettings* settings = GetPhysics2DSettings();
    bool handled[6];
    for (int i = 0; i < 6; ++i)
        handled[i] = AnyClassHandles(*kMessagesBySlot[i]);
    for (size_t r = 0; r < count; ++r)
    {
        Collision2D& record = list[r];
        if (record.state == kCollision2DNone)
            continue;
        const int slot = MessageSlot(record);
        const MessageIdentifier* message = kMessagesBySlot[slot];
        // A message no class handles reaches nobody: the record is passed over unless observed.
        if (s_Observer == nullptr && !handled[slot])
            continue;
        // The record's objects, resolved once: immediate destruction is refused while messages
        // are delivered, so none of them goes away before the record is done.
        Collider2D* colliderA = ResolveLive<Collider2D>(record.colliderA);
        Collider2D* colliderB = ResolveLive<Collider2D>(record.colliderB);
        // If either collider is gone, the other side is not told either.
        if (colliderA == nullptr || colliderB == nullptr)
            continue;
        Rigidbody2D* bodyA = BodyOfRecord(*colliderA, record.rigidbodyA);
        Rigidbody2D* bodyB = BodyOfRecord(*colliderB, record.rigidbodyB);
        struct Send
        {
            Vexra::Component* target;
            Collider2D* receiver;
            Collider2D* other;
        };
        // A body is told only when it sits on another game object than its collider.
        auto otherBody = [](Rigidbody2D* body, const Collider2D& collider) -> Vexra::Component* {
            return body != nullptr && body->GetGameObjectPtr() != collider.GetGameObjectPtr() ? body : nullptr;
        };
        const Send sends[4] = {{colliderA, colliderA, colliderB},
                               {otherBody(bodyA, *colliderA), colliderA, colliderB},
                               {colliderB, colliderB, colliderA},
                               {otherBody(bodyB, *colliderB), colliderB, colliderA}};
        for (int i = 0; i < 4; ++i)
        {
            // Records in state None were passed over above, so a None here was set during an
            // earlier send; the remaining receivers are then left out.
            if (i > 0 && settings != nullptr && settings->GetChangeStopsCallbacks() && record.state == kCollision2DNone)
                break;
            const Send& send = sends[i];
            Vexra::Component* target = send.target;
            if (target == nullptr || target->GetGameObjectPtr() == nullptr)
                continue;
            Collider2D* other = send.other;
            if (s_Observer != nullptr)
                s_Observer(s_ObserverData, message->name, *target, *other);
            MessageData data;
            if (record.isTrigger)
                data.SetObject(other, message->parameterType);
            else
            {
                // The four sends share one record, so the receiver is set anew for each. It is the
                // collider even when its body is the target, and ConvertCollisionToScripting picks
                // the side by it.
                record.receiver = send.receiver->GetInstanceID();
                data.SetPointer(&record, message->parameterType);
            }
            // The message goes to the whole game object, so a body on its collider's own object
            // would cause a second delivery; otherBody rules that out.
            target->GetGameObject().SendMessage(*message, data);
        }
    }
}

// Forgets the collider's pairs without an Exit message. An EndContact that follows finds no record
// and returns early.
void CollisionListener2D::RemoveCollider(const Collider2D& collider)
{
    const int32_t id = collider.GetInstanceID();
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
        it = it->second.colliderA == id || it->second.colliderB == id ? ErasePair(it) : std::next(it);
}

// Has to run before the fixtures are destroyed. EndContact and BeginContact then change only the
// count, and the next report decides: 2 contacts going to 0 and back to 2 remain a Stay, while 2
// going to 0 becomes an Exit.
void CollisionListener2D::MarkColliderPairs(const Collider2D& collider)
{
    const int32_t id = collider.GetInstanceID();
    for (auto& [key, record] : m_Pairs)
        if (record.colliderA == id || record.colliderB == id)
        {
            record.reevaluate = true;
            record.state = kCollision2DStay;
        }
}

// The order of the arguments does not matter. The pointer is good until the pair is erased, by
// RemoveCollider or by a report of its exit.
const Collision2D* CollisionListener2D::FindPair(const Collider2D& a, const Collider2D& b) const
{
    auto it = m_Pairs.find(MakeKey(a.GetInstanceID(), b.GetInstanceID()));
    return it != m_Pairs.end() ? &it->second : nullptr;
}
