#pragma once
// The render loop's queue of render nodes for one culling pass, with the per-node data the
// renderer types allocate for their draw callbacks (8-byte aligned pieces from pages of at least
// 32 KiB that live as long as the queue).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/RenderLoop/RenderNode.h"

class RenderNodeQueue
{
public:
    enum : size_t
    {
        kMinimumPageSize = 32 * 1024,
    };

    explicit RenderNodeQueue(MemoryLabel label = MemLabel::Renderer);
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    RenderNode& AddNode();
    size_t GetNodeCount() const { return m_Nodes.size(); }
    RenderNode& GetNode(size_t index) { return m_Nodes[index]; }
    const RenderNode& GetNode(size_t index) const { return m_Nodes[index]; }

    // size rounded up to 8 bytes; a piece too large for the current page starts a new one.
    void* AllocateNodeData(size_t size);
    // Drops the nodes and frees the data pages.
    void Clear();

private:
    struct Page
    {
        uint8_t* data;
        size_t size;
        size_t used;
    };

    MemoryLabel m_Label;
    dynamic_array<RenderNode> m_Nodes;
    dynamic_array<Page> m_Pages;
};
