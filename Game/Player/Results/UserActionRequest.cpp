// The generic user action request (1400): a user action record sent as JSON with its action code;
// the answer's rewards are granted by the request's result handler.
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerCallGate.h"

namespace Game
{
bool RewardManager::SendUserAction(UserValueRecord* record, RequestListener* onSuccess, RequestListener* onFailure,
                                   int32_t notify)
{
    if (record == nullptr)
        cv::ThrowNullReference();
    notifyMode = notify;
    auto* params = cv::New<ParamBag>();
    params->Set(ActionModeKey(), cv::BoxValue<int32_t>(record->code));
    params->Set(ActionDataKey(), JsonUtil::Serialize(record).Get());
    // The handler is made on first use and is the same delegate for every later request.
    ServerCallGate::Send(kUserActionRequest, params, true, ServerResultHandlers::DefaultHandler(kUserActionRequest),
                         onSuccess, onFailure, nullptr);
    return true;
}

UserValueRecord* RewardManager::ReadActionRecord(ServerRequest* answer)
{
    auto* bag = answer != nullptr ? cv::As<ParamBag>(answer->get_Result()) : nullptr;
    auto* text = bag != nullptr ? cv::As<System::String>(bag->Get(ActionDataKey())) : nullptr;
    if (cv::Str::IsNullOrEmpty(text))
        return nullptr;
    try
    {
        return JsonUtil::Deserialize<UserValueRecord>(text);
    }
    catch (System::Exception*)
    {
        return nullptr;
    }
}
}  // namespace Game
