#include "Runtime/Networking/Connect/AdvertisingIdCache.h"

#include "Runtime/Core/Utilities/RegisteredStatic.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Networking/Connect/AdvertisingId.h"

namespace VexraEngine
{
namespace Connect
{
namespace
{
constinit RegisteredStatic<AdvertisingIdCache> s_Cache(MemLabel::Default, 16, "", "",
                                                       kRegisteredStaticCreateByStartupList, 0);
}  // namespace

AdvertisingIdCache::~AdvertisingIdCache()
{
    Mutex::AutoLock lock(m_Mutex);
    for (Node* n = m_First; n != nullptr;)
    {
        Node* next = n->next;
        VEXRA_DELETE(n, MemLabel::Default);
        n = next;
    }
    m_First = m_Last = nullptr;
    m_Count = 0;
}

double AdvertisingIdCache::Now() const { return m_Clock != nullptr ? m_Clock() : GetTimeSinceStartup(); }

bool AdvertisingIdCache::Request(IAdvertisingIdCacheListener& listener)
{
    // The whole request under the (recursive) mutex: requests from several threads would
    // otherwise race on the refresh's fields.
    Mutex::AutoLock lock(m_Mutex);
    AddListener(listener);
    if (NeedsRefresh())
        Refresh();
    NotifyListeners();
    return state != 1;
}

void AdvertisingIdCache::AddListener(IAdvertisingIdCacheListener& listener)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = VEXRA_NEW(Node, MemLabel::Default)();
    node->prev = m_Last;
    node->next = nullptr;
    node->listener = &listener;
    if (m_Last != nullptr)
        m_Last->next = node;
    else
        m_First = node;
    m_Last = node;
    ++m_Count;
}

void AdvertisingIdCache::NotifyListeners()
{
    Mutex::AutoLock lock(m_Mutex);
    // The list is taken first: a listener that requests again from its call adds to a fresh list,
    // which its own request answers, so no listener hears twice and none is lost.
    Node* n = m_First;
    m_First = m_Last = nullptr;
    m_Count = 0;
    while (n != nullptr)
    {
        n->listener->OnAdvertisingIdReady(*this, trackingEnabled, detail);
        Node* next = n->next;
        VEXRA_DELETE(n, MemLabel::Default);
        n = next;
    }
}

bool AdvertisingIdCache::NeedsRefresh()
{
    if (!valid)
        return true;
    if (Now() - static_cast<double>(refreshedAt) > kRefreshAfterSeconds)
    {
        valid = false;
        return true;
    }
    return false;
}

bool AdvertisingIdCache::Refresh()
{
    AdvertisingIdAnswer answer;
    if (AdvertisingIdSource source = GetAdvertisingIdSource())
        source(answer);
    identifier = answer.id;
    trackingEnabled = answer.trackingEnabled;
    return true;
}

size_t AdvertisingIdCache::GetPendingCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Count;
}

AdvertisingIdCache* GetAdvertisingIdCache() { return s_Cache.Get(); }

void RegisterAdvertisingIdCacheStatic() { s_Cache.Register(); }

void RegisterAdvertisingIdCacheStatic(InitCleanupList& list) { s_Cache.Register(list); }
}  // namespace Connect
}  // namespace VexraEngine
