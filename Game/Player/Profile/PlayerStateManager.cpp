/*
 * Loads other players from server records or makes one up at random, builds unit models for their
 * units, and keeps the weekly and pending lists that arrive page by page. Requests go out through
 * ServerCallGate, RewardManager or DataRecordSet; the OnResult handlers at the end decode answers
 * and write into the shared PlayerStateManager instance. List pages and status records are decoded
 * in full before that shared state changes. A player has to be loaded before a unit model can be
 * built, and a refresh empties its list before asking for it again from offset 0.
 */
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Results/WeeklyEventManager.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/ProfileRecords.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Player/Units/StatFormula.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Server/Messages/WireKeys.h"
#include "Game/Player/Links/GameUi.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// The length is counted up to the terminating zero, so the key must be a non-null, zero-terminated
// text.
cv::Str StateKey(const char16_t* key)
{
    return cv::Str(cv::NewString(key, static_cast<int32_t>(std::char_traits<char16_t>::length(key))));
}

constexpr char16_t kModeKey[] = u"ParamVariantMode";
constexpr char16_t kModeValue0Key[] = u"TunableModeValue0";
constexpr char16_t kModeValue1Key[] = u"TunableModeValue1";
constexpr char16_t kModeValueOtherKey[] = u"TunableModeValueOther";
constexpr char16_t kPendingCountKey[] = u"ParamPendingCount";
// The answers' page lists.
constexpr char16_t kWeeklyPageList[] = u"f1221a";
constexpr char16_t kPendingPageList[] = u"f1223a";
constexpr char16_t kPendingCountValue[] = u"f1323a";
constexpr char16_t kStatusRecord[] = u"f1218a";
constexpr char16_t kPlayerRecord[] = u"f1401a";
// The two special characters whose class comes from the player's class override list.
constexpr int32_t kCustomCharacterA = 100000;
constexpr int32_t kCustomCharacterB = 100001;
// The value of a player record that holds the player's settings as JSON.
constexpr int32_t kPlayerSettingsText = 7;

int32_t NamedInt(const char16_t* key, int32_t fallback)
{
    return ModelTable::get_Instance()->GetInt(StateKey(key), fallback);
}

// Unboxes as exactly T, so the caller must know the type the server puts at that index; IntOrZero
// is the tolerant counterpart.
template <class T>
T At(ServerRecord* record, int32_t index)
{
    return cv::UnboxAs<T>(record->ValueAt(index));
}

// The class is tested before unboxing, so a null, a 64-bit number or a text in the slot reads as 0
// and the rest of the record can still be loaded.
int32_t IntOrZero(System::Object* value)
{
    return value != nullptr && value->GetClass() == cv::TypeOf<int32_t>() ? cv::UnboxAs<int32_t>(value) : 0;
}

cv::Str TextAt(ServerRecord* record, int32_t index) { return cv::Str(cv::Cast<System::String>(record->ValueAt(index))); }

// The typed record of an answer list element (InvalidCastException for anything else).
ServerRecord* RecordOf(System::Object* element)
{
    // A null element is refused here, so a page built from these records holds no null and the
    // handlers can use its entries without a test.
    if (element == nullptr)
        cv::ThrowNullReference();
    return cv::Cast<ServerRecord>(element);
}

// Seconds from the earlier to the later time (negative when the later one lies before).
double SecondsBetween(System::DateTime earlier, System::DateTime later) { return (later - earlier).get_TotalSeconds(); }

// The offset travels under listArgA and the count under listArgB; ReadPage reads the same two keys
// back from the answer.
ParamBag* PageBag(int32_t offset, int32_t count)
{
    auto* bag = cv::New<ParamBag>();
    bag->Set(StateKey(WireKeys::listArgA), cv::BoxValue<int32_t>(offset));
    bag->Set(StateKey(WireKeys::listArgB), cv::BoxValue<int32_t>(count));
    return bag;
}

