#pragma once
// The 3D physics module's classes, for programs that build their own class registry (the tests
// and tools; the player registers the same classes from its class list), and its fixed-step
// stage, which the player installs:
//
//     SetPhysicsStageQueries(&GetFramePlayingFlag);
//     PlayerLoopSlots[kPhysicsResetInterpolatedTransformsSlot] = &PhysicsResetInterpolatedTransformsStage;
//     PlayerLoopSlots[kPhysicsFixedUpdateStageSlot] = &PhysicsFixedUpdateStage;  // once per fixed step
//     PlayerLoopSlots[kPhysicsInterpolationSlot] = &PhysicsInterpolationStage;
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Collider;
class GameObject;
class Mesh;
class Object;
class Rigidbody;
class TypeRegistry;
namespace physx
{
class PxHeightField;
struct PxHeightFieldDesc;
}  // namespace physx

// A body's pose and velocities, as the networking layer reads and writes them.
struct RigidbodyState
{
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity;
    Vector3f velocity = Vector3f(0, 0, 0);
    Vector3f angularVelocity = Vector3f(0, 0, 0);
};

// A collider's shape in world space: kind 1 box, 2 sphere (0 mesh and 3 capsule colliders do not
// exist); size is the full size on each axis.
struct ColliderGeometry
{
    int32_t kind = -1;
    Vector3f center = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity;
    Vector3f size = Vector3f(0, 0, 0);
};

// The road by which areas above the physics reach it (GetIPhysics, null while the module is down).
// The mesh operations are the cooking of CollisionMeshData.h; the height fields are the adapter's
// (PhysicsAdapter.h), which no shape stands on yet.
class IPhysics
{
public:
    // The colliders overlapping the box; trigger interaction 0 follows "m_QueriesHitTriggers",
    // 1 leaves triggers out, 2 reports them.
    virtual void OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation,
                            uint32_t layerMask, int32_t triggerInteraction, std::vector<Collider*>& out) = 0;
    // False for an object that is not a box or sphere collider.
    virtual bool GetColliderGeometry(Object& collider, ColliderGeometry& out) = 0;
    // The colliders of the game object and its descendants (of inactive game objects only when
    // asked; disabled ones only when asked, else each replaced by the last entry).
    virtual void GetCollidersInChildren(GameObject& gameObject, bool includeInactive, bool includeDisabled,
                                        std::vector<Collider*>& out) = 0;
    // Capsule colliders do not exist: nothing happens.
    virtual void SetCapsuleColliderHeight(Collider& capsule, float height) = 0;
    // The mesh's cooked form (a triangle mesh, or its convex hull), its 32-bit words in the target's
    // byte order; false (with the cooking's error) when the mesh cannot be cooked.
    virtual bool CookMeshToBytes(const Mesh& mesh, bool convex, bool bigEndian, std::vector<uint8_t>& out) = 0;
    // Nothing for null.
    virtual void ReleaseHeightField(physx::PxHeightField* field) = 0;
    // A height field of the description's samples (copied); null, with an error, for a description
    // PxCreateHeightField refuses.
    virtual physx::PxHeightField* CreateHeightField(const physx::PxHeightFieldDesc& desc) = 0;
    virtual ~IPhysics() = default;
    virtual Vector3f GetGravity() = 0;
    virtual Vector3f GetRigidbodyVelocity(Rigidbody& body) = 0;
    virtual bool GetRigidbodyIsKinematic(Rigidbody& body) = 0;
    virtual void GetRigidbodyState(Rigidbody& body, RigidbodyState& out) = 0;
    // Position, rotation (a unit quaternion, else refused), velocity, angular velocity, in that order.
    virtual void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) = 0;
    virtual int32_t GetColliderMaterial(Collider& collider) = 0;
};

inline constexpr int32_t kPhysicsFixedUpdateStageSlot = 41;
inline constexpr int32_t kPhysicsResetInterpolatedTransformsSlot = 32;
inline constexpr int32_t kPhysicsInterpolationSlot = 47;

void RegisterPhysicsClasses(TypeRegistry& registry);
// The fixed step of the physics manager (slot 9) with the time manager's fixed delta, while the
// frame is playing (always while no query is set).
void PhysicsFixedUpdateStage();
void SetPhysicsStageQueries(bool (*framePlaying)());
// Slot 32, before the fixed steps: while the frame plays and a fixed step is due, the interpolated
// bodies' transforms back on their simulated poses.
void PhysicsResetInterpolatedTransformsStage();
// Slot 47, after the fixed steps: while the frame plays, the interpolated bodies' transforms
// between their last two simulated poses (or extrapolated) for the frame's time.
void PhysicsInterpolationStage();
// Publish and withdraw the IPhysics slot (the physics manager's class start-up and clean-up).
void CreatePhysicsModuleInterface();
void DestroyPhysicsModuleInterface();
