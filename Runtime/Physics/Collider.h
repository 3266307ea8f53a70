#pragma once
// Collider (class id 56, abstract) and its two shapes, BoxCollider (65) and SphereCollider (135):
// one collision shape in the module's scene for an active game object while the collider is
// enabled. This build gives each collider a static actor of its own at the transform's world pose
// (the rigid body's actor comes with the rigid body component). The shape's user data is the
// collider; its filter words hold the game object's layer and the collider's address.
//
// A structural change (trigger flag, layer, enabling) builds a new shape rather than editing the
// old one; a size, radius or scale change writes the new geometry. Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

namespace physx
{
class PxRigidActor;
class PxShape;
struct PxFilterData;
struct PxTransform;
}  // namespace physx

class Rigidbody;

// Change masks of Collider::TransformChanged: every change (position, rotation, scale, parent),
// and a collider's own centre (bit 31 with position and rotation).
inline constexpr uint32_t kColliderEveryChange = 0x8000008Bu;
inline constexpr uint32_t kColliderCenterChanged = 0x80000003u;

class Collider : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(Collider, Vexra::Component)
public:
    Collider(MemoryLabel label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int32_t deactivateMode) override;
    void MainThreadCleanup() override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;
    // On a static actor, a game object that starts handling "OnTriggerStay" keeps the collider's
    // trigger pairs for stays (a body does this for its own colliders).
    void SupportedMessagesDidChange(uint32_t mask) override;

    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    int32_t GetMaterialID() const { return m_Material.GetInstanceID(); }
    float GetContactOffset() const { return m_ContactOffset; }
    physx::PxShape* GetShape() const { return m_Shape; }

    // The transform changed (the change flags of "OnTransformChanged", Transform.h; the default
    // is every kind): a new parent that changes the body rebuilds the shape on the new actor, a
    // new scale is written into the geometry, the static actor follows, a shape on a body gets
    // its new pose relative to the body. Not called while the step writes simulated poses back.
    void TransformChanged(uint32_t mask = kColliderEveryChange);
    // The game object's layer changed ("OnLayersChanged"): the shape's filter words take the new
    // layer; the shape and its pairs stay.
    void LayerChanged();
    // A new shape on the actor of the nearest body, or on an actor of its own (a body appeared).
    void RebuildShape() { RecreateShape(); }
    // "ForceRecreateCollider": a new shape when the collider is enabled on an active game object
    // (on the nearest body's actor); nothing otherwise.
    void ForceRecreate()
    {
        if (ShouldHaveShape())
            RecreateShape();
    }
    // The body's actor goes away: the shape on it is gone, the collider takes an actor of its own.
    void DetachFromBody();
    // The body whose actor holds the shape, or null for an actor of the collider's own.
    Rigidbody* GetAttachedRigidbody() const { return m_Body; }

    // The filter words of this collider's shape.
    physx::PxFilterData MakeFilterData() const;
    static Collider* ColliderFromFilterData(const physx::PxFilterData& filter);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    ~Collider() override;

protected:
    // The shape of the concrete geometry on actor at the local pose.
    virtual physx::PxShape* CreateGeometryShape(physx::PxRigidActor& actor, const physx::PxTransform& localPose) = 0;
    // The shape's pose relative to its actor: identity on an actor of its own, else relative to the body.
    physx::PxTransform ComputeLocalPose() const;
    // Replaces the shape by one of the current geometry on the same actor and local pose.
    void ReplaceGeometry();
    // Writes the current geometry (size in world scale) into the shape.
    virtual void UpdateGeometry() = 0;
    // The world position of the shape's centre.
    virtual Vector3f GetWorldCenter() const = 0;
    Vector3f GetLossyScale() const;
    // A point of the game object's local space in world space.
    Vector3f TransformLocalPoint(const Vector3f& point) const;
    // Makes shape the collider's: its user data and filter words.
    void AdoptShape(physx::PxShape* shape);

    void CreateShape();
    // rebuilt: a new shape takes the released one's place at once (see ForgetPairs).
    void ReleaseShape(bool rebuilt = false);
    // The touching pairs of the shape about to be released: forgotten without an exit, or, when
    // the shape is rebuilt, ended by the next step (a trigger pair's exit, then a new enter).
    void ForgetPairs(bool rebuilt = false) const;
    void RecreateShape();
    bool ShouldHaveShape() const;

    PPtr<Object> m_Material;  // the physic material (no material class yet)
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    float m_ContactOffset = 0.0f;
    physx::PxShape* m_Shape = nullptr;
    physx::PxRigidActor* m_StaticActor = nullptr;
    Rigidbody* m_Body = nullptr;
};

class BoxCollider final : public Collider
{
    VEXRA_DECLARE_OBJECT_CLASS(BoxCollider, Collider)
public:
    BoxCollider(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetSize(const Vector3f& size);
    void SetCenter(const Vector3f& center);
    // |size × lossy scale × factor| / 2 per axis, at least 1.1920929e-7 (NaN too); with a shape, a
    // component made positive queues the negative-size warning for the next step.
    Vector3f GetWorldHalfExtents(const Vector3f& factor = Vector3f(1, 1, 1));
    Vector3f GetWorldCenter() const override;

    // The pure rule of GetWorldHalfExtents; forcedPositive tells whether a component changed.
    static Vector3f ComputeWorldHalfExtents(const Vector3f& size, const Vector3f& scale, bool& forcedPositive);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    physx::PxShape* CreateGeometryShape(physx::PxRigidActor& actor, const physx::PxTransform& localPose) override;
    void UpdateGeometry() override;
    Vector3f m_Center = Vector3f(0, 0, 0);
    Vector3f m_Size = Vector3f(1, 1, 1);
};

class SphereCollider final : public Collider
{
    VEXRA_DECLARE_OBJECT_CLASS(SphereCollider, Collider)
public:
    SphereCollider(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    float GetRadius() const { return m_Radius; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    void SetCenter(const Vector3f& center);
    // |radius × the largest |lossy scale × factor| component|, at least 1e-5.
    float GetWorldRadius(const Vector3f& factor = Vector3f(1, 1, 1)) const;
    Vector3f GetWorldCenter() const override;

    static float ComputeWorldRadius(float radius, const Vector3f& scale);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    physx::PxShape* CreateGeometryShape(physx::PxRigidActor& actor, const physx::PxTransform& localPose) override;
    void UpdateGeometry() override;
    float m_Radius = 0.5f;
    Vector3f m_Center = Vector3f(0, 0, 0);
};

// The message of the negative-size warning the next step reports for a box collider.
inline constexpr const char* kBoxNegativeSizeWarning =
    "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is "
    "likely to give unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use the "
    "convex MeshCollider.";
