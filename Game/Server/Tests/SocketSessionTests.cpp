// The socket transport end to end against the tests' own loopback game server: endpoint texts,
// round trips matched by sequence, pushes and the keep-alive, gzip frames, listeners, time-outs
// on an injected clock with the pending table's resends, hostile frames, and the call gate's
// admission rules.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Server/Messages/DirectRequestSender.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Game/Server/Transport/SocketConnection.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Server/Tests/LoopbackGameServer.h"
#include "Game/Server/Tests/SocketSessionFixture.h"
#include "Game/Server/Tests/ServerTestMessages.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using namespace Game;
using GameTests::LoopbackGameServer;
using GameTests::ReplyWriter;
using GameTests::gLog;
using GameTests::gLogLock;
using GameTests::gNow;
using GameTests::LogCount;
using GameTests::LogText;
using GameTests::Seen;
using GameTests::WaitFor;

std::string Payload9001(int32_t count)
{
    ReplyWriter payload;
    payload.Int32(count);
    for (int32_t i = 0; i < count; ++i)
        payload.BeginPart().Int64(100 + i).Text("note").EndPart();
    payload.Text("tail");
    return payload.Get();
}

class SocketSessionTest : public GameTests::SocketSessionFixture
{
};

// A settle wait's deadline, the given milliseconds from now (steady-clock nanoseconds).
uint64_t SettleDeadline(int milliseconds)
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     (std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)).time_since_epoch())
                                     .count());
}

TEST_F(SocketSessionTest, EndPointTexts)
{
    const struct
    {
        const char* text;
        int32_t defaultPort;
        const char* address;  // null: an error
        int32_t port;
        const char* alternative = nullptr;  // a host name may resolve to either loopback
    } cases[] = {
        {"[::1]:7000", -1, "::1", 7000},
        {"10.0.0.1:80", -1, "10.0.0.1", 80},
        {"localhost", 9000, "127.0.0.1", 9000, "::1"},
        {"2001:db8::1", 443, "2001:db8::1", 443},
        {"10.0.0.1:70000", -1, nullptr, 0},
        {"10.0.0.1", 70000, nullptr, 0},
        {"10.0.0.1", -1, nullptr, 0},
        {"10.0.0.1:x1", -1, nullptr, 0},
        {"  ", 80, nullptr, 0},
        {"[zz::1]:80", -1, nullptr, 0},
    };
    for (const auto& c : cases)
    {
        if (c.address == nullptr)
        {
            EXPECT_THROW(SocketConnection::ParseEndPoint(cv::Str(c.text), c.defaultPort), System::Exception*) << c.text;
            continue;
        }
        const SocketEndPoint endPoint = SocketConnection::ParseEndPoint(cv::Str(c.text), c.defaultPort);
        const std::string address = endPoint.AddressText();
        EXPECT_TRUE(address == c.address || (c.alternative != nullptr && address == c.alternative)) << c.text << ": " << address;
        EXPECT_EQ(endPoint.port, c.port) << c.text;
    }
}

