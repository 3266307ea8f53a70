#pragma once
// The answer of a user action (request 1400) as its listeners hear it: the action record's code
// under the action key and its JSON under the data key.
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/RequestCallbacks.h"

namespace GameTests
{
inline Game::ServerRequest* ActionAnswer(Game::UserValueRecord* record)
{
    auto* message = cv::New<Game::ServerMessage>();
    message->resultBag = cv::New<Game::ResponseBag>();
    message->resultBag->Set(Game::RewardManager::ActionModeKey(), cv::BoxValue<int32_t>(record->code));
    message->resultBag->Set(Game::RewardManager::ActionDataKey(), Game::JsonUtil::Serialize(record).Get());
    auto* request = cv::New<Game::ServerRequest>();
    request->message = message;
    return request;
}
}  // namespace GameTests
