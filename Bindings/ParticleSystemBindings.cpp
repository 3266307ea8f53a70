// The native side of VexraEngine.ParticleSystem, its main, emission, shape and colour-over-lifetime
// modules, ParticleCollisionEvent and ParticleSystemExtensionsImpl, over the particle area's script
// access (Runtime/Particles/ParticleScriptAccess.h) and its modules.
//
// Module calls take the system first: a null or destroyed one (a module struct a script made
// itself) raises System.NullReferenceException "Do not create your own module instances, get them
// from a ParticleSystem instance" from the setters and GetStartLifetime, and answers 0 from the
// plain getters. A setter waits for the system's update job, writes the module and marks the
// system changed from script (it leaves the closed-form path until its next play). Arrays and
// lists from scripts are bounded by their own length before anything is written.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Bindings/BindingsCalls.h"
#include "Bindings/ListOutput.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Particles/Modules/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleScriptAccess.h"
#include "Runtime/Particles/ParticleSystem.h"

using ManagedParticle = VexraEngine::ParticleSystem::Particle;
using ManagedCurve = VexraEngine::ParticleSystem::MinMaxCurve;
using ManagedGradient = VexraEngine::ParticleSystem::MinMaxGradient;

static_assert(sizeof(ManagedParticle) == sizeof(ScriptParticle));
static_assert(offsetof(ManagedParticle, m_Position) == offsetof(ScriptParticle, position) &&
              offsetof(ManagedParticle, m_Velocity) == offsetof(ScriptParticle, velocity) &&
              offsetof(ManagedParticle, m_AnimatedVelocity) == offsetof(ScriptParticle, animatedVelocity) &&
              offsetof(ManagedParticle, m_InitialVelocity) == offsetof(ScriptParticle, birthEmitterVelocity) &&
              offsetof(ManagedParticle, m_AxisOfRotation) == offsetof(ScriptParticle, axisOfRotation) &&
              offsetof(ManagedParticle, m_Rotation) == offsetof(ScriptParticle, rotation) &&
              offsetof(ManagedParticle, m_AngularVelocity) == offsetof(ScriptParticle, angularVelocity) &&
              offsetof(ManagedParticle, m_StartSize) == offsetof(ScriptParticle, size) &&
              offsetof(ManagedParticle, m_StartColor) == offsetof(ScriptParticle, color) &&
              offsetof(ManagedParticle, m_RandomSeed) == offsetof(ScriptParticle, randomSeed) &&
              offsetof(ManagedParticle, m_Lifetime) == offsetof(ScriptParticle, remainingLifetime) &&
              offsetof(ManagedParticle, m_StartLifetime) == offsetof(ScriptParticle, startLifetime) &&
              offsetof(ManagedParticle, m_EmitAccumulator0) == offsetof(ScriptParticle, emitAccumulator));
static_assert(sizeof(VexraEngine::ParticleCollisionEvent) == sizeof(ScriptCollisionEvent));
static_assert(offsetof(VexraEngine::ParticleCollisionEvent, m_Intersection) == offsetof(ScriptCollisionEvent, intersection) &&
              offsetof(VexraEngine::ParticleCollisionEvent, m_Normal) == offsetof(ScriptCollisionEvent, normal) &&
              offsetof(VexraEngine::ParticleCollisionEvent, m_Velocity) == offsetof(ScriptCollisionEvent, velocity) &&
              offsetof(VexraEngine::ParticleCollisionEvent, m_ColliderInstanceID) ==
                  offsetof(ScriptCollisionEvent, colliderInstanceID));
static_assert(sizeof(ManagedCurve) == sizeof(ScriptingMinMaxCurve) &&
              offsetof(ManagedCurve, m_CurveMultiplier) == offsetof(ScriptingMinMaxCurve, curveMultiplier) &&
              offsetof(ManagedCurve, m_CurveMin) == offsetof(ScriptingMinMaxCurve, curveMin) &&
              offsetof(ManagedCurve, m_CurveMax) == offsetof(ScriptingMinMaxCurve, curveMax) &&
              offsetof(ManagedCurve, m_ConstantMin) == offsetof(ScriptingMinMaxCurve, constantMin) &&
              offsetof(ManagedCurve, m_ConstantMax) == offsetof(ScriptingMinMaxCurve, constantMax));

