/*
 * Runs the buttons of the menu shown during a play, with the profile's mode code deciding which
 * note and which end question appear. The end button only asks; the work sits in the callback
 * bound to the question, and for mode 1 that callback leads through popup 32 before the play ends.
 * A retry is also split in two: the click sends the request, and the scene is rebuilt only once
 * the answer has been accepted. The panel keeps no state of its own and reads the profile, the
 * roster and the area run anew at each step.
 */
#include "Game/UI/Screens/Misc/PlayMenuPanel.h"

#include <cmath>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/UI/Field/FieldMessageDisplay.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Screens/Misc/AreaSelectScreen.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
int32_t PlayMenuPanel::ContinuePercent()
{
    // A boxed 0 is handed over as the default. A percentage of 0 makes the factor in ContinuePlay
    // 0, so both stat adjustments are then by 0.
    return ValueConvert::ToInt(ModelTable::get_Instance()->GetOrCreate(CV_LIT(kContinuePercentKey), cv::BoxValue<int32_t>(0)).Get());
}

void PlayMenuPanel::ShowModeNote()
{
    auto* label = ScreenParts::PartAt<NGUI::UILabel>(UIManager::FindNamed(get_transform(), kNoteName), {2});
    if (label == nullptr)
        return;
    // Evaluated each time the menu is enabled, so a note left visible from an earlier mode is
    // hidden again. The text is set only while the note is shown.
    const bool shown = UserProfile::get_Instance()->GetModeCode() == 1;
    label->get_gameObject()->SetActive(shown);
    if (shown)
        label->set_text(Localization::Format(CV_LIT(kNoteKey), UserProfile::get_Instance()->GetContinueValue(0)));
}

void PlayMenuPanel::OnClickEndPlay()
{
    const cv::Str none = cv::EmptyString();
    switch (UserProfile::get_Instance()->GetModeCode())
    {
        case 6:
            MessageBoxManager::Show(2, Localization::Get(CV_LIT(kEndPlayQuestionKey)), cv::Bind<&PlayMenuPanel::EndModeSixPlay>(this),
                                    nullptr, none, none, none, none);
            break;
        case 3:
            MessageBoxManager::Show(2, Localization::Get(CV_LIT(kEndEventQuestionKey)), cv::Bind<&PlayMenuPanel::EndEventPlay>(this),
                                    nullptr, none, none, none, none);
            break;
        case 1:
            MessageBoxManager::Show(2, Localization::Format(CV_LIT(kContinueQuestionKey), UserProfile::get_Instance()->GetContinueValue(0)),
                                    cv::Bind<&PlayMenuPanel::ContinuePlay>(this), nullptr, none, none, none, none);
            break;
        default:
            break;
    }
}

void PlayMenuPanel::OnClickManagerCheck() { PopupManager::CheckManagerStates(); }

void PlayMenuPanel::OnClickUseItem()
{
    // The result may be null as well as empty, and both lead to the shop question. Otherwise the
    // first entry is taken, whatever else the list holds.
    cv::List<ListEntry*>* items = ServerApiCall::FindAllMatching(kItemSlot, CV_LIT(kItemCategory));
    if (items == nullptr || items->get_Count() == 0)
    {
        const cv::Str none = cv::EmptyString();
        MessageBoxManager::Show(2, Localization::Get(CV_LIT(kNoItemQuestionKey)), cv::Bind<&PlayMenuPanel::OpenEventScreen>(this),
                                nullptr, none, none, none, none);
        return;
    }
    ServerApiCall::ShowEntryMessage((*items)[0], 1, nullptr);
}

void PlayMenuPanel::OnClickLeave() { GameSceneManager::LeavePlay(false); }

void PlayMenuPanel::OnClickClose()
{
    // A false result means the field did not close the menu, so the panel hides itself.
    if (!FieldMessageDisplay::CloseStageMenuOnField())
        get_gameObject()->SetActive(false);
}

