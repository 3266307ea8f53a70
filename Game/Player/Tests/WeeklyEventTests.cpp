// The weekly event: the last reset in the device's local time under a fixed zone across its
// changeover, the event record's dates, the opponent built from a team record (its defaults, its
// bonus types, damaged JSON) or made up, and the reset request (1218, once a process) and the event
// log (1309) against the loopback game server, and a failed reset or log that changes nothing here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/Results/WeeklyEventManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Tests/SocketSessionFixture.h"

namespace
{
using namespace Game;
using System::DateTime;
using System::TimeSpan;

int64_t g_WeeklyDeviceUtcTicks = 0;
int64_t WeeklyDeviceClock() { return g_WeeklyDeviceUtcTicks; }

std::string WeeklyStamp(DateTime t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.get_Year(), t.get_Month(), t.get_Day(), t.get_Hour(),
                  t.get_Minute());
    return text;
}

int64_t UnixMillis(DateTime t) { return ServerClockState::ToUnixMillis(t); }

// The reset tunables at the fixed parameter set's values (Monday 12:00, a ten-minute window).
void SetResetTunables()
{
    ModelTable* table = ModelTable::get_Instance();
    table->Set(PlayerStateManager::ResetWeekdayKey(), CV_LIT(u"1"));
    table->Set(PlayerStateManager::ResetHourKey(), CV_LIT(u"12"));
    table->Set(PlayerStateManager::ResetMinuteKey(), CV_LIT(u"0"));
    table->Set(PlayerStateManager::ResetWindowKey(), CV_LIT(u"600"));
}

// A zone of the test's own for the device clock; put back afterwards.
class ZoneScope
{
public:
    explicit ZoneScope(const char* zone)
    {
        const char* held = std::getenv("TZ");
        m_Had = held != nullptr;
        m_Zone = m_Had ? held : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_Had)
            setenv("TZ", m_Zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_Had = false;
    std::string m_Zone;
};

class WeeklyEventTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        SetResetTunables();
        ServerClock::ResetForTests();
        weekly = WeeklyEventManager::get_Instance();
        GameTests::Errors().clear();
        GameLog::SetSink(&GameTests::RecordErrors);
    }
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        cv::SetClockSource(nullptr);
        ServerClock::ResetForTests();
    }
    WeeklyEventManager* weekly = nullptr;
};

TEST_F(WeeklyEventTest, TheLastResetIsMondayNoonInLocalTimeAcrossTheChangeover)
{
    // The device clock before any server time: Berlin's wall clock, which moves from 02:00 to 03:00
    // on Sunday 2024-03-31 (01:00 UTC). Noon on Monday is 11:00 UTC before, 10:00 UTC after.
    ZoneScope zone("Europe/Berlin");
    cv::SetClockSource(&WeeklyDeviceClock);
    struct Case
    {
        DateTime utc;
        const char* local;
        const char* lastReset;
    };
    const Case cases[] = {
        {DateTime(2024, 4, 3, 7, 0, 0), "2024-04-03 09:00", "2024-04-01 12:00"},    // Wednesday: this week's
        {DateTime(2024, 4, 1, 9, 59, 0), "2024-04-01 11:59", "2024-03-25 12:00"},   // Monday before noon
        {DateTime(2024, 4, 1, 10, 0, 0), "2024-04-01 12:00", "2024-04-01 12:00"},   // Monday noon itself
        {DateTime(2024, 3, 31, 13, 0, 0), "2024-03-31 15:00", "2024-03-25 12:00"},  // Sunday after the change
        {DateTime(2024, 3, 31, 0, 30, 0), "2024-03-31 01:30", "2024-03-25 12:00"},  // Sunday before it
        {DateTime(2024, 3, 25, 11, 0, 0), "2024-03-25 12:00", "2024-03-25 12:00"},  // noon a week before (CET)
    };
    for (const Case& c : cases)
    {
        g_WeeklyDeviceUtcTicks = c.utc.get_Ticks();
        ASSERT_EQ(WeeklyStamp(ServerClock::Now()), c.local);
        EXPECT_EQ(WeeklyStamp(WeeklyEventManager::LastWeeklyReset()), c.lastReset) << c.local;
    }
    // Within the window from noon for ten minutes, and not before or after it.
    g_WeeklyDeviceUtcTicks = DateTime(2024, 4, 1, 10, 9, 0).get_Ticks();
    EXPECT_TRUE(WeeklyEventManager::IsInResetWindow());
    g_WeeklyDeviceUtcTicks = DateTime(2024, 4, 1, 10, 10, 0).get_Ticks();
    EXPECT_FALSE(WeeklyEventManager::IsInResetWindow());
    g_WeeklyDeviceUtcTicks = DateTime(2024, 4, 1, 9, 59, 0).get_Ticks();
    EXPECT_FALSE(WeeklyEventManager::IsInResetWindow());
}

