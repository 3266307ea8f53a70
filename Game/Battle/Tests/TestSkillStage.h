#pragma once
// A skill stage for the battle's tests: every hit a skill deals is written down (kind, amount, the
// two units, whether more hits follow, the hit's index) and taken off the target's hit points,
// every reported effect's skill id is kept, and the uses asked of it are counted (each ends at
// once).
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillStage.h"
#include "Kits/Corvic/Collections.h"

namespace GameTests
{
class TestSkillStage final : public System::Object, public Game::ISkillStage
{
public:
    // One entry per hit, in order.
    cv::List<int32_t>* amounts = nullptr;
    cv::List<Game::BattleUnit*>* targets = nullptr;
    cv::List<bool>* moreHits = nullptr;
    cv::List<int32_t>* kinds = nullptr;
    cv::List<int32_t>* reported = nullptr;
    int32_t uses = 0;

    TestSkillStage()
        : amounts(cv::New<cv::List<int32_t>>()), targets(cv::New<cv::List<Game::BattleUnit*>>()),
          moreHits(cv::New<cv::List<bool>>()), kinds(cv::New<cv::List<int32_t>>()),
          reported(cv::New<cv::List<int32_t>>())
    {
    }

    void UseSkill(Game::BattleUnit*, int32_t, int32_t, cv::Delegate<void()>* onDone) override
    {
        ++uses;
        if (onDone != nullptr)
            onDone->Invoke();
    }
    void StartAction(Game::SkillAction*) override {}
    void ApplySkillHit(int32_t kind, int32_t amount, int32_t, Game::BattleUnit*, Game::BattleUnit* target, int32_t,
                       bool more, int32_t) override
    {
        kinds->Add(kind);
        amounts->Add(amount);
        targets->Add(target);
        moreHits->Add(more);
        target->ChangeHpAndRefresh(false, -float(amount));
    }
    void ReportEffect(Game::BattleUnit*, int32_t skillId, cv::List<cv::Str>*, int32_t, int32_t) override
    {
        reported->Add(skillId);
    }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(TestSkillStage, System::Object, CV_INTERFACES(Game::ISkillStage),
             CV_NONSERIALIZED(amounts, targets, moreHits, kinds, reported, uses));
};
}  // namespace GameTests
