#pragma once
// The game's link to its server: one behaviour for the whole run that sends numbered messages over
// HTTP through the engine's WWW object or over the persistent socket connection, and hands each
// outcome to the message's handlers.
//
//     ServerUrlConfig::Configure(CV_LIT(u"https://host/api"), 1, false);   // HTTP mode, JSON replies
//     ServerRequestManager::GetInstance()->HttpEndpoint()->defaultAddress = CV_LIT(u"https://host/api");
//     ServerClient::get_Instance()->SendHttp(1203, params, true, handler, completed, failed, nullptr);
//
// A send makes the message by its code (MessageFactory), writes its signed body from the current
// request text, resets the request text for the next one and starts a coroutine that posts the
// body (or GETs "<address>?<body text>" when the settings say so). Blocking sends hold the counted
// loading indicator until their outcome. The coroutine gives up on the download once it has run
// longer than timeoutSeconds (whole seconds, on the monotonic clock, which tests replace): it
// cancels the transfer and delivers 102. Outcomes: 102 for a time-out or a download error, 104
// for a reply that cannot be decoded or read into the message, 10000 for a reply without a header,
// the server's code when not 0; 0 reaches OnSuccess. Every failure goes to the error listener, to
// the message's Failed listeners and to the log as one line of codes only (no body, URL, key or
// token). Every path releases the hold it took, so loadingHolds returns to 0.
//
// Socket mode (an address without "http"): PrepareSocketRequest builds the body of a message
// whose header carries the request counter as sequence, Send hands it to the SocketConnection
// (made from the configured "host:port"), and Update, once a frame, sweeps its time-outs and
// handles one completed reply and one push. Results 0 and 1 are success; pushes reach a fresh
// message's default handler (code 1, the keep-alive, is ignored). Blocking requests of code 1100
// and above stay in the pending table until a final result and are resent on time-outs, at most
// maxAttempts sends; then the request manager's connection-lost flag is set. A caller hears one
// outcome a request: a time-out that stays in the table to be sent again runs no failure callback
// (it is logged and the error listener hears it); the answer to a later send, the last attempt's
// time-out or the request manager's give-up (GiveUpOnPending) is the outcome. A blocking request
// that is not pending (below 1100) gives back its hold on a time-out.
//
//     ServerClient* client = ServerClient::get_Instance();
//     SocketRequest* request = client->PrepareSocketRequest(1203, params, true, handler, nullptr, nullptr, nullptr);
//     client->RegisterPending(request);
//     client->Send(request);
//
// Main thread only: sends, the coroutines and the handlers run in the player loop. Several sends
// may be in flight; nothing queues them.
#include "Game/Common/BehaviourSingleton.h"
#include "Game/Common/GameNamespace.h"

#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ResponseParser.h"
#include "Game/Server/Transport/SocketConnection.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
using ErrorListener = cv::Delegate<void(ServerRequest*, int32_t, cv::Str)>;
using ResponseFilter = cv::Delegate<bool(ResponseReader*)>;

class ServerClient final : public BehaviourSingleton<ServerClient>
{
public:
    static constexpr int32_t timeoutSeconds = 30;
    static constexpr int32_t maxAttempts = 10;

    int32_t loadingHolds = 0;
    int32_t sentCount = 0;
    int32_t completedCount = 0;
    System::DateTime loadingShownAt;
    ErrorListener* errorListener = nullptr;
    ResponseFilter* responseFilter = nullptr;
    ResponseParser* socketParser = nullptr;
    ResponseParser* httpParser = nullptr;
    bool initialised = false;
    SocketConnection* connection = nullptr;
    cv::Dictionary<int64_t, ServerRequest*>* pending = nullptr;

    // The client the request layer uses: the one SetInstance stored (a player's or a test's own),
    // else the behaviour singleton.
    static ServerClient* Instance();
    static void SetInstance(ServerClient* client);

    void Awake() { Init(); }
    void Start();
    void Init();

