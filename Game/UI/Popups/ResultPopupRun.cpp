/*
 * Drives popup 77 and the unit reveal from number keys and logs what they show. Start prepares the
 * profile and the roster; Update then polls the keys, hands each press to Step and runs the server
 * client while requests wait. Steps 1, 3 and 4 set the ads and auto-continue conditions before
 * SetupResult, because the panel's item routine reads them once started; step 2 works on the panel
 * an earlier step made. Step 5 sends units and leaves revealFromLevel set, which Update puts back
 * to -1 when popup 34 is open.
 */
#include "Game/UI/Popups/ResultPopupRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/RewardResultPanel.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
void ResultPopupRun::Start()
{
    // The returned pointer is dropped: the call is made so that the manager exists before the
    // popup code looks for it.
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    // The panel's item routine lays out its row only in state 1; in another state it hides the
    // container and shows just the close button.
    profile->SetStateCode(1, false);
    // The reveal's units: a leader (state 2) and `revealCount` units of the roster, made here (the
    // session's answers bring none for the player); the server's answer to their feeding the leader
    // brings their records and the leader's level-up.
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // The test screen's session counts as logged in, so the roster's unit actions go out.
    profile->readyFlag = true;
    // Only a step below 1 is raised; a profile already further on keeps its progress.
    if (profile->GetProgressStep() < 1)
        profile->SetProgressStep(1);
    if (roster->GetLeaderUnit() == nullptr)
        roster->CreateUnit(kFirstUnitKey, kRevealCharacter, 0, UnitRosterManager::kLeaderState, 1, 0);
    // The keys follow the leader's: with a revealCount of 3 they are 7000002 to 7000004. A key the
    // roster already holds is skipped, so a second run adds no duplicates.
    for (int32_t i = 0; i < revealCount; ++i)
        if (roster->TryGet(kFirstUnitKey + 1 + i) == nullptr)
            roster->CreateUnit(kFirstUnitKey + 1 + i, kRevealCharacter, 0, 0, 1 + i, 0);
}

void ResultPopupRun::SetupResult()
{
    // The callback reads this field when it runs rather than capturing the number, so it counts
    // from the latest set-up.
    setupFrame = VexraEngine::Time::get_frameCount();
    cv::Ref<ResultPopupRun> self(this);
    auto* onContinue = cv::Delegate<void()>::FromLambda([self] {
        if (self != nullptr)
            GameLog::Info(cv::Format(CV_LIT(u"ResultPopupRun: continued after {0} frames"),
                                     cv::DecimalText(VexraEngine::Time::get_frameCount() - self->setupFrame)));
    });
    PopupManager* popups = PopupManager::GetInstance();
    // The opener runs only while no panel is kept. Later steps set up the same panel again, whose
    // Begin activates its game object.
    if (panel == nullptr)
    {
        popups->ShowPopup77(cv::BoxValue<int32_t>(1), nullptr);
        panel = ScreenParts::PartOf<RewardResultPanel>(popups->GetRoot(77));
        if (panel == nullptr)
        {
            GameLog::Error(CV_LIT(u"ResultPopupRun: popup 77 has no result panel"));
            return;
        }
    }
    panel->Setup(1, 0, onContinue, itemCount);
    LogShown();
}

// Needs a panel: SetupResult and key 2 return before this call without one. The count covers the
// active children of the container that the panel's item routine fills, so slots kept inactive
// from a larger result are left out.
void ResultPopupRun::LogShown()
{
    VexraEngine::Transform* slots = ScreenParts::ChildAt(panel->itemGroup, 1);
    int32_t shown = 0;
    for (int32_t i = 0; slots != nullptr && i < slots->get_childCount(); ++i)
        shown += slots->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
    VexraEngine::Transform* offer = UIManager::FindNamed(panel->itemGroup, RewardResultPanel::kVideoButtonName);
    GameLog::Info(cv::Format(CV_LIT(u"ResultPopupRun: {0} items, offer {1}, bonus sent {2}"), cv::DecimalText(shown),
                             offer != nullptr && offer->get_gameObject()->get_activeSelf() ? CV_LIT(u"shown") : CV_LIT(u"hidden"),
                             cv::DecimalText(panel->bonusSends)));
}

