#pragma once
// The engine assembly's managed classes of one area (Physics2DClasses.h): the 2D physics: bodies, colliders, hits, contact filters and points, collisions and Physics2D.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
class Rigidbody2D final : public Component
{
public:
#include "ScriptingAPI/Members/Rigidbody2DMembers.h"
    // False is body type 0 (dynamic), true body type 1 (kinematic).
    void set_isKinematic(bool value) { set_bodyType(value ? 1 : 0); }
    CV_CLASS(Rigidbody2D, Component);
};

class Collider2D : public Behaviour
{
public:
#include "ScriptingAPI/Members/Collider2DMembers.h"
    void set_offset(const Vector2f& offset) { INTERNAL_set_offset(offset); }
    CV_CLASS(Collider2D, Behaviour);
};

class BoxCollider2D final : public Collider2D
{
public:
#include "ScriptingAPI/Members/BoxCollider2DMembers.h"
    void set_size(const Vector2f& size) { INTERNAL_set_size(size); }
    CV_CLASS(BoxCollider2D, Collider2D);
};

struct RaycastHit2D
{
    Vector2f m_Centroid{0.0f, 0.0f};
    Vector2f m_Point{0.0f, 0.0f};
    Vector2f m_Normal{0.0f, 0.0f};
    float m_Distance = 0.0f;
    float m_Fraction = 0.0f;
    Collider2D* m_Collider = nullptr;
    Vector2f get_point() const { return m_Point; }
    Vector2f get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    float get_fraction() const { return m_Fraction; }
    Collider2D* get_collider() const { return m_Collider; }
    CV_STRUCT(RaycastHit2D, CV_PRIVATE(m_Centroid, m_Point, m_Normal, m_Distance, m_Fraction, m_Collider),
              CV_METHODS(get_point, get_normal, get_fraction, get_collider));
};
static_assert(sizeof(RaycastHit2D) == 40 && offsetof(RaycastHit2D, m_Collider) == 32);

// What a 2D query accepts (the 2D physics area reads it as it is: 28 bytes).
struct ContactFilter2D
{
    bool useTriggers = false;
    bool useLayerMask = false;
    bool useDepth = false;
    bool useOutsideDepth = false;
    bool useNormalAngle = false;
    bool useOutsideNormalAngle = false;
    int32_t layerMask = -1;
    float minDepth = 0.0f;
    float maxDepth = 0.0f;
    float minNormalAngle = 0.0f;
    float maxNormalAngle = 0.0f;
    // The largest normal angle a filter keeps: the float just below 360.
    static constexpr float kNormalAngleUpperLimit = 359.9999f;
    void SetLayerMask(LayerMask mask)
    {
        layerMask = mask.m_Mask;
        useLayerMask = true;
    }
    void SetDepth(float minimum, float maximum)
    {
        minDepth = minimum;
        maxDepth = maximum;
        useDepth = true;
        CheckConsistency();
    }
    // Infinite or NaN depths become the finite float range's ends, NaN angles 0 and the upper
    // limit, other angles are clamped into [0, upper limit]; each range is put in order.
    void CheckConsistency();
    CV_STRUCT(ContactFilter2D, CV_SERIALIZED(useTriggers, useLayerMask, useDepth, useOutsideDepth, useNormalAngle,
                                             useOutsideNormalAngle, layerMask, minDepth, maxDepth, minNormalAngle,
                                             maxNormalAngle));
};
static_assert(sizeof(ContactFilter2D) == 28 && offsetof(ContactFilter2D, layerMask) == 8);

// One contact point of a 2D collision as the receiver sees it: the normal points towards the
// receiver and the relative velocity is the other side's minus the receiver's. The colliders and
// bodies are instance ids (0: none).
struct ContactPoint2D
{
    Vector2f m_Point{0.0f, 0.0f};
    Vector2f m_Normal{0.0f, 0.0f};
    Vector2f m_RelativeVelocity{0.0f, 0.0f};
    float m_Separation = 0.0f;
    float m_NormalImpulse = 0.0f;
    float m_TangentImpulse = 0.0f;
    int32_t m_OtherColliderID = 0;
    int32_t m_ColliderID = 0;
    int32_t m_OtherRigidbodyID = 0;
    int32_t m_RigidbodyID = 0;
    int32_t m_Enabled = 0;
    Vector2f get_point() const { return m_Point; }
    Vector2f get_normal() const { return m_Normal; }
    float get_separation() const { return m_Separation; }
    CV_STRUCT(ContactPoint2D, CV_PRIVATE(m_Point, m_Normal, m_RelativeVelocity, m_Separation, m_NormalImpulse,
                                         m_TangentImpulse, m_OtherColliderID, m_ColliderID, m_OtherRigidbodyID,
                                         m_RigidbodyID, m_Enabled));
};
static_assert(sizeof(ContactPoint2D) == 56);

