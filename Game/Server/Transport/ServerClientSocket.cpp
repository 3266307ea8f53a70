// ServerClient's socket path: socket requests, the connection, the per-frame pump, the handling of
// socket replies and pushes, and the pending table of blocking requests with their resends.
#include <chrono>
#include <climits>
#include <string>
#include <thread>

#include "Game/Server/Transport/SceneLoading.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Utf8Text.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Game/Server/Transport/SocketConnection.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
constexpr int32_t kFirstPendingCode = 1100;

// Results 0 and 1 are success on the socket; the code is compared unsigned, so negatives fail.
bool IsSocketSuccess(int32_t code) { return static_cast<uint32_t>(code) <= 1u; }

// The socket endpoint's address, with the settings switched to socket mode when they are not.
bool UseSocketAddress()
{
    // The endpoint's address is applied only when the settings are not yet in format mode 0. When
    // they are, the address already configured stays in force, and that is the one
    // EnsureConnection reads. An empty endpoint returns before the settings are touched.
    cv::Str address = ServerRequestManager::GetInstance()->SocketEndpoint()->Address();
    if (cv::Str::IsNullOrEmpty(address))
        return false;
    if (ServerUrlConfig::FormatMode() != 0)
        ServerUrlConfig::ConfigureSocket(address);
    return true;
}

void LogLine(cv::Str line)
{
    // An exception from the log ends here, so reporting a failed send or a dropped push cannot
    // turn into a second failure in the caller.
    try
    {
        GameLog::Error(line);
    }
    catch (System::Exception*)
    {
    }
}

// A decimal int32 (an optional sign, then digits); FormatException or OverflowException otherwise.
int32_t ParseDecimal(const std::string& text)
{
    // i skips one leading sign. An empty text or a lone sign leaves i at the end and raises
    // FormatException, which also makes the later look at text[0] valid.
    size_t i = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size())
        cv::Throw(cv::NewException(System::FormatException::StaticClass(), "Input string was not in a correct format."));
    int64_t value = 0;
    for (; i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            cv::Throw(cv::NewException(System::FormatException::StaticClass(), "Input string was not in a correct format."));
        value = value * 10 + (text[i] - '0');
        // The limit is 2^31 rather than INT32_MAX so that "-2147483648" gets through the loop;
        // "2147483648" gets through too and is refused by the range check after the sign is
        // applied. Checking at each digit keeps the 64-bit value far from overflow however long
        // the text is.
        if (value > (int64_t{1} << 31))
            cv::Throw(cv::NewException(System::OverflowException::StaticClass(), "Value was either too large or too small for an Int32."));
    }
    value = text[0] == '-' ? -value : value;
    if (value > INT32_MAX || value < INT32_MIN)
        cv::Throw(cv::NewException(System::OverflowException::StaticClass(), "Value was either too large or too small for an Int32."));
    return static_cast<int32_t>(value);
}

// Only SocketRequest objects pass, and RegisterPending is the one place that adds to the table, so
// the static casts to SocketRequest on table entries elsewhere rely on this test.
bool IsPendingCandidate(ServerRequest* request)
{
    auto* socket = cv::As<SocketRequest>(request);
    return socket != nullptr && request->requestCode >= kFirstPendingCode && socket->blocking;
}

// Seconds since the request's last send, on the client's monotonic clock.
double SinceSent(ServerRequest* request)
{
    // A request that is not a SocketRequest yields 0, which both resend paths treat as "nothing to
    // do yet".
    auto* socket = cv::As<SocketRequest>(request);
    return socket != nullptr ? ServerClient::Now() - socket->sentClock : 0;
}
}  // namespace

SocketRequest* ServerClient::CreateSocketRequest(RequestCallbacks* message, ParamBag* params, bool blocking)
{
    VEXRA_ASSERT(message != nullptr);
    // The sequence is one less than the counter: a counter of 8 gives 7. It goes into the header
    // before BuildBody runs, and the request takes the same number so that both agree.
    message->Header->sequence = ServerUrlConfig::RequestCounter() - 1;
    auto* request = cv::New<SocketRequest>();
    request->sequence = message->Header->sequence;
    request->requestCode = message->Header->requestCode;
    request->message = message;
    request->blocking = blocking;
    message->BuildBody(params);
    // Must follow BuildBody, which writes from the current request text; resetting earlier would
    // lose this message's content.
    ServerUrlConfig::ResetRequestText();
    return request;
}

