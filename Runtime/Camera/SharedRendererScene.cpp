/*
 * Holds the render nodes, active lights and per-object light lists of a scene. SetActiveLights
 * stores the lights and summary from which PrepareLightLists then builds the lists, with
 * m_PreparationFence marking that work.
 */
#include "Runtime/Camera/SharedRendererScene.h"

#include "Runtime/Core/Threads/JobQueue.h"

SharedRendererScene::SharedRendererScene(MemoryLabel label)
    : ThreadSharedObject(label),
      m_RenderNodeQueue(label),
      m_SecondRenderNodeQueue(label),
      m_ActiveLights(MemLabel::TempJobAlloc),
      m_PreparationLabel(label),
      m_LightLists(label),
      m_PlayerRecords(label)
{
}

SharedRendererScene::~SharedRendererScene()
{
    // Preparation may still be using the nodes and lights, so it has to finish before they are
    // released.
    if (!m_PreparationFence.IsEmpty())
        JobFence::Sync(m_PreparationFence);
    SetSharedLightmapData(nullptr);
    ReleaseActiveLights(m_ActiveLights);
    // The members go in reverse order: the record copy, the light lists, the lights, the queues.
}

void SharedRendererScene::SetActiveLights(const dynamic_array<ActiveLight>& lights, const ActiveLightSummary& summary)
{
    ReleaseActiveLights(m_ActiveLights);
    CopyActiveLights(lights.data(), lights.size(), m_ActiveLights);
    m_ActiveLightSummary = summary;
}

void SharedRendererScene::PrepareLightLists(int32_t renderingPath)
{
    // An earlier preparation fills the same lists, so it must end before a new one starts.
    JobFence::Sync(m_PreparationFence);
    ComputePerObjectLights(m_PreparationFence, JobFence(), renderingPath, m_RenderNodeQueue.GetNodes(),
                           m_RenderNodeQueue.GetNodeCount(), m_ActiveLights, m_ActiveLightSummary, m_LightLists);
}

void SharedRendererScene::SetSharedLightmapData(ThreadSharedObject* data)
{
    // Retaining before releasing keeps the object alive when the same pointer is set again.
    if (data != nullptr)
        data->Retain();
    if (m_SharedLightmapData != nullptr)
        m_SharedLightmapData->Release();
    m_SharedLightmapData = data;
}
