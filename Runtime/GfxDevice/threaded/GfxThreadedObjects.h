#pragma once
// The objects the threaded client hands out in place of the real device's (proxies): made on
// the main thread at once, their real object filled in by whoever runs the creating command (the
// worker, or the client itself when it calls the real device directly). Commands run in order,
// so a creating command always precedes every use, and an object created and destroyed before
// the worker reached its creation is still created and destroyed once, in that order.
//
// The real-object fields are written by one thread and read through the accessors, which load
// and store them atomically.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class GfxDevice;

template <class T>
inline T* LoadRealObject(T* const& field)
{
    return __atomic_load_n(&field, __ATOMIC_ACQUIRE);
}
template <class T>
inline void StoreRealObject(T*& field, T* value)
{
    __atomic_store_n(&field, value, __ATOMIC_RELEASE);
}

// A buffer of the client: its description, the real buffer and the staging memory of an open
// write (BeginBufferWrite hands it out, EndBufferWrite sends what was written).
class ThreadedGfxBuffer final : public GfxBuffer
{
public:
    GfxBuffer* real = nullptr;
    dynamic_array<uint8_t> staging;
    size_t writeOffset = 0;
    bool writeOpen = false;
};

// The client's render-surface record: the description as the engine reads it, then the real
// device's record. Fixed at 48 bytes; the padding is zero.
struct ThreadedRenderSurface
{
    RenderSurfaceBase desc;
    uint32_t padding;
    RenderSurfaceBase* real;
};
static_assert(sizeof(RenderSurfaceBase) == 36 && offsetof(ThreadedRenderSurface, real) == 40 &&
                  sizeof(ThreadedRenderSurface) == 48,
              "the client surface record is 48 bytes");

// Render states: the description (the base class, which the engine reads) and the real state.
struct ThreadedBlendState : DeviceBlendState
{
    DeviceBlendState* real;
};
struct ThreadedDepthState : DeviceDepthState
{
    DeviceDepthState* real;
};
struct ThreadedStencilState : DeviceStencilState
{
    DeviceStencilState* real;
};
struct ThreadedRasterState : DeviceRasterState
{
    DeviceRasterState* real;
};

// A vertex declaration of the clients: the layout (the base's 32-byte key) and the real device's
// declaration for it, asked for the first time a call that reaches the real device names it. The
// real one belongs to the real device's own cache and is never destroyed through this object.
class ThreadedVertexDeclaration final : public VertexDeclaration
{
public:
    explicit ThreadedVertexDeclaration(const VertexChannelLayout& source) : VertexDeclaration(source) {}
    VertexDeclaration* real = nullptr;
};

// The declaration cache of the clients: one per process, made by the first client, counted by
// every later one and destroyed when the last one lets it go. Lookups hand out the same
// ThreadedVertexDeclaration for equal layouts without asking the real device.
class ThreadedVertexDeclarationCache final : public VertexDeclarationCache
{
public:
    static ThreadedVertexDeclarationCache& Acquire();
    static void Release();
    // Tests: the live cache, or null.
    static ThreadedVertexDeclarationCache* GetShared();
    ~ThreadedVertexDeclarationCache() override { DestroyAllDeclarations(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// The real declaration behind a client one, asked of the process's real device on first use
// (any thread that may call the real device; equal answers, so a race stores the same pointer).
VertexDeclaration* ResolveRealObject(VertexDeclaration* declaration, GfxDevice& real);
VertexDeclaration* ResolveRealObject(VertexDeclaration* declaration);

// The real object behind a client object (null stays null). Every pointer the client hands to the
// real device goes through these; other pointer types pass as they are.
inline GfxBuffer* ResolveRealObject(GfxBuffer* buffer)
{
    return buffer != nullptr ? LoadRealObject(static_cast<ThreadedGfxBuffer*>(buffer)->real) : nullptr;
}
inline RenderSurfaceBase* ResolveRealObject(RenderSurfaceBase* surface)
{
    return surface != nullptr ? LoadRealObject(reinterpret_cast<ThreadedRenderSurface*>(surface)->real) : nullptr;
}
inline const DeviceBlendState* ResolveRealObject(const DeviceBlendState* state)
{
    return state != nullptr ? LoadRealObject(static_cast<const ThreadedBlendState*>(state)->real) : nullptr;
}
inline const DeviceDepthState* ResolveRealObject(const DeviceDepthState* state)
{
    return state != nullptr ? LoadRealObject(static_cast<const ThreadedDepthState*>(state)->real) : nullptr;
}
inline const DeviceStencilState* ResolveRealObject(const DeviceStencilState* state)
{
    return state != nullptr ? LoadRealObject(static_cast<const ThreadedStencilState*>(state)->real) : nullptr;
}
inline const DeviceRasterState* ResolveRealObject(const DeviceRasterState* state)
{
    return state != nullptr ? LoadRealObject(static_cast<const ThreadedRasterState*>(state)->real) : nullptr;
}
// A GPU skin job names client buffers: the real device gets a copy naming the real ones.
inline GPUSkinJob ResolveRealObject(const GPUSkinJob& job)
{
    GPUSkinJob real = job;
    real.source = ResolveRealObject(job.source);
    real.boneWeights = ResolveRealObject(job.boneWeights);
    real.destination = ResolveRealObject(job.destination);
    return real;
}
template <class T>
inline T* ResolveRealObject(T* pointer)
{
    return pointer;
}
