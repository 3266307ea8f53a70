/*
 * Finds the scene handles that scenario keys, character ids and party numbers stand for, and lets
 * units join or leave the field during play. Look-ups search the shared BattleUnitList, party
 * before enemies; only a text key goes on to named scene objects, which are wrapped in handles and
 * kept in scenarioPoints. Joining and leaving work on that same list, so a released unit drops out
 * of later unit searches. The battle talk is asked through PlayStageLink.
 */
#include "Game/Flow/Play/PlayController.h"

#include "Game/Battle/BattleUnitList.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Flow/Field/FieldStageLinks.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Scene/SceneObjects.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The first unit of the lists (the party first) that answers true.
template <class Match>
BattleUnit* ScenarioUnitWhere(Match match)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (cv::List<BattleUnit*>* list : {units->PlayerUnits, units->EngagedEnemies, units->FieldEnemies})
    {
        if (list == nullptr)
            continue;
        for (BattleUnit* unit : *list)
            if (unit != nullptr && match(unit))
                return unit;
    }
    return nullptr;
}
}  // namespace

SceneObjectHandle* PlayController::FindCharacterHandle(int32_t characterId)
{
    // An id of 0 is turned away before the search, so a unit whose actorId is 0 cannot be matched
    // by it.
    if (characterId == 0)
        return nullptr;
    return ScenarioUnitWhere([characterId](BattleUnit* unit) { return unit->actorId == characterId; });
}

SceneObjectHandle* PlayController::FindHandle(cv::Str key)
{
    if (cv::Str::IsNullOrEmpty(key))
        return nullptr;
    // The player actor's key is tested ahead of the units' own keys and means party number 0,
    // whatever actorKey that unit carries.
    const System::String* playerActor = &MasterTexts::kPlayerActor;
    if (key == cv::Str(const_cast<System::String*>(playerActor)))
        return FindHandleByNumber(0);
    if (BattleUnit* unit = ScenarioUnitWhere([key](BattleUnit* u) { return !u->actorKey.IsNull() && u->actorKey == key; }))
        return unit;
    if (scenarioPoints == nullptr)
        scenarioPoints = cv::New<cv::Dictionary<cv::Str, SceneObjectHandle*>>();
    SceneObjectHandle* point = nullptr;
    // A kept point counts only while its object lives. A dead one falls through to a new search,
    // and set_Item then replaces it under the same key.
    if (scenarioPoints->TryGetValue(key, point) && IsLiveObject(point->root))
        return point;
    VexraEngine::Transform* found = nullptr;
    if (stageField != nullptr && IsLiveObject(stageField->mapRoot))
        found = stageField->mapRoot->Find(key);
    // The stage's map root is asked first and the search by name is the fallback, so a map object
    // wins over a namesake elsewhere.
    if (!IsLiveObject(found))
        if (VexraEngine::GameObject* object = VexraEngine::GameObject::Find(key); IsLiveObject(object))
            found = object->get_transform();
    if (!IsLiveObject(found))
        return nullptr;
    point = cv::New<SceneObjectHandle>();
    point->root = found;
    point->actorKey = key;
    scenarioPoints->set_Item(key, point);
    return point;
}

SceneObjectHandle* PlayController::FindHandleByNumber(int32_t number)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    return number >= 0 && units->PlayerUnits != nullptr && number < units->get_Count() ? units->GetAt(number) : nullptr;
}

SceneObjectHandle* PlayController::FindHandleAlt(cv::Str key) { return FindCharacterHandle(ScenarioKeyNumber(key)); }

void PlayController::ReleaseCharacter(cv::Str objectName)
{
    if (releasedCharacters == nullptr)
        releasedCharacters = cv::New<cv::List<cv::Str>>();
    releasedCharacters->Add(objectName);
    BattleUnit* unit = ScenarioUnitWhere(
        [objectName](BattleUnit* u) { return IsLiveObject(u->root) && u->root->get_name() == objectName; });
    if (unit == nullptr)
        return;
    // The object is deactivated, not destroyed. The unit is taken out of the lists after the
    // search has ended, so no list changes while it is being walked.
    unit->root->get_gameObject()->SetActive(false);
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (cv::List<BattleUnit*>* list : {units->PlayerUnits, units->EngagedEnemies, units->FieldEnemies})
        if (list != nullptr)
            list->Remove(unit);
}

namespace
{
bool UnitStandsOn(GridCell cell)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    if (units->PlayerUnits == nullptr)
        return false;
    return units->FindAt(cell) != nullptr || units->FindFieldEnemyAt(cell) != nullptr;
}

