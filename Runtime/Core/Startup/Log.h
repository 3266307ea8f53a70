#pragma once
// The engine's one report function and the console writer.
#include <cstdarg>
#include <cstdint>

enum LogType : int32_t
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
    LogType_NumLevels = 6,
};

enum StackTraceLogType : int32_t
{
    StackTraceLogType_None = 0,
    StackTraceLogType_ScriptOnly = 1,
    StackTraceLogType_Full = 2,
};

// Mode words used across the engine.
enum : uint32_t
{
    kLogModeError = 1,
    kLogModeAssert = 2,
    kLogModeLog = 4,
    kLogModeErrorWithFile = 0x11,      // 17
    kLogModeWarning = 0x200,           // 512, printed in long form
    kLogModeOutOfMemory = 0x8011,
    kLogModeException = 0x20000,
    kLogModeDontExtractStacktrace = 0x40000,
    kLogModeLongForm = 0x300,
};

struct LogEntry
{
    const char* message;
    const char* callbackStackTrace;
    const char* consoleStackTrace;
    int32_t errorNum;
    const char* file;
    int32_t line;
    uint32_t mode;
    int32_t instanceID;
    int32_t identifier;
    void* extra;
};

LogType LogTypeFromMode(uint32_t mode);
int ConsoleLevelFromMode(uint32_t mode);

void ReportMessage(const char* message, int32_t errorNum, const char* file, int32_t line, uint32_t mode,
                   int32_t instanceID, int32_t identifier = 0, void* extra = nullptr);

void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleAtLevel(int level, const char* format, va_list args);
void PrintConsoleLongText(const char* text, int maxLineLength = -1);

// (level, format, arguments) -> true to print to standard output as well.
using ConsoleHook = bool (*)(int level, const char* format, va_list args);
void SetConsoleHook(ConsoleHook hook);

// (message, callback trace out, console trace out, errorNum, file in/out, line in/out, mode, instanceID).
// The trace buffers and the file buffer hold kStackTraceBufferSize characters.
enum { kStackTraceBufferSize = 4096 };
using StackTraceProvider = void (*)(const char* message, char* callbackStackTrace, char* consoleStackTrace,
                                    int32_t errorNum, char* file, int32_t* line, uint32_t mode, int32_t instanceID);
void SetStackTraceProvider(StackTraceProvider provider);

void SetStackTraceLogType(LogType type, StackTraceLogType setting);
void SetStackTraceLogTypeForAll(StackTraceLogType setting);
StackTraceLogType GetStackTraceLogType(LogType type);

// Observers of every entry that reaches output (the log-message callbacks); used by the log capture.
using LogEntryObserver = void (*)(const LogEntry& entry, void* userData);
using ConsoleTextObserver = void (*)(const char* text, void* userData);
void SetLogObservers(LogEntryObserver entryObserver, ConsoleTextObserver consoleObserver, void* userData);

#define VEXRA_REPORT(message, mode, instanceID) ReportMessage((message), 0, __FILE__, __LINE__, (mode), (instanceID))
#define ErrorString(message) VEXRA_REPORT((message), kLogModeError, 0)
#define ErrorStringObject(message, instanceID) VEXRA_REPORT((message), kLogModeError, (instanceID))
#define WarningString(message) VEXRA_REPORT((message), kLogModeWarning, 0)
#define WarningStringObject(message, instanceID) VEXRA_REPORT((message), kLogModeWarning, (instanceID))
#define LogString(message) VEXRA_REPORT((message), kLogModeLog, 0)
#define AssertString(message) VEXRA_REPORT((message), kLogModeAssert, 0)
