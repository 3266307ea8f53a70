#include "Runtime/Core/Utilities/ReportOnce.h"

#include <mutex>
#include <set>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/RegisteredStatic.h"

namespace
{
struct LogMessageKey
{
    core::string text;
    int32_t mode;
    int32_t instanceID;
};

// Ordered by instance id, then mode, then text.
struct LogMessageKeyLess
{
    bool operator()(const LogMessageKey& a, const LogMessageKey& b) const
    {
        if (a.instanceID != b.instanceID)
            return a.instanceID < b.instanceID;
        if (a.mode != b.mode)
            return a.mode < b.mode;
        return a.text < b.text;
    }
};

using LogMessageSet = std::set<LogMessageKey, LogMessageKeyLess>;

constinit RegisteredStatic<LogMessageSet> s_LogMessages(MemLabel::Utility, 16, "LogMessages", "",
                                                        kRegisteredStaticCreateByStartupList, 0);
// Guards the set and its creation and destruction.
constinit std::mutex s_LogMessagesMutex;
// Set while this thread holds the lock; a report-once reached from inside (for instance from
// an allocation made while remembering) is reported without being remembered.
thread_local constinit bool t_InsideLock = false;

class InsideLockScope
{
public:
    InsideLockScope() { t_InsideLock = true; }
    ~InsideLockScope() { t_InsideLock = false; }
    InsideLockScope(const InsideLockScope&) = delete;
    InsideLockScope& operator=(const InsideLockScope&) = delete;
};

void CreateLogMessages(void* holder)
{
    std::lock_guard<std::mutex> lock(s_LogMessagesMutex);
    InsideLockScope inside;
    RegisteredStatic<LogMessageSet>::Create(holder);
}

void DestroyLogMessages(void* holder)
{
    std::lock_guard<std::mutex> lock(s_LogMessagesMutex);
    InsideLockScope inside;
    RegisteredStatic<LogMessageSet>::Destroy(holder);
}

// True when the message is new (and now remembered), or when there is no set to remember it in.
bool RememberMessage(const char* text, uint32_t mode, int32_t instanceID)
{
    if (t_InsideLock)
        return true;
    std::lock_guard<std::mutex> lock(s_LogMessagesMutex);
    LogMessageSet* set = s_LogMessages.Get();
    if (set == nullptr)
        return true;
    InsideLockScope inside;
    return set->insert(LogMessageKey{core::string(text), int32_t(mode), instanceID}).second;
}
}  // namespace

void ReportMessageOnce(const char* text, uint32_t mode, int32_t instanceID)
{
    if (text == nullptr)
        text = "";
    if (RememberMessage(text, mode, instanceID))
        ReportMessage(text, 0, "", 0, mode, instanceID);
}

void ClearReportMessageOnce()
{
    if (t_InsideLock)
        return;
    std::lock_guard<std::mutex> lock(s_LogMessagesMutex);
    if (LogMessageSet* set = s_LogMessages.Get())
    {
        InsideLockScope inside;
        set->clear();
    }
}

void RegisterLogMessagesStaticIn(InitCleanupList& list)
{
    s_LogMessages.RegisterWithCallbacks(&CreateLogMessages, &DestroyLogMessages, list);
}

void RegisterLogMessagesStatic() { RegisterLogMessagesStaticIn(GetInitCleanupList()); }
