#pragma once
// The one object through which the game talks to its server: the gate of every numbered call
// (Send guarded, SendDirect unguarded; the login and logout go to the account server over HTTP,
// LoginController::SendAccountRequest), the
// connection sequence advanced by Tick every 0.1 s, the watchdog over the request layer's
// outstanding requests and the reconnects; beside them the two endpoints the client reads its
// addresses from, the HTTP send, the session-check and connection-lost flags and the environment.
//
// Connection states: 0 idle, 1 waiting for an account (the tick issues the login, 101, and moves
// to 2), 2 login outstanding (the login controller moves it to 3), 3 logged in (with autoConnect
// and a chosen game server the tick issues the session, 1001, and moves to 4), 4 session
// outstanding (the session controller moves it to 5), 5 connected (OnConnected has run; the next
// tick moves to 100 without a callback), 100 on-line. Reconnect restarts at 1.
//
// Watchdog: while the request layer holds the busy indicator and tracked requests are pending, a
// period longer than requestTimeoutSeconds asks for a reconnect, up to requestRetryLimit periods
// in a row; the next one gives up: every pending request hears its failure with code 102 (nobody
// waits on a request that will never be answered), the table is cleared, the indicator hidden and,
// outside the title scene, the connection-lost dialog halts the manager until it is confirmed.
//
// Times are seconds on the request layer's monotonic clock (ServerClient::Now, which tests set).
// GetInstance makes the manager on first use. Main thread only.
//
//     ServerRequestManager* manager = ServerRequestManager::GetInstance();
//     manager->Reconnect();                       // start the sequence
//     manager->StartTicking();                    // Tick every 0.1 s (TickRoutine on the request layer)
//     manager->Send(1203, params, true, handler, nullptr, nullptr, nullptr);
#include "Game/Common/GameNamespace.h"

#include "Game/Server/Session/AccountAnswers.h"
#include "Game/Server/Session/GameSessionController.h"
#include "Game/Server/Session/LoginController.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Records/SmallRecords.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ServerEndpoint final : public System::Object
{
public:
    cv::Str defaultAddress = cv::EmptyString();
    cv::Str overrideAddress;
    // The override when not empty, else the default; empty means not configured.
    cv::Str Address() const;
    CV_CLASS(ServerEndpoint, System::Object, CV_NONSERIALIZED(defaultAddress, overrideAddress));
};

// One text download from the account server: Poll reads the web object's state (a download made
// by a test's starter has none and is driven through the fields).
class TextDownload final : public System::Object
{
public:
    VexraEngine::WWW* www = nullptr;
    bool finished = false;
    cv::Str text = cv::EmptyString();
    cv::Str error = cv::EmptyString();
    void Poll();
    // Lets go of the web object (a download still running is cancelled).
    void Dispose();
    CV_CLASS(TextDownload, System::Object, CV_NONSERIALIZED(www, finished, text, error));
};

class ServerRequestManager final : public System::Object
{
public:
    ServerEndpoint* socketEndpoint = nullptr;
    ServerEndpoint* httpEndpoint = nullptr;
    bool sessionCheckFlag = false;
    int32_t sessionChecksRun = 0;
    bool connectionLost = false;
    System::DateTime recoveryTime;  // local time of the last SetConnectionLost(false)
    int32_t environment = 0;
    bool busy = false;              // a request of the manager's own is under way
    bool playerStateReady = false;  // admits a player's requests without a session grant (scripted runs)
    bool holdFlag = false;          // sends are held back (a reconnect is due)
    bool mustReconnect = false;     // a reconnect has been asked for
    int32_t pendingLimit = 10;      // pendingRequestLimit