    static RequestCallbacks* CreateMessage(int32_t requestCode, ResultHandler* handler, RequestListener* completed,
                                           RequestListener* failed, System::Object* userData);
    // False in socket mode or without a message class for the code; true once the message is
    // made (an empty HTTP address then sends nothing).
    bool SendHttp(int32_t requestCode, ParamBag* params, bool blocking, ResultHandler* handler,
                  RequestListener* completed, RequestListener* failed, System::Object* userData);
    // An HTTP send to the given address (the account server), whatever mode the settings are in:
    // they switch to that address; false for an empty address or no message class.
    bool SendHttpTo(cv::Str address, int32_t requestCode, ParamBag* params, bool blocking, ResultHandler* handler,
                    RequestListener* completed, RequestListener* failed, System::Object* userData);
    // The socket path (see above). Null or false when there is no message class for the code, the
    // socket endpoint is empty or the client is in HTTP mode.
    SocketRequest* PrepareSocketRequest(int32_t requestCode, ParamBag* params, bool blocking, ResultHandler* handler,
                                        RequestListener* completed, RequestListener* failed, System::Object* userData);
    static SocketRequest* CreateSocketRequest(RequestCallbacks* message, ParamBag* params, bool blocking);
    bool Send(SocketRequest* request);
    bool SendSocket(int32_t requestCode, ParamBag* params, bool blocking, ResultHandler* handler,
                    RequestListener* completed, RequestListener* failed, System::Object* userData);
    SocketRequest* SendSocketNow(RequestCallbacks* message, ParamBag* params, bool blocking);
    // Makes the connection from the configured "host:port" (false for any other shape; a port
    // that is not a number raises FormatException).
    bool EnsureConnection();
    // Whether a text from outside (a server list's address) is a socket address: a host of up to
    // 253 letters, digits, '.' and '-', one ':' and a port of 1 to 65535 in decimal digits.
    static bool IsSocketAddress(cv::Str address);
    // Points the socket transport at the address (a checked one): a connection to another server
    // is closed, the next send opens one to this address.
    void UseServer(cv::Str address);
    bool Reconnect();
    void Disconnect();
    void CloseConnection() { Disconnect(); }
    bool IsConnected() const;
    void PrepareHeartbeat();
    void Update();
    void HandleSocketReply(SocketRequest* request);
    void HandleSocketPush(SocketRequest* request);

    // The pending table of blocking socket requests (code 1100 and above).
    bool RegisterPending(ServerRequest* request);
    bool RemovePending(int64_t key);
    ServerRequest* TryGetPending(int64_t key) const;
    bool HasPending(int64_t key) const;
    cv::List<ServerRequest*>* FindPendingByCode(int32_t requestCode) const;
    void ClearPending();
    int32_t PendingCount() const;
    // Takes answers (Update) until no blocking request is pending, for at most the given seconds of
    // wall-clock time: a scripted run takes an answer in the frame it asked, whatever the server's
    // speed (the replies of the frame are let through, SocketConnection::TakeRepliesNow; the
    // engine's real time moves only between frames, so it cannot bound this wait). It ends early
    // once nothing came and the connection is closed: no answer can arrive then.
    void UpdateUntilAnswered(double seconds);
    void RetryPending(int64_t key);
    // skipKey 0 skips nothing. A request past maxAttempts leaves the table with its failure (102).
    bool CheckPendingTimeouts(int64_t skipKey);
    // The outcome of a tracked request given up without an answer: time-out 102 to its failure
    // callback (a callback that raises is logged).
    static void FailUnanswered(ServerRequest* request);

    // 0 shows (or adds a hold), 1 releases a hold; other modes do nothing.
    void ShowLoading(int32_t mode);

    // The outcome of an HTTP send (called by its coroutine once the download ended).
    void HandleHttpResult(WwwResponse* request);
    void OnSuccess(ServerRequest* request);
    // toCaller false: the failure is logged and the error listener hears it, the request's own
    // failure callback does not (a tracked time-out that is sent again).
    void OnError(ServerRequest* request, int32_t code, cv::Str message, bool toCaller = true);

    // The clock the time-out is judged on: seconds from any fixed start (null: the system's
    // monotonic clock).
    using MonotonicClock = double (*)();
    static void SetClock(MonotonicClock clock);
    static double Now();
    // Where the client's failure lines go (null: the engine's log as errors).
    using LogSink = void (*)(cv::Str line);
    static void SetLogSink(LogSink sink);

    CV_CLASS(ServerClient, BehaviourSingleton<ServerClient>,
             CV_NONSERIALIZED(loadingHolds, sentCount, completedCount, loadingShownAt, errorListener, responseFilter,
                              socketParser, httpParser, initialised, connection, pending));

private:
    void FollowUp(SocketRequest* request);
    bool AwaitsResend(const SocketRequest* request) const;
    void StartHttp(RequestCallbacks* message, ParamBag* params, bool blocking);
    cv::Coroutine HttpRoutine(WwwResponse* handle, cv::Str url, cv::Array<uint8_t>* postBody, bool blocking);
};
}  // namespace Game
