#pragma once
// The engine assembly's managed classes of one area (ParticleSystemClasses.h): particle systems, their modules, collision events and extensions.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RendererClasses.h"
#include "ScriptingAPI/AnimationClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// A particle system (the native ParticleSystem): playback, its particles as 120-byte records read
// and replaced whole, and its main, emission, shape and colour-over-lifetime modules as small
// value structs that name the system (a struct made by a script names none: its setters raise a
// NullReferenceException and its plain getters answer 0). Every particle call waits for the
// system's update job first.
class ParticleSystem final : public Component
{
public:
    // The particle record as the particle area lays it out (ParticleScriptAccess.h).
    struct Particle
    {
        Vector3f m_Position{0.0f, 0.0f, 0.0f};
        Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
        Vector3f m_AnimatedVelocity{0.0f, 0.0f, 0.0f};
        Vector3f m_InitialVelocity{0.0f, 0.0f, 0.0f};
        Vector3f m_AxisOfRotation{0.0f, 1.0f, 0.0f};
        Vector3f m_Rotation{0.0f, 0.0f, 0.0f};
        Vector3f m_AngularVelocity{0.0f, 0.0f, 0.0f};
        Vector3f m_StartSize{1.0f, 1.0f, 1.0f};
        ColorRGBA32 m_StartColor{255, 255, 255, 255};
        uint32_t m_RandomSeed = 0;
        float m_Lifetime = 0.0f;
        float m_StartLifetime = 0.0f;
        float m_EmitAccumulator0 = 0.0f;
        float m_EmitAccumulator1 = 0.0f;
        Vector3f get_position() const { return m_Position; }
        void set_position(const Vector3f& value) { m_Position = value; }
        Vector3f get_velocity() const { return m_Velocity; }
        void set_velocity(const Vector3f& value) { m_Velocity = value; }
        float get_remainingLifetime() const { return m_Lifetime; }
        void set_remainingLifetime(float value) { m_Lifetime = value; }
        float get_startLifetime() const { return m_StartLifetime; }
        CV_STRUCT(Particle, cvb.SetDeclaringClass(ParticleSystem::StaticClass()),
                  CV_PRIVATE(m_Position, m_Velocity, m_AnimatedVelocity, m_InitialVelocity, m_AxisOfRotation,
                             m_Rotation, m_AngularVelocity, m_StartSize, m_StartColor, m_RandomSeed, m_Lifetime,
                             m_StartLifetime, m_EmitAccumulator0, m_EmitAccumulator1));
    };

    // A curve-or-constant value (mode 0 constant, 1 curve, 2 two curves, 3 two constants), the
    // particle area's ScriptingMinMaxCurve field for field.
    struct MinMaxCurve
    {
        int32_t m_Mode = 0;
        float m_CurveMultiplier = 0.0f;
        AnimationCurve* m_CurveMin = nullptr;
        AnimationCurve* m_CurveMax = nullptr;
        float m_ConstantMin = 0.0f;
        float m_ConstantMax = 0.0f;
        MinMaxCurve() = default;
        // One constant: mode 0, no curves, multiplier 0.
        MinMaxCurve(float constant) : m_ConstantMax(constant) {}
        float get_constant() const { return m_ConstantMax; }
        static MinMaxCurve Constant(float value)
        {
            MinMaxCurve curve;
            curve.m_ConstantMax = value;
            return curve;
        }
        static MinMaxCurve Curve(float multiplier, AnimationCurve* curve)
        {
            MinMaxCurve value;
            value.m_Mode = 1;
            value.m_CurveMultiplier = multiplier;
            value.m_CurveMax = curve;
            return value;
        }
        CV_STRUCT(MinMaxCurve, cvb.SetDeclaringClass(ParticleSystem::StaticClass()),
                  CV_PRIVATE(m_Mode, m_CurveMultiplier, m_CurveMin, m_CurveMax, m_ConstantMin, m_ConstantMax));
    };

