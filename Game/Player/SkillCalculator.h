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
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class CharacterUnitModel;
class SkillRecord;

class SkillCalculator final : public Singleton<SkillCalculator>
{
public:
    float ComputeAmount(CharacterUnitModel* unit, SkillRecord* skill, int32_t level, int32_t mode);
    int32_t ComputeAmountInt(CharacterUnitModel* unit, SkillRecord* skill, int32_t level, int32_t mode);
    static int32_t GetBaseAmount(SkillRecord* skill, int32_t level, int32_t mode);
    static int32_t GetKindCode(SkillRecord* skill);
    // The attribute index (0-2) of a base-stat name; -1 for any other text.
    static int32_t BaseStatIndex(cv::Str name);
    CV_CLASS(SkillCalculator, Singleton<SkillCalculator>);
};
}  // namespace Game
