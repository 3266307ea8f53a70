// The mission board: the state and mission answers (1105, 1226, 1227, 1326) applied to the board
// with exact reads, the current mission's times on the server clock, lookups past the end, and the
// unit ordering by the requirement's statistic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Server/Tests/SocketSessionFixture.h"
#include "Game/Common/Localization.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;
using GameTests::Errors;
using GameTests::Utf8;
using System::DateTime;
using System::TimeSpan;

// The box keeps the exact integer type, and the answers are read by exact type. I32(0) and I64(0)
// are therefore different inputs here, which the mistyped cases below depend on.
System::Object* I32(int32_t v) { return cv::BoxValue<int32_t>(v); }
System::Object* I64(int64_t v) { return cv::BoxValue<int64_t>(v); }
System::Object* TextValue(const char* v) { return cv::Str(v).Get(); }

// A record's values, in a managed list: a std::vector's buffer is not the collector's, so values
// held only there could be collected before the record takes them.
using WireValues = cv::List<System::Object*>;
WireValues* Values(std::initializer_list<System::Object*> items)
{
    auto* values = cv::New<WireValues>();
    for (System::Object* item : items)
        values->Add(item);
    return values;
}

// A wire record of the kind: the leading wire field, then the values in order.
ServerRecord* WireRecord(const char* kind, WireValues* values)
{
    // The names are positional: values[0] becomes "v0", values[1] "v1" and so on, after "lead".
    // Inserting or dropping a value in a caller's list shifts every later field.
    auto* record = cv::New<ServerRecord>();
    record->kind = cv::Str(kind);
    record->SetValue(cv::Str("lead"), I32(0));
    for (int32_t i = 0; i < values->get_Count(); ++i)
        record->SetValue(cv::Str(("v" + std::to_string(i)).c_str()), values->get_Item(i));
    return record;
}
ServerRecord* WireRecord(const char* kind, std::initializer_list<System::Object*> items)
{
    return WireRecord(kind, Values(items));
}

// A 1226 state record; the mission id, start and cooldown base can be given.
WireValues* StateValues(int32_t missionId, int64_t start, int64_t cooldownBase)
{
    // The tests pin these positions, counted from 0: 1 is the board level, 2 the gauge value, 4
    // the board value, 6 the mission id, 7 the unit keys as JSON text, 8 the start, 9 and 14 the
    // gauge's maximum and minimum, 10 the cooldown seconds, 11 the boost cost and 13 the cooldown
    // base. The table of bad values replaces entries by the same index.
    return Values({I32(0),        I32(4),   I32(30),     I32(2),  I32(77),       I32(1),  I32(missionId), TextValue("[9000000000000001,5]"),
            I64(start),    I32(100), I32(600),    I32(50), I32(5),        I64(cooldownBase), I32(10)});
}

// A 1227 mission record.
ServerRecord* Slot(int32_t id, const char* kind, int32_t threshold, int32_t duration)
{
    // The third and fourth values are the requirement's threshold and the duration in seconds.
    // 101001 is the bonus class id, and the 20 near the end is the percentage shown in the first
    // bonus text.
    return WireRecord("ServerEntry1227", {I32(id), TextValue(kind), I32(threshold), I32(duration), I32(3), I32(101001),
                                      TextValue("coin"), TextValue("first"), I32(4), I32(20), TextValue("second")});
}

ServerMessage* Message(int32_t code, ResponseBag* bag)
{
    auto* message = cv::New<ServerMessage>(code, nullptr);
    message->resultBag = bag;
    return message;
}

// A null list leaves "f1227a" out of the bag altogether. The counters are 1 to 8 in key order, so
// counterA reads 1 and counterC reads 3; lastCounter lets a caller spoil just the eighth.
ResponseBag* Answer1227(cv::List<System::Object*>* list, System::Object* lastCounter = I32(8))
{
    auto* bag = cv::New<ResponseBag>();
    bag->Set(cv::Str("mainArg"), I32(0));
    if (list != nullptr)
        bag->Set(cv::Str("f1227a"), list);
    const char* keys[] = {"f1227b", "f1227c", "f1227d", "f1227e", "f1227f", "f1227g", "f1227h", "f1227i"};
    for (int32_t i = 0; i < 8; ++i)
        bag->Set(cv::Str(keys[i]), i == 7 ? lastCounter : I32(i + 1));
    return bag;
}

// The device clock stands still, so the server clock reads exactly the time it was given.
int64_t FrozenClock() { return INT64_C(638000000000000000); }

