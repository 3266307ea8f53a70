/*
 * Shows, queries and hides the one notice list UIManager keeps for kPrefab, and lets a close
 * button hide the panel it sits in.
 */
#include "Game/UI/Notices/NoticeListOpener.h"

#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Notices/NoticeListPanel.h"
#include "Game/UI/Widgets/ScreenParts.h"

namespace Game
{
NoticeListPanel* NoticeListOpener::Open()
{
    // A copy made active has run its OnEnable already; one shown again runs it now.
    VexraEngine::Transform* made = UIManager::GetInstance()->ShowMadeElement(UIManager::TextOf(kPrefab));
    auto* list = made != nullptr ? made->GetComponent<NoticeListPanel>() : nullptr;
    return ScreenParts::IsLive(list) ? list : nullptr;
}

bool NoticeListOpener::IsShown() { return UIManager::IsMadeElementShown(UIManager::TextOf(kPrefab)); }

bool NoticeListOpener::HideShown() { return UIManager::HideMadeElement(UIManager::TextOf(kPrefab)); }

void NoticeListCloseButton::OnClick()
{
    // The walk starts at the button's own object and goes up. The first live panel found is
    // hidden, not destroyed; with none up to the root the click does nothing.
    for (VexraEngine::Transform* at = get_transform(); ScreenParts::IsLive(at); at = at->get_parent())
        if (auto* list = at->GetComponent<NoticeListPanel>(); ScreenParts::IsLive(list))
        {
            list->get_gameObject()->SetActive(false);
            return;
        }
}
}  // namespace Game
