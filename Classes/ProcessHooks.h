#pragma once
// Process-level hooks of the shell: the process start time, the uncaught-exception logging with
// its trap, and a list of engine strings as a managed string array.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Platform/CrashReport.h"

// Reads the engine clock once, so that its origin is the moment the process started.
void EngineProcessStart();

// Installs the uncaught-exception logging (std::set_terminate), keeping the handler installed
// before it: an exception nobody caught is logged in one entry, "Uncaught exception: <type>:
// <what>" and the call stack, through the log writer, then handed to that earlier handler (or the
// process aborts when there was none). Installs the crash report of a script's unhandled
// exception beside it (a SIGTRAP handler, keeping the one installed before): when the trap comes
// after the crash report kept an unhandled managed exception, the engine's log gets one error
// entry, "Unhandled managed exception: <type name>: <message>" and the stack trace on the lines
// after, before the earlier handler (by default: the end of the process by the signal) takes it.
void IOSInstallUncaughtExceptionHandler();
// The log writer of the uncaught-exception entry (standard error while unset; tests capture it).
using UncaughtExceptionWriter = void (*)(const char* text);
void SetUncaughtExceptionWriter(UncaughtExceptionWriter writer);
// The trap and the crash-report details (a script's unhandled exception, the identifiers) are the
// platform side's (Runtime/Platform/CrashReport.h), which the scripting binding reaches as well.

ScriptingArrayPtr ToManagedStringArray(const std::vector<core::string>& strings);
