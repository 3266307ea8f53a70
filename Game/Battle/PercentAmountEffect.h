#pragma once
// The effect that, whenever the event it is subscribed to fires with an amount, applies a value of
// a fixed percentage of that amount (at least 1) to its target unit through a trigger record.
//
//     auto* effect = Game::PercentAmountEffect::Make(50, target);
//     effect->Subscribe(source);                    // source->RaiseAmount(7) applies 3 to the target
//     cv::Str saved = effect->Save();
//     other->Load(saved);
//     other->Attach();                              // to the unit the record's unitKey names
//
// ApplyAmount (amount): value = max(1, trunc(percent / 100 * amount)) in single precision (a value beyond
// 32 bits saturates); the trigger record (the target, value 0, flag 0, code -2 when made) takes the
// value and the target applies it. Save writes percent, value, flag and count into the state
// record (its unitKey is the saving code's) and gives its JSON text; Load takes them back from
// such a text. A text that is not such a record is logged and the effect keeps its percent, with
// the three descriptor values at 0 and an empty record. Main thread only.
#include "Game/Battle/BattleEffects.h"

namespace Game
{
class BattleUnit;

class PercentAmountEffect final : public EffectComponent
{
public:
    static constexpr int32_t kTriggerCode = -2;
    float percent = 0;
    BattleUnit* target = nullptr;
    TriggerParams* trigger = nullptr;
    BattleEventSubscription* state = nullptr;

    PercentAmountEffect();
    static PercentAmountEffect* Make(int32_t percent, BattleUnit* target);

    cv::Str GetName() { return cv::EmptyString(); }
    cv::Str DisplayText() override { return GetName(); }
    void ApplyAmount(int32_t amount);
    void Subscribe(BattleUnit* unit);
    void Unsubscribe(BattleUnit* unit);
    // Subscribes to the unit of the state record's key, when there is one.
    void Attach();
    void Reattach() override { Attach(); }
    cv::Str Save() override;
    void Load(cv::Str json) override;

    CV_CLASS(PercentAmountEffect, EffectComponent, CV_NONSERIALIZED(percent, target, trigger, state), CV_METHODS(ApplyAmount));
};
}  // namespace Game
