/*
 * Shows, finds and hides one copy of the daily screen, which is looked up by its prefab path on
 * each call, so no pointer is cached here that could outlive the screen. The close button works
 * from the other end: it climbs from its own object to the screen above it.
 */
#include "Game/UI/Screens/Daily/DailyScreenOpener.h"

#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Daily/DailyRewardTaskScreen.h"
#include "Game/UI/Screens/Daily/DailyTasksRun.h"
#include "Game/UI/Manager/UIManager.h"

namespace Game
{
DailyRewardTaskScreen* DailyScreenOpener::Open()
{
    // A copy made active has run its OnEnable already; one shown again runs it now.
    VexraEngine::Transform* made = UIManager::GetInstance()->ShowMadeElement(UIManager::TextOf(kPrefab));
    // A missing element and an element without a live screen component both end as null, so
    // callers have one case to test.
    auto* screen = made != nullptr ? made->GetComponent<DailyRewardTaskScreen>() : nullptr;
    return ScreenParts::IsLive(screen) ? screen : nullptr;
}

DailyRewardTaskScreen* DailyScreenOpener::Current()
{
    VexraEngine::Transform* made = UIManager::FindMadeElement(UIManager::TextOf(kPrefab));
    auto* screen = made != nullptr ? made->GetComponent<DailyRewardTaskScreen>() : nullptr;
    return ScreenParts::IsLive(screen) ? screen : nullptr;
}

bool DailyScreenOpener::IsShown() { return UIManager::IsMadeElementShown(UIManager::TextOf(kPrefab)); }

bool DailyScreenOpener::HideShown() { return UIManager::HideMadeElement(UIManager::TextOf(kPrefab)); }

void DailyScreenCloseButton::OnClick()
{
    // The climb starts at the button's own transform and stops at the first live screen or past
    // the topmost parent, so the button may sit at any depth.
    for (VexraEngine::Transform* at = get_transform(); ScreenParts::IsLive(at); at = at->get_parent())
        if (auto* screen = at->GetComponent<DailyRewardTaskScreen>(); ScreenParts::IsLive(screen))
        {
            screen->get_gameObject()->SetActive(false);
            return;
        }
}

void RegisterDailyScreenOpenerClasses(cv::Image* image)
{
    cv::RegisterClass<DailyScreenCloseButton>(image);
    cv::RegisterClass<DailyTasksRun>(image);
}
}  // namespace Game
