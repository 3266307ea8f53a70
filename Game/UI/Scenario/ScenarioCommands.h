#pragma once
// The scenario player's commands (SceneObjectController.h): one plain object per step, initialised
// from its row (Init) and run once as a coroutine of the player (Run). The base keeps the step's id,
// its target key (the actor; empty for the player's own marker), its delay in seconds (the row's
// hundredths / 100; negative: the player does not wait for it) and, only when it is waited for, the
// callback it calls once when done. ScenarioCommandTable maps the 17 keywords of
// MasterTexts::kScenarioCommands to their classes; a row of any other text is a line of dialogue,
// collected into a ScenarioTalkCommand with the lines next to it.
//
// A command whose target is missing ends by calling back, so that the story goes on; the commands
// that would otherwise keep the story waiting for good (a motion without a target, an item no table
// names, a summon over a missing point) end so too, with an error line naming the scenario and row.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Master/SystemTables.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIEventTrigger.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class SceneObjectController;

class ScenarioCommand : public System::Object
{
public:
    using Finished = cv::Delegate<void()>;
    // The actor text that stands for the player's own character (MasterTexts::kPlayerActor).
    static cv::Str PlayerMarker();

    int32_t id = 0;
    cv::Str targetKey = cv::EmptyString();
    // The step's two arguments (param1, param2): what each command reads of them is its own.
    cv::Str argument = cv::EmptyString();
    cv::Str secondArgument = cv::EmptyString();
    float delay = 0.0f;
    SceneObjectHandle* target = nullptr;
    Finished* onFinished = nullptr;
    // The callback was called.
    bool finished = false;

    virtual cv::Coroutine Run();
    virtual void Init(ScenarioStepRecord* step, Finished* callback);
    int32_t GetId() const { return id; }
    float GetDelay() const { return delay; }
    bool IsWaitedFor() const { return delay >= 0.0f; }
    // The target key, or the player's own character key when it is empty.
    cv::Str GetTargetKey();
    // Calls back once (when waited for).
    void Finish();
    // Target = FindHandle(GetTargetKey()), else FindHandleAlt; true when there is one.
    bool ResolveTarget();
    static SceneObjectController* Player();
    // The roster categories of a joining (a guest of the party) and a summoned unit, and the band
    // input and level cap preset both are made with.
    static constexpr int32_t kGuestCategory = 12, kSummonCategory = 200, kBandInput = 100;
    static void TurnTowards(VexraEngine::Transform* transform, Vector3f point, float factor);

    CV_CLASS(ScenarioCommand, System::Object,
             CV_NONSERIALIZED(id, targetKey, argument, secondArgument, delay, target, onFinished, finished));

protected:
    // A wait of the seconds for a routine to yield.
    static System::Object* Seconds(float seconds);
};

// Consecutive lines of dialogue shown in the conversation popup (popup 4); its delay, target and
// callback are those of its first line. The scenario's last talk completes the chapter on closing.
class DialogueScriptLine;

class ScenarioTalkCommand final : public ScenarioCommand
{
public:
    static constexpr int32_t kPopupId = 4;
    cv::List<ScenarioStepRecord*>* steps = nullptr;
    int32_t chapter = 0;

    ScenarioTalkCommand();
    void AddStep(ScenarioStepRecord* step, Finished* callback);
    bool HasSteps() const { return steps->get_Count() > 0; }
    int32_t StepCount() const { return steps->get_Count(); }
    cv::List<ScenarioStepRecord*>* GetSteps() { return steps; }
    // The talk as popup 4's script: a line a step (its id; "speaker", "narration" and "staged" the
    // presenter's dialogue, narration and plain commands; "box_left" and "box_right" its left and
    // right styles; the actor the portrait, the player's own the name marker; the first argument
    // the second text; the row's font size).
    cv::List<DialogueScriptLine*>* ScriptLines();
    cv::Coroutine Run() override;
    void OnTalkClosed();
    void OnLastTalkClosed();
    // The chapter done: the profile's progress set to the chapter's finished value and sent (request
    // 1309, pending until it can go out); its answer or failure (a line) marks the stage's first
    // record and suspends the play.
    static void CompleteChapter();
    CV_CLASS(ScenarioTalkCommand, ScenarioCommand, CV_NONSERIALIZED(steps, chapter),
             CV_METHODS(OnTalkClosed, OnLastTalkClosed));
};

// A character plays an animator state (the argument) with a balloon (the second) until the state
// ends.
class PerformMotionCommand final : public ScenarioCommand
{
public:
    cv::Coroutine Run() override;
    CV_CLASS(PerformMotionCommand, ScenarioCommand);
};

