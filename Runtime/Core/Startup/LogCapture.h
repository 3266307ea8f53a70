#pragma once
// Captures what the engine logs, for tests: each message's text, mode, instance id, file and
// line, and the exact console text. While a capture is alive the console still prints unless
// it was made quiet.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct CapturedMessage
{
    std::string message;
    std::string file;
    int32_t line = 0;
    int32_t errorNum = 0;
    uint32_t mode = 0;
    int32_t instanceID = 0;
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
    void Clear();

private:
    static void OnEntry(const struct LogEntry& entry, void* self);
    static void OnConsole(const char* text, void* self);

    mutable std::mutex m_Mutex;
    std::vector<CapturedMessage> m_Messages;
    std::string m_Console;
    bool m_Quiet;
    void* m_PreviousHook;
};
