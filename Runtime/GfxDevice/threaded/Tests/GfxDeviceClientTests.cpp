// The client over the threadable recording device: its answers against the real device's, the
// points where the main thread waits (presents, fences, the hand-over of the device, GPU
// programs), proxies and render-state registries, the non-threaded client and shutdown.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <thread>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GfxJobStreamPool.h"
#include "Runtime/GfxDevice/threaded/GfxThreadedObjects.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadableRecordingDevice.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
struct ClientFixture
{
    ThreadableRecordingDevice* real = new ThreadableRecordingDevice();
    std::unique_ptr<GfxDeviceClient> client;

    // withDynamicVBO: the real device's dynamic buffer is made first, while this thread owns it.
    explicit ClientFixture(bool threaded, uint32_t flags = 0, bool withDynamicVBO = false)
    {
        if (withDynamicVBO)
            real->GetDynamicVBO();
        client = std::make_unique<GfxDeviceClient>(real, threaded, flags, 1 << 20);
    }
};

Matrix4x4f TestMatrix(float seed)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = seed + static_cast<float>(i) * 0.25f;
    return matrix;
}

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return memcmp(&a, &b, sizeof(a)) == 0;
}

uint32_t RingWord(const GfxDeviceClient& client, uint32_t offset)
{
    uint32_t value = 0;
    memcpy(&value, static_cast<const char*>(client.GetCommandStream().GetBuffer()) + offset, 4);
    return value;
}
}  // namespace

