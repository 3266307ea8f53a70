// The roster's services around its units: new units from weighted character pools with a rolled
// band, the unit requests to the server and their answers, the capacity expansion, the level
// tables and the small display helpers.
#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/ProfileRecords.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Units/UnitExtraState.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Records/ObtainedUnitRecord.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Common/Localization.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Data/UiNameCode.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
namespace
{
MasterDataRegistry* RosterTables() { return MasterDataRegistry::get_Instance(); }

// State for the static services, which have no roster instance to keep it in: the replaceable
// sender, the callback of the capacity request and the figure that request's answer has to show.
struct RosterStatics
{
    UnitRosterManager::RequestSender sender = nullptr;
    RequestDone* capacityDone = nullptr;
    // The increase the pending capacity expansion gives (one is under way at a time: its box blocks).
    int32_t pendingIncrease = 0;
};
RosterStatics& RosterState() { return cv::Statics<RosterStatics>(); }

cv::Str NoText() { return cv::EmptyString(); }

// The answer of a capacity expansion: the new capacity step in the record's second text.
void OnCapacityExpanded(UserValueRecord* response, int32_t increase)
{
    // Without a record the profile keeps its old step, and neither the popup nor the message box
    // is reached.
    if (response == nullptr)
        return;
    // The step comes from the answer instead of being counted up here, so the profile takes the
    // server's figure even when it differs from the old step plus one.
    UserProfile::get_Instance()->SetLevelA(ValueConvert::ToInt(response->GetC().Get()), true);
    GameUi::SendToPopup11(CV_LIT(u"RefreshCapacity"));
    ShowMessageBoxKey(Localization::Format(UnitRosterManager::CapacityDoneTextKey(), increase));
}

// The callback carries the response and nothing else, so the increase travels through
// pendingIncrease, which ExpandCapacity sets before it sends.
void CapacityAnswer(UserValueRecord* response) { OnCapacityExpanded(response, RosterState().pendingIncrease); }
}  // namespace

// The success handler runs even without a request and then gets a null bag, which is why
// OnUnitsUpdated begins with a null test.
void UnitActionAnswer::Completed(ServerRequest* request)
{
    if (onSuccess != nullptr)
        onSuccess->Invoke(request != nullptr ? cv::As<ParamBag>(request->get_Result()) : nullptr);
}

void UnitActionAnswer::Failed(ServerRequest*)
{
    if (onError != nullptr)
        onError->Invoke();
}

// --- New units ------------------------------------------------------------------------------------

int32_t UnitRosterManager::RollBand(int32_t input) { return CharacterUnitModel::RollBandNumber(input); }

// Scans the whole link table on each call and returns a new list, so a caller may change the list
// but not the rows, which belong to the table.
cv::List<CharacterLinkRecord*>* UnitRosterManager::GetPoolRows(cv::Str poolKey)
{
    auto* rows = cv::New<cv::List<CharacterLinkRecord*>>();
    CharacterLinkTable* table = RosterTables()->get_CharacterLinkTable();
    for (int32_t i = 0, n = table->Count(); i < n; ++i)
    {
        CharacterLinkRecord* row = table->GetAt(i);
        // Rows of weight 0 or less are dropped here, so the weights that PickPoolCharacter draws
        // from are at least 1 each.
        if (row != nullptr && row->weight > 0 && row->poolKey == poolKey)
            rows->Add(row);
    }
    return rows;
}

bool UnitRosterManager::HasPoolRows(cv::Str poolKey) { return GetPoolRows(poolKey)->get_Count() > 0; }

