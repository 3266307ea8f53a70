#pragma once
// Joint2D (abstract): a Box2D joint from the body of the joint's game object (its own
// Rigidbody2D) to a connected Rigidbody2D, or to the world's ground body without one. The joint
// exists while the component is enabled on an active game object with a body; the 2D step
// tests it after every world step and breaks it when its reaction force exceeds the break force
// or its reaction torque the break torque: "OnJointBreak2D" (the joint as data) goes to its game
// object, with immediate destruction refused meanwhile, then the component is destroyed.
//
//     class SliderJoint2D : public Joint2D { b2Joint* MakeJoint(b2World&, b2Body&, b2Body&) override; };
//     joint.SetBreakForce(50.0f);   // +infinity (the default): never breaks
//
// Main thread only, never from inside the Box2D step.
#include <cstdint>

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class b2Body;
class b2Joint;
class b2World;
class Rigidbody2D;

class Joint2D : public Vexra::Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(Joint2D, Vexra::Behaviour)
public:
    static void InitializeClass() {}
    static void CleanupClass() {}

    Joint2D(MemoryLabel label, ObjectCreationMode mode);
    ~Joint2D() override;

    void Reset() override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Limits at or below which the joint holds; +infinity never breaks. Not a number or negative
    // values are taken as +infinity and 0.
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(float force);
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakTorque(float torque);
    bool GetEnableCollision() const { return m_EnableCollision; }
    void SetEnableCollision(bool enable);
    Rigidbody2D* GetConnectedBody() const;
    // A new body (null: the ground) rebuilds the joint.
    void SetConnectedBody(Rigidbody2D* body);

    b2Joint* GetJoint() const { return m_Joint; }
    // Builds the joint when the component is enabled on an active game object whose Rigidbody2D
    // has a body; a joint built before is replaced.
    void CreateJoint();
    void DestroyJoint();
    // Box2D destroyed the joint with one of its bodies: the pointer is dropped.
    void OnJointDestroyedByWorld() { m_Joint = nullptr; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // The subclass's Box2D joint between body (the game object's) and connected, made in world
    // (the user data is set by the caller); null when it cannot be built.
    virtual b2Joint* MakeJoint(b2World& world, b2Body& body, b2Body& connected) = 0;

private:
    b2Joint* m_Joint = nullptr;
    PPtr<Object> m_ConnectedRigidBody;   // a Rigidbody2D
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision = false;
};

// The joint component a Box2D joint belongs to (its user data), or null (the bodies' freeze
// joints have none).
Joint2D* GetJointComponent(const b2Joint& joint);
