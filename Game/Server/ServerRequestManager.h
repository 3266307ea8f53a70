#pragma once
// The server call layer, as far as the request pipeline and the device record call it: the two
// endpoints the client reads its addresses from, the codes a socket request stays pending on, the
// HTTP send, the session-check flag and the count of checks run, the connection-lost flag with the
// time of recovery, and the server environment chosen by name ("production" 0, "staging" 1,
// "development" 2). The call layer's own rules (admission, what a session check sends,
// the addresses of each environment, the account handlers) come with it later, in place.
// GetInstance makes the manager on first use. Main thread only.
//
//     ServerRequestManager::GetInstance()->HttpEndpoint()->defaultAddress = CV_LIT(u"https://host/api");
//     ServerRequestManager::GetInstance()->SendHttpRequest(1203, params, true, handler, nullptr, nullptr, nullptr);
#include "Game/Common/GameNamespace.h"

#include "Game/Server/AccountAnswers.h"
#include "Game/Server/RequestCallbacks.h"
#include "Kits/Corvic/Class.h"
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
    bool playerStateReady = false;  // the player data's session state is set
    bool holdFlag = false;          // sends are held back (a reconnect is due)
    bool mustReconnect = false;
    int32_t pendingLimit = 10;
    // The server mode the game's parameter getters tell apart (1: fixed values instead of the
    // named parameters).
    int32_t mode = 0;
    AccountHandler* accountHandler = nullptr;
    SessionHandler* sessionHandler = nullptr;

    ServerRequestManager();
    static ServerRequestManager* GetInstance();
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
    CV_CLASS(ServerRequestManager, System::Object, CV_NONSERIALIZED(socketEndpoint, httpEndpoint, sessionCheckFlag, sessionChecksRun,
                                                                connectionLost, recoveryTime, environment, busy,
                                                                playerStateReady, holdFlag, mustReconnect, pendingLimit, mode,
                                                                accountHandler, sessionHandler));
};
}  // namespace Game
