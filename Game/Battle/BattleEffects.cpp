/*
 * Carries out the effects that sit on a battle unit and the short material effects on its
 * renderer. A UnitEffect applies its components to the unit as they are attached, counts its turns
 * in Tick and, once they have run out, tells its handler and removes the components. A Barrier is
 * a component that takes up damage and saves what is left of it. The MaterialEffectManager is
 * separate: Start lists a renderer and Advance ends the effect when its time is up.
 */
#include "Game/Battle/BattleEffects.h"

#include "Game/Server/Stores/HashedNames.h"
#include "ScriptingAPI/RendererClasses.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Battle/SkillRegistry.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
// Announce adds this empty text too, so its list keeps one entry per component.
cv::Str EffectComponent::DisplayText() { return cv::EmptyString(); }

// With ApplyOnce set, the first call raises ApplyCount from 0 to 1 and returns true; later calls
// return false and leave it at 1. Otherwise each call counts.
bool EffectComponent::TryCount()
{
    if (ApplyOnce && ApplyCount != 0)
        return false;
    ++ApplyCount;
    return true;
}

// Null stands for both a null record and a failed read. Either is logged here, so the caller only
// has to keep its defaults.
System::Object* EffectComponent::ReadSavedState(cv::Str json, const cv::Class* recordType, cv::Str effectName)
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

// Damage comes in as a negative number and the return value is the part that gets through. With 30
// remaining, -10 leaves 20 and returns 0, while -50 leaves 0 and returns -20. Fractions are cut
// toward zero.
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

void Barrier::Hook(BattleUnit* unit, bool on) { unit->SetBarrier(this, on); }

cv::Str Barrier::Save()
{
    // Load takes Remaining from Amount, so Amount must hold what is left before the base class
    // saves.
    Amount = Remaining;
    return SavedDescriptor::Save();
}

void Barrier::Load(cv::Str json)
{
    // If the base class leaves Amount untouched, the last line then gives Remaining its present
    // value back.
    Amount = Remaining;
    SavedDescriptor::Load(json);
    Remaining = Amount;
}

cv::Str Barrier::DisplayText() { return CV_LIT(u"Barrier"); }

TriggerParams* TriggerParams::Make(float value, System::Object* target, uint8_t flag, int32_t code)
{
    auto* made = cv::New<TriggerParams>();
    made->value = value;
    made->target = target;
    made->flag = flag;
    made->code = code;
    return made;
}

// --- the stat modifier component -----------------------------------------------------------------

// --- the unit effect -------------------------------------------------------------------------------

UnitEffect::UnitEffect(int32_t skillId, int32_t value, System::Object* source, RemovedHandler* removed,
                       ReportHandler* reporter, uint16_t turns, float amount)
    : SkillId(skillId), Value(value), Source(source), Turns(turns), Components(cv::New<cv::List<EffectComponent*>>()),
      Removed(removed), Reporter(reporter), Amount(TruncToInt32(amount))
{
    SkillRecord = MasterDataRegistry::get_Instance()->get_SkillTable()->Get(skillId);
}

void UnitEffect::Attach(BattleUnit* owner, EffectComponent* component)
{
    if (component == nullptr)
        cv::ThrowNullReference();
    Owner = owner;
    if (Components == nullptr)
        Components = cv::New<cv::List<EffectComponent*>>();
    // The component is listed before it is applied, so Apply already finds it among the effect's
    // components.
    Components->Add(component);
    component->Apply(owner);
}

void UnitEffect::Announce()
{
    if (Components == nullptr)
        return;
    auto* texts = cv::New<cv::List<cv::Str>>();
    for (EffectComponent* component : *Components)
        texts->Add(component->DisplayText());
    // IsAnnounced is set only when a reporter was called, so an effect without one can still be
    // announced later.
    if (Reporter != nullptr && !IsAnnounced)
    {
        Reporter->Invoke(Owner, SkillId, texts, Value, Amount);
        IsAnnounced = true;
    }
}

// Returns 2 when the effect expired, 1 when a component's Tick returned 1, and otherwise 0. A
// permanent effect returns before its components tick.
int32_t UnitEffect::Tick(int32_t phase)
{
    if (IsPermanent)
        return 0;
    // Tested before the countdown, which also keeps the unsigned Turns from wrapping. With Turns
    // at 1, a consuming tick lowers it to 0 and still ticks the components; the next tick expires
    // the effect, whatever its phase.
    if (Turns == 0)
    {
        Expire();
        return 2;
    }
    if (ConsumesTurn(phase))
        --Turns;
    int32_t report = 0;
    for (int32_t i = 0; Components != nullptr && i < Components->get_Count(); ++i)
        if ((*Components)[i]->Tick() == 1)
            report = 1;
    return report;
}

