#pragma once
// The player's bond with each owned character: bond points up to a cap, the five bond levels
// reached at the ThresholdTableB totals, each level granting the reward of the character's
// CharacterProfileTable row, and a server-reported count that selects a CharacterStageTable stage.
//
//     auto* bonds = Game::CharacterBondTracker::get_Instance();
//     bonds->SetPoints(100002, 2500);                 // grants rewards 1-3 once
//     float own = bonds->OwnBonus(100002)->GetByName(kindName);
//
// A reward names a CharacterTextTable row by its bonusKey: the total kind adds its amount to the
// player-wide Total(); otherwise the scope picks the bonus record raised under the row's
// bonusKind: the character's own, the global one, or the record of the class family named by
// familyKey (codes 1-3 by the three family texts). Any other scope, family or kind name, and a
// reward key no row has (only a patch can make one), grant nothing. Bonus records are StatBlocks,
// addressed by kind name (an unknown name changes nothing).
//
// The thresholds, the cap (the fifth threshold; the highest one present when a patch removed it,
// none without thresholds) and the stage maxima are read when the tracker is made. Load clears
// the points, counts, total and every bonus record, then applies the server's entries in order.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Model/StatBlock.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
// One character of the server's list: its points, its count and three further numbers.
class BondEntry final : public System::Object
{
public:
    int32_t characterId = 0, points = 0, count = 0, valueA = 0, valueB = 0, valueC = 0;
    CV_CLASS(BondEntry, System::Object, CV_SERIALIZED(characterId, points, count, valueA, valueB, valueC));
};

class CharacterBondTracker final : public Singleton<CharacterBondTracker>
{
public:
    cv::List<int32_t>* thresholds = nullptr;
    cv::List<int32_t>* stageMaxima = nullptr;
    int32_t cap = 0;
    cv::Dictionary<int32_t, int32_t>* points = nullptr;
    cv::Dictionary<int32_t, int32_t>* counts = nullptr;
    cv::Dictionary<int32_t, int32_t>* valuesA = nullptr;
    cv::Dictionary<int32_t, int32_t>* valuesB = nullptr;
    cv::Dictionary<int32_t, int32_t>* valuesC = nullptr;
    int32_t total = 0;
    cv::Dictionary<int32_t, StatBlock*>* ownBonus = nullptr;
    StatBlock* globalBonus = nullptr;
    cv::Array<StatBlock*>* familyBonus = nullptr;

    CharacterBondTracker();
    void Reset();
    void Load(cv::List<BondEntry*>* entries);

    // When the stored total is at least n: that total, nothing changed. Otherwise min(n, cap) is
    // stored and every level whose threshold t has old < t <= n grants its reward; the result is
    // the stored total, or 0 when the character has no profile row (no rewards; points stored).
    int32_t SetPoints(int32_t characterId, int32_t n);
    // A character with a count takes the new one. A new one is stored with the stage of the count
    // (the first of stages 1-5 that holds it, else stage 5), whose bonusAmount goes into the
    // character's own record under its bonusKind when the server parameter "bond_count_bonus"
    // is above 0 (default 0).
    void SetCount(int32_t characterId, int32_t c);
    void SetValues(int32_t characterId, int32_t a, int32_t b, int32_t c);

    int32_t GetPoints(int32_t characterId);
    int32_t GetCount(int32_t characterId);
    int32_t Total() const { return total; }
    // The bond level index of a total: the thresholds not above it, less one, at least 0.
    int32_t LevelIndex(int32_t pointTotal);

    // The character's own record (made on first use), the global one, a family's (code 1-3; null
    // for any other code).
    StatBlock* OwnBonus(int32_t characterId);
    StatBlock* GlobalBonus() { return globalBonus; }
    StatBlock* FamilyBonus(int32_t familyCode);

    // The family code of a family text: 1-3 for the three class family texts, 0 otherwise.
    static int32_t FamilyCode(cv::Str familyKey);

private:
    void Grant(int32_t characterId, cv::Str rewardKey, int32_t amount);

public:
    CV_CLASS(CharacterBondTracker, Singleton<CharacterBondTracker>,
             CV_NONSERIALIZED(thresholds, stageMaxima, cap, points, counts, valuesA, valuesB, valuesC, total, ownBonus,
                              globalBonus, familyBonus));
};
}  // namespace Game
