#pragma once
// What a crash report carries beside the crash itself: the texts of a script's unhandled
// exception and copies of the identifiers that tell the build and the device apart, kept ready
// so that the report reads them without allocating; and the trap that stops the process.
//
//     RegisterCrashDetailCallbacks();     // engine start: the identifiers are copied when known
//     NativeUnhandledExceptionHandler(name, message, stackTrace);  // main thread, then IOSTrap()
//
// Main thread only; the slots are written once per report or event and stay valid until the next.
#include <cstdint>

// Stops the process on the spot with a breakpoint trap (SIGTRAP); logs nothing.
[[noreturn]] void IOSTrap();

// A script's unhandled exception: sets the managed-exception flag and keeps copies of the three
// texts (null is kept as empty).
void NativeUnhandledExceptionHandler(const char* exceptionName, const char* message, const char* stackTrace);
bool HasManagedException();
// The kept texts: 0 name, 1 message, 2 stack trace (empty before any report and outside 0..2).
const char* GetCrashReportDetail(int32_t slot);

// The identifiers kept for a crash report.
enum CrashReportIdentifier : int32_t
{
    kCrashEngineVersion = 0,     // the engine's version string
    kCrashBuildIdentifier = 1,   // the bundle's "CFBundleVersion"
    kCrashAnalyticsSession = 2,  // the analytics session's id ("" while none ran)
    kCrashDeviceIdentifier = 3,  // the device's identifier, "unknown" while it has none
    kCrashIdentifierCount = 4,
};
// Adds (removes) the two callbacks that refresh the copies to the engine's global callback
// arrays: once the engine has started (every identifier) and at each analytics session event.
// Registering twice adds nothing.
void RegisterCrashDetailCallbacks();
void UnregisterCrashDetailCallbacks();
// The copy in the slot ("" before it was made and outside the table).
const char* GetCrashReportIdentifier(int32_t slot);
