#pragma once
// The 2D physics manager behind IPhysics2D: the registries of 2D rigid bodies (by hierarchy
// depth, so that poses are written back parents first), the fixed step and the per-frame
// interpolation, the collider pairs that never touch, and the collision listener's reports.
//
//     CreatePhysics2DManager();                 // module start: SetIPhysics2D
//     GetPhysics2DManager()->Simulate();        // player-loop slot 42, once per fixed step
//     GetPhysics2DManager()->InterpolatePoses(); // slot 48, once per frame
//
// Main thread only.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Objects/Physics2DInterface.h"

class Collider2D;
class Joint2D;
class Rigidbody2D;
class CollisionListener2D;
class TypeRegistry;
struct RaycastHit2D;

class Physics2DManager final : public IPhysics2D
{
public:
    static constexpr int kDepthListCount = 64;

    Physics2DManager();
    ~Physics2DManager();

    // --- IPhysics2D ---
    void Simulate() override;
    void InterpolatePoses() override;
    void SpriteTilingChanged(GameObject& gameObject, const SpriteTilingProperty& tiling) override;
    GameObject* GetRayIntersection(const Ray& ray, float distance, uint32_t layerMask) override;
    // Collision2DScripting.cpp.
    System::Object* ConvertCollisionToScripting(const void* record) override;
    // The first of Physics2D::GetRayIntersectionAll's hits; false when there is none.
    bool GetRayIntersection(const Ray& ray, float distance, uint32_t layerMask, RaycastHit2D& hit);
    // The game object of the body holding the hit collider's fixtures, else the collider's own;
    // null without a collider.
    static GameObject* GetHitGameObject(const RaycastHit2D& hit);
    void IntersectParticles(const ParticleBlock2D* blocks, size_t blockCount, uint32_t particleCount,
                            std::vector<ParticleCollision2D>& records, int32_t layerMask, int32_t capacity) override;
    int32_t GetCollidersFromInstanceIDs(const int32_t* instanceIDs, Collider2D** colliders, int32_t count) override;
    void TestParticlesInColliders(TriggerParticleBlock2D* blocks, size_t blockCount, Collider2D* const* colliders,
                                  int32_t colliderCount) override;
    // The body's linear velocity ((0, 0) without a Box2D body); kinematic: its stored body type.
    Vector2f GetRigidbodyVelocity(const Rigidbody2D& body) override;
    bool IsRigidbodyKinematic(const Rigidbody2D& body) override;

    // Enters (or moves) the body into the list of its hierarchy depth (63 and deeper share the
    // last); the interpolation list is rebuilt at the next step.
    void AddRigidbody(Rigidbody2D& body);
    void RemoveRigidbody(Rigidbody2D& body);
    // Which list the body is in, or -1.
    int32_t GetDepthListOf(const Rigidbody2D& body) const;
    const std::vector<Rigidbody2D*>& GetInterpolationList() const { return m_Interpolation; }
    // The joints the step tests for breaking after each world step (each once).
    void AddJoint(Joint2D& joint);
    void RemoveJoint(Joint2D& joint);
    const std::vector<Joint2D*>& GetJoints() const { return m_Joints; }
    // The joint built anew when its component is enabled on an active game object (flag: kept for
    // the joints' destroy operation, which takes none yet).
    static void RecreateJoint(Joint2D& joint, bool flag);

    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled; }
    void SetTransformMessagesEnabled(bool enabled) { m_TransformMessagesEnabled = enabled; }

    // False for a collider with itself or null; else whether the pair was set to ignore.
    bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const;
    void IgnoreCollision(const Collider2D& a, const Collider2D& b, bool ignore);
    void RemoveIgnoredPairs(const Collider2D& collider);

    void ReportCollisions(const Collider2D* onlyCollider, bool sendCallbacks);
    void RemoveColliderContacts(const Collider2D& collider);
    void MarkColliderContacts(const Collider2D& collider);

private:
    // After a world step of dt: joints over their limits get "OnJointBreak2D" and are destroyed.
    void BreakJoints(float dt);

    std::vector<Rigidbody2D*> m_DepthLists[kDepthListCount];
    std::vector<Rigidbody2D*> m_Interpolation;
    std::vector<Joint2D*> m_Joints;
    std::set<std::pair<int32_t, int32_t>> m_IgnoredPairs;   // lower instance id first
    bool m_TransformMessagesEnabled = true;
    bool m_OrderDirty = true;
};

// The manager CreatePhysics2DManager made, or null.
Physics2DManager* GetPhysics2DManager();
// Makes the manager and installs it as the 2D physics interface; Destroy undoes both.
void CreatePhysics2DManager();
void DestroyPhysics2DManager();

// The 2D classes (Rigidbody2D 50, Collider2D 53, BoxCollider2D 61; the settings, class 19, come
// with their own registration) for programs that build their own registry, and the class
// initialisation that registers their message handlers.
void RegisterPhysics2DComponentClasses(TypeRegistry& registry);
void InitializePhysics2DComponentClasses();

// The player-loop stages: the fixed step (slot 42) and the interpolation (slot 48), each while
// the frame plays (always while no query is set).
inline constexpr int32_t kPhysics2DFixedUpdateStageSlot = 42;
inline constexpr int32_t kPhysics2DInterpolationStageSlot = 48;
void Physics2DFixedUpdateStage();
void Physics2DInterpolationStage();
void SetPhysics2DStageQueries(bool (*framePlaying)());