TEST_F(SocketSessionTest, RepliesMatchBySequenceAndPushesReachTheDefaultHandler)
{
    m_Server->SetPayload(9001, Payload9001(2));
    m_Server->SetPayload(9005, ReplyWriter().Int32(7).Get());
    EXPECT_FALSE(m_Client->SendHttp(9001, nullptr, false, nullptr, nullptr, nullptr, nullptr)) << "socket mode";
    for (const bool gzip : {false, true})
    {
        m_Server->SetGzip(gzip);
        Seen() = GameTests::Delivered();
        SocketRequest* request = Prepare(9001, false);
        ASSERT_NE(request, nullptr);
        const int32_t sequence = request->sequence;
        ASSERT_TRUE(m_Client->Send(request));
        ASSERT_TRUE(PumpUntil([&] { return Outcomes(1); })) << LogText();
        EXPECT_EQ(Seen().completed, std::vector<int32_t>{0}) << "gzip " << gzip;
        EXPECT_EQ(Seen().handled, std::vector<int32_t>{1});
        ASSERT_NE(GameTests::LastBag(), nullptr);
        EXPECT_EQ(GameTests::LastBag()->GetInt(CV_LIT(u"count")), 2);
        EXPECT_EQ(GameTests::Utf8(GameTests::LastBag()->GetString(CV_LIT(u"tail"))), "tail");
        EXPECT_EQ(m_Server->Seen().back().Int("rid"), sequence);
        EXPECT_EQ(m_Server->Seen().back().Int("code"), 9001);
    }
    m_Server->SetGzip(false);

    // Pushes: the keep-alive is ignored, a code without a class is dropped, a known code reaches
    // a fresh message's default handler as a push.
    Seen() = GameTests::Delivered();
    const int32_t before = m_Client->completedCount;
    ASSERT_TRUE(m_Server->Write(LoopbackGameServer::ReplyFrame(1, 0, 1, "")));
    ASSERT_TRUE(m_Server->Write(LoopbackGameServer::ReplyFrame(0, 0, 9999, "")));
    ASSERT_TRUE(m_Server->Write(LoopbackGameServer::ReplyFrame(0, 0, 9005, ReplyWriter().Int32(7).Get(), true)));
    ASSERT_TRUE(PumpUntil([&] { return !Seen().handled.empty(); })) << LogText();
    EXPECT_EQ(Seen().handled, std::vector<int32_t>{2});
    EXPECT_EQ(GameTests::LastBag()->GetInt(CV_LIT(u"count")), 7);
    EXPECT_EQ(m_Client->completedCount, before + 1) << "the keep-alive and the unknown code count nothing";
    EXPECT_EQ(LogCount("Socket push of request 9999 has no message class and was dropped"), 1u);

    // The keep-alive body goes out as request code 1.
    m_Client->PrepareHeartbeat();
    const size_t seen = m_Server->SeenCount();
    m_Client->connection->SendHeartbeat();
    ASSERT_TRUE(WaitFor([&] { return m_Server->SeenCount() > seen; }));
    EXPECT_EQ(m_Server->Seen().back().Int("code"), 1);
    EXPECT_EQ(LogText().find("skey"), std::string::npos) << "no request text is logged";
}

TEST_F(SocketSessionTest, AListenerGetsEveryReplyAsARequestOfItsOwn)
{
    RequestCallbacks* message = MessageFactory::Create(9005);
    ASSERT_NE(message, nullptr);
    SocketConnection::RegisterListener(9005, message);
    SocketConnection::RegisterListener(9005, message);
    EXPECT_EQ(SocketConnection::ListenerCount(), 1) << "registering twice keeps one";
    ASSERT_TRUE(m_Client->EnsureConnection());
    m_Client->connection->Connect();
    ASSERT_TRUE(m_Client->IsConnected());
    ASSERT_TRUE(WaitFor([&] { return m_Server->Connections() > 0; }));
    ASSERT_TRUE(m_Server->Write(LoopbackGameServer::ReplyFrame(0, 777, 9005, ReplyWriter().Int32(1).Get()) +
                                LoopbackGameServer::ReplyFrame(0, 778, 9005, ReplyWriter().Int32(2).Get())));
    SocketRequest* first = nullptr;
    SocketRequest* second = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        if (first == nullptr)
            first = m_Client->connection->DequeueCompleted();
        else if (second == nullptr)
            second = m_Client->connection->DequeueCompleted();
        return second != nullptr;
    }));
    EXPECT_NE(first, second);
    EXPECT_EQ(first->sequence, 777);
    EXPECT_EQ(second->sequence, 778);
    EXPECT_NE(first->reader, second->reader);
    EXPECT_EQ(first->message, message);
    SocketConnection::RemoveListener(9005);
    EXPECT_EQ(SocketConnection::ListenerCount(), 0);
    EXPECT_EQ(m_Client->connection->DequeueCompleted(), nullptr);
}

TEST_F(SocketSessionTest, ABlockingRequestIsSentTenTimesThenTheConnectionIsLost)
{
    m_Server->SetMode(LoopbackGameServer::Mode::Drop);
    SocketRequest* request = Prepare(9001, true);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(m_Client->loadingHolds, 1);
    EXPECT_TRUE(m_Client->RegisterPending(request));
    EXPECT_FALSE(m_Client->RegisterPending(request)) << "the key is taken";
    ASSERT_TRUE(m_Client->Send(request));
    for (int i = 0; i < 12; ++i)
    {
        const size_t sends = static_cast<size_t>(request->attempts);
        ASSERT_TRUE(WaitFor([&] { return m_Server->SeenCount() >= sends; })) << i;
        gNow = gNow.load() + 10.5;
        m_Client->Update();
    }
    EXPECT_EQ(request->attempts, 10);
    EXPECT_EQ(m_Server->SeenCount(), 10u);
    EXPECT_EQ(m_Client->PendingCount(), 0);
    EXPECT_TRUE(ServerRequestManager::GetInstance()->connectionLost);
    EXPECT_EQ(Seen().failed, std::vector<int32_t>{102}) << "the caller hears the last time-out alone, once";
    for (const auto& frame : m_Server->Seen())
        EXPECT_EQ(frame.Int("rid"), request->sequence) << "resends repeat the same request";
}

