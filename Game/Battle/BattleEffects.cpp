#include "Game/Battle/BattleEffects.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Battle/SkillRegistry.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
cv::Str EffectDescriptor::DisplayText() { return cv::EmptyString(); }

System::Object* EffectDescriptor::ReadSavedState(cv::Str json, const cv::Class* recordType, cv::Str effectName)
{
    try
    {
        if (System::Object* record = JsonUtil::DeserializeAs(json, recordType))
            return record;
        GameLog::Error(cv::Format(CV_LIT(u"{0}: the saved state is null; the effect starts from its defaults."), effectName));
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(
            CV_LIT(u"{0}: the saved state is not an effect record ({1}); the effect starts from its defaults."), effectName,
            e->get_Message()));
    }
    return nullptr;
}

int32_t Barrier::Absorb(int32_t damage)
{
    const float r = Remaining + float(damage);
    if (r <= 0)
    {
        Remaining = 0;
        return TruncToInt32(r);
    }
    Remaining = r;
    return 0;
}

void Barrier::Attach(BattleUnit* unit) { unit->SetBarrier(this); }
void Barrier::Detach(BattleUnit* unit) { unit->Barriers->Remove(this); }

TriggerParams* TriggerParams::Make(float value, System::Object* target, uint8_t flag, int32_t code)
{
    auto* made = cv::New<TriggerParams>();
    made->value = value;
    made->target = target;
    made->flag = flag;
    made->code = code;
    return made;
}

UnitEffect::UnitEffect() : children(cv::New<cv::List<System::Object*>>()) {}

UnitEffect* UnitEffect::Make(BattleUnit* owner, int16_t turns)
{
    auto* made = cv::New<UnitEffect>();
    made->unit = owner;
    made->count = turns;
    return made;
}

void UnitEffect::Attach(System::Object* child)
{
    children->Add(child);
    if (auto* descriptor = cv::As<EffectDescriptor>(child))
        descriptor->Attach(unit);
}

void UnitEffect::End()
{
    if (ended)
        return;
    ended = true;
    for (int32_t i = 0; i < children->get_Count(); ++i)
        if (auto* descriptor = cv::As<EffectDescriptor>((*children)[i]))
            descriptor->Detach(unit);
}

int32_t UnitEffect::TurnUpdate(int32_t phase)
{
    if (count == 0)
    {
        End();
        return 2;
    }
    if (phase != 1 && phase != 2 && phase != 5 && phase != 7)
        --count;
    int32_t report = 0;
    for (int32_t i = 0; i < children->get_Count(); ++i)
        if (auto* descriptor = cv::As<EffectDescriptor>((*children)[i]))
            if (descriptor->TurnQuery() == 1)
                report = 1;
    return report;
}

bool UnitEffect::HoldsId(int32_t descriptorId)
{
    for (int32_t i = 0; i < children->get_Count(); ++i)
        if (auto* descriptor = cv::As<EffectDescriptor>((*children)[i]); descriptor != nullptr && descriptor->id == descriptorId)
            return true;
    return false;
}

UnitStatus* UnitStatus::MakeKind(int32_t kind)
{
    switch (kind)
    {
    case 1: return cv::New<StatusKind1>();
    case 5: return cv::New<StatusKind5>();
    case 6: return cv::New<StatusKind6>();
    case 9: return cv::New<StatusKind9>();
    case 10: return cv::New<StatusKind10>();
    case 12: return cv::New<StatusKind12>();
    default: return nullptr;
    }
}

bool UnitStatus::Apply(int32_t kind, BattleUnit* unit, int32_t effectId, int16_t turns, BattleUnit* source)
{
    if (unit == nullptr)
        return false;
    UnitStatus* current = unit->status;
    if (current != nullptr && current->statusKind == kind && cv::As<NormalStatus>(current) == nullptr)
    {
        // The same kind again: only the holding effect's count.
        for (UnitEffect* effect : *unit->effects)
            if (!effect->ended && effect->FindFirstOfType<UnitStatus>() == current)
                effect->count = turns;
        return true;
    }
    UnitStatus* made = MakeKind(kind);
    if (made == nullptr)
        return false;
    if (current != nullptr && cv::As<NormalStatus>(current) == nullptr)
    {
        // The old status's effects end first (their Detach may reset the slot).
        for (int32_t i = unit->effects->get_Count() - 1; i >= 0; --i)
        {
            UnitEffect* effect = (*unit->effects)[i];
            if (effect->HoldsId(current->id))
            {
                effect->End();
                unit->effects->RemoveAt(i);
            }
        }
    }
    made->id = effectId;
    if (auto* six = cv::As<StatusKind6>(made))
    {
        six->source = source;
        six->carrier = unit;
    }
    UnitEffect* effect = UnitEffect::Make(unit, turns);
    effect->Attach(made);
    unit->effects->Add(effect);
    unit->status = made;
    return true;
}

void UnitStatus::ApplyMark(BattleUnit* unit, int32_t effectId, int32_t markCount)
{
    if (unit == nullptr)
        return;
    auto* mark = cv::New<CountMark>();
    mark->id = effectId;
    mark->markCount = markCount;
    unit->marks->Add(mark);
}

void UnitStatus::ApplyNormal(BattleUnit* unit)
{
    if (unit != nullptr)
        unit->status = cv::New<NormalStatus>();
}

MaterialEffectManager::MaterialEffectManager()
    : renderers(cv::New<cv::List<System::Object*>>()), types(cv::New<cv::List<int32_t>>())
{
}

void MaterialEffectManager::Start(System::Object* renderer, int32_t type)
{
    renderers->Add(renderer);
    types->Add(type);
    busy = true;
}

void MaterialEffectManager::Tick()
{
    ++ticks;
    busy = renderers->get_Count() > 0;
}

void FlashBattleUnit(BattleUnit* unit)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    MaterialEffectManager::get_Instance()->Start(unit->get_BodyRenderer(), MaterialEffectManager::kFlash);
}
}  // namespace Game