// The page list of an answer, each element checked before the first is handed on; a list longer
// than the page the answer says it is refused.
cv::List<ServerRecord*>* ReadPage(RequestCallbacks* request, const char16_t* listKey)
{
    ResponseBag* answer = ResultReader::Answer(request);
    // A list whose count runs past its part brings entries the server never sent.
    if (auto* message = cv::As<ServerMessage>(request); message != nullptr && message->answerEndedEarly)
    {
        GameLog::Error(CV_LIT(u"A page answer ended early: the page is refused"));
        cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "A page answer ended early."));
    }
    // The answer's offset is read but its value is not used: entries are added in arrival order
    // whatever offset the answer names. The count read next is what bounds the page.
    ResultReader::Int(answer, StateKey(WireKeys::listArgA));
    const int32_t count = ResultReader::Int(answer, StateKey(WireKeys::listArgB));
    cv::List<System::Object*>* list = ResultReader::List(answer, StateKey(listKey));
    if (list == nullptr)
        return nullptr;
    // A shorter list is accepted, since the last page may not be full: with a count of 20, 7 or 20
    // entries pass and 21 throw.
    if (list->get_Count() > count)
    {
        GameLog::Error(cv::Format(CV_LIT(u"A page of {0} entries holds {1}: the page is refused"), count, list->get_Count()));
        cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "A page holds more entries than its count."));
    }
    // The records are gathered in a list of their own, so an element that fails to convert ends
    // the read before the manager's list has changed.
    auto* records = cv::New<cv::List<ServerRecord*>>();
    for (System::Object* element : *list)
        records->Add(RecordOf(element));
    return records;
}

// Keeps the first item ever added at the end. Adding 1, 2 and 3 to an empty list gives [1], then
// [2, 1], then [2, 3, 1]: with two items held, the third goes in at index 1.
template <class T>
void InsertBeforeLast(cv::List<T>* list, T item)
{
    if (list->get_Count() == 0)
        list->Add(item);
    else
        list->Insert(list->get_Count() - 1, item);
}
}  // namespace

// --- records ----------------------------------------------------------------------------------

PendingEntry* PendingEntry::From(System::Object* source)
{
    if (source == nullptr)
        return nullptr;
    // An object that is already a PendingEntry comes back as the same instance, so a later change
    // of its state is seen by both holders.
    if (auto* entry = cv::As<PendingEntry>(source))
        return entry;
    ServerRecord* record = cv::Cast<ServerRecord>(source);
    auto* entry = cv::New<PendingEntry>();
    // The id is read from index 0 and the state from index 3; the whole record is kept beside them
    // for the values not unpacked here.
    entry->id = ExactLong(record->ValueAt(0));
    entry->state = At<int32_t>(record, 3);
    entry->record = record;
    return entry;
}

PlayerStatusRecord* PlayerStatusRecord::From(System::Object* source)
{
    if (source == nullptr)
        return nullptr;
    if (auto* status = cv::As<PlayerStatusRecord>(source))
        return status;
    // Indices 5 to 7 and 9 are not read. The values go into a new object that is returned once
    // complete, so a value of the wrong type leaves the manager's current status record as it was.
    ServerRecord* record = cv::Cast<ServerRecord>(source);
    auto* status = cv::New<PlayerStatusRecord>();
    status->levelValue = At<int32_t>(record, 0);
    status->tierIndex = At<int32_t>(record, 1);
    status->chargeCount = At<int32_t>(record, 2);
    status->chargeTime = ExactLong(record->ValueAt(3));
    status->pointCount = At<int32_t>(record, 4);
    status->attachTime = ExactLong(record->ValueAt(8));
    status->timedEntriesJson = TextAt(record, 10);
    status->entriesTime = ExactLong(record->ValueAt(11));
    status->settingsJson = TextAt(record, 12);
    return status;
}

// The default layout gives GetLayoutPairs something to return for a player made without a record,
// because LoadPlayer sets the layout from settings text in its record branch alone.
PlayerModel::PlayerModel()
    : units(cv::New<cv::List<UserUnitData*>>()),
      classOverrides(cv::New<cv::List<int32_t>>()),
      layoutPairs(PlayerSettings::CreateDefault()->layout),
      skillIds(cv::New<cv::Dictionary<int64_t, cv::List<int32_t>*>>())
{
}

cv::List<int32_t>* PlayerModel::GetSkillIds(int64_t unitKey)
{
    cv::List<int32_t>* ids = nullptr;
    // A key stored with a null list, which skill text decoding to null can leave behind, counts as
    // missing.
    if (skillIds->TryGetValue(unitKey, ids) && ids != nullptr)
        return ids;
    // This list is not put into the dictionary: each call for an unknown key makes another one,
    // and changes to it are not remembered.
    ids = cv::New<cv::List<int32_t>>();
    for (int32_t i = 0; i < 4; ++i)
        ids->Add(0);
    return ids;
}

// --- the manager ------------------------------------------------------------------------------

