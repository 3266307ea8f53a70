#pragma once
// The game's entry to the ads service (Kits/Ads): its initialisation with kAdsGameId, readiness
// of kAdsPlacementId and the rewarded advertisement with a finished and a not-finished callback.
//
//     Game::AdsHelper::Initialise();                            // once, by the scene manager's start
//     Game::AdsHelper::ShowRewarded(onFinished, onNotFinished);
//
// ShowRewarded: with the profile's skip-ads flag the service is not touched and onFinished runs
// at once (Completed). A service that is not initialised, or whose placement is not ready, runs
// onNotFinished (Unavailable). Otherwise both callbacks are stored, the placement shown with
// HandleResult as its result callback, and, while no result has come yet, the manager told an
// advertisement is showing (SetAdShowingHook). HandleResult runs the stored callback of its result (finished: the first;
// skipped or failed: the second; any other value: none) and then clears both, so a second result
// of one show runs nothing; the manager is told the advertisement ended. The outcome returned is
// the first result the show answered while ShowRewarded ran (the stand-in answers at once), or
// Pending when none came yet. The delegates may be null.
//
// SetNextOutcome scripts the service for tests and scripted runs (initialised, the placement ready
// but for Unavailable, every show answering the outcome; Pending is taken as Completed); a
// sandbox script file, when there is one, is read over it. Initialise logs one error line when the
// service's script file does not parse; the service then stays uninitialised. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Delegate.h"

namespace Game
{
class AdsHelper final
{
public:
    static constexpr const char kAdsGameId[] = "1740231";
    static constexpr const char kAdsPlacementId[] = "rewardedVideo";
    // The service's result values.
    static constexpr int32_t kResultFailed = 0;
    static constexpr int32_t kResultSkipped = 1;
    static constexpr int32_t kResultFinished = 2;

    enum class Outcome : int32_t
    {
        Completed = 0,
        Failed = 1,
        Skipped = 2,
        Unavailable = 3,
        Pending = 4,
    };

    static void Initialise();
    static bool IsReady();
    static Outcome ShowRewarded(cv::Delegate<void()>* onFinished, cv::Delegate<void()>* onNotFinished);
    static void HandleResult(int32_t result);

    // Tells the scene manager whether an advertisement is showing; set by the flow at start-up
    // (unset: nobody is told).
    using AdShowingHook = void (*)(bool showing);
    static void SetAdShowingHook(AdShowingHook hook);

    static void SetNextOutcome(Outcome outcome);
    static Outcome GetNextOutcome();
    // Shows that reached a ready placement of the service.
    static int32_t ShownCount();
};
}  // namespace Game