// Fixture for tests that hand finished answers straight to the result handlers, with no server
// involved. Errors are recorded instead of printed, so a test can count them and check their text.
class MissionBoardTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        GameLog::SetSink(&GameTests::RecordErrors);
        Errors().clear();
        // The device clock is frozen before the server time is set, so no time passes between
        // setting it and reading it. That is what lets the tests compare times for equality.
        cv::SetClockSource(&FrozenClock);
        ServerClock::ResetForTests();
        ServerClock::SetServerTime(kNow);
        board = MissionBoard::get_Instance();
    }
    // The sink and the clock source are static hooks, so they are taken out here to keep them from
    // outliving the test.
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        cv::SetClockSource(nullptr);
        ServerClock::ResetForTests();
    }
    static constexpr int64_t kNowUnix = 1900000000;
    // The same instant as kNowUnix in the board's own time type. Wire records take the seconds,
    // while expectations compare with this value.
    const DateTime kNow = MissionBoard::TimeOfUnixSeconds(kNowUnix);
    MissionBoard* board = nullptr;
};

TEST_F(MissionBoardTest, StateAnswersSetTheBoardAndNameANewCurrentMissionOnly)
{
    // Only the mission id and start vary. The cooldown base stays at kNowUnix, so each of these
    // answers puts the cooldown's end at kNow plus 600 seconds.
    auto apply1226 = [&](int32_t missionId, int64_t start) {
        auto* bag = cv::New<ResponseBag>();
        bag->Set(cv::Str("mainArg"), I32(0));
        bag->Set(cv::Str("f1226a"), WireRecord("ServerEntry1226", StateValues(missionId, start, kNowUnix)));
        ServerResultHandlers::OnResult1226(1226, Message(1226, bag));
    };
    apply1226(0, 0);
    EXPECT_EQ(board->currentMission, nullptr) << "mission 0 names none";
    EXPECT_EQ(board->GetBoardLevel(), 4);
    EXPECT_EQ(board->gaugeValue, 30.0f);
    // The record gives value 30, maximum 100 and minimum 10, so the ratio is (30 - 10) / (100 -
    // 10), about 0.222.
    EXPECT_FLOAT_EQ(board->GetGaugeRatio(), 20.0f / 90.0f) << "(value - min) / (max - min)";
    EXPECT_TRUE(board->HasCounterB());
    EXPECT_EQ(board->GetBoardValue(), 77);
    EXPECT_EQ(board->GetBoostCostA(), 50);
    EXPECT_EQ(board->cooldownEnd, kNow.AddSeconds(600));
    // The clock still reads kNow, 600 seconds short of the cooldown's end.
    EXPECT_FALSE(board->IsCooldownOver());

    apply1226(12, kNowUnix - 30);
    ASSERT_NE(board->currentMission, nullptr);
    EXPECT_EQ(board->currentMissionId, 12);
    EXPECT_EQ(board->GetActiveMissionId(), 12);
    EXPECT_EQ(board->GetCurrentUnitCount(), 2);
    // The keys arrive as the text "[9000000000000001,5]" and are parsed into 64-bit integers. The
    // first one would not fit in an int32.
    EXPECT_EQ((*board->currentMission->unitKeys)[0], INT64_C(9000000000000001));
    // The pointer is kept to prove identity: the repeated answer must leave the same entry object
    // in place, not build an equal one. Its start of kNowUnix + 999 must be ignored as well.
    MissionBoardEntry* first = board->currentMission;
    apply1226(12, kNowUnix + 999);
    EXPECT_EQ(board->currentMission, first) << "naming the current mission again keeps it";
    EXPECT_EQ(board->missionStart, kNow.AddSeconds(-30)) << "and its start";

    // 1105 carries the same record as JSON text.
    MissionBoardStateRecord* json = MissionBoardStateRecord::FromEntry(WireRecord("ServerEntry1226", StateValues(13, kNowUnix, kNowUnix)));
    auto* bag = cv::New<ResponseBag>();
    bag->Set(cv::Str("mainArg"), I32(0));
    bag->Set(cv::Str("firstText"), TextValue(""));
    bag->Set(cv::Str("secondText"), TextValue(""));
    // The record is built from wire values and then serialized, so the JSON has the field names
    // that the 1105 reader expects. The new id 13 replaces the current mission 12.
    bag->Set(cv::Str("thirdText"), JsonUtil::Serialize(json).Get());
    ServerResultHandlers::OnResult1105(1105, Message(1105, bag));
    EXPECT_EQ(board->currentMissionId, 13);

    // Mistyped or impossible values fail the answer before the board changes.
    struct Bad
    {
        const char* what;
        int32_t field;
        System::Object* value;
    };
    // The field numbers index StateValues. The last case is about 12,700 years of seconds after
    // 1970, while DateTime ends with the year 9999, so the value has the right type and fails only
    // on conversion.
    const Bad bad[] = {
        {"an int32 as int64", 1, I64(9)},
        {"a text as a number", 7, I32(1)},
        {"a start time past the calendar", 8, I64(INT64_C(400000000000))},
    };
    for (const Bad& b : bad)
    {
        // Every bad record offers mission 14, so an id still at 13 shows that nothing was applied.
        // In the first case a narrowed int64 would also turn level 4 into 9.
        WireValues* values = StateValues(14, kNowUnix, kNowUnix);
        values->set_Item(b.field, b.value);
        auto* answer = cv::New<ResponseBag>();
        answer->Set(cv::Str("mainArg"), I32(0));
        answer->Set(cv::Str("f1226a"), WireRecord("ServerEntry1226", values));
        Errors().clear();
        EXPECT_ANY_THROW(ServerResultHandlers::OnResult1226(1226, Message(1226, answer))) << b.what;
        EXPECT_EQ(board->currentMissionId, 13) << b.what;
        EXPECT_EQ(board->GetBoardLevel(), 4) << b.what;
        ASSERT_EQ(Errors().size(), 1u) << b.what;
        // rfind with position 0 can match only at the start, so this is a prefix test. The reason
        // that follows the prefix differs from case to case.
        EXPECT_EQ(Errors()[0].rfind("The answer to request 1226 was not applied: ", 0), 0u) << Errors()[0];
    }
    auto* mode64 = cv::New<ResponseBag>();
    mode64->Set(cv::Str("mainArg"), I64(0));
    EXPECT_ANY_THROW(ServerResultHandlers::OnResult1226(1226, Message(1226, mode64)));
}

