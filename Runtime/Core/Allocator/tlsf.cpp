/*
 * Carves one caller-supplied memory block into variable-sized blocks and serves allocations from
 * it. A request is rounded to the granule and mapped to a size class; two bitmap scans then find a
 * non-empty free list, and the block taken is trimmed, with the surplus going back to the lists.
 * Freeing merges a block with free physical neighbours before listing it again, so between calls
 * no two free blocks touch. Blocks are tied together by their sizes and flag bits, which must
 * change in step with the neighbour's back pointer. Nothing here locks, so calls on one pool must
 * be serialized by the caller.
 */
#include "Runtime/Core/Allocator/tlsf.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
constexpr unsigned kAlignShift = 3;
constexpr size_t kAlign = size_t(1) << kAlignShift;      // 8-byte granule
constexpr unsigned kSlLog2 = 5;
constexpr unsigned kSlCount = 1u << kSlLog2;             // 32 second-level classes
constexpr unsigned kFlShift = kSlLog2 + kAlignShift;     // 8
constexpr unsigned kFlMax = 32;
constexpr unsigned kFlCount = kFlMax - kFlShift + 1;     // 25 first-level classes
constexpr size_t kSmallBlock = size_t(1) << kFlShift;    // 256

// The physical header of a block. prevPhys lives in the last word of the previous block and is
// valid only while that block is free; size is the block's own word; the free-list links use
// the payload of a free block.
struct Block
{
    Block* prevPhys;
    size_t size;
    Block* nextFree;
    Block* prevFree;
};

// Block sizes are multiples of 8, which leaves the low bits of the size word free for flags. Sizes
// must therefore be read through SizeOf and changed in ways that keep those bits.
constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;
// A used block costs one word, not the whole struct: prevPhys lies in the previous block's payload
// and the two links lie in its own.
constexpr size_t kBlockOverhead = sizeof(size_t);
constexpr size_t kBlockStartOffset = offsetof(Block, size) + sizeof(size_t);
// A free block's payload must hold nextFree, prevFree and, in its last word, the next block's
// prevPhys: 3 * 8 = 24 bytes.
constexpr size_t kBlockSizeMin = sizeof(Block) - sizeof(Block*);   // 24
constexpr size_t kBlockSizeMax = size_t(1) << kFlMax;              // 4 GB

struct Control
{
    // End marker for the free lists. Empty lists point here instead of at nullptr, so inserting
    // and unlinking can write through neighbour links without testing them.
    Block null;
    uint32_t flBitmap;
    uint32_t slBitmap[kFlCount];
    Block* blocks[kFlCount][kSlCount];
};
// Worked out: 6536 bytes of control structure, 16 of overhead and a smallest block of 24 make
// 6576. Changing the class counts or the layout means changing the header's constant too.
static_assert(sizeof(Control) + 2 * kBlockOverhead + kBlockSizeMin == kTlsfMinimumPoolBytes);

// The builtins are undefined for 0, hence the explicit -1. The 63 relies on a 64-bit word.
inline int Fls(size_t word) { return word ? 63 - __builtin_clzll(word) : -1; }
inline int Ffs(uint32_t word) { return word ? __builtin_ctz(word) : -1; }

inline size_t SizeOf(const Block* b) { return b->size & ~(kFreeBit | kPrevFreeBit); }
inline void SetSize(Block* b, size_t size) { b->size = size | (b->size & (kFreeBit | kPrevFreeBit)); }
inline bool IsLast(const Block* b) { return SizeOf(b) == 0; }
inline bool IsFree(const Block* b) { return (b->size & kFreeBit) != 0; }
inline void SetFree(Block* b) { b->size |= kFreeBit; }
inline void SetUsed(Block* b) { b->size &= ~kFreeBit; }
inline bool IsPrevFree(const Block* b) { return (b->size & kPrevFreeBit) != 0; }
inline void SetPrevFree(Block* b) { b->size |= kPrevFreeBit; }
inline void SetPrevUsed(Block* b) { b->size &= ~kPrevFreeBit; }

