// VexraEngine.Gradient and VexraEngine.RectOffset own their native record in their first field:
// the offset's edges and sums, a rectangle grown and shrunk by them, the errors once the record is
// gone, and the release of each record once, from the finalizer on the main thread, of a thousand
// of each dropped while the collector runs every few allocations.
#include <cstdint>
#include <set>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace
{
using ManagedGradient = VexraEngine::Gradient;
using ManagedOffset = VexraEngine::RectOffset;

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

// Counts the records of the test's own objects that the native releases free (and those freed off
// the main thread) while it is the internal call's resolved body. The objects are known by their
// addresses, kept disguised so that no collector could take them for references.
constexpr uintptr_t kDisguise = 0x5a5a5a5a5a5a5a5aull;
struct ReleaseCounts
{
    std::set<uintptr_t> objects;
    int gradients = 0;
    int offsets = 0;
    int offMainThread = 0;
};
ReleaseCounts gReleases;

template <class Owner, void (*Release)(ScriptingObject*), int ReleaseCounts::*Count>
void CountingRelease(ScriptingObject* self)
{
    if (self != nullptr && static_cast<Owner*>(self)->m_Ptr != nullptr &&
        gReleases.objects.count(reinterpret_cast<uintptr_t>(self) ^ kDisguise) != 0)
    {
        ++(gReleases.*Count);
        gReleases.offMainThread += CurrentThreadIsMainThread() ? 0 : 1;
    }
    Release(self);
}

// Puts a counting body in front of the two release entries while it lives.
class CountReleases
{
public:
    CountReleases()
    {
        gReleases = ReleaseCounts();
        kICallSlot_Gradient_Cleanup.cached = reinterpret_cast<cv::InternalFunction>(
            &CountingRelease<ManagedGradient, &Gradient_Cleanup, &ReleaseCounts::gradients>);
        kICallSlot_RectOffset_Cleanup.cached = reinterpret_cast<cv::InternalFunction>(
            &CountingRelease<ManagedOffset, &RectOffset_Cleanup, &ReleaseCounts::offsets>);
    }
    ~CountReleases()
    {
        kICallSlot_Gradient_Cleanup.cached = reinterpret_cast<cv::InternalFunction>(&Gradient_Cleanup);
        kICallSlot_RectOffset_Cleanup.cached = reinterpret_cast<cv::InternalFunction>(&RectOffset_Cleanup);
    }
};

// Makes `count` gradients and offsets that nothing keeps, and a weak handle on each.
__attribute__((noinline)) void DropRecords(int count, std::vector<uint32_t>& handles)
{
    for (int i = 0; i < count; ++i)
    {
        System::Object* made[2] = {ManagedGradient::Create(), ManagedOffset::Create(i, 1, 2, 3)};
        for (System::Object* object : made)
        {
            gReleases.objects.insert(reinterpret_cast<uintptr_t>(object) ^ kDisguise);
            handles.push_back(cv::NewWeakHandle(object));
        }
        // The frame's finalizer step, now and then.
        if (i % 100 == 99)
            cv::RunPendingFinalizers();
    }
}

// The objects still alive behind the handles.
size_t Alive(const std::vector<uint32_t>& handles)
{
    size_t alive = 0;
    for (uint32_t handle : handles)
        alive += cv::HandleTarget(handle) != nullptr ? 1 : 0;
    return alive;
}

TEST_F(GradientRectOffsetBindings, DroppedRecordsAreFreedByTheirFinalizersUnderCollectorStress)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr uint32_t kEveryAllocations = 70;  // a collection scans the sanitizers' large static data
#else
    constexpr uint32_t kEveryAllocations = 7;
#endif
    CountReleases counting;
    const uint32_t previousStress = cv::GetGCStress();
    cv::SetSampledGCStress(kEveryAllocations);
    std::vector<uint32_t> handles;
    DropRecords(1000, handles);
    cv::SetSampledGCStress(previousStress);

    for (int attempt = 0; attempt < 20 && Alive(handles) > 0; ++attempt)
    {
        Scripting::CollectGarbage();
        cv::RunPendingFinalizers();
    }
    // Each finalizer released its record, on the main thread (a record released twice would be a
    // double free under the sanitizers, one never released a leak at exit). What the collector
    // keeps conservatively (a stray word on the stack) is released here.
    const size_t alive = Alive(handles);
    EXPECT_LE(alive, 8u) << "of " << handles.size();
    EXPECT_EQ(static_cast<size_t>(gReleases.gradients + gReleases.offsets), handles.size() - alive);
    EXPECT_EQ(gReleases.offMainThread, 0);
    for (uint32_t handle : handles)
    {
        if (System::Object* object = cv::HandleTarget(handle))
        {
            if (auto* gradient = dynamic_cast<ManagedGradient*>(object))
                gradient->Cleanup();
            else
                static_cast<ManagedOffset*>(object)->Cleanup();
        }
        cv::FreeHandle(handle);
    }
    EXPECT_EQ(gReleases.gradients, 1000);
    EXPECT_EQ(gReleases.offsets, 1000);
}
}  // namespace
