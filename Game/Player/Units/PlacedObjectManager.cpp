/*
 * Keeps each character's placed objects and their levels in memory, in the preference store and in
 * step with the server. Levels from the store, from server lists and from SetObjectLevel all end
 * in CharacterPlacedObjects::SetLevel, which creates a missing object or raises an existing one,
 * so repeated records leave the highest level. Bulk paths add every record without recomputing,
 * then call RecomputeAll once to rebuild the totals and give the roster's units their sets. The
 * loaded flag decides whether Clear does anything. The handler at the end turns a server answer
 * into records and picks between merging and replacing.
 */
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Server/Records/PossessionRecords.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Kits/Corvic/Runtime.h"

#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/Server/Session/ServerSession.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
CharacterRecord* CharacterRow(int32_t characterId)
{
    return MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId);
}
}  // namespace

// --- one character's objects ---------------------------------------------------------------------

CharacterPlacedObjects::CharacterPlacedObjects()
    : objects(cv::New<cv::Dictionary<int32_t, PlacedObjectModel*>>()), bonusTotals(cv::New<StatBonusTotals>())
{
}

// The delegated constructor makes the dictionary and the totals first. The id is stored only after
// the row is found, so IsValid cannot hold for an unknown character.
CharacterPlacedObjects::CharacterPlacedObjects(int32_t id) : CharacterPlacedObjects()
{
    characterRow = CharacterRow(id);
    if (characterRow == nullptr)
    {
        const std::string message = "No character " + std::to_string(id) + " for placed objects.";
        cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), message.c_str()));
    }
    characterId = id;
}

CharacterPlacedObjects* CharacterPlacedObjects::ForCharacter(int32_t id)
{
    if (CharacterRow(id) == nullptr)
    {
        const std::string message = "No character " + std::to_string(id) + " for placed objects.";
        cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), message.c_str()));
    }
    return cv::New<CharacterPlacedObjects>(id);
}

// Empties the contents but keeps the character id and row, so the same set can be filled again.
void CharacterPlacedObjects::Clear()
{
    objects->Clear();
    bonusTotals->Reset();
}

PlacedObjectModel* CharacterPlacedObjects::TryGetObject(int32_t placementId) const
{
    PlacedObjectModel* model = nullptr;
    return objects->TryGetValue(placementId, model) ? model : nullptr;
}

int32_t CharacterPlacedObjects::GetLevel(int32_t placementId) const
{
    PlacedObjectModel* model = TryGetObject(placementId);
    return model != nullptr ? model->GetLevel() : 0;
}

// A placed object answers from its own row. Otherwise the tables are asked, and an id without a
// placement row is itself tried as an object id.
int32_t CharacterPlacedObjects::GetMaxLevel(int32_t placementId) const
{
    if (PlacedObjectModel* model = TryGetObject(placementId); model != nullptr && model->objectRow != nullptr)
        return model->objectRow->maxLevel;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    ObjectPlacementRecord* placement = data->get_ObjectPlacementTable()->Get(placementId);
    SceneObjectRecord* object = data->get_SceneObjectTable()->Get(placement != nullptr ? placement->objectId : placementId);
    return object != nullptr ? object->maxLevel : 0;
}

// Never lowers a placed object. With a maximum of 5 and a current level of 3, asking for 9 stores
// 5 and gives true, while asking for 2 or 3 changes nothing and gives false. A new object counts
// as a change at whatever level it is created.
bool CharacterPlacedObjects::SetLevel(int32_t placementId, int32_t level, bool recompute)
{
    PlacedObjectModel* model = TryGetObject(placementId);
    if (model == nullptr)
    {
        model = PlacedObjectModel::Create(characterId, placementId, level);
        // Create does not check the ids against 0, so IsValid is what keeps an object with
        // character or placement 0 out of the dictionary.
        if (model == nullptr || !model->IsValid())
            return false;
        objects->set_Item(placementId, model);
    }
    else
    {
        // Without an object row there is no maximum to apply, and the requested level stands.
        const int32_t target = std::min(level, model->objectRow != nullptr ? model->objectRow->maxLevel : level);
        if (target <= model->GetLevel())
            return false;
        model->data->level = target;
    }
    if (recompute)
        Recompute();
    return true;
}

