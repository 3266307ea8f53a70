#pragma once
// The player's state as the game server last sent it and the other players the client has loaded:
// the status record, the loaded players and the unit models built for their units, the paged
// weekly player list and the paged pending list with its count, the point and charge counts, and
// the owned presets and per-unit item lists of the loaded player.
//
//     Game::PlayerStateManager* state = Game::PlayerStateManager::get_Instance();
//     state->FetchWeeklyListPageDefault(0, nullptr);       // request 1221 for entries 0-19
//     Game::ServerRecord* first = state->GetWeeklyListEntry(0);
//
// Both lists arrive in pages (request 1221 for the weekly list, 1223 for the pending list); each
// arriving entry goes before the list's last entry, which stays at the end. A page request is
// refused silently: the weekly one while a page is outstanding (the busy flag, cleared on every
// outcome of the request: answer, failed answer or failed request) or while the weekly reset window
// is open; the pending one within 10 seconds of the last refresh or failure (server time). Offsets
// above 100 and offsets inside what the list already holds are never requested. All times are the
// server clock's (ServerClock::Now). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UserEquipment/DataEntry.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Server/MessageTable.h"
#include "Game/Server/RequestCallbacks.h"
#include "Game/Server/UserUnitData.h"
#include "ScriptingAPI/EngineClasses.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Game/UI/MessageBoxManager.h"

namespace Game
{
// One entry of the pending list: its id and state (2: handled), with the server's record.
class PendingEntry final : public System::Object
{
public:
    static constexpr int32_t kHandled = 2;
    int64_t id = 0;
    int32_t state = 0;
    ServerRecord* record = nullptr;
    int64_t get_Id() const { return id; }
    int32_t get_State() const { return state; }
    void set_State(int32_t value) { state = value; }
    // The entry itself, or a pending-list record of the answer (id first, state fourth); null for
    // null; InvalidCastException for anything else or a mistyped value.
    static PendingEntry* From(System::Object* source);
    CV_CLASS(PendingEntry, System::Object, CV_NONSERIALIZED(id, state, record));
};

// The player's status record from the server.
class PlayerStatusRecord final : public System::Object
{
public:
    int32_t levelValue = 0, tierIndex = 0, chargeCount = 0, pointCount = 0;
    int64_t chargeTime = 0;  // Unix seconds of the last charge change
    int64_t attachTime = 0;  // Unix seconds
    int64_t entriesTime = 0; // Unix seconds the timed entries were issued
    cv::Str timedEntriesJson = cv::EmptyString();
    cv::Str settingsJson = cv::EmptyString();
    // The record itself, or the status record of an answer (typed values in the server's order:
    // level, tier, charges, charge time, points, three ints, attach time, an int, the timed
    // entries' text, their issue time, the settings' text).
    static PlayerStatusRecord* From(System::Object* source);
    CV_CLASS(PlayerStatusRecord, System::Object,
             CV_SERIALIZED(levelValue, tierIndex, chargeCount, pointCount, chargeTime, attachTime, entriesTime,
                           timedEntriesJson, settingsJson));
};

// One unit of another player's record, as its JSON text lists them.
class ServerUnitEntry final : public System::Object
{
public:
    int64_t key = 0;
    int32_t characterId = 0, state = 0, level = 1, band = 1;
    int32_t point1 = 0, point2 = 0, point3 = 0;
    int32_t classId = 0;
    cv::Str skillIds = cv::EmptyString();     // JSON list of four ints
    cv::Str skillLevels = cv::EmptyString();  // JSON list of four ints
    CV_CLASS(ServerUnitEntry, System::Object,
             CV_SERIALIZED(key, characterId, state, level, band, point1, point2, point3, classId, skillIds, skillLevels));
};

// A loaded player: the units, the class ids of the server's unit entries in unit order, two
// texts, and the skill ids per unit key.
class PlayerModel final : public System::Object
{
public:
    int64_t playerId = 0;
    cv::Str label = cv::EmptyString();
    cv::Str key = cv::EmptyString();
    cv::List<UserUnitData*>* units = nullptr;
    cv::List<int32_t>* classOverrides = nullptr;
    cv::Dictionary<int64_t, cv::List<int32_t>*>* skillIds = nullptr;
    PlayerModel();
    // The four skill ids stored for the unit key, or a new list of four zeros.
    cv::List<int32_t>* GetSkillIds(int64_t unitKey);
    CV_CLASS(PlayerModel, System::Object,
             CV_NONSERIALIZED(playerId, label, key, units, classOverrides, skillIds));
};

class PlayerStateManager final : public LazySingleton<PlayerStateManager>
{
public:
    static constexpr int32_t kPageSize = 20;
    static constexpr int32_t kLastPageOffset = 100;
    static constexpr int32_t kPendingThrottleSeconds = 10;
    static constexpr int32_t kWeeklyPageCode = 1221;
    static constexpr int32_t kPendingPageCode = 1223;
    static constexpr int32_t kPendingCountCode = 1323;
    static constexpr int32_t kRandomUnitCount = 4;
    static constexpr int32_t kHandleAction = 67;
    static constexpr int32_t kPingAction = 64;

