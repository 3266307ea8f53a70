/*
 * Settles which shadow map each light of a forward list samples and puts that light's values on
 * the device. Records gather first, one per light instance id, each with a receiver box that grows
 * node by node. RenderForwardShadows then fills a record's texture, matrices, splits and fade,
 * from the cache or through a prepared job; it must run before ApplyForwardShadow, which looks up
 * nothing but the records. ReleaseForwardShadows ends the cycle. Rendering a map changes the
 * device's builtin values and the default pass context's keywords, so the order of these steps
 * matters.
 */
#include "Runtime/RenderLoops/ForwardShadows.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ActiveLight.h"

#include <algorithm>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/RenderLoop/SharedLightData.h"
#include "Runtime/RenderLoops/ShadowCasterDrawing.h"
#include "Runtime/RenderLoops/ShadowMapJob.h"
#include "Runtime/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

// Without a light object the id is 0 and the shadow type and strength stay at the struct's
// defaults (1 and 1.0). The id is the key that later steps match on.
ForwardShadowLight ForwardShadowLightOf(const ActiveLight& light)
{
    ForwardShadowLight values;
    values.instanceID = light.light != nullptr ? light.light->ownerInstanceID : 0;
    values.type = light.lightType;
    values.position = light.position;
    values.range = light.range;
    if (light.light != nullptr)
    {
        values.shadowType = light.light->shadows.m_Type;
        values.strength = light.light->shadows.m_Strength;
    }
    return values;
}

// Searches by instance id, so a light keeps a single record however many nodes it reaches.
void AddShadowReceiver(ForwardShadowRecords& records, const ForwardShadowLight& light, const AABB& nodeBounds,
                       const Matrix4x4f& worldToCamera, float shadowDistance)
{
    for (ForwardShadowRecord& record : records)
    {
        // A light that already has a record skips the distance test below: that test depends on
        // the light and the camera, not on the node, so it was passed when the record was made.
        if (record.light.instanceID == light.instanceID)
        {
            record.receivers.Encapsulate(MinMaxAABB(nodeBounds));
            return;
        }
    }
    // Directional lights (type 1) have no sphere to test and get a record at any distance.
    if (light.type != 1)
    {
        // View space looks down negative z, so -viewZ is the light's depth and -viewZ - range the
        // nearest depth its sphere reaches. With viewZ -60 and range 10 that is 50: a shadow
        // distance of 40 drops the light, one of 50 keeps it.
        const float viewZ = worldToCamera.MultiplyPoint3(light.position).z;
        if (shadowDistance < -viewZ - light.range)
            return;   // the light's sphere begins beyond the shadow distance
    }
    ForwardShadowRecord& record = records.emplace_back();
    record.light = light;
    // The box starts as the first node's box, so a record's receivers are never an empty box.
    record.receivers = MinMaxAABB(nodeBounds);
}

void CalculateShadowOffsets(int32_t width, int32_t height, Vector4f offsets[4])
{
    // Each offset is half a texel, so the four together span one texel around the sample point:
    // 1024 x 512 gives a = 0.000488 and b = 0.000977. Clamping the size to 1 avoids a division by
    // zero.
    const float a = 0.5f / float(std::max(width, 1)), b = 0.5f / float(std::max(height, 1));
    offsets[0] = Vector4f(-a, -b, 0, 0);
    offsets[1] = Vector4f(a, -b, 0, 0);
    offsets[2] = Vector4f(-a, b, 0, 0);
    offsets[3] = Vector4f(a, b, 0, 0);
}

