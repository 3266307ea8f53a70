#include "Runtime/Camera/SharedRendererScene.h"

#include "Runtime/Core/Threads/JobQueue.h"

SharedRendererScene::SharedRendererScene(MemoryLabel label)
    : ThreadSharedObject(label),
      m_RenderNodeQueue(label),
      m_SecondRenderNodeQueue(label),
      m_PreparationLabel(label),
      m_PreparedFirst(label),
      m_PreparedSecond(label),
      m_PlayerRecords(label)
{
}

SharedRendererScene::~SharedRendererScene()
{
    if (!m_PreparationFence.IsEmpty())
        JobFence::Sync(m_PreparationFence);
    SetSharedLightmapData(nullptr);
    // The members go in reverse order: the record copy, the prepared arrays, then the queues.
}

void SharedRendererScene::SetSharedLightmapData(ThreadSharedObject* data)
{
    if (data != nullptr)
        data->Retain();
    if (m_SharedLightmapData != nullptr)
        m_SharedLightmapData->Release();
    m_SharedLightmapData = data;
}