TEST_F(SocketSessionTest, TimeOutsReleaseHoldsAndLateRepliesAreDropped)
{
    m_Server->SetMode(LoopbackGameServer::Mode::Hold);
    // A blocking request below the pending range gives its hold back when it times out.
    SocketRequest* blocking = Prepare(1099, true);
    ASSERT_NE(blocking, nullptr);
    EXPECT_FALSE(m_Client->RegisterPending(blocking)) << "below 1100";
    ASSERT_TRUE(m_Client->Send(blocking));
    SocketRequest* plain = Prepare(9001, false);
    ASSERT_TRUE(m_Client->Send(plain));
    ASSERT_TRUE(WaitFor([&] { return m_Server->SeenCount() == 2; }));
    EXPECT_EQ(m_Client->loadingHolds, 1);
    gNow = gNow.load() + 10.5;
    m_Client->Update();
    EXPECT_EQ(Seen().failed, std::vector<int32_t>{102}) << "one time-out per sweep";
    m_Client->Update();
    EXPECT_EQ(Seen().failed, (std::vector<int32_t>{102, 102}));
    EXPECT_EQ(m_Client->loadingHolds, 0);
    EXPECT_TRUE(blocking->timedOut);

    // Their replies come after all: dropped with a line each, never delivered as pushes. The
    // server counts a request as seen before it holds the reply, so the second reply may only be
    // held after the wait above: what is held is released until both lines came.
    ASSERT_TRUE(WaitFor([&] {
        m_Server->ReleaseHeld();
        return LogCount("Socket reply " + std::to_string(plain->sequence) + " to request 9001 came after its time-out and was dropped") == 1 &&
               LogCount("Socket reply " + std::to_string(blocking->sequence) + " to request 1099 came after its time-out and was dropped") == 1;
    })) << LogText();
    for (int i = 0; i < 5; ++i)
        m_Client->Update();
    EXPECT_TRUE(Seen().handled.empty());
    EXPECT_TRUE(Seen().completed.empty());
}

// The scripted frames' settle wait: it returns once a slow answer is queued, so the next Update
// takes it at once; a held request costs one expired wait, after which the silent server is not
// waited for until it answers again.
TEST_F(SocketSessionTest, TheSettleWaitReturnsWithTheAnswerQueuedAndGivesASilentServerUpOnce)
{
    const auto deadline = &SettleDeadline;
    m_Server->SetPayload(9001, Payload9001(2));
    m_Server->SetDelay(9001, 30);
    ASSERT_TRUE(m_Client->Send(Prepare(9001, false)));
    EXPECT_TRUE(SocketConnection::WaitUntilAnswered(deadline(10000)));
    EXPECT_EQ(m_Client->connection->InFlightCount(), 0);
    m_Client->Update();
    EXPECT_EQ(Seen().completed, std::vector<int32_t>{0}) << LogText();

    m_Server->SetDelay(9001, 0);
    m_Server->SetMode(LoopbackGameServer::Mode::Hold);
    ASSERT_TRUE(m_Client->Send(Prepare(9001, false)));
    EXPECT_FALSE(SocketConnection::WaitUntilAnswered(deadline(20)));
    ASSERT_TRUE(m_Client->Send(Prepare(9001, false)));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(SocketConnection::WaitUntilAnswered(deadline(10000))) << "a silent server is not waited for";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // Its answers end the silence: the next request is waited for again.
    m_Server->SetMode(LoopbackGameServer::Mode::Answer);
    ASSERT_TRUE(PumpUntil([&] {
        m_Server->ReleaseHeld();
        return Seen().completed.size() == 3;
    })) << LogText();
    m_Server->SetDelay(9001, 30);
    ASSERT_TRUE(m_Client->Send(Prepare(9001, false)));
    EXPECT_TRUE(SocketConnection::WaitUntilAnswered(deadline(10000)));
    m_Client->Update();
    EXPECT_EQ(Seen().completed.size(), 4u) << LogText();
}

