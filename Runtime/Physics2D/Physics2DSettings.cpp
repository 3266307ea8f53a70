/*
 * Holds the values that tune 2D physics and carries them to where they act. Transfer moves the
 * fields to and from saved data, CheckConsistency forces them into usable ranges, and
 * AwakeFromLoad pushes the gravity into the live Box2D world and the contact offset into the
 * polygon skin radius. Class start-up creates that world and hooks its re-creation to the
 * unloading of the previous one; class clean-up undoes both. Writing m_Gravity or
 * m_DefaultContactOffset changes only the field: the matching Apply method has to run before an
 * existing world feels it.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_common.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Physics2D/CapsuleShape.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Physics2DSettings)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Physics2DSettings)

namespace
{
constexpr float kMaximumValue = 1e6f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Keeps a setting within kMinimumValue and upper, so neither 0 nor a negative number survives: -5
// becomes 0.0001, and 2e6 with an upper bound of 1e6 becomes 1e6. The negated test matters,
// because std::min would pass a NaN straight through.
float ClampSetting(float value, float upper)
{
    // A value that is not a number fails both comparisons: it becomes the lower bound.
    if (!(value >= Physics2DSettings::kMinimumValue))
        return Physics2DSettings::kMinimumValue;
    return std::min(value, upper);
}

// Fits RecreateWorldIfEmpty to the callback list by dropping its answer: a world that still holds
// objects simply stays.
void RecreateWorldAfterUnload() { Physics2DWorld::RecreateWorldIfEmpty(); }
}  // namespace

void Physics2DSettings::InitializeClass()
{
    // Each conversion names first a field that Transfer does not know and then the one it does, so
    // data saved under the first name still reaches its field.
    RegisterFieldNameConversion("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    RegisterFieldNameConversion("Physics2DSettings", "m_RaycastsHitTriggers", "m_QueriesHitTriggers");
    RegisterFieldNameConversion("Physics2DSettings", "m_RaycastsStartInColliders", "m_QueriesStartInColliders");
    RegisterFieldNameConversion("Physics2DSettings", "m_MinPenetrationForPenalty", "m_DefaultContactOffset");
    GetGlobalCallbackArrays().previousWorldUnloaded.Register(&RecreateWorldAfterUnload);
    InitializePhysics2D();
}

void Physics2DSettings::CleanupClass()
{
    // Has to name the same function that InitializeClass registered. It goes first, so the list no
    // longer points here once the world is gone.
    GetGlobalCallbackArrays().previousWorldUnloaded.Unregister(&RecreateWorldAfterUnload);
    CleanupPhysics2D();
}

Physics2DSettings::Physics2DSettings(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_LayerCollisionMatrix(label)
{
    SetDefaults();
}

// Fills the fields only and leaves Box2D alone, which lets the constructor use it; Reset adds the
// push into Box2D.
void Physics2DSettings::SetDefaults()
{
    m_DefaultMaterial = PPtr<Object>();
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_DefaultContactOffset = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    m_CallbacksOnDisable = true;
    // A set bit means the two layers collide, so all bits set lets each of the 32 layers meet
    // every other and itself.
    m_LayerCollisionMatrix.assign(kLayerCount, kAllLayers);
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    SetDefaults();
    ApplyBox2DSettings();
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // The solver gets at least one pass of each kind: 0 and negative counts become 1.
    m_VelocityIterations = std::max(m_VelocityIterations, 1);
    m_PositionIterations = std::max(m_PositionIterations, 1);
    m_VelocityThreshold = ClampSetting(m_VelocityThreshold, kMaximumValue);
    m_MaxLinearCorrection = ClampSetting(m_MaxLinearCorrection, kMaximumValue);
    m_MaxAngularCorrection = ClampSetting(m_MaxAngularCorrection, kMaximumValue);
    m_MaxTranslationSpeed = ClampSetting(m_MaxTranslationSpeed, kMaximumValue);
    m_MaxRotationSpeed = ClampSetting(m_MaxRotationSpeed, kMaximumValue);
    // The contact offset has a tighter bound than the others: 3 becomes 1. ApplyBox2DSettings
    // hands it on as the skin radius of polygons.
    m_DefaultContactOffset = ClampSetting(m_DefaultContactOffset, 1.0f);
    m_BaumgarteScale = ClampSetting(m_BaumgarteScale, kMaximumValue);
    m_BaumgarteTimeOfImpactScale = ClampSetting(m_BaumgarteTimeOfImpactScale, kMaximumValue);
    m_TimeToSleep = ClampSetting(m_TimeToSleep, kMaximumValue);
    m_LinearSleepTolerance = ClampSetting(m_LinearSleepTolerance, kMaximumValue);
    m_AngularSleepTolerance = ClampSetting(m_AngularSleepTolerance, kMaximumValue);
    // A gravity that is not finite would poison every body it pulls.
    if (!std::isfinite(m_Gravity.x) || !std::isfinite(m_Gravity.y))
        m_Gravity = Vector2f(0.0f, -9.81f);
}

void Physics2DSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading replaces only the fields; these calls carry them over. Without a world ApplyGravity
    // does nothing.
    ApplyGravity();
    ApplyBox2DSettings();
}

bool Physics2DSettings::GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const
{
    // Both numbers must be in range before use: layerA is an index, and layerB a shift count that
    // has to stay below 32 for a 32-bit value.
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        ErrorString(Format("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1).c_str());
        return false;
    }
    // Loading or the non-const getter can leave fewer than 32 entries, so the index is checked
    // against the real size too.
    if (static_cast<size_t>(layerA) >= m_LayerCollisionMatrix.size())
        return false;
    // With entry 3 at 0xFFFFFFDF bit 5 is clear, so (3, 5) answers true. (5, 3) reads bit 3 of
    // entry 5 instead, so both entries must be changed together for the answer not to depend on
    // the order.
    return (m_LayerCollisionMatrix[layerA] & (1u << layerB)) == 0;
}

void Physics2DSettings::ApplyGravity() const
{
    b2World* world = Physics2DWorld::GetWorld();
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    // Box2D does not move sleeping bodies, and SetGravity wakes none, so they would hang in place
    // under a new gravity. With no gravity there is nothing to wake them for.
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // Static and kinematic bodies do not respond to gravity, and a gravity scale of 0 cancels
        // it.
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
            body->SetAwake(true);   // also restarts its sleep time
    }
}

void Physics2DSettings::ApplyBox2DSettings() const
{
    SetPolygonSkinRadius(m_DefaultContactOffset);
    // The solver keeps these values compiled in; a setting moved from both its default and the
    // compiled value has no effect, which the project is told once per load.
    struct SolverValue
    {
        const char* name;
        float value;
        float defaultValue;
        float compiled;   // in the setting's unit
    };
    // Box2D keeps its angles in radians, so the three angular rows give the compiled value as
    // plain degrees: 8, 90 and 2.
    const SolverValue values[] = {
        {"m_MaxLinearCorrection", m_MaxLinearCorrection, 0.2f, b2_maxLinearCorrection},
        {"m_MaxAngularCorrection", m_MaxAngularCorrection, 8.0f, 8.0f},
        {"m_MaxTranslationSpeed", m_MaxTranslationSpeed, 100.0f, b2_maxTranslation},
        {"m_MaxRotationSpeed", m_MaxRotationSpeed, 360.0f, 90.0f},
        {"m_BaumgarteScale", m_BaumgarteScale, 0.2f, b2_baumgarte},
        {"m_BaumgarteTimeOfImpactScale", m_BaumgarteTimeOfImpactScale, 0.75f, b2_toiBaumgarte},
        {"m_TimeToSleep", m_TimeToSleep, 0.5f, b2_timeToSleep},
        {"m_LinearSleepTolerance", m_LinearSleepTolerance, 0.01f, b2_linearSleepTolerance},
        {"m_AngularSleepTolerance", m_AngularSleepTolerance, 2.0f, 2.0f},
    };
    for (const SolverValue& setting : values)
    {
        // A rotation speed of 360 (the default) or 90 (the compiled value) stays silent, while 180
        // warns. The comparison is exact, so the defaults in this table must match those in
        // SetDefaults digit for digit.
        if (setting.value != setting.defaultValue && setting.value != setting.compiled)
            WarningString(Format("Physics2DSettings: %s %g has no effect: the 2D solver uses its built-in value %g",
                                 setting.name, setting.value, setting.compiled)
                              .c_str());
    }
}

template <class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // The strings are the saved names. Renaming one needs a conversion in InitializeClass, or data
    // saved earlier no longer finds its field.
    transfer.Transfer(m_Gravity, "m_Gravity", kTransferAsCompactValue);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_DefaultContactOffset, "m_DefaultContactOffset");
    transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_QueriesStartInColliders, "m_QueriesStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    transfer.Transfer(m_CallbacksOnDisable, "m_CallbacksOnDisable");
    // Closes the run of bools, so that adding or removing one does not push the matrix off its
    // boundary.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kHideInEditorMask);
}

Physics2DSettings* GetPhysics2DSettings()
{
    // Null while the manager does not exist, so callers must test the result before using it.
    return static_cast<Physics2DSettings*>(GetGameManagerIfExists(kPhysics2DSettings));
}
