/*
 * Answers whether an attack misses and what damage it does, through one shared set of two function
 * pointers. Each entry falls back by itself: with only compute set, CheckHit still uses the
 * target's own rolls. Set copies the whole struct, so setting a default-constructed one brings
 * both fallbacks back.
 */
#include "Game/Battle/BattleHit.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Scene/Effects/DamageCalculator.h"

namespace Game
{
namespace
{
// Set at start-up or by a test: plain static storage.
BattleHitCalculator hitCalculator;

// Stores the new calculator on the target, so later blows and hit checks on that unit share it.
// The target must not be null.
DamageCalculator* HitCalculatorOf(BattleUnit* target)
{
    if (target->Calculator == nullptr)
        target->Calculator = cv::New<DamageCalculator>();
    return target->Calculator;
}
}  // namespace

void BattleHitCalculator::Set(const BattleHitCalculator& calculator) { hitCalculator = calculator; }
const BattleHitCalculator& BattleHitCalculator::Get() { return hitCalculator; }

HitResult BattleHitCalculator::Compute(BattleUnit* target, AttackInfo* attack, DefenseInfo* defence)
{
    if (hitCalculator.compute != nullptr)
        return hitCalculator.compute(target, attack, defence);
    DamageResult* result = HitCalculatorOf(target)->Calculate(attack, defence);
    HitResult hit;
    hit.damage = result->amount;
    hit.critical = result->critical;
    hit.floatDamage = float(result->amount);
    return hit;
}

int32_t BattleHitCalculator::CheckHit(BattleUnit* target, AttackInfo* attack, DefenseInfo* defence)
{
    if (hitCalculator.checkHit != nullptr)
        return hitCalculator.checkHit(target, attack, defence);
    // The unit's own roll comes first; when it succeeds, the accuracy roll below is not made.
    if (target->stats.RollEvasion(false))
        return 1;
    return attack != nullptr && attack->Accuracy > 0 && HitCalculatorOf(target)->RollEvasion(attack, defence) ? 1 : 0;
}
}  // namespace Game
