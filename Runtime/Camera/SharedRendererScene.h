#pragma once
// SharedRendererScene: the self-contained snapshot of one culled camera view that the render loop
// draws from: the visible renderers flattened into render nodes, the camera's active lights, the
// preparation job of the camera's rendering path with what it writes (the per-object light lists), a copy of the player-side 28-byte records and a
// reference on the shared lightmap data. It is reference counted, so render jobs and the graphics
// side can keep it after the camera's culling results are gone.
//
//     SharedRendererScene* scene = VEXRA_NEW(SharedRendererScene, MemLabel::TempJobAlloc)(MemLabel::TempJobAlloc);
//     ... the culling results fill it on the main thread (queue, preparation job, copies) ...
//     scene->Retain();                    // a render job that outlives the render call
//     scene->Release();                   // each holder; the last one destroys it
//
// Destruction (on whichever thread releases last) first waits for the preparation job, then
// releases the lightmap data, the active lights' references and destroys the members in reverse
// order. The members are written
// only while the scene is filled on the main thread and only read afterwards.
#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/ActiveLight.h"
#include "Runtime/Camera/PerObjectLights.h"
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

    // The camera's active lights (each record's reference on its light data is the scene's own)
    // and their summary.
    const dynamic_array<ActiveLight>& GetActiveLights() const { return m_ActiveLights; }
    const ActiveLightSummary& GetActiveLightSummary() const { return m_ActiveLightSummary; }
    // Copies the records, taking a reference on each light's data, and the summary.
    void SetActiveLights(const dynamic_array<ActiveLight>& lights, const ActiveLightSummary& summary);

    // The render loop's preparation job on this scene for the camera's rendering path (the
    // per-object light lists); the scene waits for it before it goes.
    JobFence& GetPreparationFence() { return m_PreparationFence; }
    MemoryLabel GetPreparationLabel() const { return m_PreparationLabel; }
    void SetPreparationLabel(MemoryLabel label) { m_PreparationLabel = label; }
    // Schedules the per-object light lists of the first queue's nodes for the rendering path.
    void PrepareLightLists(int32_t renderingPath);
    // The forward loops' per-node light lists: wait on the preparation fence first.
    const PerObjectLightLists& GetLightLists() const { return m_LightLists; }

    void CopyPlayerRecords(const SharedRendererSceneRecord* records, size_t count) { m_PlayerRecords.assign(records, records + count); }
    const dynamic_array<SharedRendererSceneRecord>& GetPlayerRecords() const { return m_PlayerRecords; }

    // Takes a reference on data (null allowed) and lets go of the one held before.
    void SetSharedLightmapData(ThreadSharedObject* data);
    ThreadSharedObject* GetSharedLightmapData() const { return m_SharedLightmapData; }

private:
    RenderNodeQueue m_RenderNodeQueue;
    RenderNodeQueue m_SecondRenderNodeQueue;
    dynamic_array<ActiveLight> m_ActiveLights;
    ActiveLightSummary m_ActiveLightSummary;
    JobFence m_PreparationFence;
    MemoryLabel m_PreparationLabel;
    PerObjectLightLists m_LightLists;
    dynamic_array<SharedRendererSceneRecord> m_PlayerRecords;
    ThreadSharedObject* m_SharedLightmapData = nullptr;
};
