/*
 * Carries out the steps of a scripted story, each command working as a coroutine over several
 * frames. The table at the end makes a command from its kind number, Init copies the step's fields
 * and the callback, Run does the work, and Finish invokes the callback so that the story can go
 * on. Run must therefore reach Finish on its early exits too; a talk and a waiting tap guide
 * finish later, from their own callbacks. Commands share the SceneObjectController, which finds
 * scene objects by key and holds the input lock, and some also act on the play controller, the
 * popups or the interface lock.
 */
#include "Game/UI/Scenario/ScenarioCommands.h"

#include <cmath>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Common/GameLog.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Battle/BattleUnitList.h"
#include "Game/Scene/Effects/TransformPathHelper.h"
#include "Game/Scene/Scenario/IScenarioHost.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/UI/Account/NameEntryCommand.h"
#include "Game/UI/Guide/HighlightPointer.h"
#include "Game/UI/PlayHud/PressScaleButton.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/DialoguePresenter.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Scenario/SceneObjectController.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"

namespace Game
{
namespace
{
// The text type wraps a pointer to non-const, while the master texts are const. The cast only
// bridges the types, so the result must not be written to.
cv::Str ScenarioRowText(const System::String* text) { return cv::Str(const_cast<System::String*>(text)); }

// Tries each start where the part still fits: for lengths 5 and 3 these are 0, 1 and 2. A part
// longer than the text is not found, an empty part is found in any text that is not null, and a
// null on either side gives false.
bool ScenarioTextContains(cv::Str text, cv::Str part)
{
    if (text.IsNull() || part.IsNull())
        return false;
    for (int32_t start = 0; start + part.Length() <= text.Length(); ++start)
    {
        int32_t k = 0;
        while (k < part.Length() && text[start + k] == part[k])
            ++k;
        if (k == part.Length())
            return true;
    }
    return false;
}
}  // namespace

// --- The base -----------------------------------------------------------------------------------------

cv::Str ScenarioCommand::PlayerMarker() { return ScenarioRowText(&MasterTexts::kPlayerActor); }

SceneObjectController* ScenarioCommand::Player() { return SceneObjectController::get_Instance(); }

// The base command does nothing but wait one frame and finish; the derived commands replace it.
cv::Coroutine ScenarioCommand::Run()
{
    co_yield nullptr;
    Finish();
}

// Accepts a null step, which gives id 0, empty texts and no delay. Commands that override it call
// it themselves, since it sets the fields that their Run reads.
void ScenarioCommand::Init(ScenarioStepRecord* step, Finished* callback)
{
    id = step != nullptr ? step->id : 0;
    const cv::Str actor = step != nullptr ? step->actor : cv::Str(cv::EmptyString());
    // An actor that merely contains the player marker also counts as the player. The key is then
    // left empty, and GetTargetKey turns it back into the plain marker.
    targetKey = actor.IsNull() || ScenarioTextContains(actor, PlayerMarker()) ? cv::Str(cv::EmptyString()) : actor;
    argument = step != nullptr ? step->param1 : cv::Str(cv::EmptyString());
    secondArgument = step != nullptr ? step->param2 : cv::Str(cv::EmptyString());
    // The wait is stored in hundredths of a second: 150 becomes 1.5 s.
    delay = step != nullptr ? static_cast<float>(step->waitHundredths) / 100.0f : 0.0f;
    // A negative wait drops the callback, and Finish then does nothing: such a step does not
    // report its end.
    onFinished = delay >= 0.0f ? callback : nullptr;
}

cv::Str ScenarioCommand::GetTargetKey()
{
    if (!cv::Str::IsNullOrEmpty(targetKey))
        return targetKey;
    // The hosts know the player's own character by the marker itself.
    return PlayerMarker();
}

void ScenarioCommand::Finish()
{
    if (finished || onFinished == nullptr)
        return;
    // Set before the call, so a callback that leads back into Finish does not invoke it a second
    // time.
    finished = true;
    onFinished->Invoke();
}

// A target found or set earlier is kept. The second lookup is used only when the first finds
// nothing, and false means that neither knows the key.
bool ScenarioCommand::ResolveTarget()
{
    if (target == nullptr)
        target = Player()->FindHandle(GetTargetKey());
    if (target == nullptr)
        target = Player()->FindHandleAlt(GetTargetKey());
    return target != nullptr;
}

// Turns the object part of the way towards the point, by the share `factor` of the angle between
// the two rotations, roughly. One call makes one step; it does not run on by itself.
void ScenarioCommand::TurnTowards(VexraEngine::Transform* transform, Vector3f point, float factor)
{
    if (!IsLiveObject(transform))
        return;
    Vector3f d = point - transform->get_position();
    // The height difference is dropped so that a figure turns about the upright axis and does not
    // tilt towards a higher or lower point.
    d.y = 0.0f;
    // A point straight above, below or at the object gives no direction to look in.
    if (d.x == 0.0f && d.z == 0.0f)
        return;
    // Normalised linear blend of the two rotations (the shorter way round).
    const Quaternionf a = transform->get_localRotation();
    const Quaternionf b = VexraEngine::Quaternion::LookRotation(d);
    // PerformMotionCommand passes the frame time times 10, so a slow frame of 0.15 s gives 1.5.
    // Cut to 1, the turn ends at the goal and does not overshoot it.
    const float t = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    // A quaternion and its negative stand for the same rotation. When the dot product is negative,
    // the negated goal is the nearer of the two.
    const float sign = VexraEngine::Quaternion::Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    Quaternionf q(a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
                  a.w + (sign * b.w - a.w) * t);
    // The blend of two unit quaternions is shorter than 1: halfway between rotations 90 degrees
    // apart its length is about 0.92. It has to be scaled back to remain a pure rotation.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length > 0.0f)
        q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    transform->set_localRotation(q);
}

System::Object* ScenarioCommand::Seconds(float seconds) { return cv::New<VexraEngine::WaitForSeconds>(seconds); }

// --- Talk -----------------------------------------------------------------------------------------------

ScenarioTalkCommand::ScenarioTalkCommand() : steps(cv::New<cv::List<ScenarioStepRecord*>>()) {}

// Gathers successive message steps into one talk. Only the first step supplies the chapter, the
// delay, the actor and the callback; the callback passed with later steps is not used.
void ScenarioTalkCommand::AddStep(ScenarioStepRecord* step, Finished* finishedCallback)
{
    steps->Add(step);
    if (steps->get_Count() == 1)
    {
        chapter = step->episode;
        Init(step, finishedCallback);
    }
    // Set after Init, which writes the first step's id, so the talk carries the id of its latest
    // step.
    id = step->id;
}

// Turns the gathered steps into the dialogue presenter's own lines, one for each step and in the
// same order. A command that is none of the three message kinds passes through unchanged, and a
// box style that is neither left nor right becomes empty.
cv::List<DialogueScriptLine*>* ScenarioTalkCommand::ScriptLines()
{
    auto text = [](const System::String& literal) { return ScenarioRowText(&literal); };
    auto* lines = cv::New<cv::List<DialogueScriptLine*>>();
    for (ScenarioStepRecord* step : *steps)
    {
        auto* line = cv::New<DialogueScriptLine>();
        line->lineId = step->id;
        if (step->command == text(MasterTexts::kMessageSpeaker))
            line->command = cv::Str(CV_LIT(DialoguePresenter::kDialogueCommand));
        else if (step->command == text(MasterTexts::kMessageNarration))
            line->command = cv::Str(CV_LIT(DialoguePresenter::kNarrationCommand));
        else if (step->command == text(MasterTexts::kMessageStaged))
            line->command = cv::Str(CV_LIT(DialoguePresenter::kPlainCommand));
        else
            line->command = step->command;
        if (step->boxStyle == text(MasterTexts::kBoxLeft))
            line->style = cv::Str(CV_LIT(DialoguePresenter::kLeftStyle));
        else if (step->boxStyle == text(MasterTexts::kBoxRight))
            line->style = cv::Str(CV_LIT(DialoguePresenter::kRightStyle));
        else
            line->style = cv::EmptyString();
        // Here the actor must equal the player marker exactly, unlike in Init, where containing it
        // is enough.
        line->portrait = step->actor == text(MasterTexts::kPlayerActor) ? cv::Str(CV_LIT(DialoguePresenter::kNameMarker)) : step->actor;
        line->secondText = step->param1;
        line->textSize = step->fontSize;
        lines->Add(line);
    }
    return lines;
}

cv::Coroutine ScenarioTalkCommand::Run()
{
    SceneObjectController* player = Player();
    // Input is shut only for the delay and is open again before the dialogue appears.
    player->SetInputLock(true);
    if (delay > 0.0f)
        co_yield Seconds(delay);
    player->SetInputLock(false);
    // The talk ends the chapter when its last step is the last step the controller knows of. An
    // empty talk is not the last one.
    const bool last = steps->get_Count() > 0 && steps->get_Item(steps->get_Count() - 1)->id == player->GetLastStepId();
    auto* close =
        last ? cv::Bind<&ScenarioTalkCommand::OnLastTalkClosed>(this) : cv::Bind<&ScenarioTalkCommand::OnTalkClosed>(this);
    // Run ends here without Finish; the story waits until closing the dialogue calls the bound
    // method.
    PopupManager::GetInstance()->ShowPopup4Variant2(ScriptLines(), close, nullptr);
}

void ScenarioTalkCommand::OnTalkClosed()
{
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
    Finish();
}

// The popup is closed and the step finished first; only then is the chapter completed.
void ScenarioTalkCommand::OnLastTalkClosed()
{
    OnTalkClosed();
    CompleteChapter();
}

// Sets the finished progress on the device at once, then sends it to the server. The first record
// and the pause wait for the answer or the failure, and both lead to the same `settle`.
void ScenarioTalkCommand::CompleteChapter()
{
    const int32_t progress = SceneObjectController::GetChapterFinishedProgress();
    SceneObjectController::SetProgress(progress);
    // Answered or not, the stage's first record is marked and the play pauses for what follows.
    auto settle = [] {
        DataRecordSet::get_Instance()->ActivateFirst();
        if (PlayController* play = PlayController::FindTagged())
            play->Suspend();
    };
    // Counted before the request goes out, and counted even if it has to wait for the connection.
    ++Player()->progressRequests;
    auto* answered = RequestListener::FromLambda([settle](ServerRequest*) { settle(); });
    auto* failed = RequestListener::FromLambda([settle](ServerRequest*) {
        GameLog::Error(CV_LIT(u"scenario: the chapter's progress was not delivered"));
        settle();
    });
    // A request that cannot go out now stays pending and is sent on the next connection; its answer
    // or failure settles then.
    if (!DataRecordSet::get_Instance()->SendScenarioProgress(1, progress, answered, failed))
        GameLog::Info(CV_LIT(u"scenario: the chapter's progress waits for the connection"));
}

// --- Characters, markers and camera -------------------------------------------------------------------

cv::Coroutine PerformMotionCommand::Run()
{
    SceneObjectController* player = Player();
    player->SetInputLock(true);
    co_yield nullptr;
    if (ResolveTarget())
    {
        if (VexraEngine::Transform* focus = player->GetFocusTransform(); IsLiveObject(focus))
            TurnTowards(target->root, focus->get_position(), VexraEngine::Time::get_deltaTime() * 10.0f);
        target->PlayState(VexraEngine::Animator::StringToHash(argument));
        // Read before the wait and written back after it, so a change of the animator's speed
        // during the motion does not outlast the step.
        const float speed = target->GetAnimatorSpeed();
        target->ShowMarker(secondArgument);
        co_yield Seconds(target->GetStateLength());
        target->SetAnimatorSpeed(speed);
        target->HideMarker();
    }
    else
        player->LogContentFault(id, "the motion's character is not in the scene; the step is skipped");
    // Without a target the lock is released and the story goes on, as after a motion.
    player->SetInputLock(false);
    Finish();
}

cv::Coroutine WalkBetweenPointsCommand::Run()
{
    SceneObjectController* player = Player();
    player->SetInputLock(true);
    if (!ResolveTarget())
    {
        Finish();
        co_return;
    }
    SceneObjectHandle* from = player->FindHandle(argument);
    SceneObjectHandle* to = player->FindHandle(secondArgument);
    if (from != nullptr && to != nullptr)
    {
        // Read once at the start, so the walk does not follow an end point that moves meanwhile.
        const Vector3f end = to->GetPosition();
        target->SetPosition(from->GetPosition());
        // The exact comparison can end the loop because MoveTowards returns the end point itself
        // once the remaining distance fits within one frame's step.
        while (!(target->GetPosition() == end))
        {
            target->SetPosition(
                VexraEngine::Vector3::MoveTowards(target->GetPosition(), end, VexraEngine::Time::get_deltaTime() * kSpeed));
            co_yield nullptr;
        }
    }
    // Also waited when one of the two points is missing; the target then stays where it is.
    co_yield Seconds(0.2f);
    Finish();
}

// Moves nothing itself: it watches each frame until the target, walked by other means, is near the
// marker. If the target or the marker is missing, it finishes without reporting an arrival.
cv::Coroutine WalkToMarkerCommand::Run()
{
    SceneObjectController* player = Player();
    SceneObjectHandle* destination = player->FindHandle(argument);
    if (!ResolveTarget() || destination == nullptr)
    {
        Finish();
        co_return;
    }
    const Vector3f at = destination->GetPosition();
    // Compares squared distances, which needs no square root, so kArrivedSquared is the square of
    // the arrival distance: a limit of 4 would mean 2 units.
    while (VexraEngine::Vector3::SqrMagnitude(target->GetPosition() - at) >= kArrivedSquared)
        co_yield nullptr;
    // The controller learns of the arrival before the callback moves the story on.
    player->NotifyArrival();
    Finish();
}

// If no object has the key, no marker is shown and the step still finishes.
cv::Coroutine DestinationMarkerCommand::Run()
{
    if (delay > 0.0f)
        co_yield Seconds(delay);
    SceneObjectController* player = Player();
    if (SceneObjectHandle* at = player->FindHandle(argument))
    {
        at->ShowMarker(argument);
        player->pendingAction = cv::BindStatic<&DestinationMarkerCommand::HideMarker>();
        target = at;
    }
    Finish();
}

void DestinationMarkerCommand::HideMarker() {}

cv::Coroutine CameraFocusCommand::Run()
{
    SceneObjectController* player = Player();
    player->SetInputLock(true);
    if (delay > 0.0f)
        co_yield Seconds(delay);
    PlayController* play = PlayController::FindTagged();
    // With focusLeadUnit set, the step's own target key is ignored and the handle numbered 0 is
    // used.
    SceneObjectHandle* focus = focusLeadUnit ? player->FindHandleByNumber(0) : player->FindHandle(targetKey);
    // Outside a play, or without the object, the camera stays put and the one-second hold is left
    // out.
    if (play != nullptr && focus != nullptr)
    {
        play->FocusCamera(focus->root, kFocusFactor);
        co_yield Seconds(1.0f);
    }
    player->SetInputLock(false);
    Finish();
}

// Puts a guest character into the party, in the place of the figure that stood for it if there is
// one. The model is made first, so a failure leaves that figure in the scene.
cv::Coroutine CharacterJoinCommand::Run()
{
    co_yield nullptr;
    SceneObjectController* player = Player();
    // A key that is no character id (an actor's name) names no row to build the unit from.
    const int32_t characterId = ScenarioKeyNumber(GetTargetKey());
    CharacterUnitModel* model =
        characterId != 0 ? CharacterUnitModel::Create(0, characterId, kGuestCategory, 0, kBandInput, kBandInput) : nullptr;
    if (model == nullptr)
    {
        // The figure shown for the character stays: nothing would take its place.
        player->LogContentFault(id, characterId != 0 ? "the joining character is in no row; no unit joins"
                                                     : "the joining actor is no character id; no unit joins");
        Finish();
        co_return;
    }
    // Null when no play is running. The search for a cell beside the party is then skipped and no
    // unit is placed. During a play the party list takes the model only if AddUnitModel returned a
    // unit.
    PlayController* play = PlayController::FindTagged();
    GridCell cell = GridCell::Invalid();
    if (SceneObjectHandle* old = player->FindCharacterHandle(characterId))
    {
        // A battle unit knows its cell; for another kind of figure the cell is worked out from its
        // position in the world. Either way this comes before the release below, while the figure
        // can still be asked.
        if (auto* unit = cv::As<BattleUnit>(old))
            cell = unit->GetCell();
        else
            cell = GameSceneManager::CellOfWorld(old->GetPosition());
        player->ReleaseCharacter(old->GetName());
    }
    else if (play != nullptr)
    {
        // Beside the party's last unit (the lead's cell without one).
        BattleUnitList* units = BattleUnitList::get_Instance();
        // The count is asked for only when the player's list exists; without it the party counts
        // as empty and the cell stays invalid.
        const int32_t count = units->PlayerUnits != nullptr ? units->get_Count() : 0;
        if (count > 0)
            cell = PlayController::FreeCellBeside(units->GetAt(count - 1)->GetCell());
    }
    // Off the field (the hub) the model only joins the party's list.
    if (play == nullptr || play->AddUnitModel(model, cell, false) != nullptr)
        if (cv::List<CharacterUnitModel*>* party = UnitRosterManager::get_Instance()->GetPartyUnitList())
            party->Add(model);
    Finish();
}

// --- Messages, guidance and progress -------------------------------------------------------------------

cv::Str MessageBoxCommand::MessageKey() { return cv::ToText(cv::BoxValue<int32_t>(id)) + cv::Str(kMessageSuffix); }

// Shows the message named after the step's id and keeps input shut until the box is gone.
cv::Coroutine MessageBoxCommand::Run()
{
    SceneObjectController* player = Player();
    player->SetInputLock(true);
    MessageBoxManager::ShowMessageKey(MessageKey());
    // The manager is fetched once but tested each frame, so the wait also ends if it is destroyed
    // while the box shows. Without a manager there is no wait at all.
    for (MessageBoxManager* boxes = MessageBoxManager::GetExisting(); IsLiveObject(boxes) && boxes->IsShowing();)
        co_yield nullptr;
    player->SetInputLock(false);
    Finish();
}

// The keyword's position in kGuideKeywords, or -1 for an empty or unknown one. GuidePath uses the
// same number as an index into kGuidePaths, so the two tables must keep the same order.
int32_t TapGuideCommand::GuideKeywordNumber(cv::Str keyword)
{
    if (cv::Str::IsNullOrEmpty(keyword))
        return -1;
    for (int32_t i = 0; i < kGuideKeywordCount; ++i)
        if (keyword == cv::Str(kGuideKeywords[i]))
            return i;
    return -1;
}

cv::Str TapGuideCommand::GuidePath(cv::Str keyword)
{
    const int32_t number = GuideKeywordNumber(keyword);
    if (number < 0)
        return cv::EmptyString();
    // This keyword has no fixed path: the text is the lead unit's controller data written as a
    // number. Without a unit it is empty, and Run then ends the step.
    if (number == 2)
    {
        BattleUnitList* units = BattleUnitList::get_Instance();
        BattleUnit* lead = units->PlayerUnits != nullptr && units->get_Count() > 0 ? units->GetAt(0) : nullptr;
        return lead != nullptr ? cv::ToText(cv::BoxValue<int64_t>(lead->GetControllerData())) : cv::Str(cv::EmptyString());
    }
    return cv::Str(kGuidePaths[number]);
}

// Finds the button to tap inside the lead unit's panel. `panel` receives the child whose LongTag
// holds the lead's key, or the widget itself when no child matches. The result is null when that
// panel has no button child, though `panel` is still set.
VexraEngine::Transform* TapGuideCommand::UnitPanelButton(VexraEngine::Transform* widget, VexraEngine::Transform*& panel)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    BattleUnit* lead = units->PlayerUnits != nullptr && units->get_Count() > 0 ? units->GetAt(0) : nullptr;
    const int64_t key = lead != nullptr ? lead->GetControllerData() : 0;
    panel = widget;
    // A key of 0 means no lead unit. It must not be searched for, since children without a tag
    // also answer 0 and the first of them would match.
    for (int32_t i = 0; key != 0 && i < widget->get_childCount(); ++i)
    {
        VexraEngine::Transform* child = widget->GetChild(i);
        if (LongTag::ValueOn(child, 0) == key)
        {
            panel = child;
            break;
        }
    }
    VexraEngine::Transform* holder = panel->Find(cv::Str(kUnitButtonChild));
    return IsLiveObject(holder) ? holder : nullptr;
}

