/*
 * Runs one fixed skill for an owning unit each time a subscribed unit raises its event. Apply or
 * Reattach subscribes OnTriggered, which passes the skill to the controller along with a
 * completion callback. Save and Load carry the mutable values through one record, and Reattach
 * reads its unit id from that record, so Load has to come first.
 */
#include "Game/Battle/SkillTriggerEffect.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Battle/SkillRegistry.h"

#include "Game/Battle/BattleRegistry.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Json/JsonUtil.h"

namespace Game
{
namespace
{
// Remove binds a new handler instead of keeping the one added, so unsubscribing relies on two
// binds of the same effect comparing equal.
UnitHandler* Handler(SkillTriggerEffect* effect) { return cv::Bind<&SkillTriggerEffect::OnTriggered>(effect); }
}  // namespace

SkillTriggerEffect::SkillTriggerEffect() : state(cv::New<EffectSaveRecord>()) {}

SkillTriggerEffect* SkillTriggerEffect::Make(BattleUnit* owner, ISkillStage* playController, int32_t skillId)
{
    auto* made = cv::New<SkillTriggerEffect>();
    made->ownerUnit = owner;
    made->controller = playController;
    made->SkillId = skillId;
    return made;
}

cv::Str SkillTriggerEffect::DisplayText()
{
    (void)get_Value();
    return cv::EmptyString();
}

void SkillTriggerEffect::OnTriggered(BattleUnit* eventData)
{
    if (controller == nullptr || ownerUnit == nullptr)
        cv::ThrowNullReference();
    // Captures only the event's unit, which may differ from the owner that uses the skill.
    auto* completion = cv::Delegate<void()>::FromLambda([eventData] {
        // A unit gone out of play meanwhile gets no flash.
        if (eventData != nullptr && eventData->outOfPlay == 0)
            FlashBattleUnit(eventData);
    });
    controller->UseSkill(ownerUnit, SkillId, ownerUnit->actionArg, completion);
}

void SkillTriggerEffect::Apply(BattleUnit* unit)
{
    if (unit != nullptr)
        unit->AddKind4Handler(Handler(this));
}

void SkillTriggerEffect::Remove(BattleUnit* unit)
{
    if (unit != nullptr)
        unit->RemoveKind4Handler(Handler(this));
}

cv::Str SkillTriggerEffect::Save()
{
    state->number = storedNumber;
    state->value = get_Value();
    state->flag = flag;
    state->count = count;
    return JsonUtil::Serialize(state);
}

void SkillTriggerEffect::Load(cv::Str json)
{
    auto* loaded = static_cast<EffectSaveRecord*>(
        ReadSavedState(json, EffectSaveRecord::StaticClass(), CV_LIT(u"SkillTriggerEffect")));
    // The fallback record keeps state non-null for the next Save and Reattach.
    state = loaded != nullptr ? loaded : cv::New<EffectSaveRecord>();
    storedNumber = state->number;
    set_Value(state->value);
    count = state->count;
    flag = state->flag;
}

void SkillTriggerEffect::Reattach()
{
    // Only the subscription is restored; ownerUnit and controller must already be set, or
    // OnTriggered throws.
    BattleUnit* unit = BattleRegistry::get_Instance()->FindBattleUnit(state->unitId);
    if (unit != nullptr)
        unit->AddKind4Handler(Handler(this));
}
}  // namespace Game
