/*
 * Drives the connection to the game server as a state machine and decides whether a request goes
 * out now, waits or is refused. Tick is the motor: it moves the text download on, issues the login
 * and session requests, watches for requests that stay unanswered and starts a due reconnect. A
 * refused send or a time-out only raises mustReconnect; Tick turns that into Reconnect, which
 * restarts the sequence at state 1, and SetState(5) ends it through OnConnected, which resends
 * what was left waiting. While halted is set, a dialog owns the next step and Tick only serves the
 * text download.
 */
#include "Game/Server/Transport/ServerRequestManager.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Server/Session/GameSessionController.h"
#include "Game/Server/Session/LoginController.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/SceneLoading.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Messages/RequestCodes.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/SocketConnection.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "Game/Common/ServerClock.h"
#include "ScriptingAPI/ManagedAssert.h"
#include "ScriptingAPI/NetworkingClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
// Kept outside the manager object, so the hook and the starter can be set before the first
// GetInstance and stay set after ResetForTests, which clears only instance.
struct RequestManagerState
{
    ServerRequestManager* instance = nullptr;
    ServerRequestManager::ReturnToTitleHook returnToTitle = nullptr;
    ServerRequestManager::TextDownloadStarter textStarter = nullptr;
};

struct EnvironmentRow
{
    int32_t number;
    const char* name;
};
// Both lookups take the first match, so a number or a name must not repeat. No row may use 0,
// which EnvironmentFromName returns for an unknown name.
constexpr EnvironmentRow kEnvironments[] = {
    {1, "live"},          {2, "live-b"},        {3, "live-c"},  {101, "staging"},
    {102, "staging-b"},   {201, "development"}, {202, "development-b"},
    {301, "local"},       {500, "review"},      {501, "review-closed"}, {502, "review-closed-b"},
};

double Now() { return ServerClient::Now(); }

// A box of the connection's own: the key's text from the language table, never the key itself.
void ShowConnectionBox(cv::Str key, cv::Delegate<void()>* onConfirm)
{
    ShowMessageDialog(1, Localization::Get(key), onConfirm, nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(),
                      cv::EmptyString());
}

}  // namespace

cv::Str ServerEndpoint::Address() const
{
    return !cv::Str::IsNullOrEmpty(overrideAddress) ? overrideAddress : defaultAddress;
}

ServerRequestManager::ServerRequestManager()
    : socketEndpoint(cv::New<ServerEndpoint>()), httpEndpoint(cv::New<ServerEndpoint>()),
      login(cv::New<LoginController>()), session(cv::New<GameSessionController>()),
      accountHandler(cv::New<AccountHandler>()), sessionHandler(cv::New<SessionHandler>()),
      textTracker(cv::New<RequestTracker>())
{
}

// Reads a completed download once: finished blocks a second read, and error and text are copied
// out before Dispose lets go of the web object.
void TextDownload::Poll()
{
    if (www == nullptr || finished || !www->get_isDone())
        return;
    finished = true;
    error = www->get_error();
    if (cv::Str::IsNullOrEmpty(error))
        text = www->get_text();
    Dispose();
}

void TextDownload::Dispose()
{
    if (www != nullptr)
        www->Dispose();
    www = nullptr;
}

void ServerRequestManager::SetTextDownloadStarter(TextDownloadStarter starter)
{
    cv::Statics<RequestManagerState>().textStarter = starter;
}

// True means accepted, not downloaded. The first step runs inside this call, so with a known
// address and a download that cannot start, the tracker has already been failed with 2007 when the
// method returns.
bool ServerRequestManager::FetchText(cv::Str key, TrackerText* onText, TrackerError* onFail)
{
    if (textTracker->active)
        return false;
    if (onFail == nullptr)
        onFail = TrackerError::FromLambda([](int32_t code, cv::Str text) {
            GameLog::Error(cv::Format(CV_LIT(u"Text download failed ({0}): {1}"), code, text));
        });
    if (!textTracker->Begin(key, onText, onFail))
        return false;
    textState = 1;
    textStartedAt = ServerClient::Now();
    AdvanceTextDownload();
    return true;
}

