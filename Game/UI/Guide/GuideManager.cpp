/*
 * Plays two numbered scripts of popups and message boxes, one step at a time. Advance and Replay
 * read the stored step and hand a number to RunStep, which looks up the step's kind and calls the
 * matching show method. That method stores progress, records what is on screen and opens the
 * popup. Popup steps also pass a GuideStepClosure, whose close callback runs or stores the
 * following step, so the chain continues without the manager waiting. Message-box steps pass no
 * such closure, so the chain pauses there until something calls in again.
 */
#include "Game/UI/Guide/GuideManager.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/Singleton.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/UI/Hub/HubMenuPanel.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
cv::Str GuideText(const char16_t* text)
{
    return UIManager::TextOf(text);
}

System::Object** InstanceSlot()
{
    // The slot is allocated on the first call and the same address is returned from then on, so
    // GetInstance can both read and replace the instance through it.
    static System::Object** const slot = detail::NewSingletonSlot();
    return slot;
}

// The track-1 and track-2 step rows: which steps show what.
enum class StepKind
{
    Nothing,
    Speaker,
    PictureA,
    PictureOwn,  // pair B on track 1, pair C on track 2
    Area,
    SpeakerSaveNext,
    GuideStage,
    SpeakerNoNext,
    PictureNoNext,
    Plain,
    Completion,
};

bool In(int32_t step, std::initializer_list<int32_t> steps)
{
    for (int32_t s : steps)
        if (s == step)
            return true;
    return false;
}

// Each step from 0 to 36 has exactly one row here. Nothing is the answer only outside that range,
// so a step added to the script needs a row as well as a higher kLastStep1.
StepKind Track1Kind(int32_t step)
{
    if (In(step, {0, 2, 4, 8, 14, 19, 21, 25, 27, 33, 35}))
        return StepKind::Speaker;
    if (In(step, {1, 3, 5, 10, 12, 16, 18, 20, 22, 24, 26, 29, 32, 34}))
        return StepKind::PictureA;
    if (In(step, {7, 9, 11, 13, 15, 17}))
        return StepKind::PictureOwn;
    switch (step)
    {
    case 6: return StepKind::Area;
    case 23: return StepKind::SpeakerSaveNext;
    case 28: return StepKind::GuideStage;
    case 30: return StepKind::SpeakerNoNext;
    case 31: return StepKind::Plain;
    case 36: return StepKind::Completion;
    default: return StepKind::Nothing;
    }
}

// Covers 0 to 26 in the same way, each step once, and has to stay in line with kLastStep2.
StepKind Track2Kind(int32_t step)
{
    if (In(step, {1, 3, 5, 11, 18}))
        return StepKind::Speaker;
    if (In(step, {0, 2, 4, 6, 9, 15, 21, 23, 25}))
        return StepKind::PictureA;
    if (In(step, {8, 10, 12, 14, 16, 22, 24}))
        return StepKind::PictureOwn;
    switch (step)
    {
    case 7: return StepKind::Area;
    case 13: return StepKind::SpeakerSaveNext;
    case 17: return StepKind::GuideStage;
    case 19: return StepKind::PictureNoNext;
    case 20: return StepKind::Plain;
    case 26: return StepKind::Completion;
    default: return StepKind::Nothing;
    }
}

// The picture of a pair: a texture from the resources, null when missing or of another type.
System::Object* LoadPicture(const char16_t* path)
{
    return VexraEngine::Resources::Load<VexraEngine::Texture>(GuideText(path));
}

// Starts the guided battle stage (the prompt's go callback).
class GuideStageStart final : public System::Object
{
public:
    int32_t stageId = 0;
    void Run()
    {
        UserProfile::get_Instance()->ResetManagers();
        DataRecordSet::get_Instance()->SelectRecord(stageId, 1);
        if (GameSceneManager* scenes = GameSceneManager::GetInstance())
            scenes->ChangeScene(GuideText(GuideManager::kGuidedBattleScene), false, nullptr);
        UnitRosterManager::get_Instance()->ActivateParty(1, 0, false, true);
    }
    CV_CLASS(GuideStageStart, System::Object, CV_NONSERIALIZED(stageId));
};