// Scripted frames: a reply and the push the server wrote with it (one large enough to take several
// reads) come out on the frame after the one they came in, however fast they came, and the settle
// that begins that frame has both queued;
// a caller waiting in the frame (TakeRepliesNow) takes its reply in it, the push still the frame
// after; without scripted frames a reply comes out as soon as it is queued.
TEST_F(SocketSessionTest, ScriptedFramesHandRepliesAndPushesOutOnTheFrameAfterTheyCame)
{
    struct EndFrames
    {
        ~EndFrames() { SocketConnection::EndScriptedFrames(); }
    } endFrames;
    m_Server->SetPayload(9001, Payload9001(0));
    m_Server->SetPushAfter(9001, 9005, Payload9001(20000));
    ASSERT_TRUE(m_Client->EnsureConnection());
    SocketConnection* connection = m_Client->connection;
    connection->Connect();
    ASSERT_TRUE(WaitFor([&] { return m_Server->Connections() > 0; }));
    ASSERT_TRUE(SocketConnection::SettleScriptedFrame(SettleDeadline(10000)));

    for (int32_t round = 0; round < 20; ++round)
    {
        SocketRequest* request = Prepare(9001, false);
        ASSERT_TRUE(m_Client->Send(request));
        if (round == 0)
        {
            // Answered and queued within the frame: held back, a waiter sees nothing either.
            ASSERT_TRUE(SocketConnection::WaitUntilAnswered(SettleDeadline(10000)));
            EXPECT_EQ(connection->DequeueCompleted(), nullptr);
            EXPECT_EQ(connection->DequeuePush(), nullptr);
            EXPECT_FALSE(connection->WaitForDelivery(20));
        }
        ASSERT_TRUE(SocketConnection::SettleScriptedFrame(SettleDeadline(10000))) << "round " << round;
        SocketRequest* reply = connection->DequeueCompleted();
        ASSERT_NE(reply, nullptr) << "round " << round;
        EXPECT_EQ(reply->sequence, request->sequence) << "round " << round;
        SocketRequest* push = connection->DequeuePush();
        ASSERT_NE(push, nullptr) << "round " << round;
        EXPECT_EQ(push->requestCode, 9005) << "round " << round;
    }

    SocketRequest* request = Prepare(9001, false);
    ASSERT_TRUE(m_Client->Send(request));
    {
        const SocketConnection::TakeRepliesNow now;
        SocketRequest* reply = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (reply = connection->DequeueCompleted()) != nullptr; }));
        EXPECT_EQ(reply->sequence, request->sequence);
        ASSERT_TRUE(SocketConnection::WaitUntilAnswered(SettleDeadline(10000)));
        EXPECT_EQ(connection->DequeuePush(), nullptr) << "a push waits for the next frame";
    }
    ASSERT_TRUE(SocketConnection::SettleScriptedFrame(SettleDeadline(10000)));
    EXPECT_NE(connection->DequeuePush(), nullptr);

    SocketConnection::EndScriptedFrames();
    request = Prepare(9001, false);
    ASSERT_TRUE(m_Client->Send(request));
    SocketRequest* reply = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (reply = connection->DequeueCompleted()) != nullptr; }));
    EXPECT_EQ(reply->sequence, request->sequence);
    EXPECT_TRUE(WaitFor([&] { return connection->DequeuePush() != nullptr; }));
    EXPECT_EQ(LogText(), "");
}

