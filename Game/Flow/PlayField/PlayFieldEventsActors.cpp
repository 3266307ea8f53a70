// The play's scene actors (found, made and removed by number or key), the refresh and model rebuild
// of the units of a character, and the editor's cube.
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayControllerTypes.h"

#include <string_view>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace ActorDetail
{
std::u16string_view KeyView(cv::Str text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text.Chars(), static_cast<size_t>(text.Length()));
}

int32_t ProfileNumber()
{
    const PlayController::FieldPlayLink& link = PlayFieldEvents::GetFieldPlayLink();
    return link.profileNumber != nullptr ? link.profileNumber() : UserProfile::get_Instance()->GetProfileNumber();
}

// The first actor of the list the match takes; null when none (or no list).
template <class Actor, class Match>
SceneObjectHandle* FindIn(cv::List<Actor*>* list, Match match)
{
    if (list == nullptr)
        return nullptr;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        if (Actor* actor = (*list)[i]; actor != nullptr && match(actor))
            return actor;
    return nullptr;
}

template <class Match>
SceneObjectHandle* FindPlayerUnit(Match match)
{
    return FindIn(BattleUnitList::get_Instance()->PlayerUnits, match);
}

// The stage field's story actor, kept in the controller's scene actors; null when none is made.
SceneObjectHandle* MakeStoryActor(PlayController* controller, int32_t id, cv::Str key)
{
    const PlayController::FieldPlayLink& link = PlayFieldEvents::GetFieldPlayLink();
    SceneObjectHandle* actor = nullptr;
    if (link.createStoryActor != nullptr)
        actor = link.createStoryActor(id, key);
    else if (PlayController::IsLive(controller->stageField))
        actor = controller->stageField->CreateStoryActor(id, key);
    if (actor == nullptr)
        return nullptr;
    if (controller->sceneActors == nullptr)
        controller->sceneActors = cv::New<cv::List<SceneObjectHandle*>>();
    controller->sceneActors->Add(actor);
    return actor;
}
}  // namespace ActorDetail
using namespace ActorDetail;

cv::Str PlayFieldEvents::ResolveActorKey(cv::Str key)
{
    if (KeyView(key).find(kPlayerActorMarker) == std::u16string_view::npos)
        return key;
    switch (ProfileNumber())
    {
    case 1:
        return PlayText(kPlayerActorKeyA);
    case 0:
        return PlayText(kPlayerActorKeyB);
    default:
        return key;
    }
}

SceneObjectHandle* PlayFieldEvents::FindActorById(int32_t id)
{
    const auto byId = [id](SceneObjectHandle* actor) { return actor->actorId == id; };
    if (SceneObjectHandle* unit = FindPlayerUnit(byId))
        return unit;
    if (SceneObjectHandle* actor = FindIn(play.sceneActors, byId))
        return actor;
    return FindIn(play.placedObjects, byId);
}

SceneObjectHandle* PlayFieldEvents::FindActorByKey(cv::Str key)
{
    if (key == nullptr)
        return nullptr;
    const cv::Str resolved = ResolveActorKey(key);
    const auto keyed = [](cv::Str wanted) {
        return [wanted](SceneObjectHandle* actor) { return actor->actorKey == wanted; };
    };
    if (SceneObjectHandle* unit = FindPlayerUnit(keyed(resolved)))
        return unit;
    if (SceneObjectHandle* actor = FindIn(play.sceneActors, keyed(resolved)))
        return actor;
    // The stage's placed objects go by the key as given.
    return FindIn(play.placedObjects, keyed(key));
}

SceneObjectHandle* PlayFieldEvents::GetOrCreateActorById(int32_t id)
{
    if (SceneObjectHandle* actor = FindIn(play.sceneActors, [id](SceneObjectHandle* a) { return a->actorId == id; }))
        return actor;
    CharacterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterTable()->Find(
        [id](CharacterRecord* r) { return r->id == id; });
    if (row == nullptr)
    {
        GameLog::Info(cv::Format(CV_LIT(u"PlayController: no character row {0} for a scene actor"), id));
        return nullptr;
    }
    return MakeStoryActor(&play, row->id, row->nameKey);
}

