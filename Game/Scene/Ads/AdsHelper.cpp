#include "Game/Scene/Ads/AdsHelper.h"

#include "Game/Common/GameLog.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
AdsHelper::Outcome nextOutcome = AdsHelper::Outcome::Completed;
int32_t shown = 0;
}  // namespace

void AdsHelper::SetNextOutcome(Outcome outcome) { nextOutcome = outcome; }
AdsHelper::Outcome AdsHelper::GetNextOutcome() { return nextOutcome; }
int32_t AdsHelper::ShownCount() { return shown; }

AdsHelper::Outcome AdsHelper::ShowRewarded(cv::Delegate<void()>* onCompleted, cv::Delegate<void()>* onNotCompleted)
{
    if (UserProfile::get_Instance()->GetSkipAdsFlag())
    {
        GameLog::Info(CV_LIT(u"AdsHelper: rewarded without a video (skip-ads flag)"));
        if (onCompleted != nullptr)
            onCompleted->Invoke();
        return Outcome::Completed;
    }
    ++shown;
    const Outcome outcome = nextOutcome;
    GameLog::Info(cv::Format(CV_LIT(u"AdsHelper: rewarded video {0}"),
                             outcome == Outcome::Completed     ? CV_LIT(u"completed")
                             : outcome == Outcome::Failed      ? CV_LIT(u"failed")
                             : outcome == Outcome::Unavailable ? CV_LIT(u"unavailable")
                                                               : CV_LIT(u"skipped")));
    cv::Delegate<void()>* next = outcome == Outcome::Completed ? onCompleted : onNotCompleted;
    if (next != nullptr)
        next->Invoke();
    return outcome;
}
}  // namespace Game
