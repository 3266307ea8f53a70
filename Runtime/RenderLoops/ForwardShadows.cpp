#include "Runtime/RenderLoops/ForwardShadows.h"

#include <algorithm>

#include "Runtime/ShaderProperties/BuiltinShaderParams.h"

void AddShadowReceiver(ForwardShadowRecords& records, const ForwardShadowLight& light, const AABB& nodeBounds,
                       const Matrix4x4f& worldToCamera, float shadowDistance)
{
    for (ForwardShadowRecord& record : records)
    {
        if (record.light.instanceID == light.instanceID)
        {
            record.receivers.Encapsulate(MinMaxAABB(nodeBounds));
            return;
        }
    }
    if (light.type != 1)
    {
        const float viewZ = worldToCamera.MultiplyPoint3(light.position).z;
        if (shadowDistance < -viewZ - light.range)
            return;   // the light's sphere begins beyond the shadow distance
    }
    ForwardShadowRecord& record = records.emplace_back();
    record.light = light;
    record.receivers = MinMaxAABB(nodeBounds);
}

void CalculateShadowOffsets(int32_t width, int32_t height, Vector4f offsets[4])
{
    const float a = 0.5f / float(std::max(width, 1)), b = 0.5f / float(std::max(height, 1));
    offsets[0] = Vector4f(-a, -b, 0, 0);
    offsets[1] = Vector4f(a, -b, 0, 0);
    offsets[2] = Vector4f(-a, b, 0, 0);
    offsets[3] = Vector4f(a, b, 0, 0);
}

namespace
{
struct ForwardShadowSlots
{
    int32_t worldToShadow0 = -1, positionRange = -1, lightmapFade = -1, shadowData = -1, offsets[4] = {-1, -1, -1, -1};
};

const ForwardShadowSlots& GetForwardShadowSlots()
{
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
    if (light.type == 2)
        values.SetVector(slots.positionRange, Vector4f(light.position, light.range > 0.0f ? 1.0f / light.range : 0.0f));
    values.SetVector(slots.lightmapFade, fade);
    values.SetVector(slots.shadowData, fade);
    Vector4f offsets[4];
    CalculateShadowOffsets(mapWidth, mapHeight, offsets);
    for (int32_t i = 0; i < 4; ++i)
        values.SetVector(slots.offsets[i], offsets[i]);
}
