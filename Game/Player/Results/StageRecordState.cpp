/*
 * Sends one record of the flag's kind through the reward manager, with two listeners that raise
 * the static counters when the request is answered or fails.
 */
#include "Game/Player/Results/StageRecordState.h"

#include "Game/Common/GameLog.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
int32_t StageRecordState::answers = 0;
int32_t StageRecordState::failures = 0;

bool StageRecordState::Send(int32_t flag)
{
    const int32_t kind = KindOf(flag);
    auto* record = cv::New<UserValueRecord>(kind);
    auto* answered = RequestListener::FromLambda([](ServerRequest*) { ++answers; });
    // Holds its own copy of kind, since it may run after Send has returned.
    auto* failed = RequestListener::FromLambda([kind](ServerRequest*) {
        ++failures;
        GameLog::Error(cv::Format(CV_LIT(u"The stage record of kind {0} was not delivered"), kind));
    });
    return RewardManager::get_Instance()->SendUserAction(record, answered, failed, 1);
}
}  // namespace Game