TEST_F(WeeklyEventTest, TheRecordsDatesAndTheOpponentOfATeamRecord)
{
    ModelTable::get_Instance()->Set(WeeklyEventManager::ThirdSecondsKey(), CV_LIT(u"90"));
    auto* record = cv::New<Response1218Entry>();
    record->StartAt = UnixMillis(DateTime(2024, 4, 1, 12, 0, 0));
    record->EndAt = UnixMillis(DateTime(2024, 4, 7, 23, 0, 0));
    record->ThirdAt = UnixMillis(DateTime(2024, 4, 5, 0, 0, 0));
    weekly->SetEventRecord(record);
    EXPECT_EQ(WeeklyStamp(weekly->startAt), "2024-04-01 12:00");
    EXPECT_EQ(WeeklyStamp(weekly->endAt), "2024-04-14 23:00") << "the end plus 7 x the reset weekday (1) days";
    EXPECT_EQ(WeeklyStamp(weekly->thirdAt), "2024-04-05 00:01");
    EXPECT_EQ(weekly->thirdAt.get_Second(), 30);
    EXPECT_EQ(WeeklyStamp(weekly->GetStartTime()), "2024-04-01 12:00");
    // An absent reset weekday adds nothing and is not stored (the player state keeps its default).
    ModelTable::get_Instance()->get_Values()->Remove(PlayerStateManager::ResetWeekdayKey());
    weekly->SetEventRecord(record);
    EXPECT_EQ(WeeklyStamp(weekly->endAt), "2024-04-07 23:00");
    EXPECT_FALSE(ModelTable::get_Instance()->get_Values()->ContainsKey(PlayerStateManager::ResetWeekdayKey()));
    SetResetTunables();
    ModelTable::get_Instance()->Set(WeeklyEventManager::ThirdSecondsKey(), CV_LIT(u"0"));

    // A team record without its display: icon 1, the defaults' tags and pairs; bonus type 5 is
    // ignored, type 2 goes to key 2, type 7 to the named unit's slot; a unit of an unknown
    // character is logged and left out; codes become the opponent codes.
    CharacterRecord* character = data->get_CharacterTable()->GetAt(2);
    auto* team = cv::New<OpponentTeamRecord>();
    team->TeamId = 77, team->ProfileText = CV_LIT(u"Rivals"), team->CommentText = CV_LIT(u"hi");
    team->GroupValue = 4, team->Level = 31;
    const std::string units = "[{\"key\":501,\"characterId\":" + std::to_string(character->id) +
                              ",\"level\":12,\"classId\":3,\"skillIds\":\"[9,8,7,6]\"},"
                              "{\"key\":502,\"characterId\":987654321,\"level\":5}]";
    team->TeamUnits = cv::Str(units.c_str());
    team->Tags = CV_LIT(u"[{\"type\":2,\"stat\":12,\"amount\":5},{\"type\":5,\"target\":1,\"stat\":12,\"amount\":9},"
                        u"{\"type\":7,\"target\":501,\"stat\":12,\"amount\":3},{\"type\":1,\"stat\":12,\"amount\":1}]");
    team->TeamCodes = CV_LIT(u"[{\"first\":3,\"second\":4}]");
    TeamSnapshot* built = weekly->BuildOpponent(team);
    EXPECT_EQ(built->Id, 77);
    EXPECT_EQ(GameTests::Utf8(built->Name), "Rivals");
    EXPECT_EQ(GameTests::Utf8(built->Comment), "hi");
    EXPECT_EQ(built->ValueA, 4);
    EXPECT_EQ(built->ValueB, 31);
    EXPECT_EQ(built->IconIndex, 1);
    EXPECT_EQ(GameTests::Utf8(built->IconName), "icon_team_1");
    EXPECT_EQ(built->TagA, 1);
    EXPECT_EQ(built->TagB, 1);
    auto* pairs = cv::As<cv::List<ValuePair<int32_t, int32_t>*>>(built->Extra);
    ASSERT_NE(pairs, nullptr);
    std::string layout;
    for (ValuePair<int32_t, int32_t>* p : *pairs)
        layout += "(" + std::to_string(p->first) + "," + std::to_string(p->second) + ")";
    EXPECT_EQ(layout, "(2,1)(2,0)(2,-1)(2,-2)");
    ASSERT_EQ(built->get_Units()->get_Count(), 1) << "the unit of an unknown character is left out";
    EXPECT_EQ(built->get_Units()->get_Item(0)->unitKey, 501);
    EXPECT_EQ(built->GetUnitValues(501)->get_Item(0), 9);
    ASSERT_EQ(built->UnitCodes->get_Count(), 1);
    EXPECT_EQ(built->UnitCodes->get_Item(0), 3);
    EXPECT_TRUE(built->KeyBonuses->ContainsKey(2));
    EXPECT_FALSE(built->KeyBonuses->ContainsKey(5)) << "type 5 is ignored";
    EXPECT_FALSE(built->KeyBonuses->ContainsKey(1));
    ASSERT_NE((*built->SlotBonuses)[0], nullptr) << "unit 501 sits in slot 0";
    ASSERT_EQ(weekly->opponentCodes->get_Count(), 1);
    EXPECT_EQ(weekly->opponentCodes->get_Item(0)->second, 4);
    ASSERT_EQ(GameTests::Errors().size(), 1u);
    EXPECT_NE(GameTests::Errors()[0].find("987654321"), std::string::npos) << GameTests::Errors()[0];

    // Damaged JSON texts count as absent, each with a line; a display given is copied.
    GameTests::Errors().clear();
    team->DisplayText = CV_LIT(u"{\"value\":4,\"tagA\":2,\"tagB\":3,\"pairs\":[]}");
    team->TeamUnits = CV_LIT(u"[{");
    team->Tags = CV_LIT(u"nope");
    team->TeamCodes = CV_LIT(u"[1,2]");
    built = weekly->BuildOpponent(team);
    EXPECT_EQ(built->IconIndex, 4);
    EXPECT_EQ(GameTests::Utf8(built->IconName), "icon_team_4");
    EXPECT_EQ(built->TagB, 3);
    EXPECT_EQ(built->get_Units()->get_Count(), 0);
    EXPECT_EQ(weekly->opponentCodes->get_Count(), 0);
    EXPECT_EQ(GameTests::Errors().size(), 3u);

    // The opponent chosen and started; a random one has four units; ClearAll forgets both.
    weekly->opponentCandidates->Add(built);
    EXPECT_EQ(weekly->SelectOpponent(0), built);
    EXPECT_EQ(weekly->GetOpponentIconIndex(), 4);
    weekly->StartRandomOpponent();
    EXPECT_EQ(weekly->opponentCandidates->get_Count(), 0);
    ASSERT_NE(weekly->currentOpponent, nullptr);
    EXPECT_EQ(weekly->currentOpponent->get_Units()->get_Count(), 4);
    EXPECT_EQ(weekly->currentOpponent->Id / IdGenerator::kKindScale, 0);
    weekly->opponentCodes->Add(cv::New<ValuePair<int32_t, int32_t>>(1, 1));
    weekly->eventFlag = true;
    weekly->ClearAll();
    EXPECT_EQ(weekly->currentOpponent, nullptr);
    EXPECT_EQ(weekly->opponentCodes->get_Count(), 0);
    EXPECT_FALSE(weekly->eventFlag);
}