// The weights are copied in row order, so the drawn index fits both lists. With two rows of
// weights 1 and 3, the second is drawn three times as often as the first.
int32_t UnitRosterManager::PickPoolCharacter(cv::Str poolKey)
{
    cv::List<CharacterLinkRecord*>* rows = GetPoolRows(poolKey);
    if (rows->get_Count() == 0)
        return 0;
    auto* weights = cv::New<cv::List<int32_t>>();
    for (CharacterLinkRecord* row : *rows)
        weights->Add(row->weight);
    const int32_t index = PickWeightedIndex(weights);
    // Covers a draw that yields no usable index; without it the row access below could leave the
    // list.
    if (index < 0 || index >= rows->get_Count())
        return 0;
    const int32_t id = (*rows)[index]->characterId;
    // A row can name a character the table lacks. Such a draw counts as a miss and is not
    // repeated, so that row's share of the weight yields no unit.
    return RosterTables()->get_CharacterTable()->Get(id) != nullptr ? id : 0;
}

CharacterUnitModel* UnitRosterManager::CreateObtainedUnit(cv::Str recordJson, int32_t characterId, int32_t category,
                                                          int32_t bandInput, bool save)
{
    // Tested before the record is parsed, so an unknown character returns null without a log entry
    // even if its record is damaged too.
    if (RosterTables()->get_CharacterTable()->Get(characterId) == nullptr)
        return nullptr;
    // Stays null for an empty text, which then ends in the same logged refusal as a record with
    // key 0.
    ObtainedUnitRecord* record = nullptr;
    if (!cv::Str::IsNullOrEmpty(recordJson))
    {
        try
        {
            record = JsonUtil::Deserialize<ObtainedUnitRecord>(recordJson);
        }
        catch (JsonException* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"The obtained unit of character {0} has a damaged record: {1}"),
                                      cv::DecimalText(characterId), e->get_Message()));
            return nullptr;
        }
    }
    // Without the server's record there is no key to register and the unit would be one the server
    // does not know: none is made.
    if (record == nullptr || record->unitKey == 0)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The obtained unit of character {0} came without its record (key); no "
                                         u"unit was added"),
                                  cv::DecimalText(characterId)));
        return nullptr;
    }
    return AddObtained(record->unitKey, record->capPreset, characterId, category, bandInput, save);
}

CharacterUnitModel* UnitRosterManager::AddObtained(int64_t key, int32_t capPreset, int32_t characterId,
                                                   int32_t category, int32_t bandInput, bool save)
{
    // The band is settled before the unit is made: an input of 3 stays 3, 100 or 101 is drawn from
    // its rate row, and 7 becomes 1. A refused unit returns below, before anything is saved or
    // registered.
    CharacterUnitModel* unit = CreateUnit(key, characterId, category, 0, RollBand(bandInput), capPreset);
    if (unit == nullptr)
        return nullptr;
    // Saving covers the unit list alone. The registration below is done for a category-0 unit even
    // when save is false.
    if (save)
        SaveUnits();
    // The key the unit holds: for a unit made here it is the newly drawn one.
    if (category == kMainCategory)
        Register(cv::DecimalText(unit->get_UnitData()->get_UnitKey()));
    return unit;
}

CharacterUnitModel* UnitRosterManager::CreateUnitFromPool(cv::Str poolKey, int32_t category, int32_t bandInput,
                                                          bool save)
{
    const int32_t id = PickPoolCharacter(poolKey);
    // Key 0 makes AddObtained's unit take a new key, and the cap preset is fixed at 1, since no
    // server record supplies either value here.
    return id == 0 ? nullptr : AddObtained(0, 1, id, category, bandInput, save);
}

int32_t UnitRosterManager::CreateUnitsFromPool(cv::Str poolKey, int32_t category, int32_t count, int32_t bandInput,
                                               bool save)
{
    // A data-given count is bounded by what can be taken: the free room of the roster proper.
    int32_t bound = count;
    // With 4 free places a count of 10 makes at most 4 units in category 0, while category 11
    // keeps the full 10. A bound of 0 or less skips the loop.
    if (category == kMainCategory && bound > GetFreeRoom())
        bound = GetFreeRoom();
    int32_t made = 0;
    // A draw that gives no unit still uses up its turn, so the result can be below the bound. With
    // save set, the unit list is written once per unit made, not once at the end.
    for (int32_t i = 0; i < bound; ++i)
        made += CreateUnitFromPool(poolKey, category, bandInput, save) != nullptr ? 1 : 0;
    return made;
}