    // The connection sequence.
    static constexpr double kNever = -1.0e300;
    LoginController* login = nullptr;
    GameSessionController* session = nullptr;
    int32_t state = 0;
    bool connectionRequired = false;
    bool reconnecting = false;
    bool connectedOnce = false;
    bool halted = false;  // the connection-lost or the failed-reconnects box is up: Tick does nothing
    bool autoConnect = true;
    int32_t reconnectAttempts = 0;
    int32_t consecutiveReconnects = 0;
    int32_t connectionCount = 0;
    double lastAttemptAt = kNever;
    double lastConnectedAt = kNever;
    double stateChangedAt = kNever;
    double firstConnectedAt = kNever;
    bool watchdogArmed = false;
    int32_t watchdogTimeouts = 0;
    double watchdogStartedAt = kNever;
    int32_t droppedRequests = 0;  // requests the watchdog gave up on, ever
    int32_t restrictionLifted = 0;
    int32_t serverMode = 1;  // 10 when the chosen game server's mode text is the special one
    // Tunables (ModelTable names in LoadTunables).
    int32_t reconnectIntervalSeconds = 3;
    int32_t requestTimeoutSeconds = 10;
    int32_t reconnectLimit = 10;
    int32_t requestRetryLimit = 5;
    cv::Delegate<void(int32_t)>* stateChanged = nullptr;
    // The server mode the game's parameter getters tell apart (1: fixed values instead of the
    // named parameters).
    int32_t mode = 0;
    AccountHandler* accountHandler = nullptr;
    SessionHandler* sessionHandler = nullptr;
    // The one text download (FetchText): 0 none, 1 waiting for the account server's address, 2
    // downloading.
    static constexpr double kAddressWaitSeconds = 10;
    static constexpr double kTextDownloadSeconds = 30;
    static constexpr char16_t kTextPath[] = u"/text/";
    static constexpr char16_t kTextStamp[] = u"?t=";
    RequestTracker* textTracker = nullptr;
    int32_t textState = 0;
    double textStartedAt = kNever;
    double textDownloadStartedAt = kNever;
    TextDownload* textDownload = nullptr;

    ServerRequestManager();
    static ServerRequestManager* GetInstance();
    // Back to the starting state (the title or an exit): the controllers reset, the sequence and its
    // counters cleared, the request layer's pending table and busy count cleared, the indicator
    // hidden. The environment, autoConnect and the watchdog stay.
    void Reset();
    // Reads the five tunables through ModelTable (the defaults above when absent).
    void LoadTunables();

    // One of the connection states above (0-5, 100).
    void SetState(int32_t newState);
    bool AdvanceState();
    static void NotifyConnected();
    int32_t GetState() const { return state; }
    // The state field the reward result popup reads (1 holds back its video offer).
    int32_t GetStateField() const { return state; }
    void SetStateChangedHandler(cv::Delegate<void(int32_t)>* handler) { stateChanged = handler; }
    // In the title scene stores the value; always restarts the reconnect interval.
    void SetAutoConnect(bool value);
    // connectionRequired and the stored account kind is not 100.
    bool IsBlocked() const;
    bool CanSend() const { return !IsBlocked() || connectedOnce; }
    void SetReconnectPending(bool value);
    bool IsReconnectPending() const { return mustReconnect; }
    void Reconnect();
    void OnConnected();
    void Tick();
    // Runs the session's UpdatePlayTime and Tick, then waits 0.1 s, for as long as ticking is set.
    cv::Coroutine TickRoutine();
    // Starts TickRoutine on the request layer's behaviour (once; false when it already runs).
    bool StartTicking();
    void StopTicking() { ticking = false; }
    bool ticking = false;
    // The connection-lost dialog's OK: environments 501 and 502 return to the title keeping the
    // session; the manager runs again.
    void OnConnectionLostConfirmed();
    bool IsRestrictedEnvironment() const { return environment == 501 || environment == 502; }
    bool IsUnrestricted() const { return restrictionLifted != 0 || !IsRestrictedEnvironment(); }
    // A known environment number (1, 2, 3, 101, 102, 201, 202, 301, 500, 501, 502); any other is
    // logged and refused (false, nothing changes).
    bool SetEnvironment(int32_t value);
    static int32_t EnvironmentFromName(cv::Str name);  // 0 for an unknown name
    static cv::Str EnvironmentName(int32_t value);     // empty for an unknown number
    bool SetEnvironmentByName(cv::Str name);
    cv::Str GetEnvironmentName() const { return EnvironmentName(environment); }

    // The guarded send (codes below 1100 go straight out) and the unguarded one.
    bool Send(int32_t requestCode, System::Object* params, bool tracked, ResultHandler* handler,
              RequestListener* completed, RequestListener* failed, System::Object* userData)
    {
        return SendSocketRequest(requestCode, params, tracked, handler, completed, failed, userData);
    }
    bool SendDirect(int32_t requestCode, System::Object* params, bool tracked, ResultHandler* handler,
                    RequestListener* completed, RequestListener* failed, System::Object* userData);
    // Downloads the text of a key from the account server (its address, kTextPath, the key,
    // kTextStamp and the local time in Unix milliseconds); false while one is under way or for an
    // empty key. Failures: 2009 no address within kAddressWaitSeconds, 2008 the download ended
    // with an error (logged), 2007 it could not start or did not end within kTextDownloadSeconds.
    // A null onFail logs the failure. Advanced by Tick, also while the manager is halted.
    bool FetchText(cv::Str key, TrackerText* onText, TrackerError* onFail);
    void AdvanceTextDownload();
    // How downloads start (tests); null: the engine's web object.
    using TextDownloadStarter = TextDownload* (*)(cv::Str url);
    static void SetTextDownloadStarter(TextDownloadStarter starter);
    // Resends the pending table (not before the first connection while blocked).
    bool ResendPending();