void PlayerStateManager::AttachStatus(PlayerStatusRecord* record)
{
    // Tested before anything is assigned, so a null record leaves the earlier status and its times
    // in place.
    if (record == nullptr)
        cv::ThrowNullReference();
    status = record;
    StartChargeInterval(record->chargeTime);
    // A time that no date can hold falls back to the default DateTime, the earliest date there is,
    // and the rest of the record is still applied.
    if (!TryUnixSecondsToDate(record->attachTime, attachTime))
    {
        GameLog::Error(cv::Format(CV_LIT(u"The status record's attach time {0} is not a date."), record->attachTime));
        attachTime = System::DateTime();
    }
    ExpireTimedEntriesAt(record->entriesTime);
    // What was decoded from the earlier record's texts is decoded again from this one's.
    settings = nullptr;
    // The list is emptied rather than replaced, so a caller holding the result of get_TimedEntries
    // sees the old entries go.
    timedEntries->Clear();
    // A missing parameter counts as mode 0, which makes GetModeTunable read TunableModeValue0.
    variantMode = ValueConvert::ToInt(ParameterStore::Get(StateKey(kModeKey), cv::BoxValue<int32_t>(0)).Get());
}

// Depends on the mode that AttachStatus last stored. A mode such as 2 or -1 falls through to the
// third name, and each lookup passes 0 as its fallback.
int32_t PlayerStateManager::GetModeTunable()
{
    if (variantMode == 1)
        return NamedInt(kModeValue1Key, 0);
    if (variantMode == 0)
        return NamedInt(kModeValue0Key, 0);
    return NamedInt(kModeValueOtherKey, 0);
}

void PlayerStateManager::ReloadPlayer(ServerRecord* playerRecord)
{
    // The old players go before the new record is read, so if LoadPlayer throws there is no
    // current player, and the getters give null, 0 or empty results instead of the previous
    // player's data.
    players->Clear();
    currentPlayer = nullptr;
    LoadPlayer(playerRecord);
}

// A player record holds the player id, three ints and its texts: the label, the key, the JSON list
// of its unit entries and the JSON of its settings (whose layout the player keeps); the later texts
// are the server's own.
void PlayerStateManager::LoadPlayer(ServerRecord* playerRecord)
{
    // The player is filled while still local and joins the list in the last two steps; an
    // exception on the way leaves players and currentPlayer untouched by this method.
    auto* player = cv::New<PlayerModel>();
    if (playerRecord == nullptr)
    {
        for (int32_t i = 0; i < kRandomUnitCount; ++i)
            player->units->Add(CreateRandomUnitData());
    }
    else
    {
        // The id must be a proper integer value, while score and level fall back to 0 through
        // IntOrZero. Index 2 is not read.
        player->playerId = ExactLong(playerRecord->ValueAt(0));
        player->score = IntOrZero(playerRecord->ValueAt(1));
        player->level = IntOrZero(playerRecord->ValueAt(3));
        player->label = TextAt(playerRecord, 4);
        player->key = TextAt(playerRecord, 5);
        player->layoutPairs = PlayerSettings::FromJson(TextAt(playerRecord, kPlayerSettingsText))->layout;
        cv::Str unitsJson = TextAt(playerRecord, 6);
        // A record without unit text still gives a valid player, one with no units.
        if (!cv::Str::IsNullOrEmpty(unitsJson))
        {
            auto* entries = JsonUtil::Deserialize<cv::List<ServerUnitEntry*>>(unitsJson);
            if (entries != nullptr)
                for (ServerUnitEntry* entry : *entries)
                {
                    // An entry that is null or names an unknown character is skipped before either
                    // list grows, so units and classOverrides stay in step.
                    UserUnitData* data = entry != nullptr ? CreateUnitDataFromEntry(entry) : nullptr;
                    if (data == nullptr)
                        continue;
                    // BuildUnitModel uses one index for both lists, so they must grow together. If
                    // the second of three entries is skipped, indices 0 and 1 hold the units and
                    // class ids of the first and third entries.
                    player->units->Add(data);
                    player->classOverrides->Add(entry->classId);
                    // Stored by unit key, not by index, so two entries with the same key share one
                    // slot and the later skill list replaces the earlier. Without text nothing is
                    // stored and GetSkillIds answers with four zeros.
                    if (!cv::Str::IsNullOrEmpty(entry->skillIds))
                        player->skillIds->set_Item(entry->key, JsonUtil::Deserialize<cv::List<int32_t>>(entry->skillIds));
                }
        }
    }
    // Called directly, without ReloadPlayer, this adds to the players already loaded, and the
    // newest becomes the current one.
    players->Add(player);
    currentPlayer = player;
}