// Takes at most one step per call: state 1 starts the download and returns, and a later call in
// state 2 polls it. Each ending sets textState to 0 before it tells the tracker and touches no
// download field of the manager afterwards, so a new download begun from a callback would not be
// overwritten.
void ServerRequestManager::AdvanceTextDownload()
{
    const double now = ServerClient::Now();
    if (textState == 1)
    {
        if (!login->HasBaseUrl())
        {
            if (now - textStartedAt > kAddressWaitSeconds)
            {
                textState = 0;
                textTracker->Fail(2009, CV_LIT(u"no account server address"));
            }
            return;
        }
        const cv::Str url = cv::Format(CV_LIT(u"{0}{1}{2}{3}{4}"), login->GetBaseUrl(), cv::Str(CV_LIT(kTextPath)),
                                       textTracker->key, cv::Str(CV_LIT(kTextStamp)),
                                       ServerClockState::ToUnixMillis(System::DateTime::get_Now()));
        TextDownloadStarter starter = cv::Statics<RequestManagerState>().textStarter;
        if (starter != nullptr)
            textDownload = starter(url);
        else
        {
            textDownload = cv::New<TextDownload>();
            textDownload->www = VexraEngine::WWW::Create(url);
        }
        // A starter may hand back a download without a web object; only the engine path needs www
        // to be set.
        if (textDownload == nullptr || (starter == nullptr && textDownload->www == nullptr))
        {
            textState = 0;
            textDownload = nullptr;
            textTracker->Fail(2007, CV_LIT(u"the download could not start"));
            return;
        }
        textState = 2;
        textDownloadStartedAt = now;
        return;
    }
    if (textState != 2)
        return;
    textDownload->Poll();
    // Held in a local because the field is cleared before the result is read or the download is
    // disposed. finished is tested before the time, so a download found complete at 31 s is not
    // treated as a time-out.
    TextDownload* download = textDownload;
    if (download->finished)
    {
        textState = 0;
        textDownload = nullptr;
        if (cv::Str::IsNullOrEmpty(download->error))
            textTracker->Complete(download->text);
        else
        {
            GameLog::Error(cv::Format(CV_LIT(u"Text download of {0}: {1}"), textTracker->key, download->error));
            textTracker->Fail(2008, CV_LIT(u"the download failed"));
        }
    }
    else if (now - textDownloadStartedAt > kTextDownloadSeconds)
    {
        textState = 0;
        textDownload = nullptr;
        download->Dispose();
        textTracker->Fail(2007, CV_LIT(u"the download did not end in time"));
    }
}

void ServerRequestManager::SetReturnToTitleHook(ReturnToTitleHook hook)
{
    cv::Statics<RequestManagerState>().returnToTitle = hook;
}

void ServerRequestManager::ReturnToTitle(bool forgetSession)
{
    if (ReturnToTitleHook hook = cv::Statics<RequestManagerState>().returnToTitle)
        hook(forgetSession);
    else
        GameLog::Info(CV_LIT(u"Server connection: return to the title asked, no scene manager"));
}

// The manager is looked up when the box is confirmed, not when it is built. Clearing halted lets
// Tick work again whatever the title hook does.
cv::Delegate<void()>* ServerRequestManager::ErrorExitHandler()
{
    return cv::Delegate<void()>::FromLambda([] {
        GetInstance()->halted = false;
        ServerRequestManager::ReturnToTitle(false);
    });
}

bool ServerRequestManager::IsTitleScene()
{
    const SceneLoading* scenes = SceneLoading::Current();
    return scenes != nullptr && scenes->isFirstSceneActive != nullptr && scenes->isFirstSceneActive();
}