// Every query a test can make answers from the client's mirror what the real device answers.
TEST(GfxDeviceClient, MirroredAnswersEqualTheRealDevicesForEveryQuery)
{
    for (bool threaded : {true, false})
    {
        ClientFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        GfxDevice& real = *fixture.real;
        RenderSurfaceHandle color = client.CreateRenderColorSurface(0, 320, 200, 1, 1, 2, 0, 0, 0);
        RenderSurfaceHandle depth = client.CreateRenderDepthSurface(0, 320, 200, 1, 1, 2, 0, 0, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        client.SetRenderTargets(setup);
        // A depth surface among the colours is refused by the dimension check: nothing changes.
        GfxRenderTargetSetup wrong = setup;
        wrong.color[0] = depth;
        {
            LogCapture capture;
            client.SetRenderTargets(wrong);
        }
        // A depth surface of another size is reported and the targets are set all the same; the
        // back buffer's colour is not checked.
        RenderSurfaceHandle small = client.CreateRenderDepthSurface(0, 32, 32, 1, 1, 2, 0, 0, 0);
        GfxRenderTargetSetup mismatched = setup;
        mismatched.depth = small;
        {
            LogCapture capture;
            client.SetRenderTargets(mismatched);
            EXPECT_TRUE(capture.Contains("Dimensions of color surface does not match dimensions of depth surface"));
            EXPECT_EQ(client.GetActiveRenderDepthSurface(), small);
            capture.Clear();
            mismatched.color[0] = client.GetBackBufferColorSurface();
            client.SetRenderTargets(mismatched);
            EXPECT_FALSE(capture.Contains("Dimensions of color surface does not match dimensions of depth surface"));
        }
        client.SetRenderTargets(setup);
        client.SetViewport(RectInt{1, 2, 300, 100});
        client.SetScissorRect(RectInt{5, 6, 7, 8});
        client.SetWireframe(true);
        client.SetSRGBWrite(true);
        client.SetUserBackfaceMode(true);
        client.SetForceCullMode(2);
        client.SetWorldMatrix(TestMatrix(1));
        client.SetViewMatrix(TestMatrix(2));
        client.SetProjectionMatrix(TestMatrix(3));
        client.SetGlobalDepthBias(0.5f, 2.0f);
        client.SetCubeFaceRendering(true);
        // The test asks the real device on this thread: it borrows it (the client's answers come
        // from its mirror either way).
        client.AcquireThreadOwnership();

        EXPECT_EQ(client.GetViewport(), real.GetViewport()) << threaded;
        EXPECT_EQ(client.IsScissorEnabled(), real.IsScissorEnabled()) << threaded;
        EXPECT_EQ(client.GetScissorRect(), real.GetScissorRect()) << threaded;
        EXPECT_EQ(client.GetWireframe(), real.GetWireframe()) << threaded;
        EXPECT_EQ(client.GetSRGBWrite(), real.GetSRGBWrite()) << threaded;
        EXPECT_EQ(client.GetUserBackfaceMode(), real.GetUserBackfaceMode()) << threaded;
        EXPECT_EQ(client.GetForcedCullMode(), real.GetForcedCullMode()) << threaded;
        EXPECT_TRUE(client.IsCubeFaceRendering()) << threaded;
        EXPECT_EQ(client.IsCubeFaceRendering(), real.IsCubeFaceRendering()) << threaded;
        EXPECT_TRUE(SameMatrix(client.GetWorldMatrix(), real.GetWorldMatrix())) << threaded;
        EXPECT_TRUE(SameMatrix(client.GetViewMatrix(), real.GetViewMatrix())) << threaded;
        EXPECT_TRUE(SameMatrix(client.GetProjectionMatrix(), real.GetProjectionMatrix())) << threaded;
        EXPECT_TRUE(SameMatrix(client.GetDeviceProjectionMatrix(), real.GetDeviceProjectionMatrix())) << threaded;
        EXPECT_TRUE(SameMatrix(client.GetWorldViewMatrix(), real.GetWorldViewMatrix())) << threaded;
        EXPECT_EQ(client.GetActiveRenderTargetCount(), real.GetActiveRenderTargetCount()) << threaded;
        EXPECT_EQ(client.GetRealRenderSurface(client.GetActiveRenderColorSurface(0)),
                  real.GetActiveRenderColorSurface(0)) << threaded;
        EXPECT_EQ(client.GetRealRenderSurface(client.GetActiveRenderDepthSurface()), real.GetActiveRenderDepthSurface())
            << threaded;
        EXPECT_EQ(client.GetCurrentTargetWidth(), real.GetCurrentTargetWidth()) << threaded;
        EXPECT_EQ(client.GetCurrentTargetHeight(), real.GetCurrentTargetHeight()) << threaded;
        float clientBias[2], realBias[2];
        client.GetGlobalDepthBias(clientBias[0], clientBias[1]);
        real.GetGlobalDepthBias(realBias[0], realBias[1]);
        EXPECT_EQ(clientBias[0], realBias[0]);
        EXPECT_EQ(clientBias[1], realBias[1]);
        client.ReleaseThreadOwnership();
        EXPECT_EQ(fixture.real->GetForeignCalls(), 0) << fixture.real->GetFirstForeignCall();
        client.DestroyRenderSurface(color);
        client.DestroyRenderSurface(depth);
        client.DestroyRenderSurface(small);
    }
}

TEST(GfxDeviceClient, SecondPresentWithoutAFrameStartAsksForNoSignal)
{
    ClientFixture fixture(true, kGfxCreateDeviceNoRenderThread);
    GfxDeviceClient& client = *fixture.client;
    uint32_t at[3];
    for (uint32_t& position : at)
    {
        position = client.GetCommandStream().GetWritePosition();
        client.PresentFrame(0);
    }
    const uint32_t expectedSignal[3] = {1, 0, 0};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(RingWord(client, at[i]), 10082u);
        EXPECT_EQ(RingWord(client, at[i] + 4) & 0xFF, expectedSignal[i]) << i;
        EXPECT_EQ(RingWord(client, at[i] + 16), static_cast<uint32_t>(i + 1)) << i;   // present count
    }
    // The next frame start after a signalled present waits once (here the worker runs it).
    while (client.GetCommandStream().HasDataToRead())
        ASSERT_TRUE(client.GetWorker().RunCommand());
    client.BeginFrame();
    EXPECT_EQ(client.GetWorker().GetLastPresentCount(), 3u);
}

// Frame N+1 starts only once the render thread has presented frame N.
TEST(GfxDeviceClient, MainThreadRunsAtMostOnePresentAhead)
{
    ClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    for (uint32_t frame = 1; frame <= 50; ++frame)
    {
        client.BeginFrame();
        EXPECT_GE(client.GetWorker().GetLastPresentCount() + 1, frame);
        client.Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        client.EndFrame();
        client.PresentFrame(0);
    }
    client.FinishRendering();
    EXPECT_EQ(client.GetWorker().GetLastPresentCount(), 50u);
}