TEST_F(MissionBoardTest, MissionListsLoadInOrderAndRefreshOnlyTheRunningMission)
{
    // The three records cover a known kind text, an unknown one and a null one. Only the known one
    // gets a kind other than 0, and none of them makes the answer fail.
    auto* list = cv::New<cv::List<System::Object*>>();
    list->Add(Slot(7, "param2", 40, 3600));
    list->Add(Slot(8, "nonsense", 10, 60));
    list->Add(Slot(9, nullptr, 10, 60));
    ServerResultHandlers::OnResult1227(1227, Message(1227, Answer1227(list)));
    ASSERT_EQ(board->GetMissionCount(), 3);
    EXPECT_EQ(board->GetMissionId(0), 7);
    EXPECT_EQ((*board->missions)[0]->requirement->kind, 1);
    EXPECT_EQ((*board->missions)[1]->requirement->kind, 0) << "an unknown kind text is kind 0";
    EXPECT_EQ((*board->missions)[2]->requirement->kind, 0);
    EXPECT_EQ(board->counterA, 1);
    EXPECT_EQ(board->counterC, 3);
    // GetMissionTime looks up by mission id, unlike the getters below, which take an index into
    // the list. Id 7 has 3600 seconds; id 70 is not in the list and gives the zero span.
    EXPECT_EQ(board->GetMissionTime(7), TimeSpan(3600 * TimeSpan::TicksPerSecond));
    EXPECT_EQ(board->GetMissionTime(70), TimeSpan());
    // Past the end: 0, the empty text, the zero span.
    EXPECT_EQ(board->GetMissionId(3), 0);
    EXPECT_EQ(board->GetMissionValueA(3), 0);
    EXPECT_EQ(Utf8(board->GetMissionTextA(3)), "");
    EXPECT_EQ(Utf8(board->GetRequirementText(3)), "");
    EXPECT_EQ(Utf8(board->GetBonusTextB(3)), "");
    EXPECT_EQ(Utf8(board->GetMissionTextB(0)), "second");

    // A counter read as int64 fails the answer before the list changes.
    auto* other = cv::New<cv::List<System::Object*>>();
    other->Add(Slot(50, "param1", 1, 1));
    // Only the eighth counter is wrong, and it comes after the list in the answer. Mission 7
    // staying in place shows that the counters are read before the list is replaced.
    EXPECT_ANY_THROW(ServerResultHandlers::OnResult1227(1227, Message(1227, Answer1227(other, I64(8)))));
    EXPECT_EQ(board->GetMissionId(0), 7);

    // Selecting and starting: the start names the mission; its end is read on the server clock.
    EXPECT_FALSE(board->SelectMission(0));
    EXPECT_FALSE(board->SelectMission(70));
    // Selection succeeds only for an id in the list. It makes that mission current but leaves
    // currentMissionId at 0 until the start answer arrives.
    EXPECT_TRUE(board->SelectMission(7));
    EXPECT_EQ(board->currentMissionId, 0) << "selection leaves the id";
    auto* started = cv::New<ResponseBag>();
    // The 1326 answer carries the mission id as decimal text. Its start time is taken from the
    // server clock when the answer is applied, hence kNow below.
    started->Set(cv::Str("firstText"), TextValue("7"));
    ServerResultHandlers::OnResult1326(1326, Message(1326, started));
    EXPECT_EQ(board->GetActiveMissionId(), 7);
    EXPECT_EQ(board->missionStart, kNow);
    auto* garbage = cv::New<ResponseBag>();
    garbage->Set(cv::Str("firstText"), TextValue("seven"));
    // Text that is not a number throws instead of being taken as mission 0.
    EXPECT_ANY_THROW(ServerResultHandlers::OnResult1326(1326, Message(1326, garbage)));

    struct Case
    {
        int64_t elapsed;   // seconds since the start
        int64_t remaining; // GetRemainingTime, clamped
        float progress;    // not clamped
    };
    // The mission lasts 3600 seconds. After 900, 2700 remain and progress is 900 / 3600 = 0.25.
    // After 7200 the remaining time stops at 0 while progress goes on to 2.0, so a caller drawing
    // a bar must clamp it.
    for (const Case& c : {Case{0, 3600, 0.0f}, Case{900, 2700, 0.25f}, Case{3600, 0, 1.0f}, Case{7200, 0, 2.0f}})
    {
        ServerClock::SetServerTime(kNow.AddSeconds(static_cast<double>(c.elapsed)));
        EXPECT_EQ(board->GetRemainingTime().get_Ticks() / TimeSpan::TicksPerSecond, c.remaining) << c.elapsed;
        EXPECT_NEAR(board->GetProgress(), c.progress, 1e-3) << c.elapsed;
    }

    // A reload refreshes the running mission from its record; an idle current mission stays.
    ServerClock::SetServerTime(kNow.AddSeconds(100));
    auto* again = cv::New<cv::List<System::Object*>>();
    again->Add(Slot(7, "param3", 55, 1000));
    // The clock is 100 seconds past the start, so the new duration of 1000 leaves 900. The start
    // is kept; the requirement and the duration come from the new record.
    ServerResultHandlers::OnResult1227(1227, Message(1227, Answer1227(again)));
    EXPECT_EQ(board->currentMission->requirement->kind, 2);
    EXPECT_EQ(board->currentMission->durationSeconds, 1000);
    EXPECT_EQ(board->currentMission->remainingSeconds, 900);
    // State 0 marks the mission as idle. The next reload offers the same id with 5 seconds, and
    // the current mission must keep its 1000.
    board->currentMission->state = 0;
    auto* third = cv::New<cv::List<System::Object*>>();
    third->Add(Slot(7, "param1", 1, 5));
    ServerResultHandlers::OnResult1227(1227, Message(1227, Answer1227(third)));
    EXPECT_EQ(board->currentMission->durationSeconds, 1000) << "idle: not refreshed";
    // Called directly, LoadMissions empties the list before it touches its argument, so a null
    // list loses the old missions. Exceptions are thrown as object pointers, which is why the
    // expected type has a star.
    EXPECT_THROW(board->LoadMissions(nullptr), System::NullReferenceException*);
    EXPECT_EQ(board->GetMissionCount(), 0) << "cleared before the failure";

    // The profile's reset empties the board; the cooldown ends now on the server clock.
    ServerClock::SetServerTime(kNow.AddSeconds(5));
    // Clear sets the cooldown's end to the current server time, not to a zero date. Moving the
    // clock to kNow + 5 first makes the two distinguishable.
    board->Clear();
    EXPECT_EQ(board->currentMission, nullptr);
    EXPECT_EQ(board->GetBoardLevel(), 0);
    EXPECT_EQ(board->cooldownEnd, kNow.AddSeconds(5));
}

