#pragma once
// The effect components that change one of their bearer's computed values through a modifier hook
// (BattleUnit.h) while their effect is on it, for the passive skills' modifier actions:
//
//     component                          hook                     change
//     CriticalRateModifierComponent      OnModifyCriticalRate     stat: Amount, or max(1, Amount
//     CriticalDamageModifierComponent    OnModifyCriticalDamage         percent of the base)
//     MeleeGuardModifierComponent        OnModifyMeleeGuard       value: + Amount
//     RecoveryModifierComponent          OnModifyRecovery         value: + Amount
//
// Each change is negated for a debuff (IsDebuff) and passes the once gate first (TryCount: a
// once-flagged component answers its first query only).
//
//     auto* rate = cv::New<Game::CriticalRateModifierComponent>(15, false, true);  // +15 % of the rate
//     effect->Attach(unit, rate);
//
// The display texts are fixed English texts until the metadata's resources hold them. Main thread
// only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class BattleUnit;

// A stat hook's share: Amount, or Amount percent of the base (at least one point), on the delta.
class StatHookModifier : public EffectComponent
{
public:
    bool IsPercent = false;
    StatHookModifier() = default;
    StatHookModifier(int32_t amount, bool decrease, bool percent);
    void Modify(float& delta, float& base);
    CV_CLASS(StatHookModifier, EffectComponent, CV_NONSERIALIZED(IsPercent));
};

class CriticalRateModifierComponent final : public StatHookModifier
{
public:
    using StatHookModifier::StatHookModifier;
    void Apply(BattleUnit* bearer) override;
    void Remove(BattleUnit* bearer) override;
    cv::Str DisplayText() override;
    CV_CLASS(CriticalRateModifierComponent, StatHookModifier);
};

class CriticalDamageModifierComponent final : public StatHookModifier
{
public:
    using StatHookModifier::StatHookModifier;
    void Apply(BattleUnit* bearer) override;
    void Remove(BattleUnit* bearer) override;
    cv::Str DisplayText() override;
    CV_CLASS(CriticalDamageModifierComponent, StatHookModifier);
};

// A value hook's share: the value plus Amount.
class ValueHookModifier : public EffectComponent
{
public:
    void Modify(float& value);
    CV_CLASS(ValueHookModifier, EffectComponent);
};

class MeleeGuardModifierComponent final : public ValueHookModifier
{
public:
    MeleeGuardModifierComponent() = default;
    explicit MeleeGuardModifierComponent(int32_t amount) { Amount = float(amount); }
    void Apply(BattleUnit* bearer) override;
    void Remove(BattleUnit* bearer) override;
    cv::Str DisplayText() override;
    CV_CLASS(MeleeGuardModifierComponent, ValueHookModifier);
};

class RecoveryModifierComponent final : public ValueHookModifier
{
public:
    // Kept from the constructor; the change is the same either way.
    bool Flag = false;
    RecoveryModifierComponent() = default;
    RecoveryModifierComponent(bool flag, float amount) : Flag(flag) { Amount = amount; }
    void Apply(BattleUnit* bearer) override;
    void Remove(BattleUnit* bearer) override;
    cv::Str DisplayText() override;
    CV_CLASS(RecoveryModifierComponent, ValueHookModifier, CV_NONSERIALIZED(Flag));
};
}  // namespace Game