// Unlike SetLevel this can lower a placed object and applies no maximum: an object at 3 with a
// maximum of 5 becomes 1 or 9 as asked. Only a new placement is clamped, through Create.
bool CharacterPlacedObjects::Set(int32_t placementId, int32_t level)
{
    if (PlacedObjectModel* model = TryGetObject(placementId))
        model->data->level = level;
    else if (!SetLevel(placementId, level, false))
        return false;
    Recompute();
    return true;
}

// For an object at level 3 with a maximum of 5, a count of 4 gives 2, provided each step has a
// positive cost. A placement not yet placed, with the same maximum and a count of 9, is created at
// 5 and gives 5.
int32_t CharacterPlacedObjects::AddLevels(int32_t placementId, int32_t count)
{
    if (count < 1)
        return 0;
    if (PlacedObjectModel* model = TryGetObject(placementId))
    {
        const int32_t before = model->GetLevel();
        for (int32_t i = 0; i < count && model->LevelUp(); ++i)
        {
        }
        return model->GetLevel() - before;
    }
    return SetLevel(placementId, count, true) ? GetLevel(placementId) : 0;
}

// Takes only the placement and level from the model. The model itself is not stored and its
// character id is not compared: a new object is made for this set's character.
bool CharacterPlacedObjects::AddFromModel(PlacedObjectModel* model, bool recompute)
{
    if (model == nullptr || !model->IsValid())
        return false;
    return SetLevel(model->GetPlacementId(), model->GetLevel(), recompute);
}

void CharacterPlacedObjects::Recompute()
{
    // Add accumulates, so without the reset each call would count every object again.
    bonusTotals->Reset();
    // The totals come from the row and the current level, not from the model's stored value, so
    // levels changed in place are counted.
    objects->ForEach([&](int32_t, PlacedObjectModel* model) { bonusTotals->Add(model->objectRow, model->GetLevel()); });
}

// --- the manager -----------------------------------------------------------------------------------

PlacedObjectManager::PlacedObjectManager() : sets(cv::New<cv::Dictionary<int32_t, CharacterPlacedObjects*>>()) {}

void PlacedObjectManager::Clear()
{
    if (!loaded)
        return;
    loaded = false;
    sets->Clear();
}

CharacterPlacedObjects* PlacedObjectManager::TryGetCharacterObjects(int32_t characterId) const
{
    CharacterPlacedObjects* set = nullptr;
    return sets->TryGetValue(characterId, set) ? set : nullptr;
}

// The row is checked before the set is made, so the constructor's exception is not reached from
// here. Add runs only after the lookup has failed, which keeps one set per character.
CharacterPlacedObjects* PlacedObjectManager::GetOrCreateCharacterObjects(int32_t characterId)
{
    if (characterId == 0 || CharacterRow(characterId) == nullptr)
        return nullptr;
    if (CharacterPlacedObjects* set = TryGetCharacterObjects(characterId))
        return set;
    auto* set = cv::New<CharacterPlacedObjects>(characterId);
    sets->Add(characterId, set);
    return set;
}

bool PlacedObjectManager::AddFromData(PlacedObjectData* record, bool recompute, bool send)
{
    if (record == nullptr)
        return false;
    // This model serves only to check the ids and rows. The set builds its own model and record
    // from the three numbers, so the level is clamped for a new object and the passed record is
    // not kept.
    auto* model = cv::New<PlacedObjectModel>(record);
    if (!model->IsValid())
        return false;
    return SetObjectLevel(record->characterId, record->placementId, record->level, recompute, send);
}

