#include "Runtime/Core/Startup/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

namespace
{
constinit int32_t s_StackTraceSettings[LogType_NumLevels] = {1, 1, 1, 0, 1, 1};
constinit ConsoleHook s_ConsoleHook = nullptr;
constinit StackTraceProvider s_StackTraceProvider = nullptr;
constinit LogEntryObserver s_EntryObserver = nullptr;
constinit ConsoleTextObserver s_ConsoleObserver = nullptr;
constinit void* s_ObserverUserData = nullptr;

// Marks a thread that is inside the output step, so a message logged from within it is dropped.
thread_local constinit bool t_InOutput = false;

const char kNoStackTrace[] = "Stacktrace is not supported on this platform.";

void WriteConsole(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteConsole(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleAtLevel(level, format, args);
    va_end(args);
}
}

LogType LogTypeFromMode(uint32_t mode)
{
    if (mode & 0x20000)
        return LogType_Exception;
    if (mode & 0x102951)
        return LogType_Error;
    if (mode & 0x200002)
        return LogType_Assert;
    if (mode & 0x1280)
        return LogType_Warning;
    return LogType_Log;
}

int ConsoleLevelFromMode(uint32_t mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x200002)
        return 1;
    return 0;
}

void SetConsoleHook(ConsoleHook hook) { s_ConsoleHook = hook; }
void SetStackTraceProvider(StackTraceProvider provider) { s_StackTraceProvider = provider; }

void SetStackTraceLogType(LogType type, StackTraceLogType setting)
{
    if (type >= 0 && type < LogType_NumLevels)
        s_StackTraceSettings[type] = setting;
}

void SetStackTraceLogTypeForAll(StackTraceLogType setting)
{
    for (int32_t& s : s_StackTraceSettings)
        s = setting;
}

StackTraceLogType GetStackTraceLogType(LogType type)
{
    return StackTraceLogType(s_StackTraceSettings[type]);
}

void SetLogObservers(LogEntryObserver entryObserver, ConsoleTextObserver consoleObserver, void* userData)
{
    s_EntryObserver = entryObserver;
    s_ConsoleObserver = consoleObserver;
    s_ObserverUserData = userData;
}

void PrintConsoleAtLevel(int level, const char* format, va_list args)
{
    if (s_ConsoleObserver != nullptr)
    {
        char text[16384];
        va_list copy;
        va_copy(copy, args);
        vsnprintf(text, sizeof(text), format, copy);
        va_end(copy);
        s_ConsoleObserver(text, s_ObserverUserData);
    }
    if (s_ConsoleHook != nullptr)
    {
        va_list copy;
        va_copy(copy, args);
        bool alsoStdout = s_ConsoleHook(level, format, copy);
        va_end(copy);
        if (!alsoStdout)
            return;
    }
    vfprintf(stdout, format, args);
    fflush(stdout);
}

void PrintConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleAtLevel(5, format, args);
    va_end(args);
}

void PrintConsoleLongText(const char* text, int maxLineLength)
{
    const size_t max = maxLineLength < 0 ? 1023 : size_t(maxLineLength);
    if (text == nullptr || max == 0)
        return;
    while (*text == '\r' || *text == '\n')
        ++text;
    char line[4096];
    while (*text != '\0')
    {
        size_t n = 0;
        while (n < max && text[n] != '\0' && text[n] != '\n' && text[n] != '\r')
            ++n;
        // Pieces longer than the local buffer are printed in buffer-sized slices.
        for (size_t done = 0; done < n;)
        {
            size_t part = n - done < sizeof(line) - 1 ? n - done : sizeof(line) - 1;
            memcpy(line, text + done, part);
            line[part] = '\0';
            done += part;
            if (done < n)
                PrintConsole("%s", line);
            else
                PrintConsole("%s\n", line);
        }
        if (n == 0)
            PrintConsole("\n");
        text += n;
        if (*text == '\n' || *text == '\r')
        {
            while (*text == '\n' || *text == '\r')
                ++text;
        }
    }
}

static void OutputEntry(const LogEntry& entry)
{
    if (t_InOutput)
        return;
    t_InOutput = true;

    if (s_EntryObserver != nullptr)
        s_EntryObserver(entry, s_ObserverUserData);

    const LogType type = LogTypeFromMode(entry.mode);
    const int level = ConsoleLevelFromMode(entry.mode);
    if (s_StackTraceSettings[type] != 0 || (entry.mode & 0x300) != 0)
    {
        const size_t messageLength = strlen(entry.message);
        const size_t traceLength = strlen(entry.consoleStackTrace);
        char stackBuffer[8192];
        char* combined = stackBuffer;
        const size_t need = messageLength + traceLength + 2;
        // Very long messages fall back to a heap buffer from the C library, which is safe to use
        // from inside the allocators' own reports.
        if (need > sizeof(stackBuffer))
            combined = static_cast<char*>(malloc(need));
        if (combined != nullptr)
        {
            memcpy(combined, entry.message, messageLength);
            combined[messageLength] = '\n';
            memcpy(combined + messageLength + 1, entry.consoleStackTrace, traceLength + 1);
            char prefix[32] = "";
            if (entry.errorNum != 0)
                snprintf(prefix, sizeof(prefix), "Error: %i ", entry.errorNum);
            const bool nl = strchr(combined, '\n') != nullptr;
            WriteConsole(level, "%s %s(%sFilename: %s Line: %i)%s", combined, nl ? "\n" : "", prefix,
                         entry.file, entry.line, nl ? "\n\n" : "\n");
            if (combined != stackBuffer)
                free(combined);
        }
    }
    else
    {
        WriteConsole(level, "%s\n", entry.message);
    }
    t_InOutput = false;
}

void ReportMessage(const char* message, int32_t errorNum, const char* file, int32_t line, uint32_t mode,
                   int32_t instanceID, int32_t identifier, void* extra)
{
    char callbackTrace[kStackTraceBufferSize] = "";
    char consoleTrace[kStackTraceBufferSize] = "";
    char fileBuffer[kStackTraceBufferSize];
    snprintf(fileBuffer, sizeof(fileBuffer), "%s", file != nullptr ? file : "");

    LogEntry entry = {message != nullptr ? message : "", callbackTrace, consoleTrace, errorNum, fileBuffer,
                      line, mode, instanceID, identifier, extra};
    if ((mode & kLogModeDontExtractStacktrace) == 0)
    {
        const int32_t setting = s_StackTraceSettings[LogTypeFromMode(mode)];
        if (setting == StackTraceLogType_Full)
        {
            snprintf(callbackTrace, sizeof(callbackTrace), "%s", kNoStackTrace);
            snprintf(consoleTrace, sizeof(consoleTrace), "%s", kNoStackTrace);
        }
        else if (setting == StackTraceLogType_ScriptOnly && s_StackTraceProvider != nullptr)
        {
            s_StackTraceProvider(entry.message, callbackTrace, consoleTrace, errorNum, fileBuffer, &entry.line,
                                 mode, instanceID);
            callbackTrace[kStackTraceBufferSize - 1] = '\0';
            consoleTrace[kStackTraceBufferSize - 1] = '\0';
            fileBuffer[kStackTraceBufferSize - 1] = '\0';
        }
    }
    OutputEntry(entry);
}
