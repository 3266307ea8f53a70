/*
 * Plays the timed reward and chat popups from number keys and logs what they come to show. Press
 * looks its screen up afresh for each key, so keys 2, 4 and 5 do nothing while their popup is not
 * open. Each Update handles the keys, lets the client take in answers, then compares the screens
 * with what was logged before, so a change made by an answer can be logged in the same frame.
 */
#include "Game/UI/Rewards/RewardScreenRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Session/SessionRecord.h"
#include "Game/UI/Notices/ChatPanel.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Rewards/TimedRewardPanel.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
// Null when the popup has no live root or its root lacks the component, so callers test the result
// before use.
template <class T>
T* RunScreenOf(int32_t id)
{
    VexraEngine::Transform* root = PopupManager::GetInstance()->GetRoot(id);
    return ScreenParts::IsLive(root) ? ScreenParts::PartOf<T>(root) : nullptr;
}
}  // namespace

void RewardScreenRun::Start()
{
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->SetCurrencyA(coins);
    ModelTable::get_Instance()->Set(CV_LIT(PopupManager::kLevelGateKey), CV_LIT(u"1"));
}

void RewardScreenRun::Press(int32_t key)
{
    PopupManager* popups = PopupManager::GetInstance();
    switch (key)
    {
        case 1:
        {
            popups->ShowPopup61();
            SessionRecord* record = SessionRecord::get_Instance();
            // The used count is the distance between the two numbers: with a baseline of 200 and
            // usedCount 30, the record gets 230 and 200.
            record->SetCounts(record->GetBaseline() + usedCount, record->GetBaseline());
            break;
        }
        case 2:
            if (auto* panel = RunScreenOf<TimedRewardPanel>(TimedRewardPanel::kPopupId))
            {
                // Claim numbers start at 1, unlike SlotAt in LogScreens, which counts from 0. The
                // coins logged here are read right after the call; LogScreens logs them again once
                // claimedCount is above 0.
                const bool sent = panel->ClaimSlot(1);
                GameLog::Info(cv::Format(CV_LIT(u"RewardScreenRun: claim sent {0}, coins {1}"), sent ? 1 : 0,
                                         UserProfile::get_Instance()->GetCurrencyA()));
            }
            break;
        case 3:
            popups->ClosePopup(TimedRewardPanel::kPopupId, false);
            popups->ShowPopup26();
            break;
        case 4:
            if (auto* panel = RunScreenOf<TextComposePanel>(TextComposePanel::kPopupId))
                if (panel->messageLabel != nullptr)
                {
                    // The text must be in the label first, since SendMessage takes no argument.
                    panel->messageLabel->set_text(message);
                    panel->SendMessage();
                }
            break;
        case 5:
            if (auto* panel = RunScreenOf<TextComposePanel>(TextComposePanel::kPopupId))
            {
                // The box is opened before its number label is filled, and the join is tried even
                // when that label is missing.
                panel->ShowChannelBox();
                if (panel->channelNumberLabel != nullptr)
                    panel->channelNumberLabel->set_text(channel);
                panel->JoinChannel();
            }
            break;
        default:
            break;
    }
}

void RewardScreenRun::LogScreens()
{
    auto* timed = RunScreenOf<TimedRewardPanel>(TimedRewardPanel::kPopupId);
    // The flag is not lowered again here, so a reopened popup does not repeat its rewards line;
    // until rewardData is set the check runs each frame.
    if (timed != nullptr && timed->rewardData != nullptr && !rewardsLogged)
    {
        cv::Str shown = cv::EmptyString();
        for (int32_t i = 0; i < TimedRewardData::kSlotCount; ++i)
        {
            auto* name = ScreenParts::PartAt<NGUI::UILabel>(timed->SlotAt(i), {1});
            auto* amount = ScreenParts::PartAt<NGUI::UILabel>(timed->SlotAt(i), {2});
            shown = cv::Concat({shown, i > 0 ? cv::Str(CV_LIT(u", ")) : cv::Str(cv::EmptyString()),
                                name != nullptr ? name->get_text() : cv::Str(cv::EmptyString()), CV_LIT(u" "),
                                amount != nullptr ? amount->get_text() : cv::Str(cv::EmptyString())});
        }
        GameLog::Info(cv::Format(CV_LIT(u"RewardScreenRun: rewards step {0}: {1}"), timed->stepCount, shown));
        rewardsLogged = true;
    }
    if (timed != nullptr)
        if (timed->claimedCount > 0 && !claimLogged)
        {
            GameLog::Info(cv::Format(CV_LIT(u"RewardScreenRun: claimed {0}, coins {1}"), timed->claimedCount,
                                     UserProfile::get_Instance()->GetCurrencyA()));
            claimLogged = true;
        }
    auto* panel = RunScreenOf<TextComposePanel>(TextComposePanel::kPopupId);
    if (panel == nullptr || panel->chatLog == nullptr)
        return;
    // loggedRows carries over between frames: with 3 rows logged and 5 in the log, rows 3 and 4
    // are written and the count ends at 5.
    for (; loggedRows < panel->chatLog->get_RowCount(); ++loggedRows)
        GameLog::Info(cv::Concat({CV_LIT(u"RewardScreenRun: log "), panel->chatLog->RowAt(loggedRows)}));
    if (panel->channelLabel != nullptr && !(panel->channelLabel->get_text() == loggedTitle))
    {
        loggedTitle = panel->channelLabel->get_text();
        GameLog::Info(cv::Concat({CV_LIT(u"RewardScreenRun: title "), loggedTitle}));
    }
}

void RewardScreenRun::Update()
{
    // Codes 49 to 53 map to keys 1 to 5; several pressed in one frame run in rising order.
    for (int32_t key = 1; key <= 5; ++key)
        if (VexraEngine::Input::GetKeyDown(48 + key))
            Press(key);
    ServerClient* client = ServerClient::Instance();
    if (client != nullptr)
        client->Update();
    LogScreens();
}
}  // namespace Game
