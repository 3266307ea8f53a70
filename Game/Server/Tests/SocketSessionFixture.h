#pragma once
// The socket session against the tests' own loopback game server: a client on an injected clock,
// the log captured, and frames pumped until a condition holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Server/RequestCallbacks.h"
#include "Game/Server/SceneLoading.h"
#include "Game/Server/ServerCallGate.h"
#include "Game/Server/ServerClient.h"
#include "Game/Server/ServerRequestManager.h"
#include "Game/Server/ServerUrlConfig.h"
#include "Game/Server/SocketConnection.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Server/Tests/LoopbackGameServer.h"
#include "Game/Server/Tests/ServerTestMessages.h"
#include "Kits/Corvic/Runtime.h"

namespace GameTests
{
using namespace Game;

inline std::atomic<double> gNow{5000.0};
inline double ReadNow() { return gNow.load(); }
inline int32_t Reachable() { return 1; }

inline std::mutex gLogLock;
inline std::vector<std::string> gLog;
inline void RecordLine(bool, cv::Str line)
{
    std::lock_guard<std::mutex> guard(gLogLock);
    gLog.push_back(GameTests::Utf8(line));
}
inline size_t LogCount(const std::string& line)
{
    std::lock_guard<std::mutex> guard(gLogLock);
    size_t n = 0;
    for (const std::string& seen : gLog)
        n += seen == line ? 1 : 0;
    return n;
}
inline std::string LogText()
{
    std::lock_guard<std::mutex> guard(gLogLock);
    std::string text;
    for (const std::string& seen : gLog)
        text += seen + "\n";
    return text;
}

template <class Done>
inline bool WaitFor(Done done, int seconds = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class SocketSessionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameTests::EnsureRuntime();
        MessageFactory::SetScriptAssembly("GameTests.dll");
        ServerUrlConfig::ResetForTests();
        ServerRequestManager::ResetForTests();
        ServerClient::SetClock(&ReadNow);
        ServerClient::SetLogSink(&GameTests::RecordingLog);
        GameLog::SetSink(&RecordLine);
        SocketConnection::SetReachabilityProbe(&Reachable);
        {
            std::lock_guard<std::mutex> guard(gLogLock);
            gLog.clear();
        }
        Seen() = GameTests::Delivered();
        m_Server = std::make_unique<LoopbackGameServer>();
        UseAddress(m_Server->Address());
        m_Client = cv::New<ServerClient>();
        m_ClientHandle = cv::NewStrongHandle(cv::ObjectOf(m_Client));
        m_Client->Init();
        ServerClient::SetInstance(m_Client);
    }
    void TearDown() override
    {
        m_Client->Disconnect();
        ServerClient::SetInstance(nullptr);
        cv::FreeHandle(m_ClientHandle);
        m_Server.reset();
        ServerClient::SetClock(nullptr);
        ServerClient::SetLogSink(nullptr);
        GameLog::SetSink(nullptr);
        SocketConnection::SetReachabilityProbe(nullptr);
        // A test that installed a scene manager clears it itself; the request layer forgets it here.
        SceneLoading::SetCurrent(nullptr);
    }

    static void UseAddress(const std::string& address)
    {
        ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = cv::Str(address.c_str());
        ServerUrlConfig::ConfigureSocket(cv::Str(address.c_str()));
    }

    SocketRequest* Prepare(int32_t code, bool blocking, bool withHandler = true)
    {
        return m_Client->PrepareSocketRequest(code, nullptr, blocking, withHandler ? GameTests::RecordingHandler() : nullptr,
                                              GameTests::RecordingCompleted(), GameTests::RecordingFailed(), nullptr);
    }
    // Runs frames until the condition holds (false after 10 s).
    template <class Done>
    bool PumpUntil(Done done)
    {
        return WaitFor([&] {
            m_Client->Update();
            return done();
        });
    }
    bool Outcomes(size_t n) { return Seen().completed.size() + Seen().failed.size() >= n; }
    // Every game singleton new, the player's state ready and the connection open (a code below 1100
    // opens it), with nothing delivered yet: how a test of the game's requests starts.
    void OpenGameSession()
    {
        Game::ResetSingletonsForTests();
        ServerRequestManager::GetInstance()->playerStateReady = true;
        m_Server->SetPayload(1099, "");
        ASSERT_TRUE(ServerCallGate::Send(1099, nullptr, false, GameTests::RecordingHandler(), nullptr));
        ASSERT_TRUE(PumpUntil([&] { return !Seen().handled.empty(); })) << LogText();
        Seen() = GameTests::Delivered();
    }

    std::unique_ptr<LoopbackGameServer> m_Server;
    ServerClient* m_Client = nullptr;
    uint32_t m_ClientHandle = 0;
};

}  // namespace GameTests