void OpenAreaList(int32_t areaId)
{
    // The popup takes the area as a zero-based value: area 2 is passed as 1, area 9 as 8.
    PopupManager::GetInstance()->ShowPopup5(1, areaId - 1);
}

cv::Coroutine SuspendSteps(GuideManager* manager)
{
    // The manager may be destroyed during the wait, so it is held through a Ref and tested again
    // after the yield before the records or the player are touched.
    cv::Ref<GuideManager> self(manager);
    co_yield cv::New<VexraEngine::WaitForSeconds>(1.0f);
    if (self.IsNull())
        co_return;
    DataRecordSet::get_Instance()->ActivateFirst();
    cv::Ref<VexraEngine::GameObject> player(VexraEngine::GameObject::FindWithTag(cv::Str(PlayController::kTag)));
    if (player.IsNull())
        co_return;
    if (PlayController* play = player->GetComponent<PlayController>())
        play->Suspend();
}
}  // namespace

void GuideStepClosure::OnClosed()
{
    // The popup can outlive the manager; the Ref turns a destroyed one into null, and the close
    // then does nothing.
    cv::Ref<GuideManager> guide(manager);
    if (guide.IsNull())
        return;
    if (close == static_cast<int32_t>(GuideClose::Next))
        track == 2 ? guide->RunTrack2(step + 1) : guide->RunTrack1(step + 1);
    else if (close == static_cast<int32_t>(GuideClose::SaveNext))
        guide->SetStep(track, step + 1, true);
}

void GuideStepClosure::OnMessageClosed(cv::Str, cv::Str) { OnClosed(); }

GuideManager* GuideManager::GetInstance()
{
    System::Object** slot = InstanceSlot();
    // The slot may still point at a destroyed manager, for example after its object was removed.
    // Testing through a Ref catches that, and the search or creation below then overwrites the
    // slot.
    cv::Ref<GuideManager> stored(static_cast<GuideManager*>(*slot));
    if (!stored.IsNull())
        return stored.Get();
    GuideManager* found = VexraEngine::Object::FindObjectOfType<GuideManager>();
    if (cv::Ref<GuideManager>(found).IsNull())
    {
        auto* gameObject = cv::New<VexraEngine::GameObject>();
        VexraEngine::GameObject::Internal_CreateGameObject(gameObject, GuideText(kObjectName));
        found = gameObject->AddComponent<GuideManager>();
    }
    *slot = found;
    return found;
}

void GuideManager::Awake()
{
    DontDestroyOnLoad(this);
}

cv::Str GuideManager::ProgressKey(int32_t track)
{
    // Built on first use and indexed by track number, so entry 0 is a filler that keeps tracks 1
    // and 2 at their own indices.
    if (progressKeys == nullptr)
    {
        progressKeys = cv::Array<cv::Str>::New(3);
        (*progressKeys)[0] = cv::EmptyString();
        (*progressKeys)[1] = GuideText(kProgressKey1);
        (*progressKeys)[2] = GuideText(kProgressKey2);
    }
    // Only the two tracks have a key; any other track reads and writes the empty key's entry.
    return (*progressKeys)[track == 1 || track == 2 ? track : 0];
}

int32_t GuideManager::GetStep(int32_t track)
{
    // The collection outranks the stored step, so a track it reports as done reads as finished
    // even after ResetProgress has stored 0.
    if (UserCollectionModel::get_Instance()->GetTrackValue(track) > 0)
        return kFinished;
    return ValueConvert::ToInt(ParameterStore::GetChecked(ProgressKey(track), cv::BoxValue<int32_t>(0)).Get());
}

