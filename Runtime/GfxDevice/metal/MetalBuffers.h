#pragma once
// The Metal device's GPU buffers. Every buffer's memory is shared CPU/GPU memory handed out by a
// scratch buffer of its own (page size = the buffer's size); a write never touches memory the GPU
// may still read: a dynamic buffer the GPU may still use moves to a fresh allocation (the
// previous contents copied, the moved flag set), and the old page returns to the buffer's pool
// only once the frames that used it have completed. Static buffers are written in place.
//
// Compute buffers keep a 32-bit append/consume counter in front of their data (the data starts at
// byte 4) and remember the command buffers that last wrote them on the GPU, so that a CPU access
// can wait for them.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

namespace mtl
{
class MTLCommandBuffer;
class MTLComputePipelineState;
class MTLDevice;
class MTLFunction;
}  // namespace mtl

class BufferMetal : public GfxBuffer
{
public:
    // withoutStorage: a wrapper whose allocation the caller sets (dynamic-VBO chunks).
    BufferMetal(mtl::MTLDevice* device, metal::MetalDeferredReleaseQueue* deferred, const GfxBufferDesc& desc,
                const void* initialData, bool withoutStorage, bool compute);
    ~BufferMetal() override;
    BufferMetal(const BufferMetal&) = delete;
    BufferMetal& operator=(const BufferMetal&) = delete;

    // The CPU address of offset within the allocation for a write of size bytes (0: up to the
    // end); null when the range lies outside the buffer.
    void* BeginWrite(uint32_t offset, uint32_t size);
    void EndWrite();
    void MarkUsed() { lastUse = metal::GetCurrentFrameIndex(); }
    void SetName(const char* name);
    // The byte offset of the allocation inside its MTLBuffer.
    uint32_t GetOffset() const { return allocation.offset; }
    mtl::MTLBuffer* GetBuffer() const { return allocation.buffer; }
    uint8_t* GetCPU() const { return allocation.cpu != nullptr ? allocation.cpu + allocation.offset : nullptr; }

    metal::MetalScratchAllocation allocation;
    int32_t lastUse = -1;
    metal::MetalScratchBuffer* scratch = nullptr;
    int64_t writeOffset = -1, writeSize = -1;
    bool moved = false;
    const char* name = nullptr;
    bool movable = false;
    bool hasStorage = false;

private:
    void ApplyLabel();
};

class ComputeBufferMetal final : public BufferMetal
{
public:
    ComputeBufferMetal(mtl::MTLDevice* device, metal::MetalDeferredReleaseQueue* deferred, ComputeBufferID id,
                       uint32_t size, bool hasCounter);
    ~ComputeBufferMetal() override;
    // The bytes after the counter word.
    uint32_t DataSize() const { return allocation.size > kDataOffset ? allocation.size - kDataOffset : 0; }
    void RecordGpuWrite(mtl::MTLCommandBuffer* commands);

    static constexpr uint32_t kDataOffset = 4;
    mtl::MTLCommandBuffer* dataWriter = nullptr;      // kept
    mtl::MTLCommandBuffer* counterWriter = nullptr;   // kept
    bool gpuWritten = false;
    bool hasCounter = false;
    char label[24] = {};
};

// A compute program: its pipeline state, its function and its thread-group size.
struct MetalComputeProgram
{
    mtl::MTLComputePipelineState* pipeline = nullptr;   // kept
    mtl::MTLFunction* function = nullptr;               // kept
    uint32_t threads[3] = {1, 1, 1};
};

// A vertex declaration with the channel layout pipeline keys read.
class VertexDeclarationMetal final : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelLayout& source);
    MetalVertexLayout metal;
};

class VertexDeclarationCacheMetal final : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override { DestroyAllDeclarations(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