    int32_t points = 0;
    int32_t charges = 0;
    cv::Dictionary<int32_t, CharacterPresetRecord*>* ownedPresets = nullptr;
    cv::Dictionary<int64_t, cv::List<DataEntryValue*>*>* unitItems = nullptr;

    PlayerModel* currentPlayer = nullptr;
    int32_t variantMode = 0;
    PlayerStatusRecord* status = nullptr;
    System::DateTime chargeLastTime;
    System::DateTime attachTime;
    System::DateTime timedEntriesExpiry;
    System::DateTime weeklyListRefreshTime;
    System::DateTime pendingListRefreshTime;
    cv::List<PlayerModel*>* players = nullptr;
    cv::List<CharacterUnitModel*>* builtUnits = nullptr;
    int32_t chargeMax = 0;
    int32_t chargeSeconds = 0;
    cv::List<ServerRecord*>* weeklyList = nullptr;
    bool weeklyListBusy = false;
    cv::List<PendingEntry*>* pendingList = nullptr;
    int32_t pendingCount = 0;

    PlayerStateManager();

    // --- counts ------------------------------------------------------------------------------------
    static cv::Str PointsShortageKey() { return CV_LIT(u"msg_points_insufficient"); }
    // True when the points plus the amount are at least 0; else the shortage message, false.
    bool CanChangePoints(int32_t amount)
    {
        if (int64_t{points} + amount >= 0)
            return true;
        MessageBoxManager::ShowMessageKey(PointsShortageKey());
        return false;
    }
    // True when the charges plus the amount are at least 0 (no message).
    bool CanChangeCharges(int32_t amount) const { return int64_t{charges} + amount >= 0; }
    void SetPoints(int32_t value) { points = value; }
    void SetCharges(int32_t value) { charges = value; }
    int32_t GetPoints() const { return points; }
    int32_t GetCharges() const { return charges; }
    int32_t GetChargeMax() const { return chargeMax; }
    void Clear()
    {
        points = 0;
        charges = 0;
    }
    // Forgets the loaded players, the built units, both lists, the owned presets and the busy flag.
    void Reset();

    // --- status and loaded players -----------------------------------------------------------------
    // Keeps the server's status record and the times taken from it (server clock seconds); the
    // variant mode comes from the parameter store.
    void AttachStatus(PlayerStatusRecord* record);
    // TunableModeValue1 for mode 1, TunableModeValue0 for mode 0, TunableModeValueOther else.
    int32_t GetModeTunable();
    // Empties the loaded players and loads the record (a null record: a player of four random units).
    void ReloadPlayer(ServerRecord* playerRecord);
    void LoadPlayer(ServerRecord* playerRecord);
    // A unit of a random character (never the first two rows) at a level from 2 to 9.
    UserUnitData* CreateRandomUnitData();
    // The unit of a server entry; null when its character is not in the character table.
    UserUnitData* CreateUnitDataFromEntry(ServerUnitEntry* entry);
    // The model of the current player's unit at the index (null without a player, a row or a unit).
    CharacterUnitModel* BuildUnitModel(int32_t index);
    // BuildUnitModel marked as another player's unit and kept; null for an index past the units.
    CharacterUnitModel* TakeUnitModel(int32_t index);
    PlayerModel* GetPlayerAt(int32_t index);
    int32_t GetUnitCount();
    // The current player's first text; the empty text without a current player.
    cv::Str GetCurrentPlayerLabel();

