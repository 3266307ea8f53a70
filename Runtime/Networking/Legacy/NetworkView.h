#pragma once
// The network view component (class 1131, registered in the player's class list) and the engine's
// factory of network instantiation.
//
// A view owns the manager's record of it (NetworkViewState) and fills it from its stored fields:
// "m_StateSynchronization" (int: 0 off, 1 reliable delta compressed, 2 unreliable), "m_Observed"
// (PPtr<Component>: the component whose state it sends; may be none) and "m_ViewID" (the scene
// view id, "m_ID" unsigned int, its level prefix "m_Prefix" unsigned int; 0: none). While it is
// enabled on an active game object its record is in the network manager's lists (slot 13; none:
// in none) once it has an id: the synchronised list when it sends state, the other one when it
// does not. A view without an id (a prefab's; a clone's until the manager gives it its
// instantiated id and enters it) is in neither.
//
// The observed component decides what is sent: a rigid body, transform or legacy animation goes
// through their serialisers (ObservedComponent); a script behaviour through its
// OnSerializeNetworkView(BitStream, NetworkMessageInfo), and its own methods are the view's RPC
// targets. The observed object is resolved again when the view is entered, so a changed
// "m_Observed" takes effect at the next enable.
#include <cstdint>
#include <memory>

#include "Runtime/Networking/Legacy/NetworkViewState.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class NetworkView final : public Vexra::Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(NetworkView, Vexra::Behaviour)
public:
    NetworkView(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkView() override;

    static ClassID GetClassIDStatic() { return 1131; }

    void AddToManager() override;
    void RemoveFromManager() override;

    NetworkViewState& GetState() { return m_State; }
    const NetworkViewState& GetState() const { return m_State; }
    Component* GetObserved() const;
    // Takes effect at once when the view is entered (it is entered again).
    void SetObserved(Component* observed);
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int32_t mode);
    // The scene view id a loaded view starts with (an enabled view is entered with it).
    void SetSceneViewID(const NetworkViewID& viewID);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void BuildObserved(class NetworkManager* manager);

    NetworkViewState m_State;
    PPtr<Component> m_Observed;
    int32_t m_StateSynchronization = kStateSyncReliableDeltaCompressed;
    uint32_t m_SceneID = 0, m_ScenePrefix = 0;
    std::unique_ptr<INetworkObserved> m_ObservedAdapter;
    std::unique_ptr<INetworkRpcTarget> m_RpcTarget;
};

template <class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Observed, "m_Observed");
        return;
    }
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_SceneID, "m_ID");
    transfer.Transfer(m_ScenePrefix, "m_Prefix");
}

// Clones prefabs (game objects by instance id) at the pose with the engine's instantiation and
// hands back the clones' network views, depth first in component order; destroys a view's game
// object. Component index 255 clones the whole prefab; any other index must name a component
// of the prefab's game object (the clone is of the whole game object either way).
class NetworkPrefabFactory final : public INetworkObjectFactory
{
public:
    Result Instantiate(int32_t prefab, uint8_t componentIndex, const float* position, const float* rotation,
                       std::vector<NetworkViewState*>& views) override;
    int32_t CountViews(int32_t prefab) override;
    void Destroy(NetworkViewState& view) override;
    int32_t LastClone() const override { return m_LastClone; }
    void CallOnNetworkInstantiate(const NetworkMessageInfo& info) override;

private:
    int32_t m_LastClone = 0;
};
