#pragma once
// The player's bonus values by key (the unit capacity's extra, the rate reduction, ...), as the
// profile and the unit roster read them. Its own issue fills in where the bonuses come from and
// their storage; until then they are set in memory and an absent key reads 0.
//
//     int32_t extra = Game::PlayerBonusStore::get_Instance()->GetBonus(Game::PlayerBonusStore::UnitCapacityKey());
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class PlayerBonusStore final : public LazySingleton<PlayerBonusStore>
{
public:
    cv::Dictionary<cv::Str, int32_t>* bonuses = nullptr;
    // The bonus records the server sent (id, number, mark), in the server's order.
    cv::List<ServerRecord*>* serverBonuses = nullptr;

    PlayerBonusStore()
        : bonuses(cv::New<cv::Dictionary<cv::Str, int32_t>>()), serverBonuses(cv::New<cv::List<ServerRecord*>>())
    {
    }
    // The server's complete list replaces the held one; a partial list updates by id or adds.
    void ReplaceAll(cv::List<ServerRecord*>* records);
    void MergeAll(cv::List<ServerRecord*>* records);
    static cv::Str UnitCapacityKey() { return CV_LIT(u"unit_capacity"); }
    static cv::Str RateReductionKey() { return CV_LIT(u"rate_reduction"); }
    // The percentage a recovery item's amount grows by (categories 1 and 2 of the item use).
    static cv::Str RecoveryPercentKey() { return CV_LIT(u"recovery_percent"); }
    int32_t GetBonus(cv::Str key)
    {
        int32_t value = 0;
        return bonuses->TryGetValue(key, value) ? value : 0;
    }
    void SetBonus(cv::Str key, int32_t value) { bonuses->set_Item(key, value); }
    void SetUp() { bonuses->Clear(); }
    void Load() {}
    void Clear() { bonuses->Clear(); }
    CV_CLASS(PlayerBonusStore, LazySingleton<PlayerBonusStore>, CV_NONSERIALIZED(bonuses, serverBonuses));
};
}  // namespace Game