UserUnitData* PlayerStateManager::CreateRandomUnitData()
{
    MasterDataRegistry* registry = MasterDataRegistry::get_Instance();
    auto* characters = registry->get_CharacterTable();
    // The row index starts at 2, so the character table needs at least three rows for a pick to
    // exist.
    CharacterRecord* character = characters->GetAt(RandomUtil::Range(2, characters->Count()));
    CharacterClassRecord* classRow = registry->get_CharacterClassTable()->Get(character->classId);
    const int32_t level = RandomUtil::Range(2, 10);
    auto* data = cv::New<UserUnitData>();
    data->unitKey = GameIds::NewId(1);
    data->characterId = character->id;
    data->state = 0;
    data->level = level;
    data->xp = 0;
    data->band = 1;
    // A character whose class row is missing is still built, with a class value of 0 in the growth
    // formula.
    const int32_t classValue = classRow != nullptr ? classRow->baseStatB : 0;
    data->statA = StatFormula::GrowStatSecond(classValue, level, character->baseValueA);
    data->statB = StatFormula::GrowStatSecond(classValue, level, character->baseValueC);
    data->property18 = 0;
    data->createdAt = System::DateTime::get_Now();
    data->customText = cv::EmptyString();
    data->skillLevels = cv::New<cv::List<int32_t>>();
    // Four levels of 1, one for each of the four skill ids that GetSkillIds gives.
    for (int32_t i = 0; i < 4; ++i)
        data->skillLevels->Add(1);
    return data;
}

UserUnitData* PlayerStateManager::CreateUnitDataFromEntry(ServerUnitEntry* entry)
{
    if (entry == nullptr)
        return nullptr;
    MasterDataRegistry* registry = MasterDataRegistry::get_Instance();
    CharacterRecord* character = registry->get_CharacterTable()->Get(entry->characterId);
    if (character == nullptr)
        return nullptr;
    // The stats grow from the character's own class, not from the entry's classId. That id goes
    // into classOverrides and takes effect in BuildUnitModel, for the two custom characters.
    CharacterClassRecord* classRow = registry->get_CharacterClassTable()->Get(character->classId);
    const int32_t classValue = classRow != nullptr ? classRow->baseStatB : 0;
    auto* data = cv::New<UserUnitData>();
    data->unitKey = entry->key;
    data->characterId = character->id;
    data->state = entry->state;
    data->level = entry->level;
    data->xp = 0;
    data->band = entry->band;
    data->statA = StatFormula::GrowStatSecond(classValue, entry->level, character->baseValueA);
    data->statB = StatFormula::GrowStatSecond(classValue, entry->level, character->baseValueC);
    data->property18 = 0;
    data->createdAt = System::DateTime::get_Now();
    data->customText = cv::EmptyString();
    // Blank text and text that decodes to null both end as an empty list, so skillLevels is not
    // null for the code that reads the unit. The empty list is not padded to four levels.
    data->skillLevels = cv::Str::IsNullOrEmpty(entry->skillLevels)
                            ? cv::New<cv::List<int32_t>>()
                            : JsonUtil::Deserialize<cv::List<int32_t>>(entry->skillLevels);
    if (data->skillLevels == nullptr)
        data->skillLevels = cv::New<cv::List<int32_t>>();
    data->allocated1 = entry->point1;
    data->allocated2 = entry->point2;
    data->allocated3 = entry->point3;
    return data;
}

// Makes a new model on each call and does not keep it; TakeUnitModel is the variant that marks the
// model and stores it.
CharacterUnitModel* PlayerStateManager::BuildUnitModel(int32_t index)
{
    if (currentPlayer == nullptr || index < 0 || index >= currentPlayer->units->get_Count())
        return nullptr;
    UserUnitData* data = currentPlayer->units->get_Item(index);
    CharacterRecord* character = MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(data->characterId);
    if (character == nullptr)
        return nullptr;
    int32_t classId = character->classId;
    // These two characters have no fixed class of their own here, so the class id the server sent
    // for the unit at the same index replaces the one in the character table.
    if (data->characterId == kCustomCharacterA || data->characterId == kCustomCharacterB)
    {
        // classOverrides can be shorter than units: a player made without a record has random
        // units and no overrides at all. Without this test the lookup below would run past the
        // end.
        if (index >= currentPlayer->classOverrides->get_Count())
            return nullptr;
        classId = currentPlayer->classOverrides->get_Item(index);
    }
    return CharacterUnitModel::CreateCustom(data->unitKey, data->characterId, data->band, classId, data->state, data->level,
                                            data->skillLevels, currentPlayer->GetSkillIds(data->unitKey), nullptr);
}