// Searches below the object with the interface root tag, first with the path helper and then with
// the plain Find. Null when the root is missing, the path is empty or neither search finds a live
// widget.
VexraEngine::Transform* TapGuideCommand::FindGuidedWidget(cv::Str path)
{
    VexraEngine::GameObject* root = VexraEngine::GameObject::FindWithTag(cv::Str(UIManager::kRootTag));
    if (!IsLiveObject(root) || cv::Str::IsNullOrEmpty(path))
        return nullptr;
    VexraEngine::Transform* widget = TransformPathHelper::FindChild(root->get_transform(), path);
    if (!IsLiveObject(widget))
        widget = root->get_transform()->Find(path);
    return IsLiveObject(widget) ? widget : nullptr;
}

// Returns the callback list that a tap on the widget runs. A button is preferred to a press-scale
// button and that to an event trigger, so a widget carrying several is listened to in one place.
// `byTrigger` is true only for the last kind.
cv::List<NGUI::EventDelegate*>* TapGuideCommand::TapList(VexraEngine::Transform* widget, bool& byTrigger)
{
    byTrigger = false;
    if (!IsLiveObject(widget))
        return nullptr;
    if (auto* button = widget->GetComponent<NGUI::UIButton>(); IsLiveObject(button))
        return button->onClick;
    if (auto* press = widget->GetComponent<UIPressScaleButton>(); IsLiveObject(press))
        return press->onPress;
    if (auto* trigger = widget->GetComponent<NGUI::UIEventTrigger>(); IsLiveObject(trigger))
    {
        byTrigger = true;
        return trigger->onClick;
    }
    return nullptr;
}

