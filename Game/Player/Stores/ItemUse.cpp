// Item use and combination through the server's action request (1400): the local checks, the
// refusals (message boxes or popup messages, nothing sent) and the effect of an accepted use.
// The inventories change only through the server's answers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Links/BattleLink.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Links/FlowLink.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Player/Stores/PlayerBonusStore.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Messages/RequestCodes.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The category keys of the use rules, numbered 1 to 12 (the first eleven in the order of the
// list ranks, see ListEntry.cpp).
constexpr const char* kCategoryKeys[] = {
    "item_category_01", "item_category_02", "item_category_03", "item_category_04",
    "item_category_05", "item_category_06", "item_category_07", "event_d",
    "item_category_10", "item_category_11", "item_category_08", "item_category_12",
};
// The texts of the level-cap dialogs: the cap can rise within the band (the band's upper level
// and the cap fill the text), or the band itself can rise.
constexpr const char* kCapRiseText = "msg_item_cap_rise";
constexpr const char* kCapRiseButton = "btn_item_cap_rise";
constexpr const char* kBandRiseText = "msg_item_band_rise";
constexpr const char* kBandRiseButton = "btn_item_band_rise";
constexpr int32_t kCapRisePopup = 57;
constexpr int32_t kBandRisePopup = 13;
constexpr int32_t kTopBand = 4;
constexpr int32_t kUnitValuePopup = 7;

ItemCombineRecord* RecipeOf(cv::Str inputKey)
{
    return MasterDataRegistry::get_Instance()->get_ItemCombineTable()->Find(
        [&](ItemCombineRecord* r) { return r->inputKey == inputKey; });
}

// The recipe of the key and what `times` combinations take, or false with the refusal shown:
// no recipe, fewer than `held` inputs, or a cost the profile cannot pay (its own message).
bool CheckCombination(cv::Str inputKey, int32_t times, int64_t held, ItemCombineRecord*& recipe, int64_t& needed)
{
    recipe = RecipeOf(inputKey);
    if (recipe == nullptr)
    {
        ShowMessageBoxKey(ItemInventory::NoRecipeKey());
        return false;
    }
    needed = int64_t{times} * recipe->inputCount;
    if (times <= 0 || needed <= 0 || held < needed)
    {
        ShowMessageBoxKey(ItemInventory::NotEnoughKey());
        return false;
    }
    const int64_t cost = int64_t{times} * recipe->cost;
    if (cost > INT32_MAX || cost < -INT32_MAX)
    {
        ShowMessageBoxKey(ItemInventory::NotEnoughKey());
        return false;
    }
    return UserProfile::get_Instance()->CanChangeCurrencyA(static_cast<int32_t>(-cost));
}

// A recovery item's amount grown by the player's recovery percentage, truncated; a percentage that
// would make it negative (a bonus table a server patch set below -100) restores nothing.
int32_t RecoveryAmount(int32_t rowAmount)
{
    const int32_t percent = PlayerBonusStore::get_Instance()->GetBonus(PlayerBonusStore::RecoveryPercentKey());
    const double amount = std::trunc(static_cast<double>(rowAmount) * (1.0 + percent / 100.0));
    return amount <= 0 ? 0 : static_cast<int32_t>(std::min(amount, double{INT32_MAX}));
}

// The lantern count a lantern item needs to stay below; 0 (every use refused) without the row.
int32_t LanternLimit()
{
    StageParameterRecord* row = MasterDataRegistry::get_Instance()->get_StageParameterTable()->Find(
        [](StageParameterRecord* r) { return r->nameKey == ItemInventory::LanternLimitKey(); });
    return row != nullptr ? row->value : 0;
}

