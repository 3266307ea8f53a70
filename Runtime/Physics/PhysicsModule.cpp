#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
using FramePlayingQuery = bool (*)();
constinit FramePlayingQuery s_FramePlaying = nullptr;
}

void SetPhysicsStageQueries(bool (*framePlaying)()) { s_FramePlaying = framePlaying; }

void PhysicsFixedUpdateStage()
{
    if (s_FramePlaying != nullptr && !s_FramePlaying())
        return;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    TimeManager* time = GetTimeManagerIfExists();
    if (manager != nullptr && time != nullptr)
        manager->FixedUpdate(time->GetFixedDeltaTime());
}

void RegisterPhysicsClasses(TypeRegistry& registry)
{
    ClassRegistration manager = PhysicsManager::MakeRegistration(55);
    manager.initializeClass = &PhysicsManager::InitializeClass;
    manager.cleanupClass = &PhysicsManager::CleanupClass;
    RegisterClass(registry, manager);
    RegisterClass(registry, Rigidbody::MakeRegistration(54));
    RegisterClass(registry, Collider::MakeRegistration(56, true));
    RegisterClass(registry, Vexra::Joint::MakeRegistration(57, true, "Vexra"));
    RegisterClass(registry, Vexra::SpringJoint::MakeRegistration(145, false, "Vexra"));
    RegisterClass(registry, BoxCollider::MakeRegistration(65));
    RegisterClass(registry, SphereCollider::MakeRegistration(135));
}
