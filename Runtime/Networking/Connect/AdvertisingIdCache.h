#pragma once
// The process-wide cache of the device's advertising identifier for the online services: a
// request adds a listener, refreshes the identifier when it is due and hands every pending
// listener (cache, tracking enabled, detail) in the order they were added, once each.
//
// Refresh is due when the values are not valid (the cache's users set valid and refreshedAt after
// a refresh) or more than 120 seconds have passed since refreshedAt (valid is then cleared).
// Refresh takes the identifier and the tracking flag from the shell's source
// (SetAdvertisingIdSource, AdvertisingId.h); without one the identifier is empty and tracking off.
//
// The pending list is guarded by the cache's recursive mutex, held while the listeners are
// called: a listener may request again from its own call (its listener is then answered by that
// nested request, and nobody twice). A request holds the mutex throughout, so requests from
// several threads do not race on the refresh; reads and writes of the fields by the cache's
// users are not locked. Created and destroyed by
// the start-up and clean-up list once RegisterAdvertisingIdCacheStatic has entered it (default
// label, alignment 16).
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"

class InitCleanupList;

namespace VexraEngine
{
namespace Connect
{
class AdvertisingIdCache;

class IAdvertisingIdCacheListener
{
public:
    virtual void OnAdvertisingIdReady(AdvertisingIdCache& cache, bool trackingEnabled, const core::string& detail) = 0;

protected:
    ~IAdvertisingIdCacheListener() = default;
};

class AdvertisingIdCache
{
public:
    static constexpr double kRefreshAfterSeconds = 120.0;
    using Clock = double (*)();  // seconds since start-up

    AdvertisingIdCache() = default;
    AdvertisingIdCache(const AdvertisingIdCache&) = delete;
    AdvertisingIdCache& operator=(const AdvertisingIdCache&) = delete;
    ~AdvertisingIdCache();

    // Adds the listener, refreshes when due, notifies every pending listener; false only when the
    // state field is 1.
    bool Request(IAdvertisingIdCacheListener& listener);
    void AddListener(IAdvertisingIdCacheListener& listener);
    void NotifyListeners();
    bool NeedsRefresh();
    // Always true.
    bool Refresh();
    size_t GetPendingCount();

    // The clock NeedsRefresh reads (null: the time since start-up).
    void SetClock(Clock clock) { m_Clock = clock; }
    double Now() const;

    core::string identifier;
    bool trackingEnabled = false;
    core::string detail;
    float refreshedAt = 0.0f;
    bool valid = false;
    bool secondFlag = false;
    int32_t state = 0;
    dynamic_array<core::string> ownedRecords{MemLabel::Default};

private:
    struct Node
    {
        Node* prev;
        Node* next;
        IAdvertisingIdCacheListener* listener;
    };
    Node* m_First = nullptr;
    Node* m_Last = nullptr;
    size_t m_Count = 0;
    Mutex m_Mutex;
    Clock m_Clock = nullptr;
};

// The cache, or null outside the start-up list's lifetime.
AdvertisingIdCache* GetAdvertisingIdCache();
void RegisterAdvertisingIdCacheStatic();
void RegisterAdvertisingIdCacheStatic(InitCleanupList& list);
}  // namespace Connect
}  // namespace VexraEngine