// --- Guest group ----------------------------------------------------------------------------------

bool UnitRosterManager::ClearGroup(int32_t group, bool save)
{
    // The test keeps other categories, such as 12, away from ClearCategory.
    if (group != kGuestGroup && group != kMainCategory)
        return false;
    return ClearCategory(group, save);
}

CharacterUnitModel* UnitRosterManager::CreateGuestUnit(cv::Str poolKey, int32_t group, int32_t bandInput, bool save)
{
    const int32_t id = PickPoolCharacter(poolKey);
    // The empty text sends CreateGuestFromText down its path without a saved form, so the key and
    // the level value are new.
    return id == 0 ? nullptr : CreateGuestFromText(cv::EmptyString(), id, group, bandInput, save);
}

CharacterUnitModel* UnitRosterManager::CreateGuestFromText(cv::Str savedText, int32_t characterId, int32_t group,
                                                           int32_t bandInput, bool save)
{
    // Both refusals come before the text is parsed and are not logged; a damaged text is.
    if (group != kGuestGroup || RosterTables()->get_CharacterTable()->Get(characterId) == nullptr)
        return nullptr;
    GuestUnitSave* saved = nullptr;
    if (!cv::Str::IsNullOrEmpty(savedText))
    {
        try
        {
            saved = JsonUtil::Deserialize<GuestUnitSave>(savedText);
        }
        catch (JsonException* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"The saved guest unit of character {0} is damaged: {1}"),
                                      cv::DecimalText(characterId), e->get_Message()));
            return nullptr;
        }
    }
    // A saved form whose unitUid is 0 is treated like no saved form here: the unit gets a new key.
    const int64_t key = saved != nullptr ? saved->unitUid : 0;
    CharacterUnitModel* unit = CreateUnit(key, characterId, group, 0, bandInput, 1);
    if (unit == nullptr)
        return nullptr;
    // A saved level value of 0 or less is ignored, and the unit keeps the cap it was created with.
    if (saved != nullptr && saved->levelValue > 0)
    {
        // The level value rolled when the guest first came, not a new one.
        UserUnitData* data = unit->get_UnitData();
        // The cap is set before the two stats are computed, so a stat that depends on it follows
        // the saved value and not the new roll.
        data->set_LevelCap(saved->levelValue);
        data->set_StatA(unit->ComputeStatA());
        data->set_StatB(unit->ComputeStatB());
    }
    // No key is registered in this method, unlike in AddObtained, which registers the keys of
    // category-0 units.
    if (save)
        SaveUnits();
    return unit;
}

int32_t UnitRosterManager::RefreshAll()
{
    // A fresh bonus record: the next effect refresh of each unit builds it again with the units
    // the roster now holds.
    for (CharacterUnitModel* unit : *mainUnits)
        unit->bonuses = nullptr;
    for (CharacterUnitModel* unit : *reserveUnits)
        unit->bonuses = nullptr;
    // Counts the units in both lists, whether or not they had a bonus record to drop. No effect
    // has been recomputed at this point.
    return mainUnits->get_Count() + reserveUnits->get_Count();
}

// --- Server requests ------------------------------------------------------------------------------

void UnitRosterManager::SetRequestSender(RequestSender sender) { RosterState().sender = sender; }