void PlayMenuPanel::OnClickRetry()
{
    const int32_t areaNo = AreaRunManager::get_Instance()->GetAreaNo();
    // Area number 0 stands for no area to start again, so no request is sent.
    if (areaNo == 0)
        return;
    DataRecordSet* records = DataRecordSet::get_Instance();
    UnitParty* party = UnitRosterManager::get_Instance()->GetCurrentParty();
    // Without a current party, party number 0 is sent. One of the two bound methods takes up the
    // outcome; nothing of the running play is changed here.
    records->StartStage(records->GetLinkedValueIfSet(), areaNo, party != nullptr ? party->get_Number() : 0,
                        cv::Bind<&PlayMenuPanel::OnRetryStarted>(this), cv::Bind<&PlayMenuPanel::OnRetryFailed>(this));
}

void PlayMenuPanel::OnRetryStarted(ServerRequest* request)
{
    const int32_t areaNo = AreaRunManager::get_Instance()->GetAreaNo();
    // The answer is checked before anything is reset, so a refused start shows the notice and
    // leaves the managers, the roster and the scene as they were.
    if (!AreaSelectScreen::StartRunOfAnswer(request, areaNo))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(AreaSelectScreen::kStartFailedKey));
        return;
    }
    UserProfile::get_Instance()->ResetManagers();
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // The party is prepared before the units are saved, so that the save takes in the prepared
    // values; the scene change comes last, when this is all done.
    const int32_t prepared = roster->PreparePartyForPlay();
    roster->SaveUnits();
    DataRecordSet::get_Instance()->FinishStart();
    GameLog::Info(cv::Format(CV_LIT(u"Play menu: area {0} starts again with a party of {1}"), areaNo, prepared));
    if (GameSceneManager* scenes = GameSceneManager::GetInstance())
        scenes->ChangeScene(CV_LIT(AreaSelectScreen::kFieldScene), false, nullptr);
}

void PlayMenuPanel::OnRetryFailed(ServerRequest*) { MessageBoxManager::ShowMessageKey(CV_LIT(AreaSelectScreen::kStartFailedKey)); }

void PlayMenuPanel::OpenEventScreen() { PopupManager::GetInstance()->ShowPopup100(kShopPopupMode); }

void PlayMenuPanel::EndEventPlay() { PlayerStateManager::get_Instance()->RequestStatusChange(false); }

void PlayMenuPanel::EndModeSixPlay() { GameSceneManager::EndPlay(); }

// Bound to popup 32 by ContinuePlay; it ends the play the same way as the mode 6 question.
void PlayMenuPanel::AfterContinuePopup() { GameSceneManager::EndPlay(); }

void PlayMenuPanel::ContinuePlay()
{
    const float factor = static_cast<float>(ContinuePercent()) * 0.01f;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // The two field names are the same for every unit, so one list serves all the requests sent in
    // the loop.
    auto* keys = cv::New<cv::List<cv::Str>>();
    keys->Add(CharacterUnitModel::CurrentStatAField());
    keys->Add(CharacterUnitModel::CurrentStatBField());
    if (roster->mainUnits != nullptr)
        for (CharacterUnitModel* unit : *roster->mainUnits)
        {
            if (unit == nullptr || unit->get_Data() == nullptr)
                continue;
            UserUnitData* data = unit->get_Data();
            // Must come before the adjustments: once stat A is raised above 0, this test would no
            // longer find the unit. A unit with state 0 and stat A at 0 or below gets state -1.
            if (unit->GetCurrentStatA() <= 0 && data->state == 0)
                data->state = -1;
            // The share is taken from the computed full value, not from the current one, and its
            // fraction is dropped. At 50 percent, a full value of 333 gives 166.5 and so an
            // adjustment of 166.
            unit->AdjustStatA(false, std::trunc(factor * static_cast<float>(unit->ComputeStatA())));
            unit->AdjustStatB(false, std::trunc(factor * static_cast<float>(unit->ComputeStatB())));
            roster->SendUnitItemsRequest(unit->GetUnitKey(), 0, keys);
        }
    // Opened even when the roster has no units, because the play is ended from this popup's
    // callback.
    PopupManager::GetInstance()->ShowPopup32(cv::BoxValue<int32_t>(0), cv::BoxValue<int32_t>(UserProfile::get_Instance()->GetProfileNumberB()),
                                             cv::Bind<&PlayMenuPanel::AfterContinuePopup>(this), cv::BoxValue<int32_t>(0));
}
}  // namespace Game