SocketRequest* ServerClient::PrepareSocketRequest(int32_t requestCode, ParamBag* params, bool blocking,
                                                  ResultHandler* handler, RequestListener* completed,
                                                  RequestListener* failed, System::Object* userData)
{
    Init();
    RequestCallbacks* message = CreateMessage(requestCode, handler, completed, failed, userData);
    // The message is tested first, so a code without a message class leaves the settings
    // unswitched. Both refusals come before the loading hold is taken, so a null result leaves
    // nothing to release.
    if (message == nullptr || !UseSocketAddress())
        return nullptr;
    if (blocking)
        ShowLoading(0);
    return CreateSocketRequest(message, params, blocking);
}

bool ServerClient::Send(SocketRequest* request)
{
    if (request == nullptr || !EnsureConnection())
        return false;
    // A request sent again still carries the outcome of its last attempt, such as 102 with
    // timedOut set. Clearing it keeps FollowUp from reading the old time-out when the new reply
    // arrives.
    if (request->resultCode != 0)
    {
        request->resultCode = 0;
        request->errorMessage = cv::EmptyString();
        request->timedOut = false;
    }
    if (connection->Send(request))
    {
        ++sentCount;
        return true;
    }
    LogLine(cv::Format(CV_LIT(u"Socket request {0} (sequence {1}) was not sent: result {2}"), request->requestCode,
                       request->sequence, request->resultCode));
    // A failed send does not undo RegisterPending: a tracked request stays in the table, where
    // CheckPendingTimeouts can try it again.
    return false;
}

bool ServerClient::SendSocket(int32_t requestCode, ParamBag* params, bool blocking, ResultHandler* handler,
                              RequestListener* completed, RequestListener* failed, System::Object* userData)
{
    Init();
    // Tested before PrepareSocketRequest, because that call would itself switch the settings to
    // socket mode.
    if (!ServerUrlConfig::IsSocketMode())
        return false;
    SocketRequest* request = PrepareSocketRequest(requestCode, params, blocking, handler, completed, failed, userData);
    if (request == nullptr)
        return false;
    // Registering comes before the send so that the request has its pending key and table entry by
    // the time an outcome is handled. The result is ignored on purpose: codes below 1100 are
    // refused by the table but still go out.
    if (blocking)
        RegisterPending(request);
    return Send(request);
}

// Unlike SendSocket, this takes no loading hold and makes no table entry. The request is returned
// even when Send fails, so a non-null result does not mean it was sent.
SocketRequest* ServerClient::SendSocketNow(RequestCallbacks* message, ParamBag* params, bool blocking)
{
    Init();
    if (message == nullptr || !EnsureConnection() || !UseSocketAddress())
        return nullptr;
    SocketRequest* request = CreateSocketRequest(message, params, blocking);
    Send(request);
    return request;
}

bool ServerClient::EnsureConnection()
{
    if (connection != nullptr)
        return true;
    Init();
    std::string address;
    cv::Str configured = ServerUrlConfig::ServerAddress();
    if (!configured.IsNull())
        AppendUTF8(address, configured.Chars(), configured.Length());
    const size_t colon = address.find(':');
    // Exactly one colon is accepted: "host" and "a:b:1" return false, while "host:" passes here
    // and raises FormatException in ParseDecimal. A null address becomes an empty text and returns
    // false.
    if (colon == std::string::npos || address.find(':', colon + 1) != std::string::npos)
        return false;
    const std::string portText = address.substr(colon + 1);
    // Parsed before the connection is made, so a raised exception leaves connection null and the
    // next call starts afresh.
    const int32_t port = ParseDecimal(portText);
    connection = cv::New<SocketConnection>(cv::Str(address.substr(0, colon).c_str()), port, socketParser);
    return true;
}