namespace
{
// Indices of the builtin parameters, -1 until the lookup by name fills them in.
struct ForwardShadowSlots
{
    int32_t worldToShadow0 = -1, positionRange = -1, lightmapFade = -1, shadowData = -1, offsets[4] = {-1, -1, -1, -1};
};

const ForwardShadowSlots& GetForwardShadowSlots()
{
    // A function-local static looks the names up once, on the first call; the language makes
    // concurrent first callers wait until it is complete.
    static const ForwardShadowSlots slots = [] {
        ForwardShadowSlots s;
        GetBuiltinMatrixParamIndex("vexra_WorldToShadow0", s.worldToShadow0);
        GetBuiltinVectorParamIndex("_LightPositionRange", s.positionRange);
        GetBuiltinVectorParamIndex("vexra_LightmapFade", s.lightmapFade);
        GetBuiltinVectorParamIndex("_LightShadowData", s.shadowData);
        const char* const names[4] = {"_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3"};
        for (int32_t i = 0; i < 4; ++i)
            GetBuiltinVectorParamIndex(names[i], s.offsets[i]);
        return s;
    }();
    return slots;
}
}  // namespace

void SetForwardShadowValues(BuiltinShaderParamValues& values, const ForwardShadowLight& light, int32_t mapWidth,
                            int32_t mapHeight, const Matrix4x4f& worldToShadow0, const Vector4f& fade)
{
    const ForwardShadowSlots& slots = GetForwardShadowSlots();
    values.SetMatrix(slots.worldToShadow0, worldToShadow0);
    // The w component holds the reciprocal of the range: 10 gives 0.1, and a range of zero or less
    // gives 0 instead of a division. Other light types leave this slot with its earlier value.
    if (light.type == 2)
        values.SetVector(slots.positionRange, Vector4f(light.position, light.range > 0.0f ? 1.0f / light.range : 0.0f));
    values.SetVector(slots.lightmapFade, fade);
    values.SetVector(slots.shadowData, fade);
    Vector4f offsets[4];
    CalculateShadowOffsets(mapWidth, mapHeight, offsets);
    for (int32_t i = 0; i < 4; ++i)
        values.SetVector(slots.offsets[i], offsets[i]);
}

// The result counts in shadowedLights, the numbering PrepareShadowMapJob is given, and not in
// activeLights; each shadowed entry leads to its light through activeLightIndex.
int32_t FindShadowedLightIndex(const CullResults& results, int32_t lightInstanceID)
{
    for (size_t i = 0; i < results.shadowedLights.size(); ++i)
    {
        const ActiveLight& active = results.activeLights[results.shadowedLights[i].activeLightIndex];
        if (active.light != nullptr && active.light->ownerInstanceID == lightInstanceID)
            return static_cast<int32_t>(i);
    }
    return -1;
}

namespace
{
// Copies the matrices and splits, but the texture only as a pointer, so ownership does not move
// here. An entry carries no fade; the caller sets that on the record itself.
void TakeCacheEntry(ForwardShadowRecord& record, const ShadowMapCacheEntry& entry)
{
    record.texture = entry.texture;
    std::copy(entry.worldToShadow, entry.worldToShadow + 4, record.worldToShadow);
    std::copy(entry.splitDistances, entry.splitDistances + 5, record.splitDistances);
    std::copy(entry.splitSpheres, entry.splitSpheres + 4, record.splitSpheres);
    record.cascadeCount = entry.cascadeCount;
    record.screenSpace = entry.screenSpace;
}

// The light's values and cascades on the device, then the collection pass into the camera's
// "Screenspace ShadowMap" (the map goes back to the pool); the camera's target is active again
// afterwards. Null when the collection cannot run.
RenderTexture* CollectForwardScreenSpaceShadows(Camera& camera, const ForwardShadowRecord& record,
                                                const ShadowMapCacheEntry& entry, const ForwardShadowSettings& settings,
                                                CommandBufferEventLists* lightCommandBuffers)
{
    BuiltinShaderParamValues& values = CurrentGraphicsDevice().GetBuiltinParamValues();
    ShaderKeywordSet& keywords = GetDefaultPassContext().m_EnabledKeywords;
    // The light's values and cascades go to the device before the collection pass draws, because
    // that pass works from them.
    SetForwardShadowValues(values, record.light, entry.texture->GetWidth(), entry.texture->GetHeight(),
                           entry.worldToShadow[0], record.fade);
    SetShadowCascadeShaderParams(values, entry.worldToShadow, entry.cascadeCount, entry.splitDistances,
                                 entry.splitSpheres, keywords);
    // The collector takes its view-space points to the world with the camera's own matrix (the
    // pass itself draws with an identity view).
    int32_t cameraToWorld = -1;
    if (GetBuiltinMatrixParamIndex("vexra_CameraToWorld", cameraToWorld))
        values.SetMatrix(cameraToWorld, camera.GetCameraToWorldMatrix());
    // The collection pass changes the active target, so the current one is remembered and put back
    // even when the result is null.
    RenderTexture* savedTarget = RenderTexture::GetActive(0);
    RenderTexture* collected =
        RenderScreenSpaceShadowMap(camera, lightCommandBuffers, entry.texture, record.light.shadowType,
                                   settings.stableFit ? kShadowProjectionStableFit : 0, keywords, settings.softAllowed);
    RenderTexture::SetActive(savedTarget, 0, -1, 0, 0);
    return collected;
}
}  // namespace

