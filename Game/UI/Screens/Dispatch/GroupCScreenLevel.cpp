// The dispatch screen's level view (the board's level, its points bar and the two level actions)
// and its guide.
#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Dispatch/DispatchParts.h"
#include "Game/UI/Screens/Dispatch/DispatchRun.h"
#include "Game/UI/Screens/Dispatch/FeatureLevelRun.h"
#include "Game/UI/Screens/Dispatch/FeatureUpgradePopup.h"
#include "Game/UI/Screens/Dispatch/GroupCScreen.h"
#include "Game/UI/Screens/Dispatch/PagedGridPanelA.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{

namespace
{
// ShowLevelView and OnLevelActionResult both reach the bar through this path, and both cope with
// its absence.
NGUI::UIProgressBar* DispatchLevelBar(VexraEngine::Transform* view) { return ScreenParts::PartAt<NGUI::UIProgressBar>(view, {0, 2}); }

// The level's share of the bar: 0 where the board's range is empty or not a number.
float DispatchLevelProgress()
{
    // A value that is not a number is the only one that differs from itself, so the comparison
    // turns just that case into 0.
    const float ratio = DispatchParts::DispatchBoard()->GetGaugeRatio();
    return ratio == ratio ? ratio : 0.0f;
}

bool DispatchShowGuide(int32_t page, VexraEngine::Transform* target, cv::Delegate<void()>* next)
{
    // Without a field manager the page is not shown and next is not called from here, so the guide
    // stays at the step it had reached.
    GameFieldManager* field = GameFieldManager::GetInstance();
    return field != nullptr && field->Show(GroupCScreen::kGuideId, page, target, next);
}
}  // namespace

// --- Level view -----------------------------------------------------------------------------------

void GroupCScreen::ShowLevelView(bool setBar)
{
    // setBar is false on the calls from OnLevelActionResult, because there the gauge animation
    // owns the bar's value and setting it here would cut across the fill.
    MissionBoard* board = DispatchParts::DispatchBoard();
    for (VexraEngine::Transform* each : {missionView, runningView, unitSelectView})
        ScreenParts::SetShown(each, false);
    ScreenParts::SetShown(levelView, true);
    if (ScreenParts::IsLive(viewFrame))
        viewFrame->SetActive(true);
    if (auto* level = ScreenParts::PartAt<NGUI::UILabel>(levelView, {0, 1}))
        level->set_text(cv::DecimalText(board->GetBoardLevel()));
    // The cooldown decides whether action A is offered at once or replaced by a countdown that
    // offers it later.
    if (board->IsCooldownOver())
    {
        GameLog::Info(CV_LIT(u"Dispatch: the level action is offered"));
        SetLevelActionReady(true);
    }
    else
    {
        GameLog::Info(CV_LIT(u"Dispatch: the level action waits for its time"));
        SetLevelActionReady(false);
        levelCountdown = StartCoroutine(LevelActionCountdown(this));
    }
    if (setBar)
        if (NGUI::UIProgressBar* bar = DispatchLevelBar(levelView))
            bar->set_value(DispatchLevelProgress());
    // This has to follow the cooldown branch: SetLevelActionReady(true) may just have shown child
    // 1, and from this level on both actions are hidden and their costs are left unwritten.
    if (board->GetBoardLevel() >= kLevelActionsHiddenFrom)
    {
        ScreenParts::SetShown(ScreenParts::ChildAt(levelView, 1), false);
        ScreenParts::SetShown(ScreenParts::ChildAt(levelView, 2), false);
        return;
    }
    if (auto* costA = ScreenParts::PartAt<NGUI::UILabel>(levelView, {1, 0}))
        costA->set_text(CV_LIT(kActionACostPrefix) + cv::DecimalText(board->GetBoostCostA()));
    if (auto* costB = ScreenParts::PartAt<NGUI::UILabel>(levelView, {2, 0}))
        costB->set_text(CV_LIT(kCurrencyCostPrefix) + cv::DecimalText(board->GetBoostCostB()));
}

