#pragma once
// DelayedCallManager (manager slot 8): callbacks that belong to an object and run later, once or
// repeatedly: delayed destruction, timed invocations and the continuations of coroutines. Every
// entry names its object by instance id; an entry whose object is gone is dropped (with its
// clean-up) instead of called. Each player stage passes a mode mask, and an entry runs only in
// stages whose mask shares a bit with its mode. Main thread only.
//
// Mode bits: 1 fixed step (delay from the fixed time), 2 after the script updates (delay from the
// frame time), 4 the early stage, 8 not before the next frame, 16 after a single-mode scene load,
// 32 the end-of-frame stage, 64 still called on ClearAll when the object is alive.
#include <cstdint>
#include <map>

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Objects/GameManager.h"

// Returns the call's result; a one-shot entry whose call returns 1 gets its clean-up run.
using DelayedCallFunction = int32_t (*)(Object* object, void* userData);
using DelayedCallCleanup = void (*)(void* userData);
using DelayedCallPredicate = bool (*)(void* entryUserData, void* userData);

enum DelayedCallMode : uint32_t
{
    kRunFixedFrameRate = 1,
    kRunDynamicFrameRate = 2,
    kRunStartupFrame = 4,
    kWaitForNextFrame = 8,
    kAfterLoadingCompleted = 16,
    kEndOfFrame = 32,
    kCallOnClearAll = 64,
    kDelayedDestructionMode = kRunFixedFrameRate | kRunDynamicFrameRate | kCallOnClearAll,
};

// The clocks the manager reads: fixed-step time, frame time, the time scripts read (the fixed
// time inside a fixed step) and the frame count. The time manager installs its own source;
// until then every clock reads 0.
struct DelayedCallClock
{
    double fixedTime;
    double frameTime;
    double currentTime;
    int32_t frameCount;
};
using DelayedCallClockSource = DelayedCallClock (*)();
void SetDelayedCallClockSource(DelayedCallClockSource source);

class DelayedCallManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)
public:
    struct DelayedCall
    {
        double time;
        int32_t frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCallFunction call;
        DelayedCallCleanup cleanup;
        int32_t objectInstanceID;
        uint32_t mode;
        int32_t timeStamp;
    };

    DelayedCallManager(MemoryLabel label, ObjectCreationMode mode);
    ~DelayedCallManager() override;
    void MainThreadCleanup() override;

    static ClassID GetClassIDStatic() { return 98; }

    void CallDelayed(DelayedCallFunction call, int32_t objectInstanceID, void* userData, DelayedCallCleanup cleanup,
                     uint32_t mode, float delay, float repeatRate);
    void CancelCallDelayed(int32_t objectInstanceID, DelayedCallFunction call, DelayedCallPredicate predicate = nullptr,
                           void* userData = nullptr);
    void CancelCallDelayedEither(int32_t objectInstanceID, DelayedCallFunction a, DelayedCallFunction b);
    bool HasDelayedCall(int32_t objectInstanceID, DelayedCallFunction call, DelayedCallPredicate predicate = nullptr,
                        void* userData = nullptr) const;
    // Runs the due entries whose mode shares a bit with the mask.
    virtual void Update(uint32_t modeMask);
    void ClearAll();
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    using Container = std::multimap<double, DelayedCall, std::less<double>,
                                    stl_allocator<std::pair<const double, DelayedCall>>>;
    Container::iterator Erase(Container::iterator it);

    Container m_Entries;
    Container::iterator m_NextIterator;
    int32_t m_UpdateCount;
};

// The manager of slot 8, or null.
DelayedCallManager* GetDelayedCallManager();
// Destroys the object after delay seconds (mode 67); the entry goes when the object does.
void DestroyObjectDelayed(Object* object, float delay = 0.0f);
