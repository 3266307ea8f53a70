/*
 * Reads, checks and writes the profile's members by name, lists its keyed fields, and works out
 * the three capacities. One macro list, GAME_PROFILE_MEMBERS, expands into the index enum, the
 * name and kind rows and the switch cases, so an index found by IndexOf means the same member in
 * each of them. SetMember goes through Accepts first, which matches the value's boxed type against
 * the member's kind. PlayerLevelInfo combines the levels of its record with the master tables, so
 * Recompute has to run after a level or bonus changes.
 */
#include "Game/Player/Profile/UserProfileData.h"

#include <vector>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/ProfileRecords.h"
#include "Game/Data/Records/RecordKeys.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// The macro list names these enumerators and also pastes them into the GET and SET macro names, so
// a new kind needs an enumerator here, a case in KindAccepts and one macro of each sort.
enum class MemberKind
{
    Long,
    Int,
    Text,
    Date
};

// Numbers the members from 0 in list order: kPlayerId is 0, kName 1 and kCounter24 23, which
// leaves kMemberCount at 24.
enum MemberIndex : int32_t
{
#define GAME_PROFILE_INDEX(name, kind) k##name,
    GAME_PROFILE_MEMBERS(GAME_PROFILE_INDEX)
#undef GAME_PROFILE_INDEX
    kMemberCount
};

struct MemberRow
{
    const char16_t* name;
    MemberKind kind;
};

// The empty char16_t literal joins the stringized name and makes the whole text char16_t. A row's
// position equals its MemberIndex, which Accepts relies on.
constexpr MemberRow kMembers[] = {
#define GAME_PROFILE_ROW(name, kind) {u"" #name, MemberKind::kind},
    GAME_PROFILE_MEMBERS(GAME_PROFILE_ROW)
#undef GAME_PROFILE_ROW
};
static_assert(std::size(kMembers) == kMemberCount);

const RecordField kProfileRows[] = {
    GAME_RECORD_FIELD(UserProfileData, PlayerId, Long, RecordKeys::userId),
    GAME_RECORD_FIELD(UserProfileData, Name, Text, RecordKeys::profileText),
    GAME_RECORD_FIELD(UserProfileData, ProfileNumber, Int, u"profile_value3"),
    GAME_RECORD_FIELD(UserProfileData, CurrencyA, Int, u"profile_value4"),
    GAME_RECORD_FIELD(UserProfileData, CurrencyB, Int, u"profile_value5"),
    GAME_RECORD_FIELD(UserProfileData, Counter6, Int, u"profile_value6"),
    GAME_RECORD_FIELD(UserProfileData, Counter7, Int, u"profile_value7"),
    GAME_RECORD_FIELD(UserProfileData, Counter8, Int, u"profile_value8"),
    GAME_RECORD_FIELD(UserProfileData, Counter9, Int, u"profile_value9"),
    GAME_RECORD_FIELD(UserProfileData, LevelC, Int, u"step_1"),
    GAME_RECORD_FIELD(UserProfileData, LevelA, Int, u"step_2"),
    GAME_RECORD_FIELD(UserProfileData, ModeCode, Int, u"state_code"),
    GAME_RECORD_FIELD(UserProfileData, CreatedAt, Date, u"profile_time13"),
    GAME_RECORD_FIELD(UserProfileData, StateCode, Int, u"profile_value14"),
    GAME_RECORD_FIELD(UserProfileData, ProgressStep, Int, RecordKeys::count),
    GAME_RECORD_FIELD(UserProfileData, LevelB, Int, u"step_3"),
    GAME_RECORD_FIELD(UserProfileData, Stamina, Int, u"profile_value17"),
    GAME_RECORD_FIELD(UserProfileData, StaminaTime, Date, u"profile_time18"),
    GAME_RECORD_FIELD(UserProfileData, Counter19, Int, u"profile_value19"),
    GAME_RECORD_FIELD(UserProfileData, DateStamp, Date, u"profile_time20"),
    GAME_RECORD_FIELD(UserProfileData, Counter21, Int, u"profile_value21"),
    GAME_RECORD_FIELD(UserProfileData, TagText, Text, RecordKeys::commentText),
    GAME_RECORD_FIELD(UserProfileData, Counter23, Int, RecordKeys::sharedValue23),
    GAME_RECORD_FIELD(UserProfileData, Counter24, Int, RecordKeys::sharedValue24),
};
// Compares the counts only: a row with a wrong member, kind or position still compiles.
static_assert(std::size(kProfileRows) == kMemberCount);