    // --- the weekly player list --------------------------------------------------------------------
    int32_t GetWeeklyListCount() const { return weeklyList->get_Count(); }
    ServerRecord* GetWeeklyListEntry(int32_t index);
    // Appends to an empty list, else inserts before the last entry.
    void AddWeeklyListEntry(ServerRecord* record);
    void FetchWeeklyListPage(int32_t offset, int32_t count, RequestListener* callback);
    void FetchWeeklyListPageDefault(int32_t offset, RequestListener* callback) { FetchWeeklyListPage(offset, kPageSize, callback); }
    // Empties the list and asks again for what it held plus one page (only the emptying while the
    // reset window is open).
    void RefreshWeeklyList(RequestListener* callback);
    // Whether the weekly reset window is open at the server time.
    bool IsInWeeklyResetWindowNow();

    // --- the pending list --------------------------------------------------------------------------
    int32_t GetPendingEntryCount() const { return pendingList->get_Count(); }
    PendingEntry* GetPendingEntry(int32_t index);
    void AddPendingEntry(PendingEntry* entry);
    void set_PendingEntries(cv::List<PendingEntry*>* list) { pendingList = list; }
    int32_t IndexOfPendingEntry(int64_t id);
    void FetchPendingPage(int32_t offset, int32_t count, RequestListener* callback);
    void FetchPendingPageDefault(int32_t offset, RequestListener* callback) { FetchPendingPage(offset, kPageSize, callback); }
    void RefreshPendingList(RequestListener* pageCallback, RequestListener* countCallback);
    void RequestPendingCount(RequestListener* callback);
    int32_t GetPendingCountParameter();
    // Asks the server to handle the entry (user action 67 naming its id); false, sending nothing,
    // for an index past the list or an entry already handled. With a callback, its answer marks
    // the entry handled, takes the pending count from the answer and calls back with the index.
    bool HandlePendingEntry(int32_t index, cv::Delegate<void(int32_t)>* callback);
    // User action 64; the callback runs when it succeeds.
    void SendPingAction(cv::Delegate<void()>* callback);

    // --- the loaded player's presets and items -----------------------------------------------------
    bool OwnsPreset(int32_t characterId) { return ownedPresets->ContainsKey(characterId); }
    // The owned preset's asset name; the empty text when none.
    cv::Str GetPresetText(int32_t characterId)
    {
        CharacterPresetRecord* row = Owned(characterId);
        return row == nullptr || row->assetKey.IsNull() ? cv::Str(cv::EmptyString()) : row->assetKey;
    }
    // The preset's first and second values; the character row's flag and grade without a preset.
    int32_t GetPresetValueA(int32_t characterId)
    {
        CharacterPresetRecord* row = Owned(characterId);
        return row != nullptr ? row->category : CharacterValue(characterId, false);
    }
    int32_t GetPresetValueB(int32_t characterId)
    {
        CharacterPresetRecord* row = Owned(characterId);
        return row != nullptr ? row->variant : CharacterValue(characterId, true);
    }
    // The slot's skill text, with the owned preset's first value after a separator.
    cv::Str GetPresetLabel(int32_t characterId, SkillRecord* skill)
    {
        cv::Str text = skill == nullptr || skill->assetName.IsNull() ? cv::Str(cv::EmptyString()) : skill->assetName;
        CharacterPresetRecord* row = Owned(characterId);
        return row == nullptr ? text : cv::Concat({text, CV_LIT(u"_"), cv::DecimalText(row->skillValue)});
    }
    // The item list kept for a unit key; null when none.
    cv::List<DataEntryValue*>* GetUnitItems(int64_t key)
    {
        cv::List<DataEntryValue*>* items = nullptr;
        return unitItems->TryGetValue(key, items) ? items : nullptr;
    }
    CV_CLASS(PlayerStateManager, LazySingleton<PlayerStateManager>,
             CV_NONSERIALIZED(points, charges, ownedPresets, unitItems, currentPlayer, variantMode, status, chargeLastTime,
                              attachTime, timedEntriesExpiry, weeklyListRefreshTime, pendingListRefreshTime, players,
                              builtUnits, chargeMax, chargeSeconds, weeklyList, weeklyListBusy, pendingList, pendingCount));

private:
    CharacterPresetRecord* Owned(int32_t characterId)
    {
        CharacterPresetRecord* row = nullptr;
        return ownedPresets->TryGetValue(characterId, row) ? row : nullptr;
    }
    static int32_t CharacterValue(int32_t characterId, bool grade)
    {
        CharacterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId);
        return row == nullptr ? 0 : grade ? row->variant : row->category;
    }
};
}  // namespace Game
