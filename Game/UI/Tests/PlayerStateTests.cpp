// The player state's counters and timers on the server clock, run in UTC and in a zone on its
// changeover weekend (the server's wall-clock times must not move with the device's zone): charge
// regeneration, the weekly window's last open and first closed second, the last reset, the points
// cap, and tunables out of range. Then the tally, the settings, the timed entries and the tier
// texts, and last the unit data built for loaded players.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Player/Units/StatFormula.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Common/Localization.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using Game::ModelTable;
using Game::PlayerStateManager;
using Game::ServerClock;
using System::DateTime;
using System::TimeSpan;
using GameTests::Utf8;

// The fake device time in ticks, read through FakeDeviceClock. Advance adds to it and SetUp sets
// it again, so no test depends on how long it really runs.
int64_t g_FakeDeviceUtcTicks = 0;
int64_t FakeDeviceClock() { return g_FakeDeviceUtcTicks; }

std::vector<std::string> gStateLines;
// The flag is ignored, so lines of either kind are kept and counted alike.
void RecordStateLine(bool, cv::Str line) { gStateLines.push_back(Utf8(line)); }
size_t CountStateLines(const std::string& prefix)
{
    size_t n = 0;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test;
    // the result adds 0 or 1.
    for (const std::string& line : gStateLines)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

cv::Str ToStr(const std::string& text) { return cv::Str(text.c_str()); }
// Prints whole seconds, so times that differ only by a fraction of a second compare as equal.
std::string Stamp(DateTime t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.get_Year(), t.get_Month(), t.get_Day(),
                  t.get_Hour(), t.get_Minute(), t.get_Second());
    return text;
}

// The tunables the tests set, with the values they go back to.
const std::pair<cv::Str (*)(), const char*> kStateTunables[] = {
    {&PlayerStateManager::ChargeMaxKey, "10"},     {&PlayerStateManager::ChargeSecondsKey, "300"},
    {&PlayerStateManager::ResetWeekdayKey, "1"},   {&PlayerStateManager::ResetHourKey, "12"},
    {&PlayerStateManager::ResetMinuteKey, "0"},    {&PlayerStateManager::ResetWindowKey, "600"},
    {&PlayerStateManager::TimedEntriesExtraKey, "0"},
};

