#pragma once
// The start-up and clean-up list: process-wide set-up work that runs after the memory manager
// exists, ordered by an order value, and is undone in reverse at shutdown. The list is a static
// array, so records can be entered before anything else exists.
//
// Nothing registers itself from a static constructor: areas enter their records from explicit
// ordered registration lists (RunStartupRegistrations) that engine start-up calls, so the order
// of registration never depends on the order in which translation units are initialised.
#include <cstddef>
#include <cstdint>

using InitCleanupFunction = void (*)(void* userData);

struct InitCleanupRecord
{
    int32_t order;          // smaller values run their init earlier
    void* userData;         // handed to both functions
    InitCleanupFunction init;
    InitCleanupFunction cleanup;
    uint8_t done;           // set once init has run
};

enum { kMaxInitCleanupRecords = 400 };

class InitCleanupList
{
public:
    constexpr InitCleanupList() = default;
    InitCleanupList(const InitCleanupList&) = delete;
    InitCleanupList& operator=(const InitCleanupList&) = delete;

    // Appends a record. A full list ends the process at once with exit status -1.
    void Register(InitCleanupFunction init, InitCleanupFunction cleanup, int32_t order, void* userData);
    // Sorts the whole list by order (equal orders in no particular order), then runs every init
    // that has not run yet. Records appended by an init function run in the same pass, after the
    // records that existed when it began, in registration order.
    void RunInit();
    // Calls every clean-up function, last record first, whether or not its init ran.
    void RunCleanup();

    int32_t GetCount() const { return m_Count; }
    const InitCleanupRecord& GetRecord(int32_t index) const { return m_Records[index]; }

private:
    InitCleanupRecord m_Records[kMaxInitCleanupRecords] = {};
    int32_t m_Count = 0;
};

// The process-wide list.
InitCleanupList& GetInitCleanupList();
void RegisterInitCleanupCallbacks(InitCleanupFunction init, InitCleanupFunction cleanup, int32_t order,
                                  void* userData = nullptr);
void RunInitCallbacks();
void RunCleanupCallbacks();

// Enters one record when constructed.
class InitCleanupRegistration
{
public:
    InitCleanupRegistration(InitCleanupFunction init, InitCleanupFunction cleanup, int32_t order,
                            void* userData = nullptr)
    {
        RegisterInitCleanupCallbacks(init, cleanup, order, userData);
    }
};

// One entry of an ordered registration list: a function that enters an area's records.
using StartupRegistrationFunction = void (*)();
// Calls the functions in list order.
void RunStartupRegistrations(const StartupRegistrationFunction* list, size_t count);
template <size_t N>
inline void RunStartupRegistrations(const StartupRegistrationFunction (&list)[N])
{
    RunStartupRegistrations(list, N);
}

// The engine core's ordered registration list (the report-once message set first). Runs once per
// process; later calls do nothing. Engine start-up calls it before the first RunInitCallbacks.
void RegisterCoreStartupRecords();
