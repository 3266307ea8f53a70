#pragma once
// RendererTransformSync: keeps every renderer's transform cache (world matrix, previous world
// matrix, world and local boxes, transform type) current. Each renderer type registers a handler
// and a transform-change system; once per culling pass Update asks the transform change dispatch
// for the transforms that changed since the last pass and lets each type's handler recompute the
// caches of the renderers on them, in parallel jobs. SyncRenderer brings one renderer up to date
// between passes, and only when its transform is marked changed.
//
// Registration, Update and SyncRenderer run on the main thread; handlers on job workers, each
// renderer's cache written by one job per update.
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Objects/Transform/TransformHierarchy.h"

class RendererScene;
class Renderer;

// The standard job data: the scene's world boxes (one per handle), the job's frame stamp and
// system.
struct RendererTransformJobData
{
    AABB* bounds;
    int32_t frameStamp;
    // The transform-change system of the job: the renderers of the types on it are updated.
    int16_t system;
    // Set when bounds is one scratch box (a single renderer synchronised out of the scene).
    uint8_t scratchBounds;
    uint8_t unused;
};
static_assert(sizeof(RendererTransformJobData) == 16);

using RendererTransformHandler = void (*)(void* jobData, int32_t ignored, const TransformAccess* records, uint32_t count);
using RendererBatchJobDataCreator = void* (*)(RendererScene& scene, MemoryLabel label);
using RendererSingleJobDataCreator = void* (*)(RendererScene& scene, Renderer& renderer, MemoryLabel label);
using RendererJobDataDestroyer = void (*)(void* jobData, MemoryLabel label);
using RendererFrameCallback = void (*)(RendererScene& scene, int32_t frame);

class RendererTransformSync
{
public:
    RendererTransformSync();

    // The instance of the running program; null outside the renderer class's life.
    static RendererTransformSync* Get();
    static void Create();
    static void Destroy();
    // What a renderer class's initialisation does for its type: the sync made when missing (the
    // class list may initialise the class before the renderer base, which makes it) and the type
    // registered with the standard handler and job data.
    static void RegisterStandardType(int32_t type);

    // Types registering the same handler, batch creator and destroyer share one system.
    void RegisterType(int32_t type, RendererTransformHandler handler, RendererBatchJobDataCreator batchCreator,
                      RendererSingleJobDataCreator singleCreator, RendererJobDataDestroyer destroyer);
    void SetFrameCallback(int32_t type, RendererFrameCallback callback);
    void CallFrameCallbacks(RendererScene& scene);

    // The per-pass update of every changed transform's renderers, then the once-a-frame catch-up
    // of renderers that did not move.
    void Update(RendererScene& scene);
    // One renderer, when its transform is marked changed (or its type has no system).
    void SyncRenderer(Renderer& renderer, RendererScene& scene);
    const RendererTransformCache& SyncAndGetTransformCache(Renderer& renderer, RendererScene& scene);
    AABB SyncAndGetWorldAABB(Renderer& renderer, RendererScene& scene);
    AABB SyncAndGetLocalAABB(Renderer& renderer, RendererScene& scene);

    // Entering and leaving the scene: the transform's interest in the type's system; Watch then
    // marks the transform changed so the next update fills the caches.
    void Watch(Renderer& renderer);
    void Unwatch(Renderer& renderer);
    // Marks the renderer's transform changed for the renderer systems.
    void MarkChanged(Renderer& renderer);

    // The player loop's count of rendered frames.
    void AdvanceFrame() { ++m_FrameCounter; }
    int32_t GetFrameCounter() const { return m_FrameCounter; }
    int32_t GetSystem(int32_t type) const { return m_Types[type].system; }
    RendererTransformHandler GetHandler(int32_t type) const { return m_Types[type].handler; }

    // The standard job functions, and the standard handler for renderers whose local box is set
    // on them (Renderer::SetLocalAABB).
    static void* CreateBatchJobData(RendererScene& scene, MemoryLabel label);
    static void* CreateSingleJobData(RendererScene& scene, Renderer& renderer, MemoryLabel label);
    static void InitializeJobData(RendererTransformJobData& data, RendererScene& scene);
    static void DestroyJobData(void* jobData, MemoryLabel label);
    static void StandardHandler(void* jobData, int32_t ignored, const TransformAccess* records, uint32_t count);
    // The handlers' walk: for each changed transform, each renderer on it whose type is on the
    // job's system, with the transform's world matrix and type (computed once per transform).
    using RendererVisitor = void (*)(Renderer& renderer, const RendererTransformJobData& job, const Matrix4x4f& world,
                                     int32_t transformType);
    static void ForEachChangedRenderer(const RendererTransformJobData& job, const TransformAccess* records, uint32_t count,
                                       RendererVisitor visit);
    // Writes one renderer's cache from its new world matrix and type (the handlers' common step).
    static void UpdateRendererCache(Renderer& renderer, const RendererTransformJobData& job, const Matrix4x4f& world,
                                    int32_t transformType);
    // The same with both boxes given (renderers whose world box is not their local box moved).
    static void UpdateRendererCacheWithBoxes(Renderer& renderer, const RendererTransformJobData& job, const Matrix4x4f& world,
                                             int32_t transformType, const AABB& worldBox, const AABB& localBox);

private:
    struct TypeEntry
    {
        RendererFrameCallback frameCallback = nullptr;
        int32_t system = -1;
        RendererBatchJobDataCreator batchCreator = nullptr;
        RendererSingleJobDataCreator singleCreator = nullptr;
        RendererJobDataDestroyer destroyer = nullptr;
        RendererTransformHandler handler = nullptr;
        bool ownsSystem = false;
    };

    TypeEntry m_Types[kRendererTypeCount];
    uint32_t m_ChangeMask = 0;
    int32_t m_LastCatchUpFrame = 0;
    int32_t m_FrameCounter = 0;
};

// True when none of the box's six floats is infinite or not a number.
bool IsFinite(const AABB& box);
