#pragma once
// The reward service as far as paid actions reach it: the pre-check of a cost in a currency and
// the user action request that carries an action to the server.
//
//     if (Game::RewardManager::get_Instance()->CanApply(1, cv::EmptyString(), -cost, 1)) ...
//
// CanApply (kind, key, amount, box): an amount of 0 or more is accepted; a cost (a negative amount)
// in currency 1 or 2 is accepted when the profile's balance covers it, else the currency's
// shortage message is shown and false given. Other kinds are not checked here: false, logged.
// SendUserAction (record, onSuccess, onFailure, notify) keeps the notification mode, sends the
// record (RequestParams::Build) and keeps the last record with its two listeners, which hear the
// server's answer. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Player/UserValueRecord.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class ServerRequest;
using RequestListener = cv::Delegate<void(ServerRequest*)>;

class RewardManager final : public LazySingleton<RewardManager>
{
public:
    int32_t notifyMode = 0;
    UserValueRecord* lastRecord = nullptr;
    RequestListener* lastSuccess = nullptr;
    RequestListener* lastFailure = nullptr;

    bool CanApply(int32_t kind, System::Object* key, int32_t amount, int32_t box);
    bool SendUserAction(UserValueRecord* record, RequestListener* onSuccess, RequestListener* onFailure, int32_t notify);
    CV_CLASS(RewardManager, LazySingleton<RewardManager>,
             CV_NONSERIALIZED(notifyMode, lastRecord, lastSuccess, lastFailure));
};
}  // namespace Game
