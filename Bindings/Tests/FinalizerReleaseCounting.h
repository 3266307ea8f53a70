#pragma once
// Counting the native releases of a test's own managed objects: while a ReleaseCounting lives, the
// release entries it was given count each object of the test (known by its address, kept disguised
// so that no collector takes it for a reference) whose record they free, and those freed off the
// main thread; after the objects were dropped, CollectDropped lets the collector and the
// finalizers run until the weak handles are empty (or a few conservative survivors are left).
#include <cstdint>
#include <set>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Sanitizers.h"

namespace ReleaseCountingDetail
{
constexpr uintptr_t kDisguise = 0x5a5a5a5a5a5a5a5aull;
struct Counts
{
    std::set<uintptr_t> objects;
    int released[2] = {0, 0};
    int offMainThread = 0;
};
inline Counts gCounts;

// The release body of kind Kind (0 or 1) for objects whose record is their field m_Ptr.
template <class Owner, void (*Release)(ScriptingObject*), int Kind>
void CountingRelease(ScriptingObject* self)
{
    if (self != nullptr && static_cast<Owner*>(self)->m_Ptr != nullptr &&
        gCounts.objects.count(reinterpret_cast<uintptr_t>(self) ^ kDisguise) != 0)
    {
        ++gCounts.released[Kind];
        gCounts.offMainThread += CurrentThreadIsMainThread() ? 0 : 1;
    }
    Release(self);
}
}  // namespace ReleaseCountingDetail

class ReleaseCounting
{
public:
    // The two release slots and the counting bodies put in front of them; the slots' own bodies
    // come back at the end.
    ReleaseCounting(cv::InternalCallSlot& first, cv::InternalFunction firstCounting, cv::InternalFunction firstBody,
                    cv::InternalCallSlot& second, cv::InternalFunction secondCounting, cv::InternalFunction secondBody)
        : m_First(first), m_Second(second), m_FirstBody(firstBody), m_SecondBody(secondBody)
    {
        ReleaseCountingDetail::gCounts = ReleaseCountingDetail::Counts();
        first.cached = firstCounting;
        second.cached = secondCounting;
    }
    ~ReleaseCounting()
    {
        m_First.cached = m_FirstBody;
        m_Second.cached = m_SecondBody;
    }
    // Tracks an object and takes a weak handle on it.
    void Track(System::Object* object)
    {
        ReleaseCountingDetail::gCounts.objects.insert(reinterpret_cast<uintptr_t>(object) ^
                                                      ReleaseCountingDetail::kDisguise);
        m_Handles.push_back(cv::NewWeakHandle(object));
    }
    size_t Tracked() const { return m_Handles.size(); }
    size_t Alive() const
    {
        size_t alive = 0;
        for (uint32_t handle : m_Handles)
            alive += cv::HandleTarget(handle) != nullptr ? 1 : 0;
        return alive;
    }
    void CollectDropped()
    {
        for (int attempt = 0; attempt < 20 && Alive() > 0; ++attempt)
        {
            Scripting::CollectGarbage();
            cv::RunPendingFinalizers();
        }
    }
    // The objects still alive: each handed to `release`, every handle freed.
    template <class Release>
    void ReleaseSurvivors(Release release)
    {
        for (uint32_t handle : m_Handles)
        {
            if (System::Object* object = cv::HandleTarget(handle))
                release(object);
            cv::FreeHandle(handle);
        }
        m_Handles.clear();
    }
    static int Released(int kind) { return ReleaseCountingDetail::gCounts.released[kind]; }
    static int OffMainThread() { return ReleaseCountingDetail::gCounts.offMainThread; }

private:
    cv::InternalCallSlot& m_First;
    cv::InternalCallSlot& m_Second;
    cv::InternalFunction m_FirstBody;
    cv::InternalFunction m_SecondBody;
    std::vector<uint32_t> m_Handles;
};

// Runs drop (count objects made, tracked and dropped) under collector stress, collects what was
// dropped and expects every collected object's record freed once, on the main thread (a few
// conservative survivors allowed: the caller releases them).
inline void DropUnderCollectorStress(ReleaseCounting& counting, void (*drop)(int, ReleaseCounting&), int count)
{
#if defined(VEXRA_ADDRESS_SANITIZER) || defined(VEXRA_THREAD_SANITIZER)
    constexpr uint32_t kEveryAllocations = 70;  // a collection scans the sanitizers' large static data
#else
    constexpr uint32_t kEveryAllocations = 7;
#endif
    const uint32_t previousStress = cv::GetGCStress();
    cv::SetSampledGCStress(kEveryAllocations);
    drop(count, counting);
    cv::SetSampledGCStress(previousStress);
    counting.CollectDropped();
    const size_t alive = counting.Alive();
    EXPECT_LE(alive, 8u) << "of " << counting.Tracked();
    EXPECT_EQ(static_cast<size_t>(ReleaseCounting::Released(0) + ReleaseCounting::Released(1)),
              counting.Tracked() - alive);
    EXPECT_EQ(ReleaseCounting::OffMainThread(), 0);
}