inline Block* FromPtr(const void* p) { return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(p)) - kBlockStartOffset); }
inline void* ToPtr(const Block* b) { return const_cast<char*>(reinterpret_cast<const char*>(b)) + kBlockStartOffset; }
inline Block* OffsetToBlock(const void* p, ptrdiff_t offset)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(p)) + offset);
}
// Steps over the payload, then back one word, because the next header begins with prevPhys inside
// this payload. The result is meaningless for the zero-size sentinel, which has no successor.
inline Block* NextOf(const Block* b) { return OffsetToBlock(ToPtr(b), ptrdiff_t(SizeOf(b) - kBlockOverhead)); }
inline Block* LinkNext(Block* b)
{
    Block* next = NextOf(b);
    next->prevPhys = b;
    return next;
}
// Writes the back pointer before raising the flag that makes it valid. This overwrites the last
// payload word, so the block's contents must no longer be needed.
inline void MarkAsFree(Block* b)
{
    Block* next = LinkNext(b);
    SetPrevFree(next);
    SetFree(b);
}
inline void MarkAsUsed(Block* b)
{
    SetPrevUsed(NextOf(b));
    SetUsed(b);
}

// The mask arithmetic here and in the two helpers below works only for powers of two.
inline size_t AlignSizeUp(size_t x, size_t align) { return (x + (align - 1)) & ~(align - 1); }
inline size_t AlignSizeDown(size_t x, size_t align) { return x - (x & (align - 1)); }
inline char* AlignPtr(const void* p, size_t align)
{
    return reinterpret_cast<char*>(AlignSizeUp(reinterpret_cast<uintptr_t>(p), align));
}

