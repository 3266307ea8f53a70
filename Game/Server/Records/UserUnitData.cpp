/*
 * Holds the data of one owned unit and offers three ways to reach it. The row table ties members
 * to the server's key texts, From fills a new unit from a server record by position, and
 * GetEntryValue finds a value by its member name. The three lists are kept by hand, so a new
 * property has to be added to each that should know it. Lists arrive as JSON text and times as
 * Unix seconds, and small helpers turn missing ones into an empty list or the default time.
 */
#include "Game/Server/Records/UserUnitData.h"

#include <algorithm>
#include <string_view>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Records/RecordKeys.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
UserUnitData::UserUnitData()
    : skillLevels(cv::New<cv::List<int32_t>>()), flagList(cv::New<cv::List<int32_t>>())
{
}

namespace
{
namespace K = RecordKeys;
// The rows stand in the order of the indexes 0 to 22 that From reads, one less than the property
// numbers: skillLevels is property 16, row 15 here and index 15 there. Keep both in step when a
// row is added or moved.
const RecordField kUnitRows[] = {
    GAME_RECORD_FIELD(UserUnitData, unitKey, Long, u"unit_unique_id"),
    GAME_RECORD_FIELD(UserUnitData, category, Int, K::slotCode),
    GAME_RECORD_FIELD(UserUnitData, characterId, Int, K::masterId),
    GAME_RECORD_FIELD(UserUnitData, state, Int, u"unit_state"),
    GAME_RECORD_FIELD(UserUnitData, level, Int, K::level),
    GAME_RECORD_FIELD(UserUnitData, statA, Int, u"unit_stat_a"),
    GAME_RECORD_FIELD(UserUnitData, statB, Int, u"unit_stat_b"),
    GAME_RECORD_FIELD(UserUnitData, xp, Int, K::unitXp),
    GAME_RECORD_FIELD(UserUnitData, band, Int, K::bandId),
    GAME_RECORD_FIELD(UserUnitData, levelCap, Int, K::levelCap),
    GAME_RECORD_FIELD(UserUnitData, allocated1, Int, u"allocated_1"),
    GAME_RECORD_FIELD(UserUnitData, allocated2, Int, u"allocated_2"),
    GAME_RECORD_FIELD(UserUnitData, allocated3, Int, u"allocated_3"),
    GAME_RECORD_FIELD(UserUnitData, growthPoints, Int, u"growth_points"),
    GAME_RECORD_FIELD(UserUnitData, skillPoints, Int, u"skill_points"),
    GAME_RECORD_FIELD(UserUnitData, skillLevels, IntList, u"unit_skill_levels"),
    GAME_RECORD_FIELD(UserUnitData, condition, Int, u"unit_condition"),
    GAME_RECORD_FIELD(UserUnitData, property18, Int, u"unit_value18"),
    GAME_RECORD_FIELD(UserUnitData, createdAt, Date, K::acquiredAt),
    GAME_RECORD_FIELD(UserUnitData, customFlag, Int, u"custom_flag"),
    GAME_RECORD_FIELD(UserUnitData, customText, Text, u"custom_text"),
    GAME_RECORD_FIELD(UserUnitData, flagList, IntList, K::tags),
    GAME_RECORD_FIELD(UserUnitData, secondTime, Date, u"second_time"),
};
}  // namespace

const RecordFieldTable& UserUnitData::Fields()
{
    // Built on the first call and then shared by all units.
    static const RecordFieldTable table(kUnitRows);
    return table;
}

cv::List<int32_t>* UserUnitData::SkillLevels()
{
    // Only a null list is filled. The empty list the constructor makes is returned as it is, with
    // no slots. The new list is stored in the member, so changes made through the returned pointer
    // reach the unit.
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
bool SameText(cv::Str text, std::u16string_view units)
{
    // The length test comes first because std::equal reads units.size() characters of the text.
    // The match is exact, including case.
    return static_cast<size_t>(text.Length()) == units.size() &&
           std::equal(units.begin(), units.end(), text.Chars());
}
}  // namespace

namespace
{
cv::List<int32_t>* IntList(cv::Str json)
{
    if (cv::Str::IsNullOrEmpty(json))
        return cv::New<cv::List<int32_t>>();
    cv::List<int32_t>* list = JsonUtil::Deserialize<cv::List<int32_t>>(json);
    // A null result also becomes a new list, so a unit built by From does not reach the 1, 1, 1, 1
    // fallback of SkillLevels.
    return list != nullptr ? list : cv::New<cv::List<int32_t>>();
}

System::DateTime FromUnixSeconds(int64_t seconds)
{
    // Zero stands for no time and gives 2000-01-01 instead of the start of 1970. Other values are
    // scaled for the millisecond clock: 1700000000 becomes 1700000000000.
    return seconds == 0 ? UserUnitData::DefaultTime() : ServerClockState::FromUnixMillis(seconds * 1000);
}
}  // namespace

UserUnitData* UserUnitData::From(System::Object* source)
{
    if (source == nullptr)
        return nullptr;
    // Returns the same object, not a copy, so changes to the result also change the source.
    if (auto* data = cv::As<UserUnitData>(source))
        return data;
    ServerRecord* record = ServerRecords::One(source);
    using R = ServerRecords;
    // dispatchStart is not read from the record and keeps the default time.
    auto* data = cv::New<UserUnitData>();
    data->unitKey = R::Long(record, 0);
    data->category = R::Int(record, 1);
    data->characterId = R::Int(record, 2);
    data->state = R::Int(record, 3);
    data->level = R::Int(record, 4);
    data->statA = R::Int(record, 5);
    data->statB = R::Int(record, 6);
    data->xp = R::Int(record, 7);
    data->band = R::Int(record, 8);
    data->levelCap = R::Int(record, 9);
    data->allocated1 = R::Int(record, 10);
    data->allocated2 = R::Int(record, 11);
    data->allocated3 = R::Int(record, 12);
    data->growthPoints = R::Int(record, 13);
    data->skillPoints = R::Int(record, 14);
    data->skillLevels = IntList(R::Text(record, 15));
    data->condition = R::Int(record, 16);
    data->property18 = R::Int(record, 17);
    data->createdAt = FromUnixSeconds(R::Long(record, 18));
    data->customFlag = R::Int(record, 19);
    // A null text is replaced by the empty string, the member's own default.
    data->customText = R::Text(record, 20).IsNull() ? cv::Str(cv::EmptyString()) : R::Text(record, 20);
    data->flagList = IntList(R::Text(record, 21));
    data->secondTime = FromUnixSeconds(R::Long(record, 22));
    return data;
}

System::Object* UserUnitData::GetEntryValue(cv::Str name)
{
    if (cv::Str::IsNullOrEmpty(name))
        return nullptr;
    struct IntEntry
    {
        const char16_t* name;
        int32_t UserUnitData::* member;
    };
    // Pairs each int32_t member's name with a pointer to that member, so one loop serves them all.
    // The names are the C++ member names, not the server's keys: growthPoints is found,
    // growth_points is not.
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
    for (const IntEntry& entry : kInts)
        if (SameText(name, entry.name))
            return cv::BoxValue(this->*entry.member);
    if (SameText(name, u"unitKey"))
        return cv::BoxValue(unitKey);
    // The lists go through their accessors, so asking for a null one creates and stores it. This
    // is why the method is not const.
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
    // Reachable by name here although it has no row in the key table.
    if (SameText(name, u"dispatchStart"))
        return cv::BoxValue(dispatchStart);
    return nullptr;
}
}  // namespace Game