TEST_F(SocketSessionTest, HostileFramesCloseTheConnectionCleanly)
{
    const struct
    {
        const char* what;
        std::string bytes;
        bool closes;
        const char* line;
    } cases[] = {
        {"a huge length", std::string("\xF0\xFF\xFF\x7F", 4) + "abcd", true,
         "Socket frame length 2147483632 is out of bounds; the connection is closed"},
        {"a negative length", std::string("\xFF\xFF\xFF\xFF", 4), true,
         "Socket frame length -1 is out of bounds; the connection is closed"},
        {"a zero length", std::string(4, '\0'), true, "Socket frame length 0 is out of bounds; the connection is closed"},
        {"garbage", GameTests::Frame("not a reply at all"), false, "Socket frame of 18 bytes could not be decoded and was dropped"},
        {"a broken gzip member", GameTests::Frame(std::string("\x1F\x8B\x08\x00garbage", 11)), false,
         "Socket frame of 11 bytes could not be decoded and was dropped"},
        {"a close mid-body", std::string("\x40\x00\x00\x00", 4) + "only part", true,
         "Socket frame of 64 bytes was cut short; the connection is closed"},
    };
    // Each case with the receiver reading, and with a main thread waiting in WaitForDelivery, for
    // whom the receiver stands aside once it has slept for a reply.
    for (const bool waiting : {false, true})
    for (const auto& c : cases)
    {
        {
            std::lock_guard<std::mutex> guard(gLogLock);
            gLog.clear();
        }
        m_Client->Disconnect();
        const int before = m_Server->Connections();
        ASSERT_TRUE(m_Client->EnsureConnection());
        m_Client->connection->Connect();
        ASSERT_TRUE(WaitFor([&] { return m_Server->Connections() > before; })) << c.what;
        if (waiting)
        {
            m_Server->SetPayload(9001, Payload9001(0));
            ASSERT_TRUE(m_Client->Send(Prepare(9001, false))) << c.what;
            ASSERT_TRUE(WaitFor([&] { return m_Client->connection->WaitForDelivery(100); })) << c.what;
            ASSERT_NE(m_Client->connection->DequeueCompleted(), nullptr) << c.what;
        }
        ASSERT_TRUE(m_Server->Write(c.bytes)) << c.what;
        if (std::string(c.what) == "a close mid-body")
            m_Server->DropClient();
        ASSERT_TRUE(WaitFor([&] {
            if (waiting)
                m_Client->connection->WaitForDelivery(20);
            return LogCount(c.line) == 1;
        })) << c.what << "\n" << LogText();
        if (c.closes)
            EXPECT_TRUE(WaitFor([&] { return !m_Client->IsConnected(); })) << c.what;
        else
        {
            // Still in step: a good frame after the bad one arrives.
            m_Server->SetPayload(9001, Payload9001(0));
            Seen() = GameTests::Delivered();
            SocketRequest* request = Prepare(9001, false);
            ASSERT_TRUE(m_Client->Send(request)) << c.what;
            EXPECT_TRUE(PumpUntil([&] { return Outcomes(1); })) << c.what;
            EXPECT_EQ(Seen().completed, std::vector<int32_t>{0}) << c.what;
        }
        // A closed connection reconnects on the next send.
        m_Client->Disconnect();
    }
}

// A main thread waiting for its replies reads them off the socket itself once the receiver has
// stood aside for it, pushes among them still queued in order; once nobody waits the receiver
// reads again. A frame cut short under a waiter goes with its stream: the next one starts clean.
TEST_F(SocketSessionTest, AWaiterReadsItsRepliesItselfAndTheReceiverTakesTheSocketBack)
{
    m_Server->SetPayload(9001, Payload9001(0));
    ASSERT_TRUE(m_Client->EnsureConnection());
    SocketConnection* connection = m_Client->connection;
    connection->Connect();
    ASSERT_TRUE(WaitFor([&] { return m_Server->Connections() > 0; }));
    std::vector<int32_t> sent, replies, pushes, pushed;
    auto take = [&] {
        while (SocketRequest* done = connection->DequeueCompleted())
            replies.push_back(done->sequence);
        while (SocketRequest* push = connection->DequeuePush())
            pushes.push_back(push->sequence);
    };
    auto roundTrip = [&] {
        SocketRequest* request = Prepare(9001, false);
        ASSERT_TRUE(m_Client->Send(request));
        sent.push_back(request->sequence);
        for (int wait = 0; wait < 100 && replies.size() < sent.size(); ++wait)
        {
            connection->WaitForDelivery(100);
            take();
        }
        ASSERT_EQ(replies, sent) << LogText();
    };
    for (int32_t i = 0; i < 30; ++i)
    {
        if (i % 3 == 1)
        {
            pushed.push_back(300000 + i);
            ASSERT_TRUE(m_Server->Write(LoopbackGameServer::ReplyFrame(0, 300000 + i, 9005, ReplyWriter().Int32(i).Get())));
        }
        roundTrip();
    }
    EXPECT_EQ(pushes, pushed);
    EXPECT_GT(connection->FramesReadByWaiter(), 0);

    const int32_t readByWaiter = connection->FramesReadByWaiter();
    pushed.push_back(400000);
    ASSERT_TRUE(m_Server->Write(LoopbackGameServer::ReplyFrame(0, 400000, 9005, ReplyWriter().Int32(1).Get())));
    EXPECT_TRUE(WaitFor([&] {
        take();
        return pushes.size() == pushed.size();
    }));
    EXPECT_EQ(pushes, pushed);
    EXPECT_EQ(connection->FramesReadByWaiter(), readByWaiter) << "nobody waited, so the receiver read it";

    roundTrip();
    const std::string cut = LoopbackGameServer::ReplyFrame(0, 500000, 9005, ReplyWriter().Int32(2).Get());
    ASSERT_TRUE(m_Server->Write(cut.substr(0, 6)));
    for (int wait = 0; wait < 3; ++wait)
        EXPECT_FALSE(connection->WaitForDelivery(20));
    const int before = m_Server->Connections();
    connection->Connect();   // closes the stream (joining the receiver) and opens a new one
    ASSERT_TRUE(WaitFor([&] { return m_Server->Connections() > before; }));
    roundTrip();
    EXPECT_TRUE(m_Client->IsConnected());
    EXPECT_EQ(pushes, pushed);
    EXPECT_EQ(LogText(), "");
}