// Rounds a request to the granule and the smallest block; 0 for requests that no pool can serve.
inline size_t AdjustRequestSize(size_t size, size_t align)
{
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    // With 8-byte alignment, 100 becomes 104 and 5 becomes 8, which is then raised to 24.
    const size_t aligned = AlignSizeUp(size, align);
    // Tested again because rounding can reach the limit: 4294967291 passes the first test but
    // rounds up to 4294967296.
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

// Gives the class a block of exactly this size is filed under. Insertion and removal both use it,
// so a block must be unlinked before its size changes.
inline void MappingInsert(size_t size, int* fl, int* sl)
{
    if (size < kSmallBlock)
    {
        *fl = 0;
        *sl = int(size / (kSmallBlock / kSlCount));
    }
    else
    {
        // For 1000 the top bit is 9; 1000 >> 4 is 62, and the xor strips the leading bit to leave
        // sl 30, with fl 9 - 7 = 2. That class holds 992 to 1007.
        const int f = Fls(size);
        *sl = int((size >> (f - int(kSlLog2))) ^ kSlCount);
        *fl = f - int(kFlShift - 1);
    }
}

// Rounds up to the next class so that any block of the found list fits.
inline void MappingSearch(size_t size, int* fl, int* sl)
{
    // A list's first block is taken without comparing sizes, so the search must start at a class
    // whose smallest member fits. 1000 + 15 = 1015 maps to sl 31, which starts at 1008, skipping
    // the class that might hold only 992.
    if (size >= kSmallBlock)
        size += (size_t(1) << (Fls(size) - int(kSlLog2))) - 1;
    MappingInsert(size, fl, sl);
}

Block* SearchSuitable(Control* c, int* fl, int* sl)
{
    // Masks off the classes below sl, so the lowest bit left is the tightest class that fits
    // within this first level.
    uint32_t slMap = c->slBitmap[*fl] & (~0u << *sl);
    if (slMap == 0)
    {
        // Falls back to the larger first levels, where every block fits. The comparison keeps the
        // shift below the word's width.
        const uint32_t flMap = *fl + 1 >= 32 ? 0 : c->flBitmap & (~0u << (*fl + 1));
        if (flMap == 0)
            return nullptr;
        *fl = Ffs(flMap);
        slMap = c->slBitmap[*fl];
    }
    *sl = Ffs(slMap);
    return c->blocks[*fl][*sl];
}

// The given class must be the one the block is filed under, or the head and bitmap updates below
// would miss it.
void RemoveFree(Control* c, Block* b, int fl, int sl)
{
    Block* prev = b->prevFree;
    Block* next = b->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (c->blocks[fl][sl] == b)
    {
        c->blocks[fl][sl] = next;
        if (next == &c->null)
        {
            // Bits are cleared from the second level up: the first-level bit may go only when none
            // of its 32 lists holds a block.
            c->slBitmap[fl] &= ~(1u << sl);
            if (c->slBitmap[fl] == 0)
                c->flBitmap &= ~(1u << fl);
        }
    }
}

// Pushes at the head, so the block freed last in a class is the first reused.
void InsertFree(Control* c, Block* b, int fl, int sl)
{
    Block* current = c->blocks[fl][sl];
    b->nextFree = current;
    b->prevFree = &c->null;
    current->prevFree = b;
    c->blocks[fl][sl] = b;
    c->flBitmap |= 1u << fl;
    c->slBitmap[fl] |= 1u << sl;
}

void BlockRemove(Control* c, Block* b)
{
    int fl, sl;
    MappingInsert(SizeOf(b), &fl, &sl);
    RemoveFree(c, b, fl, sl);
}

void BlockInsert(Control* c, Block* b)
{
    int fl, sl;
    MappingInsert(SizeOf(b), &fl, &sl);
    InsertFree(c, b, fl, sl);
}

// At least a whole free block (32 bytes) must remain after the first `size` bytes.
inline bool CanSplit(const Block* b, size_t size) { return SizeOf(b) >= sizeof(Block) + size; }

// Cuts b down to size bytes and returns the rest as a free block not yet in any list. One word
// goes to the new header: 1000 split at 104 leaves 888. The caller must have passed CanSplit, and
// must still set the rest's previous-free flag and back pointer if b is free.
Block* Split(Block* b, size_t size)
{
    Block* remaining = OffsetToBlock(ToPtr(b), ptrdiff_t(size - kBlockOverhead));
    const size_t remainSize = SizeOf(b) - (size + kBlockOverhead);
    remaining->size = remainSize;
    SetSize(b, size);
    MarkAsFree(remaining);
    return remaining;
}

Block* Absorb(Block* prev, Block* b)
{
    // Reclaims the absorbed header along with its payload. The sum is a multiple of 8, so prev's
    // flags survive the addition.
    prev->size += SizeOf(b) + kBlockOverhead;
    LinkNext(prev);
    return prev;
}

Block* MergePrev(Control* c, Block* b)
{
    // The flag must be tested first: behind a used block, prevPhys is that block's user data, not
    // a pointer.
    if (IsPrevFree(b))
    {
        Block* prev = b->prevPhys;
        BlockRemove(c, prev);
        b = Absorb(prev, b);
    }
    return b;
}

Block* MergeNext(Control* c, Block* b)
{
    Block* next = NextOf(b);
    // The sentinel is marked used, so merging stops at the end of the pool.
    if (IsFree(next))
    {
        BlockRemove(c, next);
        b = Absorb(b, next);
    }
    return b;
}

// For a block that is still free. Its successor must be in use, as free blocks never touch, so the
// remainder needs no merge.
void TrimFree(Control* c, Block* b, size_t size)
{
    if (CanSplit(b, size))
    {
        Block* remaining = Split(b, size);
        LinkNext(b);
        SetPrevFree(remaining);
        BlockInsert(c, remaining);
    }
}

// For a block that stays in use. Its successor may be free, so the remainder is merged forward
// before it is listed.
void TrimUsed(Control* c, Block* b, size_t size)
{
    if (CanSplit(b, size))
    {
        Block* remaining = Split(b, size);
        SetPrevUsed(remaining);
        remaining = MergeNext(c, remaining);
        BlockInsert(c, remaining);
    }
}

// Splits a free gap of `size` bytes off the front; the gap goes back to the free lists.
Block* TrimFreeLeading(Control* c, Block* b, size_t size)
{
    Block* remaining = b;
    if (CanSplit(b, size))
    {
        // The cut is one word short of the gap because the new header's size word fills that
        // space, putting the remaining payload exactly gap bytes further on. The smallest gap, 32,
        // leaves a 24-byte block.
        remaining = Split(b, size - kBlockOverhead);
        SetPrevFree(remaining);
        LinkNext(b);
        BlockInsert(c, b);
    }
    return remaining;
}

Block* LocateFree(Control* c, size_t size)
{
    if (size == 0)
        return nullptr;
    int fl = 0, sl = 0;
    MappingSearch(size, &fl, &sl);
    // Rounding up a size just under 4 GB can give first level 25, one past the last row of the
    // table.
    if (fl >= int(kFlCount))
        return nullptr;
    Block* b = SearchSuitable(c, &fl, &sl);
    if (b == nullptr || b == &c->null)
        return nullptr;
    RemoveFree(c, b, fl, sl);
    return b;
}

void* PrepareUsed(Control* c, Block* b, size_t size)
{
    if (b == nullptr)
        return nullptr;
    // Trimming comes first because it flags the remainder as having a free predecessor; MarkAsUsed
    // then clears that flag. In the other order, freeing the remainder would merge it into a live
    // block.
    TrimFree(c, b, size);
    MarkAsUsed(b);
    return ToPtr(b);
}

inline char* PoolStart(Control* c) { return reinterpret_cast<char*>(c) + sizeof(Control); }
}