    // A colour-or-gradient value (mode 0 one colour, 1 a gradient, 2 two colours, 3 two gradients,
    // 4 a random colour of a gradient).
    struct MinMaxGradient
    {
        int32_t m_Mode = 0;
        Gradient* m_GradientMin = nullptr;
        Gradient* m_GradientMax = nullptr;
        ColorRGBAf m_ColorMin{0.0f, 0.0f, 0.0f, 0.0f};
        ColorRGBAf m_ColorMax{0.0f, 0.0f, 0.0f, 0.0f};
        MinMaxGradient() = default;
        // One colour (mode 0), the other colour opaque black.
        MinMaxGradient(const ColorRGBAf& color) : m_ColorMin(0.0f, 0.0f, 0.0f, 1.0f), m_ColorMax(color) {}
        // One gradient (mode 1) as the upper one, both colours opaque black.
        MinMaxGradient(Gradient* gradient)
            : m_Mode(1), m_GradientMax(gradient), m_ColorMin(0.0f, 0.0f, 0.0f, 1.0f), m_ColorMax(0.0f, 0.0f, 0.0f, 1.0f)
        {
        }
        CV_STRUCT(MinMaxGradient, cvb.SetDeclaringClass(ParticleSystem::StaticClass()),
                  CV_PRIVATE(m_Mode, m_GradientMin, m_GradientMax, m_ColorMin, m_ColorMax));
    };

    struct MainModule
    {
        ParticleSystem* m_ParticleSystem = nullptr;
#include "ScriptingAPI/Members/ParticleMainModuleMembers.h"
        MinMaxCurve get_startLifetime() const
        {
            MinMaxCurve value;
            GetStartLifetime(m_ParticleSystem, &value);
            return value;
        }
        float get_startLifetimeMultiplier() const { return GetStartLifetimeMultiplier(m_ParticleSystem); }
        void set_startLifetimeMultiplier(float value) { SetStartLifetimeMultiplier(m_ParticleSystem, value); }
        void set_startSpeed(MinMaxCurve value) { SetStartSpeed(m_ParticleSystem, &value); }
        // The start size along the first axis.
        void set_startSize(MinMaxCurve value) { SetStartSizeX(m_ParticleSystem, &value); }
        float get_startSizeMultiplier() const { return GetStartSizeXMultiplier(m_ParticleSystem); }
        void set_startSizeMultiplier(float value) { SetStartSizeXMultiplier(m_ParticleSystem, value); }
        void set_startColor(MinMaxGradient value) { SetStartColor(m_ParticleSystem, &value); }
        float get_startSpeedMultiplier() const { return GetStartSpeedMultiplier(m_ParticleSystem); }
        void set_startSpeedMultiplier(float value) { SetStartSpeedMultiplier(m_ParticleSystem, value); }
        int32_t get_simulationSpace() const { return GetSimulationSpace(m_ParticleSystem); }
        void set_simulationSpace(int32_t value) { SetSimulationSpace(m_ParticleSystem, value); }
        int32_t get_maxParticles() const { return GetMaxParticles(m_ParticleSystem); }
        CV_STRUCT(MainModule, cvb.SetDeclaringClass(ParticleSystem::StaticClass()), CV_PRIVATE(m_ParticleSystem));
    };
    struct EmissionModule
    {
        ParticleSystem* m_ParticleSystem = nullptr;
#include "ScriptingAPI/Members/ParticleEmissionModuleMembers.h"
        void set_enabled(bool value) { SetEnabled(m_ParticleSystem, value); }
        CV_STRUCT(EmissionModule, cvb.SetDeclaringClass(ParticleSystem::StaticClass()), CV_PRIVATE(m_ParticleSystem));
    };
    struct ShapeModule
    {
        ParticleSystem* m_ParticleSystem = nullptr;
#include "ScriptingAPI/Members/ParticleShapeModuleMembers.h"
        bool get_enabled() const { return GetEnabled(m_ParticleSystem); }
        void set_shapeType(int32_t value) { SetShapeType(m_ParticleSystem, value); }
        void set_meshRenderer(MeshRenderer* renderer) { SetMeshRenderer(m_ParticleSystem, renderer); }
        void set_skinnedMeshRenderer(SkinnedMeshRenderer* renderer) { SetSkinnedMeshRenderer(m_ParticleSystem, renderer); }
        CV_STRUCT(ShapeModule, cvb.SetDeclaringClass(ParticleSystem::StaticClass()), CV_PRIVATE(m_ParticleSystem));
    };
    struct ColorOverLifetimeModule
    {
        ParticleSystem* m_ParticleSystem = nullptr;
#include "ScriptingAPI/Members/ParticleColorOverLifetimeModuleMembers.h"
        void set_color(MinMaxGradient value) { SetColor(m_ParticleSystem, &value); }
        CV_STRUCT(ColorOverLifetimeModule, cvb.SetDeclaringClass(ParticleSystem::StaticClass()),
                  CV_PRIVATE(m_ParticleSystem));
    };

#include "ScriptingAPI/Members/ParticleSystemMembers.h"
    MainModule get_main() { return MainModule{this}; }
    EmissionModule get_emission() { return EmissionModule{this}; }
    ShapeModule get_shape() { return ShapeModule{this}; }
    ColorOverLifetimeModule get_colorOverLifetime() { return ColorOverLifetimeModule{this}; }
    // Play, stop and clear act on this system and, with children, on the systems below it: depth
    // first, each before its children, siblings in order, through child game objects that all
    // carry a particle system (a child without one ends that branch). Stop behaviour 0 stops
    // emitting and clears, 1 stops emitting and lets the live particles finish.
    using SystemVisitor = cv::Delegate<bool(ParticleSystem*)>;
    void Play() { Play(true); }
    void Play(bool withChildren);
    void Stop() { Stop(true, 1); }
    void Stop(bool withChildren, int32_t stopBehavior);
    void Clear() { Clear(true); }
    void Clear(bool withChildren);
    // The visitor on this system, then (with children) on the systems below it until one asks to
    // stop (answers true); whether one did.
    bool IterateParticleSystems(bool withChildren, SystemVisitor* visitor);
    // Simulates t seconds at once and leaves the system paused; restart clears and restarts it
    // first, fixedTimeStep steps by the fixed time step instead of t's own steps.
    void Simulate(float t, bool restart = true, bool fixedTimeStep = true) { Internal_Simulate(this, t, restart, fixedTimeStep); }
    void Pause() { Internal_Pause(this); }
    void SetParticles(cv::Array<Particle>* particles) { SetParticles(particles, -1); }
    CV_CLASS(ParticleSystem, Component);

private:
    static bool IterateParticleSystemsRecursive(Transform* transform, SystemVisitor* visitor);
    // Made on first use and kept: play and clear allocate nothing after their first call.
    static inline SystemVisitor* s_PlayVisitor = nullptr;
    static inline SystemVisitor* s_ClearVisitor = nullptr;
};
static_assert(sizeof(ParticleSystem::Particle) == 120 && offsetof(ParticleSystem::Particle, m_StartColor) == 96 &&
              offsetof(ParticleSystem::Particle, m_EmitAccumulator1) == 116);
