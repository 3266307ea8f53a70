#include "Game/Battle/BattleHit.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Scene/Effects/DamageCalculator.h"

namespace Game
{
namespace
{
// Set at start-up or by a test: plain static storage.
BattleHitCalculator hitCalculator;
}  // namespace

void BattleHitCalculator::Set(const BattleHitCalculator& calculator) { hitCalculator = calculator; }
const BattleHitCalculator& BattleHitCalculator::Get() { return hitCalculator; }

HitResult BattleHitCalculator::Compute(BattleUnit* target, AttackInfo* attack, DefenseInfo* defence)
{
    if (hitCalculator.compute != nullptr)
        return hitCalculator.compute(target, attack, defence);
    if (target->Calculator == nullptr)
        target->Calculator = cv::New<DamageCalculator>();
    DamageResult* result = target->Calculator->Calculate(attack, defence);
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
    return target->RollEvasion(false) ? 1 : 0;
}
}  // namespace Game
