#pragma once
// SharedRendererScene: the self-contained snapshot of one culled camera view that the render loop
// draws from: the visible renderers flattened into render nodes, the preparation job of the
// camera's rendering path with what it writes, a copy of the player-side 28-byte records and a
// reference on the shared lightmap data. It is reference counted, so render jobs and the graphics
// side can keep it after the camera's culling results are gone.
//
//     SharedRendererScene* scene = VEXRA_NEW(SharedRendererScene, MemLabel::TempJobAlloc)(MemLabel::TempJobAlloc);
//     ... the culling results fill it on the main thread (queue, preparation job, copies) ...
//     scene->Retain();                    // a render job that outlives the render call
//     scene->Release();                   // each holder; the last one destroys it
//
// Destruction (on whichever thread releases last) first waits for the preparation job, then
// releases the lightmap data and destroys the members in reverse order. The members are written
// only while the scene is filled on the main thread and only read afterwards.
#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Platform/RenderGroupRecords.h"

// One record of the player-side array the scene copies at creation: the render-group registry's
// 28-byte record of one top-level group (position, scale, sort key).
using SharedRendererSceneRecord = RenderGroupRecord;

class SharedRendererScene : public ThreadSharedObject
{
public:
    // Reference count 1; both queues and every array empty under label; no fence, no lightmap data.
    explicit SharedRendererScene(MemoryLabel label);
    ~SharedRendererScene() override;

    // The visible renderers' nodes (the camera path fills it), and a second queue of the same kind.
    RenderNodeQueue& GetRenderNodeQueue() { return m_RenderNodeQueue; }
    const RenderNodeQueue& GetRenderNodeQueue() const { return m_RenderNodeQueue; }
    RenderNodeQueue& GetSecondRenderNodeQueue() { return m_SecondRenderNodeQueue; }

    // The render loop's preparation job on this scene for the camera's rendering path; the scene
    // waits for it before it goes.
    JobFence& GetPreparationFence() { return m_PreparationFence; }
    MemoryLabel GetPreparationLabel() const { return m_PreparationLabel; }
    void SetPreparationLabel(MemoryLabel label) { m_PreparationLabel = label; }
    // What that preparation writes (index 0 or 1).
    dynamic_array<int32_t>& GetPreparedArray(int32_t index) { return index == 0 ? m_PreparedFirst : m_PreparedSecond; }

    void CopyPlayerRecords(const SharedRendererSceneRecord* records, size_t count) { m_PlayerRecords.assign(records, records + count); }
    const dynamic_array<SharedRendererSceneRecord>& GetPlayerRecords() const { return m_PlayerRecords; }

    // Takes a reference on data (null allowed) and lets go of the one held before.
    void SetSharedLightmapData(ThreadSharedObject* data);
    ThreadSharedObject* GetSharedLightmapData() const { return m_SharedLightmapData; }

private:
    RenderNodeQueue m_RenderNodeQueue;
    RenderNodeQueue m_SecondRenderNodeQueue;
    JobFence m_PreparationFence;
    MemoryLabel m_PreparationLabel;
    dynamic_array<int32_t> m_PreparedFirst;
    dynamic_array<int32_t> m_PreparedSecond;
    dynamic_array<SharedRendererSceneRecord> m_PlayerRecords;
    ThreadSharedObject* m_SharedLightmapData = nullptr;
};
