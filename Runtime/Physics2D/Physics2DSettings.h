#pragma once
// The project's 2D physics settings (manager slot 16, class 19): gravity, the default material,
// the solver's iterations, tolerances and speed limits, the switches of the 2D queries and
// callbacks, and the 32 x 32 layer collision matrix.
//
//     if (Physics2DSettings* settings = GetPhysics2DSettings())
//         ignored = settings->GetIgnoreLayerCollision(layerA, layerB);
//
// Loading pushes the gravity into the 2D world (Physics2DWorld::GetWorld) and reports the solver
// values the world cannot take (README.md: the solver's compiled values). The world, the queries
// and the colliders read the rest on demand. Main thread.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class Physics2DSettings : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(Physics2DSettings, GlobalGameManager)
public:
    static constexpr int kLayerCount = 32;
    static constexpr float kMinimumValue = 0.0001f;

    // Registers the renamed fields, the world's re-creation after a single scene load, and starts
    // the 2D world; CleanupClass ends it.
    static void InitializeClass();
    static void CleanupClass();

    Physics2DSettings(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    // True when bit b of matrix entry a is clear (entry a alone is read; a missing entry
    // collides). A layer outside 0 ... 31 reports an error and answers false.
    bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const;
    // The world's gravity; any gravity but (0, 0) wakes the dynamic bodies it pulls.
    void ApplyGravity() const;
    // Sets the polygon skin radius from the contact offset, and warns once for each solver value
    // that differs from what the solver is compiled with.
    void ApplyBox2DSettings() const;

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity) { m_Gravity = gravity; }
    int32_t GetDefaultMaterialInstanceID() const { return m_DefaultMaterial.GetInstanceID(); }
    int32_t GetVelocityIterations() const { return m_VelocityIterations; }
    int32_t GetPositionIterations() const { return m_PositionIterations; }
    float GetVelocityThreshold() const { return m_VelocityThreshold; }
    float GetMaxLinearCorrection() const { return m_MaxLinearCorrection; }
    float GetMaxAngularCorrection() const { return m_MaxAngularCorrection; }
    float GetMaxTranslationSpeed() const { return m_MaxTranslationSpeed; }
    float GetMaxRotationSpeed() const { return m_MaxRotationSpeed; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    float GetBaumgarteScale() const { return m_BaumgarteScale; }
    float GetBaumgarteTimeOfImpactScale() const { return m_BaumgarteTimeOfImpactScale; }
    float GetTimeToSleep() const { return m_TimeToSleep; }
    float GetLinearSleepTolerance() const { return m_LinearSleepTolerance; }
    float GetAngularSleepTolerance() const { return m_AngularSleepTolerance; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetQueriesStartInColliders() const { return m_QueriesStartInColliders; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    void SetQueriesStartInColliders(bool start) { m_QueriesStartInColliders = start; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    bool GetCallbacksOnDisable() const { return m_CallbacksOnDisable; }
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    dynamic_array<uint32_t>& GetLayerCollisionMatrix() { return m_LayerCollisionMatrix; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void SetDefaults();

    PPtr<Object> m_DefaultMaterial;   // a PhysicsMaterial2D
    Vector2f m_Gravity;
    int32_t m_VelocityIterations;
    int32_t m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;   // degrees
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;   // degrees
    float m_DefaultContactOffset;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;   // degrees
    bool m_QueriesHitTriggers;
    bool m_QueriesStartInColliders;
    bool m_ChangeStopsCallbacks;
    bool m_CallbacksOnDisable;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
};

// The settings of manager slot 16, or null before the project's settings exist.
Physics2DSettings* GetPhysics2DSettings();
