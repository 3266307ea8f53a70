// The play controller's turn state and small accessors: the field event record, the acting unit,
// the effects' focus, the lead unit and the field lighting switch.
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Scene/StageCamera.h"
#include "Game/Scene/StageField.h"

namespace Game
{
// Switches the play's lighting and answers who is acting and where effects centre. SetFieldLit is
// the wider switch, driving the lantern, SetSpotLight, the stage field's light radius and the unit
// textures in turn. The getters work out their answer on each call from the current action, the
// focus fields or the shared BattleUnitList.
void PlayController::SetSpotLight(bool on)
{
    if (spotLightLocked)
        return;
    spotLightOn = on;
    spotLightSwitches += on ? 1 : -1;
    if (IsLive(lightFlicker))
        lightFlicker->SetLit(on);
}

void PlayController::SetFieldEvent(int32_t kind, int32_t id, int64_t value, GridPoint cell, VexraEngine::Transform* anchor)
{
    // One record is reused, so a pointer kept from an earlier event shows the newest event's
    // values.
    if (currentFieldEvent == nullptr)
        currentFieldEvent = cv::New<FieldEventRecord>();
    currentFieldEvent->eventKind = kind;
    currentFieldEvent->eventId = id;
    currentFieldEvent->value = value;
    currentFieldEvent->cell = cell;
    currentFieldEvent->anchor = anchor;
}

BattleUnit* PlayController::GetActingUnit() const
{
    // The current action's unit wins over actingUnit, even when that unit is null.
    return currentAction != nullptr ? currentAction->unit : actingUnit;
}

VexraEngine::Transform* PlayController::GetFocusTransform()
{
    return focusTarget != nullptr && IsLive(focusTransform) ? focusTransform : get_transform();
}

System::Object* PlayController::GetFocusPoint()
{
    if (focusTarget == nullptr)
        return nullptr;
    // Only the first point is tried; if it is not live, the first child of focusTransform stands
    // in, not the next point.
    if (focusPoints != nullptr && focusPoints->Length() > 0 && IsLive((*focusPoints)[0]))
        return (*focusPoints)[0];
    if (!IsLive(focusTransform) || focusTransform->get_childCount() == 0)
        return nullptr;
    return focusTransform->GetChild(0);
}

VexraEngine::Transform* PlayController::GetLeadUnitTransform()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    if (units->PlayerUnits == nullptr || units->PlayerUnits->get_Count() == 0)
        return nullptr;
    return (*units->PlayerUnits)[0]->root;
}

void PlayController::SetFieldLit(bool lit)
{
    // While a turn runs the request is dropped, not deferred.
    if (turnRunning)
        return;
    lanternLit = lit;
    if (IsLive(lanternTransform) && lanternTransform->get_childCount() > 1)
        lanternTransform->GetChild(1)->get_gameObject()->SetActive(lit);
    // A locked spotlight skips only this step; the radius and textures below still change.
    SetSpotLight(lit);
    fieldLightLevel = lit ? 0.7f : 0.2f;
    if (stageField != nullptr)
        stageField->SetLightRadius(fieldLightLevel);
    // The player units on the field take the unit texture of the field's lighting.
    cv::List<BattleUnit*>* party = BattleUnitList::get_Instance()->PlayerUnits;
    for (int32_t i = 0; party != nullptr && i < party->get_Count(); ++i)
        if (BattleUnit* unit = (*party)[i]; unit != nullptr && unit->onField)
            lit ? ApplyFieldLitTexture(unit) : ApplyFieldDarkTexture(unit);
}
}  // namespace Game
