#pragma once
// BlobWriter: lays a tree of structures into one growing byte array whose pointers are stored as
// offsets relative to the pointer field itself (0 for null), so the finished block can be copied
// anywhere and used in place. The animation data's blob transfers drive it: each structure is
// pushed (aligned at the end of the output), its fields are advanced over or written, and popped.
#include <cstdint>
#include <deque>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialize/TransferTypes.h"

class BlobWriter
{
public:
    struct BlockFrame
    {
        uint64_t start;
        uint64_t current;
        const void* source;
        uint64_t size;
    };

    // Target platform -2 is the running one. Offsets are 8 bytes for targets 19, 24, 25 and -2,
    // 4 bytes otherwise; option kSwapEndianess stores them byte-swapped.
    BlobWriter(dynamic_array<uint8_t>& output, TransferOptions options, int targetPlatform);

    void Push(uint64_t size, const void* source, uint64_t alignment);
    void Pop();
    void AlignCurrent(uint64_t mask);
    void Advance(uint64_t count);
    void WritePointer(bool nonNull, uint64_t alignment);
    void WriteOffsetAt(uint64_t position, int64_t value);

    bool HasPushRequest() const { return m_PushRequest; }
    bool UsesWideOffsets() const { return m_WideOffsets; }
    uint32_t GetOffsetSize() const { return m_WideOffsets ? 8u : 4u; }
    const BlockFrame& Top() const { return m_Blocks.back(); }
    size_t GetDepth() const { return m_Blocks.size(); }

private:
    dynamic_array<uint8_t>& m_Output;
    bool m_PushRequest = true;
    bool m_WideOffsets;
    bool m_Swap;
    std::deque<BlockFrame> m_Blocks;
};
