#pragma once
// The account-server side of the connection: the login (101, sent before a session exists) whose
// accepted answer moves the request manager from state 2 to 3, the logout (102), and the client
// version check. The version document, maintenance, notices and the server list's filter are not
// built yet: an accepted login keeps the stored game server, else takes the first (id 1).
//
//     Game::LoginController* login = Game::ServerRequestManager::GetInstance()->login;
//     login->Login(cv::EmptyString(), 0, 0);
//     Game::LoginController::CompareVersions(CV_LIT(u"1.10"), CV_LIT(u"1.9.9"));   // 1: newer
//
// Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Game/Server/RequestCallbacks.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class LoginController final : public System::Object
{
public:
    // The most dotted components a version text may have; a longer one is refused.
    static constexpr int32_t kMaxVersionComponents = 8;

    bool enabled = false;
    int32_t environment = 1;
    int32_t loginsSent = 0;
    int32_t loginsAccepted = 0;

    void Reset();
    void SetEnvironment(int32_t value) { environment = value; }
    // Sends 101 through the manager's unguarded send (tracked); false when it did not go out.
    bool Login(cv::Str credential, int32_t accountKind, int32_t serverId);
    // Sends 102 with its one int, 0.
    bool Logout();
    // The login answer: in state 2 a game server is chosen when none is and the manager moves to 3;
    // in any other state the answer moves nothing.
    void OnLogin(int32_t deliveryKind, RequestCallbacks* message);

    // Splits "1.10.3" into its numbers; false (logged) for an empty text, a component that is not
    // 1 to 9 decimal digits, or more than kMaxVersionComponents components.
    static bool ParseVersion(cv::Str text, int32_t* components, int32_t* count);
    // -1, 0 or 1 comparing the components as numbers, missing ones as 0 ("1.10" > "1.9.9",
    // "2" == "2.0"); false when either text is refused.
    static bool CompareVersions(cv::Str a, cv::Str b, int32_t* result);
    // Whether the client must update: its version below the minimum; a refused text of either is
    // logged and not taken as too old.
    static bool IsClientTooOld(cv::Str clientVersion, cv::Str minimumVersion);

    CV_CLASS(LoginController, System::Object, CV_NONSERIALIZED(enabled, environment, loginsSent, loginsAccepted));
};
}  // namespace Game