// The level-cap rules of category 3: true when the use may be sent; otherwise the dialog or the
// top-band message is shown.
bool LevelCapAllowsUse(CharacterUnitModel* unit)
{
    UserUnitData* data = unit->get_UnitData();
    const int32_t level = data->level, cap = data->levelCap;
    if (level < cap)
        return true;
    const int64_t uid = data->unitKey;
    LevelBandRecord* band = MasterDataRegistry::get_Instance()->get_LevelBandTable()->GetByNumber(data->band);
    if (band != nullptr && level < band->capMax)
    {
        auto* confirm = cv::Delegate<void()>::FromLambda([uid] { GameUi::ShowUnitPopup(kCapRisePopup, uid); });
        ShowMessageDialog(3, cv::Format(Localization::Get(cv::Str(kCapRiseText)), band->capMax, cap), confirm, nullptr,
                          cv::EmptyString(), cv::EmptyString(), Localization::Get(cv::Str(kCapRiseButton)),
                          cv::EmptyString());
        return false;
    }
    if (data->band > kTopBand)
    {
        ShowMessageBoxKey(ItemInventory::TopBandKey());
        return false;
    }
    auto* confirm = cv::Delegate<void()>::FromLambda([uid] { GameUi::ShowUnitPopup(kBandRisePopup, uid); });
    ShowMessageDialog(3, Localization::Get(cv::Str(kBandRiseText)), confirm, nullptr, cv::EmptyString(), cv::EmptyString(),
                      Localization::Get(cv::Str(kBandRiseButton)), cv::EmptyString());
    return false;
}
}  // namespace

namespace
{
constexpr int32_t kSlotChangeRequest = RequestCode::SlotMove;

template <class Stack>
bool SendStackSlotChange(int32_t inventory, Stack* stack, int32_t slotCode, RequestListener* success,
                         RequestListener* error)
{
    if (stack == nullptr || !stack->IsValid() || stack->get_SlotCode() == slotCode)
        return false;
    // Blocking: a request the gate cannot send now waits and is sent again, so it counts as asked.
    ServerResultHandlers::SendShared(kSlotChangeRequest, cv::BoxValue<int32_t>(inventory),
                                     cv::DecimalText(stack->get_UniqueId()), cv::DecimalText(slotCode), cv::EmptyString(),
                                     true, success, error);
    return true;
}

// The action record of a use's answer (its JSON under the action data key): null when the answer
// has none; a text that is no record is logged.
UserValueRecord* ActionRecordOf(ServerRequest* answer)
{
    auto* bag = answer != nullptr ? cv::As<ParamBag>(answer->get_Result()) : nullptr;
    if (bag == nullptr || !bag->Contains(RewardManager::ActionDataKey()))
        return nullptr;
    try
    {
        return JsonUtil::Deserialize<UserValueRecord>(bag->GetText(RewardManager::ActionDataKey()));
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The answer to an item's use was not read: {0}"), e->get_Message()));
        return nullptr;
    }
}

// Category 9's effect: the answer's action record carries the unit's character's new bond points
// as its C text. An answer without the record, or a text that is no int, is logged and changes
// nothing.
void SetBondPointsFromAnswer(UserValueRecord* record, int64_t unitUniqueId)
{
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitUniqueId);
    if (unit == nullptr || record == nullptr || cv::Str::IsNullOrEmpty(record->GetC()))
        return;
    try
    {
        const int32_t points = CommonUtil::ToInt(record->GetC().Get());
        CharacterBondManager::get_Instance()->SetBondPoints(unit->get_UnitData()->get_CharacterId(), points);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The bond points of an item's use were not read: {0}"), e->get_Message()));
    }
}
}  // namespace

bool ItemInventory::SendSlotChange(ListEntry* stack, int32_t slotCode, RequestListener* success, RequestListener* error)
{
    return SendStackSlotChange(1, stack, slotCode, success, error);
}

bool MaterialInventory::SendSlotChange(ServerDataEntry* stack, int32_t slotCode, RequestListener* success,
                                       RequestListener* error)
{
    return SendStackSlotChange(2, stack, slotCode, success, error);
}

cv::Str ItemInventory::CategoryKey(int32_t number)
{
    return number >= 1 && number <= static_cast<int32_t>(std::size(kCategoryKeys)) ? cv::Str(kCategoryKeys[number - 1])
                                                                                    : cv::Str();
}

