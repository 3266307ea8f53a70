// The managed logic of the particle system classes: play, stop and clear over a system and the
// systems below it, and the checked form of the collision events. (The members that forward to
// internal calls come from the classes' rows: EngineMembers.cpp.)
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace
{
bool PlayVisit(System::Object*, ParticleSystem* system) { return ParticleSystem::Internal_Play(system); }
bool ClearVisit(System::Object*, ParticleSystem* system) { return ParticleSystem::Internal_Clear(system); }
constexpr char kPlayVisitKey = 0;
constexpr char kClearVisitKey = 0;

[[noreturn]] void RaiseArgumentNull(const char* parameter)
{
    System::Exception* error = cv::NewException(System::ArgumentNullException::StaticClass(), "Value cannot be null.");
    error->paramName = cv::Str(parameter);
    cv::Throw(error);
}
}  // namespace

bool ParticleSystem::IterateParticleSystems(bool withChildren, SystemVisitor* visitor)
{
    bool stopped = visitor->Invoke(this);
    if (withChildren)
        stopped = IterateParticleSystemsRecursive(get_transform(), visitor) || stopped;
    return stopped;
}

bool ParticleSystem::IterateParticleSystemsRecursive(Transform* transform, SystemVisitor* visitor)
{
    const int32_t count = transform->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Transform* child = transform->GetChild(i);
        auto* system = child->get_gameObject()->GetComponent<ParticleSystem>();
        if (!VexraEngine::Object::op_Implicit(system))
            continue;
        if (visitor->Invoke(system))
            return true;
        IterateParticleSystemsRecursive(child, visitor);
    }
    return false;
}

void ParticleSystem::Play(bool withChildren)
{
    if (s_PlayVisitor == nullptr)
        s_PlayVisitor = SystemVisitor::Make(nullptr, &PlayVisit, &kPlayVisitKey);
    IterateParticleSystems(withChildren, s_PlayVisitor);
}

void ParticleSystem::Stop(bool withChildren, int32_t stopBehavior)
{
    // One visitor per call: it carries the behaviour.
    SystemVisitor* visitor = SystemVisitor::FromLambda(
        [stopBehavior](ParticleSystem* system) { return Internal_Stop(system, stopBehavior); });
    IterateParticleSystems(withChildren, visitor);
}

void ParticleSystem::Clear(bool withChildren)
{
    if (s_ClearVisitor == nullptr)
        s_ClearVisitor = SystemVisitor::Make(nullptr, &ClearVisit, &kClearVisitKey);
    IterateParticleSystems(withChildren, s_ClearVisitor);
}

int32_t ParticleSystemCollisionExtensions::GetCollisionEvents(
    ParticleSystem* ps, GameObject* go, System::Collections::Generic::List<ParticleCollisionEvent>* collisionEvents)
{
    if (!VexraEngine::Object::op_Implicit(go))
        RaiseArgumentNull("go");
    if (collisionEvents == nullptr)
        RaiseArgumentNull("collisionEvents");
    return ParticleSystemExtensionsImpl::GetCollisionEvents(ps, go, collisionEvents);
}
}  // namespace VexraEngine