TEST_F(SocketSessionTest, ABurstOfFramesDrainsInOrder)
{
    ASSERT_TRUE(m_Client->EnsureConnection());
    m_Client->connection->Connect();
    ASSERT_TRUE(WaitFor([&] { return m_Server->Connections() > 0; }));
    constexpr int32_t kFrames = 5000;
    std::string burst;
    for (int32_t i = 0; i < kFrames; ++i)
        burst += LoopbackGameServer::ReplyFrame(0, 100000 + i, 9005, ReplyWriter().Int32(i).Get());
    std::thread writer([&] { m_Server->Write(burst); });
    int32_t next = 0;
    bool ordered = true;
    WaitFor([&] {
        while (SocketRequest* push = m_Client->connection->DequeuePush())
        {
            ordered = ordered && push->sequence == 100000 + next;
            ++next;
        }
        return next == kFrames;
    }, 300);   // only a hang guard: under TSan with a collection every 7 allocations 5,000 frames took over a minute
    writer.join();
    EXPECT_EQ(next, kFrames);
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(m_Client->IsConnected());
}

// Frames arrive however TCP cuts them: inside the prefix, right after it, mid-body, or two in one
// piece with the second cut short; each is taken whole, in order, once its last byte is in. A
// main thread asleep in WaitForDelivery wakes for each, and not for nothing.
TEST_F(SocketSessionTest, FramesCutAnywhereArriveWholeAndWakeAWaiter)
{
    ASSERT_TRUE(m_Client->EnsureConnection());
    m_Client->connection->Connect();
    ASSERT_TRUE(WaitFor([&] { return m_Server->Connections() > 0; }));
    EXPECT_FALSE(m_Client->connection->WaitForDelivery(20)) << "nothing came";
    const std::string first = LoopbackGameServer::ReplyFrame(0, 200001, 9005, ReplyWriter().Int32(1).Get());
    const std::string second = LoopbackGameServer::ReplyFrame(0, 200002, 9005, ReplyWriter().Int32(2).Get());
    const std::string both = first + second;
    const size_t cuts[] = {2, 4, first.size() - 1, first.size() + 3};
    for (const size_t cut : cuts)
    {
        std::thread writer([&] {
            m_Server->Write(both.substr(0, cut));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            m_Server->Write(both.substr(cut));
        });
        std::vector<int32_t> sequences;
        for (int wait = 0; wait < 200 && sequences.size() < 2; ++wait)
        {
            m_Client->connection->WaitForDelivery(100);
            while (SocketRequest* push = m_Client->connection->DequeuePush())
                sequences.push_back(push->sequence);
        }
        writer.join();
        EXPECT_EQ(sequences, (std::vector<int32_t>{200001, 200002})) << "cut after " << cut << " bytes";
    }
    EXPECT_TRUE(m_Client->IsConnected());
    // The receiver's end wakes a waiter too.
    m_Server->DropClient();
    EXPECT_TRUE(WaitFor([&] {
        m_Client->connection->WaitForDelivery(100);
        return !m_Client->IsConnected();
    }));
}