// Children 1 (action A) and 3 (the waiting time) take turns, so exactly one of them is asked to
// show. Action B, child 2, is not tied to the cooldown and is left as it is.
void GroupCScreen::SetLevelActionReady(bool ready)
{
    ScreenParts::SetShown(ScreenParts::ChildAt(levelView, 1), ready);
    ScreenParts::SetShown(ScreenParts::ChildAt(levelView, 3), !ready);
}

// One beat of the countdown: writes the time left and returns the wait before the next beat, or
// null once the action is offered, which ends LevelActionCountdown.
VexraEngine::WaitForSeconds* GroupCScreen::LevelCountdownStep(NGUI::UILabel* label)
{
    // A cooldown already past would give negative ticks, so it counts as 0. With 3930 seconds left
    // the parts are 1 hour, 5 minutes (65 % 60) and 30 seconds.
    const int64_t ticks = std::max<int64_t>(DispatchParts::DispatchBoard()->GetCooldownRemaining().get_Ticks(), 0);
    const int64_t hours = ticks / System::TimeSpan::TicksPerHour;
    const int64_t minutes = ticks / System::TimeSpan::TicksPerMinute % 60;
    const int64_t seconds = ticks / System::TimeSpan::TicksPerSecond % 60;
    auto set = [label](cv::Str text) {
        if (ScreenParts::IsLive(label))
            label->set_text(text);
    };
    // The text with hours shows no seconds, so waitMinute is enough; the shorter texts change with
    // the seconds and use waitSecond.
    if (hours >= 1)
    {
        set(Localization::Format(CV_LIT(kHoursMinutesKey), cv::BoxValue<int64_t>(hours), cv::BoxValue<int64_t>(minutes)));
        return waitMinute;
    }
    if (minutes >= 1)
    {
        set(Localization::Format(CV_LIT(kMinutesSecondsKey), cv::BoxValue<int64_t>(minutes),
                                 cv::BoxValue<int64_t>(seconds)));
        return waitSecond;
    }
    if (seconds >= 1)
    {
        set(Localization::Format(CV_LIT(kLevelTimerSecondsKey), seconds));
        return waitSecond;
    }
    // Reached with less than a full second left. The handle is cleared because the coroutine ends
    // on the null returned below.
    SetLevelActionReady(true);
    levelCountdown = nullptr;
    return nullptr;
}

cv::Coroutine GroupCScreen::LevelActionCountdown(GroupCScreen* screen)
{
    // The label is looked up once for the whole countdown; LevelCountdownStep tests it for life
    // before each write.
    NGUI::UILabel* label = ScreenParts::PartAt<NGUI::UILabel>(screen->levelView, {3});
    // The screen can be destroyed during a wait, so it is tested again before every beat.
    while (ScreenParts::IsLive(screen))
    {
        VexraEngine::WaitForSeconds* wait = screen->LevelCountdownStep(label);
        if (wait == nullptr)
            co_return;
        co_yield wait;
    }
}

void GroupCScreen::ConfirmLevelActionA()
{
    // The cost is passed on as a negative change. Nothing is sent here: SendLevelActionA is only
    // bound to the confirmation, and a failed check means no confirmation opens.
    const int32_t cost = DispatchParts::DispatchBoard()->GetBoostCostA();
    if (!UserProfile::get_Instance()->CanChangeCurrencyA(-cost))
        return;  // the check showed its shortage message
    DispatchParts::Confirm(Localization::Format(CV_LIT(kActionAConfirmKey), cost), cv::Bind<&GroupCScreen::SendLevelActionA>(this));
}

void GroupCScreen::ConfirmLevelActionB()
{
    // Same sequence as for action A, but checked against currency B and confirmed with its own
    // text.
    const int32_t cost = DispatchParts::DispatchBoard()->GetBoostCostB();
    if (!UserProfile::get_Instance()->CanChangeCurrencyB(-cost))
        return;
    DispatchParts::Confirm(Localization::Format(CV_LIT(kActionBConfirmKey), cost), cv::Bind<&GroupCScreen::SendLevelActionB>(this));
}

