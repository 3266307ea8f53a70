/*
 * Turns the bits of an arriving remote call into managed arguments and runs the script method with
 * them. DecodeAndCall does the work: it walks the parameter types, has KindOf classify each one,
 * reads the value and adds it to a ScriptingInvocation, and calls the method only once every read
 * has succeeded. Value structs live in an ArgumentArena that lasts until the call returns.
 * InvokeNetworkScriptMethod wraps this with an error message for a method already in hand, while
 * ScriptRpcTarget first looks the method up by name and leaves reporting to its caller.
 */
#include "Runtime/Networking/Legacy/NetworkScriptInvocation.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Networking/Legacy/BitStream.h"
#include "Runtime/Networking/Legacy/StatePacker.h"

namespace
{
// Argument values for one call: blocks of at least 1024 bytes, values 8-byte aligned.
class ArgumentArena
{
public:
    void* Allocate(size_t bytes)
    {
        // Rounding up to a multiple of 8 keeps the next value aligned: 12 bytes become (12 + 7) &
        // ~7 = 16.
        bytes = (bytes + 7) & ~size_t(7);
        // m_Size and m_Used describe the last block only. When a value does not fit, the rest of
        // that block stays unused and a new one is started; earlier blocks are kept because the
        // call still points into them.
        if (m_Blocks.empty() || m_Used + bytes > m_Size)
        {
            m_Size = bytes > 1024 ? bytes : 1024;
            // The trailing () zeroes the block, so a plain int or float placed here starts at 0.
            m_Blocks.emplace_back(new uint64_t[m_Size / 8]());
            m_Used = 0;
        }
        void* at = reinterpret_cast<uint8_t*>(m_Blocks.back().get()) + m_Used;
        m_Used += bytes;
        return at;
    }

private:
    // Growing the vector moves the owning pointers and not the blocks, so addresses already handed
    // out stay valid.
    std::vector<std::unique_ptr<uint64_t[]>> m_Blocks;
    size_t m_Size = 0, m_Used = 0;
};

// kByte is used for array elements only; a single byte parameter has no case in DecodeAndCall and
// does not match.
enum class ArgumentKind
{
    kNone,
    kBool,
    kByte,
    kInt,
    kFloat,
    kString,
    kPlayer,
    kViewID,
    kVector3,
    kQuaternion,
    kMessageInfo,
};

bool IsEngineValue(const cv::Class* klass, const char* name)
{
    // The ValueType test comes first, so a reference class with the same name and namespace is not
    // taken for the engine's struct.
    return klass->elementKind == cv::ElementKind::ValueType && std::strcmp(klass->nameSpace, "VexraEngine") == 0 &&
           std::strcmp(klass->name, name) == 0;
}

// The kind of a parameter (or array element) type and its value size; value structs must have the
// size this side reads into them.
ArgumentKind KindOf(const cv::Class* klass, int32_t& size)
{
    if (klass == nullptr)
        return ArgumentKind::kNone;
    struct Named
    {
        const char* name;
        ArgumentKind kind;
        int32_t size;
    };
    // Name and size must both agree. A Vector3 whose valueSize is not 12 falls through to kNone,
    // so the call is refused rather than made with a struct of another layout.
    static constexpr Named kValues[] = {
        {"NetworkPlayer", ArgumentKind::kPlayer, 4},
        {"NetworkViewID", ArgumentKind::kViewID, int32_t(sizeof(NetworkViewID))},
        {"Vector3", ArgumentKind::kVector3, 12},
        {"Quaternion", ArgumentKind::kQuaternion, 16},
        {"NetworkMessageInfo", ArgumentKind::kMessageInfo, int32_t(sizeof(NetworkMessageInfoValue))},
    };
    switch (klass->elementKind)
    {
        case cv::ElementKind::Boolean: size = 1; return ArgumentKind::kBool;
        case cv::ElementKind::U1: size = 1; return ArgumentKind::kByte;
        case cv::ElementKind::I4: size = 4; return ArgumentKind::kInt;
        case cv::ElementKind::R4: size = 4; return ArgumentKind::kFloat;
        case cv::ElementKind::String: size = 8; return ArgumentKind::kString;
        default: break;
    }
    for (const Named& named : kValues)
        if (IsEngineValue(klass, named.name) && klass->valueSize == named.size)
        {
            size = named.size;
            return named.kind;
        }
    return ArgumentKind::kNone;
}

bool ReadArgumentString(BitStream& stream, std::string& text)
{
    if (stream.BitsLeft() < 16)
        return false;
    const uint16_t length = stream.ReadU16();
    // The length is checked against the bound and the bits left before the string is resized. A
    // length of 5 needs 40 more bits; with 39 left the read fails and text is untouched.
    if (length > kMaxNetworkArgumentString || stream.BitsLeft() < size_t(length) * 8)
        return false;
    text.resize(length);
    return stream.ReadBytes(text.data(), length);
}

void ReadFloats(StatePacker& packer, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        packer.SerializeFloat(out[i], 0.0f);
}

// Three results, because the callers differ on kRaised: InvokeRpc counts it as a call made,
// InvokeNetworkScriptMethod returns false for it.
enum class CallResult
{
    kCalled,
    kMismatch,
    kRaised,
};

CallResult DecodeAndCall(ScriptingObject* instance, ScriptingMethodPtr method, BitStream& stream,
                         const NetworkMessageInfo& info, int32_t logInstanceID)
{
    if (instance == nullptr || method == nullptr || method->parameterCount > ScriptingArguments::kMaxArguments)
        return CallResult::kMismatch;
    // Must outlive call.Invoke below, since the invocation is given pointers to the values stored
    // here.
    ArgumentArena arena;
    StatePacker packer(stream, true, nullptr, nullptr);
    ScriptingInvocation call;
    call.InitForObject(instance, method);
    call.instanceID = logInstanceID;
    for (uint32_t i = 0; i < method->parameterCount; ++i)
    {
        const cv::Class* type = method->parameters[i];
        int32_t size = 0;
        if (type != nullptr && type->elementKind == cv::ElementKind::SZArray)
        {
            const ArgumentKind element = KindOf(type->elementClass, size);
            // Elements are copied as raw bytes of a fixed size, which a string does not have, and
            // message info is never sent.
            if (element == ArgumentKind::kNone || element == ArgumentKind::kString ||
                element == ArgumentKind::kMessageInfo)
                return CallResult::kMismatch;
            int32_t count = 0;
            packer.SerializeInt(count);
            // Checked before the array is created, so a count the stream cannot back allocates
            // nothing. Three Vector3 elements need 3 x 12 = 36 bytes; with 35 whole bytes left the
            // call does not match. The product is taken in size_t to avoid 32-bit overflow.
            if (!packer.IsOk() || count < 0 || count > kMaxNetworkArrayElements ||
                size_t(count) * size_t(size) > stream.BitsLeft() / 8)
                return CallResult::kMismatch;
            ScriptingArrayPtr array = ScriptingArray::New(type->elementClass, size, count);
            if (array == nullptr)
                return CallResult::kMismatch;
            // A count of 0 is valid and passes an empty array, which has no element 0 to take the
            // address of.
            if (count > 0)
                packer.SerializeBytes(static_cast<uint8_t*>(ScriptingArray::ElementAddress(array, 0, size)),
                                      uint32_t(count) * uint32_t(size));
            call.AddArray(array);
            continue;
        }
        switch (KindOf(type, size))
        {
            case ArgumentKind::kBool:
            {
                bool value = false;
                packer.SerializeBool(value);
                call.AddBoolean(value);
                break;
            }
            case ArgumentKind::kInt:
            {
                int32_t value = 0;
                packer.SerializeInt(value);
                call.AddInt(value);
                break;
            }
            case ArgumentKind::kFloat:
            {
                float value = 0;
                packer.SerializeFloat(value, 0.0f);
                call.AddFloat(value);
                break;
            }
            case ArgumentKind::kString:
            {
                // A string past the bound or cut short leaves the stream where nothing after it
                // can be read: the call does not match (rather than going on with a null).
                std::string text;
                // Read from the stream itself while the other kinds go through the packer. Both
                // advance the same read position, so the parameter order is kept.
                if (!ReadArgumentString(stream, text))
                    return CallResult::kMismatch;
                call.AddManagedString(Scripting::NewStringWithLength(text.data(), text.size()));
                break;
            }
            case ArgumentKind::kPlayer:
            {
                auto* value = static_cast<int32_t*>(arena.Allocate(4));
                packer.SerializeInt(*value);
                call.AddObject(static_cast<void*>(value));
                break;
            }
            case ArgumentKind::kViewID:
            {
                auto* value = new (arena.Allocate(sizeof(NetworkViewID))) NetworkViewID();
                packer.SerializeViewID(*value);
                call.AddObject(static_cast<void*>(value));
                break;
            }
            case ArgumentKind::kVector3:
            case ArgumentKind::kQuaternion:
            {
                // The size set by KindOf gives the number of floats: 12 / 4 = 3 for a vector, 16 /
                // 4 = 4 for a quaternion.
                auto* value = static_cast<float*>(arena.Allocate(size_t(size)));
                ReadFloats(packer, value, size / 4);
                call.AddObject(static_cast<void*>(value));
                break;
            }
            case ArgumentKind::kMessageInfo:
            {
                // Takes nothing from the stream, so it may stand anywhere in the list: (int,
                // NetworkMessageInfo, float) reads just 64 bits.
                auto* value = new (arena.Allocate(sizeof(NetworkMessageInfoValue)))
                    NetworkMessageInfoValue{info.timestamp, info.sender, info.viewID};
                call.AddObject(static_cast<void*>(value));
                break;
            }
            default:
                return CallResult::kMismatch;
        }
    }
    // Scalar reads above are not checked one by one. A stream that ran short is caught here,
    // before the method can run with partly read arguments.
    if (!packer.IsOk() || !stream.Ok())
        return CallResult::kMismatch;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    return exception != nullptr ? CallResult::kRaised : CallResult::kCalled;
}

bool IsEngineOrCoreClass(const cv::Class* klass)
{
    // The engine namespace must match exactly, while the core library is matched by prefix so that
    // "System.Collections" and the like count too.
    return std::strcmp(klass->nameSpace, "VexraEngine") == 0 || std::strncmp(klass->nameSpace, "System", 6) == 0;
}
}  // namespace

