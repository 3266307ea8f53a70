#pragma once
// The roster of the player's unit models, as far as the skill slots ask it: the value at which a
// slot opens, and the refresh after a skill level-up was requested.
//
// GetSlotBand(slot): 0 for slot 0, else the number of the first LevelBandTable row in row order
// whose skillSlots reaches the slot (0 when none: the slot counts as open). GetLeaderSlotLevel
// (slot): 0 for slot 0; for slots 1-3 the parameter-store value of the three leader-slot
// character parameters (default 999); 999 for any other slot. The current party's unit models
// (their party skills reach every unit's recompute) and the discounts of the active hire offers
// (percent, by offer index) are held here.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class CharacterUnitModel;
class EquipmentSet;

class UnitRosterManager final : public LazySingleton<UnitRosterManager>
{
public:
    int32_t refreshCount = 0;
    cv::List<CharacterUnitModel*>* partyUnits = nullptr;
    cv::List<int32_t>* hireDiscounts = nullptr;
    // The player's units by uid. The roster's own issue fills in their storage and loading; until
    // then units are added in memory.
    cv::Dictionary<int64_t, CharacterUnitModel*>* units = nullptr;

    UnitRosterManager();
    // A rolled rarity: codes 1-5 kept, 100 and 101 drawn from their rarity rate sets, else 1
    // (CharacterUnitModel::RollBandNumber).
    static int32_t RollRarity(int32_t code);
    // The discount of an offer index in percent; 0 outside the list.
    int32_t HireDiscount(int32_t index);

    int32_t GetSlotBand(int32_t slot);
    int32_t GetLeaderSlotLevel(int32_t slot);
    // The level the player's own unit needs for a slot, and the band number any other unit needs.
    int32_t GetUnlockLevel(int32_t slot) { return GetLeaderSlotLevel(slot); }
    int32_t GetLevelBandNumber(int32_t slot) { return GetSlotBand(slot); }
    // Stores the units (counted until the roster's storage exists).
    void SaveUnits() { ++saveCount; }
    // Sends the unit's changed entries (by entry name) with the value; kept as the last request
    // until the roster's requests exist.
    void SendUnitItemsRequest(int64_t unitKey, int32_t value, cv::List<cv::Str>* entryNames);
    int32_t saveCount = 0;
    int64_t lastItemsKey = 0;
    int32_t lastItemsValue = 0;
    cv::List<cv::Str>* lastItemsNames = nullptr;
    // Adds the unit under the uid, with an empty equipment set for that uid and a fresh extra state
    // (a unit already there is replaced); a data record without a key takes the uid.
    void AddUnit(int64_t uid, CharacterUnitModel* unit);
    // Null when no unit has the uid.
    CharacterUnitModel* TryGet(int64_t uid);
    EquipmentSet* GetEquipmentSet(int64_t uid);
    // The leader's level: the highest level among the units in the leader role (0 without one).
    int32_t GetLeaderLevel();
    // The profile's sequences: a new player's first data, the stored list, the reset, and the pass
    // that resets the units' extra state and its save.
    void SetUp() { units->Clear(); }
    void Load() {}
    void Reset() { units->Clear(); }
    void ResetUnitExtras();
    void SaveUnitExtras() {}
    // Marks the roster for recomputation (counted; the roster's models recompute on next use).
    void Refresh() { ++refreshCount; }
    CV_CLASS(UnitRosterManager, LazySingleton<UnitRosterManager>, CV_NONSERIALIZED(refreshCount, partyUnits, hireDiscounts, units, saveCount,
                                                                        lastItemsKey, lastItemsValue, lastItemsNames));
};
}  // namespace Game
