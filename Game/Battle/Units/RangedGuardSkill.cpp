#include "Game/Battle/Units/RangedGuardSkill.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/Json/JsonUtil.h"

namespace Game
{
namespace
{
// The saved state of a component: its flags and amount, read back into it; null when the text is
// no record (logged).
ComponentSaveRecord* LoadState(cv::Str json, cv::Str name)
{
    return static_cast<ComponentSaveRecord*>(
        EffectComponent::ReadSavedState(json, ComponentSaveRecord::StaticClass(), name));
}
}  // namespace

StatusPowerModifierComponent::StatusPowerModifierComponent() : SavedState(cv::New<ComponentSaveRecord>()) {}

StatusPowerModifierComponent::StatusPowerModifierComponent(int32_t amount, bool decrease, bool percent)
    : StatusPowerModifierComponent()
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

void StatusPowerModifierComponent::Apply(BattleUnit* bearer)
{
    if (bearer == nullptr)
        cv::ThrowNullReference();
    SavedState->OwnerKey = bearer->GetControllerData();
    bearer->add_OnModifyStatusPower(cv::Bind<&StatusPowerModifierComponent::ModifyStatusPower>(this));
}

void StatusPowerModifierComponent::Remove(BattleUnit* bearer)
{
    SavedState->OwnerKey = 0;
    if (bearer != nullptr)
        bearer->remove_OnModifyStatusPower(cv::Bind<&StatusPowerModifierComponent::ModifyStatusPower>(this));
}

cv::Str StatusPowerModifierComponent::DisplayText()
{
    const int32_t amount = TruncToInt32(Amount);
    if (!IsPercent)
        return cv::Format(CV_LIT(u"Status power {0}"), amount);
    return cv::Format(IsDebuff ? CV_LIT(u"Status power -{0}%") : CV_LIT(u"Status power +{0}%"), amount);
}

cv::Str StatusPowerModifierComponent::Save()
{
    SavedState->IsDebuff = IsDebuff;
    SavedState->Amount = Amount;
    SavedState->IsPercent = IsPercent;
    return JsonUtil::Serialize(SavedState);
}

void StatusPowerModifierComponent::Load(cv::Str json)
{
    ComponentSaveRecord* loaded = LoadState(json, CV_LIT(u"StatusPowerModifierComponent"));
    if (loaded == nullptr)
        return;
    SavedState = loaded;
    IsDebuff = loaded->IsDebuff;
    Amount = loaded->Amount;
    IsPercent = loaded->IsPercent;
}

void StatusPowerModifierComponent::Reattach()
{
    if (BattleUnit* bearer = BattleUnitList::get_Instance()->FindUnitByKey(SavedState->OwnerKey))
        bearer->add_OnModifyStatusPower(cv::Bind<&StatusPowerModifierComponent::ModifyStatusPower>(this));
}

RangedGuardModifierComponent::RangedGuardModifierComponent() : SavedState(cv::New<ComponentSaveRecord>()) {}

RangedGuardModifierComponent::RangedGuardModifierComponent(int32_t amount) : RangedGuardModifierComponent()
{
    Amount = float(amount);
}

void RangedGuardModifierComponent::ModifyRangedGuard(float& value) { value += IsDebuff ? -Amount : Amount; }

void RangedGuardModifierComponent::Apply(BattleUnit* bearer)
{
    if (bearer == nullptr)
        cv::ThrowNullReference();
    SavedState->OwnerKey = bearer->GetControllerData();
    bearer->add_OnModifyRangedGuard(cv::Bind<&RangedGuardModifierComponent::ModifyRangedGuard>(this));
}

void RangedGuardModifierComponent::Remove(BattleUnit* bearer)
{
    SavedState->OwnerKey = 0;
    if (bearer != nullptr)
        bearer->remove_OnModifyRangedGuard(cv::Bind<&RangedGuardModifierComponent::ModifyRangedGuard>(this));
}

cv::Str RangedGuardModifierComponent::DisplayText()
{
    return cv::Format(IsDebuff ? CV_LIT(u"Ranged guard -{0}") : CV_LIT(u"Ranged guard +{0}"), TruncToInt32(Amount));
}

cv::Str RangedGuardModifierComponent::Save()
{
    SavedState->IsDebuff = IsDebuff;
    SavedState->Amount = Amount;
    return JsonUtil::Serialize(SavedState);
}

void RangedGuardModifierComponent::Load(cv::Str json)
{
    ComponentSaveRecord* loaded = LoadState(json, CV_LIT(u"RangedGuardModifierComponent"));
    if (loaded == nullptr)
        return;
    SavedState = loaded;
    IsDebuff = loaded->IsDebuff;
    Amount = loaded->Amount;
}

void RangedGuardModifierComponent::Reattach()
{
    if (BattleUnit* bearer = BattleUnitList::get_Instance()->FindUnitByKey(SavedState->OwnerKey))
        bearer->add_OnModifyRangedGuard(cv::Bind<&RangedGuardModifierComponent::ModifyRangedGuard>(this));
}

void RangedGuardSkill::AttachComponents(UnitEffect* effect, BattleUnit* bearer, ISkillStage*)
{
    effect->Attach(bearer, cv::New<StatusPowerModifierComponent>(Amount, true, true));
    effect->Attach(bearer, cv::New<RangedGuardModifierComponent>(Amount));
}
}  // namespace Game