// A character walks from one named point (the argument) to another (the second) at 3 units a second.
class WalkBetweenPointsCommand final : public ScenarioCommand
{
public:
    static constexpr float kSpeed = 3.0f;
    cv::Coroutine Run() override;
    CV_CLASS(WalkBetweenPointsCommand, ScenarioCommand);
};

// Waits until the target comes within sqrt(0.1) of the named destination (the argument).
class WalkToMarkerCommand final : public ScenarioCommand
{
public:
    static constexpr float kArrivedSquared = 0.1f;
    cv::Coroutine Run() override;
    CV_CLASS(WalkToMarkerCommand, ScenarioCommand);
};

// Shows the destination marker on a named object (the argument) until the next waited-for command
// ends.
class DestinationMarkerCommand final : public ScenarioCommand
{
public:
    cv::Coroutine Run() override;
    static void HideMarker();
    CV_CLASS(DestinationMarkerCommand, ScenarioCommand);
};

// The camera looks at a named object (the target key) or, with the second keyword, the lead unit.
class CameraFocusCommand final : public ScenarioCommand
{
public:
    static constexpr float kFocusFactor = 5.0f;
    bool focusLeadUnit = false;
    cv::Coroutine Run() override;
    CV_CLASS(CameraFocusCommand, ScenarioCommand, CV_NONSERIALIZED(focusLeadUnit));
};

// A character (the target key: its id) joins the party in place of the figure shown for it: a new
// unit of the character (a guest) on the figure's cell, else beside the party's last unit, through
// the play controller's AddUnitModel, and the roster's party list. A key that is no number (an
// actor's name) only ends the step; an id no row has ends it with an error line and keeps the figure.
class CharacterJoinCommand final : public ScenarioCommand
{
public:
    cv::Coroutine Run() override;
    CV_CLASS(CharacterJoinCommand, ScenarioCommand);
};

// A localised message box (key: the step id and kMessageSuffix); waits until it closes.
class MessageBoxCommand final : public ScenarioCommand
{
public:
    static constexpr const char kMessageSuffix[] = "_scenario_msg";
    cv::Coroutine Run() override;
    cv::Str MessageKey();
    CV_CLASS(MessageBoxCommand, ScenarioCommand);
};

// The guide finger on a widget the player must tap (the argument: one of the 13 guide keywords).
// The widget is its keyword's path under the interface root (kGuidePaths, looked for at every depth
// by FindGuidedWidget; keyword 1 none, keyword 2 the child named by the lead unit's data id); the
// unit keyword takes, among the widget's children, the panel tagged with the lead unit's data id
// (LongTag; the widget itself when none is) and its child kUnitButtonChild, the panel lifted and the
// finger at that child. A widget takes the tap its TapList names: a kit button's click, else the
// game's press button's press (the field's unit panels and HUD buttons are press buttons), else an
// event trigger's click.
// The finger is the highlight pointer: it lifts the widget onto the front interface layer, and
// while the guide waits the host's input and the interface are locked (only the front layer takes
// touches), so only the guided widget takes a tap; the field's taps and every other button do
// nothing. That tap hides the finger, continues the scenario once and removes its handler; the
// event trigger's tap of kAreaSelectKeyword first marks the open area select's record
// (kAreaSelectPopup's scene-effect flag). A keyword not in the table or with no path hides the
// finger and continues; a widget not found, or a unit panel without its button, continues at once;
// a widget nothing can tap continues with an error line.
class TapGuideCommand final : public ScenarioCommand
{
public:
    static constexpr int32_t kGuideKeywordCount = 13;
    static constexpr const char* kGuideKeywords[kGuideKeywordCount] = {
        "guide_menu",   "guide_none",  "guide_unit",   "guide_items", "guide_gauge",
        "guide_party",  "guide_slots", "guide_stop",   "guide_top",   "guide_left",
        "guide_member", "guide_bar",   "guide_bottom"};
    // By keyword number; 5 and 10 share the party column's path, 1 has none, 2 is the unit's. The
    // play HUD's parts are copies of their prefabs inside their containers (HudBottom, HudTop), so
    // their paths start at the prefab's part: the item bar's first slot, the auto-play gauge's
    // button, the gauge's stop element's stop and bar buttons.
    static constexpr const char* kGuidePaths[kGuideKeywordCount] = {
        "FieldHud/FieldControls/FieldMenuButton", "", "", "Row/Slot1", "GaugeButton", "HudLeft", "HudLeft/Slots",
        "StopButton", "HudTop", "FieldHud/FieldSlots", "HudLeft", "StopBarButton", "HudBottom/Row"};
    // The keyword whose widget holds the unit panels, and the panel's child with the button.
    static constexpr const char kUnitKeyword[] = "guide_left";
    static constexpr const char kUnitButtonChild[] = "ActionButton";
    // The keyword whose widget's tap (through its event trigger, not a button) belongs to the area
    // select: the tap gives popup kAreaSelectPopup's open record its scene-effect flag back, so that
    // its closing sends the backdrop message off as its opening turned it on.
    static constexpr const char kAreaSelectKeyword[] = "guide_bottom";
    static constexpr int32_t kAreaSelectPopup = 5;
    // The widget whose tap list holds the handler while the guide waits, that list, and whether it
    // is an event trigger's.
    VexraEngine::Transform* tapped = nullptr;
    cv::List<NGUI::EventDelegate*>* tapList = nullptr;
    bool tappedByTrigger = false;
    NGUI::EventDelegate* handler = nullptr;
    // The interface was locked before the guide locked it.
    bool uiWasLocked = false;