cv::Coroutine TapGuideCommand::Run()
{
    if (delay > 0.0f)
        co_yield Seconds(delay);
    const cv::Str path = GuidePath(argument);
    if (cv::Str::IsNullOrEmpty(path))
    {
        // Nothing to point at: the finger goes and the story goes on.
        HighlightPointer::GetInstance()->HideIfShown();
        Finish();
        co_return;
    }
    // Looked up after the delay, so a widget that appears during the wait is still found.
    VexraEngine::Transform* widget = FindGuidedWidget(path);
    if (widget == nullptr)
    {
        Finish();
        co_return;
    }
    bool byTrigger = false;
    // For the unit keyword the widget holds the panels, so the tap is awaited on a button inside
    // the panel, while the pointer is given both the panel and the button.
    if (argument == cv::Str(kUnitKeyword))
    {
        VexraEngine::Transform* panel = nullptr;
        VexraEngine::Transform* holder = UnitPanelButton(widget, panel);
        cv::List<NGUI::EventDelegate*>* list = TapList(holder, byTrigger);
        if (list == nullptr)
        {
            Finish();
            co_return;
        }
        HighlightPointer::GetInstance()->ShowAt(panel, holder, nullptr);
        WaitForTap(holder, list, byTrigger);
        co_return;
    }
    cv::List<NGUI::EventDelegate*>* list = TapList(widget, byTrigger);
    if (list == nullptr)
    {
        // A widget nothing can tap would hold the story for good.
        Player()->LogContentFault(id, "the guided widget takes no tap; the step ends at once");
        Finish();
        co_return;
    }
    HighlightPointer::GetInstance()->Show(widget, nullptr);
    // Run ends here with the step still open; OnTapped finishes it.
    WaitForTap(widget, list, byTrigger);
}

