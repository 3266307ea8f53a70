#include "Game/UI/Popups/ResultPopupRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Player/UnitRosterManager.h"
#include "Game/Player/UserCollectionModel.h"
#include "Game/Player/UserProfile.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/Server/ServerClient.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/Popups/RewardResultPanel.h"
#include "Game/UI/ScreenParts.h"
#include "Game/UI/UIManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
void ResultPopupRun::Start()
{
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->SetStateCode(1, false);
    // The reveal's units: a leader (state 2) and `revealCount` units of the roster, made here (the
    // session's answers bring none for the player).
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    if (roster->GetLeaderUnit() == nullptr)
        roster->CreateUnit(kFirstUnitKey, kRevealCharacter, 0, UnitRosterManager::kLeaderState, 1, 0);
    for (int32_t i = 0; i < revealCount; ++i)
        if (roster->TryGet(kFirstUnitKey + 1 + i) == nullptr)
            roster->CreateUnit(kFirstUnitKey + 1 + i, kRevealCharacter, 0, 0, 1 + i, 0);
}

void ResultPopupRun::SetupResult()
{
    setupFrame = VexraEngine::Time::get_frameCount();
    cv::Ref<ResultPopupRun> self(this);
    auto* onContinue = cv::Delegate<void()>::FromLambda([self] {
        if (self != nullptr)
            GameLog::Info(cv::Format(CV_LIT(u"ResultPopupRun: continued after {0} frames"),
                                     cv::DecimalText(VexraEngine::Time::get_frameCount() - self->setupFrame)));
    });
    PopupManager* popups = PopupManager::GetInstance();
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
    auto* flags = cv::New<cv::List<int32_t>>();
    for (CharacterUnitModel* unit : *roster->mainUnits)
        if (unit != leader && keys->get_Count() < revealCount)
        {
            keys->Add(unit->GetUnitKey());
            flags->Add(1);
        }
    // The leader one level up (XP, level, growth points, skill points as the result orders them).
    auto* result = cv::New<cv::List<int32_t>>();
    const int32_t level = roster->GetLeaderLevel();
    for (int32_t value : {0, level + 1, 0, 0})
        result->Add(value);
    GameLog::Info(cv::Format(CV_LIT(u"ResultPopupRun: {0} units revealed, the leader from level {1} to {2}"),
                             cv::DecimalText(keys->get_Count()), cv::DecimalText(level), cv::DecimalText(level + 1)));
    popups->ShowPopup34(flags, keys, result);
}

void ResultPopupRun::Update()
{
    for (int32_t key = 1; key <= 5; ++key)
        if (VexraEngine::Input::GetKeyDown(48 + key))
            Step(key);
    ServerClient* client = ServerClient::Instance();
    if (client != nullptr && client->PendingCount() > 0)
        client->Update();
}

void RegisterResultPopupRunClasses(cv::Image* image) { cv::RegisterClass<ResultPopupRun>(image); }
}  // namespace Game
