#pragma once
// The base of every server message and the handle of one send:
//
//     class ServerMessage1203 final : public Game::ServerMessage
//     {
//     public:
//         ServerMessage1203() : ServerMessage(1203, nullptr) {}
//         void WriteRequest(Game::ServerUrlConfig* writer, Game::ParamBag* params) override;
//         void ReadResponse(Game::ResponseReader* reader) override;
//         CV_CLASS(ServerMessage1203, Game::ServerMessage);
//     };
//
// A message knows its request code, writes its parameters into the request text and reads its own
// answer into its result bag. When the answer counts as success the client reads it inside a guard
// (TryReadResponse) and raises completion: ResponseHandler when set, else DefaultHandler, with the
// delivery kind and the message, then the Completed listeners. Failed listeners hear every error.
// Failures raised inside handlers and listeners are caught and dropped. The four handler fields are
// events (add and remove swap the delegate with compare-and-swap). Main thread only otherwise.
//
// MessageFactory makes the message of a request code by class name ("ServerMessage<code>" in the
// Game namespace), first in the game's script assembly, then in the assembly of this class; a code
// without a class, a class that is not a RequestCallbacks and any failure give null.
#include "Game/Common/GameNamespace.h"

#include "Game/Server/Transport/MessageHeader.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ResponseReader.h"
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/NetworkingClasses.h"

namespace VexraEngine
{
class WWW;
}

namespace Game
{
class RequestCallbacks;
class ServerRequest;
class ServerUrlConfig;

using ResultHandler = cv::Delegate<void(int32_t, RequestCallbacks*)>;
using RequestListener = cv::Delegate<void(ServerRequest*)>;

// The delivery kinds of a result.
enum class DeliveryKind : int32_t
{
    Open = 0,
    Reply = 1,
    Push = 2,
};
// "Open", "Reply" or "Push".
cv::Str DeliveryKindName(int32_t kind);

class RequestCallbacks : public System::Object
{
public:
    ResultHandler* DefaultHandler = nullptr;
    ResultHandler* ResponseHandler = nullptr;
    RequestListener* Completed = nullptr;
    RequestListener* Failed = nullptr;
    MessageHeader* Header = nullptr;
    ParamBag* Params = nullptr;
    cv::Array<uint8_t>* Body = nullptr;
    System::Object* UserData = nullptr;

    RequestCallbacks() : Header(cv::New<MessageHeader>()) {}
    RequestCallbacks(int32_t requestCode, ResultHandler* defaultHandler);

    int32_t get_RequestCode() const { return Header != nullptr ? Header->requestCode : 0; }
    void add_ResponseHandler(ResultHandler* handler);
    void remove_ResponseHandler(ResultHandler* handler);
    void add_Completed(RequestListener* listener);
    void remove_Completed(RequestListener* listener);
    void add_Failed(RequestListener* listener);
    void remove_Failed(RequestListener* listener);
    // Replaces every Failed listener.
    void set_Failed(RequestListener* listener) { Failed = listener; }

    // Writes the request code under the code key.
    virtual void WriteHeader(ServerUrlConfig* writer);
    virtual void WriteRequest(ServerUrlConfig* writer, ParamBag* params);
    virtual void ReadResponse(ResponseReader* reader);
    virtual System::Object* Result() { return nullptr; }

    // Header, then the fields, then the finished body (socket sends).
    void BuildBody(ParamBag* params);
    // The fields and the finished body, without the header (HTTP sends).
    void BuildBodyWithoutHeader(ParamBag* params);
    // ReadResponse inside a guard: false when it raised.
    bool TryReadResponse(ResponseReader* reader);
    void RaiseCompleted(ServerRequest* request);
    void RaiseFailed(ServerRequest* request);

    CV_CLASS(RequestCallbacks, System::Object,
             CV_NONSERIALIZED(DefaultHandler, ResponseHandler, Completed, Failed, Header, Params, Body, UserData));
};

// The pattern of the numbered messages: one result bag, made anew by every read.
class ServerMessage : public RequestCallbacks
{
public:
    ResponseBag* resultBag = nullptr;
    // The last read ran out of answer before its last field (the missing fields read as zero).
    bool answerEndedEarly = false;

    ServerMessage() = default;
    ServerMessage(int32_t requestCode, ResultHandler* defaultHandler) : RequestCallbacks(requestCode, defaultHandler) {}
    System::Object* Result() override { return resultBag; }
    CV_CLASS(ServerMessage, RequestCallbacks, CV_NONSERIALIZED(resultBag, answerEndedEarly));
};

class ServerRequest : public System::Object
{
public:
    int32_t requestCode = 0;
    RequestCallbacks* message = nullptr;
    bool timedOut = false;
    cv::Str errorMessage = cv::EmptyString();
    int32_t resultCode = 0;
    int32_t deliveryKind = 0;
    System::Object* tag = nullptr;
    System::DateTime sentAt;
    int32_t attempts = 0;
    ResponseReader* reader = nullptr;

    System::Object* get_UserData() const { return message != nullptr ? message->UserData : nullptr; }
    void set_UserData(System::Object* value)
    {
        if (message != nullptr)
            message->UserData = value;
    }
    ParamBag* get_Params() const { return message != nullptr ? message->Params : nullptr; }
    // The message's typed result (null without a message).
    System::Object* get_Result() const { return message != nullptr ? message->Result() : nullptr; }

    CV_CLASS(ServerRequest, System::Object,
             CV_NONSERIALIZED(requestCode, message, timedOut, errorMessage, resultCode, deliveryKind, tag, sentAt,
                              attempts, reader));
};

// One HTTP send: the download, and what it brought once it ended.
class WwwResponse final : public ServerRequest
{
public:
    VexraEngine::WWW* www = nullptr;
    cv::Str downloadError;                      // the download's error text, null for none
    cv::Array<uint8_t>* downloadBytes = nullptr;
    cv::Str contentEncoding;                    // the "Content-Encoding" response header, null for none

    // The time-out text when timed out, else the download's error text.
    cv::Str Error() const;
    // The body: inflated when the reply was marked "Content-Encoding: gzip" (null when that fails).
    cv::Array<uint8_t>* Bytes() const;
    // A gzip member's content; null when the bytes are not one, are damaged or inflate past the cap.
    static cv::Array<uint8_t>* Gunzip(cv::Array<uint8_t>* bytes);
    static System::String* TimeoutText();

    CV_CLASS(WwwResponse, ServerRequest, CV_NONSERIALIZED(www, downloadError, downloadBytes, contentEncoding));
};

class MessageFactory final
{
public:
    static RequestCallbacks* Create(int32_t requestCode);
    // The object must be a boxed int32 (InvalidCastException otherwise, NullReferenceException
    // for null).
    static RequestCallbacks* Create(System::Object* boxedCode);
    // The assembly searched first ("Game.dll" unless set).
    static void SetScriptAssembly(const char* name);
    // How many names were resolved (each lookup of a name not yet found counts), for tests.
    static int32_t ResolveCount();
};

// Registers the request layer's classes into the game's image.
void RegisterServerClasses(cv::Image* image);
}  // namespace Game