size_t tlsf_overhead() { return sizeof(Control) + 2 * kBlockOverhead; }

tlsf_t tlsf_create(void* memory, size_t bytes)
{
    // The minimum is tested before the subtraction, which would wrap around for smaller values.
    if ((reinterpret_cast<uintptr_t>(memory) & (kAlign - 1)) != 0 || bytes < kTlsfMinimumPoolBytes ||
        AlignSizeDown(bytes - tlsf_overhead(), kAlign) > kBlockSizeMax)
    {
        printf("tlsf_create: Pool size must be at least %d bytes.\n", int(kTlsfMinimumPoolBytes));
        return nullptr;
    }
    Control* c = static_cast<Control*>(memory);
    c->null.nextFree = &c->null;
    c->null.prevFree = &c->null;
    c->flBitmap = 0;
    for (unsigned i = 0; i < kFlCount; ++i)
    {
        c->slBitmap[i] = 0;
        for (unsigned j = 0; j < kSlCount; ++j)
            c->blocks[i][j] = &c->null;
    }

    // The first block's header starts one word before the pool so that its (never used)
    // back pointer overlaps the control structure's last word.
    const size_t poolBytes = AlignSizeDown(bytes - tlsf_overhead(), kAlign);
    Block* block = OffsetToBlock(PoolStart(c), -ptrdiff_t(kBlockOverhead));
    block->size = poolBytes;
    SetFree(block);
    // Nothing precedes the first block, so this flag keeps MergePrev from following its back
    // pointer.
    SetPrevUsed(block);
    BlockInsert(c, block);

    // Zero-size sentinel that ends the physical chain.
    Block* last = LinkNext(block);
    // The zero size ends tlsf_walk_pool, and the used state keeps the last real block from merging
    // past the pool.
    last->size = 0;
    SetUsed(last);
    SetPrevFree(last);
    return c;
}

void* tlsf_malloc(tlsf_t tlsf, size_t size)
{
    Control* c = static_cast<Control*>(tlsf);
    const size_t adjust = AdjustRequestSize(size, kAlign);
    return PrepareUsed(c, LocateFree(c, adjust), adjust);
}

void* tlsf_memalign(tlsf_t tlsf, size_t alignment, size_t size)
{
    Control* c = static_cast<Control*>(tlsf);
    if (alignment <= kAlign)
        return tlsf_malloc(tlsf, size);
    if ((alignment & (alignment - 1)) != 0 || alignment >= kBlockSizeMax)
        return nullptr;
    const size_t adjust = AdjustRequestSize(size, kAlign);
    if (adjust == 0)
        return nullptr;
    // Room for the request, the alignment and a gap that can stand as a free block of its own.
    const size_t gapMinimum = sizeof(Block);
    // An oversized sum comes back as 0, which LocateFree turns into nullptr.
    const size_t withGap = AdjustRequestSize(adjust + alignment + gapMinimum, alignment);
    Block* b = LocateFree(c, withGap);
    if (b != nullptr)
    {
        char* ptr = static_cast<char*>(ToPtr(b));
        char* aligned = AlignPtr(ptr, alignment);
        size_t gap = size_t(aligned - ptr);
        if (gap != 0 && gap < gapMinimum)
        {
            // A gap under 32 bytes cannot become a block, so the address moves on to a later
            // boundary. With alignment 16 and a gap of 8, remain and offset are 24, and rounding
            // up makes the gap 40.
            const size_t remain = gapMinimum - gap;
            const size_t offset = remain > alignment ? remain : alignment;
            aligned = AlignPtr(aligned + offset, alignment);
            gap = size_t(aligned - ptr);
        }
        if (gap != 0)
            b = TrimFreeLeading(c, b, gap);
    }
    return PrepareUsed(c, b, adjust);
}

