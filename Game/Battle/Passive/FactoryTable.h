#pragma once
// The skill registry's effect factories as data: one constant row per factory (its triggers with
// their callbacks, predicates and gates, the selector, the actions with their constants and the
// extra operations, each as a small code), walked by one builder over the common build
// (EffectBuild). Only the callbacks a row names by number are written by hand (FactoryCallbacks.cpp).
//
//     SkillEffect* effect = Game::Passive::FactoryTable::Build(7, record, presenter, holder, level,
//                                                             priority, allies, opponents);
//
// A row's codes, in the build's order:
//   - triggers: the class, the callback (a target operation of the effect, H1 to H16, or an
//     operation of the capture), the predicate (a capture operation by number), the gate (a chance
//     of Value1, every n-th, once, first n) and where the gate is set (before adding, or on the
//     trigger fetched back by index 0 or by class after adding);
//   - the selector: the allies or opponents argument or a capture operation, and when it is set
//     (after the triggers, after the first action is built, or after the triggers are attached);
//   - the actions: the class, the amount and a second value (Value1, Value2, the slot of the skill,
//     the priority, ...), the turns and the flags;
//   - the extra operations: a stat bonus entry changed by Value1, a gate or sequencer subscription.
// A factory without a row, and a build without a holder (the registry's look-up tests pass none),
// gives the effect of the record alone. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Passive/SkillEffect.h"

namespace Game
{
class BattleUnit;
class SkillRecord;
}  // namespace Game

namespace Game::Passive
{
class FactoryTable
{
public:
    // The highest factory number the table holds a row for.
    static int32_t LastRow();
    // Whether factory `number` has a row.
    static bool HasRow(int32_t number);
    // The effect of factory `number` built by its row.
    static SkillEffect* Build(int32_t number, SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder,
                              int32_t level, int32_t priority, TargetSelector* allies, TargetSelector* opponents);
};
}  // namespace Game::Passive
