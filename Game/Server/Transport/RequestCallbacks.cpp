/*
 * Takes a message through one send and makes messages from their request codes. A Build method
 * writes the request and keeps the finished bytes in Body; once the answer is in, TryReadResponse
 * lets the message read it, and RaiseCompleted or RaiseFailed passes the outcome to the handlers.
 * MessageFactory turns a code into a class name and remembers the classes it found behind a lock.
 * It finds classes by name, so a message class must be registered before Create can succeed for
 * its code.
 */
#include "Game/Server/Session/SessionRecord.h"
#include "Game/Server/Session/ServerApiState.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Records/ChoiceValue.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Game/Common/GzipStream.h"
#include "Game/Common/ProtobufHelper.h"
#include "Game/Server/Session/DeviceInfo.h"
#include "Game/Server/Records/SmallRecords.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Session/ServerConnectionSettings.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Transport/SocketConnection.h"
#include "Game/Server/Transport/TextCiphers.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// Adds or removes a handler without a lock. A failed exchange reloads current with the field's
// present value, and the next turn computes the chain from that, so two threads adding at once
// both keep their handlers.
template <class D>
void SwapIn(D*& field, D* handler, bool add)
{
    std::atomic_ref<D*> slot(field);
    D* current = slot.load();
    while (!slot.compare_exchange_weak(current, add ? D::Combine(current, handler) : D::Remove(current, handler)))
    {
    }
}
}  // namespace

cv::Str DeliveryKindName(int32_t kind)
{
    // Values other than 1 and 2 read as "Open", those outside the enum included: 7 gives "Open".
    switch (kind)
    {
    case 1: return CV_LIT(u"Reply");
    case 2: return CV_LIT(u"Push");
    default: return CV_LIT(u"Open");
    }
}

RequestCallbacks::RequestCallbacks(int32_t requestCode, ResultHandler* defaultHandler)
    : DefaultHandler(defaultHandler), Header(cv::New<MessageHeader>())
{
    Header->requestCode = requestCode;
}

void RequestCallbacks::add_ResponseHandler(ResultHandler* handler) { SwapIn(ResponseHandler, handler, true); }
void RequestCallbacks::remove_ResponseHandler(ResultHandler* handler) { SwapIn(ResponseHandler, handler, false); }
void RequestCallbacks::add_Completed(RequestListener* listener) { SwapIn(Completed, listener, true); }
void RequestCallbacks::remove_Completed(RequestListener* listener) { SwapIn(Completed, listener, false); }
void RequestCallbacks::add_Failed(RequestListener* listener) { SwapIn(Failed, listener, true); }
void RequestCallbacks::remove_Failed(RequestListener* listener) { SwapIn(Failed, listener, false); }

void RequestCallbacks::WriteHeader(ServerUrlConfig* writer)
{
    if (writer == nullptr)
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(),
                                   "Value cannot be null.\nParameter name: writer"));
    writer->WriteInt(ServerUrlConfig::CodeKey(), get_RequestCode());
}

// Both do nothing by default, so a message overrides just what it needs. With no ReadResponse of
// its own, TryReadResponse returns true and leaves the answer unread.
void RequestCallbacks::WriteRequest(ServerUrlConfig*, ParamBag*) {}
void RequestCallbacks::ReadResponse(ResponseReader*) {}

void RequestCallbacks::BuildBody(ParamBag* params)
{
    ServerUrlConfig* writer = ServerUrlConfig::GetRequestWriter();
    WriteHeader(writer);
    // Kept on the message so that ServerRequest::get_Params can return them after the send.
    Params = params;
    WriteRequest(writer, params);
    // Body is set last: when WriteRequest raises, Params is already the new bag while Body still
    // holds its earlier value.
    Body = ServerUrlConfig::FinishRequestBody();
}

void RequestCallbacks::BuildBodyWithoutHeader(ParamBag* params)
{
    ServerUrlConfig* writer = ServerUrlConfig::GetRequestWriter();
    Params = params;
    WriteRequest(writer, params);
    Body = ServerUrlConfig::FinishRequestBody();
}

bool RequestCallbacks::TryReadResponse(ResponseReader* reader)
{
    try
    {
        // A read that raises midway leaves whatever it had already stored in the message, so the
        // returned flag decides whether the result is complete.
        ReadResponse(reader);
        return true;
    }
    catch (System::Exception*)
    {
        return false;
    }
}

