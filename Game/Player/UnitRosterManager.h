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
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class CharacterUnitModel;
class CharacterLinkRecord;
class EquipmentSet;
class ParamBag;

class UnitRosterManager final : public LazySingleton<UnitRosterManager>
{
public:
    int32_t refreshCount = 0, saveCount = 0, extrasSaveCount = 0;
    // The unit actions and unit-item requests sent, as "kind:a|b|c" and "key:value:name,...".
    cv::List<System::String*>* sentActions = nullptr;
    cv::List<System::String*>* sentItems = nullptr;
    // The handlers of the last unit action sent.
    cv::Delegate<void(ParamBag*)>* lastActionSuccess = nullptr;
    cv::Delegate<void()>* lastActionError = nullptr;
    cv::List<CharacterUnitModel*>* party = nullptr;
    cv::List<int32_t>* hireDiscounts = nullptr;
    // The player's units by uid. The roster's own issue fills in their storage and loading; until
    // then units are added in memory.
    cv::Dictionary<int64_t, CharacterUnitModel*>* units = nullptr;

    UnitRosterManager();
    // A rolled rarity: codes 1-5 kept, 100 and 101 drawn from their rarity rate sets, else 1
    // (CharacterUnitModel::RollBandNumber).
    static int32_t RollRarity(int32_t code);
    // The band number of an input: 1-5 itself, 100 and 101 rolled by weight, else 1.
    static int32_t RollBand(int32_t input) { return RollRarity(input); }
    // Whether a member of the party unit list has the key.
    bool IsInPartyUnitList(int64_t key) const;
    // Stores the roster's units (counted until the roster keeps its store).
    void SaveUnits() { ++saveCount; }
    // Unit action request: the kind and texts A-C; the answer's bag goes to onSuccess, a failure
    // to onError. The sent actions are kept in sentActions until the request layer takes them.
    static bool SendUnitAction(int32_t actionKind, cv::Str textA, cv::Str textB, cv::Str textC, int32_t flag,
                               cv::Delegate<void(ParamBag*)>* onSuccess, cv::Delegate<void()>* onError);
    // Sends the named members of a unit's record with a value (kept in sentItems until the request
    // layer takes them).
    bool SendUnitItemsRequest(int64_t key, int32_t value, cv::List<System::String*>* entryNames);
    // The discount of an offer index in percent; 0 outside the list.
    int32_t HireDiscount(int32_t index);

    int32_t GetSlotBand(int32_t slot);
    int32_t GetLeaderSlotLevel(int32_t slot);
    // Adds the unit under the uid, with an empty equipment set for that uid and a fresh extra state
    // (a unit already there is replaced).
    void AddUnit(int64_t uid, CharacterUnitModel* unit);
    // Null when no unit has the uid.
    CharacterUnitModel* TryGet(int64_t uid);
    // The units of a category: category 0 gives every held unit in dictionary order, any other
    // category a new empty list.
    cv::List<CharacterUnitModel*>* GetList(int32_t category);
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
    void SaveUnitExtras() { ++extrasSaveCount; }
    // Marks the roster for recomputation (counted; the roster's models recompute on next use).
    void Refresh() { ++refreshCount; }
    CV_CLASS(UnitRosterManager, LazySingleton<UnitRosterManager>, CV_NONSERIALIZED(refreshCount, saveCount, extrasSaveCount, sentActions, sentItems, lastActionSuccess,
                              lastActionError, party, hireDiscounts, units));
};
}  // namespace Game