bool ServerClient::IsSocketAddress(cv::Str address)
{
    if (address.IsNull())
        return false;
    const int32_t length = address.Length();
    const char16_t* chars = address.Chars();
    int32_t colon = -1;
    for (int32_t i = 0; i < length; ++i)
        if (chars[i] == u':')
        {
            if (colon >= 0)
                return false;
            colon = i;
        }
    // Rejects a missing colon (-1), an empty or overlong host and a port that is not 1 to 5
    // characters. Five digits make at most 99999, so the port sum below cannot overflow.
    if (colon < 1 || colon > 253 || length - colon - 1 < 1 || length - colon - 1 > 5)
        return false;
    for (int32_t i = 0; i < colon; ++i)
    {
        const char16_t c = chars[i];
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'))
            return false;
    }
    int32_t port = 0;
    for (int32_t i = colon + 1; i < length; ++i)
    {
        if (chars[i] < u'0' || chars[i] > u'9')
            return false;
        port = port * 10 + (chars[i] - u'0');
    }
    // "host:65535" passes, "host:65536" and "host:0" do not; leading zeros are allowed within the
    // five digits, so "host:08080" is port 8080.
    return port >= 1 && port <= 65535;
}

void ServerClient::UseServer(cv::Str address)
{
    Init();
    // The comparison has to come before ConfigureSocket, which replaces the address it compares
    // with. The same address keeps the open connection, and the pending table is left alone either
    // way.
    if (connection != nullptr && ServerUrlConfig::ServerAddress() != address)
        Disconnect();
    ServerUrlConfig::ConfigureSocket(address);
}

bool ServerClient::Reconnect()
{
    // True is returned on every path, so it says nothing about the link; IsConnected does. Without
    // a connection there is nothing to reopen.
    if (connection == nullptr)
        return true;
    connection->Release();
    // Must be null before EnsureConnection, which returns at once for an existing connection and
    // would leave the released one in use. The new one is built from the address configured now,
    // which may differ from the old one.
    connection = nullptr;
    if (EnsureConnection())
        connection->Connect();
    return true;
}

void ServerClient::Disconnect()
{
    if (connection == nullptr)
        return;
    connection->Release();
    connection = nullptr;
}

bool ServerClient::IsConnected() const { return connection != nullptr && connection->IsConnected(); }

void ServerClient::PrepareHeartbeat()
{
    if (connection != nullptr)
        connection->PrepareHeartbeat();
}

void ServerClient::Update()
{
    VEXRA_ASSERT_MAIN_THREAD();
    if (connection == nullptr)
        return;
    // Handlers run inside HandleSocketReply and may call Disconnect or Reconnect, which change the
    // member. The local pointer keeps the push step on the connection this frame began with
    // instead of a null one.
    SocketConnection* current = connection;
    current->SweepTimeouts();
    // At most one reply and one push are taken per call, so five waiting replies need five calls.
    if (SocketRequest* reply = current->DequeueCompleted())
        HandleSocketReply(reply);
    if (SocketRequest* push = current->DequeuePush())
        HandleSocketPush(push);
}

void ServerClient::HandleSocketReply(SocketRequest* request)
{
    VEXRA_ASSERT(request != nullptr);
    // Counts failures and time-outs as well as answers; UpdateUntilAnswered watches this number to
    // see whether a call made progress.
    ++completedCount;
    request->deliveryKind = static_cast<int32_t>(DeliveryKind::Reply);
    if (IsSocketSuccess(request->resultCode))
        OnSuccess(request);
    else
        OnError(request, request->resultCode, request->errorMessage, !AwaitsResend(request));
    // Comes after the outcome is delivered, so the request is still in the table while its
    // callbacks run. AwaitsResend also depends on this order, since FollowUp may remove the entry
    // or send it again.
    FollowUp(request);
}

bool ServerClient::AwaitsResend(const SocketRequest* request) const
{
    // What FollowUp keeps in the table to send again: its caller hears the later outcome instead.
    return request->blocking && (request->timedOut || request->resultCode == 102) &&
           request->attempts < maxAttempts && HasPending(request->pendingKey);
}

