/*
 * Turns collider components into Box2D fixtures and keeps these in step with the component's
 * settings and transform. CreateShapes picks a body, asks the derived class for shapes in that
 * body's space and attaches them; DestroyShapes takes them off and settles the contact records.
 * Most setters change a field and go through Recreate, which wakes the neighbours, destroys and
 * creates again. The matrix and body scale cached on creation let a transform message skip the
 * rebuild when nothing moved relative to the body. The box collider supplies its shapes from a
 * plain rectangle or from a sprite's tiling.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include <cmath>
#include <utility>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Graphics/SpriteBoxTiling.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/CapsuleShape.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Collider2D)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Collider2D)
VEXRA_IMPLEMENT_OBJECT_CLASS(BoxCollider2D)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(BoxCollider2D)

namespace
{
// Points closer than 0.0025 count as one, the distance at which b2PolygonShape::Set welds vertices
// at Box2D's default length scale.
constexpr float kWeldDistanceSquared = 0.0025f * 0.0025f;
// Used as a distance for vectors and for each element of a matrix.
constexpr float kChangeTolerance = 1e-5f;

// A quaternion holds half the angle: a quarter turn gives z and w of about 0.7071.
Quaternionf ZRotation(float radians) { return Quaternionf(0.0f, 0.0f, std::sin(radians * 0.5f), std::cos(radians * 0.5f)); }

bool IsFiniteVector(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

Rigidbody2D* BodyOwner(const b2Body* body) { return body != nullptr ? GetBodyRigidbody(*body) : nullptr; }

// A body woken (with its sleep time cleared), or a static one put to rest.
void WakeBody(b2Body& body)
{
    if (body.GetType() == b2_staticBody)
        body.SetAwake(false);
    else if (!body.IsAwake())
        body.SetAwake(true);
}

// The stored form of a sprite renderer's tiling property.
struct StoredSpriteTiling
{
    // Points at the collider's own property, so a read fills it directly.
    SpriteTilingProperty* tiling;
    static const char* GetTypeString() { return "SpriteTilingProperty"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The stored names differ from the fields in places: spriteSize is kept as oldSize and
        // size as newSize.
        transfer.Transfer(tiling->border, "border");
        transfer.Transfer(tiling->pivot, "pivot");
        transfer.Transfer(tiling->spriteSize, "oldSize");
        transfer.Transfer(tiling->size, "newSize");
        transfer.Transfer(tiling->adaptiveThreshold, "adaptiveTilingThreshold");
        transfer.Transfer(tiling->drawMode, "drawMode");
        transfer.Transfer(tiling->adaptive, "adaptiveTiling");
        transfer.Align();
    }
};

// Twice the signed area of the triangle, positive when o, a, b turn left: (0, 0), (1, 0), (0, 1)
// gives 1.
float Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
}  // namespace

// CreateShapes stores the pointer as a Collider2D, so it has to be read back as exactly that type,
// not as a derived class.
Collider2D* GetFixtureCollider(const b2Fixture& fixture)
{
    // Box2D 2.4.1 offers the user data only through non-const accessors.
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
}

// Null means that no Rigidbody2D owns the body; callers then treat it as a bare Box2D body.
Rigidbody2D* GetBodyRigidbody(const b2Body& body)
{
    return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body&>(body).GetUserData().pointer);
}

// Checks beforehand what b2PolygonShape::Set would meet with an assertion or a substitute box: too
// few distinct points, points on one line or next to no area. The points may come in any order,
// since only their hull is measured.
bool IsValidPolygon2D(const b2Vec2* points, int32_t count)
{
    if (count < 3 || count > b2_maxPolygonVertices)
        return false;
    b2Vec2 kept[b2_maxPolygonVertices];
    int32_t keptCount = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return false;
        bool unique = true;
        // The first point of a cluster stays: (0, 0) followed by (0.001, 0) keeps only (0, 0).
        for (int32_t j = 0; j < keptCount && unique; ++j)
            unique = b2DistanceSquared(points[i], kept[j]) >= kWeldDistanceSquared;
        if (unique)
            kept[keptCount++] = points[i];
    }
    if (keptCount < 3)
        return false;
    // The hull (monotone chain over the few points) and its edges.
    // By x, then y: an insertion sort, the points being at most b2_maxPolygonVertices.
    for (int32_t i = 1; i < keptCount; ++i)
        for (int32_t j = i; j > 0 && (kept[j].x < kept[j - 1].x || (kept[j].x == kept[j - 1].x && kept[j].y < kept[j - 1].y)); --j)
            std::swap(kept[j], kept[j - 1]);
    // Holds the lower and the upper chain one after the other, hence twice the number of points.
    b2Vec2 hull[2 * b2_maxPolygonVertices];
    int32_t k = 0;
    for (int32_t i = 0; i < keptCount; ++i)
    {
        // Right turns and points on a straight line are dropped, which leaves the hull
        // counter-clockwise with corners only.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], kept[i]) <= 0.0f)
            --k;
        hull[k++] = kept[i];
    }
    // The upper chain runs back from the last point but one. The bound of k + 1 stops it from
    // removing points of the finished lower chain.
    for (int32_t i = keptCount - 2, lower = k + 1; i >= 0; --i)
    {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], kept[i]) <= 0.0f)
            --k;
        hull[k++] = kept[i];
    }
    // The walk ends on its starting point, which is not counted twice: a square leaves k at 5 and
    // so 4 corners. Three points on a line leave k at 3, so 2 corners, and are rejected.
    const int32_t hullCount = k - 1;
    if (hullCount < 3)
        return false;
    // The area is summed as triangles around the mean of the corners, which keeps the products
    // small for a polygon far from the origin.
    b2Vec2 mean(0.0f, 0.0f);
    for (int32_t i = 0; i < hullCount; ++i)
        mean += hull[i];
    mean *= 1.0f / static_cast<float>(hullCount);
    float area = 0.0f;
    for (int32_t i = 0; i < hullCount; ++i)
    {
        const b2Vec2& a = hull[i];
        const b2Vec2& b = hull[(i + 1) % hullCount];
        if (b2DistanceSquared(a, b) <= 1.4210855e-14f)
            return false;
        area += 0.5f * Cross(mean, a, b);
    }
    // Finite points can still overflow here: coordinates around 1e20 have products beyond the
    // range of a float.
    return std::isfinite(area) && area > 1.1920929e-7f;
}

// --- Collider2D ---------------------------------------------------------------------------------

template <class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    transfer.Transfer(m_UsedByComposite, "m_UsedByComposite", static_cast<TransferMetaFlags>(0x800000));
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset", kTransferAsCompactValue);
}

// The kinds the collider classes transfer through it, including those defined outside this unit.
template void Collider2D::Transfer(StreamedBinaryWrite&);
template void Collider2D::Transfer(StreamedBinaryRead&);
template void Collider2D::Transfer(RemapPPtrTransfer&);
template void Collider2D::Transfer(TypeTreeBuilder&);
template void Collider2D::Transfer(CheckedBinaryReader&);

void Collider2D::InitializeClass()
{
    // Callbacks can be registered only after the messages are set up and before the classes are; a
    // call at another time does nothing.
    MessageHandler& handler = MessageHandler::Get();
    if (!handler.AreMessagesInitialized() || handler.AreClassesInitialized())
        return;
    handler.RegisterMessageCallback(
        GetClassTypeStatic(), kOnTransformChanged,
        [](Object* receiver, int32_t, MessageData& data) {
            static_cast<Collider2D*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.GetInt()));
        },
        kOnTransformChanged.parameterType);
    handler.RegisterMessageCallback(
        GetClassTypeStatic(), kOnLayersChanged,
        [](Object* receiver, int32_t, MessageData&) { static_cast<Collider2D*>(receiver)->OnLayersChanged(); }, nullptr);
}

Collider2D::Collider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_CachedRelativeMatrix(Matrix4x4f::identity) {}

Collider2D::~Collider2D() = default;

void Collider2D::Reset()
{
    Super::Reset();
    m_Density = 1.0f;
    m_Material = PPtr<Object>();
    m_Offset = Vector2f(0, 0);
    m_IsTrigger = false;
    m_UsedByComposite = false;
}

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negation so that NaN becomes 0 too. Infinity ends at the maximum.
    if (!(m_Density >= 0.0f))
        m_Density = 0.0f;
    else if (m_Density > kMaximumDensity)
        m_Density = kMaximumDensity;
    if (!IsFiniteVector(m_Offset))
        m_Offset = Vector2f(0, 0);
}

void Collider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy())
        return;
    // Both branches rebuild the fixtures, but only Recreate also wakes the bodies in contact and
    // the new owner.
    if ((static_cast<uint32_t>(mode) & 0xFu) != 0)
    {
        // CreateShapes fills the fixture list without looking at its old content, so existing
        // fixtures must be gone first.
        if (HasFixtures())
            DestroyShapes(kDestroyRebuild, true);
        CreateShapes(nullptr);
    }
    else
        Recreate(nullptr);
}

void Collider2D::SetEnabled(bool value)
{
    if (value == GetEnabled())
        return;
    // The flag has to change before the shapes are made, because CreateShapes refuses a disabled
    // collider.
    Super::SetEnabled(value);
    if (!value)
        DestroyShapes(kDestroyDisable, true);
    else if (GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy())
        CreateShapes(nullptr);
}

void Collider2D::Deactivate(int32_t deactivateMode)
{
    // Mode 2 takes the shapes away without sending callbacks.
    DestroyShapes(kDestroyDeactivate, deactivateMode != 2);
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveIgnoredPairs(*this);
    Super::Deactivate(deactivateMode);
}

void Collider2D::MainThreadCleanup()
{
    DestroyShapes(kDestroyDeactivate, false);
    Super::MainThreadCleanup();
}

// Looks for the body in a fixed order: the object's own Rigidbody2D, the nearest one up the
// hierarchy, then the ground body. A candidate counts only when its object is active and its Box2D
// body exists. The ignored one is passed over, so shapes can move off a rigidbody that is still
// present. The matrix takes collider space to the chosen body's space.
b2Body* Collider2D::GetBodyAndRelativeMatrix(const Rigidbody2D* ignore, Matrix4x4f& matrix) const
{
    GameObject& go = GetGameObject();
    const Transform& transform = *static_cast<Transform*>(go.GetTransform());
    Matrix4x4f localToWorld = transform.GetLocalToWorldMatrix();
    Rigidbody2D* own = go.QueryComponent<Rigidbody2D>();
    if (own != nullptr && own != ignore && go.IsActiveInHierarchy() && own->GetBody() != nullptr)
    {
        // The body sits at this object's own position and z angle, so both are taken out and the
        // scale remains. An object at (5, 3), turned by 90 degrees and scaled by 2, gets a plain
        // scale by 2: the local point (1, 0) becomes (2, 0).
        localToWorld.Get(0, 3) = localToWorld.Get(1, 3) = localToWorld.Get(2, 3) = 0.0f;
        matrix.SetTR(Vector3f(0, 0, 0), ZRotation(-Rigidbody2D::ZAngleOf(transform.GetRotation())));
        matrix *= localToWorld;
        return own->GetBody();
    }
    for (const Transform* t = transform.GetParent(); t != nullptr; t = t->GetParent())
    {
        GameObject& ancestor = t->GetGameObject();
        Rigidbody2D* body = ancestor.QueryComponent<Rigidbody2D>();
        if (body != nullptr && body != ignore && ancestor.IsActiveInHierarchy() && body->GetBody() != nullptr)
        {
            // Only the ancestor's position and z angle are undone. Box2D bodies have no scale, so
            // scale stays in the matrix and ends up in the vertices. With the ancestor at (10, 0)
            // and the collider at (12, 0), both unrotated and unscaled, the offset is (2, 0).
            matrix.SetTRInverse(t->GetPosition(), ZRotation(Rigidbody2D::ZAngleOf(t->GetRotation())));
            matrix *= localToWorld;
            return body->GetBody();
        }
    }
    // For the ground body, world coordinates serve directly as body coordinates.
    matrix = localToWorld;
    return Physics2DWorld::GetGroundBody();
}

void Collider2D::GetFrictionAndBounciness(float& friction, float& bounciness) const
{
    // No 2D physics material class exists yet: every source resolves to nothing.
    friction = 0.4f;
    bounciness = 0.0f;
}

// Expects the fixture list to be empty. On false no fixture was made, and the cached matrix and
// scale stay as they were.
bool Collider2D::CreateShapes(const Rigidbody2D* ignore)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy() || !GetEnabled())
        return false;
    b2World* world = Physics2DWorld::GetWorld();
    // Box2D takes no new fixtures while its world is stepping, so a call from inside a step fails
    // here.
    if (world == nullptr || world->IsLocked())
        return false;
    Matrix4x4f matrix;
    b2Body* body = GetBodyAndRelativeMatrix(ignore, matrix);
    if (body == nullptr)
        return false;
    Rigidbody2D* owner = BodyOwner(body);
    std::vector<b2Shape*> shapes;
    if (!GenerateShapes(shapes, matrix))
    {
        // A failed generation may still have left shapes in the list, and they belong to this
        // method.
        for (b2Shape* shape : shapes)
            delete shape;
        return false;
    }
    float friction = 0.0f, bounciness = 0.0f;
    GetFrictionAndBounciness(friction, bounciness);
    // The collider's own density matters only when the body's mass is summed from its shapes.
    // Otherwise a density of 1 weights the shapes by area, which still gives a centre and an
    // inertia.
    const float density = owner != nullptr && owner->GetUseAutoMass() && owner->GetBodyType() == kRigidbodyType2DDynamic
                              ? m_Density
                              : 1.0f;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    m_Fixtures.resize(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        b2FixtureDef definition;
        definition.shape = shapes[i];
        definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
        definition.friction = friction;
        definition.restitution = bounciness;
        if (settings != nullptr)
            definition.restitutionThreshold = settings->GetVelocityThreshold();
        definition.density = density;
        definition.isSensor = m_IsTrigger;
        // CreateFixture clones the shape, so the generated one can be deleted straight away.
        m_Fixtures[i] = body->CreateFixture(&definition);
        delete shapes[i];
    }
    // Runs once after the last fixture, so an owner's mass rule has the final word over what Box2D
    // computed during the loop.
    if (owner != nullptr)
        owner->ResetMassData();
    else
        body->ResetMassData();
    // OnTransformChanged compares against these two values to decide whether the fixtures are out
    // of date.
    m_CachedRelativeMatrix = matrix;
    m_CachedBodyScale = owner != nullptr ? static_cast<Transform*>(owner->GetGameObject().GetTransform())->GetLocalScale()
                                         : Vector3f(1, 1, 1);
    return true;
}

// The kind decides what becomes of the manager's contact records. A rebuild marks and keeps them,
// since the same collider is about to return, while the other kinds report or remove them. It may
// be called without fixtures; the records are still settled then.
void Collider2D::DestroyShapes(DestroyKind kind, bool sendCallbacks)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (!m_Fixtures.empty())
    {
        // Has to come first, while the Box2D contacts still exist.
        if (kind == kDestroyRebuild && manager != nullptr)
            manager->MarkColliderContacts(*this);
        // CreateShapes puts all of a collider's fixtures on one body, so the first one stands for
        // them all. It must be read before the loop destroys that fixture.
        b2Body* body = m_Fixtures.front()->GetBody();
        for (b2Fixture* fixture : m_Fixtures)
        {
            // DestroyFixture destroys the fixture's contacts with it, so they have to be ended
            // beforehand.
            Physics2DWorld::EndFixtureContacts(*fixture);
            body->DestroyFixture(fixture);
        }
        m_Fixtures.clear();
        m_Fixtures.shrink_to_fit();
        // The owner may already hold another body or none; then Box2D's own mass computation is
        // used on the old body.
        if (Rigidbody2D* owner = BodyOwner(body); owner != nullptr && owner->GetBody() == body)
            owner->ResetMassData();
        else
            body->ResetMassData();
        // Outside play the contacts are refreshed at once instead of being left to a later step.
        if (!GetPlayingFlag())
            if (b2World* world = Physics2DWorld::GetWorld())
                const_cast<b2ContactManager&>(world->GetContactManager()).FindNewContacts();
    }
    m_CachedRelativeMatrix = Matrix4x4f::identity;
    if (kind == kDestroyRebuild || manager == nullptr)
        return;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Without callbacks on disable, deactivation and a change of rigidbody drop the records
    // silently, while a plain disable leaves them in place.
    if (settings != nullptr && settings->GetCallbacksOnDisable())
        manager->ReportCollisions(this, sendCallbacks);
    else if (kind == kDestroyDeactivate || kind == kDestroyRigidbodyChanged)
        manager->RemoveColliderContacts(*this);
}

void Collider2D::Recreate(const Rigidbody2D* ignore)
{
    // The neighbours are found through the contacts, so they must be woken before the fixtures and
    // their contacts are destroyed. Otherwise a body resting on this collider could stay asleep in
    // mid-air.
    WakeTouchingBodies();
    // A rigidbody to ignore means that the collider is changing owner, so its old contacts end
    // instead of being carried over.
    DestroyShapes(ignore != nullptr ? kDestroyRigidbodyChanged : kDestroyRebuild, true);
    if (GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy())
        CreateShapes(ignore);
    // The new fixtures may sit on a different body from the one woken above.
    if (!m_Fixtures.empty())
        if (Rigidbody2D* owner = BodyOwner(m_Fixtures.front()->GetBody()))
            owner->SetSleepState(false);
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    // Moves of up to 1e-5 are ignored, which saves a rebuild when the same value is set again.
    if (SqrMagnitude(offset - m_Offset) <= kChangeTolerance * kChangeTolerance)
        return;
    m_Offset = offset;
    Recreate(nullptr);
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    m_IsTrigger = trigger;
    Recreate(nullptr);
}

void Collider2D::SetDensity(float density)
{
    // NaN and negative values become 0. There is no test for an unchanged value, so each call
    // rebuilds the fixtures.
    m_Density = !(density >= 0.0f) ? 0.0f : density > kMaximumDensity ? kMaximumDensity : density;
    Recreate(nullptr);
}

Rigidbody2D* Collider2D::GetAttachedRigidbody(bool searchHierarchy) const
{
    // The body that carries the fixtures decides first. The search up the hierarchy starts at the
    // collider's own object and, unlike the choice of a body for new shapes, also accepts a
    // Rigidbody2D that is inactive or has no body yet.
    if (!m_Fixtures.empty())
        if (Rigidbody2D* owner = BodyOwner(m_Fixtures.front()->GetBody()))
            return owner;
    if (!searchHierarchy || GetGameObjectPtr() == nullptr)
        return nullptr;
    for (const Transform* t = static_cast<Transform*>(GetGameObject().GetTransform()); t != nullptr; t = t->GetParent())
        if (Rigidbody2D* body = t->GetGameObject().QueryComponent<Rigidbody2D>())
            return body;
    return nullptr;
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    // The point is in world space, as b2Fixture::TestPoint expects. A collider without fixtures
    // contains no point.
    for (const b2Fixture* fixture : m_Fixtures)
        if (fixture->TestPoint(b2Vec2(point.x, point.y)))
            return true;
    return false;
}

void Collider2D::WakeTouchingBodies()
{
    if (m_Fixtures.empty())
        return;
    // The list covers the whole body, so neighbours of its other colliders wake too. It also holds
    // pairs whose bounds merely overlap.
    for (b2ContactEdge* edge = m_Fixtures.front()->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
    {
        WakeBody(*edge->contact->GetFixtureA()->GetBody());
        WakeBody(*edge->contact->GetFixtureB()->GetBody());
    }
}

void Collider2D::OnLayersChanged()
{
    // Box2D keeps the earlier filter result for existing contacts; Refilter makes it ask again.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
    if (!m_Fixtures.empty())
        WakeBody(*m_Fixtures.front()->GetBody());
}

void Collider2D::OnTransformChanged(uint32_t flags)
{
    // Messages can be switched off in the manager, and then the fixtures stay as they are.
    const Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || (manager != nullptr && !manager->GetTransformMessagesEnabled()))
        return;
    // A new parent matters by itself only when it leads to another rigidbody. The old one is
    // passed to Recreate, so the search for a body passes over it; with no old one this is a plain
    // rebuild.
    if ((flags & kParentingChanged) != 0)
    {
        Rigidbody2D* old = m_Fixtures.empty() ? nullptr : BodyOwner(m_Fixtures.front()->GetBody());
        Rigidbody2D* now = Rigidbody2D::FindAttached(GetGameObject(), nullptr);
        if (old != now)
        {
            Recreate(old);
            return;
        }
    }
    // The comparison is relative to the body, so a collider carried along by it needs no work. For
    // a child 2 units to the right of its body, moving the body from x = 0 to x = 7 leaves the
    // offset at 2, while moving the child to 3 units causes a rebuild.
    Matrix4x4f matrix;
    b2Body* body = GetBodyAndRelativeMatrix(nullptr, matrix);
    const Rigidbody2D* owner = BodyOwner(body);
    const Vector3f scale = owner != nullptr ? static_cast<Transform*>(owner->GetGameObject().GetTransform())->GetLocalScale()
                                            : Vector3f(1, 1, 1);
    bool same = SqrMagnitude(scale - m_CachedBodyScale) <= kChangeTolerance * kChangeTolerance;
    // Stops at the first element that differs. A NaN fails the comparison and so counts as a
    // change.
    for (int i = 0; i < 16 && same; ++i)
        same = std::fabs(matrix[i] - m_CachedRelativeMatrix[i]) <= kChangeTolerance;
    if (same)
        return;
    if ((flags & (kScaleChanged | kPositionChanged | kRotationChanged)) != 0)
        Recreate(nullptr);
}

// --- BoxCollider2D ------------------------------------------------------------------------------

template <class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Older data keeps the offset under another name. It is read after the base class's fields, so
    // it replaces the offset read there.
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
        transfer.Transfer(m_Offset, "m_Center", kTransferAsCompactValue);
    StoredSpriteTiling stored{&m_TilingProperty};
    transfer.Transfer(stored, "m_SpriteTilingProperty", static_cast<TransferMetaFlags>(0x800011));
    transfer.Transfer(m_AutoTiling, "m_AutoTiling", static_cast<TransferMetaFlags>(0x800000));
    transfer.Align();
    transfer.Transfer(m_Size, "m_Size", kTransferAsCompactValue);
    transfer.Transfer(m_EdgeRadius, "m_EdgeRadius");
}

void BoxCollider2D::InitializeClass()
{
    MessageHandler& handler = MessageHandler::Get();
    if (!handler.AreMessagesInitialized() || handler.AreClassesInitialized())
        return;
    handler.RegisterMessageCallback(
        GetClassTypeStatic(), kOnSpriteTilingPropertyChange,
        [](Object* receiver, int32_t, MessageData& data) {
            // The message carries a pointer that may be null, which the method takes as no tiling.
            static_cast<BoxCollider2D*>(receiver)->OnSpriteTilingPropertyChange(
                static_cast<const SpriteTilingProperty*>(data.GetPointer()));
        },
        nullptr);
}

BoxCollider2D::BoxCollider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_UsedByEffector = false;
    m_AutoTiling = false;
    m_Size = Vector2f(1, 1);
    m_EdgeRadius = 0.0f;
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Sizes of zero or below are raised to 0.0001, so the box keeps some extent on both axes.
    if (!IsFiniteVector(m_Size))
        m_Size = Vector2f(1, 1);
    else
        m_Size = Vector2f(std::fmax(m_Size.x, 1e-4f), std::fmax(m_Size.y, 1e-4f));
    if (!(m_EdgeRadius >= 0.0f) || !std::isfinite(m_EdgeRadius))
        m_EdgeRadius = 0.0f;
    else if (m_EdgeRadius > 1e6f)
        m_EdgeRadius = 1e6f;
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    if (SqrMagnitude(size - m_Size) <= 1e-10f)
        return;
    // The comparisons are written so that NaN also falls to the minimum: (-1, 2) becomes (0.0001,
    // 2).
    m_Size = Vector2f(size.x > 1e-4f ? size.x : 1e-4f, size.y > 1e-4f ? size.y : 1e-4f);
    Recreate(nullptr);
}

void BoxCollider2D::SetEdgeRadius(float radius)
{
    // The same range as in CheckConsistency: NaN, infinite and negative radii become 0, and larger
    // ones stop at 1e6.
    m_EdgeRadius = !(radius >= 0.0f) || !std::isfinite(radius) ? 0.0f : std::fmin(radius, 1e6f);
    Recreate(nullptr);
}

void BoxCollider2D::SetAutoTiling(bool autoTiling)
{
    if (autoTiling == m_AutoTiling)
        return;
    m_AutoTiling = autoTiling;
    Recreate(nullptr);
}

// Without a tiling only the draw mode is cleared, which is enough for GenerateOutline to return to
// the plain box. An equal tiling returns early and saves the rebuild.
void BoxCollider2D::OnSpriteTilingPropertyChange(const SpriteTilingProperty* tiling)
{
    if (tiling != nullptr)
    {
        if (!SpriteTilingPropertiesDiffer(*tiling, m_TilingProperty))
            return;
        m_TilingProperty = *tiling;
    }
    else
        m_TilingProperty.drawMode = 0;
    Recreate(nullptr);
}

bool BoxCollider2D::GenerateOutline(std::vector<std::vector<Vector2f>>& paths) const
{
    const float w = m_Size.x * 0.5f, h = m_Size.y * 0.5f;
    // Counter-clockwise from the lower left: size (2, 1) and offset (3, 0) give (2, -0.5), (4,
    // -0.5), (4, 0.5) and (2, 0.5).
    const Vector2f corners[4] = {Vector2f(m_Offset.x - w, m_Offset.y - h), Vector2f(m_Offset.x + w, m_Offset.y - h),
                                 Vector2f(m_Offset.x + w, m_Offset.y + h), Vector2f(m_Offset.x - w, m_Offset.y + h)};
    paths.clear();
    if (m_AutoTiling && m_TilingProperty.drawMode != 0)
    {
        // The job works on the local box and writes into paths, so it has to finish before either
        // is read or goes out of scope.
        JobFence fence;
        const Vector2f box[2] = {corners[0], corners[2]};
        ScheduleBoxTilingJob(fence, m_TilingProperty, box, paths, kBoxTilingTolerance);
        WaitForJobFence(fence);
        // Too many quads count as a failure, not as a reason to use the plain box: CreateShapes
        // then makes no fixtures.
        if (paths.size() > kMaximumTilingQuads)
        {
            ErrorStringObject(Format("BoxCollider2D \"%s\": the sprite's tiling gives %zu quads, more than the %zu a box "
                                     "collider takes; the collider has no shape.",
                                     GetName(), paths.size(), kMaximumTilingQuads)
                                  .c_str(),
                              GetInstanceID());
            paths.clear();
            return false;
        }
        // A tiling that yields nothing falls through to the plain box.
        if (!paths.empty())
            return true;
    }
    paths.assign(1, std::vector<Vector2f>(corners, corners + 4));
    return true;
}

// Outline paths become one polygon each, in the space of the chosen body. The caller owns the
// shapes that are added.
bool BoxCollider2D::GenerateShapes(std::vector<b2Shape*>& shapes, const Matrix4x4f& m)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy())
        return false;
    std::vector<std::vector<Vector2f>> paths;
    if (!GenerateOutline(paths))
        return false;
    for (const std::vector<Vector2f>& path : paths)
    {
        // Only the first four points of a path are used; a shorter path is skipped.
        if (path.size() < 4)
            continue;
        b2Vec2 points[4];
        // The 2D part of the matrix is applied with z taken as 0. Scale, rotation and offset go
        // into the vertices, because the fixture has no transform of its own.
        for (int i = 0; i < 4; ++i)
            points[i].Set(m.Get(0, 0) * path[i].x + m.Get(0, 1) * path[i].y + m.Get(0, 3),
                          m.Get(1, 0) * path[i].x + m.Get(1, 1) * path[i].y + m.Get(1, 3));
        // A quad flattened by the transform, such as one scaled to 0 on an axis, is left out while
        // the others are kept.
        if (!IsValidPolygon2D(points, 4))
            continue;
        // A rounded box ray-casts as its rounded outline.
        b2PolygonShape* polygon = m_EdgeRadius > 0.0f ? new b2RoundedPolygonShape : new b2PolygonShape;
        // Set builds the hull again, so the clockwise order that a mirroring scale produces does
        // no harm.
        polygon->Set(points, 4);
        // The skin is added here and taken off again by the rounded ray cast: an edge radius of
        // 0.2 with a skin of 0.01 is stored as 0.21 and cast as 0.2.
        polygon->m_radius = m_EdgeRadius + GetPolygonSkinRadius();
        shapes.push_back(polygon);
    }
    // With no usable quad the result is false, and the collider stays without fixtures.
    return !shapes.empty();
}