// Taking the same index twice builds two separate models and keeps both in builtUnits, so callers
// that need one model per unit should hold on to the result.
CharacterUnitModel* PlayerStateManager::TakeUnitModel(int32_t index)
{
    // GetUnitCount is 0 without a current player, so this test covers that case too.
    if (index < 0 || index >= GetUnitCount())
        return nullptr;
    CharacterUnitModel* model = BuildUnitModel(index);
    if (model == nullptr)
        return nullptr;
    model->remoteUnit = true;
    builtUnits->Add(model);
    return model;
}

PlayerModel* PlayerStateManager::GetPlayerAt(int32_t index)
{
    return index >= 0 && index < players->get_Count() ? players->get_Item(index) : nullptr;
}

int32_t PlayerStateManager::GetUnitCount() { return currentPlayer != nullptr ? currentPlayer->units->get_Count() : 0; }

cv::Str PlayerStateManager::GetCurrentPlayerLabel()
{
    return currentPlayer == nullptr || currentPlayer->label.IsNull() ? cv::Str(cv::EmptyString()) : currentPlayer->label;
}

cv::Str PlayerStateManager::GetCurrentPlayerKeyLower()
{
    return currentPlayer == nullptr || currentPlayer->key.IsNull() ? cv::Str(cv::EmptyString())
                                                                   : CommonUtil::ToLowerInvariant(currentPlayer->key);
}

// With a current player this is the player's own list, so changes to it stay; without one it is a
// fresh list on each call.
cv::List<LayoutPosition*>* PlayerStateManager::GetLayoutPairs()
{
    return currentPlayer != nullptr ? currentPlayer->layoutPairs : cv::New<cv::List<LayoutPosition*>>();
}

// --- the weekly player list -------------------------------------------------------------------

ServerRecord* PlayerStateManager::GetWeeklyListEntry(int32_t index)
{
    return index >= 0 && index < weeklyList->get_Count() ? weeklyList->get_Item(index) : nullptr;
}

void PlayerStateManager::AddWeeklyListEntry(ServerRecord* record) { InsertBeforeLast(weeklyList, record); }

// On each of the early returns the callback is not called, so a caller must not wait for it. With
// 20 entries held, offset 0 is turned down and offset 20 goes out; offset 100 is the last one
// allowed.
void PlayerStateManager::FetchWeeklyListPage(int32_t offset, int32_t count, RequestListener* callback)
{
    if (weeklyListBusy)
        return;
    if (IsInWeeklyResetWindowNow())
    {
        // While the reset window is open the entries held are dropped and the time is stamped, as
        // a refresh would do, but no request goes out.
        weeklyList->Clear();
        weeklyListRefreshTime = ServerClock::Now();
        return;
    }
    // A page that would never be sent leaves the list usable (the flag is only set for a request).
    if (offset > kLastPageOffset || weeklyList->get_Count() > offset)
        return;
    // Set before Send, because a listener that ran during the call would otherwise clear the flag
    // first and leave it set for good afterwards.
    weeklyListBusy = true;
    // The flag is cleared before the callback runs, so the callback can ask for the next page at
    // once.
    auto* done = RequestListener::FromLambda([callback](ServerRequest* request) {
        PlayerStateManager::get_Instance()->weeklyListBusy = false;
        if (callback != nullptr)
            callback->Invoke(request);
    });
    // A failed request frees the list but does not reach the caller's callback.
    auto* failed = RequestListener::FromLambda([](ServerRequest*) { PlayerStateManager::get_Instance()->weeklyListBusy = false; });
    if (!ServerCallGate::Send(kWeeklyPageCode, PageBag(offset, count), true,
                              ServerResultHandlers::DefaultHandler(kWeeklyPageCode), done, failed, nullptr))
        weeklyListBusy = false;
}

void PlayerStateManager::RefreshWeeklyList(RequestListener* callback)
{
    if (IsInWeeklyResetWindowNow())
        weeklyList->Clear();
    else
    {
        // The count is taken before the list is emptied, and the emptying comes before the fetch,
        // which refuses an offset inside the list. With 40 entries held, one request asks for 60
        // from offset 0.
        const int32_t held = weeklyList->get_Count();
        weeklyList->Clear();
        FetchWeeklyListPage(0, held + kPageSize, callback);
    }
    // Stamped on both paths, so CanRefreshWeeklyList starts its 10 seconds again even when the
    // window was open and nothing was requested.
    weeklyListRefreshTime = ServerClock::Now();
}

