#pragma once
// The process arguments, stored once at start-up and queried by name from anywhere.
//
// A flag is given as "-name" (matched ASCII case-insensitively); its values are the arguments
// that follow it up to the next argument that starts with '-' and has at least one more
// character. The argument texts are not copied: the vector passed to ParseCommandLine must
// stay alive for the life of the process (the process's own argv does).
#include <cstddef>
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"

// Stores the arguments (argument 0 included) and reads the start-up flags and the log's
// stack-trace setting from them. Called as the engine's first step.
void ParseCommandLine(int argc, const char* const* argv);
// The stack-trace kinds of `-stackTraceLogType None|ScriptOnly|Full` set for every log type (the
// start-up's parse does it; the player again after the player settings copied theirs, so that the
// option wins over the bundle's). False when the option is absent or names no kind.
bool ApplyStackTraceLogTypeArgument();

// Stores the arguments without reading any flag from them.
void SetCommandLineArguments(int argc, const char* const* argv);
int GetCommandLineArgumentCount();
const char* const* GetCommandLineArguments();

// True when an argument (argument 0 included) equals "-" + name, ignoring ASCII case.
bool HasARGV(const char* name);

// Allocation-free queries, usable before the memory manager is set up.
// The first value of the flag (the argument's own text), or null when the flag is absent or has
// no value.
const char* GetFirstValueForARGV(const char* name);
// Calls visit(value, userData) for every value of the flag, in order; returns the number of values.
size_t VisitValuesForARGV(const char* name, void (*visit)(const char* value, void* userData), void* userData);

bool IsBatchMode();
// The platform layer stores its batch argument here on every tick before the player loop runs.
void SetBatchMode(bool batchMode);
bool IsTestRun();
bool IsAutomated();
// True when none of batch mode, test run and automated is set.
bool IsInteractivePlayer();

// The values of the flag's first occurrence, in order (empty when the flag is absent). An
// argument that is exactly "-" is a value.
dynamic_array<core::string> GetValuesForARGV(const char* name);
// The first value of the flag, or an empty string (label String) when there is none.
core::string GetValueForARGV(const char* name);