void RequestCallbacks::RaiseCompleted(ServerRequest* request)
{
    try
    {
        // ResponseHandler takes the place of DefaultHandler; the two are not both called.
        ResultHandler* handler = ResponseHandler != nullptr ? ResponseHandler : DefaultHandler;
        // Without any handler nothing is delivered, Completed included.
        if (handler == nullptr)
            return;
        // The handler runs before the Completed listeners and shares their guard, so when it
        // raises, they are not called.
        handler->Invoke(request->deliveryKind, this);
        if (Completed != nullptr)
            Completed->Invoke(request);
    }
    catch (System::Exception*)
    {
    }
}

void RequestCallbacks::RaiseFailed(ServerRequest* request)
{
    try
    {
        if (Failed != nullptr)
            Failed->Invoke(request);
    }
    catch (System::Exception*)
    {
    }
}

System::String* WwwResponse::TimeoutText() { return CV_LIT(u"Request timed out"); }

cv::Str WwwResponse::Error() const
{
    // A time-out wins over an error text that the download may also have left.
    return timedOut ? cv::Str(TimeoutText()) : downloadError;
}

cv::Array<uint8_t>* WwwResponse::Bytes() const
{
    // A missing download counts as zero bytes, so a reply without the gzip mark gives an empty
    // array, not null.
    cv::Array<uint8_t>* bytes = downloadBytes != nullptr ? downloadBytes : cv::Array<uint8_t>::New(0);
    if (!contentEncoding.IsNull() && contentEncoding == "gzip")
        return Gunzip(bytes);
    return bytes;
}

cv::Array<uint8_t>* WwwResponse::Gunzip(cv::Array<uint8_t>* bytes)
{
    if (bytes == nullptr)
        return nullptr;
    // The trailer's size, when it is within the cap, lets the body inflate straight into its array.
    const size_t stated = Gzip::StatedSize(bytes->Elements(), static_cast<size_t>(bytes->Length()));
    // The stated size comes from the reply itself, so it is held against the cap before an array
    // of that size is allocated. Zero or a size past the cap goes to the path below.
    if (stated > 0 && stated <= Gzip::kMaxInflatedBytes)
    {
        auto* exact = cv::Array<uint8_t>::New(static_cast<int32_t>(stated));
        // When the body does not inflate to the stated size, the array is dropped and the body is
        // inflated again from its start, into a string limited by the cap.
        if (Gzip::InflateExact(bytes->Elements(), static_cast<size_t>(bytes->Length()), exact->Elements(), stated))
            return exact;
    }
    std::string plain;
    if (!Gzip::Inflate(bytes->Elements(), static_cast<size_t>(bytes->Length()), plain, Gzip::kMaxInflatedBytes))
        return nullptr;
    auto* out = cv::Array<uint8_t>::New(static_cast<int32_t>(plain.size()));
    // Empty content still gives an array of length 0, which callers can tell from the null of a
    // failure.
    if (!plain.empty())
        std::memcpy(out->Elements(), plain.data(), plain.size());
    return out;
}

namespace
{
// The lock guards resolved and assembly. The counter is atomic, so ResolveCount reads it without
// the lock.
struct FactoryState
{
    std::mutex lock;
    std::unordered_map<int32_t, const cv::Class*> resolved;
    std::string assembly = "Game.dll";
    std::atomic<int32_t> resolveCount{0};
};
FactoryState& Factory()
{
    // Made on first use and not deleted, so the state stays usable while other statics are
    // destroyed at exit.
    static FactoryState* state = new FactoryState();
    return *state;
}

// Call with the lock held, since this reads the assembly name. Code 1203 looks for
// "ServerMessage1203".
const cv::Class* Resolve(FactoryState& state, int32_t requestCode)
{
    const std::string name = "ServerMessage" + std::to_string(requestCode);
    // Counted before the search, so failed lookups count too, while hits in the cache do not.
    state.resolveCount += 1;
    const cv::Class* found = nullptr;
    if (cv::Image* image = cv::OpenAssembly(state.assembly.c_str()))
        found = cv::ClassFromName(image, "Game", name.c_str());
    // This second search covers both a script assembly that does not open and one that lacks the
    // class.
    if (found == nullptr && RequestCallbacks::StaticClass()->image != nullptr)
        found = cv::ClassFromName(RequestCallbacks::StaticClass()->image, "Game", name.c_str());
    return found;
}
}  // namespace