void ResultPopupRun::Step(int32_t key)
{
    UserProfile* profile = UserProfile::get_Instance();
    switch (key)
    {
        case 1:
            AdsHelper::SetNextOutcome(AdsHelper::Outcome::Completed);
            profile->SetSkipAdsFlag(false);
            SetupResult();
            break;
        case 2:
            if (panel == nullptr)
                return;
            // OfferVideo clears bonusClaimed and the first completion sets it, so a completion
            // that follows finds the bonus claimed and bonusSends rises by one only.
            panel->OfferVideo();
            panel->OnVideoRewarded();  // the service's completion once more
            LogShown();
            break;
        case 3:
            profile->SetSkipAdsFlag(true);
            SetupResult();
            break;
        case 4:
        {
            // Entry 2 is the one the panel's AutoContinueOn looks up; it has to be loaded before
            // the set-up, as the item routine checks it after laying out the slots.
            profile->SetSkipAdsFlag(false);
            auto* entry = cv::New<UserCollectionEntry>();
            entry->kind = 2;
            entry->charge = 1;
            entry->switchFlag = 1;
            auto* entries = cv::New<cv::List<UserCollectionEntry*>>();
            entries->Add(entry);
            UserCollectionModel::get_Instance()->Load(entries);
            SetupResult();
            break;
        }
        case 5:
            ShowUnitReveal();
            break;
        default:
            break;
    }
}

void ResultPopupRun::ShowUnitReveal()
{
    PopupManager* popups = PopupManager::GetInstance();
    popups->ClosePopup(77, false);
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    CharacterUnitModel* leader = roster->GetLeaderUnit();
    auto* keys = cv::New<cv::List<int64_t>>();
    // Units are taken in roster order; a roster with fewer units than revealCount besides the
    // leader gives a shorter list.
    for (CharacterUnitModel* unit : *roster->mainUnits)
        if (unit != leader && keys->get_Count() < revealCount)
            keys->Add(unit->GetUnitKey());
    // The units feed the leader; the server's answer (their records and the leader's result)
    // opens popup 34.
    revealFromLevel = roster->GetLeaderLevel();
    revealSent = keys->get_Count();
    if (!roster->SendUnitListAction(keys))
    {
        GameLog::Error(CV_LIT(u"ResultPopupRun: the units were not sent to the leader"));
        // Back to no reveal awaited, so that Update does not report some other opening of popup 34
        // as this one's.
        revealFromLevel = -1;
        return;
    }
    GameLog::Info(cv::Format(CV_LIT(u"ResultPopupRun: {0} units sent to the leader"), cv::DecimalText(revealSent)));
    // The answer is taken in this frame, so popup 34 opens at the same frame whatever the
    // server's speed (the run's frames are compared at fixed numbers).
    if (ServerClient* client = ServerClient::Instance())
        client->UpdateUntilAnswered(10.0);
}

void ResultPopupRun::Update()
{
    // Several keys pressed in one frame run in ascending order, each step completing before the
    // next is polled.
    for (int32_t key = 1; key <= 5; ++key)
        if (VexraEngine::Input::GetKeyDown(48 + key))
            Step(key);
    ServerClient* client = ServerClient::Instance();
    if (client != nullptr && client->PendingCount() > 0)
        client->Update();
    // Both conditions are needed: the level says a reveal was sent, the open popup that its answer
    // was taken in. Resetting the level below makes the log appear once per reveal, not on every
    // frame popup 34 stays open.
    if (revealFromLevel >= 0 && PopupManager::IsPopupOpen(34))
    {
        GameLog::Info(cv::Format(CV_LIT(u"ResultPopupRun: {0} units revealed, the leader from level {1} to {2}"),
                                 cv::DecimalText(revealSent), cv::DecimalText(revealFromLevel),
                                 cv::DecimalText(UnitRosterManager::get_Instance()->GetLeaderLevel())));
        revealFromLevel = -1;
    }
}

void RegisterResultPopupRunClasses(cv::Image* image) { cv::RegisterClass<ResultPopupRun>(image); }
}  // namespace Game
