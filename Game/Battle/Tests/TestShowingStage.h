/*
 * Splits the two stage interfaces between two recorders the stage creates for itself, so one
 * object can be handed to code that needs both. Skill calls go to `hits` and trigger calls to
 * `shows`, and a test reads the results from those two objects. The text effect is the exception:
 * it is handled here, because its arguments are kept as well as counted.
 */
#pragma once
// A stage for the battle's tests that is both a skill stage and a trigger stage: hits are dealt
// and written down as the TestSkillStage does, and what is shown is counted as the TestTriggerStage
// does; the last skill text effect's unit, skill id, label, number and amount are kept.
#include <cstdint>

#include "Game/Battle/Tests/TestSkillStage.h"
#include "Game/Battle/Tests/TestTriggerStage.h"

namespace GameTests
{
class ShowingStage final : public System::Object, public Game::ISkillStage, public Game::ITriggerStage
{
public:
    TestSkillStage* hits = cv::New<TestSkillStage>();
    TestTriggerStage* shows = cv::New<TestTriggerStage>();
    int32_t textSkill = 0, textNumber = 0, textAmount = 0;
    Game::BattleUnit* textUnit = nullptr;
    cv::Str textLabel;

    void UseSkill(Game::BattleUnit* unit, int32_t id, int32_t arg, cv::Delegate<void()>* onDone) override
    {
        // `hits` invokes a non-null `onDone` before this returns, so the caller's follow-up runs
        // inside the call.
        hits->UseSkill(unit, id, arg, onDone);
    }
    void StartAction(Game::SkillAction* action) override { hits->StartAction(action); }
    void ApplySkillHit(int32_t kind, int32_t amount, int32_t fixed, Game::BattleUnit* attacker, Game::BattleUnit* target, int32_t flags,
                       bool more, int32_t index) override
    {
        // The target loses the hit points during this call, so a later hit of the same skill
        // already sees the lowered value.
        hits->ApplySkillHit(kind, amount, fixed, attacker, target, flags, more, index);
    }
    void ReportEffect(Game::BattleUnit* bearer, int32_t id, cv::List<cv::Str>* texts, int32_t value, int32_t amount) override
    {
        hits->ReportEffect(bearer, id, texts, value, amount);
    }
    void ResolveAction(Game::BattleUnit* source, Game::BattleUnit* target, int32_t kind, int32_t side, int32_t flag, float amount) override
    {
        shows->ResolveAction(source, target, kind, side, flag, amount);
    }
    void QueueSkillAction(Game::BattleUnit* source, cv::List<Game::BattleUnit*>* on, int32_t id, int32_t side,
                          cv::Delegate<void()>* completion) override
    {
        // Unlike `UseSkill`, the completion is only stored in `shows->completions`; nothing after
        // the queued skill happens until the test invokes it.
        shows->QueueSkillAction(source, on, id, side, completion);
    }
    void ApplySkillTextEffect(Game::BattleUnit* unit, int32_t id, cv::List<cv::Str>* labels, int32_t number, int32_t amount) override
    {
        // Counted by hand since the call is not forwarded; `shows->texts` stays the one total to
        // check.
        ++shows->texts;
        textUnit = unit, textSkill = id, textNumber = number, textAmount = amount;
        // Only a single label is kept. With none or several the field is reset to an empty string,
        // so a label from an earlier effect can't be mistaken for this one's.
        textLabel = labels->get_Count() == 1 ? labels->get_Item(0) : cv::Str();
    }
    void ShowUnitNumber(Game::BattleUnit* unit, int32_t number, int32_t kind) override { shows->ShowUnitNumber(unit, number, kind); }
    void MarkCells(cv::List<Game::GridCell>* cells, int32_t kind) override { shows->MarkCells(cells, kind); }
    void EndSkillStep() override { shows->EndSkillStep(); }
    void PlaceCellMarker(Game::GridCell cell, System::Object* data, float amount) override { shows->PlaceCellMarker(cell, data, amount); }
    void RemoveCellMarkers(Game::GridCell cell) override { shows->RemoveCellMarkers(cell); }
    cv::Delegate<void(Game::BattleUnit*)>* CellTurnEndHandler() override { return shows->CellTurnEndHandler(); }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(ShowingStage, System::Object, CV_INTERFACES(Game::ISkillStage, Game::ITriggerStage),
             CV_NONSERIALIZED(hits, shows, textSkill, textNumber, textAmount, textUnit, textLabel));
};
}  // namespace GameTests