bool PlayerStateManager::CanRefreshWeeklyList() const
{
    return SecondsBetween(weeklyListRefreshTime, ServerClock::Now()) >= kPendingThrottleSeconds;
}

// --- the pending list -------------------------------------------------------------------------

PendingEntry* PlayerStateManager::GetPendingEntry(int32_t index)
{
    return index >= 0 && index < pendingList->get_Count() ? pendingList->get_Item(index) : nullptr;
}

void PlayerStateManager::AddPendingEntry(PendingEntry* entry) { InsertBeforeLast(pendingList, entry); }

// Compares ids from the front, passes over null entries and gives the first match, or -1 when
// there is none.
int32_t PlayerStateManager::IndexOfPendingEntry(int64_t id)
{
    for (int32_t i = 0; i < pendingList->get_Count(); ++i)
        if (PendingEntry* entry = pendingList->get_Item(i); entry != nullptr && entry->id == id)
            return i;
    return -1;
}

namespace
{
// Serves as the failure listener of both pending requests, so that a failed one holds back the
// next page for 10 seconds like a refresh does.
RequestListener* MarkPendingRefresh()
{
    return RequestListener::FromLambda(
        [](ServerRequest*) { PlayerStateManager::get_Instance()->pendingListRefreshTime = ServerClock::Now(); });
}
}  // namespace

void PlayerStateManager::FetchPendingPage(int32_t offset, int32_t count, RequestListener* callback)
{
    // There is no busy flag for this list: the time since the last refresh or failure is what
    // holds requests back. As with the weekly list, a refused call does not run the callback.
    if (SecondsBetween(pendingListRefreshTime, ServerClock::Now()) < kPendingThrottleSeconds || offset > kLastPageOffset)
        return;
    if (pendingList->get_Count() > offset)
        return;
    ServerCallGate::Send(kPendingPageCode, PageBag(offset, count), true, ServerResultHandlers::DefaultHandler(kPendingPageCode),
                         callback, MarkPendingRefresh(), nullptr);
}

void PlayerStateManager::RequestPendingCount(RequestListener* callback)
{
    auto* bag = cv::New<ParamBag>();
    // Kind 1 is the one OnResult1323 accepts; a count answered for another kind would not be
    // stored.
    bag->Set(StateKey(ResultKeys::kind), cv::BoxValue<int32_t>(1));
    ServerCallGate::Send(kPendingCountCode, bag, true, ServerResultHandlers::DefaultHandler(kPendingCountCode), callback,
                         MarkPendingRefresh(), nullptr);
}

// Check CanRefreshPendingList first. Within 10 seconds of the last refresh the list is still
// emptied here, but FetchPendingPage then turns the page request down.
void PlayerStateManager::RefreshPendingList(RequestListener* pageCallback, RequestListener* countCallback)
{
    // With no positive count known, the stored parameter is taken instead of asking the server.
    // The callback then runs before this method goes on, with a null request, so it must not read
    // an answer from it.
    if (pendingCount <= 0)
    {
        pendingCount = GetPendingCountParameter();
        if (countCallback != nullptr)
            countCallback->Invoke(nullptr);
    }
    else
        RequestPendingCount(countCallback);
    const int32_t held = pendingList->get_Count();
    pendingList->Clear();
    FetchPendingPage(0, held + kPageSize, pageCallback);
    // Must stay after the fetch: stamped earlier, the time would make FetchPendingPage refuse the
    // page this refresh needs.
    pendingListRefreshTime = ServerClock::Now();
}

bool PlayerStateManager::CanRefreshPendingList() const
{
    return SecondsBetween(pendingListRefreshTime, ServerClock::Now()) >= kPendingThrottleSeconds;
}

int32_t PlayerStateManager::GetPendingCountParameter()
{
    return ValueConvert::ToInt(ParameterStore::Get(StateKey(kPendingCountKey), cv::BoxValue<int32_t>(0)).Get());
}