// The requests through the call gate against the loopback game server.
class WeeklyRequestTest : public GameTests::SocketSessionFixture
{
protected:
    void SetUp() override
    {
        SocketSessionFixture::SetUp();
        OpenGameSession();
        SetResetTunables();
        weekly = WeeklyEventManager::get_Instance();
    }
    void TearDown() override
    {
        ServerClock::ResetForTests();
        SocketSessionFixture::TearDown();
    }
    size_t CountSent(int32_t code)
    {
        size_t n = 0;
        for (const GameTests::SeenFrame& frame : m_Server->Seen())
            n += frame.Int("code") == code ? 1 : 0;
        return n;
    }
    WeeklyEventManager* weekly = nullptr;
};

TEST_F(WeeklyRequestTest, ThePassedResetAsksForTheRecordOnceAndTheLogSendsItsSixValues)
{
    // Wednesday 2024-04-03 09:00 on the server; the record ended on Sunday, before Monday's reset.
    ServerClock::SetServerTime(DateTime(2024, 4, 3, 9, 0, 0));
    auto* record = cv::New<Response1218Entry>();
    record->EndAt = UnixMillis(DateTime(2024, 3, 31, 12, 0, 0));
    weekly->SetEventRecord(record);

    GameTests::ReplyWriter answer;
    answer.Int32(0).Int32(1).Int32(2).Int32(3).Int64(UnixMillis(DateTime(2024, 4, 7, 12, 0, 0))).Int32(0).Int32(0)
        .Int32(6).Int32(0).Int64(UnixMillis(DateTime(2024, 4, 1, 12, 0, 0))).Int32(0).Text("").Int64(0).Text("{}");
    m_Server->SetPayload(1218, answer.Get());
    EXPECT_FALSE(weekly->CheckWeeklyReset()) << "the old record's count is 0";
    ASSERT_TRUE(PumpUntil([&] { return CountSent(1218) == 1 && m_Client->PendingCount() == 0; })) << GameTests::LogText();
    EXPECT_EQ(m_Server->Seen().back().Int("mainArg"), 0);
    ASSERT_NE(weekly->GetEventRecord(), record) << "the answer's record replaced it";
    EXPECT_EQ(weekly->GetEventRecord()->RankValue, 6);
    EXPECT_EQ(WeeklyStamp(weekly->startAt), "2024-04-01 12:00");

    // The new record ends after the reset; even with an old one again nothing more goes out.
    EXPECT_TRUE(weekly->CheckWeeklyReset());
    weekly->SetEventRecord(record);
    weekly->CheckWeeklyReset();
    const size_t before = m_Server->SeenCount();
    m_Server->SetPayload(1309, "");
    EXPECT_TRUE(weekly->SendLog(12, 3, nullptr, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; }))
        << GameTests::LogText();
    EXPECT_EQ(CountSent(1218), 1u) << "1218 once a process";
    const GameTests::SeenFrame log = m_Server->Seen().back();
    EXPECT_EQ(log.Int("code"), 1309);
    EXPECT_EQ(log.Int("leadNumber"), 2);
    EXPECT_EQ(log.fields.at("firstText"), "12");
    EXPECT_EQ(log.fields.at("secondText"), "0");
    EXPECT_EQ(log.fields.at("thirdText"), "3");
    EXPECT_EQ(log.fields.at("f1309a"), "");
    EXPECT_EQ(log.fields.at("f1309b"), "");
}

