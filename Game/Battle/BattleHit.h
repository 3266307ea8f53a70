#pragma once
// The damage calculator as the play controller's hits ask it: the hit check of an attack against a
// defence and the result of a blow (its int damage, the critical flag, the float damage that
// skill actions and traps truncate, and the guard value that lets the target change the damage).
// Unset, an entry uses the target's own calculator (Game/Scene/Effects/DamageCalculator.h, made
// on first use): the blow is its Calculate (the amount as both damages, guard 0); the hit check is
// the target's evasion roll (BattleUnit::RollEvasion: the evade-all source, the disabling statuses,
// the evasion percent) and, for an attack record that carries an accuracy, the calculator's
// roll of accuracy against the defence's evasion as well (the units' records carry none yet, so
// the play's checks are the unit's roll alone). Tests set scripted ones.
//
//     Game::BattleHitCalculator scripted;
//     scripted.compute = [](Game::BattleUnit*, Game::AttackInfo*, Game::DefenseInfo*) {
//         return Game::HitResult{.damage = 7, .floatDamage = 7.9f};
//     };
//     Game::BattleHitCalculator::Set(scripted);
//     Game::HitResult hit = Game::BattleHitCalculator::Compute(target, attack, defence);
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Units/CombatRecords.h"

namespace Game
{
class BattleUnit;

struct HitResult
{
    int32_t damage = 0;
    bool critical = false;
    float floatDamage = 0;
    float guard = 0;
};

struct BattleHitCalculator
{
    // The result of the blow on the target.
    HitResult (*compute)(BattleUnit* target, AttackInfo* attack, DefenseInfo* defence) = nullptr;
    // Nonzero: the blow missed.
    int32_t (*checkHit)(BattleUnit* target, AttackInfo* attack, DefenseInfo* defence) = nullptr;

    static void Set(const BattleHitCalculator& calculator);
    static const BattleHitCalculator& Get();
    static HitResult Compute(BattleUnit* target, AttackInfo* attack, DefenseInfo* defence);
    static int32_t CheckHit(BattleUnit* target, AttackInfo* attack, DefenseInfo* defence);
};
}  // namespace Game
