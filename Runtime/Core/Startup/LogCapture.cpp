/*
 * Records log entries and console writes while a capture is installed as the log's observer, and
 * gives them back as messages or as one console text. The logging threads' callbacks append to a
 * shared store under the capture's mutex, then pass the event on to the capture installed before,
 * so nested captures see it too. A stack trace that arrives as bare addresses is stored that way
 * and turned into text only when it is read. Captures must be destroyed in reverse order of
 * construction, because each one puts back the observers it found.
 */
#include "Runtime/Core/Startup/LogCapture.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "Runtime/Core/Startup/Log.h"

namespace
{
// False makes PrintConsoleAtLevel return before it writes to standard output. The observers run
// ahead of the hook there, so a quiet capture still receives the text.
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
        // An allocator may not return null to its container, and reporting the failure would log
        // again, so the process ends here.
        if (block == nullptr)
            abort();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { free(block); }
    // The allocator has no state: a block taken through one instance can be released through
    // another, which lets containers hand over their storage when moved.
    template <class U>
    bool operator==(const MallocAllocator<U>&) const noexcept
    {
        return true;
    }
};

using MallocString = std::basic_string<char, std::char_traits<char>, MallocAllocator<char>>;

// A trace kept as addresses until the capture is read.
struct PendingTrace
{
    std::vector<uintptr_t, MallocAllocator<uintptr_t>> addresses;
    DeferredStackTraceFormatter formatter = nullptr;
    MallocString callbackText, consoleText;
    bool formatted = false;
};

// There is no destructor on purpose: the vector copies the raw pending pointer when it grows, and
// only Storage::Clear frees it.
struct StoredMessage
{
    MallocString message;
    MallocString file;
    MallocString stackTrace;
    int32_t line;
    int32_t errorNum;
    uint32_t mode;
    int32_t instanceID;
    PendingTrace* pending = nullptr;  // owned; null when the texts were final
};

// A piece of the console text: the text, or the long form of a stored message with a pending trace.
struct ConsolePiece
{
    MallocString text;
    // SIZE_MAX marks a text piece, since 0 is already a valid index into the stored messages.
    size_t message = SIZE_MAX;
};

// Returns null when the texts are already made. Otherwise the addresses are copied, because the
// entry's record lives on the logging thread's stack and is gone once the report returns.
PendingTrace* KeepPendingTrace(const LogEntry& entry)
{
    const DeferredStackTrace* trace = entry.deferredTrace;
    if (trace == nullptr || trace->resolved)
        return nullptr;
    void* block = malloc(sizeof(PendingTrace));
    if (block == nullptr)
        abort();
    PendingTrace* pending = new (block) PendingTrace();
    pending->addresses.assign(trace->addresses, trace->addresses + trace->count);
    pending->formatter = trace->formatter;
    return pending;
}

void FreePendingTrace(PendingTrace* pending)
{
    if (pending == nullptr)
        return;
    pending->~PendingTrace();
    free(pending);
}

}  // namespace

// Shared by the copies of one CapturedMessage, so whichever copy is read first makes the text for
// the others. It owns its addresses and file name and so does not depend on the capture's storage.
struct CapturedTrace
{
    std::mutex mutex;
    std::string text;
    bool pending = false;
    std::vector<uintptr_t> addresses;
    DeferredStackTraceFormatter formatter = nullptr;
    uint32_t mode = 0;
    std::string file;
    int32_t line = 0;
};

// The text changes at most once, under the mutex and before the first return, so the returned
// reference stays valid as long as the trace object does.
const std::string& CapturedMessage::StackTrace() const
{
    static const std::string kNone;
    if (trace == nullptr)
        return kNone;
    std::lock_guard<std::mutex> lock(trace->mutex);
    if (trace->pending)
    {
        trace->pending = false;
        std::vector<char> texts(kStackTraceBufferSize * 2);
        FormatDeferredStackTrace(trace->formatter, trace->addresses.data(), static_cast<int32_t>(trace->addresses.size()),
                                 trace->mode, trace->file.c_str(), trace->line, texts.data(),
                                 texts.data() + kStackTraceBufferSize);
        // Only the first half of the buffer, the callback text, is kept; the console text in the
        // second half is dropped.
        trace->text = texts.data();
    }
    return trace->text;
}

