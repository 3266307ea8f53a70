#pragma once
// Rigidbody2D (class 50): a Box2D body in the 2D world for its game object while the game object
// is active. The 2D colliders of the game object and of descendants without a nearer active body
// put their fixtures on it (Collider2D.h); the 2D step writes its pose back to the transform and
// interpolates it per frame (Physics2DManager.h).
//
//     Rigidbody2D& body = *go->QueryComponent<Rigidbody2D>();
//     body.SetBodyType(kRigidbodyType2DKinematic);
//     body.MoveRotation(90.0f);   // turns there in exactly one fixed step
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

class b2Body;
class b2Joint;
class Collider2D;
class GameObject;
class Transform;
struct RootMotionData;

// How AddForce, AddTorque and AddForceAtPosition act: a force (accumulated until the next step)
// or an impulse (a change of momentum now). Other values do nothing.
enum ForceMode2D : int32_t
{
    kForceMode2DForce = 0,
    kForceMode2DImpulse = 1,
};

enum RigidbodyType2D : int32_t
{
    kRigidbodyType2DDynamic = 0,
    kRigidbodyType2DKinematic = 1,
    kRigidbodyType2DStatic = 2,
};

// RigidbodyConstraints2D bits.
enum : int32_t
{
    kRigidbody2DFreezePositionX = 1,
    kRigidbody2DFreezePositionY = 2,
    kRigidbody2DFreezeRotation = 4,
};

class Rigidbody2D final : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(Rigidbody2D, Vexra::Component)
public:
    // The poses the step and the interpolation stage keep for a body.
    struct MotionState
    {
        Vector3f previousPosition = Vector3f(0, 0, 0);
        Quaternionf previousRotation = Quaternionf::identity;
        Vector3f syncedPosition = Vector3f(0, 0, 0);
        Quaternionf syncedRotation = Quaternionf::identity;
        Vector3f currentPosition = Vector3f(0, 0, 0);
        Quaternionf currentRotation = Quaternionf::identity;
        Vector2f pendingLinearVelocity = Vector2f(0, 0);
        float pendingAngularVelocity = 0.0f;   // radians per second
        bool writeBackGuard = false;
        bool previousPoseValid = false;
        bool linearMovePending = false;
        bool angularMovePending = false;
    };

    // Registers the class's message handlers ("OnTransformChanged", "OnLayersChanged",
    // "OnAnimatorMoveBuiltin").
    static void InitializeClass();
    static void CleanupClass() {}

    Rigidbody2D(MemoryLabel label, ObjectCreationMode mode);
    ~Rigidbody2D() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Deactivate(int32_t deactivateMode) override;
    void MainThreadCleanup() override;

    b2Body* GetBody() const { return m_Body; }
    int32_t GetBodyType() const { return m_BodyType; }
    void SetBodyType(int32_t type, bool force = false);
    float GetMass() const { return m_Mass; }
    // Refused with an error under auto mass; else clamped to 1e-4 ... 1e6.
    void SetMass(float mass);
    bool GetUseAutoMass() const { return m_UseAutoMass; }
    void SetUseAutoMass(bool use);
    bool GetUseFullKinematicContacts() const { return m_UseFullKinematicContacts; }
    void SetUseFullKinematicContacts(bool use) { m_UseFullKinematicContacts = use; }
    float GetLinearDrag() const { return m_LinearDrag; }
    float GetAngularDrag() const { return m_AngularDrag; }
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    bool GetSimulated() const { return m_Simulated; }
    int32_t GetConstraints() const { return m_Constraints; }
    void SetConstraints(int32_t constraints);
    int32_t GetInterpolate() const { return m_Interpolate; }
    void SetInterpolate(int32_t interpolate);
    int32_t GetSleepingMode() const { return m_SleepingMode; }
    // 0 never sleeps (and wakes the body), 1 starts awake, 2 starts asleep.
    void SetSleepingMode(int32_t mode);
    int32_t GetCollisionDetection() const { return m_CollisionDetection; }
    int32_t GetMaterialInstanceID() const { return m_Material.GetInstanceID(); }
    b2Joint* GetFreezeXJoint() const { return m_FreezeXJoint; }
    b2Joint* GetFreezeYJoint() const { return m_FreezeYJoint; }

    // Box2D's awake flag: false wakes a body that sleeps; true (or any call on a static body)
    // puts it to sleep at rest.
    void SetSleepState(bool sleep);
    bool IsSleeping() const;
    // Turns the body to degrees in one fixed step (static bodies refuse with an error).
    void MoveRotation(float degrees);
    Vector2f GetVelocity() const;
    // Pushes for dynamic bodies only (others ignore them), waking a sleeping body. The position is
    // in world space; a push off the centre of mass turns the body too.
    void AddForce(const Vector2f& force, int32_t mode);
    void AddTorque(float torque, int32_t mode);
    void AddForceAtPosition(const Vector2f& force, const Vector2f& position, int32_t mode);
    // The "OnAnimatorMoveBuiltin" handler: a kinematic body moves by the delta and takes the
    // rotation's angle; a dynamic one takes the motion as its velocity for the step (gravity kept
    // by the record's gravity weight) and turns to the angle in one step. Static bodies and
    // records already applied are left alone; the record is marked applied.
    void ApplyRootMotion(RootMotionData& data);

    // The distinct colliders owning the body's fixtures, by address.
    void GetAttachedColliders(std::vector<Collider2D*>& out) const;
    // The "OnTransformChanged" handler (TransformChangeFlags).
    void TransformChanged(uint32_t flags);
    // Fixtures change: every attached collider builds its fixtures again.
    void RecreateAttachedColliders();
    // The freeze joints and the fixed-rotation flag after the constraints.
    void UpdateConstraintJoints(bool removeOnly);
    // Box2D's mass with the body's mass rule.
    void ResetMassData();

    MotionState& GetMotionState() { return m_Motion; }
    const MotionState& GetMotionState() const { return m_Motion; }
    // End a pending one-step move: the saved velocity and the drag come back.
    void FinishLinearMove();
    void FinishAngularMove();

    // The body a collider on gameObject attaches to: its own active body, else the nearest active
    // ancestor's (ignore never), else null.
    static Rigidbody2D* FindAttached(GameObject& gameObject, const Rigidbody2D* ignore);
    // The angle (radians) about z of a world rotation.
    static float ZAngleOf(const Quaternionf& rotation);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void CreateBody();
    void DestroyBody();
    Transform* GetTransformPtr() const;

    b2Body* m_Body = nullptr;
    b2Joint* m_FreezeXJoint = nullptr;
    b2Joint* m_FreezeYJoint = nullptr;
    MotionState m_Motion;

    float m_Mass = 1.0f;
    float m_LinearDrag = 0.0f;
    float m_AngularDrag = 0.05f;
    float m_GravityScale = 1.0f;
    bool m_Simulated = true;
    bool m_UseAutoMass = false;
    bool m_UseFullKinematicContacts = false;
    int32_t m_Constraints = 0;
    int32_t m_Interpolate = 0;
    int32_t m_SleepingMode = 1;
    int32_t m_CollisionDetection = 0;
    int32_t m_BodyType = kRigidbodyType2DDynamic;
    PPtr<Object> m_Material;   // a PhysicsMaterial2D
};
