/*
 * Gives access to a unit's fields by name and picks an index at random by weight. GetEntryValue
 * looks a name up among the integer fields first, then among the fields of other types, and gets
 * the two lists through their accessors so that a list set to null is created on the way.
 * PickWeightedIndex stands apart and uses no unit data.
 */
#include "Game/Server/UserUnitData.h"

#include <algorithm>
#include <string_view>

#include "Game/Common/RandomUtil.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
// Both lists start empty, not null, so the four level 1 slots of SkillLevels appear only after the
// field has become null.
UserUnitData::UserUnitData()
    : skillLevels(cv::New<cv::List<int32_t>>()), flagList(cv::New<cv::List<int32_t>>())
{
}

cv::List<int32_t>* UserUnitData::SkillLevels()
{
    if (skillLevels == nullptr)
    {
        // Every slot at level 1, as a new unit has them.
        skillLevels = cv::New<cv::List<int32_t>>();
        for (int32_t slot = 0; slot < 4; ++slot)
            skillLevels->Add(1);
    }
    return skillLevels;
}

cv::List<int32_t>* UserUnitData::FlagList()
{
    if (flagList == nullptr)
        flagList = cv::New<cv::List<int32_t>>();
    return flagList;
}

namespace
{
// Exact and case-sensitive. The lengths are compared first, so std::equal never reads past the end
// of text.
bool SameText(cv::Str text, std::u16string_view units)
{
    return static_cast<size_t>(text.Length()) == units.size() &&
           std::equal(units.begin(), units.end(), text.Chars());
}
}  // namespace

System::Object* UserUnitData::GetEntryValue(cv::Str name)
{
    if (cv::Str::IsNullOrEmpty(name))
        return nullptr;
    struct IntEntry
    {
        const char16_t* name;
        int32_t UserUnitData::* member;
    };
    static constexpr IntEntry kInts[] = {
        {u"category", &UserUnitData::category},     {u"characterId", &UserUnitData::characterId},
        {u"state", &UserUnitData::state},           {u"level", &UserUnitData::level},
        {u"statA", &UserUnitData::statA},           {u"statB", &UserUnitData::statB},
        {u"xp", &UserUnitData::xp},                 {u"band", &UserUnitData::band},
        {u"levelCap", &UserUnitData::levelCap},     {u"allocated1", &UserUnitData::allocated1},
        {u"allocated2", &UserUnitData::allocated2}, {u"allocated3", &UserUnitData::allocated3},
        {u"growthPoints", &UserUnitData::growthPoints}, {u"skillPoints", &UserUnitData::skillPoints},
        {u"condition", &UserUnitData::condition},   {u"property18", &UserUnitData::property18},
        {u"customFlag", &UserUnitData::customFlag},
    };
    // One table row per integer field: a new one needs only a name and a member pointer here.
    for (const IntEntry& entry : kInts)
        if (SameText(name, entry.name))
            return cv::BoxValue(this->*entry.member);
    if (SameText(name, u"unitKey"))
        return cv::BoxValue(unitKey);
    if (SameText(name, u"skillLevels"))
        return SkillLevels();
    if (SameText(name, u"flagList"))
        return FlagList();
    if (SameText(name, u"customText"))
        return customText.Get();
    if (SameText(name, u"createdAt"))
        return cv::BoxValue(createdAt);
    if (SameText(name, u"secondTime"))
        return cv::BoxValue(secondTime);
    if (SameText(name, u"dispatchStart"))
        return cv::BoxValue(dispatchStart);
    return nullptr;
}

// Returns an index with a chance proportional to its weight, or -1 when nothing can be picked.
// Zero and negative weights are never picked.
int32_t PickWeightedIndex(cv::List<int32_t>* weights)
{
    if (weights == nullptr || weights->get_Count() == 0)
        return -1;
    // A single entry is settled without drawing a random number.
    if (weights->get_Count() == 1)
        return (*weights)[0] > 0 ? 0 : -1;
    int64_t sum = 0;
    for (int32_t weight : *weights)
        sum += weight > 0 ? weight : 0;
    // The sum is kept in 64 bits so it cannot wrap before this test; Range is given a 32-bit
    // bound.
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
        // With weights 2, 0, 3 the sum is 5: r of 0 or 1 gives index 0, and 2 to 4 gives index 2.
        if (running > r)
            return i;
    }
    return -1;
}
}  // namespace Game
