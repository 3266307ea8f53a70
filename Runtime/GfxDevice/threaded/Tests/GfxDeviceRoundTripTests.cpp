// A seeded run of 10,000 device calls (uploads up to 20 MB of 2D, cube and compute data, presents, fences, render-target
// switches, dynamic-buffer chunks, hand-overs of the device, program creations) gives the same
// call log on the recording device run directly, behind the non-threaded client and behind the
// threaded client and its worker, whose 1 MB ring wraps many times on the way.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadableRecordingDevice.h"

namespace
{
// The largest upload, 20 << 20 = 20,971,520 bytes, is exactly twenty rings of 1,048,576 bytes. The
// test's lap check expects that 20, so the two sizes have to change together.
constexpr uint32_t kRingSize = 1 << 20;
constexpr int kCalls = 10000;
// The coverage list in the test spells this size out as the text 20971520, so a new value here
// needs a new string there.
constexpr size_t kLargestUpload = 20u << 20;

// What one run creates through its front device. The sequence picks from it by index, so the
// choices stay the same although the pointers differ from run to run.
struct Resources
{
    RenderSurfaceHandle colors[3] = {};
    RenderSurfaceHandle depth = nullptr;
    // Starts empty. The sequence keeps at most eight live buffers here and removes the ones it
    // deletes.
    std::vector<GfxBuffer*> buffers;
    DeviceBlendState* blends[3] = {};
    // Uploads handed over by pointer stay alive until the device is finished.
    std::vector<std::vector<uint8_t>> keptAlive;
};

// Runs while the real device's logging is still off, so none of these creations appear in the
// compared logs.
void Setup(GfxDevice& device, Resources& resources)
{
    for (int i = 0; i < 3; ++i)
        resources.colors[i] = device.CreateRenderColorSurface(0, 64 << i, 32, 1, 1, 2, 0, 0, 0);
    resources.depth = device.CreateRenderDepthSurface(0, 64, 32, 1, 1, 2, 0, 0, 0);
    // A client makes each description's state once; the device is asked for them before the log.
    GfxBlendState blends[3] = {};
    // One field is changed in each of two descriptions, so the three differ from one another and
    // cannot share a state.
    blends[1].renderTarget[0].srcBlend = 2;
    blends[2].flags = 1;
    for (int i = 0; i < 3; ++i)
        resources.blends[i] = device.CreateBlendState(blends[i]);
    device.GetDynamicVBO();
}

// Only buffers still in the list are deleted here. The sequence erases an entry as soon as it
// deletes the buffer, so nothing is deleted twice.
void Teardown(GfxDevice& device, Resources& resources)
{
    for (GfxBuffer* buffer : resources.buffers)
        device.DeleteBuffer(buffer);
    for (RenderSurfaceHandle& color : resources.colors)
        device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(resources.depth);
}

// One draw seeds a cheap 64-bit generator that fills eight bytes at a time, so even 20 MB costs a
// single draw. The tail takes one draw per byte: size 13 makes 1 + 5 draws. The number of draws
// depends on the size alone, which keeps the runs in step.
std::vector<uint8_t> Bytes(std::mt19937& random, size_t size)
{
    std::vector<uint8_t> bytes(size);
    uint64_t value = random();
    size_t i = 0;
    for (; i + 8 <= size; i += 8)
    {
        // Unsigned overflow is wanted here: the product wraps modulo 2^64.
        value = value * 6364136223846793005ull + 1442695040888963407ull;
        memcpy(bytes.data() + i, &value, 8);
    }
    for (; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(random());
    return bytes;
}

Matrix4x4f RandomMatrix(std::mt19937& random)
{
    Matrix4x4f matrix;
    for (float& value : matrix.m_Data)
        value = static_cast<float>(random() % 1000) * 0.01f;
    return matrix;
}

// The same calls for the same seed, whatever the device.
void RunSequence(GfxDevice& device, Resources& resources, uint32_t seed)
{
    // Every choice below comes from this one generator. A draw made in one run but not in another
    // would shift all later choices, so the number of draws must not depend on which device is in
    // front.
    std::mt19937 random(seed);
    GpuProgramCreationOutput output;
    const core::string source("program");
    CPUFence lastFence = 0;
    uint32_t frame = 0;
    bool inFrame = false;
    for (int call = 0; call < kCalls; ++call)
    {
        // Call 5000 is forced to be an upload and makes no draw for its kind. In the other calls a
        // draw of 15 has no label of its own and goes to the default case.
        switch (call == kCalls / 2 ? 7 : random() % 16)
        {
            case 0: device.SetWorldMatrix(RandomMatrix(random)); break;
            case 1: device.SetViewMatrix(RandomMatrix(random)); break;
            case 2: device.SetViewport(RectInt{int32_t(random() % 100), 0, 640, 480}); break;
            case 3:
                if (random() % 2 == 0)
                    device.SetScissorRect(RectInt{1, 2, int32_t(random() % 50), 4});
                else
                    device.DisableScissor();
                break;
            // The compiler chooses which of the two draws is made first. All three runs use the
            // same compiled function, so their logs still agree, but a log from another build need
            // not match.
            case 4: device.Clear(random() % 8, ColorRGBAf(0.5f, 0.25f, 0, 1), 1.0f, int32_t(random() % 4)); break;
            case 5: device.SetBlendState(resources.blends[random() % 3]); break;
            case 6:
            {
                GfxRenderTargetSetup setup;
                setup.color[0] = resources.colors[random() % 3];
                setup.colorCount = 1;
                setup.depth = random() % 2 == 0 ? resources.depth : nullptr;
                device.SetRenderTargets(setup);
                break;
            }
            case 7:
            {
                // Mostly small uploads, one of the largest size half-way.
                const size_t size = call == kCalls / 2 ? kLargestUpload : size_t(1) << (random() % 16);
                // The largest one is streamed: it alone wraps the ring twenty times.
                const bool byPointer = random() % 4 == 0 && size != kLargestUpload;
                // Trimming gives sizes that are not powers of two, such as 16 - 1 = 15, and 2 - 2
                // = 0 makes an empty upload. Size 1 is left alone because 1 - 2 would wrap round
                // to a huge unsigned size.
                const size_t trimmed = size > 1 && size != kLargestUpload ? random() % 3 : 0;
                std::vector<uint8_t> pixels = Bytes(random, size - trimmed);
                const uint32_t kind = random() % 4;
                // The kind is drawn for the largest size too but then ignored, so that upload is
                // always the 2D one the coverage check looks for.
                if (kind == 0 && size != kLargestUpload)
                    device.UploadTextureCube(1 + random() % 50, pixels.data(), pixels.size(), 4, 16, 1, 0);
                else if (kind == 1 && size != kLargestUpload)
                    device.SetComputeBufferData(1 + random() % 8, pixels.data(), pixels.size());
                else
                    device.UploadTexture2D(1 + random() % 50, pixels.data(), pixels.size(), 4, 16, 16, 1,
                                           byPointer ? 1 : 0);
                // Moving the vector keeps its heap block, so the pointer already given to the
                // device stays valid. Without this the block would be freed at the end of the
                // case, while the worker may still have to read it.
                if (byPointer)
                    resources.keptAlive.push_back(std::move(pixels));
                break;
            }
            case 8:
            {
                GfxBufferDesc desc;
                // A multiple of four from 4 to 256 bytes.
                desc.size = 4 + 4 * (random() % 64);
                // Below eight buffers this case always creates one. Updates and deletions
                // therefore start from a full list, and the case after a deletion fills the gap
                // again.
                if (resources.buffers.size() < 8)
                {
                    std::vector<uint8_t> data = Bytes(random, desc.size);
                    resources.buffers.push_back(device.CreateBuffer(desc, random() % 2 ? data.data() : nullptr, 0));
                }
                else
                {
                    const size_t index = random() % resources.buffers.size();
                    if (random() % 2 == 0)
                    {
                        device.DeleteBuffer(resources.buffers[index]);
                        resources.buffers.erase(resources.buffers.begin() + index);
                    }
                    else
                    {
                        GfxBuffer* buffer = resources.buffers[index];
                        std::vector<uint8_t> data = Bytes(random, buffer->desc.size);
                        device.UpdateBuffer(buffer, data.data(), 0);
                    }
                }
                break;
            }
            case 9:
            case 10:
            {
                DynamicVBOChunkHandle chunk;
                const uint32_t vertices = 3 + random() % 60;
                // Half of the chunks have no indices. The others have whole triangles, 3 to 90
                // indices.
                const uint32_t indices = random() % 2 == 0 ? 0 : 3 * (1 + random() % 30);
                DynamicVBO& vbo = device.GetDynamicVBO();
                // Leaving here skips the draws for the vertex bytes, so a chunk refused in one run
                // only would put that run out of step with the others.
                if (!vbo.GetChunk(16, vertices, indices, kPrimitiveTriangles, &chunk))
                    break;
                std::vector<uint8_t> bytes = Bytes(random, vertices * 16);
                memcpy(chunk.vertexData, bytes.data(), bytes.size());
                // The remainder keeps each index inside the chunk: with 3 vertices the indices
                // repeat 0, 1, 2.
                for (uint32_t i = 0; i < indices; ++i)
                    chunk.indexData[i] = static_cast<uint16_t>(i % vertices);
                // The chunk is filled first, then released with the counts really written, and
                // only then drawn.
                vbo.ReleaseChunk(chunk, vertices, indices);
                vbo.DrawChunk(chunk, 1, 16, nullptr, nullptr, 0);
                break;
            }
            case 11:
                // The first time round there is no frame to close. After that each pass ends,
                // presents and resets the previous frame before it begins the next, and the first
                // reset gets number 1.
                if (inFrame)
                {
                    device.EndFrame();
                    device.PresentFrame(0);
                    device.ResetDynamicResources(++frame);
                }
                device.BeginFrame();
                inFrame = true;
                break;
            case 12:
                // The draw stands before the test of lastFence, so it is made whatever the fence
                // holds. A non-threaded client hands out fence 0, and with the operands swapped
                // its run would skip draws that the threaded run makes.
                if (random() % 2 == 0 || lastFence == 0)
                    lastFence = device.InsertCPUFence();
                else
                    device.WaitOnCPUFence(lastFence);
                break;
            case 13:
            {
                device.AcquireThreadOwnership();
                // Zero is possible, so a hand-over with no calls inside it is covered as well.
                const uint32_t borrowed = random() % 4;
                for (uint32_t i = 0; i < borrowed; ++i)
                    device.SetViewport(RectInt{int32_t(i), 1, 2, 3});
                device.ReleaseThreadOwnership();
                break;
            }
            case 14: device.CreateGpuProgram(int32_t(random() % 3), source, output); break;
            default:
            {
                const uint32_t kind = random() % 3;
                if (kind == 0)
                {
                    device.SetProjectionMatrix(RandomMatrix(random));
                    break;
                }
                // A sheet of a few values, copied or shared (the caller lets go of a shared one).
                auto* sheet = VEXRA_NEW(ShaderPropertySheet, MemLabel::Material)(MemLabel::Material);
                const uint32_t count = 1 + random() % 4;
                for (uint32_t i = 0; i < count; ++i)
                    sheet->SetFloat(int32_t(100 + random() % 20), static_cast<float>(random() % 1000));
                // Name 140 lies outside the floats' range of 100 to 119, so the matrix never
                // shares a name with one of them.
                if (random() % 2 == 0)
                    sheet->SetMatrix(140, RandomMatrix(random));
                if (kind == 1)
                    device.SetShaderPropertiesCopied(*sheet);
                else
                    device.SetShaderPropertiesShared(*sheet);
                // Drops the creation reference right after the call, when a threaded worker may
                // not have reached it yet. The caller does not keep the sheet alive for the
                // device.
                sheet->Release();
                break;
            }
        }
    }
    if (inFrame)
        device.EndFrame();
    // The caller reads the real device's log straight after this, so everything queued has to be
    // carried out first.
    device.FinishRendering();
}

// The log entries around index (for a failure's message).
std::string Around(const std::vector<std::string>& log, size_t index)
{
    std::string text;
    // Shows three entries before the index and two after it: index 10 gives 7 to 12. The test on
    // index keeps the unsigned subtraction from wrapping near the start.
    for (size_t i = index > 3 ? index - 3 : 0; i < log.size() && i < index + 3; ++i)
        text += log[i] + (i == index ? " <- " : " ");
    return text;
}

// A real device for a client, its own dynamic buffer made (the direct run makes it in Setup).
ThreadableRecordingDevice* NewRealDevice()
{
    auto* real = new ThreadableRecordingDevice();
    real->GetDynamicVBO();
    return real;
}

// Runs the sequence behind the given front device (the real device itself, or a client).
std::vector<std::string> LogOfRun(ThreadableRecordingDevice& real, GfxDevice& front, uint32_t seed)
{
    // The order matters. Setup is finished before logging is switched on, so no late setup call
    // slips into the log, and the log is copied before the teardown adds anything to it.
    Resources resources;
    Setup(front, resources);
    front.FinishRendering();
    real.SetLogging(true);
    RunSequence(front, resources, seed);
    std::vector<std::string> log = real.GetLog();
    real.SetLogging(false);
    Teardown(front, resources);
    EXPECT_EQ(real.GetForeignCalls(), 0) << real.GetFirstForeignCall();
    return log;
}
}  // namespace

TEST(GfxDeviceRoundTrip, DirectNonThreadedAndThreadedRunsGiveTheSameCallLog)
{
    LogCapture capture;  // program creation reports: the test device has no program factory
    const uint32_t seed = 20261230;
    std::vector<std::string> direct;
    {
        ThreadableRecordingDevice device;
        direct = LogOfRun(device, device, seed);
    }
    // Three empty or cut-off logs would also agree with each other, so the direct log must first
    // prove long enough.
    ASSERT_GT(direct.size(), static_cast<size_t>(kCalls));
    // The run covers every kind of call it is meant to (with the bytes delivered where there are).
    for (const char* kind : {"UploadTexture2D:20971520:", "UploadTextureCube:", "SetComputeBufferData:", "PresentFrame",
                             "SetRenderTargetsImpl:", "EndBufferWrite:", "DrawBuffers:", "CreateGpuProgram",
                             "UpdateBuffer:", "DeleteBuffer", "SetShaderPropertiesCopied:", "SetShaderPropertiesShared"})
    {
        bool found = false;
        // With a start position of 0, rfind is a prefix test. Checking the direct log is enough,
        // because the other two are compared with it entry by entry below.
        for (const std::string& entry : direct)
            found |= entry.rfind(kind, 0) == 0;
        EXPECT_TRUE(found) << "no " << kind;
    }

    std::vector<std::string> forwarded;
    {
        // The block ends this client's life before the threaded run begins.
        auto* real = NewRealDevice();
        GfxDeviceClient client(real, false, 0, kRingSize);
        forwarded = LogOfRun(*real, client, seed);
    }
    std::vector<std::string> threaded;
    uint64_t laps = 0;
    {
        auto* real = NewRealDevice();
        GfxDeviceClient client(real, true, 0, kRingSize);
        threaded = LogOfRun(*real, client, seed);
        // The write position keeps growing over the whole run, so dividing it by the ring size
        // gives the number of laps. The largest upload alone accounts for 20.
        laps = client.GetCommandStream().GetWriteBase() / kRingSize;
        EXPECT_FALSE(client.GetWorker().HasFailed());
    }
    EXPECT_GE(laps, 20u);
    // These do not stop the test, so the loop below can still name the first call that differs.
    // They are also the only check that notices extra entries at the end of a client's log.
    EXPECT_EQ(forwarded.size(), direct.size());
    EXPECT_EQ(threaded.size(), direct.size());
    for (size_t i = 0; i < direct.size(); ++i)
    {
        ASSERT_LT(i, forwarded.size());
        ASSERT_LT(i, threaded.size());
        // The non-threaded client is compared first. A failure in the threaded comparison alone
        // therefore points at the stream or the worker, not at the forwarding.
        ASSERT_EQ(forwarded[i], direct[i]) << "call " << i;
        ASSERT_EQ(threaded[i], direct[i]) << "call " << i << ": " << Around(direct, i) << " / " << Around(threaded, i);
    }
}
