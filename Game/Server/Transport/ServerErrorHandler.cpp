/*
 * Turns the result code of a failed server request into what the player sees and what the
 * connection does next. Install makes OnError the client's error listener, and each code then runs
 * through tests whose order matters: the early returns for session errors and for 10092 also skip
 * the counting and the reconnect request further down. The count is shared by the whole process.
 */
#include "Game/Server/Transport/ServerErrorHandler.h"

#include "Game/Common/Localization.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct ErrorHandlerState
{
    int32_t countedErrors = 0;
};

void ShowSessionErrorBox()
{
    ShowMessageDialog(1, Localization::Get(CV_LIT(ServerErrorHandler::kSessionErrorKey)),
                      ServerRequestManager::ErrorExitHandler(), nullptr,
                      cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}
}  // namespace

void ServerErrorHandler::Install(ServerClient* client)
{
    client->errorListener = ErrorListener::FromLambda(
        [](ServerRequest* request, int32_t code, cv::Str message) { ServerErrorHandler::OnError(request, code, message); });
}

bool ServerErrorHandler::IsCountedError(int32_t code) { return ServerRequestManager::IsRetainedCode(code); }

int32_t ServerErrorHandler::CountedErrors() { return cv::Statics<ErrorHandlerState>().countedErrors; }

void ServerErrorHandler::ResetForTests() { cv::Statics<ErrorHandlerState>().countedErrors = 0; }

void ServerErrorHandler::OnError(ServerRequest* request, int32_t code, cv::Str)
{
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    if (IsSessionError(code))
    {
        if (!manager->CanSend())
            ShowSessionErrorBox();
        return;
    }
    // No return here: code 10005 also gets the box with the key server.error.10005.
    if (IsFatalError(code))
        ShowSessionErrorBox();
    if (code == 10092)
        return;
    ShowMessageBoxKey(cv::Concat({CV_LIT(kCodeKeyPrefix), cv::DecimalText(code)}));
    if (IsCountedError(code))
    {
        int32_t& counted = cv::Statics<ErrorHandlerState>().countedErrors;
        ++counted;
        // The default of 0 turns the forced return off. OnError never lowers the count, so with a
        // limit of 3 the third counted error and each later one reset a session that is ready.
        const int32_t limit = ModelTable::get_Instance()->GetInt(CV_LIT(kCountLimitName), 0);
        ServerSession* session = ServerSession::get_Instance();
        if (limit > 0 && counted >= limit && session->IsReady())
        {
            session->Reset();
            ServerRequestManager::ReturnToTitle(false);
        }
    }
    // A null request gives 0, which asks for no reconnect.
    const int32_t requestCode = request != nullptr ? request->requestCode : 0;
    if (requestCode == 101 || requestCode == 1001 || requestCode == 1105)
        manager->SetReconnectPending(true);
}
}  // namespace Game
