#pragma once
// The objects placed on the stage of the area run's current position: one StageObjectInstance per
// object, made of its saved placement, its saved state and the StageObjectTable row it shows. A new
// position rolls the stage's objects from its object pool (Generate); an adopted saved run
// rebuilds them from their saved texts (Restore). The placements travel with the run (the run's
// objectSaveText, through the area-run manager); the states stay on the device, in the encrypted
// preference store under StatesKey.
//
//     StageObjectManager* objects = StageObjectManager::get_Instance();
//     objects->Generate(run);                          // rolls, saves, ready
//     StageObjectInstance* chest = objects->FindByObjectId(403001);
//     objects->RemoveByUid(chest->placement->uid, true);
//
// Only positions whose stage id lies in the "stage" id range get objects. The saved texts are
// outside input when read back: a text that does not parse restores no objects, with a log line;
// placements without a known object row and states for uids no placement has are skipped with a
// log line; at most kMaxSavedObjects are read. Rolls take the game's one generator (RandomUtil).
// Main thread only.
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class AreaRun;

// Saved placement of a stage object.
class StageObjectPlacement final : public System::Object
{
public:
    int64_t uid = 0;
    int32_t kind = 0, objectId = 0;
    CV_CLASS(StageObjectPlacement, System::Object, CV_SERIALIZED(uid, kind, objectId));
};

// Saved state of a stage object: the uid of its placement and the state text the stage scene
// keeps for it (none until the scene sets one).
class StageObjectState final : public System::Object
{
public:
    int64_t uid = 0;
    cv::Str data;
    CV_CLASS(StageObjectState, System::Object, CV_SERIALIZED(uid, data));
};

class StageObjectInstance final : public System::Object
{
public:
    // The kind of the objects a stage's pool places.
    static constexpr int32_t kStageObjectKind = 5;

    StageObjectPlacement* placement = nullptr;
    StageObjectState* state = nullptr;
    StageObjectRecord* record = nullptr;

    StageObjectInstance() { Init(); }
    // Keeps both; the record is the object row of the placement's objectId (none when missing).
    // NullReferenceException for a null placement.
    StageObjectInstance(StageObjectPlacement* placement, StageObjectState* state);
    void Init();
    // A new instance of the object row: null (logged) when StageObjectTable lacks objectId; a uid
    // of 0 becomes a fresh id of the kind; the state is new, holding only the placement's uid.
    static StageObjectInstance* Create(int64_t uid, int32_t kind, int32_t objectId);
    // Placement and state present, uid not 0, and for kind 5 also an objectId with its row.
    bool IsValid() const;

    StageObjectPlacement* get_Placement() const { return placement; }
    void set_Placement(StageObjectPlacement* value) { placement = value; }
    StageObjectState* get_State() const { return state; }
    void set_State(StageObjectState* value) { state = value; }
    StageObjectRecord* get_Record() const { return record; }
    void set_Record(StageObjectRecord* value) { record = value; }
    CV_CLASS(StageObjectInstance, System::Object, CV_NONSERIALIZED(placement, state, record));
};

class StageObjectManager final : public LazySingleton<StageObjectManager>
{
public:
    // The preference key of the states' JSON list, the key of the generation marker with its
    // value, and the id-range name of the stages that get objects.
    static constexpr const char16_t StatesKey[] = u"stage_object_states";
    static constexpr const char16_t MarkerKey[] = u"stage_object_marker";
    static constexpr const char16_t MarkerValue[] = u"generated";
    static constexpr const char16_t ObjectRangeName[] = u"stage";
    // The most placements or states a saved text may hold; a longer list is refused.
    static constexpr int32_t kMaxSavedObjects = 1024;

    bool isReady = false;
    cv::List<StageObjectInstance*>* objects = nullptr;

    StageObjectManager();
    void Clear();
    // StageObjectInstance::Create, appended when it gives one.
    StageObjectInstance* Create(int64_t uid, int32_t kind, int32_t objectId);
    bool AddSaved(StageObjectPlacement* placement, StageObjectState* state);
    StageObjectInstance* FindByUid(int64_t uid) const;
    StageObjectInstance* FindByObjectId(int32_t objectId) const;
    // Removed from the list; saves when it was there and save is asked.
    bool Remove(StageObjectInstance* instance, bool save);
    bool RemoveByUid(int64_t uid, bool save);
    // Saves when an instance has the uid (nothing is removed).
    bool SaveIfListed(int64_t uid);
    // The placements into the run's objectSaveText (saving the run), the states under StatesKey.
    void Save();
    // The stage's objects in draw order: nothing for a pool without rows; else a count between
    // objectCountMin and objectCountMax and that many weighted draws (with replacement).
    static cv::List<StageObjectRecord*>* RollObjectsForStage(StageRecord* stage);
    // Clears, writes the marker, then (when the run has a current stage) rolls the objects of a
    // "stage"-range position and saves; false without a current stage.
    bool Generate(AreaRun* run);
    // Rebuilds the objects from the run's objectSaveText and the stored states; an empty text
    // generates instead.
    void Restore(AreaRun* run);
    // Result code 2 empties a ready manager and saves the empty lists.
    void OnResult(int32_t code);

    bool get_IsReady() const { return isReady; }
    cv::List<StageObjectInstance*>* get_Objects() const { return objects; }
    CV_CLASS(StageObjectManager, LazySingleton<StageObjectManager>, CV_NONSERIALIZED(isReady, objects));
};
}  // namespace Game
