#pragma once
// Game controllers as the engine's numbered joysticks: once a frame, at the end of the touch step,
// the poll reads every connected controller and writes button presses as key states ("joystick %d
// button %d", joystick numbers from 1, and "joystick button %d" as the aggregate of all
// controllers) and analogue values as joystick axes; a pause press is button 0 for one poll.
//
//     IOSUpdateJoystickData();                 // each frame
//     IOSGetJoystickName(0, buffer, 128);      // "[extended,wired] joystick 1 by Pad"
//
// Main thread (the kit calls pause handlers there too).
#include <cstddef>
#include <cstdint>

inline constexpr int32_t kJoystickButtonCount = 17;  // buttons 0..16 of the aggregate

void IOSUpdateJoystickData();
int32_t IOSGetJoystickCount();
void IOSGetJoystickName(int32_t index, char* buffer, size_t size);
void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed);

// Where the poll writes: key names to codes, key states and axes. The default is the engine's key
// names and input manager (ReportJoystickButton, ReportJoystickAxis); nothing when it has none.
struct JoystickSink
{
    int32_t (*keyCode)(const char* name);
    void (*setButton)(int32_t keyCode, bool pressed);
    void (*setAxis)(int32_t joystick, int32_t axis, float value);
};
void SetJoystickSink(const JoystickSink* sink);

// The input manager's side: a joystick button's key state and a joystick axis.
void ReportJoystickButton(int32_t keyCode, bool pressed);
void ReportJoystickAxis(int32_t joystick, int32_t axis, float value);

// The clock of the derived rotation rate, seconds since 2001-01-01 (null: the system's).
void SetJoystickClock(double (*clock)());
// Forgets the set-up, the key codes looked up, the pause flags and the derived attitude (tests,
// shut-down; after a change of sink).
void ResetJoystickPolling();

// The rotation turning vector a onto b (x, y, z, w); exposed for the derived attitude's checks.
void QuaternionFromTo(const float a[3], const float b[3], float out[4]);
