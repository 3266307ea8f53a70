#pragma once
// A unit view that records the strike presentations it is asked to start (the targets of each).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Units/StrikePresenter.h"
#include "Kits/Corvic/Collections.h"

namespace GameTests
{
class TestStrikePresenter final : public System::Object, public Game::IStrikePresenter
{
public:
    cv::List<cv::List<Game::BattleUnit*>*>* started = cv::New<cv::List<cv::List<Game::BattleUnit*>*>>();
    void StartStrike(cv::List<Game::BattleUnit*>* targets) override { started->Add(targets); }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(TestStrikePresenter, System::Object, CV_INTERFACES(Game::IStrikePresenter), CV_NONSERIALIZED(started));
};
}  // namespace GameTests
