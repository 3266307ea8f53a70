#include "Game/Scene/Effects/ParticleMotion.h"

namespace Game
{
namespace
{
cv::Coroutine HomeParticles(ParticleTargetHoming* owner)
{
    co_yield nullptr;
    for (;;)
    {
        if (!VexraEngine::Object::op_Implicit(owner->particleSystem) || !owner->particleSystem->get_isPlaying())
            break;
        co_yield nullptr;
        if (!owner->Ready(owner->target, true) || !owner->ReadParticles(owner->liveCount))
            break;
        const float step = owner->speed * VexraEngine::Time::get_deltaTime();
        const Vector3f goal = owner->target->get_position();
        ParticleTargetHoming::Particle* particles = owner->buffer->begin();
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

Vector3f ParticleTargetSlerp::Toward(const Vector3f& from, const Vector3f& to, float k) const
{
    return VexraEngine::Vector3::SlerpUnclamped(from, to, k);
}

void ParticleTargetLerp::Update()
{
    if (!Ready(target, true) || !ReadParticles(liveCount))
        return;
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
    for (int32_t j = 0; j + 1 < liveCount; ++j)
        particles[j].set_position(VexraEngine::Vector3::SlerpUnclamped(particles[j].get_position(),
                                                                       particles[j + 1].get_position(), k));
    WriteParticles(liveCount);
}

void ParticleTargetHoming::Begin()
{
    if (!Ready(target, true))
        return;
    speed = VexraEngine::Vector3::Distance(target->get_position(), get_transform()->get_position()) * kSpeedPerDistance;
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

void ParticleColorSetter::Start()
{
    if (groups == nullptr)
        return;
    for (ParticleColorGroup* group : *groups)
    {
        if (group == nullptr || group->systems == nullptr)
            continue;
        for (VexraEngine::ParticleSystem* system : *group->systems)
            if (VexraEngine::Object::op_Implicit(system))
                system->get_colorOverLifetime().set_color(VexraEngine::ParticleSystem::MinMaxGradient(group->gradient));
    }
}
}  // namespace Game
