#pragma once
// The passive skill tests' own classes: a presenter that writes down what it plays and calls done
// at once or when told, and an action that writes down its targets and may heal them (the nested
// event of the heal-on-heal fixture).
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Corvic/Class.h"

namespace GameTests
{
class PresenterProbe final : public System::Object, public Game::ISkillPresenter
{
public:
    std::vector<std::string>* log = nullptr;
    // False: done waits in `pending` until the test calls it.
    bool doneAtOnce = true;
    cv::Delegate<void()>* pending = nullptr;
    int32_t idle = 0;

    void PlaySkill(Game::BattleUnit*, cv::List<Game::BattleUnit*>* targets, int32_t skillId, int32_t,
                   cv::Delegate<void()>* done) override
    {
        log->push_back("play " + std::to_string(skillId) + " on " + std::to_string(targets->get_Count()));
        if (doneAtOnce)
            done->Invoke();
        else
            pending = done;
    }
    void ReportEffect(Game::BattleUnit*, int32_t, cv::List<cv::Str>*, int32_t, int32_t) override {}
    void OnEffectWithoutTargets(bool) override { ++idle; }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(PresenterProbe, System::Object, CV_INTERFACES(Game::ISkillPresenter), CV_NATIVE(log),
             CV_NONSERIALIZED(doneAtOnce, pending, idle));
};

// Writes "<name> <unit number>" per Apply; with `heal` set it heals the target by the record.
class ProbeAction final : public Game::Passive::SkillAction
{
public:
    std::vector<std::string>* log = nullptr;
    cv::Str name;
    Game::EffectRecordAction* heal = nullptr;

    void Apply(Game::BattleUnit* target) override
    {
        log->push_back(GameTests::Utf8(name) + " " + std::to_string(target == nullptr ? -1 : target->UnitNumber));
        if (heal != nullptr)
            target->ApplyRecoveryRecord(heal, false);
    }
    CV_CLASS(ProbeAction, Game::Passive::SkillAction, CV_NATIVE(log), CV_NONSERIALIZED(name, heal));
};
}  // namespace GameTests