TEST(GfxDeviceClient, CpuFencesCompleteInOrderAndRefuseFencesNotHandedOut)
{
    ClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    EXPECT_EQ(client.GetNextCPUFence(), 1u);
    CPUFence last = 0;
    for (int i = 0; i < 20; ++i)
    {
        client.SetViewport(RectInt{i, 0, 1, 1});
        last = client.InsertCPUFence();
        if (i % 3 == 0)
        {
            client.WaitOnCPUFence(last);
            EXPECT_GE(static_cast<int32_t>(client.GetWorker().GetCompletedFences() - last), 0);
        }
    }
    EXPECT_EQ(last, 20u);
    EXPECT_EQ(client.GetNextCPUFence(), 21u);
    LogCapture capture;
    client.WaitOnCPUFence(last + 1);
    EXPECT_TRUE(capture.Contains("CPU fence is invalid or very old!"));

    // The completed count skips 0 when it wraps.
    ClientFixture captured(true, kGfxCreateDeviceNoRenderThread);
    captured.client->InsertCPUFence();
    captured.client->GetWorker().SetCompletedFences(0xFFFFFFFFu);
    ASSERT_TRUE(captured.client->GetWorker().RunCommand());
    EXPECT_EQ(captured.client->GetWorker().GetCompletedFences(), 1u);

    // Without a render thread fences are not used.
    ClientFixture direct(false);
    EXPECT_EQ(direct.client->InsertCPUFence(), 0u);
    EXPECT_EQ(direct.client->GetNextCPUFence(), 0u);
}

// While the main thread holds the real device every call reaches it there; nested borrowings
// hand it over once; afterwards the render thread has it again.
TEST(GfxDeviceClient, BorrowedDeviceIsCalledOnTheMainThreadUntilTheOutermostRelease)
{
    ClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    ThreadableRecordingDevice& real = *fixture.real;
    real.SetLogging(true);
    const std::thread::id main = std::this_thread::get_id();
    client.AcquireThreadOwnership();
    client.AcquireThreadOwnership();
    client.SetViewport(RectInt{1, 1, 1, 1});
    EXPECT_EQ(real.GetLastThread(), main);
    EXPECT_FALSE(client.IsRecordingCommands());
    client.ReleaseThreadOwnership();
    client.Clear(1, ColorRGBAf(0, 0, 0, 0), 1, 0);
    EXPECT_EQ(real.GetLastThread(), main);
    VertexStreamSource stream;
    DrawBuffersRange range;
    client.DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr);
    EXPECT_EQ(real.GetLastThread(), main);
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsRecordingCommands());
    client.SetViewport(RectInt{2, 2, 2, 2});
    client.FinishRendering();
    EXPECT_NE(real.GetLastThread(), main);
    EXPECT_EQ(real.GetForeignCalls(), 0) << real.GetFirstForeignCall();
    const std::vector<std::string> expected = {"SetViewport", "Clear", "DrawBuffers", "SetViewport", "FinishRendering"};
    EXPECT_EQ(real.GetLog(), expected);
}

TEST(GfxDeviceClient, GpuProgramsAreCreatedByTheDevicesOwner)
{
    ClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    ThreadableRecordingDevice& real = *fixture.real;
    real.SetLogging(true);
    const std::thread::id main = std::this_thread::get_id();
    GpuProgramCreationOutput output;
    core::string source("void main() {}");
    LogCapture capture;   // the test device has no program factory: creation reports and gives null
    client.CreateGpuProgram(0, source, output);
    EXPECT_NE(real.GetLastThread(), main);
    client.AcquireThreadOwnership();
    client.CreateGpuProgram(0, source, output);
    EXPECT_EQ(real.GetLastThread(), main);
    client.ReleaseThreadOwnership();
    const std::vector<std::string> expected = {"CreateGpuProgram", "CreateGpuProgram"};
    EXPECT_EQ(real.GetLog(), expected);
    EXPECT_EQ(real.GetForeignCalls(), 0) << real.GetFirstForeignCall();
}

