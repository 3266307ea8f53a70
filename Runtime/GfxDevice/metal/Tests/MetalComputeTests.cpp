/*
 * Tests compute work on the Metal device through the commands it logs: dispatches, refused inputs,
 * random-write targets, buffer counters and resource binding. The fixture creates a compute
 * program, an argument buffer and a buffer with a counter, and begins a frame. A dispatch needs
 * BeginComputeEncoding before it and ends that encoder, so each dispatch binds the program anew.
 * Data written by the GPU can be read after its command buffer has been submitted and completed,
 * and the tests drive that completion themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/metal/MetalConstantRing.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"

namespace
{
// The IDs reappear in the log as Compute_7 and Compute_8, so the expected texts below depend on
// them.
constexpr ComputeBufferID kArguments = 7;
constexpr ComputeBufferID kTarget = 8;

// Source followed by the thread-group size.
std::vector<uint8_t> ComputeBlob(uint32_t x, uint32_t y, uint32_t z)
{
    const std::string source =
        "#include <metal_stdlib>\nusing namespace metal;\n"
        "kernel void computeMain(device uint* data [[buffer(0)]], uint id [[thread_position_in_grid]]) { data[id] = id; }\n";
    std::vector<uint8_t> blob(source.begin(), source.end());
    // Three 32-bit values, lowest byte first, form the last 12 bytes of the blob; 8 becomes 08 00
    // 00 00. The source before them has no terminator.
    for (uint32_t value : {x, y, z})
        for (int32_t i = 0; i < 4; ++i)
            blob.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return blob;
}

class ComputeTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the rest of the set-up uses its device.
        MetalDeviceTest::SetUp();
        const std::vector<uint8_t> blob = ComputeBlob(8, 8, 1);
        program = device->CreateComputeProgram(blob.data(), blob.size());
        // A fatal failure here keeps the test body from running with a program that does not
        // exist.
        ASSERT_NE(nullptr, program.object);
        device->CreateComputeBufferFromData(kArguments, 4, 4, 0);   // 16 data bytes
        device->CreateComputeBufferFromData(kTarget, 8, 4, 2);      // with a counter
        // The first three words are the thread-group counts that an indirect dispatch at offset 0
        // uses. The fourth fills the buffer's 16 bytes.
        const uint32_t groups[4] = {4, 2, 1, 0};
        device->SetComputeBufferData(kArguments, groups, sizeof(groups));
        device->BeginFrame();
    }
    void TearDown() override
    {
        // The program is destroyed through the device, so this comes before the base class's
        // teardown.
        device->DestroyComputeProgram(program);
        MetalDeviceTest::TearDown();
    }
    ComputeProgramHandle program;
};

// An indirect dispatch takes one of two routes. If the GPU can read the arguments, the buffer
// itself is handed over; otherwise the CPU reads the counts and issues a direct dispatch.
TEST_F(ComputeTest, DispatchesAreRecordedWithTheirThreadGroupCounts)
{
    struct Case
    {
        const char* name;
        bool indirect, gpuReadsArguments;
        const char* expected;
    };
    // The indirect command shows offset 4 although 0 was asked for: a buffer's data begins after a
    // 4-byte counter word. The CPU route shows the counts 4 2 1 from the set-up. The part after
    // the slash is the thread-group size from the end of the blob.
    const Case cases[] = {
        {"direct", false, false, "dispatchThreadgroups 3 5 7 / 8 8 1\n"},
        {"indirect, arguments read by the GPU", true, true,
         "dispatchThreadgroupsWithIndirectBuffer Compute_7 4 / 8 8 1\n"},
        {"indirect, arguments read on the CPU", true, false, "dispatchThreadgroups 4 2 1 / 8 8 1\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the dispatch in every case, so no case inherits the route of the one before.
        GetGraphicsCaps().metal.hasIndirectDrawAndDispatch = c.gpuReadsArguments;
        log->clear();
        device->BeginComputeEncoding(program);
        if (c.indirect)
            device->DispatchComputeProgramIndirect(program, kArguments, 0);
        else
            device->DispatchComputeProgram(program, 3, 5, 7);
        EXPECT_EQ(c.expected, Lines({"dispatch"}));
        // The dispatch ends the encoder: a second one needs the program bound again.
        EXPECT_NE(std::string::npos, log->text().find("endEncoding"));
    }
}

TEST_F(ComputeTest, HostileInputsAreRefusedWithAnError)
{
    // Chooses the route on which the CPU reads the arguments, so a bad offset would become a read
    // outside the buffer's memory.
    GetGraphicsCaps().metal.hasIndirectDrawAndDispatch = false;
    const std::vector<uint8_t> shortBlob = {'k', 'e', 'r', 'n', 'e'};
    uint8_t readBack[64];
    struct Case
    {
        const char* name;
        std::function<void()> act;
        const char* error;
    };
    // The cases share one device and run in order. Some of them bind the program, yet the later
    // dispatch with nothing bound must still be passed over, so no binding may survive that far.
    const Case cases[] = {
        {"a 5-byte compute blob",
         [&] { EXPECT_EQ(nullptr, device->CreateComputeProgram(shortBlob.data(), shortBlob.size()).object); },
         "Metal: refused a compute blob shorter than its thread-group size"},
        {"indirect dispatch arguments past the buffer end",
         [&] {
             device->BeginComputeEncoding(program);
             // Three counts take 12 bytes, and 8 + 12 = 20 exceeds the 16 bytes of data.
             device->DispatchComputeProgramIndirect(program, kArguments, 8);
         },
         "Metal: indirect arguments lie past the end of their buffer"},
        {"indirect dispatch arguments at an offset that wraps",
         [&] {
             device->BeginComputeEncoding(program);
             // In 32 bits 0xFFFFFFFC + 12 wraps to 8, which would look like a valid end. The
             // bounds check must not rely on that sum.
             device->DispatchComputeProgramIndirect(program, kArguments, 0xFFFFFFFCu);
         },
         "Metal: indirect arguments lie past the end of their buffer"},
        {"an oversize SetComputeBufferData",
         [&] {
             // One byte more than the buffer holds is enough. The value 0xEE would show up in the
             // arguments if part of the write had gone through.
             std::vector<uint8_t> bytes(17, 0xEE);
             device->SetComputeBufferData(kArguments, bytes.data(), bytes.size());
         },
         "Metal: SetComputeBufferData was given more bytes than the buffer holds"},
        {"an oversize GetComputeBufferData",
         [&] {
             // Unlike the oversized write, an oversized read still delivers what there is: the 16
             // bytes of data arrive, and byte 16 keeps its mark.
             std::memset(readBack, 0xAB, sizeof(readBack));
             device->GetComputeBufferData(kArguments, readBack, sizeof(readBack));
             const uint32_t expected[4] = {4, 2, 1, 0};
             EXPECT_EQ(0, std::memcmp(readBack, expected, sizeof(expected)));
             EXPECT_EQ(0xAB, readBack[16]);
         },
         "Metal: GetComputeBufferData was asked for more bytes than the buffer holds"},
        {"a dispatch with nothing bound", [&] { device->DispatchComputeProgram(program, 1, 1, 1); },
         "Metal: a dispatch without its compute program bound was passed over"},
        {"a random-write index past the targets", [&] { device->SetRandomWriteTargetBuffer(8, kTarget); },
         "Random write target index out of bounds"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log->clear();
        LogCapture capture;
        c.act();
        // Each refusal reports exactly one error, and the last check of the loop shows that it
        // records no dispatch.
        ASSERT_EQ(1u, capture.Messages().size());
        EXPECT_EQ(c.error, capture.Messages()[0].message);
        EXPECT_EQ(kLogModeError, capture.Messages()[0].mode & kLogModeError);
        EXPECT_EQ("", Lines({"dispatch"}));
    }
    // The refused write left the arguments as they were.
    uint32_t arguments[4] = {};
    device->GetComputeBufferData(kArguments, arguments, sizeof(arguments));
    // The first argument is still 4, so the oversized write was dropped whole and not shortened to
    // fit.
    EXPECT_EQ(4u, arguments[0]);
    EXPECT_FALSE(device->HasActiveRandomWriteTarget());
}

TEST_F(ComputeTest, RandomWriteTargetsAreBoundBeforeEachDrawAndReadsWaitForTheirWriter)
{
    GpuProgramMetal* vertex = CreateTestProgram(kShaderGpuProgramMetalVS);
    GpuProgramMetal* fragment = CreateTestProgram(kShaderGpuProgramMetalFS);
    // The vertex program is at index 0 and the fragment program at 1; the remaining stages are
    // null.
    GpuProgram* programs[kGfxShaderStageCount] = {vertex, fragment};
    device->SetShadersThreadable(programs, nullptr, nullptr);
    const TextureID texture = device->CreateTextureID();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    device->UploadTexture2D(texture, pixel, 4, 4, 1, 1, 1, 0);
    device->SetRandomWriteTargetTexture(2, texture);
    device->SetRandomWriteTargetBuffer(2, kTarget);   // replaces the texture at 2
    device->SetRandomWriteTargetTexture(0, texture);
    EXPECT_TRUE(device->HasActiveRandomWriteTarget());
    log->clear();
    // The second draw shows which bindings are repeated: the buffer is bound again, the texture is
    // not.
    for (int32_t draw = 0; draw < 2; ++draw)
        device->DrawNullGeometry(0, 3, 1);
    const std::string texture0 = "setFragmentTexture " + device->FindTexture(texture)->texture->logName() + " 0\n";
    // The texture goes through the texture cache: sent at the first draw of the pass only.
    EXPECT_EQ("setFragmentBuffer Compute_8 0 2\n" + texture0 + "drawPrimitives 3 0 3 1\n" +
                  "setFragmentBuffer Compute_8 0 2\n" + "drawPrimitives 3 0 3 1\n",
              Lines({"setFragmentTexture", "setFragmentBuffer Compute", "drawPrimitives"}));
    // The draws wrote the buffer on the GPU: reading it submits their command buffer and waits
    // until the GPU has completed it.
    std::atomic<bool> completed{false};
    // Plays the GPU from a second thread, since the read below blocks the main one. It waits until
    // a command buffer is pending, which happens when the read submits it, and only then completes
    // it.
    std::thread gpu([&] {
        while (mtl::MTLTimelinePendingCount() == 0)
            std::this_thread::yield();
        // Set before the completion, because the main thread may continue as soon as that has
        // happened. In the other order the check below could still see false.
        completed = true;
        mtl::MTLTimelineCompleteNext();
    });
    uint32_t data[8];
    device->GetComputeBufferData(kTarget, data, sizeof(data));
    EXPECT_TRUE(completed);
    gpu.join();
    // Once the read has waited, the mark is cleared, as the CPU's view of the buffer is up to
    // date.
    EXPECT_FALSE(device->FindComputeBuffer(kTarget)->gpuWritten);
    // The targets are cleared before the texture they refer to is deleted.
    device->ClearRandomWriteTargets();
    EXPECT_FALSE(device->HasActiveRandomWriteTarget());
    device->DeleteTexture(texture);
    device->DestroyGpuProgram(vertex);
    device->DestroyGpuProgram(fragment);
}
TEST_F(ComputeTest, CountersAreSetOnlyOnBuffersWithOneAndCopiedIntoTheData)
{
    // A buffer without a counter keeps its first word; one with a counter takes the value.
    device->CopyComputeBufferCount(kArguments, 99);
    device->CopyComputeBufferCount(kTarget, 42);
    uint32_t first = 0;
    device->GetComputeBufferData(kArguments, &first, 4);
    // The 99 had nowhere to go: the first data word is still the 4 from the set-up.
    EXPECT_EQ(4u, first);
    const ComputeBufferMetal* target = device->FindComputeBuffer(kTarget);
    uint32_t counter = 0;
    // The counter is the first word of the buffer's memory, ahead of the data.
    std::memcpy(&counter, target->GetCPU(), 4);
    EXPECT_EQ(42u, counter);
    // The counter copied into the arguments' data at byte 8 by a blit, run when submitted.
    log->clear();
    device->CopyComputeBuffer(kTarget, static_cast<int32_t>(kArguments), 8);
    // Byte 8 of the data is byte 12 of the buffer because of the counter word in front. The copy
    // takes the 4 bytes at offset 0 of the source, which is its counter.
    EXPECT_EQ("copyFromBuffer Compute_8 0 -> Compute_7 12 4\n", Lines({"copyFromBuffer"}));
    // The blit changes the destination only when its command buffer runs, so that buffer is
    // submitted without waiting, a new one is opened, and the pending work is completed before the
    // data is read.
    device->SubmitCommandBuffer(false);
    device->EnsureCommandBuffer();
    CompleteAll();
    uint32_t arguments[4] = {};
    device->GetComputeBufferData(kArguments, arguments, sizeof(arguments));
    EXPECT_EQ(42u, arguments[2]);
    // Past the destination's data: refused.
    LogCapture capture;
    // The counter needs 4 bytes, so 12 is the last offset that fits in 16; 13 would end at 17.
    device->CopyComputeBuffer(kTarget, static_cast<int32_t>(kArguments), 13);
    EXPECT_TRUE(capture.Contains("Metal: a counter copy lies past the end of its destination buffer"));
}
}  // namespace

namespace
{
// Constants are copied into the ring and bound from there, while textures and buffers are bound
// directly. All of it needs an active compute encoder.
TEST_F(ComputeTest, ConstantsGoThroughTheRingAndResourcesBindAtTheirIndices)
{
    const TextureID texture = device->CreateTextureID();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    device->UploadTexture2D(texture, pixel, 4, 4, 1, 1, 1, 0);
    const std::string textureName = device->FindTexture(texture)->texture->logName();

    // Without a compute program nothing is bound.
    const TextureID textures[] = {texture};
    const int32_t units[] = {2};
    // The structure holds plain pointers to the arrays, which must live until the update call
    // returns.
    MetalComputeResources resources;
    resources.textureCount = 1;
    resources.textureIDs = textures;
    resources.textureUnits = units;
    log->clear();
    device->UpdateComputeResources(&resources);
    EXPECT_EQ("", Lines({"setTexture", "setBuffer"}));

    device->BeginComputeEncoding(program);
    log->clear();
    // Three buffers of constants; the one with a negative bind index is passed over.
    uint8_t data[40];
    // Each byte holds its own position, so a copy from a wrong offset cannot match in the
    // comparisons below.
    for (uint8_t i = 0; i < sizeof(data); ++i)
        data[i] = i;
    // Offsets are given separately and need not be packed: the second block ends at 24 and the
    // third begins at 28, ending at 40, the end of the data.
    const uint32_t sizes[] = {16, 8, 12};
    const uint32_t offsets[] = {0, 16, 28};
    const int32_t bindIndices[] = {1, -1, 3};
    device->UpdateComputeConstantBuffers(3, data, sizes, offsets, bindIndices);
    const MetalConstantRing& ring = device->GetConstantRing();
    const std::string ringName = ring.Buffer()->logName();
    EXPECT_EQ("setBuffer " + ringName + " " + std::to_string(ring.BindOffset(0, 1)) + " 1\n" + "setBuffer " + ringName +
                  " " + std::to_string(ring.BindOffset(0, 3)) + " 3\n",
              Lines({"setBuffer"}));
    // The two blocks need separate room in the ring; a shared offset would let the second
    // overwrite the first before the dispatch reads it.
    EXPECT_NE(ring.BindOffset(0, 1), ring.BindOffset(0, 3));
    EXPECT_EQ(0, std::memcmp(ring.Address(0, 1), data, 16));
    EXPECT_EQ(0, std::memcmp(ring.Address(0, 3), data + 28, 12));

    // Textures at their units (id 0 skipped), buffers at their indices, random-write targets:
    // a compute buffer the dispatch writes, and a texture by the index's top bit.
    const TextureID withNone[] = {0, texture};
    const int32_t withNoneUnits[] = {1, 2};
    const ComputeBufferID buffers[] = {kArguments};
    const int32_t bufferIndices[] = {4};
    const ComputeBufferID randomBuffers[] = {kTarget, 0};
    const TextureID randomTextures[] = {0, texture};
    // The low bits are the bind index. With the top bit set the entry is taken from the textures,
    // here index 6, otherwise from the buffers, here index 5. The arrays run in parallel, with 0
    // in the one not used.
    const uint32_t randomIndices[] = {5, 0x80000000u | 6};
    resources.textureCount = 2;
    resources.textureIDs = withNone;
    resources.textureUnits = withNoneUnits;
    resources.bufferCount = 1;
    resources.bufferIDs = buffers;
    resources.bufferIndices = bufferIndices;
    resources.randomWriteCount = 2;
    resources.randomWriteBuffers = randomBuffers;
    resources.randomWriteTextures = randomTextures;
    resources.randomWriteIndices = randomIndices;
    log->clear();
    device->UpdateComputeResources(&resources);
    // The order is textures, buffers, then random-write targets. The pipeline state is in the
    // filter to show that updating resources does not set it again.
    EXPECT_EQ("setTexture " + textureName + " 2\n" + "setBuffer Compute_7 0 4\n" + "setBuffer Compute_8 0 5\n" +
                  "setTexture " + textureName + " 6\n",
              Lines({"setTexture", "setBuffer", "setComputePipelineState"}));
    // A random-write binding marks the buffer as written by the GPU, so a later read waits for it.
    // The buffer bound for reading stays unmarked and can be read at once.
    EXPECT_TRUE(device->FindComputeBuffer(kTarget)->gpuWritten);
    EXPECT_FALSE(device->FindComputeBuffer(kArguments)->gpuWritten);
    // Ends the encoder that uses the texture before the texture is deleted.
    device->DispatchComputeProgram(program, 1, 1, 1);
    device->DeleteTexture(texture);
}
}  // namespace
