/*
 * Packs a start request and sends it through ServerCallGate, returning the gate's result unchanged
 * and passing both listeners on to it.
 */
#include "Game/Data/Model/DataRecordSet.h"

#include "Game/Server/ParamBag.h"
#include "Game/Server/ServerCallGate.h"

namespace Game
{
bool DataRecordSet::SendStart(int32_t modeCode, int32_t recordNumber, int32_t partyNumber, RequestListener* onSuccess,
                              RequestListener* onError)
{
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(u"leadNumber"), cv::BoxValue<int32_t>(2));
    // The three caller numbers go in as decimal text, unlike leadNumber above, which is a boxed
    // 32-bit integer.
    params->Set(CV_LIT(u"firstText"), cv::DecimalText(modeCode).Get());
    params->Set(CV_LIT(u"secondText"), cv::DecimalText(recordNumber).Get());
    params->Set(CV_LIT(u"thirdText"), cv::DecimalText(partyNumber).Get());
    params->Set(CV_LIT(u"f1309a"), cv::EmptyString());
    params->Set(CV_LIT(u"f1309b"), cv::EmptyString());
    return ServerCallGate::Send(kStartRequestCode, params, true, onSuccess, onError, nullptr);
}
}  // namespace Game