// The handler runs while the components are still attached. If it detaches them itself, the call
// below finds an empty list.
void UnitEffect::Expire()
{
    if (Removed != nullptr)
        Removed->Invoke(this);
    Detach(Owner);
}

void UnitEffect::Detach(BattleUnit* owner)
{
    if (Components == nullptr)
        return;
    for (int32_t i = 0; i < Components->get_Count(); ++i)
        (*Components)[i]->Remove(owner);
    Components->Clear();
}

bool UnitEffect::HasDebuffComponent()
{
    for (int32_t i = 0; Components != nullptr && i < Components->get_Count(); ++i)
        if ((*Components)[i]->IsDebuff)
            return true;
    return false;
}

// Compares by identity, so an equal but separate component does not count.
bool UnitEffect::ContainsComponent(System::Object* component)
{
    for (int32_t i = 0; Components != nullptr && i < Components->get_Count(); ++i)
        if (static_cast<System::Object*>((*Components)[i]) == component)
            return true;
    return false;
}

cv::Str UnitEffect::ToString()
{
    cv::Str text = cv::EmptyString();
    for (int32_t i = 0; Components != nullptr && i < Components->get_Count(); ++i)
        text = text + cv::Format(CV_LIT(u"{0}: {1}"), i, (*Components)[i]->DisplayText());
    return text;
}

void UnitStatus::ApplyMark(BattleUnit* unit, int32_t effectId, int32_t markCount)
{
    if (unit == nullptr)
        return;
    auto* mark = cv::New<CountMark>();
    mark->SkillId = effectId;
    mark->markCount = markCount;
    unit->marks->Add(mark);
}

// The three lists are parallel: one index names one running effect, so they must grow and shrink
// together.
MaterialEffectManager::MaterialEffectManager()
    : renderers(cv::New<cv::List<System::Object*>>()), types(cv::New<cv::List<int32_t>>()),
      remaining(cv::New<cv::List<float>>())
{
}

VexraEngine::Material* MaterialEffectManager::MaterialOf(System::Object* renderer)
{
    auto* body = cv::As<VexraEngine::Renderer>(renderer);
    if (cv::Ref<VexraEngine::Renderer>(body) == nullptr)
        return nullptr;
    VexraEngine::Material* material = body->get_material();
    return cv::Ref<VexraEngine::Material>(material) == nullptr ? nullptr : material;
}

void MaterialEffectManager::SetHitFlash(VexraEngine::Material* material, bool on)
{
    if (cv::Ref<VexraEngine::Material>(material) == nullptr)
        return;
    material->SetFloat(HashedNames::Get(HashedNames::kFade), on ? kFlashFade : kPlainFade);
    material->SetFloat(HashedNames::Get(HashedNames::kEmission), on ? kFlashEmission : kPlainEmission);
}

void MaterialEffectManager::Start(System::Object* renderer, int32_t type)
{
    renderers->Add(renderer);
    types->Add(type);
    remaining->Add(kEffectSeconds);
    busy = true;
    if (type == kFlash)
        SetHitFlash(MaterialOf(renderer), true);
}

// Only counts and refreshes busy; the remaining time runs down in Advance.
void MaterialEffectManager::Tick()
{
    ++ticks;
    busy = renderers->get_Count() > 0;
}

void MaterialEffectManager::Advance(float deltaTime)
{
    // Runs backwards because RemoveAt shifts the later entries down, and those have already been
    // handled.
    for (int32_t i = renderers->get_Count() - 1; i >= 0; --i)
    {
        const float left = (*remaining)[i] - deltaTime;
        if (left > 0.0f)
        {
            remaining->set_Item(i, left);
            continue;
        }
        // Read before the removals, since the flash is switched off afterwards.
        System::Object* renderer = (*renderers)[i];
        const int32_t type = (*types)[i];
        renderers->RemoveAt(i);
        types->RemoveAt(i);
        remaining->RemoveAt(i);
        if (type == kFlash)
            SetHitFlash(MaterialOf(renderer), false);
    }
    busy = renderers->get_Count() > 0;
}

void FlashBattleUnit(BattleUnit* unit)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    MaterialEffectManager::get_Instance()->Start(unit->get_BodyRenderer(), MaterialEffectManager::kFlash);
}
}  // namespace Game
