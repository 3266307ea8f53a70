// The track automation: while track 2 is switched on and charged, the items an answer delivers are
// combined by recipe and, with the item storage full, sold; the equipment of the selected grades
// is sold. And the pending start, sent with the current party.
#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Links/FlowLink.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Data/UiNameCode.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// Bits 1 and 2, so grades 1 and 2 are the ones selected for sale until the player stores another
// mask.
constexpr int32_t kDefaultGradeMask = 3;
// Recipes whose output is a material are left to the player: the automation combines into items.
constexpr int32_t kExcludedOutputKind = 40;
// The same number that ProcessObtainedRewards accepts as an item reward, so the result of a
// combination is shown as an item.
constexpr int32_t kItemRewardKind = 20;
// The scene mode a pending start runs in.
constexpr int32_t kStartSceneMode = 2;

// The store works with boxed values, so the fallback is boxed on the way in and whatever comes
// back is converted to bool.
bool ReadBool(cv::Str key, bool fallback)
{
    return ValueConvert::ToBool(ParameterStore::GetChecked(key, cv::BoxValue<bool>(fallback)).Get());
}

void WriteBool(cv::Str key, bool value) { ParameterStore::SetChecked(key, cv::BoxValue<bool>(value)); }

ItemCombineRecord* RecipeOf(cv::Str inputKey)
{
    // Matches on the input side of the recipe. The result can be null and both callers test it:
    // AutoProcessItems skips the item, RequestCombine shows a message.
    return MasterDataRegistry::get_Instance()->get_ItemCombineTable()->Find(
        [&](ItemCombineRecord* r) { return r->inputKey == inputKey; });
}

// The keys as a JSON list of texts.
cv::Str KeysJson(cv::List<cv::Str>* keys)
{
    auto* list = cv::New<cv::List<System::String*>>();
    for (cv::Str key : *keys)
        list->Add(key.Get());
    return JsonUtil::Serialize(list);
}

// Turns a key text into a uid. Empty, malformed, negative or too large texts all give 0, so a
// caller cannot tell them apart from the text "0".
int64_t ParseUid(cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(text))
        return 0;
    bool negative = false, overflow = false;
    uint64_t magnitude = 0;
    // The sign comes back apart from the magnitude, so without the negative test "-5" would be
    // read as uid 5. The limit is checked before the cast: 9223372036854775808 fits the unsigned
    // magnitude but not int64_t, and gives 0.
    if (!cv::ParseInteger(text.Chars(), text.Length(), negative, magnitude, overflow) || overflow || negative ||
        magnitude > static_cast<uint64_t>(INT64_MAX))
        return 0;
    return static_cast<int64_t>(magnitude);
}

void InvokeIfSet(UserCollectionModel::Callback* callback)
{
    if (callback != nullptr)
        callback->Invoke();
}
}  // namespace

// --- Settings ----------------------------------------------------------------------------------

int32_t UserCollectionModel::GetSellGradeMask()
{
    return ValueConvert::ToInt(ParameterStore::GetChecked(GradeMaskKey(), cv::BoxValue<int32_t>(kDefaultGradeMask)).Get());
}

void UserCollectionModel::SetSellGradeMask(int32_t mask) { ParameterStore::SetChecked(GradeMaskKey(), cv::BoxValue<int32_t>(mask)); }
bool UserCollectionModel::GetAutoSellItems() { return ReadBool(AutoSellItemsKey(), true); }
void UserCollectionModel::SetAutoSellItems(bool value) { WriteBool(AutoSellItemsKey(), value); }
bool UserCollectionModel::GetAutoCombine() { return ReadBool(AutoCombineKey(), true); }
void UserCollectionModel::SetAutoCombine(bool value) { WriteBool(AutoCombineKey(), value); }
bool UserCollectionModel::GetAutoSellEquipment() { return ReadBool(AutoSellEquipmentKey(), true); }
void UserCollectionModel::SetAutoSellEquipment(bool value) { WriteBool(AutoSellEquipmentKey(), value); }

// The range check also keeps the shift between 0 and 4; grade 0 would otherwise shift by -1, which
// is undefined.
int32_t UserCollectionModel::GetGradeBit(int32_t grade) { return grade >= 1 && grade <= 5 ? 1 << (grade - 1) : 0; }

