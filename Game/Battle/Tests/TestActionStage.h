#pragma once
// A play controller for the unit action machine's tests: it hosts the routines the machine and
// the overlay start (Frame advances each once, as the coroutine stage would), answers the flags
// the test sets, keeps units' world positions (a cell's position is (x, 0, y), a tile's top 0)
// over a rectangle of tiles, and writes what the machine asks of it into `calls`, one text each.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionStage.h"
#include "Game/Battle/Flow/RouteSearch.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Scanned.h"

namespace GameTests
{
// What the stage records, kept by the test (the stage is a collected object).
struct ActionStageRecord
{
    std::vector<std::string> calls;
    std::map<Game::BattleUnit*, Vector3f, std::less<>, cv::ScannedAllocator<std::pair<Game::BattleUnit* const, Vector3f>>>
        positions;
};

class TestActionStage final : public System::Object, public Game::IActionStage
{
public:
    int32_t width = 7, height = 7;
    float frameTime = 0.1f;
    bool battleRunning = true, specialActive = false, eventReady = false, recordFlag = false;
    bool settled = true;
    // DrawActionEntries calls.
    int32_t draws = 0;
    ActionStageRecord* record = nullptr;
    cv::List<System::Collections::IEnumerator*>* routines = nullptr;
    // Set by the test: the machine whose blocked cells RefreshBlockedCells fills.
    System::Object* machine = nullptr;
    void (*refreshBlocked)(System::Object* machine, Game::BattleUnit* unit) = nullptr;

    TestActionStage() : routines(cv::New<cv::List<System::Collections::IEnumerator*>>()) {}

    static std::string Name(Game::BattleUnit* unit)
    {
        return unit == nullptr ? "none" : std::to_string(unit->key);
    }
    void Call(const std::string& text) { record->calls.push_back(text); }
    // One frame: every hosted routine steps once; a finished one is dropped.
    void Frame()
    {
        auto* running = cv::New<cv::List<System::Collections::IEnumerator*>>();
        for (System::Collections::IEnumerator* routine : *routines)
            running->Add(routine);
        for (System::Collections::IEnumerator* routine : *running)
            if (routines->Contains(routine) && !routine->MoveNext())
                routines->Remove(routine);
    }
    // Places the unit on the cell (its world position too).
    void Place(Game::BattleUnit* unit, Game::GridCell cell)
    {
        unit->SetCell(cell);
        record->positions[unit] = GetCellPosition(cell);
    }

    void StartRoutine(System::Collections::IEnumerator* routine) override { routines->Add(routine); }
    void StopRoutine(System::Collections::IEnumerator* routine) override { routines->Remove(routine); }
    float GetFrameTime() override { return frameTime; }
    bool IsBattleRunning() override { return battleRunning; }
    bool IsSpecialActionActive() override { return specialActive; }
    bool IsEventReady() override { return eventReady; }
    bool TakesUnit(Game::BattleUnit*) override { return false; }
    bool GetRecordFlag() override { return recordFlag; }
    bool ShowsSkippedTurn() override { return false; }
    void ShowSkippedTurnMessage(Game::BattleUnit* unit) override { Call("skipped " + Name(unit)); }
    void ApplyCellHazard(Game::BattleUnit*) override {}
    void RefreshBlockedCells(Game::BattleUnit* unit) override
    {
        if (refreshBlocked != nullptr)
            refreshBlocked(machine, unit);
    }
    void BuildActionEntries(Game::BattleUnit* unit, bool) override { Call("entries " + Name(unit)); }
    void UpdateUnitPanel(Game::BattleUnit*) override {}
    void DrawActionEntries(Game::BattleUnit*) override { ++draws; }
    void HideCommandMenus() override {}
    bool TryStartSpecialActivation(Game::BattleUnit*) override { return false; }
    void ContinueSpecialActivation(Game::BattleUnit*) override {}
    void Strike(Game::BattleUnit* unit) override { Call("strike " + Name(unit) + " " + Name(unit->Partner)); }
    void EndUnitTurn(Game::BattleUnit* unit) override { Call("end " + Name(unit)); }
    bool HasTile(Game::GridCell cell) override { return cell.x >= 0 && cell.y >= 0 && cell.x < width && cell.y < height; }
    Vector3f GetTileTop(Game::GridCell cell) override
    {
        return HasTile(cell) ? Vector3f(float(cell.x), 0.0f, float(cell.y)) : Vector3f::zero;
    }
    Vector3f GetCellPosition(Game::GridCell cell) override { return Vector3f(float(cell.x), 0.0f, float(cell.y)); }
    Vector3f GetUnitPosition(Game::BattleUnit* unit) override { return record->positions[unit]; }
    void SetUnitPosition(Game::BattleUnit* unit, Vector3f position, float) override { record->positions[unit] = position; }
    void FaceTowards(Game::BattleUnit*, Vector3f) override {}
    int32_t GetAnimationState(Game::BattleUnit*) override { return 0; }
    bool IsWalkHeld(Game::BattleUnit*) override { return false; }
    void SetMoving(Game::BattleUnit*, bool, bool) override {}
    void PlayDefaultState(Game::BattleUnit* unit) override { Call("default " + Name(unit)); }
    bool IsAnimationSettled(Game::BattleUnit*) override { return settled; }
    System::Object* GetTileEvent(Game::GridCell, int32_t&) override { return nullptr; }
    void SetPendingTileEvent(int32_t, int32_t, Game::GridCell, System::Object*) override {}
    void StartTileEvent(Game::BattleUnit*) override {}
    void ShowCommandBanner(Game::BattleCommand*) override { Call("banner"); }
    void StartCommand(Game::BattleCommand*) override { Call("command"); }
    bool IsFocusedUnit(Game::BattleUnit*) override { return true; }
    void RefocusView() override {}

    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(TestActionStage, System::Object, CV_INTERFACES(Game::IActionStage), CV_NATIVE(record, refreshBlocked),
             CV_NONSERIALIZED(width, height, frameTime, battleRunning, specialActive, eventReady, recordFlag, settled, draws,
                              routines, machine));
};
}  // namespace GameTests
