#pragma once
// The rewarded video of the screens, in its least form: ShowRewarded reports the outcome that is
// set (SetNextOutcome, by a test or a scripted scenario; completed by default) at once, running the
// continuation on completion and the fallback otherwise (failed, skipped, or no video available).
// A profile with the skip-ads flag (UserProfile::GetSkipAdsFlag) is granted at once without a
// video: the outcome is completed and no video counts as shown. The viewers-and-small-services work
// completes it in place over the advertisement kit's stand-in (a real video, its wait and its
// events); callers keep this interface.
//
//     Game::AdsHelper::ShowRewarded(onCompleted, onNotCompleted);
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Delegate.h"

namespace Game
{
class AdsHelper final
{
public:
    enum class Outcome : int32_t
    {
        Completed = 0,
        Failed = 1,
        Skipped = 2,
        Unavailable = 3,
    };
    static void SetNextOutcome(Outcome outcome);
    static Outcome GetNextOutcome();
    // The outcome shown; the delegates may be null.
    static Outcome ShowRewarded(cv::Delegate<void()>* onCompleted, cv::Delegate<void()>* onNotCompleted);
    static int32_t ShownCount();
};
}  // namespace Game
