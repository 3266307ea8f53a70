#pragma once
// The constant data of every draw of the Metal device lives in one block of a shared ring page:
// the GPU reads a draw's block while the CPU prepares the next draw's block in a copy placed
// after it (so constants not rewritten keep their values, and no encoded block is rewritten).
//
//     ring.NewLayout();                          // programs bound: a fresh block
//     ring.Register(1, 256, 0);                  // stage 1's buffer 0 takes 256 bytes
//     ring.FinishLayout();
//     uint8_t* cpu = ring.Address(1, 0);         // write the values
//     encoder->setVertexBuffer(ring.Buffer(), ring.BindOffset(1, 0), 0);
//     ring.CarryForward();                       // after the draw's buffers were bound
//
// Pages are 256 KiB multiples carved from the device scratch buffer with 64-byte alignment.
#include <cstdint>

#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

namespace mtl
{
class MTLBuffer;
}

class MetalConstantRing
{
public:
    static constexpr int32_t kStages = 6;
    static constexpr int32_t kBindIndices = 31;
    static constexpr uint32_t kPageGranularity = 262144;

    explicit MetalConstantRing(metal::MetalScratchBuffer& scratch) : m_Scratch(&scratch) {}
    ~MetalConstantRing();
    MetalConstantRing(const MetalConstantRing&) = delete;
    MetalConstantRing& operator=(const MetalConstantRing&) = delete;

    // The start of a frame: one fresh page, an empty block.
    void BeginFrame();
    // At command-buffer submission: the page's record lets go of its buffer (the current one stays).
    void DropAllocation() { m_Allocation.Release(); }
    void NewLayout();
    // False (nothing registered) for a stage or index outside the tables or a negative size.
    bool Register(int32_t stage, int32_t size, int32_t bindIndex);
    void FinishLayout();
    uint8_t* Address(int32_t stage, int32_t bindIndex) const;
    uint32_t BindOffset(int32_t stage, int32_t bindIndex) const;
    mtl::MTLBuffer* Buffer() const { return m_Buffer; }
    void CarryForward();
    void Save();
    void Restore();
    int32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetWriteOffset() const { return m_WriteOffset; }

private:
    void Refill(uint32_t size);

    metal::MetalScratchBuffer* m_Scratch;
    mtl::MTLBuffer* m_Buffer = nullptr;   // kept
    uint32_t m_PageBase = 0;
    uint32_t m_PageSize = 0;
    uint8_t* m_CPU = nullptr;
    int32_t m_WriteOffset = 0;
    uint32_t m_Offsets[kStages][kBindIndices] = {};
    int32_t m_BlockSize = 0;
    bool m_Saved = false;
    uint32_t m_SavedOffsets[kStages][kBindIndices] = {};
    int32_t m_SavedBlockSize = 0;
    metal::MetalScratchAllocation m_Allocation;
};