// Every int the board's answers read is exact: an int64 in its place fails the answer, which then
// leaves the board as it was.
TEST_F(MissionBoardTest, AnInt64WhereAnInt32BelongsFailsEachAnswer)
{
    // The same shape as Slot, but the caller supplies the boxed id and so can choose its integer
    // type.
    auto list = [](System::Object* id) {
        auto* l = cv::New<cv::List<System::Object*>>();
        l->Add(WireRecord("ServerEntry1227", {id, TextValue("param1"), I32(1), I32(60), I32(3), I32(101001), TextValue("coin"),
                                          TextValue("a"), I32(4), I32(20), TextValue("b")}));
        return l;
    };
    struct Case
    {
        const char* what;
        int32_t code;
        ResponseBag* bag;
    };
    // The JSON names only the mission id, and the last check of the test shows that such a short
    // record is accepted. The mode is therefore the only thing that can fail the 1105 case.
    auto bag1105 = [](System::Object* mode) {
        auto* bag = cv::New<ResponseBag>();
        bag->Set(cv::Str("mainArg"), mode);
        bag->Set(cv::Str("thirdText"), TextValue("{\"missionId\":3}"));
        return bag;
    };
    // Setting "mainArg" again replaces the int32 mode that Answer1227 put there.
    ResponseBag* mode1227 = Answer1227(list(I32(5)));
    mode1227->Set(cv::Str("mainArg"), I64(0));
    const Case cases[] = {
        {"1105 mode", 1105, bag1105(I64(0))},
        {"1227 mode", 1227, mode1227},
        {"1227 mission id", 1227, Answer1227(list(I64(5)))},
        {"1227 first counter", 1227, [&] {
             ResponseBag* b = Answer1227(list(I32(5)));
             b->Set(cv::Str("f1227b"), I64(1));
             return b;
         }()},
    };
    for (const Case& c : cases)
    {
        Errors().clear();
        EXPECT_ANY_THROW(c.code == 1105 ? ServerResultHandlers::OnResult1105(c.code, Message(c.code, c.bag))
                                        : ServerResultHandlers::OnResult1227(c.code, Message(c.code, c.bag)))
            << c.what;
        // No answer has succeeded yet, so these values are still those of an empty board. An
        // answer applied in part would show up as one mission, id 3 or a counter of 1.
        EXPECT_EQ(board->GetMissionCount(), 0) << c.what;
        EXPECT_EQ(board->currentMissionId, 0) << c.what;
        EXPECT_EQ(board->counterA, 0) << c.what;
        ASSERT_EQ(Errors().size(), 1u) << c.what;
    }
    // The control case: only the type of the mode differs from the first case, so that failure
    // came from the mode and from nothing else in the bag.
    ServerResultHandlers::OnResult1105(1105, Message(1105, bag1105(I32(0))));
    EXPECT_EQ(board->currentMissionId, 3) << "the same answer with an int32 mode";
}

