/*
 * Sends requests 5001 and 5003 outside any session object, with the log as the only place their
 * outcome is reported. Each public method fills a parameter bag and passes it to the local
 * SendDirect, which adds the shared Answered and Failed callbacks. The returned bool is the call
 * gate's own result; the answer or failure arrives through the callbacks.
 */
#include "Game/Server/Messages/DirectRequestSender.h"

#include "Game/Common/GameLog.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Messages/WireKeys.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
void Answered(int32_t kind, RequestCallbacks* message)
{
    GameLog::Info(cv::Format(CV_LIT(u"Direct request {0} answered ({1})"), message->get_RequestCode(),
                             DeliveryKindName(kind).Get()));
}

void Failed(ServerRequest* request)
{
    GameLog::Error(cv::Format(CV_LIT(u"Direct request {0} failed with result {1}"), request->requestCode,
                              request->resultCode));
}

bool SendDirect(int32_t code, ParamBag* params)
{
    return ServerCallGate::Send(code, params, true, cv::BindStatic<&Answered>(), nullptr, cv::BindStatic<&Failed>(),
                                nullptr);
}
}  // namespace

bool DirectRequestSender::Send5001(System::Object* kind, cv::Str text)
{
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(WireKeys::kindCode), kind);
    params->Set(CV_LIT(WireKeys::kindText), text.Get());
    return SendDirect(5001, params);
}

bool DirectRequestSender::Send5003(uint8_t value)
{
    auto* params = cv::New<ParamBag>();
    // The bag takes objects, so the byte is boxed here, while Send5001 receives its kind as an
    // object already.
    params->Set(CV_LIT(WireKeys::confirmByte), cv::BoxValue<uint8_t>(value));
    return SendDirect(5003, params);
}
}  // namespace Game
