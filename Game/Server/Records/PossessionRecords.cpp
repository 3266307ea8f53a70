/*
 * Binds the typed members of five possession records to the key texts they are stored under, one
 * row table per class, and gives each class its Fields() over that table. The copy constructors of
 * equipment and materials work through the same rows instead of naming members. Every route
 * lookup, of stages or maps, at the current position or a given one, goes through RouteEntry, so
 * all share its rules for code 100 and positions outside the list. Kind tests build on the current
 * stage id in turn.
 */
#include "Game/Server/Records/PossessionRecords.h"

#include "Game/Common/ServerClock.h"
#include "Game/Data/Model/GrowthBonusTotals.h"
#include "Game/Data/Records/RecordKeys.h"
#include "Game/Server/Records/SmallRecords.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
namespace K = RecordKeys;

// The copy constructor copies through these rows, so a member added to the class needs a row here
// to reach a copy. EquipmentId goes under the shared master_id key, as MaterialId does in the
// material table.
const RecordField kEquipmentRows[] = {
    GAME_RECORD_FIELD(UserEquipmentData, UniqueId, Long, K::uniqueId),
    GAME_RECORD_FIELD(UserEquipmentData, SlotCode, Int, K::slotCode),
    GAME_RECORD_FIELD(UserEquipmentData, EquipmentId, Int, K::masterId),
    GAME_RECORD_FIELD(UserEquipmentData, Count, Int, K::count),
    GAME_RECORD_FIELD(UserEquipmentData, AcquiredAt, Date, K::acquiredAt),
    GAME_RECORD_FIELD(UserEquipmentData, OwnerUnitId, Long, u"owner_unit_id"),
    GAME_RECORD_FIELD(UserEquipmentData, Stat1, Int, u"stat1"),
    GAME_RECORD_FIELD(UserEquipmentData, Stat2, Int, u"stat2"),
    GAME_RECORD_FIELD(UserEquipmentData, Stat3, Int, u"stat3"),
    GAME_RECORD_FIELD(UserEquipmentData, Stat4, Int, u"stat4"),
    GAME_RECORD_FIELD(UserEquipmentData, Stat5, Int, u"stat5"),
    GAME_RECORD_FIELD(UserEquipmentData, Option1, Int, u"option1"),
    GAME_RECORD_FIELD(UserEquipmentData, Option2, Int, u"option2"),
    GAME_RECORD_FIELD(UserEquipmentData, Option3, Int, u"option3"),
    GAME_RECORD_FIELD(UserEquipmentData, Tags, IntList, K::tags),
};

const RecordField kMaterialRows[] = {
    GAME_RECORD_FIELD(UserMaterialData, UniqueId, Long, K::uniqueId),
    GAME_RECORD_FIELD(UserMaterialData, SlotCode, Int, K::slotCode),
    GAME_RECORD_FIELD(UserMaterialData, MaterialId, Int, K::masterId),
    GAME_RECORD_FIELD(UserMaterialData, Count, Int, K::count),
    GAME_RECORD_FIELD(UserMaterialData, AcquiredAt, Date, K::acquiredAt),
};

const RecordField kRouteRows[] = {
    GAME_RECORD_FIELD(UserRouteData, Code, Int, u"route_code"),
    GAME_RECORD_FIELD(UserRouteData, Position, Int, u"route_position"),
    GAME_RECORD_FIELD(UserRouteData, StageIds, IntListLive, u"stage_ids"),
    GAME_RECORD_FIELD(UserRouteData, Property4, Int, u"route_property4"),
    GAME_RECORD_FIELD(UserRouteData, Property5, Int, u"route_property5"),
    GAME_RECORD_FIELD(UserRouteData, Text1, Text, u"route_text1"),
    GAME_RECORD_FIELD(UserRouteData, Text2, Text, u"route_text2"),
    GAME_RECORD_FIELD(UserRouteData, MapIds, IntList, u"map_ids"),
    GAME_RECORD_FIELD(UserRouteData, ExtraIds, IntList, u"extra_ids"),
    GAME_RECORD_FIELD(UserRouteData, Property10, Int, u"route_property10"),
    GAME_RECORD_FIELD(UserRouteData, Property11, Int, K::routeValue),
};

