#pragma once
// A request to use one of a unit's skill slots, as the play controller runs it: the command finds
// the slot's marker object in the scene (loading it on first use), decides from it whether the
// use needs the full skill sequence (state 0: the marker carries a text) or finishes at once
// (state 1: a marker without text; state 2: no marker, or an alternative command for the slot in
// use), and when it finishes lets the action sequencer and the caller go on.
//
//     BattleCommand* command = Game::BattleCommand::CreateSlotCommand(unit, play, 0, onDone);
//     command->Run();              // state 0: the play controller's StartCommand, then Finish
//
// The kinds: 0 and 1 a tapped slot (1 reads the unit's raw controller and finishes at once for
// the unit's current slot), 2 the unit's current skill (none for an empty slot). The phase goes
// 0 -> 1 -> 2 for a full sequence and 0 -> 2 for a command that finishes at once. The marker of a
// slot is the resource kMarkerPrefix + the slot's text (the skill's asset name), made through the
// unit's marker hook (BattleUnit::SlotMarkerLoaded), kept deactivated on the unit (SlotMarkers) for later commands; its
// CommandMarker component takes the unit's controller data (a unit without its marker array gets
// one of four). A marker that cannot be loaded (a slot outside the array, no resource, the hook
// unset) is logged ("<unit>: the marker of
// skill slot <slot> cannot be loaded; the command finishes at once.") and the command finishes at
// once, so the sequence goes on. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionStage.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/AudioClasses.h"

namespace Game
{
class BattleUnit;

// The component of a slot marker: the data of the unit it stands for and its text (empty: the
// command needs no skill sequence).
class CommandMarker final : public VexraEngine::MonoBehaviour
{
public:
    int64_t data = 0;
    cv::Str text;
    CV_CLASS(CommandMarker, VexraEngine::MonoBehaviour, CV_SERIALIZED(text), CV_NONSERIALIZED(data));
};

// The skill visual of a slot marker (the unit's slot object): the look of a use of the slot, which
// the play controller's ExecuteAction plays. clipKey names the clip the unit's override controller
// takes under its action slot; partner moves the unit up to its target cell for the attack (a
// plain action: onto its partner's position first); effectId is the effect manager's effect shown
// on the unit's model (-1: none); sound plays as the action starts (none: silent; never for a
// second-kind unit). unitData is the data of the unit that used it last. Scene settings on the
// marker's prefab.
class SkillVisual final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str clipKey;
    bool partner = false;
    int32_t effectId = -1;
    VexraEngine::AudioClip* sound = nullptr;
    int64_t unitData = 0;
    CV_CLASS(SkillVisual, VexraEngine::MonoBehaviour, CV_SERIALIZED(clipKey, partner, effectId, sound),
             CV_NONSERIALIZED(unitData));
};

// The slot effect component of a slot marker: what a unit's use of the slot plays on its target
// (BattleUnit::PlaySlotEffect). Play takes the unit, its targets and the completion, which the
// effect invokes when it has played, and answers whether it started. This component finishes at
// once (the completion invoked, true); a marker's own effect derives from it and overrides Play.
class SlotEffect : public VexraEngine::MonoBehaviour
{
public:
    virtual bool Play(BattleUnit* unit, cv::List<BattleUnit*>* targets, cv::Delegate<bool()>* done);
    CV_CLASS(SlotEffect, VexraEngine::MonoBehaviour);
};

class BattleCommand final : public System::Object
{
public:
    static constexpr char16_t kMarkerPrefix[] = u"Battle/SlotMarkers/";
    static constexpr int32_t kSlotCount = 4;
    static constexpr int32_t kCreated = 0, kStarted = 1, kFinished = 2;
    static constexpr int32_t kFullSequence = 0, kNoText = 1, kNoMarker = 2;

    BattleUnit* Unit = nullptr;
    IActionStage* Controller = nullptr;
    int32_t Kind = 0;
    int32_t State = 0;
    bool Reserved = false;
    int32_t Slot = 0;
    bool ShowBanner = true;
    cv::Str Name;
    cv::Str MarkerName;
    cv::Delegate<void()>* Callback = nullptr;
    int32_t Phase = 0;

    static BattleCommand* CreateSlotCommand(BattleUnit* unit, IActionStage* controller, int32_t slot,
                                            cv::Delegate<void()>* callback);
    static BattleCommand* CreateAltSlotCommand(BattleUnit* unit, IActionStage* controller, int32_t slot,
                                               cv::Delegate<void()>* callback);
    // Null when the unit's current slot holds no skill.
    static BattleCommand* CreateCurrentSkillCommand(BattleUnit* unit, IActionStage* controller);

    bool Run();
    void Finish();
    int32_t ComputeState();
    // The slot's marker, loaded when missing and deactivated; name is its object's name (empty when
    // it cannot be loaded, which is logged).
    static bool LoadSlotMarker(BattleUnit* unit, int32_t slot, cv::Str& name);
    static bool IsSlotMarkerActive(BattleUnit* unit, int32_t slot);
    // The slot's text: its skill's asset name; the empty text for an empty slot.
    static cv::Str SlotText(BattleUnit* unit, int32_t slot);

    CV_CLASS(BattleCommand, System::Object,
             CV_NONSERIALIZED(Unit, Controller, Kind, State, Reserved, Slot, ShowBanner, Name, MarkerName, Callback,
                              Phase));

private:
    static BattleCommand* Make(BattleUnit* unit, IActionStage* controller, int32_t kind, int32_t slot,
                               cv::Delegate<void()>* callback);
    static VexraEngine::GameObject* MarkerAt(BattleUnit* unit, int32_t slot);
};
}  // namespace Game
