#pragma once
// Every equipment piece the player owns: a map from a piece's uid to its entry and one ordered
// list per storage kind (1, 2, 4, 200, 201 and 100 = worn), each kind written to the encrypted
// preference store as the JSON array of its pieces' records, a separately saved list of pieces
// created locally and not yet confirmed (pending), the capacity checks of kinds 1 and 2, random
// pieces from the drop pools, and the requests (1307) that ask the server to move, equip or mark
// a piece. The base registry keeps the uids of newly acquired pieces.
//
//     Game::UserStorage* storage = Game::UserStorage::get_Instance();
//     storage->Load();                                  // every kind and the pending list
//     storage->Equip(piece, unitUid, true);             // the piece worn by the unit, saved
//     storage->RequestMove(piece, 2, done, failed);     // request 1307, mode 1
//
// Load reads back every kind's stored list (and the pending list); a stored list that does not
// parse (a damaged preference file) is logged and left empty, for the server's data to fill.
// Equipping into an occupied slot moves the piece that was worn there back to kind 1. Main thread
// only; no lock.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/Stores/GenericRegistry.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class EquipmentDropPoolRecord;

// The compact form of a rolled piece (read from JSON by CreateFromJson).
class EquipmentRoll final : public System::Object
{
public:
    int64_t uid = 0;
    int32_t code = 0;
    int32_t statA = 0, statB = 0, statC = 0, statD = 0, statE = 0;
    int32_t option1Id = 0, option2Id = 0, option3Id = 0;
    CV_CLASS(EquipmentRoll, System::Object,
             CV_SERIALIZED(uid, code, statA, statB, statC, statD, statE, option1Id, option2Id, option3Id));
};

class UserStorage final : public GenericRegistry<UserStorage>
{
public:
    static constexpr int32_t kRequestCode = 1307;

    bool loaded = false;
    cv::Dictionary<int64_t, DataEntry*>* entries = nullptr;
    cv::List<DataEntry*>* pending = nullptr;
    cv::List<int32_t>* kinds = nullptr;
    cv::List<DataEntry*>* kind1List = nullptr;
    cv::List<DataEntry*>* kind2List = nullptr;
    cv::List<DataEntry*>* kind4List = nullptr;
    cv::List<DataEntry*>* kind200List = nullptr;
    cv::List<DataEntry*>* kind201List = nullptr;
    cv::List<DataEntry*>* wornList = nullptr;
    // Pieces equipped while no server link was signed in, as "uid:unit" texts (saved): the equip
    // is sent again at the next sign-in.
    cv::List<cv::Str>* unsentEquips = nullptr;

    UserStorage();
    cv::Str GetStorageKey() override { return CV_LIT(u"equipment_new_pieces"); }
    static cv::Str FormatKey() { return CV_LIT(u"equipment_storage_format"); }
    static cv::Str FormatMarker() { return CV_LIT(u"1"); }
    static cv::Str PendingKey() { return CV_LIT(u"equipment_pending"); }
    static cv::Str LevelLimitKey() { return CV_LIT(u"equipment_level_limit"); }
    static cv::Str UnsentEquipsKey() { return CV_LIT(u"equipment_unsent_equips"); }
    bool Prepare() { return true; }
    cv::Dictionary<int64_t, DataEntry*>* GetEntryMap() const { return entries; }

    static cv::Str KindKey(int32_t kind);
    static EquipmentRecord* FindEquipmentByName(cv::Str name);
    int32_t GetEquipmentIdByName(cv::Str name);
    cv::List<EquipmentDropPoolRecord*>* FindDropRows(cv::Str poolKey);
    int32_t PickEquipmentId(cv::Str poolKey);
    bool IsWithinLevelLimit(DataEntry* entry);

