/*
 * Drives a scripted run over the area, weekly event and character group managers under a server
 * clock set by hand, and reports what it finds through the log. Start puts the clock at the start
 * time; Update is then called repeatedly and moves the step field on. Step 0 waits for the
 * start-up answers, logs the managers and checks the weekly reset before and after moving the
 * clock. Step 1 pumps the client until no reset request is pending, then logs the new weekly end
 * and, for a nonzero group, its seeded line-up. Steps 2 (done) and 3 (bad moved time) do nothing
 * more.
 */
#include "Game/Player/Results/ProgressRun.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Common/ServerClock.h"
#include "Game/Player/Stores/AreaRewardProgress.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Stages/StageRunManager.h"
#include "Game/Player/Results/WeeklyEventManager.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
using System::DateTime;

// "YYYY-MM-DD HH:MM"; the default date-time for any other text.
DateTime ParseRunTime(cv::Str text)
{
    // The exact length keeps every fixed offset below inside the text. The default date-time
    // doubles as the failure mark that Start and Update compare against.
    if (cv::Str::IsNullOrEmpty(text) || text.Get()->Length() != 16)
        return DateTime();
    // Year, month, day, hour and minute, each read from its fixed offset: "2024-03-05 07:30" gives
    // 2024, 3, 5, 7, 30.
    int32_t parts[5] = {};
    const int32_t starts[5] = {0, 5, 8, 11, 14}, lengths[5] = {4, 2, 2, 2, 2};
    for (int32_t p = 0; p < 5; ++p)
        for (int32_t i = 0; i < lengths[p]; ++i)
        {
            const char16_t c = text[starts[p] + i];
            if (c < u'0' || c > u'9')
                return DateTime();
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    // Days stop at 28 so that a date is valid in every month without a month-length table; the
    // 29th to 31st count as unreadable.
    if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 28 || parts[3] > 23 || parts[4] > 59)
        return DateTime();
    return DateTime(parts[0], parts[1], parts[2], parts[3], parts[4], 0);
}

cv::Str RunStamp(DateTime t)
{
    // Pads to two digits, so 7 becomes "07" and the stamp has the same form that ParseRunTime
    // reads.
    auto two = [](int32_t v) { return cv::Str(v < 10 ? CV_LIT(u"0") : CV_LIT(u"")) + cv::DecimalText(v); };
    return cv::Concat({cv::DecimalText(t.get_Year()), CV_LIT(u"-"), two(t.get_Month()), CV_LIT(u"-"), two(t.get_Day()),
                       CV_LIT(u" "), two(t.get_Hour()), CV_LIT(u":"), two(t.get_Minute())});
}

int32_t PendingResets() { return ServerClient::Instance()->FindPendingByCode(WeeklyEventManager::kResetRequest)->get_Count(); }

// The run's start-up answers are in: nothing waits, the areas and the weekly record are there.
bool StartUpDone()
{
    // The client is tested for null before its count is read. The last two tests also guard
    // LogManagers, which dereferences the weekly record and the group progress without checks of
    // its own.
    return ServerClient::Instance() != nullptr && ServerClient::Instance()->PendingCount() == 0 &&
           AreaRewardProgress::get_Instance()->Areas->get_Count() > 0 &&
           WeeklyEventManager::get_Instance()->GetEventRecord() != nullptr &&
           CharacterGroupManager::get_Instance()->progress != nullptr;
}

// The line-up of the run's current entry (its enemies as they stand), for the open group.
RunLineUp* CurrentRunLineUp()
{
    StageRunManager* run = StageRunManager::get_Instance();
    CharacterGroupRecord* group = CharacterGroupManager::get_Instance()->get_CurrentGroup();
    EntryCatalogRecord* entry = run->GetCurrentEntry();
    auto* lineUp = cv::New<RunLineUp>();
    // Without a current group or entry the ids and the step stay 0, while the enemies are still
    // listed.
    lineUp->groupId = group == nullptr ? 0 : group->id;
    lineUp->entryId = entry == nullptr ? 0 : entry->id;
    lineUp->step = entry == nullptr ? 0 : entry->step;
    lineUp->enemyStatScale = run->get_EnemyStatScale();
    lineUp->enemies = cv::New<cv::List<RunLineUpEnemy*>>();
    const int32_t count = run->Enemies->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        EnemyUnitModel* model = (*run->Enemies)[i];
        auto* enemy = cv::New<RunLineUpEnemy>();
        enemy->enemyId = model->GetEnemyId();
        enemy->level = model->GetLevel();
        enemy->maxLife = model->GetMaxLife();
        // Only the last enemy can be the boss, and only when the entry has one: of four enemies,
        // index 3.
        enemy->boss = entry != nullptr && entry->hasBoss > 0 && i == count - 1;
        lineUp->enemies->Add(enemy);
    }
    return lineUp;
}
}  // namespace

void ProgressRun::Start()
{
    // An unreadable time is logged and leaves the clock as it was; Update can still run
    // afterwards.
    const DateTime start = ParseRunTime(startTime);
    if (start == DateTime())
        GameLog::Error(cv::Format(CV_LIT(u"ProgressRun: the start time '{0}' is not YYYY-MM-DD HH:MM"), startTime));
    else
        ServerClock::SetServerTime(start);
}

