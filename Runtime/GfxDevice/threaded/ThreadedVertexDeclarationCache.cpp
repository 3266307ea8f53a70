/*
 * Keeps one reference-counted cache that makes proxy vertex declarations, and turns a proxy into
 * the device's own declaration when one is needed. ResolveRealObject asks the device for the real
 * object by the proxy's layout when none is stored yet, stores it in the proxy and returns the
 * stored one afterwards. Each Acquire needs one Release, and the last Release deletes the cache.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxThreadedObjects.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"

namespace
{
ThreadedVertexDeclarationCache* g_SharedCache = nullptr;
int32_t g_SharedCacheUsers = 0;  // atomic
Mutex g_SharedCacheMutex;
}  // namespace

ThreadedVertexDeclarationCache& ThreadedVertexDeclarationCache::Acquire()
{
    Mutex::AutoLock lock(g_SharedCacheMutex);
    // The lock covers the count and the pointer together, so a second caller that finds the count
    // at 1 cannot return before the pointer is set.
    if (__atomic_fetch_add(&g_SharedCacheUsers, 1, __ATOMIC_ACQ_REL) == 0)
        g_SharedCache = VEXRA_NEW(ThreadedVertexDeclarationCache, MemLabel::GfxDevice)();
    return *g_SharedCache;
}

void ThreadedVertexDeclarationCache::Release()
{
    Mutex::AutoLock lock(g_SharedCacheMutex);
    VEXRA_ASSERT(g_SharedCacheUsers > 0);
    if (__atomic_sub_fetch(&g_SharedCacheUsers, 1, __ATOMIC_ACQ_REL) == 0)
    {
        VEXRA_DELETE(g_SharedCache, MemLabel::GfxDevice);
        g_SharedCache = nullptr;
    }
}

ThreadedVertexDeclarationCache* ThreadedVertexDeclarationCache::GetShared()
{
    Mutex::AutoLock lock(g_SharedCacheMutex);
    return g_SharedCache;
}

VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelLayout& layout)
{
    return VEXRA_NEW(ThreadedVertexDeclaration, MemLabel::GfxThread)(layout);
}

void ThreadedVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    VEXRA_DELETE(declaration, MemLabel::GfxThread);
}

VertexDeclaration* ResolveRealObject(VertexDeclaration* declaration)
{
    return ResolveRealObject(declaration, GetRealGfxDevice());
}

VertexDeclaration* ResolveRealObject(VertexDeclaration* declaration, GfxDevice& device)
{
    if (declaration == nullptr)
        return nullptr;
    // The cast is unchecked: the argument must be a ThreadedVertexDeclaration, as
    // CreateVertexDeclaration makes them, not a device's own declaration.
    auto* proxy = static_cast<ThreadedVertexDeclaration*>(declaration);
    if (VertexDeclaration* real = LoadRealObject(proxy->real))
        return real;
    VertexDeclaration* real = device.GetVertexDeclaration(proxy->layout);
    StoreRealObject(proxy->real, real);
    return real;
}