// Writes state and mustReconnect directly instead of through their setters: no stateChanged call
// goes out, and lastAttemptAt ends at kNever, so the next Reconnect is not held back by the
// interval.
void ServerRequestManager::Reset()
{
    login->Reset();
    session->Reset();
    connectionRequired = false;
    reconnecting = false;
    connectedOnce = false;
    halted = false;
    mustReconnect = false;
    reconnectAttempts = 0;
    consecutiveReconnects = 0;
    connectionCount = 0;
    state = 0;
    lastAttemptAt = lastConnectedAt = stateChangedAt = firstConnectedAt = kNever;
    ServerClient* client = ServerClient::Instance();
    client->ClearPending();
    client->loadingHolds = 1;
    client->ShowLoading(1);
}

void ServerRequestManager::LoadTunables()
{
    ModelTable* table = ModelTable::get_Instance();
    reconnectIntervalSeconds = table->GetInt(CV_LIT(u"reconnectIntervalSeconds"), 3);
    requestTimeoutSeconds = table->GetInt(CV_LIT(u"requestTimeoutSeconds"), 10);
    pendingLimit = table->GetInt(CV_LIT(u"pendingRequestLimit"), 10);
    reconnectLimit = table->GetInt(CV_LIT(u"reconnectLimit"), 10);
    requestRetryLimit = table->GetInt(CV_LIT(u"requestRetryLimit"), 5);
}

// The callback runs before OnConnected. Entering 5 from another value, 100 included, runs
// OnConnected and counts a connection; setting 5 again while at 5 only restamps the time and
// invokes the callback.
void ServerRequestManager::SetState(int32_t newState)
{
    VEXRA_ASSERT_MSG((newState >= 0 && newState <= 5) || newState == 100, "a connection state of the sequence");
    const int32_t old = state;
    state = newState;
    stateChangedAt = Now();
    if (stateChanged != nullptr)
        stateChanged->Invoke(state);
    if (old != state && state == 5)
        OnConnected();
}

bool ServerRequestManager::AdvanceState()
{
    if (state > 4)
        return false;
    SetState(state + 1);
    return true;
}

void ServerRequestManager::NotifyConnected() { GetInstance()->SetState(5); }

void ServerRequestManager::SetAutoConnect(bool value)
{
    if (IsTitleScene())
        autoConnect = value;
    lastAttemptAt = Now();
}

bool ServerRequestManager::IsBlocked() const
{
    return connectionRequired && ServerSession::get_Instance()->GetAccountKind() != 100;
}

// Clearing restarts the reconnect interval, raising does not: with an interval of 3 s, a reconnect
// asked for 5 s after the last attempt is due at the next tick.
void ServerRequestManager::SetReconnectPending(bool value)
{
    if (!value)
        lastAttemptAt = Now();
    mustReconnect = value;
}

// connectionRequired and reconnecting are set even when the interval makes the call return early.
// From then on SendSocketRequest holds back codes from 1100 up until OnConnected or Reset clears
// reconnecting.
void ServerRequestManager::Reconnect()
{
    connectionRequired = true;
    reconnecting = true;
    login->enabled = true;
    const double now = Now();
    if (now - lastAttemptAt < reconnectIntervalSeconds)
        return;
    ++reconnectAttempts;
    if (mustReconnect)
    {
        SetReconnectPending(false);
        ++consecutiveReconnects;
        // With reconnectLimit at 10, attempts 5 and 10 drop the connection, and the 11th in a row
        // shows the box instead of going to state 1. Only attempts made with mustReconnect set
        // count here; OnConnected returns the count to 0.
        if (consecutiveReconnects % 5 == 0)
            ServerClient::Instance()->Disconnect();  // the next send opens a fresh connection
        if (consecutiveReconnects > reconnectLimit)
        {
            consecutiveReconnects = 0;
            // That was the last attempt: nothing retries (and no failure shows its box) while this
            // box waits, and its OK leaves for the title.
            halted = true;
            ShowConnectionBox(CV_LIT(u"server.reconnect_failed"), ErrorExitHandler());
            return;
        }
    }
    lastAttemptAt = now;
    SetState(1);
}

