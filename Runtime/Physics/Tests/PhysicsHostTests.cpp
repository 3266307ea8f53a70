// The engine services the rigid-body layer is given: error reports into the log, the dispatcher's
// worker count, and the byte stream's growth and bounded reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Physics/PhysicsHost.h"

namespace
{
TEST(PhysicsErrorStream, ReportsBecomeErrorsWithTheirPrefixFileAndLine)
{
    struct Case
    {
        int32_t code;
        std::vector<uint32_t> modes;  // what reaches the log
    };
    for (const Case& c : {Case{kPhysicsErrorPerformanceWarning, {}}, Case{kPhysicsErrorDebugWarning, {}},
                          Case{kPhysicsErrorInvalidParameter, {kLogModeError}},
                          Case{kPhysicsErrorDebugInfo, {kLogModeLog, kLogModeError}}})
    {
        LogCapture log;
        PhysicsErrorStream::Report(c.code, "radius is negative", "shape.cpp", 42);
        ASSERT_EQ(log.Count(), c.modes.size()) << c.code;
        for (size_t i = 0; i < c.modes.size(); ++i)
        {
            EXPECT_EQ(log.Messages()[i].message, "[Physics.PhysX] radius is negative");
            EXPECT_EQ(log.Messages()[i].mode & 0xF, c.modes[i]) << c.code;
            EXPECT_EQ(log.Messages()[i].file, "shape.cpp");
            EXPECT_EQ(log.Messages()[i].line, 42);
        }
    }
    // A long text is cut at 10239 characters, the prefix included.
    LogCapture log;
    PhysicsErrorStream::Report(kPhysicsErrorInternal, std::string(20000, 'x').c_str(), "", 0);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message.size(), PhysicsErrorStream::kMaxReportLength);
}

TEST(PhysicsDispatcher, CountsTheJobWorkersAndTheCallingThread)
{
    DestroyJobQueue();
    EXPECT_EQ(GetPhysicsDispatcherWorkerCount(), 1);
    CreateJobQueue(3);
    EXPECT_EQ(GetPhysicsDispatcherWorkerCount(), 4);
    DestroyJobQueue();
}

TEST(PhysicsMemoryStream, GrowsAsWrittenAndReadsUpToItsCapacity)
{
    struct Case
    {
        size_t initial, write, capacity;
    };
    // 10 bytes into an empty stream: 4096; 5000: 10000; exactly the space left: grown too.
    for (const Case c : {Case{0, 10, 4096}, Case{0, 5000, 10000}, Case{64, 64, 64 + 4096}, Case{64, 63, 64}})
    {
        MemoryStream stream(c.initial);
        const std::vector<uint8_t> bytes(c.write, 7);
        EXPECT_EQ(stream.Write(bytes.data(), bytes.size()), c.write);
        EXPECT_EQ(stream.GetCapacity(), c.capacity) << c.initial << " + " << c.write;
        EXPECT_EQ(stream.GetWrittenSize(), c.write);
        EXPECT_EQ(std::memcmp(stream.GetData(), bytes.data(), bytes.size()), 0);
    }
    // Growing keeps what was written.
    MemoryStream stream;
    stream.Write("abc", 3);
    const std::vector<uint8_t> big(5000, 1);
    stream.Write(big.data(), big.size());
    EXPECT_EQ(std::memcmp(stream.GetData(), "abc", 3), 0);
    EXPECT_EQ(stream.GetWrittenSize(), 5003u);

    // 100 bytes asked of a stream of 40 at position 30: 10.
    uint8_t source[40];
    for (int i = 0; i < 40; ++i)
        source[i] = static_cast<uint8_t>(i);
    MemoryStream view(source, sizeof(source));
    view.SetReadPosition(30);
    uint8_t read[100] = {};
    EXPECT_EQ(view.Read(read, sizeof(read)), 10u);
    EXPECT_EQ(read[0], 30);
    EXPECT_EQ(read[9], 39);
    EXPECT_EQ(view.Read(read, sizeof(read)), 0u);
}
}  // namespace