    cv::List<DataEntry*>* GetListForKind(int32_t kind);
    DataEntry* GetOrNull(int64_t uid);
    bool HasKind(int32_t kind) const { return kinds->Contains(kind); }
    cv::List<int64_t>* ListUids(int32_t kind);
    DataEntry* FindByEquipmentId(int32_t kind, int32_t equipmentId);
    DataEntry* FindByUid(int32_t kind, int64_t uid);
    bool ContainsUid(int32_t kind, int64_t uid) { return FindByUid(kind, uid) != nullptr; }
    void Clear();
    void Reset();
    void Load();
    bool LoadFromServer(cv::List<DataEntryValue*>* values);
    bool MergeFromServer(cv::List<DataEntryValue*>* values);
    bool SaveKind(int32_t kind);
    void SaveAll();
    void SavePending();
    void LoadPending();
    void LinkWorn();
    void ClearPending();
    int64_t AddEntry(DataEntry* entry, bool save, bool addPending);
    int64_t AddData(DataEntryValue* value, bool save);
    int64_t Create(int32_t code, int32_t equipmentId, int32_t plusLevel, int64_t ownerUid, int32_t statA, int32_t statB,
                   int32_t statC, int32_t statD, int32_t statE, int32_t option1Id, int32_t option2Id,
                   int32_t option3Id, bool save);
    int64_t CreateFromJson(cv::Str json, int32_t code, int32_t equipmentId, int32_t plusLevel, bool save,
                           bool addPending);
    int64_t CreateFromRecord(EquipmentRoll* roll, int32_t code, int32_t equipmentId, int32_t plusLevel, bool save,
                             bool addPending);
    bool AddRandom(int32_t code, cv::Str poolKey, bool save);
    int32_t AddRandomMany(int32_t code, cv::Str poolKey, int32_t count, bool save);
    bool CanReceive(cv::Str poolKey, int32_t kind);
    bool IsFull(int32_t kind);
    bool Remove(DataEntry* entry, bool save);
    bool RemoveByUid(int64_t uid, bool save);
    bool RemoveFromKind(int32_t kind, int64_t uid, bool save);
    void RemoveAllOfKind(int32_t kind, bool save);
    bool Equip(DataEntry* entry, int64_t unitUid, bool save);
    bool MoveToKind(DataEntry* entry, int32_t kind, bool save);
    void SetOptions(int64_t uid, cv::List<int32_t>* optionIds);
    DataEntryValue* SetPlusLevelValue(int64_t uid, int32_t level);
    bool RequestMove(DataEntry* entry, int32_t kind, RequestListener* onSuccess, RequestListener* onError);
    bool RequestEquip(DataEntry* entry, int64_t unitUid, RequestListener* onSuccess, RequestListener* onError);
    // Keeps (and saves) the piece's local equip on the unit as unsent, replacing an earlier mark of
    // the piece; the list as it is stored.
    void MarkEquipUnsent(int64_t uid, int64_t unitUid);
    cv::List<cv::Str>* GetUnsentEquips();
    void ClearUnsentEquips();
    // Sends each unsent equip again (request 1307, mode 2) once the server link is signed in; a
    // mark leaves the list when its answer succeeds and stays on a failure. A damaged mark is
    // logged and dropped. The number of requests sent.
    int32_t SendUnsentEquips();
    // Removes the mark if it is still stored as it stands.
    void ClearUnsentEquip(cv::Str mark);
    bool RequestSetMark(DataEntry* entry, int32_t mark, RequestListener* onSuccess, RequestListener* onError);

    CV_CLASS(UserStorage, GenericRegistry<UserStorage>,
             CV_NONSERIALIZED(loaded, entries, pending, kinds, kind1List, kind2List, kind4List, kind200List,
                              kind201List, wornList, unsentEquips));

private:
    // Reads one kind's stored list into the storage; a damaged text is logged and skipped.
    void LoadKind(int32_t kind);
    bool SendRequest(int32_t mode, DataEntry* entry, cv::Str value, RequestListener* onSuccess,
                     RequestListener* onError);
};
}  // namespace Game