// connectedOnce has to be set before ResendPending, which refuses while the account is blocked and
// no connection was ever made. Clearing the pending reconnect also drops one that a held-back send
// raised during the sequence.
void ServerRequestManager::OnConnected()
{
    if (!connectedOnce)
    {
        connectedOnce = true;
        firstConnectedAt = Now();
    }
    reconnecting = false;
    consecutiveReconnects = 0;
    SetReconnectPending(false);
    ++connectionCount;
    lastConnectedAt = Now();
    ResendPending();
}

bool ServerRequestManager::ResendPending()
{
    if (IsBlocked() && !connectedOnce)
        return false;
    ServerClient* client = ServerClient::Instance();
    return client->CheckPendingTimeouts(0);
}

void ServerRequestManager::GiveUpOnPending()
{
    ServerClient* client = ServerClient::Instance();
    // Every caller waiting on a dropped request hears its failure (time-out, 102) before the table
    // is cleared: a lock or busy state held until the answer is released.
    cv::List<ServerRequest*>* dropped = cv::New<cv::List<ServerRequest*>>();
    if (client->pending != nullptr)
        client->pending->ForEach([&](int64_t, ServerRequest* request) { dropped->Add(request); });
    // The requests are copied first and the table is cleared before the failures run, so a request
    // registered from one of those callbacks is not wiped.
    client->ClearPending();
    for (int32_t i = 0; i < dropped->get_Count(); ++i)
        ServerClient::FailUnanswered(dropped->get_Item(i));
    droppedRequests += dropped->get_Count();
    GameLog::Error(cv::Format(CV_LIT(u"Server connection lost: {0} outstanding requests dropped"), dropped->get_Count()));
}

cv::Coroutine ServerRequestManager::TickRoutine()
{
    while (ticking)
    {
        // The play time is kept on the same step, before the tick (heartbeats and logs go out
        // from it; nothing else drives it).
        session->UpdatePlayTime();
        Tick();
        co_yield cv::New<VexraEngine::WaitForSeconds>(0.1f);
    }
}

bool ServerRequestManager::StartTicking()
{
    if (ticking)
        return false;
    // Set before the coroutine starts because TickRoutine tests it first; with false it would end
    // without a single tick.
    ticking = true;
    try
    {
        ServerClient::Instance()->StartCoroutine(TickRoutine());
    }
    catch (System::Exception*)
    {
        // The request layer is not a live behaviour (no game object): nothing ticks.
        GameLog::Error(CV_LIT(u"Server connection: the tick routine could not start"));
        ticking = false;
        return false;
    }
    return true;
}

