#pragma once
// The scripting core's hook for the internal-call table: the player (and the tests) hand it the
// installers of the registration lists (Bindings: InstallBindingsInternalCalls), and the runtime's
// start runs them before any managed code.
#include <cstddef>
#include <cstdint>

using InternalCallInstaller = void (*)();
// Set before the runtime starts; run by InstallInternalCallTable in the given order.
void SetInternalCallInstallers(const InternalCallInstaller* installers, size_t count);
// Routes the table's signature-mismatch reports and the engine assembly's caught exceptions to the
// engine log, then runs every installer. Runs before the runtime starts.
void InstallInternalCallTable();

// Reports a signature mismatch found at resolution (debug builds) through the engine log.
void ReportInternalCallSignatureMismatch(const char* fullName, uint32_t expected, uint32_t registered);
