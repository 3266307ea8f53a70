/*
 * Checks three layers of block memory: a page allocator that frees its pages together, a buffer
 * that appends records into such pages, and a batch allocator that places several arrays in one
 * block. The buffer takes its pages from the allocator it was given, so the page count shows when
 * it moved on. The batch first collects entries and their sizes, and only its commit allocates and
 * fills in the registered pointers. Refusals are observed through captured log messages.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include "Runtime/Core/Allocator/BatchAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/PageAllocator.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/LogCapture.h"

TEST(PageAllocator, PagesAreAlignedAndReleasedTogether)
{
    PageAllocator pages("RenderNodeQueue", MemLabel::Renderer);
    void* a = pages.AllocatePage(32768);
    // An odd size after a full page: the alignment of 128 has to hold whatever the size requested.
    void* b = pages.AllocatePage(100);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 128, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 128, 0u);
    std::memset(a, 1, 32768);
    EXPECT_EQ(pages.GetPageCount(), 2);
    pages.ReleasePages();
    EXPECT_EQ(pages.GetPageCount(), 0);
    EXPECT_NE(pages.AllocatePage(64), nullptr);  // the destructor releases this one
}

TEST(PageAllocator, ThePageBeyondTheMaximumIsRefused)
{
    PageAllocator pages("RenderNodeQueue", MemLabel::Renderer);
    for (int i = 0; i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(pages.AllocatePage(16), nullptr);
    // The capture starts after the permitted pages, so it counts the two refusals alone. Each
    // refusal logs, not just the first.
    LogCapture capture;
    EXPECT_EQ(pages.AllocatePage(16), nullptr);
    EXPECT_EQ(pages.AllocatePage(16), nullptr);
    ASSERT_EQ(capture.Count(), 2u);
    const CapturedMessage message = capture.Messages()[0];
    EXPECT_EQ(message.message, "RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: 256.0 MB");
    EXPECT_EQ(message.mode, uint32_t(kLogModeErrorWithFile));
    // The count keeps counting refused requests; releasing frees exactly the stored pages.
    EXPECT_EQ(pages.GetPageCount(), PageAllocator::kMaxPages + 2);
    pages.ReleasePages();
    EXPECT_EQ(pages.GetPageCount(), 0);
    EXPECT_NE(pages.AllocatePage(16), nullptr);
}

TEST(PageBuffer, AppendsWithinAPageAndTakesANewOneWhenFull)
{
    PageAllocator pages("TestQueue", MemLabel::Renderer);
    // Construction already takes the first page, which is why currentPage is set before anything
    // is appended.
    PageBuffer buffer(pages);
    EXPECT_EQ(buffer.capacity, 32768u);
    EXPECT_EQ(buffer.usedBytes, 0u);
    EXPECT_EQ(buffer.pageAllocator, &pages);
    char* first = buffer.currentPage;
    ASSERT_NE(first, nullptr);

    EXPECT_EQ(buffer.Append(100), first);
    // 100 + 32668 = 32768: a record that fills the page to its last byte still stays in it.
    EXPECT_EQ(buffer.Append(32668), first + 100);  // exactly full
    EXPECT_EQ(buffer.usedBytes, 32768u);
    char* next = static_cast<char*>(buffer.Append(1));
    EXPECT_NE(next, nullptr);
    EXPECT_EQ(next, buffer.currentPage);
    EXPECT_NE(buffer.currentPage, first);
    EXPECT_EQ(buffer.usedBytes, 1u);

    // A record larger than a page gets a page of its own size.
    char* big = static_cast<char*>(buffer.Append(40000));
    EXPECT_EQ(big, buffer.currentPage);
    EXPECT_EQ(buffer.capacity, 40000u);
    std::memset(big, 0, 40000);
    // The first page, the one taken for the single byte and the oversized one.
    EXPECT_EQ(pages.GetPageCount(), 3);

    buffer.Clear();
    EXPECT_EQ(buffer.currentPage, nullptr);
    EXPECT_EQ(buffer.pageAllocator, nullptr);
    EXPECT_EQ(buffer.capacity, 0u);
    EXPECT_EQ(buffer.Append(8), nullptr);  // no page allocator: nothing to take
    buffer.Init(pages);
    EXPECT_EQ(buffer.capacity, 32768u);
}

namespace
{
struct Record
{
    char head[144];
    int* items;   // offset 144
    char tail[16];
};
// The numbers hold for 8-byte pointers: 144 + 8 + 16 = 168. The padding and offset checks below
// rest on them.
static_assert(sizeof(Record) == 168 && offsetof(Record, items) == 144);
}

TEST(BatchAllocator, OneBlockHoldsARecordAndItsPaddedArray)
{
    BatchAllocator batch;
    Record* record = nullptr;
    // The batch keeps the address of the pointer and sets it at Commit, so the variable has to
    // live until then. The returned index names this entry as a parent.
    const int32_t parent = batch.AddRoot(&record, 1, 8);
    EXPECT_EQ(parent, 0);
    // 168 bytes round up to 192, three lines of 64, so the array added next starts on a line of
    // its own.
    batch.PadToCacheLine();
    EXPECT_EQ(batch.GetTotalSize(), 192u);
    EXPECT_EQ(batch.GetAlignment(), 64u);
    // The offset tells Commit which pointer inside the parent record receives the array's address.
    EXPECT_EQ(batch.Add(offsetof(Record, items), parent, 10, sizeof(int), alignof(int)), 1);
    void* block = batch.Commit(MemLabel::Default);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<void*>(record), block);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<char*>(record->items), reinterpret_cast<char*>(record) + 192);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record->items) % 64, 0u);
    for (int i = 0; i < 10; ++i)
        record->items[i] = i;
    // Record and array share one block, so a single free releases both.
    MemoryFree(block, MemLabel::Default);
}

TEST(BatchAllocator, AlignmentAndSizeFollowTheEntries)
{
    struct Case
    {
        size_t alignment;
        size_t effective;
    };
    // Alignments that are no power of two round up to the next one: 3 to 4, 24 to 32, 48 to 64.
    const Case cases[] = {{4, 4}, {3, 4}, {8, 8}, {24, 32}, {48, 64}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        BatchAllocator batch;
        char* a = nullptr;
        char* b = nullptr;
        batch.AddRoot(&a, 5, 4);
        batch.AddRoot(&b, 3, c.alignment);
        EXPECT_EQ(batch.GetAlignment(), c.effective < 4 ? 4 : c.effective);
        // The second entry starts at the first multiple of its alignment past the 5 bytes. For 24
        // that is 32, giving 32 + 3 = 35; for 4 it is 8, giving 11.
        EXPECT_EQ(batch.GetTotalSize(), ((5 + c.effective - 1) / c.effective) * c.effective + 3);
        void* block = batch.Commit(MemLabel::Default);
        ASSERT_EQ(a, block);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);  // the manager still aligns to 16
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % c.effective, 0u);
        MemoryFree(block, MemLabel::Default);
    }
}

TEST(BatchAllocator, EntriesBeyondItsBoundsAreRefused)
{
    BatchAllocator batch;
    int* roots[BatchAllocator::kMaxEntries + 1];
    for (int i = 0; i < BatchAllocator::kMaxEntries; ++i)
        ASSERT_EQ(batch.AddRoot(&roots[i], 2), i);
    LogCapture capture;
    // A non-null marker, so the null found afterwards proves that the refused call wrote it.
    roots[BatchAllocator::kMaxEntries] = reinterpret_cast<int*>(0x1234);
    EXPECT_EQ(batch.AddRoot(&roots[BatchAllocator::kMaxEntries], 2), -1);
    EXPECT_EQ(roots[BatchAllocator::kMaxEntries], nullptr);
    EXPECT_EQ(capture.Count(), 1u);
    void* block = batch.Commit(MemLabel::Default);
    ASSERT_NE(block, nullptr);
    // Each entry is two 4-byte ints, so entry 31 lies 31 * 8 = 248 bytes into the block.
    EXPECT_EQ(roots[31], reinterpret_cast<int*>(static_cast<char*>(block) + 31 * 8));
    MemoryFree(block, MemLabel::Default);

    // A child pointer outside its parent, an unknown parent and an overflowing size.
    BatchAllocator small;
    Record* record = nullptr;
    small.AddRoot(&record, 1);
    capture.Clear();
    // An 8-byte pointer at offset 164 would end at 172, past the record's 168 bytes.
    EXPECT_EQ(small.Add(sizeof(Record) - 4, 0, 1, 4, 4), -1);
    EXPECT_EQ(small.Add(0, 5, 1, 4, 4), -1);
    // Half of SIZE_MAX times 4 bytes does not fit in size_t, so the multiplication has to be
    // checked before the size is used.
    EXPECT_EQ(small.Add(0, 0, SIZE_MAX / 2, 4, 4), -1);
    EXPECT_EQ(capture.Count(), 3u);
    // Refused entries add nothing to the size, and the batch can still be committed.
    EXPECT_EQ(small.GetTotalSize(), sizeof(Record));
    void* recordBlock = small.Commit(MemLabel::Default);
    EXPECT_EQ(static_cast<void*>(record), recordBlock);
    MemoryFree(recordBlock, MemLabel::Default);
}
