#include "Runtime/Core/Startup/LogCapture.h"

#include <cstdlib>
#include <new>

#include "Runtime/Core/Startup/Log.h"

namespace
{
bool QuietHook(int, const char*, va_list) { return false; }

// Storage from the C library: the capture must not call into the engine's allocators, which
// may be the very code that is logging.
template <class T>
struct MallocAllocator
{
    using value_type = T;
    MallocAllocator() = default;
    template <class U>
    MallocAllocator(const MallocAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        void* block = malloc(n * sizeof(T));
        if (block == nullptr)
            abort();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { free(block); }
    template <class U>
    bool operator==(const MallocAllocator<U>&) const noexcept
    {
        return true;
    }
};

using MallocString = std::basic_string<char, std::char_traits<char>, MallocAllocator<char>>;

struct StoredMessage
{
    MallocString message;
    MallocString file;
    MallocString stackTrace;
    int32_t line;
    int32_t errorNum;
    uint32_t mode;
    int32_t instanceID;
};

CapturedMessage ToCaptured(const StoredMessage& m)
{
    CapturedMessage c;
    c.message.assign(m.message.data(), m.message.size());
    c.file.assign(m.file.data(), m.file.size());
    c.stackTrace.assign(m.stackTrace.data(), m.stackTrace.size());
    c.line = m.line;
    c.errorNum = m.errorNum;
    c.mode = m.mode;
    c.instanceID = m.instanceID;
    return c;
}
}

struct LogCapture::Storage
{
    std::vector<StoredMessage, MallocAllocator<StoredMessage>> messages;
    MallocString console;
};

LogCapture::LogCapture(bool quiet)
    : m_Observers{&LogCapture::OnEntry, &LogCapture::OnConsole, this}, m_Previous(nullptr), m_Quiet(quiet),
      m_PreviousHook(nullptr)
{
    void* block = malloc(sizeof(Storage));
    if (block == nullptr)
        abort();
    m_Storage = new (block) Storage();
    if (m_Quiet)
    {
        m_PreviousHook = GetConsoleHook();
        SetConsoleHook(&QuietHook);
    }
    // The outer capture is recorded before this one becomes visible to logging threads.
    m_Previous = GetLogObservers();
    ExchangeLogObservers(&m_Observers);
}

LogCapture::~LogCapture()
{
    ExchangeLogObservers(m_Previous);
    if (m_Quiet)
        SetConsoleHook(m_PreviousHook);
    m_Storage->~Storage();
    free(m_Storage);
}

void LogCapture::OnEntry(const LogEntry& entry, void* self)
{
    auto* capture = static_cast<LogCapture*>(self);
    {
        std::lock_guard<std::mutex> lock(capture->m_Mutex);
        capture->m_Storage->messages.push_back({MallocString(entry.message), MallocString(entry.file),
                                                MallocString(entry.callbackStackTrace), entry.line, entry.errorNum,
                                                entry.mode, entry.instanceID});
    }
    if (const LogObservers* outer = capture->m_Previous; outer != nullptr && outer->entry != nullptr)
        outer->entry(entry, outer->userData);
}

void LogCapture::OnConsole(const char* text, void* self)
{
    auto* capture = static_cast<LogCapture*>(self);
    {
        std::lock_guard<std::mutex> lock(capture->m_Mutex);
        capture->m_Storage->console += text;
    }
    if (const LogObservers* outer = capture->m_Previous; outer != nullptr && outer->console != nullptr)
        outer->console(text, outer->userData);
}

std::vector<CapturedMessage> LogCapture::Messages() const
{
    std::vector<CapturedMessage> result;
    std::lock_guard<std::mutex> lock(m_Mutex);
    result.reserve(m_Storage->messages.size());
    for (const StoredMessage& m : m_Storage->messages)
        result.push_back(ToCaptured(m));
    return result;
}

std::string LogCapture::Console() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return std::string(m_Storage->console.data(), m_Storage->console.size());
}

size_t LogCapture::Count() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Storage->messages.size();
}

bool LogCapture::Contains(const std::string& message) const { return CountOf(message) != 0; }

size_t LogCapture::CountOf(const std::string& message) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t n = 0;
    for (const StoredMessage& m : m_Storage->messages)
        if (m.message.size() == message.size() && m.message.compare(0, m.message.size(), message.data(), message.size()) == 0)
            ++n;
    return n;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Storage->messages.clear();
    m_Storage->console.clear();
}