// Packs the kind and the three texts into one bag under fixed keys; the meaning of A, B and C
// depends on the kind. SendUnitItems, for example, puts the unit key in A, while SendUnitsUpdate
// puts its whole list there.
bool UnitRosterManager::SendRequest(int32_t code, int32_t kind, cv::Str textA, cv::Str textB, cv::Str textC,
                                    bool blocking, RequestListener* completed, RequestListener* failed)
{
    auto* bag = cv::New<ParamBag>();
    // The wire's own keys of the action family: a bag key the message does not know is not sent.
    bag->Set(CV_LIT(ResultKeys::kind), cv::BoxValue<int32_t>(kind));
    // Null texts are swapped for the empty text before they are unwrapped, so the bag holds a text
    // object under each of the three keys.
    bag->Set(CV_LIT(ResultKeys::argA), (textA.IsNull() ? NoText() : textA).Get());
    bag->Set(CV_LIT(ResultKeys::argB), (textB.IsNull() ? NoText() : textB).Get());
    bag->Set(CV_LIT(ResultKeys::argC), (textC.IsNull() ? NoText() : textC).Get());
    // An installed sender takes the place of the gate completely, and its result is returned as
    // the result of the send.
    if (RosterState().sender != nullptr)
        return RosterState().sender(code, bag, blocking, completed, failed);
    return ServerCallGate::Send(code, bag, blocking, completed, failed, nullptr);
}

bool UnitRosterManager::IsServerReady()
{
    UserProfile* profile = UserProfile::get_Instance();
    return profile->get_ReadyFlag() && profile->GetProgressStep() > 0;
}

bool UnitRosterManager::SendUnitAction(int32_t actionKind, cv::Str textA, cv::Str textB, cv::Str textC, int32_t flag,
                                       cv::Delegate<void(ParamBag*)>* onSuccess, cv::Delegate<void()>* onError)
{
    // Returning here calls neither handler, so the caller learns from the false result alone that
    // no answer will come.
    if (!IsServerReady())
        return false;
    // A new answer object per request keeps the handlers of overlapping actions apart.
    auto* answer = cv::New<UnitActionAnswer>();
    answer->onSuccess = onSuccess;
    answer->onError = onError;
    // A null handler registers no listener, so Completed and Failed are bound just when there is
    // something to call. A nonzero flag makes the request blocking.
    return SendRequest(kUnitActionRequest, actionKind, textA, textB, textC, flag != 0,
                       onSuccess != nullptr ? cv::Bind<&UnitActionAnswer::Completed>(answer) : nullptr,
                       onError != nullptr ? cv::Bind<&UnitActionAnswer::Failed>(answer) : nullptr);
}

bool UnitRosterManager::SendUnitItemsRequest(int64_t key, int32_t value, cv::List<System::String*>* entryNames)
{
    return SendUnitItems(key, value, entryNames);
}

bool UnitRosterManager::SendUnitItemsRequest(int64_t key, int32_t value, cv::List<cv::Str>* entryNames)
{
    return SendUnitItems(key, value, entryNames);
}

// One body for both overloads: the loop variable turns either kind of list entry into a cv::Str.
// The values are read from the unit's record at the time of the call, so a caller must store new
// values before it sends.
template <class TName>
bool UnitRosterManager::SendUnitItems(int64_t key, int32_t value, cv::List<TName>* entryNames)
{
    CharacterUnitModel* unit = TryGet(key);
    if (unit == nullptr || entryNames == nullptr)
        return false;
    auto* pairs = cv::New<cv::List<UpdatePairRecord*>>();
    for (cv::Str name : *entryNames)
    {
        System::Object* entry = unit->get_UnitData()->GetEntryValue(name);
        if (entry == nullptr)
            continue;
        // Values travel as texts: a statA of 120 becomes the name "statA" with the value "120".
        auto* pair = cv::New<UpdatePairRecord>();
        pair->name = name;
        pair->value = ValueConvert::ToText(entry);
        pairs->Add(pair);
    }
    if (pairs->get_Count() == 0)
        return false;
    // Action 2 carries the unit key in A, the caller's value in B and the pairs as JSON in C. No
    // handlers are given, so the outcome of a sent request is not reported back.
    return SendUnitAction(2, cv::DecimalText(key), cv::DecimalText(value), JsonUtil::Serialize(pairs), 1, nullptr,
                          nullptr);
}

