#include "Runtime/Core/Startup/LogCapture.h"

#include "Runtime/Core/Startup/Log.h"

namespace
{
bool QuietHook(int, const char*, va_list) { return false; }
}

LogCapture::LogCapture(bool quiet) : m_Quiet(quiet), m_PreviousHook(nullptr)
{
    SetLogObservers(&LogCapture::OnEntry, &LogCapture::OnConsole, this);
    if (m_Quiet)
        SetConsoleHook(&QuietHook);
}

LogCapture::~LogCapture()
{
    SetLogObservers(nullptr, nullptr, nullptr);
    if (m_Quiet)
        SetConsoleHook(nullptr);
}

void LogCapture::OnEntry(const LogEntry& entry, void* self)
{
    auto* capture = static_cast<LogCapture*>(self);
    std::lock_guard<std::mutex> lock(capture->m_Mutex);
    capture->m_Messages.push_back(
        {entry.message, entry.file, entry.line, entry.errorNum, entry.mode, entry.instanceID});
}

void LogCapture::OnConsole(const char* text, void* self)
{
    auto* capture = static_cast<LogCapture*>(self);
    std::lock_guard<std::mutex> lock(capture->m_Mutex);
    capture->m_Console += text;
}

std::vector<CapturedMessage> LogCapture::Messages() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Messages;
}

std::string LogCapture::Console() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Console;
}

size_t LogCapture::Count() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Messages.size();
}

bool LogCapture::Contains(const std::string& message) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const CapturedMessage& m : m_Messages)
        if (m.message == message)
            return true;
    return false;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Messages.clear();
    m_Console.clear();
}
