/*
 * Collects init and clean-up function pairs in one static array, runs the inits by ascending order
 * and the clean-ups from the last position back. Registration only appends; RunInit does the
 * sorting, so clean-up mirrors the order that the sort left. For example, orders 5, 1, 3
 * initialise as 1, 3, 5 and clean up as 5, 3, 1.
 */
#include "Runtime/Core/Startup/InitCleanup.h"

#include <algorithm>
#include <unistd.h>

#include "Runtime/Core/Containers/MemoryPool.h"
#include "Runtime/Core/Utilities/ApplicationInfo.h"
#include "Runtime/Core/Utilities/ReportOnce.h"

namespace
{
constinit InitCleanupList s_InitCleanupList;
constinit bool s_CoreRecordsRegistered = false;

// The core's records, in the order they enter the list.
constexpr StartupRegistrationFunction kCoreStartupRegistrations[] = {
    &RegisterLogMessagesStatic,
    &RegisterMemoryPoolListStatic,
    &RegisterApplicationInfoStatic,
};
}  // namespace

void InitCleanupList::Register(InitCleanupFunction init, InitCleanupFunction cleanup, int32_t order, void* userData)
{
    if (m_Count >= kMaxInitCleanupRecords)
        _exit(-1);
    m_Records[m_Count] = InitCleanupRecord{order, userData, init, cleanup, 0};
    ++m_Count;
}

void InitCleanupList::RunInit()
{
    // Sorts once, before the loop: a record of order 0 added by an init of order 10 still runs
    // after the records already present.
    std::sort(m_Records, m_Records + m_Count,
              [](const InitCleanupRecord& a, const InitCleanupRecord& b) { return a.order < b.order; });
    // The count is read again after every init, which may append records.
    for (int32_t i = 0; i < m_Count; ++i)
    {
        // The reference survives a Register call inside init because the array never moves.
        InitCleanupRecord& record = m_Records[i];
        if (record.init != nullptr && record.done == 0)
        {
            record.init(record.userData);
            record.done = 1;
        }
    }
}

void InitCleanupList::RunCleanup()
{
    // Leaves done set, so a later RunInit does not repeat these inits.
    for (int32_t i = m_Count - 1; i >= 0; --i)
        if (m_Records[i].cleanup != nullptr)
            m_Records[i].cleanup(m_Records[i].userData);
}

InitCleanupList& GetInitCleanupList() { return s_InitCleanupList; }

void RegisterInitCleanupCallbacks(InitCleanupFunction init, InitCleanupFunction cleanup, int32_t order, void* userData)
{
    s_InitCleanupList.Register(init, cleanup, order, userData);
}

void RunInitCallbacks() { s_InitCleanupList.RunInit(); }
void RunCleanupCallbacks() { s_InitCleanupList.RunCleanup(); }

void RunStartupRegistrations(const StartupRegistrationFunction* list, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (list[i] != nullptr)
            list[i]();
}

void RegisterCoreStartupRecords()
{
    if (s_CoreRecordsRegistered)
        return;
    // Set before the calls, so a nested call returns at once instead of entering the records
    // twice.
    s_CoreRecordsRegistered = true;
    RunStartupRegistrations(kCoreStartupRegistrations);
}
