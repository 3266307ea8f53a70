/*
 * Starts a profile with three leader skill ids of zero and checks whether a coin change may go
 * ahead, without making the change itself.
 */
#include "Game/Player/PlayerProfile.h"

#include "Game/UI/MessageBoxManager.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Format.h"
#include "Game/Common/GameLog.h"

namespace Game
{
PlayerProfile::PlayerProfile() : leaderSkillIds(cv::New<cv::List<int32_t>>())
{
    for (int32_t slot = 1; slot <= 3; ++slot)
        leaderSkillIds->Add(0);
}

cv::Str RewardKinds::InsufficientCoinKey() { return MessageBoxManager::CurrencyAShortageKey(); }

bool RewardKinds::Apply(int32_t kind, System::Object* target, int32_t amount, bool flag)
{
    (void)target;
    (void)flag;
    if (kind == kCoin)
    {
        // A gain skips the balance lookup. With 50 coins, -50 passes at 0, while -51 gives -1 and
        // shows the shortage message.
        if (amount >= 0 || PlayerProfile::get_Instance()->coin + amount >= 0)
            return true;
        MessageBoxManager::ShowMessageKey(InsufficientCoinKey());
        return false;
    }
    GameLog::Error(cv::Format(CV_LIT(u"RewardKinds: kind {0} is not applied here."), kind));
    return false;
}
}  // namespace Game