    // What the manager asks of the game/scene manager above this layer: return to the title
    // (keeping or forgetting the session) and whether the title scene is active. Unset: the return
    // is logged, the title scene is the build's first (SceneLoading) or, with no scene manager,
    // not active.
    using ReturnToTitleHook = void (*)(bool forgetSession);
    static void SetReturnToTitleHook(ReturnToTitleHook hook);
    static void ReturnToTitle(bool forgetSession);
    // The OK of the connection's error boxes: back to the title, keeping the session.
    static cv::Delegate<void()>* ErrorExitHandler();
    static bool IsTitleScene();
    ServerEndpoint* SocketEndpoint() const { return socketEndpoint; }
    ServerEndpoint* HttpEndpoint() const { return httpEndpoint; }
    // 1000-1006, 10011-10015, 10018, 10019, 10021, 10023, 10024, 10065, 10066 and 10093.
    static bool IsRetainedCode(int32_t resultCode);
    bool SendSocketRequest(int32_t requestCode, System::Object* params, bool blocking, ResultHandler* handler,
                           RequestListener* completed, RequestListener* failed, System::Object* userData);
    bool SendHttpRequest(int32_t requestCode, System::Object* params, bool blocking, ResultHandler* handler,
                         RequestListener* completed, RequestListener* failed, System::Object* userData);
    void SetSessionCheckFlag(bool value) { sessionCheckFlag = value; }
    bool NeedsSessionCheck() const { return sessionCheckFlag; }
    // Runs the periodic session check (counted in sessionChecksRun).
    void CheckSession(int32_t reason);
    // Stores the flag; clearing it stamps the local time as the time of recovery.
    void SetConnectionLost(bool value);
    // A known environment name selects its number; any other text changes nothing (false).
    bool SelectEnvironment(cv::Str name);
    int32_t get_Mode() const { return mode; }
    void set_Mode(int32_t value) { mode = value; }
    // The daily roll of the login state: the parameter-store value of DailyStateKey is copied
    // under PreviousDailyStateKey.
    static cv::Str DailyStateKey() { return CV_LIT(u"daily_login_state"); }
    static cv::Str PreviousDailyStateKey() { return CV_LIT(u"daily_login_state_previous"); }
    static void RollDailyParameter();
    // Forgets the manager (a new one on the next GetInstance), for tests.
    static void ResetForTests();
    // The external links' mode (1: the first link, any other the second); least form, 0 until the
    // server's settings give one.
    int32_t linkMode = 0;
    int32_t GetLinkMode() const { return linkMode; }
    // Whether the extra menu entry is offered: the restriction lifted, or an environment other
    // than 501 and 502.
    bool IsExtraMenuAllowed() const { return IsUnrestricted(); }
    CV_CLASS(ServerRequestManager, System::Object, CV_NONSERIALIZED(socketEndpoint, httpEndpoint, sessionCheckFlag, sessionChecksRun,
                                                                connectionLost, recoveryTime, environment, busy,
                                                                playerStateReady, holdFlag, mustReconnect, pendingLimit, mode,
                                                                accountHandler, sessionHandler, login, session, state,
                                                                connectionRequired, reconnecting, connectedOnce, halted,
                                                                autoConnect, reconnectAttempts, consecutiveReconnects,
                                                                connectionCount, lastAttemptAt, lastConnectedAt,
                                                                stateChangedAt, firstConnectedAt, watchdogArmed,
                                                                watchdogTimeouts, watchdogStartedAt, droppedRequests,
                                                                restrictionLifted, serverMode, reconnectIntervalSeconds,
                                                                requestTimeoutSeconds, reconnectLimit, requestRetryLimit,
                                                                stateChanged, textTracker, textState, textStartedAt,
                                                                textDownloadStartedAt, textDownload, ticking),
             CV_NONSERIALIZED(linkMode));
private:
    void GiveUpOnPending();
};
}  // namespace Game
