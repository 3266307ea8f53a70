#pragma once
// The shell's process-wide flags, written and read on the main thread only.
//
// The system-version flags say which platform interface levels the running system offers (the
// kit reports its level as kPlatformInterfaceVersion); the shell and the engine's platform side
// use a newer interface only where its flag is set.
#include <cstdint>

struct ShellFlags
{
    // At or above the system version: 7.0, 8.0, 8.1, 8.2, 8.3, 9.0, 9.1, 10.0 (older ones always set).
    bool systemVersion70, systemVersion80, systemVersion81, systemVersion82, systemVersion83, systemVersion90,
        systemVersion91, systemVersion100;
    bool olderSystemVersions[4];
    bool graphicsInited;      // the graphics part started and the main surface exists
    bool engineReady;         // the engine is fully started and the game view shown
    bool pausedAtResign;      // the engine was already paused when the application lost activity
    bool skipPresent;         // a frame rendered outside the display link is not presented
    bool resigned;            // inactive or quitting: display-link ticks do nothing
    bool multisampleSupported;
    bool startScheduled;      // the start was scheduled once
};

ShellFlags& GetShellFlags();
// Sets the version flags from a version text ("9.1", "10.0.2"): numeric comparison per part.
void SetSystemVersionFlags(const char* version);
// Numeric comparison of dotted versions: below 0, 0 or above 0.
int32_t CompareVersions(const char* a, const char* b);