// MemberIds is a LongList because it holds 64-bit unique ids; an IntList row would not match the
// member's type.
const RecordField kPartyRows[] = {
    GAME_RECORD_FIELD(UserPartyData, PartyKind, Int, u"party_kind"),
    GAME_RECORD_FIELD(UserPartyData, PartyNumber, Int, u"party_number"),
    GAME_RECORD_FIELD(UserPartyData, MemberIds, LongList, u"member_ids"),
    GAME_RECORD_FIELD(UserPartyData, IsActive, Int, K::memberFlag),
};

const RecordField kPlacedRows[] = {
    GAME_RECORD_FIELD(UserPlacedObjectData, GroupId, Int, K::characterId),
    GAME_RECORD_FIELD(UserPlacedObjectData, MasterId, Int, K::objectId),
    GAME_RECORD_FIELD(UserPlacedObjectData, Level, Int, K::objectValue),
};

// The entry at a 1-based position of a route list (Code 100: the first entry); 0 outside.
int32_t RouteEntry(cv::List<int32_t>* list, int32_t code, int32_t position)
{
    // A missing list reads like a position outside it, so callers need only test for 0.
    if (list == nullptr)
        return 0;
    // Position is ignored for this code: with [400001,400002] and position 2 the result is still
    // 400001. An empty list gives 0.
    if (code == UserRouteData::kFirstEntryCode)
        return list->get_Count() > 0 ? list->get_Item(0) : 0;
    // For two entries, position 2 passes (1 is below 2) and reads index 1; positions 0 and 3 give
    // 0.
    if (position <= 0 || position - 1 >= list->get_Count())
        return 0;
    return list->get_Item(position - 1);
}
}  // namespace

// The table is a function-local static: built at the first Fields() call and then shared by all
// records of the class, so nothing depends on the order in which globals are initialised.
#define GAME_OWNED_RECORD_BODY(Name, rows)        \
    const RecordFieldTable& Name::Fields()         \
    {                                              \
        static const RecordFieldTable table(rows); \
        return table;                              \
    }
GAME_OWNED_RECORD_BODY(UserEquipmentData, kEquipmentRows)
GAME_OWNED_RECORD_BODY(UserMaterialData, kMaterialRows)
GAME_OWNED_RECORD_BODY(UserRouteData, kRouteRows)
GAME_OWNED_RECORD_BODY(UserPartyData, kPartyRows)
GAME_OWNED_RECORD_BODY(UserPlacedObjectData, kPlacedRows)

UserEquipmentData::UserEquipmentData(int32_t slotCode, int32_t equipmentId, int32_t count)
    : UniqueId(UniqueIdGenerator::Next(kIdKind)), SlotCode(slotCode), EquipmentId(equipmentId), Count(count),
      AcquiredAt(System::DateTime::get_Now())
{
    // Tags is still null at this point, so this call makes the list that the default constructor
    // leaves absent.
    ResetTags();
}

UserEquipmentData::UserEquipmentData(const UserEquipmentData* source)
{
    if (source == nullptr)
        cv::ThrowNullReference();
    // CopyRows takes a non-const source, hence the cast. Members not named in a row keep their
    // default values.
    Fields().CopyRows(this, const_cast<UserEquipmentData*>(source));
}

void UserEquipmentData::Reset()
{
    UniqueId = 0;
    EquipmentId = Count = 0;
    AcquiredAt = System::DateTime();
    OwnerUnitId = 0;
    Stat1 = Stat2 = Stat3 = Stat4 = Stat5 = 0;
    Option1 = Option2 = Option3 = 0;
    ResetTags();
}

