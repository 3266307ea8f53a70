// The battle unit's skill slots, passive skills, slot markers, cycle calls and placement.
#include "Game/Battle/BattleUnit.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/UnitModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Server/Stores/HashedNames.h"

namespace Game
{
namespace
{
// The record's type text hands it to the registry's bonus appliers.
bool IsApplierType(SkillRecord* record) { return record->triggerKind == RowText(&MasterTexts::kTriggerPassive); }
}  // namespace

// Null until it is set; PrepareSlotMarker then ends without a marker and returns false.
VexraEngine::GameObject* (*BattleUnit::SlotMarkerLoaded)(cv::Str path) = nullptr;
// While this is null, SetCell accepts every cell of the pattern.
bool (*BattleUnit::OpenFloor)(GridCell from, GridCell to) = nullptr;

// Rebuilds the passive skills from nothing: the old controller ties, turn handlers and skills are
// released first, because adding on top of them would leave the earlier effects in place beside
// the new ones.
void BattleUnitSkills::Refresh()
{
    ++unit.refreshCount;
    ReleaseController();
    unit.ReleaseTurnHandlers();
    unit.View()->RefreshModel();
    ReleaseSkills();
    if (!unit.IsEnemy)
        if (CharacterUnitModel* character = unit.GetControllerKind1())
            if (character->get_LinkedSet() != nullptr)
                for (DataEntry* entry : *character->get_LinkedSet()->Slots())
                {
                    cv::List<EquipmentSkillOption*>* options = entry != nullptr ? entry->get_Options() : nullptr;
                    if (options == nullptr)
                        continue;
                    // Options of the applier type are left out here, as they act through the
                    // registry's bonus appliers and not through an effect in the trigger list.
                    for (EquipmentSkillOption* option : *options)
                        if (option != nullptr && option->IsValid() && !IsApplierType(option->skill))
                            AddPassiveSkill(option->skill, option->skillLevel, 0);
                }
    unit.MoveModifiers->Clear();
    for (int32_t slot = 0; slot < CharacterUnitModel::kSlotCount; ++slot)
        RefreshSlot(slot, false);
    // The stage's bonus of play mode 6 for the player's characters.
    if (unit.GetTeamCode() == BattleUnit::TeamPlayer && UserProfile::get_Instance()->GetModeCode() == BattleUnit::kStageBonusMode)
    {
        CharacterUnitModel* character = unit.GetControllerKind1();
        if (character == nullptr || character->GetBonuses() == nullptr)
            cv::ThrowNullReference();
        character->GetBonuses()->set_PrimaryAllPercent(BattleUnit::StageBonusValue);
    }
}

// Handles only passive skills in enabled slots; a record with a positive activeFlag is skipped.
// Refresh passes false for withAppliers, so rebuilding the unit does not apply the bonus appliers
// again.
void BattleUnitSkills::RefreshSlot(int32_t slot, bool withAppliers)
{
    IUnitController* view = unit.View();
    SkillRecord* record = view->GetSkill(slot);
    if (record == nullptr || record->activeFlag > 0 || !IsSlotEnabled(slot))
        return;
    if (!withAppliers && IsApplierType(record))
        return;
    ApplySlotSkill(record, view->GetSkillLevel(slot), slot);
}

void BattleUnitSkills::ApplySlotSkill(SkillRecord* record, int32_t level, int32_t slot)
{
    if (record == nullptr)
        cv::ThrowNullReference();
    // Other skills become an effect in the trigger list and return here, so the two blocking
    // checks below concern only the applier type.
    if (!IsApplierType(record))
    {
        AddPassiveSkill(record, level, slot);
        return;
    }
    IUnitController* view = unit.View();
    if (!unit.passivesBlocked && !view->SuppressesPassiveSkills())
        SkillRegistry::get_Instance()->Apply(record, cv::As<UnitModel>(view->CvObject()), level);
}

ISkillPresenter* (*BattleUnit::ScenePresenter)() = nullptr;

// Returns null for a missing or active record and when the registry makes no effect; only a made
// effect joins the trigger list. The presenter handed to the registry may be null.
SkillEffect* BattleUnitSkills::AddPassiveSkill(SkillRecord* record, int32_t level, int32_t value)
{
    if (record == nullptr || record->activeFlag > 0)
        return nullptr;
    ISkillPresenter* presenter = BattleUnit::ScenePresenter != nullptr ? BattleUnit::ScenePresenter() : nullptr;
    SkillEffect* effect = SkillRegistry::get_Instance()->CreateEffect(record, &unit, level, value, presenter);
    if (effect != nullptr)
        unit.triggers->Add(effect);
    return effect;
}

SkillEffect* BattleUnitSkills::FindPassiveSkill(int32_t skillId)
{
    for (SkillEffect* effect : *unit.triggers)
        if (effect != nullptr && effect->SkillId == skillId)
            return effect;
    return nullptr;
}

// On success, name is the marker object's own name; when no marker loads, it stays the record's
// asset name and the result is false. The marker is left inactive.
bool BattleUnitSkills::PrepareSlotMarker(int32_t slot, cv::Str& name)
{
    name = cv::EmptyString();
    // A new array is made on each call, so markers prepared earlier for other slots are no longer
    // held by the unit. PlaySlotEffect looks up its effect in this array.
    unit.SlotMarkers = cv::Array<System::Object*>::New(CharacterUnitModel::kSlotCount);
    if (slot < 0 || slot >= unit.SlotMarkers->Length())
        cv::ThrowIndexOutOfRange();
    SkillRecord* record = unit.Controller == nullptr ? nullptr : unit.Controller->GetSkill(slot);
    if (record == nullptr)
        cv::ThrowNullReference();
    name = record->assetName;
    VexraEngine::GameObject* marker =
        BattleUnit::SlotMarkerLoaded == nullptr ? nullptr : BattleUnit::SlotMarkerLoaded(cv::Str(CV_LIT(u"Battle/SlotMarkers/")) + name);
    (*unit.SlotMarkers)[slot] = marker;
    if (cv::Ref<VexraEngine::GameObject>(marker) == nullptr)
        return false;
    name = marker->get_name();
    marker->SetActive(false);
    return true;
}

void BattleUnit::SetLinked(bool on, UnitHandler* callback, int32_t value)
{
    if (on)
    {
        ActionSequencer::get_Instance()->AddCycleCall(callback, this, value);
        // The unit keeps its own record of the cycle call beside the sequencer's, so both must be
        // changed together.
        auto* registration = cv::New<UnitCycleRegistration>();
        registration->callback = callback;
        registration->value = value;
        GetRegistrations()->Add(registration);
        return;
    }
    ActionSequencer::get_Instance()->RemoveCycleCall(callback, this);
    if (registrations == nullptr)
        return;
    // Only the first registration with an equal callback is dropped, whatever its value. Returning
    // right after RemoveAt also means that the shifted indexes are not used.
    for (int32_t i = 0; i < registrations->get_Count(); ++i)
        if ((*registrations)[i]->callback != nullptr && (*registrations)[i]->callback->EqualsSingle(callback))
        {
            registrations->RemoveAt(i);
            return;
        }
}

void BattleUnit::SetCell(GridCell at, bool follow)
{
    cell = at;
    // The controller is told to follow only when the caller asks for it and the play mode is 1;
    // otherwise follow has no effect.
    if (IUnitController* view = GetController())
        view->MoveTo(at, follow && UserProfile::get_Instance()->GetModeCode() == 1);
    // Only enemies keep a list of reachable cells, so for other units the move ends here.
    if (!IsEnemy)
        return;
    EnemyUnitModel* enemy = GetControllerKind2();
    // An enemy's own row decides the pattern; without a controller of that kind or a row, the
    // unit's AreaCode stands in.
    const int32_t pattern = enemy == nullptr || enemy->get_EnemyRow() == nullptr ? AreaCode : enemy->get_EnemyRow()->reachPattern;
    cv::List<GridCell>* around = BattleCalc::get_Instance()->GetAreaCells(pattern, at, true);
    // The old cells go before the new ones are added, or cells around the previous position would
    // remain in reach.
    AreaCells->Clear();
    for (GridCell c : *around)
        if (OpenFloor == nullptr || OpenFloor(at, c))
            AreaCells->Add(c);
}
}  // namespace Game