    // The keyword's number (-1: none of the table's).
    static int32_t GuideKeywordNumber(cv::Str keyword);
    // The widget path of a keyword (empty: none).
    static cv::Str GuidePath(cv::Str keyword);
    // The widget a path names under the object tagged as the interface root, at any depth (null:
    // none, or no root).
    static VexraEngine::Transform* FindGuidedWidget(cv::Str path);
    // The list a tap on the widget runs: its kit button's clicks, else its press button's presses,
    // else its event trigger's clicks (null: nothing on it takes a tap); byTrigger says which.
    static cv::List<NGUI::EventDelegate*>* TapList(VexraEngine::Transform* widget, bool& byTrigger);
    cv::Coroutine Run() override;
    void OnTapped();
    CV_CLASS(TapGuideCommand, ScenarioCommand, CV_NONSERIALIZED(tapped, tapList, tappedByTrigger, handler, uiWasLocked),
             CV_METHODS(OnTapped));

private:
    // The unit keyword's tapped child: on the lead unit's panel among the widget's children (the
    // widget itself when none is tagged with it; the panel is set to it), its child kUnitButtonChild.
    static VexraEngine::Transform* UnitPanelButton(VexraEngine::Transform* widget, VexraEngine::Transform*& panel);
    // Adds the handler to the widget's tap list and shuts the other taps.
    void WaitForTap(VexraEngine::Transform* widget, cv::List<NGUI::EventDelegate*>* list, bool byTrigger);
    // Shuts (true) or reopens the taps the guide does not take: the host's input and the interface
    // (whose front layer keeps the lifted widget).
    void LockAroundGuide(bool locked);
};

// Waits until the player owns the named item (the argument): kind 1 equipment, 2 item, 3 material, 0 none
// (a name no table has: ends at once with an error line).
class WaitForItemCommand final : public ScenarioCommand
{
public:
    int32_t itemId = 0;
    int32_t itemKind = 0;
    void Init(ScenarioStepRecord* step, Finished* callback) override;
    cv::Coroutine Run() override;
    static bool Owns(int32_t kind, int32_t id);
    CV_CLASS(WaitForItemCommand, ScenarioCommand, CV_NONSERIALIZED(itemId, itemKind));
};

// Completes the chapter when its step is the chapter's last (the next row by number is of another
// episode, or there is none).
class ChapterEndCommand final : public ScenarioCommand
{
public:
    bool lastOfChapter = true;
    void Init(ScenarioStepRecord* step, Finished* callback) override;
    cv::Coroutine Run() override;
    CV_CLASS(ChapterEndCommand, ScenarioCommand, CV_NONSERIALIZED(lastOfChapter));
};

// Locks (the second keyword) or releases (the first) the player's input.
class InputLockCommand final : public ScenarioCommand
{
public:
    bool locked = false;
    cv::Coroutine Run() override;
    CV_CLASS(InputLockCommand, ScenarioCommand, CV_NONSERIALIZED(locked));
};

// Summons a new unit of a character (the target key: its id) on the enemy side onto the cell under a
// named point (the argument), at a level (the second argument, when a number above 0), through the
// play controller's AddUnitModel. A missing point or an id no row has ends the step without a unit
// and with an error line.
class UnitSummonCommand final : public ScenarioCommand
{
public:
    cv::Coroutine Run() override;
    CV_CLASS(UnitSummonCommand, ScenarioCommand);
};

// Places the unit of a number (the target key; the host's FindHandleByNumber) on a named point (the
// argument) and shows it.
class UnitPlacementCommand final : public ScenarioCommand
{
public:
    cv::Coroutine Run() override;
    CV_CLASS(UnitPlacementCommand, ScenarioCommand);
};

// The 17 keywords' classes, in MasterTexts::kScenarioCommands order.
namespace ScenarioCommandTable
{
// The command of a keyword index (0..16; null outside).
ScenarioCommand* Make(int32_t kind);
// The class name of a keyword index (the README's table; tests).
const char* ClassName(int32_t kind);
}  // namespace ScenarioCommandTable

void RegisterScenarioCommandClasses(cv::Image* image);
}  // namespace Game
