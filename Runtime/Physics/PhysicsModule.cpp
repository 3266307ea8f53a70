#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Core/Modules/ModuleInterfaces.h"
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


class PhysicsModule final : public IPhysics
{
public:
    Vector3f GetGravity() override
    {
        const PhysicsManager* manager = GetPhysicsManagerIfExists();
        return manager != nullptr ? manager->GetGravity() : Vector3f(0, -9.81f, 0);
    }
    Vector3f GetRigidbodyVelocity(Rigidbody& body) override { return body.GetVelocity(); }
    bool GetRigidbodyIsKinematic(Rigidbody& body) override { return body.GetIsKinematic(); }
    void GetRigidbodyState(Rigidbody& body, RigidbodyState& out) override
    {
        out.position = body.GetPosition();
        out.rotation = body.GetRotation();
        out.velocity = body.GetVelocity();
        out.angularVelocity = body.GetAngularVelocity();
    }
    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override
    {
        body.SetPosition(state.position);
        body.SetRotation(state.rotation);
        body.SetVelocity(state.velocity);
        body.SetAngularVelocity(state.angularVelocity);
    }
    int32_t GetColliderMaterial(Collider& collider) override { return collider.GetMaterialID(); }
};
constinit PhysicsModule* s_Module = nullptr;
}  // namespace

void CreatePhysicsModuleInterface()
{
    if (s_Module != nullptr)
        return;
    s_Module = new PhysicsModule;
    SetIPhysics(s_Module);
}

void DestroyPhysicsModuleInterface()
{
    if (GetIPhysics() == s_Module)
        SetIPhysics(nullptr);
    delete s_Module;
    s_Module = nullptr;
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

void PhysicsResetInterpolatedTransformsStage()
{
    if (s_FramePlaying != nullptr && !s_FramePlaying())
        return;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    TimeManager* time = GetTimeManagerIfExists();
    if (manager != nullptr && time != nullptr && time->IsFixedStepDue())
        manager->ResetInterpolatedTransforms();
}

void PhysicsInterpolationStage()
{
    if (s_FramePlaying != nullptr && !s_FramePlaying())
        return;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    TimeManager* time = GetTimeManagerIfExists();
    if (manager != nullptr && time != nullptr)
        manager->InterpolateBodies(static_cast<float>(time->GetCurTime() - time->GetFixedTime()), time->GetFixedDeltaTime());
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
