#pragma once
// Joint (class id 57, abstract) and SpringJoint (145): a link from the rigid body of the joint's
// game object to a connected body, or to a point in the world without one. The spring joint pulls
// the two anchors back within [min distance, max distance] (plus tolerance) with a spring and a
// damper. A joint breaks when the force it applies exceeds its break force: the next step sends
// "OnJointBreak" (the force as data) to its game object and destroys the component.
//
// Broken joints are remembered by instance id until their message, so a joint destroyed in the
// same step (by a handler, or twice reported) is told once at most and never after it is gone.
// Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

namespace physx
{
class PxDistanceJoint;
}
#include "Runtime/Physics/Rigidbody.h"

namespace Vexra
{
class Joint : public Component
{
    VEXRA_DECLARE_OBJECT_CLASS(Joint, Component)
public:
    Joint(MemoryLabel label, ObjectCreationMode mode);
    ~Joint() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int32_t deactivateMode) override;

    Rigidbody* GetConnectedBody() const;
    // The body of the joint's own game object is refused with "A joint can't connect the body to
    // itself."; the joint is built again for a new body.
    void SetConnectedBody(Rigidbody* body);
    const Vector3f& GetAnchor() const { return m_Anchor; }
    void SetAnchor(const Vector3f& anchor);
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    void SetConnectedAnchor(const Vector3f& anchor);
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(float force);
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakTorque(float torque);
    // The size of the force the joint applied in the last step (0 without a joint).
    float GetAppliedForce() const;
    physx::PxDistanceJoint* GetNativeJoint() const { return m_Joint; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // Builds the native joint between the bodies and gives it the subclass's values.
    void Create();
    void Release();
    virtual void ApplyValues() = 0;

    physx::PxDistanceJoint* m_Joint = nullptr;
    PPtr<Rigidbody> m_ConnectedBody;
    Vector3f m_Anchor = Vector3f(0, 0, 0);
    Vector3f m_ConnectedAnchor = Vector3f(0, 0, 0);
    bool m_AutoConfigureConnectedAnchor = true;
    float m_BreakForce = INFINITY;
    float m_BreakTorque = INFINITY;
    bool m_EnableCollision = false;
    bool m_EnablePreprocessing = true;
};

class SpringJoint final : public Joint
{
    VEXRA_DECLARE_OBJECT_CLASS(SpringJoint, Joint)
public:
    SpringJoint(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;

    float GetSpring() const { return m_Spring; }
    void SetSpring(float spring);
    float GetDamper() const { return m_Damper; }
    void SetDamper(float damper);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    float GetTolerance() const { return m_Tolerance; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void ApplyValues() override;
    float m_Spring = 10.0f;
    float m_Damper = 0.2f;
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    float m_Tolerance = 0.025f;
};
}  // namespace Vexra
