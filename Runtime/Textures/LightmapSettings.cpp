/*
 * Keeps the lightmaps of the loaded scenes and a snapshot of their texture IDs for rendering, and
 * keeps renderer indices in step as scenes come and go. m_Lightmaps is the source;
 * RebuildBakedTextureIDs derives the snapshot's static entries from it and has to follow each
 * change to the list. The snapshot is copied on write: code here calls MakeSharedDataUnique before
 * changing it, while holders of a GetSharedData reference keep the old one. An additive load
 * appends a scene's list and shifts that scene's renderer indices up; an unload cuts its range out
 * and shifts the indices behind it down.
 */
#include "Runtime/Textures/LightmapSettings.h"

#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

#include <algorithm>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Image/PixelAccess.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/SerializeHash128.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int32_t kLightmapSettingsSlot = 27;
// Functions through which this code reads and writes renderer indices. Each use checks the ones it
// needs for null, so without them the lists still change but no renderer is shifted.
LightmapRendererAccess s_RendererAccess;

// Values from kFirstReservedIndex up are not positions in a list, so shifting must leave them as
// they are. AppendLightmaps keeps the list short enough that no position reaches them.
bool IsShiftable(uint16_t index)
{
    return index < LightmapSettings::kFirstReservedIndex;
}
}  // namespace

void SetLightmapRendererAccess(const LightmapRendererAccess& access)
{
    s_RendererAccess = access;
}

void ClearLightmapRendererAccess()
{
    s_RendererAccess = LightmapRendererAccess();
}

// ---- The snapshot ----

SharedLightmapSettingsData::SharedLightmapSettingsData(const SharedLightmapSettingsData& other)
    : ThreadSharedObject(other.GetMemoryLabel()), lightmapMode(other.lightmapMode), directional(other.directional),
      hasShadowMasks(other.hasShadowMasks), m_Static(other.GetMemoryLabel()), m_Dynamic(other.GetMemoryLabel())
{
    // The other snapshot's entry pointers lead into its own arrays. The setters copy the entries
    // and point at this object's arrays, so the copy outlives the original.
    SetStaticEntries(other.staticEntries, static_cast<size_t>(other.staticCount));
    SetDynamicEntries(other.dynamicEntries, static_cast<size_t>(other.dynamicCount));
}

void SharedLightmapSettingsData::SetStaticEntries(const LightmapTextureEntry* entries, size_t count)
{
    // When the caller passes this object's own array, the assignment from itself is skipped and
    // the count comes from the array, not from the argument.
    if (entries != m_Static.data())
        m_Static.assign(entries, entries + count);
    // Taken again after the assignment, which may have moved the storage.
    staticEntries = m_Static.data();
    staticCount = static_cast<int32_t>(m_Static.size());
}

void SharedLightmapSettingsData::SetDynamicEntries(const LightmapTextureEntry* entries, size_t count)
{
    if (entries != m_Dynamic.data())
        m_Dynamic.assign(entries, entries + count);
    dynamicEntries = m_Dynamic.data();
    dynamicCount = static_cast<int32_t>(m_Dynamic.size());
}

// ---- Stored forms ----

template <class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(9);
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    if (!transfer.IsReading())
    {
        transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    }
    else
    {
        // Read into a copy: a list the stream cannot hold leaves the lightmaps (and the snapshot
        // made from them) as they were.
        dynamic_array<LightmapData> lightmaps(m_Lightmaps);
        transfer.Transfer(lightmaps, "m_Lightmaps");
        // Only some transfer types can report a failure; for the others this check is left out at
        // compile time.
        if constexpr (requires { transfer.HasFailed(); })
        {
            if (transfer.HasFailed())
                return;
        }
        m_Lightmaps.swap(lightmaps);
    }
    // The mode lives in the snapshot, which others may be holding, so it goes through a local and
    // is written only after MakeSharedDataUnique.
    int32_t mode = m_SharedData->lightmapMode;
    transfer.Transfer(mode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_ShadowMaskMode, "m_ShadowMaskMode");
    if (transfer.IsReading())
    {
        // Upgrades for older data: up to version 3 the stored mode is replaced, up to version 1
        // the two GI switches are set as well, and up to version 8 a mode of 2 or more becomes
        // directional. A version 5 file with mode 2 thus loads as kDirectional, while a version 9
        // file keeps its 2.
        if (transfer.IsStoredVersionAtMost(3))
            mode = kDirectional;
        if (transfer.IsStoredVersionAtMost(1))
        {
            m_GISettings.m_EnableBakedLightmaps = true;
            m_GISettings.m_EnableRealtimeLightmaps = false;
        }
        if (transfer.IsStoredVersionAtMost(8) && mode >= 2)
            mode = kDirectional;
        MakeSharedDataUnique();
        m_SharedData->SetMode(mode);
    }
}

