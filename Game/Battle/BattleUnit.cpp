#include "Game/Battle/BattleUnit.h"

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Common/Conversions.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Server/ModelTable.h"

namespace Game
{
BattleUnit::BattleUnit()
    : triggers(cv::New<cv::List<SkillEffect*>>()), skillAssets(cv::Array<cv::Str>::New(CharacterUnitModel::kSlotCount)),
      effects(cv::New<cv::List<UnitEffect*>>()), marks(cv::New<cv::List<EffectDescriptor*>>()),
      applied(cv::New<cv::List<System::Object*>>())
{
    UnitStatus::ApplyNormal(this);
}

void BattleUnit::RaiseAmount(int32_t amount)
{
    if (amountHandlers != nullptr)
        amountHandlers->Invoke(amount);
}

void BattleUnit::ApplyEffect(System::Object* record) { applied->Add(record); }

int32_t BattleUnit::GetCategory() const
{
    // Indexed by [field object][opposing side][kind 2].
    static constexpr int32_t kCategories[2][2][2] = {{{0, 0}, {1, 2}}, {{3, 3}, {4, 4}}};
    return kCategories[fieldObject ? 1 : 0][IsOpposing() ? 1 : 0][get_IsKind2() ? 1 : 0];
}

SkillRecord* BattleUnit::SlotSkill(int32_t slot)
{
    if (model == nullptr || model->skills == nullptr || slot < 0 || slot >= CharacterUnitModel::kSlotCount)
        return nullptr;
    return (*model->skills)[slot];
}

bool BattleUnit::IsSlotEnabled(int32_t slot) { return model != nullptr && model->IsSlotEnabled(slot); }
int32_t BattleUnit::SlotLevel(int32_t slot) { return model == nullptr ? 0 : model->GetSkillLevel(slot); }

int32_t BattleUnit::SelectActiveSkill()
{
    activeSlot = model == nullptr ? -1 : model->FindFirstActiveSlot();
    if (activeSlot >= 0 && IsSlotEnabled(activeSlot))
        SkillActionFactory::CreateAction(SlotSkill(activeSlot), this);
    return activeSlot;
}

void BattleUnit::ApplySlotSkill(int32_t slot)
{
    SkillRecord* skill = SlotSkill(slot);
    if (skill == nullptr || skill->activeFlag > 0 || !IsSlotEnabled(slot))
        return;
    if (skill->triggerKind == RowText(&MasterTexts::kTriggerPassive))
    {
        if (!passivesBlocked)
            SkillRegistry::get_Instance()->ApplyPassive(skill, model, SlotLevel(slot));
        return;
    }
    if (SkillEffect* trigger = SkillRegistry::get_Instance()->CreateEffect(skill, this, SlotLevel(slot), slot))
        triggers->Add(trigger);
}

int32_t BattleUnit::GetRechargeTurns()
{
    const int32_t slot = model == nullptr ? -1 : model->FindFirstActiveSlot();
    SkillRecord* skill = SlotSkill(slot);
    if (skill == nullptr)
        return 1;
    // The bonus is cut toward zero first; a bonus beyond 32 bits saturates.
    const int64_t turns = int64_t(skill->recharge) - int64_t(ClampToInt32(rechargeBonus));
    return turns < 1 ? 1 : turns > INT32_MAX ? INT32_MAX : int32_t(turns);
}

cv::Str BattleUnit::LoadSkillAssets(int32_t slot)
{
    SkillRecord* skill = SlotSkill(slot);
    if (skill == nullptr || cv::Str::IsNullOrEmpty(skill->assetName))
        return cv::EmptyString();
    if ((*skillAssets)[slot].IsNull())
        (*skillAssets)[slot] = cv::Str(kSkillAssetPrefix) + skill->assetName;
    return (*skillAssets)[slot];
}

int32_t BattleUnit::GetReserveValue()
{
    if (kind == kCharacterKind && model != nullptr && model->data != nullptr)
        return model->data->get_Property17();
    return ModelTable::get_Instance()->GetInt(CV_LIT(u"unit_condition_initial"), 1000);
}

BattleUnitList::BattleUnitList()
    : first(cv::New<cv::List<BattleUnit*>>()), second(cv::New<cv::List<BattleUnit*>>()),
      PartyBonus(cv::New<StatBlock>()), EnemyBonus(cv::New<StatBlock>())
{
}

BattleUnit* BattleUnitList::Add(CharacterUnitModel* model, int32_t side, GridCell cell)
{
    auto* unit = cv::New<BattleUnit>();
    unit->model = model;
    unit->side = side;
    unit->cell = cell;
    unit->key = get_Count() + 1;
    if (model != nullptr)
        unit->hitPoints = unit->maxHitPoints = model->GetParam2Total();
    (side == BattleUnit::kOpposingSide ? second : first)->Add(unit);
    return unit;
}

int32_t BattleUnitList::get_Count() { return first->get_Count() + second->get_Count(); }

BattleUnit* BattleUnitList::GetAt(int32_t index)
{
    if (index < 0 || index >= get_Count())
        return nullptr;
    return index < first->get_Count() ? (*first)[index] : (*second)[index - first->get_Count()];
}

cv::List<BattleUnit*>* BattleUnitList::GetAllies(BattleUnit* unit)
{
    return unit != nullptr && unit->IsOpposing() ? second : first;
}

cv::List<BattleUnit*>* BattleUnitList::GetOpponents(BattleUnit* unit)
{
    return unit != nullptr && unit->IsOpposing() ? first : second;
}

BattleUnit* BattleUnitList::FindAt(GridCell cell)
{
    for (int32_t i = 0; i < get_Count(); ++i)
        if (GetAt(i)->cell == cell)
            return GetAt(i);
    return nullptr;
}

BattleUnit* BattleUnitList::FindByModel(CharacterUnitModel* model)
{
    for (int32_t i = 0; model != nullptr && i < get_Count(); ++i)
        if (GetAt(i)->model == model)
            return GetAt(i);
    return nullptr;
}

StatBlock* BattleUnitList::GetSideBonus(CharacterUnitModel* model)
{
    BattleUnit* unit = FindByModel(model);
    return unit != nullptr && unit->IsOpposing() ? EnemyBonus : PartyBonus;
}

namespace
{
int32_t Restored(int32_t value, int32_t maximum, int32_t percent)
{
    if (percent <= 0 || value >= maximum)
        return value;
    const int64_t raised = int64_t{value} + int64_t{maximum} * percent / 100;
    return raised >= maximum ? maximum : static_cast<int32_t>(raised);
}
}  // namespace

void BattleUnitList::RestorePercentA(int32_t percent)
{
    for (BattleUnit* unit : *first)
        unit->pointsA = Restored(unit->pointsA, unit->maxPointsA, percent);
}

void BattleUnitList::RestorePercentB(int32_t percent)
{
    for (BattleUnit* unit : *first)
        unit->hitPoints = Restored(unit->hitPoints, unit->maxHitPoints, percent);
}

void BattleUnitList::Clear()
{
    first->Clear();
    second->Clear();
    PartyBonus->Clear();
    EnemyBonus->Clear();
}
void BattleUnit::Refresh()
{
    ++refreshCount;
    if (model != nullptr)
        model->RefreshEffects();
}
VexraEngine::Transform* BattleUnit::GetModel()
{
    if (cv::Ref<VexraEngine::Transform>(transform) == nullptr || transform->get_childCount() == 0)
        return nullptr;
    return transform->GetChild(0);
}

void BattleUnit::MoveTowards(Vector3f point, float rate)
{
    VexraEngine::Transform* model = GetModel();
    if (model == nullptr)
        return;
    Vector3f direction = point - model->get_position();
    direction.y = 0.0f;
    if (direction.x == 0.0f && direction.z == 0.0f)
        return;
    const Quaternionf goal = VexraEngine::Quaternion::LookRotation(direction, Vector3f(0, 1, 0));
    model->set_rotation(VexraEngine::Quaternion::Slerp(model->get_rotation(), goal, VexraEngine::Time::get_deltaTime() * rate));
}
}  // namespace Game
