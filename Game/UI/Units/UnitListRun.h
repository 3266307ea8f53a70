#pragma once
// A scene behaviour for scripted runs of the unit list against a game server, standing in for the
// hub's unit button and for the profile's level data that no answer fills yet. It sits beside a
// ServerRecordRun that connects and sends the start-up requests (the roster and the parties): at
// Awake it makes the profile the roster is loaded into (past the first progress step, with the
// unit capacity), and once nothing waits it logs the roster. A tap on its
// object (a box collider) opens popup 23 in mode 0 through the popup manager's opener, as the
// hub's unit entry does; each scripted key 1 (49) that goes down logs the active party's serials
// in order and, while the list is open, its units in their rows and its topmost row
// ("UnitListRun: party 70000001 70000002 0 0", "UnitListRun: list 70000001 ..., top 0") and, in
// the party modes, the party being formed in its slots' order ("UnitListRun: slots 70000002 ...").
// For the timers' runs it opens the list in its `mode`, starts the timers of the units the roster
// lists as away (`timerUnitA` and `timerUnitB`, `timerAgoA` and `timerAgoB` seconds before the
// clock: the roster's answer carries no start), and each key 2 (50) moves the server clock on by
// `advanceSeconds`, draws the open list again and logs every away unit's countdown text
// ("UnitListRun: timer 70000009 unit_timer_finished"); key 3 (51) confirms the open box; key 9
// (57) logs the open list's title box in screen pixels through its interface root's camera
// ("UnitListRun: title 35 x 6 pixels": the same wherever the list is opened from). The
// server clock follows the frames (a sixtieth of a second each, from a fixed morning), so the
// countdowns in the frames are the same however fast the run goes. A `uiSize` of 0 or more is
// stored as the interface size preference at Awake (0 the normal size: the runs whose taps reach
// the popups' edges, which the large size's 1.15 takes past a 16:10 screen's sides).
//
//     Button layer=UI
//     + BoxCollider sizeX=200 sizeY=80 sizeZ=1
//     + Game.UnitListRun capacity=50
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class UnitListRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kLogKeyCode = 49;
    static constexpr int32_t kAdvanceKeyCode = 50;
    static constexpr int32_t kConfirmKeyCode = 51;
    static constexpr int32_t kSizeKeyCode = 57;

    int32_t capacity = 50;
    int32_t mode = 0;
    int64_t timerUnitA = 0, timerUnitB = 0;
    int32_t timerAgoA = 0, timerAgoB = 0;
    int32_t advanceSeconds = 0;
    int32_t uiSize = -1;
    bool started = false;
    // Seconds the advance key added to the frames' clock.
    int64_t clockShift = 0;
    void FollowClock();

    void Awake();
    // The profile the start-up's roster is loaded into: past the first progress step, with the
    // unit capacity (the other scripted runs of the unit screens make theirs the same way).
    static void PrepareProfile(int32_t unitCapacity);
    void Update();
    // The hub's unit entry: popup 23 in the run's mode.
    void OnClick();
    // The active party's serials, and the open list's rows and topmost row, as log lines.
    static void LogParty();
    // Every away unit's countdown text, a line each.
    static void LogTimers();
    // The open list's title box in screen pixels, a line.
    static void LogTitleSize();
    CV_CLASS(UnitListRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(capacity, mode, timerUnitA, timerUnitB, timerAgoA, timerAgoB, advanceSeconds, uiSize), CV_NONSERIALIZED(started, clockShift),
             CV_METHODS(Awake, Update, OnClick));
};
}  // namespace Game