// Objects made and destroyed before the worker reached them are made and destroyed once, and a
// description seen again gives the same state object without a second creation.
TEST(GfxDeviceClient, AGpuSkinJobReachesTheRealDeviceWithItsRealBuffers)
{
    for (bool threaded : {true, false})
    {
        ClientFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        GfxBufferDesc desc;
        desc.size = 48;
        GPUSkinJob job;
        job.source = client.CreateBuffer(desc, nullptr, 0);
        job.boneWeights = client.CreateBuffer(desc, nullptr, 0);
        job.destination = client.CreateBuffer(desc, nullptr, 0);
        job.vertexCount = 4;
        job.bonesPerVertex = 1;
        fixture.real->SetLogging(true);
        client.SkinOnGPU(job);
        client.FinishRendering();
        const std::vector<std::string> log = fixture.real->GetLog();
        const auto skin = std::find_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("SkinOnGPU", 0) == 0; });
        ASSERT_NE(skin, log.end()) << threaded;
        EXPECT_EQ("SkinOnGPU:own-buffers", *skin) << threaded;
        fixture.real->SetLogging(false);
        for (GfxBuffer* buffer : {job.source, job.boneWeights, job.destination})
            client.DeleteBuffer(buffer);
        client.FinishRendering();
    }
}

TEST(GfxDeviceClient, ProxiesAndStateRegistriesCreateEachObjectOnce)
{
    ClientFixture fixture(true, kGfxCreateDeviceNoRenderThread);
    GfxDeviceClient& client = *fixture.client;
    fixture.real->SetLogging(true);
    GfxBufferDesc desc;
    desc.size = 16;
    const uint8_t bytes[16] = {1, 2, 3};
    GfxBuffer* buffer = client.CreateBuffer(desc, bytes, 0);
    client.DeleteBuffer(buffer);
    GfxBlendState opaque{};
    GfxBlendState additive{};
    additive.renderTarget[0].srcBlend = 1;
    DeviceBlendState* first = client.CreateBlendState(opaque);
    EXPECT_EQ(client.CreateBlendState(opaque), first);
    DeviceBlendState* other = client.CreateBlendState(additive);
    EXPECT_NE(other, first);
    client.SetBlendState(other);
    GfxRasterState raster{};
    DeviceRasterState* rasterState = client.CreateRasterState(raster);
    EXPECT_EQ(client.CreateRasterState(raster), rasterState);
    EXPECT_TRUE(fixture.real->GetLog().empty());   // nothing has run yet
    while (client.GetCommandStream().HasDataToRead())
        ASSERT_TRUE(client.GetWorker().RunCommand());
    const std::vector<std::string> log = fixture.real->GetLog();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].rfind("CreateBuffer:16:", 0), 0u) << log[0];
    const std::vector<std::string> rest(log.begin() + 1, log.end());
    const std::vector<std::string> expected = {"DeleteBuffer", "CreateBlendState", "CreateBlendState", "SetBlendState",
                                               "CreateRasterState"};
    EXPECT_EQ(rest, expected);
}

TEST(GfxDeviceClient, NonThreadedClientCallsTheRealDeviceOnTheCallingThread)
{
    ClientFixture fixture(false);
    GfxDeviceClient& client = *fixture.client;
    ThreadableRecordingDevice& real = *fixture.real;
    EXPECT_EQ(client.GetCommandStream().GetBufferSize(), 0u);
    real.SetLogging(true);
    client.SetViewport(RectInt{3, 3, 3, 3});
    EXPECT_EQ(real.GetViewport(), (RectInt{3, 3, 3, 3}));   // at once, no replay
    EXPECT_EQ(real.GetLastThread(), std::this_thread::get_id());
    GfxBufferDesc desc;
    desc.size = 8;
    GfxBuffer* buffer = client.CreateBuffer(desc, nullptr, 0);
    auto* write = static_cast<uint8_t*>(client.BeginBufferWrite(buffer, 0, 8));
    ASSERT_NE(write, nullptr);
    memset(write, 9, 8);
    client.EndBufferWrite(buffer, 8);
    const uint8_t* bytes = real.GetBufferData(ResolveRealObject(buffer));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[7], 9);
    client.DeleteBuffer(buffer);
    EXPECT_FALSE(client.IsThreadedRenderingActive());
}

