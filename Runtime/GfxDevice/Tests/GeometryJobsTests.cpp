/*
 * Exercises geometry jobs and dynamic batching on a spy device whose buffers lie in CPU memory, so
 * the bytes the jobs write and the draws that result can be read back. The job tests schedule
 * callbacks that fill vertices with a known byte, wait by releasing the shared chunk or putting a
 * fence, and only then inspect memory. One counter passed as user data tracks both callbacks: each
 * task adds 1 and each finish adds 100. The batching tests append small quads between a begin and
 * an end call and compare the single merged draw with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include <pthread.h>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/VertexData/VertexTransform.h"

namespace
{
// Fills a task's vertices with its stride as bytes and its indices with their position.
void FillTask(DynamicVBOGeometryJobTask* task, void* userData)
{
    // The stride doubles as the fill byte, so a byte read back later tells which task wrote it.
    // Indices restart at 0 for each task.
    if (task->vertexData != nullptr)
        std::memset(task->vertexData, static_cast<int>(task->vertexStride), task->vertexCount * task->vertexStride);
    for (uint32_t i = 0; i < task->indexCount; ++i)
        task->indexData[i] = static_cast<uint16_t>(i);
    ++*static_cast<int*>(userData);
}

// A step of 100 keeps finishes apart from tasks in one number: 102 means two tasks and one finish.
void CountFinish(void* userData)
{
    *static_cast<int*>(userData) += 100;
}

// The pointer is null when the device refused the mapping, so the job has to check it before
// writing.
void WriteMappedVertices(void* output)
{
    auto* data = static_cast<GeometryJobData*>(output);
    if (data->vertexData != nullptr)
        std::memset(data->vertexData, 0x5A, data->vertexSize);
}

GfxBufferDesc VertexBufferDesc(uint32_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.mode = kGfxBufferModeDynamic;
    return desc;
}

// A quad of positions around (x, 0, 0); its input points into it, so it is never copied.
struct SmallMesh
{
    // A copy would keep input.vertices pointing at the positions of the source object.
    SmallMesh(const SmallMesh&) = delete;
    float positions[4][3];
    VertexTransformInput input;
    explicit SmallMesh(float x)
    {
        // Corners run around the unit square, so indices 0, 1, 2 and 0, 2, 3 cover it with two
        // triangles.
        const float corners[4][3] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
        std::memcpy(positions, corners, sizeof(positions));
        input.vertices = reinterpret_cast<const uint8_t*>(positions);
        input.stride = 12;
        input.vertexCount = 4;
        input.channels = kVertexPosition;
    }
};
}  // namespace

TEST(GeometryJobs, TasksOfDifferentStridesShareOneChunk)
{
    SpyGfxDevice device;
    DynamicVBOGeometryJobTask tasks[2] = {};
    tasks[0].vertexCount = 3;
    tasks[0].vertexStride = 12;
    tasks[0].indexCount = 3;
    tasks[1].vertexCount = 2;
    tasks[1].vertexStride = 16;
    tasks[1].indexCount = 6;
    int calls = 0;
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&FillTask, &CountFinish, &calls, nullptr, tasks, 2, kPrimitiveTriangles,
                                          &chunk);
    ASSERT_TRUE(chunk.IsValid());
    // 36 bytes, rounded up to 48, then 32 bytes: 80 bytes in elements of lcm(12, 16) = 48.
    EXPECT_EQ(2u, chunk.vertexCount);
    // Index counts add up without padding, 3 + 6, so the second task's indices start at element 3.
    EXPECT_EQ(9u, chunk.indexCount);
    EXPECT_EQ(static_cast<uint8_t*>(chunk.vertexData), tasks[0].vertexData);
    EXPECT_EQ(static_cast<uint8_t*>(chunk.vertexData) + 48, tasks[1].vertexData);
    EXPECT_EQ(chunk.indexData + 3, tasks[1].indexData);

    device.ReleaseSharedGeometryJobChunk();   // waits for the jobs before the draw
    EXPECT_EQ(102, calls);
    // The draw uses the common stride of 48, in which the chunk's vertex count of 2 is expressed.
    device.GetDynamicVBO().DrawChunk(chunk, 1, 48, nullptr, nullptr, 0);
    ASSERT_EQ(1u, device.GetChunkDraws().size());
    const auto& draw = device.GetChunkDraws()[0];
    EXPECT_EQ(48u, draw.stride);
    // Byte 35 is the last of the first task (3 * 12 bytes). Bytes 48 and 79 are the first and last
    // of the second, and the padding in 36-47 is not checked.
    EXPECT_EQ(12, draw.vertices[35]);
    EXPECT_EQ(16, draw.vertices[48]);
    EXPECT_EQ(16, draw.vertices[79]);
    // Each task's indices arrive as written, not shifted by the vertices placed before them.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 1, 2, 3, 4, 5}), draw.indices);
}

namespace
{
// The threads the tasks ran on (tasks on workers run at once: the lock keeps their notes and
// counts apart).
std::vector<pthread_t> g_TaskThreads;
std::mutex g_TaskLock;
void NoteTaskThread(DynamicVBOGeometryJobTask* task, void* userData)
{
    // Done outside the lock, since each task writes only its own part of the chunk. Only the
    // shared counter and list need guarding.
    std::memset(task->vertexData, static_cast<int>(task->vertexStride), task->vertexCount * task->vertexStride);
    std::lock_guard<std::mutex> hold(g_TaskLock);
    ++*static_cast<int*>(userData);
    g_TaskThreads.push_back(pthread_self());
}
}  // namespace

// With workers running, a call of one task writes its geometry on the calling thread before the
// call returns (there is nothing to share out); several tasks go to the workers and are there
// once the chunk is released.
TEST(GeometryJobs, OneTaskIsWrittenOnTheCallingThread)
{
    CreateJobQueue(2);
    SpyGfxDevice device;
    for (const int32_t count : {1, 3})
    {
        SCOPED_TRACE(count);
        // The list is global and would otherwise still hold the threads of the previous pass.
        g_TaskThreads.clear();
        DynamicVBOGeometryJobTask tasks[3] = {};
        for (DynamicVBOGeometryJobTask& task : tasks)
        {
            task.vertexCount = 4;
            task.vertexStride = 12;
        }
        int calls = 0;
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&NoteTaskThread, &CountFinish, &calls, nullptr, tasks, count,
                                              kPrimitiveTriangles, &chunk);
        ASSERT_TRUE(chunk.IsValid());
        if (count == 1)
        {
            // Checked before the release below, so both the task and the finish callback must have
            // run inside the scheduling call.
            EXPECT_EQ(101, calls);
            ASSERT_EQ(1u, g_TaskThreads.size());
            EXPECT_TRUE(pthread_equal(pthread_self(), g_TaskThreads[0]));
        }
        device.ReleaseSharedGeometryJobChunk();
        EXPECT_EQ(100 + count, calls);
        // Each task fills 4 * 12 = 48 bytes and equal strides need no padding, so this is the last
        // byte of the last task: 143 for three tasks.
        EXPECT_EQ(12, static_cast<uint8_t*>(chunk.vertexData)[count * 48 - 1]);
    }
    DestroyJobQueue();
}

TEST(GeometryJobs, MappedBuffersAreUnmappedOnceWhenTheirFenceIsPut)
{
    SpyGfxDevice device;
    GfxBuffer* buffer = device.CreateBuffer(VertexBufferDesc(64), nullptr, 0);
    GeometryJobData output{};
    GeometryJobTask task{};
    task.fence = device.AllocGeometryJobFence();
    task.output = &output;
    task.vertexBuffer = buffer;
    // Offset 16 and size 32 cover bytes 16-47 of the 64, which leaves byte 48 as the first one the
    // job must not touch.
    task.vertexOffset = 16;
    task.vertexSize = 32;
    device.ScheduleGeometryJobs(&WriteMappedVertices, &task, 1);
    EXPECT_EQ(1, device.GetOpenBufferWrites());
    // Recording starts after scheduling, so the count below covers just the two puts.
    device.SetRecording(true);
    device.PutGeometryJobFence(task.fence);
    EXPECT_EQ(0, device.GetOpenBufferWrites());
    EXPECT_EQ(0x5A, device.GetBufferData(buffer)[16]);
    EXPECT_EQ(0x5A, device.GetBufferData(buffer)[47]);
    EXPECT_EQ(0, device.GetBufferData(buffer)[48]);
    device.PutGeometryJobFence(task.fence);   // released already: nothing
    EXPECT_EQ(1u, device.CountCalls("EndBufferWrite"));

    // A handle taken again for the same slot has a new version; the old one stays stale.
    const GeometryJobFence again = device.AllocGeometryJobFence();
    // The low 24 bits carry the slot and match. The version lies in the bits above them, so the
    // whole handles differ.
    EXPECT_EQ(task.fence & 0xFFFFFFu, again & 0xFFFFFFu);
    EXPECT_NE(task.fence, again);
    device.DeleteBuffer(buffer);
}

TEST(GeometryJobs, AFailedMappingGivesNullAndIsNeverUnmapped)
{
    SpyGfxDevice device;
    GfxBuffer* buffer = device.CreateBuffer(VertexBufferDesc(64), nullptr, 0);
    device.RefuseBufferWrites(true);
    GeometryJobData output{};
    // Starts out non-null, so the null expected below can only come from the scheduling call.
    output.vertexData = &output;
    GeometryJobTask task{};
    task.fence = device.AllocGeometryJobFence();
    task.output = &output;
    task.vertexBuffer = buffer;
    task.vertexSize = 32;
    device.ScheduleGeometryJobs(&WriteMappedVertices, &task, 1);
    EXPECT_EQ(nullptr, output.vertexData);
    device.SetRecording(true);
    // The fence was never put, so ending the frame is what deals with it here, and it must not
    // unmap a buffer that was never mapped.
    device.EndGeometryJobFrame();
    EXPECT_EQ(0u, device.CountCalls("EndBufferWrite"));
    device.DeleteBuffer(buffer);
}

TEST(DynamicBatching, HundredSmallMeshesBecomeOneDraw)
{
    SpyGfxDevice device;
    std::deque<SmallMesh> meshes;   // a mesh's input points into itself: never moved
    for (int i = 0; i < 100; ++i)
        meshes.emplace_back(static_cast<float>(i));
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    Matrix4x4f lift = Matrix4x4f::identity;
    lift[13] = 10.0f;   // y + 10

    // The limits match the load exactly: 100 meshes of 4 vertices and 6 indices.
    device.BeginDynamicBatching(1, 1, 12, nullptr, 400, 600, kPrimitiveTriangles);
    for (const SmallMesh& mesh : meshes)
        device.DynamicBatchMesh(mesh.input, lift, 0, 4, indices, 6);
    // The vertices already carry the lift, so applying this matrix to the draw as well would raise
    // them twice.
    device.SetWorldMatrix(lift);
    device.EndDynamicBatching(0);

    ASSERT_EQ(1u, device.GetChunkDraws().size());
    const auto& draw = device.GetChunkDraws()[0];
    EXPECT_EQ(400u, draw.vertexCount);
    EXPECT_EQ(600u, draw.indexCount);
    EXPECT_EQ(kPrimitiveTriangles, draw.topology);
    EXPECT_EQ(Matrix4x4f::identity[13], draw.world[13]);   // drawn with an identity world matrix
    float vertex[3];
    // Corner 2 of mesh 37 is (38, 1, 0), and the lift makes its y 11. A vertex takes 12 bytes.
    std::memcpy(vertex, draw.vertices.data() + (4 * 37 + 2) * 12, sizeof(vertex));
    EXPECT_EQ(38.0f, vertex[0]);
    EXPECT_EQ(11.0f, vertex[1]);
    // Indices are shifted by 4 per mesh: index 599 is the last of mesh 99, 396 + 3 = 399, and
    // index 300 is the first of mesh 50, 200.
    EXPECT_EQ(4 * 99 + 3, draw.indices[599]);
    EXPECT_EQ(4 * 50, draw.indices[300]);
    const GfxDeviceStats::Frame& stats = device.GetFrameStats().frame;
    EXPECT_EQ(1u, stats.batches);
    EXPECT_EQ(100u, stats.meshesBatched);
    EXPECT_EQ(200u, stats.primitivesBatched);
    EXPECT_EQ(400u, stats.verticesBatched);
}

TEST(DynamicBatching, QuadsExpandAndStripsJoinWithDegenerateIndices)
{
    struct Case
    {
        int32_t topology;
        std::vector<uint16_t> firstMesh;
        std::vector<uint16_t> secondMesh;
        std::vector<uint16_t> expected;
        int32_t drawTopology;
    };
    // A quad a, b, c, d becomes a, b, c and a, c, d. The second strip is shifted by 4 to 4, 5, 6
    // and joined by repeating 3 and 4, so it starts at the even position 6 and keeps its winding.
    // The repeated 6 at the end brings the count from 9 to an even 10.
    const Case cases[] = {
        {kPrimitiveQuads, {0, 1, 2, 3, 0, 2, 3, 1}, {}, {0, 1, 2, 0, 2, 3, 0, 2, 3, 0, 3, 1}, kPrimitiveTriangles},
        {kPrimitiveTriangleStrip, {0, 1, 2, 3}, {0, 1, 2}, {0, 1, 2, 3, 3, 4, 4, 5, 6, 6}, kPrimitiveTriangleStrip},
    };
    for (const Case& c : cases)
    {
        SpyGfxDevice device;
        const SmallMesh mesh(0.0f);
        // Room for 16 indices is enough for both cases, whose output is 12 and 10 indices.
        device.BeginDynamicBatching(1, 1, 12, nullptr, 8, 16, c.topology);
        device.DynamicBatchMesh(mesh.input, Matrix4x4f::identity, 0, 4, c.firstMesh.data(),
                                static_cast<uint32_t>(c.firstMesh.size()));
        if (!c.secondMesh.empty())
            device.DynamicBatchMesh(mesh.input, Matrix4x4f::identity, 0, 4, c.secondMesh.data(),
                                    static_cast<uint32_t>(c.secondMesh.size()));
        device.EndDynamicBatching(0);
        ASSERT_EQ(1u, device.GetChunkDraws().size());
        EXPECT_EQ(c.expected, device.GetChunkDraws()[0].indices) << c.topology;
        EXPECT_EQ(c.drawTopology, device.GetChunkDraws()[0].topology);
    }
}

// Neither adding a mesh nor ending has an effect without a begin call: no draw is made and no
// batch is counted.
TEST(DynamicBatching, WithoutABatchMeshesAreIgnored)
{
    SpyGfxDevice device;
    const SmallMesh mesh(0.0f);
    const uint16_t indices[3] = {0, 1, 2};
    device.DynamicBatchMesh(mesh.input, Matrix4x4f::identity, 0, 4, indices, 3);
    device.EndDynamicBatching(0);
    EXPECT_TRUE(device.GetChunkDraws().empty());
    EXPECT_EQ(0u, device.GetFrameStats().frame.batches);
}
