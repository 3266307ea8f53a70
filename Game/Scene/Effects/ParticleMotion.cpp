/*
 * Moves particles the engine has already emitted by rewriting their positions in a buffer. The
 * target and chain movers share one sequence: a readiness check, a read, a loop over the live
 * range and a write-back. Homing runs that sequence in a coroutine instead of Update, and the
 * curve flow keeps its own buffer and checks because it stands outside the shared base. The colour
 * setter does its work once, at Start.
 */
#include "Game/Scene/Effects/ParticleMotion.h"

namespace Game
{
namespace
{
cv::Coroutine HomeParticles(ParticleTargetHoming* owner)
{
    // Waiting a frame first lets Begin store the routine's handle before the last line here can
    // clear it.
    co_yield nullptr;
    for (;;)
    {
        if (!VexraEngine::Object::op_Implicit(owner->particleSystem) || !owner->particleSystem->get_isPlaying())
            break;
        co_yield nullptr;
        // A frame has passed since the playing check, and the system or target may have been
        // destroyed meanwhile, so both are tested again before use.
        if (!owner->Ready(owner->target, true) || !owner->ReadParticles(owner->liveCount))
            break;
        const float step = owner->speed * VexraEngine::Time::get_deltaTime();
        const Vector3f goal = owner->target->get_position();
        ParticleTargetHoming::Particle* particles = owner->buffer->begin();
        // MoveTowards stops at the goal, so a particle closer than one step lands on it: speed 33
        // and a 0.02 s frame give a step of 0.66.
        for (int32_t i = 0; i < owner->liveCount; ++i)
            particles[i].set_position(VexraEngine::Vector3::MoveTowards(particles[i].get_position(), goal, step));
        owner->WriteParticles(owner->liveCount);
    }
    owner->routine = nullptr;
}
}  // namespace

bool ParticleMoverBase::Ready(VexraEngine::Transform* target, bool needsTarget)
{
    if (VexraEngine::Object::op_Implicit(particleSystem) && (!needsTarget || VexraEngine::Object::op_Implicit(target)))
        return true;
    // The flag stays set, so a second loss of the system or target is silent even if they were
    // found again in between.
    if (!reported)
    {
        reported = true;
        VexraEngine::Debug::LogError(
            cv::Concat({get_name(), cv::Str(": no particle system"), cv::Str(needsTarget ? " or target" : ""),
                        cv::Str(" to move")}),
            this);
    }
    return false;
}

bool ParticleMoverBase::ReadParticles(int32_t& liveCount)
{
    liveCount = 0;
    if (!VexraEngine::Object::op_Implicit(particleSystem))
        return false;
    const int32_t most = particleSystem->get_main().get_maxParticles();
    // Sizing by the maximum rather than the present count lets one array serve while the number of
    // live particles rises and falls.
    if (buffer == nullptr || buffer->Length() < most)
        buffer = cv::Array<Particle>::New(most);
    liveCount = particleSystem->GetParticles(buffer);
    return true;
}

void ParticleMoverBase::WriteParticles(int32_t liveCount) { particleSystem->SetParticles(buffer, liveCount); }

Vector3f ParticleTargetLerp::Toward(const Vector3f& from, const Vector3f& to, float k) const
{
    return from + (to - from) * k;
}

// The inherited Update calls this through the virtual, so the arc mover needs no loop of its own.
Vector3f ParticleTargetSlerp::Toward(const Vector3f& from, const Vector3f& to, float k) const
{
    return VexraEngine::Vector3::SlerpUnclamped(from, to, k);
}

void ParticleTargetLerp::Update()
{
    if (!Ready(target, true) || !ReadParticles(liveCount))
        return;
    // This is a share of the remaining way, not a distance: speed 5 and a 0.02 s frame give 0.1,
    // so ten such frames leave about 35% of the gap and the approach slows near the target.
    const float k = speed * VexraEngine::Time::get_deltaTime();
    const Vector3f goal = target->get_position();
    Particle* particles = buffer->begin();
    for (int32_t i = 0; i < liveCount; ++i)
        particles[i].set_position(Toward(particles[i].get_position(), goal, k));
    WriteParticles(liveCount);
}

void ParticleChainSlerp::Update()
{
    if (!Ready(nullptr, false) || !ReadParticles(liveCount))
        return;
    const float k = speed * VexraEngine::Time::get_deltaTime();
    Particle* particles = buffer->begin();
    // Ascending order matters: particle j reads j + 1 before that one moves, whereas a descending
    // walk would pass each move down the chain within a frame. With no or one live particle the
    // loop does not run.
    for (int32_t j = 0; j + 1 < liveCount; ++j)
        particles[j].set_position(VexraEngine::Vector3::SlerpUnclamped(particles[j].get_position(),
                                                                       particles[j + 1].get_position(), k));
    WriteParticles(liveCount);
}

void ParticleTargetHoming::Begin()
{
    if (!Ready(target, true))
        return;
    // The distance is measured from this object, not from each particle, and replaces the
    // serialized speed: 10 units away gives 33 units a second.
    speed = VexraEngine::Vector3::Distance(target->get_position(), get_transform()->get_position()) * kSpeedPerDistance;
    // Two routines at once would step the particles twice a frame, and the older one would clear
    // the newer one's handle on ending.
    if (routine != nullptr)
        StopCoroutine(routine);
    routine = StartCoroutine(HomeParticles(this));
}

void ParticleSplineEmitter::Launch()
{
    if (!VexraEngine::Object::op_Implicit(particleSystem))
        particleSystem = GetComponent<VexraEngine::ParticleSystem>();
    Begin();
}

void ParticleCurveFlow::Start()
{
    particleSystem = GetComponent<VexraEngine::ParticleSystem>();
    if (!VexraEngine::Object::op_Implicit(particleSystem))
        return;
    VexraEngine::ParticleSystem::MainModule main = particleSystem->get_main();
    // Particle positions are compared with the curve's points without conversion, so they must be
    // in world space as the field is read.
    if (main.get_simulationSpace() != kWorldSpace)
        main.set_simulationSpace(kWorldSpace);
    if (VexraEngine::Object::op_Implicit(source))
        radius = source->radius;
}

VelocityFieldPoint ParticleCurveFlow::NearestPoint(const Vector3f& at) const
{
    VelocityFieldPoint nearest;
    if (!VexraEngine::Object::op_Implicit(source) || source->points == nullptr)
        return nearest;
    float best = 3.4028235e38f;
    for (const VelocityFieldPoint& point : *source->points)
    {
        const float distance = VexraEngine::Vector3::Distance(point.position, at);
        // The radius is inclusive: with radius 5 and distances 7, 4 and 4, the first point is out
        // of reach, the second is taken and the third fails the strict comparison.
        if (distance < best && distance <= radius)
        {
            best = distance;
            nearest = point;
        }
    }
    return nearest;
}

void ParticleCurveFlow::Update()
{
    if (!VexraEngine::Object::op_Implicit(particleSystem))
        return;
    const int32_t count = particleSystem->get_particleCount();
    if (buffer == nullptr || buffer->Length() < count)
        buffer = cv::Array<Particle>::New(count);
    const int32_t live = particleSystem->GetParticles(buffer);
    if (VexraEngine::Object::op_Implicit(source))
    {
        const float dt = VexraEngine::Time::get_deltaTime();
        const Vector3f scale = get_transform()->get_lossyScale();
        Particle* particles = buffer->begin();
        for (int32_t i = 0; i < live; ++i)
        {
            const Vector3f at = particles[i].get_position();
            const VelocityFieldPoint point = NearestPoint(at);
            // With direction (1, 0, 0), magnitude 3 and alongSpeed 2 the first term is 6 units a
            // second on x; an x scale of 2 and a 0.02 s frame turn it into a move of 0.24.
            const Vector3f v = point.direction * (alongSpeed * point.magnitude) +
                               VexraEngine::Vector3::Normalize(point.position - at) * towardSpeed;
            particles[i].set_position(at + VexraEngine::Vector3::Scale(v, scale) * dt);
        }
    }
    particleSystem->SetParticles(buffer, count);
}

void ParticleColorSetter::Start()
{
    if (groups == nullptr)
        return;
    for (ParticleColorGroup* group : *groups)
    {
        // Gaps in the serialized lists are passed over, so an empty group or system slot does not
        // keep the later ones from their gradient.
        if (group == nullptr || group->systems == nullptr)
            continue;
        for (VexraEngine::ParticleSystem* system : *group->systems)
            if (VexraEngine::Object::op_Implicit(system))
                system->get_colorOverLifetime().set_color(VexraEngine::ParticleSystem::MinMaxGradient(group->gradient));
    }
}
}  // namespace Game
