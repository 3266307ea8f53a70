// VexraEngine.Gradient and VexraEngine.RectOffset own their native record in their first field:
// the offset's edges and sums, a rectangle grown and shrunk by them, the errors once the record is
// gone, and the release of each record once, from the finalizer on the main thread, of a thousand
// of each dropped while the collector runs every few allocations; the same for property blocks and
// compute buffers, whose constructor refuses a bad size before it makes anything.
#include <cstdint>
#include <set>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Bindings/Tests/FinalizerReleaseCounting.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace
{
using ManagedGradient = VexraEngine::Gradient;
using ManagedOffset = VexraEngine::RectOffset;
using ManagedBlock = VexraEngine::MaterialPropertyBlock;
using ManagedBuffer = VexraEngine::ComputeBuffer;

std::vector<float> Floats(const Rectf& r) { return {r.x, r.y, r.width, r.height}; }

using GradientRectOffsetBindings = BindingsTest;

TEST_F(GradientRectOffsetBindings, OffsetsGrowAndShrinkARectangle)
{
    ManagedOffset* offset = ManagedOffset::Create(1, 2, 3, 4);
    const GUIStyleOffset& native = *static_cast<const GUIStyleOffset*>(offset->m_Ptr);
    EXPECT_EQ(native.left, 1);
    EXPECT_EQ(native.right, 2);
    EXPECT_EQ(native.top, 3);
    EXPECT_EQ(native.bottom, 4);
    EXPECT_EQ(offset->get_left(), 1);
    EXPECT_EQ(offset->get_right(), 2);
    EXPECT_EQ(offset->get_top(), 3);
    EXPECT_EQ(offset->get_bottom(), 4);
    EXPECT_EQ(offset->get_horizontal(), 3);
    EXPECT_EQ(offset->get_vertical(), 7);
    const Rectf rect{10, 10, 100, 100};
    EXPECT_EQ(Floats(offset->Add(rect)), (std::vector<float>{9, 7, 103, 107}));
    EXPECT_EQ(Floats(offset->Remove(rect)), (std::vector<float>{11, 13, 97, 93}));
    offset->set_left(-5);
    EXPECT_EQ(Floats(offset->Add(rect)), (std::vector<float>{15, 7, 97, 107}));
    // The text form reads the edges through the internal calls.
    EXPECT_EQ(Utf8Of(offset->ToString()), "RectOffset (l:-5 r:2 t:3 b:4)");

    // A new offset is zero.
    ManagedOffset* zero = ManagedOffset::Create();
    EXPECT_EQ(Floats(zero->Remove(rect)), Floats(rect));

    // Extreme edges: the sums wrap as the scripts' 32-bit arithmetic does.
    ManagedOffset* wide = ManagedOffset::Create(INT32_MAX, 1, INT32_MIN, -1);
    EXPECT_EQ(wide->get_horizontal(), INT32_MIN);
    EXPECT_EQ(wide->get_vertical(), INT32_MAX);
}

TEST_F(GradientRectOffsetBindings, ARecordIsReleasedOnceAndItsAccessorsRaiseAfterwards)
{
    ManagedOffset* offset = ManagedOffset::Create(1, 1, 1, 1);
    offset->Cleanup();
    EXPECT_EQ(offset->m_Ptr, nullptr);
    offset->Cleanup();   // once gone, releasing again does nothing
    offset->Finalize();
    EXPECT_MANAGED_THROW(offset->get_left(), System::NullReferenceException, "GetRef");
    EXPECT_MANAGED_THROW(offset->set_bottom(2), System::NullReferenceException, "GetRef");
    EXPECT_MANAGED_THROW(offset->get_horizontal(), System::NullReferenceException, "GetRef");
    EXPECT_MANAGED_THROW(offset->Add(Rectf{}), System::NullReferenceException, "GetRef");
    offset->Init();
    EXPECT_EQ(offset->get_vertical(), 0);

    ManagedGradient* gradient = ManagedGradient::Create();
    ASSERT_NE(gradient->m_Ptr, nullptr);
    const ::Gradient& native = *static_cast<const ::Gradient*>(gradient->m_Ptr);
    EXPECT_EQ(native.GetNumColorKeys(), 2);
    EXPECT_EQ(native.GetNumAlphaKeys(), 2);
    gradient->Cleanup();
    EXPECT_EQ(gradient->m_Ptr, nullptr);
    gradient->Cleanup();
    gradient->Finalize();

    // The release of a missing object is allowed.
    ICall_Gradient_Cleanup(static_cast<ScriptingObject*>(nullptr));
    ICall_RectOffset_Cleanup(static_cast<ScriptingObject*>(nullptr));
    EXPECT_MANAGED_THROW(ICall_RectOffset_get_top(static_cast<ScriptingObject*>(nullptr)),
                         System::NullReferenceException, "GetRef");
}

// Makes `count` gradients and offsets that nothing keeps, each tracked.
__attribute__((noinline)) void DropRecords(int count, ReleaseCounting& counting)
{
    for (int i = 0; i < count; ++i)
    {
        counting.Track(ManagedGradient::Create());
        counting.Track(ManagedOffset::Create(i, 1, 2, 3));
        // The frame's finalizer step, now and then.
        if (i % 100 == 99)
            cv::RunPendingFinalizers();
    }
}

// Drops `count` objects of each kind (`drop`) while the collector runs every few allocations, lets
// the collector and the finalizers run, and checks that each finalizer released its record, on the
// main thread (a record released twice would be a double free under the sanitizers, one never
// released a leak at exit). What the collector keeps conservatively (a stray word on the stack)
// the caller releases.

TEST_F(GradientRectOffsetBindings, DroppedRecordsAreFreedByTheirFinalizersUnderCollectorStress)
{
    using ReleaseCountingDetail::CountingRelease;
    ReleaseCounting counting(
        kICallSlot_Gradient_Cleanup,
        reinterpret_cast<cv::InternalFunction>(&CountingRelease<ManagedGradient, &Gradient_Cleanup, 0>),
        reinterpret_cast<cv::InternalFunction>(&Gradient_Cleanup), kICallSlot_RectOffset_Cleanup,
        reinterpret_cast<cv::InternalFunction>(&CountingRelease<ManagedOffset, &RectOffset_Cleanup, 1>),
        reinterpret_cast<cv::InternalFunction>(&RectOffset_Cleanup));
    DropUnderCollectorStress(counting, &DropRecords, 1000);
    counting.ReleaseSurvivors([](System::Object* object) {
        if (auto* gradient = dynamic_cast<ManagedGradient*>(object))
            gradient->Cleanup();
        else
            static_cast<ManagedOffset*>(object)->Cleanup();
    });
    EXPECT_EQ(ReleaseCounting::Released(0), 1000);
    EXPECT_EQ(ReleaseCounting::Released(1), 1000);
}

TEST_F(GradientRectOffsetBindings, AComputeBufferOfABadSizeIsRefusedBeforeAnythingIsMade)
{
    using ReleaseCountingDetail::CountingRelease;
    int made = 0;
    static int* s_Made = nullptr;
    s_Made = &made;
    cv::InternalCallSlot& slot = kICallSlot_ComputeBuffer_InitBuffer;
    const cv::InternalFunction body = slot.cached;
    slot.cached = reinterpret_cast<cv::InternalFunction>(+[](ScriptingObject* self, int32_t count, int32_t stride,
                                                              int32_t type) {
        ++*s_Made;
        ComputeBuffer_InitBuffer(self, count, stride, type);
    });
    const struct
    {
        int32_t count, stride;
        const char *message, *parameter;
    } refused[] = {{0, 4, "Attempting to create a zero length compute buffer", "count"},
                   {-3, 4, "Attempting to create a zero length compute buffer", "count"},
                   {1, -1, "Attempting to create a compute buffer with a negative stride", "stride"}};
    for (const auto& bad : refused)
    {
        EXPECT_MANAGED_THROW(ManagedBuffer::Create(bad.count, bad.stride), System::ArgumentException, bad.message);
        try
        {
            ManagedBuffer::Create(bad.count, bad.stride);
        }
        catch (System::ArgumentException* e)
        {
            EXPECT_EQ(Utf8Of(e->paramName), bad.parameter);
        }
    }
    EXPECT_EQ(made, 0);
    {
        LogCapture log;  // the native side refuses a stride of 0 with its error; the checks let it by
        ManagedBuffer* zeroStride = ManagedBuffer::Create(1, 0);
        EXPECT_EQ(made, 1);
        zeroStride->Release();
    }
    slot.cached = body;

    // Release twice, Dispose after it and the finalizer of a released buffer do nothing more.
    ManagedBuffer* buffer = ManagedBuffer::Create(4, 16);
    ASSERT_NE(buffer->m_Ptr, nullptr);
    LogCapture log;
    buffer->Release();
    buffer->Release();
    buffer->Dispose();
    buffer->Finalize();
    EXPECT_EQ(buffer->m_Ptr, nullptr);
    EXPECT_EQ(log.Count(), 0u) << log.Console();
}

// Makes `count` property blocks and compute buffers that nothing keeps, each tracked.
__attribute__((noinline)) void DropBlocksAndBuffers(int count, ReleaseCounting& counting)
{
    for (int i = 0; i < count; ++i)
    {
        counting.Track(ManagedBlock::Create());
        counting.Track(ManagedBuffer::Create(i + 1, 4));
        if (i % 100 == 99)
            cv::RunPendingFinalizers();
    }
}

TEST_F(GradientRectOffsetBindings, DroppedBlocksAndBuffersAreFreedOnceAndTheBuffersWarn)
{
    constexpr int kCount = 400;
    using ReleaseCountingDetail::CountingRelease;
    ReleaseCounting counting(
        kICallSlot_MaterialPropertyBlock_DestroyBlock,
        reinterpret_cast<cv::InternalFunction>(&CountingRelease<ManagedBlock, &MaterialPropertyBlock_DestroyBlock, 0>),
        reinterpret_cast<cv::InternalFunction>(&MaterialPropertyBlock_DestroyBlock),
        kICallSlot_ComputeBuffer_DestroyBuffer,
        reinterpret_cast<cv::InternalFunction>(&CountingRelease<ManagedBuffer, &ComputeBuffer_DestroyBuffer, 1>),
        reinterpret_cast<cv::InternalFunction>(&ComputeBuffer_DestroyBuffer));
    LogCapture log;
    DropUnderCollectorStress(counting, &DropBlocksAndBuffers, kCount);
    // Every finalized buffer warned once before its release.
    EXPECT_EQ(log.CountOf(ManagedBuffer::kComputeBufferNotReleased), static_cast<size_t>(ReleaseCounting::Released(1)));
    EXPECT_GT(ReleaseCounting::Released(1), 0);
    counting.ReleaseSurvivors([](System::Object* object) {
        if (auto* block = dynamic_cast<ManagedBlock*>(object))
            block->DestroyBlock();
        else
            static_cast<ManagedBuffer*>(object)->Release();
    });
    EXPECT_EQ(ReleaseCounting::Released(0), kCount);
    EXPECT_EQ(ReleaseCounting::Released(1), kCount);
}
}  // namespace