bool RenderPreparedShadowMap(PreparedShadowMap& prepared, const ForwardShadowLight& light, const Vector4f& fade,
                             const PassApplyContext& passContext, Camera* screenCamera,
                             const ForwardShadowSettings& settings, ShadowMapCacheEntry& entry)
{
    // The casters draw under the light's shadow keywords (a point light's write distances into
    // its cube); the lit passes set their own.
    ShaderKeywordSet& keywords = GetDefaultPassContext().m_EnabledKeywords;
    // The keywords surround just this one render and are cleared before the result is checked, so
    // a failed render leaves none of them set either.
    SetShadowKeywords(keywords, light.type, light.shadowType, settings.stableFit, false, settings.softAllowed);
    RenderTexture* map = RenderShadowMap(prepared.header, passContext);
    ClearShadowKeywords(keywords);
    if (map == nullptr)
        return false;
    // Starting from a fresh entry keeps values of an earlier light out of fields not filled below.
    entry = ShadowMapCacheEntry();
    entry.lightInstanceID = light.instanceID;
    entry.texture = map;
    std::copy(prepared.header.worldToShadow, prepared.header.worldToShadow + 4, entry.worldToShadow);
    std::copy(prepared.splits.distances, prepared.splits.distances + 5, entry.splitDistances);
    std::copy(prepared.header.cascades.splitSpheres, prepared.header.cascades.splitSpheres + 4, entry.splitSpheres);
    entry.splitSqRadii =
        Vector4f(entry.splitSpheres[0].w, entry.splitSpheres[1].w, entry.splitSpheres[2].w, entry.splitSpheres[3].w);
    entry.cascadeCount = prepared.splits.count;
    if (screenCamera != nullptr && light.type == kShadowLightDirectional && prepared.header.tierUsesCascades)
    {
        // A temporary record with just the light and the fade is enough, since the collection
        // takes its matrices and splits from the entry. They must therefore be copied into the
        // entry before this point.
        ForwardShadowRecord record;
        record.light = light;
        record.fade = fade;
        // The collected texture replaces the map in the entry. If it is null the function returns
        // false, although screenSpace is set, so callers use the entry only on true.
        entry.texture = CollectForwardScreenSpaceShadows(*screenCamera, record, entry, settings,
                                                         prepared.header.lightCommandBuffers);
        entry.screenSpace = true;
    }
    return entry.texture != nullptr;
}