void UserEquipmentData::ResetTags()
{
    // An existing list is emptied in place, not replaced. Since a copy holds the same list object
    // as its source, resetting the tags of one resets those of the other.
    if (Tags == nullptr)
        Tags = cv::New<cv::List<int32_t>>();
    else
        Tags->Clear();
    Tags->Add(0);
}

// Unlike a new piece of equipment, a stack takes its unique id from the caller; none is drawn from
// UniqueIdGenerator.
UserMaterialData::UserMaterialData(int32_t slotCode, int64_t uniqueId, int32_t materialId, int32_t count)
    : UniqueId(uniqueId), SlotCode(slotCode), MaterialId(materialId), Count(count), AcquiredAt(ServerClock::Now())
{
}

UserMaterialData::UserMaterialData(const UserMaterialData* source)
{
    if (source == nullptr)
        cv::ThrowNullReference();
    Fields().CopyRows(this, const_cast<UserMaterialData*>(source));
}

void UserMaterialData::Reset()
{
    UniqueId = 0;
    MaterialId = Count = 0;
    AcquiredAt = System::DateTime();
}

// Makes new lists instead of clearing the old ones, so a list handed out earlier keeps its entries
// but no longer belongs to this record.
void UserRouteData::Init()
{
    Code = Position = Property4 = Property5 = Property10 = Property11 = 0;
    StageIds = cv::New<cv::List<int32_t>>();
    MapIds = cv::New<cv::List<int32_t>>();
    ExtraIds = cv::New<cv::List<int32_t>>();
    Text1 = Text2 = cv::EmptyString();
}

int32_t UserRouteData::GetCurrentStageId() const { return RouteEntry(StageIds, Code, Position); }
int32_t UserRouteData::GetStageIdAt(int32_t position) const { return RouteEntry(StageIds, Code, position); }
int32_t UserRouteData::GetCurrentMapId() const { return RouteEntry(MapIds, Code, Position); }
int32_t UserRouteData::GetMapIdAt(int32_t position) const { return RouteEntry(MapIds, Code, position); }

int32_t UserRouteData::GetCurrentKind() const
{
    // Tested before the stage lookup, so a route with this code is kind 1 even when StageIds is
    // empty.
    if (Code == kFirstEntryCode)
        return 1;
    const int32_t stageId = GetCurrentStageId();
    // Id 0 means no current stage and is answered here, without asking for the category of an id
    // that names no stage.
    return stageId == 0 ? 0 : GrowthKindNames::StageCategory(stageId);
}

bool UserRouteData::IsKind1Or3() const
{
    const int32_t kind = GetCurrentKind();
    return kind == 1 || kind == 3;
}

UserPartyData::UserPartyData(int32_t kind, int32_t number, int32_t slotCount, int32_t active)
    : PartyKind(kind), PartyNumber(number), MemberIds(cv::New<cv::List<int64_t>>()), IsActive(active)
{
    // A slotCount of 5 gives five ids of 0; with 0 or a negative count the loop does not run and
    // the list stays empty.
    for (int32_t i = 0; i < slotCount; ++i)
        MemberIds->Add(0);
}

// Overwrites in place because the list's length is the party's slot count: [11,12,13] becomes
// [0,0,0], where clearing the list would lose the slots.
void UserPartyData::ClearMembers()
{
    for (int32_t i = 0; i < MemberIds->get_Count(); ++i)
        MemberIds->set_Item(i, 0);
}

// Each call registers one class, so a record class added to this file needs its own line here.
void RegisterPossessionRecords(cv::Image* image)
{
    cv::RegisterClass<UserEquipmentData>(image);
    cv::RegisterClass<UserMaterialData>(image);
    cv::RegisterClass<UserRouteData>(image);
    cv::RegisterClass<UserPartyData>(image);
    cv::RegisterClass<UserPlacedObjectData>(image);
}
}  // namespace Game
