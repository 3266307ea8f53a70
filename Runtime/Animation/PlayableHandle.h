#pragma once
// A playable's handle: the node it names and the node's version when the handle was made. The
// handle is valid while the node lives with that version; a node bumps its version when it is
// destroyed or reused, so old handles stop being valid without pointing anywhere new.
//
// This is the least form the scripting interface needs until the playable graphs are built: the
// node carries only its version, and nothing in the engine makes nodes yet.
#include <cstdint>

struct PlayableNode
{
    uint32_t m_Version = 0;
};

struct HandleOfPlayable
{
    PlayableNode* m_Node = nullptr;
    uint32_t m_Version = 0;

    bool IsValid() const { return m_Node != nullptr && m_Node->m_Version == m_Version; }
};
