/*
 * Turns a use of a unit's skill slot into a command object and carries it to its end. A factory
 * fills the command and, through ComputeState, loads the slot's marker and settles the State from
 * it. Run then either finishes on the spot or hands the command to the play controller, and Finish
 * releases whoever waits on it. The markers live in the unit's SlotMarkers array, so commands for
 * the same unit and slot share one object, and creating a command can already change the scene.
 */
#include "Game/Battle/Flow/BattleCommand.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
bool SlotEffect::Play(BattleUnit*, cv::List<BattleUnit*>*, cv::Delegate<bool()>* done)
{
    // The completion runs before Play returns, so a caller must have its own bookkeeping in place
    // before the call. Its bool result is ignored, and a null completion is allowed.
    if (done != nullptr)
        done->Invoke();
    return true;
}

cv::Str BattleCommand::SlotText(BattleUnit* unit, int32_t slot)
{
    IUnitController* controller = unit->GetController();
    SkillRecord* skill = controller == nullptr ? nullptr : controller->GetSkill(slot);
    if (skill == nullptr || cv::Str::IsNullOrEmpty(skill->assetName))
        return cv::EmptyString();
    return skill->assetName;
}

BattleCommand* BattleCommand::Make(BattleUnit* unit, IActionStage* controller, int32_t kind, int32_t slot,
                                   cv::Delegate<void()>* callback)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    auto* command = cv::New<BattleCommand>();
    command->ShowBanner = true;
    command->Unit = unit;
    command->Slot = slot;
    command->Kind = kind;
    command->Controller = controller;
    command->Callback = callback;
    command->Phase = kCreated;
    return command;
}

BattleCommand* BattleCommand::CreateSlotCommand(BattleUnit* unit, IActionStage* controller, int32_t slot,
                                                cv::Delegate<void()>* callback)
{
    BattleCommand* command = Make(unit, controller, 0, slot, callback);
    IUnitController* view = unit->GetController();
    if (view == nullptr || view->GetSkill(slot) == nullptr)
        return command;
    command->Name = SlotText(unit, slot);
    command->State = command->ComputeState();
    return command;
}

BattleCommand* BattleCommand::CreateAltSlotCommand(BattleUnit* unit, IActionStage* controller, int32_t slot,
                                                   cv::Delegate<void()>* callback)
{
    BattleCommand* command = Make(unit, controller, 1, slot, callback);
    IUnitController* raw = unit->get_Controller();
    if (raw == nullptr || raw->GetSkill(slot) == nullptr)
        return command;
    command->Name = SlotText(unit, slot);
    // For the slot in use the conditional skips ComputeState, so that slot's marker is neither
    // loaded nor deactivated and MarkerName stays empty.
    command->State = slot == unit->CurrentSlot ? kNoMarker : command->ComputeState();
    return command;
}

BattleCommand* BattleCommand::CreateCurrentSkillCommand(BattleUnit* unit, IActionStage* controller)
{
    BattleCommand* command = Make(unit, controller, 2, unit->CurrentSlot, nullptr);
    command->Reserved = false;
    IUnitController* view = unit->GetController();
    if (view == nullptr || unit->CurrentSlot < 0 || view->GetSkill(unit->CurrentSlot) == nullptr)
        return nullptr;
    command->Name = SlotText(unit, unit->CurrentSlot);
    command->State = command->ComputeState();
    return command;
}

int32_t BattleCommand::ComputeState()
{
    // Loading has to come first: once it succeeds, MarkerAt cannot return null below, so the
    // marker needs no further check.
    if (!LoadSlotMarker(Unit, Slot, MarkerName))
        return kNoMarker;
    VexraEngine::GameObject* marker = MarkerAt(Unit, Slot);
    auto* component = marker->GetComponent<CommandMarker>();
    if (component == nullptr)
        return kNoText;
    // The data is written before the text is tested, so a marker without text carries the current
    // unit's data too.
    component->data = Unit->GetControllerData();
    return cv::Str::IsNullOrEmpty(component->text) ? kNoText : kFullSequence;
}

VexraEngine::GameObject* BattleCommand::MarkerAt(BattleUnit* unit, int32_t slot)
{
    cv::Array<System::Object*>* markers = unit->SlotMarkers;
    if (markers == nullptr || slot < 0 || slot >= markers->Length())
        return nullptr;
    // An entry of another type, or one whose object no longer converts to true, counts as absent.
    // LoadSlotMarker then loads that slot again.
    auto* marker = cv::As<VexraEngine::GameObject>((*markers)[slot]);
    return VexraEngine::Object::op_Implicit(marker) ? marker : nullptr;
}

bool BattleCommand::LoadSlotMarker(BattleUnit* unit, int32_t slot, cv::Str& name)
{
    name = cv::EmptyString();
    if (unit->SlotMarkers == nullptr)
        unit->SlotMarkers = cv::Array<System::Object*>::New(kSlotCount);
    cv::Array<System::Object*>* markers = unit->SlotMarkers;
    const bool inRange = markers != nullptr && slot >= 0 && slot < markers->Length();
    // The hook is called only while the slot has no usable marker, so later commands reuse the
    // first one. With the array of four, slot 4 fails the range test (4 < 4 is false), nothing is
    // loaded, and the caller gets kNoMarker.
    if (inRange && MarkerAt(unit, slot) == nullptr && BattleUnit::SlotMarkerLoaded != nullptr)
    {
        const cv::Str text = SlotText(unit, slot);
        if (!cv::Str::IsNullOrEmpty(text))
            (*markers)[slot] = BattleUnit::SlotMarkerLoaded(cv::Concat({CV_LIT(kMarkerPrefix), text}));
    }
    VexraEngine::GameObject* marker = inRange ? MarkerAt(unit, slot) : nullptr;
    if (marker == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"{0}: the marker of skill slot {1} cannot be loaded; the command finishes at once."),
                                  unit->GetDisplayName(), slot));
        return false;
    }
    name = marker->get_name();
    // This also hides a marker that an earlier use left active, so every successful load ends with
    // it inactive.
    marker->SetActive(false);
    return true;
}

bool BattleCommand::IsSlotMarkerActive(BattleUnit* unit, int32_t slot)
{
    VexraEngine::GameObject* marker = MarkerAt(unit, slot);
    return marker != nullptr && marker->get_activeInHierarchy();
}

bool BattleCommand::Run()
{
    if (State == kNoText || State == kNoMarker)
    {
        if (ShowBanner)
            Controller->ShowCommandBanner(this);
        Finish();
    }
    else if (State == kFullSequence)
    {
        // The phase is set before the call, so a controller that finishes the command inside
        // StartCommand leaves it at kFinished.
        Phase = kStarted;
        Controller->StartCommand(this);
    }
    return true;
}

void BattleCommand::Finish()
{
    Phase = kFinished;
    if (State == kNoMarker && Kind == 0)
        ActionSequencer::get_Instance()->RefreshCallState();
    if (Callback != nullptr)
    {
        // The view returns to the focused unit before the callback runs, so the callback already
        // works with the refocused view.
        if (!Controller->IsFocusedUnit(Unit))
            Controller->RefocusView();
        Callback->Invoke();
    }
}
}  // namespace Game