TEST_F(SocketSessionTest, TheCallGateAppliesTheAdmissionRules)
{
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    // Player state not ready: refused (the blocking request stays pending for a later resend).
    EXPECT_FALSE(ServerCallGate::Send(9001, nullptr, true, GameTests::RecordingHandler(), nullptr));
    EXPECT_EQ(m_Client->PendingCount(), 1);
    manager->playerStateReady = true;
    // Not connected yet: refused, marked for a reconnect, and still pending.
    EXPECT_FALSE(ServerCallGate::Send(9001, nullptr, true, GameTests::RecordingCompleted(), GameTests::RecordingFailed(), nullptr));
    EXPECT_TRUE(manager->mustReconnect);
    EXPECT_EQ(m_Client->PendingCount(), 2);
    // Codes below 1100 go out at once and open the connection.
    m_Server->SetPayload(1099, "");
    EXPECT_TRUE(ServerCallGate::Send(1099, nullptr, false, GameTests::RecordingHandler(), nullptr));
    ASSERT_TRUE(PumpUntil([&] { return !Seen().handled.empty(); }));
    EXPECT_TRUE(m_Client->IsConnected());
    m_Server->SetPayload(9001, Payload9001(1));
    // The manager's session reset: the table and the indicator start afresh.
    m_Client->ClearPending();
    m_Client->loadingHolds = 0;
    Seen() = GameTests::Delivered();
    EXPECT_TRUE(ServerCallGate::Send(9001, nullptr, true, GameTests::RecordingHandler(), GameTests::RecordingCompleted(),
                                     GameTests::RecordingFailed(), nullptr));
    ASSERT_TRUE(PumpUntil([&] { return Outcomes(1); }));
    EXPECT_EQ(Seen().completed, std::vector<int32_t>{0});
    EXPECT_EQ(m_Client->PendingCount(), 0) << "a final result leaves the table";
    EXPECT_EQ(m_Client->loadingHolds, 0);
    // A full table refuses with a notice.
    manager->pendingLimit = 1;
    EXPECT_FALSE(ServerCallGate::Send(9001, nullptr, true, GameTests::RecordingHandler(), nullptr));
    EXPECT_EQ(m_Client->PendingCount(), 1);
    // The direct sender's 5003 goes through the gate with its byte.
    manager->pendingLimit = 10;
    m_Client->ClearPending();
    auto* direct = cv::New<DirectRequestSender>();
    ASSERT_TRUE(direct->Send5003(0));
    ASSERT_TRUE(PumpUntil([&] { return LogCount("Direct request 5003 answered (Reply)") == 1; })) << LogText();
    EXPECT_EQ(m_Server->Seen().back().Int("code"), 5003);
    EXPECT_EQ(m_Server->Seen().back().fields.at("confirmByte"), "0");
    // HTTP sends are refused in socket mode.
    EXPECT_FALSE(ServerCallGate::SendHttp(9001, nullptr, false, GameTests::RecordingHandler(), nullptr));
}