bool PlacedObjectManager::SetObjectLevel(int32_t characterId, int32_t placementId, int32_t level, bool recompute,
                                         bool send)
{
    CharacterPlacedObjects* set = GetOrCreateCharacterObjects(characterId);
    if (set == nullptr)
        return false;
    const bool changed = set->SetLevel(placementId, level, recompute);
    // A request that raises nothing is neither saved nor sent. After a change the object is in the
    // set, so the lookup finds it.
    if (changed && send)
        SendObjectUpdate(set->TryGetObject(placementId)->data);
    return changed;
}

void PlacedObjectManager::SendObjectUpdate(PlacedObjectData* record)
{
    if (record == nullptr)
        return;
    // Saving comes before the session check, so the new level is kept on the device even when no
    // request can go out.
    Save();
    if (!ServerSession::get_Instance()->IsReady())
        return;
    ServerResultHandlers::SendShared(kObjectUpdateRequest, cv::BoxValue<int32_t>(0), JsonUtil::Serialize(record),
                                     cv::EmptyString(), cv::EmptyString(), true);
}

// The list holds the models' own records rather than copies, so changing one changes the placed
// object.
cv::List<PlacedObjectData*>* PlacedObjectManager::CollectRecords() const
{
    auto* records = cv::New<cv::List<PlacedObjectData*>>();
    sets->ForEach([&](int32_t, CharacterPlacedObjects* set) {
        set->objects->ForEach([&](int32_t, PlacedObjectModel* model) { records->Add(model->data); });
    });
    return records;
}

void PlacedObjectManager::Save()
{
    SecurePrefs::SetString(CV_LIT(PlacedObjectsStoreKey), JsonUtil::Serialize(CollectRecords()));
}

// The explicit clearing of the sets is needed because Clear does nothing before the first load.
// RecomputeAll then gives the roster's units new, empty sets in place of the dropped ones.
void PlacedObjectManager::ResetStorage()
{
    Clear();
    sets->Clear();
    SecurePrefs::SetString(CV_LIT(PlacedObjectsVersionKey), CV_LIT(PlacedObjectsVersion));
    Save();
    RecomputeAll();
    loaded = true;
}

void PlacedObjectManager::Load()
{
    Clear();
    // A store with another version marker, or none, is not converted: its objects are discarded
    // and an empty list is written under the current version.
    if (!(SecurePrefs::GetString(CV_LIT(PlacedObjectsVersionKey), cv::EmptyString()) == cv::Str(CV_LIT(PlacedObjectsVersion))))
    {
        ResetStorage();
        return;
    }
    const cv::Str text = SecurePrefs::GetString(CV_LIT(PlacedObjectsStoreKey), cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(text))
    {
        ResetStorage();
        return;
    }
    cv::List<PlacedObjectData*>* records = nullptr;
    // Only a JSON error leads to a reset; any other exception leaves Load before loaded is set.
    try
    {
        records = JsonUtil::Deserialize<cv::List<PlacedObjectData*>>(text);
    }
    catch (JsonException* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The stored placed objects are damaged and were replaced by an empty list: {0}"),
                                  e->get_Message()));
        ResetStorage();
        return;
    }
    AddAll(records, CV_LIT(u"stored"));
    RecomputeAll();
    loaded = true;
}

// An empty or null list leaves the sets and the loaded flag as they were, so it cannot be used to
// remove all objects.
bool PlacedObjectManager::LoadFromServer(cv::List<PlacedObjectData*>* list)
{
    if (list == nullptr || list->get_Count() == 0)
        return false;
    Clear();
    // Needed when the server's list arrives before the first load, when Clear returns without
    // touching the sets.
    sets->Clear();
    AddAll(list, CV_LIT(u"server's"));
    RecomputeAll();
    loaded = true;
    return true;
}