// With mask 3, grade 2 has bit 2 and is selected, while grade 3 has bit 4 and is not. A grade
// outside 1-5 has no bit and matches no mask.
bool UserCollectionModel::IsGradeSelected(int32_t grade) { return (GetSellGradeMask() & GetGradeBit(grade)) != 0; }

// --- Automation --------------------------------------------------------------------------------

bool UserCollectionModel::IsLootAutomationOn() const
{
    // All three must hold: a value of 0 stops the automation even while the switch is on. The two
    // processing methods test this again themselves because they can be called directly.
    return HasEntry(2) && GetEntryValue(2) > 0 && IsEntryActive(2);
}

// Sorts the delivered rewards into item and equipment keys and hands each list to its own step.
// The callbacks are reached only through a bulk sale: an early return or a combination calls
// neither, and an answer with both items and equipment can lead to two sales that each report to
// the same callbacks.
void UserCollectionModel::ProcessObtainedRewards(ServerRequest* answer, Callback* onDone, Callback* onError)
{
    if (!IsLootAutomationOn() || answer == nullptr || cv::As<ParamBag>(answer->get_Result()) == nullptr)
        return;
    UserValueRecord* record = ReadActionAnswer(answer);
    if (record == nullptr || record->entries == nullptr)
        return;
    auto* itemKeys = cv::New<cv::List<cv::Str>>();
    auto* equipmentKeys = cv::New<cv::List<cv::Str>>();
    for (UserValueEntry* reward : *record->entries)
    {
        if (reward == nullptr)
            continue;
        // int1 is the reward's kind and text2 the key of the delivered piece; rewards of other
        // kinds are ignored.
        if (reward->int1 == 20 || reward->int1 == 21)
            itemKeys->Add(reward->text2);
        else if (reward->int1 == 30 || reward->int1 == 31)
            equipmentKeys->Add(reward->text2);
    }
    if (itemKeys->get_Count() > 0)
        AutoProcessItems(itemKeys, onDone, onError);
    if (equipmentKeys->get_Count() > 0)
        AutoSellEquipment(equipmentKeys, onDone, onError);
}

// Combines first and sells afterwards, so only keys that found no usable recipe are offered for
// sale. The caller's list is changed: combined keys are removed from it.
void UserCollectionModel::AutoProcessItems(cv::List<cv::Str>* itemKeys, Callback* onDone, Callback* onError)
{
    if (!IsLootAutomationOn() || itemKeys == nullptr)
        return;
    const bool sellItems = GetAutoSellItems();
    const bool combine = GetAutoCombine();
    ServerStorage* storage = ServerStorage::get_Instance();
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    if (combine)
    {
        // Runs from the end because RemoveAt shifts the later keys down. Removing index 1 of three
        // leaves index 0, the next one visited, in place.
        for (int32_t i = itemKeys->get_Count() - 1; i >= 0; --i)
        {
            const cv::Str key = (*itemKeys)[i];
            ListEntry* entry = ServerApiCall::FindEntry(key);
            if (entry == nullptr)
                continue;
            const int32_t id = entry->get_Id();
            const cv::Str itemKey = entry->GetItemKey();
            // Counts what the storage holds of this item, not just what the answer delivered: with
            // an inputCount of 3, two older pieces and one new one are enough.
            const int32_t owned = storage->FindAll(id, itemKey)->get_Count();
            ItemCombineRecord* recipe = RecipeOf(key);
            // An inputCount below 1 must be refused here, since any owned count would satisfy it.
            // A key skipped in this loop stays in the list and may still be sold below.
            if (recipe == nullptr || recipe->inputCount < 1 || UiNameCode::FromName(recipe->outputKind) == kExcludedOutputKind ||
                owned < recipe->inputCount)
                continue;
            // INT32_MIN has no positive counterpart in 32 bits, so negating it below would
            // overflow; it is replaced by the largest cost.
            const int32_t cost = recipe->cost == INT32_MIN ? INT32_MAX : recipe->cost;
            // A cost is asked about as a negative change: a cost of 100 checks whether the
            // currency can change by -100.
            if (!UserProfile::get_Instance()->CanChangeCurrencyA(-cost))
                continue;
            ItemRecord* output = data->get_ItemTable()->Find([&](ItemRecord* r) { return r->nameKey == recipe->outputKey; });
            RequestCombine(id, itemKey, 1, output, recipe->outputCount);
            itemKeys->RemoveAt(i);
        }
    }
    // Items are sold only when the storage is full. The count test also protects the access to the
    // first key further down.
    if (!sellItems || !storage->IsFull(1) || itemKeys->get_Count() == 0)
        return;
    auto* candidates = cv::New<cv::List<cv::Str>>();
    for (cv::Str key : *itemKeys)
    {
        ListEntry* entry = ServerApiCall::FindEntry(key);
        if (entry != nullptr && entry->get_Count() > 0 && storage->sellable->Contains(entry))
            candidates->Add(key);
    }
    // This number is not part of the request; RequestBulkAction only passes it on to the result
    // display. It is 0 when the first key has no entry.
    ListEntry* first = ServerApiCall::FindEntry((*itemKeys)[0]);
    RequestBulkAction(kItemSaleAction, first != nullptr ? first->get_Id() : 0, candidates, onDone, onError);
}

