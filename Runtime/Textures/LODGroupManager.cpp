/*
 * Chooses, for each camera and LOD group, which levels are shown and how far a fade between two of
 * them has gone. GetCameraLODData finds or makes the camera's data and, when it is due, has
 * CalculateLODs turn the camera parameters into one metric per group, which SelectLOD compares
 * with the group's thresholds. Masks and fades are both input and output: an animated fade goes on
 * from the previous update's values, so they must persist between calls. ComputeLODFade then turns
 * a group's entry into the value for one node. The global manager and the index registry are
 * file-level pointers without locking, and the manager must be destroyed before the registry.
 */
#include "Runtime/Textures/LODGroupManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Utilities/Time.h"

namespace
{
constinit LODGroupManager* s_Manager = nullptr;
constinit VersionedHandleTable* s_Registry = nullptr;
constinit LODSceneHook s_SceneHook = nullptr;

// A camera asked again within this many seconds keeps its result.
constexpr double kRefreshInterval = 0.001;

// The animated fade words have the sign bit set, so as floats they are not above zero and cannot
// be taken for a band width.
bool IsAnimatedFade(uint32_t word) { return word == kLODFadeAnimatedFiner || word == kLODFadeAnimatedBoth; }

// Counts the fade of a shown pair down by one step; the pair ends as `single` once it is spent.
void FadeOut(uint8_t& mask, float& fade, float fadeStep, uint32_t single)
{
    fade -= fadeStep;
    // Written as a negated comparison so that a NaN fade also ends the pair.
    if (!(fade > 0.0f))
    {
        mask = static_cast<uint8_t>(single);
        fade = 0.0f;
    }
}

// Beyond the cull threshold or with no usable level: the last level fades out when it animates.
void SelectBeyondLevels(const LODGroupRecord& record, uint32_t levelCount, float fadeStep, uint8_t& mask, float& fade)
{
    if (levelCount == 0 || !IsAnimatedFade(record.fadeWords[levelCount - 1]))
    {
        mask = 0;
        fade = 0.0f;
        return;
    }
    // Example with 3 levels: last is 4 (level 2), marker is 8 and pair is 12. Mask 4 becomes 12
    // with fade 1, counts down, and ends as 8, where no real level is shown.
    const uint32_t marker = (1u << levelCount) & 0xFFu;
    const uint32_t last = (1u << levelCount) >> 1;
    const uint32_t pair = (marker | last) & 0xFFu;
    if (fadeStep <= 0.0f)
    {
        mask = static_cast<uint8_t>(marker);
        fade = 0.0f;
    }
    else if (mask == last)
    {
        mask = static_cast<uint8_t>(pair);
        fade = 1.0f;
    }
    else if (mask == pair)
        FadeOut(mask, fade, fadeStep, marker);
    else
    {
        // From a mask that is neither the last level nor the pair there is nothing to fade, so the
        // group jumps to the marker. Keeping the marker and not 0 lets AnimateCrossFade see it as
        // the coarser neighbour and fade the last level in when the camera returns.
        mask = static_cast<uint8_t>(marker);
        fade = 0.0f;
    }
}
}  // namespace

LODCameraData::LODCameraData(const void* forCamera)
    : camera(forCamera), masks(MemLabel::Renderer), fades(MemLabel::Renderer)
{
}

LODGroupManager::LODGroupManager()
    : m_ManagerIndex(static_cast<int32_t>(GetLODManagerIndexRegistry().AllocateIndex()) - 1),
      m_Records(MemLabel::Renderer), m_CameraData(MemLabel::Renderer), m_Clock(&GetTimeSinceStartup)
{
    // Record 0 is pushed here so that real groups start at index 1, where the walk in
    // CalculateLODs begins.
    LODGroupRecord placeholder;
    std::memset(&placeholder, 0, sizeof(placeholder));
    m_Records.push_back(placeholder);
}

