#pragma once
// The battle benchmarks' units: an enemy-driven unit over the enemy row 414001 with fixed stats
// (attack 120, defence 40, critical rate 12 and damage 150) and own bonus entries 25 (melee
// damage 3), 29 (defence bonus 5) and 50 (penetration 10); and an effect component attached to a
// unit in a unit effect of its own, as skills attach them.
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/EnemyUnitModel.h"

namespace BattleBenchmarks
{
inline Game::BattleUnit* MakeEnemyUnit()
{
    auto* unit = cv::New<Game::BattleUnit>();
    unit->SetController(Game::EnemyUnitModel::Create(0, 414001));
    unit->IsEnemy = true;
    unit->stats.RefreshStats();
    unit->Attack = 120.0f;
    unit->Defense = 40;
    unit->CriticalRate = 12.0f;
    unit->CriticalDamage = 150.0f;
    Game::StatBlock* own = unit->Controller->GetBonuses();
    (*own->values)[25] = 3.0f, (*own->values)[29] = 5.0f, (*own->values)[50] = 10.0f;
    return unit;
}

inline void AttachInEffect(Game::BattleUnit* unit, Game::EffectComponent* component)
{
    auto* effect = cv::New<Game::UnitEffect>(1, 0, unit, cv::Bind<&Game::BattleUnit::OnEffectRemoved>(unit), nullptr, 3,
                                             3.0f);
    effect->Attach(unit, component);
    unit->AddEffect(effect);
}
}  // namespace BattleBenchmarks