void UserCollectionModel::AutoSellEquipment(cv::List<cv::Str>* equipmentKeys, Callback* onDone, Callback* onError)
{
    if (!IsLootAutomationOn() || equipmentKeys == nullptr)
        return;
    if (!GetAutoSellEquipment())
        return;
    const int32_t mask = GetSellGradeMask();
    UserStorage* container = UserStorage::get_Instance();
    auto* candidates = cv::New<cv::List<cv::Str>>();
    int32_t firstNumber = 0;
    bool firstSeen = false;
    for (cv::Str key : *equipmentKeys)
    {
        DataEntry* piece = container->GetOrNull(ParseUid(key));
        if (piece == nullptr)
            continue;
        // A separate flag marks the first piece found, so a first number of 0 is not replaced by a
        // later piece's. The number is taken before the grade test and serves only the result
        // display.
        if (!firstSeen)
        {
            firstSeen = true;
            firstNumber = piece->GetEquipmentIdIfValid();
        }
        // A piece without its second record counts as grade 0, which has no bit, so it is never
        // picked for sale.
        const int32_t grade = piece->get_Second() != nullptr ? piece->get_Second()->rarity : 0;
        cv::List<DataEntry*>* bag = container->GetListForKind(1);
        // A piece is sold only if its grade is selected, its first mark is not above 0 and it is
        // in the list for kind 1. With mask 3, rarity 2 passes the grade test and rarity 3 is
        // kept.
        if ((mask & GetGradeBit(grade)) != 0 && piece->GetFirstMark() <= 0 && bag != nullptr && bag->Contains(piece))
            candidates->Add(key);
    }
    if (candidates->get_Count() > 0)
        RequestBulkAction(kEquipmentSaleAction, firstNumber, candidates, onDone, onError);
}

// Checks recipe, stock and currency itself, so it can be called without the automation's tests. A
// missing recipe or too few inputs shows a message; a cost that cannot be paid returns silently.
void UserCollectionModel::RequestCombine(int32_t itemId, cv::Str itemKey, int32_t times, ItemRecord* outputItem,
                                         int32_t outputCount)
{
    ItemCombineRecord* recipe = RecipeOf(itemKey);
    if (recipe == nullptr)
    {
        ShowMessageBoxKey(MissingRecipeKey());
        return;
    }
    cv::List<ListEntry*>* inputs = ServerStorage::get_Instance()->FindAll(itemId, itemKey);
    // The product is taken in 64 bits: 100000 times 50000 is 5000000000, which would overflow an
    // int32_t. Negative products are refused.
    const int64_t needed = int64_t{times} * recipe->inputCount;
    if (needed < 0 || inputs->get_Count() < needed)
    {
        ShowMessageBoxKey(NotEnoughInputsKey());
        return;
    }
    const int64_t cost = int64_t{times} * recipe->cost;
    // Limiting the cost to 2147483647 either way ensures that its negated value fits the int32_t
    // cast.
    if (cost > INT32_MAX || cost < -INT32_MAX || !UserProfile::get_Instance()->CanChangeCurrencyA(static_cast<int32_t>(-cost)))
        return;
    auto* keys = cv::New<cv::List<cv::Str>>();
    // Uses the first matching pieces in storage order; the stock check above keeps the index
    // inside the list.
    for (int32_t i = 0; i < needed; ++i)
        keys->Add((*inputs)[i]->GetTextIfValid());
    auto* record = UserValueRecord::Make(kCombineAction, {KeysJson(keys)});
    const int32_t recipeValue = recipe->id;
    const cv::Str outputKey = outputItem != nullptr ? outputItem->nameKey : recipe->outputKey;
    // The values are captured by copy because the listener runs after this method has returned.
    // The display is filled from the recipe, not from the answer.
    auto* done = RequestListener::FromLambda([recipeValue, outputKey, outputCount](ServerRequest*) {
        GameUi::ShowAutomationResult(kCombineAction, recipeValue, kItemRewardKind, outputKey, outputCount);
    });
    RewardManager::get_Instance()->SendUserAction(record, done, nullptr, 0);
}