// ---- The manager ----

LightmapSettings::LightmapSettings(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Lightmaps(label), m_LightmapRanges(label), m_EnlightenSceneMapping(label)
{
    // Made at once so that the other methods, GetSharedData among them, can use the snapshot
    // without a null check.
    m_SharedData = VEXRA_NEW(SharedLightmapSettingsData, MemLabel::Renderer)(MemLabel::Renderer);
    m_SharedData->SetMode(kDirectional);
}

LightmapSettings::~LightmapSettings()
{
    // Gives up only this object's reference; a snapshot that someone else has retained lives on
    // until they release it.
    if (m_SharedData != nullptr)
        m_SharedData->Release();
}

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer fills only m_Lightmaps, so the snapshot gets its texture IDs here.
    RebuildBakedTextureIDs();
}

void LightmapSettings::Reset()
{
    Super::Reset();
    m_ShadowMaskMode = 2;
    m_GISettings.Reset();
}

const char* LightmapSettings::GetModeName(int32_t mode)
{
    return mode == kNonDirectional ? "Non-Directional" : mode == kDirectional ? "Directional" : "Unknown";
}

void LightmapSettings::MakeSharedDataUnique()
{
    if (m_SharedData == nullptr)
    {
        m_SharedData = VEXRA_NEW(SharedLightmapSettingsData, MemLabel::Renderer)(MemLabel::Renderer);
        m_SharedData->SetMode(kDirectional);
        return;
    }
    // One reference means that only this object holds the snapshot, so it can be changed in place.
    if (m_SharedData->GetRefCount() == 1)
        return;
    // The copy is made before Release, since giving up the reference first could let the last
    // other holder free the source during the copy.
    SharedLightmapSettingsData* copy =
        VEXRA_NEW(SharedLightmapSettingsData, m_SharedData->GetMemoryLabel())(*m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

// The caller owns the added reference and has to release it. While it is held the count is above
// 1, so later changes go to a fresh copy and the caller's entries stay as they were.
SharedLightmapSettingsData* LightmapSettings::GetSharedData() const
{
    m_SharedData->Retain();
    return m_SharedData;
}

void LightmapSettings::SetLightmapsMode(int32_t mode)
{
    MakeSharedDataUnique();
    m_SharedData->SetMode(mode);
}

void LightmapSettings::SetLightmaps(const dynamic_array<LightmapData>& lightmaps)
{
    m_Lightmaps.assign(lightmaps.begin(), lightmaps.end());
    // The new list belongs to no scene, so the old ranges would point at the wrong entries. Until
    // ranges are added again, unloading a scene removes nothing from it.
    m_LightmapRanges.clear();
    RebuildBakedTextureIDs();
}

// An empty slot gets the black texture's ID, so entries need no separate marker for a missing map.
TextureID GetTextureIDOrBlack(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBlackTextureID();
}

Vector4f LightmapSettings::GetBakedLightmapDecodeValues() const
{
    // Only the first lightmap is asked, so the result fits the whole list only if all its
    // lightmaps share one encoding. With no list or an empty first slot, encoding and colour space
    // are both 0.
    const Texture2D* lightmap = m_Lightmaps.empty() ? nullptr : static_cast<const Texture2D*>(m_Lightmaps[0].m_Lightmap);
    const int32_t encoding = lightmap != nullptr ? lightmap->GetLightmapFormat() : 0;
    const int32_t linear = lightmap != nullptr && GetActiveColorSpace() == 1 ? lightmap->GetStoredColorSpace() : 0;
    const HdrDecodeVector v = ComputeHdrDecodeVector(encoding, linear);
    return Vector4f(v.x, v.y, v.z, v.w);
}

Vector4f LightmapSettings::GetRealtimeLightmapDecodeValues()
{
    // The shared-exponent output holds the irradiance itself; RGBM scales by 5.
    const IEnlighten* gi = GetIEnlighten();
    const float scale = gi != nullptr && gi->IsRealtimeGIOutputSharedExponent() ? 1.0f : 5.0f;
    // 1 / 2.2, about 0.45, is the usual gamma exponent and applies when the active colour space is
    // 0; otherwise the exponent is 1.
    return Vector4f(scale, GetActiveColorSpace() == 0 ? 1.0f / 2.2f : 1.0f, 0.0f, 0.0f);
}

// Entry i stands for m_Lightmaps[i], so a renderer's lightmap index fits both. The mode and the
// dynamic entries of the snapshot are left alone.
void LightmapSettings::RebuildBakedTextureIDs()
{
    MakeSharedDataUnique();
    dynamic_array<LightmapTextureEntry> entries(MemLabel::TempAlloc);
    entries.resize(m_Lightmaps.size());
    bool shadowMasks = false;
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const LightmapData& data = m_Lightmaps[i];
        const Texture2D* shadowMask = data.m_ShadowMask;
        entries[i].lightmap = GetTextureIDOrBlack(data.m_Lightmap);
        entries[i].directional = GetTextureIDOrBlack(data.m_DirLightmap);
        entries[i].shadowMask = GetTextureIDOrBlack(shadowMask);
        // One shadow mask anywhere in the list sets the flag for the whole snapshot.
        shadowMasks = shadowMasks || shadowMask != nullptr;
    }
    m_SharedData->SetStaticEntries(entries.data(), entries.size());
    m_SharedData->hasShadowMasks = shadowMasks;
}

void LightmapSettings::SetRealtimeTextureIDs(const TextureID* ids, size_t atlasCount)
{
    MakeSharedDataUnique();
    dynamic_array<LightmapTextureEntry> entries(MemLabel::TempAlloc);
    entries.resize(atlasCount);
    // ids holds three IDs in a row per atlas and must have 3 * atlasCount elements: atlas 2 reads
    // ids[6] to ids[8]. The result replaces all earlier dynamic entries.
    for (size_t i = 0; i < atlasCount; ++i)
        entries[i] = LightmapTextureEntry{ids[3 * i], ids[3 * i + 1], ids[3 * i + 2]};
    m_SharedData->SetDynamicEntries(entries.data(), entries.size());
}

bool LightmapSettings::AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    const int32_t count = static_cast<int32_t>(lightmaps.size());
    // An empty list counts as success but records no range, so a later removal finds nothing for
    // the scene.
    if (count <= 0)
        return true;
    // Checked before anything changes, so a refused append leaves list, ranges and snapshot as
    // they were. The sum is formed in 64 bits and cannot overflow.
    if (static_cast<int64_t>(m_Lightmaps.size()) + count >= kFirstReservedIndex)
    {
        ErrorString(Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ", count,
                           static_cast<int32_t>(kMaxLightmaps))
                        .c_str());
        return false;
    }
    // Read before the insert, when the size is still the position of the first new entry: 3
    // lightmaps added to 5 get the range from 5 with count 3.
    const int32_t first = static_cast<int32_t>(m_Lightmaps.size());
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.end());
    SceneRangeList::Append(m_LightmapRanges, sceneHandle, first, count);
    RebuildBakedTextureIDs();
    return true;
}