bool WriteNetworkArgumentString(BitStream& stream, const std::string& text)
{
    // The bound of 4096 also keeps the size within the 16-bit length field, so the cast below
    // loses nothing.
    if (text.size() > kMaxNetworkArgumentString)
        return false;
    stream.WriteU16(uint16_t(text.size()));
    stream.WriteBytes(text.data(), text.size());
    return true;
}

bool InvokeNetworkScriptMethod(ScriptingObject* instance, ScriptingMethodPtr method, BitStream& parameters,
                               const NetworkMessageInfo& info, int32_t logInstanceID)
{
    const CallResult result = DecodeAndCall(instance, method, parameters, info, logInstanceID);
    if (result == CallResult::kMismatch)
    {
        // A null instance or method arrives here as a mismatch too, hence the empty names as
        // fallback.
        char text[512];
        snprintf(text, sizeof(text),
                 "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. "
                 "'%s' of '%s'.",
                 method != nullptr ? method->name : "", method != nullptr && method->klass != nullptr ? method->klass->name : "");
        ErrorStringObject(text, logInstanceID);
    }
    return result == CallResult::kCalled;
}

ScriptRpcTarget::ScriptRpcTarget(ScriptingObject* instance, int32_t logInstanceID) : m_LogInstanceID(logInstanceID)
{
    // Keeps the script object alive until the destructor releases the handle. Copying is deleted,
    // so it is released once.
    ScriptingGCHandle::AcquireStrong(m_Instance, instance);
}

