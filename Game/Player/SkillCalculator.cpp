/*
 * Computes skill amounts and the grid cells a skill covers. An amount is a base plus a unit stat
 * times a rate, where base and rate both grow linearly with the level. CollectArea turns an area
 * code into cells, either from the units in BattleUnitList or by testing offsets around the target
 * with InPattern.
 */
#include "Game/Player/SkillCalculator.h"

#include <algorithm>
#include <cstdlib>

#include "Game/Battle/SkillRegistry.h"
#include "Game/Common/Conversions.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/Model/StatTexts.h"
#include "Game/Player/CharacterUnitModel.h"

namespace Game
{
int32_t SkillCalculator::BaseStatIndex(cv::Str name)
{
    // The position in this array is the index passed to GetAttribute, so the order matters. A null
    // or unknown name gives -1, which ComputeAmount counts as a stat of 0.
    const System::String* names[] = {&StatTexts::kStat01, &StatTexts::kStat02, &StatTexts::kStat03};
    for (int32_t i = 0; i < 3 && !name.IsNull(); ++i)
        if (name == RowText(names[i]))
            return i;
    return -1;
}

float SkillCalculator::ComputeAmount(CharacterUnitModel* unit, SkillRecord* skill, int32_t level, int32_t mode)
{
    if (skill == nullptr)
        return 0;
    // Level 1 gives n = 0 and thus the plain base and rate. With base 100, growth 10, rate 0.5,
    // rate growth 0.1 and a stat of 200, level 3 gives 120 + 200 * 0.7 = 260.
    const float n = static_cast<float>(level - 1);
    // Any mode but 1 takes the sub values here, whereas GetBaseAmount returns 0 for modes other
    // than 1 and 2.
    const bool main = mode == 1;
    const int32_t stat = BaseStatIndex(main ? skill->mainStat : skill->subStat);
    const float s = unit == nullptr || stat < 0 ? 0.0f : static_cast<float>(unit->GetAttribute(stat));
    const float base = main ? skill->mainBase + skill->mainGrowth * n : skill->subBase + skill->subGrowth * n;
    const float rate = main ? skill->mainRate + skill->mainRateGrowth * n : skill->subRate + skill->subRateGrowth * n;
    return base + s * rate;
}

int32_t SkillCalculator::ComputeAmountInt(CharacterUnitModel* unit, SkillRecord* skill, int32_t level, int32_t mode)
{
    return ClampToInt32(ComputeAmount(unit, skill, level, mode));
}

int32_t SkillCalculator::GetBaseAmount(SkillRecord* skill, int32_t level, int32_t mode)
{
    if (skill == nullptr || (mode != 1 && mode != 2))
        return 0;
    const float n = static_cast<float>(level - 1);
    return ClampToInt32(mode == 1 ? skill->mainBase + skill->mainGrowth * n : skill->subBase + skill->subGrowth * n);
}

int32_t SkillCalculator::GetKindCode(SkillRecord* skill)
{
    if (skill != nullptr)
    {
        if (skill->kindKey == RowText(&MasterTexts::kSkillKindA))
            return 2;
        if (skill->kindKey == RowText(&MasterTexts::kSkillKindB))
            return 3;
        if (skill->kindKey == RowText(&MasterTexts::kSkillKindC))
            return 4;
    }
    // A null skill or an unmatched key shares code 3 with kind B, so callers can't tell these
    // cases apart.
    return 3;
}
bool SkillCalculator::InPattern(int32_t pattern, int32_t dx, int32_t dy)
{
    // Only absolute distances are used, so each pattern is symmetric around its centre. The centre
    // itself never matches; CollectArea adds it when wanted.
    const int32_t ax = std::abs(dx), ay = std::abs(dy), sum = ax + ay;
    if (sum == 0)
        return false;
    const bool onAxis = ax == 0 || ay == 0, onDiagonal = ax == ay;
    if (pattern == 2)
        return sum == 1;
    // Odd patterns are squares and even ones diamonds: 5 covers up to 2 cells in both directions,
    // 6 a summed distance of up to 3.
    if (pattern >= 3 && pattern <= 12)
        return pattern % 2 == 1 ? std::max(ax, ay) <= (pattern - 1) / 2 : sum <= pattern / 2;
    // Straight arms, from 2 cells long for pattern 13 to 6 for pattern 17.
    if (pattern >= 13 && pattern <= 17)
        return onAxis && sum <= pattern - 11;
    if (pattern == 18 || pattern == 33)
        return onDiagonal && ax == 1;
    if (pattern >= 19 && pattern <= 22)
        return onDiagonal && ax <= pattern - 17;
    if (pattern == 31)
        return sum == 2;
    if (pattern == 32)
        return sum == 2 || sum == 3;
    // Straight arms that skip the adjacent cells: distances 2 to 3 for pattern 35, 2 to 4 for
    // pattern 36.
    if (pattern == 35 || pattern == 36)
        return onAxis && sum >= 2 && sum <= pattern - 32;
    return false;
}

cv::List<GridCell>* SkillCalculator::CollectArea(int32_t areaCode, GridCell target, BattleUnit* acting)
{
    auto* cells = cv::New<cv::List<GridCell>>();
    // These codes pick cells by unit and must be handled before the pattern arithmetic, which
    // would read 99 as a pattern that matches nothing. Code 1000 is code 100 without the unit on
    // the target cell.
    if (areaCode == 99 || areaCode == 100 || areaCode == 1000)
    {
        BattleUnitList* list = BattleUnitList::get_Instance();
        for (BattleUnit* unit : *(areaCode == 99 ? list->GetOpponents(acting) : list->GetAllies(acting)))
            if (areaCode != 1000 || !(unit->cell == target))
                cells->Add(unit->cell);
        return cells;
    }
    // Codes above 1000 are the same patterns without the target cell: 4 gives the diamond and its
    // centre, 1004 the diamond alone.
    const bool withTarget = areaCode < 1000;
    const int32_t pattern = withTarget ? areaCode : areaCode - 1000;
    if (withTarget)
        cells->Add(target);
    // Every pattern lies within 6 cells of the target.
    constexpr int32_t reach = 6;
    // Patterns 12 and 17 reach exactly 6 cells, so a wider pattern also needs a larger reach or
    // its outer cells are lost. Cells are added row by row, after the target.
    for (int32_t dy = -reach; dy <= reach; ++dy)
        for (int32_t dx = -reach; dx <= reach; ++dx)
            if (InPattern(pattern, dx, dy))
                cells->Add(GridCell{target.x + dx, target.y + dy});
    return cells;
}
}  // namespace Game
