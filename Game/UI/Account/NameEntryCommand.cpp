#include "Game/UI/Account/NameEntryCommand.h"

#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/Account/NameEntryPanel.h"
#include "Game/UI/Popups/PopupManager.h"

namespace Game
{
bool NameEntryCommand::Run()
{
    if (PopupManager::IsPopupOpen(NameEntryPanel::kPopupId))
        return false;
    PopupManager::CheckManagerStates();
    VexraEngine::Component* target = PopupManager::GetInstance()->ShowPopup10(false);
    if (target == nullptr)
        return false;
    // The popup's target carries the panel; a prefab without it takes no handler.
    if (auto* panel = target->GetComponent<NameEntryPanel>())
        panel->resultCallback =
            NameEntryPanel::ResultCallback::FromLambda([](cv::Str name, int32_t value) { OnNameConfirmed(name, value); });
    return true;
}

void NameEntryCommand::OnNameConfirmed(cv::Str name, int32_t value)
{
    PopupManager::GetInstance()->ClosePopup(NameEntryPanel::kPopupId, false);
    UserProfile::get_Instance()->CreateNew(name, value, false);
}
}  // namespace Game
