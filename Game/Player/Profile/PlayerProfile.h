#pragma once
// The player's own record as the unit models read it: the class the leader unit takes, the
// leader's three character skills, and the balances of the two currencies; and the check that a
// reward kind's amount can be applied (the reward service's check).
//
//     if (!Game::RewardKinds::Apply(1, nullptr, -cost, false)) return false;   // shown its message
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class PlayerProfile final : public LazySingleton<PlayerProfile>
{
public:
    int32_t classId = 0;
    // The leader's skills of slots 1-3 (0: none).
    cv::List<int32_t>* leaderSkillIds = nullptr;
    int64_t coin = 0;
    int64_t gem = 0;

    PlayerProfile();
    CV_CLASS(PlayerProfile, LazySingleton<PlayerProfile>, CV_NONSERIALIZED(classId, leaderSkillIds, coin, gem));
};

class RewardKinds final : public System::Object
{
public:
    static constexpr int32_t kCoin = 1;
    // Checks, changes nothing: RewardManager::CanApply with the kind's storage box. For kind 1 (the
    // first currency, the user profile's balance) a cost the balance cannot pay shows the
    // insufficiency message (the key InsufficientCoinKey) and gives false.
    static bool Apply(int32_t kind, System::Object* target, int32_t amount, bool flag);
    static cv::Str InsufficientCoinKey();
    CV_CLASS(RewardKinds, System::Object);
};
}  // namespace Game
