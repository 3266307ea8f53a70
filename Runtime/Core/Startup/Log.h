#pragma once
// The engine's one report function and the console writer.
//
// ReportMessage may be called from any thread, also from inside the allocators while memory is
// exhausted: it allocates nothing and takes no lock (apart from the C library's lock on standard
// output). A message logged from inside the output of another message on the same thread is
// dropped.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

enum LogType : int32_t
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
    LogType_NumLevels = 6,  // the stack-trace table has six entries; no mode maps to entry 5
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

struct DeferredStackTrace;

struct LogEntry
{
    const char* message;
    const char* callbackStackTrace;
    const char* consoleStackTrace;
    int32_t errorNum;   // 0: no error number
    const char* file;
    int32_t line;
    uint32_t mode;
    int32_t instanceID; // 0: no object
    int32_t identifier; // carried along, not read
    void* extra;        // carried along, not read
    // Non-null: the two stack-trace texts are not made yet (both read ""); whoever needs them calls
    // ResolveStackTraces, or keeps the addresses and makes the texts later (FormatDeferredStackTrace).
    DeferredStackTrace* deferredTrace = nullptr;
};

LogType LogTypeFromMode(uint32_t mode);
int ConsoleLevelFromMode(uint32_t mode);

void ReportMessage(const char* message, int32_t errorNum, const char* file, int32_t line, uint32_t mode,
                   int32_t instanceID, int32_t identifier = 0, void* extra = nullptr);

// printf-style output straight to the console (level 5).
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The common console writer: the console hook first, then standard output (flushed).
void PrintConsoleAtLevel(int level, const char* format, va_list args);
// Prints a long text line by line, each piece at most maxLineLength characters (-1: 1023).
void PrintConsoleLongText(const char* text, int maxLineLength = -1);

// (level, format, arguments) -> true to print to standard output as well.
using ConsoleHook = bool (*)(int level, const char* format, va_list args);
void SetConsoleHook(ConsoleHook hook);
ConsoleHook GetConsoleHook();

// (message, callback trace out, console trace out, errorNum, file in/out, line in/out, mode, instanceID).
// The trace buffers and the file buffer hold kStackTraceBufferSize characters.
enum { kStackTraceBufferSize = 4096 };
using StackTraceProvider = void (*)(const char* message, char* callbackStackTrace, char* consoleStackTrace,
                                    int32_t errorNum, char* file, int32_t* line, uint32_t mode, int32_t instanceID);
void SetStackTraceProvider(StackTraceProvider provider);

// A script stack trace taken as return addresses: reading the program's debug information for its
// files and lines is costly, so its texts are made only when something reads them (the console
// when it prints, the scripts' log handler, a log capture when asked). With a formatter set, the
// stack-trace provider may keep only the addresses of its trace (GetDeferredStackTraceRequest)
// instead of making the texts; the formatter makes from them the texts the provider would have.
enum { kDeferredStackTraceCapacity = 128 };
using DeferredStackTraceFormatter = void (*)(const uintptr_t* addresses, int32_t count, uint32_t mode, const char* file,
                                             int32_t line, char* callbackStackTrace, char* consoleStackTrace);
struct DeferredStackTrace
{
    uintptr_t addresses[kDeferredStackTraceCapacity];
    int32_t count = 0;
    DeferredStackTraceFormatter formatter = nullptr;
    bool resolved = false;
    char* callbackText = nullptr;  // kStackTraceBufferSize each, the entry's own buffers
    char* consoleText = nullptr;
};
void SetDeferredStackTraceFormatter(DeferredStackTraceFormatter formatter);
// Inside the stack-trace provider: the record to keep the trace's addresses in (count > 0: kept,
// the texts are left empty), or null when the provider must make the texts now.
DeferredStackTrace* GetDeferredStackTraceRequest();
// Makes a deferred entry's texts (once) and points the entry's trace fields at them.
void ResolveStackTraces(LogEntry& entry);
// The texts of kept addresses, as ResolveStackTraces makes them (buffers of kStackTraceBufferSize).
void FormatDeferredStackTrace(DeferredStackTraceFormatter formatter, const uintptr_t* addresses, int32_t count,
                              uint32_t mode, const char* file, int32_t line, char* callbackStackTrace,
                              char* consoleStackTrace);
// The console's long form of an entry: the message, a line feed and the console trace, then the
// error number and source position in parentheses and an empty line. snprintf's result.
int FormatLongFormEntry(char* out, size_t size, const char* message, const char* consoleStackTrace, int32_t errorNum,
                        const char* file, int32_t line);

void SetStackTraceLogType(LogType type, StackTraceLogType setting);
void SetStackTraceLogTypeForAll(StackTraceLogType setting);
StackTraceLogType GetStackTraceLogType(LogType type);

// Observers of the log, used by the log capture of the tests: every entry that reaches output,
// and the exact text of every console write (also writes a console hook keeps off standard
// output). Observers are called on the logging thread.
using LogEntryObserver = void (*)(const LogEntry& entry, void* userData);
using ConsoleTextObserver = void (*)(const char* text, void* userData);
// The console text of an entry whose trace is deferred, when the console prints nothing (a quiet
// console): the observer keeps what it needs of the entry and makes the text when it is read.
using DeferredConsoleObserver = void (*)(const LogEntry& entry, void* userData);
struct LogObservers
{
    LogEntryObserver entry;
    ConsoleTextObserver console;
    void* userData;
    DeferredConsoleObserver deferredConsole = nullptr;  // null: the text is made and handed to console
};
// A quiet console prints to no output (the console hook keeps everything): entries whose trace is
// deferred are then not formatted for it. Returns the setting before.
bool SetConsoleQuiet(bool quiet);
// Installs the observers (null removes them) and returns the ones installed before. The record
// must stay alive while installed. Returns once no thread is still calling the previous ones.
const LogObservers* ExchangeLogObservers(const LogObservers* observers);
const LogObservers* GetLogObservers();

// The scripts' log message callback: every entry that reached output, after its output, on the
// logging thread (the scripting core installs it). A message logged while the callback runs on
// the same thread is written out but not handed to the callback again. SetLogMessageCallback
// returns once no thread is still in the previous callback.
using LogMessageCallback = void (*)(const LogEntry& entry);
void SetLogMessageCallback(LogMessageCallback callback);

#define VEXRA_REPORT(message, mode, instanceID) ReportMessage((message), 0, __FILE__, __LINE__, (mode), (instanceID))
#define ErrorString(message) VEXRA_REPORT((message), kLogModeError, 0)
#define ErrorStringObject(message, instanceID) VEXRA_REPORT((message), kLogModeError, (instanceID))
#define WarningString(message) VEXRA_REPORT((message), kLogModeWarning, 0)
#define WarningStringObject(message, instanceID) VEXRA_REPORT((message), kLogModeWarning, (instanceID))
#define LogString(message) VEXRA_REPORT((message), kLogModeLog, 0)
#define AssertString(message) VEXRA_REPORT((message), kLogModeAssert, 0)
