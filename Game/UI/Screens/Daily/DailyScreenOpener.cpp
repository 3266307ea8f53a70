#include "Game/UI/Screens/Daily/DailyScreenOpener.h"

#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Daily/DailyRewardTaskScreen.h"
#include "Game/UI/Screens/Daily/DailyTasksRun.h"
#include "Game/UI/Manager/UIManager.h"

namespace Game
{
DailyRewardTaskScreen* DailyScreenOpener::Open()
{
    VexraEngine::Transform* made = UIManager::GetInstance()->GetElement(UIManager::TextOf(kPrefab));
    if (made == nullptr)
        return nullptr;
    // A copy made active has run its OnEnable already; one shown again runs it now.
    made->get_gameObject()->SetActive(true);
    auto* screen = made->GetComponent<DailyRewardTaskScreen>();
    return ScreenParts::IsLive(screen) ? screen : nullptr;
}

namespace
{
// The element the opener made from the prefab, while it is alive; never makes one.
VexraEngine::Transform* MadeDailyElement()
{
    UIManager* ui = UIManager::get_Instance();
    VexraEngine::Transform* made = nullptr;
    if (ui == nullptr || ui->elements == nullptr || !ui->elements->TryGetValue(UIManager::TextOf(DailyScreenOpener::kPrefab), made) ||
        !ScreenParts::IsLive(made))
        return nullptr;
    return made;
}
}  // namespace

DailyRewardTaskScreen* DailyScreenOpener::Current()
{
    VexraEngine::Transform* made = MadeDailyElement();
    auto* screen = made != nullptr ? made->GetComponent<DailyRewardTaskScreen>() : nullptr;
    return ScreenParts::IsLive(screen) ? screen : nullptr;
}

bool DailyScreenOpener::IsShown()
{
    VexraEngine::Transform* made = MadeDailyElement();
    return made != nullptr && made->get_gameObject()->get_activeInHierarchy();
}

bool DailyScreenOpener::HideShown()
{
    if (!IsShown())
        return false;
    MadeDailyElement()->get_gameObject()->SetActive(false);
    return true;
}

void DailyScreenCloseButton::OnClick()
{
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