ScriptRpcTarget::~ScriptRpcTarget() { ScriptingGCHandle::Release(m_Instance); }

ScriptingMethodPtr ScriptRpcTarget::FindMethod(const std::string& name) const
{
    ScriptingObject* instance = ScriptingGCHandle::Resolve(m_Instance);
    // Built-in names ("__...") and the runtime's special methods (".ctor", ".cctor") are never
    // called from the network.
    if (instance == nullptr || name.empty() || name.rfind("__", 0) == 0 || name[0] == '.')
        return nullptr;
    // Goes from the most derived class upwards and stops at the first engine or core class. The
    // first instance method with the name wins, so a derived method hides a base one; parameter
    // types are not compared, so of several overloads the first listed is returned.
    for (const cv::Class* klass = Scripting::GetObjectClass(instance); klass != nullptr && !IsEngineOrCoreClass(klass);
         klass = klass->parent)
        for (uint32_t i = 0; i < klass->methodCount; ++i)
        {
            cv::Method& method = klass->methods[i];
            if (method.name != nullptr && name == method.name && ScriptingMethod::IsInstance(&method))
                return &method;
        }
    return nullptr;
}

bool ScriptRpcTarget::InvokeRpc(const std::string& name, BitStream& arguments, const NetworkMessageInfo& info)
{
    ScriptingMethodPtr method = FindMethod(name);
    // An unknown name also gives false, before anything is read from the arguments.
    if (method == nullptr)
        return false;
    return DecodeAndCall(ScriptingGCHandle::Resolve(m_Instance), method, arguments, info, m_LogInstanceID) !=
           CallResult::kMismatch;
}