RequestCallbacks* MessageFactory::Create(int32_t requestCode)
{
    try
    {
        FactoryState& state = Factory();
        const cv::Class* klass = nullptr;
        {
            // The lock covers the lookup alone. The constructor runs after its release, so a
            // message that calls Create while being constructed does not deadlock.
            std::lock_guard<std::mutex> guard(state.lock);
            auto it = state.resolved.find(requestCode);
            if (it != state.resolved.end())
                klass = it->second;
            else
            {
                // A code without a class is looked up again next time (its class may be
                // registered later); a found class is kept.
                klass = Resolve(state, requestCode);
                if (klass != nullptr)
                    state.resolved.emplace(requestCode, klass);
            }
        }
        // A class of the right name but another base stays in the cache, and its code gives null
        // on each call.
        if (klass == nullptr || !cv::IsSubclassOf(klass, RequestCallbacks::StaticClass()))
            return nullptr;
        System::Object* made = cv::NewObject(klass);
        if (made == nullptr)
            return nullptr;
        // A constructor's failure comes back through this variable and is turned into null here;
        // the outer catch handles what the other calls raise.
        System::Exception* failure = nullptr;
        cv::RunDefaultConstructor(made, &failure);
        if (failure != nullptr)
            return nullptr;
        return cv::As<RequestCallbacks>(made);
    }
    catch (System::Exception*)
    {
        return nullptr;
    }
}

RequestCallbacks* MessageFactory::Create(System::Object* boxedCode)
{
    // The unboxing stands outside the guard of the other Create, so a wrong box raises to the
    // caller, whereas an unknown code gives null.
    return Create(cv::UnboxAs<int32_t>(boxedCode));
}

void MessageFactory::SetScriptAssembly(const char* name)
{
    FactoryState& state = Factory();
    std::lock_guard<std::mutex> guard(state.lock);
    // The name and the cache change under one lock. Without the clear, codes already found would
    // keep their classes from the previous assembly. The name is copied and must not be null.
    state.assembly = name;
    state.resolved.clear();
}

int32_t MessageFactory::ResolveCount() { return Factory().resolveCount.load(); }

// Base classes shown in this layer go in ahead of those derived from them: ParamBag before
// ResponseBag, RequestCallbacks before ServerMessage, ServerRequest before WwwResponse.
void RegisterServerClasses(cv::Image* image)
{
    cv::RegisterClass<MessageHeader>(image);
    cv::RegisterClass<ChoiceValue>(image);
    cv::RegisterClass<PayloadPart>(image);
    cv::RegisterClass<ResponseParser>(image);
    cv::RegisterClass<ResponseReader>(image);
    cv::RegisterClass<ResponseEnvelope>(image);
    cv::RegisterClass<ParamBagEntries>(image);
    cv::RegisterClass<ParamBagEntry>(image);
    cv::RegisterClass<ParamBag>(image);
    cv::RegisterClass<ResponseBag>(image);
    cv::RegisterClass<RequestCallbacks>(image);
    cv::RegisterClass<ServerMessage>(image);
    cv::RegisterClass<ServerRequest>(image);
    cv::RegisterClass<WwwResponse>(image);
    cv::RegisterClass<ServerUrlConfig>(image);
    cv::RegisterClass<ServerEndpoint>(image);
    cv::RegisterClass<ServerRequestManager>(image);
    cv::RegisterClass<ServerConnectionSettings>(image);
    cv::RegisterClass<Singleton<ParameterStore>>(image);
    cv::RegisterClass<ParameterEntry>(image);
    cv::RegisterClass<ParameterStore>(image);
    cv::RegisterClass<ServerSessionRecord>(image);
    cv::RegisterClass<SessionGrantRecord>(image);
    cv::RegisterClass<Singleton<ServerSession>>(image);
    cv::RegisterClass<ServerSession>(image);
    cv::RegisterClass<LazySingleton<SessionRecord>>(image);
    cv::RegisterClass<SessionRecord>(image);
    cv::RegisterClass<HeldRecord>(image);
    cv::RegisterClass<LazySingleton<ServerApiState>>(image);
    cv::RegisterClass<ServerApiState>(image);
    cv::RegisterClass<Singleton<DeviceInfo>>(image);
    cv::RegisterClass<DeviceInfo>(image);
    cv::RegisterClass<BehaviourSingleton<ServerClient>>(image);
    cv::RegisterClass<ServerClient>(image);
    RegisterSocketClasses(image);
    RegisterServerMessages(image);
    cv::RegisterClass<DesTextCipher>(image);
    cv::RegisterClass<BitBlockCipher>(image);
    cv::RegisterClass<ProtobufHelper>(image);
    cv::RegisterClass<RequestTracker>(image);
    cv::RegisterClass<AccountRecord>(image);
    cv::RegisterClass<UnitPlacement>(image);
    cv::RegisterClass<VersionDocument>(image);
    cv::RegisterClass<TextDownload>(image);
}
}  // namespace Game