LODGroupManager::~LODGroupManager()
{
    for (LODCameraData* data : m_CameraData)
        VEXRA_DELETE(data, MemLabel::Renderer);
    m_CameraData.clear_dealloc();
    // Undoes the constructor's subtraction of 1: the registry's own index is one higher than
    // m_ManagerIndex.
    if (s_Registry != nullptr)
        s_Registry->FreeIndex(static_cast<uint32_t>(m_ManagerIndex + 1));
    m_Records.clear_dealloc();
}

void LODGroupManager::CalculateLODs(LODCameraData& data, const LODCameraParameters& params, float timeStep) const
{
    const size_t count = m_Records.size();
    // Arrays only grow, and existing entries keep their values so that running fades are not cut
    // off. New groups start with mask 0.
    if (data.masks.size() < count)
    {
        data.masks.resize_initialized(count, 0);
        data.fades.resize_initialized(count, 0.0f);
    }
    const float size = params.orthographic ? params.orthographicSize
                                           : std::tan(params.fieldOfView * 0.5f * static_cast<float>(M_PI) / 180.0f);
    // Times the distance, this is the height of the view at the group divided by the bias. With a
    // 60 degree field of view and bias 1 it is about 1.155, so a group 10 units away has metric
    // 11.55. A larger bias lowers the metric and keeps finer levels longer.
    const float scale = 2.0f * size / m_LODBias;
    // The share of a full fade that passes in this step: 0.125 s of a 0.5 s duration gives 0.25.
    const float fadeStep = timeStep / m_CrossFadeDuration;
    const int32_t firstLevel = m_MaximumLODLevel;
    // The cap keeps the shift within the 8-bit mask. For a higher first level SelectLOD returns
    // before it uses the bit, because no group has more than 8 usable levels.
    const uint32_t firstBit = 1u << std::min(firstLevel, 7);
    for (size_t k = 1; k < count; ++k)
    {
        const LODGroupRecord& record = m_Records[k];
        float metric = scale;
        if (!params.orthographic)
        {
            const float dx = params.position[0] - record.referencePoint[0];
            const float dy = params.position[1] - record.referencePoint[1];
            const float dz = params.position[2] - record.referencePoint[2];
            metric = scale * std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        SelectLOD(record, firstLevel, firstBit, metric, fadeStep, data.masks[k], data.fades[k]);
    }
}

void SelectLOD(const LODGroupRecord& record, int32_t firstLevel, uint32_t firstBit, float metric, float fadeStep,
               uint8_t& mask, float& fade)
{
    if (record.forcedMask != 0)
    {
        mask = static_cast<uint8_t>(record.forcedMask);
        fade = 0.0f;
        return;
    }
    // A stored count above the array's size walks the levels that exist.
    const uint32_t levelCount = std::min<uint32_t>(record.levelCount, kMaxLODLevels);
    // The negated comparison also sends a NaN metric to the culled case.
    if (static_cast<int64_t>(levelCount) <= firstLevel || !(metric < record.cullThreshold))
    {
        SelectBeyondLevels(record, levelCount, fadeStep, mask, fade);
        return;
    }
    uint32_t bit = firstBit;
    uint32_t level = static_cast<uint32_t>(firstLevel);
    while (level < levelCount && !(record.thresholds[level] > metric))
    {
        ++level;
        bit <<= 1;
    }
    // Reached when the metric lies below the cull threshold but at or beyond the last level's own
    // threshold.
    if (level == levelCount)
    {
        mask = 0;
        fade = 0.0f;
        return;
    }
    const uint32_t word = record.fadeWords[level];
    const float band = std::bit_cast<float>(word);
    const float threshold = record.thresholds[level];
    if (band > 0.0f)
    {
        // With threshold 20, band 2 and metric 19.5, d is 0.5: this level and the next are both
        // shown with fade 0.25. At metric 17 d is 3, so the level is shown alone.
        const float d = threshold - metric;
        mask = static_cast<uint8_t>(d >= band ? bit : bit | (bit << 1));
        fade = d >= band ? 0.0f : d / band;
    }
    else if (word == kLODFadePercentage)
    {
        // Fade is the position inside the level's range: between 10 and 20, metric 15 gives 0.5.
        const float lower = level == 0 ? record.lowerBound : record.thresholds[level - 1];
        mask = static_cast<uint8_t>(bit);
        fade = (metric - lower) / (threshold - lower);
    }
    else if (!IsAnimatedFade(word) || !AnimateCrossFade(word, bit, mask, fade, fadeStep))
    {
        mask = static_cast<uint8_t>(bit);
        fade = 0.0f;
    }
}

bool AnimateCrossFade(uint32_t fadeWord, uint32_t levelBit, uint8_t& mask, float& fade, float fadeStep)
{
    // Without a time step a fade could not advance; false makes SelectLOD switch to the level at
    // once.
    if (fadeStep <= 0.0f)
        return false;
    if (fadeWord == kLODFadeAnimatedBoth)
    {
        // Getting coarser: the fade is the finer level's share, so it starts at 1 and counts down.
        // With a step of 0.25 it runs 1, 0.75, 0.5, 0.25 and ends on the next update.
        const uint32_t finer = levelBit >> 1;
        if (mask == finer)
        {
            mask = static_cast<uint8_t>(levelBit | finer);
            fade = 1.0f;
            return true;
        }
        if (mask == (levelBit | finer))
        {
            FadeOut(mask, fade, fadeStep, levelBit);
            return true;
        }
    }
    // Getting finer: the same share starts at 0 and counts up until the new level stands alone.
    const uint32_t coarser = (levelBit << 1) & 0xFFu;
    if (mask == coarser)
    {
        mask = static_cast<uint8_t>(levelBit | coarser);
        fade = 0.0f;
        return true;
    }
    if (mask == (levelBit | coarser))
    {
        fade += fadeStep;
        if (fade >= 1.0f)
        {
            mask = static_cast<uint8_t>(levelBit);
            fade = 0.0f;
        }
        return true;
    }
    // The previous mask is no neighbour of this level, as after a jump over several levels, so the
    // caller switches without a fade.
    return false;
}

float ComputeLODFade(uint32_t nodeMask, uint32_t activeMask, float fade)
{
    const uint32_t active = activeMask & 0xFFu;
    const int bits = std::popcount(active);
    // A single level carries its percentage fade as a negative value, which sets it apart from the
    // positive cross-fade values below.
    if (bits == 1)
        return std::min(-fade, 0.0f);
    // A node that belongs to all active levels stays fully visible while they swap; an empty
    // active mask ends here too.
    if ((active & nodeMask) == active || bits >= 3)
        return 0.0f;
    // For two neighbouring levels this is the finer one's bit. With mask 6 and fade 0.25, a node
    // of level 1 gets 0.25 and a node of level 2 gets 0.75.
    const uint32_t below = std::bit_floor(active) >> 1;
    // Keeps the result away from exactly 0, 0.5 and 1, so both nodes of a pair have distinct
    // values: 0.5 becomes 0.499 and 0.501.
    const float g = fade <= 0.5f ? std::clamp(fade, 0.001f, 0.499f) : std::clamp(fade, 0.501f, 0.999f);
    return (nodeMask & below) != 0 ? g : 1.0f - g;
}

LODGroupManager* GetLODGroupManager() { return s_Manager; }

void CreateLODGroupManager()
{
    if (s_Manager == nullptr)
        s_Manager = VEXRA_NEW(LODGroupManager, MemLabel::Renderer)();
}

void DestroyLODGroupManager()
{
    // The manager goes first because its destructor returns its index through s_Registry.
    VEXRA_DELETE(s_Manager, MemLabel::Renderer);
    s_Manager = nullptr;
    VEXRA_DELETE(s_Registry, MemLabel::Renderer);
    s_Registry = nullptr;
}

void RegisterLODGroupManagerInitCleanup()
{
    RegisterInitCleanupCallbacks([](void*) { CreateLODGroupManager(); }, [](void*) { DestroyLODGroupManager(); }, 0);
}

VersionedHandleTable& GetLODManagerIndexRegistry()
{
    if (s_Registry == nullptr)
        s_Registry = VEXRA_NEW(VersionedHandleTable, MemLabel::Renderer)(MemLabel::Renderer);
    return *s_Registry;
}

void SetLODSceneHook(LODSceneHook hook) { s_SceneHook = hook; }

void GetLODManagersForCamera(const void* camera, dynamic_array<LODGroupManager*>& out, uint32_t flags)
{
    out.assign(GetLODManagerIndexRegistry().GetEntryCount(), nullptr);
    out[0] = s_Manager;
    if ((flags & 1u) == 0 && s_SceneHook != nullptr)
        s_SceneHook(camera, out.data(), out.size());
}

LODDataArray GetCameraLODData(LODGroupManager& manager, const LODCameraParameters& params, const void* camera,
                              float timeStep)
{
    LODCameraData* data = nullptr;
    for (LODCameraData* candidate : manager.m_CameraData)
        if (candidate->camera == camera)
            data = candidate;
    if (data == nullptr)
    {
        data = VEXRA_NEW(LODCameraData, MemLabel::Renderer)(camera);
        data->masks.resize_initialized(manager.m_Records.size(), 0);
        data->fades.resize_initialized(manager.m_Records.size(), 0.0f);
        manager.m_CameraData.push_back(data);
    }
    const double now = manager.Now();
    if (!data->updated || !(now - data->lastUpdate < kRefreshInterval))
    {
        data->updated = true;
        data->lastUpdate = now;
        manager.CalculateLODs(*data, params, timeStep);
    }
    // The pointers lead into the camera's own arrays, so they hold until its data is updated with
    // more groups, purged or removed.
    return LODDataArray{data->masks.data(), data->fades.data(), data->masks.size()};
}

void PurgeStaleCameraData(LODGroupManager& manager)
{
    const double now = manager.Now();
    dynamic_array<LODCameraData*>& all = manager.m_CameraData;
    // Walks backwards: the entry swapped into place i comes from the end and has already been
    // checked.
    for (size_t i = all.size(); i-- > 0;)
        if (now - all[i]->lastUpdate > manager.m_CrossFadeDuration)
        {
            VEXRA_DELETE(all[i], MemLabel::Renderer);
            all.erase_swap_back(all.data() + i);
        }
}

void RemoveCameraData(LODGroupManager& manager, const void* camera)
{
    dynamic_array<LODCameraData*>& all = manager.m_CameraData;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i]->camera == camera)
        {
            VEXRA_DELETE(all[i], MemLabel::Renderer);
            all.erase_swap_back(all.data() + i);
            // GetCameraLODData makes at most one entry per camera, so the search can stop here.
            return;
        }
}

void RemoveRendererFromLODGroup(LODGroup& group, int32_t rendererInstanceId)
{
    for (size_t i = 0; i < group.renderers.size(); ++i)
        if (group.renderers[i] == rendererInstanceId)
        {
            group.renderers.erase_swap_back(group.renderers.data() + i);
            return;
        }
}

RendererLODMask GetRendererLODMask(const LODGroup* group, int32_t rendererInstanceId)
{
    if (group == nullptr)
        return RendererLODMask{0, 0};
    uint32_t mask = 0;
    // A renderer listed in levels 0 and 2 gets mask 5, the form ComputeLODFade takes as nodeMask.
    for (size_t level = 0; level < group->levels.size(); ++level)
        if (std::find(group->levels[level].begin(), group->levels[level].end(), rendererInstanceId) !=
            group->levels[level].end())
            mask |= 1u << (level % 32);
    return RendererLODMask{group->groupIndex, mask};
}
