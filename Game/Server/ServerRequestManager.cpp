/*
 * Passes requests on to ServerClient and keeps the flags that decide whether a socket request may
 * go out now. GetInstance makes one shared manager, whose constructor makes its endpoints and
 * handlers. HTTP requests go straight through, while SendSocketRequest has the client prepare the
 * request and then tests the manager's flags, the connection and the pending count in turn.
 */
#include "Game/Server/ServerRequestManager.h"

#include "Game/Server/ParameterStore.h"
#include "Game/Server/RequestCodes.h"
#include "Game/Server/ServerClient.h"
#include "Game/Server/SocketConnection.h"
#include "Game/Server/MessageBoxLink.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct RequestManagerState
{
    ServerRequestManager* instance = nullptr;
};
}  // namespace

cv::Str ServerEndpoint::Address() const
{
    return !cv::Str::IsNullOrEmpty(overrideAddress) ? overrideAddress : defaultAddress;
}

ServerRequestManager::ServerRequestManager()
    : socketEndpoint(cv::New<ServerEndpoint>()), httpEndpoint(cv::New<ServerEndpoint>()),
      accountHandler(cv::New<AccountHandler>()), sessionHandler(cv::New<SessionHandler>())
{
}

ServerRequestManager* ServerRequestManager::GetInstance()
{
    RequestManagerState& state = cv::Statics<RequestManagerState>();
    if (state.instance == nullptr)
        state.instance = cv::New<ServerRequestManager>();
    return state.instance;
}

void ServerRequestManager::ResetForTests() { cv::Statics<RequestManagerState>().instance = nullptr; }

void ServerRequestManager::RollDailyParameter()
{
    // The boxed 0 is the fallback handed to Get when no state is stored. The current key is not
    // cleared, so a second roll copies the same value again.
    ParameterStore::Set(PreviousDailyStateKey(), ParameterStore::Get(DailyStateKey(), cv::BoxValue<int32_t>(0)).Get());
}

bool ServerRequestManager::IsRetainedCode(int32_t resultCode)
{
    if (resultCode >= 1000 && resultCode <= 1006)
        return true;
    if (resultCode >= 10011 && resultCode <= 10015)
        return true;
    switch (resultCode)
    {
    case 10018: case 10019: case 10021: case 10023: case 10024: case 10065: case 10066: case 10093:
        return true;
    default:
        return false;
    }
}

void ServerRequestManager::CheckSession(int32_t) { ++sessionChecksRun; }

void ServerRequestManager::SetConnectionLost(bool value)
{
    connectionLost = value;
    // Each call with false stamps the time, even if the connection was not marked lost before.
    if (!value)
        recoveryTime = System::DateTime::get_Now();
}

bool ServerRequestManager::SelectEnvironment(cv::Str name)
{
    const cv::Str names[] = {CV_LIT(u"production"), CV_LIT(u"staging"), CV_LIT(u"development")};
    // The index is the stored number, so the order of names matters: "staging" stores 1.
    for (int32_t i = 0; i < 3; ++i)
        if (name == names[i])
        {
            environment = i;
            return true;
        }
    return false;
}

bool ServerRequestManager::SendHttpRequest(int32_t requestCode, System::Object* params, bool blocking,
                                           ResultHandler* handler, RequestListener* completed,
                                           RequestListener* failed, System::Object* userData)
{
    return ServerClient::Instance()->SendHttp(requestCode, cv::As<ParamBag>(params), blocking, handler, completed,
                                                  failed, userData);
}
}  // namespace Game

namespace Game
{
bool ServerRequestManager::SendSocketRequest(int32_t requestCode, System::Object* params, bool blocking,
                                             ResultHandler* handler, RequestListener* completed,
                                             RequestListener* failed, System::Object* userData)
{
    ServerClient* client = ServerClient::Instance();
    SocketRequest* request =
        client->PrepareSocketRequest(requestCode, cv::As<ParamBag>(params), blocking, handler, completed, failed, userData);
    if (request == nullptr)
        return false;
    // Codes below 1100 skip all the checks that follow and are not registered here, so 1001 can go
    // out while busy is set.
    if (requestCode < 1100)
        return client->Send(request);
    // Registered before the checks: a refused blocking request is still resent by the sweep.
    if (blocking)
        client->RegisterPending(request);
    if (busy)
        return false;
    // From code 1100 up, only these two requests get past this point before the player state is
    // ready.
    if (!playerStateReady && requestCode != RequestCode::PlayerLogin && requestCode != RequestCode::ProfileTexts)
        return false;
    if (!holdFlag && client->IsConnected())
    {
        // The count is read after a blocking request was registered above. With the limit at 10, a
        // count of 9 still sends and 10 shows the message.
        if (client->PendingCount() < pendingLimit)
            return client->Send(request);
        ShowMessageBoxKey(CV_LIT(u"server.too_many_pending"));
        return false;
    }
    // Reached when sends are held back or the client is not connected.
    mustReconnect = true;
    return false;
}
}  // namespace Game
