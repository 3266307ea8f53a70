#pragma once
// The LOD group manager: one compact record per LOD group and, per camera, which levels of every
// group are shown and how far a fade between two levels has progressed. Render-node set-up turns
// a camera's result into the LOD fade a node carries (ComputeLODFade of the renderer's level mask
// with its group's entry).
//
//     LODGroupManager* manager = GetLODGroupManager();          // null before start-up
//     LODCameraParameters params{orthographic, position, fieldOfView, orthographicSize};
//     LODDataArray lods = GetCameraLODData(*manager, params, camera, timeManagerDeltaTime);
//     const float fade = ComputeLODFade(rendererMask, lods.masks[group], lods.fades[group]);
//     ...
//     PurgeStaleCameraData(*manager);                           // once a frame
//     RemoveCameraData(*manager, camera);                       // when the camera is destroyed
//
// Group record k belongs to group k; record 0 is an all-zero placeholder the walk skips. A level
// mask has bit i set when level i is shown; the bit whose number equals the level count marks the
// last level fading out. A camera's data is made on its first request, refreshed at most once per
// 0.001 s and dropped when unused for longer than the cross-fade duration. Whoever adds group
// records resizes nothing: an update grows a camera's arrays (zero-filled) to the record count.
//
// One global manager exists between start-up and shut-down (RegisterLODGroupManagerInitCleanup);
// it takes index 0 from the LOD manager index registry, and managers the scene makes take the
// later ones. Main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/VersionedHandleTable.h"

enum : uint32_t
{
    kMaxLODLevels = 8,
    // Fade words other than a positive float (the width of the cross-fade band below the threshold).
    kLODFadePercentage = 0x80000000u,
    kLODFadeAnimatedFiner = 0x80000001u,     // animated cross-fade when getting finer
    kLODFadeAnimatedBoth = 0x80000003u,      // animated cross-fade in both directions
};

// One group as the manager walks it: 26 32-bit fields.
struct LODGroupRecord
{
    float referencePoint[3];          // world position whose distance to the camera is measured
    float lowerBound;                 // start of level 0's range in percentage fade
    float cullThreshold;              // at or beyond it no level is shown
    uint32_t levelCount;              // at most kMaxLODLevels
    float thresholds[kMaxLODLevels];  // level i is usable while the metric is below threshold i
    uint32_t fadeWords[kMaxLODLevels];
    uint32_t reserved0[2];
    uint32_t forcedMask;              // non-zero: these levels are shown whatever the distance
    uint32_t reserved1;
};
static_assert(sizeof(LODGroupRecord) == 26 * 4);

// What a camera tells the manager about itself.
struct LODCameraParameters
{
    bool orthographic = false;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;        // vertical, degrees
    float orthographicSize = 5.0f;
};

struct LODCameraData
{
    explicit LODCameraData(const void* forCamera);
    const void* camera;
    double lastUpdate = 0.0;          // seconds since start-up
    bool updated = false;             // false until the first update
    dynamic_array<uint8_t> masks;     // one per group record
    dynamic_array<float> fades;       // one per group record
};

// One camera's result: entry k for group record k.
struct LODDataArray
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    size_t count = 0;
};

class LODGroupManager
{
public:
    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    dynamic_array<LODGroupRecord>& GetGroupRecords() { return m_Records; }
    const dynamic_array<LODGroupRecord>& GetGroupRecords() const { return m_Records; }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level < 0 ? 0 : level; }
    float GetCrossFadeDuration() const { return m_CrossFadeDuration; }
    void SetCrossFadeDuration(float seconds) { m_CrossFadeDuration = seconds; }

    size_t GetCameraDataCount() const { return m_CameraData.size(); }
    // The clock the refresh and the purge read; GetTimeSinceStartup unless replaced.
    void SetClock(double (*clock)()) { m_Clock = clock; }
    double Now() const { return m_Clock(); }

    // Updates one camera's masks and fades from its parameters.
    void CalculateLODs(LODCameraData& data, const LODCameraParameters& params, float timeStep) const;

private:
    friend LODDataArray GetCameraLODData(LODGroupManager&, const LODCameraParameters&, const void*, float);
    friend void PurgeStaleCameraData(LODGroupManager&);
    friend void RemoveCameraData(LODGroupManager&, const void*);

    int32_t m_ManagerIndex;
    dynamic_array<LODGroupRecord> m_Records;
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
    float m_CrossFadeDuration = 0.5f;
    dynamic_array<LODCameraData*> m_CameraData;
    double (*m_Clock)();
};

// The global manager, or null before start-up and after shut-down.
LODGroupManager* GetLODGroupManager();
// Enters the global manager's creation and destruction into the start-up and clean-up list.
void RegisterLODGroupManagerInitCleanup();
// What that record runs: creation does nothing while the manager exists; destruction frees it
// with its camera data and clears the index registry.
void CreateLODGroupManager();
void DestroyLODGroupManager();
// The registry LOD managers take their indices from (made on first use, cleared at shut-down).
VersionedHandleTable& GetLODManagerIndexRegistry();

// Fills the LOD managers of a camera beyond the first (the scene's own managers).
using LODSceneHook = void (*)(const void* camera, LODGroupManager** managers, size_t count);
void SetLODSceneHook(LODSceneHook hook);
// out: one entry per registry slot, zero-filled; entry 0 the global manager; the scene hook fills
// the rest unless bit 0 of flags is set.
void GetLODManagersForCamera(const void* camera, dynamic_array<LODGroupManager*>& out, uint32_t flags);

// The camera's masks and fades, made on the first request and updated unless updated less than
// 0.001 s ago. timeStep is the time manager's frame step (seconds).
LODDataArray GetCameraLODData(LODGroupManager& manager, const LODCameraParameters& params, const void* camera,
                              float timeStep);
void PurgeStaleCameraData(LODGroupManager& manager);
void RemoveCameraData(LODGroupManager& manager, const void* camera);

// Level selection of one group record: mask and fade are the previous values in and the new out.
void SelectLOD(const LODGroupRecord& record, int32_t firstLevel, uint32_t firstBit, float metric, float fadeStep,
               uint8_t& mask, float& fade);
// The animated cross-fade towards level bit b; false when it does not apply.
bool AnimateCrossFade(uint32_t fadeWord, uint32_t levelBit, uint8_t& mask, float& fade, float fadeStep);
// The LOD fade of a node with level mask nodeMask in a group whose entry is (activeMask, fade).
float ComputeLODFade(uint32_t nodeMask, uint32_t activeMask, float fade);

// A LOD group as a renderer sees it: its index and, per level, the instance ids of its renderers.
struct LODGroup
{
    int32_t groupIndex = 0;
    dynamic_array<int32_t> renderers;                 // instance ids
    dynamic_array<dynamic_array<int32_t>> levels;     // per level, renderer instance ids
};

struct RendererLODMask
{
    int32_t groupIndex;
    uint32_t mask;                    // bit i (mod 32) for each level listing the renderer
};

// Swaps the last renderer into the removed one's place; nothing when it is absent.
void RemoveRendererFromLODGroup(LODGroup& group, int32_t rendererInstanceId);
// A null group gives index 0 and mask 0; a null renderer is looked up as id 0.
RendererLODMask GetRendererLODMask(const LODGroup* group, int32_t rendererInstanceId);
