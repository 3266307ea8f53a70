#include "Game/Server/Session/GameSessionController.h"
#include "Game/Server/Transport/ServerCallGate.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Server/Messages/RequestCodes.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Messages/WireKeys.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct SessionControllerState
{
    GameSessionController::ProgressSource progress = nullptr;
    GameSessionController::ProfileLoadedSource profileLoaded = nullptr;
    GameSessionController::SavedEntryReset savedEntryReset = nullptr;
    GameSessionController::NewPlayerPath newPlayer = nullptr;
    GameSessionController::PlayerDataRefresh refreshPlayerData = nullptr;
};

void ResetSavedEntry(int32_t kind)
{
    if (kind == 0)
        return;
    if (GameSessionController::SavedEntryReset reset = cv::Statics<SessionControllerState>().savedEntryReset)
        reset(kind);
    else
        GameLog::Info(cv::Format(CV_LIT(u"Account link: the saved entry of kind {0} is not reset (no save data)"), kind));
}

void StoreAccount(int32_t kind, cv::Str credential)
{
    ServerSession* session = ServerSession::get_Instance();
    session->SetLogin(kind, credential, false);
    session->Save();
}

// A period of -1 fires every time, 0 never, else on its multiples.
bool IsDue(int32_t value, int32_t period)
{
    if (period == -1)
        return true;
    return period > 0 && value % period == 0;
}
// One request of the start-up data, tracked; the master-data patches name their set and revision.
bool SendStartupRequest(int32_t code)
{
    auto* params = cv::New<ParamBag>();
    if (code == RequestCode::MasterDataPatches)
    {
        params->Set(CV_LIT(WireKeys::leadNumber), cv::BoxValue<int32_t>(1));
        params->Set(CV_LIT(WireKeys::firstText), CV_LIT(GameSessionController::kMasterPatchSet));
        params->Set(CV_LIT(WireKeys::secondText), cv::DecimalText(GameSessionController::kMasterPatchRevision).Get());
    }
    if (ServerCallGate::Send(code, params, true, nullptr, nullptr))
        return true;
    GameLog::Error(cv::Format(CV_LIT(u"Start-up data: request {0} was not sent"), code));
    return false;
}
}  // namespace

void GameSessionController::SetProfileLoadedSource(ProfileLoadedSource source)
{
    cv::Statics<SessionControllerState>().profileLoaded = source;
}

bool GameSessionController::SendStart()
{
    ProfileLoadedSource loaded = cv::Statics<SessionControllerState>().profileLoaded;
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(WireKeys::mainArg), cv::BoxValue<int32_t>(loaded != nullptr && loaded() ? 3 : 1));
    return ServerRequestManager::GetInstance()->Send(1102, params, true, nullptr, nullptr, nullptr, nullptr);
}

int32_t GameSessionController::RequestStartupData()
{
    int32_t sent = 0;
    for (const int32_t code : kStartupRequests)
        if (SendStartupRequest(code))
            ++sent;
    return sent;
}

bool GameSessionController::RequestMasterDataPatches() { return SendStartupRequest(RequestCode::MasterDataPatches); }

void GameSessionController::SetNewPlayerPath(NewPlayerPath path) { cv::Statics<SessionControllerState>().newPlayer = path; }

void GameSessionController::SetPlayerDataRefresh(PlayerDataRefresh refresh)
{
    cv::Statics<SessionControllerState>().refreshPlayerData = refresh;
}

void GameSessionController::SetProgressSource(ProgressSource source)
{
    cv::Statics<SessionControllerState>().progress = source;
}

void GameSessionController::SetSavedEntryReset(SavedEntryReset reset)
{
    cv::Statics<SessionControllerState>().savedEntryReset = reset;
}

bool GameSessionController::LinkAccount(int32_t kind, cv::Str credential)
{
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(WireKeys::optionNumber), cv::BoxValue<int32_t>(kind));
    params->Set(CV_LIT(WireKeys::optionText), (credential.IsNull() ? cv::Str(cv::EmptyString()) : credential).Get());
    return ServerRequestManager::GetInstance()->Send(
        RequestCode::AccountLink, params, true,
        ResultHandler::FromLambda([this](int32_t deliveryKind, RequestCallbacks* message) { OnAccountLinked(deliveryKind, message); }),
        nullptr, RequestListener::FromLambda([this](ServerRequest* request) { OnAccountLinkError(request); }), nullptr);
}