// Sends the keys as one JSON text under the given action code; item and equipment sales share this
// path.
void UserCollectionModel::RequestBulkAction(int32_t code, int32_t number, cv::List<cv::Str>* keys, Callback* onDone,
                                            Callback* onError)
{
    auto* record = UserValueRecord::Make(code, {KeysJson(keys)});
    auto* done = RequestListener::FromLambda([code, number, onDone](ServerRequest* answer) {
        UserValueRecord* result = ReadActionAnswer(answer);
        // The last entry is shown as the result, and only when the answer holds at least two; with
        // one entry nothing is shown.
        if (result != nullptr && result->entries != nullptr && result->entries->get_Count() > 1)
        {
            UserValueEntry* last = (*result->entries)[result->entries->get_Count() - 1];
            if (last != nullptr)
                GameUi::ShowAutomationResult(code, number, last->int1, last->text1, last->int2);
        }
        // Runs whether or not there was a result to show, so the caller can continue in both
        // cases.
        InvokeIfSet(onDone);
    });
    auto* failed = RequestListener::FromLambda([onError](ServerRequest*) { InvokeIfSet(onError); });
    RewardManager::get_Instance()->SendUserAction(record, done, failed, 0);
}

// --- Pending start -----------------------------------------------------------------------------

void UserCollectionModel::TryStartPending()
{
    if (pendingStart != nullptr)
        StartPending();
}

void UserCollectionModel::StartPending()
{
    if (pendingStart == nullptr)
        return;
    UserProfile* profile = UserProfile::get_Instance();
    // The mode must be set before it is read back, because the value read is what the start
    // request carries.
    profile->SetModeCode(1);
    const int32_t mode = profile->get_ModeCode();
    const int32_t party = UnitRosterManager::get_Instance()->parties->ActiveNumber(1);
    auto* done = RequestListener::FromLambda([this](ServerRequest* answer) { OnPendingStarted(answer); });
    DataRecordSet::get_Instance()->SendStart(mode, pendingStart->number, party, done, nullptr);
}

void UserCollectionModel::OnPendingStarted(ServerRequest*)
{
    // The record is checked again because Reset may have dropped it between sending the request
    // and receiving the answer.
    if (pendingStart == nullptr)
        return;
    UserProfile* profile = UserProfile::get_Instance();
    profile->ResetManagers();
    FlowLink::SetSceneMode(kStartSceneMode);
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    roster->ActivateParty(profile->get_ModeCode(), 0, true, false);
    auto* entryNames = cv::New<cv::List<cv::Str>>();
    entryNames->Add(CV_LIT(u"unitItems"));
    entryNames->Add(CV_LIT(u"unitSkills"));
    for (CharacterUnitModel* unit : *roster->get_PartyUnitList())
    {
        if (unit == nullptr || unit->get_Data() == nullptr)
            continue;
        UserUnitData* data = unit->get_Data();
        // A single unit at 0 or below ends the whole method with a message, so SaveUnits and
        // FinishStart are not reached.
        if (data->get_Property6() <= 0)
        {
            ShowMessageBoxKey(UnitNotReadyKey());
            return;
        }
        unit->RefreshEffects();
        unit->RefillStats();
        roster->SendUnitItemsRequest(data->get_UnitKey(), 0, entryNames);
    }
    // Placed after the loop so that the units are saved once, with the refreshed effects and
    // refilled stats of the whole party.
    roster->SaveUnits();
    DataRecordSet::get_Instance()->FinishStart();
}
}  // namespace Game
