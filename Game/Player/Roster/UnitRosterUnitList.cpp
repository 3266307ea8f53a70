// The roster's services of the unit list screen: the release of units for materials and the
// leader's feed.
#include "Game/Player/Roster/UnitRosterManager.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/RequestCallbacks.h"

namespace Game
{
// The roster changes only in the callback handed to the request, not here. Null or empty keys
// return false with no request sent; otherwise the result is whatever SendUserAction returns.
bool UnitRosterManager::ReleaseUnits(cv::List<int64_t>* keys, cv::Delegate<void()>* onDone)
{
    if (keys == nullptr || keys->get_Count() == 0)
        return false;
    // A copy, since the callback runs with it later and the caller may have changed its own list
    // by then. The request text is made from the same copy, so the keys sent and the keys removed
    // agree.
    auto* released = cv::New<cv::List<int64_t>>();
    for (int64_t key : *keys)
        released->Add(key);
    UnitRosterManager* self = this;
    auto* done = RequestListener::FromLambda([self, released, onDone](ServerRequest*) {
        for (int64_t key : *released)
        {
            self->RemoveFromAllParties(key, false);
            self->RemoveUnitByKey(key, false);
        }
        // Both saves come once after the loop and before onDone, which therefore finds the units
        // already removed and saved.
        self->SaveUnits();
        self->SaveParties();
        if (onDone != nullptr)
            onDone->Invoke();
    });
    return RewardManager::get_Instance()->SendUserAction(
        UserValueRecord::Make(kReleaseCommand, {JsonUtil::Serialize(released)}), done, nullptr, 1);
}

bool UnitRosterManager::SendUnitListAction(cv::List<int64_t>* keys)
{
    if (keys == nullptr || keys->get_Count() == 0)
        return false;
    return SendUnitAction(kLeaderFeedAction, JsonUtil::Serialize(keys), cv::EmptyString(), cv::EmptyString(), 1,
                          cv::Bind<&UnitRosterManager::OnUnitsUpdated>(this), nullptr);
}
}  // namespace Game
