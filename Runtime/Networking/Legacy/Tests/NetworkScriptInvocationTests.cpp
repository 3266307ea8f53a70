// Script methods called from the network: arguments decoded by each parameter's type, calls whose
// stream does not fit their parameters refused before anything runs, and only the observed
// script's own methods reachable by name.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Networking/Legacy/BitStream.h"
#include "Runtime/Networking/Legacy/NetworkScriptInvocation.h"

// The engine's value types as the network side sees them (the managed namespace is the engine's).
namespace NetTestEngine
{
CV_NAMESPACE("VexraEngine");
// Takes three floats from the stream, in the order WriteMixed writes them.
struct Vector3
{
    float x = 0, y = 0, z = 0;
    CV_STRUCT(Vector3, CV_SERIALIZED(x, y, z));
};
struct Quaternion
{
    float x = 0, y = 0, z = 0, w = 0;
    CV_STRUCT(Quaternion, CV_SERIALIZED(x, y, z, w));
};
struct NetworkPlayer
{
    int32_t index = 0;
    CV_STRUCT(NetworkPlayer, CV_SERIALIZED(index));
};
struct NetworkViewID
{
    int32_t a = 0, b = 0, c = 0;
    CV_STRUCT(NetworkViewID, CV_SERIALIZED(a, b, c));
};
// As a parameter this takes nothing from the stream: its fields come from the native call info
// given to InvokeRpc.
struct NetworkMessageInfo
{
    double timestamp = 0;
    int32_t sender = 0;
    NetworkViewID viewID;
    CV_STRUCT(NetworkMessageInfo, CV_SERIALIZED(timestamp, sender, viewID));
};
}  // namespace NetTestEngine

namespace NetGame
{
CV_NAMESPACE("Game");
using NetTestEngine::NetworkPlayer;
using NetTestEngine::Quaternion;
using NetTestEngine::Vector3;

// What the receiver's methods were called with (managed objects hold no native containers).
std::vector<std::string> gCalls;

// Gives Receiver an inherited method, to show that lookup by name also reaches base classes of the
// script. Its call is seen in the field instead of gCalls.
class Base : public System::Object
{
public:
    int32_t inherited = 0;
    void Inherited(int32_t n) { inherited = n; }
    CV_CLASS(Base, System::Object, CV_SERIALIZED(inherited), CV_METHODS(Inherited));
};

class Receiver final : public Base
{
public:
    // Puts the different parameter kinds into one signature, so an argument read at a wrong width
    // would disturb those after it. The vector is logged as a sum: 1, 2 and 3 appear as 6.000000.
    void Mixed(bool flag, int32_t n, float f, cv::Str text, Vector3 v, Quaternion q)
    {
        gCalls.push_back(std::string("Mixed ") + (flag ? "true " : "false ") + std::to_string(n) + " " + std::to_string(f) +
                        " " + (text.IsNull() ? std::string("null") : Scripting::StringToStdString(text.Get())) + " " +
                        std::to_string(v.x + v.y + v.z) + " " + std::to_string(q.w));
    }
    void Who(NetworkPlayer player, NetTestEngine::NetworkMessageInfo info)
    {
        gCalls.push_back("Who " + std::to_string(player.index) + " " + std::to_string(info.sender) + " " +
                        std::to_string(info.timestamp) + " " + std::to_string(info.viewID.a + info.viewID.b + info.viewID.c));
    }
    void Numbers(cv::Array<int32_t>* values)
    {
        std::string text = "Numbers";
        for (int32_t i = 0; i < int32_t(values->Length()); ++i)
            text += " " + std::to_string((*values)[i]);
        gCalls.push_back(text);
    }
    // Arrays of strings are refused as parameters, so an entry from this body would show that a
    // refused call had run.
    void Names(cv::Array<cv::Str>*) { gCalls.push_back("Names"); }
    void Throws() { cv::ThrowByName("System", "InvalidOperationException", "broken"); }
    // Registered under the name ".ctor", which gives the lookup test a real method that must still
    // not be reachable. The exact list of expected calls also shows that creating the receiver
    // does not log it.
    void Constructor() { gCalls.push_back("constructed"); }
    CV_CLASS(Receiver, Base, CV_METHODS(Mixed, Who, Numbers, Names, Throws), CV_METHOD_AS(Constructor, ".ctor"));
};

void RegisterNetworkTestAssembly(cv::Image* image)
{
    cv::RegisterClass<Vector3>(image);
    cv::RegisterClass<Quaternion>(image);
    cv::RegisterClass<NetworkPlayer>(image);
    cv::RegisterClass<NetTestEngine::NetworkViewID>(image);
    cv::RegisterClass<NetTestEngine::NetworkMessageInfo>(image);
    cv::RegisterClass<Base>(image);
    cv::RegisterClass<Receiver>(image);
}
}  // namespace NetGame

