// The dispatch screen's level view (the board's level, its points bar and the two level actions)
// and its guide.
#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/GameFieldManager.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Player/MissionBoard.h"
#include "Game/Player/UserProfile.h"
#include "Game/UI/MessageBoxManager.h"
#include "Game/UI/ScreenParts.h"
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
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartAt;
using ScreenParts::PartOf;
using ScreenParts::SetShown;
using System::TimeSpan;
using VexraEngine::Transform;

using namespace DispatchParts;

namespace
{
NGUI::UIProgressBar* LevelBar(Transform* view) { return PartAt<NGUI::UIProgressBar>(view, {0, 2}); }

// The level's share of the bar: 0 where the board's range is empty or not a number.
float LevelProgress()
{
    const float ratio = DispatchBoard()->GetGaugeRatio();
    return ratio == ratio ? ratio : 0.0f;
}

bool ShowGuide(int32_t page, Transform* target, cv::Delegate<void()>* next)
{
    GameFieldManager* field = GameFieldManager::GetInstance();
    return field != nullptr && field->Show(GroupCScreen::kGuideId, page, target, next);
}
}  // namespace

// --- Level view -----------------------------------------------------------------------------------

void GroupCScreen::ShowLevelView(bool setBar)
{
    MissionBoard* board = DispatchBoard();
    for (Transform* each : {missionView, runningView, unitSelectView})
        SetShown(each, false);
    SetShown(levelView, true);
    if (IsLive(viewFrame))
        viewFrame->SetActive(true);
    if (auto* level = PartAt<NGUI::UILabel>(levelView, {0, 1}))
        level->set_text(cv::DecimalText(board->GetBoardLevel()));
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
        if (NGUI::UIProgressBar* bar = LevelBar(levelView))
            bar->set_value(LevelProgress());
    if (board->GetBoardLevel() >= kLevelActionsHiddenFrom)
    {
        SetShown(ChildAt(levelView, 1), false);
        SetShown(ChildAt(levelView, 2), false);
        return;
    }
    if (auto* costA = PartAt<NGUI::UILabel>(levelView, {1, 0}))
        costA->set_text(CV_LIT(kActionACostPrefix) + cv::DecimalText(board->GetBoostCostA()));
    if (auto* costB = PartAt<NGUI::UILabel>(levelView, {2, 0}))
        costB->set_text(CV_LIT(kCurrencyCostPrefix) + cv::DecimalText(board->GetBoostCostB()));
}

void GroupCScreen::SetLevelActionReady(bool ready)
{
    SetShown(ChildAt(levelView, 1), ready);
    SetShown(ChildAt(levelView, 3), !ready);
}

VexraEngine::WaitForSeconds* GroupCScreen::LevelCountdownStep(NGUI::UILabel* label)
{
    const int64_t ticks = std::max<int64_t>(DispatchBoard()->GetCooldownRemaining().get_Ticks(), 0);
    const int64_t hours = ticks / TimeSpan::TicksPerHour;
    const int64_t minutes = ticks / TimeSpan::TicksPerMinute % 60;
    const int64_t seconds = ticks / TimeSpan::TicksPerSecond % 60;
    auto set = [label](cv::Str text) {
        if (IsLive(label))
            label->set_text(text);
    };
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
    SetLevelActionReady(true);
    levelCountdown = nullptr;
    return nullptr;
}

cv::Coroutine GroupCScreen::LevelActionCountdown(GroupCScreen* screen)
{
    NGUI::UILabel* label = PartAt<NGUI::UILabel>(screen->levelView, {3});
    while (IsLive(screen))
    {
        VexraEngine::WaitForSeconds* wait = screen->LevelCountdownStep(label);
        if (wait == nullptr)
            co_return;
        co_yield wait;
    }
}

void GroupCScreen::ConfirmLevelActionA()
{
    const int32_t cost = DispatchBoard()->GetBoostCostA();
    if (!UserProfile::get_Instance()->CanChangeCurrencyA(-cost))
        return;  // the check showed its shortage message
    Confirm(Localization::Format(CV_LIT(kActionAConfirmKey), cost), cv::Bind<&GroupCScreen::SendLevelActionA>(this));
}

void GroupCScreen::ConfirmLevelActionB()
{
    const int32_t cost = DispatchBoard()->GetBoostCostB();
    if (!UserProfile::get_Instance()->CanChangeCurrencyB(-cost))
        return;
    Confirm(Localization::Format(CV_LIT(kActionBConfirmKey), cost), cv::Bind<&GroupCScreen::SendLevelActionB>(this));
}

