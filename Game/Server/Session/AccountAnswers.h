#pragma once
// The JSON answers of the account requests (101 login, 102 check), member for member in the
// server's order; the request manager's account handler that takes the login answer (it keeps it,
// counts it, and the first time an answer carries the server's time, in Unix milliseconds, sets the
// server clock from it and logs the server, local and clock times) and whose handlers are the
// default ones of 101 and 102; and its session handler, whose handlers are the default ones of
// 1001, 1002 and 1104 (one method), and 1105. As far as the request layer needs them, the handlers
// keep the last message each was given and count it; the server call layer's own handling comes
// with it, in place.
#include "Game/Common/GameNamespace.h"

#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class AccountAnswer final : public System::Object
{
public:
    int32_t loginType = 0;
    int32_t accountState = 0;
    cv::Str sessionText;
    int64_t sessionTime = 0;
    int32_t sessionNumber = 0;
    int32_t f101a = 0;
    cv::Str f101b;
    cv::Str accountText;
    cv::Str f101c;
    int64_t serverTime = 0;  // Unix milliseconds
    int32_t f101d = 0;
    cv::Str f101e;
    int32_t f101f = 0;
    cv::Str f101g;
    // The login's own values, which the login controller checks (absent members keep these).
    int32_t serverId = 0;
    cv::Str token;
    int64_t tokenTime = 0;  // Unix milliseconds
    int32_t restrictionLifted = 0;
    int32_t maintenance = 0;
    cv::Str maintenanceText;
    cv::Str serverList;        // JSON text: the offered game servers
    cv::Str serverCharacters;  // JSON text: the player's character per server
    int32_t defaultServerId = 0;
    cv::Str requiredVersion;
    int32_t clientAllowed = 1;
    cv::Str noticeText;
    CV_CLASS(AccountAnswer, System::Object,
             CV_SERIALIZED(loginType, accountState, sessionText, sessionTime, sessionNumber, f101a, f101b, accountText,
                           f101c, serverTime, f101d, f101e, f101f, f101g, serverId, token, tokenTime,
                           restrictionLifted, maintenance, maintenanceText, serverList, serverCharacters,
                           defaultServerId, requiredVersion, clientAllowed, noticeText));
};

class AccountCheckAnswer final : public System::Object
{
public:
    int32_t mainArg = 0;
    cv::Str accountText;
    CV_CLASS(AccountCheckAnswer, System::Object, CV_SERIALIZED(mainArg, accountText));
};

class AccountHandler final : public System::Object
{
public:
    AccountAnswer* lastAnswer = nullptr;
    System::DateTime answeredAt;
    int32_t answerCount = 0;
    int64_t serverTimeMillis = 0;  // 0 until an answer carried one

    RequestCallbacks* lastMessage = nullptr;
    int32_t handled = 0;

    // Returns the answer's server time (0 when it carries none).
    int64_t TakeAccountAnswer(AccountAnswer* answer);
    void OnLogin(int32_t kind, RequestCallbacks* message);
    void OnCheck(int32_t kind, RequestCallbacks* message);
    CV_CLASS(AccountHandler, System::Object,
             CV_NONSERIALIZED(lastAnswer, answeredAt, answerCount, serverTimeMillis, lastMessage, handled));
};

class SessionHandler final : public System::Object
{
public:
    RequestCallbacks* lastMessage = nullptr;
    int32_t handled = 0;

    void OnSessionStarted(int32_t kind, RequestCallbacks* message);
    void OnOptions(int32_t kind, RequestCallbacks* message);
    void OnProfileTexts(int32_t kind, RequestCallbacks* message);
    CV_CLASS(SessionHandler, System::Object, CV_NONSERIALIZED(lastMessage, handled));
};
}  // namespace Game
