/*
 * Sends requests over HTTP and delivers their results to the message's callbacks. A send creates
 * the message, builds its body from the shared ServerUrlConfig state and starts a coroutine that
 * waits for the transfer frame by frame. The finished request then goes through HandleHttpResult,
 * which ends in OnSuccess or OnError. Blocking requests share one loading indicator through a
 * count of holds. The send methods and HandleHttpResult call Init first, so the parsers and the
 * default listener exist before use.
 */
#include "Game/Server/Transport/ServerClient.h"

#include <atomic>
#include <chrono>
#include <cmath>

#include "Game/Server/Transport/SceneLoading.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
// Atomic, so the hooks can be replaced while another thread reads them; null selects the built-in
// behaviour.
std::atomic<ServerClient::MonotonicClock> gClock{nullptr};
std::atomic<ServerClient::LogSink> gLogSink{nullptr};

// An installed sink replaces the engine log rather than adding to it. Exceptions from the engine
// log are swallowed, so that a logging problem does not keep the failure from the listener and the
// caller.
void LogFailure(cv::Str line)
{
    if (ServerClient::LogSink sink = gLogSink.load())
    {
        sink(line);
        return;
    }
    try
    {
        VexraEngine::Debug::LogError(line);
    }
    catch (System::Exception*)
    {
    }
}

void IgnoreError(ServerRequest*, int32_t, cv::Str) {}

// Whole seconds since the start, as the time-out counts them.
bool PastTimeout(double startedAt)
{
    const double elapsed = std::fabs(ServerClient::Now() - startedAt);
    // The fraction is dropped before comparing: for a limit of 10, say, 10.9 seconds still waits
    // and 11.0 is past.
    return std::floor(elapsed) > ServerClient::timeoutSeconds;
}
}  // namespace

void ServerClient::SetClock(MonotonicClock clock) { gClock.store(clock); }