TEST_F(MissionBoardTest, TextsGoThroughTheGuardedFormatter)
{
    auto* list = cv::New<cv::List<System::Object*>>();
    list->Add(Slot(7, "param2", 40, 3600));
    ServerResultHandlers::OnResult1227(1227, Message(1227, Answer1227(list)));
    // "param2" is requirement kind 1, so this is the format used for mission 7, and its threshold
    // of 40 fills {0}.
    Localization::SetOverride(MissionBoard::RequirementFormatKey(1), cv::Str("Stat B above {0}"));
    Localization::SetOverride(MissionBoard::BonusFormatKeyA(), cv::Str("{0} +{1}%"));
    // The class name is looked up by a key built from the mission's bonus class id, 101001. It
    // fills {0} of the bonus text, and the percentage 20 fills {1}.
    Localization::SetOverride(cv::Str("101001_class_name"), cv::Str("Knight"));
    // Index 3 is beyond the arguments the board supplies, so formatting fails. The raw format is
    // shown and one error is logged; nothing is thrown.
    Localization::SetOverride(MissionBoard::BonusFormatKeyB(), cv::Str("{3} broken"));
    EXPECT_EQ(Utf8(board->GetRequirementText(0)), "Stat B above 40");
    EXPECT_EQ(Utf8(board->GetBonusTextA(0)), "Knight +20%");
    Errors().clear();
    EXPECT_EQ(Utf8(board->GetBonusTextB(0)), "{3} broken") << "a bad format shows its raw text";
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("is not a valid format"), std::string::npos) << Errors()[0];
    // The overrides are static and would otherwise stay in force for later tests.
    Localization::ClearOverrides();
}

