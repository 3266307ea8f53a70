#pragma once
// The JSON answers of the account requests (101 login, 102 check), member for member in the
// server's order, and the request manager's account handler that takes the login answer: it keeps
// it, counts it, and the first time an answer carries the server's time (Unix milliseconds) sets
// the server clock from it and logs the server, local and clock times.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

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
    CV_CLASS(AccountAnswer, System::Object,
             CV_SERIALIZED(loginType, accountState, sessionText, sessionTime, sessionNumber, f101a, f101b, accountText,
                           f101c, serverTime, f101d, f101e, f101f, f101g));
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

    // Returns the answer's server time (0 when it carries none).
    int64_t TakeAccountAnswer(AccountAnswer* answer);
    CV_CLASS(AccountHandler, System::Object, CV_NONSERIALIZED(lastAnswer, answeredAt, answerCount, serverTimeMillis));
};
}  // namespace Game
