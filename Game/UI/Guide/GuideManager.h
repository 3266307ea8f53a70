#pragma once
// The game's two guided introductions ("tracks"): each a numbered script of steps, a step being a
// speaker popup (the leader's name and a line), a picture popup with a caption, a message box or
// the prompt to start a guided battle stage. Closing a step's popup usually runs the next step, so
// a track plays as a chain of popups.
//
//     Game::GuideManager* guide = Game::GuideManager::GetInstance();
//     guide->Advance(1);                  // shows step GetStep(1) + 1 of track 1
//     if (guide->IsAtAreaStep(2)) ...
//
// The current step of a track is kept in the parameter store (progressKeys, sent to the server), so
// a track resumes where it stopped after a restart: a popup step stores its own number as it shows
// (so Advance after a restart shows the step after the last one seen), the message steps store
// what their rows say. kDoneValue is stored when a track completes;
// once the user collection holds a positive value for the track (the server's record of it, see
// UserCollectionModel::GetTrackValue), GetStep answers kFinished (-1) whatever is stored, so a
// finished track never shows a step again through Replay. Steps outside 0 .. the track's last step
// show nothing. Completion reports the track to the server and prepares the hub menu's buttons the
// track unlocks (HubMenuPanel's guide operations). Both popup kinds open popup 4, the dialogue
// presenter (Popups/DialoguePresenter.h), through its opener: a speaker step hands it the leader's
// name (no texture, so no portrait), the step's text and the player's profile text (its name
// plate), a picture step the picture (its portrait), the text and the caption; the presenter's
// close of the message runs the step's close row. Each step it shows is logged ("Guide: track 1
// step 4"). The manager survives scene loads. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class GuideManager;

// What a shown step's popup continues with when it closes.
enum class GuideClose : int32_t
{
    None = 0,      // nothing
    Next = 1,      // the same track's next step is shown
    SaveNext = 2,  // the next step is only stored
};

// A shown step: the manager, the track and the step, so that the popup's close knows where to go on.
class GuideStepClosure final : public System::Object
{
public:
    GuideManager* manager = nullptr;
    int32_t track = 0;
    int32_t step = 0;
    int32_t close = 0;  // GuideClose
    void OnClosed();
    // The presenter's message callback (two texts, empty on a close): runs OnClosed.
    void OnMessageClosed(cv::Str first, cv::Str second);
    CV_CLASS(GuideStepClosure, System::Object, CV_NONSERIALIZED(manager, track, step, close));
};

class GuideManager final : public VexraEngine::MonoBehaviour
{
public:
    // --- Fixed names -------------------------------------------------------------------------
    static constexpr const char16_t* kObjectName = u"GuideManager";
    static constexpr const char16_t* kProgressKey1 = u"guide_track1_step";
    static constexpr const char16_t* kProgressKey2 = u"guide_track2_step";
    // A step's text is the localised text of prefix + decimal step.
    static constexpr const char16_t* kTextPrefix1 = u"guide_t1_";
    static constexpr const char16_t* kTextPrefix2 = u"guide_t2_";
    // The pictures (resources) and their captions (localisation keys): pair A for both tracks,
    // pair B for track 1, pair C for track 2.
    static constexpr const char16_t* kPictureA = u"UI/Guide/PictureA";
    static constexpr const char16_t* kPictureB = u"UI/Guide/PictureB";
    static constexpr const char16_t* kPictureC = u"UI/Guide/PictureC";
    static constexpr const char16_t* kCaptionA = u"guide_caption_a";
    static constexpr const char16_t* kCaptionB = u"guide_caption_b";
    static constexpr const char16_t* kCaptionC = u"guide_caption_c";
    static constexpr const char16_t* kAreaNumberPrefix = u"guide_area_number_";
    static constexpr const char16_t* kGoButtonKey = u"guide_go";
    static constexpr const char16_t* kFixPartyKey = u"guide_fix_party";
    // The scene the guided battle stage is played in.
    static constexpr const char16_t* kGuidedBattleScene = u"GuideBattle";
    // The hub markers point at the buttons of these names (the buttons the tracks unlock).
    static constexpr const char16_t* kMarker1 = u"Track1Button";
    static constexpr const char16_t* kMarker2 = u"Track2Button";
    // The server data entries a finished track removes.
    static constexpr const char16_t* kEntryKey1 = u"guide_track1";
    static constexpr const char16_t* kEntryKey2 = u"guide_track2";

    // --- Per-track constants -----------------------------------------------------------------
    static constexpr int32_t kLastStep1 = 36;
    static constexpr int32_t kLastStep2 = 26;
    static constexpr int32_t kDoneValue = 999;
    static constexpr int32_t kFinished = -1;
    static constexpr int32_t kGuideStage1 = 2001;
    static constexpr int32_t kGuideStage2 = 2002;
    // Popup presentation modes: a speaker line, a picture.
    static constexpr int32_t kSpeakerMode = 2;
    static constexpr int32_t kPictureMode = 3;

    // Index 0 the empty text; 1 and 2 the tracks' parameter-store keys.
    cv::Array<cv::Str>* progressKeys = nullptr;
    // The step now on screen (track 0 before any), for the hub and the scripted runs to read.
    int32_t shownTrack = 0;
    int32_t shownStep = -1;

    // The stored instance; when missing or destroyed the first live one of the scene; when none, a
    // new object named kObjectName with the component.
    static GuideManager* GetInstance();
    void Awake();

    // kFinished when the user collection reports the track; else the stored step (0 when none).
    int32_t GetStep(int32_t track);
    // Stores the step; throughInstance true goes through the server-synchronised store.
    void SetStep(int32_t track, int32_t value, bool throughInstance);
    // Shows step GetStep + 1 of the track (step 0 of a finished one); other tracks: nothing.
    void Advance(int32_t track);
    // Shows the current step again (nothing for a finished track).
    void Replay(int32_t track);
    // Stores step 0 for both tracks.
    void ResetProgress();
    static int32_t GetAreaStep(int32_t track);
    static int32_t GetAreaId(int32_t track);
    bool IsAtAreaStep(int32_t track);
    void RunTrack1(int32_t step);
    void RunTrack2(int32_t step);
    // Asks to start the guided battle stage: with a unit away in the party, the fix-party message
    // instead.
    static void PromptGuideStage(cv::Str text, int32_t stageId);
    // Waits one second of scaled time, then marks the record set's first record active and
    // suspends the field's play controller.
    VexraEngine::Coroutine* SuspendAfterDelay();

    static cv::Str StepText(int32_t track, int32_t step);
    static cv::Str TrackMarker(int32_t track);

    CV_CLASS(GuideManager, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(progressKeys, shownTrack, shownStep),
             CV_METHODS(Awake));

private:
    cv::Str ProgressKey(int32_t track);
    // Shows step `step` of track 1 or 2 by the track's rows.
    void RunStep(int32_t track, int32_t step);
    GuideStepClosure* Closure(int32_t track, int32_t step, GuideClose close);
    void ShowSpeaker(int32_t track, int32_t step, int32_t mode, GuideClose close);
    void ShowPicture(int32_t track, int32_t step, const char16_t* picture, const char16_t* caption, GuideClose close);
    void ShowAreaMessage(int32_t track, int32_t step);
    void ShowPlainMessage(int32_t track, int32_t step, int32_t storedValue);
    void Complete(int32_t track, int32_t step);
};
}  // namespace Game
