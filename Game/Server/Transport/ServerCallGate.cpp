/*
 * Passes server calls on to the ServerRequestManager instance and keeps no state of its own. The
 * shorter Send forms fill the callbacks they lack with null and meet in the longest one, which
 * makes the socket call. The SendHttp forms each call the manager's HTTP send directly.
 */
#include "Game/Server/Transport/ServerCallGate.h"

#include "Game/Server/Transport/ServerRequestManager.h"

namespace Game
{
// The overloads of Send differ in their number of arguments (five, six and seven), so a literal
// nullptr for a callback does not make a call ambiguous.
bool ServerCallGate::Send(int32_t requestCode, System::Object* params, bool blocking, ResultHandler* handler,
                          System::Object* userData)
{
    return Send(requestCode, params, blocking, handler, nullptr, nullptr, userData);
}

bool ServerCallGate::Send(int32_t requestCode, System::Object* params, bool blocking, RequestListener* completed,
                          RequestListener* failed, System::Object* userData)
{
    return Send(requestCode, params, blocking, nullptr, completed, failed, userData);
}

// The returned flag is the manager's own answer, passed through unchanged.
bool ServerCallGate::Send(int32_t requestCode, System::Object* params, bool blocking, ResultHandler* handler,
                          RequestListener* completed, RequestListener* failed, System::Object* userData)
{
    return ServerRequestManager::GetInstance()->SendSocketRequest(requestCode, params, blocking, handler, completed,
                                                                   failed, userData);
}

bool ServerCallGate::SendHttp(int32_t requestCode, System::Object* params, bool blocking, ResultHandler* handler,
                              System::Object* userData)
{
    return ServerRequestManager::GetInstance()->SendHttpRequest(requestCode, params, blocking, handler, nullptr, nullptr,
                                                                 userData);
}

bool ServerCallGate::SendHttp(int32_t requestCode, System::Object* params, bool blocking, RequestListener* completed,
                              RequestListener* failed, System::Object* userData)
{
    return ServerRequestManager::GetInstance()->SendHttpRequest(requestCode, params, blocking, nullptr, completed,
                                                                 failed, userData);
}

// Gives no result, unlike the two shorter forms; a caller that needs the manager's answer has to
// use one of those.
void ServerCallGate::SendHttp(int32_t requestCode, System::Object* params, bool blocking, ResultHandler* handler,
                              RequestListener* completed, RequestListener* failed, System::Object* userData)
{
    ServerRequestManager::GetInstance()->SendHttpRequest(requestCode, params, blocking, handler, completed, failed,
                                                         userData);
}
}  // namespace Game
