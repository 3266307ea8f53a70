#pragma once
// The collection of unused assets, as far as its roots go: the collector state that the
// collectGarbageRoots callbacks (GlobalCallbacks.h) receive, and the mark step they call for
// every instance id they keep alive. The collection itself (finding live objects, following
// references, destroying the unmarked assets) extends this state.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

class GarbageCollectorState
{
public:
    explicit GarbageCollectorState(MemoryLabel label = MemLabel::TempAlloc) : m_Roots(label) {}

    // The ids marked as roots, in marking order.
    const dynamic_array<int32_t>& GetRoots() const { return m_Roots; }

private:
    friend void MarkInstanceIDAsRoot(int32_t instanceID, GarbageCollectorState& collector);
    dynamic_array<int32_t> m_Roots;
};

// Marks the object of the id as reachable (the collection keeps it); 0 marks nothing.
void MarkInstanceIDAsRoot(int32_t instanceID, GarbageCollectorState& collector);
// Asks every collectGarbageRoots callback for its roots.
void CollectGarbageRoots(GarbageCollectorState& collector);
