#pragma once
// The reward service as far as paid actions reach it: the pre-check of a cost in a currency and
// the user action request that carries an action to the server.
//
//     if (Game::RewardManager::get_Instance()->CanApply(1, cv::EmptyString(), -cost, 1)) ...
//
// CanApply (kind, key, amount, box): an amount of 0 or more is accepted; a cost (a negative amount)
// in currency 1 or 2 is accepted when the profile's balance covers it, else the currency's
// shortage message is shown and false given. Other kinds are not checked here: false, logged.
// SendUserAction (record, onSuccess, onFailure, notify) keeps the notification mode and sends the
// record (RequestParams::Build); onSuccess receives the answer's record. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Player/UserValueRecord.h"

namespace Game
{
class RewardManager final : public LazySingleton<RewardManager>
{
public:
    int32_t notifyMode = 0;

    bool CanApply(int32_t kind, cv::Str key, int32_t amount, int32_t box);
    bool SendUserAction(UserValueRecord* record, RequestDone* onSuccess, RequestDone* onFailure, int32_t notify);
    CV_CLASS(RewardManager, LazySingleton<RewardManager>, CV_NONSERIALIZED(notifyMode));
};
}  // namespace Game