void ServerClient::HandleSocketPush(SocketRequest* request)
{
    VEXRA_ASSERT(request != nullptr);
    // Whatever a push handler or the filter raises stops here, so a bad push does not break the
    // frame's Update.
    try
    {
        if (request->requestCode == 1)
            return;
        RequestCallbacks* message = MessageFactory::Create(request->requestCode);
        if (message == nullptr)
        {
            LogLine(cv::Format(CV_LIT(u"Socket push of request {0} has no message class and was dropped"),
                               request->requestCode));
            return;
        }
        // A push the filter turns down only has its result and text filled in, from its header or
        // as 10000 without one. It reaches no handler, is not counted and gets no FollowUp.
        if (responseFilter != nullptr && !responseFilter->Invoke(request->reader))
        {
            MessageHeader* header = request->reader != nullptr ? request->reader->header : nullptr;
            request->resultCode = header != nullptr ? header->resultCode : 10000;
            request->errorMessage = header != nullptr && !header->message.IsNull() ? header->message : cv::Str(cv::EmptyString());
            return;
        }
        ++completedCount;
        request->deliveryKind = static_cast<int32_t>(DeliveryKind::Push);
        if (IsSocketSuccess(request->resultCode))
        {
            request->message = message;
            OnSuccess(request);
        }
        else
            OnError(request, request->resultCode, request->errorMessage);
        FollowUp(request);
    }
    catch (System::Exception*)
    {
    }
}

void ServerClient::FollowUp(SocketRequest* request)
{
    if (!request->timedOut && request->resultCode != 102)
    {
        // For a retained code the request keeps both its table entry and its loading hold, so it
        // is still pending after this reply.
        if (ServerRequestManager::IsRetainedCode(request->resultCode))
            return;
        if (request->blocking)
        {
            RemovePending(request->pendingKey);
            ShowLoading(1);
        }
        return;
    }
    if (!request->blocking)
        return;
    // A tracked time-out keeps its loading hold across resends, so the indicator does not flicker
    // between attempts.
    if (HasPending(request->pendingKey))
        RetryPending(request->pendingKey);
    else
        // Not in the table (codes below 1100): nothing resends it, so its hold ends here.
        ShowLoading(1);
}

bool ServerClient::RegisterPending(ServerRequest* request)
{
    Init();
    if (request == nullptr || !IsPendingCandidate(request))
        return false;
    auto* socket = static_cast<SocketRequest*>(request);
    // Key 0 means none was given yet. A key once given is kept, so resends go on using the same
    // table entry.
    if (socket->pendingKey == 0)
        socket->pendingKey = SocketRequest::NewPendingKey();
    // A second registration of the same request returns false and leaves the first entry as it
    // was.
    if (!socket->HasSequenceAndKey() || pending->ContainsKey(socket->pendingKey))
        return false;
    pending->Add(socket->pendingKey, request);
    return true;
}

bool ServerClient::RemovePending(int64_t key)
{
    Init();
    return pending->Remove(key);
}

ServerRequest* ServerClient::TryGetPending(int64_t key) const
{
    ServerRequest* found = nullptr;
    if (pending != nullptr && pending->TryGetValue(key, found))
        return found;
    return nullptr;
}

bool ServerClient::HasPending(int64_t key) const { return pending != nullptr && pending->ContainsKey(key); }

cv::List<ServerRequest*>* ServerClient::FindPendingByCode(int32_t requestCode) const
{
    // The list is a copy and never null: callers may send or remove requests while walking it, and
    // no match gives an empty list.
    auto* found = cv::New<cv::List<ServerRequest*>>();
    if (pending != nullptr)
        pending->ForEach([&](int64_t, ServerRequest* request) {
            if (request->requestCode == requestCode)
                found->Add(request);
        });
    return found;
}

void ServerClient::ClearPending()
{
    // Only empties the table: no failure callback runs and no loading hold is released.
    if (pending != nullptr)
        pending->Clear();
}

int32_t ServerClient::PendingCount() const { return pending != nullptr ? pending->get_Count() : 0; }

