#include "Runtime/Camera/RenderNodeQueue.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"

RenderNodeQueue::RenderNodeQueue(MemoryLabel label) : m_Label(label), m_Nodes(label), m_Pages(label)
{
}

RenderNodeQueue::~RenderNodeQueue()
{
    Clear();
}

RenderNode& RenderNodeQueue::AddNode()
{
    m_Nodes.emplace_back();
    return m_Nodes.back();
}

void* RenderNodeQueue::AllocateNodeData(size_t size)
{
    const size_t rounded = (size + 7) & ~size_t(7);
    if (m_Pages.empty() || m_Pages.back().size - m_Pages.back().used < rounded)
    {
        const size_t pageSize = std::max<size_t>(kMinimumPageSize, rounded);
        Page page;
        page.data = static_cast<uint8_t*>(VEXRA_MALLOC_ALIGNED(m_Label, pageSize, 16));
        page.size = pageSize;
        page.used = 0;
        m_Pages.push_back(page);
    }
    Page& page = m_Pages.back();
    void* result = page.data + page.used;
    page.used += rounded;
    return result;
}

void RenderNodeQueue::Clear()
{
    for (Page& page : m_Pages)
        VEXRA_FREE(m_Label, page.data);
    m_Pages.clear();
    m_Nodes.clear();
}
