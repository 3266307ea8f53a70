/*
 * Keeps the argument vector by pointer and answers flag queries by scanning it again on each call.
 * FindFlag locates the first match, and the value queries read onward from that index.
 * ParseCommandLine stores the vector first, then derives the run-mode flags and the stack-trace
 * setting through the same queries. The batch flag is atomic because it can be rewritten later;
 * the other flags are plain and written only by the parse.
 */
#include "Runtime/Core/Utilities/CommandLine.h"

#include <atomic>
#include <cstring>

#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
constinit int s_Argc = 0;
constinit const char* const* s_Argv = nullptr;

constinit bool s_IsTestRun = false;
constinit bool s_IsAutomated = false;
// Written by the platform layer on every tick, read from any thread.
constinit std::atomic<bool> s_IsBatchMode{false};

// True when the argument is "-" followed by name, ignoring ASCII case.
bool IsFlag(const char* argument, const char* name)
{
    // The checks run in order, so a null entry or an empty string is rejected before argument + 1
    // is read.
    return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

// An argument that ends the value list of a flag: '-' followed by at least one character.
inline bool EndsValues(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }

// Index of the first argument that is the flag, or -1.
int FindFlag(const char* name)
{
    // Before any vector is stored, every flag counts as absent instead of the scan reading a null
    // pointer.
    if (name == nullptr || s_Argv == nullptr)
        return -1;
    for (int i = 0; i < s_Argc; ++i)
        if (IsFlag(s_Argv[i], name))
            return i;
    return -1;
}
}  // namespace

void SetCommandLineArguments(int argc, const char* const* argv)
{
    // A null vector or a count of 0 or less is stored as 0 arguments, which keeps the loops
    // bounded by s_Argc from touching s_Argv.
    s_Argc = argv != nullptr && argc > 0 ? argc : 0;
    s_Argv = argv;
}

void ParseCommandLine(int argc, const char* const* argv)
{
    // Must come first: the HasARGV calls below search the stored vector, not the parameters.
    SetCommandLineArguments(argc, argv);
    s_IsBatchMode.store(HasARGV("batchmode"), std::memory_order_relaxed);
    s_IsTestRun = HasARGV("runTests") || HasARGV("runEditorTests");
    s_IsAutomated = HasARGV("automated");
    ApplyStackTraceLogTypeArgument();
}

bool ApplyStackTraceLogTypeArgument()
{
    if (!HasARGV("stackTraceLogType"))
        return false;
    // The value is compared case-sensitively; an unknown value changes nothing.
    const char* value = GetFirstValueForARGV("stackTraceLogType");
    if (value == nullptr)
        return false;
    if (strcmp(value, "None") == 0)
        SetStackTraceLogTypeForAll(StackTraceLogType_None);
    else if (strcmp(value, "ScriptOnly") == 0)
        SetStackTraceLogTypeForAll(StackTraceLogType_ScriptOnly);
    else if (strcmp(value, "Full") == 0)
        SetStackTraceLogTypeForAll(StackTraceLogType_Full);
    else
        return false;
    return true;
}

int GetCommandLineArgumentCount() { return s_Argc; }
const char* const* GetCommandLineArguments() { return s_Argv; }

bool HasARGV(const char* name) { return FindFlag(name) >= 0; }

const char* GetFirstValueForARGV(const char* name)
{
    const int flag = FindFlag(name);
    // A flag in last place has no value: with 3 arguments and the flag at index 2, index 3 would
    // be past the end.
    if (flag < 0 || flag + 1 >= s_Argc)
        return nullptr;
    const char* value = s_Argv[flag + 1];
    if (value == nullptr || EndsValues(value))
        return nullptr;
    return value;
}

size_t VisitValuesForARGV(const char* name, void (*visit)(const char* value, void* userData), void* userData)
{
    const int flag = FindFlag(name);
    if (flag < 0)
        return 0;
    size_t count = 0;
    for (int i = flag + 1; i < s_Argc; ++i)
    {
        const char* value = s_Argv[i];
        // A negative number such as "-5" also ends the list, since it starts with '-' and has
        // another character.
        if (value == nullptr || EndsValues(value))
            break;
        if (visit != nullptr)
            visit(value, userData);
        ++count;
    }
    return count;
}

dynamic_array<core::string> GetValuesForARGV(const char* name)
{
    dynamic_array<core::string> values(MemLabel::DynamicArray);
    VisitValuesForARGV(
        name,
        [](const char* value, void* userData) {
            // The lambda captures nothing so that it converts to the plain function pointer; the
            // array reaches it through userData.
            static_cast<dynamic_array<core::string>*>(userData)->push_back(core::string(value));
        },
        &values);
    return values;
}

core::string GetValueForARGV(const char* name)
{
    const char* value = GetFirstValueForARGV(name);
    return value != nullptr ? core::string::ConstructWithLabel(value, MemLabel::String) : core::string(MemLabel::String);
}

bool IsBatchMode() { return s_IsBatchMode.load(std::memory_order_relaxed); }
void SetBatchMode(bool batchMode) { s_IsBatchMode.store(batchMode, std::memory_order_relaxed); }
bool IsTestRun() { return s_IsTestRun; }
bool IsAutomated() { return s_IsAutomated; }
bool IsInteractivePlayer() { return !IsBatchMode() && !s_IsTestRun && !s_IsAutomated; }
