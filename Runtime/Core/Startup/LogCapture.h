#pragma once
// Captures what the engine logs, for tests: each message's text, mode, instance id, file, line,
// error number and stack trace, and the exact console text.
//
// A quiet capture (the default) keeps the console off standard output while it lives. Captures
// nest: an inner capture also hands everything it sees to the one outside it, so the outer one
// misses nothing. Captures must be destroyed in the reverse order of their construction.
// Messages may be logged from any thread while a capture lives; the capture stores them in
// C-library memory, so it also works while the engine's allocators are exhausted or locked.
// A script stack trace the log kept as addresses is kept so here too: it is formatted when
// Console() or the message's StackTrace() is read (Clear must not run while another thread reads).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/Log.h"

struct CapturedTrace;

struct CapturedMessage
{
    std::string message;
    std::string file;
    int32_t line = 0;
    int32_t errorNum = 0;
    uint32_t mode = 0;
    int32_t instanceID = 0;
    // The callback stack trace. A trace the log kept as addresses is formatted at the first call
    // (reading the program's debug information is what costs), on the calling thread.
    const std::string& StackTrace() const;
    std::shared_ptr<CapturedTrace> trace;
};

class LogCapture
{
public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedMessage> Messages() const;
    std::string Console() const;
    size_t Count() const;
    // True when some captured message has exactly this text.
    bool Contains(const std::string& message) const;
    // Number of captured messages with exactly this text.
    size_t CountOf(const std::string& message) const;
    void Clear();

private:
    struct Storage;
    static void OnEntry(const LogEntry& entry, void* self);
    static void OnConsole(const char* text, void* self);
    static void OnDeferredConsole(const LogEntry& entry, void* self);
    // Makes the texts of the traces kept as addresses (reading them is what costs).
    void FormatPendingTraces() const;

    mutable std::mutex m_Mutex;
    Storage* m_Storage;
    LogObservers m_Observers;
    const LogObservers* m_Previous;
    bool m_Quiet;
    bool m_PreviousQuiet = false;
    ConsoleHook m_PreviousHook;
};
