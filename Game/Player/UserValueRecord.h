#pragma once
// A server request as the game's screens and models describe it: a request kind and its parameter
// texts, handed to RequestParams::Build, which sends it through the installed sender and runs the
// callback when it completes.
//
//     auto* record = Game::UserValueRecord::Make(32, {unit->ownerReference, cv::ToText(cv::BoxValue(slot))});
//     Game::RequestParams::Build(record, callback);
//
// The sender is where the request layer plugs in; without one, Build logs that the request was not
// sent and gives false (the callback does not run). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>
#include <initializer_list>

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class UserValueRecord final : public System::Object
{
public:
    int32_t kind = 0;
    cv::List<cv::Str>* values = nullptr;

    static UserValueRecord* Make(int32_t kind, std::initializer_list<cv::Str> values);
    CV_CLASS(UserValueRecord, System::Object, CV_SERIALIZED(kind, values));
};

// Runs when the server has answered a request made from a record.
using RequestDone = cv::Delegate<void(UserValueRecord*)>;

class RequestParams final : public System::Object
{
public:
    // Sends the record; gives whether it was sent. The callback may be null.
    using Sender = bool (*)(UserValueRecord* record, RequestDone* callback);
    static void SetSender(Sender sender);
    static bool Build(UserValueRecord* record, RequestDone* callback);
    CV_CLASS(RequestParams, System::Object);
};
}  // namespace Game