namespace
{
constexpr cv::ModuleEntry kNetworkTestModules[] = {
    {"NetworkTests.dll", "NetworkTests", &NetGame::RegisterNetworkTestAssembly},
};

// Gives each test a new receiver, with a target that finds its methods by name and runs them from
// a stream. Tests see the effect through gCalls, the receiver's fields and the returned bool.
class NetworkScriptInvocationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script runtime is set up once per process and shared by the tests; what follows is
        // renewed for each of them.
        static std::once_flag once;
        std::call_once(once, [] {
            cv::SetModules(kNetworkTestModules, 1);
            cv::Initialize("Network Test Domain");
            cv::OpenAssembly("NetworkTests.dll");
        });
        NetGame::gCalls.clear();
        receiver = cv::New<NetGame::Receiver>();
        target = std::make_unique<ScriptRpcTarget>(receiver, 77);
    }
    // Takes the stream by value, so reading it here leaves the caller's copy untouched. False
    // means either that the name was not found or that the call was refused; the tests tell these
    // apart by also checking HasRpcMethod or gCalls.
    bool Call(const char* name, BitStream stream)
    {
        NetworkMessageInfo info;
        info.timestamp = 2.5;
        info.sender = 3;
        info.viewID = NetworkViewID::Scene(4, 1);
        return target->HasRpcMethod(name) && target->InvokeRpc(name, stream, info);
    }
    NetGame::Receiver* receiver = nullptr;
    std::unique_ptr<ScriptRpcTarget> target;
};

// Writes the arguments in the order of Mixed's parameters. With "hello" that is 1 + 32 + 32 bits,
// a 16-bit length, 40 bits of text, 96 for the vector and 128 for the quaternion: 345 bits. The
// cut positions in the mismatch test rely on this layout.
void WriteMixed(BitStream& s, const std::string& text)
{
    s.WriteBool(true);
    s.WriteI32(-7);
    s.WriteFloat(1.5f);
    WriteNetworkArgumentString(s, text);
    for (float v : {1.0f, 2.0f, 3.0f})
        s.WriteFloat(v);
    for (float v : {0.0f, 0.0f, 0.0f, 1.0f})
        s.WriteFloat(v);
}

TEST_F(NetworkScriptInvocationTest, ArgumentsArriveByParameterTypeAndTheCallInfoIsFilledIn)
{
    BitStream mixed;
    WriteMixed(mixed, "hello");
    EXPECT_TRUE(Call("Mixed", mixed));

    BitStream who;
    who.WriteI32(9);  // the player; the message info is not in the stream
    EXPECT_TRUE(Call("Who", who));

    BitStream numbers;
    // An array is its element count followed by the raw elements, here 4 + 12 bytes. 70000 needs
    // more than 16 bits, so it shows that elements keep their full width.
    numbers.WriteI32(3);
    const int32_t values[] = {5, -1, 70000};  // the elements' own bytes
    numbers.WriteBytes(values, sizeof(values));
    EXPECT_TRUE(Call("Numbers", numbers));

    BitStream inherited;
    inherited.WriteI32(11);
    EXPECT_TRUE(Call("Inherited", inherited));
    EXPECT_EQ(receiver->inherited, 11);

    // Compares the whole list, which checks the order too and that nothing else ran. The 6 in
    // "Who" is the sum of the three view id fields.
    EXPECT_EQ(NetGame::gCalls, (std::vector<std::string>{"Mixed true -7 1.500000 hello 6.000000 1.000000",
                                                         "Who 9 3 2.500000 " + std::to_string(4 + 1 + 1),
                                                         "Numbers 5 -1 70000"}));
}