void GameSessionController::OnAccountLinked(int32_t, RequestCallbacks* message)
{
    auto* answer = message != nullptr ? cv::As<ResponseBag>(message->Result()) : nullptr;
    if (answer == nullptr)
        return;
    const int32_t kind = answer->Contains(CV_LIT(WireKeys::optionNumber)) ? answer->GetInt(CV_LIT(WireKeys::optionNumber)) : 0;
    const cv::Str token = answer->GetString(CV_LIT(WireKeys::sessionText));
    if (kind == 0 || cv::Str::IsNullOrEmpty(token))
        return;
    ServerSession* session = ServerSession::get_Instance();
    session->SetLogin(kind, answer->GetString(CV_LIT(WireKeys::optionText)), false);
    session->record->recordText = token;
    session->record->recordTimeMillis =
        answer->Contains(CV_LIT(WireKeys::sessionTime)) ? answer->GetLong(CV_LIT(WireKeys::sessionTime)) : 0;
    session->Save();
    ShowMessageDialog(1, CV_LIT(u"server.account_linked"), nullptr, nullptr, cv::EmptyString(), cv::EmptyString(),
                      cv::EmptyString(), cv::EmptyString());
}

void GameSessionController::OnAccountLinkError(ServerRequest* request)
{
    ParamBag* params = request != nullptr && request->message != nullptr ? request->message->Params : nullptr;
    const int32_t kind = params != nullptr ? params->GetIntOrDefault(CV_LIT(WireKeys::optionNumber), 0) : 0;
    const cv::Str credential =
        params != nullptr && params->Contains(CV_LIT(WireKeys::optionText)) ? cv::Str(cv::As<System::String>(params->Get(CV_LIT(WireKeys::optionText)))) : cv::Str(cv::EmptyString());
    if (request == nullptr || request->resultCode != 10092)
    {
        ResetSavedEntry(kind);
        return;
    }
    auto* takeOver = cv::Delegate<void()>::FromLambda([kind, credential] {
        StoreAccount(kind, credential);
        ServerRequestManager::ReturnToTitle(false);
    });
    auto* cancel = cv::Delegate<void()>::FromLambda([kind] { ResetSavedEntry(kind); });
    ShowMessageDialog(3, CV_LIT(u"server.account_take_over"), takeOver, cancel, cv::EmptyString(),
                      CV_LIT(u"server.account_take_over_caption"), cv::EmptyString(), cv::EmptyString());
}

void GameSessionController::Reset()
{
    serverId = 0;
    address = cv::EmptyString();
    addressOverride = cv::EmptyString();
    connectStage = 0;
    connectStartedAt = kNever;
    lastPlayTickAt = kNever;
    lastAccumulatedAt = kNever;
    playTime = 0;
    lastPlayMinute = 0;
    lastPlaySecond = 0;
}

bool GameSessionController::Connect()
{
    if (!HasAddress())
    {
        GameLog::Error(cv::Format(CV_LIT(u"Session request: no game server chosen (server {0}); not sent"), serverId));
        return false;
    }
    const cv::Str target = GetAddress();
    if (!ServerClient::IsSocketAddress(target))
    {
        GameLog::Error(cv::Format(CV_LIT(u"Session request: the address of game server {0} is not host:port ({1}); not sent"),
                                  serverId, target.Length() > 64 ? cv::ConcatParts({cv::TextPart(target.Chars(), 64), CV_LIT(u"...")}) : target));
        return false;
    }
    // Every later request goes to the chosen server too: the socket endpoint's address is the one
    // the request layer switches back to after an account request.
    ServerRequestManager::GetInstance()->SocketEndpoint()->overrideAddress = target;
    ServerClient::Instance()->UseServer(target);
    connectStage = 2;
    connectStartedAt = ServerClient::Now();
    return ServerRequestManager::GetInstance()->Send(
        1001, nullptr, true,
        cv::Delegate<void(int32_t, RequestCallbacks*)>::FromLambda([this](int32_t kind, RequestCallbacks* message) {
            OnConnected(kind, message);
        }),
        nullptr, nullptr, nullptr);
}