TEST_F(MissionBoardTest, UnitsOrderByTheRequiredStatisticAndUnknownKeysAreSkipped)
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // The collector scans this vector, so the units in it stay alive. A plain std::vector would
    // not keep them.
    cv::ScannedVector<CharacterUnitModel*> units;
    // Points added to the statistic behind "param2". Units 1 and 4 tie at the top, unit 3 lies
    // between, and units 0 and 2 tie at the bottom. Their keys are 100 to 104 in the same order.
    const int32_t extra[] = {0, 30, 0, 10, 30};
    for (int32_t i = 0; i < 5; ++i)
    {
        CharacterUnitModel* unit = CharacterUnitModel::Create(100 + i, 100000, 0, 0, 1, 0);
        ASSERT_NE(unit, nullptr);
        unit->get_Data()->allocated2 += extra[i];
        // A unit whose current value is 0 counts as exhausted and is not eligible, so each one
        // starts with 1.
        unit->SetCurrentStatA(1);
        ASSERT_TRUE(roster->AddUnit(unit, false));
        units.push_back(unit);
    }
    auto* list = cv::New<cv::List<System::Object*>>();
    // The threshold lies 5 above the unraised units, so unit 0 falls short while unit 3, raised by
    // 10, passes.
    list->Add(Slot(7, "param2", units[0]->GetParam2Total() + 5, 3600));
    ServerResultHandlers::OnResult1227(1227, Message(1227, Answer1227(list)));
    ASSERT_TRUE(board->SelectMission(7));

    EXPECT_EQ(board->CompareUnitsByRequiredStat(units[1], units[4]), 0) << "equal statistics compare equal";
    // The higher statistic compares as smaller, so sorting puts the strongest units first.
    EXPECT_EQ(board->CompareUnitsByRequiredStat(units[1], units[0]), -1);
    EXPECT_EQ(board->CompareUnitsByRequiredStat(units[0], units[1]), 1);
    auto* sorted = cv::New<cv::List<CharacterUnitModel*>>();
    // Each of the five units goes in eight times, so the sort meets many equal pairs. It needs a
    // comparison that returns 0 for them and gives opposite signs when the arguments are swapped.
    for (int32_t i = 0; i < 40; ++i)
        sorted->Add(units[static_cast<size_t>(i % 5)]);
    board->SortByRequiredStat(sorted);
    for (int32_t i = 1; i < sorted->get_Count(); ++i)
        EXPECT_GE((*sorted)[i - 1]->GetParam2Total(), (*sorted)[i]->GetParam2Total()) << i;

    EXPECT_FALSE(board->IsUnitEligible(units[0])) << "not above the threshold";
    EXPECT_TRUE(board->IsUnitEligible(units[3]));
    units[3]->SetState(-2);
    EXPECT_FALSE(board->IsUnitEligible(units[3])) << "away";
    // Unit 1 has the highest statistic, so only its exhausted value can rule it out.
    units[1]->SetCurrentStatA(0);
    EXPECT_FALSE(board->IsUnitEligible(units[1])) << "exhausted";

    // Key 104 is unit 4; 555 belongs to no unit in the roster. The bonus class is copied from unit
    // 4, so the class check has one real match.
    board->currentMission->unitKeys = cv::New<cv::List<int64_t>>();
    board->currentMission->unitKeys->Add(104);
    board->currentMission->unitKeys->Add(555);
    board->currentMission->bonusClassId = units[4]->GetClassId();
    Errors().clear();
    cv::List<int64_t>* keys = board->GetCurrentUnitKeys();
    ASSERT_EQ(keys->get_Count(), 1);
    EXPECT_EQ((*keys)[0], 104);
    EXPECT_TRUE(board->AnyUnitHasBonusClass(board->currentMission->unitKeys));
    // Two calls met the unknown key, GetCurrentUnitKeys and AnyUnitHasBonusClass, and each logged
    // it. The matching unit ahead of it in the list did not prevent the second report.
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors()[0], "Mission board: unit 555 is not in the roster and was skipped");
    // With no current mission the time and progress getters return zero, but GetRequiredStatOf
    // throws, so callers need a selected mission before asking for a unit's statistic.
    board->currentMission = nullptr;
    EXPECT_THROW(board->GetRequiredStatOf(units[0]), System::NullReferenceException*);
    EXPECT_EQ(board->GetRemainingTime(), TimeSpan());
    EXPECT_EQ(board->GetProgress(), 0.0f);
}
}  // namespace

namespace
{
using GameTests::LogText;
using GameTests::ReplyWriter;

// Fixture for tests that run whole exchanges over a socket session: the board sends a request, the
// test server replies with the payload set for that code, and the handlers apply it.
class MissionLoopbackTest : public GameTests::SocketSessionFixture
{
protected:
    void SetUp() override
    {
        SocketSessionFixture::SetUp();
        ResetSingletonsForTests();
        ServerRequestManager::GetInstance()->playerStateReady = true;
        // The payload must be set before the call goes out, because the server replies from
        // whatever is stored for the code.
        m_Server->SetPayload(1099, "");
        ASSERT_TRUE(ServerCallGate::Send(1099, nullptr, false, GameTests::RecordingHandler(), nullptr));
        ASSERT_TRUE(PumpUntil([&] { return !GameTests::Seen().handled.empty(); })) << LogText();
        // Forgets what the 1099 exchange recorded, so later checks on completed calls see only the
        // test's own requests.
        GameTests::Seen() = GameTests::Delivered();
    }
    // Take the count before sending. Both conditions are needed: the pending count alone could be
    // 0 before the request is under way, and the seen count alone would end the wait before the
    // answer is handled.
    bool Settled(size_t before)
    {
        return PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; });
    }
};

