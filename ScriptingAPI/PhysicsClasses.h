#pragma once
// The engine assembly's managed classes of one area (PhysicsClasses.h): the 3D physics: bodies, colliders, joints, ray-cast hits, contacts, collisions and Physics.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// --- 3D and 2D physics --------------------------------------------------------------------------
// The physics components (the native Rigidbody, Collider, BoxCollider, SphereCollider, Joint,
// SpringJoint, Rigidbody2D, Collider2D, BoxCollider2D), the static query classes Physics and
// Physics2D, and the records their queries fill. The hit records have the physics areas' layouts
// (48 and 40 bytes): the native side writes them straight into scripts' arrays and then puts the
// collider's wrapper in the last field.
struct RaycastHit;
struct RaycastHit2D;
struct ContactFilter2D;

// Force mode 0 is the first of the engine's force modes (a force, scaled by the step).
class Rigidbody final : public Component
{
public:
#include "ScriptingAPI/Members/RigidbodyMembers.h"
    void AddForce(const Vector3f& force) { AddForce(force, 0); }
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position) { AddForceAtPosition(force, position, 0); }
    void set_position(const Vector3f& position) { INTERNAL_set_position(position); }
    CV_CLASS(Rigidbody, Component);
};

class Collider : public Component
{
public:
#include "ScriptingAPI/Members/ColliderMembers.h"
    // The nearest hit of the ray on this collider alone within maxDistance.
    bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance) { return Internal_Raycast(ray, hit, maxDistance); }
    CV_CLASS(Collider, Component);
};

class BoxCollider final : public Collider
{
public:
#include "ScriptingAPI/Members/BoxColliderMembers.h"
    CV_CLASS(BoxCollider, Collider);
};

class SphereCollider final : public Collider
{
public:
#include "ScriptingAPI/Members/SphereColliderMembers.h"
    CV_CLASS(SphereCollider, Collider);
};

class Joint : public Component
{
public:
#include "ScriptingAPI/Members/JointMembers.h"
    void set_anchor(const Vector3f& anchor) { INTERNAL_set_anchor(anchor); }
    CV_CLASS(Joint, Component);
};

class SpringJoint final : public Joint
{
public:
#include "ScriptingAPI/Members/SpringJointMembers.h"
    CV_CLASS(SpringJoint, Joint);
};

// QueryTriggerInteraction: 0 use the global setting, 1 ignore triggers, 2 hit them.
struct RaycastHit
{
    Vector3f m_Point{0.0f, 0.0f, 0.0f};
    Vector3f m_Normal{0.0f, 0.0f, 0.0f};
    int32_t m_FaceID = 0;
    float m_Distance = 0.0f;
    Vector2f m_UV{0.0f, 0.0f};
    Collider* m_Collider = nullptr;
    Vector3f get_point() const { return m_Point; }
    Vector3f get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    Collider* get_collider() const { return m_Collider; }
    // The hit collider's body (null without a live collider or a body), and the transform of the
    // body when there is one, else of the collider (null when nothing was hit).
    Rigidbody* get_rigidbody() const;
    Transform* get_transform() const;
    CV_STRUCT(RaycastHit, CV_PRIVATE(m_Point, m_Normal, m_FaceID, m_Distance, m_UV, m_Collider),
              CV_METHODS(get_point, get_normal, get_distance, get_collider, get_rigidbody, get_transform));
};
static_assert(sizeof(RaycastHit) == 48 && offsetof(RaycastHit, m_Collider) == 40);

// One contact point of a 3D collision as the receiver sees it: the normal points from the other
// collider towards the receiver's, which is "this" (colliders by instance id, 0 for none).
struct ContactPoint
{
    Vector3f m_Point{0.0f, 0.0f, 0.0f};
    Vector3f m_Normal{0.0f, 0.0f, 0.0f};
    int32_t m_ThisColliderInstanceID = 0;
    int32_t m_OtherColliderInstanceID = 0;
    float m_Separation = 0.0f;
    Vector3f get_point() const { return m_Point; }
    Vector3f get_normal() const { return m_Normal; }
    float get_separation() const { return m_Separation; }
    CV_STRUCT(ContactPoint, CV_PRIVATE(m_Point, m_Normal, m_ThisColliderInstanceID, m_OtherColliderInstanceID,
                                       m_Separation),
              CV_METHODS(get_point, get_normal));
};
static_assert(sizeof(ContactPoint) == 36 && offsetof(ContactPoint, m_Separation) == 32);