void GroupCScreen::SendLevelActionA()
{
    DispatchBoard()->Boost(0, MissionBoard::BoostCallback::FromLambda([this](MissionBoostResult* r) {
        if (IsLive(this))
            OnLevelActionResult(r);
    }));
    SetShown(ChildAt(levelView, 1), false);
}

void GroupCScreen::SendLevelActionB()
{
    DispatchBoard()->Boost(1, MissionBoard::BoostCallback::FromLambda([this](MissionBoostResult* r) {
        if (IsLive(this))
            OnLevelActionResult(r);
    }));
}

void GroupCScreen::OnLevelActionResult(MissionBoostResult* result)
{
    if (result == nullptr)
    {
        ShowLevelView(false);
        return;
    }
    NGUI::UIProgressBar* bar = LevelBar(levelView);
    const float from = IsLive(bar) ? bar->get_value() : 0.0f;
    if (Transform* effect = Named(levelView, CV_LIT(kEffectName)))
    {
        if (result->effectCount <= 0)
            effect->get_gameObject()->SetActive(false);
        else if (GameSceneManager* scene = GameSceneManager::GetInstance())
            scene->ShowTemporarily(effect->get_gameObject(), kEffectSeconds, 0.0f);
    }
    const float to = LevelProgress();
    int32_t wraps = result->levelsGained;
    if (wraps > kMaxBarWraps)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Dispatch: a level action reported {0} levels gained; the bar shows {1}"),
                                  wraps, kMaxBarWraps));
        wraps = kMaxBarWraps;
    }
    GameSceneManager* scene = GameSceneManager::GetInstance();
    if (wraps <= 0)
    {
        if (scene != nullptr && IsLive(bar))
            scene->FillGauge(bar, 0, nullptr, nullptr, 0.0f, kBarSeconds, from, to);
        ShowLevelView(false);
        return;
    }
    auto* onWrap = GameSceneManager::LapCallback::FromLambda([this](System::Object*, int32_t) {
        if (IsLive(this))
            RefreshLevelView();
    });
    if (scene != nullptr && IsLive(bar))
        scene->FillGauge(bar, wraps, onWrap, nullptr, 0.0f, kBarSeconds, from, to);
    else
        ShowLevelView(false);
}

// --- Guide ----------------------------------------------------------------------------------------

void GroupCScreen::NextGuideStep()
{
    const int32_t s = guideStep;
    guideStep = s + 1;
    auto* next = cv::Bind<&GroupCScreen::NextGuideStep>(this);
    Transform* tabs = Named(rootTransform, CV_LIT(kTabGroupName));
    switch (s)
    {
    case 0:
        ShowGuide(1, nullptr, next);
        break;
    case 1:
        if (currentTab == 0)
            NextGuideStep();
        else
            ShowGuide(2, ChildAt(tabs, 0), next);
        break;
    case 2:
        ShowGuide(3, Named(missionView, CV_LIT(kMissionGuideTargetName)), next);
        break;
    case 3:
    {
        Transform* leftmost = nullptr;
        float bound = 1000.0f;
        Transform* list = missionWrap != nullptr ? missionWrap->get_transform() : nullptr;
        const int32_t n = IsLive(list) ? list->get_childCount() : 0;
        for (int32_t i = 0; i < n; ++i)
        {
            Transform* item = list->GetChild(i);
            if (item->get_gameObject()->get_activeInHierarchy() && item->get_localPosition().x < bound)
            {
                bound = item->get_localPosition().x;
                leftmost = item;
            }
        }
        Transform* box = Named(leftmost, CV_LIT(kRewardBoxName));
        if (IsLive(guideHighlight) && box != nullptr)
        {
            guideHighlight->set_position(box->get_position());
            if (auto* collider = PartOf<VexraEngine::BoxCollider>(guideHighlight))
                collider->set_size(Vector3f(280.0f, 140.0f, 0.0f));
            ShowGuide(4, guideHighlight, next);
        }
        else
            ShowGuide(4, nullptr, next);
        break;
    }
    case 4:
        ShowGuide(5, ChildAt(Named(rootTransform, CV_LIT(kCountLabelName)), 1), next);
        break;
    case 5:
        if (currentTab == 1)
            NextGuideStep();
        else
            ShowGuide(6, ChildAt(tabs, 1), next);
        break;
    case 6:
        if (IsLive(guideHighlight))
        {
            if (Transform* target = Named(levelView, CV_LIT(kLevelGuideTargetName)))
                guideHighlight->set_position(target->get_position());
            if (auto* collider = PartOf<VexraEngine::BoxCollider>(guideHighlight))
                collider->set_size(Vector3f(810.0f, 470.0f, 0.0f));
        }
        ShowGuide(7, guideHighlight, next);
        break;
    default:
        break;
    }
}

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
