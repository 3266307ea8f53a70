#pragma once
// The socket session against the tests' own loopback game server (LoopbackSession.h) in the game
// test programs' runtime, with the request layer's test messages. The fixture sits in memory the
// collector scans (cv::Scanned): its members and those of the fixtures built on it keep what they
// reference alive.
#include <gtest/gtest.h>

#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Server/Tests/LoopbackSession.h"
#include "Game/Server/Tests/ServerTestMessages.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"

namespace GameTests
{
using namespace Game;

class SocketSessionFixture : public ::testing::Test, public LoopbackSession, public cv::Scanned
{
protected:
    void SetUp() override
    {
        GameTests::EnsureRuntime();
        MessageFactory::SetScriptAssembly("GameTests.dll");
        Seen() = GameTests::Delivered();
        StartSession(&GameTests::RecordingLog);
    }
    void TearDown() override { StopSession(); }

    SocketRequest* Prepare(int32_t code, bool blocking, bool withHandler = true)
    {
        return m_Client->PrepareSocketRequest(code, nullptr, blocking, withHandler ? GameTests::RecordingHandler() : nullptr,
                                              GameTests::RecordingCompleted(), GameTests::RecordingFailed(), nullptr);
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
};

}  // namespace GameTests
