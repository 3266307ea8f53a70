#pragma once
// What the play controller asks of the battle that runs on its field: the battle sequencer (its
// step, its clearing, its nested busy count, the battle's start and the units' records) and the
// battle state machine (busy, the confirmed target). The battle's registration sets it once its
// sequencer and state machine exist; an unset entry does nothing and answers false, so a stage
// without a battle walks and ends as before. Tests set recording ones. Main thread only.
//
//     Game::PlayBattleLink link;
//     link.tick = [] { sequencer->Tick(); };
//     Game::PlayBattleLink::Set(link);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"

namespace Game
{
class BattleUnit;
class PlayController;

struct PlayBattleLink
{
    // The sequencer: one step of the battle (the update in battle mode), its entries cleared, its
    // finished entries dropped, its busy count raised and lowered.
    void (*tick)() = nullptr;
    void (*clear)() = nullptr;
    void (*clearFinished)() = nullptr;
    void (*beginBusy)() = nullptr;
    void (*endBusy)() = nullptr;
    // The battle's start with its turn limit (-1: none) and the controller (null without a server
    // session); a unit's record made (with its registration value) and withdrawn.
    void (*startBattle)(int32_t limit, PlayController* controller) = nullptr;
    void (*registerUnit)(BattleUnit* unit) = nullptr;
    void (*removeRecord)(BattleUnit* unit) = nullptr;
    // The state machine: in one of its busy states; the target cell a release confirmed for the
    // active unit; its reset when a battle ends.
    bool (*logicBusy)() = nullptr;
    void (*confirmTarget)(BattleUnit* unit, GridCell cell) = nullptr;
    void (*resetLogic)() = nullptr;
    static void Set(const PlayBattleLink& link);
    static const PlayBattleLink& Get();
};
}  // namespace Game
