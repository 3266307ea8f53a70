/*
 * Runs one rewarded advertisement at a time and turns the service's answer into one of the
 * caller's two callbacks and an Outcome. ShowRewarded puts the callbacks and the show's flags in
 * file-wide state, and HandleResult takes them out again, whether the service answers inside
 * ads::Show or later. Two flags keep the hook calls paired: the hook hears false only if it was
 * told true for that show. The scripting calls replace the service's behaviour through the same
 * state-free interface.
 */
#include "Game/Scene/Ads/AdsHelper.h"

#include "Game/Common/GameLog.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Kits/Ads/Advertisement.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The callbacks of the show under way, where the collector sees them.
struct AdsCallbacks
{
    cv::Delegate<void()>* onFinished = nullptr;
    cv::Delegate<void()>* onNotFinished = nullptr;
};
AdsCallbacks g_AdsCallbacks;
AdsHelper::AdShowingHook g_AdShowingHook = nullptr;
AdsHelper::Outcome g_ScriptedOutcome = AdsHelper::Outcome::Completed;
int32_t g_Shown = 0;
// A show is under way (its result not yet answered), and whether the manager was told so.
bool g_Showing = false;
bool g_ToldShowing = false;
// The first result the running show answered (-1: none yet); only read while ShowRewarded runs.
int32_t g_FirstResult = -1;

void TellAdShowing(bool showing)
{
    if (g_AdShowingHook != nullptr)
        g_AdShowingHook(showing);
}

void Run(cv::Delegate<void()>* callback)
{
    if (callback != nullptr)
        callback->Invoke();
}

// A cast would not do, because the two numberings differ: result 2 is Completed (0), 1 is Skipped
// (2) and 0 is Failed (1). An unknown result maps to Pending.
AdsHelper::Outcome OutcomeOf(int32_t result)
{
    switch (result)
    {
        case AdsHelper::kResultFinished:
            return AdsHelper::Outcome::Completed;
        case AdsHelper::kResultSkipped:
            return AdsHelper::Outcome::Skipped;
        case AdsHelper::kResultFailed:
            return AdsHelper::Outcome::Failed;
        default:
            return AdsHelper::Outcome::Pending;
    }
}
}  // namespace

void AdsHelper::Initialise()
{
    ads::Initialize(kAdsGameId);
    // A service that did not start but gives no error text is passed over without a log line.
    if (!ads::IsInitialized() && !ads::LastError().empty())
        GameLog::Error(cv::Str(("AdsHelper: the ads service did not start: " + ads::LastError()).c_str()));
}

bool AdsHelper::IsReady() { return ads::IsReady(kAdsPlacementId); }

AdsHelper::Outcome AdsHelper::ShowRewarded(cv::Delegate<void()>* onFinished, cv::Delegate<void()>* onNotFinished)
{
    // Tested before readiness, so the reward is given even when no video could be shown, and the
    // show is not counted.
    if (UserProfile::get_Instance()->GetSkipAdsFlag())
    {
        GameLog::Info(CV_LIT(u"AdsHelper: rewarded without a video (skip-ads flag)"));
        Run(onFinished);
        return Outcome::Completed;
    }
    if (!IsReady())
    {
        GameLog::Info(CV_LIT(u"AdsHelper: rewarded video unavailable"));
        Run(onNotFinished);
        return Outcome::Unavailable;
    }
    // All the state of the show is set before ads::Show, because the result may arrive inside that
    // call.
    ++g_Shown;
    g_AdsCallbacks.onFinished = onFinished;
    g_AdsCallbacks.onNotFinished = onNotFinished;
    g_Showing = true;
    g_FirstResult = -1;
    // The lambda captures nothing, as it may run after ShowRewarded has returned. Such a late
    // result also lands in g_FirstResult, which is why each show sets it back to -1 beforehand.
    ads::Show(kAdsPlacementId, ads::ShowOptions{[](ads::ShowResult result) {
                  if (g_FirstResult < 0)
                      g_FirstResult = static_cast<int32_t>(result);
                  HandleResult(static_cast<int32_t>(result));
              }});
    const int32_t first = g_FirstResult;
    g_FirstResult = -1;
    // The manager hears of the advertisement only while it is still showing: an answer that came
    // during the show has ended it already.
    if (g_Showing)
    {
        g_ToldShowing = true;
        TellAdShowing(true);
    }
    // If result 1 came during the show, first is 1 and the outcome is Skipped; with no answer
    // first is -1 and the outcome is Pending.
    return first < 0 ? Outcome::Pending : OutcomeOf(first);
}

void AdsHelper::HandleResult(int32_t result)
{
    cv::Delegate<void()>* next = result == kResultFinished                              ? g_AdsCallbacks.onFinished
                                 : result == kResultSkipped || result == kResultFailed ? g_AdsCallbacks.onNotFinished
                                                                                        : nullptr;
    // The callbacks are cleared, and the show ended below, before the chosen callback runs. That
    // callback may start another show, whose fresh state would otherwise be wiped here.
    g_AdsCallbacks = AdsCallbacks();
    // Indexed by the result value, so the order must follow kResultFailed, kResultSkipped and
    // kResultFinished.
    static constexpr const char* kNames[] = {"failed", "skipped", "completed"};
    GameLog::Info(cv::Format(CV_LIT(u"AdsHelper: rewarded video {0}"),
                             cv::Str(result >= 0 && result <= 2 ? kNames[result] : "answered an unknown result")));
    g_Showing = false;
    if (g_ToldShowing)
    {
        g_ToldShowing = false;
        TellAdShowing(false);
    }
    Run(next);
}

void AdsHelper::SetAdShowingHook(AdShowingHook hook) { g_AdShowingHook = hook; }

// Pending is scripted as a finished show, yet GetNextOutcome still gives back Pending, since the
// outcome is stored as passed. The service is initialised after the script is set, so a caller
// needs no separate Initialise.
void AdsHelper::SetNextOutcome(Outcome outcome)
{
    g_ScriptedOutcome = outcome;
    ads::Script script;
    if (outcome == Outcome::Unavailable)
        script.readyPlacements.clear();
    script.afterShows = outcome == Outcome::Failed    ? ads::ShowResult::Failed
                        : outcome == Outcome::Skipped ? ads::ShowResult::Skipped
                                                      : ads::ShowResult::Finished;
    ads::SetScript(script);
    ads::Initialize(kAdsGameId);
}

AdsHelper::Outcome AdsHelper::GetNextOutcome() { return g_ScriptedOutcome; }

int32_t AdsHelper::ShownCount() { return g_Shown; }
}  // namespace Game
