#pragma once
// A scene behaviour for scripted runs of the player against a game server, standing in for the
// screens that read the player's progress until they exist. It sits beside a ServerRecordRun that
// connects and sends the start-up requests (1206, 1211, 1218, 1228, 1231); it puts the server
// clock at `startTime` first, and once the answers are in it logs what the managers hold (the areas'
// reward progress, the weekly event's record and dates, the group progress), checks the weekly reset,
// then moves the server clock to `movedTime` and checks again (past the reset: request 1218), and
// once that answer is in checks a last time (nothing more goes out). Last, when `groupId` is set,
// it opens that character group and starts a group run for `groupSearch`, its draws from a
// generator seeded with `lineUpSeed`, and logs the first entry's enemy line-up as JSON
// (`RunLineUp`):
//
//     ProgressRun: areas 43 records 2 claimed 490001 0,2,0,0
//     ProgressRun: weekly check at 2024-04-03 09:00 last reset 2024-04-01 12:00 sent 0
//     ProgressRun: line-up {"groupId":690002,"entryId":600055,"step":1,"enemyStatScale":1,"enemies":[...]}
//
//     + Game.ProgressRun startTime="2024-04-03 09:00" movedTime="2024-04-09 09:00" groupId=690002 groupSearch="7" lineUpSeed=145
//
// Times are the server's wall clock, "YYYY-MM-DD HH:MM". Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
// One enemy of a run's line-up as the run logs it: its row's id, level and life, and whether it
// came from the boss pool (the last one of an entry with a boss).
class RunLineUpEnemy final : public System::Object
{
public:
    int32_t enemyId = 0;
    int32_t level = 0;
    int32_t maxLife = 0;
    bool boss = false;
    CV_CLASS(RunLineUpEnemy, System::Object, CV_SERIALIZED(enemyId, level, maxLife, boss));
};

// The line-up of a run's current entry: the open group, the entry's id and step, the run's stat
// scale and the enemies in the order they were drawn.
class RunLineUp final : public System::Object
{
public:
    int32_t groupId = 0;
    int32_t entryId = 0;
    int32_t step = 0;
    float enemyStatScale = 1.0f;
    cv::List<RunLineUpEnemy*>* enemies = nullptr;
    CV_CLASS(RunLineUp, System::Object, CV_SERIALIZED(groupId, entryId, step, enemyStatScale, enemies));
};

class ProgressRun final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str startTime = cv::EmptyString();
    cv::Str movedTime = cv::EmptyString();
    int32_t groupId = 0;
    cv::Str groupSearch = cv::EmptyString();
    int32_t lineUpSeed = 0;
    int32_t step = 0;

    void Start();
    void Update();
    CV_CLASS(ProgressRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(startTime, movedTime, groupId, groupSearch, lineUpSeed), CV_NONSERIALIZED(step),
             CV_METHODS(Start, Update));

private:
    void LogManagers();
    void CheckWeekly();
    void RunGroupLineUp();
};


void RegisterProgressRunClasses(cv::Image* image);
}  // namespace Game