// The updates go out in text A, but the answer is read from other places: OnUnitsUpdated takes the
// unit records from B and the results from C.
bool UnitRosterManager::SendUnitsUpdate(cv::List<UnitUpdateRecord*>* updates)
{
    return SendUnitAction(7, JsonUtil::Serialize(updates), NoText(), NoText(), 1,
                          cv::Bind<&UnitRosterManager::OnUnitsUpdated>(this), nullptr);
}

// Works in a fixed order: parse both lists, apply the records one by one, save the roster once,
// then show the popup. An answer without a unit list ends before the save.
void UnitRosterManager::OnUnitsUpdated(ParamBag* response)
{
    if (response == nullptr)
        return;
    // Both lists are read before the first unit changes: a damaged one applies nothing.
    cv::List<UnitUpdateRecord*>* updates = nullptr;
    // May stay null when the answer has no text C; the updates are still applied and the popup
    // receives the null list.
    cv::List<int32_t>* results = nullptr;
    try
    {
        System::String* updateText = response->GetObjectOrDefault<System::String>(CV_LIT(ResultKeys::argB), nullptr);
        if (updateText != nullptr)
            updates = JsonUtil::Deserialize<cv::List<UnitUpdateRecord*>>(updateText);
        System::String* resultText = response->GetObjectOrDefault<System::String>(CV_LIT(ResultKeys::argC), nullptr);
        if (resultText != nullptr)
            results = JsonUtil::Deserialize<cv::List<int32_t>>(resultText);
    }
    catch (JsonException* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The units update answer is damaged and was not applied: {0}"),
                                  e->get_Message()));
        return;
    }
    if (updates == nullptr)
        return;
    // The scene object of the roster's tag (looked up once) hears of each updated unit.
    VexraEngine::GameObject* listener = nullptr;
    try
    {
        listener = VexraEngine::GameObject::FindWithTag(SceneTag());
    }
    catch (System::Exception*)
    {
        listener = nullptr;  // the tag is not defined
    }
    // The levels before the update and the keys of the units updated, index for index (a record of
    // a unit the roster does not hold is passed over in both).
    auto* oldLevels = cv::New<cv::List<int32_t>>();
    auto* keys = cv::New<cv::List<int64_t>>();
    for (UnitUpdateRecord* update : *updates)
    {
        CharacterUnitModel* unit = update != nullptr ? TryGet(update->unitKey) : nullptr;
        if (unit == nullptr)
            continue;
        // The level has to be read before ApplyServerUpdate changes the unit. If a unit goes from
        // level 4 to 6, the popup gets 4 here and can find the new level through the key.
        oldLevels->Add(unit->get_UnitData()->get_Level());
        keys->Add(update->unitKey);
        // Just the key, state, level, xp and the two point counts are filled in; the other members
        // keep the defaults of a new record.
        auto* record = cv::New<UserUnitData>();
        record->set_UnitKey(update->unitKey);
        record->set_State(update->state);
        record->set_Level(update->level);
        record->set_Xp(update->xp);
        record->set_GrowthPoints(update->growthPoints);
        record->set_SkillPoints(update->skillPoints);
        unit->ApplyServerUpdate(record);
        // Tested again for each unit, because an engine object can be destroyed while the pointer
        // to it is still non-null, for instance by a receiver of an earlier message. The send
        // option keeps a listener without a matching method from raising an error.
        if (listener != nullptr && !listener->CvEqualsNull())
            listener->SendMessage(UpdatedMessage(), unit,
                                  static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    }
    SaveUnits();
    // The level-up and unit reveal shows the updated units and the leader's result.
    GameUi::ShowPopup34(oldLevels, keys, results);
}

// --- Capacity -------------------------------------------------------------------------------------

