#pragma once
// The data record of one owned unit, as the server sends it and the unit models keep it, and the
// weighted pick the unit creation draws band numbers with.
//
// The numbered properties other code names: 1 unitKey (64-bit; ownerReference is the unit's
// reference text in older requests), 2 offerKind (11: a hire offer), 3 characterId, 4 state (2:
// the player's leader; -2, -1, 0 and 1 also occur; positive states use the second experience curve
// and state 1 never gains a level), 5 level, 6 and 7 statA and statB (the current values), 9 band
// (1-5), 10 levelCap, 11-13 allocated1-allocated3 (the points allocated to the parameters), 14
// growthBonus, 15 skillPoints (one per level gained), 17 condition, 18 property18.
// skillLevels holds the four skill slots' levels; a record without it reads 1, 1, 1, 1.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class UserUnitData final : public System::Object
{
public:
    cv::Str ownerReference = cv::EmptyString();
    int64_t unitKey = 0;
    int32_t offerKind = 0, characterId = 0, state = 0, level = 0, experience = 0, band = 0, levelCap = 0;
    int32_t allocated1 = 0, allocated2 = 0, allocated3 = 0, growthBonus = 0, skillPoints = 0, condition = 0;
    int32_t statA = 0, statB = 0, property18 = 0;
    cv::List<int32_t>* skillLevels = nullptr;

    int32_t get_Property4() const { return state; }
    int32_t get_Property15() const { return skillPoints; }
    int32_t get_Property17() const { return condition; }
    // The four slot levels, made as 1, 1, 1, 1 on first use.
    cv::List<int32_t>* SkillLevels();

    CV_CLASS(UserUnitData, System::Object,
             CV_SERIALIZED(unitKey, ownerReference, offerKind, characterId, state, level, experience, band, levelCap,
                           allocated1, allocated2, allocated3, growthBonus, skillPoints, condition, skillLevels, statA,
                           statB, property18));
};

// An index drawn by weight: -1 for a null or empty list; one element gives 0 when its weight is
// positive, else -1; otherwise r = RandomUtil::Range(0, sum of the weights) and the first element
// of non-zero weight whose running sum exceeds r. Weights below 0 count as 0, and weights whose
// sum is 0 or does not fit 32 bits give -1 (the draw cannot be made).
int32_t PickWeightedIndex(cv::List<int32_t>* weights);
}  // namespace Game
