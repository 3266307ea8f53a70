/*
 * Keeps the list of canvases that updating and drawing start from, and a queue of changed
 * renderers per canvas. MarkRendererDirty fills a queue, and ApplyDirtyRenderers later applies and
 * empties it for one canvas. The free functions at the end drive the frame steps and do nothing
 * while no manager exists. The last marked canvas and its queue are remembered to save a map
 * lookup, so that pair must be dropped whenever the entry is erased.
 */
#include "Runtime/UI/CanvasManager.h"

#include <algorithm>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace UI
{
namespace
{
constinit CanvasManager* s_Manager = nullptr;
constinit WillRenderCanvasesCallback s_WillRenderCanvases = nullptr;
}  // namespace

void SetWillRenderCanvasesCallback(WillRenderCanvasesCallback callback) { s_WillRenderCanvases = callback; }

CanvasManager& CanvasManager::Get()
{
    VEXRA_ASSERT(s_Manager != nullptr);
    return *s_Manager;
}

CanvasManager* CanvasManager::GetIfExists() { return s_Manager; }

void CanvasManager::Create()
{
    if (s_Manager == nullptr)
        s_Manager = new CanvasManager();
}

void CanvasManager::Destroy()
{
    delete s_Manager;
    s_Manager = nullptr;
}

bool CanvasManager::Contains(const Canvas& canvas) const
{
    return std::find(m_RootList.begin(), m_RootList.end(), &canvas) != m_RootList.end();
}

void CanvasManager::AddCanvas(Canvas& canvas)
{
    if (Contains(canvas))
        return;
    if (canvas.GetRenderMode() == kRenderModeScreenSpaceOverlay)
    {
        const int16_t order = canvas.GetSortingOrder();
        // Stops at the first higher order, so equal orders keep their order of arrival: adding
        // order 1 to 0, 1, 3 puts it just before the 3.
        auto it = std::find_if(m_RootList.begin(), m_RootList.end(),
                               [order](Canvas* other) { return other->GetSortingOrder() > order; });
        m_RootList.insert(it, &canvas);
        return;
    }
    m_RootList.push_back(&canvas);
}

void CanvasManager::RemoveCanvas(Canvas& canvas)
{
    auto it = std::find(m_RootList.begin(), m_RootList.end(), &canvas);
    if (it != m_RootList.end())
        m_RootList.erase(it);
    // Done even when the canvas was not in the list, since the queue is keyed by its pointer.
    EraseDirtyRenderers(&canvas);
}

void CanvasManager::EraseDirtyRenderers(Canvas* canvas)
{
    // The remembered list points into the map entry erased below and would dangle.
    if (canvas == m_LastMarkedCanvas)
    {
        m_LastMarkedCanvas = nullptr;
        m_LastMarkedList = nullptr;
    }
    m_DirtyRenderers.erase(canvas);
}

void CanvasManager::SortRootList() { std::sort(m_RootList.begin(), m_RootList.end(), &CanvasRootListLess); }

void CanvasManager::MarkRendererDirty(CanvasRenderer& renderer)
{
    Canvas* canvas = renderer.GetCanvas();
    if (canvas == nullptr)
        return;
    GameObject* go = canvas->GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return;
    std::vector<CanvasRenderer*>& marked = canvas == m_LastMarkedCanvas ? *m_LastMarkedList : m_DirtyRenderers[canvas];
    m_LastMarkedCanvas = canvas;
    m_LastMarkedList = &marked;
    // Only a repeat directly after itself is filtered: marking A, A, B, A queues A, B, A.
    if (marked.empty() || marked.back() != &renderer)
        marked.push_back(&renderer);
}

void CanvasManager::UnmarkRendererDirty(CanvasRenderer& renderer)
{
    // Looks under the renderer's current canvas, so it must run before that canvas changes. All
    // copies are removed, but the entry stays, which keeps the remembered list pointer valid.
    auto it = m_DirtyRenderers.find(renderer.GetCanvas());
    if (it != m_DirtyRenderers.end())
        it->second.erase(std::remove(it->second.begin(), it->second.end(), &renderer), it->second.end());
}

bool CanvasManager::IsRendererQueued(const CanvasRenderer& renderer) const
{
    auto it = m_DirtyRenderers.find(renderer.GetCanvas());
    return it != m_DirtyRenderers.end() && std::find(it->second.begin(), it->second.end(), &renderer) != it->second.end();
}

void CanvasManager::ApplyDirtyRenderers(Canvas& canvas)
{
    auto it = m_DirtyRenderers.find(&canvas);
    if (it == m_DirtyRenderers.end())
        return;
    // Applying marks nothing (the list does not grow while it is walked); it is emptied afterwards.
    for (CanvasRenderer* renderer : it->second)
        renderer->ApplyDirtyChanges();
    // Clearing instead of erasing keeps the map entry that m_LastMarkedList may point to.
    it->second.clear();
}

void CanvasManager::UpdateRootRectTransforms(bool placeCamera)
{
    // The list may also hold canvases that are not root canvases; those are passed over.
    for (size_t i = 0; i < m_RootList.size(); ++i)
        if (m_RootList[i]->IsRootCanvas())
            m_RootList[i]->UpdateCanvasRectTransform(placeCamera);
}

void CanvasManager::PlaceCameraCanvases()
{
    for (size_t i = 0; i < m_RootList.size(); ++i)
        if (m_RootList[i]->IsRootCanvas() && m_RootList[i]->GetRenderMode() == kRenderModeScreenSpaceCamera)
            m_RootList[i]->PlaceCameraCanvas();
}

void CanvasManager::WillRenderCanvases()
{
    // Runs ahead of the loop, so what the callback changes is in place before any canvas updates.
    if (s_WillRenderCanvases != nullptr)
        s_WillRenderCanvases();
    for (size_t i = 0; i < m_RootList.size(); ++i)
        m_RootList[i]->UpdateCanvas();
}

void CanvasUpdateRectTransformsEarly()
{
    if (CanvasManager* manager = CanvasManager::GetIfExists())
        manager->UpdateRootRectTransforms(false);
}

void CanvasUpdateRectTransformsLate()
{
    if (CanvasManager* manager = CanvasManager::GetIfExists())
        manager->UpdateRootRectTransforms(false);
}

void CanvasWillRenderCanvases()
{
    if (CanvasManager* manager = CanvasManager::GetIfExists())
    {
        // Camera canvases are placed first, so the callback and the updates work with their new
        // placement.
        manager->PlaceCameraCanvases();
        manager->WillRenderCanvases();
    }
}
}  // namespace UI
