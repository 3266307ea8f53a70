#include "Game/Player/SkillCalculator.h"

#include "Game/Common/Conversions.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatTexts.h"
#include "Game/Player/CharacterUnitModel.h"

namespace Game
{
int32_t SkillCalculator::BaseStatIndex(cv::Str name)
{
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
    const float n = static_cast<float>(level - 1);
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
    return 3;
}
}  // namespace Game