void UnitRosterManager::ConfirmCapacityExpansion()
{
    const int32_t step = UserProfile::get_Instance()->GetLevelA();
    LevelCostTableA* table = RosterTables()->get_LevelCostTableA();
    // Steps are numbered from 1 in the table. With 10 rows, step 9 still offers row 10, while step
    // 10 gets the message that the maximum is reached.
    if (step >= table->Count())
    {
        ShowMessageBoxKey(CapacityMaxMessageKey());
        return;
    }
    LevelCostRecordA* next = table->GetByNumber(step + 1);
    // A gap in the table's numbering ends here without a dialog.
    if (next == nullptr)
        return;
    // Nothing is requested yet: confirming runs ExpandConfirmed, which calls ExpandCapacity, and
    // cancelling has no handler.
    ShowMessageDialog(2, Localization::Get(CapacityTitleKey()), cv::Bind<&UnitRosterManager::ExpandConfirmed>(this),
                      nullptr, UiNameCode::ToName(UiNameCode::FromName(next->priceKind)), cv::DecimalText(next->price),
                      NoText(), NoText());
}

bool UnitRosterManager::ExpandCapacity()
{
    // The step and its row are looked up again instead of being passed on from the dialog, so the
    // request rests on the profile as it stands when the player confirms.
    const int32_t step = UserProfile::get_Instance()->GetLevelA();
    LevelCostTableA* table = RosterTables()->get_LevelCostTableA();
    LevelCostRecordA* next = table->GetByNumber(step + 1);
    if (next == nullptr)
        return false;
    LevelCostRecordA* current = table->GetByNumber(step);
    // The table holds totals, so the gain is a difference: 50 now and 60 next gives 10. Where the
    // current step has no row, 0 is the base and the gain is the next row's whole capacity.
    const int32_t increase = next->capacity - (current != nullptr ? current->capacity : 0);
    UserProfile* profile = UserProfile::get_Instance();
    // The checks ask whether the balance could change by minus the price, so a price of 100 is
    // tested as -100. Nothing is deducted in this method, and a price kind other than 1 or 2 goes
    // on to the request without a check.
    switch (UiNameCode::FromName(next->priceKind))
    {
    case 1:
        if (!profile->CanChangeCurrencyA(-next->price))
            return false;
        break;
    case 2:
        if (!profile->CanChangeCurrencyB(-next->price))
            return false;
        break;
    default:
        break;
    }
    // Must be set before the request is built, since CapacityAnswer reads it when the answer
    // arrives.
    RosterState().pendingIncrease = increase;
    // Bound on first use and then reused; the callback is static and holds no roster.
    if (RosterState().capacityDone == nullptr)
        RosterState().capacityDone = cv::BindStatic<&CapacityAnswer>();
    return RequestParams::Build(cv::New<UserValueRecord>(7), RosterState().capacityDone);
}

// --- Levels and display ---------------------------------------------------------------------------

int32_t UnitRosterManager::GetUnlockLevel(int32_t type)
{
    const System::String* names[] = {&MasterTexts::kParamLeaderSlot1Level, &MasterTexts::kParamLeaderSlot2Level,
                                     &MasterTexts::kParamLeaderSlot3Level};
    if (type == 0)
        return 0;
    if (type < 1 || type > 3)
        return 999;
    // A parameter missing from the model table gives 999, the same answer as a type outside 1 to
    // 3.
    return ModelTable::get_Instance()->GetInt(RowText(names[type - 1]), 999);
}

int32_t UnitRosterManager::GetLevelBandNumber(int32_t slot)
{
    // Slot 0 needs no band and is answered without the table.
    return slot == 0 ? 0 : RosterTables()->get_LevelBandTable()->SlotBand(slot);
}

