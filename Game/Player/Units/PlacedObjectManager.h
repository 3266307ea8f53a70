#pragma once
// The player's placed objects: per character the objects at their placements with their levels
// and the eight statistic totals they add to that character's units; the manager keeps one set
// per character id, stores every object of every set in the protected preference store as one
// JSON list (behind a version marker), loads it back, takes lists from the server and hands each
// unit of the roster its character's set.
//
//     auto* manager = Game::PlacedObjectManager::get_Instance();
//     manager->Load();
//     manager->SetObjectLevel(100002, 115000, 3, true, true);   // stored; request 1306 when ready
//     int32_t hp = manager->TryGetCharacterObjects(100002)->get_BonusTotals()->Get(1);
//
// The stored and the server's lists are outside input: a stored text that does not parse is
// logged and replaced by an empty store; a record whose placement, object row or owner character
// the tables lack is skipped with a log line. Sets exist only for characters of the character table. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Player/Units/PlacedObjectModel.h"
#include "Game/Server/Records/PlacedObjectData.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class CharacterRecord;

class CharacterPlacedObjects final : public System::Object
{
public:
    int32_t characterId = 0;
    CharacterRecord* characterRow = nullptr;
    cv::Dictionary<int32_t, PlacedObjectModel*>* objects = nullptr;
    StatBonusTotals* bonusTotals = nullptr;

    CharacterPlacedObjects();
    // ArgumentException naming the id when the character table lacks it.
    explicit CharacterPlacedObjects(int32_t characterId);
    // The set of a character, checked before it is made: ArgumentException when the character
    // table does not hold the id.
    static CharacterPlacedObjects* ForCharacter(int32_t characterId);

    CharacterRecord* get_CharacterRow() const { return characterRow; }
    void set_CharacterRow(CharacterRecord* row) { characterRow = row; }
    StatBonusTotals* get_BonusTotals() const { return bonusTotals; }
    void set_BonusTotals(StatBonusTotals* totals) { bonusTotals = totals; }
    StatBonusTotals* GetBonusTotals() const { return bonusTotals; }

    bool IsValid() const { return characterId != 0 && characterRow != nullptr; }
    void Clear();
    PlacedObjectModel* TryGetObject(int32_t placementId) const;
    int32_t GetLevel(int32_t placementId) const;
    // The placed object's maximum level; for a placement not placed, the maximum of the object
    // its placement row shows, else of the object row with that id; 0 when there is none.
    int32_t GetMaxLevel(int32_t placementId) const;
    // A new placement is created at the level (clamped to its maximum; false when its rows are
    // missing). A placed object is raised to min(level, maximum): false when that is no raise.
    // The totals are recomputed when asked and something changed.
    bool SetLevel(int32_t placementId, int32_t level, bool recompute);
    // A placed object takes the level as it is; a new one goes through SetLevel. Recomputes.
    bool Set(int32_t placementId, int32_t level);
    // Up to count level-ups of a placed object (stopping at the first refusal), answering how many
    // were made; a new placement is created at level count, answering its level (0 when refused).
    int32_t AddLevels(int32_t placementId, int32_t count);
    bool AddFromModel(PlacedObjectModel* model, bool recompute);
    // The totals anew from every object's row at its level, in dictionary order.
    void Recompute();
    CV_CLASS(CharacterPlacedObjects, System::Object, CV_NONSERIALIZED(characterId, characterRow, objects, bonusTotals));
};

class PlacedObjectManager final : public LazySingleton<PlacedObjectManager>
{
public:
    static constexpr int32_t kObjectUpdateRequest = 1306;
    // The stored texts' keys and the current version: stable once data has been stored.
    static constexpr const char16_t PlacedObjectsVersionKey[] = u"placed_objects_version";
    static constexpr const char16_t PlacedObjectsVersion[] = u"1";
    static constexpr const char16_t PlacedObjectsStoreKey[] = u"placed_objects";

    bool loaded = false;
    cv::Dictionary<int32_t, CharacterPlacedObjects*>* sets = nullptr;

    PlacedObjectManager();
    // Forgets every set, only after a load.
    void Clear();
    CharacterPlacedObjects* TryGetCharacterObjects(int32_t characterId) const;
    // Null for id 0 or a character the table lacks; else the set, made on first use.
    CharacterPlacedObjects* GetOrCreateCharacterObjects(int32_t characterId);
    bool AddFromData(PlacedObjectData* record, bool recompute, bool send);
    bool SetObjectLevel(int32_t characterId, int32_t placementId, int32_t level, bool recompute, bool send);
    // Saves, then sends request 1306 with the record's JSON when the server session is ready.
    void SendObjectUpdate(PlacedObjectData* record);
    // Every object of every set, sets and objects in dictionary order.
    cv::List<PlacedObjectData*>* CollectRecords() const;
    void Save();
    void ResetStorage();
    void Load();
    // Replaces every set by the list's objects (the store is not written); false for an empty list.
    bool LoadFromServer(cv::List<PlacedObjectData*>* list);
    // Adds the list's objects to the sets kept and saves; false for an empty list.
    bool MergeFromServer(cv::List<PlacedObjectData*>* list);
    // Recomputes every set, then hands each unit of the roster's main list its character's set.
    void RecomputeAll();
    // A model's level-up tells the manager, which has nothing to do: the caller stores and sends it.
    void OnObjectLevelUp(int32_t /*characterId*/, int32_t /*placementId*/, int32_t /*level*/) {}

    // The server setting list's value under the setting key of the object the placement shows
    // (0 when there is none).
    static int32_t GetServerValueForPlacement(ObjectPlacementRecord* placementRow);
    static int32_t GetServerValueForObjectRow(SceneObjectRecord* objectRow);
    CV_CLASS(PlacedObjectManager, LazySingleton<PlacedObjectManager>, CV_NONSERIALIZED(loaded, sets));

private:
    // Each record through AddFromData without recomputing or sending; a null record or one whose
    // character or placement the tables lack is logged (naming the list's origin) and skipped.
    void AddAll(cv::List<PlacedObjectData*>* records, cv::Str origin);
};
}  // namespace Game
