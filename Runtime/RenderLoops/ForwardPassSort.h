#pragma once
// The forward loop's pass entries and their two orders. Opaque lists run front to back grouped
// by state (sorting value, queue, first passes, static batches, distance bucket, lightmaps,
// shader, batching key, pass); transparent lists back to front (sorting value, queue, distance,
// group, canvas order, material slot, then the state rules).
//
//     ForwardPassSortInput input{loopEntries.data(), queue.GetNodes(), ComputeDistanceSorting(mode, caps)};
//     JobFence sorted;
//     ScheduleForwardOpaqueSort(input, sorted, passes.data(), passes.size());
//     ... the drawing jobs depend on sorted ...
//
// The sort job writes only the pass list; the entries and nodes it reads are not written while
// the frame's jobs run, and input, entries, nodes and passes must outlive the job.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/RenderLoops/RenderLoop.h"

struct RenderNode;
namespace Lumaform
{
class Pass;
}

// Bits of ForwardPassEntry::flags.
enum : uint32_t
{
    kForwardPassIndexMask = 0xFFu,          // the pass's index in its sub-shader
    kForwardPassLightModeShift = 8,         // bits 8-15 its light mode
    kForwardPassFirst = 1u << 24,           // the first drawn pass of its object
    kForwardPassMultiple = 1u << 25,        // the object draws more than one pass
    kForwardPassGrab = 1u << 26,            // a grab pass taken while the list is built
    kForwardPassLightmapOrProbes = 1u << 27,
};

struct ForwardPassEntry
{
    Lumaform::Pass* pass;
    uint32_t entryIndex;   // into the loop's copy of the entry list
    uint32_t flags;
};

struct ForwardPassSortInput
{
    const RenderObjectEntry* entries;
    const RenderNode* nodes;   // the scene's first queue, indexed by the entries' node index
    bool distanceSort;         // the coarse near-to-far bucket of opaque lists
};

// Distance sorting for a camera's opaque sort mode: 1 on, other non-zero values off, 0 on unless
// the device does not need front-to-back ordering.
bool ComputeDistanceSorting(int32_t opaqueSortMode, bool frontToBackUnneeded);

bool ForwardOpaquePassLess(const ForwardPassSortInput& input, const ForwardPassEntry& a, const ForwardPassEntry& b);
bool ForwardTransparentPassLess(const ForwardPassSortInput& input, const ForwardPassEntry& a, const ForwardPassEntry& b);

void SortForwardOpaquePasses(const ForwardPassSortInput& input, ForwardPassEntry* passes, size_t count);
// The same where lastOrder holds the order an earlier sort of a list like this one left (a camera
// keeps its opaque list's from frame to frame: the same renderers in the same order mostly sort
// alike). When that order still sorts this list it is taken as it is and the radix passes are
// skipped; otherwise the list is sorted. The list comes out exactly as the sort above gives, and
// this sort's order is left in lastOrder (lists of fewer than 64 passes neither read nor write it).
void SortForwardOpaquePassesFromLastOrder(const ForwardPassSortInput& input, ForwardPassEntry* passes, size_t count,
                                          dynamic_array<uint32_t>& lastOrder);
void SortForwardTransparentPasses(const ForwardPassSortInput& input, ForwardPassEntry* passes, size_t count);

// The same on a job (no dependency); fenceOut receives its fence.
void ScheduleForwardOpaqueSort(const ForwardPassSortInput& input, JobFence& fenceOut, ForwardPassEntry* passes,
                               size_t count);
void ScheduleForwardTransparentSort(const ForwardPassSortInput& input, JobFence& fenceOut, ForwardPassEntry* passes,
                                    size_t count);
