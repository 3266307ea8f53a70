#pragma once
// Puts statuses on battle units and takes them off. A unit carries at most one main status
// (BattleUnit::status); each new status travels in a new UnitEffect (skill id, value, the target
// as source, the target's OnEffectRemoved as its removal callback, the announce reporter, turns,
// amount = turns), so the status ends when that effect expires.
//
//     Game::StatusApplier::ApplyStatus10(skillId, slot, target, reporter, 2);
//     Game::StatusApplier::ClearStatus(skillId, slot, target, caster, reporter);
//
// The main-status procedure for kind K of class C: nothing when the guard holds and the target is
// under status 5 (StatusKind5: immune); when its status is already a C, the first effect carrying
// a C gets the new turns (lower ones too) and nothing else happens; otherwise the effects of the
// current status's skill id expire first, then a new C with the id is attached in a new effect,
// added to the unit and made its status.
//
//     operation          guard  notes
//     ApplyStatus1/9/10/12  yes
//     ApplyStatus5       no
//     ApplyStatus6       yes    the status keeps the cause and the bearer
//     ApplyStatus5Timed  no     the timed kind 5 (StatusKind5FollowUp); either kind 5 is renewed
//     ApplyStatus8       no     effect of 0 turns (ends at the next tick); renewed to 1 turn
//     ApplyStatus4       no     not the main status: renews its own effect or adds one
//     ApplyExtraMove     no     a move condition in MoveModifiers (see ApplyExtraMove)
//     ClearStatus        yes    expires the current status's effects; nothing for no status
//     ApplyStatus13      yes    a forced move: the play controller moves the target away from the
//                               source (ForcedMoveStarted); no status and no effect are made
//
// A unit that is down (its model has no hit points left) takes no status: every operation does
// nothing for it. ResetStatus gives the unit a fresh NormalStatus and leaves its effects alone.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleUnit;

class StatusApplier final
{
public:
    using Announce = UnitEffect::ReportHandler;

    static void ApplyStatus1(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns);
    static void ApplyStatus9(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns);
    static void ApplyStatus10(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns);
    static void ApplyStatus12(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns);
    static void ApplyStatus5(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns);
    static void ApplyStatus6(int32_t id, int32_t value, BattleUnit* target, BattleUnit* cause, Announce* announce,
                             uint16_t turns);
    static void ApplyStatus5Timed(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns,
                                  int32_t number, float amount);
    static void ApplyStatus8(int32_t id, BattleUnit* target, int32_t value, Announce* announce,
                             cv::Delegate<void(BattleUnit*)>* callback);
    static void ApplyStatus4(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns);
    // An entry of the id in MoveModifiers: the first effect carrying a move condition gets the
    // turns, the entry the count and the list the entry once more (nothing without such an
    // effect); else a new condition of the count in a new effect (amount = count) joins the list.
    static void ApplyExtraMove(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns,
                               int32_t count);
    static void ClearStatus(int32_t id, int32_t value, BattleUnit* target, BattleUnit* source, Announce* announce);
    // Asks the play controller to start its forced move of the target by the source over the amount
    // (mode 1); the controller ignores the request while a forced move runs.
    static void ApplyStatus13(int32_t id, int32_t value, BattleUnit* source, BattleUnit* target, Announce* announce,
                              int32_t amount);
    // Starts the field's forced move (target, source, amount, mode); set by the flow's registration
    // to the tagged play controller's StartForcedMove. Unset: status 13 moves nothing.
    static void (*ForcedMoveStarted)(BattleUnit* target, BattleUnit* source, int32_t amount, int32_t mode);
    static void ResetStatus(BattleUnit* target);
    // The kind-6 unit state (UnitStateKind6) from the source, for the turns: renewed when the
    // target is in it, else it ends the current status and becomes the target's status.
    static void InstallStateKind6(int32_t id, int32_t value, BattleUnit* target, BattleUnit* source, Announce* announce,
                                  uint16_t turns);

    // The skill rows' status step: kind 1, 5, 6, 9, 10 or 12 through its operation (value 0, no
    // reporter; the source is kind 6's cause); false for another kind or a null target.
    static bool ApplyKind(int32_t kind, BattleUnit* target, int32_t id, uint16_t turns, BattleUnit* source = nullptr);
};
}  // namespace Game
