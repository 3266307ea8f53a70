/*
 * Runs a game server and a client, with one master server object apiece, against a master service
 * in the same process over the loopback address, and checks what gets registered, listed, updated
 * and logged. Run pumps the service and then both sides in one thread until a condition holds. The
 * managers and master objects read a clock that tests advance by hand, so rate limits are crossed
 * without waiting, while Run's own deadline uses real time. Script messages land as text in the
 * list of the side they belong to. The reply tests skip the network and pass hand-built packets to
 * ProcessPacket.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetServices.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Networking/Legacy/Tests/NetworkTestClasses.h"

namespace
{
// In seconds. It stands still unless a test adds to it, and SetUp puts it back to 100 because a
// global outlives the single test.
double g_MasterClock = 100;
double MasterTestClock() { return g_MasterClock; }

class MasterServerTest : public ::testing::Test
{
protected:
    // One end of the test. Its address is given to the manager as the sink's user pointer, so a
    // Side must stay where it is for as long as its manager can send messages.
    struct Side
    {
        NetworkManager* manager = nullptr;
        MasterServerInterface* master = nullptr;
        std::vector<std::string> messages;
    };
    Side server, client;
    NetMasterService service;

    void SetUp() override
    {
        // Comes before the loop because the loop produces objects. TearDown mirrors this: the
        // objects are deleted first and the object model is stopped last.
        StartNetworkObjects();
        g_MasterClock = 100;
        for (Side* side : {&server, &client})
        {
            side->manager = Object::Produce<NetworkManager>();
            side->manager->SetScriptMessageSink(&Record, side);
            side->manager->SetRealTimeClock(&MasterTestClock);
            side->master = Object::Produce<MasterServerInterface>();
            side->master->SetNetworkManager(side->manager);
            side->master->SetRealTimeClock(&MasterTestClock);
        }
    }
    void TearDown() override
    {
        for (Side* side : {&client, &server})
        {
            // The master goes before the manager because it was given a pointer to that manager in
            // SetUp.
            Object::Delete(side->master);
            Object::Delete(side->manager);
        }
        service.Stop();
        StopObjectModel();
    }
    // Flattens a script message into one string that tests can count or compare: a name with
    // argument 3 becomes "OnMasterServerEvent 3", and a message without an argument stays its bare
    // name.
    static void Record(void* user, const char* message, bool hasArgument, int32_t argument)
    {
        Side* side = static_cast<Side*>(user);
        side->messages.push_back(hasArgument ? std::string(message) + " " + std::to_string(argument) : message);
    }
    static size_t CountOf(const Side& side, const std::string& message)
    {
        return size_t(std::count(side.messages.begin(), side.messages.end(), message));
    }
    // Pumps service, server and client in that order and tests the condition after each full
    // round, so a condition sees a state in which both sides have been updated. Returns false when
    // the real-time limit passes first. It does not move g_MasterClock, so intervals measured on
    // that clock cannot run out during a wait.
    bool Run(const std::function<bool()>& done, int milliseconds = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            service.Update();
            for (Side* side : {&server, &client})
            {
                side->manager->Update();
                side->master->Update();
            }
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void StartService()
    {
        // Port 0 lets the system pick a free port, so the real one is read back through Port() for
        // the address that both masters get.
        ASSERT_TRUE(service.Start(0));
        for (Side* side : {&server, &client})
            side->master->SetAddress(NetSystemAddress{0, 0});
        NetSystemAddress address;
        address.FromString("127.0.0.1", service.Port());
        server.master->SetAddress(address);
        client.master->SetAddress(address);
    }
    // A running server registered with the service, its identifier received.
    void Register()
    {
        StartService();
        ASSERT_TRUE(server.manager->InitializeServer(4, 0));
        server.master->RegisterHost("vexra-test", "Cube arena", "two players");
        // -1 stands for no identifier. The wait ends once the service's answer has been pumped
        // through, and the arrival of that identifier is also what gives event 3.
        ASSERT_TRUE(Run([&] { return server.master->GetHostIdentifier() != -1; }));
        EXPECT_EQ(CountOf(server, "OnMasterServerEvent 3"), 1u);
        EXPECT_TRUE(server.master->IsRegistered());
    }
};

TEST_F(MasterServerTest, ARegisteredHostIsReturnedByAHostListQuery)
{
    Register();
    client.master->QueryHostList("vexra-test");
    EXPECT_TRUE(client.master->IsQueryPending());
    // Event 4 marks the arrival of a host list. The messages are not cleared between the two
    // queries, so the second reply further down is awaited as a count of 2.
    ASSERT_TRUE(Run([&] { return CountOf(client, "OnMasterServerEvent 4") == 1; }));
    ASSERT_EQ(client.master->GetHostList().size(), 1u);
    const HostData& host = client.master->GetHostList()[0];
    EXPECT_EQ(host.gameType, "vexra-test");
    EXPECT_EQ(host.gameName, "Cube arena");
    EXPECT_EQ(host.comment, "two players");
    EXPECT_EQ(host.port, server.manager->GetOwnListeningPort());
    EXPECT_EQ(host.connectedPlayers, 1);  // the server itself
    // The 4 connections given to InitializeServer plus the server itself, matching the connected
    // count, which includes the server too.
    EXPECT_EQ(host.playerLimit, 5);
    EXPECT_FALSE(host.passwordProtected);
    EXPECT_FALSE(host.ip.empty());
    EXPECT_FALSE(host.guid.empty());

    // Disconnecting the server removes its row; a second query finds the table empty.
    server.manager->Disconnect(100, true);
    // The identifier is already gone when Disconnect returns, with no Run in between. The row at
    // the service goes later, once the removal has been pumped through, hence the wait on the next
    // line.
    EXPECT_EQ(server.master->GetHostIdentifier(), -1);
    ASSERT_TRUE(Run([&] { return service.RowCount("vexra-test") == 0; }));
    client.master->QueryHostList("vexra-test");
    ASSERT_TRUE(Run([&] { return CountOf(client, "OnMasterServerEvent 4") == 2; }));
    EXPECT_TRUE(client.master->GetHostList().empty());
}

TEST_F(MasterServerTest, RegistrationsAndUpdatesAreRateLimited)
{
    Register();
    // The registration itself counts as an update taken, so 1 is the baseline for this test and a
    // 2 means that exactly one more row was sent.
    EXPECT_EQ(service.UpdatesTaken(), 1u);
    // A second registration within 2 s sends nothing; after 2 s an unchanged row is sent again.
    g_MasterClock += 1.5;
    // The clock reads 101.5 here, 1.5 s after the registration at 100 and so still inside the 2 s
    // limit.
    server.master->RegisterHost("vexra-test", "Cube arena", "two players");
    // A condition that stays false makes Run pump for the full 200 ms. That gives a packet that
    // should not exist the time to arrive, so the unchanged count afterwards means something.
    Run([] { return false; }, 200);
    EXPECT_EQ(service.UpdatesTaken(), 1u);

    // Update rate 0: no automatic update even when the row changed.
    server.master->SetUpdateRate(0);
    // Setting a password is what makes the row differ from the one registered. The 6 is the length
    // of "secret", passed because the call takes the length separately.
    server.manager->GetPeer().SetIncomingPassword("secret", 6);
    g_MasterClock += 60;
    Run([] { return false; }, 200);
    EXPECT_EQ(service.UpdatesTaken(), 1u);

    // Rate 10: the changed row goes out once the interval has passed, and only once.
    server.master->SetUpdateRate(10);
    // No clock step is needed: the clock reads 161.5, which is 61.5 s after the registration and
    // well past an interval of 10, so the pending change goes out as soon as the rate allows
    // updates.
    ASSERT_TRUE(Run([&] { return service.UpdatesTaken() == 2; }));
    Run([] { return false; }, 200);
    EXPECT_EQ(service.UpdatesTaken(), 2u);
    // An unchanged row is not resent after the interval.
    g_MasterClock += 20;
    // The clock is now at 181.5, 20 s after the update, so the interval has passed again and only
    // the lack of a change holds the row back.
    Run([] { return false; }, 200);
    EXPECT_EQ(service.UpdatesTaken(), 2u);
    EXPECT_EQ(service.RowCount("vexra-test"), 1u);  // the update named the row
}

TEST_F(MasterServerTest, AOneCharacterGameNameIsRegisteredButNeverUpdated)
{
    StartService();
    ASSERT_TRUE(server.manager->InitializeServer(4, 0));
    server.master->RegisterHost("vexra-test", "X", "");
    ASSERT_TRUE(Run([&] { return server.master->GetHostIdentifier() != -1; }));
    // Changes the row and then lets 60 s pass, with the update rate left untouched. The count
    // still stays at the 1 from the registration, because the game name "X" has a single
    // character.
    server.manager->GetPeer().SetIncomingPassword("secret", 6);
    g_MasterClock += 60;
    Run([] { return false; }, 200);
    EXPECT_EQ(service.UpdatesTaken(), 1u);
}

TEST_F(MasterServerTest, RefusedRegistrationsGiveTheirEventsAndSendNothing)
{
    StartService();
    // The order matters: the first two cases need a running server and the last one stops it. The
    // last case has a valid type and name, so that the running check is the one that refuses it.
    struct Case
    {
        const char* type;
        const char* name;
        bool running;
        const char* error;
        const char* event;
    } cases[] = {
        {"", "game", true, "Empty game type given during host registration, aborting", "OnMasterServerEvent 0"},
        {"type", "", true, "Empty game name given during host registration, aborting", "OnMasterServerEvent 1"},
        {"type", "game", false, "It's not possible to register a host until it is running.", "OnMasterServerEvent 2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // Starts the server once for the first two cases; the second finds it active already.
        if (c.running && !server.manager->GetPeer().IsActive())
        {
            ASSERT_TRUE(server.manager->InitializeServer(4, 0));
        }
        if (!c.running)
            server.manager->Disconnect(0, true);
        // Starting or stopping the server may have left messages, and the comparison below is with
        // the whole list, so the list must be empty just before RegisterHost.
        server.messages.clear();
        LogCapture log;
        server.master->RegisterHost(c.type, c.name, "");
        EXPECT_TRUE(log.Contains(c.error));
        EXPECT_EQ(server.messages, std::vector<std::string>{c.event});
        EXPECT_FALSE(server.master->IsRegistrationPending());
    }
    // Gives a registration that slipped through time to reach the service before the count is
    // taken; 0 covers the three cases together.
    Run([] { return false; }, 100);
    EXPECT_EQ(service.UpdatesTaken(), 0u);
}

// The delivery is a plain function without a user pointer, so its record has to be a global, and
// the test clears it before use. Only the message name is kept, which is why the expected list has
// no event numbers.
std::vector<std::string> g_MasterDelivered;
void RecordMasterDelivery(const MessageIdentifier& message, MessageData&) { g_MasterDelivered.push_back(message.name); }

TEST_F(MasterServerTest, TheEventsReachTheScriptDeliveryAsNetworkMessages)
{
    // Without a test sink the manager hands its messages to the delivery the player sets.
    server.manager->SetScriptMessageSink(nullptr, nullptr);
    NetworkManager::SetScriptMessageDelivery(&RecordMasterDelivery);
    g_MasterDelivered.clear();
    LogCapture quiet;
    server.master->RegisterHost("", "game", "");
    BitStream lost;
    lost.WriteU8(kIdConnectionLost);
    // The packet is handed in directly, so this test needs no running service. A lost connection
    // and a failed attempt give different messages, and the final comparison also fixes their
    // order.
    server.master->ProcessPacket(lost.GetData(), lost.GetNumberOfBytesUsed(), server.master->GetAddress());
    BitStream failed;
    failed.WriteU8(kIdConnectionAttemptFailed);
    server.master->ProcessPacket(failed.GetData(), failed.GetNumberOfBytesUsed(), server.master->GetAddress());
    // The delivery is set on the class, not on one manager, so leaving it in place would send
    // messages of later tests into this list.
    NetworkManager::SetScriptMessageDelivery(nullptr);
    EXPECT_EQ(g_MasterDelivered, (std::vector<std::string>{"OnMasterServerEvent", "OnDisconnectedFromMasterServer",
                                                           "OnFailedToConnectToMasterServer"}));
}

TEST_F(MasterServerTest, AQueryWhileAnotherWaitsForItsConnectionIsIgnored)
{
    StartService();
    client.master->QueryHostList("first");
    g_MasterClock += 5;
    // Nothing has been pumped since the first query, so that one is still pending. The 5 s that
    // passed on the clock do not free the slot for a second type.
    client.master->QueryHostList("second");
    ASSERT_TRUE(Run([&] { return !client.master->IsQueryPending(); }));
    // The first type was asked for: the service knows no such table.
    LogCapture log;
    ASSERT_TRUE(Run([&] { return log.Contains("Unkown game type"); }));
}

// Query replies handed in directly, as the update does for the own peer's packets.
class MasterServerReplyTest : public MasterServerTest
{
protected:
    // The cells that the reply tests vary. The defaults make a row with a usable port but an empty
    // address list, so a test that wants its row kept has to fill ip.
    struct ReplyRow
    {
        const char* name = "game";
        std::vector<uint8_t> ip;
        double port = 25000;
        double players = 3;
        const char* guid = "77";
    };
    static std::vector<uint8_t> Slots(std::initializer_list<const char*> texts)
    {
        std::vector<uint8_t> bytes;
        for (const char* text : texts)
        {
            uint8_t slot[16] = {};
            std::memcpy(slot, text, std::strlen(text));
            bytes.insert(bytes.end(), slot, slot + 16);
        }
        return bytes;
    }
    // Builds a query reply in the order the reader takes it: identifier, column count, a name and
    // type per column, row count, then the rows. The default claimedRows means the true number of
    // rows; another value lets the header promise more rows than follow.
    static BitStream Reply(const std::vector<ReplyRow>& rows, uint32_t claimedRows = ~0u)
    {
        const uint8_t types[13] = {0, 1, 0, 1, 0, 1, 0, 0, 0, 2, 0, 1, 1};
        BitStream out;
        out.WriteU8(kIdDatabaseQueryReply);
        out.WriteU8(13);
        for (uint8_t type : types)
        {
            // Every column gets the same name "c", so the rows can be matched to host fields by
            // column position alone.
            WriteMasterServerString(out, "c", 32);
            out.WriteU8(type);
        }
        out.WriteU32(claimedRows == ~0u ? uint32_t(rows.size()) : claimedRows);
        for (const ReplyRow& row : rows)
        {
            out.WriteU32(1);
            for (int column = 0; column < 13; ++column)
            {
                // The type decides which member is written: 0 the number, 1 the text, 2 the
                // binary. Columns without a branch below keep the cell's default value, so the row
                // still has its full 13 cells.
                MasterServerCell cell;
                cell.type = types[column];
                if (column == 5)
                    cell.text = row.name;
                else if (column == 9)
                    cell.binary = row.ip;
                else if (column == 10)
                    cell.number = row.port;
                else if (column == 12)
                    cell.text = row.guid;
                else if (column == 6)
                    cell.number = row.players;
                out.WriteBool(true);
                cell.WriteValue(out);
            }
        }
        return out;
    }
    // Feeds a stream to the client's master as if it came from the master server's address. It is
    // handled within the call, so results can be checked right after it.
    void Hand(const BitStream& stream)
    {
        client.master->ProcessPacket(stream.GetData(), stream.GetNumberOfBytesUsed(), client.master->GetAddress());
    }
};

TEST_F(MasterServerReplyTest, ReplyRowsAreCheckedColumnByColumn)
{
    ReplyRow good;
    good.ip = Slots({"10.0.0.1", "", "10.0.0.3"});  // 48 bytes, the second slot empty: one address
    ReplyRow twenty;
    twenty.name = "twenty";
    // 20 is not a multiple of the 16-byte slot, so the address data is refused as a block. The row
    // itself survives with an empty address list.
    twenty.ip.assign(20, '1');
    ReplyRow noAddress;
    ReplyRow noPort;
    // This row has a valid address, so the port of 0 is the one reason for dropping it, just as
    // the missing address is for the row before.
    noPort.ip = Slots({"10.0.0.2"});
    noPort.port = 0;
    ReplyRow many;
    many.name = "many";
    for (int i = 0; i < 12; ++i)
        many.ip.resize(many.ip.size() + 16, uint8_t('7'));
    LogCapture log;
    Hand(Reply({good, twenty, noAddress, noPort, many}));
    EXPECT_TRUE(log.Contains("Malformed data inside IP information packet. Size was 20.000000"));
    // One line for the row without an address and one for the row without a port. Five rows minus
    // these two leaves the three checked below, in the order they were sent.
    EXPECT_EQ(log.CountOf("Received malformed data in the host list from the master server\n"), 2u);
    const std::vector<HostData>& list = client.master->GetHostList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].ip, std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(list[0].connectedPlayers, 3);
    EXPECT_EQ(list[0].port, 25000);
    EXPECT_EQ(list[1].gameName, "twenty");
    EXPECT_TRUE(list[1].ip.empty());
    EXPECT_EQ(list[2].ip.size(), MasterServerInterface::kMaxAddresses);  // the first ten slots
    // The slots of this row are filled to the last byte with no ending zero, so the text must stop
    // at 16 characters and not run on into the next slot.
    EXPECT_EQ(list[2].ip[0], std::string(16, '7'));
    EXPECT_EQ(client.messages, std::vector<std::string>{"OnMasterServerEvent 4"});
}

// The counts and the port are the server's doubles: one past the int range saturates, NaN reads 0.
TEST_F(MasterServerReplyTest, NumbersPastTheIntRangeSaturate)
{
    ReplyRow huge, tiny, notANumber;
    huge.ip = tiny.ip = notANumber.ip = Slots({"10.0.0.1"});
    // Converting a double that does not fit into an int is undefined in C++, so the reader has to
    // limit it first. 3e9 is just past INT32_MAX (2147483647), while 1e300 is far past it. The
    // rows are still kept.
    huge.port = 1e300;
    huge.players = 3e9;
    tiny.players = -1e300;
    notANumber.players = std::numeric_limits<double>::quiet_NaN();
    Hand(Reply({huge, tiny, notANumber}));
    const std::vector<HostData>& list = client.master->GetHostList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].port, INT32_MAX);
    EXPECT_EQ(list[0].connectedPlayers, INT32_MAX);
    EXPECT_EQ(list[1].connectedPlayers, INT32_MIN);
    EXPECT_EQ(list[2].connectedPlayers, 0);
}

TEST_F(MasterServerReplyTest, ABrokenOrOversizedReplyKeepsTheRowsReadBeforeIt)
{
    ReplyRow row;
    row.ip = Slots({"10.0.0.1"});
    // The kept counts also show that a reply replaces the list: the second case expects 0 rows
    // although the first left 2. A row that cannot be read to its end is not added.
    struct Case
    {
        const char* what;
        BitStream stream;
        size_t kept;
    } cases[] = {
        {"truncated after two of five rows", Reply({row, row}, 5), 2},
        {"a length beyond the bits left", Reply({row}, 1), 0},
        {"an identifier only", BitStream(), 0},
        {"more rows than the bound", Reply(std::vector<ReplyRow>(MasterServerInterface::kMaxHostRows + 3, row)),
         MasterServerInterface::kMaxHostRows},
    };
    // The table entry starts as an empty stream, so its single identifier byte has to be written
    // afterwards.
    cases[2].stream.WriteU8(kIdDatabaseQueryReply);
    // Cut the single row's game-name text short: its length then claims more than is left.
    BitStream& cut = cases[1].stream;
    BitStream shortened(cut.GetData(), cut.GetNumberOfBytesUsed() - 40);
    cases[1].stream = shortened;
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        client.messages.clear();
        Hand(c.stream);
        EXPECT_EQ(client.master->GetHostList().size(), c.kept);
        // A reply cut short still gives its event exactly once, so a script waiting for the list
        // is told in each of these cases.
        EXPECT_EQ(client.messages, std::vector<std::string>{"OnMasterServerEvent 4"});
    }
}

TEST_F(MasterServerReplyTest, ServiceMessagesGiveTheirLogsAndEvents)
{
    client.manager->SetDebugLevel(1);
    BitStream identifier;
    identifier.WriteU8(kIdMasterServerHostIdentifier);
    identifier.WriteU32(42);
    BitStream empty;
    empty.WriteU8(kIdMasterServerTextMessage);
    // A length of zero is accepted quietly: the table expects neither a log line nor an event for
    // it.
    empty.WriteU32(0);
    BitStream text;
    text.WriteU8(kIdMasterServerTextMessage);
    text.WriteU32(5);
    text.WriteBytes("hello world", 11);  // only the given length is taken
    BitStream overlong;
    overlong.WriteU8(kIdMasterServerTextMessage);
    // Claims 1000 bytes but only 2 follow. The message is then reported like an unknown one, with
    // its own identifier in the log line.
    overlong.WriteU32(1000);
    overlong.WriteBytes("hi", 2);
    BitStream unknown;
    unknown.WriteU8(99);
    const std::string from = client.master->GetAddress().ToString();
    // Logs and events are compared as whole lists, so an extra line fails as surely as a missing
    // one. The streams are held by pointer and have to outlive the table.
    struct Case
    {
        const BitStream* stream;
        std::vector<std::string> logs;
        std::vector<std::string> events;
    } cases[] = {
        {&identifier, {"Received identifier 42 from master server"}, {"OnMasterServerEvent 3"}},
        {&empty, {}, {}},
        {&text, {"Message from master server: hello"}, {}},
        {&overlong, {"Unknown message from master server (" + from + ") 202"}, {}},
        {&unknown, {"Unknown message from master server (" + from + ") 99"}, {}},
    };
    for (const Case& c : cases)
    {
        client.messages.clear();
        LogCapture log;
        Hand(*c.stream);
        std::vector<std::string> logs;
        for (const CapturedMessage& m : log.Messages())
            logs.push_back(m.message);
        EXPECT_EQ(logs, c.logs);
        EXPECT_EQ(client.messages, c.events);
    }
    // The identifier came with the first case, so this also shows that the four messages after it
    // left it alone.
    EXPECT_EQ(client.master->GetHostIdentifier(), 42);
}
}  // namespace