void ServerRequestManager::Tick()
{
    VEXRA_ASSERT_MAIN_THREAD();
    AdvanceTextDownload();
    if (halted)
        return;
    ServerSession* stored = ServerSession::get_Instance();
    if (state == 5)
        state = 100;
    else if (state == 3)
    {
        if (autoConnect && stored->GetServerId() != 0)
        {
            // A session request that could not go out (no usable address for the chosen server)
            // waits in 4 for the reconnect it asks for, as a refused session answer does.
            if (!session->Connect())
                SetReconnectPending(true);
            // If Connect has already moved the state to 5, this test keeps it from becoming 6,
            // which the assertion in SetState does not allow.
            if (state <= 4)
                SetState(state + 1);
        }
    }
    else if (state == 1)
    {
        if (stored->GetAccountKind() != 0)
        {
            login->Login(cv::EmptyString(), 0, 0);
            if (state <= 4)
                SetState(state + 1);
        }
    }

    ServerClient* client = ServerClient::Instance();
    const double now = Now();
    // Periods are counted only while the indicator is held and requests are pending. A successful
    // reconnect alone does not clear watchdogTimeouts; it returns to 0 here when the holds or the
    // pending requests run out, or on giving up.
    if (client->loadingHolds < 1)
    {
        watchdogArmed = false;
        watchdogTimeouts = 0;
    }
    else if (client->PendingCount() < 1)
    {
        watchdogArmed = false;
        client->loadingHolds = 1;
        client->ShowLoading(1);
        watchdogTimeouts = 0;
    }
    else
    {
        if (!watchdogArmed)
        {
            watchdogArmed = true;
            watchdogStartedAt = now;
        }
        // With a time-out of 10 s and 5 retries, the first five periods each ask for a reconnect
        // and the sixth gives up, a little over 60 s after arming. Restarting the period keeps the
        // next tick from counting the same wait twice.
        if (now - watchdogStartedAt > requestTimeoutSeconds)
        {
            watchdogStartedAt = now;
            ++watchdogTimeouts;
            if (watchdogTimeouts <= requestRetryLimit)
                SetReconnectPending(true);
            else
            {
                // In the title scene the requests are still failed, but no dialog opens and the
                // manager is not halted.
                if (!IsTitleScene())
                {
                    halted = true;
                    ShowConnectionBox(CV_LIT(u"server.connection_lost"),
                                      cv::Delegate<void()>::FromLambda(
                                          [] { ServerRequestManager::GetInstance()->OnConnectionLostConfirmed(); }));
                }
                GiveUpOnPending();
                watchdogArmed = false;
                client->loadingHolds = 1;
                client->ShowLoading(1);
                watchdogTimeouts = 0;
            }
        }
    }

    // Strictly greater here and strictly less in Reconnect, so a call from this line passes that
    // method's own interval test. With autoConnect off, the wish for a reconnect stays pending.
    if (mustReconnect && now - lastAttemptAt > reconnectIntervalSeconds && autoConnect)
        Reconnect();
}

void ServerRequestManager::OnConnectionLostConfirmed()
{
    if (IsRestrictedEnvironment())
        ReturnToTitle(false);
    halted = false;
    watchdogTimeouts = 0;
}

// The name lookup is the validity test, so a new environment needs a row in kEnvironments first.
// The login controller gets the same number, and a refused value reaches neither.
bool ServerRequestManager::SetEnvironment(int32_t value)
{
    if (cv::Str::IsNullOrEmpty(EnvironmentName(value)))
    {
        GameLog::Error(cv::Format(CV_LIT(u"Server environment {0} is unknown: kept {1}"), value, environment));
        return false;
    }
    environment = value;
    login->SetEnvironment(value);
    return true;
}

int32_t ServerRequestManager::EnvironmentFromName(cv::Str name)
{
    if (name.IsNull())
        return 0;
    for (const EnvironmentRow& row : kEnvironments)
        if (name == row.name)
            return row.number;
    return 0;
}

cv::Str ServerRequestManager::EnvironmentName(int32_t value)
{
    for (const EnvironmentRow& row : kEnvironments)
        if (row.number == value)
            return cv::Str(row.name);
    return cv::EmptyString();
}

bool ServerRequestManager::SetEnvironmentByName(cv::Str name)
{
    const int32_t number = EnvironmentFromName(name);
    return number != 0 && SetEnvironment(number);
}

// None of the checks in SendSocketRequest apply, and a failure raises no reconnect. False means
// that no request could be prepared or that the client's Send returned false.
bool ServerRequestManager::SendDirect(int32_t requestCode, System::Object* params, bool tracked,
                                      ResultHandler* handler, RequestListener* completed, RequestListener* failed,
                                      System::Object* userData)
{
    ServerClient* client = ServerClient::Instance();
    SocketRequest* request =
        client->PrepareSocketRequest(requestCode, cv::As<ParamBag>(params), tracked, handler, completed, failed, userData);
    return request != nullptr && client->Send(request);
}

ServerRequestManager* ServerRequestManager::GetInstance()
{
    VEXRA_ASSERT_MAIN_THREAD();
    RequestManagerState& state = cv::Statics<RequestManagerState>();
    if (state.instance == nullptr)
        state.instance = cv::New<ServerRequestManager>();
    return state.instance;
}

void ServerRequestManager::ResetForTests() { cv::Statics<RequestManagerState>().instance = nullptr; }

