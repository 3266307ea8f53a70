/*
 * Finds a layout in m_Main without locking, then in m_Pending under the mutex, and creates a
 * declaration when both miss.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

VertexDeclaration::~VertexDeclaration() = default;

VertexDeclarationCache::VertexDeclarationCache()
    : m_Main(Map::allocator_type(MemLabel::VertexData)), m_Pending(Map::allocator_type(MemLabel::VertexData))
{
}

VertexDeclarationCache::~VertexDeclarationCache() = default;

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    const auto hit = m_Main.find(layout);
    if (hit != m_Main.end())
        return hit->second;
    Mutex::AutoLock lock(m_Mutex);
    const auto pending = m_Pending.find(layout);
    if (pending != m_Pending.end())
        return pending->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_Pending.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::MergePendingDeclarations()
{
    Mutex::AutoLock lock(m_Mutex);
    // merge relinks the map nodes, so declaration pointers already handed out stay valid.
    m_Main.merge(m_Pending);
    m_Pending.clear();
}

void VertexDeclarationCache::DestroyAllDeclarations()
{
    // Declarations still in the side map would be missed by the loop below, and so leak, without
    // this merge.
    MergePendingDeclarations();
    for (auto& entry : m_Main)
        DestroyVertexDeclaration(entry.second);
    m_Main.clear();
}