TEST_F(MissionLoopbackTest, MissionsAreFetchedOnceAndAStartIsConfirmedByTheServer)
{
    MissionBoard* board = MissionBoard::get_Instance();
    ReplyWriter missions;
    // The reply is positional: the mode, the number of missions, then one part per mission. Each
    // part starts with the leading field, followed by the same eleven values in the same order as
    // Slot.
    missions.Int32(0).Int32(2);
    for (int32_t id : {7, 8})
        missions.BeginPart()
            .Int32(0).Int32(id).Text("param2").Int32(10).Int32(600).Int32(1).Int32(101001).Text("coin").Text("a")
            .Int32(2).Int32(5).Text("b")
            .EndPart();
    // The eight counters follow the list as 10, 20, 30 and so on, so counterA is 10 and counterC
    // is 30.
    for (int32_t c = 1; c <= 8; ++c)
        missions.Int32(c * 10);
    m_Server->SetPayload(1227, missions.Get());
    int32_t ready = 0;
    auto* onReady = cv::Delegate<void()>::FromLambda([&ready]() { ++ready; });
    size_t before = m_Server->SeenCount();
    board->EnsureMissions(onReady);
    ASSERT_TRUE(Settled(before)) << LogText();
    EXPECT_EQ(m_Server->Seen().back().Int("mainArg"), 0);
    EXPECT_EQ(ready, 1) << LogText();
    ASSERT_EQ(board->GetMissionCount(), 2);
    EXPECT_EQ(board->GetMissionId(1), 8);
    EXPECT_EQ((*board->missions)[0]->requirement->kind, 1);
    EXPECT_EQ(board->counterA, 10);
    EXPECT_EQ(board->counterC, 30);
    // With missions already loaded, EnsureMissions calls back before it returns. No pumping is
    // needed, and the server's count must not move.
    before = m_Server->SeenCount();
    board->EnsureMissions(onReady);
    EXPECT_EQ(ready, 2) << "missions held: at once";
    EXPECT_EQ(m_Server->SeenCount(), before) << "and nothing sent";

    ReplyWriter started;
    started.Int32(1).Text("7").Text("").Text("");
    m_Server->SetPayload(1326, started.Get());
    // StartMission is given only the unit keys. The mission id it sends as "firstText" comes from
    // this selection, so selecting has to come first.
    ASSERT_TRUE(board->SelectMission(7));
    auto* keys = cv::New<cv::List<int64_t>>();
    keys->Add(INT64_C(9000000000000001));
    keys->Add(5);
    before = m_Server->SeenCount();
    board->StartMission(keys, GameTests::RecordingCompleted(), GameTests::RecordingFailed());
    ASSERT_TRUE(Settled(before)) << LogText();
    const GameTests::SeenFrame sent = m_Server->Seen().back();
    EXPECT_EQ(sent.Int("leadNumber"), 1);
    EXPECT_EQ(sent.fields.at("firstText"), "7");
    // The keys travel as a JSON list inside a text field. The recorded frame still holds the
    // escaped form, so it is unescaped before comparing.
    EXPECT_EQ(GameTests::Unescape(sent.fields.at("secondText")), "[9000000000000001,5]");
    // Selection leaves the id at 0, so a 7 here shows that the server's answer was applied.
    EXPECT_EQ(board->GetActiveMissionId(), 7) << LogText();
    EXPECT_EQ(board->currentMissionId, 7);
    EXPECT_FALSE(GameTests::Seen().completed.empty());
    EXPECT_EQ(LogText().find("was not applied"), std::string::npos) << LogText();
}
}  // namespace

namespace
{
// The answer of a user action: its mode and the action record's JSON.
std::string ActionAnswer(const std::string& recordJson)
{
    GameTests::ReplyWriter payload;
    payload.Int32(0).Text(recordJson);
    return payload.Get();
}

TEST_F(MissionLoopbackTest, ThePlayersActionsApplyTheirAnswersAndADamagedOneChangesNothing)
{
    MissionBoard* board = MissionBoard::get_Instance();
    // Runs one user action from end to end and returns the action record the client sent. All
    // these actions share request code 1400 and are told apart by the "code" inside the record.
    // The wait uses EXPECT_TRUE because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    auto exchange = [&](const std::string& answer, auto send) {
        m_Server->SetPayload(1400, ActionAnswer(answer));
        const size_t before = m_Server->SeenCount();
        send();
        EXPECT_TRUE(Settled(before)) << LogText();
        return GameTests::Unescape(m_Server->Seen().back().fields["f1400a"]);
    };
    int32_t calls = 0;
    auto* counted = cv::Delegate<void()>::FromLambda([&calls]() { ++calls; });

