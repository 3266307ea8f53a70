#pragma once
// The effect components that change a value their bearer computes while their effect is on it:
// each hooks one of the unit's modifier hooks (BattleUnit.h) and is a SavedDescriptor (its state
// saved as JSON text and hooked onto the same unit again after a restore).
//
//     kind                    hook (stat hooks add to a delta, value hooks change the value)
//     StatModifierComponent   OnModifyAttack with the event flag, else OnModifySkillPower
//     PercentRateModifier     OnModifyDefense with the event flag, else OnModifyMagicDefense
//     FlatBonusModifier       OnModifyAttackBonus (the attack record's bonus percent)
//     SignedModifierA         OnModifyMeleeDamage (the melee damage bonus)
//     SignedModifierB         OnModifyDamageTaken (the damage about to be taken)
//     ValueOverrideModifier   OnModifyPenetration (the armour penetration added)
//     FlatQueryModifier       OnModifyDefenseBonus (the defence record's bonus percent)
//
// Every handler but the override's passes the once gate first (TryCount: a once-flagged
// modifier answers its first query only; every answered query is counted):
//   StatModifierComponent: Amount, or max(1, Amount / 100 * base) when percent, negated when
//     negative, is added to the delta;
//   PercentRateModifier: with the percent flag max(1, Amount / 100 * base), negated when negative,
//     is added; without it nothing changes (the query still counts);
//   FlatBonusModifier: value + Amount (no sign);
//   SignedModifierA and B: value + Amount, or value - Amount when negative;
//   ValueOverrideModifier: the value becomes GetAmount(), with no gate;
//   FlatQueryModifier: value + GetAmount().
//
//     auto* rate = cv::New<Game::PercentRateModifier>(0, 1, 1, 10.0f);  // +10 % of the defence
//     effect->Attach(unit, rate);
//
// The display texts: FlatQueryModifier and the override show the empty text, PercentRateModifier's eight by the event flag, then 2 x (percent clear) +
// (negative clear); SignedModifierA's "up" text unless negative, SignedModifierB's the other way
// round (raising the damage taken is the bearer's loss).
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class BattleUnit;

class StatModifierComponent final : public SavedDescriptor
{
public:
    StatModifierComponent() = default;
    StatModifierComponent(bool decrease, bool percent, bool usesAttackHook, float amount);
    // Restored from saved JSON text.
    explicit StatModifierComponent(cv::Str json) { Load(json); }

    // The hook's handler: adds the change to the delta.
    void Modify(float& delta, float& base);
    void Hook(BattleUnit* bearer, bool on) override;
    cv::Str DisplayText() override;
    CV_CLASS(StatModifierComponent, SavedDescriptor);
};

class PercentRateModifier final : public SavedDescriptor
{
public:
    PercentRateModifier() = default;
    // The flags are integers, nonzero true.
    PercentRateModifier(int32_t negative, int32_t percent, int32_t eventFlag, float amount);
    explicit PercentRateModifier(cv::Str json) { Load(json); }
    void Modify(float& delta, float& base);
    void Hook(BattleUnit* bearer, bool on) override;
    cv::Str DisplayText() override;
    CV_CLASS(PercentRateModifier, SavedDescriptor);
};

class FlatBonusModifier final : public SavedDescriptor
{
public:
    FlatBonusModifier() = default;
    explicit FlatBonusModifier(int32_t amount) { Amount = float(amount); }
    void Modify(float& value);
    void Hook(BattleUnit* bearer, bool on) override;
    cv::Str DisplayText() override;
    CV_CLASS(FlatBonusModifier, SavedDescriptor);
};

// The handler of the two signed kinds: value + Amount, or value - Amount when negative.
class SignedModifier : public SavedDescriptor
{
public:
    void Modify(float& value);
    CV_CLASS(SignedModifier, SavedDescriptor);
};

class SignedModifierA final : public SignedModifier
{
public:
    SignedModifierA() = default;
    explicit SignedModifierA(int32_t amount) { Amount = float(amount); }
    void Hook(BattleUnit* bearer, bool on) override;
    cv::Str DisplayText() override;
    CV_CLASS(SignedModifierA, SignedModifier);
};

class SignedModifierB final : public SignedModifier
{
public:
    SignedModifierB() = default;
    explicit SignedModifierB(float amount) { Amount = amount; }
    void Hook(BattleUnit* bearer, bool on) override;
    cv::Str DisplayText() override;
    CV_CLASS(SignedModifierB, SignedModifier);
};

// Keeps the unit it is hooked on (Unit) besides the saved key, which Reattach finds it by.
class ValueOverrideModifier final : public SavedDescriptor
{
public:
    BattleUnit* Unit = nullptr;
    ValueOverrideModifier() = default;
    explicit ValueOverrideModifier(float amount) { Amount = amount; }
    void Modify(float& value);
    void Hook(BattleUnit* bearer, bool on) override;
    CV_CLASS(ValueOverrideModifier, SavedDescriptor, CV_NONSERIALIZED(Unit));
};

class FlatQueryModifier final : public SavedDescriptor
{
public:
    FlatQueryModifier() = default;
    explicit FlatQueryModifier(int32_t amount) { Amount = float(amount); }
    void Modify(float& value);
    void Hook(BattleUnit* bearer, bool on) override;
    CV_CLASS(FlatQueryModifier, SavedDescriptor);
};
}  // namespace Game