BattleUnit* RefuseUnitModel(CharacterUnitModel* model, cv::Str why)
{
    const int32_t character = model != nullptr && model->get_Master() != nullptr ? model->get_Master()->id : 0;
    GameLog::Error(cv::Format(CV_LIT(u"PlayController: the unit of character {0} does not join the field: {1}"), character, why));
    return nullptr;
}
}  // namespace

GridCell PlayController::FreeCellBeside(GridCell cell)
{
    // Sides are tried in a fixed order: for cell (3,5) that is (2,5), (4,5), (3,4), (3,6). The
    // first one inside the field and without a unit wins; diagonals are not considered, and
    // Invalid is answered when all four fail.
    const GridCell around[] = {{cell.x - 1, cell.y}, {cell.x + 1, cell.y}, {cell.x, cell.y - 1}, {cell.x, cell.y + 1}};
    for (const GridCell& next : around)
        if (GameSceneManager::InField(next.x, next.y) && !UnitStandsOn(next))
            return next;
    return GridCell::Invalid();
}

// The checks on the model and the cell come before a body is instantiated, so those refusals leave
// no object and no list entry behind.
BattleUnit* PlayController::AddUnitModel(CharacterUnitModel* model, GridCell cell, bool opposing)
{
    if (model == nullptr)
        return RefuseUnitModel(model, CV_LIT(u"there is no unit model"));
    if (model->get_Master() == nullptr || model->get_ClassRecord() == nullptr)
        return RefuseUnitModel(model, CV_LIT(u"its character or class row is missing"));
    if (!GameSceneManager::InField(cell.x, cell.y))
        return RefuseUnitModel(model, cv::Format(CV_LIT(u"the cell {0},{1} is outside the field"), cell.x, cell.y));
    if (UnitStandsOn(cell))
        return RefuseUnitModel(model, cv::Format(CV_LIT(u"a unit stands on the cell {0},{1}"), cell.x, cell.y));
    BattleUnitList* units = BattleUnitList::get_Instance();
    // Read before the unit is added, so it is the newcomer's index: the first party unit gets view
    // 0, and once the count reaches kPartyPlaces the numbering starts at 0 again.
    const int32_t place = units->PlayerUnits != nullptr ? units->PlayerUnits->get_Count() : 0;
    const cv::Str viewPath =
        opposing ? cv::Str(kSummonedView)
                 : cv::Concat({cv::Str(FieldStageLinks::kPartyViewPrefix), cv::DecimalText(place % FieldStageLinks::kPartyPlaces)});
    GameSceneManager* grid = GameSceneManager::GetExisting();
    VexraEngine::Transform* body = grid != nullptr ? grid->InstantiateResourceAtRoot(viewPath) : nullptr;
    if (!IsLive(body))
        return RefuseUnitModel(model, cv::Concat({CV_LIT(u"no view at "), viewPath}));
    // A cell with a grid object puts the unit on the cell's top, any other at the cell's plain
    // world position. moveTarget below takes the same point, so the unit starts with no distance
    // to cover.
    const Vector3f at = grid->GetObjectByIndex(cell) != nullptr ? grid->GetCellTopPosition(cell) : GameSceneManager::WorldOfCell(cell);
    body->set_position(at);
    // A unit of the other side answers for that side's team (as another player's unit does).
    if (opposing)
        model->remoteUnit = true;
    BattleUnit* unit = units->Add(model, opposing ? BattleUnit::kOpposingSide : 0, cell);
    unit->root = body;
    unit->moveTarget = at;
    unit->NameText = model->GetDisplayName();
    unit->actorId = model->get_Master()->id;
    if (opposing)
    {
        // Driven as the enemies are; it does not follow the party.
        unit->kind = 2;
        unit->follows = false;
    }
    unit->stats.RefreshStats();
    stage.RegisterUnit(unit);
    if (!opposing)
    {
        const FieldPlayLink& link = GetFieldPlayLink();
        if (link.addUnitEntry != nullptr)
            link.addUnitEntry(unit);
        if (link.layoutUnitPanels != nullptr)
            link.layoutUnitPanels();
    }
    return unit;
}

void PlayController::AskBattleTalk(bool advance)
{
    const PlayStageLink& link = PlayStageLink::Get();
    if (link.sayBattleTalk == nullptr)
        return;
    if (battleTalk == nullptr && link.makeBattleTalk != nullptr)
        battleTalk = link.makeBattleTalk();
    if (battleTalk == nullptr)
        return;
    // Counts the asks that reach the link, while battleTalksStarted counts those answered true:
    // three asks with one talk begun add 3 and 1.
    ++battleTalkAsks;
    if (link.sayBattleTalk(battleTalk, advance, this))
        ++battleTalksStarted;
}
}  // namespace Game