SceneObjectHandle* PlayFieldEvents::GetOrCreateActorByKey(cv::Str key)
{
    if (key == nullptr)
        return nullptr;
    if (SceneObjectHandle* actor = FindIn(play.sceneActors, [key](SceneObjectHandle* a) { return a->actorKey == key; }))
        return actor;
    CharacterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterTable()->Find(
        [key](CharacterRecord* r) { return r->nameKey == key; });
    // Without a row the actor is made from id 0 and the key itself.
    return row != nullptr ? MakeStoryActor(&play, row->id, row->nameKey) : MakeStoryActor(&play, 0, key);
}

namespace ActorDetail
{
void DestroyActor(cv::List<SceneObjectHandle*>* sceneActors, SceneObjectHandle* actor)
{
    if (actor == nullptr)
        return;
    if (PlayController::IsLive(actor->root))
        VexraEngine::Object::Destroy(actor->root->get_gameObject());
    // A player unit or placed object keeps its registry entry.
    if (sceneActors != nullptr)
        sceneActors->Remove(actor);
}
}  // namespace ActorDetail

void PlayFieldEvents::DestroyActorById(int32_t id) { DestroyActor(play.sceneActors, FindActorById(id)); }
void PlayFieldEvents::DestroyActorByKey(cv::Str key) { DestroyActor(play.sceneActors, FindActorByKey(key)); }

void PlayFieldEvents::RefreshUnitsOfCharacter(int64_t unitId)
{
    const FieldPlayLink& link = GetFieldPlayLink();
    cv::List<BattleUnit*>* units = BattleUnitList::get_Instance()->PlayerUnits;
    if (units == nullptr)
        return;
    for (int32_t i = 0; i < units->get_Count(); ++i)
    {
        BattleUnit* unit = (*units)[i];
        if (unit == nullptr)
            continue;
        unit->skills.Refresh();
        if (unit->GetControllerData() != unitId)
            continue;
        if (link.refreshUnit != nullptr)
            link.refreshUnit(unit, true);
        unit->stats.RecomputeStats();
    }
}

void PlayFieldEvents::RebuildUnitModel(int64_t unitId)
{
    BattleUnit* unit = BattleUnitList::get_Instance()->FindByController(unitId);
    if (unit == nullptr)
    {
        GameLog::Info(cv::Format(CV_LIT(u"PlayController: no player unit {0} to rebuild"), unitId));
        return;
    }
    const FieldPlayLink& link = GetFieldPlayLink();
    // The new model is made first: a unit whose new model cannot be made keeps its old one.
    VexraEngine::Transform* model = link.createModel != nullptr ? link.createModel(unit) : nullptr;
    if (!PlayController::IsLive(model))
    {
        GameLog::Error(cv::Format(CV_LIT(u"PlayController: no new model for unit {0}; the old one stays"), unitId));
        return;
    }
    const bool selected = unit == play.selectedUnit;
    if (selected && PlayController::IsLive(play.selectionCursor))
        play.selectionCursor->SetParent(nullptr);
    VexraEngine::Transform* old = unit->root;
    const Vector3f at = PlayController::IsLive(old) ? old->get_position() : Vector3f::zero;
    // Destroyed at the end of the frame.
    if (PlayController::IsLive(old))
        VexraEngine::Object::Destroy(old->get_gameObject());
    unit->root = model;
    model->set_position(at);
    // The badge, the motion, the field's set-up with its shadow and class prop, the weapons, the
    // owner tag and the voices belong to the model factory and the stage field.
    if (link.setUpModel != nullptr)
        link.setUpModel(unit, model);
    if (CharacterUnitModel* character = unit->CharacterView)
        unit->actorKey = character->GetDisplayName();
    ++play.modelRebuilds;
    if (!selected)
        return;
    if (PlayController::IsLive(play.selectionCursor))
    {
        VexraEngine::Transform* anchor = link.cursorAnchor != nullptr ? link.cursorAnchor(model) : model;
        play.selectionCursor->SetParent(PlayController::IsLive(anchor) ? anchor : model, false);
    }
    play.turns.FocusCameraOn(model, kRebuildFocusDistance);
    SelectLeadUnit(true);
}

void PlayFieldEvents::SelectLeadUnit(bool light)
{
    play.selectedUnit = BattleUnitList::get_Instance()->GetAt(0);
    if (light && play.selectedUnit != nullptr)
        play.SetSpotLight(true);
}

void PlayFieldEvents::DrawGizmo()
{
    if (VexraEngine::Vector3::op_Equality(play.gizmoCenter, Vector3f::zero))
        return;
    ++play.gizmoDraws;
    VexraEngine::Gizmos::DrawCube(play.gizmoCenter, play.gizmoSize);
}
}  // namespace Game
