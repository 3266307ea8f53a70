#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/LogWithStackTraces.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>

namespace
{
// Per log type: 0 no stack trace, 1 script only, 2 full. Overwritten by the player settings and
// the "stackTraceLogType" argument; read by every logging thread.
constinit std::atomic<int32_t> s_StackTraceSettings[LogType_NumLevels] = {1, 1, 1, 0, 1, 1};
constinit std::atomic<ConsoleHook> s_ConsoleHook{nullptr};
constinit std::atomic<StackTraceProvider> s_StackTraceProvider{nullptr};
constinit std::atomic<DeferredStackTraceFormatter> s_DeferredFormatter{nullptr};
constinit std::atomic<bool> s_ConsoleQuiet{false};

// The observers, and per generation the number of threads that may be calling them right now.
// Exchanging the observers starts a new generation and waits until the calls of the old one
// have finished, so a capture can go away safely while other threads log; calls that begin
// meanwhile count in the new generation and cannot hold the exchange up.
constinit std::atomic<const LogObservers*> s_Observers{nullptr};
constinit std::atomic<uint32_t> s_ObserverGeneration{0};
constinit std::atomic<int32_t> s_ObserverCalls[2] = {0, 0};
// Serialises exchanges, so that each one drains the generation it closed.
constinit std::atomic<bool> s_ObserverExchange{false};

class ObserverScope
{
public:
    ObserverScope()
    {
        if (s_Observers.load(std::memory_order_relaxed) == nullptr)
            return;
        // The call counts in the generation that is still current after it was counted, so an
        // exchange that closes that generation waits for it.
        for (;;)
        {
            const uint32_t generation = s_ObserverGeneration.load(std::memory_order_seq_cst);
            m_Calls = &s_ObserverCalls[generation & 1];
            m_Calls->fetch_add(1, std::memory_order_seq_cst);
            if (s_ObserverGeneration.load(std::memory_order_seq_cst) == generation)
                break;
            m_Calls->fetch_sub(1, std::memory_order_seq_cst);
        }
        m_Observers = s_Observers.load(std::memory_order_seq_cst);
    }
    ~ObserverScope()
    {
        if (m_Calls != nullptr)
            m_Calls->fetch_sub(1, std::memory_order_seq_cst);
    }
    ObserverScope(const ObserverScope&) = delete;
    ObserverScope& operator=(const ObserverScope&) = delete;
    const LogObservers* Get() const { return m_Observers; }

private:
    const LogObservers* m_Observers = nullptr;
    std::atomic<int32_t>* m_Calls = nullptr;
};

// Marks a thread that is inside the output step, so a message logged from within it is dropped.
thread_local constinit bool t_InOutput = false;

// The scripts' callback, the number of threads inside it, and the thread that is inside it.
constinit std::atomic<LogMessageCallback> s_LogMessageCallback{nullptr};
constinit std::atomic<int32_t> s_LogMessageCalls{0};
thread_local constinit bool t_InLogMessageCallback = false;

void CallLogMessageCallback(const LogEntry& entry)
{
    if (t_InLogMessageCallback || s_LogMessageCallback.load(std::memory_order_relaxed) == nullptr)
        return;
    s_LogMessageCalls.fetch_add(1, std::memory_order_seq_cst);
    if (LogMessageCallback callback = s_LogMessageCallback.load(std::memory_order_seq_cst); callback != nullptr)
    {
        t_InLogMessageCallback = true;
        callback(entry);
        t_InLogMessageCallback = false;
    }
    s_LogMessageCalls.fetch_sub(1, std::memory_order_seq_cst);
}

const char kNoStackTrace[] = "Stacktrace is not supported on this platform.";

// The long form is the message, a line feed and the console stack trace, then the error number
// and the source position in parentheses. The joining line feed is always there, so the position
// goes on a line of its own and the entry ends with an empty line.
const char kLongFormFormat[] = "%s\n%s \n(%sFilename: %s Line: %i)\n\n";

void WriteConsole(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteConsole(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleAtLevel(level, format, args);
    va_end(args);
}

// Hands the formatted text to the console observer. Texts that do not fit the local buffer are
// formatted again into a C-library block, so the observer always sees the whole text.
void NotifyConsoleObserver(const LogObservers& observers, const char* format, va_list args)
{
    char text[4096];
    va_list copy;
    va_copy(copy, args);
    const int length = vsnprintf(text, sizeof(text), format, copy);
    va_end(copy);
    if (length < 0)
        return;
    if (size_t(length) < sizeof(text))
    {
        observers.console(text, observers.userData);
        return;
    }
    char* large = static_cast<char*>(malloc(size_t(length) + 1));
    if (large == nullptr)
    {
        observers.console(text, observers.userData);
        return;
    }
    va_copy(copy, args);
    vsnprintf(large, size_t(length) + 1, format, copy);
    va_end(copy);
    observers.console(large, observers.userData);
    free(large);
}

// A quiet console with an observer that keeps deferred entries: the entry's text is left to it.
bool LeftToDeferredConsole(const LogEntry& entry)
{
    if (entry.deferredTrace == nullptr || entry.deferredTrace->resolved || !s_ConsoleQuiet.load(std::memory_order_relaxed))
        return false;
    ObserverScope scope;
    const LogObservers* observers = scope.Get();
    if (observers == nullptr)
        return true;  // nothing prints and nothing watches
    if (observers->deferredConsole == nullptr)
        return false;
    observers->deferredConsole(entry, observers->userData);
    return true;
}

void OutputEntry(LogEntry& entry)
{
    if (t_InOutput)
        return;
    t_InOutput = true;
    // A console that prints needs the texts now; so the observers get them made.
    if (entry.deferredTrace != nullptr && !s_ConsoleQuiet.load(std::memory_order_relaxed))
        ResolveStackTraces(entry);

    {
        ObserverScope scope;
        if (const LogObservers* observers = scope.Get(); observers != nullptr && observers->entry != nullptr)
            observers->entry(entry, observers->userData);
    }

    const LogType type = LogTypeFromMode(entry.mode);
    const int level = ConsoleLevelFromMode(entry.mode);
    if (s_StackTraceSettings[type].load(std::memory_order_relaxed) != 0 || (entry.mode & kLogModeLongForm) != 0)
    {
        if (!LeftToDeferredConsole(entry))
        {
            ResolveStackTraces(entry);
            char prefix[32] = "";
            if (entry.errorNum != 0)
                snprintf(prefix, sizeof(prefix), "Error: %i ", entry.errorNum);
            WriteConsole(level, kLongFormFormat, entry.message, entry.consoleStackTrace, prefix, entry.file, entry.line);
        }
    }
    else
    {
        WriteConsole(level, "%s\n", entry.message);
    }
    t_InOutput = false;
    CallLogMessageCallback(entry);
}

// The provider's deferral record on this thread while it runs.
thread_local constinit DeferredStackTrace* t_DeferredRequest = nullptr;

// The script-only stack trace: the provider fills the traces (or keeps the addresses when a
// formatter is set) and may move the source position.
__attribute__((noinline)) void ReportWithStackTraceProvider(StackTraceProvider provider, LogEntry& entry)
{
    char callbackTrace[kStackTraceBufferSize] = "";
    char consoleTrace[kStackTraceBufferSize] = "";
    char fileBuffer[kStackTraceBufferSize];
    snprintf(fileBuffer, sizeof(fileBuffer), "%s", entry.file);
    DeferredStackTrace deferred;
    deferred.formatter = s_DeferredFormatter.load(std::memory_order_acquire);
    deferred.callbackText = callbackTrace;
    deferred.consoleText = consoleTrace;
    DeferredStackTrace* const outerRequest = t_DeferredRequest;
    t_DeferredRequest = deferred.formatter != nullptr ? &deferred : nullptr;
    provider(entry.message, callbackTrace, consoleTrace, entry.errorNum, fileBuffer, &entry.line, entry.mode,
             entry.instanceID);
    t_DeferredRequest = outerRequest;
    if (deferred.count > 0)
        entry.deferredTrace = &deferred;
    callbackTrace[kStackTraceBufferSize - 1] = '\0';
    consoleTrace[kStackTraceBufferSize - 1] = '\0';
    fileBuffer[kStackTraceBufferSize - 1] = '\0';
    entry.callbackStackTrace = callbackTrace;
    entry.consoleStackTrace = consoleTrace;
    entry.file = fileBuffer;
    OutputEntry(entry);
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

void SetConsoleHook(ConsoleHook hook) { s_ConsoleHook.store(hook, std::memory_order_release); }
ConsoleHook GetConsoleHook() { return s_ConsoleHook.load(std::memory_order_acquire); }
void SetStackTraceProvider(StackTraceProvider provider) { s_StackTraceProvider.store(provider, std::memory_order_release); }

void SetDeferredStackTraceFormatter(DeferredStackTraceFormatter formatter)
{
    s_DeferredFormatter.store(formatter, std::memory_order_release);
}

DeferredStackTrace* GetDeferredStackTraceRequest() { return t_DeferredRequest; }

void FormatDeferredStackTrace(DeferredStackTraceFormatter formatter, const uintptr_t* addresses, int32_t count,
                              uint32_t mode, const char* file, int32_t line, char* callbackStackTrace,
                              char* consoleStackTrace)
{
    callbackStackTrace[0] = '\0';
    consoleStackTrace[0] = '\0';
    if (formatter != nullptr && count > 0)
        formatter(addresses, count, mode, file, line, callbackStackTrace, consoleStackTrace);
    callbackStackTrace[kStackTraceBufferSize - 1] = '\0';
    consoleStackTrace[kStackTraceBufferSize - 1] = '\0';
}

void ResolveStackTraces(LogEntry& entry)
{
    DeferredStackTrace* trace = entry.deferredTrace;
    if (trace == nullptr)
        return;
    if (!trace->resolved)
    {
        trace->resolved = true;
        FormatDeferredStackTrace(trace->formatter, trace->addresses, trace->count, entry.mode, entry.file, entry.line,
                                 trace->callbackText, trace->consoleText);
    }
    entry.callbackStackTrace = trace->callbackText;
    entry.consoleStackTrace = trace->consoleText;
}

int FormatLongFormEntry(char* out, size_t size, const char* message, const char* consoleStackTrace, int32_t errorNum,
                        const char* file, int32_t line)
{
    char prefix[32] = "";
    if (errorNum != 0)
        snprintf(prefix, sizeof(prefix), "Error: %i ", errorNum);
    return snprintf(out, size, kLongFormFormat, message, consoleStackTrace, prefix, file, line);
}

bool SetConsoleQuiet(bool quiet) { return s_ConsoleQuiet.exchange(quiet, std::memory_order_relaxed); }

void SetStackTraceLogType(LogType type, StackTraceLogType setting)
{
    if (type >= 0 && type < LogType_NumLevels)
        s_StackTraceSettings[type].store(setting, std::memory_order_relaxed);
}

void SetStackTraceLogTypeForAll(StackTraceLogType setting)
{
    for (std::atomic<int32_t>& s : s_StackTraceSettings)
        s.store(setting, std::memory_order_relaxed);
}

StackTraceLogType GetStackTraceLogType(LogType type)
{
    if (type < 0 || type >= LogType_NumLevels)
        return StackTraceLogType_None;
    return StackTraceLogType(s_StackTraceSettings[type].load(std::memory_order_relaxed));
}

const LogObservers* ExchangeLogObservers(const LogObservers* observers)
{
    while (s_ObserverExchange.exchange(true, std::memory_order_acquire))
        sched_yield();
    const LogObservers* previous = s_Observers.exchange(observers, std::memory_order_seq_cst);
    const uint32_t closed = s_ObserverGeneration.fetch_add(1, std::memory_order_seq_cst);
    while (s_ObserverCalls[closed & 1].load(std::memory_order_seq_cst) != 0)
        sched_yield();
    s_ObserverExchange.store(false, std::memory_order_release);
    return previous;
}

void SetLogMessageCallback(LogMessageCallback callback)
{
    s_LogMessageCallback.store(callback, std::memory_order_seq_cst);
    // A thread inside its own callback cannot wait for itself.
    while (s_LogMessageCalls.load(std::memory_order_seq_cst) > (t_InLogMessageCallback ? 1 : 0))
        sched_yield();
}

const LogObservers* GetLogObservers() { return s_Observers.load(std::memory_order_seq_cst); }

void PrintConsoleAtLevel(int level, const char* format, va_list args)
{
    {
        ObserverScope scope;
        if (const LogObservers* observers = scope.Get(); observers != nullptr && observers->console != nullptr)
            NotifyConsoleObserver(*observers, format, args);
    }
    if (ConsoleHook hook = s_ConsoleHook.load(std::memory_order_acquire); hook != nullptr)
    {
        va_list copy;
        va_copy(copy, args);
        const bool alsoStdout = hook(level, format, copy);
        va_end(copy);
        if (!alsoStdout)
            return;
    }
    va_list copy;
    va_copy(copy, args);
    vfprintf(stdout, format, copy);
    va_end(copy);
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
    // -1 (or any other value below 1) means 1023 characters per line; a limit of 0 would never
    // advance through the text.
    const size_t max = maxLineLength < 1 ? 1023 : size_t(maxLineLength);
    if (text == nullptr)
        return;
    while (*text == '\r' || *text == '\n')
        ++text;
    while (*text != '\0')
    {
        size_t n = 0;
        while (n < max && text[n] != '\0' && text[n] != '\n' && text[n] != '\r')
            ++n;
        // The piece is printed in place; max is at most INT_MAX.
        PrintConsole("%.*s\n", int(n), text);
        text += n;
        while (*text == '\n' || *text == '\r')
            ++text;
    }
}

void ReportMessageWithStackTraces(const char* message, const char* callbackStackTrace, const char* consoleStackTrace,
                                  int32_t errorNum, const char* file, int32_t line, uint32_t mode, int32_t instanceID)
{
    LogEntry entry = {message != nullptr ? message : "",
                      callbackStackTrace != nullptr ? callbackStackTrace : "",
                      consoleStackTrace != nullptr ? consoleStackTrace : "",
                      errorNum,
                      file != nullptr ? file : "",
                      line,
                      mode,
                      instanceID,
                      0,
                      nullptr};
    OutputEntry(entry);
}

void ReportMessage(const char* message, int32_t errorNum, const char* file, int32_t line, uint32_t mode,
                   int32_t instanceID, int32_t identifier, void* extra)
{
    LogEntry entry = {message != nullptr ? message : "", "", "", errorNum, file != nullptr ? file : "",
                      line, mode, instanceID, identifier, extra};
    if ((mode & kLogModeDontExtractStacktrace) == 0)
    {
        const int32_t setting = s_StackTraceSettings[LogTypeFromMode(mode)].load(std::memory_order_relaxed);
        if (setting == StackTraceLogType_Full)
        {
            entry.callbackStackTrace = kNoStackTrace;
            entry.consoleStackTrace = kNoStackTrace;
        }
        else if (setting == StackTraceLogType_ScriptOnly)
        {
            if (StackTraceProvider provider = s_StackTraceProvider.load(std::memory_order_acquire); provider != nullptr)
            {
                ReportWithStackTraceProvider(provider, entry);
                return;
            }
        }
    }
    OutputEntry(entry);
}