struct MemberStatics
{
    cv::List<cv::Str>* names = nullptr;
};

// The member's index; -1 for a name that is none (null included).
int32_t IndexOf(cv::Str name)
{
    // The list is filled from kMembers in order, so a position in it is also a MemberIndex.
    cv::List<cv::Str>* names = UserProfileData::MemberNames();
    for (int32_t i = 0; i < kMemberCount; ++i)
        if ((*names)[i] == name)
            return i;
    return -1;
}

template <class T>
bool IsBoxOf(System::Object* value)
{
    // Null is ruled out first because GetClass is called on the value, so null never fits a number
    // or date member.
    return value != nullptr && cv::CanUnboxAs(value->GetClass(), cv::TypeOf<T>());
}

bool KindAccepts(MemberKind kind, System::Object* value)
{
    switch (kind)
    {
    case MemberKind::Long:
        // An int32 passes as well because widening loses nothing; an int64 offered to an Int
        // member is refused even when its number would fit.
        return IsBoxOf<int64_t>(value) || IsBoxOf<int32_t>(value);
    case MemberKind::Int:
        return IsBoxOf<int32_t>(value);
    case MemberKind::Text:
        // As gives null for an object of another type, so a null value has to be accepted before
        // the cast is tested.
        return value == nullptr || cv::As<System::String>(value) != nullptr;
    case MemberKind::Date:
        return IsBoxOf<System::DateTime>(value);
    }
    return false;
}


// The three capacity tables share one layout; a level's capacity, or the fallbacks.
template <class Table>
int32_t CapacityOf(Table* table, int32_t level, int32_t bonus, int32_t emptyDefault)
{
    if (table == nullptr || table->Count() < 1)
        return emptyDefault;
    // With a row capacity of 30 and a bonus of 5 + 5 the result is 40. If the level has no row,
    // the first row's 30 would come back without the 10.
    if (auto* row = table->GetByNumber(level))
        return row->capacity + bonus;
    return table->GetAt(0)->capacity;
}
}  // namespace

const RecordFieldTable& UserProfileData::Fields()
{
    static const RecordFieldTable table(kProfileRows);
    return table;
}

cv::List<cv::Str>* UserProfileData::MemberNames()
{
    MemberStatics& statics = cv::Statics<MemberStatics>();
    // Built on the first call and stored only once it is full. Callers get the shared list itself,
    // so changing it would break IndexOf.
    if (statics.names == nullptr)
    {
        auto* names = cv::New<cv::List<cv::Str>>();
        for (const MemberRow& row : kMembers)
            names->Add(cv::NewString(row.name, static_cast<int32_t>(std::char_traits<char16_t>::length(row.name))));
        statics.names = names;
    }
    return statics.names;
}

System::Object* UserProfileData::GetMember(cv::Str name)
{
    // The kind selects the macro by token pasting: Stamina with Int becomes a case that returns
    // the field boxed as int32. Every case returns, so none needs a break.
    switch (IndexOf(name))
    {
#define GAME_PROFILE_GET_Long(field) return cv::BoxValue<int64_t>(field);
#define GAME_PROFILE_GET_Int(field) return cv::BoxValue<int32_t>(field);
#define GAME_PROFILE_GET_Text(field) return field.Get();
#define GAME_PROFILE_GET_Date(field) return cv::BoxValue<System::DateTime>(field);
#define GAME_PROFILE_GET(name, kind) \
    case k##name:                    \
        GAME_PROFILE_GET_##kind(name)
        GAME_PROFILE_MEMBERS(GAME_PROFILE_GET)
#undef GAME_PROFILE_GET
#undef GAME_PROFILE_GET_Long
#undef GAME_PROFILE_GET_Int
#undef GAME_PROFILE_GET_Text
#undef GAME_PROFILE_GET_Date
    default:
        return nullptr;
    }
}

bool UserProfileData::Accepts(cv::Str name, System::Object* value)
{
    const int32_t index = IndexOf(name);
    return index >= 0 && KindAccepts(kMembers[index].kind, value);
}

