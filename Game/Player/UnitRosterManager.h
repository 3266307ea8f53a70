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
class CharacterLinkRecord;
class EquipmentSet;

class UnitRosterManager final : public LazySingleton<UnitRosterManager>
{
public:
    int32_t refreshCount = 0;
    cv::List<CharacterUnitModel*>* party = nullptr;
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
    // Adds the unit under the uid, with an empty equipment set for that uid and a fresh extra state
    // (a unit already there is replaced).
    void AddUnit(int64_t uid, CharacterUnitModel* unit);
    // Null when no unit has the uid.
    CharacterUnitModel* TryGet(int64_t uid);
    EquipmentSet* GetEquipmentSet(int64_t uid);
    // The number of units held (the main category) and the most the roster holds (the profile's
    // capacity A).
    int32_t GetMainCount() { return units->get_Count(); }
    static int32_t GetCapacity();
    // The first unit of the character; null when none.
    CharacterUnitModel* FindByCharacterId(int32_t characterId);
    // Removes the unit of the key from the roster and from the current party; false when the key
    // is not held.
    bool RemoveUnitByKey(int64_t key, bool save);
    // The character pool's rows of positive weight, in table order.
    static cv::List<CharacterLinkRecord*>* GetPoolRows(cv::Str poolKey);
    // A unit the server gave: recordJson is its obtained-unit record (key and level-cap preset;
    // without one a new key is drawn); null for a character outside the table, a full roster or a
    // key already held.
    CharacterUnitModel* CreateObtainedUnit(cv::Str recordJson, int32_t characterId, int32_t category, int32_t bandInput,
                                           bool save);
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
    CV_CLASS(UnitRosterManager, LazySingleton<UnitRosterManager>, CV_NONSERIALIZED(refreshCount, party, hireDiscounts, units));
};
}  // namespace Game