namespace
{
constexpr const char* kOwnModuleMessage =
    "Do not create your own module instances, get them from a ParticleSystem instance";

ParticleSystem* SystemOrNull(ScriptingObject* system) { return ::NativeOrNull<ParticleSystem>(system); }

// The system a module setter writes, its update job done.
ParticleSystem& SystemForWrite(ScriptingObject* system)
{
    ParticleSystem* native = SystemOrNull(system);
    if (native == nullptr)
        Scripting::RaiseNullReferenceException("%s", kOwnModuleMessage);
    native->SyncJobs(true);
    return *native;
}

void MarkChangedFromScript(ParticleSystem& system) { system.GetPlayback().proceduralBroken = true; }

ParticleSystemModules& ModulesOf(ParticleSystem& system) { return system.GetModules(); }

// The managed animation curves' native curves, and new managed copies.
const AnimationCurve* NativeCurveOf(void* managed)
{
    return managed != nullptr ? static_cast<const AnimationCurve*>(static_cast<VexraEngine::AnimationCurve*>(managed)->m_Ptr)
                              : nullptr;
}
void* NewManagedCurve(const AnimationCurve& copy)
{
    VexraEngine::AnimationCurve* curve = VexraEngine::AnimationCurve::Create();
    if (curve->m_Ptr != nullptr)
        *static_cast<AnimationCurve*>(curve->m_Ptr) = copy;
    return curve;
}
constexpr ManagedCurveAccess kCurveAccess{&NativeCurveOf, &NewManagedCurve};

void CurveFromScript(MinMaxCurve& curve, const ManagedCurve* managed)
{
    curve.FromScripting(*reinterpret_cast<const ScriptingMinMaxCurve*>(managed), kCurveAccess);
}

void SetMultiplier(MinMaxCurve& curve, float value)
{
    curve.scalar = value;
    curve.BuildOptimizedCurves();
}

// The gradient a managed gradient carries, or the default one for a missing gradient.
void CopyGradient(Gradient& into, VexraEngine::Gradient* managed)
{
    const Gradient* native = managed != nullptr ? static_cast<const Gradient*>(managed->m_Ptr) : nullptr;
    into = native != nullptr ? *native : Gradient();
}

// Mode 0 one colour, 1 and 4 one gradient, 2 two colours, 3 two gradients; another mode is one colour.
void GradientFromScript(MinMaxGradient& value, const ManagedGradient& managed)
{
    const uint16_t mode = managed.m_Mode >= 0 && managed.m_Mode <= 4 ? static_cast<uint16_t>(managed.m_Mode) : 0;
    value.SetMode(mode);
    value.minColor = managed.m_ColorMin;
    value.maxColor = managed.m_ColorMax;
    if (mode == 1 || mode == 3 || mode == 4)
        CopyGradient(value.GetOrCreateMaxGradient(), managed.m_GradientMax);
    if (mode == 3)
        CopyGradient(value.GetOrCreateMinGradient(), managed.m_GradientMin);
}

const ManagedGradient& GradientArgument(const ManagedGradient* value)
{
    if (value == nullptr)
        Scripting::RaiseNullReferenceException("(null)");
    return *value;
}

template <class T>
cv::Array<T>& ArrayArgument(System::Array* array, const char* name)
{
    if (array == nullptr)
        Scripting::RaiseNullReferenceException("%s", name);
    return *static_cast<cv::Array<T>*>(array);
}
}  // namespace

// --- ParticleSystem/MainModule -------------------------------------------------------------------

