#pragma once
// A request client in socket mode against the tests' own loopback game server: the client on an
// injected clock, the game's log captured, and frames pumped until a condition holds. The game's
// test programs start it from their fixtures (SocketSessionFixture.h), the engine's tests from
// theirs, each after its own runtime and message assembly are in place.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Server/Transport/SceneLoading.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Game/Server/Transport/SocketConnection.h"
#include "Game/Server/Tests/LoopbackGameServer.h"
#include "Kits/Corvic/Runtime.h"

namespace GameTests
{
inline std::atomic<double> gNow{5000.0};
inline double ReadNow() { return gNow.load(); }
inline int32_t Reachable() { return 1; }

inline std::mutex gLogLock;
inline std::vector<std::string> gLog;
inline void RecordLine(bool, cv::Str line)
{
    std::string text = "<null>";
    if (!line.IsNull())
    {
        char* bytes = cv::StringToUTF8Malloc(line);
        text = bytes;
        std::free(bytes);
    }
    std::lock_guard<std::mutex> guard(gLogLock);
    gLog.push_back(text);
}
inline void ClearLog()
{
    std::lock_guard<std::mutex> guard(gLogLock);
    gLog.clear();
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

class LoopbackSession
{
protected:
    // A new server and a new client that the request layer uses; the client's failure lines go
    // to clientLog (null: the engine's log). A client given (a live behaviour, which can run the
    // HTTP sends' coroutines) is used instead of a plain object.
    void StartSession(Game::ServerClient::LogSink clientLog, Game::ServerClient* client = nullptr)
    {
        Game::ServerUrlConfig::ResetForTests();
        Game::ServerRequestManager::ResetForTests();
        Game::ServerClient::SetClock(&ReadNow);
        Game::ServerClient::SetLogSink(clientLog);
        Game::GameLog::SetSink(&RecordLine);
        Game::SocketConnection::SetReachabilityProbe(&Reachable);
        ClearLog();
        m_Server = std::make_unique<LoopbackGameServer>();
        UseAddress(m_Server->Address());
        m_Client = client != nullptr ? client : cv::New<Game::ServerClient>();
        m_ClientHandle = cv::NewStrongHandle(cv::ObjectOf(m_Client));
        m_Client->Init();
        Game::ServerClient::SetInstance(m_Client);
    }
    void StopSession()
    {
        m_Client->Disconnect();
        Game::ServerClient::SetInstance(nullptr);
        cv::FreeHandle(m_ClientHandle);
        m_Server.reset();
        Game::ServerClient::SetClock(nullptr);
        Game::ServerClient::SetLogSink(nullptr);
        Game::GameLog::SetSink(nullptr);
        Game::SocketConnection::SetReachabilityProbe(nullptr);
        // A test that installed a scene manager clears it itself; the request layer forgets it here.
        Game::SceneLoading::SetCurrent(nullptr);
    }

    static void UseAddress(const std::string& address)
    {
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = cv::Str(address.c_str());
        Game::ServerUrlConfig::ConfigureSocket(cv::Str(address.c_str()));
    }
    // Runs frames until the condition holds (false after 10 s): the client's update, then the
    // fixture's own frame step when it set one.
    template <class Done>
    bool PumpUntil(Done done)
    {
        return WaitFor([&] {
            m_Client->Update();
            if (m_Frame)
                m_Frame();
            return done();
        });
    }

    std::unique_ptr<LoopbackGameServer> m_Server;
    Game::ServerClient* m_Client = nullptr;
    uint32_t m_ClientHandle = 0;
    std::function<void()> m_Frame;
};
}  // namespace GameTests