// The current value stays under its own key as well; a boxed 0 is passed as the fallback.
void ServerRequestManager::RollDailyParameter()
{
    ParameterStore::Set(PreviousDailyStateKey(), ParameterStore::Get(DailyStateKey(), cv::BoxValue<int32_t>(0)).Get());
}

// ServerErrorHandler counts errors by this same list, so a code added here also counts towards its
// forced session reset. The ranges have gaps: 10015 and 10018 are in, 10016 and 10017 are not.
bool ServerRequestManager::IsRetainedCode(int32_t resultCode)
{
    if (resultCode >= 1000 && resultCode <= 1006)
        return true;
    if (resultCode >= 10011 && resultCode <= 10015)
        return true;
    switch (resultCode)
    {
    case 10018: case 10019: case 10021: case 10023: case 10024: case 10065: case 10066: case 10093:
        return true;
    default:
        return false;
    }
}

void ServerRequestManager::CheckSession(int32_t) { ++sessionChecksRun; }

// Each call with false stamps the time, even when no loss had been recorded.
void ServerRequestManager::SetConnectionLost(bool value)
{
    connectionLost = value;
    if (!value)
        recoveryTime = System::DateTime::get_Now();
}

bool ServerRequestManager::SelectEnvironment(cv::Str name)
{
    const cv::Str names[] = {CV_LIT(u"production"), CV_LIT(u"staging"), CV_LIT(u"development")};
    for (int32_t i = 0; i < 3; ++i)
        if (name == names[i])
        {
            environment = i;
            return true;
        }
    return false;
}

bool ServerRequestManager::SendHttpRequest(int32_t requestCode, System::Object* params, bool blocking,
                                           ResultHandler* handler, RequestListener* completed,
                                           RequestListener* failed, System::Object* userData)
{
    return ServerClient::Instance()->SendHttp(requestCode, cv::As<ParamBag>(params), blocking, handler, completed,
                                                  failed, userData);
}
}  // namespace Game

namespace Game
{
// False does not always mean that the request is lost: a blocking one is registered before the
// checks and can go out with the resend after the next connection. This method does not register a
// refused non-blocking one, so its caller has to send it again.
bool ServerRequestManager::SendSocketRequest(int32_t requestCode, System::Object* params, bool blocking,
                                             ResultHandler* handler, RequestListener* completed,
                                             RequestListener* failed, System::Object* userData)
{
    ServerClient* client = ServerClient::Instance();
    SocketRequest* request =
        client->PrepareSocketRequest(requestCode, cv::As<ParamBag>(params), blocking, handler, completed, failed, userData);
    if (request == nullptr)
        return false;
    // The session request (1001) falls in this range. Held back by the reconnecting test below, it
    // could not complete the sequence that clears that flag.
    if (requestCode < 1100)
        return client->Send(request);
    // Registered before the checks: a refused blocking request is still resent by the sweep.
    if (blocking)
        client->RegisterPending(request);
    if (busy || (IsBlocked() && !connectedOnce))
        return false;
    // A player's requests wait for the session's grant (its user id); the login and the heartbeat
    // go before it. The scripted runs' stand-ins for a grant set playerStateReady.
    if (!playerStateReady && requestCode != RequestCode::PlayerLogin && requestCode != RequestCode::ProfileTexts &&
        ServerSession::get_Instance()->GetUserId() == 0)
        return false;
    if (!holdFlag && !reconnecting && client->IsConnected())
    {
        // With a limit of 10, a count of nine lets this request out and a count of ten shows the
        // box. Registration comes earlier, so a blocking request can be part of the count.
        if (client->PendingCount() < pendingLimit)
            return client->Send(request);
        ShowMessageBoxKey(CV_LIT(u"server.too_many_pending"));
        return false;
    }
    // Reached when sends are held, a reconnect is under way or the client is not connected. Tick
    // acts on the flag once the interval has passed.
    mustReconnect = true;
    return false;
}
}  // namespace Game