void MainModule_GetStartLifetime(ScriptingObject* system, ManagedCurve* out)
{
    ParticleSystem* native = SystemOrNull(system);
    if (native == nullptr)
        Scripting::RaiseNullReferenceException("%s", kOwnModuleMessage);
    ModulesOf(*native).initial.startLifetime.ToScripting(*reinterpret_cast<ScriptingMinMaxCurve*>(out), kCurveAccess);
}
namespace
{
using InitialCurve = MinMaxCurve InitialModule::*;
void SetInitialCurve(ScriptingObject* system, InitialCurve field, const ManagedCurve* value)
{
    ParticleSystem& native = SystemForWrite(system);
    CurveFromScript(ModulesOf(native).initial.*field, value);
    MarkChangedFromScript(native);
}
void SetInitialMultiplier(ScriptingObject* system, InitialCurve field, float value)
{
    ParticleSystem& native = SystemForWrite(system);
    SetMultiplier(ModulesOf(native).initial.*field, value);
    MarkChangedFromScript(native);
}
float InitialMultiplier(ScriptingObject* system, InitialCurve field)
{
    ParticleSystem* native = SystemOrNull(system);
    return native != nullptr ? (ModulesOf(*native).initial.*field).scalar : 0.0f;
}
}  // namespace
void MainModule_SetStartLifetimeMultiplier(ScriptingObject* system, float value)
{
    SetInitialMultiplier(system, &InitialModule::startLifetime, value);
}
float MainModule_GetStartLifetimeMultiplier(ScriptingObject* system)
{
    return InitialMultiplier(system, &InitialModule::startLifetime);
}
void MainModule_SetStartSpeed(ScriptingObject* system, ManagedCurve* value)
{
    SetInitialCurve(system, &InitialModule::startSpeed, value);
}
void MainModule_SetStartSpeedMultiplier(ScriptingObject* system, float value)
{
    SetInitialMultiplier(system, &InitialModule::startSpeed, value);
}
float MainModule_GetStartSpeedMultiplier(ScriptingObject* system)
{
    return InitialMultiplier(system, &InitialModule::startSpeed);
}
void MainModule_SetStartSizeX(ScriptingObject* system, ManagedCurve* value)
{
    SetInitialCurve(system, &InitialModule::startSize, value);
}
void MainModule_SetStartSizeXMultiplier(ScriptingObject* system, float value)
{
    SetInitialMultiplier(system, &InitialModule::startSize, value);
}
float MainModule_GetStartSizeXMultiplier(ScriptingObject* system)
{
    return InitialMultiplier(system, &InitialModule::startSize);
}
void MainModule_SetStartColor(ScriptingObject* system, ManagedGradient* value)
{
    ParticleSystem& native = SystemForWrite(system);
    GradientFromScript(ModulesOf(native).initial.startColor, GradientArgument(value));
    MarkChangedFromScript(native);
}
// Waits for the update job like every other setter: the step reads the space while it runs.
void MainModule_SetSimulationSpace(ScriptingObject* system, int32_t space)
{
    ParticleSystem& native = SystemForWrite(system);
    SetScriptSimulationSpace(native, space);
    MarkChangedFromScript(native);
}
int32_t MainModule_GetSimulationSpace(ScriptingObject* system)
{
    ParticleSystem* native = SystemOrNull(system);
    return native != nullptr ? GetScriptSimulationSpace(*native) : 0;
}
int32_t MainModule_GetMaxParticles(ScriptingObject* system)
{
    ParticleSystem* native = SystemOrNull(system);
    return native != nullptr ? GetScriptMaxParticles(*native) : 0;
}

// --- ParticleSystem/EmissionModule, ShapeModule, ColorOverLifetimeModule --------------------------

void EmissionModule_SetEnabled(ScriptingObject* system, int32_t enabled)
{
    ParticleSystem& native = SystemForWrite(system);
    ModulesOf(native).emission.enabled = enabled != 0;
    MarkChangedFromScript(native);
}

int32_t ShapeModule_GetEnabled(ScriptingObject* system)
{
    ParticleSystem* native = SystemOrNull(system);
    return native != nullptr && ModulesOf(*native).shape.enabled ? 1 : 0;
}
// A type outside the shapes is taken into their range, as a loaded one is.
void ShapeModule_SetShapeType(ScriptingObject* system, int32_t type)
{
    ParticleSystem& native = SystemForWrite(system);
    ModulesOf(native).shape.type = std::clamp<int32_t>(type, ShapeModule::kSphere, ShapeModule::kBoxEdge);
    MarkChangedFromScript(native);
}
namespace
{
template <class T>
void SetShapeRenderer(ScriptingObject* system, ScriptingObject* renderer, PPtr<T> ShapeModule::*field)
{
    ParticleSystem& native = SystemForWrite(system);
    const Object* object = ::NativeOrNull<Object>(renderer);
    const int32_t id = object != nullptr ? object->GetInstanceID() : 0;
    ShapeModule& shape = ModulesOf(native).shape;
    if ((shape.*field).GetInstanceID() != id)
    {
        shape.*field = PPtr<T>::FromInstanceID(id);
        shape.ForgetMesh();
    }
    MarkChangedFromScript(native);
}
}  // namespace
void ShapeModule_SetMeshRenderer(ScriptingObject* system, ScriptingObject* renderer)
{
    SetShapeRenderer(system, renderer, &ShapeModule::meshRenderer);
}
void ShapeModule_SetSkinnedMeshRenderer(ScriptingObject* system, ScriptingObject* renderer)
{
    SetShapeRenderer(system, renderer, &ShapeModule::skinnedMeshRenderer);
}

void ColorOverLifetimeModule_SetColor(ScriptingObject* system, ManagedGradient* value)
{
    ParticleSystem& native = SystemForWrite(system);
    GradientFromScript(ModulesOf(native).color.gradient, GradientArgument(value));
    MarkChangedFromScript(native);
}

// --- ParticleSystem ------------------------------------------------------------------------------

