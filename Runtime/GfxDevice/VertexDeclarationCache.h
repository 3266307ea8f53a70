#pragma once
// Every device turns a vertex channel layout into a back-end vertex declaration exactly once and
// hands the same object out afterwards. The back ends derive their caches from this one and
// supply CreateVertexDeclaration and DestroyVertexDeclaration.
//
// Lookups may come from any thread (render jobs and the main thread). A hit in the main map takes
// no lock; a miss creates the declaration under the mutex into a side map, and
// MergePendingDeclarations folds the side map into the main map at a quiet point of the frame
// (end of frame after the render jobs were synced, or destruction), on the owning device's thread
// while no lookups run. Creation happens under the mutex, so two threads asking for the same new
// layout get one declaration.
#include <map>

#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/VertexData/VertexChannelLayout.h"

class VertexDeclaration
{
public:
    explicit VertexDeclaration(const VertexChannelLayout& source) : layout(source) {}
    virtual ~VertexDeclaration();
    VertexChannelLayout layout;
};

class VertexDeclarationCache
{
public:
    VertexDeclarationCache();
    // Derived caches call DestroyAllDeclarations in their own destructor (it calls their
    // DestroyVertexDeclaration); the base only frees the maps.
    virtual ~VertexDeclarationCache();
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    // Never null for a valid layout; the same pointer for equal layouts during the cache's life.
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout);
    void MergePendingDeclarations();
    // Merges, then destroys every declaration in layout order and empties the cache.
    void DestroyAllDeclarations();

    size_t GetMainCount() const { return m_Main.size(); }
    size_t GetPendingCount() const { return m_Pending.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    using Map = std::map<VertexChannelLayout, VertexDeclaration*, std::less<VertexChannelLayout>,
                         stl_allocator<std::pair<const VertexChannelLayout, VertexDeclaration*>>>;
    Map m_Main;
    Map m_Pending;
    Mutex m_Mutex;
};