void GameSessionController::OnConnected(int32_t, RequestCallbacks* message)
{
    // A grant carries the user id and the session token; anything else stores nothing and, in
    // the sequence's state 4, asks for a reconnect: the sequence starts again from the login, and
    // past the reconnect limit the failed-reconnects box leaves for the title (nothing pending
    // keeps the watchdog running after the answer).
    auto* answer = message != nullptr ? cv::As<ResponseBag>(message->Result()) : nullptr;
    const int64_t userId = answer != nullptr && answer->Contains(CV_LIT(WireKeys::grantedUserId))
                               ? answer->GetInt(CV_LIT(WireKeys::grantedUserId))
                               : 0;
    const cv::Str token = answer != nullptr ? answer->GetString(CV_LIT(WireKeys::sessionText)) : cv::Str(cv::EmptyString());
    if (userId == 0 || cv::Str::IsNullOrEmpty(token))
    {
        GameLog::Error(CV_LIT(u"Session answer: not granted (no user id or no token); nothing stored"));
        ServerRequestManager* manager = ServerRequestManager::GetInstance();
        if (manager->GetState() == 4)
            manager->SetReconnectPending(true);
        return;
    }
    ServerSession* stored = ServerSession::get_Instance();
    stored->record->recordText = token;
    stored->record->recordTimeMillis =
        answer->Contains(CV_LIT(WireKeys::sessionTime)) ? answer->GetLong(CV_LIT(WireKeys::sessionTime)) : 0;
    stored->Save();
    stored->SetServerId(serverId);
    auto* grant = cv::New<SessionGrantRecord>();
    grant->serverId = serverId;
    grant->serverAddress = GetAddress().IsNull() ? cv::Str(cv::EmptyString()) : GetAddress();
    grant->userId = userId;
    grant->profileText = answer->GetString(CV_LIT(WireKeys::grantedProfileText));
    stored->SetSessionGrant(grant);
    connectStage = 3;
    if (ServerRequestManager::GetInstance()->GetState() == 4)
        ServerRequestManager::NotifyConnected();
    if (stored->HasAccount())
    {
        // The player's stored data is read before anything shows it (the start kind tells it).
        if (PlayerDataRefresh refresh = cv::Statics<SessionControllerState>().refreshPlayerData)
            refresh();
        else
            GameLog::Info(CV_LIT(u"Session granted: no player data to refresh"));
        SendStart();
        RequestMasterDataPatches();
    }
    else if (NewPlayerPath path = cv::Statics<SessionControllerState>().newPlayer)
        path();
    else
        GameLog::Info(CV_LIT(u"Session granted without a player: the start request waits for the new player"));
}

void GameSessionController::SendHeartbeat(bool ready, bool tracked)
{
    ++heartbeatCount;
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(WireKeys::mainArg), cv::BoxValue<int32_t>(ready ? 1 : 0));
    params->Set(CV_LIT(WireKeys::firstText), cv::DecimalText(heartbeatCount).Get());
    ServerRequestManager::GetInstance()->Send(1105, params, tracked, nullptr, nullptr, nullptr, nullptr);
}

void GameSessionController::UpdatePlayTime()
{
    ProgressSource progress = cv::Statics<SessionControllerState>().progress;
    if (progress == nullptr || progress() < 2)
        return;
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    if (manager->IsBlocked() && !manager->connectedOnce)
        return;
    const double now = ServerClient::Now();
    if (lastPlayTickAt == kNever)
    {
        lastPlayTickAt = lastAccumulatedAt = now;
        playTime = 0;
        return;
    }
    const bool ready = ServerSession::get_Instance()->IsReady();
    const double step = now - lastAccumulatedAt;
    playTime += step < 0 ? 0 : (step > 1.0 ? 1.0 : step);
    const int32_t seconds = static_cast<int32_t>(playTime);
    if (seconds != lastPlaySecond)
    {
        lastPlaySecond = seconds;
        if (IsDue(seconds, ready ? heartbeatIntervalReadySeconds : heartbeatIntervalSeconds))
            SendHeartbeat(ready, !ready);
    }
    const int32_t minutes = seconds / 60;
    lastAccumulatedAt = now;
    if (minutes == lastPlayMinute)
        return;
    lastPlayMinute = minutes;
    if (!ready || !IsDue(minutes, playLogIntervalMinutes))
        return;
    int32_t stored = 0;
    try
    {
        stored = CommonUtil::ToInt(ParameterStore::Get(CV_LIT(kPlayMinutesKey), cv::BoxValue<int32_t>(0)).Get());
    }
    catch (System::Exception*)
    {
        stored = 0;  // a stored text that is not a number counts as nothing reported
    }
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(WireKeys::leadNumber), cv::BoxValue<int32_t>(2));
    params->Set(CV_LIT(WireKeys::firstText), cv::DecimalText(minutes).Get());
    params->Set(CV_LIT(WireKeys::secondText), cv::DecimalText(static_cast<int64_t>(playLogIntervalMinutes) + stored).Get());
    manager->Send(1302, params, false, nullptr, nullptr, nullptr, nullptr);
}
}  // namespace Game
