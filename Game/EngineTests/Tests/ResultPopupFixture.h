#pragma once
// The result popups' suites: the small field scene on the engine's clock (GameClockFixture.h)
// with a game/scene manager of its own (the count-ups, gauges, bounces and fades run on it) and
// the game log's lines captured (CapturedLog.h).
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/Flow/Scene/GameSceneManager.h"

class ResultPopupClockTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        auto* managerObject = cv::New<VexraEngine::GameObject>();
        managerObject->Construct(cv::Str("GameSceneManager"));
        Game::GameSceneManager::SetInstance(managerObject->AddComponent<Game::GameSceneManager>());
        CapturedLog::Lines().clear();
        Game::GameLog::SetSink(&CapturedLog::Capture);
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        Game::GameSceneManager::SetInstance(nullptr);
        GameClockSceneTest::TearDown();
    }
};
