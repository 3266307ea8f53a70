/*
 * Opens the name entry popup as a scenario step and hands its result back to the scenario. Run
 * only opens the popup and yields once; the step's Finish call comes later from OnNameConfirmed,
 * which Open binds to the panel.
 */
#include "Game/UI/Account/NameEntryCommand.h"

#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/Account/NameEntryPanel.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Scenario/SceneObjectController.h"

namespace Game
{
cv::Coroutine NameEntryCommand::Run()
{
    Open(IsAlternate());
    co_yield nullptr;
}

bool NameEntryCommand::Open(bool secondMode)
{
    if (PopupManager::IsPopupOpen(NameEntryPanel::kPopupId))
        return false;
    PopupManager::CheckManagerStates();
    Player()->SetInputLock(true);
    VexraEngine::Component* panelTarget = PopupManager::GetInstance()->ShowPopup10(secondMode);
    if (panelTarget == nullptr)
        return false;
    // The popup's target carries the panel; a prefab without it takes no handler.
    if (auto* panel = panelTarget->GetComponent<NameEntryPanel>())
        panel->resultCallback = cv::Bind<&NameEntryCommand::OnNameConfirmed>(this);
    return true;
}

void NameEntryCommand::OnNameConfirmed(cv::Str name, int32_t value)
{
    // CloseWithResult invokes this handler and then closes the same popup itself, so its own call
    // finds popup 10 already handled here.
    PopupManager::GetInstance()->ClosePopup(NameEntryPanel::kPopupId, false);
    UserProfile::get_Instance()->CreateNew(name, value, IsAlternate());
    if (!IsAlternate())
        Player()->SetInputLock(false);
    Finish();
}
}  // namespace Game