TEST_F(WeeklyRequestTest, AFailedResetOrLogChangesNothingHere)
{
    // The reset is asked for and fails: the old record and its dates stay, and it is not asked again.
    ServerClock::SetServerTime(DateTime(2024, 4, 3, 9, 0, 0));
    auto* record = cv::New<Response1218Entry>();
    record->RankValue = 2;
    record->StartAt = UnixMillis(DateTime(2024, 3, 25, 12, 0, 0));
    record->EndAt = UnixMillis(DateTime(2024, 3, 31, 12, 0, 0));
    weekly->SetEventRecord(record);
    const std::string start = WeeklyStamp(weekly->startAt), end = WeeklyStamp(weekly->endAt);
    m_Server->SetResult(1218, 3);
    EXPECT_TRUE(weekly->CheckWeeklyReset());
    ASSERT_TRUE(PumpUntil([&] { return CountSent(1218) == 1 && m_Client->PendingCount() == 0; })) << GameTests::LogText();
    EXPECT_EQ(weekly->GetEventRecord(), record);
    EXPECT_EQ(WeeklyStamp(weekly->startAt), start);
    EXPECT_EQ(WeeklyStamp(weekly->endAt), end);
    EXPECT_TRUE(weekly->CheckWeeklyReset());
    EXPECT_EQ(m_Client->PendingCount(), 0) << "once a process, a failed one too";

    // The log fails: its error callback runs, and nothing of the event changes.
    m_Server->SetResult(1309, 3);
    int32_t failed = 0, done = 0;
    auto* onSuccess = RequestListener::FromLambda([&done](ServerRequest*) { ++done; });
    auto* onError = RequestListener::FromLambda([&failed](ServerRequest*) { ++failed; });
    const size_t before = m_Server->SeenCount();
    EXPECT_TRUE(weekly->SendLog(12, 3, onSuccess, onError));
    ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; }))
        << GameTests::LogText();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(weekly->GetEventRecord(), record);
    EXPECT_EQ(CountSent(1218), 1u);
}
}  // namespace
