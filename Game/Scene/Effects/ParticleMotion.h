#pragma once
// Behaviours that give the live particles of their object's particle system a destination after
// the engine emitted them, and one that colours listed systems. The movers cache the system at
// Start and, every frame, read the live particles into a buffer kept from frame to frame (grown
// to the system's maximum when that grows), move their positions and write them back:
//
// - `ParticleTargetLerp`: toward `target` by speed x frame time of the way (unclamped: above 1
//   the particles overshoot).
// - `ParticleTargetSlerp`: the same by unclamped spherical interpolation about the world origin.
// - `ParticleChainSlerp`: each particle toward the one after it (where it stood at the frame's
//   start); the last keeps its place.
// - `ParticleTargetHoming`: after `Begin` (the target placed first), toward the target at a speed
//   that covers the starting distance in about 0.3 s, each frame after the first, until the
//   system stops playing. `Begin` again stops the running routine before starting its own.
// - `ParticleSplineEmitter`: the same homing, which the skill effect presenters launch on the
//   effect objects under them (`Launch` after placing `target`).
// - `ParticleCurveFlow`: each particle carried along the field of a `VelocityFieldCurve`: the
//   nearest field point within the radius (read from the curve at Start; ties keep the earlier
//   point) gives direction x magnitude x `alongSpeed`, plus `towardSpeed` along the unit vector
//   to that point, times the object's world scale per axis and the frame time. Out of reach the
//   empty point at the origin stands in (only the toward term, aimed at the origin). The system
//   is switched to world space at Start; without a curve the particles are written back as read.
// - `ParticleColorSetter`: at Start, each group's gradient as the colour over lifetime of each of
//   its systems.
//
// Without a system or target nothing moves (one log line per behaviour). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/FieldDecorationAttributes.h"
#include "ScriptingAPI/ParticleSystemClasses.h"
#include "Game/Scene/Effects/VelocityFieldCurve.h"

namespace Game
{
// The particle system, buffer and live count the movers share, and the frame's read and write.
class ParticleMoverBase : public VexraEngine::MonoBehaviour
{
public:
    using Particle = VexraEngine::ParticleSystem::Particle;

    VexraEngine::ParticleSystem* particleSystem = nullptr;
    cv::Array<Particle>* buffer = nullptr;
    bool reported = false;

    void Start() { particleSystem = GetComponent<VexraEngine::ParticleSystem>(); }
    // The live particles read into the buffer (their count stored); false without a system.
    bool ReadParticles(int32_t& liveCount);
    void WriteParticles(int32_t liveCount);
    // False (logged once) without a live system or, when `needsTarget`, without `target`.
    bool Ready(VexraEngine::Transform* target, bool needsTarget);

    CV_CLASS(ParticleMoverBase, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(particleSystem, buffer, reported),
             CV_METHODS(Start));
};

// The two movers toward a target: by a straight step or along the arc about the origin.
class ParticleTargetLerp : public ParticleMoverBase
{
public:
    VexraEngine::Transform* target = nullptr;
    float speed = 5.0f;
    int32_t liveCount = 0;

    void Update();

    CV_CLASS(ParticleTargetLerp, ParticleMoverBase, CV_SERIALIZED(target, speed), CV_NONSERIALIZED(liveCount),
             CV_METHODS(Update));

protected:
    virtual Vector3f Toward(const Vector3f& from, const Vector3f& to, float k) const;
};

class ParticleTargetSlerp final : public ParticleTargetLerp
{
public:
    CV_CLASS(ParticleTargetSlerp, ParticleTargetLerp);

protected:
    Vector3f Toward(const Vector3f& from, const Vector3f& to, float k) const override;
};

class ParticleChainSlerp final : public ParticleMoverBase
{
public:
    float speed = 5.0f;
    int32_t liveCount = 0;

    void Update();

    CV_CLASS(ParticleChainSlerp, ParticleMoverBase, CV_SERIALIZED(speed), CV_NONSERIALIZED(liveCount),
             CV_METHODS(Update));
};

class ParticleTargetHoming : public ParticleMoverBase
{
public:
    static constexpr float kSpeedPerDistance = 3.3f;

    VexraEngine::Transform* target = nullptr;
    float speed = 5.0f;
    int32_t liveCount = 0;
    VexraEngine::Coroutine* routine = nullptr;

    void Begin();

    CV_CLASS(ParticleTargetHoming, ParticleMoverBase, CV_SERIALIZED(target, speed),
             CV_NONSERIALIZED(liveCount, routine), CV_METHODS(Begin));
};

class ParticleSplineEmitter final : public ParticleTargetHoming
{
public:
    VexraEngine::Transform* get_Target() const { return target; }
    // Begin, the system looked up first when its Start has not run yet (an object shown and
    // launched in one frame).
    void Launch();

    CV_CLASS(ParticleSplineEmitter, ParticleTargetHoming, CV_METHODS(Launch));
};

class ParticleCurveFlow final : public VexraEngine::MonoBehaviour
{
public:
    using Particle = VexraEngine::ParticleSystem::Particle;
    static constexpr int32_t kWorldSpace = 1;

    VelocityFieldCurve* source = nullptr;
    float alongSpeed = 1.0f;
    float towardSpeed = 0.0f;
    VexraEngine::ParticleSystem* particleSystem = nullptr;
    float radius = 5.0f;
    cv::Array<Particle>* buffer = nullptr;

    void Start();
    void Update();
    // The first of the source's points nearest to `at` within the radius; the empty point when
    // none is (or there is no source).
    VelocityFieldPoint NearestPoint(const Vector3f& at) const;

    CV_CLASS(ParticleCurveFlow, VexraEngine::MonoBehaviour, CV_SERIALIZED(source),
             VEXRA_FIELD_HEADER("VelocitySource"),
             VEXRA_FIELD_TOOLTIP("Use Bezier Curve to drive particle's position and velocity"),
             CV_SERIALIZED(alongSpeed), VEXRA_FIELD_HEADER("Particle Control"),
             VEXRA_FIELD_TOOLTIP("How fast the particle will move along the curve"), CV_SERIALIZED(towardSpeed),
             VEXRA_FIELD_TOOLTIP("How fast the particle will move to the curve"),
             CV_SERIALIZED(particleSystem, radius), CV_NONSERIALIZED(buffer), CV_METHODS(Start, Update));
};

// One colour group: a reference nothing reads, the systems and their gradient (a serialized
// record: the setter's groups are stored with it).
class ParticleColorGroup final : public System::Object
{
public:
    VexraEngine::Object* label = nullptr;
    cv::Array<VexraEngine::ParticleSystem*>* systems = nullptr;
    VexraEngine::Gradient* gradient = nullptr;

    CV_CLASS(ParticleColorGroup, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(label, systems, gradient));
};

class ParticleColorSetter final : public VexraEngine::MonoBehaviour
{
public:
    cv::Array<ParticleColorGroup*>* groups = nullptr;

    void Start();

    CV_CLASS(ParticleColorSetter, VexraEngine::MonoBehaviour, CV_SERIALIZED(groups), CV_METHODS(Start));
};
}  // namespace Game
