#include "Game/Battle/Units/RangedGuardSkill.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/Json/JsonUtil.h"

namespace Game
{
SavedModifierComponent::SavedModifierComponent() : SavedState(cv::New<ComponentSaveRecord>()) {}

void SavedModifierComponent::Apply(BattleUnit* bearer)
{
    if (bearer == nullptr)
        cv::ThrowNullReference();
    SavedState->OwnerKey = bearer->GetControllerData();
    Subscribe(bearer, true);
}

void SavedModifierComponent::Remove(BattleUnit* bearer)
{
    SavedState->OwnerKey = 0;
    if (bearer != nullptr)
        Subscribe(bearer, false);
}

cv::Str SavedModifierComponent::Save()
{
    SavedState->IsDebuff = IsDebuff;
    SavedState->Amount = Amount;
    SavedState->IsPercent = IsPercent;
    return JsonUtil::Serialize(SavedState);
}

void SavedModifierComponent::Load(cv::Str json)
{
    auto* loaded = static_cast<ComponentSaveRecord*>(
        ReadSavedState(json, ComponentSaveRecord::StaticClass(), cv::Str(GetClass()->name)));
    if (loaded == nullptr)
        return;
    SavedState = loaded;
    IsDebuff = loaded->IsDebuff;
    Amount = loaded->Amount;
    IsPercent = loaded->IsPercent;
}

void SavedModifierComponent::Reattach()
{
    if (BattleUnit* bearer = BattleUnitList::get_Instance()->FindUnitByKey(SavedState->OwnerKey))
        Subscribe(bearer, true);
}

StatusPowerModifierComponent::StatusPowerModifierComponent(int32_t amount, bool decrease, bool percent)
{
    Amount = float(amount);
    IsDebuff = decrease;
    IsPercent = percent;
}

void StatusPowerModifierComponent::ModifyStatusPower(float& delta, float& base)
{
    if (!TryCount() || !IsPercent)
        return;
    const int32_t part = TruncToInt32(Amount / 100.0f * base);
    const float change = float(part > 1 ? part : 1);
    delta += IsDebuff ? -change : change;
}

void StatusPowerModifierComponent::Subscribe(BattleUnit* bearer, bool on)
{
    StatModifierHook* handler = cv::Bind<&StatusPowerModifierComponent::ModifyStatusPower>(this);
    if (on)
        bearer->add_OnModifyStatusPower(handler);
    else
        bearer->remove_OnModifyStatusPower(handler);
}

cv::Str StatusPowerModifierComponent::DisplayText()
{
    const int32_t amount = TruncToInt32(Amount);
    if (!IsPercent)
        return cv::Format(CV_LIT(u"Status power {0}"), amount);
    return cv::Format(IsDebuff ? CV_LIT(u"Status power -{0}%") : CV_LIT(u"Status power +{0}%"), amount);
}

void RangedGuardModifierComponent::ModifyRangedGuard(float& value) { value += IsDebuff ? -Amount : Amount; }

void RangedGuardModifierComponent::Subscribe(BattleUnit* bearer, bool on)
{
    ValueModifierHook* handler = cv::Bind<&RangedGuardModifierComponent::ModifyRangedGuard>(this);
    if (on)
        bearer->add_OnModifyRangedGuard(handler);
    else
        bearer->remove_OnModifyRangedGuard(handler);
}

cv::Str RangedGuardModifierComponent::DisplayText()
{
    return cv::Format(IsDebuff ? CV_LIT(u"Ranged guard -{0}") : CV_LIT(u"Ranged guard +{0}"), TruncToInt32(Amount));
}

void RangedGuardSkill::AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage*)
{
    effect->Attach(bearer, cv::New<StatusPowerModifierComponent>(Amount, true, true));
    effect->Attach(bearer, cv::New<RangedGuardModifierComponent>(Amount));
}
}  // namespace Game
