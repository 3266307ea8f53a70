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
// The shadow map jobs of the records, their rendering and the screen-space collection are not
// wired into the forward loop yet.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

struct BuiltinShaderParamValues;

// The light as the receiver records see it.
struct ForwardShadowLight
{
    int32_t instanceID = 0;
    int32_t type = 1;                  // 0 spot, 1 directional, 2 point
    Vector3f position = Vector3f(0, 0, 0);
    float range = 10.0f;
};

struct ForwardShadowRecord
{
    ForwardShadowLight light;
    MinMaxAABB receivers;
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
