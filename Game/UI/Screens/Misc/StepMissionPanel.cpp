/*
 * Shows one row of the step table and acts on it, with UserListModel's record as the source of its
 * state. Enabling the panel requests that record, and the answer runs Refresh, which closes the
 * popup when there is no record or hands over to Fill. A click on the go button reads the model
 * again instead of the panel's fields: a ready reward is claimed and redrawn through Refresh,
 * while a running step closes the popup and goes on to OpenDestination.
 */
#include "Game/UI/Screens/Misc/StepMissionPanel.h"

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserListModel.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Data/UiNameCode.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Rewards/RewardDisplay.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Misc/AreaSelectScreen.h"
#include "Game/UI/Screens/Misc/StepMissionRules.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
UserListModel* StepModel() { return UserListModel::get_Instance(); }

// A label that is missing or destroyed is passed over, so a layout without one of the parts still
// gets the others filled.
void SetStepText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}

cv::Str StepPair(int32_t a, int32_t b) { return cv::Format(CV_LIT(StepMissionPanel::kStepFormat), a, b); }
}  // namespace

// With 4 steps claimed the reached step is 5. Once the whole table is claimed it is one past the
// last row, which is why callers pass it through ShownStep before looking a row up.
int32_t StepMissionPanel::ReachedStep() { return StepModel()->GetClaimedCount() + 1; }

void StepMissionPanel::OnEnable() { StepModel()->RequestRecord(cv::Bind<&StepMissionPanel::Refresh>(this)); }

// Runs as the answer to both the record request and the claim, so it must cope with a model that
// has no record; Fill is not reached then.
void StepMissionPanel::Refresh()
{
    if (StepModel()->record == nullptr)
    {
        PopupManager::GetInstance()->ClosePopup(kPopupId, false);
        return;
    }
    Fill();
}

void StepMissionPanel::Fill()
{
    const int32_t count = UserListModel::GetStepCount();
    reachedStep = ReachedStep();
    shownStep = StepMissionRules::ShownStep(reachedStep, count);
    StepRewardRecord* step = UserListModel::GetStepRow(shownStep);
    VexraEngine::Transform* screen = get_transform();
    VexraEngine::Transform* root = ScreenParts::ChildAt(screen, {0, 0});
    SetStepText(ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(screen, kStepName)), StepPair(shownStep, count));
    // The step label is written before this test, so a step without a row still shows its number
    // while the other parts keep what they had.
    if (step == nullptr)
        return;
    if (auto* text = ScreenParts::PartAt<NGUI::UILabel>(root, {0}))
    {
        text->set_text(UserListModel::GetStepText(shownStep));
        text->set_color(ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f));
    }
    // The localization key is made from the row's id, so id 4 looks up "4_step_name".
    SetStepText(ScreenParts::PartAt<NGUI::UILabel>(root, {1, 0}),
                Localization::Get(cv::ConcatParts({cv::DecimalText(step->id), CV_LIT(kNameSuffix)})));
    RewardDisplay::Show(UiNameCode::FromName(step->rewardKind), step->rewardId, step->rewardAmount,
                        ScreenParts::PartAt<NGUI::UISprite>(root, {2, 0}), ScreenParts::PartAt<NGUI::UILabel>(root, {2, 4}),
                        ScreenParts::PartAt<NGUI::UILabel>(root, {2, 3}));
    const StepMissionRules::Status status = StepMissionRules::StatusOf(
        shownStep, reachedStep, StepModel()->GetState(), StepModel()->GetRecordValue(), step->targetValue);
    VexraEngine::Transform* holder = ScreenParts::IsLive(root) ? UIManager::FindNamed(root, kStatusName) : nullptr;
    const cv::Str key = status.look == StepMissionRules::Look::Cleared       ? cv::Str(CV_LIT(kClearedKey))
                        : status.look == StepMissionRules::Look::RewardReady ? cv::Str(CV_LIT(kRewardReadyKey))
                                                                             : cv::Str(CV_LIT(kInProgressKey));
    SetStepText(ScreenParts::PartAt<NGUI::UILabel>(holder, {0}), Localization::Get(key));
    ScreenParts::SetShown(ScreenParts::ChildAt(holder, 1), status.look == StepMissionRules::Look::RewardReady);
    if (auto* badge = ScreenParts::PartAt<NGUI::UISprite>(holder, {2}))
        badge->set_color(status.look == StepMissionRules::Look::Cleared ? ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f)
                                                                        : ColorRGBAf(1.0f, 0.6f, 0.0f, 1.0f));
    // A cleared step's status carries the target in both numbers, so a target of 10 reads "10/10"
    // whatever the record's value is.
    SetStepText(ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::IsLive(root) ? UIManager::FindNamed(root, kProgressName) : nullptr),
                StepPair(status.shownProgress, status.target));
}

void StepMissionPanel::OnClickGo()
{
    const int32_t state = StepModel()->GetState();
    if (state == StepMissionRules::kRewardReady)
    {
        StepModel()->RequestClaim(cv::Bind<&StepMissionPanel::Refresh>(this));
        return;
    }
    if (state != StepMissionRules::kRunning)
        return;
    StepRewardRecord* step =
        UserListModel::GetStepRow(StepMissionRules::ShownStep(ReachedStep(), UserListModel::GetStepCount()));
    // The popup closes before the destination opens, and also when there is no row. What follows
    // uses the local row and static methods, not this panel.
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
    if (step == nullptr)
        return;
    OpenDestination(StepMissionRules::DestinationOf(step->destinationKey), step);
}

void StepMissionPanel::OpenDestination(int32_t destination, StepRewardRecord* step)
{
    PopupManager* popups = PopupManager::GetInstance();
    switch (destination)
    {
    case 0:
        popups->ShowPopup28();
        return;
    case 1:
    {
        if (!ServerSession::get_Instance()->IsReady())
            return;
        // One member with a state below zero is enough to set this; empty slots and a roster with
        // no current party leave it false, and popup 5 opens.
        bool away = false;
        if (UnitParty* party = UnitRosterManager::get_Instance()->GetCurrentParty())
            for (int32_t slot = 0; slot < party->SlotCount(); ++slot)
                if (CharacterUnitModel* unit = party->GetMemberAt(slot); unit != nullptr && unit->GetState() < 0)
                    away = true;
        // The message takes the place of popup 5. Its callback captures nothing, so it does not
        // depend on the panel that was just closed.
        if (away)
            MessageBoxManager::Show(2, Localization::Get(CV_LIT(kPartyNoticeKey)),
                                    cv::Delegate<void()>::FromLambda([] { PopupManager::GetInstance()->ShowPopup23(0); }),
                                    nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
        else
            popups->ShowPopup5(1, -1);
        return;
    }
    case 2:
        popups->ShowPopup6();
        return;
    case 4:
        popups->ShowPopup23(3);
        return;
    case 5:
        popups->ShowPopup23(1);
        return;
    // The list row comes from the area's number, so area 4 opens on index 3; an area that is not
    // found opens nothing.
    case StepMissionRules::kAreaDestination:
        if (AreaRecord* area = AreaSelectScreen::FindArea(step->targetValue))
            popups->ShowPopup5(1, StepMissionRules::AreaListIndex(area->areaNumber));
        return;
    default:
        return;
    }
}

void StepMissionPanel::OnClickClose() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }

void StepMissionPanel::OpenDestination23() { PopupManager::GetInstance()->ShowPopup23(0); }

void RegisterStepMissionClasses(cv::Image* image) { cv::RegisterClass<StepMissionPanel>(image); }
}  // namespace Game
