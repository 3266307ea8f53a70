/*
 * Google Test cases for a process-wide type registry, for a reader-writer lock and for class lists
 * that layer over one another. The registry cases share one global registry, so each brackets its
 * work with TypeRegistryStartup and TypeRegistryCleanup. In between, classes are registered into
 * static records, InitializeTypes runs, and then callbacks or lookups are checked. The lock case
 * stands apart and uses only its own locals and threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/Objects/ClassList.h"
#include "Runtime/Objects/TypeRegistry.h"

TEST(ClassTypeRecord, UnregisteredRecordHoldsThePlaceholderContent)
{
    // constinit demands constant initialization, so the placeholder values below are in place
    // without any startup code having run.
    static constinit ClassType record;
    EXPECT_EQ(record.base, nullptr);
    EXPECT_EQ(record.factory, nullptr);
    EXPECT_STREQ(record.className, "[UNREGISTERED]");
    EXPECT_STREQ(record.classNamespace, "");
    EXPECT_EQ(record.classID, -1);
    EXPECT_EQ(record.size, -1);
    // The bit pattern 0x80000000 converts to the lowest int32_t, -2147483648.
    EXPECT_EQ(record.runtimeTypeIndex, int32_t(0x80000000u));
    EXPECT_EQ(record.descendantCount, 0);
    EXPECT_FALSE(record.isAbstract);
    EXPECT_FALSE(record.isSealed);
}

namespace
{
// The callbacks are plain functions without a context argument, so they reach the running test's
// log through this pointer. While it is null they record nothing.
std::vector<std::string>* gCallbackLog = nullptr;
void RecordCallback(const char* what)
{
    if (gCallbackLog)
        gCallbackLog->push_back(what);
}
void Init3() { RecordCallback("init 3"); }
void Init20() { RecordCallback("init 20"); }
void Init50() { RecordCallback("init 50"); }
void Post20() { RecordCallback("post 20"); }
void Cleanup50() { RecordCallback("cleanup 50"); }
void Cleanup3() { RecordCallback("cleanup 3"); }
void Init3Replacement() { RecordCallback("init 3 replaced"); }
}  // namespace

TEST(TypeRegistryCallbacks, PassesRunInAscendingClassID)
{
    std::vector<std::string> log;
    gCallbackLog = &log;
    TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    static constinit ClassType records[4];
    const struct
    {
        ClassID id;
        ClassCallbackFunction init;
        ClassCallbackFunction post;
        ClassCallbackFunction cleanup;
    } registrations[] = {
        {50, Init50, nullptr, Cleanup50},
        {20, Init20, Post20, nullptr},
        {3, Init3, nullptr, Cleanup3},
        {7, nullptr, nullptr, nullptr},
    };
    const char* names[] = {"Fifty", "Twenty", "Three", "Seven"};
    for (int i = 0; i < 4; ++i)
    {
        ClassRegistration r;
        r.base = GetObjectClassType();
        r.className = names[i];
        r.classID = registrations[i].id;
        r.destination = &records[i];
        r.initializeClass = registrations[i].init;
        r.postInitializeClass = registrations[i].post;
        r.cleanupClass = registrations[i].cleanup;
        RegisterClass(registry, r);
    }
    InitializeTypes(registry);
    // Four classes derive directly from the object type, and the expected count is one higher than
    // that.
    EXPECT_EQ(GetObjectClassType()->descendantCount, 5);
    CallInitializeClassCallbacks(registry);
    CallPostInitializeClassCallbacks(registry);
    CallCleanupClassCallbacks(registry);
    // Cleanup also ascends, 3 before 50, rather than undoing initialization in reverse.
    EXPECT_EQ(log, (std::vector<std::string>{"init 3", "init 20", "init 50", "post 20", "cleanup 3", "cleanup 50"}));

    // A later registration of the same id replaces the triple.
    {
        LogCapture capture;
        ClassRegistration r;
        r.className = "ThreeAgain";
        r.classID = 3;
        // Index 2 is the record that already holds class 3 from the first round.
        r.destination = &records[2];
        r.initializeClass = Init3Replacement;
        RegisterClass(registry, r);
        // Replacing a registered id is expected to log exactly one message.
        EXPECT_EQ(capture.Count(), 1u);
    }
    log.clear();
    CallInitializeClassCallbacks(registry);
    CallCleanupClassCallbacks(registry);
    // The replacement set only initializeClass, so "cleanup 3" is gone: the old cleanup callback
    // is not kept alongside the new init.
    EXPECT_EQ(log, (std::vector<std::string>{"init 3 replaced", "init 20", "init 50", "cleanup 50"}));
    TypeRegistryCleanup();
    // The log is a local of this test, so the global pointer must not outlive it.
    gCallbackLog = nullptr;
    EXPECT_EQ(GetTypeRegistry(), nullptr);
    EXPECT_EQ(FindTypeByClassID(0), nullptr);
    EXPECT_EQ(FindOrCreateTypeByClassID(5), nullptr);
}

TEST(ReadWriteLock, ReadersShareAndWritersExclude)
{
    ReadWriteLock lock;
    std::atomic<int> readers{0};
    std::atomic<int> writers{0};
    std::atomic<bool> violated{false};
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
            {
                // A third of the iterations write, shifted by thread. Thread 0 writes at i = 0, 3,
                // ..., 1998, which is 667 times.
                if ((i + t) % 3 == 0)
                {
                    ReadWriteLock::AutoWriteLock guard(lock);
                    // fetch_add returns the previous value, so anything but 0 means another writer
                    // is inside the lock.
                    if (writers.fetch_add(1) != 0 || readers.load() != 0)
                        violated = true;
                    // counter is not atomic; only the write lock keeps increments from being lost.
                    ++counter;
                    // This must happen before the guard is released, or the next holder could see
                    // a stale count and report a false violation.
                    writers.fetch_sub(1);
                }
                else
                {
                    ReadWriteLock::AutoReadLock guard(lock);
                    readers.fetch_add(1);
                    if (writers.load() != 0)
                        violated = true;
                    // volatile keeps the compiler from dropping the otherwise unused read of
                    // counter.
                    volatile int64_t seen = counter;
                    (void)seen;
                    readers.fetch_sub(1);
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(violated.load());
    // Threads 0 to 2 write 667, 666 and 667 times, and threads 3 to 5 repeat that, giving 4000.
    int64_t expected = 0;
    for (int t = 0; t < 6; ++t)
        for (int i = 0; i < 2000; ++i)
            expected += (i + t) % 3 == 0;
    EXPECT_EQ(counter, expected);
}

namespace
{
// A base list of two classes and a pseudo type, and a list over it that replaces one class and
// adds another.
constexpr ClassListEntry kBaseEntries[] = {
    {90501, "ListBase", "", 0, kClassFlagAbstract},
    {90502, "ListLeaf", "", 90501, kClassFlagNone},
};
constexpr PseudoTypeEntry kBasePseudoTypes[] = {{190501, "listint"}};
// Records pair with entries by index, so gBaseRecords[1] belongs to 90502. They are static, and
// registering kBaseList by itself elsewhere in this program could fill that record and upset the
// test below.
constinit ClassType gBaseRecords[2];
constinit ClassType gBasePseudoRecords[1];
constexpr ClassList kBaseList = {kBaseEntries, 2, gBaseRecords, kBasePseudoTypes, 1, gBasePseudoRecords};

// The repeated id 90502 differs from the base's entry in its sealed flag, which lets the test tell
// which entry won.
constexpr ClassListEntry kExtensionEntries[] = {
    {90502, "ListLeaf", "", 90501, kClassFlagSealed},
    {90503, "ListOther", "", 90502, kClassFlagNone},
};
constinit ClassType gExtensionRecords[2];
constexpr ClassList kExtensionList = {kExtensionEntries, 2, gExtensionRecords, nullptr, 0, nullptr, &kBaseList};
}  // namespace

TEST(ClassList, AnExtensionRegistersOverItsBaseAndReplacesItsEntries)
{
    TypeRegistryStartup();
    // Only the extension is passed; the base's classes are reached through its pointer to
    // kBaseList.
    RegisterClassList(*GetTypeRegistry(), kExtensionList);
    InitializeTypes(*GetTypeRegistry());

    // The base's own class and pseudo type, the replaced class from the extension's record, the
    // extension's new class below it.
    EXPECT_EQ(FindTypeByClassID(90501), &gBaseRecords[0]);
    EXPECT_EQ(FindTypeByClassID(190501), &gBasePseudoRecords[0]);
    EXPECT_EQ(FindTypeByClassID(90502), &gExtensionRecords[0]);
    EXPECT_TRUE(FindTypeByClassID(90502)->isSealed);
    EXPECT_EQ(FindTypeByClassID(90502)->base, &gBaseRecords[0]);
    // The parent id 90502 must resolve to the replacing record, not to gBaseRecords[1].
    EXPECT_EQ(FindTypeByClassID(90503)->base, &gExtensionRecords[0]);
    EXPECT_EQ(gBaseRecords[1].classID, -1);  // the replaced entry's record stays unregistered

    // Lookups go through the extension first, then its base; the extension is the current list.
    EXPECT_EQ(GetCurrentClassList(), &kExtensionList);
    EXPECT_EQ(GetClassRecord(90502), &gExtensionRecords[0]);
    EXPECT_EQ(GetClassRecord(90501), &gBaseRecords[0]);
    EXPECT_EQ(GetClassRecord(190501), &gBasePseudoRecords[0]);
    // Id 0 is in neither list, yet it yields the object type.
    EXPECT_EQ(GetClassRecord(0), GetObjectClassType());
    // Asked directly, the base list still returns its own record for 90502, even though that
    // record was never registered.
    EXPECT_EQ(FindClassListRecord(kBaseList, 90502), &gBaseRecords[1]);
    EXPECT_EQ(FindClassListRecord(kExtensionList, 4242), nullptr);
    TypeRegistryCleanup();
}
