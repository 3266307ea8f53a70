// The native side of the legacy multiplayer classes (ScriptingAPI/LegacyNetworkClasses.h): the
// BitStream's values through the state packer it points to while OnSerializeNetworkView runs, and
// NetworkPlayer, NetworkViewID and Network over the network manager of slot 13 (none: the
// disconnected answers).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetClock.h"
#include "Runtime/Networking/Legacy/NetPing.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkScriptInvocation.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Networking/Legacy/StatePacker.h"
#include "Runtime/Objects/ManagerContext.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
// Looked up anew on every call and null while the slot is empty, so callers test the result before
// using it.
NetworkManager* Manager() { return static_cast<NetworkManager*>(GetGameManagerIfExists(kNetworkManager)); }

// The packer of a stream still inside its call; a stream kept past it raises.
StatePacker& Packer(ScriptingObject* self)
{
    // A null stream and one whose pointer has been cleared end in the same exception. The
    // dereference below relies on the raise leaving the function.
    auto* stream = static_cast<VexraEngine::BitStream*>(self);
    if (stream == nullptr || stream->m_Ptr == nullptr)
        Scripting::RaiseNullReferenceException(
            "The BitStream is only valid during the OnSerializeNetworkView call it was passed to.");
    return *static_cast<StatePacker*>(stream->m_Ptr);
}

// A precision a script passes: a negative or non-finite one compares exactly.
float Precision(float maxDelta) { return std::isfinite(maxDelta) && maxDelta > 0.0f ? maxDelta : 0.0f; }

::NetworkViewID ToNative(const VexraEngine::NetworkViewID& id)
{
    ::NetworkViewID out;
    // The managed fields are signed and the native ones unsigned. The casts keep the bits, so -1
    // becomes 0xFFFFFFFF here and turns back into -1 when the id is copied to a script.
    out.levelPrefix = uint32_t(id.a);
    out.id = uint32_t(id.b);
    // Any kind other than kScene becomes kAllocated, so native code meets only these two values,
    // whatever number a script left in c.
    out.kind = id.c == ::NetworkViewID::kScene ? ::NetworkViewID::kScene : ::NetworkViewID::kAllocated;
    return out;
}

// Searches by player ID, not by position in the table. The pointer leads into the manager's own
// table, so it must be used before anything changes that table.
const PlayerTableEntry* FindPlayer(NetworkManager& manager, int32_t index)
{
    for (const PlayerTableEntry& entry : manager.GetPlayers())
        if (entry.playerID == index)
            return &entry;
    return nullptr;
}
}  // namespace

// --- BitStream ----------------------------------------------------------------------------------

void BitStream_Serializeb(ScriptingObject* self, int32_t* value)
{
    // The packer works on a real bool by reference, and the same call serves reading and writing.
    // The result is copied back either way, so a script value of 5 comes back as 1 even when it is
    // only written.
    bool bit = *value != 0;
    Packer(self).SerializeBool(bit);
    *value = bit ? 1 : 0;
}

// The packer works straight on the script's variable: reading replaces it, writing takes its
// value.
void BitStream_Serializei(ScriptingObject* self, int32_t* value) { Packer(self).SerializeInt(*value); }

void BitStream_Serializef(ScriptingObject* self, float* value, float maxDelta)
{
    // Precision filters the script's number first: infinity fails isfinite and NaN fails it too,
    // so both reach the packer as 0, as does -0.5, while 0.01 passes unchanged.
    Packer(self).SerializeFloat(*value, Precision(maxDelta));
}

void BitStream_Serializev(ScriptingObject* self, Vector3f* value, float maxDelta)
{
    // The packer takes a plain float array, so the vector is copied out and back. Without the copy
    // back, a value read from the stream would never reach the script.
    float xyz[3] = {value->x, value->y, value->z};
    Packer(self).SerializeVector3(xyz, Precision(maxDelta));
    *value = Vector3f(xyz[0], xyz[1], xyz[2]);
}

