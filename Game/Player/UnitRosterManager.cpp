#include "Game/Player/UnitRosterManager.h"

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/UserEquipment/EquipmentSet.h"
#include "Game/Player/UnitExtraState.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/UidGenerator.h"
#include "Game/Player/UserProfile.h"
#include "Game/Server/ModelTable.h"
#include "Game/Server/ObtainedUnitRecord.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
UnitRosterManager::UnitRosterManager()
    : party(cv::New<cv::List<CharacterUnitModel*>>()),
      hireDiscounts(cv::New<cv::List<int32_t>>()),
      units(cv::New<cv::Dictionary<int64_t, CharacterUnitModel*>>())
{
}

void UnitRosterManager::AddUnit(int64_t uid, CharacterUnitModel* unit)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    unit->linkedSet = cv::New<EquipmentSet>(uid);
    unit->extraState = cv::New<UnitExtraState>();
    units->set_Item(uid, unit);
}

CharacterUnitModel* UnitRosterManager::TryGet(int64_t uid)
{
    CharacterUnitModel* unit = nullptr;
    return units->TryGetValue(uid, unit) ? unit : nullptr;
}

cv::List<CharacterUnitModel*>* UnitRosterManager::GetList(int32_t category)
{
    auto* list = cv::New<cv::List<CharacterUnitModel*>>();
    if (category == 0)
        units->ForEach([&](int64_t, CharacterUnitModel* unit) { list->Add(unit); });
    return list;
}

EquipmentSet* UnitRosterManager::GetEquipmentSet(int64_t uid)
{
    CharacterUnitModel* unit = TryGet(uid);
    return unit != nullptr ? unit->get_LinkedSet() : nullptr;
}

int32_t UnitRosterManager::GetLeaderLevel()
{
    int32_t level = 0;
    units->ForEach([&](int64_t, CharacterUnitModel* unit) {
        if (unit != nullptr && unit->IsLeader() && unit->get_UnitData()->level > level)
            level = unit->get_UnitData()->level;
    });
    return level;
}

void UnitRosterManager::ResetUnitExtras()
{
    for (CharacterUnitModel* unit : *party)
        if (unit != nullptr && unit->extraState != nullptr)
            unit->extraState->Reset();
}

int32_t UnitRosterManager::RollRarity(int32_t code) { return CharacterUnitModel::RollBandNumber(code); }

bool UnitRosterManager::IsInPartyUnitList(int64_t key) const
{
    for (CharacterUnitModel* unit : *party)
        if (unit != nullptr && unit->GetUnitKey() == key)
            return true;
    return false;
}

bool UnitRosterManager::SendUnitAction(int32_t actionKind, cv::Str textA, cv::Str textB, cv::Str textC, int32_t flag,
                                       cv::Delegate<void(ParamBag*)>* onSuccess, cv::Delegate<void()>* onError)
{
    UnitRosterManager* roster = get_Instance();
    if (roster->sentActions == nullptr)
        roster->sentActions = cv::New<cv::List<System::String*>>();
    roster->sentActions->Add(cv::Concat({cv::DecimalText(actionKind), CV_LIT(u":"), textA, CV_LIT(u"|"), textB,
                                         CV_LIT(u"|"), textC, CV_LIT(u"|"), cv::DecimalText(flag)}));
    roster->lastActionSuccess = onSuccess;
    roster->lastActionError = onError;
    return true;
}

bool UnitRosterManager::SendUnitItemsRequest(int64_t key, int32_t value, cv::List<System::String*>* entryNames)
{
    if (sentItems == nullptr)
        sentItems = cv::New<cv::List<System::String*>>();
    cv::Str line = cv::Concat({cv::DecimalText(key), CV_LIT(u":"), cv::DecimalText(value), CV_LIT(u":")});
    for (int32_t i = 0; entryNames != nullptr && i < entryNames->get_Count(); ++i)
        line = cv::Concat({line, i == 0 ? cv::Str(cv::EmptyString()) : cv::Str(CV_LIT(u",")), (*entryNames)[i]});
    sentItems->Add(line);
    return true;
}

int32_t UnitRosterManager::HireDiscount(int32_t index)
{
    return index >= 0 && index < hireDiscounts->get_Count() ? (*hireDiscounts)[index] : 0;
}

int32_t UnitRosterManager::GetSlotBand(int32_t slot)
{
    return slot == 0 ? 0 : MasterDataRegistry::get_Instance()->get_LevelBandTable()->SlotBand(slot);
}

int32_t UnitRosterManager::GetLeaderSlotLevel(int32_t slot)
{
    const System::String* names[] = {&MasterTexts::kParamLeaderSlot1Level, &MasterTexts::kParamLeaderSlot2Level,
                                     &MasterTexts::kParamLeaderSlot3Level};
    if (slot == 0)
        return 0;
    if (slot < 1 || slot > 3)
        return 999;
    return ModelTable::get_Instance()->GetInt(RowText(names[slot - 1]), 999);
}

int32_t UnitRosterManager::GetCapacity() { return UserProfile::get_Instance()->GetCapacityA(); }

CharacterUnitModel* UnitRosterManager::FindByCharacterId(int32_t characterId)
{
    CharacterUnitModel* found = nullptr;
    units->ForEach([&](int64_t, CharacterUnitModel* unit) {
        if (found == nullptr && unit != nullptr && unit->get_UnitData()->characterId == characterId)
            found = unit;
    });
    return found;
}

bool UnitRosterManager::RemoveUnitByKey(int64_t key, bool)
{
    CharacterUnitModel* unit = TryGet(key);
    if (unit == nullptr)
        return false;
    units->Remove(key);
    party->Remove(unit);
    return true;
}

cv::List<CharacterLinkRecord*>* UnitRosterManager::GetPoolRows(cv::Str poolKey)
{
    return MasterDataRegistry::get_Instance()->get_CharacterLinkTable()->PoolRows(poolKey);
}

CharacterUnitModel* UnitRosterManager::CreateObtainedUnit(cv::Str recordJson, int32_t characterId, int32_t,
                                                          int32_t bandInput, bool)
{
    constexpr int32_t kUnitKeyKind = 1;
    if (MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId) == nullptr)
        return nullptr;
    ObtainedUnitRecord* record =
        cv::Str::IsNullOrEmpty(recordJson) ? nullptr : JsonUtil::Deserialize<ObtainedUnitRecord>(recordJson);
    const int64_t key = record != nullptr && record->unitKey != 0 ? record->unitKey : UidGenerator::NewUid(kUnitKeyKind);
    if (TryGet(key) != nullptr || GetMainCount() >= GetCapacity())
        return nullptr;
    CharacterUnitModel* unit = CharacterUnitModel::Create(key, characterId, 0, 0, bandInput,
                                                          record != nullptr ? record->capPreset : 1);
    if (unit == nullptr)
        return nullptr;
    unit->get_UnitData()->unitKey = key;
    AddUnit(key, unit);
    return unit;
}
}  // namespace Game