// Picks one of five columns from the level's row, then scales it unless the server mode is 1. A
// missing row or a column outside 1 to 5 leaves 0, which mode 1 returns as it is and the scaled
// path raises to 1.
int32_t UnitRosterManager::GetLevelValue(int32_t level, int32_t column)
{
    LevelFormulaRecord* row =
        RosterTables()->get_LevelFormulaTable()->Find([&](LevelFormulaRecord* r) { return r->level == level; });
    int32_t value = 0;
    if (row != nullptr && column >= 1 && column <= 5)
    {
        const int32_t values[] = {row->value1, row->value2, row->value3, row->value4, row->value5};
        value = values[column - 1];
    }
    if (ServerRequestManager::GetInstance()->get_Mode() == 1)
        return value;
    const float factor = ModelTable::get_Instance()->GetFloat(CV_LIT(u"level_value_factor"), 1.0f);
    const float scaled = static_cast<float>(value) * factor;
    // With a factor of 1.5, a value of 10 gives 15; a value of 0, or a product of 0.4, gives 1.
    // The clamp keeps a large product within the int32 range.
    return scaled > 1.0f ? ClampToInt32(scaled) : 1;
}

StateColour UnitRosterManager::GetStateColour(int32_t state) const
{
    // State -1 cannot serve as an array index, so it is mapped to the last colour by hand;
    // unlisted states share colour 0.
    switch (state)
    {
    case 1: return stateColours[1];
    case 2: return stateColours[2];
    case -1: return stateColours[3];
    default: return stateColours[0];
    }
}

cv::Str UnitRosterManager::GetCachedText(int32_t id)
{
    cv::Str text;
    // An id without a cached text gives the empty text, so a caller cannot tell it from an id
    // whose stored text is empty.
    return textCache->TryGetValue(id, text) ? text : cv::Str(cv::EmptyString());
}

bool UnitRosterManager::RestorePartyUnits(int32_t percent, int32_t mode)
{
    (void)mode;
    if (percent <= 0)
        return false;
    for (CharacterUnitModel* unit : *partyUnits)
    {
        UserUnitData* data = unit->get_UnitData();
        const int32_t full = unit->ComputeStatA();
        // The percentage is taken of the full value, not the current one, and the fraction is cut
        // off: 25 percent of 90 adds 22. With 150 of 200, 50 percent adds 100 and the result is
        // capped at 200. The 64-bit sum cannot overflow before the clamp.
        const int64_t delta = static_cast<int64_t>(percent * 0.01 * full);
        const int64_t value = int64_t{data->get_StatA()} + delta;
        data->set_StatA(static_cast<int32_t>(value < 0 ? 0 : value > full ? full : value));
    }
    // True means that the percentage was positive, even for an empty party. The new values are not
    // saved in this method.
    return true;
}

void UnitRosterManager::RefreshPartyEffects()
{
    for (CharacterUnitModel* unit : *partyUnits)
    {
        unit->RefreshEffects();
        if (UnitExtraState* extra = unit->get_ExtraState())
            extra->Reset();
    }
    // Written once after the loop, when the extra states have been reset. The unit records
    // themselves are not saved here.
    SaveUnitExtras();
}

int32_t UnitRosterManager::HireDiscount(int32_t index)
{
    return index >= 0 && index < hireDiscounts->get_Count() ? (*hireDiscounts)[index] : 0;
}
int32_t UnitRosterManager::PreparePartyForPlay()
{
    int32_t prepared = 0;
    for (CharacterUnitModel* unit : *GetPartyUnitList())
    {
        if (unit == nullptr)
            continue;
        // The effects are refreshed before the stats are computed, so that a stat that depends on
        // them uses the current ones.
        unit->RefreshEffects();
        unit->SetCurrentStatA(unit->ComputeStatA());
        unit->SetCurrentStatB(unit->ComputeStatB());
        auto* names = cv::New<cv::List<cv::Str>>();
        names->Add(CV_LIT(kPlayEntryA));
        names->Add(CV_LIT(kPlayEntryB));
        // Sent after both stats are set, because the request reads its values from the unit's
        // record. There is one request per unit, and its result is not looked at, so a unit counts
        // as prepared even when nothing could be sent.
        SendUnitItemsRequest(unit->GetUnitKey(), 0, names);
        ++prepared;
    }
    return prepared;
}
}  // namespace Game
