#pragma once
// The network view's state side: its id, owner, group, mode, the state records and the per-player
// bit sets (scope and initial state sent, by init index).
//
// The manager keeps these records in its lists; the network view component (NetworkView.h) owns
// one, fills it from its stored fields and its observed component and enters it while it is
// enabled. Tests and tools drive the manager with records of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Networking/Legacy/BitStream.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"

class NetworkManager;
class StatePacker;

struct NetworkMessageInfo
{
    double timestamp = -1.0;  // seconds; -1 when the message has none
    int32_t sender = -1;      // player id of the source, -1 without an entry
    NetworkViewID viewID;
};

class INetworkObserved
{
public:
    virtual ~INetworkObserved() = default;
    // Writes (packer writing) or reads the observed values; info is the received message's when
    // reading, the writer's (time stamp -1, sender -1, the view's id) when writing, or none.
    virtual void SerializeState(StatePacker& packer, const NetworkMessageInfo* info) = 0;
};

// The script methods a view's RPCs may call: only methods of the view's observed scripts, found
// by their exact name (ScriptRpcTarget, NetworkScriptInvocation.h).
class INetworkRpcTarget
{
public:
    virtual ~INetworkRpcTarget() = default;
    virtual bool HasRpcMethod(const std::string& name) const = 0;
    // Reads the arguments and calls the method; false when they do not match its parameters.
    virtual bool InvokeRpc(const std::string& name, BitStream& arguments, const NetworkMessageInfo& info) = 0;
};

// A prefab's asset GUID, four 32-bit words (ordered as unsigned numbers from the first).
struct NetworkAssetGUID
{
    uint32_t words[4] = {};
    bool operator<(const NetworkAssetGUID& o) const
    {
        for (int i = 0; i < 4; ++i)
            if (words[i] != o.words[i])
                return words[i] < o.words[i];
        return false;
    }
    bool operator==(const NetworkAssetGUID& o) const
    {
        return words[0] == o.words[0] && words[1] == o.words[1] && words[2] == o.words[2] && words[3] == o.words[3];
    }
};

// Makes and destroys the objects of network instantiation (the engine's is NetworkPrefabFactory,
// NetworkView.h; tests give their own). The manager checks the asset map, the payload and the
// view ids; the factory only clones and destroys.
class INetworkObjectFactory
{
public:
    virtual ~INetworkObjectFactory() = default;
    enum Result { kCreated, kNotAPrefab, kComponentOutOfBounds };
    // Clones the prefab (component index 255: its game object; else that component) at the pose
    // and hands back the clone's network views in component order, depth first.
    virtual Result Instantiate(int32_t prefab, uint8_t componentIndex, const float* position, const float* rotation,
                               std::vector<class NetworkViewState*>& views) = 0;
    // The number of network views a clone of the prefab has (what a sender allocates ids for).
    virtual int32_t CountViews(int32_t prefab) = 0;
    virtual void Destroy(class NetworkViewState& view) = 0;
    // The instance id of what the last Instantiate that returned kCreated made (0: none known).
    virtual int32_t LastClone() const { return 0; }
    // Tells the last clone's scripts that it was network-instantiated (OnNetworkInstantiate with
    // the call's info), depth first; a script component without its script is reported.
    virtual void CallOnNetworkInstantiate(const struct NetworkMessageInfo& info) { (void)info; }
};

enum NetworkStateSynchronization : int32_t
{
    kStateSyncOff = 0,
    kStateSyncReliableDeltaCompressed = 1,
    kStateSyncUnreliable = 2,
};

class NetworkViewState
{
public:
    NetworkViewID viewID;
    INetworkObserved* observed = nullptr;
    INetworkRpcTarget* rpcTarget = nullptr;
    NetSystemAddress owner{0, 0};  // IPv4 part 0: not this peer's own view
    uint32_t group = 0;
    int32_t stateSynchronization = kStateSyncReliableDeltaCompressed;
    std::vector<uint8_t> lastSentState, lastReceivedState;
    bool initialStateReceived = false;
    std::vector<bool> initialStateSent, scope;
    NetworkManager* manager = nullptr;  // for the logs; set when registered
    class NetworkView* component = nullptr;  // the component owning the record, if any

    bool IsDeltaCompressed() const { return stateSynchronization == kStateSyncReliableDeltaCompressed; }
    void SetScope(int32_t index, bool in);
    bool IsInScope(int32_t index);
    void SetInitialStateSent(int32_t index, bool sent);
    bool WasInitialStateSent(int32_t index) const
    {
        return index >= 0 && size_t(index) < initialStateSent.size() && initialStateSent[size_t(index)];
    }
    // Frames a state message ([133] when relayed by a client, [27][time][identifier][view id], the
    // payload) and returns whether the packer saw a change.
    bool WriteState(BitStream& stream, uint8_t identifier, bool proxyPrefix, uint32_t timeMs,
                    const std::vector<uint8_t>* previous, std::vector<uint8_t>* newState);
};