// The argument of the 3D collision messages, made by the engine for each message as its receiver
// sees it: the other side's body (null for a static collider) and collider, this side's contact
// points (the array itself, never a copy). GetEnumerator walks that array in order, each point
// boxed (a collision without an array raises NullReferenceException).
class Collision final : public System::Object
{
public:
    // An array enumerator over the contact points: -1 before the first step, the length after the
    // last (further steps stay there); Current outside the points raises InvalidOperationException.
    class ContactEnumerator final : public System::Object, public System::Collections::IEnumerator
    {
    public:
        cv::Array<ContactPoint>* m_Contacts = nullptr;
        int32_t m_CurrentIndex = -1;
        bool MoveNext() override;
        System::Object* get_Current() override;
        void Reset() override { m_CurrentIndex = -1; }
        System::Object* CvObject() noexcept override { return this; }
        CV_CLASS(ContactEnumerator, System::Object, cvb.SetDeclaringClass(Collision::StaticClass()),
                 CV_INTERFACES(System::Collections::IEnumerator), CV_PRIVATE(m_Contacts, m_CurrentIndex),
                 CV_METHODS(MoveNext, get_Current, Reset));
    };
    Vector3f m_Impulse{0.0f, 0.0f, 0.0f};
    Vector3f m_RelativeVelocity{0.0f, 0.0f, 0.0f};
    Rigidbody* m_Rigidbody = nullptr;
    Collider* m_Collider = nullptr;
    cv::Array<ContactPoint>* m_Contacts = nullptr;
    Vector3f get_relativeVelocity() const { return m_RelativeVelocity; }
    Vector3f get_relativeVelocityLegacy() const { return m_RelativeVelocity; }
    Vector3f get_impulse() const { return m_Impulse; }
    static Vector3f get_zeroForce() { return Vector3f(0.0f, 0.0f, 0.0f); }
    Rigidbody* get_rigidbody() const { return m_Rigidbody; }
    Collider* get_collider() const { return m_Collider; }
    cv::Array<ContactPoint>* get_contacts() const { return m_Contacts; }
    // The other body when it is alive, else the other collider.
    Component* get_otherComponent() const;
    GameObject* get_gameObject() const;
    Transform* get_transform() const;
    ContactEnumerator* GetEnumerator();
    CV_CLASS(Collision, System::Object,
             CV_PRIVATE(m_Impulse, m_RelativeVelocity, m_Rigidbody, m_Collider, m_Contacts),
             CV_METHODS(GetEnumerator));
};

// The argument of "OnControllerColliderHit", made by the engine for each hit of a moving character
// controller: the controller (typed as its collider base), the collider it hit, the hit point and
// normal, and the move's direction and length. The push flag is stored as an integer (any non-zero
// value reads true; the setter stores 1 or 0). rigidbody, gameObject and transform ask the hit
// collider (a null collider raises NullReferenceException).
class ControllerColliderHit final : public System::Object
{
public:
    Collider* m_Controller = nullptr;
    Collider* m_Collider = nullptr;
    Vector3f m_Point{0.0f, 0.0f, 0.0f};
    Vector3f m_Normal{0.0f, 0.0f, 0.0f};
    Vector3f m_MoveDirection{0.0f, 0.0f, 0.0f};
    float m_MoveLength = 0.0f;
    int32_t m_Push = 0;
    Collider* get_controller() const { return m_Controller; }
    Collider* get_collider() const { return m_Collider; }
    Vector3f get_point() const { return m_Point; }
    Vector3f get_normal() const { return m_Normal; }
    Vector3f get_moveDirection() const { return m_MoveDirection; }
    float get_moveLength() const { return m_MoveLength; }
    bool get_push() const { return m_Push != 0; }
    void set_push(bool value) { m_Push = value ? 1 : 0; }
    Rigidbody* get_rigidbody() const { return cv::Ref<Collider>(m_Collider)->get_attachedRigidbody(); }
    GameObject* get_gameObject() const { return cv::Ref<Collider>(m_Collider)->get_gameObject(); }
    Transform* get_transform() const { return cv::Ref<Collider>(m_Collider)->get_transform(); }
    CV_CLASS(ControllerColliderHit, System::Object,
             CV_PRIVATE(m_Controller, m_Collider, m_Point, m_Normal, m_MoveDirection, m_MoveLength, m_Push));
};

