#pragma once
// The flat interface between the shell and the engine: start-up and shutdown, the frame, input,
// pause and focus, the display list and small queries, all with plain C types. The shell calls
// these on the main thread in this order:
//
//     IOSInitRuntime(argc, argv);                      // main, before the application loop
//     IOSInitEngineNoGraphics(bundlePath);             // the launch callback
//     IOSInitEngineGraphics(false); IOSLoadFirstScene();   // one run-loop turn after activation
//     IOSProcessInput(); IOSPlayerLoop();              // every frame
//     IOSShutdownEngine();                             // termination or the quit checks
//
// A start-up step that fails prints "   <message>\n" and ends the process with exit code 1
// ("Corvic intialization failed", "engine intialization failed", "gfx device intialization
// failed", "gfx intialization failed"). The engine calls back into the shell through the
// callbacks the application controller sets (SetShellCallbacks).
#include <cstdint>

void IOSInitRuntime(int argc, char** argv);
void IOSInitEngineNoGraphics(const char* bundlePath);
// The same on a data folder other than <bundlePath>/Data (the player's `-data` option).
void IOSInitEngineNoGraphicsWithDataFolder(const char* bundlePath, const char* dataFolder);
// The graphics device for the selected rendering interface (none with `-nographics`); without a
// usable interface the start fails ("gfx device intialization failed").
void IOSInitEngineGraphics(bool forceDirect);
void IOSLoadFirstScene();
// At most once; later calls do nothing.
void IOSShutdownEngine();
bool IOSIsEngineShutDown();

void IOSPlayerLoop();
void IOSRunPlayerLoop(bool batchMode);
void IOSProcessInput();
void IOSDeliverUIEvents();

void IOSSetPaused(bool paused);
bool IOSIsPaused();
void IOSSetPlayerFocus(bool focused);
void IOSQueuePauseEvent();
void IOSQueueResumeEvent();
void IOSWarnIfNotMainThread();
void IOSLowMemory();

// The rate the frame driver starts with: the script's target (at most 60), else 30.
int32_t IOSGetTargetFrameRate();
// The selected rendering interface: 0 none, 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
int32_t IOSGetRenderingAPI();
// The player settings' background behaviour (pausing on resign happens only below 2).
int32_t IOSGetBackgroundBehaviour();

// The engine's display table: at most 8 displays.
struct IOSDisplayRecord
{
    void* nativeDisplay;
    int32_t renderingWidth;
    int32_t renderingHeight;
};
void IOSUpdateDisplayList(void* const* displays, int32_t count);
// Before the interface turns: the graphics device finishes the work it was given (nothing
// without a device).
void IOSFinishRenderingBeforeRotation();
int32_t IOSGetDisplayCount();
IOSDisplayRecord* IOSActivateDisplay(int32_t index);
void IOSClearDisplayActivation(void* nativeDisplay);
void IOSResetDisplayList();
void IOSSendDisplayListToScripts();
void IOSNotifyDisplaysChanged();

// The shell's side, set by the application controller (null entries do nothing).
struct ShellCallbacks
{
    void (*quit)();                          // the managed quit: after the engine shutdown
    void (*stop)();                          // stop requested: the frame driver stops
    void (*framerateChange)(int32_t rate);   // a script set the target frame rate
    void (*displaySize)(void* nativeDisplay, int32_t* width, int32_t* height);
};
void SetShellCallbacks(const ShellCallbacks& callbacks);
void IOSNotifyFramerateChange(int32_t rate);
