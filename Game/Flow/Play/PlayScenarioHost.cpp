#include "Game/Flow/Play/PlayController.h"

#include "Game/Battle/BattleUnitList.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Scene/SceneObjects.h"
#include "Kits/Corvic/Convert.h"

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
    if (characterId == 0)
        return nullptr;
    return ScenarioUnitWhere([characterId](BattleUnit* unit) { return unit->actorId == characterId; });
}

SceneObjectHandle* PlayController::FindHandle(cv::Str key)
{
    if (cv::Str::IsNullOrEmpty(key))
        return nullptr;
    const System::String* playerActor = &MasterTexts::kPlayerActor;
    if (key == cv::Str(const_cast<System::String*>(playerActor)))
        return FindHandleByNumber(0);
    if (BattleUnit* unit = ScenarioUnitWhere([key](BattleUnit* u) { return !u->actorKey.IsNull() && u->actorKey == key; }))
        return unit;
    if (scenarioPoints == nullptr)
        scenarioPoints = cv::New<cv::Dictionary<cv::Str, SceneObjectHandle*>>();
    SceneObjectHandle* point = nullptr;
    if (scenarioPoints->TryGetValue(key, point) && IsLiveObject(point->root))
        return point;
    VexraEngine::Transform* found = nullptr;
    if (stageField != nullptr && IsLiveObject(stageField->mapRoot))
        found = stageField->mapRoot->Find(key);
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
    if (unit != nullptr)
        unit->root->get_gameObject()->SetActive(false);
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
    ++battleTalkAsks;
    if (link.sayBattleTalk(battleTalk, advance, this))
        ++battleTalksStarted;
}
}  // namespace Game