bool PlayerStateManager::HandlePendingEntry(int32_t index, cv::Delegate<void(int32_t)>* callback)
{
    PendingEntry* entry = GetPendingEntry(index);
    if (entry == nullptr || entry->state == PendingEntry::kHandled)
        return false;
    auto* action = cv::New<UserValueRecord>(kHandleAction);
    action->text1 = cv::DecimalText(entry->id);
    RequestListener* done = nullptr;
    // The local state change lives in this listener. Without a callback the action is still sent,
    // but the entry's state and the pending count stay as they are on the client.
    if (callback != nullptr)
        done = RequestListener::FromLambda([entry, callback, index](ServerRequest* request) {
            // The entry is captured itself, not looked up again, because pages may arrive or the
            // list may be emptied before the answer. The index passed on is the one from the time
            // of the call; IndexOfPendingEntry finds the current position.
            entry->state = PendingEntry::kHandled;
            auto* answer = cv::As<ResponseBag>(request != nullptr ? request->get_Result() : nullptr);
            const cv::Str text = answer != nullptr ? answer->GetText(CV_LIT(u"f1400a")) : cv::Str();
            // An answer without this text, or with text that decodes to null, leaves the pending
            // count alone; the entry is marked handled and the callback runs regardless.
            if (!cv::Str::IsNullOrEmpty(text))
                if (UserValueRecord* record = JsonUtil::Deserialize<UserValueRecord>(text))
                    PlayerStateManager::get_Instance()->pendingCount = ValueConvert::ToInt(record->text2.Get());
            callback->Invoke(index);
        });
    RewardManager::get_Instance()->SendUserAction(action, done, nullptr, 1);
    return true;
}

void PlayerStateManager::SendPingAction(cv::Delegate<void()>* callback)
{
    RequestListener* done = nullptr;
    if (callback != nullptr)
        done = RequestListener::FromLambda([callback](ServerRequest*) { callback->Invoke(); });
    // The failure listener is null, so a caller learns of success through the callback and hears
    // nothing from here when the action fails.
    RewardManager::get_Instance()->SendUserAction(cv::New<UserValueRecord>(kPingAction), done, nullptr, 1);
}

namespace
{
// The end of a status change: the first record active, then the popup with the two levels.
void ShowStatusChange(bool flag, int32_t before, int32_t after)
{
    DataRecordSet::get_Instance()->ActivateFirst();
    GameUi::ShowPopup50(flag, before, after);
}

void ShowStatusUnchanged(bool flag)
{
    // The level is read when the outcome arrives, so a status record attached in the meantime is
    // what the popup shows.
    const int32_t level = PlayerStateManager::get_Instance()->status->levelValue;
    ShowStatusChange(flag, level, level);
}
}  // namespace

void PlayerStateManager::RequestStatusChange(bool flag)
{
    // Copied now, because the listener overwrites levelValue before it shows the popup. A change
    // from 3 to 4 then shows 3 and 4, not 4 twice.
    const int32_t before = status->levelValue;
    auto* done = RequestListener::FromLambda([flag, before](ServerRequest* request) {
        auto* answer = cv::As<ResponseBag>(request != nullptr ? request->get_Result() : nullptr);
        int32_t level = 0, points = 0;
        try
        {
            // A missing answer is thrown into the same catch as an unreadable value, so both end
            // in one log entry and the unchanged popup.
            if (answer == nullptr)
                cv::ThrowNullReference();
            // Both numbers are converted into locals before either is stored. If the points cannot
            // be read, the new level is dropped as well and the status record does not end up half
            // changed.
            level = ValueConvert::ToInt(answer->Get(StateKey(ResultKeys::argB)));
            points = ValueConvert::ToInt(answer->Get(StateKey(ResultKeys::argC)));
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"The answer to the status change was not applied: {0}"), e->get_Message()));
            ShowStatusUnchanged(flag);
            return;
        }
        // The status is reached through the manager again instead of being captured, since
        // AttachStatus may have replaced the record while the request was out.
        PlayerStateManager* state = PlayerStateManager::get_Instance();
        state->status->levelValue = level;
        state->SetPoints(points);
        ShowStatusChange(flag, before, level);
    });
    auto* failed = RequestListener::FromLambda([flag](ServerRequest*) { ShowStatusUnchanged(flag); });
    DataRecordSet::get_Instance()->RequestStatusChange(flag ? kStatusChangeOn : kStatusChangeOff, done, failed);
}

// --- result handlers --------------------------------------------------------------------------

// The status record: kept with its times when present; the weekly event takes the same record as
// its event record.
void ServerResultHandlers::OnResult1218(int32_t, RequestCallbacks* request)
{
    GuardedResult(1218, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, StateKey(ResultKeys::mode));
        System::Object* value = answer->Get(StateKey(kStatusRecord));
        // Converted first: a record with a mistyped value throws here and so reaches neither the
        // manager nor the weekly event. A null value gives a null record and keeps the current
        // status.
        PlayerStatusRecord* record = PlayerStatusRecord::From(value);
        if (record != nullptr)
            PlayerStateManager::get_Instance()->AttachStatus(record);
        if (auto* entry = cv::As<Response1218Entry>(value))
            WeeklyEventManager::get_Instance()->SetEventRecord(entry);
    });
}