TEST_F(SocketSessionTest, PendingTableRules)
{
    SocketRequest* low = Prepare(1099, true);
    EXPECT_FALSE(m_Client->RegisterPending(low));
    SocketRequest* open = Prepare(9001, false);
    EXPECT_FALSE(m_Client->RegisterPending(open)) << "not blocking";
    SocketRequest* blocking = Prepare(9001, true);
    blocking->pendingKey = 0;
    blocking->sequence = 0;
    EXPECT_FALSE(m_Client->RegisterPending(blocking)) << "sequence 0";
    EXPECT_NE(blocking->pendingKey, 0) << "a key is drawn first";
    blocking->sequence = 5;
    EXPECT_TRUE(m_Client->RegisterPending(blocking));
    EXPECT_EQ(m_Client->TryGetPending(blocking->pendingKey), blocking);
    EXPECT_EQ(m_Client->FindPendingByCode(9001)->get_Count(), 1);
    // Without a connection a non-empty table is not swept.
    EXPECT_FALSE(m_Client->CheckPendingTimeouts(0));
    EXPECT_EQ(blocking->attempts, 0);
    m_Client->ClearPending();
    EXPECT_TRUE(m_Client->CheckPendingTimeouts(0)) << "an empty table needs no connection";
    // The skipped key is never resent; the others are.
    m_Server->SetMode(LoopbackGameServer::Mode::Drop);
    SocketRequest* a = Prepare(9001, true);
    SocketRequest* b = Prepare(9001, true);
    ASSERT_TRUE(m_Client->RegisterPending(a) && m_Client->RegisterPending(b));
    ASSERT_TRUE(m_Client->Send(a) && m_Client->Send(b));
    gNow = gNow.load() + 1;
    EXPECT_TRUE(m_Client->CheckPendingTimeouts(a->pendingKey));
    EXPECT_EQ(a->attempts, 1);
    EXPECT_EQ(b->attempts, 2);
    // At ten sends a request is given up and the connection counts as lost.
    b->attempts = 10;
    gNow = gNow.load() + 1;
    EXPECT_TRUE(m_Client->CheckPendingTimeouts(a->pendingKey));
    EXPECT_FALSE(m_Client->HasPending(b->pendingKey));
    EXPECT_TRUE(ServerRequestManager::GetInstance()->connectionLost);
}

TEST_F(SocketSessionTest, AServerThatIsNotThereGetsNothingSent)
{
    int port = 0;
    {
        LoopbackGameServer gone;
        port = gone.Port();
    }
    UseAddress("127.0.0.1:" + std::to_string(port));
    SocketRequest* request = Prepare(9001, false);
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(m_Client->Send(request));
    EXPECT_FALSE(m_Client->IsConnected());
    // Not a "host:port" address: no connection is made.
    m_Client->Disconnect();
    ServerUrlConfig::ConfigureSocket(CV_LIT(u"a:b:c"));
    EXPECT_FALSE(m_Client->EnsureConnection());
}
}  // namespace

namespace
{
cv::Str NoText(Game::Source) { return cv::EmptyString(); }
int64_t NoNumber(Game::Source) { return 0; }

TEST_F(SocketSessionTest, TheSessionStartGrantsTheIdentityThatTheKeepAliveCarries)
{
    SetMessageServices({&NoText, &NoNumber});
    ReplyWriter answer;
    answer.Int32(42).Text("granted-key").Int32(1).Int32(0).Text("s").Int64(5).Int32(6).Text("h").Int64(9).Int32(10).Text("k");
    m_Server->SetPayload(1001, answer.Get());
    SessionHandler* session = ServerRequestManager::GetInstance()->sessionHandler;
    ASSERT_TRUE(m_Client->SendSocket(1001, nullptr, true, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return session->handled == 1; })) << LogText();
    EXPECT_EQ(session->lastMessage->get_RequestCode(), 1001) << "the session handler is 1001's default";
    EXPECT_EQ(m_Client->loadingHolds, 0);
    EXPECT_EQ(m_Server->Seen().back().Int("uid"), 0) << "the session start itself carries no identity";
    const size_t seen = m_Server->SeenCount();
    m_Client->connection->SendHeartbeat();
    ASSERT_TRUE(WaitFor([&] { return m_Server->SeenCount() > seen; }));
    const GameTests::SeenFrame keepAlive = m_Server->Seen().back();
    EXPECT_EQ(keepAlive.Int("code"), 1);
    EXPECT_EQ(keepAlive.Int("uid"), 42);
    EXPECT_EQ(keepAlive.fields.at("skey"), "granted-key");
    EXPECT_EQ(LogText().find("granted-key"), std::string::npos) << "the session key is never logged";

    // A push of 1002 reaches the session handler's options method.
    ASSERT_TRUE(m_Server->Write(LoopbackGameServer::ReplyFrame(0, 0, 1002, ReplyWriter().Int32(3).Text("o").Text("s").Int64(1).Get())));
    ASSERT_TRUE(PumpUntil([&] { return session->handled == 2; }));
    EXPECT_EQ(session->lastMessage->get_RequestCode(), 1002);
    EXPECT_EQ(cv::Cast<ResponseBag>(session->lastMessage->Result())->GetInt(CV_LIT(u"optionNumber")), 3);
    SetMessageServices({});
}
}  // namespace