// Keeps the list and the added delegate, because OnTapped needs exactly these two to take itself
// off the widget again. The locks close only once the tap is being listened for.
void TapGuideCommand::WaitForTap(VexraEngine::Transform* widget, cv::List<NGUI::EventDelegate*>* list, bool byTrigger)
{
    tapped = widget;
    tapList = list;
    tappedByTrigger = byTrigger;
    handler = NGUI::EventDelegate::Add(list, cv::Bind<&TapGuideCommand::OnTapped>(this));
    LockAroundGuide(true);
}

void TapGuideCommand::LockAroundGuide(bool locked)
{
    // The field's taps and every interface layer but the front one (where the finger lifted the
    // widget) are shut while the guide waits; the interface's own lock is kept as it was.
    Player()->SetInputLock(locked);
    // Without a scene manager only the input lock is changed.
    GameSceneManager* scene = GameSceneManager::GetExisting();
    if (scene == nullptr)
        return;
    if (locked)
    {
        // Noted on locking, so the state from before the guide is known on release: an interface
        // that was already locked stays locked after the tap.
        uiWasLocked = scene->IsUiLocked();
        scene->SetUiLock(true);
    }
    else if (!uiWasLocked)
        scene->SetUiLock(false);
}

// Ends the guide: the pointer goes, the delegate is removed, the locks are released and the step
// finishes, in that order.
void TapGuideCommand::OnTapped()
{
    HighlightPointer::GetInstance()->HideIfShown();
    if (handler != nullptr && tapList != nullptr)
        NGUI::EventDelegate::Remove(tapList, handler);
    // A set handler marks the first tap. It is cleared at once, so a further call returns below
    // without releasing the locks or finishing again.
    const bool first = handler != nullptr;
    handler = nullptr;
    if (!first)
        return;
    if (tappedByTrigger && argument == cv::Str(kAreaSelectKeyword))
        if (PopupManager* popups = PopupManager::GetInstance(); popups != nullptr && popups->IsRegisteredOpen(kAreaSelectPopup))
            popups->SetSceneEffect(kAreaSelectPopup, true);
    // Released before Finish, so a lock taken by whatever the callback starts is not undone here.
    LockAroundGuide(false);
    Finish();
}