void RenderForwardShadows(ForwardShadowRecords& records, CullResults& results, ShadowMapCache* cache,
                          const ShadowMapCameraValues& camera, const PassApplyContext& passContext,
                          Camera* screenCamera, const ForwardShadowSettings& settings)
{
    if (records.empty())
        return;
    Vector4f centreAndType;
    float shadowDistance = 0.0f, fadeEnd = 0.0f;
    GetShadowFadeCenterAndType(results.shadowCullData.range, centreAndType, shadowDistance, fadeEnd);
    int32_t fadeSlot = -1;
    BuiltinShaderParamValues& values = CurrentGraphicsDevice().GetBuiltinParamValues();
    if (GetBuiltinVectorParamIndex("vexra_ShadowFadeCenterAndType", fadeSlot))
        values.SetVector(fadeSlot, centreAndType);
    for (ForwardShadowRecord& record : records)
    {
        record.texture = nullptr;
        // Computed ahead of the cache lookup because cached entries hold no fade and a fresh
        // render needs it as input.
        record.fade = CalculateShadowFadeParams(record.light.strength, camera.farClip, shadowDistance, fadeEnd);
        if (const ShadowMapCacheEntry* cached = cache != nullptr ? cache->Find(record.light.instanceID) : nullptr)
        {
            TakeCacheEntry(record, *cached);
            continue;
        }
        const int32_t shadowed = FindShadowedLightIndex(results, record.light.instanceID);
        // The record keeps its null texture, which makes ApplyForwardShadow clear the shadow
        // keywords for this light.
        if (shadowed < 0)
            continue;
        // Pads a copy by 0.01 on each side, so a flat box gains thickness: a floor with y from 0
        // to 0 becomes -0.01 to 0.01. The record's own box stays as gathered.
        MinMaxAABB receivers = record.receivers;
        receivers.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
        receivers.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
        PreparedShadowMap* prepared = PrepareShadowMapJob(results, shadowed, receivers, camera);
        if (prepared == nullptr)
            continue;
        ShadowMapCacheEntry entry;
        if (RenderPreparedShadowMap(*prepared, record.light, record.fade, passContext, screenCamera, settings, entry))
        {
            TakeCacheEntry(record, entry);
            // Exactly one side owns a new texture: the cache if there is one, else the record
            // through ownedTexture, which ReleaseForwardShadows hands back.
            if (cache != nullptr)
                cache->Store(entry);
            else
                record.ownedTexture = entry.texture;
        }
        // The job is released whether or not the render succeeded; what the record needs has been
        // copied out by now.
        ReleaseShadowMapJob(prepared);
    }
}

// Textures owned by a cache are only forgotten here, not released. Nulling ownedTexture keeps a
// second call from releasing the same buffer twice.
void ReleaseForwardShadows(ForwardShadowRecords& records)
{
    for (ForwardShadowRecord& record : records)
    {
        if (record.ownedTexture != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(record.ownedTexture);
        record.ownedTexture = nullptr;
        record.texture = nullptr;
    }
}

void ApplyForwardShadow(const ForwardShadowRecords& records, int32_t lightInstanceID, const ForwardShadowSettings& settings,
                        BuiltinShaderParamValues& values, ShaderKeywordSet& keywords, ShaderPropertySheet& properties)
{
    const ForwardShadowRecord* found = nullptr;
    for (const ForwardShadowRecord& record : records)
        if (record.light.instanceID == lightInstanceID)
            found = &record;
    if (found == nullptr || found->texture == nullptr)
    {
        // Keywords set for the previously drawn light would otherwise carry over to this one.
        ClearShadowKeywords(keywords);
        return;
    }
    const ForwardShadowRecord& record = *found;
    SetShadowKeywords(keywords, record.light.type, record.light.shadowType, settings.stableFit, record.screenSpace,
                      settings.softAllowed);
    // The filter offsets follow the size of the texture actually sampled, which is the collected
    // one when screenSpace is set.
    SetForwardShadowValues(values, record.light, record.texture->GetWidth(), record.texture->GetHeight(),
                           record.worldToShadow[0], record.fade);
    if (record.light.type == kShadowLightDirectional)
        SetShadowCascadeShaderParams(values, record.worldToShadow, record.cascadeCount, record.splitDistances,
                                     record.splitSpheres, keywords);
    properties.SetTexture(GetLightShaderPropertyID(kLightPropShadowMapTexture), record.texture->GetTextureID(),
                          record.texture->GetDimension());
}
