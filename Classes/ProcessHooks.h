#pragma once
// Process-level hooks of the shell: the process start time, the uncaught-exception logging with
// its trap, the crash-report details of a script's unhandled exception, and a list of engine
// strings as a managed string array.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/ScriptingAPI.h"

// Reads the engine clock once, so that its origin is the moment the process started.
void EngineProcessStart();

// Installs the uncaught-exception logging (std::set_terminate), keeping the handler installed
// before it: an exception nobody caught is logged in one entry, "Uncaught exception: <type>:
// <what>" and the call stack, through the log writer, then handed to that earlier handler (or the
// process aborts when there was none).
void IOSInstallUncaughtExceptionHandler();
// The log writer of the uncaught-exception entry (standard error while unset; tests capture it).
using UncaughtExceptionWriter = void (*)(const char* text);
void SetUncaughtExceptionWriter(UncaughtExceptionWriter writer);
// Stops the process on the spot with a breakpoint trap (SIGTRAP); logs nothing.
[[noreturn]] void IOSTrap();

// A script's unhandled exception on the main thread: sets the managed-exception flag and keeps
// copies of the three texts for the crash report (valid until the next report).
void NativeUnhandledExceptionHandler(const char* exceptionName, const char* message, const char* stackTrace);
bool HasManagedException();
// The kept texts: 0 name, 1 message, 2 stack trace (empty before any report).
const char* GetCrashReportDetail(int32_t slot);

ScriptingArrayPtr ToManagedStringArray(const std::vector<core::string>& strings);