void GuideManager::SetStep(int32_t track, int32_t value, bool throughInstance)
{
    if (throughInstance)
        ParameterStore::SetChecked(ProgressKey(track), cv::BoxValue<int32_t>(value));
    else
        ParameterStore::Set(ProgressKey(track), cv::BoxValue<int32_t>(value));
}

void GuideManager::Advance(int32_t track)
{
    if (track != 1 && track != 2)
        return;
    const int32_t step = GetStep(track);
    // With nothing stored GetStep gives 0, so step 1 is shown, not step 0. For a finished track -1
    // + 1 gives 0, so its first step is shown again.
    track == 2 ? RunTrack2(step + 1) : RunTrack1(step + 1);
}

void GuideManager::Replay(int32_t track)
{
    // The stored number is passed on unchanged. A finished track passes -1, which RunStep's range
    // check rejects.
    if (track == 2)
        RunTrack2(GetStep(2));
    else if (track == 1)
        RunTrack1(GetStep(1));
}

void GuideManager::ResetProgress()
{
    SetStep(1, 0, true);
    SetStep(2, 0, true);
}

int32_t GuideManager::GetAreaStep(int32_t track)
{
    // These numbers must match the Area rows of Track1Kind and Track2Kind; if a row moves and this
    // does not, IsAtAreaStep answers for the wrong step.
    return track == 1 ? 6 : track == 2 ? 7 : -1;
}

int32_t GuideManager::GetAreaId(int32_t track)
{
    return track == 1 ? 2 : track == 2 ? 9 : -1;
}

bool GuideManager::IsAtAreaStep(int32_t track)
{
    return GetStep(track) == GetAreaStep(track);
}

cv::Str GuideManager::StepText(int32_t track, int32_t step)
{
    // The key is the prefix followed by the plain decimal number, so step 4 of track 1 looks up
    // "guide_t1_4".
    return Localization::Get(cv::Concat({GuideText(track == 2 ? kTextPrefix2 : kTextPrefix1), cv::DecimalText(step)}));
}

cv::Str GuideManager::TrackMarker(int32_t track)
{
    return GuideText(track == 2 ? kMarker2 : kMarker1);
}

// Captures the track and step as they are when the popup opens. The close callback relies on these
// copies and not on shownTrack and shownStep, which a later step overwrites.
GuideStepClosure* GuideManager::Closure(int32_t track, int32_t step, GuideClose close)
{
    auto* closure = cv::New<GuideStepClosure>();
    closure->manager = this;
    closure->track = track;
    closure->step = step;
    closure->close = static_cast<int32_t>(close);
    return closure;
}

void GuideManager::ShowSpeaker(int32_t track, int32_t step, int32_t mode, GuideClose close)
{
    cv::Str name = cv::EmptyString();
    if (CharacterUnitModel* leader = UnitRosterManager::get_Instance()->GetLeaderUnit())
        name = leader->GetDisplayName();
    // Progress is stored before the popup opens, so leaving while it is up still counts this step
    // as seen. Without a leader unit the name stays empty and the line is shown anyway.
    SetStep(track, step, true);
    shownTrack = track;
    shownStep = step;
    GuideStepClosure* closure = Closure(track, step, close);
    PopupManager::GetInstance()->ShowPopup4(name.Get(), StepText(track, step).Get(),
                                            UserProfile::get_Instance()->GetProfileText().Get(),
                                            cv::BoxValue<int32_t>(mode),
                                            cv::Bind<&GuideStepClosure::OnMessageClosed>(closure), -1.0f);
}

void GuideManager::ShowPicture(int32_t track, int32_t step, const char16_t* picture, const char16_t* caption,
                               GuideClose close)
{
    SetStep(track, step, true);
    shownTrack = track;
    shownStep = step;
    GuideStepClosure* closure = Closure(track, step, close);
    // Popup 4 receives a texture here where a speaker step passes a name. LoadPicture may return
    // null, and the text and caption are passed all the same.
    PopupManager::GetInstance()->ShowPopup4(LoadPicture(picture), StepText(track, step).Get(),
                                            Localization::Get(GuideText(caption)).Get(), cv::BoxValue<int32_t>(kPictureMode),
                                            cv::Bind<&GuideStepClosure::OnMessageClosed>(closure), -1.0f);
}

