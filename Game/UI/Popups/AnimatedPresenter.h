#pragma once
// Popup 66, the presentation of one obtained reward: the presented object grows in from nothing
// to scale 14 (at most 400 a second, as a vector), plays its opening animation (the fixed state at
// half speed), after 0.5 s the content group shows with the UI manager's reward display (the kind,
// the key as its decimal text, the amount) and the burst plays, after 1.5 s the object shrinks out,
// the content group hides and 0.5 s later the play controller is told the presentation is over.
//
//     presenter->Setup(kind, key, amount);   // "AnimatedPresenter.Setup" (auto flag, kind, key, amount)
//
// Children of the root: 0 the stage (child 0 the presented object with its legacy animation,
// child 1 the burst's particle system), 1 the content group. The presenter does not close its
// popup and stays active when it ends. An object without an animation component skips the opening
// animation (the waits stay). A second Setup stops the running presentation first. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/AnimationClasses.h"

namespace Game
{
class AnimatedPresenter final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 66;
    static constexpr const char16_t kSetupCall[] = u"AnimatedPresenter.Setup";
    static constexpr const char16_t kOpenState[] = u"Open";
    static constexpr float kTargetScale = 14.0f;
    static constexpr float kScaleSpeed = 400.0f;
    // The notice box's text and the message of a server call without its entry.
    static constexpr const char16_t kNoticeKey[] = u"presenter_notice";
    static constexpr const char16_t kEntryKey[] = u"presenter_entry";
    static constexpr const char16_t kNoEntryMessageKey[] = u"presenter_no_entry";

    // The presentation's steps and what they keep between frames.
    class PresentSteps final : public PlayRoutine
    {
    public:
        AnimatedPresenter* presenter = nullptr;
        VexraEngine::Transform* presented = nullptr;
        VexraEngine::Animation* animation = nullptr;
        int32_t kind = 0;
        int32_t key = 0;
        int32_t amount = 0;
        void Start(cv::Coroutine steps) { Bind(std::move(steps)); }
        CV_CLASS(PresentSteps, PlayRoutine, CV_NONSERIALIZED(presenter, presented, animation, kind, key, amount));
    };

    VexraEngine::Transform* rootTransform = nullptr;
    PresentSteps* presentRoutine = nullptr;

    void Awake();
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(int32_t kind, int32_t key, int32_t amount);
    static void ShowNoticeBox();
    static void ShowFirstEntryMessage();
    static void OnNoticeConfirmed();
    static void EndPresentation();

    CV_CLASS(AnimatedPresenter, PopupScreenComponent, CV_NONSERIALIZED(rootTransform, presentRoutine),
             CV_METHODS(Awake, Setup, ShowNoticeBox, ShowFirstEntryMessage, OnNoticeConfirmed, EndPresentation));

private:
    static cv::Coroutine PresentRoutine(PresentSteps* steps);
};

void RegisterAnimatedPresenterClasses(cv::Image* image);
}  // namespace Game