void ProgressRun::LogManagers()
{
    AreaRewardProgress* areas = AreaRewardProgress::get_Instance();
    for (AreaRewardList* area : *areas->Areas)
    {
        // Areas with no claimed reward get no line of their own.
        if (!areas->HasClaimedReward(area->AreaId))
            continue;
        // The claim counts in reward order, joined by commas: counts 1, 0 and 2 give "1,0,2".
        cv::Str counts = cv::EmptyString();
        for (int32_t i = 0; i < areas->GetRewardCount(area->AreaId); ++i)
            counts = cv::Concat({counts, i > 0 ? cv::Str(CV_LIT(u",")) : cv::Str(cv::EmptyString()),
                                 cv::DecimalText(areas->GetClaimCount(area->AreaId, i))});
        GameLog::Info(cv::Format(CV_LIT(u"ProgressRun: areas {0} records {1} claimed {2} {3}"), areas->Areas->get_Count(),
                                 areas->Records->get_Count(), area->AreaId, counts));
    }
    GameLog::Info(cv::Format(CV_LIT(u"ProgressRun: areas below the story limit {0}, with a value {1}"),
                             areas->CountAreasBelow(), areas->CountRecordsWithValue()));
    WeeklyEventManager* weekly = WeeklyEventManager::get_Instance();
    GameLog::Info(cv::Format(CV_LIT(u"ProgressRun: weekly start {0} end {1} count {2}"), RunStamp(weekly->startAt),
                             RunStamp(weekly->endAt), weekly->GetEventRecord()->RankValue));
    CharacterGroupManager* groups = CharacterGroupManager::get_Instance();
    GameLog::Info(cv::Format(CV_LIT(u"ProgressRun: groups {0} completed {1}"), groups->progress->get_Count(),
                             groups->get_CompletedGroups()->get_Count()));
}

void ProgressRun::CheckWeekly()
{
    WeeklyEventManager* weekly = WeeklyEventManager::get_Instance();
    // The check comes before the log line, so the pending count printed there includes a reset
    // request the check has just sent.
    const bool running = weekly->CheckWeeklyReset();
    GameLog::Info(cv::Format(CV_LIT(u"ProgressRun: weekly check at {0} last reset {1} running {2} sent {3}"),
                             RunStamp(ServerClock::Now()), RunStamp(WeeklyEventManager::LastWeeklyReset()),
                             running ? CV_LIT(u"yes") : CV_LIT(u"no"), PendingResets()));
}

void ProgressRun::Update()
{
    switch (step)
    {
    case 0:
        if (!StartUpDone())
            return;
        LogManagers();
        // This check runs at the start time and the one below at the moved time, so the log shows
        // both sides of the clock change.
        CheckWeekly();
        {
            const DateTime moved = ParseRunTime(movedTime);
            if (moved == DateTime())
            {
                GameLog::Error(cv::Format(CV_LIT(u"ProgressRun: the moved time '{0}' is not YYYY-MM-DD HH:MM"), movedTime));
                step = 3;
                return;
            }
            ServerClock::SetServerTime(moved);
        }
        CheckWeekly();
        step = 1;
        return;
    case 1:
        ServerClient::Instance()->Update();
        // The step stays at 1 while a reset is pending, so the next Update call pumps the client
        // again.
        if (PendingResets() > 0)
            return;
        GameLog::Info(cv::Format(CV_LIT(u"ProgressRun: weekly record now ends {0}"), RunStamp(WeeklyEventManager::get_Instance()->endAt)));
        CheckWeekly();
        if (groupId != 0)
            RunGroupLineUp();
        GameLog::Info(CV_LIT(u"ProgressRun: done"));
        step = 2;
        return;
    default: return;
    }
}

void ProgressRun::RunGroupLineUp()
{
    // The group is opened first because CurrentRunLineUp takes its id from the manager's current
    // group.
    CharacterGroupManager::get_Instance()->BeginGroup(groupId);
    StageRunManager* run = StageRunManager::get_Instance();
    run->ResetContext();
    // Going through uint32_t stops sign extension: a seed of -1 becomes 4294967295 rather than a
    // value with all 64 bits set.
    SeededRandomSource source(static_cast<uint64_t>(static_cast<uint32_t>(lineUpSeed)));
    RandomUtil::SetSource(&source);
    const bool started = run->StartForGroup(groupSearch);
    // The source lives on this stack frame, so it is detached before either path below can return;
    // otherwise RandomUtil would keep a dangling pointer.
    RandomUtil::SetSource(nullptr);
    // A failed start only skips the line-up; Update still logs "done" and goes to step 2.
    if (!started)
    {
        GameLog::Error(cv::Format(CV_LIT(u"ProgressRun: the group run of group {0} for '{1}' did not start"), groupId,
                                  groupSearch));
        return;
    }
    GameLog::Info(cv::Format(CV_LIT(u"ProgressRun: group run of group {0} for '{1}': {2} entries"), groupId, groupSearch,
                             run->GetEntryCount()));
    GameLog::Info(cv::Concat({CV_LIT(u"ProgressRun: line-up "), JsonUtil::Serialize(CurrentRunLineUp())}));
}

void RegisterProgressRunClasses(cv::Image* image)
{
    cv::RegisterClass<RunLineUpEnemy>(image);
    cv::RegisterClass<RunLineUp>(image);
    cv::RegisterClass<ProgressRun>(image);
}
}  // namespace Game
