/*
 * Connects the physics code to the rest of the engine. One PhysicsModule object answers the
 * IPhysics interface by forwarding to bodies, colliders, queries and mesh cooking; the manager's
 * class start-up creates it and the clean-up removes it. Three stage functions tie the manager to
 * the frame: reset of interpolated transforms, the fixed step, then interpolation. They share an
 * optional query that can hold them all back. RegisterPhysicsClasses hands the types to the
 * registry and attaches the manager's start-up and clean-up.
 */
#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/CollisionScripting.h"
#include "Runtime/Physics/PhysicsComponentUtility.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
using FramePlayingQuery = bool (*)();
// Null means there is no gate, and the stages run.
constinit FramePlayingQuery s_FramePlaying = nullptr;


class PhysicsModule final : public IPhysics
{
public:
    Vector3f GetGravity() override
    {
        const PhysicsManager* manager = GetPhysicsManagerIfExists();
        // The fallback equals the manager's own default, so callers get the same gravity before a
        // manager exists.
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

    void OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation, uint32_t layerMask,
                    int32_t triggerInteraction, std::vector<Collider*>& out) override
    {
        // The query returns a reference to a list it holds, so the result is copied and the
        // caller's list does not depend on that storage.
        const std::vector<Collider*>& found =
            Physics::OverlapBox(center, halfExtents, rotation, layerMask, static_cast<QueryTriggerInteraction>(triggerInteraction));
        out.assign(found.begin(), found.end());
    }
    // Gives kind 1 for a box and 2 for a sphere. Any other object returns false, and out.rotation
    // may already have been written by then, so out has meaning only on true.
    bool GetColliderGeometry(Object& object, ColliderGeometry& out) override
    {
        const Transform* transform = nullptr;
        if (auto* collider = dynamic_cast<Collider*>(&object))
            transform = PhysicsTransformOf(*collider);
        if (transform == nullptr)
            return false;
        out.rotation = transform->GetRotation();
        if (auto* box = dynamic_cast<BoxCollider*>(&object))
        {
            out.kind = 1;
            out.center = box->GetWorldCenter();
            // Full edge lengths: half extents of 0.5, 1, 2 become 1, 2, 4.
            out.size = box->GetWorldHalfExtents() * 2.0f;
            return true;
        }
        if (auto* sphere = dynamic_cast<SphereCollider*>(&object))
        {
            out.kind = 2;
            out.center = sphere->GetWorldCenter();
            // Size means full extent here as well, so a radius of 0.5 is given as 1, 1, 1.
            const float diameter = 2.0f * sphere->GetWorldRadius();
            out.size = Vector3f(diameter, diameter, diameter);
            return true;
        }
        return false;
    }
    void GetCollidersInChildren(GameObject& gameObject, bool includeInactive, bool includeDisabled,
                                std::vector<Collider*>& out) override
    {
        dynamic_array<Component*> found(MemLabel::TempAlloc);
        // The search is by the Collider type, which is what makes the static_cast below valid.
        GetComponentsInChildren(gameObject, includeInactive, Collider::GetClassTypeStatic(), found);
        out.clear();
        for (Component* component : found)
            out.push_back(static_cast<Collider*>(component));
        if (includeDisabled)
            return;
        // Removes by moving the last entry into the gap, and i stays put so that the moved entry
        // is tested too. With A disabled, A B C becomes C B; the order found is not kept.
        for (size_t i = 0; i < out.size();)
            if (!out[i]->GetEnabled())
            {
                out[i] = out.back();
                out.pop_back();
            }
            else
                ++i;
    }
    void SetCapsuleColliderHeight(Collider&, float) override {}
    // On failure out is left untouched, as cooking goes into a local stream. For big-endian output
    // each word from offset 4 on is reversed, 01 02 03 04 becoming 04 03 02 01; the loop bound
    // leaves a tail shorter than a word as it is.
    bool CookMeshToBytes(const Mesh& mesh, bool convex, bool bigEndian, std::vector<uint8_t>& out) override
    {
        MemoryStream cooked;
        if (!(convex ? CookConvexMesh(mesh, cooked) : CookTriangleMesh(mesh, cooked)))
            return false;
        out = cooked.TakeWrittenBytes();
        // After the four magic bytes the form is all 32-bit words.
        if (bigEndian)
            for (size_t i = 4; i + 4 <= out.size(); i += 4)
                std::swap(out[i], out[i + 3]), std::swap(out[i + 1], out[i + 2]);
        return true;
    }
    void ReleaseHeightField(physx::PxHeightField* field) override { physx::PxReleaseHeightField(field); }
    physx::PxHeightField* CreateHeightField(const physx::PxHeightFieldDesc& desc) override
    {
        return physx::PxCreateHeightField(desc);
    }
};
constinit PhysicsModule* s_Module = nullptr;
}  // namespace

void CreatePhysicsModuleInterface()
{
    // A repeated call keeps the existing module and its registration.
    if (s_Module != nullptr)
        return;
    s_Module = new PhysicsModule;
    SetIPhysics(s_Module);
    InstallCollisionArgumentMaker();
}

void DestroyPhysicsModuleInterface()
{
    // Withdrawn before the delete below, and only if this module is still the installed one.
    if (GetIPhysics() == s_Module)
        SetIPhysics(nullptr);
    RemoveCollisionArgumentMaker();
    delete s_Module;
    // Lets a later create call build a new module.
    s_Module = nullptr;
}

void SetPhysicsStageQueries(bool (*framePlaying)()) { s_FramePlaying = framePlaying; }

void PhysicsFixedUpdateStage()
{
    // Skips the step when a query is installed and says the frame is not playing. A missing
    // manager or time manager skips it as well.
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
    // Resets only when a fixed step is about to run, as the simulation must start from the
    // simulated poses. In other frames the transforms keep their interpolated poses until the
    // interpolation stage writes new ones.
    if (manager != nullptr && time != nullptr && time->IsFixedStepDue())
        manager->ResetInterpolatedTransforms();
}

void PhysicsInterpolationStage()
{
    if (s_FramePlaying != nullptr && !s_FramePlaying())
        return;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    TimeManager* time = GetTimeManagerIfExists();
    // The difference is taken before narrowing to float. At time 10.03 with the last fixed step at
    // 10.02 and a step of 0.02, elapsed is 0.01 and bodies are placed half way.
    if (manager != nullptr && time != nullptr)
        manager->InterpolateBodies(static_cast<float>(time->GetCurTime() - time->GetFixedTime()), time->GetFixedDeltaTime());
}

void RegisterPhysicsClasses(TypeRegistry& registry)
{
    ClassRegistration manager = PhysicsManager::MakeRegistration(55);
    // Set on the registration before it is handed over. Through these two hooks the scene, the
    // message callbacks and the module interface come into being and go away.
    manager.initializeClass = &PhysicsManager::InitializeClass;
    manager.cleanupClass = &PhysicsManager::CleanupClass;
    RegisterClass(registry, manager);
    RegisterClass(registry, Rigidbody::MakeRegistration(54));
    // Collider is registered ahead of the box and sphere types that derive from it.
    RegisterClass(registry, Collider::MakeRegistration(56, true));
    RegisterClass(registry, Vexra::Joint::MakeRegistration(57, true, "Vexra"));
    RegisterClass(registry, Vexra::SpringJoint::MakeRegistration(145, false, "Vexra"));
    RegisterClass(registry, BoxCollider::MakeRegistration(65));
    RegisterClass(registry, SphereCollider::MakeRegistration(135));
}
