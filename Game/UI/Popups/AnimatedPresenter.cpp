/*
 * Plays a reward presentation as one coroutine: an object grows from nothing, its opening
 * animation runs, the reward appears with a particle burst, the object shrinks again and the play
 * controller is told of the end. ReceiveCall unpacks the opener's arguments for Setup, which stops
 * a running presentation before it starts the next. What the steps share lives in a PresentSteps
 * object that the presenter holds while it runs. The notice box is a separate path that leads,
 * once confirmed, to an entry's message.
 */
#include "Game/UI/Popups/AnimatedPresenter.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/UI/Popups/PopupSteps.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
// Setup calls this as well, so it may run more than once; a root that is already set is kept.
void AnimatedPresenter::Awake()
{
    if (rootTransform == nullptr)
        rootTransform = get_transform();
}

void AnimatedPresenter::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (!(call == cv::Str(CV_LIT(kSetupCall))))
        return;
    // The opener hands the automatic-play flag first, then the three numbers.
    bool autoPlay = false;
    // The flag may be missing: with it the three numbers start at index 1, without it at index 0.
    const int32_t first = ScreenParts::ArgFlag(args, 0, autoPlay) ? 1 : 0;
    int32_t kind = 0, key = 0, amount = 0;
    if (!ScreenParts::ArgNumber(args, first, kind) || !ScreenParts::ArgNumber(args, first + 1, key) ||
        !ScreenParts::ArgNumber(args, first + 2, amount))
    {
        GameLog::Error(CV_LIT(u"AnimatedPresenter: the opener's call lacks the kind, key or amount"));
        return;
    }
    Setup(kind, key, amount);
}

void AnimatedPresenter::Setup(int32_t kind, int32_t key, int32_t amount)
{
    Awake();
    // Has to come before StartCoroutine, since a MonoBehaviour cannot start a coroutine on an
    // inactive object.
    get_gameObject()->SetActive(true);
    StopSteps(this, presentRoutine);
    auto* steps = cv::New<PresentSteps>();
    steps->presenter = this;
    steps->kind = kind;
    steps->key = key;
    steps->amount = amount;
    // The fields above are filled first because the routine reads them from `steps`.
    steps->Start(PresentRoutine(steps));
    presentRoutine = steps;
    StartCoroutine(steps);
}

cv::Coroutine AnimatedPresenter::PresentRoutine(PresentSteps* steps)
{
    VexraEngine::Transform* root = steps->presenter->rootTransform;
    VexraEngine::Transform* stage = ScreenParts::ChildAt(root, 0);
    VexraEngine::Transform* content = ScreenParts::ChildAt(root, 1);
    // 1 and 2: the grow.
    steps->presented = ScreenParts::ChildAt(stage, 0);
    const Vector3f target(kTargetScale, kTargetScale, kTargetScale), zero(0.0f, 0.0f, 0.0f);
    if (ScreenParts::IsLive(steps->presented))
        steps->presented->set_localScale(zero);
    // MoveTowards does not overshoot, so the scale lands on the target and the comparison ends the
    // loop. The object is tested on each frame because it may be destroyed between two yields; the
    // later steps then go on without it.
    while (ScreenParts::IsLive(steps->presented) && steps->presented->get_localScale() != target)
    {
        steps->presented->set_localScale(VexraEngine::Vector3::MoveTowards(
            steps->presented->get_localScale(), target, kScaleSpeed * VexraEngine::Time::get_deltaTime()));
        co_yield nullptr;
    }
    // 3: the opening animation.
    steps->animation = ScreenParts::PartOf<VexraEngine::Animation>(steps->presented);
    if (steps->animation != nullptr)
    {
        steps->animation->Stop();
        steps->animation->Play();
        // Half speed, so the opening clip takes twice its normal length.
        if (VexraEngine::AnimationState* state = steps->animation->get_Item(CV_LIT(kOpenState)))
            state->set_speed(0.5f);
    }
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.5f);
    // 4: the reward and the burst.
    ScreenParts::SetShown(content, true);
    UIManager::GetInstance()->ShowRewardPopup(steps->kind, cv::DecimalText(steps->key).Get(), steps->amount);
    if (auto* burst = ScreenParts::PartOf<VexraEngine::ParticleSystem>(ScreenParts::ChildAt(stage, 1)))
        burst->Play();
    co_yield cv::New<VexraEngine::WaitForSeconds>(1.5f);
    // 5 and 6: the shrink.
    while (ScreenParts::IsLive(steps->presented) && steps->presented->get_localScale() != zero)
    {
        steps->presented->set_localScale(VexraEngine::Vector3::MoveTowards(
            steps->presented->get_localScale(), zero, kScaleSpeed * VexraEngine::Time::get_deltaTime()));
        co_yield nullptr;
    }
    ScreenParts::SetShown(content, false);
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.5f);
    // 7.
    if (steps->presenter->presentRoutine == steps)
        steps->presenter->presentRoutine = nullptr;
    EndPresentation();
}

void AnimatedPresenter::ShowNoticeBox()
{
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(kNoticeKey)),
                            cv::Delegate<void()>::FromLambda([] { OnNoticeConfirmed(); }), nullptr, cv::EmptyString(),
                            cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void AnimatedPresenter::OnNoticeConfirmed() { ShowFirstEntryMessage(); }

void AnimatedPresenter::ShowFirstEntryMessage()
{
    cv::List<ListEntry*>* entries = ServerApiCall::FindAllMatching(1, CV_LIT(kEntryKey));
    // A null list and an empty one both lead to the fixed message; otherwise only the first match
    // is shown.
    if (entries == nullptr || entries->get_Count() == 0)
        MessageBoxManager::ShowMessageKey(CV_LIT(kNoEntryMessageKey));
    else
        ServerApiCall::ShowEntryMessage((*entries)[0], 1, nullptr);
}

void AnimatedPresenter::EndPresentation()
{
    // Looks the controller up by tag directly, so unlike UIManager::GetPlayController it does not
    // depend on the profile's state. Without one the end is only logged.
    if (PlayController* controller = PlayController::FindTagged())
        controller->EndPresentation();
    else
        GameLog::Info(CV_LIT(u"AnimatedPresenter: no play controller to tell the presentation's end"));
}

void RegisterAnimatedPresenterClasses(cv::Image* image)
{
    cv::RegisterClass<AnimatedPresenter>(image);
    cv::RegisterClass<AnimatedPresenter::PresentSteps>(image);
}
}  // namespace Game
