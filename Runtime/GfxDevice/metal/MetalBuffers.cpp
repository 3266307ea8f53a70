/*
 * Implements the device's buffers on top of scratch allocators, and the Metal form of vertex
 * declarations. A CPU write runs as BeginWrite, copy, EndWrite: BeginWrite decides whether the
 * current memory can be written or must be replaced, and EndWrite stamps the buffer with the
 * current frame, which the next BeginWrite compares with the last completed one. Compute buffers
 * are built as immutable buffers on the same base, so they do not move.
 */
#include "Runtime/GfxDevice/metal/MetalBuffers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Kits/Metal/MTLCommands.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"

using namespace metal;

BufferMetal::BufferMetal(mtl::MTLDevice* device, MetalDeferredReleaseQueue* deferred, const GfxBufferDesc& source,
                         const void* initialData, bool withoutStorage, bool compute)
{
    desc = source;
    if (desc.size == 0)
    {
        PrintConsole("Metal: buffer with 0 size was requested\n");
        desc.size = 1;
    }
    const bool isStatic = desc.mode == kGfxBufferModeImmutable || withoutStorage;
    movable = !isStatic;
    hasStorage = !withoutStorage;
    if (!hasStorage)
        return;
    const uint32_t pageSize = compute ? desc.size + ComputeBufferMetal::kDataOffset : desc.size;
    scratch = VEXRA_NEW(MetalScratchBuffer, MemLabel::GfxDevice)(device, compute ? 4 : 1, pageSize, isStatic ? 1 : 16,
                                                                  isStatic ? 1 : 4, deferred);
    // A dynamic buffer with initial data allocates nothing here, because BeginWrite below finds no
    // buffer and allocates then. BeginWrite does not allocate for a static one, so that needs its
    // memory now.
    if (initialData == nullptr || isStatic)
        scratch->Allocate(pageSize, &allocation, 1);
    if (initialData != nullptr)
    {
        if (void* target = BeginWrite(0, desc.size))
            std::memcpy(target, initialData, desc.size);
        EndWrite();
    }
}

BufferMetal::~BufferMetal()
{
    allocation.Release();
    if (scratch != nullptr)
        VEXRA_DELETE(scratch, MemLabel::GfxDevice);
}

void* BufferMetal::BeginWrite(uint32_t offset, uint32_t size)
{
    if (hasStorage && movable && (allocation.buffer == nullptr || lastUse >= GetLastCompletedFrameIndex()))
    {
        // The GPU may still read the current memory: continue in a fresh allocation.
        scratch->FrameTick();
        MetalScratchAllocation previous = allocation;
        allocation = MetalScratchAllocation{};
        const uint32_t full = previous.buffer != nullptr ? previous.size : desc.size;
        scratch->Allocate(full, &allocation, 1);
        if (previous.buffer != nullptr)
        {
            std::memcpy(allocation.cpu + allocation.offset, previous.cpu + previous.offset,
                        std::min(previous.size, allocation.size));
            moved = true;
        }
        // Released only after the copy, which still reads from it. The new allocation may lie in
        // another MTLBuffer, so the label is set again.
        previous.Release();
        ApplyLabel();
    }
    if (allocation.buffer == nullptr)
        return nullptr;
    // With 100 bytes allocated, offset 40 and size 0 give a write of 60 bytes. An offset past the
    // end gives size 0 and fails the range test below, whose 64-bit sum cannot wrap.
    if (size == 0)
        size = offset < allocation.size ? allocation.size - offset : 0;
    if (static_cast<uint64_t>(offset) + size > allocation.size)
        return nullptr;
    writeOffset = offset;
    writeSize = size;
    return allocation.cpu + allocation.offset + offset;
}

void BufferMetal::EndWrite()
{
    MarkUsed();
    writeOffset = writeSize = -1;
    moved = false;
}

void BufferMetal::SetName(const char* value)
{
    // Only the pointer is stored, and ApplyLabel reads it again after each move, so the text must
    // stay alive as long as the buffer can be written. Compute buffers keep theirs in a member for
    // this reason.
    name = value;
    ApplyLabel();
}

void BufferMetal::ApplyLabel()
{
    if (allocation.buffer != nullptr)
        allocation.buffer->setLabel(name != nullptr ? name : "");
}

ComputeBufferMetal::ComputeBufferMetal(mtl::MTLDevice* device, MetalDeferredReleaseQueue* deferred, ComputeBufferID id,
                                       uint32_t size, bool counter)
    : BufferMetal(device, deferred, GfxBufferDesc{size, kGfxBufferTargetVertex, kGfxBufferModeImmutable, 0}, nullptr,
                  false, true),
      hasCounter(counter)
{
    std::snprintf(label, sizeof(label), "Compute_%u", id);
    SetName(label);
    // Clears the counter word along with the data, so the count starts at 0.
    if (allocation.cpu != nullptr)
        std::memset(allocation.cpu + allocation.offset, 0, allocation.size);
}

ComputeBufferMetal::~ComputeBufferMetal()
{
    mtl::MTLRelease(dataWriter);
    mtl::MTLRelease(counterWriter);
}

void ComputeBufferMetal::RecordGpuWrite(mtl::MTLCommandBuffer* commands)
{
    gpuWritten = true;
    mtl::MTLAssign(dataWriter, commands);
    // Without a counter, counterWriter stays null and only the data has a writer to wait for.
    if (hasCounter)
        mtl::MTLAssign(counterWriter, commands);
}

VertexDeclarationMetal::VertexDeclarationMetal(const VertexChannelLayout& source) : VertexDeclaration(source)
{
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
    {
        const ChannelInfo& channel = source.channels[i];
        // A dimension of 0 marks an unused channel, whose packed entry is 0 whatever its other
        // fields hold.
        metal.channels[i] = channel.dimension == 0 ? 0u
                                                    : PackMetalVertexChannel(channel.stream, channel.offset,
                                                                             channel.format, channel.dimension);
    }
}

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelLayout& layout)
{
    return VEXRA_NEW(VertexDeclarationMetal, MemLabel::GfxDevice)(layout);
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    // The memory label must match the one CreateVertexDeclaration allocated with.
    VEXRA_DELETE(declaration, MemLabel::GfxDevice);
}
