#pragma once
// A text assembled from many small appends (the upload batches): bytes go into fixed blocks that
// are never grown in place, and the joined text is made once, with one reservation.
#include <cstddef>

#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Containers/String.h"

namespace VexraEngine
{
namespace CloudWebService
{
class ChunkedTextBuilder
{
public:
    static constexpr size_t kDefaultBlockSize = 512;

    explicit ChunkedTextBuilder(MemoryLabel label = MemLabel::CloudService, size_t blockSize = kDefaultBlockSize);
    ~ChunkedTextBuilder();
    ChunkedTextBuilder(const ChunkedTextBuilder&) = delete;
    ChunkedTextBuilder& operator=(const ChunkedTextBuilder&) = delete;

    void Append(const char* text);
    void Append(const char* data, size_t length);
    void Append(const core::string& text) { Append(text.data(), text.size()); }
    size_t GetLength() const { return m_FullBytes + (m_Last != nullptr ? m_Last->used : 0); }
    // Replaces out with the joined text.
    void Produce(core::string& out) const;
    // Frees every block; the builder is empty afterwards.
    void Clear();

private:
    struct Block
    {
        Block* next;
        size_t used;
        size_t capacity;
        char* Data() { return reinterpret_cast<char*>(this + 1); }
        const char* Data() const { return reinterpret_cast<const char*>(this + 1); }
    };
    Block* NewBlock(size_t capacity);

    MemoryLabel m_Label;
    size_t m_BlockSize;
    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    size_t m_FullBytes = 0;  // bytes of every block before the last
};
}  // namespace CloudWebService
}  // namespace VexraEngine