void GroupCScreen::SendLevelActionA()
{
    // The first argument tells the board which action is meant, 0 for A and 1 for B. The answer
    // may arrive after the screen is gone, hence the life test before any member is used.
    DispatchParts::DispatchBoard()->Boost(0, MissionBoard::BoostCallback::FromLambda([this](MissionBoostResult* r) {
        if (ScreenParts::IsLive(this))
            OnLevelActionResult(r);
    }));
    // Hidden as soon as the request is made, so that it cannot be pressed again while the answer
    // is pending; ShowLevelView later decides from the cooldown whether it returns.
    ScreenParts::SetShown(ScreenParts::ChildAt(levelView, 1), false);
}

void GroupCScreen::SendLevelActionB()
{
    DispatchParts::DispatchBoard()->Boost(1, MissionBoard::BoostCallback::FromLambda([this](MissionBoostResult* r) {
        if (ScreenParts::IsLive(this))
            OnLevelActionResult(r);
    }));
}

void GroupCScreen::OnLevelActionResult(MissionBoostResult* result)
{
    // No result means nothing to animate: the view is redrawn and the bar keeps its value.
    if (result == nullptr)
    {
        ShowLevelView(false);
        return;
    }
    NGUI::UIProgressBar* bar = DispatchLevelBar(levelView);
    // The fill starts from what the bar still shows and ends at the board's present ratio. It must
    // be read before the gauge starts moving the bar.
    const float from = ScreenParts::IsLive(bar) ? bar->get_value() : 0.0f;
    if (VexraEngine::Transform* effect = DispatchParts::Named(levelView, CV_LIT(kEffectName)))
    {
        if (result->effectCount <= 0)
            effect->get_gameObject()->SetActive(false);
        else if (GameSceneManager* scene = GameSceneManager::GetInstance())
            scene->ShowTemporarily(effect->get_gameObject(), kEffectSeconds, 0.0f);
    }
    // With the bar at 0.8, two levels gained and a new ratio of 0.3, the gauge gets from 0.8, to
    // 0.3 and two wraps.
    const float to = DispatchLevelProgress();
    int32_t wraps = result->levelsGained;
    // The cap shortens only the animation; the end value still comes from the board.
    if (wraps > kMaxBarWraps)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Dispatch: a level action reported {0} levels gained; the bar shows {1}"),
                                  wraps, kMaxBarWraps));
        wraps = kMaxBarWraps;
    }
    GameSceneManager* scene = GameSceneManager::GetInstance();
    if (wraps <= 0)
    {
        if (scene != nullptr && ScreenParts::IsLive(bar))
            scene->FillGauge(bar, 0, nullptr, nullptr, 0.0f, kBarSeconds, from, to);
        ShowLevelView(false);
        return;
    }
    // Runs on the gauge's laps, so the view is refreshed along with the bar instead of ahead of
    // it. The lap arguments are not needed.
    auto* onWrap = GameSceneManager::LapCallback::FromLambda([this](System::Object*, int32_t) {
        if (ScreenParts::IsLive(this))
            RefreshLevelView();
    });
    // Without a gauge to run there are no laps to trigger the refresh, so the view is redrawn
    // directly.
    if (scene != nullptr && ScreenParts::IsLive(bar))
        scene->FillGauge(bar, wraps, onWrap, nullptr, 0.0f, kBarSeconds, from, to);
    else
        ShowLevelView(false);
}

// --- Guide ----------------------------------------------------------------------------------------