// Each test runs once per zone name, which SetUp puts into TZ. The expectations are the same for
// both zones, so a result that follows the device's zone fails in one of them.
class PlayerStateTest : public ::testing::TestWithParam<const char*>, public cv::Scanned
{
protected:
    void SetUp() override
    {
        GameTests::EnsureRuntime();
        const char* zone = std::getenv("TZ");
        // An unset TZ and an empty one are different settings, so the flag is kept beside the text
        // and TearDown can bring back exactly the one it found.
        m_HadZone = zone != nullptr;
        m_Zone = zone != nullptr ? zone : "";
        setenv("TZ", GetParam(), 1);
        // The C library need not notice a changed TZ by itself; tzset makes it read the variable
        // again. TearDown does the same after restoring it.
        tzset();
        // The device's clock: Saturday 2024-03-30 23:00 UTC, a day before Berlin changes over.
        g_FakeDeviceUtcTicks = DateTime(2024, 3, 30, 23, 0, 0).get_Ticks();
        cv::SetClockSource(&FakeDeviceClock);
        ServerClock::ResetForTests();
        // The tunables go in before the manager is made, because its constructor reads the charge
        // maximum and interval. Set afterwards, they would leave an earlier test's values in its
        // fields.
        for (auto [key, value] : kStateTunables)
            ModelTable::get_Instance()->Set(key(), ToStr(value));
        state = cv::New<PlayerStateManager>();
        // The list is emptied and the sink installed last, so the tests count only the lines they
        // cause themselves and none from the setup.
        gStateLines.clear();
        Game::GameLog::SetSink(&RecordStateLine);
    }
    void TearDown() override
    {
        // The sink goes first, so that putting the tunables back adds no lines. The parameter
        // store is shared, and a value left in it would reach the next test.
        Game::GameLog::SetSink(nullptr);
        for (auto [key, value] : kStateTunables)
            ModelTable::get_Instance()->Set(key(), ToStr(value));
        cv::SetClockSource(nullptr);
        ServerClock::ResetForTests();
        if (m_HadZone)
            setenv("TZ", m_Zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // The server's time is now `server`.
    static void ServerAt(DateTime server) { ServerClock::SetServerTime(server); }
    // The device's clock moves on; the server clock with it.
    static void Advance(int64_t seconds) { g_FakeDeviceUtcTicks += seconds * TimeSpan::TicksPerSecond; }

    PlayerStateManager* state = nullptr;
    bool m_HadZone = false;
    std::string m_Zone;
};

TEST_P(PlayerStateTest, ChargesRegainAtTheIntervalAcrossAChangeover)
{
    // Server time is Berlin's wall clock; the device's clock crosses 01:00 UTC of 2024-03-31, where
    // Berlin moves from 02:00 to 03:00. The server clock follows elapsed time, not the zone.
    struct Case
    {
        const char* what;
        int32_t count;
        int64_t lastAgo;  // -1: not set
        int64_t advance;
        const char* interval;
        bool result;
        int32_t countAfter;
        int64_t lastMoved;  // seconds the last time moved; -1: became now
    };
    // In the first case 700 s hold two whole intervals of 300: the count goes from 3 to 5 and the
    // last time moves by 600 s, so the remaining 100 s still count towards the next charge. In the
    // second, ten intervals would give 19; the count stops at 10 and the last time becomes now, so
    // no surplus is saved up.
    const Case cases[] = {
        {"3 of 10, 700 s: two regained", 3, 0, 700, "300", false, 5, 600},
        {"9 of 10, 3000 s: full", 9, 0, 3000, "300", true, 10, -1},
        {"a zero interval regains nothing", 3, 0, 3000, "0", false, 3, 0},
        {"an interval beyond 32 bits regains nothing", 3, 0, 3000, "1e30", false, 3, 0},
        {"a negative interval regains nothing", 3, 0, 3000, "-300", false, 3, 0},
        {"not yet an interval", 3, 0, 299, "300", true, 3, 0},
        {"full already", 10, 0, 9000, "300", true, 10, 0},
        {"not set: set to now", 3, -1, 10, "300", true, 3, -1},
    };
    for (const Case& c : cases)
    {
        // Each case starts again five minutes before the changeover. Advancing by more than 300 s
        // crosses it, which the cases of 700, 3000 and 9000 s do.
        g_FakeDeviceUtcTicks = DateTime(2024, 3, 31, 0, 55, 0).get_Ticks();
        ServerAt(DateTime(2024, 3, 31, 1, 55, 0));
        // Reset clears the last time of the case before; without it the "not set" case would start
        // with a running interval.
        state->Reset();
        state->set_Charges(c.count);
        const DateTime last = ServerClock::Now();
        if (c.lastAgo >= 0)
            state->chargeLastTime = last;
        Advance(c.advance);
        // The interval is changed after the manager was made and reset, so the expected counts
        // hold only because UpdateCharges reads the tunable itself and does not rely on the value
        // from construction.
        ModelTable::get_Instance()->Set(PlayerStateManager::ChargeSecondsKey(), ToStr(c.interval));
        EXPECT_EQ(state->UpdateCharges(), c.result) << c.what;
        EXPECT_EQ(state->GetCharges(), c.countAfter) << c.what;
        // The last time is expected to move by whole intervals from its old value, or to be the
        // present server time where the case says -1.
        const DateTime expected = c.lastMoved < 0 ? ServerClock::Now() : last.AddTicks(c.lastMoved * TimeSpan::TicksPerSecond);
        EXPECT_EQ(Stamp(state->chargeLastTime), Stamp(expected)) << c.what;
    }
    // The last case starts at 01:55:00 and advances 10 s.
    EXPECT_EQ(Stamp(ServerClock::Now()), "2024-03-31 01:55:10") << "the wall clock did not jump with the zone";
    // The recorded lines are not cleared between the cases, so these counts cover the whole table.
    EXPECT_EQ(CountStateLines("Parameter 'charge_seconds' holds 0, out of its range"), 1u) << "logged once";
    EXPECT_EQ(CountStateLines("Parameter 'charge_seconds' holds '1e30', beyond 32 bits"), 1u);
}

TEST_P(PlayerStateTest, TimeToTheNextChargeAndTheServersChargeUpdate)
{
    ServerAt(DateTime(2024, 3, 31, 1, 30, 0));
    state->set_Charges(3);
    EXPECT_EQ(state->GetTimeToNextCharge(), TimeSpan()) << "not set";
    state->chargeLastTime = ServerClock::Now();
    // 100 s of the 300 have passed, so 200 remain. The next 200 s bring the wait to exactly zero,
    // although no update has added the charge yet.
    Advance(100);
    EXPECT_EQ(state->GetTimeToNextCharge().get_TotalSeconds(), 200);
    Advance(200);
    EXPECT_EQ(state->GetTimeToNextCharge(), TimeSpan()) << "due";
    state->set_Charges(10);
    EXPECT_EQ(state->GetTimeToNextCharge(), TimeSpan()) << "full";
    EXPECT_TRUE(state->IsChargeFull());

    auto* update = cv::New<Game::ChargeUpdate>();
    update->count = 4;
    update->time = 1711848600;  // 2024-03-31 01:30:00 as Unix seconds of the wall clock
    state->SetCharges(update);
    EXPECT_EQ(state->GetCharges(), 4);
    EXPECT_EQ(Stamp(state->chargeLastTime), "2024-03-31 01:30:00");
    // 2 to the power of 62 seconds lies far beyond the year 9999, where DateTime ends. The time is
    // logged and left unset instead of throwing.
    update->time = INT64_C(1) << 62;
    state->SetCharges(update);
    EXPECT_EQ(state->chargeLastTime, DateTime()) << "a time no date holds leaves the interval unset";
    EXPECT_EQ(CountStateLines("The charge time "), 1u);
    // The count is 4: spending all of it is allowed, one more is not.
    EXPECT_TRUE(state->CanChangeCharges(-4));
    EXPECT_FALSE(state->CanChangeCharges(-5));
}

TEST_P(PlayerStateTest, ManagerReadsItsChargeTunablesOnceAndBoundsThem)
{
    ModelTable::get_Instance()->Set(PlayerStateManager::ChargeMaxKey(), ToStr("1e30"));
    ModelTable::get_Instance()->Set(PlayerStateManager::ChargeSecondsKey(), ToStr("45"));
    // A second manager is needed here, since the fixture's own was made with 10 and 300 before
    // these values were set. The unreadable maximum falls back to the default, while 45 is in
    // range and is taken.
    auto* made = cv::New<PlayerStateManager>();
    EXPECT_EQ(made->chargeMax, PlayerStateManager::kDefaultChargeMax);
    EXPECT_EQ(made->chargeSeconds, 45);
    EXPECT_EQ(CountStateLines("Parameter 'charge_max' holds '1e30', beyond 32 bits"), 1u);
}

TEST_P(PlayerStateTest, PointsAreCappedAbove)
{
    struct Case
    {
        int32_t start, amount, after;
    };
    // The sum must not wrap in 32 bits. INT32_MIN + 1 with -5 would pass the lowest value and
    // stops at INT32_MIN, and 99996 + 5 stops at 99999. There is no floor at zero: 10 - 20 gives
    // -10.
    const Case cases[] = {{99996, 5, 99999}, {99996, 3, 99999}, {99996, 4, 99999}, {10, -20, -10},
                          {99999, 1, 99999}, {INT32_MIN + 1, -5, INT32_MIN}, {0, INT32_MAX, 99999}};
    Game::UIManager* ui = Game::UIManager::GetInstance();
    for (const Case& c : cases)
    {
        state->SetPoints(c.start);
        // Cleared after SetPoints, so that the one display call counted below can come only from
        // AddPoints.
        ui->ClearCalls();
        state->AddPoints(c.amount);
        EXPECT_EQ(state->GetPoints(), c.after) << c.start << " + " << c.amount;
        EXPECT_EQ(ui->CountOf(Game::UIManager::kPointsDisplay), 1);
    }
    state->SetPoints(5);
    EXPECT_TRUE(state->CanChangePoints(-5));
    // AddPoints goes below zero without complaint; it is this check that refuses a spend of 6 from
    // 5, and it shows the message box. The allowed spend before it shows none, hence the single
    // line.
    EXPECT_FALSE(state->CanChangePoints(-6));
    EXPECT_EQ(CountStateLines("Message box: msg_points_insufficient"), 1u);
}

TEST_P(PlayerStateTest, TheWeeklyWindowAndTheLastReset)
{
    // Defaults: Monday 12:00, a window of 600 s. 2024-04-01 is a Monday, 03-31 the changeover
    // Sunday.
    struct Case
    {
        DateTime now;
        bool inWindow;
        const char* lastReset;
    };
    // The window holds its opening second and not its closing one: 12:00:00 and 12:09:59 are
    // inside, 12:10:00 is outside. One second before Monday noon, the last reset is still that of
    // the week before, 2024-03-25.
    const Case cases[] = {
        {DateTime(2024, 4, 1, 12, 9, 59), true, "2024-04-01 12:00:00"},
        {DateTime(2024, 4, 1, 12, 10, 0), false, "2024-04-01 12:00:00"},
        {DateTime(2024, 4, 1, 12, 0, 0), true, "2024-04-01 12:00:00"},
        {DateTime(2024, 4, 1, 11, 59, 59), false, "2024-03-25 12:00:00"},
        {DateTime(2024, 3, 31, 2, 30, 0), false, "2024-03-25 12:00:00"},
        {DateTime(2024, 3, 30, 23, 0, 0), false, "2024-03-25 12:00:00"},
        {DateTime(2024, 4, 2, 12, 5, 0), false, "2024-04-01 12:00:00"},
    };
    for (const Case& c : cases)
    {
        ServerAt(c.now);
        EXPECT_EQ(PlayerStateManager::IsInWeeklyResetWindowNow(), c.inWindow) << Stamp(c.now);
        EXPECT_EQ(Stamp(PlayerStateManager::GetLastWeeklyReset()), c.lastReset) << Stamp(c.now);
        // Checked for every case, so last and next reset stay exactly seven days apart on the wall
        // clock, also where the week between them holds the changeover.
        EXPECT_EQ(Stamp(PlayerStateManager::GetNextWeeklyReset()), Stamp(PlayerStateManager::GetLastWeeklyReset().AddDays(7)));
    }
    ServerAt(DateTime(2024, 4, 1, 11, 0, 0));
    EXPECT_EQ(PlayerStateManager::GetTimeToWeeklyReset().get_TotalSeconds(), 3600);
    // A Sunday reset at 02:30, inside the hour Berlin skips: the wall clock still holds it.
    ModelTable::get_Instance()->Set(PlayerStateManager::ResetWeekdayKey(), ToStr("0"));
    // Weekdays count from Sunday as 0. With the window of 600 s still in force, a reset at 02:30
    // closes at 02:40:00, which makes 02:39:59 its last open second.
    ModelTable::get_Instance()->Set(PlayerStateManager::ResetHourKey(), ToStr("2"));
    ModelTable::get_Instance()->Set(PlayerStateManager::ResetMinuteKey(), ToStr("30"));
    ServerAt(DateTime(2024, 3, 31, 2, 39, 59));
    EXPECT_TRUE(PlayerStateManager::IsInWeeklyResetWindowNow());
    EXPECT_EQ(Stamp(PlayerStateManager::GetLastWeeklyReset()), "2024-03-31 02:30:00");
    // The Saturday evening before that reset, so the last one is a week earlier, on Sunday
    // 2024-03-24.
    ServerAt(DateTime(2024, 3, 30, 23, 0, 0));
    EXPECT_EQ(Stamp(PlayerStateManager::GetLastWeeklyReset()), "2024-03-24 02:30:00");
}

TEST_P(PlayerStateTest, WeeklyTunablesOutOfRangeFallBackWithOneLogLine)
{
    struct Case
    {
        const char* what;
        cv::Str (*key)();
        const char* value;
        const char* logged;
    };
    // Each value is bad in one tunable alone. Ten days are 864000 s, more than the 604800 s of a
    // week, so such a window would never close.
    const Case cases[] = {
        {"a weekday past Saturday", &PlayerStateManager::ResetWeekdayKey, "9", "Parameter 'arena_reset_weekday' holds 9, out of its range; 1 is used."},
        {"an hour beyond 32 bits", &PlayerStateManager::ResetHourKey, "1e30", "Parameter 'arena_reset_hour' holds '1e30', beyond 32 bits; the default is used."},
        {"minute 60", &PlayerStateManager::ResetMinuteKey, "60", "Parameter 'arena_reset_minute' holds 60, out of its range; 0 is used."},
        {"a negative window", &PlayerStateManager::ResetWindowKey, "-5", "Parameter 'arena_reset_window_seconds' holds -5, out of its range; 600 is used."},
        {"a window of ten days", &PlayerStateManager::ResetWindowKey, "864000", "Parameter 'arena_reset_window_seconds' holds 864000, out of its range; 600 is used."},
    };
    // The last open second of the default window: a fallback to a shorter window, or to another
    // day or hour, would turn the expectations below false.
    ServerAt(DateTime(2024, 4, 1, 12, 9, 59));
    PlayerStateManager::IsInWeeklyResetWindowNow();
    for (const Case& c : cases)
    {
        gStateLines.clear();
        ModelTable::get_Instance()->Set(c.key(), ToStr(c.value));
        // Three rounds of two calls make six reads of each tunable. A value out of range is logged
        // at the first read only, but the text beyond 32 bits is logged at every read, which gives
        // the 6 for the hour.
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(PlayerStateManager::IsInWeeklyResetWindowNow()) << c.what;
            EXPECT_EQ(Stamp(PlayerStateManager::GetLastWeeklyReset()), "2024-04-01 12:00:00") << c.what;
        }
        EXPECT_EQ(CountStateLines(c.logged), c.key == &PlayerStateManager::ResetHourKey ? 6u : 1u) << c.what;
        // All tunables go back, so the next case differs from the defaults in its own value only.
        for (auto [key, value] : kStateTunables)
            ModelTable::get_Instance()->Set(key(), ToStr(value));
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, PlayerStateTest, ::testing::Values("UTC", "Europe/Berlin"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // slash of "Europe/Berlin" cannot go in. Any zone but UTC gets the
                             // name Berlin here; a third one needs a name of its own, as gtest
                             // refuses duplicates.
                             return std::string(info.param) == "UTC" ? std::string("Utc") : std::string("Berlin");
                         });

// --- Tally, settings, timed entries, tier texts ------------------------------------------------

class PlayerRecordsTest : public PlayerStateTest
{
};

TEST_P(PlayerRecordsTest, TheTallySumsPerKeyAndKeepsItsMaxima)
{
    // The tally's keys are objects compared by identity, so each literal is fetched once and the
    // same pointer is used throughout.
    System::Object* a = CV_LIT(u"A");
    System::Object* b = CV_LIT(u"B");
    System::Object* c = CV_LIT(u"C");
    System::Object* d = CV_LIT(u"D");
    System::Object* e = CV_LIT(u"E");
    state->BuildTally();
    EXPECT_EQ(state->GetTallyMaxFirst(), 0);
    // Set by hand to a value no event produced, so that a build without events can be seen to
    // leave it alone.
    state->tallyMaxFirst = 7;
    state->BuildTally();
    EXPECT_EQ(state->GetTallyMaxFirst(), 7) << "no events: the maxima stay";
    // An event adds its amount to the first sum of its first key and to the second sum of its
    // second: A gets 3 here and 2 from the later event, 5 in all, while B gets 3 and C gets 2.
    state->RecordTallyEvent(cv::New<Game::TallyEvent>(a, b, 3));
    state->RecordTallyEvent(nullptr);
    state->RecordTallyEvent(cv::New<Game::TallyEvent>(a, c, 2));
    state->RecordTallyPair(a, d);
    state->RecordTallyPair(e, a);
    state->BuildTally();
    auto line = [&](System::Object* key) {
        Game::TallyValue* v = state->GetTally(key);
        return v == nullptr ? std::string("-")
                            : std::to_string(v->firstSum) + "/" + std::to_string(v->secondSum) + "/" + std::to_string(v->pairCount);
    };
    // A stands in two pairs, once on each side, yet its pair count is 1. D and E occur in pairs
    // only and get no line.
    EXPECT_EQ(line(a) + " " + line(b) + " " + line(c) + " " + line(d) + " " + line(e), "5/0/1 0/3/0 0/2/0 - -");
    // The 7 set above is gone: a build with events works the maxima out afresh instead of raising
    // the old ones.
    EXPECT_EQ(state->GetTallyMaxFirst(), 5);
    EXPECT_EQ(state->GetTallyMaxSecond(), 3);
    // A is second in the pair with E, and D in the pair with A; E only ever stands first.
    EXPECT_TRUE(state->IsPairSecond(a));
    EXPECT_TRUE(state->IsPairSecond(d));
    EXPECT_FALSE(state->IsPairSecond(e));
    EXPECT_FALSE(state->IsPairSecond(cv::Concat({CV_LIT(u"D")}).Get())) << "the same object, not the same text";
    state->Reset();
    EXPECT_EQ(state->GetTally(a), nullptr);
}

TEST_P(PlayerRecordsTest, SettingsDecodeOnceOrTakeTheDefaults)
{
    // Prints the layout's pairs in order and then the three values without separators, so the
    // defaults end in "111".
    auto text = [](Game::PlayerSettings* s) {
        std::string out;
        for (Game::LayoutPosition* p : *s->layout)
            out += "(" + std::to_string(p->row) + "," + std::to_string(p->column) + ")";
        return out + " " + std::to_string(s->valueA) + std::to_string(s->valueB) + std::to_string(s->valueC);
    };
    struct Case
    {
        const char* what;
        const char* stored;
        std::string expected;
        size_t logged;
    };
    // A missing text takes the defaults silently. A cut-off text and "17", which is valid JSON but
    // no object, take them too and log one line each.
    const Case cases[] = {
        {"no text", nullptr, "(2,1)(2,0)(2,-1)(2,-2) 111", 0},
        {"a stored object", R"({"layout":[{"row":1,"column":3}],"valueA":0,"valueB":2,"valueC":5})", "(1,3) 025", 0},
        {"a damaged text", R"({"layout":[)", "(2,1)(2,0)(2,-1)(2,-2) 111", 1},
        {"a text that is no object", "17", "(2,1)(2,0)(2,-1)(2,-2) 111", 1},
    };
    for (const Case& c : cases)
    {
        gStateLines.clear();
        state->Reset();
        state->status->settingsJson = c.stored == nullptr ? cv::Str() : ToStr(c.stored);
        Game::PlayerSettings* first = state->GetSettings();
        EXPECT_EQ(text(first), c.expected) << c.what;
        // With the stored text gone, only a kept result can still give the same object. Reset at
        // the start of each case drops that result, or the next case would see it.
        state->status->settingsJson = cv::Str();
        EXPECT_EQ(state->GetSettings(), first) << c.what << ": decoded once";
        EXPECT_EQ(CountStateLines("The settings text is not a settings object: "), c.logged) << c.what;
    }
}

// A loaded player's key in lower case and the layout of its settings text; neither without a player.
TEST_P(PlayerRecordsTest, TheLoadedPlayersKeyLowersAndItsSettingsGiveTheLayout)
{
    auto layout = [](cv::List<Game::LayoutPosition*>* pairs) {
        std::string out;
        for (Game::LayoutPosition* p : *pairs)
            out += "(" + std::to_string(p->row) + "," + std::to_string(p->column) + ")";
        return out;
    };
    // The player record of the server: id, three ints, label, key, units, settings, three texts.
    auto record = [](const char* key, const char* settings) {
        auto* made = cv::New<Game::ServerRecord>();
        made->SetValue(CV_LIT(u"id"), cv::BoxValue<int64_t>(900));
        for (const char16_t* name : {u"a", u"b", u"c"})
            made->SetValue(cv::Str(cv::NewString(name, 1)), cv::BoxValue<int32_t>(0));
        made->SetValue(CV_LIT(u"label"), CV_LIT(u"Ayla"));
        made->SetValue(CV_LIT(u"key"), key == nullptr ? nullptr : ToStr(key).Get());
        made->SetValue(CV_LIT(u"units"), CV_LIT(u"[]"));
        made->SetValue(CV_LIT(u"settings"), settings == nullptr ? nullptr : ToStr(settings).Get());
        for (const char16_t* name : {u"d", u"e", u"f"})
            made->SetValue(cv::Str(cv::NewString(name, 1)), cv::EmptyString());
        return made;
    };
    struct Case
    {
        const char* what;
        const char* key;
        const char* settings;
        const char* lower;
        const char* layout;
        size_t logged;
    };
    // The letters are picked at the edges of a simple offset rule: × lies among the Latin-1
    // capitals but has no lower case, Ÿ lowers into another block, and İ and ẞ become i and ß.
    // Settings without a layout give an empty one, while an empty, missing or damaged settings
    // text gives the default layout.
    const Case cases[] = {
        {"letters and digits", "AYLA-7", R"({"layout":[{"row":1,"column":3},{"row":0,"column":-1}]})", "ayla-7",
         "(1,3)(0,-1)", 0},
        {"Latin-1, Extended-A and Additional", "ÄÖÜ×ÞŸĀŁŽİẞ", "", "äöü×þÿāłžiß", "(2,1)(2,0)(2,-1)(2,-2)", 0},
        {"Greek, Cyrillic and full-width", "ΆΩΣ ЁПРИВЕТ Ｋ", nullptr, "άωσ ёпривет ｋ", "(2,1)(2,0)(2,-1)(2,-2)", 0},
        {"already lower, and other scripts", "ayla ß ı 名前", R"({"valueA":3})", "ayla ß ı 名前", "", 0},
        {"an empty key, damaged settings", "", R"({"layout":[)", "", "(2,1)(2,0)(2,-1)(2,-2)", 1},
        {"no key", nullptr, "17", "", "(2,1)(2,0)(2,-1)(2,-2)", 1},
    };
    for (const Case& c : cases)
    {
        gStateLines.clear();
        // Loading replaces the player and what was decoded from its settings, so each case starts
        // from its own record.
        state->ReloadPlayer(record(c.key, c.settings));
        EXPECT_EQ(Utf8(state->GetCurrentPlayerKeyLower()), c.lower) << c.what;
        EXPECT_EQ(layout(state->GetLayoutPairs()), c.layout) << c.what;
        EXPECT_EQ(CountStateLines("The settings text is not a settings object: "), c.logged) << c.what;
    }
    cv::Str lower = CV_LIT(u"ayla");
    state->currentPlayer->key = lower;
    // The pointers are compared, not the texts: nothing is allocated when there is nothing to
    // lower.
    EXPECT_EQ(state->GetCurrentPlayerKeyLower().Get(), lower.Get()) << "a lower-case key is handed back as it is";
    state->Reset();
    EXPECT_EQ(Utf8(state->GetCurrentPlayerKeyLower()), "");
    // Without a player the list is empty but never null, so a caller may loop over it unchecked.
    ASSERT_NE(state->GetLayoutPairs(), nullptr);
    EXPECT_EQ(state->GetLayoutPairs()->get_Count(), 0) << "no current player";
}

TEST_P(PlayerRecordsTest, TimedEntriesExpireOnTheServerClock)
{
    ServerAt(DateTime(2024, 3, 31, 1, 30, 0));
    // The expiry is the given time plus this many seconds. Set to now, the entries have 120 s
    // left.
    ModelTable::get_Instance()->Set(PlayerStateManager::TimedEntriesExtraKey(), ToStr("120"));
    const int64_t now = Game::ServerClockState::ToUnixSeconds(ServerClock::Now());
    state->SetTimedEntries(ToStr(R"([{"id":1,"key":"a","value":3},{"id":2,"key":"b","value":4}])"), now);
    EXPECT_EQ(state->GetTimedEntriesRemaining().get_TotalSeconds(), 120);
    EXPECT_FALSE(state->IsTimedEntriesExpired());
    EXPECT_EQ(state->GetTimedEntryCount(), 2);
    state->MarkTimedEntry(1);
    // Indexes start at 0, so with two entries 2 is one past the end; marking it does nothing and
    // reading it gives null.
    state->MarkTimedEntry(2);
    EXPECT_EQ(state->GetTimedEntry(1)->flag, 1);
    EXPECT_EQ(state->GetTimedEntry(0)->flag, 0);
    EXPECT_EQ(state->GetTimedEntry(2), nullptr);
    EXPECT_EQ(state->GetTimedEntry(-1), nullptr);
    Advance(121);
    EXPECT_TRUE(state->IsTimedEntriesExpired());
    // The remaining time is not held at zero: one second past the expiry reads as -1.
    EXPECT_EQ(state->GetTimedEntriesRemaining().get_TotalSeconds(), -1);

    // Emptied, the list reloads from the status record's text.
    state->timedEntries->Clear();
    EXPECT_EQ(state->GetTimedEntryCount(), 2);
    // Damaged texts and times leave a bounded state.
    state->SetTimedEntries(ToStr("[{\"id\":"), INT64_MAX);
    EXPECT_EQ(state->GetTimedEntryCount(), 0);
    // A time no date can hold leaves the expiry unset, and an unset expiry does not count as
    // expired.
    EXPECT_FALSE(state->IsTimedEntriesExpired());
    EXPECT_EQ(CountStateLines("The timed entries text is not a list of entries: "), 2u) << "the set and the reload";
    EXPECT_EQ(CountStateLines("The timed entries' expiry "), 1u);
}

TEST_P(PlayerRecordsTest, AttachedStatusRestartsItsTimesAndWhatItsTextsDecodeTo)
{
    ServerAt(DateTime(2024, 3, 31, 1, 30, 0));
    ModelTable::get_Instance()->Set(PlayerStateManager::TimedEntriesExtraKey(), ToStr("120"));
    const int64_t now = Game::ServerClockState::ToUnixSeconds(ServerClock::Now());
    // Only the settings text and the three times vary; every record has three charges and one
    // timed entry.
    auto record = [&](const char* settings, int64_t chargeTime, int64_t attachTime, int64_t entriesTime) {
        auto* status = cv::New<Game::PlayerStatusRecord>();
        status->chargeCount = 3;
        status->chargeTime = chargeTime;
        status->attachTime = attachTime;
        status->entriesTime = entriesTime;
        status->settingsJson = ToStr(settings);
        status->timedEntriesJson = ToStr(R"([{"id":1,"key":"a","value":3}])");
        return status;
    };
    // The charge time lies 600 s back, two intervals of 300, so the update raises 3 to 5. That is
    // short of the maximum of 10, hence false.
    state->AttachStatus(record(R"({"layout":[],"valueA":7})", now - 600, now - 5, now));
    EXPECT_FALSE(state->UpdateCharges()) << "two charges regained since the record's charge time";
    EXPECT_EQ(state->GetCharges(), 5);
    EXPECT_EQ(state->GetTimedEntriesRemaining().get_TotalSeconds(), 120);
    EXPECT_EQ(Stamp(state->attachTime), "2024-03-31 01:29:55");
    EXPECT_EQ(state->GetSettings()->valueA, 7);
    EXPECT_EQ(state->GetTimedEntryCount(), 1);

    // A later record's texts replace what the earlier one decoded to.
    Game::PlayerStatusRecord* next = record(R"({"layout":[],"valueA":9})", now, now, now);
    // Count and settings were both read from the first record, so their decoded forms exist by
    // now. Were they kept on attaching, the checks below would still see 1 entry and the value 7.
    next->timedEntriesJson = ToStr("[]");
    state->AttachStatus(next);
    EXPECT_EQ(state->GetSettings()->valueA, 9);
    EXPECT_EQ(state->GetTimedEntryCount(), 0);

    // Times no date can hold: logged, the interval waits for the next update, nothing throws.
    gStateLines.clear();
    // Three times beyond both ends of the date range, each with a log line of its own, so one bad
    // time does not stop the others from being handled.
    state->AttachStatus(record("", INT64_MAX, INT64_MIN, INT64_MAX));
    EXPECT_EQ(state->chargeLastTime, DateTime());
    EXPECT_EQ(state->attachTime, DateTime());
    EXPECT_FALSE(state->IsTimedEntriesExpired());
    EXPECT_EQ(CountStateLines("The charge time "), 1u);
    EXPECT_EQ(CountStateLines("The status record's attach time "), 1u);
    EXPECT_EQ(CountStateLines("The timed entries' expiry "), 1u);
}

TEST_P(PlayerRecordsTest, TierTextsClampTheTier)
{
    struct Case
    {
        int32_t tier;
        const char* key;
    };
    // Tiers run from 1 to 10. Zero and INT32_MIN take the first, 11 takes the last.
    const Case cases[] = {{0, "activity_tier_1"}, {1, "activity_tier_1"}, {4, "activity_tier_4"}, {10, "activity_tier_10"},
                          {11, "activity_tier_10"}, {INT32_MIN, "activity_tier_1"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(Utf8(state->GetTierKeyOf(c.tier)), c.key) << c.tier;
        // GetTierName reads the tier from the status record, while GetTierKeyOf takes it as an
        // argument; both must clamp alike.
        state->status->tierIndex = c.tier;
        // The prefix "activity_tier_" is 14 characters long, so substr leaves the tier's number.
        // With no override set, the name's key comes back as its text.
        EXPECT_EQ(Utf8(state->GetTierName()), "activity_tier_name_" + std::string(c.key).substr(14)) << c.tier;
    }
    Game::Localization::SetOverride(CV_LIT(u"activity_tier_name_10"), CV_LIT(u"Champion"));
    EXPECT_EQ(Utf8(state->GetTierNameOf(99)), "Champion");
    // The fixture's TearDown does not clear the overrides, so the test has to; otherwise the next
    // zone's run would find "Champion" where it expects the key.
    Game::Localization::ClearOverrides();
}

// gtest ties the values to a suite's name, so the derived fixture does not inherit those of
// PlayerStateTest and needs its own list.
INSTANTIATE_TEST_SUITE_P(Zones, PlayerRecordsTest, ::testing::Values("UTC", "Europe/Berlin"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "UTC" ? std::string("Utc") : std::string("Berlin");
                         });
}  // namespace

// The unit data of a player without server data and of another player's server entries.
namespace
{
using namespace Game;

// Every draw at its lower bound, or at its last value.
class ExtremeDrawSource final : public RandomSource
{
public:
    bool high = false;
    // The high draw stays just below 1, as a draw from a half-open range must; a full 1.0 could
    // lead a pick past its last entry.
    double NextDouble() override { return high ? 0.999999 : 0.0; }
    // The upper bound is exclusive, so the last possible value is one less.
    int32_t Next(int32_t low, int32_t upper) override { return high ? upper - 1 : low; }
};

class PlayerUnitDataTest : public GameTests::MasterDataTest
{
protected:
    // The source is a member of the fixture and dies with it, so RandomUtil must let go of its
    // pointer first.
    void TearDown() override { RandomUtil::SetSource(nullptr); }
    ExtremeDrawSource source;
};

TEST_F(PlayerUnitDataTest, RandomUnitsSkipTheFirstTwoCharactersAndLevelFromTwoToNine)
{
    RandomUtil::SetSource(&source);
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    CharacterTable* characters = data->get_CharacterTable();
    struct Case
    {
        bool high;
        int32_t row, level;
    };
    // The low draw lands on row 2, the high one on the last row, which pins the index range to [2,
    // count). In the same way the levels 2 and 9 pin both ends of the level range.
    for (const Case& c : {Case{false, 2, 2}, Case{true, characters->Count() - 1, 9}})
    {
        source.high = c.high;
        UserUnitData* unit = state->CreateRandomUnitData();
        CharacterRecord* character = characters->GetAt(c.row);
        EXPECT_EQ(unit->characterId, character->id) << c.high;
        EXPECT_EQ(unit->level, c.level) << c.high;
        EXPECT_EQ(unit->band, 1);
        EXPECT_EQ(unit->skillLevels->get_Count(), 4);
        CharacterClassRecord* classRow = data->get_CharacterClassTable()->Get(character->classId);
        ASSERT_NE(classRow, nullptr);
        EXPECT_EQ(unit->statA, StatFormula::GrowStatSecond(classRow->baseStatB, c.level, character->baseValueA));
        EXPECT_EQ(unit->statB, StatFormula::GrowStatSecond(classRow->baseStatB, c.level, character->baseValueC));
        // The kind stands above the lowest sixteen decimal digits of the key, so dividing by 10 to
        // the power of 16 leaves it alone.
        EXPECT_EQ(unit->unitKey / 10000000000000000, 1) << "a key of kind 1";
    }
    // A player without a record gets four of them.
    state->ReloadPlayer(nullptr);
    EXPECT_EQ(state->GetUnitCount(), 4);
    // The loaded player is the only one in the list; an index past it gives null.
    EXPECT_EQ(state->GetPlayerAt(0), state->currentPlayer);
    EXPECT_EQ(state->GetPlayerAt(1), nullptr);
}

TEST_F(PlayerUnitDataTest, ServerEntriesBecomeUnitsOfTheirCharacterOrNothing)
{
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    auto* entry = cv::New<ServerUnitEntry>();
    entry->key = 77;
    entry->characterId = 100002;
    entry->state = 1;
    entry->level = 12;
    entry->band = 3;
    entry->point1 = 4;
    entry->point2 = 5;
    entry->point3 = 6;
    // The levels arrive as a JSON text and are decoded into the unit's list, whose first entry is
    // then 3.
    entry->skillLevels = CV_LIT(u"[3,2,1,1]");
    UserUnitData* unit = state->CreateUnitDataFromEntry(entry);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->unitKey, 77);
    EXPECT_EQ(unit->state, 1);
    EXPECT_EQ(unit->level, 12);
    EXPECT_EQ(unit->band, 3);
    EXPECT_EQ(unit->allocated3, 6);
    EXPECT_EQ(unit->skillLevels->get_Item(0), 3);
    // Only the character id changes in an entry that has just worked, so the null can come from
    // nothing else.
    entry->characterId = 5;
    EXPECT_EQ(state->CreateUnitDataFromEntry(entry), nullptr) << "no such character";
}
}  // namespace