bool ItemInventory::IsUsableNow(ListEntry* stack)
{
    if (stack == nullptr || stack->row == nullptr)
        return false;
    UserProfile* profile = UserProfile::get_Instance();
    switch (stack->row->labelNo)
    {
    case 1: return profile->IsState3() && profile->GetModeCode() == 1;
    case 2: return profile->IsState2();
    case 9: return true;
    default: return false;
    }
}

int32_t ItemInventory::CategoryNumber(cv::Str categoryKey)
{
    if (categoryKey.IsNull())
        return 0;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kCategoryKeys)); ++i)
        if (categoryKey == cv::Str(kCategoryKeys[i]))
            return i + 1;
    return 0;
}

void ItemInventory::CloseMenus() { GameUi::CloseAllMenus(); }

bool ItemInventory::UseItem(ListEntry* stack, int32_t count, int64_t unitUniqueId)
{
    if (count <= 0 || stack == nullptr)
    {
        CloseMenus();
        return false;
    }
    if (FindStack(stack->get_Id(), -count) == nullptr)
        return false;
    const int32_t category = stack->row != nullptr ? CategoryNumber(stack->row->categoryKey) : 0;
    CharacterUnitModel* unit = unitUniqueId != 0 ? UnitRosterManager::get_Instance()->TryGet(unitUniqueId) : nullptr;
    const bool needsUnit = category == 1 || category == 2 || category == 3 || category == 9;
    if (needsUnit && unit == nullptr)
    {
        GameUi::SendToPopup11(NoTargetKey());
        return false;
    }
    if ((category == 1 && unit->GetCurrentStatA() >= unit->ComputeStatA()) ||
        (category == 2 && unit->GetCurrentStatB() >= unit->ComputeStatB()))
    {
        ShowMessageBoxKey(StatFullKey());
        return false;
    }
    if (category == 3 && !LevelCapAllowsUse(unit))
        return false;
    if (category == 6 && UserProfile::get_Instance()->GetStateCode() != 1)
    {
        ShowMessageBoxKey(LeaveRefusedKey());
        return false;
    }
    if (category == 8 && DataRecordSet::get_Instance()->GetCurrentCount() >= LanternLimit())
    {
        ShowMessageBoxKey(LanternFullKey());
        return false;
    }
    if (category == 7 && UnitRosterManager::get_Instance()->IsFull())
    {
        UnitRosterManager::get_Instance()->ConfirmCapacityExpansion();
        return false;
    }
    auto* record = UserValueRecord::Make(kUseAction, {cv::DecimalText(stack->get_UniqueId())});
    if (unitUniqueId != 0)
        record->SetC(cv::DecimalText(unitUniqueId));
    auto* onUsed = RequestListener::FromLambda([this, stack, unitUniqueId, category](ServerRequest* answer) {
        OnItemUsed(answer, stack, unitUniqueId, category);
    });
    auto* onError = RequestListener::FromLambda([](ServerRequest*) { CloseMenus(); });
    return RewardManager::get_Instance()->SendUserAction(record, onUsed, onError, 1);
}

