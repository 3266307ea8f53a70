#pragma once
// A scene behaviour for scripted runs of the player against a game server, standing in for the
// screens that read the player's progress until they exist. It sits beside a ServerRecordRun that
// connects and sends the start-up requests (1206, 1211, 1218, 1228, 1231); it puts the server
// clock at `startTime` first, and once the answers are in it logs what the managers hold (the areas'
// reward progress, the weekly event's record and dates, the group progress), checks the weekly reset,
// then moves the server clock to `movedTime` and checks again (past the reset: request 1218), and
// once that answer is in checks a last time (nothing more goes out):
//
//     ProgressRun: areas 43 records 2 claimed 490001 0,2,0,0
//     ProgressRun: weekly check at 2024-04-03 09:00 last reset 2024-04-01 12:00 sent 0
//
//     + Game.ProgressRun startTime="2024-04-03 09:00" movedTime="2024-04-09 09:00"
//
// Times are the server's wall clock, "YYYY-MM-DD HH:MM". Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class ProgressRun final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str startTime = cv::EmptyString();
    cv::Str movedTime = cv::EmptyString();
    int32_t step = 0;

    void Start();
    void Update();
    CV_CLASS(ProgressRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(startTime, movedTime), CV_NONSERIALIZED(step),
             CV_METHODS(Start, Update));

private:
    void LogManagers();
    void CheckWeekly();
};

void RegisterProgressRunClasses(cv::Image* image);
}  // namespace Game