TEST_F(NetworkScriptInvocationTest, StreamsThatDoNotFitTheParametersCallNothing)
{
    // Copies only the first keepBits of a valid call, so the sole difference from a good stream is
    // where it ends.
    auto cut = [](size_t keepBits) {
        BitStream full;
        WriteMixed(full, "hello");
        BitStream s;
        s.WriteBitsFrom(full, keepBits);
        return s;
    };
    // Written by hand with its full text and the seven floats for vector and quaternion after it.
    // Nothing is missing from the stream, so only the length limit can refuse it.
    BitStream longString;
    longString.WriteBool(true);
    longString.WriteI32(1);
    longString.WriteFloat(1);
    longString.WriteU16(uint16_t(kMaxNetworkArgumentString + 1));
    longString.WriteBytes(std::string(kMaxNetworkArgumentString + 1, 'x').data(), kMaxNetworkArgumentString + 1);
    for (int i = 0; i < 7; ++i)
        longString.WriteFloat(0);
    BitStream negative, huge, beyond;
    negative.WriteI32(-1);
    huge.WriteI32(kMaxNetworkArrayElements + 1);
    beyond.WriteI32(4);  // four ints claimed, two sent
    beyond.WriteI32(1);
    beyond.WriteI32(2);
    // The first cut keeps 1 + 32 + 32 + 16 + 8 = 89 bits, one of the five letters. The second
    // keeps 281 bits, two of the quaternion's four floats, so even a shortage in the last
    // parameter has to stop the call.
    struct Case
    {
        const char* what;
        const char* method;
        BitStream stream;
    } cases[] = {
        {"empty", "Mixed", BitStream()},
        {"cut in the string", "Mixed", cut(1 + 32 + 32 + 16 + 8)},
        {"cut in the quaternion", "Mixed", cut(1 + 32 + 32 + 16 + 40 + 96 + 64)},
        {"string past the bound", "Mixed", longString},
        {"negative count", "Numbers", negative},
        {"count past the bound", "Numbers", huge},
        {"count past the bytes left", "Numbers", beyond},
        {"array of strings", "Names", BitStream()},
    };
    for (Case& c : cases)
        EXPECT_FALSE(Call(c.method, c.stream)) << c.what;
    // A false result alone would not rule out a method that ran with partial arguments; the empty
    // list does.
    EXPECT_TRUE(NetGame::gCalls.empty());

    // The standalone call reports the mismatch with the method and its class.
    LogCapture log;
    // The capture starts after the loop, so the single message counted below belongs to this one
    // call. The 77 passed in comes back as the message's instance id.
    BitStream empty;
    NetworkMessageInfo info;
    EXPECT_FALSE(InvokeNetworkScriptMethod(receiver, target->FindMethod("Mixed"), empty, info, 77));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Failed to invoke arriving RPC method because the parameters didn't match the "
                                         "function declaration. 'Mixed' of 'Receiver'.");
    EXPECT_EQ(log.Messages()[0].instanceID, 77);
}

TEST_F(NetworkScriptInvocationTest, OnlyTheScriptsOwnMethodsAreFoundAndARaisingCallIsLogged)
{
    // "Inherited" comes from Base and still counts as the script's own; methods of the core object
    // class, such as ToString below, do not.
    for (const char* name : {"Mixed", "Inherited", "Throws"})
        EXPECT_TRUE(target->HasRpcMethod(name)) << name;
    // Wrong case, core-library methods, built-in names.
    for (const char* name : {"mixed", "ToString", "GetHashCode", "__RPCNetworkInstantiate", "", "Mixed ", ".ctor"})
        EXPECT_FALSE(target->HasRpcMethod(name)) << name;

    // A raising call was made: the target reports it as made (no mismatch), the standalone call
    // as failed, and neither reports a mismatch. (This program loads no engine assembly, so the
    // exception's own log entry, which needs the engine's classes, is not looked at here.)
    LogCapture log;
    EXPECT_TRUE(Call("Throws", BitStream()));
    BitStream none;
    EXPECT_FALSE(InvokeNetworkScriptMethod(receiver, target->FindMethod("Throws"), none, NetworkMessageInfo(), 77));
    for (const CapturedMessage& m : log.Messages())
        EXPECT_EQ(m.message.find("Failed to invoke arriving RPC method"), std::string::npos) << m.message;
}
}  // namespace
