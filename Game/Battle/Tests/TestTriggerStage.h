#pragma once
// A trigger stage for the battle's tests: every resolved action is written down (its kind, target
// and amount), every queued skill use keeps its targets and its completion (which the test runs),
// and the text effects, marked cells and ended skill steps are counted.
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/TriggerStage.h"
#include "Kits/Corvic/Collections.h"

namespace GameTests
{
class TestTriggerStage final : public System::Object, public Game::ITriggerStage
{
public:
    cv::List<int32_t>* kinds = nullptr;
    cv::List<Game::BattleUnit*>* targets = nullptr;
    cv::List<float>* amounts = nullptr;
    cv::List<cv::List<Game::BattleUnit*>*>* queued = nullptr;
    cv::List<cv::Delegate<void()>*>* completions = nullptr;
    int32_t texts = 0;
    int32_t numbers = 0;  // the sum of the numbers shown
    int32_t marked = 0;
    int32_t stepsEnded = 0;
    // The cell markers on the field, one entry per marker (its cell's x * 100 + y).
    cv::List<int32_t>* markers = nullptr;
    cv::Delegate<void(Game::BattleUnit*)>* cellHandler = nullptr;
    int32_t cellHandlerRuns = 0;

    TestTriggerStage()
        : kinds(cv::New<cv::List<int32_t>>()), targets(cv::New<cv::List<Game::BattleUnit*>>()),
          amounts(cv::New<cv::List<float>>()), queued(cv::New<cv::List<cv::List<Game::BattleUnit*>*>>()),
          completions(cv::New<cv::List<cv::Delegate<void()>*>>()), markers(cv::New<cv::List<int32_t>>())
    {
        TestTriggerStage* self = this;
        cellHandler = cv::Delegate<void(Game::BattleUnit*)>::FromLambda([self](Game::BattleUnit*) { ++self->cellHandlerRuns; });
    }

    void ResolveAction(Game::BattleUnit*, Game::BattleUnit* target, int32_t kind, int32_t, int32_t, float amount) override
    {
        kinds->Add(kind);
        targets->Add(target);
        amounts->Add(amount);
    }
    void QueueSkillAction(Game::BattleUnit*, cv::List<Game::BattleUnit*>* on, int32_t, int32_t,
                          cv::Delegate<void()>* completion) override
    {
        queued->Add(on);
        completions->Add(completion);
    }
    void ApplySkillTextEffect(Game::BattleUnit*, int32_t, cv::List<cv::Str>*, int32_t, int32_t) override { ++texts; }
    void ShowUnitNumber(Game::BattleUnit*, int32_t number, int32_t) override { numbers += number; }
    void MarkCells(cv::List<Game::GridCell>* cells, int32_t) override { marked += cells->get_Count(); }
    void EndSkillStep() override { ++stepsEnded; }
    void PlaceCellMarker(Game::GridCell cell, System::Object*, float) override { markers->Add(cell.x * 100 + cell.y); }
    void RemoveCellMarkers(Game::GridCell cell) override
    {
        while (markers->Remove(cell.x * 100 + cell.y))
        {
        }
    }
    cv::Delegate<void(Game::BattleUnit*)>* CellTurnEndHandler() override { return cellHandler; }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(TestTriggerStage, System::Object, CV_INTERFACES(Game::ITriggerStage),
             CV_NONSERIALIZED(kinds, targets, amounts, queued, completions, texts, numbers, marked, stepsEnded, markers,
                              cellHandler, cellHandlerRuns));
};
}  // namespace GameTests