void GroupCScreen::NextGuideStep()
{
    // The step is advanced before anything is shown, because skipped steps call this method again
    // at once. On tab 0, step 1 sets guideStep to 2 and the nested call goes straight to page 3.
    const int32_t s = guideStep;
    guideStep = s + 1;
    auto* next = cv::Bind<&GroupCScreen::NextGuideStep>(this);
    VexraEngine::Transform* tabs = DispatchParts::Named(rootTransform, CV_LIT(kTabGroupName));
    switch (s)
    {
    case 0:
        DispatchShowGuide(1, nullptr, next);
        break;
    case 1:
        if (currentTab == 0)
            NextGuideStep();
        else
            DispatchShowGuide(2, ScreenParts::ChildAt(tabs, 0), next);
        break;
    case 2:
        DispatchShowGuide(3, DispatchParts::Named(missionView, CV_LIT(kMissionGuideTargetName)), next);
        break;
    case 3:
    {
        // The list's child order need not match the order on screen, so the leftmost active item
        // is found by position: of items at -300, 0 and 300 the first wins. Items at 1000 or
        // beyond are not considered.
        VexraEngine::Transform* leftmost = nullptr;
        float bound = 1000.0f;
        VexraEngine::Transform* list = missionWrap != nullptr ? missionWrap->get_transform() : nullptr;
        const int32_t n = ScreenParts::IsLive(list) ? list->get_childCount() : 0;
        for (int32_t i = 0; i < n; ++i)
        {
            VexraEngine::Transform* item = list->GetChild(i);
            if (item->get_gameObject()->get_activeInHierarchy() && item->get_localPosition().x < bound)
            {
                bound = item->get_localPosition().x;
                leftmost = item;
            }
        }
        VexraEngine::Transform* box = DispatchParts::Named(leftmost, CV_LIT(kRewardBoxName));
        // The highlight is laid over the reward box and sized for it, then serves as the page's
        // target. If either is missing the page appears without a target.
        if (ScreenParts::IsLive(guideHighlight) && box != nullptr)
        {
            guideHighlight->set_position(box->get_position());
            if (auto* collider = ScreenParts::PartOf<VexraEngine::BoxCollider>(guideHighlight))
                collider->set_size(Vector3f(280.0f, 140.0f, 0.0f));
            DispatchShowGuide(4, guideHighlight, next);
        }
        else
            DispatchShowGuide(4, nullptr, next);
        break;
    }
    case 4:
        DispatchShowGuide(5, ScreenParts::ChildAt(DispatchParts::Named(rootTransform, CV_LIT(kCountLabelName)), 1), next);
        break;
    case 5:
        // Page 6 points at the second tab, so it is skipped when that tab is already open.
        if (currentTab == 1)
            NextGuideStep();
        else
            DispatchShowGuide(6, ScreenParts::ChildAt(tabs, 1), next);
        break;
    case 6:
        // The same highlight object is reused here, so its size from step 3 has to be replaced.
        if (ScreenParts::IsLive(guideHighlight))
        {
            if (VexraEngine::Transform* target = DispatchParts::Named(levelView, CV_LIT(kLevelGuideTargetName)))
                guideHighlight->set_position(target->get_position());
            if (auto* collider = ScreenParts::PartOf<VexraEngine::BoxCollider>(guideHighlight))
                collider->set_size(Vector3f(810.0f, 470.0f, 0.0f));
        }
        DispatchShowGuide(7, guideHighlight, next);
        break;
    // From step 7 on nothing is shown, which ends the guide.
    default:
        break;
    }
}

// One call covers the screen and the feature grid, including FeatureCardView, which is not a
// widget but is still created through cv::New.
void RegisterDispatchClasses(cv::Image* image)
{
    cv::RegisterClass<GroupCScreen>(image);
    cv::RegisterClass<DispatchRun>(image);
    cv::RegisterClass<FeatureLevelRunPopup>(image);
    cv::RegisterClass<FeatureLevelRun>(image);
    cv::RegisterClass<FeatureCardView>(image);
    cv::RegisterClass<PagedGridPanelA>(image);
    cv::RegisterClass<FeatureUpgradePopup>(image);
}
}  // namespace Game
