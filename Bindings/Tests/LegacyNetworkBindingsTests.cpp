// The legacy multiplayer classes as scripts meet them: a script's OnSerializeNetworkView packs its
// state through a BitStream on a server and its copy on a client reads it back, within the
// precisions it asked for; RPCs reach script methods with the message's NetworkMessageInfo; a
// stream kept past its call raises; the static Network and the value types answer from the network
// manager of slot 13.
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Networking/Legacy/BitStream.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetServices.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkScriptInvocation.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Networking/Legacy/NetworkViewSerializers.h"
#include "Runtime/Networking/Legacy/StatePacker.h"
#include "Runtime/Networking/Legacy/Tests/NetworkUpdateLoop.h"
#include "Runtime/Objects/ManagerContext.h"

namespace NetScriptProbe
{
// Runs a server and a client NetworkManager in one process over the loopback address and checks
// what scripts on each side see. The fixture connects the two, drives them with a hand-set clock
// and records their script messages, and a test pumps updates until an expected effect shows.
// State flows from a script's OnSerializeNetworkView through a view on one side to its twin on the
// other; RPCs take the same views to script methods. Calls on the static Network class act for the
// manager that SetGameManager last put in the slot, so tests switch it before they speak for the
// other side.
CV_NAMESPACE("NetProbe");
using VexraEngine::BitStream;
using VexraEngine::NetworkMessageInfo;

// A script that synchronises its fields itself and takes RPCs.
class SyncedScript final : public VexraEngine::MonoBehaviour
{
public:
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    int32_t count = 0;
    bool flag = false;
    float speed = 0;  // sent with a precision of 0.5
    VexraEngine::NetworkViewID target;
    VexraEngine::NetworkPlayer player;
    // Count the calls by direction. Tests wait for reads to grow, as that is the sign that a state
    // has arrived.
    int32_t reads = 0, writes = 0;
    NetworkMessageInfo lastInfo;
    BitStream* kept = nullptr;  // the last stream, kept past its call
    int32_t hits = 0, lastDamage = 0;
    NetworkMessageInfo hitInfo;
    // Tell does nothing while this is null. The vector belongs to a test, which must clear the
    // pointer before the vector goes.
    std::vector<std::string>* told = nullptr;  // what Tell was called with (native memory the test owns)

    // One method serves both directions: Serialize takes a field by reference, sending it on the
    // writing side and overwriting it on the reading side. The sequence and the types of the calls
    // are therefore the wire format, and changing them changes what both sides expect.
    void OnSerializeNetworkView(BitStream* stream, NetworkMessageInfo info)
    {
        stream->Serialize(position);
        stream->Serialize(rotation);
        stream->Serialize(count);
        stream->Serialize(flag);
        stream->Serialize(speed, 0.5f);
        stream->Serialize(target);
        stream->Serialize(player);
        if (stream->get_isReading())
            ++reads;
        if (stream->get_isWriting())
            ++writes;
        lastInfo = info;
        kept = stream;
    }
    // The sender supplies just the damage; the info is added on the receiving side and is no part
    // of the arguments.
    void Hit(int32_t damage, NetworkMessageInfo info)
    {
        ++hits;
        lastDamage = damage;
        hitInfo = info;
    }
    // Folds the seven arguments into one line that a test can compare whole. std::to_string writes
    // floats with six decimals, and the vector is reduced to the sum of its parts, so (1, 2, 3.5)
    // appears as 6.500000.
    void Tell(Vector3f at, cv::Str label, bool flag, VexraEngine::NetworkPlayer who, Quaternionf turn, float amount,
              VexraEngine::NetworkViewID about)
    {
        if (told != nullptr)
            told->push_back(std::to_string(at.x + at.y + at.z) + " " + Scripting::StringToStdString(label.Get()) + " " +
                            (flag ? "true " : "false ") + std::to_string(who.index) + " " + std::to_string(turn.w) + " " +
                            std::to_string(amount) + " " + std::to_string(about.b));
    }
    CV_CLASS(SyncedScript, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(kept), CV_METHODS(OnSerializeNetworkView, Hit, Tell));
};
}  // namespace NetScriptProbe

namespace NetScriptProbe
{
// What the network messages handed the scripts (managed objects hold no native containers).
std::vector<std::string> gHeard;

// A script that takes the network messages with their arguments.
class ListeningScript final : public VexraEngine::MonoBehaviour
{
public:
    void OnPlayerConnected(VexraEngine::NetworkPlayer player) { gHeard.push_back("connected " + std::to_string(player.index)); }
    void OnPlayerDisconnected(VexraEngine::NetworkPlayer player)
    {
        gHeard.push_back("disconnected " + std::to_string(player.index));
    }
    // Enum arguments are recorded as their numbers, so a test waits for a line such as "failed
    // 23".
    void OnFailedToConnect(VexraEngine::NetworkConnectionError error)
    {
        gHeard.push_back("failed " + std::to_string(static_cast<int32_t>(error)));
    }
    void OnDisconnectedFromServer(VexraEngine::NetworkDisconnection how)
    {
        gHeard.push_back("left " + std::to_string(static_cast<int32_t>(how)));
    }
    void OnMasterServerEvent(VexraEngine::MasterServerEvent event)
    {
        gHeard.push_back("master " + std::to_string(static_cast<int32_t>(event)));
    }
    CV_CLASS(ListeningScript, VexraEngine::MonoBehaviour,
             CV_METHODS(OnPlayerConnected, OnPlayerDisconnected, OnFailedToConnect, OnDisconnectedFromServer,
                        OnMasterServerEvent));
};

// A script whose state is a char, a short and a string.
class TextScript final : public VexraEngine::MonoBehaviour
{
public:
    char16_t letter = 0;
    int16_t small = 0;
    cv::Str label;
    int32_t reads = 0;
    // The info parameter is unnamed because it isn't used. As in SyncedScript, the sequence of the
    // calls is the layout both sides share.
    void OnSerializeNetworkView(VexraEngine::BitStream* stream, VexraEngine::NetworkMessageInfo)
    {
        stream->Serialize(letter);
        stream->Serialize(small);
        stream->Serialize(label);
        reads += stream->get_isReading() ? 1 : 0;
    }
    CV_CLASS(TextScript, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(label), CV_METHODS(OnSerializeNetworkView));
};

// A network-instantiated object's script: who made it, under which view.
class InstantiatedScript final : public VexraEngine::MonoBehaviour
{
public:
    // The suffix appears just for a time stamp above zero, so a call that arrives without one
    // gives a different line and fails the comparison.
    void OnNetworkInstantiate(VexraEngine::NetworkMessageInfo info)
    {
        gHeard.push_back("made by " + std::to_string(info.get_sender().index) + (info.get_timestamp() > 0 ? " stamped" : ""));
    }
    CV_CLASS(InstantiatedScript, VexraEngine::MonoBehaviour, CV_METHODS(OnNetworkInstantiate));
};
}  // namespace NetScriptProbe

// Registers the four script classes of this namespace, which must happen before a test adds one of
// them to a game object. It sits outside the anonymous namespace so that other code can call it.
void RegisterLegacyNetworkTestScripts(cv::Image* image)
{
    cv::RegisterClass<NetScriptProbe::SyncedScript>(image);
    cv::RegisterClass<NetScriptProbe::ListeningScript>(image);
    cv::RegisterClass<NetScriptProbe::InstantiatedScript>(image);
    cv::RegisterClass<NetScriptProbe::TextScript>(image);
}