int32_t ParticleSystem_get_isPlaying(ScriptingObject* self)
{
    ParticleSystem* native = ScriptingObjectToNative<ParticleSystem>(&self);
    native->SyncJobs(true);
    return native->IsPlaying() ? 1 : 0;
}
int32_t ParticleSystem_get_particleCount(ScriptingObject* self)
{
    return static_cast<int32_t>(GetScriptParticleCount(*ScriptingObjectToNative<ParticleSystem>(&self)));
}
void ParticleSystem_SetParticles(ScriptingObject* self, System::Array* particles, int32_t size)
{
    ParticleSystem* native = ScriptingObjectToNative<ParticleSystem>(&self);
    cv::Array<ManagedParticle>& array = ArrayArgument<ManagedParticle>(particles, "particles");
    SetScriptParticles(*native, reinterpret_cast<ScriptParticle*>(array.Elements()), size, array.Length());
}
int32_t ParticleSystem_GetParticles(ScriptingObject* self, System::Array* particles)
{
    ParticleSystem* native = ScriptingObjectToNative<ParticleSystem>(&self);
    cv::Array<ManagedParticle>& array = ArrayArgument<ManagedParticle>(particles, "particles");
    return GetScriptParticles(*native, reinterpret_cast<ScriptParticle*>(array.Elements()), array.Length());
}
int32_t ParticleSystem_Internal_Play(ScriptingObject* system)
{
    ParticleSystem* native = ScriptingObjectToNative<ParticleSystem>(&system);
    native->SyncJobs(true);
    native->Play(true);
    return 0;
}
// A behaviour other than the two stops is the default one (stop emitting and clear).
int32_t ParticleSystem_Internal_Stop(ScriptingObject* system, int32_t stopBehavior)
{
    ParticleSystem* native = ScriptingObjectToNative<ParticleSystem>(&system);
    native->SyncJobs(true);
    native->Stop(stopBehavior == ParticleSystem::kStopEmitting ? ParticleSystem::kStopEmitting
                                                               : ParticleSystem::kStopEmittingAndClear);
    return 0;
}
int32_t ParticleSystem_Internal_Clear(ScriptingObject* system)
{
    ParticleSystem* native = ScriptingObjectToNative<ParticleSystem>(&system);
    native->SyncJobs(true);
    native->Clear();
    return 0;
}

// Count particles at once with the system's own settings (none for 0 or fewer).
void ParticleSystem_Emit(ScriptingObject* self, int32_t count)
{
    ScriptingObjectToNative<ParticleSystem>(&self)->EmitFromScript(count);
}
// Simulate leaves the system paused; a time that is no number or below 0 counts as 0.
int32_t ParticleSystem_Internal_Simulate(ScriptingObject* system, float t, int32_t restart, int32_t fixedTimeStep)
{
    ParticleSystem* native = ScriptingObjectToNative<ParticleSystem>(&system);
    native->Simulate((fixedTimeStep != 0 ? ParticleSystem::kSimulateFixedStep : 0u) |
                         (restart != 0 ? ParticleSystem::kSimulateRestart : 0u),
                     t);
    return 0;
}
int32_t ParticleSystem_Internal_Pause(ScriptingObject* system)
{
    ScriptingObjectToNative<ParticleSystem>(&system)->Pause();
    return 0;
}

// --- ParticleCollisionEvent, ParticleSystemExtensionsImpl ---------------------------------------

// The component of the id, loaded from its file when not in memory; 0, a missing object and one
// that is no component (the script reads the result as a Component) give null.
ScriptingObject* ParticleCollisionEvent_InstanceIDToColliderComponent(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = PPtr<Object>::FromInstanceID(instanceID);
    return dynamic_cast<Vexra::Component*>(object) != nullptr ? Scripting::WrapperForObject(object) : nullptr;
}

// The list's storage is grown to the system's total events, the game object's collider's events are
// copied, and the count becomes the number copied (the slots past them are not the script's).
int32_t ParticleSystemExtensionsImpl_GetCollisionEvents(ScriptingObject* system, ScriptingObject* gameObject,
                                                        System::Object* list)
{
    ParticleSystem* native = ScriptingObjectToNative<ParticleSystem>(&system);
    GameObject* go = ScriptingObjectToNative<GameObject>(&gameObject);
    auto& events = ListOutput::ListOf<VexraEngine::ParticleCollisionEvent>(list, "collisionEvents");
    const int32_t total = static_cast<int32_t>(GetScriptCollisionEventCount(*native));
    VexraEngine::ParticleCollisionEvent* out = ListOutput::Resize(events, total);
    const int32_t copied =
        total > 0 ? GetScriptCollisionEvents(*native, go->GetInstanceID(), reinterpret_cast<ScriptCollisionEvent*>(out), total)
                  : 0;
    events._size = copied;
    return copied;
}
