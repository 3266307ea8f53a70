/*
 * Places per-draw shader constants in large pages and tracks where each stage's buffers sit in the
 * current block. The block begins at m_WriteOffset, and m_Offsets holds positions relative to it,
 * so the table stays valid when the block moves along the page or to a new one. Refill is the one
 * place that changes pages, and it always restarts writing at offset 0.
 */
#include "Runtime/GfxDevice/metal/MetalConstantRing.h"

#include <cstring>

#include "Kits/Metal/MTLDevice.h"

namespace
{
uint32_t RoundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; }
}  // namespace

MetalConstantRing::~MetalConstantRing()
{
    m_Allocation.Release();
    mtl::MTLRelease(m_Buffer);
}

void MetalConstantRing::Refill(uint32_t size)
{
    // A request of 300000 bytes gets 524288, and an empty one still gets a full page of 262144.
    const uint32_t pageSize = RoundUp(size == 0 ? 1 : size, kPageGranularity);
    metal::MetalScratchAllocation fresh;
    m_Scratch->Allocate(pageSize, &fresh, 64);
    mtl::MTLAssign(m_Buffer, fresh.buffer);
    m_Allocation.Release();
    m_Allocation = fresh;
    m_PageBase = fresh.offset;
    m_PageSize = pageSize;
    m_CPU = fresh.cpu + fresh.offset;
    m_WriteOffset = 0;
}

void MetalConstantRing::BeginFrame()
{
    Refill(512);
    std::memset(m_Offsets, 0, sizeof(m_Offsets));
    m_BlockSize = 0;
}

void MetalConstantRing::NewLayout()
{
    // Steps past the current block, which an encoded draw may still read.
    m_WriteOffset += m_BlockSize;
    std::memset(m_Offsets, 0, sizeof(m_Offsets));
    m_BlockSize = 0;
}

bool MetalConstantRing::Register(int32_t stage, int32_t size, int32_t bindIndex)
{
    if (stage < 0 || stage >= kStages || bindIndex < 0 || bindIndex >= kBindIndices || size < 0)
        return false;
    // Registering 100 and then 256 bytes gives offsets 0 and 128 and a block of 384.
    m_Offsets[stage][bindIndex] = static_cast<uint32_t>(m_BlockSize);
    m_BlockSize = static_cast<int32_t>(RoundUp(static_cast<uint32_t>(m_BlockSize + size), 64));
    return true;
}

void MetalConstantRing::FinishLayout()
{
    m_BlockSize = static_cast<int32_t>(RoundUp(static_cast<uint32_t>(m_BlockSize), 64));
    if (m_CPU == nullptr || static_cast<uint64_t>(m_WriteOffset) + m_BlockSize > m_PageSize)
        Refill(static_cast<uint32_t>(m_BlockSize));
}

// A pair that was not registered has offset 0 and so yields the block's start; register it first.
uint8_t* MetalConstantRing::Address(int32_t stage, int32_t bindIndex) const
{
    if (m_CPU == nullptr || stage < 0 || stage >= kStages || bindIndex < 0 || bindIndex >= kBindIndices)
        return nullptr;
    return m_CPU + m_WriteOffset + m_Offsets[stage][bindIndex];
}

uint32_t MetalConstantRing::BindOffset(int32_t stage, int32_t bindIndex) const
{
    // Counted from the start of the MTLBuffer, hence the page base. The arguments are not
    // range-checked here, unlike in Address.
    return m_PageBase + static_cast<uint32_t>(m_WriteOffset) + m_Offsets[stage][bindIndex];
}

void MetalConstantRing::CarryForward()
{
    if (m_BlockSize <= 0)
        return;
    const uint8_t* block = m_CPU + m_WriteOffset;
    // Room is needed for the block and its copy: blocks of 65536 bytes step through offsets 0,
    // 65536, 131072 and 196608 of a 262144-byte page, and the next carry takes a new page.
    if (static_cast<uint64_t>(m_WriteOffset) + 2u * static_cast<uint32_t>(m_BlockSize) > m_PageSize)
    {
        // The old page stays alive (its buffer kept) while its block is copied to the new one.
        mtl::MTLBuffer* previous = m_Buffer;
        previous->retain();
        Refill(static_cast<uint32_t>(m_BlockSize));
        std::memcpy(m_CPU, block, static_cast<size_t>(m_BlockSize));
        previous->release();
        return;
    }
    std::memcpy(m_CPU + m_WriteOffset + m_BlockSize, block, static_cast<size_t>(m_BlockSize));
    m_WriteOffset += m_BlockSize;
}

void MetalConstantRing::Save()
{
    // Keeps the layout only, not the constants; a second Save replaces the first.
    std::memcpy(m_SavedOffsets, m_Offsets, sizeof(m_Offsets));
    m_SavedBlockSize = m_BlockSize;
    m_Saved = true;
}

void MetalConstantRing::Restore()
{
    if (!m_Saved)
        return;
    CarryForward();
    std::memcpy(m_Offsets, m_SavedOffsets, sizeof(m_Offsets));
    m_BlockSize = m_SavedBlockSize;
    m_Saved = false;
}
