#pragma once
// The one entry through which game code asks for a server call by request code, without holding
// the request manager: each form forwards the code, the parameters, the blocking flag, the
// callbacks it takes (null for those it does not) and the user data to the manager's socket send
// (with its admission rules) or its HTTP send.
//
//     Game::ServerCallGate::Send(1203, params, true, handler, nullptr);
//     Game::ServerCallGate::SendHttp(101, params, true, handler, completed, failed, nullptr);
//
// Main thread only.
#include "Game/Server/Transport/RequestCallbacks.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class ServerCallGate final
{
public:
    static bool Send(int32_t requestCode, System::Object* params, bool blocking, ResultHandler* handler,
                     System::Object* userData);
    static bool Send(int32_t requestCode, System::Object* params, bool blocking, RequestListener* completed,
                     RequestListener* failed, System::Object* userData);
    static bool Send(int32_t requestCode, System::Object* params, bool blocking, ResultHandler* handler,
                     RequestListener* completed, RequestListener* failed, System::Object* userData);
    static bool SendHttp(int32_t requestCode, System::Object* params, bool blocking, ResultHandler* handler,
                         System::Object* userData);
    static bool SendHttp(int32_t requestCode, System::Object* params, bool blocking, RequestListener* completed,
                         RequestListener* failed, System::Object* userData);
    static void SendHttp(int32_t requestCode, System::Object* params, bool blocking, ResultHandler* handler,
                         RequestListener* completed, RequestListener* failed, System::Object* userData);
};
}  // namespace Game