// Looks the item's name up in the material, equipment and item tables in that order; the first
// match decides the kind (3, 1 or 2) and the id. A name found in none leaves both as they were.
void WaitForItemCommand::Init(ScenarioStepRecord* step, Finished* finishedCallback)
{
    // Has to come first, since it sets the argument that is read as the name below.
    ScenarioCommand::Init(step, finishedCallback);
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    const cv::Str name = argument;
    if (auto* row = data->get_MaterialTable()->Find([name](MaterialRecord* r) { return r->nameKey == name; }))
        itemKind = 3, itemId = row->id;
    else if (auto* equipment = data->get_EquipmentTable()->Find([name](EquipmentRecord* r) { return r->nameKey == name; }))
        itemKind = 1, itemId = equipment->id;
    else if (auto* item = data->get_ItemTable()->Find([name](ItemRecord* r) { return r->nameKey == name; }))
        itemKind = 2, itemId = item->id;
}

// True when the store for the kind holds at least one piece under either of the two count groups,
// 1 or 2. Kinds other than 2 and 3 have no store here and give false, which is why Run does not
// wait for them.
bool WaitForItemCommand::Owns(int32_t kind, int32_t itemIdToFind)
{
    auto held = [itemIdToFind](auto* store) {
        return store->GetCount(1, itemIdToFind) > 0 || store->GetCount(2, itemIdToFind) > 0;
    };
    if (kind == 3)
        return held(MaterialInventory::get_Instance());
    if (kind == 2)
        return held(ItemInventory::get_Instance());
    return false;
}

