#include "Runtime/Objects/DelayedCallManager.h"

#include <cmath>
#include <limits>

#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(DelayedCallManager)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(DelayedCallManager)

namespace
{
DelayedCallClock ZeroClock()
{
    return DelayedCallClock{0.0, 0.0, 0.0, 0};
}
constinit DelayedCallClockSource gClockSource = &ZeroClock;

int32_t DestroyDelayedCallback(Object* object, void*)
{
    DestroyObject(object, false);
    return 0;
}
}  // namespace

void SetDelayedCallClockSource(DelayedCallClockSource source)
{
    gClockSource = source != nullptr ? source : &ZeroClock;
}

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Entries(std::less<double>(), stl_allocator<std::pair<const double, DelayedCall>>(MemLabel::Manager)),
      m_NextIterator(m_Entries.end()),
      m_UpdateCount(0)
{
}

DelayedCallManager::~DelayedCallManager() = default;

void DelayedCallManager::MainThreadCleanup()
{
    ClearAll();
    Super::MainThreadCleanup();
}

DelayedCallManager::Container::iterator DelayedCallManager::Erase(Container::iterator it)
{
    if (m_NextIterator == it)
        ++m_NextIterator;
    return m_Entries.erase(it);
}

void DelayedCallManager::CallDelayed(DelayedCallFunction call, int32_t objectInstanceID, void* userData,
                                     DelayedCallCleanup cleanup, uint32_t mode, float delay, float repeatRate)
{
    const DelayedCallClock clock = gClockSource();
    double base;
    if (mode & kRunFixedFrameRate)
        base = (mode & kRunDynamicFrameRate) ? (clock.fixedTime < clock.frameTime ? clock.fixedTime : clock.frameTime)
                                             : clock.fixedTime;
    else if (mode & kRunDynamicFrameRate)
        base = clock.frameTime;
    else
        base = clock.currentTime;
    DelayedCall entry;
    entry.time = static_cast<double>(delay) + base;
    // A NaN time would break the order of the entries (and hold up every later one): such a call
    // is never due, which an infinite time says without breaking the order.
    if (std::isnan(entry.time))
        entry.time = std::numeric_limits<double>::infinity();
    entry.frame = (mode & kWaitForNextFrame) ? clock.frameCount + 1 : -1;
    entry.repeatRate = repeatRate;
    entry.repeat = repeatRate != 0.0f;
    entry.userData = userData;
    entry.call = call;
    entry.cleanup = cleanup;
    entry.objectInstanceID = objectInstanceID;
    entry.mode = mode;
    entry.timeStamp = m_UpdateCount;
    m_Entries.insert(std::make_pair(entry.time, entry));   // after entries of equal time
}

void DelayedCallManager::CancelCallDelayed(int32_t objectInstanceID, DelayedCallFunction call,
                                           DelayedCallPredicate predicate, void* userData)
{
    for (Container::iterator it = m_Entries.begin(); it != m_Entries.end();)
    {
        const DelayedCall entry = it->second;
        if (entry.objectInstanceID == objectInstanceID && entry.call == call &&
            (predicate == nullptr || predicate(entry.userData, userData)))
        {
            it = Erase(it);
            if (entry.cleanup != nullptr)
                entry.cleanup(entry.userData);
        }
        else
        {
            ++it;
        }
    }
}

void DelayedCallManager::CancelCallDelayedEither(int32_t objectInstanceID, DelayedCallFunction a, DelayedCallFunction b)
{
    for (Container::iterator it = m_Entries.begin(); it != m_Entries.end();)
    {
        const DelayedCall entry = it->second;
        if (entry.objectInstanceID == objectInstanceID && (entry.call == a || entry.call == b))
        {
            it = Erase(it);
            if (entry.cleanup != nullptr)
                entry.cleanup(entry.userData);
        }
        else
        {
            ++it;
        }
    }
}

bool DelayedCallManager::HasDelayedCall(int32_t objectInstanceID, DelayedCallFunction call,
                                        DelayedCallPredicate predicate, void* userData) const
{
    for (const auto& item : m_Entries)
        if (item.second.objectInstanceID == objectInstanceID && item.second.call == call &&
            (predicate == nullptr || predicate(item.second.userData, userData)))
            return true;
    return false;
}

void DelayedCallManager::Update(uint32_t modeMask)
{
    const DelayedCallClock clock = gClockSource();
    const double now = clock.currentTime;
    const int32_t frame = clock.frameCount;
    ++m_UpdateCount;
    Container::iterator it = m_Entries.begin();
    while (it != m_Entries.end() && it->second.time <= now)
    {
        m_NextIterator = std::next(it);
        DelayedCall& entry = it->second;
        if ((entry.mode & modeMask) == 0 || entry.timeStamp == m_UpdateCount || frame < entry.frame)
        {
            it = m_NextIterator;
            continue;
        }
        Object* object = entry.objectInstanceID != 0 ? Object::IDToPointer(entry.objectInstanceID) : nullptr;
        if (entry.objectInstanceID != 0 && object == nullptr)
        {
            const DelayedCall gone = entry;
            Erase(it);
            if (gone.cleanup != nullptr)
                gone.cleanup(gone.userData);
        }
        else if (entry.repeat)
        {
            DelayedCall updated = entry;
            updated.time += updated.repeatRate;
            if (updated.mode & kWaitForNextFrame)
                updated.frame = frame + 1;
            m_Entries.insert(std::make_pair(updated.time, updated));
            Erase(it);
            updated.call(object, updated.userData);
        }
        else
        {
            const DelayedCall once = entry;
            Erase(it);
            const int32_t result = once.call(object, once.userData);
            if (once.cleanup != nullptr && result == 1)
                once.cleanup(once.userData);
        }
        it = m_NextIterator;
    }
    m_NextIterator = m_Entries.end();
}

void DelayedCallManager::ClearAll()
{
    Container entries(std::less<double>(), stl_allocator<std::pair<const double, DelayedCall>>(MemLabel::Manager));
    entries.swap(m_Entries);
    m_NextIterator = m_Entries.end();
    for (auto& item : entries)
    {
        DelayedCall& entry = item.second;
        if (entry.mode & kCallOnClearAll)
        {
            Object* object = entry.objectInstanceID != 0 ? Object::IDToPointer(entry.objectInstanceID) : nullptr;
            if (object != nullptr)
                entry.call(object, entry.userData);
        }
        if (entry.cleanup != nullptr)
            entry.cleanup(entry.userData);
    }
}

DelayedCallManager* GetDelayedCallManager()
{
    Object* manager = GetGameManagerIfExists(kDelayedCallManager);
    return manager != nullptr && manager->Is<DelayedCallManager>() ? static_cast<DelayedCallManager*>(manager) : nullptr;
}

void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr)
        return;
    manager->CallDelayed(&DestroyDelayedCallback, object != nullptr ? object->GetInstanceID() : 0, nullptr, nullptr,
                         kDelayedDestructionMode, delay, 0.0f);
}