// Cuts the scene's entries out of the list and returns how the indices behind them must move, or
// kNoShift when none have to. The caller applies the shift to the renderers.
uint64_t LightmapSettings::RemoveSceneLightmaps(int32_t sceneHandle)
{
    const int32_t rangeIndex = SceneRangeList::Find(m_LightmapRanges, sceneHandle);
    if (rangeIndex < 0)
        return EnlightenSceneMapping::kNoShift;
    // A copy, because the erase below moves or drops the element.
    const SceneIndexRange range = m_LightmapRanges[rangeIndex];
    // The ranges cover the list in load order; a range the list does not hold (damaged data)
    // is clipped to it.
    const size_t first = std::min<size_t>(static_cast<size_t>(std::max(range.first, 0)), m_Lightmaps.size());
    const size_t end = std::min<size_t>(first + static_cast<size_t>(std::max(range.count, 0)), m_Lightmaps.size());
    const int32_t removed = static_cast<int32_t>(end - first);
    m_Lightmaps.erase(m_Lightmaps.begin() + first, m_Lightmaps.begin() + end);
    // Has to be worked out before the range is erased, as the size changes then.
    const bool wasLast = static_cast<size_t>(rangeIndex) + 1 == m_LightmapRanges.size();
    m_LightmapRanges.erase(m_LightmapRanges.begin() + rangeIndex, m_LightmapRanges.begin() + rangeIndex + 1);
    for (size_t i = static_cast<size_t>(rangeIndex); i < m_LightmapRanges.size(); ++i)
        m_LightmapRanges[i].first -= removed;
    RebuildBakedTextureIDs();
    if (wasLast || removed == 0)
        return EnlightenSceneMapping::kNoShift;
    // The low half holds the old end of the removed range, the high half the negative shift. With
    // ranges 0-2, 3-4 and 5-8, removing the middle one gives threshold 5 and shift -2, and the
    // last range now starts at 3. The old end is right because renderers still hold their old
    // indices.
    return static_cast<uint64_t>(static_cast<uint32_t>(end)) | (static_cast<uint64_t>(static_cast<uint32_t>(-removed)) << 32);
}

