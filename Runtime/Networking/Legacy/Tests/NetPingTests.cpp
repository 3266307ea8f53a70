/*
 * Checks the ping code from its packet bytes up to its queue in the manager. The first test builds
 * echo requests and sums them; the next two run a ping directly on the calling thread, with a
 * replaceable socket factory standing in for failing or silent hosts. The last one hands two pings
 * to a NetworkManager, which needs the object model and a job queue to be running first. The
 * socket factory is shared static state, so each test that sets it puts null back.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Networking/Legacy/NetPing.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"

TEST(NetPingTest, TheEchoRequestCarriesAChecksumThatSumsToZero)
{
    uint8_t request[64];
    BuildEchoRequest(request, false);
    EXPECT_EQ(request[0], 8);
    EXPECT_EQ(request[8], 'X');
    EXPECT_EQ(request[62], 'X');
    // The samples at 8, 62 and 63 pin the first and last fill byte behind the 8-byte header and
    // the zero that ends the packet.
    EXPECT_EQ(request[63], 0);
    EXPECT_NE(request[2] | request[3], 0);
    // The stored checksum is the complement of the sum of the rest, so summing the whole packet
    // gives 0xFFFF, whose complement is 0.
    EXPECT_EQ(InternetChecksum(request, sizeof request), 0) << "the receiver's checksum over the sent bytes";
    uint8_t v6[64];
    BuildEchoRequest(v6, true);
    EXPECT_EQ(v6[0], 128);
    // An ICMPv6 checksum also covers the IP addresses, which this buffer does not hold, so the
    // field stays zero here.
    EXPECT_EQ(v6[2] | v6[3], 0);
    // An odd last byte is added as it is: words 0x0201 (host order of 01 02) and 0x03.
    const uint8_t odd[] = {0x01, 0x02, 0x03};
    uint16_t word;
    std::memcpy(&word, odd, 2);
    // On a little-endian host this is 0x0201 + 0x03 = 0x0204, complemented to 0xFDFB.
    EXPECT_EQ(InternetChecksum(odd, 3), uint16_t(~uint32_t(word + 0x03)));
}

TEST(NetPingTest, APingThatFailsBeforeItsEchoIsDoneWithNoTimeAndItsErrorOnce)
{
    // A poller waits for done: every failure before the echo must end as done with time -1.
    struct Case
    {
        const char* address;
        PingTime::SocketFactory sockets;
        const char* error;
    } cases[] = {
        {"", nullptr, "No IP present in PingTime structure."},
        {"::ffff:127.0.0.1", nullptr, "Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses."},
        {"127.0.0.1", [](int) { return -1; }, "Cannot open socket"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        PingTime::SetSocketFactory(c.sockets);
        PingTime* ping = new PingTime(c.address);
        // The test's own reference lets it read the ping after Run has returned; Release below
        // gives it back.
        ping->AddRef();
        PingTime::Run(ping);
        PingTime::SetSocketFactory(nullptr);
        EXPECT_EQ(log.CountOf(c.error), 1u) << c.address;
        EXPECT_EQ(ping->GetTime(), -1) << c.address;
        EXPECT_TRUE(ping->IsDone()) << c.address;
        ping->Release();
    }
}

TEST(NetPingTest, LoopbackAnswersAndASilentHostTimesOutAfterASecond)
{
    PingTime* ping = new PingTime("127.0.0.1");
    ping->AddRef();
    PingTime::Run(ping);
    EXPECT_TRUE(ping->IsDone());
    EXPECT_GE(ping->GetTime(), 0);
    EXPECT_LT(ping->GetTime(), 1000);
    ping->Release();

    const int listener = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);
    socklen_t length = sizeof bound;
    // The bind asked for port 0, so the port the system chose has to be read back before anything
    // can connect to it.
    getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length);
    // The ping's socket: connected to a bound socket that never answers.
    static sockaddr_in s_Target;
    // A lambda without captures can still reach a static, which is why the target is copied out of
    // the local.
    s_Target = bound;
    PingTime::SetSocketFactory([](int) {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        connect(s, reinterpret_cast<sockaddr*>(&s_Target), sizeof s_Target);
        return s;
    });
    PingTime* silent = new PingTime("127.0.0.1");
    silent->AddRef();
    const auto start = std::chrono::steady_clock::now();
    PingTime::Run(silent);
    const auto waited = std::chrono::steady_clock::now() - start;
    PingTime::SetSocketFactory(nullptr);
    EXPECT_TRUE(silent->IsDone());
    EXPECT_EQ(silent->GetTime(), -1);
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    silent->Release();
    // The listener stays open until the ping is over, since a closed port could answer with a
    // refusal instead of silence.
    close(listener);
}

TEST(NetPingTest, TheManagerRunsQueuedPingsOneAtATimeAsJobs)
{
    static std::vector<ClassListEntry> entries;
    // Assigning first keeps a repeated run in one process from adding the NetworkManager row
    // twice.
    entries.assign(std::begin(kObjectModelTestClasses), std::end(kObjectModelTestClasses));
    entries.push_back({149, "NetworkManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                       &NetworkManager::MakeRegistration});
    StartObjectModelWithClasses(entries);
    const bool ownQueue = !JobQueueExists();
    if (ownQueue)
        CreateJobQueue(1);
    NetworkManager* manager = Object::Produce<NetworkManager>();
    PingTime* first = new PingTime("127.0.0.1");
    PingTime* second = new PingTime("127.0.0.1");
    manager->QueuePing(first);
    manager->QueuePing(second);
    manager->Update();
    EXPECT_EQ(manager->QueuedPings(), 1u) << "one job in flight";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The second ping needs further updates to be started; after 5 seconds the loop gives up and
    // the checks below report it.
    while (!(first->IsDone() && second->IsDone()) && std::chrono::steady_clock::now() < end)
    {
        manager->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone());
    Object::Delete(manager);
    first->Release();
    second->Release();
    if (ownQueue)
        DestroyJobQueue();
    StopObjectModel();
}
