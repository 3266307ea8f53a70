#pragma once
// The project's 3D physics settings (manager slot 9, class id 55) and the module's one scene.
// InitializePhysics, the class's start-up, makes the scene and publishes the ray-cast interface;
// CleanupPhysics undoes both. Colliders and bodies put their actors into GetPhysicsScene() and read
// their defaults here.
//
//     PhysicsManager* physics = GetPhysicsManagerIfExists();
//     if (physics != nullptr && physics->GetIgnoreCollision(layerA, layerB)) ...
//
// Stored values pass through the setters' rules when read (solver iterations clamped to 1..255,
// a contact offset of 0 or less refused); renamed fields of older data are read into their
// current fields. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/PhysicsEvents.h"


class Rigidbody;

class PhysicsManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager)
public:
    static constexpr int kLayerCount = 32;

    // The class start-up and clean-up: the renamed fields, the scene and the ray-cast interface.
    static void InitializeClass();
    static void CleanupClass();

    PhysicsManager(MemoryLabel label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    // Taken by the bodies' actors made from now on.
    void SetSleepThreshold(float threshold) { m_SleepThreshold = threshold; }
    float GetBounceThreshold() const { return m_BounceThreshold; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    // A value of 0 or less is refused with an error and the stored value kept.
    void SetDefaultContactOffset(float offset);
    int32_t GetDefaultSolverIterations() const { return m_DefaultSolverIterations; }
    int32_t GetDefaultSolverVelocityIterations() const { return m_DefaultSolverVelocityIterations; }
    // Clamped to 1..255.
    void SetDefaultSolverIterations(int32_t iterations);
    void SetDefaultSolverVelocityIterations(int32_t iterations);
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    bool GetQueriesHitBackfaces() const { return m_QueriesHitBackfaces; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    bool GetEnablePCM() const { return m_EnablePCM; }
    int32_t GetDefaultMaterialID() const { return m_DefaultMaterial.GetInstanceID(); }

    // True when layers a and b do not collide: bit b of entry a clear (only entry a is read).
    // A layer outside 0..31 is reported as an error and gives false.
    bool GetIgnoreCollision(int32_t a, int32_t b) const;
    // Sets or clears bit b of entry a and bit a of entry b.
    void IgnoreCollision(int32_t a, int32_t b, bool ignore);
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // False while the step writes simulated poses to transforms.
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled; }
    void SetTransformMessagesEnabled(bool enabled) { m_TransformMessagesEnabled = enabled; }

    // True while the interpolation stages write bodies' transforms: bodies and colliders do not
    // follow those changes.
    bool IsInterpolating() const { return m_Interpolating; }

    static int32_t ClampSolverIterations(int32_t iterations);

    // The fixed step: the deferred diagnostics, then (when the scene holds a dynamic body) the
    // simulation of dt seconds, the write-back of awake bodies' poses to their transforms, parents
    // before children (depth 0 to 62; deeper hierarchies are ordered at depth 63 with one error per
    // body), with transform messages off meanwhile.
    void FixedUpdate(float dt);
    static constexpr int kMaxOrderingDepth = 63;
    PhysicsEvents& GetEvents() { return m_Events; }

    // The interpolated bodies (mode 1 or 2 with an actor), linked and unlinked by the bodies.
    void AddInterpolatedBody(Rigidbody& body);
    void RemoveInterpolatedBody(Rigidbody& body);
    const std::vector<Rigidbody*>& GetInterpolatedBodies() const { return m_InterpolatedBodies; }
    // Before a frame's fixed steps: the interpolated bodies' transforms back on their simulated poses.
    void ResetInterpolatedTransforms();
    // After them: elapsed seconds since the last fixed step (interpolation goes elapsed / fixedDelta
    // of the way, at most all of it), with transform messages off meanwhile.
    void InterpolateBodies(float elapsed, float fixedDelta);

    // The deferred diagnostics: an entry (object, message) is kept at most once until the next
    // step reports the list, each message of an object as a warning only the first time.
    void QueueDeferredWarning(int32_t instanceID, const char* message);
    void ForgetDeferredWarning(int32_t instanceID, const char* message);
    void ReportDeferredDiagnostics();

private:
    struct DeferredWarning
    {
        int32_t instanceID;
        const char* message;
        bool operator==(const DeferredWarning&) const = default;
    };
    std::vector<DeferredWarning> m_DeferredWarnings;
    std::vector<DeferredWarning> m_ReportedWarnings;
    std::vector<int32_t> m_TooDeepReported;
    std::vector<Rigidbody*> m_InterpolatedBodies;  // bodies told their hierarchy is too deep
    PhysicsEvents m_Events;
    std::vector<physx::PxContactPair> m_Pairs;  // the last step's touching pairs
    std::vector<physx::PxDistanceJoint*> m_BrokenNative;  // valid only until the step's messages
    std::vector<int32_t> m_BrokenJoints;
    void ProcessJointBreaks();

    void SetDefaults();

    Vector3f m_Gravity;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    float m_BounceThreshold;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    bool m_TransformMessagesEnabled = true;
    bool m_Interpolating = false;
    PPtr<Object> m_DefaultMaterial;  // the default physic material (no material class yet)
    int32_t m_DefaultSolverIterations;
    int32_t m_DefaultSolverVelocityIterations;
    std::vector<uint32_t> m_LayerCollisionMatrix;
    bool m_EnablePCM;
    bool m_QueriesHitBackfaces;
};

// The manager of slot 9, or null.
PhysicsManager* GetPhysicsManagerIfExists();

// The module's scene: null before InitializePhysics and after CleanupPhysics.
physx::PxScene* GetPhysicsScene();
// The version the module reports.
inline constexpr const char* kPhysicsVersionString = "3.3.3";

template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Reading goes through locals so that the setters' rules apply to every reader kind.
    float sleepThreshold = m_SleepThreshold;
    float contactOffset = m_DefaultContactOffset;
    int32_t iterations = m_DefaultSolverIterations;
    int32_t velocityIterations = m_DefaultSolverVelocityIterations;
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    transfer.Transfer(iterations, "m_DefaultSolverIterations");
    transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
    transfer.Transfer(m_QueriesHitBackfaces, "m_QueriesHitBackfaces");
    if (transfer.IsStoredVersion(1))
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
    else
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Transfer(m_EnablePCM, "m_EnablePCM");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    if (transfer.IsReading())
    {
        if (GetPhysicsScene() != nullptr)
        {
            m_SleepThreshold = sleepThreshold;
            m_DefaultSolverIterations = ClampSolverIterations(iterations);
            m_DefaultSolverVelocityIterations = ClampSolverIterations(velocityIterations);
        }
        SetDefaultContactOffset(contactOffset);
        // A matrix of another length keeps 32 entries: missing layers collide with every layer.
        m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    }
}