// Asks the stores once a frame, so an item already owned ends the step without a wait beyond the
// delay.
cv::Coroutine WaitForItemCommand::Run()
{
    if (delay > 0.0f)
        co_yield Seconds(delay);
    // Only materials and items are kept where the player's stores are read; a name no table has
    // (and equipment) would be waited for without end.
    if (itemKind != 2 && itemKind != 3)
        Player()->LogContentFault(id, "the item to wait for is in no store; the step ends at once");
    else
        while (!Owns(itemKind, itemId))
            co_yield nullptr;
    Finish();
}

// Looks ahead to the step numbered one higher: for step 12 it reads step 13, and a different
// episode there makes this one the last of its chapter. If no such row exists, lastOfChapter keeps
// the value it had.
void ChapterEndCommand::Init(ScenarioStepRecord* step, Finished* finishedCallback)
{
    if (step != nullptr)
    {
        const int32_t next = step->number + 1;
        if (auto* row = MasterDataRegistry::get_Instance()->get_ScenarioStepTable()->Find(
                [next](ScenarioStepRecord* r) { return r->number == next; }))
            lastOfChapter = row->episode != step->episode;
    }
    ScenarioCommand::Init(step, finishedCallback);
}

cv::Coroutine ChapterEndCommand::Run()
{
    if (delay > 0.0f)
        co_yield Seconds(delay);
    // The step finishes before the chapter is completed, the same order as when the last talk
    // closes. The completion is left out when no play is running.
    Finish();
    if (lastOfChapter && PlayController::FindTagged() != nullptr)
        ScenarioTalkCommand::CompleteChapter();
}

