#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/Objects/TypeRegistry.h"

TEST(ClassTypeRecord, UnregisteredRecordHoldsThePlaceholderContent)
{
    static constinit ClassType record;
    EXPECT_EQ(record.base, nullptr);
    EXPECT_EQ(record.factory, nullptr);
    EXPECT_STREQ(record.className, "[UNREGISTERED]");
    EXPECT_STREQ(record.classNamespace, "");
    EXPECT_EQ(record.classID, -1);
    EXPECT_EQ(record.size, -1);
    EXPECT_EQ(record.runtimeTypeIndex, int32_t(0x80000000u));
    EXPECT_EQ(record.descendantCount, 0);
    EXPECT_FALSE(record.isAbstract);
    EXPECT_FALSE(record.isSealed);
}

namespace
{
std::vector<std::string>* gCallbackLog = nullptr;
void Log(const char* what)
{
    if (gCallbackLog)
        gCallbackLog->push_back(what);
}
void Init3() { Log("init 3"); }
void Init20() { Log("init 20"); }
void Init50() { Log("init 50"); }
void Post20() { Log("post 20"); }
void Cleanup50() { Log("cleanup 50"); }
void Cleanup3() { Log("cleanup 3"); }
void Init3Replacement() { Log("init 3 replaced"); }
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
    EXPECT_EQ(GetObjectClassType()->descendantCount, 5);
    CallInitializeClassCallbacks(registry);
    CallPostInitializeClassCallbacks(registry);
    CallCleanupClassCallbacks(registry);
    EXPECT_EQ(log, (std::vector<std::string>{"init 3", "init 20", "init 50", "post 20", "cleanup 3", "cleanup 50"}));

    // A later registration of the same id replaces the triple.
    {
        LogCapture capture;
        ClassRegistration r;
        r.className = "ThreeAgain";
        r.classID = 3;
        r.destination = &records[2];
        r.initializeClass = Init3Replacement;
        RegisterClass(registry, r);
        EXPECT_EQ(capture.Count(), 1u);
    }
    log.clear();
    CallInitializeClassCallbacks(registry);
    CallCleanupClassCallbacks(registry);
    EXPECT_EQ(log, (std::vector<std::string>{"init 3 replaced", "init 20", "init 50", "cleanup 50"}));
    TypeRegistryCleanup();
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
                if ((i + t) % 3 == 0)
                {
                    ReadWriteLock::AutoWriteLock guard(lock);
                    if (writers.fetch_add(1) != 0 || readers.load() != 0)
                        violated = true;
                    ++counter;
                    writers.fetch_sub(1);
                }
                else
                {
                    ReadWriteLock::AutoReadLock guard(lock);
                    readers.fetch_add(1);
                    if (writers.load() != 0)
                        violated = true;
                    volatile int64_t seen = counter;
                    (void)seen;
                    readers.fetch_sub(1);
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(violated.load());
    int64_t expected = 0;
    for (int t = 0; t < 6; ++t)
        for (int i = 0; i < 2000; ++i)
            expected += (i + t) % 3 == 0;
    EXPECT_EQ(counter, expected);
}