void GuideManager::ShowAreaMessage(int32_t track, int32_t step)
{
    SetStep(track, step, true);
    shownTrack = track;
    shownStep = step;
    const int32_t areaId = GetAreaId(track);
    cv::Str number = cv::EmptyString();
    cv::Str name = cv::EmptyString();
    AreaRecord* area = nullptr;
    // Searches the master table by the row's number, not by its position, and stops at the first
    // match. With no match both texts stay empty and the message is still shown.
    for (AreaRecord* row : *MasterDataRegistry::get_Instance()->get_AreaTable()->GetAll())
        if (row != nullptr && row->number == areaId)
        {
            area = row;
            break;
        }
    if (area != nullptr)
    {
        number = Localization::Get(cv::Concat({GuideText(kAreaNumberPrefix), cv::DecimalText(area->number)}));
        name = Localization::Get(area->groupNameKey);
    }
    // The step's localised text is itself the format pattern: the area number text fills {0} and
    // the area name {1}.
    const cv::Str text = cv::Format(StepText(track, step), number, name);
    // The go button only opens the area list and no closure is bound, so the stored step stays at
    // the area step and IsAtAreaStep holds until something else moves the track on.
    MessageBoxManager::Show(3, text, cv::Delegate<void()>::FromLambda([areaId] { OpenAreaList(areaId); }), nullptr,
                            cv::EmptyString(), Localization::Get(GuideText(kGoButtonKey)), cv::EmptyString(),
                            cv::EmptyString());
}

void GuideManager::ShowPlainMessage(int32_t track, int32_t step, int32_t storedValue)
{
    // The stored value runs ahead of the step on screen. Step 31 of track 1 stores 32 while
    // shownStep stays 31, so Replay afterwards shows 32 and Advance shows 33.
    SetStep(track, storedValue, true);
    shownTrack = track;
    shownStep = step;
    MessageBoxManager::Show(0, StepText(track, step), nullptr, nullptr, cv::EmptyString(), cv::EmptyString(),
                            cv::EmptyString(), cv::EmptyString());
}

void GuideManager::Complete(int32_t track, int32_t step)
{
    // 999 lies beyond both tracks' last steps. Until the collection reports the track, Replay asks
    // for 999 and Advance for 1000, and RunStep shows neither.
    SetStep(track, kDoneValue, true);
    shownTrack = track;
    shownStep = step;
    MessageBoxManager::Show(0, StepText(track, step), nullptr, nullptr, cv::EmptyString(), cv::EmptyString(),
                            cv::EmptyString(), cv::EmptyString());
    UserCollectionModel* collection = UserCollectionModel::get_Instance();
    track == 2 ? collection->ReportTrack2Done() : collection->ReportTrack1Done();
    cv::Ref<VexraEngine::GameObject> hub(VexraEngine::GameObject::FindWithTag(cv::Str(HubMenuPanel::kMenuTag)));
    // The hub may be absent when the track completes. The button and marker work is then skipped,
    // but the report above and the entry removal below still happen.
    HubMenuPanel* menu = hub.IsNull() ? nullptr : hub->GetComponent<HubMenuPanel>();
    if (menu != nullptr)
    {
        const cv::Str marker = TrackMarker(track);
        menu->ClearMarkerDismissal(marker);
        track == 2 ? menu->PrepareTrack2Button() : menu->PrepareTrack1Button();
        menu->SetGuideMarker(true, marker);
    }
    ServerDataList::get_Instance()->Remove(GuideText(track == 2 ? kEntryKey2 : kEntryKey1));
}