// Quit reaches the worker after the last command; the device is destroyed on the main thread,
// which owns it again once the render thread has ended: no render thread outlives it.
TEST(GfxDeviceClient, ShutdownReplaysEverythingThenDestroysTheDeviceOnItsOwner)
{
    {
        ClientFixture fixture(true);
        fixture.real->SetLogging(true);
        // The check sees the render thread while it runs (a device destroyed meanwhile).
        {
            ThreadableRecordingDevice probe;
        }
        EXPECT_TRUE(ThreadableRecordingDevice::s_RenderThreadAliveAtDestruction);
        for (int i = 0; i < 100; ++i)
            fixture.client->SetViewport(RectInt{i, 0, 1, 1});
        fixture.client->DisableScissor();
    }
    ASSERT_FALSE(ThreadableRecordingDevice::s_FinalLog.empty());
    EXPECT_EQ(ThreadableRecordingDevice::s_FinalLog.size(), 101u);
    EXPECT_EQ(ThreadableRecordingDevice::s_FinalLog.back(), "DisableScissor");
    EXPECT_EQ(ThreadableRecordingDevice::s_DestroyedOn, std::this_thread::get_id());
    EXPECT_TRUE(ThreadableRecordingDevice::s_DestroyedByOwner);
    EXPECT_FALSE(ThreadableRecordingDevice::s_RenderThreadAliveAtDestruction);
    EXPECT_EQ(GetRealGfxDevicePointer(), nullptr);
}

// Dynamic chunks: what a release sends and what a draw then draws, threaded (through the worker)
// and not (straight to the real buffer); the real device sees the same calls either way.
TEST(GfxDeviceClient, DynamicChunksReachTheRealBufferOnlyWhenTheyHoldSomething)
{
    struct Case
    {
        const char* what;
        uint32_t askVertices, askIndices, writeVertices, writeIndices;
        bool drawn;
    };
    const Case cases[] = {
        {"vertices only", 4, 0, 4, 0, true},
        {"vertices and indices", 4, 6, 3, 6, true},
        {"no vertices written", 4, 0, 0, 0, false},
        {"indices asked, none written", 4, 6, 4, 0, false},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> logs[2];
        for (bool threaded : {true, false})
        {
            ClientFixture fixture(threaded, 0, true);
            fixture.client->FinishRendering();
            fixture.real->SetLogging(true);
            DynamicVBO& vbo = fixture.client->GetDynamicVBO();
            DynamicVBOChunkHandle chunk;
            ASSERT_TRUE(vbo.GetChunk(12, c.askVertices, c.askIndices, kPrimitiveTriangles, &chunk)) << c.what;
            for (uint32_t i = 0; i < c.askVertices * 12; ++i)
                static_cast<uint8_t*>(chunk.vertexData)[i] = static_cast<uint8_t>(i);
            for (uint32_t i = 0; i < c.askIndices; ++i)
                chunk.indexData[i] = static_cast<uint16_t>(i % 3);
            vbo.ReleaseChunk(chunk, c.writeVertices, c.writeIndices);
            vbo.DrawChunk(chunk, 1, 12, nullptr, nullptr, 0);
            fixture.client->FinishRendering();
            logs[threaded ? 0 : 1] = fixture.real->GetLog();
            bool drew = false;
            for (const std::string& entry : logs[threaded ? 0 : 1])
                drew |= entry.rfind("DrawBuffers", 0) == 0;
            EXPECT_EQ(drew, c.drawn) << c.what << " threaded " << threaded;
            EXPECT_EQ(fixture.real->GetForeignCalls(), 0) << fixture.real->GetFirstForeignCall();
        }
        if (c.drawn)
        {
            EXPECT_EQ(logs[0], logs[1]) << c.what;
        }
    }

    // An empty request is granted without memory.
    ClientFixture fixture(true);
    DynamicVBOChunkHandle empty;
    EXPECT_TRUE(fixture.client->GetDynamicVBO().GetChunk(16, 0, 0, kPrimitiveTriangles, &empty));
    EXPECT_EQ(empty.vertexData, nullptr);
    EXPECT_EQ(empty.indexData, nullptr);
}