// Merging can only add or raise: an object held at 4 stays at 4 when the list says 2, and becomes
// 6 when it says 6 and its maximum allows that.
bool PlacedObjectManager::MergeFromServer(cv::List<PlacedObjectData*>* list)
{
    if (list == nullptr || list->get_Count() == 0)
        return false;
    AddAll(list, CV_LIT(u"server's"));
    RecomputeAll();
    Save();
    return true;
}

void PlacedObjectManager::AddAll(cv::List<PlacedObjectData*>* records, cv::Str origin)
{
    if (records == nullptr)
        return;
    for (PlacedObjectData* record : *records)
    {
        if (record == nullptr)
            GameLog::Error(cv::Format(CV_LIT(u"A {0} placed object is null and was skipped."), origin));
        else if (!cv::New<PlacedObjectModel>(record)->IsValid() || CharacterRow(record->characterId) == nullptr)
            GameLog::Error(cv::Format(CV_LIT(u"The {0} placed object of character {1} at placement {2} names no known "
                                             u"character or placement and was skipped."),
                                      origin, record->characterId, record->placementId));
        else
            AddFromData(record, false, false);
    }
}

void PlacedObjectManager::RecomputeAll()
{
    // The totals are rebuilt before any unit receives its set, so units are handed current
    // numbers.
    sets->ForEach([](int32_t, CharacterPlacedObjects* set) { set->Recompute(); });
    for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetList(0))
        if (unit != nullptr && unit->get_UnitData() != nullptr)
            unit->SetCharacterRecord(GetOrCreateCharacterObjects(unit->get_UnitData()->characterId));
}

int32_t PlacedObjectManager::GetServerValueForPlacement(ObjectPlacementRecord* placementRow)
{
    SceneObjectRecord* object =
        placementRow == nullptr ? nullptr : MasterDataRegistry::get_Instance()->get_SceneObjectTable()->Get(placementRow->objectId);
    return object == nullptr ? 0 : GetServerValueForObjectRow(object);
}

int32_t PlacedObjectManager::GetServerValueForObjectRow(SceneObjectRecord* objectRow)
{
    return objectRow == nullptr ? 0 : ServerDataList::get_Instance()->GetValueByKey(objectRow->materialKey);
}
// The placed objects (merged with the flag, else loaded anew), then the object-state entries into
// the server cache. Both lists are read before the first write.
void ServerResultHandlers::OnResult1206(int32_t, RequestCallbacks* request)
{
    GuardedResult(1206, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t merge = ResultReader::Int(answer, CV_LIT(u"selectA"));
        ResultReader::Int(answer, CV_LIT(u"selectB"));
        ResultReader::Int(answer, CV_LIT(u"mainArg"));
        cv::List<System::Object*>* states = ResultReader::List(answer, CV_LIT(u"f1206a"));
        cv::List<System::Object*>* placed = ResultReader::List(answer, CV_LIT(u"f1206b"));
        // A missing list ends the handler before either manager has been changed.
        if (states == nullptr || placed == nullptr)
            cv::ThrowNullReference();
        auto* characters = cv::New<cv::List<Response1206Entry*>>();
        for (ServerRecord* record : *ServerRecords::Of(states))
            characters->Add(cv::Cast<Response1206Entry>(record));
        auto* objects = cv::New<cv::List<PlacedObjectData*>>();
        // Each placed object: its placement, its character and its level.
        for (System::Object* entry : *placed)
        {
            auto* record = cv::Cast<UserPlacedObjectData>(entry);
            objects->Add(cv::New<PlacedObjectData>(record->MasterId, record->GroupId, record->Level));
        }
        // With no placed objects in the answer both calls return false and keep the present sets,
        // and the character list is still applied. Only the merge also writes the store.
        if (merge != 0)
            PlacedObjectManager::get_Instance()->MergeFromServer(objects);
        else
            PlacedObjectManager::get_Instance()->LoadFromServer(objects);
        CharacterBondManager::get_Instance()->ApplyCharacterList(characters);
    });
}
}  // namespace Game