// The argument of the 2D collision messages, seen from the receiver: the other side's collider and
// body, this side's, the contact points and the relative velocity of the first one.
class Collision2D final : public System::Object
{
public:
    int32_t m_OtherColliderID = 0;
    int32_t m_ColliderID = 0;
    int32_t m_OtherRigidbodyID = 0;
    int32_t m_RigidbodyID = 0;
    cv::Array<ContactPoint2D>* m_Contacts = nullptr;
    Vector2f m_RelativeVelocity{0.0f, 0.0f};
    int32_t m_Enabled = 0;
    // The other side's collider and body (null when gone or absent), and this side's; every call
    // looks the object up again.
    Collider2D* get_collider() { return Physics2D_ColliderOf(m_OtherColliderID); }
    Rigidbody2D* get_rigidbody() { return Physics2D_RigidbodyOf(m_OtherRigidbodyID); }
    Collider2D* get_otherCollider() { return Physics2D_ColliderOf(m_ColliderID); }
    Rigidbody2D* get_otherRigidbody() { return Physics2D_RigidbodyOf(m_RigidbodyID); }
    // The other side's body's transform and game object when it has a live body, else its
    // collider's (null when the collider is gone too).
    Transform* get_transform();
    GameObject* get_gameObject();
    cv::Array<ContactPoint2D>* get_contacts() { return m_Contacts; }
    Vector2f get_relativeVelocity() const { return m_RelativeVelocity; }
    bool get_enabled() const { return m_Enabled != 0; }
    CV_CLASS(Collision2D, System::Object,
             CV_PRIVATE(m_OtherColliderID, m_ColliderID, m_OtherRigidbodyID, m_RigidbodyID, m_Contacts,
                        m_RelativeVelocity, m_Enabled));

private:
    static Collider2D* Physics2D_ColliderOf(int32_t instanceID);
    static Rigidbody2D* Physics2D_RigidbodyOf(int32_t instanceID);
};

// The 2D queries, always against the current 2D world.
class Physics2D final : public System::Object
{
public:
#include "ScriptingAPI/Members/Physics2DMembers.h"
    static constexpr float kInfinity = __builtin_huge_valf();
    static constexpr int32_t kDefaultRaycastLayers = -5;   // every layer but "Ignore Raycast"
    // The filter of the queries that take a layer mask and a depth range: triggers as the settings
    // say, the mask and the depth range (made consistent) in use, nothing else.
    static ContactFilter2D CreateLegacyFilter(int32_t layerMask, float minDepth, float maxDepth);
    // The legacy filter over every depth.
    static ContactFilter2D FilterFor(int32_t layerMask) { return CreateLegacyFilter(layerMask, -kInfinity, kInfinity); }
    // The nearest hit (all zero with a null collider on a miss).
    static RaycastHit2D Raycast(const Vector2f& origin, const Vector2f& direction, float distance = kInfinity,
                                int32_t layerMask = kDefaultRaycastLayers, float minDepth = -kInfinity,
                                float maxDepth = kInfinity)
    {
        ContactFilter2D filter = CreateLegacyFilter(layerMask, minDepth, maxDepth);
        RaycastHit2D hit;
        Internal_Raycast(origin, direction, distance, &filter, &hit);
        return hit;
    }
    // The hits the filter (a copy) keeps into results, nearest first; their count.
    static int32_t Raycast(const Vector2f& origin, const Vector2f& direction, const ContactFilter2D& contactFilter,
                           cv::Array<RaycastHit2D>* results, float distance = kInfinity)
    {
        ContactFilter2D filter = contactFilter;
        return Internal_RaycastNonAlloc(origin, direction, distance, &filter, results);
    }
    static cv::Array<RaycastHit2D>* GetRayIntersectionAll(const Ray& ray, float distance = kInfinity)
    {
        return GetRayIntersectionAll(ray, distance, kDefaultRaycastLayers);
    }
    static Collider2D* OverlapPoint(const Vector2f& point, int32_t layerMask, float minDepth = -kInfinity,
                                    float maxDepth = kInfinity)
    {
        ContactFilter2D filter = CreateLegacyFilter(layerMask, minDepth, maxDepth);
        return Internal_OverlapPoint(point, &filter);
    }
    static int32_t OverlapPointNonAlloc(const Vector2f& point, cv::Array<Collider2D*>* results, int32_t layerMask,
                                        float minDepth = -kInfinity, float maxDepth = kInfinity)
    {
        ContactFilter2D filter = CreateLegacyFilter(layerMask, minDepth, maxDepth);
        return Internal_OverlapPointNonAlloc(point, &filter, results);
    }
    // The engine calls these two by name (the 2D physics' class table): the nearest hit of
    // (origin, direction, distance, layer mask) and every intersection of (ray, distance, mask).
    static RaycastHit2D RaycastByName(const Vector2f& origin, const Vector2f& direction, float distance, int32_t layerMask)
    {
        return Raycast(origin, direction, distance, layerMask);
    }
    static cv::Array<RaycastHit2D>* GetRayIntersectionAllByName(const Ray& ray, float distance, int32_t layerMask)
    {
        return GetRayIntersectionAll(ray, distance, layerMask);
    }
    CV_CLASS(Physics2D, System::Object, CV_METHOD_AS(RaycastByName, "Raycast"),
             CV_METHOD_AS(GetRayIntersectionAllByName, "GetRayIntersectionAll"));
};
inline Collider2D* Collision2D::Physics2D_ColliderOf(int32_t instanceID) { return Physics2D::GetColliderFromInstanceID(instanceID); }
inline Rigidbody2D* Collision2D::Physics2D_RigidbodyOf(int32_t instanceID)
{
    return Physics2D::GetRigidbodyFromInstanceID(instanceID);
}
}  // namespace VexraEngine

#undef VEXRA_ROW