void ServerClient::UpdateUntilAnswered(double seconds)
{
    // Uses the system's steady clock directly, so a clock set through SetClock does not change
    // this limit. With zero seconds or less, Update is not called at all.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The replies come out in this frame, even to what it sent: this caller waits for them here.
    const SocketConnection::TakeRepliesNow now;
    while (PendingCount() > 0 && std::chrono::steady_clock::now() < until)
    {
        const int32_t handled = completedCount;
        Update();
        // A changed count means something was handled, so the loop goes straight on to the next
        // reply without sleeping.
        if (PendingCount() == 0 || completedCount != handled)
            continue;
        // Nothing came: over a connection that is closed (the server hung up, or the request was
        // never sent) nothing will, and the wait ends; otherwise the reader thread gets the core.
        if (!IsConnected())
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void ServerClient::RetryPending(int64_t key)
{
    if (!IsConnected())
        return;
    ServerRequest* request = TryGetPending(key);
    // A request sent at this very clock reading is left alone, which prevents two sends in the
    // same instant.
    if (request == nullptr || SinceSent(request) <= 0)
        return;
    if (request->attempts < maxAttempts)
    {
        Send(static_cast<SocketRequest*>(request));
        return;
    }
    // No failure callback is raised here: on the way through HandleSocketReply, AwaitsResend was
    // already false at this attempt count, so OnError has told the caller.
    RemovePending(key);
    const SceneLoading* scenes = SceneLoading::Current();
    // The entry is gone in either case; only the flag depends on the scene. Without a SceneLoading
    // object the flag is set as well.
    if (scenes == nullptr || !scenes->isFirstSceneActive())
        ServerRequestManager::GetInstance()->SetConnectionLost(true);
}

bool ServerClient::CheckPendingTimeouts(int64_t skipKey)
{
    // False comes back only when requests are pending and the connection is down; an empty table
    // counts as success even without a connection.
    if (PendingCount() == 0)
        return true;
    if (!IsConnected())
        return false;
    // Requests are sorted into lists first because sending and removing inside ForEach could
    // change the table while it is being walked.
    auto* resend = cv::New<cv::List<ServerRequest*>>();
    auto* giveUp = cv::New<cv::List<ServerRequest*>>();
    pending->ForEach([&](int64_t key, ServerRequest* request) {
        // No time limit is applied here: every request last sent at an earlier clock reading
        // qualifies, not just those older than timeoutSeconds. The caller decides when a check is
        // due.
        if (key == skipKey || SinceSent(request) <= 0)
            return;
        if (request->attempts < maxAttempts)
            resend->Add(request);
        else
            giveUp->Add(request);
    });
    for (int32_t i = 0; i < resend->get_Count(); ++i)
        Send(static_cast<SocketRequest*>(resend->get_Item(i)));
    if (giveUp->get_Count() == 0)
        return true;
    // All given-up entries leave the table before the first callback runs, so a callback that
    // looks at the table or registers a new request finds none of them there.
    for (int32_t i = 0; i < giveUp->get_Count(); ++i)
        RemovePending(static_cast<SocketRequest*>(giveUp->get_Item(i))->pendingKey);
    for (int32_t i = 0; i < giveUp->get_Count(); ++i)
        FailUnanswered(giveUp->get_Item(i));
    ServerRequestManager::GetInstance()->SetConnectionLost(true);
    return true;
}

void ServerClient::FailUnanswered(ServerRequest* request)
{
    VEXRA_ASSERT(request != nullptr);
    // The outcome is written before the callback so that it reads 102 and the text from the
    // request. A request without a message gets just these marks.
    request->timedOut = true;
    request->resultCode = 102;
    request->errorMessage = CV_LIT(u"The server did not answer");
    if (request->message == nullptr)
        return;
    // One callback that raises must not keep the remaining given-up requests in
    // CheckPendingTimeouts from hearing their outcome.
    try
    {
        request->message->RaiseFailed(request);
    }
    catch (System::Exception*)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Server request {0}: its failure callback raised"), request->requestCode));
    }
}
}  // namespace Game