    // Action 74: the board value and the offered missions.
    const std::string option = exchange(
        R"({"code":74,"number":12,"text1":"[{\"id\":9,\"requirementKind\":\"param3\",\"durationSeconds\":60},{\"id\":7}]"})",
        [&] { board->SendMissionOption(2, counted); });
    // The option number 2 travels as text. In the answer, "number" becomes the board value and
    // "text1" is a JSON list nested as text. Mission 7 gives only its id and is still accepted.
    EXPECT_NE(option.find("\"code\":74"), std::string::npos) << option;
    EXPECT_NE(option.find("\"text1\":\"2\""), std::string::npos) << option;
    EXPECT_EQ(calls, 1) << LogText();
    EXPECT_EQ(board->GetBoardValue(), 12);
    ASSERT_EQ(board->GetMissionCount(), 2);
    EXPECT_EQ((*board->missions)[0]->requirement->kind, 2);

    // Action 76: the gauge's range, its gain on the remembered value, the cooldown from the time.
    board->gaugeValue = 3;
    // The starting values for the boost. The gauge at 3 plus a gain of 7 gives 10, "[5,50]" sets
    // its minimum and maximum, and the cooldown ends 600 seconds after the answer's time.
    board->cooldownSeconds = 600;
    MissionBoostResult* boosted = nullptr;
    int32_t boosts = 0;
    // The callback captures locals by reference. That works because exchange waits for the answer
    // before the test goes on.
    auto* onBoost = MissionBoard::BoostCallback::FromLambda([&](MissionBoostResult* r) {
        boosted = r;
        ++boosts;
    });
    const std::string boost = exchange(R"({"code":76,"text1":"[5,50]","text2":"{\"gain\":7,\"time\":1900000000}"})",
                                       [&] { board->Boost(0, onBoost); });
    EXPECT_NE(boost.find("\"text1\":\"boost_coin\""), std::string::npos) << boost;
    ASSERT_EQ(boosts, 1) << LogText();
    ASSERT_NE(boosted, nullptr);
    EXPECT_EQ(boosted->gain, 7);
    EXPECT_EQ(board->gaugeValue, 10.0f);
    EXPECT_EQ(board->gaugeMin, 5.0f);
    EXPECT_EQ(board->gaugeMax, 50.0f);
    EXPECT_EQ(board->cooldownEnd, MissionBoard::TimeOfUnixSeconds(1900000000).AddSeconds(600));
    // "oops" is not a list, and there is no "text2". The callback must still run, or a caller
    // waiting for the boost would never hear back; the earlier non-null result makes the null
    // visible.
    exchange(R"({"code":76,"text1":"oops"})", [&] { board->Boost(1, onBoost); });
    EXPECT_EQ(boosts, 2);
    EXPECT_EQ(boosted, nullptr) << "a damaged answer reports null";
    EXPECT_EQ(board->gaugeValue, 10.0f) << "and changes nothing";
    EXPECT_NE(LogText().find("Mission board: the answer to action 76 was not applied"), std::string::npos) << LogText();

    // Action 75: the running mission ends; its units (one unknown) are visited, the list reloads.
    ASSERT_TRUE(board->SelectMission(7));
    // No start answer was received here, so the running state, the units and the id are set by
    // hand.
    board->currentMission->state = 1;
    board->currentMission->unitKeys = cv::New<cv::List<int64_t>>();
    board->currentMission->unitKeys->Add(555);
    board->currentMissionId = 7;
    exchange(R"({"code":75,"text1":"[{\"id\":11}]"})", [&] { board->CloseMission(counted); });
    // The counter is shared with action 74, so 2 means one callback for each of the two actions.
    EXPECT_EQ(calls, 2) << LogText();
    EXPECT_EQ(board->currentMission, nullptr);
    EXPECT_EQ(board->currentMissionId, 0);
    ASSERT_EQ(board->GetMissionCount(), 1);
    // The list in the answer replaces the two missions from action 74 and is not added to them.
    EXPECT_EQ(board->GetMissionId(0), 11);
    EXPECT_NE(LogText().find("Mission board: unit 555 is not in the roster and was skipped"), std::string::npos)
        << LogText();
}
}  // namespace
