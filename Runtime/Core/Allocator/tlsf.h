#pragma once
// Two-level segregated fit pools: constant-time allocation and free inside one memory block.
//
// 8-byte granule, smallest block 24 bytes; sizes below 256 bytes form 32 exact classes 8 bytes
// apart; larger sizes are classed by their highest set bit (first level, up to 2^31) and 32
// equal subdivisions of each power of two (second level). Each block carries an 8-byte size
// word (bit 0: block free, bit 1: previous block free); a free block's last word points back to
// it so neighbours coalesce on free. The pool's control structure occupies the start of the
// pool memory.
#include <cstddef>

using tlsf_t = void*;

enum : size_t
{
    kTlsfMinimumPoolBytes = 6576,
};

// Formats the memory as one pool and answers its control structure; null (after printing
// "tlsf_create: Pool size must be at least %d bytes.\n") when the memory is too small or its
// free space would exceed 4 GB.
tlsf_t tlsf_create(void* memory, size_t bytes);

void* tlsf_malloc(tlsf_t tlsf, size_t size);
void* tlsf_memalign(tlsf_t tlsf, size_t alignment, size_t size);
// null block: allocates; size 0: frees and answers null; stays in place when the block meets the
// alignment and it or it with its free successor is large enough; else moves (null and the old
// block kept when nothing can be had).
void* tlsf_realloc(tlsf_t tlsf, void* block, size_t size, size_t alignment);
void tlsf_free(tlsf_t tlsf, void* block);
size_t tlsf_block_size(const void* block);

// Size of the control structure plus the pool's own overhead.
size_t tlsf_overhead();
// Consistency check of the control structure's lists and bitmaps; answers the number of faults.
int tlsf_check(tlsf_t tlsf);
// Walks every block of the pool; answers the number of faults found in the physical chain.
using tlsf_walker = void (*)(void* block, size_t size, bool used, void* user);
int tlsf_walk_pool(tlsf_t tlsf, tlsf_walker walker, void* user);