void BitStream_Serializeq(ScriptingObject* self, Quaternionf* value, float maxDelta)
{
    // The order x, y, z, w is the one the constructor below takes; both lines must keep it, or
    // components would swap places on every call.
    float xyzw[4] = {value->x, value->y, value->z, value->w};
    Packer(self).SerializeQuaternion(xyzw, Precision(maxDelta));
    *value = Quaternionf(xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
}

void BitStream_Serializen(ScriptingObject* self, VexraEngine::NetworkViewID* value)
{
    // Fetched before the id is converted, so a stream kept past its call raises before the
    // script's value is touched.
    StatePacker& packer = Packer(self);
    ::NetworkViewID id = ToNative(*value);
    packer.SerializeViewID(id);
    // All three parts are written back in both directions. When writing, c can still change,
    // because ToNative has already mapped an unknown kind to kAllocated.
    value->a = int32_t(id.levelPrefix);
    value->b = int32_t(id.id);
    value->c = id.kind;
}

// Even this query goes through Packer, so asking a stream outside its call raises instead of
// answering 0.
int32_t BitStream_get_isReading(ScriptingObject* self) { return Packer(self).IsReading() ? 1 : 0; }

// --- NetworkPlayer ------------------------------------------------------------------------------

System::String* NetworkPlayer_Internal_GetIPAddress(int32_t index)
{
    NetworkManager* manager = Manager();
    if (manager == nullptr)
        return Scripting::NewString("");
    // The local player is answered by the peer itself, not by the player table. The peer type test
    // limits this to a running session; when disconnected, the index is looked up in the table
    // like any other.
    if (index == manager->GetPlayerID() && manager->GetPeerType() != kDisconnected)
        return Scripting::NewString(manager->GetPeer().GetInternalID().ToString(false).c_str());
    // An index the table does not hold gives an empty string, the same answer as having no
    // manager.
    const PlayerTableEntry* entry = FindPlayer(*manager, index);
    return Scripting::NewString(entry != nullptr ? entry->address.ToString(false).c_str() : "");
}

// Takes the same path as the address look-up: the peer for the local player, the table for the
// others. 0 stands for both an unknown player and a missing manager.
int32_t NetworkPlayer_Internal_GetPort(int32_t index)
{
    NetworkManager* manager = Manager();
    if (manager == nullptr)
        return 0;
    if (index == manager->GetPlayerID() && manager->GetPeerType() != kDisconnected)
        return manager->GetPeer().GetInternalID().port;
    const PlayerTableEntry* entry = FindPlayer(*manager, index);
    return entry != nullptr ? entry->address.port : 0;
}

System::String* NetworkPlayer_Internal_GetGUID(int32_t index)
{
    NetworkManager* manager = Manager();
    if (manager == nullptr)
        return Scripting::NewString("");
    // The peer holds its GUID as a value and formats it here, while table entries already keep
    // theirs as text.
    if (index == manager->GetPlayerID() && manager->GetPeerType() != kDisconnected)
        return Scripting::NewString(manager->GetPeer().GetGuid().ToString().c_str());
    const PlayerTableEntry* entry = FindPlayer(*manager, index);
    return Scripting::NewString(entry != nullptr ? entry->guid.c_str() : "");
}

// --- NetworkViewID ------------------------------------------------------------------------------

int32_t NetworkViewID_INTERNAL_CALL_Internal_GetOwner(VexraEngine::NetworkViewID* id)
{
    NetworkManager* manager = Manager();
    // -1 means there is no manager to ask; otherwise the answer is the allocator's own.
    return manager != nullptr ? manager->GetViewIDAllocator().FindOwner(ToNative(*id)) : -1;
}

int32_t NetworkViewID_INTERNAL_CALL_Internal_IsMine(VexraEngine::NetworkViewID* id)
{
    NetworkManager* manager = Manager();
    // An id number of 0 is refused before the owner look-up, whatever its level prefix or kind, so
    // such an id is never reported as the local player's.
    if (manager == nullptr || id->b == 0)
        return 0;
    return manager->GetViewIDAllocator().FindOwner(ToNative(*id)) == manager->GetPlayerID() ? 1 : 0;
}

System::String* NetworkViewID_INTERNAL_CALL_Internal_GetString(VexraEngine::NetworkViewID* id)
{
    // Formatting needs no manager, so an id can be printed outside a session too.
    return Scripting::NewString(ToNative(*id).ToString().c_str());
}

// --- Network ------------------------------------------------------------------------------------

int32_t Network_get_peerType()
{
    NetworkManager* manager = Manager();
    // Having no manager looks the same to a script as a manager that is disconnected.
    return manager != nullptr ? manager->GetPeerType() : kDisconnected;
}

int32_t Network_Internal_GetPlayer()
{
    NetworkManager* manager = Manager();
    // The peer type is tested as well as the manager, so a player ID the manager still holds is
    // not reported outside a session.
    return manager != nullptr && manager->GetPeerType() != kDisconnected ? manager->GetPlayerID() : -1;
}

// Dividing by a floating-point 1000.0 keeps the fraction: 1500 ms gives 1.5 s. The clock is read
// directly, so this answers without a manager.
double Network_get_time() { return GetNetworkTimeMs() / 1000.0; }

float Network_get_sendRate()
{
    NetworkManager* manager = Manager();
    // With no manager the answer is 0, a rate the setter refuses, so writing it straight back logs
    // an error and changes nothing.
    return manager != nullptr ? manager->GetSendRate() : 0.0f;
}

void Network_set_sendRate(float rate)
{
    // A rate that is not a positive number would stop (or flood) the state tick: refused.
    if (!std::isfinite(rate) || rate <= 0.0f)
    {
        // isfinite is needed beside the comparison, since NaN <= 0 is false and NaN would
        // otherwise pass. The check comes before the manager look-up, so a bad rate is reported
        // even when there is no manager; a good rate is then dropped silently.
        ErrorString("Network.sendRate must be a positive number of updates per second.");
        return;
    }
    if (NetworkManager* manager = Manager())
        manager->SetSendRate(rate);
}

int32_t Network_Internal_GetConnectionCount()
{
    NetworkManager* manager = Manager();
    // Outside a session the count is 0, whatever the player table still holds.
    if (manager == nullptr || manager->GetPeerType() == kDisconnected)
        return 0;
    return int32_t(manager->GetPlayers().size());
}

// Turns a table position into a player ID. With players 2 and 5 in the table, index 1 answers 5
// and index 2 answers -1. A position is only meaningful until the table changes, so scripts should
// keep the ID instead.
int32_t Network_Internal_GetConnectionPlayer(int32_t index)
{
    NetworkManager* manager = Manager();
    if (manager == nullptr || index < 0 || size_t(index) >= manager->GetPlayers().size())
        return -1;
    return manager->GetPlayers()[size_t(index)].playerID;
}

namespace
{
// The common path of the plain and the NAT server start. The manager's result becomes 1 or 0, and
// a refusal here also gives 0. The connection count goes to the manager unchecked.
int32_t StartServer(int32_t connections, int32_t port, bool useNat)
{
    NetworkManager* manager = Manager();
    // The range is tested before the port is narrowed to 16 bits, where 65536 would wrap to 0.
    // Port 0 itself is accepted here, unlike in Network_Connect.
    if (manager == nullptr || port < 0 || port > 0xFFFF)
    {
        ErrorString(manager == nullptr ? "Network.InitializeServer: there is no network manager."
                                       : "Network.InitializeServer: the port must be 0 to 65535.");
        return 0;
    }
    return manager->InitializeServer(connections, uint16_t(port), std::string(), useNat) ? 1 : 0;
}
}  // namespace

int32_t Network_InitializeServer(int32_t connections, int32_t port) { return StartServer(connections, port, false); }

int32_t Network_Connect(System::String* host, int32_t port, System::String* password)
{
    NetworkManager* manager = Manager();
    // A client must name the port it connects to, so 0 is refused. Only a null host is caught
    // here; an empty one goes on to the manager.
    if (manager == nullptr || port <= 0 || port > 0xFFFF || host == nullptr)
    {
        ErrorString(manager == nullptr ? "Network.Connect: there is no network manager."
                                       : "Network.Connect: a host and a port of 1 to 65535 are needed.");
        // -1 marks a call refused before the manager was asked; any other outcome is the manager's
        // own code.
        return -1;
    }
    // Kept in a local so that the pointer from c_str stays valid for the whole Connect call.
    const std::string address = Scripting::StringToStdString(host);
    return manager->Connect(address.c_str(), uint16_t(port), Scripting::StringToStdString(password));
}

void Network_Disconnect(int32_t timeoutMs)
{
    // A negative timeout counts as 0. Cast directly, -1 would become 4294967295 ms, a wait of
    // about 49 days.
    if (NetworkManager* manager = Manager())
        manager->Disconnect(timeoutMs > 0 ? uint32_t(timeoutMs) : 0u, true);
}

void Network_UseProxy(System::String* host, int32_t port)
{
    NetworkManager* manager = Manager();
    if (manager == nullptr)
        return;
    const std::string text = Scripting::StringToStdString(host);
    NetSystemAddress address;
    // An empty host switches the proxy off, and the port is then ignored. The stored proxy address
    // is not touched here.
    if (text.empty())
    {
        manager->SetUseProxy(false);
        return;
    }
    // The port is tested first and || stops at the first failure, so FromString never sees a
    // truncated port. On failure the earlier proxy settings stay as they were.
    if (port <= 0 || port > 0xFFFF || !address.FromString(text.c_str(), uint16_t(port)))
    {
        ErrorString("Network.UseProxy: an IPv4 address and a port of 1 to 65535 are needed.");
        return;
    }
    // The address goes in before the switch, so the proxy is not turned on while the manager still
    // holds an earlier address.
    manager->SetProxyAddress(address);
    manager->SetUseProxy(true);
}

void Network_SetFacilitator(System::String* host, int32_t port)
{
    NetworkManager* manager = Manager();
    NetSystemAddress address;
    const std::string text = Scripting::StringToStdString(host);
    // FromString runs last and fills the address as it checks it, so the address is complete once
    // this test has passed. A missing manager is reported with the same message as a bad address.
    if (manager == nullptr || port <= 0 || port > 0xFFFF || !address.FromString(text.c_str(), uint16_t(port)))
    {
        ErrorString("Network.SetFacilitator: an IPv4 address and a port of 1 to 65535 are needed.");
        return;
    }
    manager->SetFacilitatorAddress(address);
}

int32_t Network_Internal_InitializeServerWithNat(int32_t connections, int32_t port)
{
    return StartServer(connections, port, true);
}

int32_t Network_Internal_ConnectToGuid(System::String* guid, System::String* password)
{
    NetworkManager* manager = Manager();
    const std::string text = Scripting::StringToStdString(guid);
    char* end = nullptr;
    // strtoull leaves end at the first character it could not use. For "12345" that is the
    // terminator and the text is accepted; for "123x" it is the x, and for "abc" the a, so both
    // are refused. An empty text never reaches the parser, and end stays null.
    const unsigned long long value = text.empty() ? 0 : std::strtoull(text.c_str(), &end, 10);
    if (manager == nullptr || text.empty() || end == nullptr || *end != '\0')
    {
        ErrorString("Network.Connect: a server GUID (its decimal text) and a network manager are needed.");
        return -1;
    }
    // The password and the result code work as in Network_Connect, but the server is named by
    // GUID, not by host and port.
    return manager->ConnectThroughFacilitator(NetGuid{value}, Scripting::StringToStdString(password));
}

// --- NetworkView --------------------------------------------------------------------------------

namespace
{
::NetworkView& ThisView(ScriptingObject* const* self) { return *ScriptingObjectToNative<::NetworkView>(self); }

// Matches by namespace and name instead of by class pointer. The kind is compared first, so a
// reference class that happens to share the name does not match.
bool IsEngineValue(const cv::Class* klass, const char* name)
{
    return klass->elementKind == cv::ElementKind::ValueType && std::strcmp(klass->nameSpace, "VexraEngine") == 0 &&
           std::strcmp(klass->name, name) == 0;
}

// One argument in the form the receiving method reads it (NetworkScriptInvocation.h); false for a
// value of another type (or a string past the bound).
bool WriteArgument(ScriptingObject* value, StatePacker& packer, BitStream& stream)
{
    // A null argument has no class to choose an encoding by, so it is refused, and that includes a
    // null string.
    if (value == nullptr)
        return false;
    const cv::Class* klass = Scripting::GetObjectClass(value);
    // A string is not a boxed value, so it is not unboxed. Its data stays null, and its case below
    // uses the object itself.
    void* data = klass->elementKind == cv::ElementKind::String ? nullptr : Scripting::Unbox(value);
    // Nothing written here says which type comes next, so the receiver has to read the same types
    // in the same order.
    switch (klass->elementKind)
    {
    case cv::ElementKind::Boolean:
    {
        // Copied into a local because the packer wants a bool by reference, not the boxed byte.
        bool flag = *static_cast<const uint8_t*>(data) != 0;
        packer.SerializeBool(flag);
        return true;
    }
    case cv::ElementKind::I4: packer.SerializeInt(*static_cast<int32_t*>(data)); return true;
    // A precision of 0 asks for an exact value; the vector and quaternion arguments below do the
    // same.
    case cv::ElementKind::R4: packer.SerializeFloat(*static_cast<float*>(data), 0.0f); return true;
    case cv::ElementKind::String:
        // Strings go to the stream directly, past the packer. The caller builds that packer over
        // this same stream, so the arguments still follow one another in order.
        return WriteNetworkArgumentString(stream, Scripting::StringToStdString(static_cast<ScriptingStringPtr>(value)));
    default: break;
    }
    // The engine's value types share one element kind, so only their names tell them apart.
    // Vector3 and Quaternion are read straight from the box as three and four consecutive floats,
    // which ties this code to their field layout.
    if (IsEngineValue(klass, "NetworkPlayer"))
        packer.SerializeInt(static_cast<VexraEngine::NetworkPlayer*>(data)->index);
    else if (IsEngineValue(klass, "NetworkViewID"))
    {
        ::NetworkViewID id = ToNative(*static_cast<VexraEngine::NetworkViewID*>(data));
        packer.SerializeViewID(id);
    }
    else if (IsEngineValue(klass, "Vector3"))
        packer.SerializeVector3(static_cast<float*>(data), 0.0f);
    else if (IsEngineValue(klass, "Quaternion"))
        packer.SerializeQuaternion(static_cast<float*>(data), 0.0f);
    else
        return false;
    return true;
}
}  // namespace

VexraEngine::NetworkViewID NetworkView_INTERNAL_get_viewID(ScriptingObject* self)
{
    // The reverse of ToNative: a change to one mapping needs the same change in the other.
    const ::NetworkViewID id = ThisView(&self).GetState().viewID;
    VexraEngine::NetworkViewID value;
    value.a = int32_t(id.levelPrefix);
    value.b = int32_t(id.id);
    value.c = id.kind;
    return value;
}

int32_t NetworkView_get_stateSynchronization(ScriptingObject* self) { return ThisView(&self).GetStateSynchronization(); }

void NetworkView_set_stateSynchronization(ScriptingObject* self, int32_t mode)
{
    // The range test depends on the three modes being consecutive numbers, 0 to 2. A refused mode
    // leaves the view's current one in place.
    if (mode < kStateSyncOff || mode > kStateSyncUnreliable)
    {
        ErrorString("NetworkView.stateSynchronization must be 0 (off), 1 (reliable delta compressed) or 2 (unreliable).");
        return;
    }
    ThisView(&self).SetStateSynchronization(mode);
}

int32_t NetworkView_get_group(ScriptingObject* self) { return int32_t(ThisView(&self).GetState().group); }

void NetworkView_set_group(ScriptingObject* self, int32_t group)
{
    // A group is also used as a bit position in a 32-bit mask (GroupMask), so 31 is the highest
    // that fits.
    if (group < 0 || group > 31)
    {
        ErrorString("NetworkView.group must be 0 to 31.");
        return;
    }
    ThisView(&self).GetState().group = uint32_t(group);
}

ScriptingObject* NetworkView_get_observed(ScriptingObject* self)
{
    return Scripting::WrapperForObject(ThisView(&self).GetObserved());
}

void NetworkView_set_observed(ScriptingObject* self, ScriptingObject* component)
{
    ::NetworkView& view = ThisView(&self);
    // The target type is taken from the getter's return type, so the two stay in step if the
    // observed type changes.
    view.SetObserved(NativeOrNull<std::remove_pointer_t<decltype(view.GetObserved())>>(component));
}

void NetworkView_Internal_RPC(ScriptingObject* self, System::String* name, int32_t mode, ScriptingArrayPtr arguments)
{
    ::NetworkView& view = ThisView(&self);
    const std::string method = Scripting::StringToStdString(name);
    // The manager the view is filed in (a view belongs to one session).
    NetworkManager* manager = view.GetState().manager;
    // The view's own manager is used, not the one in the slot. Without a view id there would be
    // nothing to tell the other peers which view the call is for.
    if (manager == nullptr || view.GetState().viewID.IsUnassigned())
    {
        ErrorStringObject("An RPC needs a network view with a view id and a running network manager.", view.GetInstanceID());
        return;
    }
    // The arguments are packed into a local stream before the manager is involved, so one that
    // cannot be carried cancels the whole call and nothing is sent in part.
    BitStream stream;
    StatePacker packer(stream, false, nullptr, nullptr);
    auto* values = static_cast<cv::Array<System::Object*>*>(arguments);
    // A null argument array counts as 0, so the loop never touches it and the call goes out
    // without arguments.
    const int32_t count = ScriptingArrayLengthOrZero(arguments);
    for (int32_t i = 0; i < count; ++i)
        if (!WriteArgument((*values)[i], packer, stream))
        {
            char text[160];
            // The argument number counts from 0, so the second argument is reported as 1. snprintf
            // cuts a long method name to fit the buffer instead of overrunning it.
            std::snprintf(text, sizeof text, "RPC '%s': argument %d is of a type an RPC cannot carry.", method.c_str(), i);
            ErrorStringObject(text, view.GetInstanceID());
            return;
        }
    // The manager refuses built-in ("__") names and modes outside its table, with its message.
    manager->RPC(method.c_str(), view.GetState(), mode, stream);
}

// --- Network instantiation, destruction and the buffered calls -------------------------------------

namespace
{
// The network view a script names by a game object or a component of one: the game object's first.
::NetworkView* FirstViewOf(Object* object)
{
    // Stays null for a null object and for one that is neither a game object nor a component, and
    // the function then returns null.
    GameObject* gameObject = nullptr;
    if (object != nullptr && object->Is<GameObject>())
        gameObject = static_cast<GameObject*>(object);
    else if (object != nullptr && object->Is<Component>())
        gameObject = static_cast<Component*>(object)->GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    // The first network view in component order wins. A script that passes the second view of a
    // game object therefore still gets the first one.
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        if (gameObject->GetComponentAtIndex(i).Is<::NetworkView>())
            return &static_cast<::NetworkView&>(gameObject->GetComponentAtIndex(i));
    return nullptr;
}

// A group of a script's call: 0 to 31, or -1 for all of them; the mask, false when out of range.
bool GroupMask(int32_t group, uint32_t& mask)
{
    if (group == -1)
    {
        // All 32 bits set, one for each group.
        mask = ~0u;
        return true;
    }
    if (group < 0 || group > 31)
        return false;
    // Group 0 gives 1 and group 3 gives 8. The shift is unsigned so that group 31 can give
    // 0x80000000, and the range test above keeps out a shift by 32, which C++ leaves undefined.
    mask = 1u << uint32_t(group);
    return true;
}
}  // namespace

ScriptingObject* Network_INTERNAL_CALL_Internal_Instantiate(ScriptingObject* prefab, const Vector3f* position,
                                                            const Quaternionf* rotation, int32_t group)
{
    NetworkManager* manager = Manager();
    Object* source = NativeOrNull<Object>(prefab);
    // A null prefab raises an exception, while the session, group and prefab problems below only
    // log an error and return null.
    if (source == nullptr)
        Scripting::RaiseNullReferenceException("Network.Instantiate: the prefab is null.");
    if (manager == nullptr || manager->GetPeerType() == kDisconnected)
    {
        ErrorString("Network.Instantiate needs a running server or client.");
        return nullptr;
    }
    if (group < 0 || group > 31)
    {
        ErrorString("Network.Instantiate: the group must be 0 to 31.");
        return nullptr;
    }
    // A component names its game object's prefab and its own index there.
    GameObject* gameObject = source->Is<GameObject>() ? static_cast<GameObject*>(source)
                             : source->Is<Component>() ? static_cast<Component*>(source)->GetGameObjectPtr()
                                                       : nullptr;
    // 255 stands for the game object itself, not one of its components. The search stops at index
    // 254 so that no real component can take that value.
    uint8_t componentIndex = 255;
    if (gameObject != nullptr && source != gameObject)
        for (size_t i = 0; i < gameObject->GetComponentCount() && i < 255; ++i)
            if (&gameObject->GetComponentAtIndex(i) == source)
                componentIndex = uint8_t(i);
    NetworkAssetGUID guid;
    // A component at position 255 or beyond was not found above and is refused here instead of
    // being mistaken for the game object. The null test comes first because the last condition
    // calls into gameObject. FindPrefabAsset also fills the guid used below.
    if (gameObject == nullptr || (source != gameObject && componentIndex == 255) ||
        !manager->FindPrefabAsset(gameObject->GetInstanceID(), guid))
    {
        ErrorStringObject("Network.Instantiate: the object is not one of the network manager's prefabs.",
                          source->GetInstanceID());
        return nullptr;
    }
    // One array holds both parts: the position in the first three floats and the rotation x, y, z,
    // w from pose + 3 on.
    const float pose[7] = {position->x, position->y, position->z, rotation->x, rotation->y, rotation->z, rotation->w};
    int32_t clone = 0;
    // The clone comes back as an instance ID. On failure nothing is logged here.
    if (!manager->Instantiate(guid, componentIndex, pose, pose + 3, uint32_t(group), &clone))
        return nullptr;
    // The ID may no longer lead to a live object, so the result is tested before use.
    Object* made = Object::IDToPointer(clone);
    if (made != nullptr && componentIndex != 255 && made->Is<GameObject>())
    {
        GameObject& copy = *static_cast<GameObject*>(made);
        // The script gets the clone's counterpart of what it passed: for the prefab's third
        // component, index 2, it gets the clone's component 2. If the clone has fewer components,
        // the result is null, not some other component.
        made = componentIndex < copy.GetComponentCount() ? &copy.GetComponentAtIndex(componentIndex) : nullptr;
    }
    return Scripting::WrapperForObject(made);
}

void Network_INTERNAL_CALL_Internal_DestroyViewID(VexraEngine::NetworkViewID managed)
{
    const VexraEngine::NetworkViewID* id = &managed;
    NetworkManager* manager = Manager();
    // A missing manager and an unknown id both leave view null and share the error below.
    NetworkViewState* view = manager != nullptr ? manager->FindView(ToNative(*id)) : nullptr;
    if (view == nullptr)
    {
        ErrorString(("Couldn't destroy object because the associated network view '" + ToNative(*id).ToString() +
                     "' could not be located.")
                        .c_str());
        return;
    }
    manager->Destroy(*view);
}

void Network_Internal_DestroyObject(ScriptingObject* object)
{
    Object* native = NativeOrNull<Object>(object);
    if (native == nullptr)
        Scripting::RaiseNullReferenceException("Network.Destroy: the object is null.");
    ::NetworkView* view = FirstViewOf(native);
    NetworkManager* manager = Manager();
    // The object needs a view, and that view needs an id, for the network to know it. From here on
    // this is the same manager call as destroying by view id.
    if (view == nullptr || manager == nullptr || view->GetState().viewID.IsUnassigned())
    {
        ErrorStringObject("Network.Destroy: the object has no network view with a view id.", native->GetInstanceID());
        return;
    }
    manager->Destroy(view->GetState());
}

void Network_Internal_DestroyPlayerObjects(int32_t player)
{
    if (NetworkManager* manager = Manager())
        manager->DestroyPlayerObjects(player);
}

void Network_INTERNAL_CALL_Internal_RemoveRPCs(int32_t player, VexraEngine::NetworkViewID managed, int32_t group)
{
    const VexraEngine::NetworkViewID* id = &managed;
    NetworkManager* manager = Manager();
    uint32_t mask = 0;
    // The group is checked before the session, so a bad one is reported even when disconnected.
    // The player and the view id go on to the manager unchecked.
    if (!GroupMask(group, mask))
    {
        ErrorString("Network.RemoveRPCs: the group must be 0 to 31.");
        return;
    }
    if (manager == nullptr || manager->GetPeerType() == kDisconnected)
    {
        ErrorString("Network.RemoveRPCs needs a running server or client.");
        return;
    }
    manager->RemoveRPCs(player, ToNative(*id), mask);
}

int32_t Network_get_connectionTimeout()
{
    NetworkManager* manager = Manager();
    // 0 is also the value the setter takes for the default, so a missing manager reads as the
    // default timeout.
    return manager != nullptr ? int32_t(manager->GetConnectionTimeout()) : 0;
}

void Network_set_connectionTimeout(int32_t milliseconds)
{
    // A negative value has to be stopped before the unsigned cast, which would turn -1 into
    // 4294967295 ms.
    if (milliseconds < 0)
    {
        ErrorString("Network.connectionTimeout must be 0 (the default) or a positive number of milliseconds.");
        return;
    }
    if (NetworkManager* manager = Manager())
        manager->SetConnectionTimeout(uint32_t(milliseconds));
}

// --- BitStream: char, short, string -------------------------------------------------------------

void BitStream_Serializec(ScriptingObject* self, char16_t* value)
{
    // A character travels as the 16 bits of a short. 0xFFFF goes out as -1, and the step through
    // uint16_t on the way back restores 0xFFFF.
    int16_t bits = int16_t(*value);
    Packer(self).SerializeShort(bits);
    *value = char16_t(uint16_t(bits));
}

void BitStream_Serializes(ScriptingObject* self, int16_t* value) { Packer(self).SerializeShort(*value); }

System::String* BitStream_Internal_SerializeString(ScriptingObject* self, System::String* value)
{
    // The limit counts bytes of the converted text, not characters, so text outside ASCII can
    // reach it with fewer than 4096 characters.
    constexpr uint32_t kMaxBytes = 4096;
    StatePacker& packer = Packer(self);
    // When reading, the script's string is ignored and the packer fills an empty one. When
    // writing, null is sent as an empty string.
    std::string text = packer.IsReading() || value == nullptr ? std::string() : Scripting::StringToStdString(value);
    if (!packer.IsReading() && text.size() > kMaxBytes)
    {
        ErrorString("BitStream.Serialize: a string of more than 4096 bytes is sent empty.");
        // An empty string still goes out in its place, so the reader finds a string there and the
        // values after it stay aligned.
        text.clear();
    }
    if (!packer.SerializeString(text, kMaxBytes))
    {
        ErrorString("BitStream.Serialize: the string read is cut short or longer than 4096 bytes.");
        // On failure the script keeps the string it passed in.
        return value;
    }
    // Reading makes a new managed string from pointer and length, so a zero character inside the
    // text does not cut it short. Writing hands back the caller's own object.
    return packer.IsReading() ? Scripting::NewStringWithLength(text.data(), text.size()) : value;
}

// --- NetworkView: scopes and the look-up by id ------------------------------------------------------

int32_t NetworkView_SetScope(ScriptingObject* self, VexraEngine::NetworkPlayer player, int32_t relevant)
{
    ::NetworkView& view = ThisView(&self);
    // The view's own session comes first; the manager in the slot is used only for a view not
    // filed in one.
    NetworkManager* manager = view.GetState().manager != nullptr ? view.GetState().manager : Manager();
    const PlayerTableEntry* entry = manager != nullptr ? FindPlayer(*manager, player.index) : nullptr;
    // Scope is kept by initIndex, not by player ID, so a player with a negative initIndex has no
    // place to store it and is treated as absent.
    if (entry == nullptr || entry->initIndex < 0)
    {
        ErrorStringObject(("NetworkView.SetScope: player " + std::to_string(player.index) + " is not in the session.").c_str(),
                          view.GetInstanceID());
        return 0;
    }
    view.GetState().SetScope(entry->initIndex, relevant != 0);
    // Back in scope, the player gets the initial state first.
    if (relevant == 0)
        view.GetState().SetInitialStateSent(entry->initIndex, false);
    return 1;
}

ScriptingObject* NetworkView_INTERNAL_CALL_Internal_Find(VexraEngine::NetworkViewID id)
{
    NetworkManager* manager = Manager();
    // No manager and an unknown id both end in a null result, with no error logged, so scripts can
    // use this to test whether a view exists.
    NetworkViewState* view = manager != nullptr ? manager->FindView(ToNative(id)) : nullptr;
    return view != nullptr ? Scripting::WrapperForObject(view->component) : nullptr;
}

// --- Network: the proxy password and the connection test ------------------------------------------

System::String* Network_get_proxyPassword()
{
    NetworkManager* manager = Manager();
    return Scripting::NewString(manager != nullptr ? manager->GetProxyPassword().c_str() : "");
}

void Network_set_proxyPassword(System::String* password)
{
    if (NetworkManager* manager = Manager())
        manager->SetProxyPassword(Scripting::StringToStdString(password));
}

int32_t Network_Internal_TestConnection(int32_t forceTest, int32_t natTest)
{
    NetworkManager* manager = Manager();
    if (manager == nullptr)
    {
        ErrorString("Network.TestConnection: there is no network manager.");
        // -2 is returned only here, before any test could run; otherwise the answer is the
        // manager's tester status.
        return -2;
    }
    // The first call starts a test and later calls only read its status, so a script can poll this
    // every frame. A non-zero forceTest starts another one. natTest counts only when a test is
    // started.
    if (forceTest != 0 || !manager->HasConnectionTest())
        manager->StartConnectionTest(natTest != 0);
    return manager->GetTesterStatus();
}

void Network_SetConnectionTester(System::String* host, int32_t port)
{
    NetworkManager* manager = Manager();
    NetSystemAddress address;
    const std::string text = Scripting::StringToStdString(host);
    // The same checks as in Network_SetFacilitator: the port before the address, with one message
    // for all failures.
    if (manager == nullptr || port <= 0 || port > 0xFFFF || !address.FromString(text.c_str(), uint16_t(port)))
    {
        ErrorString("Network.SetConnectionTester: an IPv4 address and a port of 1 to 65535 are needed.");
        return;
    }
    manager->SetTesterAddress(address);
}

// --- MasterServer ---------------------------------------------------------------------------------

namespace
{
MasterServerInterface* MasterServerManager()
{
    // This interface has a slot of its own, so it can be missing while the network manager exists,
    // and the other way round.
    return static_cast<MasterServerInterface*>(GetGameManagerIfExists(kMasterServerInterface));
}

// Gives null for a missing interface or a row outside the list, which the host getters turn into
// an empty string or 0. The pointer leads into the host list and must not be kept once the list
// changes.
const HostData* HostRow(int32_t row)
{
    MasterServerInterface* master = MasterServerManager();
    if (master == nullptr || row < 0 || size_t(row) >= master->GetHostList().size())
        return nullptr;
    return &master->GetHostList()[size_t(row)];
}
}  // namespace

System::String* MasterServer_get_ipAddress()
{
    MasterServerInterface* master = MasterServerManager();
    return Scripting::NewString(master != nullptr ? master->GetHostName().c_str() : "");
}

void MasterServer_set_ipAddress(System::String* host)
{
    if (MasterServerInterface* master = MasterServerManager())
    {
        // Resolved again at its next use.
        master->SetHostName(Scripting::StringToStdString(host));
        // Only the IP part is reset; the port set earlier is carried over.
        master->SetAddress(NetSystemAddress{0, master->GetAddress().port});
    }
}

int32_t MasterServer_get_port()
{
    MasterServerInterface* master = MasterServerManager();
    return master != nullptr ? master->GetAddress().port : 0;
}

void MasterServer_set_port(int32_t port)
{
    MasterServerInterface* master = MasterServerManager();
    // Tested even when there is no interface, so a bad port is always reported, while a good one
    // is then dropped.
    if (port <= 0 || port > 0xFFFF)
    {
        ErrorString("MasterServer.port must be 1 to 65535.");
        return;
    }
    if (master != nullptr)
        master->SetAddress(NetSystemAddress{0, uint16_t(port)});
}

int32_t MasterServer_get_updateRate()
{
    MasterServerInterface* master = MasterServerManager();
    return master != nullptr ? master->GetUpdateRate() : 0;
}

void MasterServer_set_updateRate(int32_t seconds)
{
    // The seconds are passed on without a range check.
    if (MasterServerInterface* master = MasterServerManager())
        master->SetUpdateRate(seconds);
}

int32_t MasterServer_get_dedicatedServer()
{
    MasterServerInterface* master = MasterServerManager();
    return master != nullptr && master->IsDedicatedServer() ? 1 : 0;
}

void MasterServer_set_dedicatedServer(int32_t dedicated)
{
    if (MasterServerInterface* master = MasterServerManager())
        master->SetDedicatedServer(dedicated != 0);
}

void MasterServer_RegisterHost(System::String* gameType, System::String* gameName, System::String* comment)
{
    // Without the interface, registering does nothing and logs nothing.
    if (MasterServerInterface* master = MasterServerManager())
        master->RegisterHost(Scripting::StringToStdString(gameType), Scripting::StringToStdString(gameName),
                             Scripting::StringToStdString(comment));
}

void MasterServer_UnregisterHost()
{
    if (MasterServerInterface* master = MasterServerManager())
        master->UnregisterHost();
}

void MasterServer_RequestHostList(System::String* gameType)
{
    // The rows are read afterwards with MasterServer_Internal_GetHostCount and the two getters for
    // a host's texts and numbers.
    if (MasterServerInterface* master = MasterServerManager())
        master->QueryHostList(Scripting::StringToStdString(gameType));
}

void MasterServer_ClearHostList()
{
    if (MasterServerInterface* master = MasterServerManager())
        master->ClearHostList();
}

int32_t MasterServer_Internal_GetHostCount()
{
    MasterServerInterface* master = MasterServerManager();
    return master != nullptr ? int32_t(master->GetHostList().size()) : 0;
}

// Texts: 0 game type, 1 game name, 2 comment, 3 GUID, 10 + i the i-th address.
System::String* MasterServer_Internal_GetHostText(int32_t row, int32_t field)
{
    const HostData* host = HostRow(row);
    // Stays null for a missing row, for fields 4 to 9 and for an address past the last one; all of
    // these give an empty string. Field 12, for example, is the third address, ip[2].
    const std::string* text = nullptr;
    if (host != nullptr)
    {
        if (field == 0)
            text = &host->gameType;
        else if (field == 1)
            text = &host->gameName;
        else if (field == 2)
            text = &host->comment;
        else if (field == 3)
            text = &host->guid;
        else if (field >= 10 && size_t(field - 10) < host->ip.size())
            text = &host->ip[size_t(field - 10)];
    }
    return text != nullptr ? NewStringOf(core::string(text->c_str(), text->size())) : Scripting::NewString("");
}

// Numbers: 0 NAT, 1 connected players, 2 player limit, 3 port, 4 password protected, 5 addresses.
int32_t MasterServer_Internal_GetHostNumber(int32_t row, int32_t field)
{
    const HostData* host = HostRow(row);
    // A missing row answers 0 for every field, which cannot be told from a real 0, so callers
    // should keep to rows below the host count.
    if (host == nullptr)
        return 0;
    switch (field)
    {
    case 0: return host->useNat;
    case 1: return host->connectedPlayers;
    case 2: return host->playerLimit;
    case 3: return host->port;
    case 4: return host->passwordProtected ? 1 : 0;
    // This count bounds the address fields of MasterServer_Internal_GetHostText: with 2 addresses,
    // fields 10 and 11 hold text.
    case 5: return int32_t(host->ip.size());
    default: return 0;
    }
}

// --- Ping -----------------------------------------------------------------------------------------

namespace
{
PingTime* PingOf(ScriptingObject* self) { return static_cast<PingTime*>(static_cast<VexraEngine::Ping*>(self)->m_Ptr); }
}  // namespace

void Ping_Internal_Create(ScriptingObject* self, System::String* address)
{
    // The script object and the manager's queue both hold this pointer, so it is given up through
    // Release in Ping_DestroyPing, not deleted.
    auto* ping = new PingTime(Scripting::StringToStdString(address));
    static_cast<VexraEngine::Ping*>(self)->m_Ptr = ping;
    // Without a manager the ping still exists but is not queued. Its getters keep working, and it
    // must still be destroyed.
    if (NetworkManager* manager = Manager())
        manager->QueuePing(ping);
    else
        ErrorString("Ping: there is no network manager to run it.");
}

void Ping_DestroyPing(ScriptingObject* self)
{
    if (PingTime* ping = PingOf(self))
    {
        // Cleared before the release, so a second destroy finds null and does nothing, and the
        // getters never reach a released ping.
        static_cast<VexraEngine::Ping*>(self)->m_Ptr = nullptr;
        ping->Release();
    }
}

int32_t Ping_get_isDone(ScriptingObject* self)
{
    PingTime* ping = PingOf(self);
    // A destroyed ping answers 0, so a script that waits for isDone must not destroy the ping
    // first.
    return ping != nullptr && ping->IsDone() ? 1 : 0;
}

int32_t Ping_get_time(ScriptingObject* self)
{
    PingTime* ping = PingOf(self);
    // -1 for a ping that has been destroyed; otherwise the time is whatever the ping itself
    // reports.
    return ping != nullptr ? ping->GetTime() : -1;
}

System::String* Ping_get_ip(ScriptingObject* self)
{
    PingTime* ping = PingOf(self);
    return Scripting::NewString(ping != nullptr ? ping->GetAddress().c_str() : "");
}
