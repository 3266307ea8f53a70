// The engine services the rigid-body layer is given: error reports into the log, the dispatcher's
// worker count, and the byte stream's growth and bounded reads; the module's height fields; and a
// scene's contacts beyond the dispatcher's pools.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/PhysicsHost.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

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

namespace
{
using HeightFieldTest = PhysicsTest;

// The module makes a height field of its own copy of the samples and releases it; a description
// that is no grid of at least 2 x 2 samples, or has none, is refused with its error.
TEST_F(HeightFieldTest, TheModuleMakesAHeightFieldOfItsSamplesAndReleasesIt)
{
    IPhysics& physics = *GetIPhysics();
    std::vector<int16_t> samples = {0, 5, -3, 7, 2, 2, 1, 0, 9, -8, 4, 6};   // 3 rows of 4
    physx::PxHeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 4;
    desc.samples = samples.data();
    physx::PxHeightField* field = physics.CreateHeightField(desc);
    ASSERT_NE(field, nullptr);
    samples.assign(samples.size(), 100);   // the field keeps what it was given
    EXPECT_EQ(field->GetNbRows(), 3u);
    EXPECT_EQ(field->GetNbColumns(), 4u);
    EXPECT_EQ(field->GetHeight(0, 1), 5);
    EXPECT_EQ(field->GetHeight(1, 3), 0);
    EXPECT_EQ(field->GetHeight(2, 1), -8);
    EXPECT_EQ(field->GetMinHeight(), -8);
    EXPECT_EQ(field->GetMaxHeight(), 9);
    physics.ReleaseHeightField(field);
    physics.ReleaseHeightField(nullptr);

    const int16_t four[] = {1, 2, 3, 4};
    const struct
    {
        const char* what;
        uint32_t rows, columns;
        const int16_t* samples;
        const char* error;
    } refused[] = {
        {"one row", 1, 4, four, "Height field: 1 x 4 samples cannot be made (2 x 2 to 16777216 samples)."},
        {"no columns", 2, 0, four, "Height field: 2 x 0 samples cannot be made (2 x 2 to 16777216 samples)."},
        {"no samples", 2, 2, nullptr,
         "Height field: 2 x 2 samples without sample data cannot be made (2 x 2 to 16777216 samples)."},
        {"past the limit", 65536, 65536, four,
         "Height field: 65536 x 65536 samples cannot be made (2 x 2 to 16777216 samples)."},
    };
    for (const auto& c : refused)
    {
        LogCapture log;
        physx::PxHeightFieldDesc bad;
        bad.nbRows = c.rows;
        bad.nbColumns = c.columns;
        bad.samples = c.samples;
        EXPECT_EQ(physics.CreateHeightField(bad), nullptr) << c.what;
        EXPECT_EQ(log.Count(), 1u) << c.what << log.Console();
        EXPECT_TRUE(log.Contains(c.error)) << c.what << log.Console();
    }
}

TEST(PhysicsSceneContacts, EveryTouchingPairIsReportedPastThePoolsTheSceneStartsWith)
{
    // Spheres resting apart on one floor: each touches it alone. The scene starts with small pools
    // of contact manifolds and collision algorithms; the pairs past them come from the heap.
    for (const int spheres : {1, 600})
    {
        physx::PxScene* scene = physx::PxCreateScene(nullptr);
        physx::PxRigidActor* floor = scene->CreateRigidStatic(physx::PxTransform(Vector3f(0, -0.5f, 0), Quaternionf::identity));
        scene->CreateBoxShape(*floor, Vector3f(200, 0.5f, 200), physx::PxTransform(), false);
        for (int i = 0; i < spheres; ++i)
        {
            const Vector3f at(float(i % 30) * 3.0f - 45.0f, 0.45f, float(i / 30) * 3.0f - 45.0f);
            physx::PxRigidActor* body = scene->CreateRigidDynamic(physx::PxTransform(at, Quaternionf::identity), 1.0f);
            scene->CreateSphereShape(*body, 0.5f, physx::PxTransform(), false);
        }
        std::vector<physx::PxContactPair> pairs;
        scene->Simulate(0.02f, &pairs);
        EXPECT_EQ(pairs.size(), size_t(spheres)) << spheres << " spheres";
        for (const physx::PxContactPair& pair : pairs)
        {
            EXPECT_GT(pair.pointCount, 0);
            EXPECT_TRUE(&pair.shapes[0]->GetActor() == floor || &pair.shapes[1]->GetActor() == floor);
        }
        physx::PxReleaseScene(scene);
    }
}
}  // namespace
