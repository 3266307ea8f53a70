#pragma once
// The skill amount formula and the kind codes of the skill rows.
//
//     float heal = Game::SkillCalculator::get_Instance()->ComputeAmount(unit, skill, level, 1);
//
// ComputeAmount (mode 1 the main amount, any other mode the second): n = level - 1, S = the unit's
// attribute named by mainStat (subStat): attribute A, B or C for the three base-stat names, 0 for
// any other text or no unit; the amount is (base + growth * n) + S * (rate + rateGrowth * n) in
// single precision. ComputeAmountInt cuts it toward zero. GetBaseAmount: mode 1 trunc(mainBase +
// mainGrowth * (level - 1)), mode 2 the same of the second amount, 0 for any other mode or no
// skill. GetKindCode: 2, 3 or 4 for the three kind texts, 3 for any other text.
//
// CollectArea (area code, target cell, acting unit) gives the cells a skill reaches: 99 the cells
// of every unit opposing the acting unit, 100 those of its own side, 1000 its own side but a unit
// on the target cell; a code below 1000 the target cell, then its pattern's other cells; a code
// 1000 + n the pattern n without the target cell. Patterns: 1 nothing more; 2 the four orthogonal
// neighbours; 3, 5, 7, 9, 11 the squares of side 3-11; 4, 6, 8, 10, 12 every cell with |dx| + |dy|
// up to 2-6; 13-17 up to 2-6 steps along each axis; 18 and 33 the four diagonal neighbours; 19-22
// up to 2-5 steps along each diagonal; 31 |dx| + |dy| = 2; 32 |dx| + |dy| of 2 or 3; 35 and 36 2-3
// and 2-4 steps along each axis; any other code nothing more. Pattern cells come row by row (dy,
// then dx, ascending).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class BattleUnit;
class CharacterUnitModel;
class SkillRecord;
struct GridCell;

class SkillCalculator final : public Singleton<SkillCalculator>
{
public:
    float ComputeAmount(CharacterUnitModel* unit, SkillRecord* skill, int32_t level, int32_t mode);
    int32_t ComputeAmountInt(CharacterUnitModel* unit, SkillRecord* skill, int32_t level, int32_t mode);
    static int32_t GetBaseAmount(SkillRecord* skill, int32_t level, int32_t mode);
    static int32_t GetKindCode(SkillRecord* skill);
    cv::List<GridCell>* CollectArea(int32_t areaCode, GridCell target, BattleUnit* acting);
    // Whether the offset (dx, dy) belongs to a pattern (the cell itself excluded).
    static bool InPattern(int32_t pattern, int32_t dx, int32_t dy);
    // The attribute index (0-2) of a base-stat name; -1 for any other text.
    static int32_t BaseStatIndex(cv::Str name);
    CV_CLASS(SkillCalculator, Singleton<SkillCalculator>);
};
}  // namespace Game