// Serves both locking and releasing; `locked` decides which, and MakeLock sets it to true.
cv::Coroutine InputLockCommand::Run()
{
    if (delay > 0.0f)
        co_yield Seconds(delay);
    Player()->SetInputLock(locked);
    Finish();
}

// Places a character on the field at a named ground point. Unlike a joining character, it is not
// added to the party's list here.
cv::Coroutine UnitSummonCommand::Run()
{
    if (delay > 0.0f)
        co_yield Seconds(delay);
    SceneObjectController* player = Player();
    SceneObjectHandle* point = player->FindHandle(argument);
    if (point == nullptr)
    {
        player->LogContentFault(id, "the summon's ground point is missing; no unit is summoned");
        Finish();
        co_return;
    }
    const int32_t characterId = ScenarioKeyNumber(GetTargetKey());
    CharacterUnitModel* model =
        characterId != 0 ? CharacterUnitModel::Create(0, characterId, kSummonCategory, 0, kBandInput, kBandInput) : nullptr;
    if (model == nullptr)
        player->LogContentFault(id, "the summoned character is in no row; no unit is summoned");
    else if (PlayController* play = PlayController::FindTagged())
    {
        // On the cell under the point; a refusal logs its own line.
        BattleUnit* unit = play->AddUnitModel(model, GameSceneManager::CellOfWorld(point->GetPosition()), true);
        // The level is changed only if the unit was really placed and the second argument gives a
        // number above 0; otherwise it keeps the level it was made with.
        if (const int32_t level = ScenarioKeyNumber(secondArgument); unit != nullptr && level > 0)
            unit->Level = level;
    }
    Finish();
}

cv::Coroutine UnitPlacementCommand::Run()
{
    if (delay > 0.0f)
        co_yield Seconds(delay);
    SceneObjectController* player = Player();
    // The target is looked up by number here, not by its key text as in ResolveTarget.
    if (target == nullptr)
        target = player->FindHandleByNumber(ScenarioKeyNumber(GetTargetKey()));
    SceneObjectHandle* point = player->FindHandle(argument);
    if (target != nullptr && point != nullptr)
    {
        // Moved before it is switched on, so a hidden figure appears at the point and not first at
        // its old place. If the figure or the point is missing, nothing changes.
        target->SetPosition(point->GetPosition());
        if (IsLiveObject(target->root))
            target->root->get_gameObject()->SetActive(true);
    }
    Finish();
}

// --- The keyword table ------------------------------------------------------------------------------------

