/*
 * Starts the leader skill list with three zeros and hands reward checks to RewardManager together
 * with the kind's storage box.
 */
#include "Game/Player/Profile/PlayerProfile.h"

#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Links/GameUi.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
PlayerProfile::PlayerProfile() : leaderSkillIds(cv::New<cv::List<int32_t>>())
{
    // Slot 1 lands at index 0, slot 3 at index 2.
    for (int32_t slot = 1; slot <= 3; ++slot)
        leaderSkillIds->Add(0);
}

cv::Str RewardKinds::InsufficientCoinKey() { return GameUi::CurrencyAShortageKey(); }

bool RewardKinds::Apply(int32_t kind, System::Object* target, int32_t amount, bool flag)
{
    (void)flag;
    return RewardManager::get_Instance()->CanApply(kind, target, amount, RewardManager::StorageBoxOf(kind));
}
}  // namespace Game