// A weekly list page: every entry read, then each goes before the list's last entry. The busy flag
// clears however the answer ends, so a failed page never disables the list.
void ServerResultHandlers::OnResult1221(int32_t, RequestCallbacks* request)
{
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    // Stands outside the guarded lambda, so its destructor runs after an early return for a
    // missing list as well as after an exception.
    struct ClearBusy
    {
        PlayerStateManager* state;
        ~ClearBusy() { state->weeklyListBusy = false; }
    } clearBusy{state};
    GuardedResult(1221, [&] {
        cv::List<ServerRecord*>* page = ReadPage(request, kWeeklyPageList);
        if (page == nullptr)
            return;
        // The limit is tested for each record, so a page can be taken in part. The list keeps 100
        // + 20 = 120 entries: with 110 held, a page of 20 adds 10 and drops 10.
        int32_t dropped = 0;
        for (ServerRecord* record : *page)
        {
            if (state->GetWeeklyListCount() >= PlayerStateManager::kMaxWeeklyListEntries)
                ++dropped;
            else
                state->AddWeeklyListEntry(record);
        }
        if (dropped > 0)
            GameLog::Error(cv::Format(CV_LIT(u"A weekly list page of {0} entries: the list keeps {1}, {2} are dropped"),
                                      page->get_Count(), PlayerStateManager::kMaxWeeklyListEntries, dropped));
    });
}

// A pending list page, read whole before the first entry is added.
void ServerResultHandlers::OnResult1223(int32_t, RequestCallbacks* request)
{
    GuardedResult(1223, [&] {
        cv::List<ServerRecord*>* page = ReadPage(request, kPendingPageList);
        if (page == nullptr)
            return;
        // The conversion has a loop of its own, so one mistyped record among 20 means that none of
        // them is added.
        auto* entries = cv::New<cv::List<PendingEntry*>>();
        for (ServerRecord* record : *page)
            entries->Add(PendingEntry::From(record));
        PlayerStateManager* state = PlayerStateManager::get_Instance();
        for (PendingEntry* entry : *entries)
            state->AddPendingEntry(entry);
    });
}

// A detail answer: a positive count and a record of the player-record class; nothing changes.
void ServerResultHandlers::OnResult1222(int32_t, RequestCallbacks* request)
{
    GuardedResult(1222, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        if (ResultReader::Int(answer, CV_LIT(u"f1222a")) <= 0)
            return;
        answer->GetObject<ServerRecord>(StateKey(WireKeys::detailRecord));
    });
}

// Follows the same steps as OnResult1222 with its own count key: at 0 or below the record is not
// looked at, and above that it is fetched but not kept.
void ServerResultHandlers::OnResult1224(int32_t, RequestCallbacks* request)
{
    GuardedResult(1224, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        if (ResultReader::Int(answer, CV_LIT(u"f1224a")) <= 0)
            return;
        answer->GetObject<ServerRecord>(StateKey(WireKeys::detailRecord));
    });
}

// The pending count (kind 1).
void ServerResultHandlers::OnResult1323(int32_t, RequestCallbacks* request)
{
    GuardedResult(1323, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        // Kind and count are both read before the kind is tested, and a kind other than 1 leaves
        // the stored count unchanged.
        const int32_t kind = ResultReader::Int(answer, StateKey(ResultKeys::kind));
        const int32_t count = ResultReader::Int(answer, StateKey(kPendingCountValue));
        if (kind == 1)
            PlayerStateManager::get_Instance()->pendingCount = count;
    });
}

// Another player's record: the loaded players start again from it.
void ServerResultHandlers::OnResult1401(int32_t, RequestCallbacks* request)
{
    GuardedResult(1401, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, StateKey(ResultKeys::mode));
        ResultReader::Long(answer, StateKey(WireKeys::mainLongArg));
        ServerRecord* record = answer->GetObject<ServerRecord>(StateKey(kPlayerRecord));
        // The null test matters because ReloadPlayer takes a null record as a request for a player
        // of random units; without it, an answer lacking the record would replace the loaded
        // players with made-up ones.
        if (record != nullptr)
            PlayerStateManager::get_Instance()->ReloadPlayer(record);
    });
}
}  // namespace Game
