#pragma once
// The network view's state side: its id, owner, group, mode, the state records and the per-player
// bit sets (scope and initial state sent, by init index).
//
// Least form until the component is built: a plain record the manager keeps in its lists, whose
// observed object is an INetworkObserved (the component's serialisers of transforms, rigid
// bodies, animations and scripts come with it).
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
    // Writes (packer writing) or reads the observed values; info is given when reading.
    virtual void SerializeState(StatePacker& packer, const NetworkMessageInfo* info) = 0;
};

// The script methods a view's RPCs may call: only methods of the view's observed scripts, found
// by their exact name. Least form until the script side is built.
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

// Makes and destroys the objects of network instantiation: least form until the network view
// component and the engine's prefab cloning are wired here. The manager checks the asset map,
// the payload and the view ids; the factory only clones and destroys.
class INetworkObjectFactory
{
public:
    virtual ~INetworkObjectFactory() = default;
    enum Result { kCreated, kNotAPrefab, kComponentOutOfBounds };
    // Clones the prefab (component index 255: its game object; else that component) at the pose
    // and hands back the clone's network views in component order, depth first.
    virtual Result Instantiate(int32_t prefab, uint8_t componentIndex, const float* position, const float* rotation,
                               std::vector<class NetworkView*>& views) = 0;
    // The number of network views a clone of the prefab has (what a sender allocates ids for).
    virtual int32_t CountViews(int32_t prefab) = 0;
    virtual void Destroy(class NetworkView& view) = 0;
};

enum NetworkStateSynchronization : int32_t
{
    kStateSyncOff = 0,
    kStateSyncReliableDeltaCompressed = 1,
    kStateSyncUnreliable = 2,
};

class NetworkView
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