// The main thread's sleep on a full ring is read and reset, and left out of its own frame time.
TEST(GfxDeviceClient, TimeAsleepOnAFullRingIsReadResetAndLeftOutOfTheFrameTime)
{
    auto* real = new ThreadableRecordingDevice();
    real->SetCallDelay(20);   // the render thread falls behind
    GfxDeviceClient client(real, true, 0, 16384);
    client.BeginFrameStats();
    EXPECT_EQ(client.GetWriterWaitTime(), 0.0);
    const double start = GetTimeSinceStartup();
    for (int i = 0; i < 3000; ++i)   // 72 KB of commands through a 16 KB ring
        client.SetViewport(RectInt{i, 0, 1, 1});
    const double waited = client.GetWriterWaitTime();
    EXPECT_GT(waited, 0.0);
    client.EndFrameStats();
    const double wall = GetTimeSinceStartup() - start;
    const float frameTime = client.GetFrameStats().frameTime;
    EXPECT_LE(frameTime, wall - waited + 1e-3);
    EXPECT_GE(frameTime, -1e-3);
    client.ResetWriterWaitTime();
    EXPECT_EQ(client.GetWriterWaitTime(), 0.0);
    real->SetCallDelay(0);
    client.FinishRendering();
}

// A copied sheet reaches the device with the same values whether it travels in the ring (small) or
// is used in place while the main thread waits (larger than a quarter of the ring); an empty
// sheet is not handed on at all.
TEST(GfxDeviceClient, CopiedSheetsArriveWithTheirValuesWhateverTheirSize)
{
    for (int32_t floats : {0, 4, 1000})
    {
        ShaderPropertySheet sheet;
        std::vector<float> values(static_cast<size_t>(floats));
        for (int32_t i = 0; i < floats; ++i)
            values[i] = static_cast<float>(i) * 0.5f;
        if (floats > 0)
            sheet.SetArray(77, kShaderPropertyFloat, values.data(), floats);
        if (floats >= 1000)
            sheet.SetArray(78, kShaderPropertyFloat, values.data(), floats);   // 8,048 bytes in all
        ThreadableRecordingDevice reference;
        reference.SetLogging(true);
        if (floats > 0)
            reference.SetShaderPropertiesCopied(sheet);

        auto* real = new ThreadableRecordingDevice();
        GfxDeviceClient client(real, true, 0, 16384);
        real->SetLogging(true);
        client.SetShaderPropertiesCopied(sheet);
        client.FinishRendering();
        std::vector<std::string> log = real->GetLog();
        ASSERT_FALSE(log.empty());
        log.pop_back();   // FinishRendering
        EXPECT_EQ(log, reference.GetLog()) << floats;
    }
}

// The client's statistics come from the worker's copy, which the statistics command refreshes on
// the render thread (so they are one synchronisation behind); a non-threaded client copies the
// real device's at once. Either way the real device's own hook runs once per call.
TEST(GfxDeviceClient, SynchronizedStatsAreTheRealDevicesCopiedByTheWorker)
{
    for (bool threaded : {true, false})
    {
        ClientFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        client.AcquireThreadOwnership();
        fixture.real->GetFrameStats().frame.drawCalls = 7;
        fixture.real->GetFrameStats().frameTime = 0.5f;
        fixture.real->SetLogging(true);
        client.ReleaseThreadOwnership();
        client.SynchronizeStats();
        EXPECT_EQ(client.GetFrameStats().frame.drawCalls, threaded ? 0u : 7u);
        client.FinishRendering();
        client.SynchronizeStats();
        EXPECT_EQ(client.GetFrameStats().frame.drawCalls, 7u) << threaded;
        EXPECT_EQ(client.GetFrameStats().frameTime, 0.5f) << threaded;
        client.FinishRendering();
        std::vector<std::string> log = fixture.real->GetLog();
        std::erase_if(log, [](const std::string& entry) { return entry != "SynchronizeStats"; });
        const std::vector<std::string> hooks = {"SynchronizeStats", "SynchronizeStats"};
        EXPECT_EQ(log, hooks) << threaded;
    }
}