void LightmapSettings::OnSceneLoaded(int32_t sceneHandle, const int32_t* loadedObjectIDs, size_t count, int32_t loadMode)
{
    // Load modes 1 and 5 add to what is loaded. With the others, this object's lists become the
    // single range of the given scene.
    if (loadMode == 1 || loadMode == 5)
    {
        MergeAdditiveScene(sceneHandle, loadedObjectIDs, count);
        return;
    }
    SceneRangeList::ResetToSingleScene(m_EnlightenSceneMapping.m_SceneRanges, sceneHandle,
                                       static_cast<int32_t>(m_EnlightenSceneMapping.m_Systems.size()));
    if (!m_Lightmaps.empty())
        SceneRangeList::ResetToSingleScene(m_LightmapRanges, sceneHandle, static_cast<int32_t>(m_Lightmaps.size()));
}

void LightmapSettings::MergeAdditiveScene(int32_t sceneHandle, const int32_t* loadedObjectIDs, size_t count)
{
    // Looks for the settings object that came with the scene. It is another instance than this
    // one, and without it there is nothing to merge.
    LightmapSettings* loaded = nullptr;
    for (size_t i = 0; i < count && loaded == nullptr; ++i)
    {
        Object* object = Object::IDToPointer(loadedObjectIDs[i]);
        if (object != nullptr && object != this && object->Is<LightmapSettings>())
            loaded = static_cast<LightmapSettings*>(object);
    }
    if (loaded == nullptr)
        return;
    if (!loaded->m_Lightmaps.empty() || !loaded->m_EnlightenSceneMapping.m_Systems.empty())
    {
        // A difference is only reported; the current mode stays in force.
        const int32_t currentMode = GetLightmapsMode(), loadedMode = loaded->GetLightmapsMode();
        if (currentMode != loadedMode)
            WarningString(Format("The loaded level has a different lightmaps mode than the current one. Current: %s. "
                                 "Loaded: %s. Will use: %s.",
                                 GetModeName(currentMode), GetModeName(loadedMode), GetModeName(currentMode))
                              .c_str());
        // Both offsets must be read before the append and AddScene, which lengthen the lists. With
        // 5 lightmaps here, index 2 in the loaded scene becomes 7, its place after the append.
        const int32_t lightmapOffset = static_cast<int32_t>(m_Lightmaps.size());
        const int32_t atlasOffset = static_cast<int32_t>(m_EnlightenSceneMapping.m_SystemAtlases.size());
        // When both lists here are empty, the loaded indices already fit.
        if ((lightmapOffset != 0 || atlasOffset != 0) && s_RendererAccess.getIndices != nullptr &&
            s_RendererAccess.setIndices != nullptr)
        {
            for (size_t i = 0; i < count; ++i)
            {
                uint16_t index = 0, dynamicIndex = 0;
                // The loaded objects are of mixed kinds; those for which no indices can be read
                // are passed over.
                if (!s_RendererAccess.getIndices(loadedObjectIDs[i], index, dynamicIndex))
                    continue;
                if (IsShiftable(index))
                    index = static_cast<uint16_t>(index + lightmapOffset);
                if (IsShiftable(dynamicIndex))
                    dynamicIndex = static_cast<uint16_t>(dynamicIndex + atlasOffset);
                s_RendererAccess.setIndices(loadedObjectIDs[i], index, dynamicIndex);
            }
        }
        // A refused append leaves the shifted indices past the end: the render loop binds its
        // fallback for them.
        AppendLightmaps(sceneHandle, loaded->m_Lightmaps);
        EnlightenSceneMapping& loadedMapping = loaded->m_EnlightenSceneMapping;
        if (!loadedMapping.m_Systems.empty())
        {
            // Systems stored without ranges are taken as one range of this scene before the
            // mapping is added.
            if (loadedMapping.m_SceneRanges.empty())
                SceneRangeList::ResetToSingleScene(loadedMapping.m_SceneRanges, sceneHandle,
                                                   static_cast<int32_t>(loadedMapping.m_Systems.size()));
            m_EnlightenSceneMapping.AddScene(sceneHandle, loadedMapping);
        }
    }
    // The loaded probes replace the current ones only if they are set and the object exists;
    // otherwise the current probes stay.
    if (loaded->m_LightProbes.GetInstanceID() != 0 && Object::IDToPointer(loaded->m_LightProbes.GetInstanceID()) != nullptr)
        m_LightProbes = loaded->m_LightProbes;
}

