#pragma once
// The record that names a request and, for an answer, its outcome: every message carries one with
// its request code (and, for socket requests, the sequence number of its request text); every
// parsed answer makes one. The constructor sets nothing: integers 0, texts null.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class MessageHeader final : public System::Object
{
public:
    int32_t resultCode = 0;
    cv::Str message;
    int32_t requestCode = 0;
    int32_t sequence = 0;
    cv::Str extra;

    CV_CLASS(MessageHeader, System::Object, CV_SERIALIZED(resultCode, message, requestCode, sequence, extra));
};
}  // namespace Game