// Declarations are the clients' own, one per layout, without asking the real device; the first
// draw that reaches the real device asks it once and hands it the real device's declaration, on
// the render thread, on a borrowing main thread and without a thread alike.
TEST(GfxDeviceClient, DeclarationsAreOnePerLayoutAndRealOnFirstUse)
{
    for (bool threaded : {true, false})
    {
        ClientFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        fixture.real->SetLogging(true);
        VertexChannelLayout position{}, positionColor{};
        position.channels[0] = ChannelInfo{0, 0, 0, 3};
        positionColor.channels[0] = position.channels[0];
        positionColor.channels[2] = ChannelInfo{0, 12, 2, 4};
        VertexDeclaration* first = client.GetVertexDeclaration(position);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(client.GetVertexDeclaration(position), first) << threaded;
        EXPECT_NE(client.GetVertexDeclaration(positionColor), first) << threaded;
        EXPECT_EQ(first->layout, position);
        client.FinishRendering();
        EXPECT_EQ(fixture.real->GetLog(), std::vector<std::string>{"FinishRendering"}) << threaded;

        VertexStreamSource stream{};
        DrawBuffersRange range{};
        client.DrawBuffers(nullptr, &stream, 1, &range, 1, first);
        client.AcquireThreadOwnership();
        client.DrawBuffers(nullptr, &stream, 1, &range, 1, first);
        client.ReleaseThreadOwnership();
        client.FinishRendering();
        EXPECT_EQ(fixture.real->GetForeignCalls(), 0) << fixture.real->GetFirstForeignCall();
        const std::vector<std::string> expected = {"FinishRendering", "GetVertexDeclaration",
                                                   "DrawBuffers:own-declaration", "DrawBuffers:own-declaration",
                                                   "FinishRendering"};
        EXPECT_EQ(fixture.real->GetLog(), expected) << threaded;
    }
}

// A job's command stream named in the ring is replayed in its place; its end hands it back to the
// pool on the render thread and the ring goes on after the switch.
TEST(GfxDeviceClient, JobStreamsReplayInPlaceAndReturnToThePool)
{
    ClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    fixture.real->SetLogging(true);
    ThreadedStreamBuffer* job = AcquireJobStream();
    ASSERT_TRUE(IsJobStreamInUse(job));
    GfxCommandWriter jobWriter(job);
    jobWriter.SetInlineBlocks(true);
    jobWriter.WriteId(10026);   // SetViewport
    jobWriter.WriteValue(RectInt{1, 2, 3, 4});
    jobWriter.WriteId(kGfxCommandReturnJobStream);
    jobWriter.WritePointer(job);
    // A job stream given back on the main thread stays in use.
    ReturnJobStream(job);
    EXPECT_TRUE(IsJobStreamInUse(job));

    client.SetScissorRect(RectInt{5, 5, 5, 5});
    client.GetWriter().WriteId(kGfxCommandSwitchToJobStream);
    client.GetWriter().WritePointer(job);
    client.GetWriter().WriteId(kGfxCommandSwitchToJobStream);
    client.GetWriter().WritePointer(nullptr);   // no stream: nothing happens
    client.SetWireframe(true);
    client.FinishRendering();
    EXPECT_FALSE(client.GetWorker().HasFailed());
    const std::vector<std::string> expected = {"SetScissorRect", "SetViewport", "SetWireframe", "FinishRendering"};
    EXPECT_EQ(fixture.real->GetLog(), expected);
    EXPECT_FALSE(IsJobStreamInUse(job));
    EXPECT_TRUE(IsJobStreamFree(job));
    EXPECT_EQ(AcquireJobStream(), job);   // reused, emptied
    EXPECT_EQ(job->GetWrittenSize(), 0u);
    std::thread([job] { ReturnJobStream(job); }).join();
    DestroyFreeJobStreams();
}

// A VR runtime that paces frames itself lets BeginFrame go on while the previous present is still
// outstanding (a slow render thread shows it); without one it waits again.
TEST(GfxDeviceClient, FramesPacedByAVRRuntimeDoNotWaitForThePresent)
{
    ClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    SetGfxFramePacingQuery([] { return true; });
    // Each call on the render thread takes 50 ms: the first present is 150 ms away.
    fixture.real->SetCallDelay(50000);
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame(0);
    client.BeginFrame();
    EXPECT_EQ(client.GetWorker().GetLastPresentCount(), 0u);
    client.EndFrame();
    client.PresentFrame(0);
    fixture.real->SetCallDelay(0);
    SetGfxFramePacingQuery(nullptr);
    client.BeginFrame();
    EXPECT_GE(client.GetWorker().GetLastPresentCount(), 1u);
    client.EndFrame();
    client.FinishRendering();
    EXPECT_EQ(client.GetWorker().GetLastPresentCount(), 2u);
}