// The 3D queries. A direction of length 1e-5 or less casts nothing (empty array, 0, false);
// any other is normalised, so distances are along the unit direction.
class Physics final : public System::Object
{
public:
#include "ScriptingAPI/Members/PhysicsMembers.h"
    static constexpr int32_t kDefaultRaycastLayers = -5;   // every layer but "Ignore Raycast"
    static bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers, int32_t interaction = 0)
    {
        return Internal_RaycastTest(origin, direction, maxDistance, layerMask, interaction);
    }
    static bool Raycast(const Vector3f& origin, const Vector3f& direction, RaycastHit* hit, float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers, int32_t interaction = 0)
    {
        return Internal_Raycast(origin, direction, hit, maxDistance, layerMask, interaction);
    }
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                        int32_t interaction = 0)
    {
        return Internal_RaycastTest(ray.GetOrigin(), ray.GetDirection(), maxDistance, layerMask, interaction);
    }
    static bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers, int32_t interaction = 0)
    {
        return Internal_Raycast(ray.GetOrigin(), ray.GetDirection(), hit, maxDistance, layerMask, interaction);
    }
    static cv::Array<RaycastHit>* RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                             int32_t layerMask = kDefaultRaycastLayers, int32_t interaction = 0)
    {
        return RaycastAll(ray.GetOrigin(), ray.GetDirection(), maxDistance, layerMask, interaction);
    }
    // The origin-and-direction form of RaycastAll with the defaults (the row takes every argument).
    static cv::Array<RaycastHit>* RaycastAll(const Vector3f& origin, const Vector3f& direction)
    {
        return RaycastAll(origin, direction, kInfinity, kDefaultRaycastLayers, 0);
    }
    static cv::Array<RaycastHit>* RaycastAll(const Vector3f& origin, const Vector3f& direction, float maxDistance)
    {
        return RaycastAll(origin, direction, maxDistance, kDefaultRaycastLayers, 0);
    }
    static cv::Array<RaycastHit>* RaycastAll(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                                             int32_t layerMask)
    {
        return RaycastAll(origin, direction, maxDistance, layerMask, 0);
    }
    static int32_t RaycastNonAlloc(const Ray& ray, cv::Array<RaycastHit>* results, float maxDistance,
                                   int32_t layerMask, int32_t interaction)
    {
        return RaycastNonAlloc(ray.GetOrigin(), ray.GetDirection(), results, maxDistance, layerMask, interaction);
    }
    // The colliders touching the sphere on every layer, triggers as the settings say.
    static cv::Array<Collider*>* OverlapSphere(const Vector3f& position, float radius)
    {
        return OverlapSphere(position, radius, -1, 0);
    }
    static constexpr float kInfinity = __builtin_huge_valf();
    // The ray forms found by name (the single hit into a record by reference, and every hit),
    // triggers as the settings say.
    static bool RaycastByName(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask)
    {
        return Raycast(ray, &hit, maxDistance, layerMask, 0);
    }
    static cv::Array<RaycastHit>* RaycastAllByName(const Ray& ray, float maxDistance, int32_t layerMask)
    {
        return RaycastAll(ray, maxDistance, layerMask, 0);
    }
    CV_CLASS(Physics, System::Object, CV_METHOD_AS(RaycastByName, "Raycast"), CV_METHOD_AS(RaycastAllByName, "RaycastAll"));
};
inline Component* Collision::get_otherComponent() const
{
    if (VexraEngine::Object::op_Implicit(m_Rigidbody))
        return m_Rigidbody;
    return m_Collider;
}
inline GameObject* Collision::get_gameObject() const
{
    Component* other = get_otherComponent();
    return other != nullptr ? other->get_gameObject() : nullptr;
}
inline Transform* Collision::get_transform() const
{
    Component* other = get_otherComponent();
    return other != nullptr ? other->get_transform() : nullptr;
}
}  // namespace VexraEngine

#undef VEXRA_ROW
