// The player's possession records (equipment, stacks, route, parties, placements) and the small
// record types beside the readers: constructors and resets, the shared tag list, route position
// reads, 64-bit member ids, the owned feature's creation and the positional entry's row form.
#include <gtest/gtest.h>

#include <string>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/Data/Items/UserItemData.h"
#include "Game/Server/Records/MirrorRecords.h"
#include "Game/Server/Records/PossessionRecords.h"
#include "Game/Server/Records/SmallRecordTypes.h"
#include "Game/Server/Records/SmallRecords.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Kits/Corvic/Runtime.h"

namespace PossessionRecordTests
{
using namespace Game;
using GameTests::Utf8;

// Every test here creates managed objects with cv::New, so the runtime is brought up in SetUp,
// which runs before each test body.
class PossessionRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

// Keys are passed as the cv::Str itself; where a value parameter wants a System::Object*, callers
// add .Get() to hand over the string object.
cv::Str Text(const char* text) { return cv::Str(text); }


// Comparing serialized text checks a whole list or record at once, including its field names and
// their order.
std::string Json(System::Object* value) { return Utf8(JsonUtil::Serialize(value)); }

TEST_F(PossessionRecordTest, EquipmentTagsResetAndSharedCopies)
{
    // The parameterless constructor leaves Tags null, while the value constructor below gives a
    // list holding a single 0. Code that adds tags must know which of the two made the record.
    auto* fresh = cv::New<UserEquipmentData>();
    EXPECT_EQ(fresh->Tags, nullptr) << "no tags until written";
    EXPECT_EQ(fresh->AcquiredAt.get_Ticks(), 0) << "the minimum time";

    // No id is passed in: the constructor generates one, and its kind can be read back from the id
    // itself.
    auto* piece = cv::New<UserEquipmentData>(3, 210001, 2);
    EXPECT_EQ(Json(piece->Tags), "[0]");
    EXPECT_EQ(UniqueIdGenerator::KindOf(piece->UniqueId), 4);
    piece->OwnerUnitId = 77;
    piece->Stat3 = 9;
    piece->Option2 = 5;
    piece->Tags->Add(4);

    // The copy constructor takes over the list pointer, not the list's contents. A 6 added through
    // the original therefore appears in the copy as well: [0], then 4 before the copy, then 6
    // after it.
    auto* copy = cv::New<UserEquipmentData>(piece);
    EXPECT_EQ(copy->UniqueId, piece->UniqueId);
    EXPECT_EQ(copy->Stat3, 9);
    EXPECT_EQ(copy->Tags, piece->Tags) << "a copy shares the tag list";
    piece->Tags->Add(6);
    EXPECT_EQ(Json(copy->Tags), "[0,4,6]");

    // Reset refills the existing list with a single 0 instead of assigning a new one. Had it
    // assigned a new list, the copy would still read [0,4,6] below.
    piece->Reset();
    EXPECT_EQ(piece->SlotCode, 3) << "reset keeps the slot";
    EXPECT_EQ(piece->UniqueId, 0);
    EXPECT_EQ(piece->EquipmentId, 0);
    EXPECT_EQ(piece->Count, 0);
    // The three fields held 77, 9 and 5, so a sum of 0 means that none of those values survived.
    EXPECT_EQ(piece->OwnerUnitId + piece->Stat3 + piece->Option2, 0);
    EXPECT_EQ(Json(piece->Tags), "[0]");
    EXPECT_EQ(Json(copy->Tags), "[0]") << "the shared list was emptied in place";

    // The id is far beyond 32 bits, so a constructor or copy that narrowed it would show up in the
    // comparison below.
    auto* stack = cv::New<UserMaterialData>(2, 9000000000000001, 220009, 40);
    auto* stackCopy = cv::New<UserMaterialData>(stack);
    stack->Reset();
    EXPECT_EQ(stack->SlotCode, 2);
    EXPECT_EQ(stack->UniqueId + stack->MaterialId + stack->Count, 0);
    // The copy was made before the original was reset, and it keeps its own id because plain
    // fields are copied by value.
    EXPECT_EQ(stackCopy->UniqueId, 9000000000000001);

    // Keyed access over the shared keys; the list reads back as its JSON text.
    EXPECT_EQ(GameTests::KeyList(fresh->GetKeys()),
              "unique_id,slot_code,master_id,count,acquired_at,owner_unit_id,stat1,stat2,stat3,stat4,stat5,option1,"
              "option2,option3,tags");
    // This record was made without a tag list, so the keyed write has to parse the text and create
    // the list, not fill an existing one.
    fresh->SetValue(Text("tags"), Text("[1,2]").Get());
    // Times go in by key as Unix milliseconds and come out as a boxed DateTime: 1500000000000 ms
    // is 1500000000 s after 1970, which is 2017-07-14 02:40:00 UTC.
    fresh->SetValue(Text("acquired_at"), cv::BoxValue<int64_t>(1500000000000));
    EXPECT_EQ(Utf8(cv::Str(cv::Cast<System::String>(fresh->GetValue(Text("tags"))))), "[1,2]");
    EXPECT_EQ(cv::UnboxAs<System::DateTime>(fresh->GetValue(Text("acquired_at"))), System::DateTime(2017, 7, 14, 2, 40, 0));
    EXPECT_EQ(GameTests::KeyList(stack->GetKeys()), "unique_id,slot_code,master_id,count,acquired_at");
}

// The item stack is the material stack's twin over the same five keys: made with its values (the
// device's time), copied whole, reset to its slot, filled by key with the stacks' conversions.
TEST_F(PossessionRecordTest, ItemStacksAreKeyedOverTheStackKeys)
{
    auto* fresh = cv::New<UserItemData>();
    EXPECT_EQ(fresh->timeStamp.get_Ticks(), 0) << "the minimum time";
    EXPECT_EQ(GameTests::KeyList(fresh->GetKeys()), "unique_id,slot_code,master_id,count,acquired_at");
    // This compares pointers: two instances return the very same list object, so a caller that
    // changed it would change the keys of every item stack.
    EXPECT_EQ(fresh->GetKeys(), cv::New<UserItemData>()->GetKeys()) << "one list for the class";

    // The clock is read before the constructor runs, which makes it a lower bound. The check is
    // "not earlier" because both readings may fall on the same tick.
    const System::DateTime before = System::DateTime::get_Now();
    auto* stack = cv::New<UserItemData>(2, 9000000000000001, 203001, 40);
    EXPECT_GE(stack->timeStamp.get_Ticks(), before.get_Ticks()) << "obtained now";
    // The copy has to be taken before Reset, so that the checks below can show it does not follow
    // the original.
    auto* copy = cv::New<UserItemData>(stack);
    stack->Reset();
    EXPECT_EQ(stack->kind, 2) << "reset keeps the slot";
    // All of these must be zero for the sum to be; the time goes back to the minimum date, not to
    // the Unix epoch.
    EXPECT_EQ(stack->key + stack->itemId + stack->count + stack->timeStamp.get_Ticks(), 0);
    EXPECT_EQ(copy->key, 9000000000000001);
    EXPECT_EQ(copy->itemId, 203001);
    EXPECT_EQ(copy->count, 40);
    // The cast gives the null pointer a type, so that the copy constructor is the one chosen.
    // Copying from null throws; it does not give an empty stack.
    EXPECT_THROW(cv::New<UserItemData>(static_cast<const UserItemData*>(nullptr)), System::NullReferenceException*);

    // Each row writes one value under one key and names the JSON fragment that must result.
    // Numeric text is parsed, true becomes 1, null and empty text become 0, and 0 milliseconds is
    // the start of 1970. The fragments also show which field each key reaches, such as master_id
    // to itemId.
    const struct
    {
        const char* key;
        System::Object* value;
        const char* json;
    } cases[] = {
        {"unique_id", Text("9000000000000001").Get(), R"("key":9000000000000001)"},
        {"slot_code", cv::BoxValue<bool>(true), R"("kind":1)"},
        {"master_id", Text("12").Get(), R"("itemId":12)"},
        {"count", nullptr, R"("count":0)"},
        {"count", Text("").Get(), R"("count":0)"},
        {"acquired_at", cv::BoxValue<int64_t>(0), R"("timeStamp":"1970-01-01T00:00:00")"},
        {"acquired_at", cv::BoxValue<int64_t>(1500000000000), R"("timeStamp":"2017-07-14T02:40:00")"},
    };
    for (const auto& c : cases)
    {
        auto* item = cv::New<UserItemData>();
        // The count starts at 5 so that the rows expecting 0 prove a write took place; with the
        // default of 0 an ignored null or empty text would pass too.
        item->count = 5;
        item->SetValue(Text(c.key), c.value);
        EXPECT_NE(Json(item).find(c.json), std::string::npos) << c.key << ": " << Json(item);
    }
    auto* item = cv::New<UserItemData>();
    item->SetValue(Text("unique_id"), cv::BoxValue<int64_t>(9000000000000001));
    item->SetValue(Text("acquired_at"), cv::BoxValue<int64_t>(1500000000000));
    EXPECT_EQ(cv::UnboxAs<int64_t>(item->GetValue(Text("unique_id"))), 9000000000000001);
    EXPECT_EQ(item->GetValue(Text("unique_id"))->GetClass(), cv::TypeOf<int64_t>()) << "boxed at its own type";
    EXPECT_EQ(cv::UnboxAs<System::DateTime>(item->GetValue(Text("acquired_at"))), System::DateTime(2017, 7, 14, 2, 40, 0));
    // 300000000000000000 ms is about 9.5 million years, far past the year 9999 where DateTime
    // ends, so the write throws.
    EXPECT_THROW(item->SetValue(Text("acquired_at"), cv::BoxValue<int64_t>(300000000000000000)), System::ArgumentException*);
    EXPECT_THROW(item->SetValue(Text("count"), Text("many").Get()), System::ArgumentException*);
    // A known count of 7 is stored first, so that the refused writes after it can be shown to
    // leave the field alone.
    item->SetValue(Text("count"), Text("7").Get());
    // These are one above the largest 32-bit value, one below the smallest, and 2 to the power 32,
    // which would wrap to 0 if only its low bits were kept.
    for (const char* past : {"2147483648", "-2147483649", "4294967296"})
        EXPECT_THROW(item->SetValue(Text("count"), Text(past).Get()), System::ArgumentException*) << past;
    // The same limit holds for a boxed 64-bit number, not just for text.
    EXPECT_THROW(item->SetValue(Text("count"), cv::BoxValue<int64_t>(INT64_C(4294967296))), System::ArgumentException*);
    EXPECT_EQ(item->count, 7) << "a count past 32 bits is refused, not wrapped";
    EXPECT_EQ(cv::UnboxAs<System::DateTime>(item->GetValue(Text("acquired_at"))), System::DateTime(2017, 7, 14, 2, 40, 0))
        << "a refused time keeps the old one";
    // Reading an unknown key gives null and does not throw, so a misspelt key is not reported by
    // the read.
    EXPECT_EQ(item->GetValue(Text("Count")), nullptr) << "keys are case-sensitive";
    item->SetValue(cv::Str(), cv::BoxValue<int32_t>(3));
    EXPECT_EQ(item->count, 7) << "a null key sets nothing";
}

TEST_F(PossessionRecordTest, RoutePositionReadsAndKinds)
{
    // For code 7 the position counts from 1: position 3 of three stages reads 411005, while 0, -2
    // and 4 fall outside the list and give id 0 and kind 0. The kind follows from the id that was
    // read, and 999 fits no range, so it gives 0. Code 100 differs twice: it reads the first entry
    // whatever the position, and an id outside the ranges gives kind 1.
    const struct
    {
        int32_t code, position;
        const char* stages;
        int32_t current, kind;
    } cases[] = {
        {7, 3, "[400001,400002,411005]", 411005, 2},
        {7, 1, "[400001,400002,411005]", 400001, 1},
        {7, 4, "[400001,400002,411005]", 0, 0},
        {7, 0, "[400001,400002,411005]", 0, 0},
        {7, -2, "[400001,400002,411005]", 0, 0},
        {7, 2, "[430001,999]", 999, 0},
        {7, 1, "[430001,999]", 430001, 3},
        {100, 3, "[999,400002]", 999, 1},  // the first entry whatever the position; kind 1 outside every range
        {100, 0, "[610001]", 610001, 1},
    };
    for (const auto& c : cases)
    {
        auto* route = cv::New<UserRouteData>();
        route->SetValue(Text("route_code"), cv::BoxValue<int32_t>(c.code));
        route->SetValue(Text("route_position"), cv::BoxValue<int32_t>(c.position));
        route->SetValue(Text("stage_ids"), Text(c.stages).Get());
        // Stages and maps are given the same ids, so one expected value serves both readers.
        route->SetValue(Text("map_ids"), Text(c.stages).Get());
        const std::string at = std::to_string(c.code) + "/" + std::to_string(c.position) + " " + c.stages;
        EXPECT_EQ(route->GetCurrentStageId(), c.current) << at;
        EXPECT_EQ(route->GetCurrentMapId(), c.current) << at;
        EXPECT_EQ(route->GetCurrentKind(), c.kind) << at;
        // The expected answer is worked out from the row's kind, so kinds 0 and 2 must both give
        // false.
        EXPECT_EQ(route->IsKind1Or3(), c.kind == 1 || c.kind == 3) << at;
    }
    auto* route = cv::New<UserRouteData>();
    route->SetValue(Text("stage_ids"), Text("[400001,400002]").Get());
    // Positions start at 1 here too, so 2 is the second entry. A position outside the list, like
    // position 1 of the map list that was not set, gives 0 and does not throw.
    EXPECT_EQ(route->GetStageIdAt(2), 400002);
    EXPECT_EQ(route->GetMapIdAt(1), 0);
    // The two lists read back differently by key: stage_ids gives the list object itself, so a
    // change made through it alters the route, while map_ids gives JSON text. Index 0 of the list
    // is position 1 of the route.
    auto* live = cv::Cast<cv::List<int32_t>>(route->GetValue(Text("stage_ids")));
    live->set_Item(0, 400009);
    EXPECT_EQ(route->GetStageIdAt(1), 400009) << "the stage list is handed out live";
    EXPECT_EQ(Utf8(cv::Str(cv::Cast<System::String>(route->GetValue(Text("map_ids"))))), "[]");
    // Init leaves the lists empty and the texts empty, none of them null, and clears the stage ids
    // written above.
    route->Init();
    EXPECT_EQ(Json(route), R"({"Code":0,"Position":0,"StageIds":[],"Property4":0,"Property5":0,"Text1":"","Text2":"",)"
                           R"("MapIds":[],"ExtraIds":[],"Property10":0,"Property11":0})");
}

TEST_F(PossessionRecordTest, PartyMembersAndPlacedObjects)
{
    // The third argument sets the number of member slots: 5 gives five zeros, and the 0 further
    // down gives an empty list.
    auto* party = cv::New<UserPartyData>(2, 1, 5, 1);
    EXPECT_EQ(Utf8(cv::Str(cv::Cast<System::String>(party->GetValue(Text("member_ids"))))), "[0,0,0,0,0]");
    party->SetValue(Text("member_ids"), Text("[9000000000000001,0,3,4,5]").Get());
    EXPECT_EQ(party->MemberIds->get_Item(0), 9000000000000001) << "64-bit ids never pass through a double";
    // Clearing writes zeros into the slots and keeps their number, so a party of five still has
    // five entries afterwards.
    party->ClearMembers();
    EXPECT_EQ(Json(party->MemberIds), "[0,0,0,0,0]");
    EXPECT_EQ(cv::New<UserPartyData>(1, 1, 0, 0)->MemberIds->get_Count(), 0);
    // The text breaks off in the middle of the list. The write throws and the five old entries
    // stay in place, so a failed write cannot leave a half-filled party.
    EXPECT_THROW(party->SetValue(Text("member_ids"), Text("[1,").Get()), System::ArgumentException*);
    EXPECT_EQ(party->MemberIds->get_Count(), 5) << "a refused list leaves the old one";

    auto* placed = cv::New<UserPlacedObjectData>();
    EXPECT_EQ(GameTests::KeyList(placed->GetKeys()), "character_id,object_id,object_value");
    // The key and the field differ in name: object_value is stored in Level, and the text is
    // converted to a number on the way.
    placed->SetValue(Text("object_value"), Text("12").Get());
    EXPECT_EQ(placed->Level, 12);
}

TEST_F(PossessionRecordTest, FeatureCreationCapsLevelsAndRefusesUnknownFeatures)
{
    // A level above the feature's maximum is lowered to it without an error, here from 99 to 10;
    // the 3 further down is within the limit and is kept.
    UserFeature* capped = UserFeature::Create(55, 501002, 99);  // maximum level 10
    ASSERT_NE(capped, nullptr);
    EXPECT_EQ(capped->record->Level, 10);
    EXPECT_EQ(capped->record->InstanceId, 55);
    EXPECT_TRUE(capped->IsValid());
    UserFeature* below = UserFeature::Create(55, 501002, 3);
    EXPECT_EQ(below->record->Level, 3);

    // An instance id of 0 asks for a new one, which carries the kind of owned features. A nonzero
    // id such as 55 is kept as given.
    UserFeature* fresh = UserFeature::Create(0, 501001, 1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(UniqueIdGenerator::KindOf(fresh->record->InstanceId), UserFeature::kIdKind);

    // For an unknown feature Create returns null, but the constructor still returns an object,
    // with neither record nor row. Whoever uses the constructor has to ask IsValid before touching
    // either.
    EXPECT_EQ(UserFeature::Create(5, 424242, 1), nullptr);
    auto* unknown = cv::New<UserFeature>(5, 424242, 1);
    EXPECT_EQ(unknown->record, nullptr);
    EXPECT_EQ(unknown->row, nullptr);
    EXPECT_FALSE(unknown->IsValid());
    // A default-made feature does have a record and is still not valid, so a non-null record is
    // not proof of a usable feature.
    auto* empty = cv::New<UserFeature>();
    EXPECT_NE(empty->record, nullptr);
    EXPECT_FALSE(empty->IsValid());
}

TEST_F(PossessionRecordTest, CompactEntryRowsAndHandlerRecords)
{
    // The row has five texts and the entry four values, so the last text, 9, is dropped. The
    // unreadable second text leaves value1 at 0 without shifting 7 and 8 from their places.
    auto* row = cv::New<ValueRow>();
    for (const char* text : {"5", "x", "7", "8", "9"})
        row->values->Add(Text(text));
    auto* entry = cv::New<CompactEntry>();
    entry->FromRow(row);
    EXPECT_EQ(Json(entry), R"({"value0":5,"value1":0,"value2":7,"value3":8})") << "the bad text is skipped";
    // Indexes run from 0 to 3; one past the end gives null and does not throw.
    EXPECT_EQ(entry->GetAt(4), nullptr);
    EXPECT_EQ(entry->GetAt(1)->GetClass(), cv::TypeOf<int64_t>());
    EXPECT_EQ(Json(cv::New<CompactEntry>()->ToRow()), R"({"values":["0","0","0","0"]})");
    // The value at index 1 is 64 bits wide, so it can hold a long id, and text is converted when
    // it is set. ToRow writes the numbers back as texts in the same order.
    entry->SetAt(1, Text("9000000000000001").Get());
    EXPECT_EQ(Json(entry->ToRow()), R"({"values":["5","9000000000000001","7","8"]})");

    // A key can be accepted by SetValue without appearing in GetKeys, so the key list is not the
    // full set of writable keys.
    auto* counter = cv::New<CounterStateRecord>();
    EXPECT_EQ(GameTests::KeyList(counter->GetKeys()), "master_id,level,counter_value");
    counter->SetValue(Text("counter_extra"), cv::BoxValue<int32_t>(4));
    EXPECT_EQ(counter->Extra, 4) << "known though left out of the list";
    EXPECT_EQ(GameTests::KeyList(cv::New<ProfileTextsRecord>()->GetKeys()), "instance_id,first_text,second_text,third_text");
    EXPECT_EQ(GameTests::KeyList(cv::New<ServerListEntry>()->GetKeys()),
              "server_id,server_name,server_status,server_address,server_mode,server_value6,server_value7,"
              "server_order");
    auto* character = cv::New<ServerCharacterEntry>();
    EXPECT_EQ(GameTests::KeyList(character->GetKeys()), "server_id,user_id,profile_text,level,created_at,last_seen_at");
}
}  // namespace PossessionRecordTests

namespace PossessionRecordTests
{
// Each mirror holds exactly its class's keys in the same order with the server's storage (a
// date-time as milliseconds, a list as JSON text); the unit mirror starts its level, band and level
// cap at 1; its times and JSON texts convert and refuse as the kinds say.
TEST_F(PossessionRecordTest, MirrorsHoldTheirClassesKeysWithTheServersStorage)
{
    // UserStackRecord stands for both stack classes, which have the same five keys, and so appears
    // in two pairs.
    const struct
    {
        const char* name;
        const RecordFieldTable* mirror;
        const RecordFieldTable* mirrored;
    } pairs[] = {
        {"route", &UserRouteRecord::Fields(), &UserRouteData::Fields()},
        {"equipment", &UserEquipmentRecord::Fields(), &UserEquipmentData::Fields()},
        {"stack", &UserStackRecord::Fields(), &UserMaterialData::Fields()},
        {"item stack", &UserStackRecord::Fields(), &UserItemData::Fields()},
        {"party", &UserPartyRecord::Fields(), &UserPartyData::Fields()},
        {"unit", &UserUnitRecord::Fields(), &UserUnitData::Fields()},
        {"placed object", &UserPlacedObjectRecord::Fields(), &UserPlacedObjectData::Fields()},
    };
    for (const auto& p : pairs)
    {
        // This must stop the test when the counts differ, since the loop below uses one index for
        // both tables.
        ASSERT_EQ(p.mirror->Count(), p.mirrored->Count()) << p.name;
        EXPECT_EQ(GameTests::KeyList(p.mirror->Keys()), GameTests::KeyList(p.mirrored->Keys())) << p.name;
        for (int32_t i = 0; i < p.mirror->Count(); ++i)
        {
            EXPECT_EQ(p.mirror->Row(i).key, p.mirrored->Row(i).key) << p.name << " " << i << ": one literal per key";
            // The storage kinds are not expected to be equal: MirrorKindOf translates the class's
            // kind to the one the mirror has to use.
            EXPECT_EQ(p.mirror->Row(i).kind, MirrorKindOf(p.mirrored->Row(i).kind)) << p.name << " " << i;
        }
    }
    // A new unit mirror has 1 in each of the three fields, which gives the sum of 3.
    auto* unit = cv::New<UserUnitRecord>();
    EXPECT_EQ(unit->Level + unit->Band + unit->LevelCap, 3);
    // The mirror keeps what it is given, milliseconds as a number and the list as text, where the
    // equipment class above turns them into a DateTime and a list.
    unit->SetValue(Text("acquired_at"), cv::BoxValue<int64_t>(1500000000000));
    unit->SetValue(Text("tags"), Text("[1,2]").Get());
    EXPECT_EQ(unit->CreatedAt, 1500000000000);
    EXPECT_EQ(Utf8(unit->FlagList), "[1,2]");
    // Although the mirror stores only text and a number, it still checks both: broken JSON and a
    // time past DateTime's range are refused, and the earlier values stay.
    EXPECT_THROW(unit->SetValue(Text("tags"), Text("[1,").Get()), System::ArgumentException*);
    EXPECT_THROW(unit->SetValue(Text("acquired_at"), cv::BoxValue<int64_t>(300000000000000000)),
                 System::ArgumentException*);
    EXPECT_EQ(Utf8(unit->FlagList), "[1,2]");
    EXPECT_EQ(unit->CreatedAt, 1500000000000);
}
}  // namespace PossessionRecordTests
