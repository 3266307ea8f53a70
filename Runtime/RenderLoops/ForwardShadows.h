#pragma once
// The forward loop's shadow receivers and shadow values: while it prepares its records the loop
// notes, per shadowed light, the box around the objects that receive its shadow; before a lit
// pass draws it sets one light's shadow values (matrix, fade, filter offsets).
//
//     ForwardShadowRecords records;
//     AddShadowReceiver(records, light, nodeBounds, worldToCamera, shadowDistance);   // per node
//     ... the light's map rendered or found in the camera's ShadowMapCache ...
//     SetForwardShadowValues(values, light, mapWidth, mapHeight, worldToShadow0, fade);
//
// Before the list's jobs start, RenderForwardShadows gives every record its map: the camera's
// shadow-map cache's, else one rendered now (and stored in the cache, which owns it until the
// camera render ends). While a lit pass draws, ApplyForwardShadow sets one light's values, texture
// and keywords, or clears the keywords for a light without a map. No screen-space collection:
// directional lights sample their map directly ("SHADOWS_DEPTH").
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

struct BuiltinShaderParamValues;
class CullResults;
class RenderTexture;
class ShaderKeywordSet;
class ShaderPropertySheet;
struct PassApplyContext;
struct ShadowMapCache;
struct ShadowMapCacheEntry;
struct PreparedShadowMap;
struct ShadowMapCameraValues;
class Camera;

// The light as the receiver records see it.
struct ForwardShadowLight
{
    int32_t instanceID = 0;
    int32_t type = 1;                  // 0 spot, 1 directional, 2 point
    Vector3f position = Vector3f(0, 0, 0);
    float range = 10.0f;
    int32_t shadowType = 1;            // 1 hard, 2 soft
    float strength = 1.0f;
};

struct ActiveLight;
// The light record's values (its owner's instance id, type, position, range, shadow type and strength).
ForwardShadowLight ForwardShadowLightOf(const ActiveLight& light);

struct ForwardShadowRecord
{
    ForwardShadowLight light;
    MinMaxAABB receivers;
    // Set by RenderForwardShadows: the map (null: the light draws unshadowed) and its values.
    RenderTexture* texture = nullptr;
    RenderTexture* ownedTexture = nullptr;   // rendered without a cache to keep it: released after the list
    Matrix4x4f worldToShadow[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4] = {};
    int32_t cascadeCount = 1;
    Vector4f fade = Vector4f(0, 0, 0, 1);
    bool screenSpace = false;                // texture is the screen-space shadow collected from the map
};

using ForwardShadowRecords = dynamic_array<ForwardShadowRecord>;

// Grows the light's receiver box by the node's box, or appends a record for the light; a local
// light whose sphere begins beyond the shadow distance gets no record.
void AddShadowReceiver(ForwardShadowRecords& records, const ForwardShadowLight& light, const AABB& nodeBounds,
                       const Matrix4x4f& worldToCamera, float shadowDistance);

// "_ShadowOffsets0".."3": (-a, -b), (a, -b), (-a, b), (a, b) with a = 0.5 / width, b = 0.5 / height.
void CalculateShadowOffsets(int32_t width, int32_t height, Vector4f offsets[4]);

// One light's shadow values: "vexra_WorldToShadow0", "_LightPositionRange" (point lights),
// "vexra_LightmapFade" and "_LightShadowData" (the fade vector) and the four filter offsets.
void SetForwardShadowValues(BuiltinShaderParamValues& values, const ForwardShadowLight& light, int32_t mapWidth,
                            int32_t mapHeight, const Matrix4x4f& worldToShadow0, const Vector4f& fade);

// What the forward lists draw their shadows with besides the records.
struct ForwardShadowSettings
{
    bool softAllowed = false;     // quality "shadows" 2 with a shadow distance
    bool stableFit = false;       // quality "shadowProjection" 1
};

// The light's index among the results' shadowed lights (by its owner's instance id), or -1.
int32_t FindShadowedLightIndex(const CullResults& results, int32_t lightInstanceID);

// The prepared light's map rendered now (its casters under the light's shadow keywords, which are
// cleared after) into entry: the map, or for a directional light whose tier uses cascades the
// screen-space texture collected from it for screenCamera (then entry.screenSpace; the map went
// back to the pool). False, with nothing to release, when no texture results. The forward lists
// and the deferred light pass share it; fade is the light's shadow fade vector.
bool RenderPreparedShadowMap(PreparedShadowMap& prepared, const ForwardShadowLight& light, const Vector4f& fade,
                             const PassApplyContext& passContext, Camera* screenCamera,
                             const ForwardShadowSettings& settings, ShadowMapCacheEntry& entry);

// Every record's map from the cache or rendered now (main thread, before the list's jobs start),
// and "vexra_ShadowFadeCenterAndType" on the device. cache may be null (nothing kept). A
// directional light's map rendered now while the graphics tier uses cascaded (screen-space) shadows
// is collected into "Screenspace ShadowMap" for screenCamera (RenderScreenSpaceShadowMap), which
// then stands for the map; when the collection fails the light draws unshadowed. A null
// screenCamera collects nothing.
void RenderForwardShadows(ForwardShadowRecords& records, CullResults& results, ShadowMapCache* cache,
                          const ShadowMapCameraValues& camera, const PassApplyContext& passContext,
                          Camera* screenCamera, const ForwardShadowSettings& settings);

// After the list: the maps no cache keeps go back to the temporary pool; the records forget their maps.
void ReleaseForwardShadows(ForwardShadowRecords& records);

// Before a lit pass of light lightInstanceID draws: with a map its keywords, values and
// "_ShadowMapTexture"; else its shadow keywords cleared.
void ApplyForwardShadow(const ForwardShadowRecords& records, int32_t lightInstanceID, const ForwardShadowSettings& settings,
                        BuiltinShaderParamValues& values, ShaderKeywordSet& keywords, ShaderPropertySheet& properties);
