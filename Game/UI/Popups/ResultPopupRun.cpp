#include "Game/UI/Popups/ResultPopupRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/GameSceneManager.h"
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
        default:
            break;
    }
}

void ResultPopupRun::Update()
{
    for (int32_t key = 1; key <= 4; ++key)
        if (VexraEngine::Input::GetKeyDown(48 + key))
            Step(key);
    ServerClient* client = ServerClient::Instance();
    if (client != nullptr && client->PendingCount() > 0)
        client->Update();
}

void RegisterResultPopupRunClasses(cv::Image* image) { cv::RegisterClass<ResultPopupRun>(image); }
}  // namespace Game
