#include "Game/Server/UserUnitData.h"

#include "Game/Common/RandomUtil.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
cv::List<int32_t>* UserUnitData::SkillLevels()
{
    if (skillLevels == nullptr)
    {
        skillLevels = cv::New<cv::List<int32_t>>();
        for (int32_t slot = 0; slot < 4; ++slot)
            skillLevels->Add(1);
    }
    return skillLevels;
}

System::Object* UserUnitData::GetEntryValue(cv::Str name)
{
    if (name == "unitKey")
        return cv::BoxValue(unitKey);
    const struct
    {
        const char* name;
        int32_t UserUnitData::*member;
    } members[] = {{"currentStatA", &UserUnitData::currentStatA}, {"offerKind", &UserUnitData::offerKind},
                   {"characterId", &UserUnitData::characterId},   {"role", &UserUnitData::role},
                   {"level", &UserUnitData::level},               {"experience", &UserUnitData::experience},
                   {"bandNumber", &UserUnitData::bandNumber},     {"levelCap", &UserUnitData::levelCap},
                   {"extraA", &UserUnitData::extraA},             {"extraB", &UserUnitData::extraB},
                   {"extraC", &UserUnitData::extraC},             {"growthBonus", &UserUnitData::growthBonus},
                   {"levelUpCount", &UserUnitData::levelUpCount}, {"condition", &UserUnitData::condition}};
    for (const auto& entry : members)
        if (!name.IsNull() && name == entry.name)
            return cv::BoxValue(this->*entry.member);
    return nullptr;
}

int32_t PickWeightedIndex(cv::List<int32_t>* weights)
{
    if (weights == nullptr || weights->get_Count() == 0)
        return -1;
    if (weights->get_Count() == 1)
        return (*weights)[0] > 0 ? 0 : -1;
    int64_t sum = 0;
    for (int32_t weight : *weights)
        sum += weight > 0 ? weight : 0;
    if (sum <= 0 || sum > INT32_MAX)
        return -1;
    const int32_t r = RandomUtil::Range(0, static_cast<int32_t>(sum));
    int64_t running = 0;
    for (int32_t i = 0; i < weights->get_Count(); ++i)
    {
        const int32_t weight = (*weights)[i];
        if (weight <= 0)
            continue;
        running += weight;
        if (running > r)
            return i;
    }
    return -1;
}
}  // namespace Game
