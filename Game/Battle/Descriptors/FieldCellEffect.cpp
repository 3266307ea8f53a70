/*
 * Places markers on a list of field cells through the stage controller and takes them off again,
 * while a small state object carries the source's key and the amount across a save. SetSource
 * writes the key straight into that object; SaveState copies the other values in just before
 * serializing. After a load the key decides whether Restore runs Apply again, so LoadState has to
 * come first.
 */
#include "Game/Battle/Descriptors/FieldCellEffect.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"

namespace Game
{
FieldCellEffect::FieldCellEffect()
    : Cells(cv::New<cv::List<GridCell>>()), UnitLists(cv::New<cv::List<cv::List<BattleUnit*>*>>()),
      State(cv::New<BattleEventSubscription>())
{
}

// A null list becomes an empty one, because Apply and Remove loop over the lists without testing
// them. Lists that are passed in are held by pointer, so later changes by the caller show here.
FieldCellEffect::FieldCellEffect(ITriggerStage* controller, System::Object* effectData, int32_t first, int32_t second,
                                 cv::List<GridCell>* cells, cv::List<cv::List<BattleUnit*>*>* unitLists, float amount)
    : Controller(controller), Amount(amount), EffectData(effectData), First(first), Second(second),
      Cells(cells != nullptr ? cells : cv::New<cv::List<GridCell>>()),
      UnitLists(unitLists != nullptr ? unitLists : cv::New<cv::List<cv::List<BattleUnit*>*>>()),
      State(cv::New<BattleEventSubscription>())
{
}

// A null source gives key 0, which Restore reads as no source.
void FieldCellEffect::SetSource(BattleUnit* source) { State->unitKey = source != nullptr ? source->GetControllerData() : 0; }

void FieldCellEffect::Apply()
{
    if (Controller == nullptr)
        return;
    for (GridCell cell : *Cells)
        Controller->PlaceCellMarker(cell, EffectData, Amount);
}

void FieldCellEffect::Remove()
{
    if (Controller == nullptr)
        return;
    for (GridCell cell : *Cells)
        Controller->RemoveCellMarkers(cell);
    // The markers are already off at this point, so a stage without a handler skips only the
    // unsubscribing.
    cv::Delegate<void(BattleUnit*)>* handler = Controller->CellTurnEndHandler();
    if (handler == nullptr)
        return;
    for (cv::List<BattleUnit*>* units : *UnitLists)
    {
        if (units == nullptr)
            continue;
        for (BattleUnit* unit : *units)
            if (unit != nullptr)
                unit->RemoveTurnEndHandler(handler);
    }
}

cv::Str FieldCellEffect::SaveState()
{
    State->percent = Amount;
    State->value = StateValue;
    State->flag = StateFlag;
    State->count = StateCount;
    return JsonUtil::Serialize(State);
}

void FieldCellEffect::LoadState(cv::Str json)
{
    auto* loaded = static_cast<BattleEventSubscription*>(
        EffectComponent::ReadSavedState(json, BattleEventSubscription::StaticClass(), CV_LIT(u"FieldCellEffect")));
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // Both bounds are excluded: 2147483648 is refused, 30 passes.
    if (loaded != nullptr && !(loaded->percent > -2147483648.0f && loaded->percent < 2147483648.0f))
    {
        GameLog::Error(CV_LIT(u"FieldCellEffect: the saved amount is out of range; the effect keeps its values."));
        loaded = nullptr;
    }
    if (loaded == nullptr)
    {
        // No key: Restore places nothing.
        State = cv::New<BattleEventSubscription>();
        return;
    }
    State = loaded;
    Amount = loaded->percent;
    StateValue = loaded->value;
    StateFlag = loaded->flag;
    StateCount = loaded->count;
}

bool FieldCellEffect::Restore()
{
    if (State->unitKey == 0 || BattleUnitList::get_Instance()->FindUnitByKey(State->unitKey) == nullptr)
        return false;
    Apply();
    return true;
}
}  // namespace Game