namespace
{
CapturedMessage ToCaptured(const StoredMessage& m)
{
    CapturedMessage c;
    c.message.assign(m.message.data(), m.message.size());
    c.file.assign(m.file.data(), m.file.size());
    c.trace = std::make_shared<CapturedTrace>();
    // A trace that Console() has already formatted is taken over as text; one still pending is
    // copied as addresses and formatted on the first StackTrace() call.
    if (m.pending != nullptr && m.pending->formatted)
        c.trace->text.assign(m.pending->callbackText.data(), m.pending->callbackText.size());
    else if (m.pending != nullptr)
    {
        c.trace->pending = true;
        c.trace->addresses.assign(m.pending->addresses.begin(), m.pending->addresses.end());
        c.trace->formatter = m.pending->formatter;
        c.trace->mode = m.mode;
        c.trace->file.assign(m.file.data(), m.file.size());
        c.trace->line = m.line;
    }
    else
        c.trace->text.assign(m.stackTrace.data(), m.stackTrace.size());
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
    std::vector<ConsolePiece, MallocAllocator<ConsolePiece>> console;
    ~Storage() { Clear(); }
    // Both lists go together because console pieces refer to messages by index.
    void Clear()
    {
        for (StoredMessage& m : messages)
            FreePendingTrace(m.pending);
        messages.clear();
        console.clear();
    }
};

// Storage, hook and quiet flag are set up before the observers are installed, since other threads
// may call in from that moment.
LogCapture::LogCapture(bool quiet)
    : m_Observers{&LogCapture::OnEntry, &LogCapture::OnConsole, this, &LogCapture::OnDeferredConsole},
      m_Previous(nullptr), m_Quiet(quiet), m_PreviousHook(nullptr)
{
    void* block = malloc(sizeof(Storage));
    if (block == nullptr)
        abort();
    m_Storage = new (block) Storage();
    if (m_Quiet)
    {
        m_PreviousHook = GetConsoleHook();
        SetConsoleHook(&QuietHook);
        m_PreviousQuiet = SetConsoleQuiet(true);
    }
    // The outer capture is recorded before this one becomes visible to logging threads.
    m_Previous = GetLogObservers();
    ExchangeLogObservers(&m_Observers);
}

LogCapture::~LogCapture()
{
    // This comes first because it returns only when no thread is still inside this capture's
    // callbacks; the storage they write to can be released after that.
    ExchangeLogObservers(m_Previous);
    if (m_Quiet)
    {
        SetConsoleQuiet(m_PreviousQuiet);
        SetConsoleHook(m_PreviousHook);
    }
    m_Storage->~Storage();
    free(m_Storage);
}

void LogCapture::OnEntry(const LogEntry& entry, void* self)
{
    auto* capture = static_cast<LogCapture*>(self);
    {
        std::lock_guard<std::mutex> lock(capture->m_Mutex);
        // An unresolved trace still reads as empty here; its addresses are taken by
        // KeepPendingTrace below.
        const char* trace = entry.deferredTrace != nullptr && entry.deferredTrace->resolved
                                ? entry.deferredTrace->callbackText
                                : entry.callbackStackTrace;
        capture->m_Storage->messages.push_back({MallocString(entry.message), MallocString(entry.file),
                                                MallocString(trace), entry.line, entry.errorNum, entry.mode,
                                                entry.instanceID, KeepPendingTrace(entry)});
    }
    // The lock is released by now, so the outer observer runs without this capture's mutex held.
    if (const LogObservers* outer = capture->m_Previous; outer != nullptr && outer->entry != nullptr)
        outer->entry(entry, outer->userData);
}

void LogCapture::OnConsole(const char* text, void* self)
{
    auto* capture = static_cast<LogCapture*>(self);
    {
        std::lock_guard<std::mutex> lock(capture->m_Mutex);
        capture->m_Storage->console.push_back({MallocString(text)});
    }
    if (const LogObservers* outer = capture->m_Previous; outer != nullptr && outer->console != nullptr)
        outer->console(text, outer->userData);
}

void LogCapture::OnDeferredConsole(const LogEntry& entry, void* self)
{
    auto* capture = static_cast<LogCapture*>(self);
    {
        // OnEntry stored the entry just before: its long form is made when the console is read.
        std::lock_guard<std::mutex> lock(capture->m_Mutex);
        Storage& storage = *capture->m_Storage;
        // An index is stored, not a pointer, because the vector may move its messages when it
        // grows. With three messages stored, the piece is an empty text with index 2.
        if (!storage.messages.empty() && storage.messages.back().pending != nullptr)
            storage.console.push_back({MallocString(), storage.messages.size() - 1});
    }
    const LogObservers* outer = capture->m_Previous;
    if (outer == nullptr)
        return;
    if (outer->deferredConsole != nullptr)
        outer->deferredConsole(entry, outer->userData);
    else if (outer->console != nullptr)
    {
        // An outer observer that cannot keep the entry gets its text now.
        LogEntry resolved = entry;
        // The entry is const, so a copy gets the new text pointers. The deferred record behind
        // both is the same one, so a later resolve finds the texts made and only points at them.
        ResolveStackTraces(resolved);
        char text[kStackTraceBufferSize * 2];
        FormatLongFormEntry(text, sizeof(text), resolved.message, resolved.consoleStackTrace, resolved.errorNum,
                            resolved.file, resolved.line);
        outer->console(text, outer->userData);
    }
}

// Handles one trace per pass and scans again from the start, because messages may be added while
// the lock is released. That also picks up pending traces logged by the formatter itself.
void LogCapture::FormatPendingTraces() const
{
    // The texts are made outside the lock: the formatter runs scripting code, which may log.
    for (;;)
    {
        PendingTrace* pending = nullptr;
        uint32_t mode = 0;
        int32_t line = 0;
        MallocString file;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            for (const StoredMessage& m : m_Storage->messages)
                if (m.pending != nullptr && !m.pending->formatted)
                {
                    pending = m.pending;
                    mode = m.mode;
                    line = m.line;
                    // The file name is copied since the message can move once the lock is
                    // released; the pending block is a separate allocation and stays where it is.
                    file = m.file;
                    // Marked before formatting, under the lock, so that no other pass picks the
                    // same trace.
                    pending->formatted = true;
                    break;
                }
        }
        if (pending == nullptr)
            return;
        char* texts = static_cast<char*>(malloc(kStackTraceBufferSize * 2));
        if (texts == nullptr)
            abort();
        FormatDeferredStackTrace(pending->formatter, pending->addresses.data(), static_cast<int32_t>(pending->addresses.size()),
                                 mode, file.c_str(), line, texts, texts + kStackTraceBufferSize);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            pending->callbackText = texts;
            pending->consoleText = texts + kStackTraceBufferSize;
        }
        free(texts);
    }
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
    // Must run before the lock below, as it takes the same mutex itself.
    FormatPendingTraces();
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string text;
    for (const ConsolePiece& piece : m_Storage->console)
    {
        if (piece.message == SIZE_MAX)
        {
            text.append(piece.text.data(), piece.text.size());
            continue;
        }
        const StoredMessage& m = m_Storage->messages[piece.message];
        const int length = FormatLongFormEntry(nullptr, 0, m.message.c_str(), m.pending->consoleText.c_str(), m.errorNum,
                                               m.file.c_str(), m.line);
        if (length <= 0)
            continue;
        const size_t at = text.size();
        // One extra character leaves room for the terminator snprintf writes: 28 in that example,
        // cut back to 27 afterwards.
        text.resize(at + static_cast<size_t>(length) + 1);
        FormatLongFormEntry(&text[at], static_cast<size_t>(length) + 1, m.message.c_str(), m.pending->consoleText.c_str(),
                            m.errorNum, m.file.c_str(), m.line);
        text.resize(at + static_cast<size_t>(length));
    }
    return text;
}

size_t LogCapture::Count() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Storage->messages.size();
}

bool LogCapture::Contains(const std::string& message) const { return CountOf(message) != 0; }

// Counts whole-message matches, not substrings: "abc" does not match a stored "abcd".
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
    m_Storage->Clear();
}