void ItemInventory::OnItemUsed(ServerRequest* answer, ListEntry* stack, int64_t unitUniqueId, int32_t category)
{
    if ((category == 1 || category == 2) && stack != nullptr && stack->row != nullptr)
    {
        // The unit's battle unit when it is in a battle, else its roster model.
        const int32_t amount = RecoveryAmount(stack->row->amount);
        if (!BattleLink::RestoreUnit(unitUniqueId, category == 1, amount))
        {
            CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitUniqueId);
            if (unit == nullptr)
                return;
            if (category == 1)
                unit->AdjustStatA(false, static_cast<float>(amount));
            else
                unit->AdjustStatB(false, static_cast<float>(amount));
        }
        GameUi::RefreshPopup(kUnitValuePopup);
        GameUi::RefreshPopupRoot();
        GameUi::RefreshValuePanel(category == 1 ? GameUi::kValuePanelA : GameUi::kValuePanelB);
    }
    // Category 3: the record's C text, when there is one, is the JSON list of the units' new
    // progress; the open detail screen shows each unit's change.
    if (category == 3)
        if (UserValueRecord* record = ActionRecordOf(answer); record != nullptr && !cv::Str::IsNullOrEmpty(record->GetC()))
        {
            auto* shown = RewardManager::UnitUpdated::FromLambda([](CharacterUnitModel* unit, int32_t oldLevel,
                                                                    float oldProgress) {
                if (GameUi::IsPopupOpen(GameUi::kCharacterDetailPopup))
                    GameUi::ShowLevelChange(unit, oldLevel, unit->get_UnitData()->level, oldProgress,
                                            unit->GetLevelProgress());
            });
            RewardManager::get_Instance()->GrantUnitUpdates(record->GetC(), shown);
            GameUi::RefreshPopupRoot();
        }
    if (category == 6)
    {
        DataRecordSet::get_Instance()->SetCurrentFlag();
        if (UserProfile::get_Instance()->IsState3())
        {
            FlowLink::StartPartyExit();
            GameUi::RefreshAllPopups();
        }
        else if (FlowLink::CurrentSceneName() == cv::Str(CV_LIT(ItemInventory::kLeaveSceneName)))
            FlowLink::ReturnHomeKeepData();
    }
    if (category == 8)
    {
        GameUi::SendToPopup11(LanternUsedKey());
        GameUi::RefreshValuePanel(GameUi::kLanternPanel);
    }
    if (category == 9)
        SetBondPointsFromAnswer(ActionRecordOf(answer), unitUniqueId);
    GameUi::RefreshItemBar();
    GameUi::SendToPopup11(ItemUsedKey());
}

bool ItemInventory::Combine(int32_t slotCode, cv::Str inputKey, int32_t times, cv::Delegate<void(ListEntry*)>* callback)
{
    auto* inputs = cv::New<cv::List<ListEntry*>>();
    for (ListEntry* s : *stacks)
        if (s->row != nullptr && s->row->nameKey == inputKey && s->get_SlotCode() == slotCode)
            inputs->Add(s);
    ItemCombineRecord* recipe = nullptr;
    int64_t needed = 0;
    if (!CheckCombination(inputKey, times, inputs->get_Count(), recipe, needed))
        return false;
    auto* sent = cv::New<cv::List<int64_t>>();
    for (int32_t i = 0; i < needed; ++i)
        sent->Add((*inputs)[i]->get_UniqueId());
    auto* record = UserValueRecord::Make(kCombineItemAction, {JsonUtil::Serialize(sent)});
    auto* onDone = RequestListener::FromLambda([this, sent, callback](ServerRequest*) {
        if (callback == nullptr)
            return;
        auto* held = cv::New<cv::List<ListEntry*>>();
        for (ListEntry* s : *stacks)
            if (sent->Contains(s->get_UniqueId()))
                held->Add(s);
        for (ListEntry* s : *held)
            callback->Invoke(s);
    });
    return RewardManager::get_Instance()->SendUserAction(record, onDone, nullptr, 1);
}

bool MaterialInventory::Combine(int32_t slotCode, cv::Str inputKey, int32_t times, cv::Delegate<void()>* callback)
{
    ServerDataEntry* stack = nullptr;
    for (ServerDataEntry* s : *stacks)
        if (s->row != nullptr && s->row->nameKey == inputKey && s->get_SlotCode() == slotCode)
        {
            stack = s;
            break;
        }
    ItemCombineRecord* recipe = nullptr;
    int64_t needed = 0;
    if (!CheckCombination(inputKey, times, stack != nullptr ? stack->get_Count() : 0, recipe, needed))
        return false;
    auto* record = UserValueRecord::Make(ItemInventory::kCombineMaterialAction,
                                         {cv::DecimalText(stack->get_UniqueId()), cv::DecimalText(times)});
    auto* onDone = RequestListener::FromLambda([callback](ServerRequest*) {
        if (callback != nullptr)
            callback->Invoke();
    });
    return RewardManager::get_Instance()->SendUserAction(record, onDone, nullptr, 1);
}
}  // namespace Game
