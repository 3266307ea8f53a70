#pragma once
// The state serialisers of a network view's observed component, one per kind: rigid body
// (position, rotation, velocity, angular velocity), transform (local position, rotation, scale)
// and legacy animation (enabled, weight and time of every state, in state order, with no count:
// both peers must have the same states). Each returns the packer's changed flag; the rigid-body
// and animation ones work in both directions.
//
// ObservedComponent is the INetworkObserved a view gets for its observed component: it keeps the
// component by instance id (a destroyed component reads as none) and classifies it on every
// call, in the order rigid body, transform, animation; any other kind logs that it cannot be
// synchronised and writes nothing. A script behaviour observed by a view is ScriptStateObserver's:
// its OnSerializeNetworkView(BitStream, NetworkMessageInfo) packs and reads the state itself.
#include <cstdint>

#include "Runtime/Networking/Legacy/NetworkViewState.h"

class Rigidbody;
class Transform;
class Animation;
class StatePacker;

// Precisions of the state values: positions, velocities and scales; rotations; animation weights
// and times.
inline constexpr float kNetworkVectorPrecision = 1e-5f;
inline constexpr float kNetworkRotationPrecision = 1e-4f;
inline constexpr float kNetworkAnimationPrecision = 0.01f;

bool SerializeRigidbodyState(Rigidbody& body, StatePacker& packer);
bool WriteTransformState(Transform& transform, StatePacker& packer);
// Sets the three values in one operation, the rotation normalised (a zero or non-finite one reads
// as identity); a non-finite position or scale keeps the transform's own.
bool ReadTransformState(Transform& transform, StatePacker& packer);
// False without the animation module's state provider.
bool SerializeAnimationState(Animation& animation, StatePacker& packer);

// Skipped (the changed flag as it was) when the behaviour's game object is not active in the
// hierarchy, it has no script instance or its class has no OnSerializeNetworkView, or the engine
// assembly has no BitStream class. Else the method is called with a BitStream whose native
// pointer is the packer for the length of the call (cleared after it, so a stream a script
// kept does nothing); an exception is logged against the behaviour and what was packed stands.
bool SerializeScriptState(class MonoBehaviour& behaviour, StatePacker& packer, const NetworkMessageInfo& info);

// The observed script of a view, kept by instance id (a destroyed one reads as none).
class ScriptStateObserver final : public INetworkObserved
{
public:
    explicit ScriptStateObserver(int32_t behaviourInstanceID) : m_Behaviour(behaviourInstanceID) {}
    // Writing, the message info of a state writer: time stamp -1, sender -1, the view's id.
    void SerializeState(StatePacker& packer, const NetworkMessageInfo* info) override;

private:
    int32_t m_Behaviour;
};

class ObservedComponent final : public INetworkObserved
{
public:
    // manager (may be null) takes the unsupported-kind error, tagged with the view's object.
    ObservedComponent(int32_t componentInstanceID, NetworkManager* manager, int32_t viewInstanceID = 0)
        : m_Component(componentInstanceID), m_Manager(manager), m_ViewInstanceID(viewInstanceID)
    {
    }
    void SerializeState(StatePacker& packer, const NetworkMessageInfo* info) override;
    int32_t GetComponentInstanceID() const { return m_Component; }

private:
    int32_t m_Component;
    NetworkManager* m_Manager;
    int32_t m_ViewInstanceID;
};
