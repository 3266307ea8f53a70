/*
 * Takes the answers and messages of the account and session requests. TakeAccountAnswer records a
 * login answer and sets the server clock once, while the handler methods all go through Keep,
 * which stores the latest message and counts it.
 */
#include "Game/Server/Session/AccountAnswers.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
int64_t AccountHandler::TakeAccountAnswer(AccountAnswer* answer)
{
    if (answer == nullptr)
        return 0;
    lastAnswer = answer;
    answeredAt = System::DateTime::get_Now();
    ++answerCount;
    // Only the first nonzero time sets the clock. If answers carry 5000 and then 9000,
    // serverTimeMillis stays 5000, but the second call still returns 9000.
    if (answer->serverTime != 0 && serverTimeMillis == 0)
    {
        serverTimeMillis = answer->serverTime;
        const System::DateTime server = ServerClockState::FromUnixMillis(serverTimeMillis);
        ServerClock::SetServerTime(server);
        GameLog::Info(cv::Format(CV_LIT(u"Server time {0} ms, local time {1} ms, server clock {2} ms"), serverTimeMillis,
                                 ServerClockState::ToUnixMillis(answeredAt), ServerClock::NowUnixMillis()));
    }
    return answer->serverTime;
}

namespace
{
// A template because the two handler classes share the field names but no base that declares them.
template <class H>
void Keep(H* handler, RequestCallbacks* message)
{
    handler->lastMessage = message;
    ++handler->handled;
}
}  // namespace

void AccountHandler::OnLogin(int32_t, RequestCallbacks* message) { Keep(this, message); }
void AccountHandler::OnCheck(int32_t, RequestCallbacks* message) { Keep(this, message); }
void SessionHandler::OnSessionStarted(int32_t, RequestCallbacks* message) { Keep(this, message); }
void SessionHandler::OnOptions(int32_t, RequestCallbacks* message) { Keep(this, message); }
void SessionHandler::OnProfileTexts(int32_t, RequestCallbacks* message) { Keep(this, message); }
}  // namespace Game
