#pragma once
// What the whole game does about a failed server request, before the request's own failure
// callback: the request layer's error listener (Install). By result code:
//   10001-10004 (session errors): nothing while the request manager may send (the request's own
//     callback handles it); else the session-error box whose OK is the error exit, and no more.
//   10005-10010 (fatal errors): the session-error box, then as below (two boxes).
//   10092: silent.
//   any other: the per-code box, key "server.error." and the decimal code; a counted code
//     (1000-1006, 10011-10015, 10018, 10019, 10021, 10023, 10024, 10065, 10066, 10093) adds to a
//     count that never resets; with "errorCountLimit" above 0 and reached while the session is
//     logged in, the session is reset and the player returns to the title keeping the session.
// A failed login (101), session (1001) or heartbeat (1105) asks the manager for a reconnect.
//
//     Game::ServerErrorHandler::Install(Game::ServerClient::Instance());
//
// Main thread only.
#include "Game/Common/GameNamespace.h"

#include <cstdint>

#include "Kits/Corvic/String.h"

namespace Game
{
class ServerClient;
class ServerRequest;

class ServerErrorHandler final
{
public:
    static constexpr char16_t kSessionErrorKey[] = u"server.session_error";
    static constexpr char16_t kCodeKeyPrefix[] = u"server.error.";
    static constexpr char16_t kCountLimitName[] = u"errorCountLimit";

    static void Install(ServerClient* client);
    static void OnError(ServerRequest* request, int32_t code, cv::Str message);
    static bool IsCountedError(int32_t code);
    static bool IsSessionError(int32_t code) { return code >= 10001 && code <= 10004; }
    static bool IsFatalError(int32_t code) { return code >= 10005 && code <= 10010; }
    // The counted errors since the process started.
    static int32_t CountedErrors();
    static void ResetForTests();
};
}  // namespace Game
