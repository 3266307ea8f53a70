/*
 * Drives a scripted reward request and writes what comes of it to the log. Key presses merely
 * raise flags; Update turns them into requests once the client is idle, then holds the answer back
 * until a set frame and drains the client there. The listeners and the row logging give the lines
 * by which a run can be followed, and the count of sent actions picks the frame for the next
 * answer.
 */
#include "Game/UI/Rewards/RewardRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
void RewardRun::Start()
{
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    // A profile that already has level data is kept; the null test on levelInfo comes first
    // because the second test reads through it.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
}

void RewardRun::OnAnswered() { GameLog::Info(CV_LIT(u"RewardRun: the action was answered")); }

void RewardRun::OnFailed() { GameLog::Info(CV_LIT(u"RewardRun: the action failed")); }

void RewardRun::Drain(ServerClient* client)
{
    if (client != nullptr)
        client->UpdateUntilAnswered(10.0);
}

void RewardRun::Update()
{
    ServerClient* client = ServerClient::Instance();
    // Key 1 raises both flags and key 2 the send flag alone, so a press made while requests are
    // pending is kept for a later frame.
    if (VexraEngine::Input::GetKeyDown(49))
    {
        sendWaiting = true;
        patchWaiting = true;
    }
    if (VexraEngine::Input::GetKeyDown(50))
        sendWaiting = true;
    // Sent once the start-up requests were answered, so that their reader leaves the client alone
    // and this run alone takes the action's answer. The patches are answered within the frame.
    if (sendWaiting && (client == nullptr || client->PendingCount() == 0))
    {
        if (patchWaiting)
        {
            patchWaiting = false;
            GameLog::Info(CV_LIT(u"RewardRun: sent 1402"));
            ServerResultHandlers::Send1402(CV_LIT(u"master"), 1);
            Drain(client);
            CharacterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(patchedCharacter);
            GameLog::Info(cv::Format(CV_LIT(u"RewardRun: character {0} {1}"), patchedCharacter,
                                     row != nullptr ? row->nameKey : cv::Str(CV_LIT(u"none"))));
        }
        sendWaiting = false;
        ++actionsSent;
        GameLog::Info(cv::Format(CV_LIT(u"RewardRun: sent 1400 action {0}"), actionCode));
        RewardManager::get_Instance()->SendUserAction(cv::New<UserValueRecord>(actionCode),
                                                     RequestListener::FromLambda([run = this](ServerRequest*) { run->OnAnswered(); }),
                                                     RequestListener::FromLambda([run = this](ServerRequest*) { run->OnFailed(); }),
                                                     notifyMode);
        // Leaving here puts off the draining of this action to a later frame, and the row is not
        // logged in the frame of a send.
        return;
    }
    // The answer is taken at its frame whenever it arrived (waited for, 10 s at most), so the
    // run's frames do not depend on how fast the loopback server answered.
    const int32_t takeAt = actionsSent > 1 ? secondAnswerFrame : answerFrame;
    // With the default frames, a first action sent at frame 20 is drained at frame 60 and a second
    // sent at 300 at frame 380; one sent after its frame has passed is drained in the next Update.
    if (!sendWaiting && client != nullptr && client->PendingCount() > 0 && VexraEngine::Time::get_frameCount() >= takeAt)
        Drain(client);
    LogRow();
}

// The row's shown cards, logged at each change.
void RewardRun::LogRow()
{
    UIManager* ui = UIManager::GetInstance();
    VexraEngine::Transform* row = ui->HasAcquisitionRow() ? ui->GetAcquisitionRow() : nullptr;
    cv::Str shown = cv::EmptyString();
    for (int32_t i = 0; row != nullptr && i < row->get_childCount(); ++i)
    {
        VexraEngine::Transform* card = row->GetChild(i);
        if (!card->get_gameObject()->get_activeInHierarchy())
            continue;
        auto* icon = ScreenParts::PartAt<NGUI::UISprite>(card, {0});
        auto* amount = ScreenParts::PartAt<NGUI::UILabel>(card, {1});
        // An active card adds at least a space to the text, so emptiness marks the first card even
        // when its icon and amount are missing.
        const cv::Str separator = cv::Str::IsNullOrEmpty(shown) ? cv::Str(cv::EmptyString()) : cv::Str(CV_LIT(u", "));
        const cv::Str iconName = icon != nullptr ? icon->get_spriteName() : cv::Str(cv::EmptyString());
        const cv::Str amountText = amount != nullptr ? amount->get_text() : cv::Str(cv::EmptyString());
        shown = cv::Concat({shown, separator, iconName, CV_LIT(u" "), amountText});
    }
    // lastRow starts empty, so a row that has shown no card yet logs nothing, while a row that
    // empties later logs one line without cards.
    if (shown != lastRow)
    {
        lastRow = shown;
        GameLog::Info(cv::Concat({CV_LIT(u"RewardRun: row "), shown}));
    }
}
}  // namespace Game
