#pragma once
// Light records for the light culling and forward light tests: shared light data made without a
// Light component (derived values computed in linear space), and active records over them.
#include <vector>

#include "Runtime/Camera/ActiveLight.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/RenderLoop/SharedLightData.h"

// Owns the records it makes (one reference each) until it goes.
class TestLightData
{
public:
    ~TestLightData()
    {
        for (SharedLightData* data : m_Data)
            data->Release();
    }
    // A light of the type at position facing forward (+z rotated to it), colour white.
    SharedLightData& Make(int32_t type, const Vector3f& position, float range = 10.0f, float intensity = 1.0f,
                          const Vector3f& forward = Vector3f(0, 0, 1))
    {
        SharedLightData* data = VEXRA_NEW(SharedLightData, MemLabel::Renderer)(MemLabel::Renderer);
        data->type = type;
        data->range = range;
        data->intensity = intensity;
        const Vector3f z = Normalize(forward);
        const Vector3f up = std::abs(z.y) > 0.9f ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0);
        const Vector3f x = Normalize(Cross(up, z));
        const Vector3f y = Cross(z, x);
        data->lightToWorld.SetPositionAndOrthoNormalBasis(position, x, y, z);
        Matrix4x4f::InvertAffine(data->lightToWorld, data->worldToLight);
        PrecalcLightData(*data, false, kLinearColorSpace);
        m_Data.push_back(data);
        return *data;
    }
    void Update(SharedLightData& data) { PrecalcLightData(data, false, kLinearColorSpace); }

private:
    std::vector<SharedLightData*> m_Data;
};

// An active record of the data the way the culling fills a visible local light (no reference).
inline ActiveLight MakeActiveRecord(SharedLightData& data)
{
    ActiveLight record;
    record.light = &data;
    record.lightType = data.type;
    record.renderMode = data.renderMode;
    record.position = data.GetWorldPosition();
    record.range = data.range;
    record.cullingMask = data.cullingMask.m_Bits;
    record.hasCookie = data.hasCookie;
    record.boundingSphere = Sphere(record.position, data.range);
    record.brightness = data.intensity;
    record.visibleOnScreen = true;
    return record;
}