namespace
{
using NetScriptProbe::SyncedScript;

// The time that the fixture's two managers read through TestClock. It moves only when a test sets
// it, so what depends on this time is decided by the test and not by the speed of the machine.
double g_Clock = 0;
double TestClock() { return g_Clock; }

// Gives a test an unconnected server and client. Neither is put into the manager slot here: tests
// that use the static Network class do that themselves, while others call the managers directly.
class LegacyNetworkBindingsTest : public BindingsTest
{
protected:
    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;
    // Filled by Record through the sinks. As members they outlive both managers, which are deleted
    // in TearDown.
    std::vector<std::string> serverMessages, clientMessages;
    // Set when a test had to create the job queue itself; a queue that already existed is not
    // destroyed by TearDown.
    bool ownJobQueue = false;

    void SetUp() override
    {
        BindingsTest::SetUp();
        server = Object::Produce<NetworkManager>();
        client = Object::Produce<NetworkManager>();
        // Script messages go to the vectors in place of script methods, so tests can wait for them
        // by name without needing a listening object.
        server->SetScriptMessageSink(&Record, &serverMessages);
        client->SetScriptMessageSink(&Record, &clientMessages);
        server->SetRealTimeClock(&TestClock);
        client->SetRealTimeClock(&TestClock);
        // The clock is a global and keeps the last test's time, so it starts again from zero here.
        g_Clock = 0;
    }
    void TearDown() override
    {
        // Empties the slot before the managers are deleted, so that it isn't left pointing at a
        // deleted one.
        SetGameManager(kNetworkManager, nullptr);
        Object::Delete(client);
        Object::Delete(server);
        // After the managers, whose ping jobs may still be behind their fences.
        if (ownJobQueue)
            DestroyJobQueue();
        BindingsTest::TearDown();
    }
    // Static so that it can serve as a plain callback; user is the vector given along with it. A
    // message with an argument becomes "OnPlayerConnected 1", one without is just its name.
    static void Record(void* user, const char* message, bool hasArgument, int32_t argument)
    {
        static_cast<std::vector<std::string>*>(user)->push_back(hasArgument ? std::string(message) + " " +
                                                                                  std::to_string(argument)
                                                                            : std::string(message));
    }
    // Compares the whole entry, so a message with an argument must be looked up together with its
    // number.
    static bool Has(const std::vector<std::string>& messages, const std::string& message)
    {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    // Keeps updating both sides until done holds and returns whether it did. Since an effect may
    // take several updates to cross, tests assert on this result and don't look at the other side
    // straight after a send.
    bool Run(const std::function<bool()>& done) { return UpdateBothUntil(*server, *client, done); }
    void ConnectClient()
    {
        // Port 0 leaves the choice to the system, so tests don't collide on a fixed port; the
        // client then asks the server's peer which one it got.
        ASSERT_TRUE(server->InitializeServer(8, 0));
        ASSERT_EQ(client->Connect("127.0.0.1", server->GetPeer().GetInternalID().port), 0);
        // Waits for both ends, as the two messages may come in different updates. Once both are
        // there, the client is player 1 on the server and either side can send.
        ASSERT_TRUE(Run([&] { return Has(clientMessages, "OnConnectedToServer") && Has(serverMessages, "OnPlayerConnected 1"); }));
    }
    // The server's view sending what the writer packs, the client's taking it to the reader.
    void RegisterMirrored(NetworkViewState& sent, NetworkViewState& seen, INetworkObserved& writer, INetworkObserved& reader,
                          const ::NetworkViewID& id)
    {
        // The shared id is what pairs the two states across the connection. The managers are given
        // the addresses of the states, and the states those of the observers, so a test has to
        // unregister both before its locals go out of scope.
        sent.viewID = seen.viewID = id;
        sent.observed = &writer;
        seen.observed = &reader;
        sent.owner = server->GetPeer().GetInternalID();
        server->RegisterView(&sent);
        client->RegisterView(&seen);
    }
    // Returns the managed script and, through behaviour, its native counterpart, whose instance id
    // the observers and RPC targets are made with.
    SyncedScript* NewScript(const char* name, MonoBehaviour** behaviour)
    {
        GameObject* host = MakeGameObject(name);
        SyncedScript* script = Keep(AddScript<SyncedScript>(*host));
        *behaviour = static_cast<MonoBehaviour*>(Native(script));
        return script;
    }
};

TEST_F(LegacyNetworkBindingsTest, AScriptsStateCrossesThroughItsStreamWithinThePrecisionsItAskedFor)
{
    ConnectClient();
    MonoBehaviour *sourceBehaviour = nullptr, *mirrorBehaviour = nullptr;
    SyncedScript* source = NewScript("Source", &sourceBehaviour);
    SyncedScript* mirror = NewScript("Mirror", &mirrorBehaviour);
    // The observers are given instance ids, not pointers to the scripts. The writer is for the
    // source's side and the reader for the mirror's.
    ScriptStateObserver writer(sourceBehaviour->GetInstanceID()), reader(mirrorBehaviour->GetInstanceID());
    NetworkViewState sent, seen;
    RegisterMirrored(sent, seen, writer, reader, ::NetworkViewID::Scene(7, 2));

    source->count = 41;
    source->flag = true;
    source->target.b = 9;  // allocated id 9
    source->player.index = 1;
    // The speed moves by 0.3 a tick: the initial state carries it whole (not as 0, which is within
    // its precision of 0.5), then every second tick reaches the client.
    const float expectedSpeed[] = {0.3f, 0.3f, 0.9f, 0.9f, 1.5f, 1.5f};
    // With a precision of 0.5, tick 1 sends 0.3. Tick 2 has 0.6, just 0.3 away, so the mirror
    // keeps 0.3; tick 3 has 0.9, which is 0.6 away, and goes out. Likewise 1.2 is held back, 1.5
    // is sent and 1.8 is held back, which gives the pairs in expectedSpeed.
    for (int tick = 1; tick <= 6; ++tick)
    {
        source->position = Vector3f(0.25f * float(tick), 1.0f, -0.5f * float(tick));
        source->rotation = Quaternionf(0.0f, std::sin(0.1f * float(tick)), 0.0f, std::cos(0.1f * float(tick)));
        source->speed = 0.3f * float(tick);
        // Time stands still between ticks, so the clock is moved on by 0.1 before the server's
        // update.
        g_Clock = tick * 0.1;
        // Noted before the update that sends, so the wait below is for a read that belongs to this
        // tick and not to an earlier one.
        const int32_t readsBefore = mirror->reads;
        server->Update();
        ASSERT_TRUE(Run([&] { return mirror->reads > readsBefore; })) << tick;
        // Position and rotation are sent without a precision, so they must follow in each tick,
        // unlike the speed.
        EXPECT_LE(Magnitude(mirror->position - source->position), 1e-5f) << tick;
        EXPECT_LE(std::fabs(mirror->rotation.y - source->rotation.y), 1e-5f) << tick;
        EXPECT_FLOAT_EQ(mirror->speed, expectedSpeed[tick - 1]) << tick;
    }
    EXPECT_EQ(mirror->count, 41);
    EXPECT_TRUE(mirror->flag);
    EXPECT_EQ(mirror->target.b, 9);
    EXPECT_EQ(mirror->target.c, 0);
    EXPECT_EQ(mirror->player.index, 1);
    EXPECT_EQ(mirror->writes, 0);
    // A lower bound, since the script may be asked to write more than once a tick. The two zeros
    // around it show that state flows one way: the source does not read and the mirror does not
    // write.
    EXPECT_GE(source->writes, 6);
    EXPECT_EQ(source->reads, 0);
    // The writer's info has no time stamp and no sender; the reader's names the server and the view.
    EXPECT_EQ(source->lastInfo.get_timestamp(), -1.0);
    EXPECT_EQ(source->lastInfo.get_sender().index, -1);
    EXPECT_EQ(mirror->lastInfo.get_sender().index, 0);
    // The parts of the id made by Scene(7, 2): b holds the 7, a the level prefix 2, and c is 1 for
    // a scene id. The allocated id in target has c as 0.
    EXPECT_EQ(mirror->lastInfo.get_viewID().b, 7);
    EXPECT_EQ(mirror->lastInfo.get_viewID().a, 2);
    EXPECT_EQ(mirror->lastInfo.get_viewID().c, 1);
    EXPECT_GE(mirror->lastInfo.get_timestamp(), 0.0);

    // The stream is the packer's only while the call lasts.
    ASSERT_NE(mirror->kept, nullptr);
    // The kept object still exists after the call but no longer leads to a packer, so using it
    // must raise and not reach into memory that is gone.
    int32_t value = 0;
    EXPECT_MANAGED_THROW(mirror->kept->Serialize(value), System::NullReferenceException,
                         "The BitStream is only valid during the OnSerializeNetworkView call it was passed to.");
    EXPECT_MANAGED_THROW(mirror->kept->get_isReading(), System::NullReferenceException,
                         "The BitStream is only valid during the OnSerializeNetworkView call it was passed to.");
    // The states, observers and scripts' views are locals of this test, so the managers must let
    // go of them before it returns.
    server->UnregisterView(&sent);
    client->UnregisterView(&seen);
}

TEST_F(LegacyNetworkBindingsTest, AnRpcReachesTheScriptMethodWithItsMessageInfo)
{
    ConnectClient();
    MonoBehaviour *serverBehaviour = nullptr, *clientBehaviour = nullptr;
    SyncedScript* onServer = NewScript("Server script", &serverBehaviour);
    SyncedScript* onClient = NewScript("Client script", &clientBehaviour);
    // Each side gets a target of its own, although both scripts live in this process; a count on
    // the wrong script would show that a call went to the wrong side.
    ScriptRpcTarget serverTarget(onServer, serverBehaviour->GetInstanceID());
    ScriptRpcTarget clientTarget(onClient, clientBehaviour->GetInstanceID());
    NetworkViewState serverView, clientView;
    serverView.viewID = clientView.viewID = ::NetworkViewID::Scene(3, 0);
    serverView.rpcTarget = &serverTarget;
    clientView.rpcTarget = &clientTarget;
    // State is switched off because these views have no observed object; they carry RPCs alone.
    serverView.stateSynchronization = clientView.stateSynchronization = kStateSyncOff;
    serverView.owner = server->GetPeer().GetInternalID();
    server->RegisterView(&serverView);
    client->RegisterView(&clientView);

    BitStream arguments;
    arguments.WriteI32(-17);  // the int parameter, as the argument encoding writes it
    g_Clock = 2.5;
    ASSERT_TRUE(client->RPC("Hit", clientView, kRPCServer, arguments));
    // RPC returns once the call is handed over; the script method runs in a later update of the
    // server, so the hit has to be waited for.
    ASSERT_TRUE(Run([&] { return onServer->hits == 1; }));
    EXPECT_EQ(onServer->lastDamage, -17);
    EXPECT_EQ(onServer->hitInfo.get_sender().index, 1) << "the client's player id";
    EXPECT_EQ(onServer->hitInfo.get_viewID().b, 3);
    EXPECT_EQ(onServer->hitInfo.get_viewID().c, 1);
    EXPECT_GT(onServer->hitInfo.get_timestamp(), 0.0);
    EXPECT_EQ(onClient->hits, 0) << "mode 0 runs on the server only";

    // Sent to all, the server's own script runs at once and the client's when it arrives.
    BitStream again;
    again.WriteI32(5);
    ASSERT_TRUE(server->RPC("Hit", serverView, kRPCAll, again));
    ASSERT_TRUE(Run([&] { return onClient->hits == 1; }));
    // One hit from the client's call before and one from the server's own call to all, which does
    // not travel over the network to reach its sender's script.
    EXPECT_EQ(onServer->hits, 2);
    EXPECT_EQ(onClient->lastDamage, 5);
    EXPECT_EQ(onClient->hitInfo.get_sender().index, 0) << "the server's player id";
    server->UnregisterView(&serverView);
    client->UnregisterView(&clientView);
}

TEST_F(LegacyNetworkBindingsTest, TheNetworkClassAndTheValueTypesAnswerFromTheManagerOfItsSlot)
{
    using VexraEngine::Network;
    using VexraEngine::NetworkPeerType;
    // Without a manager: the disconnected answers, and calls fail with their log line.
    SetGameManager(kNetworkManager, nullptr);
    // With an empty slot the getters still give usable answers: the player's index is -1 and the
    // connections are an empty array and not null, so a script can loop over them.
    EXPECT_EQ(Network::get_peerType(), NetworkPeerType::Disconnected);
    EXPECT_EQ(Network::get_player().index, -1);
    EXPECT_EQ(Network::get_connections()->Length(), 0u);
    {
        LogCapture log;
        EXPECT_FALSE(Network::InitializeServer(4, 0));
        EXPECT_TRUE(log.Contains("Network.InitializeServer: there is no network manager."));
    }

    SetGameManager(kNetworkManager, server);
    EXPECT_TRUE(Network::InitializeServer(4, 0));
    EXPECT_TRUE(Network::get_isServer());
    EXPECT_FALSE(Network::get_isClient());
    EXPECT_EQ(Network::get_player().index, 0);
    // The server was started with port 0, so the actual port has to be read back before the client
    // can connect to it.
    const int32_t port = Network::get_player().get_port();
    EXPECT_EQ(port, server->GetPeer().GetInternalID().port);
    EXPECT_TRUE(Network::get_player().get_ipAddress() == cv::Str("127.0.0.1"));
    ASSERT_EQ(client->Connect("127.0.0.1", uint16_t(port)), 0);
    ASSERT_TRUE(Run([&] { return Has(serverMessages, "OnPlayerConnected 1"); }));
    cv::Array<VexraEngine::NetworkPlayer>* players = Network::get_connections();
    ASSERT_EQ(players->Length(), 1u);
    // The entry is a value that holds the player's index; port and guid are looked up through the
    // manager in the slot, here the server's.
    VexraEngine::NetworkPlayer joined = (*players)[0];
    EXPECT_EQ(joined.index, 1);
    EXPECT_TRUE(joined.ToString() == cv::Str("1"));
    EXPECT_EQ(joined.get_port(), client->GetPeer().GetInternalID().port);
    EXPECT_FALSE(joined.get_guid() == cv::Str(""));
    // An index that nobody in the session has must give plain defaults, such as port 0, and not
    // raise.
    VexraEngine::NetworkPlayer stranger;
    stranger.index = 42;
    EXPECT_TRUE(stranger.get_ipAddress() == cv::Str(""));
    EXPECT_EQ(stranger.get_port(), 0);

    // View ids: the batches of the server's own are its; a scene id's text names its prefix.
    VexraEngine::NetworkViewID mine;
    // Setting b alone is enough for an allocated id, as a and c are 0 for these. The server is
    // player 0, so its own batch names 0 as the owner.
    mine.b = int32_t(server->AllocateViewID().id);
    EXPECT_TRUE(mine.get_isMine());
    EXPECT_EQ(mine.get_owner().index, 0);
    EXPECT_FALSE(VexraEngine::NetworkViewID::get_unassigned().get_isMine());
    VexraEngine::NetworkViewID scene;
    scene.a = 3;
    scene.b = 12;
    scene.c = 1;
    EXPECT_TRUE(scene.ToString() == cv::Str("SceneID: 12 Level Prefix: 3"));
    EXPECT_TRUE(VexraEngine::NetworkViewID::op_Inequality(scene, mine));

    // The send rate: a positive number is taken, anything else refused with its line.
    Network::set_sendRate(30.0f);
    EXPECT_EQ(Network::get_sendRate(), 30.0f);
    // NaN is in the list because it fails every ordered comparison, so a test for "not above zero"
    // catches it where "at or below zero" would let it through. After each refusal the rate must
    // still be 30.
    for (float bad : {0.0f, -1.0f, std::nanf("")})
    {
        LogCapture log;
        Network::set_sendRate(bad);
        EXPECT_TRUE(log.Contains("Network.sendRate must be a positive number of updates per second.")) << bad;
        EXPECT_EQ(Network::get_sendRate(), 30.0f) << bad;
    }
    {
        LogCapture log;
        // The managed port is a full int. Cut to 16 bits, 70000 would become 4464, which looks
        // like a proper port, so it has to be refused before it is narrowed.
        EXPECT_EQ(Network::Connect(cv::Str("127.0.0.1"), 70000, cv::Str("")), -1);
        EXPECT_TRUE(log.Contains("Network.Connect: a host and a port of 1 to 65535 are needed."));
    }
    Network::Disconnect(0);
    EXPECT_EQ(Network::get_peerType(), NetworkPeerType::Disconnected);
}
}  // namespace

namespace
{
// A game object with a script and a network view observing it, made while the manager is the one
// of slot 13 (as in each player process).
struct ScriptedView
{
    // The three handles of one object: its managed script, its native view and the managed wrapper
    // of that view. view and managed stay null if the component could not be added, which is why a
    // test asserts on view first.
    SyncedScript* script = nullptr;
    ::NetworkView* view = nullptr;
    VexraEngine::NetworkView* managed = nullptr;
};
}  // namespace

// Builds on the connected pair with real NetworkView components, so that RPCs and state run
// through the managed NetworkView class and not through hand-made view states.
class LegacyNetworkViewBindingsTest : public LegacyNetworkBindingsTest
{
protected:
    // A game object with the script and a network view observing it (scene id 5), made while the
    // side's manager is the one of slot 13; synchronisation as given.
    ScriptedView Make(NetworkManager* side, const char* name, int32_t synchronization)
    {
        // The slot stays on this side after the return. Tests rely on that: the last Make decides
        // for which manager the static Network calls that follow will act.
        SetGameManager(kNetworkManager, side);
        ScriptedView made;
        MonoBehaviour* behaviour = nullptr;
        made.script = NewScript(name, &behaviour);
        made.view = static_cast<::NetworkView*>(AddComponentByName(*behaviour->GetGameObjectPtr(), "NetworkView", nullptr));
        EXPECT_NE(made.view, nullptr);
        if (made.view == nullptr)
            return made;
        // The view is told what to observe before it gets its scene id and its synchronisation, so
        // it is complete by the time the mode is set last.
        made.view->SetObserved(behaviour);
        made.view->SetSceneViewID(::NetworkViewID::Scene(5, 0));
        made.managed = static_cast<VexraEngine::NetworkView*>(Keep(Wrap(made.view)));
        // Set while this side's manager is the one of the slot (the view is filed again).
        made.managed->set_stateSynchronization(synchronization);
        return made;
    }
    // Wraps one value as the argument list of an RPC. A null value is kept as a null element,
    // which one of the refused cases needs.
    static cv::Array<System::Object*>* Arguments(System::Object* value)
    {
        cv::Array<System::Object*>* one = cv::Array<System::Object*>::New(1);
        (*one)[0] = value;
        return one;
    }
};

TEST_F(LegacyNetworkViewBindingsTest, AScriptSendsRPCsThroughItsNetworkViewWithEveryArgumentKind)
{
    ConnectClient();
    // Both objects use scene id 5 in the same process. They don't clash because each view is filed
    // with the manager that was in the slot when it was made.
    ScriptedView onServer = Make(server, "Server cube", 0);
    ScriptedView onClient = Make(client, "Client cube", 0);
    ASSERT_NE(onServer.view, nullptr);
    ASSERT_NE(onClient.view, nullptr);
    ASSERT_STREQ(Scripting::GetObjectClass(onClient.managed)->name, "NetworkView");
    EXPECT_EQ(onClient.managed->get_viewID().b, 5);
    EXPECT_EQ(onClient.managed->get_viewID().c, 1);
    EXPECT_EQ(onClient.view->GetStateSynchronization(), 0);
    EXPECT_EQ(onServer.managed->get_stateSynchronization(), 0);
    {
        LogCapture log;
        // Modes run from 0 to 2, so 3 is the first value refused, with a log line and no
        // exception.
        onServer.managed->set_stateSynchronization(3);
        EXPECT_TRUE(log.Contains("NetworkView.stateSynchronization must be 0 (off), 1 (reliable delta compressed) or 2 (unreliable)."));
    }
    onServer.managed->set_group(3);
    EXPECT_EQ(onServer.managed->get_group(), 3);
    // Back to group 0, so that the calls below are sent in the default group.
    onServer.managed->set_group(0);

    // The client calls the server's script, with the call's info.
    onClient.managed->RPC(cv::Str("Hit"), VexraEngine::RPCMode::Server, Arguments(cv::BoxValue(int32_t(9))));
    // Hits is compared with exactly 1, and the same count is checked again at the end to show that
    // none of the refused calls got through.
    ASSERT_TRUE(Run([&] { return onServer.script->hits == 1; }));
    EXPECT_EQ(onServer.script->lastDamage, 9);
    EXPECT_EQ(onServer.script->hitInfo.get_sender().index, 1);
    EXPECT_EQ(onServer.script->hitInfo.get_viewID().b, 5);

    // The server tells everyone else, with one argument of each other kind.
    std::vector<std::string> told;
    // Only the client's script gets the vector, so a line in it can come only from the copy on the
    // other side, as Others demands.
    onClient.script->told = &told;
    VexraEngine::NetworkPlayer who;
    who.index = 1;
    VexraEngine::NetworkViewID about;
    about.b = 77;
    // The elements stand in the order of Tell's parameters, and each is boxed as the type its
    // parameter has.
    cv::Array<System::Object*>* mixed = cv::Array<System::Object*>::New(7);
    (*mixed)[0] = cv::BoxValue(Vector3f(1.0f, 2.0f, 3.5f));
    (*mixed)[1] = cv::Str("over here").Get();
    (*mixed)[2] = cv::BoxValue(true);
    (*mixed)[3] = cv::BoxValue(who);
    (*mixed)[4] = cv::BoxValue(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    (*mixed)[5] = cv::BoxValue(0.25f);
    (*mixed)[6] = cv::BoxValue(about);
    onServer.managed->RPC(cv::Str("Tell"), VexraEngine::RPCMode::Others, mixed);
    ASSERT_TRUE(Run([&] { return !told.empty(); }));
    // Reads as 1 + 2 + 3.5 = 6.5, the label, the flag, player 1, the rotation's w of 1, the amount
    // and view id 77.
    EXPECT_EQ(told[0], "6.500000 over here true 1 1.000000 0.250000 77");

    // Refused before anything is sent: an argument an RPC cannot carry, an engine method's name.
    struct Case
    {
        // 2.5 is a double, which cannot be carried, although the float 0.25 above could. A null
        // has no type to encode. The last name belongs to the engine's own calls, so a script may
        // not send it.
        const char* method;
        System::Object* argument;
        const char* text;
    } cases[] = {
        {"Hit", cv::BoxValue(2.5), "RPC 'Hit': argument 0 is of a type an RPC cannot carry."},
        {"Hit", nullptr, "RPC 'Hit': argument 0 is of a type an RPC cannot carry."},
        {"__RPCNetworkDestroy", cv::BoxValue(int32_t(1)), "Invalid RPC call '__RPCNetworkDestroy' with mode 0"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        onClient.managed->RPC(cv::Str(c.method), VexraEngine::RPCMode::Server, Arguments(c.argument));
        EXPECT_TRUE(log.Contains(c.text)) << c.method;
    }
    // The condition is never true, so this simply keeps both sides running for 200 ms, time in
    // which a call sent by mistake would arrive.
    UpdateBothUntil(*server, *client, [] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(onServer.script->hits, 1) << "nothing more reached the server";
    // The script outlives the local vector, so its pointer to it is dropped here.
    onClient.script->told = nullptr;
}

TEST_F(LegacyNetworkViewBindingsTest, ScriptsHostAndJoinAGameTheBufferIsReplayedTheStateFollowsAndTheLeaverIsNoticed)
{
    using VexraEngine::Network;
    // The server's script hosts, and calls every player's Hit, buffered, before anybody joined.
    ScriptedView host = Make(server, "Host cube", 1);
    // Acts for the server, because Make has just left that manager in the slot.
    ASSERT_TRUE(Network::InitializeServer(4, 0));
    const int32_t port = Network::get_player().get_port();
    g_Clock = 1;
    host.managed->RPC(cv::Str("Hit"), VexraEngine::RPCMode::AllBuffered, Arguments(cv::BoxValue(int32_t(42))));
    EXPECT_EQ(host.script->hits, 1) << "the server's own script at once";

    // The client's script joins; the buffered call reaches it with the server as its sender.
    ScriptedView guest = Make(client, "Guest cube", 1);
    // Make for the guest has moved the slot to the client, so this call, and the Network getters
    // after it, now speak for the joining side.
    ASSERT_EQ(Network::Connect(cv::Str("127.0.0.1"), port, cv::Str("")), 0);
    // The guest was not there when Hit was called, so its one hit can come only from the server's
    // buffer, replayed on joining.
    ASSERT_TRUE(Run([&] { return guest.script->hits == 1 && Has(serverMessages, "OnPlayerConnected 1"); }));
    EXPECT_EQ(guest.script->lastDamage, 42);
    EXPECT_EQ(guest.script->hitInfo.get_sender().index, 0);
    EXPECT_TRUE(Network::get_isClient());
    EXPECT_EQ(Network::get_player().index, 1);
    EXPECT_FALSE(guest.managed->get_isMine()) << "a scene view is the server's";

    // The host's script moves its cube; the guest's script reads each position through its stream.
    for (int tick = 1; tick <= 10; ++tick)
    {
        // Steps of 0.125 are exact in binary. Ten different positions from 0.125 to 1.25 mean that
        // a match in one tick cannot be left over from the tick before.
        host.script->position = Vector3f(0.125f * float(tick), 0.0f, 2.0f);
        g_Clock = 1 + tick * 0.1;
        server->Update();
        ASSERT_TRUE(Run([&] { return Magnitude(guest.script->position - host.script->position) <= 1e-5f; })) << tick;
    }
    // Follows from the loop: each of the ten positions was waited for, and each needs at least one
    // read.
    EXPECT_GE(guest.script->reads, 10);

    // The guest leaves: the server notices it.
    Network::Disconnect(100);
    EXPECT_EQ(Network::get_peerType(), VexraEngine::NetworkPeerType::Disconnected);
    ASSERT_TRUE(Run([&] { return Has(serverMessages, "OnPlayerDisconnected 1"); }));
}

TEST_F(LegacyNetworkBindingsTest, NetworkMessagesReachScriptMethodsWithTheirTypedArgument)
{
    // The list is global and shared with other tests, so lines from earlier ones have to go first.
    NetScriptProbe::gHeard.clear();
    GameObject* listener = MakeGameObject("Listener");
    Keep(AddScript<NetScriptProbe::ListeningScript>(*listener));
    // The engine's delivery (every active game object) instead of the recording sinks.
    server->SetScriptMessageSink(nullptr, nullptr);
    // The same listener hears both sides, since both managers are in this process and deliver to
    // its active game objects.
    client->SetScriptMessageSink(nullptr, nullptr);
    ASSERT_TRUE(server->InitializeServer(8, 0, "right"));
    const uint16_t port = server->GetPeer().GetInternalID().port;
    auto heard = [](const std::string& line) {
        return std::find(NetScriptProbe::gHeard.begin(), NetScriptProbe::gHeard.end(), line) != NetScriptProbe::gHeard.end();
    };
    // A result of 0 says only that the attempt has begun. The refusal for the password comes back
    // later, as a message to the script.
    ASSERT_EQ(client->Connect("127.0.0.1", port, "wrong"), 0);
    ASSERT_TRUE(Run([&] { return heard("failed 23"); })) << "a wrong password";
    // A peer of its own for the accepted connection (the refused one may still wind down in the
    // first).
    NetworkManager* joining = Object::Produce<NetworkManager>();
    joining->SetScriptMessageSink(nullptr, nullptr);
    ASSERT_EQ(joining->Connect("127.0.0.1", port, "right"), 0);
    // The number is 1 because the refused client did not take a player number.
    EXPECT_TRUE(UpdateBothUntil(*server, *joining, [&] { return heard("connected 1"); }));
    joining->GetPeer().Shutdown(100);
    EXPECT_TRUE(UpdateBothUntil(*server, *joining, [&] { return heard("disconnected 1"); }));
    // The fixture doesn't know this manager, so the test deletes it itself, after the server has
    // noticed that it left.
    Object::Delete(joining);
    // The check follows without another update, so the message must be delivered within this call.
    server->Disconnect(0, true);
    EXPECT_TRUE(heard("left 19"));
}

namespace
{
// The id of the first network view of a script's answer (a game object or a component of one).
::NetworkViewID FirstViewID(VexraEngine::Object* made)
{
    // Accepts either kind of wrapper that Instantiate can return: a game object is used as it is,
    // and a component leads to the one it sits on. Null, or a wrapper whose native object is gone,
    // gives an unassigned id.
    Object* native = made != nullptr ? static_cast<Object*>(Scripting::NativePointerOfWrapper(made)) : nullptr;
    GameObject* gameObject = native == nullptr             ? nullptr
                             : native->Is<GameObject>()   ? static_cast<GameObject*>(native)
                                                          : static_cast<Component*>(native)->GetGameObjectPtr();
    if (gameObject != nullptr)
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            if (gameObject->GetComponentAtIndex(i).Is<::NetworkView>())
                return static_cast<::NetworkView&>(gameObject->GetComponentAtIndex(i)).GetState().viewID;
    return ::NetworkViewID{};
}

// Tells whether a later player would be sent calls for this view: 1 after an instantiation, 0 once
// they were removed.
size_t BufferedCallsOf(NetworkManager& manager, const ::NetworkViewID& id)
{
    size_t count = 0;
    for (const BufferedRPC& rpc : manager.GetRPCBuffer())
        count += rpc.viewID == id ? 1 : 0;
    return count;
}
}  // namespace

TEST_F(LegacyNetworkViewBindingsTest, ScriptsInstantiateAcrossTheNetworkAndWhatTheyDestroyOrRemoveNoLaterPlayerMakes)
{
    using VexraEngine::Network;
    ConnectClient();
    // The prefab: a crate with a network view (no id: in no list) in both managers' asset maps.
    GameObject* crate = MakeGameObject("Crate");
    auto* crateView = static_cast<::NetworkView*>(AddComponentByName(*crate, "NetworkView", nullptr));
    ASSERT_NE(crateView, nullptr);
    // No state is wanted from the clones; the test follows instantiation and the buffer alone.
    crateView->SetStateSynchronization(kStateSyncOff);
    Keep(AddScript<NetScriptProbe::InstantiatedScript>(*crate));
    // Cleared just before the network calls, so the list compared below holds the lines of the
    // clones and nothing older.
    NetScriptProbe::gHeard.clear();
    const NetworkAssetGUID guid{{3, 1, 4, 1}};
    // The guid is what both sides have in common for the prefab, so each manager needs its own
    // entry for it. Here both lead to the same object, as the two share a process.
    for (NetworkManager* side : {server, client})
        side->SetAssetToPrefab(guid, crate->GetInstanceID());
    auto* prefab = static_cast<VexraEngine::Object*>(Keep(Wrap(crate)));
    auto* prefabView = static_cast<VexraEngine::Object*>(Keep(Wrap(crateView)));

    // The client's script makes one: the game object comes back, the server makes its own copy
    // and buffers the call under the clone's view.
    SetGameManager(kNetworkManager, client);
    // The clone is made on the calling side within this call, so its name and position can be
    // checked at once; the server's copy has to be waited for.
    VexraEngine::Object* mine = Network::Instantiate(prefab, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(mine, nullptr);
    Keep(mine);
    auto* mineNative = static_cast<GameObject*>(Native(mine));
    ASSERT_TRUE(mineNative->Is<GameObject>());
    EXPECT_EQ(std::string(mineNative->GetName()), "Crate(Clone)");
    EXPECT_LE(Magnitude(TransformOf(mineNative).GetPosition() - Vector3f(1, 2, 3)), 1e-5f);
    const ::NetworkViewID mineID = FirstViewID(mine);
    ASSERT_FALSE(mineID.IsUnassigned());
    EXPECT_EQ(client->GetViewIDAllocator().FindOwner(mineID), 1) << "an id of the client's own batch";
    ASSERT_TRUE(Run([&] { return server->FindView(mineID) != nullptr; }));
    EXPECT_EQ(BufferedCallsOf(*server, mineID), 1u);
    // Each copy's script heard it was made, by the client, with the call's time stamp.
    EXPECT_EQ(NetScriptProbe::gHeard, (std::vector<std::string>{"made by 1 stamped", "made by 1 stamped"}));

    // The server's script makes one from the prefab's view component: the clone's view answers.
    SetGameManager(kNetworkManager, server);
    VexraEngine::Object* ours = Network::Instantiate(prefabView, Vector3f(0, 5, 0), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(ours, nullptr);
    Keep(ours);
    // Instantiating from a component gives back the clone's component of the same kind, not its
    // game object.
    ASSERT_TRUE(Native(ours)->Is<::NetworkView>());
    const ::NetworkViewID oursID = FirstViewID(ours);
    ASSERT_TRUE(Run([&] { return client->FindView(oursID) != nullptr; }));
    EXPECT_EQ(BufferedCallsOf(*server, oursID), 1u);

    // The client removes its own clone's calls through its server; the server destroys its clone
    // with the game object, which takes its buffered call along.
    SetGameManager(kNetworkManager, client);
    // Rebuilt from the bare number with prefix and scene mark 0, which is how an allocated id
    // looks to a script.
    Network::RemoveRPCs(VexraEngine::NetworkViewID{0, int32_t(mineID.id), 0});
    ASSERT_TRUE(Run([&] { return BufferedCallsOf(*server, mineID) == 0; }));
    SetGameManager(kNetworkManager, server);
    // Called with the game object although ours is a component. The server's view is gone as soon
    // as this has run, while the client's goes when the message reaches it.
    Network::Destroy(static_cast<VexraEngine::Object*>(Wrap(static_cast<Component*>(Native(ours))->GetGameObjectPtr())));
    ASSERT_TRUE(Run([&] { return client->FindView(oursID) == nullptr; }));
    EXPECT_EQ(server->FindView(oursID), nullptr);
    // The client's call was removed by itself above and the server's went with the destroyed
    // object, so neither is left.
    EXPECT_EQ(server->GetRPCBuffer().size(), 0u) << "no call is left for a later player";

    // A third clone, the client's, goes with the first one as its player's objects; a later player
    // makes nothing.
    SetGameManager(kNetworkManager, client);
    VexraEngine::Object* third = Network::Instantiate(prefab, Vector3f(0, 0, 9), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(third, nullptr);
    const ::NetworkViewID thirdID = FirstViewID(third);
    // The server can only destroy what it knows, so the test waits until its copy of the third
    // clone exists.
    ASSERT_TRUE(Run([&] { return server->FindView(thirdID) != nullptr; }));
    SetGameManager(kNetworkManager, server);
    VexraEngine::NetworkPlayer guest;
    guest.index = 1;
    // Destroying a player's objects and dropping its buffered calls are requested separately. The
    // first clone still exists here, because removing its RPCs earlier left the object alone.
    Network::DestroyPlayerObjects(guest);
    Network::RemoveRPCs(guest);
    EXPECT_EQ(server->FindView(thirdID), nullptr);
    EXPECT_EQ(server->GetRPCBuffer().size(), 0u);
    ASSERT_TRUE(Run([&] { return client->FindView(thirdID) == nullptr && client->FindView(mineID) == nullptr; }))
        << "both of the player's clones go";
    // The wrapper outlives the object: it stays valid as a managed object but no longer leads to a
    // native one.
    EXPECT_EQ(Native(mine), nullptr);

    NetworkManager* late = Object::Produce<NetworkManager>();
    std::vector<std::string> lateMessages;
    late->SetScriptMessageSink(&Record, &lateMessages);
    // The late player knows the prefab, so if it makes nothing, that is because no call was left
    // for it and not because the guid was unknown to it.
    late->SetAssetToPrefab(guid, crate->GetInstanceID());
    ASSERT_EQ(late->Connect("127.0.0.1", server->GetPeer().GetInternalID().port), 0);
    EXPECT_TRUE(UpdateBothUntil(*server, *late, [&] { return Has(lateMessages, "OnConnectedToServer"); }));
    // Gives a replayed call 200 ms to arrive before the test concludes that there was none.
    UpdateBothUntil(*server, *late, [] { return false; }, std::chrono::milliseconds(200));
    for (const ::NetworkViewID& id : {mineID, oursID, thirdID})
        EXPECT_EQ(late->FindView(id), nullptr) << id.ToString();
    late->Disconnect(0, true);
    Object::Delete(late);
}

TEST_F(LegacyNetworkViewBindingsTest, NetworkInstantiationAndRemovalRefuseWhatTheyCannotDoWithTheirLines)
{
    using VexraEngine::Network;
    GameObject* stranger = MakeGameObject("Stranger");
    auto* strangerObject = static_cast<VexraEngine::Object*>(Keep(Wrap(stranger)));
    // An allocated id, with prefix and scene mark 0, that no view has.
    const VexraEngine::NetworkViewID nowhere{0, 999, 0};
    SetGameManager(kNetworkManager, server);
    {
        LogCapture log;
        // The object isn't a registered prefab either, but the line is about the missing session,
        // so that condition is tested first.
        EXPECT_EQ(Network::Instantiate(strangerObject, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
        EXPECT_TRUE(log.Contains("Network.Instantiate needs a running server or client."));
    }
    ASSERT_TRUE(Network::InitializeServer(4, 0));
    struct Case
    {
        // One refused call with the line it must log; what names the case when it fails. The group
        // case uses the same unregistered object as the first, so its own line shows that the
        // group is tested before the prefab.
        const char* what;
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {"not a prefab", [&] { EXPECT_EQ(Network::Instantiate(strangerObject, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr); },
         "Network.Instantiate: the object is not one of the network manager's prefabs."},
        {"group 32", [&] { EXPECT_EQ(Network::Instantiate(strangerObject, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 32), nullptr); },
         "Network.Instantiate: the group must be 0 to 31."},
        {"unknown view", [&] { Network::Destroy(nowhere); },
         "Couldn't destroy object because the associated network view 'AllocatedID: 999' could not be located."},
        {"no view", [&] { Network::Destroy(strangerObject); }, "Network.Destroy: the object has no network view with a view id."},
        {"group -2", [&] { Network::RemoveRPCsInGroup(-2); }, "Network.RemoveRPCs: the group must be 0 to 31."},
        {"negative time-out", [&] { Network::set_connectionTimeout(-1); },
         "Network.connectionTimeout must be 0 (the default) or a positive number of milliseconds."},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so a line from an earlier one cannot satisfy a later check.
        LogCapture log;
        c.call();
        EXPECT_TRUE(log.Contains(c.line)) << c.what;
    }
    // A null prefab raises, unlike the refusals above, which log a line and return.
    EXPECT_MANAGED_THROW(Network::Instantiate(nullptr, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0),
                         System::NullReferenceException, "Network.Instantiate: the prefab is null.");
    // A buffered call of group 3: removed by its group, not by another.
    ScriptedView host = Make(server, "Host cube", 0);
    host.managed->set_group(3);
    // Nobody is connected, but the buffered mode keeps the call for later players, which puts one
    // entry of group 3 in the buffer.
    host.managed->RPC(cv::Str("Hit"), VexraEngine::RPCMode::AllBuffered, Arguments(cv::BoxValue(int32_t(1))));
    ASSERT_EQ(server->GetRPCBuffer().size(), 1u);
    Network::RemoveRPCsInGroup(2);
    EXPECT_EQ(server->GetRPCBuffer().size(), 1u);
    // Used as the server's own player. The removal needs both sender and group to match: group 2
    // leaves the entry, group 3 takes it.
    VexraEngine::NetworkPlayer self;
    Network::RemoveRPCs(self, 2);
    EXPECT_EQ(server->GetRPCBuffer().size(), 1u);
    Network::RemoveRPCs(self, 3);
    EXPECT_EQ(server->GetRPCBuffer().size(), 0u);
    // The time-out is the manager's, taken by its peer.
    Network::set_connectionTimeout(1500);
    EXPECT_EQ(Network::get_connectionTimeout(), 1500);
    // Reads the manager itself, to show that the static property reached it and did not just
    // remember the number.
    EXPECT_EQ(server->GetConnectionTimeout(), 1500u);
}

TEST_F(LegacyNetworkBindingsTest, ACharAShortAndAStringCrossWholeAndUnchangedOnesKeepTheirValue)
{
    ConnectClient();
    GameObject* sourceObject = MakeGameObject("Source");
    GameObject* mirrorObject = MakeGameObject("Mirror");
    auto* source = Keep(AddScript<NetScriptProbe::TextScript>(*sourceObject));
    auto* mirror = Keep(AddScript<NetScriptProbe::TextScript>(*mirrorObject));
    ScriptStateObserver writer(Native(source)->GetInstanceID()), reader(Native(mirror)->GetInstanceID());
    NetworkViewState sent, seen;
    RegisterMirrored(sent, seen, writer, reader, ::NetworkViewID::Scene(8, 0));
    const std::string longText(5000, 'x');
    // Each row after the first changes letter or small, so there is new state to send in each tick
    // even where the text stays the same. The accented letters take two bytes each in UTF-8 and
    // must come back unchanged.
    struct Tick
    {
        char16_t letter;
        int16_t small;
        const char* label;  // null: the 5000-byte text
        const char* expected;
        const char* line;
    } ticks[] = {
        {u'\u03A9', -12345, "h\xC3\xA9llo w\xC3\xB6rld", "h\xC3\xA9llo w\xC3\xB6rld", nullptr},
        {u'\u03A9', 7, "h\xC3\xA9llo w\xC3\xB6rld", "h\xC3\xA9llo w\xC3\xB6rld", nullptr},  // unchanged text
        {u'a', 7, "", "", nullptr},
        {u'a', 9, nullptr, "", "BitStream.Serialize: a string of more than 4096 bytes is sent empty."},
        {u'b', 8, "again", "again", nullptr},
    };
    int tick = 0;
    for (const Tick& t : ticks)
    {
        ++tick;
        source->letter = t.letter;
        source->small = t.small;
        // A null label stands for the long text: 5000 bytes is over the limit of 4096, so the
        // mirror gets an empty string and the log a line. The row after it shows that the stream
        // still works afterwards.
        source->label = cv::Str(t.label != nullptr ? t.label : longText.c_str());
        g_Clock = tick * 0.1;
        const int32_t readsBefore = mirror->reads;
        // Begun before the update, because the line about the long text comes up while the server
        // packs the state.
        LogCapture log;
        server->Update();
        ASSERT_TRUE(Run([&] { return mirror->reads > readsBefore; })) << tick;
        EXPECT_EQ(mirror->letter, t.letter) << tick;
        EXPECT_EQ(mirror->small, t.small) << tick;
        EXPECT_EQ(Scripting::StringToStdString(mirror->label.Get()), t.expected) << tick;
        if (t.line != nullptr)
        {
            EXPECT_TRUE(log.Contains(t.line)) << tick;
        }
    }
    server->UnregisterView(&sent);
    client->UnregisterView(&seen);
}

TEST_F(LegacyNetworkBindingsTest, AStringReadIsCheckedAgainstItsBoundAndTheBitsLeftBeforeItIsMade)
{
    // Hostile streams read through a script's stream: the script's value stays, with the error.
    struct Case
    {
        // length is what the stream claims and bytesPresent what really follows. "Cut short"
        // promises 10 bytes and holds 3; 100000 is past the bound of 4096; -2 is a marker for
        // writing no length at all.
        const char* what;
        int32_t length;
        int32_t bytesPresent;
    } cases[] = {{"past the bound", 100000, 0}, {"cut short", 10, 3}, {"negative", -1, 0}, {"no length", -2, 0}};
    for (const Case& c : cases)
    {
        ::BitStream wire;
        if (c.length != -2)
            wire.WriteI32(c.length);
        for (int32_t i = 0; i < c.bytesPresent; ++i)
            wire.WriteU8('z');
        // Made for reading, over a stream built by hand, so no connection is needed.
        StatePacker packer(wire, true, nullptr, nullptr);
        auto* stream = Keep(cv::New<VexraEngine::BitStream>());
        // Does by hand what surrounds a real OnSerializeNetworkView call: the stream leads to the
        // packer for the time of the read and is cut off again before the packer, a local, goes
        // away.
        stream->m_Ptr = &packer;
        cv::Str value("kept");
        LogCapture log;
        stream->Serialize(value);
        stream->m_Ptr = nullptr;
        EXPECT_EQ(Scripting::StringToStdString(value.Get()), "kept") << c.what;
        EXPECT_TRUE(log.Contains("BitStream.Serialize: the string read is cut short or longer than 4096 bytes.")) << c.what;
    }
}

TEST_F(LegacyNetworkViewBindingsTest, AViewOutOfAPlayersScopeSendsItNothingAndBackInItsWholeStateAndFindFindsIt)
{
    ConnectClient();
    ScriptedView host = Make(server, "Host cube", 1);
    ScriptedView guest = Make(client, "Guest cube", 1);
    VexraEngine::NetworkPlayer player;
    player.index = 1;
    // Updates the server alone; the client takes the state in during the wait that follows.
    auto tick = [&](float x) {
        host.script->position = Vector3f(x, 0, 0);
        g_Clock += 0.1;
        server->Update();
    };
    tick(1.0f);
    ASSERT_TRUE(Run([&] { return guest.script->position.x == 1.0f; }));

    // Make for the guest left the client in the slot, but a view's scope is set for the server's
    // session.
    SetGameManager(kNetworkManager, server);
    EXPECT_TRUE(host.managed->SetScope(player, false));
    tick(2.0f);
    tick(2.5f);
    // Two states were due while the player was out of scope; 200 ms of updates give them the
    // chance to arrive wrongly.
    UpdateBothUntil(*server, *client, [] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(guest.script->position.x, 1.0f) << "nothing reached the player out of scope";
    EXPECT_TRUE(host.managed->SetScope(player, true));
    host.script->count = 99;  // changed while out of scope, sent again whole
    tick(3.0f);
    ASSERT_TRUE(Run([&] { return guest.script->position.x == 3.0f; }));
    // The count shows that coming back into scope brings fields changed meanwhile too, and not the
    // position alone.
    EXPECT_EQ(guest.script->count, 99);
    {
        VexraEngine::NetworkPlayer stranger;
        stranger.index = 42;
        LogCapture log;
        // Setting the scope of a player who is not in the session returns false and logs the
        // player's number.
        EXPECT_FALSE(host.managed->SetScope(stranger, false));
        EXPECT_TRUE(log.Contains("NetworkView.SetScope: player 42 is not in the session."));
    }

    // Find: the view of the id in the session of slot 13, or null.
    VexraEngine::NetworkView* found = VexraEngine::NetworkView::Find(host.managed->get_viewID());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Native(found), static_cast<Object*>(host.view));
    // Both sessions have a view with this id, so the slot alone decides which of the two Find
    // returns.
    SetGameManager(kNetworkManager, client);
    EXPECT_EQ(Native(VexraEngine::NetworkView::Find(guest.managed->get_viewID())), static_cast<Object*>(guest.view));
    EXPECT_EQ(VexraEngine::NetworkView::Find(VexraEngine::NetworkViewID{0, 777, 0}), nullptr);
}

TEST_F(LegacyNetworkBindingsTest, ScriptsRegisterWithTheMasterServerTestTheConnectionAndPing)
{
    using VexraEngine::MasterServer;
    using VexraEngine::Network;
    NetMasterService service;
    ASSERT_TRUE(service.Start(0));
    MasterServerInterface* master = Object::Produce<MasterServerInterface>();
    master->SetNetworkManager(server);
    master->SetRealTimeClock(&TestClock);
    g_Clock = 100;
    SetGameManager(kNetworkManager, server);
    SetGameManager(kMasterServerInterface, master);
    // Used in place of Run because the service and the master interface need updating as well. The
    // limit of 3 seconds is measured with the real clock, since the test clock stands still and
    // could not end the loop.
    auto run = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end)
        {
            service.Update();
            server->Update();
            master->Update();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };

    // The address, then a registered host that a query returns with its row.
    MasterServer::set_ipAddress(cv::Str("127.0.0.1"));
    MasterServer::set_port(service.Port());
    EXPECT_TRUE(MasterServer::get_ipAddress() == cv::Str("127.0.0.1"));
    EXPECT_EQ(MasterServer::get_port(), service.Port());
    {
        LogCapture log;
        // A refused port logs a line and leaves the one set before in force.
        MasterServer::set_port(0);
        EXPECT_TRUE(log.Contains("MasterServer.port must be 1 to 65535."));
        EXPECT_EQ(MasterServer::get_port(), service.Port());
    }
    MasterServer::set_updateRate(0);
    EXPECT_EQ(MasterServer::get_updateRate(), 0);
    // Set before the host is registered, as it affects the row: the limit comes back as 4, the
    // number given to InitializeServer, without a place for the host itself.
    MasterServer::set_dedicatedServer(true);
    EXPECT_TRUE(MasterServer::get_dedicatedServer());
    ASSERT_TRUE(Network::InitializeServer(4, 0));
    MasterServer::RegisterHost(cv::Str("vexra-script"), cv::Str("Script arena"), cv::Str("from a script"));
    // Registration is answered by the service later. The test waits for event 3 before asking for
    // the list, so the query cannot overtake it; event 4 then says that the list is here.
    ASSERT_TRUE(run([&] { return Has(serverMessages, "OnMasterServerEvent 3"); }));
    MasterServer::RequestHostList(cv::Str("vexra-script"));
    ASSERT_TRUE(run([&] { return Has(serverMessages, "OnMasterServerEvent 4"); }));
    // Reads the list already received, so it returns at once.
    cv::Array<VexraEngine::HostData*>* hosts = MasterServer::PollHostList();
    ASSERT_EQ(hosts->Length(), 1u);
    VexraEngine::HostData* host = (*hosts)[0];
    EXPECT_TRUE(host->gameType == cv::Str("vexra-script"));
    EXPECT_TRUE(host->gameName == cv::Str("Script arena"));
    EXPECT_TRUE(host->comment == cv::Str("from a script"));
    EXPECT_EQ(host->port, Network::get_player().get_port());
    EXPECT_EQ(host->playerLimit, 4) << "a dedicated server is no player";
    EXPECT_EQ(host->connectedPlayers, 0);
    EXPECT_FALSE(host->passwordProtected);
    ASSERT_GE(host->ip->Length(), 1u);
    EXPECT_FALSE((*host->ip)[0] == cv::Str(""));
    EXPECT_FALSE(host->guid == cv::Str(""));
    // Clears the local copy only; the row on the service stays until UnregisterHost, whose effect
    // is awaited separately.
    MasterServer::ClearHostList();
    EXPECT_EQ(MasterServer::PollHostList()->Length(), 0u);
    MasterServer::UnregisterHost();
    ASSERT_TRUE(run([&] { return service.RowCount("vexra-script") == 0; }));

    // The proxy password is kept, never logged.
    {
        LogCapture log;
        Network::set_proxyPassword(cv::Str("proxy-secret"));
        EXPECT_TRUE(Network::get_proxyPassword() == cv::Str("proxy-secret"));
        EXPECT_FALSE(log.Contains("proxy-secret"));
    }

    // The NAT test against the tester service: undetermined while it runs, then the kind the
    // tester reports (its type 1: full cone).
    NetTesterService tester;
    ASSERT_TRUE(tester.Start(0));
    tester.SetReportedNatType(1);
    Network::SetConnectionTester(cv::Str("127.0.0.1"), tester.Port());
    // The first call starts the test and cannot know the result yet; a script gets it by asking
    // again, as the loop below does.
    EXPECT_EQ(Network::TestConnectionNAT(), VexraEngine::ConnectionTesterStatus::Undetermined);
    VexraEngine::ConnectionTesterStatus status = VexraEngine::ConnectionTesterStatus::Undetermined;
    EXPECT_TRUE(run([&] {
        // run does not know the tester, so it is updated here, inside the condition.
        tester.Update();
        status = Network::TestConnectionNAT();
        return status != VexraEngine::ConnectionTesterStatus::Undetermined;
    }));
    EXPECT_EQ(status, VexraEngine::ConnectionTesterStatus::NATpunchthroughFullCone);
    tester.Stop();

    // A ping of no address gives its line once, no time and is done (a script polls isDone);
    // a destroyed one answers nothing.
    ownJobQueue = !JobQueueExists();
    if (ownJobQueue)
        CreateJobQueue(1);
    {
        LogCapture log;
        auto* ping = Keep(VexraEngine::Ping::Create(cv::Str("")));
        EXPECT_TRUE(run([&] { return ping->get_isDone(); }));
        // Counted after many polls of isDone, so asking again must not repeat the line.
        EXPECT_EQ(log.CountOf("No IP present in PingTime structure."), 1u);
        EXPECT_EQ(ping->get_time(), -1);
        ping->DestroyPing();
        EXPECT_FALSE(ping->get_isDone());
        EXPECT_TRUE(ping->get_ip() == cv::Str(""));
    }
    auto* loopback = Keep(VexraEngine::Ping::Create(cv::Str("127.0.0.1")));
    EXPECT_TRUE(loopback->get_ip() == cv::Str("127.0.0.1"));
    EXPECT_TRUE(run([&] { return loopback->get_isDone(); }));
    EXPECT_GE(loopback->get_time(), 0);
    loopback->DestroyPing();
    // The slot is emptied before the interface is deleted, and the interface goes before TearDown
    // deletes the server it was given.
    SetGameManager(kMasterServerInterface, nullptr);
    Object::Delete(master);
    service.Stop();
}