double ServerClient::Now()
{
    // Loaded once into a local, so the pointer tested is the pointer called even if SetClock runs
    // in between.
    if (MonotonicClock clock = gClock.load())
        return clock();
    // The steady clock does not jump when the system time is changed, which would distort the
    // time-outs.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ServerClient::SetLogSink(LogSink sink) { gLogSink.store(sink); }

namespace
{
struct InstanceState
{
    ServerClient* instance = nullptr;
};
}  // namespace

ServerClient* ServerClient::Instance()
{
    // An instance given to SetInstance takes precedence; setting null returns to get_Instance().
    ServerClient* set = cv::Statics<InstanceState>().instance;
    return set != nullptr ? set : get_Instance();
}

void ServerClient::SetInstance(ServerClient* client) { cv::Statics<InstanceState>().instance = client; }

void ServerClient::Init()
{
    // A second run would replace the error listener and the pending table with fresh ones.
    if (initialised)
        return;
    initialised = true;
    socketParser = cv::New<ResponseParser>();
    httpParser = cv::New<ResponseParser>();
    errorListener = cv::BindStatic<&IgnoreError>();
    pending = cv::New<cv::Dictionary<int64_t, ServerRequest*>>();
    pending->EnsureCapacity(10);
}

void ServerClient::Start()
{
    // Keeps the object that runs the request coroutines alive across scene changes.
    VexraEngine::Object::DontDestroyOnLoad(get_gameObject());
}

// Callbacks are attached only when given, so null is a valid argument for each. A null result
// means the factory made no message for the code, and both HTTP sends then return false.
RequestCallbacks* ServerClient::CreateMessage(int32_t requestCode, ResultHandler* handler, RequestListener* completed,
                                              RequestListener* failed, System::Object* userData)
{
    VEXRA_ASSERT_MAIN_THREAD();  // every send starts here
    RequestCallbacks* message = MessageFactory::Create(requestCode);
    if (message == nullptr)
        return nullptr;
    message->Header->sequence = ServerUrlConfig::RequestCounter() - 1;
    if (handler != nullptr)
        message->add_ResponseHandler(handler);
    if (completed != nullptr)
        message->add_Completed(completed);
    if (failed != nullptr)
        message->add_Failed(failed);
    if (userData != nullptr)
        message->UserData = userData;
    return message;
}

bool ServerClient::SendHttp(int32_t requestCode, ParamBag* params, bool blocking, ResultHandler* handler,
                            RequestListener* completed, RequestListener* failed, System::Object* userData)
{
    Init();
    // HTTP by the configured endpoint is refused in socket mode; SendHttpTo has no such check
    // because it switches the settings to its own address.
    if (ServerUrlConfig::IsSocketMode())
        return false;
    RequestCallbacks* message = CreateMessage(requestCode, handler, completed, failed, userData);
    if (message == nullptr)
        return false;
    cv::Str address = ServerRequestManager::GetInstance()->HttpEndpoint()->Address();
    if (cv::Str::IsNullOrEmpty(address))
        return true;
    if (ServerUrlConfig::FormatMode() != 1)
        ServerUrlConfig::Configure(address, 1, true);
    StartHttp(message, params, blocking);
    return true;
}

bool ServerClient::SendHttpTo(cv::Str address, int32_t requestCode, ParamBag* params, bool blocking,
                              ResultHandler* handler, RequestListener* completed, RequestListener* failed,
                              System::Object* userData)
{
    Init();
    if (cv::Str::IsNullOrEmpty(address))
        return false;
    RequestCallbacks* message = CreateMessage(requestCode, handler, completed, failed, userData);
    if (message == nullptr)
        return false;
    // The next socket request switches the settings back to its own endpoint.
    ServerUrlConfig::Configure(address, 1, false);
    StartHttp(message, params, blocking);
    return true;
}

void ServerClient::StartHttp(RequestCallbacks* message, ParamBag* params, bool blocking)
{
    // The body comes from the current request text, before the reset starts the next one.
    cv::Str address = ServerUrlConfig::ServerAddress();
    message->BuildBodyWithoutHeader(params);
    cv::Array<uint8_t>* body = message->Body;
    cv::Str url = address;
    cv::Array<uint8_t>* postBody = body;
    // With GET the body text becomes the query after the question mark, and no post body is
    // passed.
    if (ServerUrlConfig::UseGet())
    {
        cv::Str text(cv::NewStringUTF8(reinterpret_cast<const char*>(body->Elements()), static_cast<size_t>(body->Length())));
        url = cv::Format(CV_LIT(u"{0}?{1}"), address.Get(), text.Get());
        postBody = nullptr;
    }
    auto* handle = cv::New<WwwResponse>();
    handle->requestCode = message->get_RequestCode();
    handle->message = message;
    // Each request has its own reader, since the reader holds the reply's state; the parser has
    // none and can be shared.
    handle->reader = cv::New<ResponseReader>(httpParser);
    handle->sentAt = System::DateTime::get_Now();
    handle->attempts = 1;
    StartCoroutine(HttpRoutine(handle, url, postBody, blocking));
    ServerUrlConfig::ResetRequestText();
}

cv::Coroutine ServerClient::HttpRoutine(WwwResponse* handle, cv::Str url, cv::Array<uint8_t>* postBody, bool blocking)
{
    const double startedAt = Now();
    // Remembers whether this routine took a loading hold, so that it gives back exactly what it
    // took, also when creating the transfer threw before the hold.
    bool held = false;
    bool sendFailed = false;
    try
    {
        handle->www = VexraEngine::WWW::Create(url, postBody);
        if (blocking)
        {
            ShowLoading(0);
            held = true;
        }
        ++sentCount;
        // The answer is handed out on a later frame, never inside the send: the transfer may have
        // ended already (a near peer while this thread was held, showing the loading indicator
        // say), and the caller has not finished its own step (the manager moves its state after
        // issuing the login, so an answer taken now would come outside its state and be dropped).
        co_yield nullptr;
        while (!handle->www->get_isDone())
        {
            if (PastTimeout(startedAt))
            {
                handle->timedOut = true;
                break;
            }
            co_yield nullptr;
        }
        // Checked again because the transfer may have finished during a long frame that also
        // passed the limit; such a late answer counts as timed out.
        if (!handle->timedOut && PastTimeout(startedAt))
            handle->timedOut = true;
        // The results are copied into the handle here because Dispose below lets the download go.
        if (!handle->timedOut)
        {
            handle->downloadError = handle->www->get_error();
            handle->downloadBytes = handle->www->get_bytes();
            cv::Str encoding;
            cv::Dictionary<cv::Str, cv::Str>* headers = handle->www->get_responseHeaders();
            if (headers->TryGetValue(CV_LIT(u"CONTENT-ENCODING"), encoding))
                handle->contentEncoding = encoding;
        }
        // Ends the transfer when it is still running (the time-out) and lets the download go.
        handle->www->Dispose();
    }
    catch (System::Exception*)
    {
        // Only noted here; delivery happens after the try, so an exception from a caller's
        // callback is not taken for a failed send.
        sendFailed = true;
    }
    // Released before delivery, so the callbacks run with this request's hold already gone.
    if (held)
        ShowLoading(1);
    if (sendFailed)
    {
        // Counted here because this path does not pass through HandleHttpResult, which counts for
        // itself.
        ++completedCount;
        handle->deliveryKind = static_cast<int32_t>(DeliveryKind::Reply);
        OnError(handle, 102, CV_LIT(u"Request could not be sent"));
    }
    else
        HandleHttpResult(handle);
}

// Mode 0 takes a hold and mode 1 gives one back. Two overlapping blocking requests go 1, 2, 1, 0:
// the first shows the indicator and the last release hides it.
void ServerClient::ShowLoading(int32_t mode)
{
    const SceneLoading* manager = SceneLoading::Current();
    if (mode == 0)
    {
        const bool visible = manager != nullptr ? manager->isLoadingVisible() : loadingHolds > 0;
        if (visible)
            ++loadingHolds;
        else
        {
            if (manager != nullptr)
                manager->setLoadingVisible(true);
            // Set to 1 rather than incremented: if the indicator is not visible, holds left from
            // an earlier showing no longer count.
            loadingHolds = 1;
            loadingShownAt = System::DateTime::get_Now();
        }
    }
    else if (mode == 1)
    {
        --loadingHolds;
        if (loadingHolds <= 0)
        {
            // A release without a matching hold stops at zero, so the next hold starts from a
            // correct count.
            loadingHolds = 0;
            if (manager != nullptr)
                manager->setLoadingVisible(false);
        }
    }
}

// The checks run from the transport inwards: time-out, download error, decoding, then the header's
// result code. Each needs the one before it to have passed, as a timed-out request, for example,
// has no bytes stored to decode.
void ServerClient::HandleHttpResult(WwwResponse* request)
{
    VEXRA_ASSERT(request != nullptr);
    Init();
    ++completedCount;
    request->deliveryKind = static_cast<int32_t>(DeliveryKind::Reply);
    if (request->timedOut)
    {
        OnError(request, 102, WwwResponse::TimeoutText());
        return;
    }
    cv::Str error = request->Error();
    if (!cv::Str::IsNullOrEmpty(error))
    {
        // A failed download is a failure whatever the request's code was so far.
        OnError(request, 102, error);
        return;
    }
    // StartHttp supplies a reader; this covers a request that arrives without one.
    if (request->reader == nullptr)
        request->reader = cv::New<ResponseReader>(httpParser);
    if (!request->reader->Decode(request->Bytes(), ServerUrlConfig::FormatMode()))
    {
        OnError(request, 104, CV_LIT(u"The reply could not be decoded"));
        return;
    }
    MessageHeader* header = request->reader->header;
    if (header == nullptr)
        OnError(request, 10000, cv::EmptyString());
    else if (header->resultCode == 0)
        OnSuccess(request);
    else
        OnError(request, header->resultCode, header->message);
}

void ServerClient::OnSuccess(ServerRequest* request)
{
    VEXRA_ASSERT(request != nullptr);
    bool accepted = true;
    if (responseFilter != nullptr)
    {
        try
        {
            // The filter sees the decoded reply before the message does. A false answer or an
            // exception from it rejects the reply.
            accepted = responseFilter->Invoke(request->reader);
        }
        catch (System::Exception*)
        {
            accepted = false;
        }
    }
    // The order matters: a rejected reply is never read into the message. A missing message or a
    // failed read takes the same failure path as a rejection.
    if (accepted && request->message != nullptr && request->message->TryReadResponse(request->reader))
    {
        request->message->RaiseCompleted(request);
        return;
    }
    cv::Str text = cv::Str(CV_LIT(u"The reply could not be read: ")) + DeliveryKindName(request->deliveryKind);
    request->resultCode = 104;
    // Set before OnError, which leaves the text alone when the code is already the same.
    request->errorMessage = text;
    OnError(request, 104, text);
}

// Works outwards: record, log, listener, then the caller's failed callbacks. With toCaller false
// the callbacks are left out, while the log and the listener still get the failure.
void ServerClient::OnError(ServerRequest* request, int32_t code, cv::Str message, bool toCaller)
{
    VEXRA_ASSERT(request != nullptr);
    // A repeated code keeps the message recorded first; a different code replaces both.
    if (request->resultCode != code)
    {
        request->resultCode = code;
        request->errorMessage = message.IsNull() ? cv::Str(cv::EmptyString()) : message;
    }
    LogFailure(cv::Format(CV_LIT(u"Server request {0} failed with result {1}"), request->requestCode, code));
    if (errorListener != nullptr)
    {
        try
        {
            errorListener->Invoke(request, code, message);
        }
        catch (System::Exception*)
        {
        }
    }
    if (toCaller && request->message != nullptr)
        request->message->RaiseFailed(request);
}
}  // namespace Game