bool UserProfileData::SetMember(cv::Str name, System::Object* value)
{
    // The unboxing below depends on this check for the value's type, and a refused value leaves
    // the record as it was.
    if (!Accepts(name, value))
        return false;
    switch (IndexOf(name))
    {
// The value may be a boxed int64 or int32 here, so it cannot be unboxed as one fixed type like the
// Int members.
#define GAME_PROFILE_SET_Long(field) field = ExactLong(value);
#define GAME_PROFILE_SET_Int(field) field = cv::UnboxAs<int32_t>(value);
#define GAME_PROFILE_SET_Text(field) field = cv::Str(cv::As<System::String>(value));
#define GAME_PROFILE_SET_Date(field) field = cv::UnboxAs<System::DateTime>(value);
#define GAME_PROFILE_SET(name, kind) \
    case k##name:                    \
        GAME_PROFILE_SET_##kind(name) break;
        GAME_PROFILE_MEMBERS(GAME_PROFILE_SET)
#undef GAME_PROFILE_SET
#undef GAME_PROFILE_SET_Long
#undef GAME_PROFILE_SET_Int
#undef GAME_PROFILE_SET_Text
#undef GAME_PROFILE_SET_Date
    default:
        return false;
    }
    return true;
}

PlayerLevelInfo::PlayerLevelInfo() : PlayerLevelInfo(nullptr) {}

PlayerLevelInfo::PlayerLevelInfo(UserProfileData* adopted)
    : record(adopted != nullptr ? adopted : cv::New<UserProfileData>()), createdAt(System::DateTime::get_Now())
{
    // Needs record to be set already, since the levels are read through it. The bonuses are still
    // 0, so the first capacities contain none.
    Recompute();
}

void PlayerLevelInfo::Recompute()
{
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    CapacityC = CapacityOf(data->get_LevelCostTableC(), record->LevelC, bonusC1 + bonusC2, kDefaultStorageCapacity);
    CapacityB = CapacityOf(data->get_LevelCostTableB(), record->LevelB, bonusB1 + bonusB2, kDefaultStorageCapacity);
    CapacityA = CapacityOf(data->get_LevelCostTableA(), record->LevelA, bonusA, kDefaultUnitCapacity);
}
const RecordFieldTable& UserProfileRecord::Fields()
{
#define GAME_PROFILE_MIRROR_ROW(member, kind) GAME_RECORD_FIELD(UserProfileRecord, member, kind, nullptr)
    // The rows are written with null keys; the key texts come from UserProfileData's table, so the
    // order here has to follow that table.
    static const std::vector<RecordField> rows = MirrorRows(
        UserProfileData::Fields(),
        {GAME_PROFILE_MIRROR_ROW(PlayerId, Long), GAME_PROFILE_MIRROR_ROW(Name, Text),
         GAME_PROFILE_MIRROR_ROW(ProfileNumber, Int), GAME_PROFILE_MIRROR_ROW(CurrencyA, Int),
         GAME_PROFILE_MIRROR_ROW(CurrencyB, Int), GAME_PROFILE_MIRROR_ROW(Counter6, Int),
         GAME_PROFILE_MIRROR_ROW(Counter7, Int), GAME_PROFILE_MIRROR_ROW(Counter8, Int),
         GAME_PROFILE_MIRROR_ROW(Counter9, Int), GAME_PROFILE_MIRROR_ROW(LevelC, Int),
         GAME_PROFILE_MIRROR_ROW(LevelA, Int), GAME_PROFILE_MIRROR_ROW(ModeCode, Int),
         GAME_PROFILE_MIRROR_ROW(CreatedAt, Time), GAME_PROFILE_MIRROR_ROW(StateCode, Int),
         GAME_PROFILE_MIRROR_ROW(ProgressStep, Int), GAME_PROFILE_MIRROR_ROW(LevelB, Int),
         GAME_PROFILE_MIRROR_ROW(Stamina, Int), GAME_PROFILE_MIRROR_ROW(StaminaTime, Time),
         GAME_PROFILE_MIRROR_ROW(Counter19, Int), GAME_PROFILE_MIRROR_ROW(DateStamp, TimeNumber),
         GAME_PROFILE_MIRROR_ROW(Counter21, Int), GAME_PROFILE_MIRROR_ROW(TagText, Text),
         GAME_PROFILE_MIRROR_ROW(Counter23, Int), GAME_PROFILE_MIRROR_ROW(Counter24, Int)});
#undef GAME_PROFILE_MIRROR_ROW
    // The table receives a pointer into rows, so rows is static too; being constructed first, it
    // is also destroyed last.
    static const RecordFieldTable table(rows.data(), static_cast<int32_t>(rows.size()));
    return table;
}

}  // namespace Game