void GuideManager::RunStep(int32_t track, int32_t step)
{
    const bool second = track == 2;
    // Filters out the values that do not name a step: -1 from a finished track, 999 once the done
    // value is stored, and the number after the last step.
    if (step < 0 || step > (second ? kLastStep2 : kLastStep1))
        return;
    GameLog::Info(cv::Format(CV_LIT(u"Guide: track {0} step {1}"), track, step));
    const char16_t* ownPicture = second ? kPictureC : kPictureB;
    const char16_t* ownCaption = second ? kCaptionC : kCaptionB;
    switch (second ? Track2Kind(step) : Track1Kind(step))
    {
    case StepKind::Speaker: ShowSpeaker(track, step, kSpeakerMode, GuideClose::Next); break;
    case StepKind::PictureA: ShowPicture(track, step, kPictureA, kCaptionA, GuideClose::Next); break;
    case StepKind::PictureOwn: ShowPicture(track, step, ownPicture, ownCaption, GuideClose::Next); break;
    case StepKind::Area: ShowAreaMessage(track, step); break;
    // Track 2's stored-next speaker line is presented as a picture step is.
    case StepKind::SpeakerSaveNext:
        ShowSpeaker(track, step, second ? kPictureMode : kSpeakerMode, GuideClose::SaveNext);
        break;
    case StepKind::GuideStage:
        // This step opens a prompt with no step closure, so it has to store its own number here.
        // After stage step 28 of track 1, Advance continues with 29.
        SetStep(track, step, true);
        PromptGuideStage(StepText(track, step), second ? kGuideStage2 : kGuideStage1);
        break;
    case StepKind::SpeakerNoNext: ShowSpeaker(track, step, kSpeakerMode, GuideClose::None); break;
    case StepKind::PictureNoNext: ShowPicture(track, step, kPictureA, kCaptionA, GuideClose::None); break;
    // The only kind that stores a number other than its own without ending the track.
    case StepKind::Plain: ShowPlainMessage(track, step, step + 1); break;
    case StepKind::Completion: Complete(track, step); break;
    default: break;
    }
}

void GuideManager::RunTrack1(int32_t step)
{
    RunStep(1, step);
}

void GuideManager::RunTrack2(int32_t step)
{
    RunStep(2, step);
}

void GuideManager::PromptGuideStage(cv::Str text, int32_t stageId)
{
    bool unitAway = false;
    if (cv::List<CharacterUnitModel*>* units = UnitRosterManager::get_Instance()->GetList(0))
        for (CharacterUnitModel* unit : *units)
        {
            if (unit == nullptr)
                continue;
            // A unit in state 2 ends the scan, so only units listed before it count. States 0, -1,
            // 2 give true, while 2, -1 gives false. A null list leaves the flag false and the
            // prompt goes ahead.
            if (unit->GetState() == 2)
                break;
            unitAway = unitAway || unit->GetState() < 0;
        }
    if (unitAway)
    {
        MessageBoxManager::Show(2, Localization::Get(GuideText(kFixPartyKey)),
                                cv::Delegate<void()>::FromLambda([] { PopupManager::GetInstance()->ShowPopup23(0); }),
                                nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
        return;
    }
    // The stage number travels in an object because the start happens later, when the go button
    // calls Run, and the callback itself takes no arguments.
    auto* start = cv::New<GuideStageStart>();
    start->stageId = stageId;
    MessageBoxManager::Show(3, text, cv::Bind<&GuideStageStart::Run>(start), nullptr, cv::EmptyString(),
                            Localization::Get(GuideText(kGoButtonKey)), cv::EmptyString(), cv::EmptyString());
}

VexraEngine::Coroutine* GuideManager::SuspendAfterDelay()
{
    // The coroutine runs on this manager, and its steps check the manager again after the delay.
    return StartCoroutine(PlayRoutine::Make(SuspendSteps(this)));
}
}  // namespace Game
