#include "Game/Data/Model/AccountBonusTable.h"

#include "Game/Common/Conversions.h"

namespace Game
{
namespace
{
const char* const kKeys[AccountBonusTable::kKnownCount] = {
    "stat_a", "stat_b",
    "param1", "param1_all", "param1_element1", "param1_element2", "param1_element3",
    "param2", "param2_all", "param2_element1", "param2_element2", "param2_element3",
    "param3", "param3_all", "param3_element1", "param3_element2", "param3_element3",
    "derived1", "derived1_element1", "derived2", "derived3", "derived4", "derived5", "derived6",
    "param3_conversion"};
}  // namespace

cv::Str AccountBonusTable::KeyOf(int32_t index)
{
    return index >= 0 && index < kKnownCount ? cv::Str(kKeys[index]) : cv::Str();
}

int32_t AccountBonusTable::KnownOf(cv::Str key)
{
    if (key.IsNull())
        return -1;
    for (int32_t i = 0; i < kKnownCount; ++i)
        if (key == kKeys[i])
            return i;
    return -1;
}

int32_t AccountBonusTable::Get(cv::Str key)
{
    const int32_t index = KnownOf(key);
    if (index >= 0)
        return known[index];
    int32_t value = 0;
    return !key.IsNull() && others->TryGetValue(key, value) ? value : 0;
}

void AccountBonusTable::Set(cv::Str key, int32_t value)
{
    const int32_t index = KnownOf(key);
    if (index >= 0)
        known[index] = value;
    else if (!key.IsNull())
        others->set_Item(key, value);
}

void AccountBonusTable::Clear()
{
    for (int32_t& value : known)
        value = 0;
    others->Clear();
}

int32_t AccountBonusTable::ParamBonus(int32_t param, int32_t element) const
{
    const int32_t first = kParam1 + param * (kParam2 - kParam1);
    int64_t sum = int64_t(known[first]) + known[first + 1];
    if (element >= 1 && element <= 3)
        sum += known[first + 1 + element];
    return WrapToInt32(sum);
}

int32_t AccountBonusTable::GetDerivedBonus1(int32_t element) const
{
    return WrapToInt32(int64_t(known[kDerived1]) + (element == 1 ? known[kDerived1Element1] : 0));
}

int32_t AccountBonusTable::ConvertParam3(int32_t total) const
{
    const int32_t rate = known[kParam3Conversion];
    return rate <= 0 ? 0 : WrapToInt32(int64_t(rate) * (total / 100));
}
}  // namespace Game
