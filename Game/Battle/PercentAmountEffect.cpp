/*
 * Passes on a share of each reported amount to one target. Subscribe or Attach puts ApplyAmount on
 * a unit's event, and ApplyAmount writes its result into the effect's trigger record for the
 * target to apply. Make supplies the target and the trigger; Load restores neither, so both must
 * be in place before the event fires.
 */
#include "Game/Battle/PercentAmountEffect.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Battle/SkillRegistry.h"

#include "Game/Battle/BattleRegistry.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/Json/JsonUtil.h"

namespace Game
{
namespace
{
BattleUnit::AmountHandler* Handler(PercentAmountEffect* effect) { return cv::Bind<&PercentAmountEffect::ApplyAmount>(effect); }
}  // namespace

PercentAmountEffect::PercentAmountEffect() : state(cv::New<BattleEventSubscription>()) {}

PercentAmountEffect* PercentAmountEffect::Make(int32_t percentValue, BattleUnit* targetUnit)
{
    auto* made = cv::New<PercentAmountEffect>();
    made->percent = static_cast<float>(percentValue);
    made->target = targetUnit;
    made->trigger = TriggerParams::Make(0, targetUnit, 0, 0);
    made->trigger->code = kTriggerCode;
    return made;
}

void PercentAmountEffect::ApplyAmount(int32_t amount)
{
    const float share = percent / 100.0f * static_cast<float>(amount);
    // NaN and values below 1 (a negative percent, a saturated negative) give 1.
    const int32_t cut = share != share ? 1 : share >= 2147483648.0f ? INT32_MAX : share < 1.0f ? 1 : static_cast<int32_t>(share);
    // One record serves each firing, so the previous value is overwritten. For 30 percent of 5 the
    // share is 1.5 and the value is 1.
    trigger->value = static_cast<float>(cut);
    if (target != nullptr)
        target->ApplyEffect(trigger);
}

void PercentAmountEffect::Subscribe(BattleUnit* unit)
{
    if (unit != nullptr)
        unit->AddEventHandler(Handler(this));
}

void PercentAmountEffect::Unsubscribe(BattleUnit* unit)
{
    if (unit != nullptr)
        unit->RemoveEventHandler(Handler(this));
}

void PercentAmountEffect::Attach()
{
    // Reads the key from the current state record, so after a restore it must run after Load. An
    // unknown unit leaves the effect unsubscribed.
    if (BattleUnit* unit = BattleRegistry::get_Instance()->FindBattleUnit(state->unitKey))
        unit->AddEventHandler(Handler(this));
}

cv::Str PercentAmountEffect::Save()
{
    state->percent = percent;
    state->value = get_Value();
    state->flag = flag;
    state->count = count;
    return JsonUtil::Serialize(state);
}

void PercentAmountEffect::Load(cv::Str json)
{
    auto* loaded = static_cast<BattleEventSubscription*>(
        ReadSavedState(json, BattleEventSubscription::StaticClass(), CV_LIT(u"PercentAmountEffect")));
    if (loaded == nullptr)
    {
        state = cv::New<BattleEventSubscription>();
        set_Value(0);
        flag = 0;
        count = 0;
        return;
    }
    // The loaded record replaces the old one whole, which also brings in the unitKey that Attach
    // looks up.
    state = loaded;
    percent = state->percent;
    set_Value(state->value);
    flag = state->flag;
    count = state->count;
}
}  // namespace Game
