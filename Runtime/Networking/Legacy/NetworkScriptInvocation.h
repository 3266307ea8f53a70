#pragma once
// Calls a script method with its arguments read from a network stream, and the RPC target a
// view's observed script gives the manager.
//
// Arguments, one per parameter, by the parameter's type (a reading packer without delta over the
// stream): bool one bit; int and float 32 bits (floats exact); string a 16-bit byte length (at
// most kMaxNetworkArgumentString) and its UTF-8 bytes; VexraEngine "NetworkPlayer" an int;
// "NetworkViewID" the view-id encoding; "Vector3" three floats, "Quaternion" four; a
// "NetworkMessageInfo" parameter is not read but filled from the call (time stamp in seconds,
// sender, view id); a one-dimensional array of bool, byte, int, float, NetworkPlayer,
// NetworkViewID, Vector3 or Quaternion an int count (0 to kMaxNetworkArrayElements, and no more
// than the bytes left) then count x element-size bytes. Any other type (arrays of strings
// included) does not match, nor does a stream that ends early: the method is not called.
// Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Networking/Legacy/NetworkViewState.h"

class BitStream;

inline constexpr uint32_t kMaxNetworkArgumentString = 4096;
inline constexpr int32_t kMaxNetworkArrayElements = 1 << 20;

// The managed NetworkMessageInfo value as the call fills it.
struct NetworkMessageInfoValue
{
    double timestamp;
    int32_t sender;
    NetworkViewID viewID;
};

// The argument string form (false, nothing written, when longer than the bound).
bool WriteNetworkArgumentString(BitStream& stream, const std::string& text);

// Reads the arguments and calls the method on the instance. False, with "Failed to invoke arriving
// RPC method because the parameters didn't match the function declaration. '%s' of '%s'."
// (method, class; tagged with logInstanceID) when they do not match; false after a managed
// exception, which is logged against logInstanceID. An enumerator result is not run.
bool InvokeNetworkScriptMethod(ScriptingObject* instance, ScriptingMethodPtr method, BitStream& parameters,
                               const NetworkMessageInfo& info, int32_t logInstanceID);

// A view's observed script: the methods of its class and of its own base classes (not those of the
// engine's or the core library's classes) found by exact name; built-in names ("__...") and
// constructors (".ctor", ".cctor") never.
// Holds the instance by a strong handle.
class ScriptRpcTarget final : public INetworkRpcTarget
{
public:
    ScriptRpcTarget(ScriptingObject* instance, int32_t logInstanceID);
    ~ScriptRpcTarget() override;
    ScriptRpcTarget(const ScriptRpcTarget&) = delete;
    ScriptRpcTarget& operator=(const ScriptRpcTarget&) = delete;

    ScriptingMethodPtr FindMethod(const std::string& name) const;
    bool HasRpcMethod(const std::string& name) const override { return FindMethod(name) != nullptr; }
    // False only when the arguments do not match (the manager reports it); a call that raised is
    // logged and counts as made.
    bool InvokeRpc(const std::string& name, BitStream& arguments, const NetworkMessageInfo& info) override;

private:
    ScriptingGCHandle m_Instance;
    int32_t m_LogInstanceID;
};