// Moves the indices at or behind each threshold by its delta; the lightmap and dynamic indices are
// handled independently. With threshold 5 and delta -2, index 6 becomes 4, while 4 and the
// reserved values stay.
void LightmapSettings::ShiftRendererIndices(const dynamic_array<int32_t>& renderers, int32_t threshold, int32_t delta,
                                            int32_t dynamicThreshold, int32_t dynamicDelta)
{
    if (s_RendererAccess.getIndices == nullptr || s_RendererAccess.setIndices == nullptr)
        return;
    for (int32_t id : renderers)
    {
        uint16_t index = 0, dynamicIndex = 0;
        if (!s_RendererAccess.getIndices(id, index, dynamicIndex))
            continue;
        // Kept for the comparison below, so only renderers whose indices really changed are
        // written back.
        const uint16_t before = index, dynamicBefore = dynamicIndex;
        if (delta != 0 && IsShiftable(index) && index >= threshold)
            index = static_cast<uint16_t>(index + delta);
        if (dynamicDelta != 0 && IsShiftable(dynamicIndex) && dynamicIndex >= dynamicThreshold)
            dynamicIndex = static_cast<uint16_t>(dynamicIndex + dynamicDelta);
        if (index != before || dynamicIndex != dynamicBefore)
            s_RendererAccess.setIndices(id, index, dynamicIndex);
    }
}

// Removes the scene from the Enlighten mapping and from the lightmap list first, then applies both
// shifts to the renderers in a single pass, so each is read and written at most once per unload.
void LightmapSettings::OnSceneUnloaded(int32_t sceneHandle)
{
    uint64_t atlasShift = EnlightenSceneMapping::kNoShift;
    const int32_t range = m_EnlightenSceneMapping.FindSceneRange(sceneHandle);
    if (range >= 0)
        atlasShift = m_EnlightenSceneMapping.RemoveScene(range);
    const uint64_t lightmapShift = RemoveSceneLightmaps(sceneHandle);
    const int32_t lightmapDelta = EnlightenSceneMapping::ShiftDelta(lightmapShift);
    const int32_t atlasDelta = EnlightenSceneMapping::ShiftDelta(atlasShift);
    // A delta of 0 on both sides means no remaining index has to move, so the renderers need not
    // be collected.
    if ((lightmapDelta == 0 && atlasDelta == 0) || s_RendererAccess.collectSceneRenderers == nullptr)
        return;
    dynamic_array<int32_t> renderers(MemLabel::TempAlloc);
    s_RendererAccess.collectSceneRenderers(renderers);
    ShiftRendererIndices(renderers, EnlightenSceneMapping::ShiftThreshold(lightmapShift), lightmapDelta,
                         EnlightenSceneMapping::ShiftThreshold(atlasShift), atlasDelta);
}

void LightmapSettings::TakeOverFrom(const LightmapSettings& previous)
{
    // Assigning the lists from their own elements has to be avoided.
    if (&previous == this)
        return;
    m_LightProbes = previous.m_LightProbes;
    m_Lightmaps.assign(previous.m_Lightmaps.begin(), previous.m_Lightmaps.end());
    m_LightmapRanges.assign(previous.m_LightmapRanges.begin(), previous.m_LightmapRanges.end());
    m_EnlightenSceneMapping.CopyFrom(previous.m_EnlightenSceneMapping);
    RebuildBakedTextureIDs();
    // Dynamic entries come from SetRealtimeTextureIDs and have no source list to rebuild from, so
    // they are copied out of the previous snapshot. The lightmaps mode and the GI settings are not
    // taken over.
    const SharedLightmapSettingsData& realtime = *previous.m_SharedData;
    MakeSharedDataUnique();
    m_SharedData->SetDynamicEntries(realtime.dynamicEntries, static_cast<size_t>(realtime.dynamicCount));
}

LightmapSettings* GetLightmapSettingsIfExists()
{
    Object* manager = GetGameManagerIfExists(kLightmapSettingsSlot);
    // The slot holds a plain Object, so its type is checked before the cast; a missing or
    // different object gives null.
    return manager != nullptr && manager->Is<LightmapSettings>() ? static_cast<LightmapSettings*>(manager) : nullptr;
}

const GISettings* GetGISettings()
{
    const LightmapSettings* settings = GetLightmapSettingsIfExists();
    // Points into the manager itself, so it must not be kept longer than the manager lives.
    return settings != nullptr ? &settings->GetGISettings() : nullptr;
}

VEXRA_IMPLEMENT_OBJECT_CLASS(LightmapSettings)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(LightmapSettings)