static_assert(sizeof(ParticleSystem::MinMaxCurve) == 32 && offsetof(ParticleSystem::MinMaxCurve, m_CurveMax) == 16);
static_assert(sizeof(ParticleSystem::MainModule) == sizeof(void*));

// One collision of a particle, as the system recorded it in its last update: where, the surface
// normal, the particle's velocity and the collider by instance id (its component through
// InstanceIDToColliderComponent: null for 0).
struct ParticleCollisionEvent
{
    Vector3f m_Intersection{0.0f, 0.0f, 0.0f};
    Vector3f m_Normal{0.0f, 0.0f, 0.0f};
    Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
    int32_t m_ColliderInstanceID = 0;
#include "ScriptingAPI/Members/ParticleCollisionEventMembers.h"
    Vector3f get_intersection() const { return m_Intersection; }
    Vector3f get_normal() const { return m_Normal; }
    Vector3f get_velocity() const { return m_Velocity; }
    Component* get_collider() const { return InstanceIDToColliderComponent(m_ColliderInstanceID); }
    CV_STRUCT(ParticleCollisionEvent, CV_PRIVATE(m_Intersection, m_Normal, m_Velocity, m_ColliderInstanceID));
};
static_assert(sizeof(ParticleCollisionEvent) == 40 && offsetof(ParticleCollisionEvent, m_ColliderInstanceID) == 36);

// The collision events of a particle system against one game object's collider, into a script's
// list (its storage grown when short; its count the number of events copied).
class ParticleSystemExtensionsImpl final : public System::Object
{
public:
#include "ScriptingAPI/Members/ParticleSystemExtensionsImplMembers.h"
    CV_CLASS(ParticleSystemExtensionsImpl, System::Object);
};

// The script-facing form of the collision events: a null or destroyed game object raises
// ArgumentNullException ("go"), then a null list ("collisionEvents"); the system is not checked.
class ParticleSystemCollisionExtensions final : public System::Object
{
public:
    static int32_t GetCollisionEvents(ParticleSystem* ps, GameObject* go,
                                      System::Collections::Generic::List<ParticleCollisionEvent>* collisionEvents);
    CV_CLASS(ParticleSystemCollisionExtensions, System::Object);
};
}  // namespace VexraEngine

#undef VEXRA_ROW
