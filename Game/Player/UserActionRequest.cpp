// The generic user action request (1400): a user action record sent as JSON with its action code;
// the answer's rewards are granted by the request's result handler.
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Player/RewardManager.h"
#include "Game/Player/ServerResultHandlers.h"
#include "Game/Server/ParamBag.h"
#include "Game/Server/ServerCallGate.h"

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
}  // namespace Game
