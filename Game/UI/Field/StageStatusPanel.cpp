/*
 * Shows the stage status line and runs the continue and leave actions behind its dialog. Refresh
 * reads the profile's state, writes the label and may advance that state. The actions work in two
 * steps: a public method opens a box or popup and hands it a delegate, and the delegate later does
 * the work on this panel. Both ways of continuing restore the party's gauges to the same percent
 * and hide the dialog, but one uses a list entry and the other sends a request. Scene parts are
 * tested before use, so a panel with unassigned parts still runs its state logic.
 */
#include "Game/UI/Field/StageStatusPanel.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The pointer test has to come first, because CvEqualsNull is called through the pointer. The
// second test catches an object that is still referenced but compares equal to null.
bool StatusPartAlive(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

// Only the confirm delegate is passed on; the other callback is null and the four remaining texts
// are empty.
void ShowStatusBox(cv::Str text, cv::Delegate<void()>* onConfirm)
{
    const cv::Str none = cv::Str(cv::EmptyString());
    MessageBoxManager::Show(2, text, onConfirm, nullptr, none, none, none, none);
}

// The search runs anew on each call, so OnContinue and the later confirm can see different
// results.
cv::List<ListEntry*>* ContinueEntries()
{
    return ServerApiCall::FindAllMatching(1, CV_LIT(StageStatusPanel::kContinueCategory));
}
}  // namespace

void StageStatusPanel::FindParts()
{
    // The child count is checked before GetChild(0). With no child, dialog keeps its value, and
    // HideDialog does nothing while that is null.
    if (StatusPartAlive(dialogRoot) && dialogRoot->get_childCount() > 0)
        dialog = dialogRoot->GetChild(0);
}

void StageStatusPanel::Refresh()
{
    if (GameSceneManager* scenes = GameSceneManager::GetExisting())
        scenes->SetOverlay(cv::Str(cv::EmptyString()), 1.0f);
    UserProfile* profile = UserProfile::get_Instance();
    DataRecordSet* records = DataRecordSet::get_Instance();
    // The state is read once. When case 0 stores state 1, this local stays 0 until the next
    // Refresh, which does not affect stateObject because both states show it.
    const int32_t state = profile->GetStateCode();
    const bool labelled = StatusPartAlive(statusLabel);
    switch (state)
    {
        case 0:
        {
            const int32_t number = records->GetCurrentStageNumber();
            // This text stands only while the stage table lacks the number: for stage 7 the label
            // reads "Stage 7", and once the table has an entry the stage's text replaces it in the
            // same call.
            if (labelled)
                statusLabel->set_text(cv::Concat({CV_LIT(kStatusPrefix), cv::DecimalText(number)}));
            if (MasterDataRegistry::get_Instance()->get_StageTable()->Get(number) != nullptr)
            {
                if (labelled)
                    statusLabel->set_text(records->GetStageText());
                // The state advances even without a label. If the table has no entry, the profile
                // stays in state 0 and the next Refresh looks again.
                profile->SetStateCode(1, false);
            }
            break;
        }
        case 1:
        case 4:
            if (labelled)
                statusLabel->set_text(records->GetStageText());
            break;
        case 2:
            if (labelled)
                statusLabel->set_text(Localization::Get(CV_LIT(kState2Key)));
            break;
        case 3:
            if (labelled)
                statusLabel->set_text(Localization::Get(CV_LIT(kState3Key)));
            break;
        default:
            break;
    }
    if (StatusPartAlive(stateObject))
        stateObject->get_gameObject()->SetActive(state != 4);
}

void StageStatusPanel::SetDialogHidden(bool hidden)
{
    // This switches the dialog's root, while HideDialog switches the child inside it. Showing the
    // root again therefore does not reactivate a dialog that HideDialog turned off.
    if (StatusPartAlive(dialogRoot))
        dialogRoot->get_gameObject()->SetActive(!hidden);
}

void StageStatusPanel::SetMark(bool on)
{
    if (StatusPartAlive(markObject))
        markObject->get_gameObject()->SetActive(on);
}

void StageStatusPanel::HideDialog()
{
    if (StatusPartAlive(dialog))
        dialog->get_gameObject()->SetActive(false);
}

void StageStatusPanel::OnLeave()
{
    ShowStatusBox(Localization::Get(CV_LIT(kLeaveKey)), cv::Bind<&StageStatusPanel::LeaveToMode>(this));
}

void StageStatusPanel::LeaveToMode()
{
    // The dialog is hidden whether or not a scene manager exists; without one, no scene change
    // follows.
    HideDialog();
    if (GameSceneManager* scenes = GameSceneManager::GetExisting())
        scenes->ChangeScene(CV_LIT(kLeaveMode), false, nullptr);
}

void StageStatusPanel::OnBonusInfo()
{
    // Confirming this box is not a plain dismissal: it runs ContinueWithRequest, which restores
    // the gauges and sends the request.
    ShowStatusBox(cv::Format(Localization::Get(CV_LIT(kBonusKey)), UserProfile::get_Instance()->GetBonusPercent()),
                  cv::Bind<&StageStatusPanel::ContinueWithRequest>(this));
}

void StageStatusPanel::OpenPopup32()
{
    PopupManager::GetInstance()->ShowPopup32(cv::BoxValue<int32_t>(0),
                                             cv::BoxValue<int32_t>(UserProfile::get_Instance()->GetProfileNumberB()),
                                             cv::Bind<&StageStatusPanel::ContinueWithRequest>(this),
                                             cv::BoxValue<int32_t>(0));
}

void StageStatusPanel::OnContinue()
{
    // A null list and an empty one are treated alike: both offer the continue by request instead
    // of by entry.
    cv::List<ListEntry*>* entries = ContinueEntries();
    if (entries != nullptr && entries->get_Count() > 0)
        ShowStatusBox(Localization::Get(CV_LIT(kContinueKey)), cv::Bind<&StageStatusPanel::ContinueWithEntry>(this));
    else
        ShowStatusBox(Localization::Get(CV_LIT(kNoEntryKey)), cv::Bind<&StageStatusPanel::ContinueWithRequest>(this));
}

void StageStatusPanel::OpenShop() { PopupManager::GetInstance()->ShowPopup100(1); }

int32_t StageStatusPanel::RestorePercent()
{
    // Read on each continue rather than kept, so a changed parameter takes effect at the next one.
    return ModelTable::get_Instance()->GetIntValue(CV_LIT(kRestorePercentKey), cv::BoxValue<int32_t>(0));
}

void StageStatusPanel::ContinueWithEntry()
{
    cv::List<ListEntry*>* entries = ContinueEntries();
    // The list may have emptied while the box was open. Returning here leaves the dialog and the
    // gauges as they were.
    if (entries == nullptr || entries->get_Count() == 0)
        return;
    HideDialog();
    BattleUnitList::get_Instance()->RestorePartyGauges(RestorePercent());
    ServerApiCall::ShowEntryMessage(entries->get_Item(0), 1, nullptr);
}

void StageStatusPanel::ContinueWithRequest()
{
    // Shared by the bonus box, popup 32 and the box shown when no entry is found. The gauges are
    // restored before the request goes out, so the restoring does not depend on its answer.
    BattleUnitList::get_Instance()->RestorePartyGauges(RestorePercent());
    GameSceneManager::SendRequest1309ThenHome();
    HideDialog();
}
}  // namespace Game
