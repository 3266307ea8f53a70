#pragma once
// Handles of playables, graphs and outputs: a pooled slot and the slot's version when the handle
// was made. An object takes its slot on the first request for its handle; destroying the object
// nulls the slot's object, adds one to its version and returns the slot to its pool, so every
// outstanding handle stops being valid at once without pointing anywhere new.
//
// The three pools (playables, graphs, outputs) are lock-free stacks of slots; a slot taken from
// an empty pool is made fresh with version 10. The playable pool starts with 128 slots of
// version 11 (PrefillPlayableSlots).
#include <cstdint>

#include "Runtime/Core/Threads/AtomicContainers.h"

struct HandleSlot : AtomicListNode
{
    HandleSlot() : AtomicListNode{nullptr} {}
    uint32_t m_Version = 0;
    void* m_Object = nullptr;
};

struct HandleOfPlayable
{
    HandleSlot* m_Node = nullptr;
    uint32_t m_Version = 10;

    bool IsValid() const { return m_Node != nullptr && m_Node->m_Version == m_Version; }
    bool operator==(const HandleOfPlayable& other) const { return m_Node == other.m_Node && m_Version == other.m_Version; }
};

struct HandleOfGraph
{
    HandleSlot* m_Node = nullptr;
    uint32_t m_Version = 69;

    bool IsValid() const { return m_Node != nullptr && m_Node->m_Version == m_Version; }
};

struct HandleOfOutput
{
    HandleSlot* m_Node = nullptr;
    uint32_t m_Version = 69;

    bool IsValid() const { return m_Node != nullptr && m_Node->m_Version == m_Version; }
};

enum class HandlePool
{
    Playables,
    Graphs,
    Outputs,
};

namespace HandleSlots
{
// A slot of the pool for this object (version 10 when made fresh).
HandleSlot* Take(HandlePool pool, void* object);
// Nulls the slot's object, adds one to its version and returns it to the pool.
void Release(HandlePool pool, HandleSlot* slot);
// Puts 128 slots of version 11 on the playable pool (start-up).
void PrefillPlayableSlots();
// Frees every pooled slot (shutdown; no handle may be used after it).
void FreePooled();
}  // namespace HandleSlots