namespace
{
// Gives each command class a maker of the same function type, so that the table can hold them side
// by side. The new command is still without a step: Init has to follow before Run.
template <class T>
ScenarioCommand* MakeScenarioCommand()
{
    return cv::New<T>();
}

// Lets two keywords share one class: the flag set here is all that separates this row from the
// plain camera focus.
ScenarioCommand* MakeFocusLead()
{
    auto* command = cv::New<CameraFocusCommand>();
    command->focusLeadUnit = true;
    return command;
}

ScenarioCommand* MakeLock()
{
    auto* command = cv::New<InputLockCommand>();
    command->locked = true;
    return command;
}

// One row of the keyword table, whose position is the command's kind number. The array has a fixed
// size, so a row left out at the end would compile but hold a null maker, which Make would then
// call.
struct ScenarioCommandKind
{
    const char* className;
    ScenarioCommand* (*make)();
};

// In MasterTexts::kScenarioCommands order (its comment names each keyword's text).
constexpr ScenarioCommandKind kScenarioCommandKinds[ScenarioStepTable::kCommandCount] = {
    {"InputLockCommand", &MakeScenarioCommand<InputLockCommand>},                    // scene_fade_in: release
    {"WalkBetweenPointsCommand", &MakeScenarioCommand<WalkBetweenPointsCommand>},    // actor_move
    {"PerformMotionCommand", &MakeScenarioCommand<PerformMotionCommand>},            // actor_show
    {"MessageBoxCommand", &MakeScenarioCommand<MessageBoxCommand>},                  // scene_wait
    {"DestinationMarkerCommand", &MakeScenarioCommand<DestinationMarkerCommand>},    // bgm_play
    {"CameraFocusCommand", &MakeScenarioCommand<CameraFocusCommand>},                // camera_shake
    {"ChapterEndCommand", &MakeScenarioCommand<ChapterEndCommand>},                  // scene_end
    {"WaitForItemCommand", &MakeScenarioCommand<WaitForItemCommand>},                // item_show
    {"CameraFocusCommand", &MakeFocusLead},                                          // bgm_stop: the lead unit
    {"WalkToMarkerCommand", &MakeScenarioCommand<WalkToMarkerCommand>},              // actor_emote
    {"TapGuideCommand", &MakeScenarioCommand<TapGuideCommand>},                      // tutorial_focus
    {"CharacterJoinCommand", &MakeScenarioCommand<CharacterJoinCommand>},            // actor_enter
    {"UnitPlacementCommand", &MakeScenarioCommand<UnitPlacementCommand>},            // actor_swap
    {"UnitSummonCommand", &MakeScenarioCommand<UnitSummonCommand>},                  // actor_hide
    {"InputLockCommand", &MakeLock},                                                 // screen_flash: lock
    {"NameEntryCommand", &MakeScenarioCommand<NameEntryCommand>},                    // effect_play
    {"AlternateNameEntryCommand", &MakeScenarioCommand<AlternateNameEntryCommand>},  // effect_stop
};
}  // namespace

// Null for a kind outside the table, so the caller must test the result. Kind 8, for example,
// gives a camera focus on the lead unit. Talks have no row and are not made here.
ScenarioCommand* ScenarioCommandTable::Make(int32_t kind)
{
    return kind >= 0 && kind < ScenarioStepTable::kCommandCount ? kScenarioCommandKinds[kind].make() : nullptr;
}

// An empty text, not null, for a kind outside the table, so the result can be printed without a
// test.
const char* ScenarioCommandTable::ClassName(int32_t kind)
{
    return kind >= 0 && kind < ScenarioStepTable::kCommandCount ? kScenarioCommandKinds[kind].className : "";
}

// Lists the base, the talk and the classes that the table makes. A new command class needs its
// line here as well as its row in the table.
void RegisterScenarioCommandClasses(cv::Image* image)
{
    cv::RegisterClass<ScenarioCommand>(image);
    cv::RegisterClass<ScenarioTalkCommand>(image);
    cv::RegisterClass<PerformMotionCommand>(image);
    cv::RegisterClass<WalkBetweenPointsCommand>(image);
    cv::RegisterClass<WalkToMarkerCommand>(image);
    cv::RegisterClass<DestinationMarkerCommand>(image);
    cv::RegisterClass<CameraFocusCommand>(image);
    cv::RegisterClass<CharacterJoinCommand>(image);
    cv::RegisterClass<MessageBoxCommand>(image);
    cv::RegisterClass<TapGuideCommand>(image);
    cv::RegisterClass<WaitForItemCommand>(image);
    cv::RegisterClass<ChapterEndCommand>(image);
    cv::RegisterClass<InputLockCommand>(image);
    cv::RegisterClass<UnitSummonCommand>(image);
    cv::RegisterClass<UnitPlacementCommand>(image);
    cv::RegisterClass<NameEntryCommand>(image);
    cv::RegisterClass<AlternateNameEntryCommand>(image);
}
}  // namespace Game