// The pointer must be a live block of this pool, as its header is read directly in front of it.
// The block is listed only after both merges, so it is filed under its final size.
void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* c = static_cast<Control*>(tlsf);
    Block* b = FromPtr(ptr);
    MarkAsFree(b);
    b = MergePrev(c, b);
    b = MergeNext(c, b);
    BlockInsert(c, b);
}

void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size, size_t alignment)
{
    Control* c = static_cast<Control*>(tlsf);
    if (ptr != nullptr && size == 0)
    {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }
    if (ptr == nullptr)
        return tlsf_memalign(tlsf, alignment, size);

    Block* b = FromPtr(ptr);
    Block* next = NextOf(b);
    const size_t current = SizeOf(b);
    // Absorbing the successor also gains its header word: 64 and a free 200 combine to 272.
    const size_t combined = current + SizeOf(next) + kBlockOverhead;
    const size_t adjust = AdjustRequestSize(size, kAlign);
    if (adjust == 0)
        return nullptr;
    const bool aligned = alignment <= kAlign || (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0;
    if (!aligned || (adjust > current && (!IsFree(next) || adjust > combined)))
    {
        void* moved = tlsf_memalign(tlsf, alignment, size);
        if (moved != nullptr)
        {
            // Copies the smaller of the old capacity and the new size, so neither block is
            // overrun. The old block is freed only once the move has succeeded.
            memcpy(moved, ptr, current < size ? current : size);
            tlsf_free(tlsf, ptr);
        }
        return moved;
    }
    if (adjust > current)
    {
        MergeNext(c, b);
        // The block after the absorbed one still has its previous-free flag set; this clears it,
        // since its neighbour is now in use.
        MarkAsUsed(b);
    }
    TrimUsed(c, b, adjust);
    return ptr;
}

size_t tlsf_block_size(const void* ptr) { return ptr != nullptr ? SizeOf(FromPtr(ptr)) : 0; }

int tlsf_check(tlsf_t tlsf)
{
    Control* c = static_cast<Control*>(tlsf);
    int faults = 0;
    for (int i = 0; i < int(kFlCount); ++i)
    {
        for (int j = 0; j < int(kSlCount); ++j)
        {
            const bool flBit = (c->flBitmap >> i) & 1;
            const bool slBit = (c->slBitmap[i] >> j) & 1;
            Block* b = c->blocks[i][j];
            // Tested once per second-level class, so one missing first-level bit adds 32 faults.
            // Treat the result as zero or non-zero rather than as a count of damaged spots.
            if (!flBit && c->slBitmap[i] != 0)
                ++faults;
            if (!slBit && b != &c->null)
                ++faults;
            if (slBit && b == &c->null)
                ++faults;
            for (; b != &c->null; b = b->nextFree)
            {
                // A listed block must be free with both neighbours in use, and its successor must
                // know it is free; two free neighbours mean a merge was missed.
                if (!IsFree(b) || IsPrevFree(b) || IsFree(NextOf(b)) || !IsPrevFree(NextOf(b)) ||
                    SizeOf(b) < kBlockSizeMin)
                    ++faults;
                int fl, sl;
                MappingInsert(SizeOf(b), &fl, &sl);
                if (fl != i || sl != j)
                    ++faults;
            }
        }
    }
    return faults;
}

int tlsf_walk_pool(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    Control* c = static_cast<Control*>(tlsf);
    int faults = 0;
    Block* b = OffsetToBlock(PoolStart(c), -ptrdiff_t(kBlockOverhead));
    bool prevFree = false;
    while (b != nullptr && !IsLast(b))
    {
        if (IsPrevFree(b) != prevFree)
            ++faults;
        // The walker runs before the step to the next block, which reads this block's size, so it
        // must not allocate, free or resize in this pool.
        if (walker != nullptr)
            walker(ToPtr(b), SizeOf(b), !IsFree(b), user);
        prevFree = IsFree(b);
        b = NextOf(b);
    }
    // The loop stops at the sentinel without checking it, so its flag is compared with the last
    // real block here.
    if (b != nullptr && IsPrevFree(b) != prevFree)
        ++faults;
    return faults;
}
