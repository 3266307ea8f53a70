#include "Runtime/Camera/Halos.h"

#include <algorithm>
#include <cmath>

#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

dynamic_array<HaloEntry>& GetHalos()
{
    static dynamic_array<HaloEntry> halos(MemLabel::Default);
    return halos;
}

int32_t AddHalo()
{
    dynamic_array<HaloEntry>& halos = GetHalos();
    HaloEntry entry;
    entry.handle = halos.empty() ? 1 : halos.back().handle + 1;
    halos.push_back(entry);
    return entry.handle;
}

void RemoveHalo(int32_t handle)
{
    dynamic_array<HaloEntry>& halos = GetHalos();
    for (size_t i = 0; i < halos.size(); ++i)
    {
        if (halos[i].handle == handle)
        {
            halos.erase(halos.begin() + i);
            return;
        }
    }
}

HaloEntry* FindHalo(int32_t handle)
{
    for (HaloEntry& entry : GetHalos())
        if (entry.handle == handle)
            return &entry;
    return nullptr;
}

int32_t CollectHaloBatches(const HaloEntry* halos, size_t count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                           const Vector3f& cameraPosition, bool stereo, dynamic_array<HaloBatch>& batches)
{
    batches.clear();
    int32_t vertices = 0;
    for (size_t i = 0; i < count; ++i)
    {
        HaloEntry halo = halos[i];
        halo.viewPosition = worldToCamera.MultiplyPoint3(halo.position);
        // Too close, behind the camera (NaN included) or on a layer the camera does not draw.
        if (!(halo.viewPosition.z <= -halo.radius) || (uint32_t(halo.layers) & cullingMask) == 0)
            continue;
        if (batches.empty() || batches.back().count == kHalosPerBatch)
        {
            batches.emplace_back();
            batches.back().cameraPosition = cameraPosition;
            batches.back().stereo = stereo;
        }
        HaloBatch& batch = batches.back();
        batch.halos[batch.count++] = halo;
        vertices += kHaloVertexCount;
    }
    return vertices;
}

ColorRGBA32 HaloColor(ColorRGBA32 color, float z, float r, bool linearColorSpace)
{
    if (z > -2.0f * r)
    {
        const int32_t k = std::clamp(int32_t(std::floor(-255.0f * z / r - 255.0f + 0.5f)) + 1, 0, 256);
        auto scale = [k](uint8_t c) { return uint8_t((int32_t(c) * k) >> 8); };
        color = ColorRGBA32(scale(color.r), scale(color.g), scale(color.b), scale(color.a));
    }
    if (linearColorSpace)
    {
        ColorRGBAf linear = color.ToColorRGBAf();
        linear = ColorRGBAf(GammaToLinearSpace(linear.r), GammaToLinearSpace(linear.g), GammaToLinearSpace(linear.b), linear.a);
        color = ColorRGBA32(linear);
    }
    return color;
}

bool LookRotationAxes(const Vector3f& forward, const Vector3f& up, Vector3f& x, Vector3f& y, Vector3f& z)
{
    x = Vector3f(1, 0, 0);
    y = Vector3f(0, 1, 0);
    z = Vector3f(0, 0, 1);
    const float length = Magnitude(forward);
    if (!(length >= 0.00001f))
        return false;
    const Vector3f zAxis = forward / length;
    const Vector3f side = Cross(up, zAxis);
    const float sideLength = Magnitude(side);
    if (!(sideLength >= 0.00001f))
        return false;
    const Vector3f xAxis = side / sideLength;
    const Vector3f yAxis = Cross(zAxis, xAxis);
    if (std::fabs(SqrMagnitude(yAxis) - 1.0f) > 0.000001f)
        return false;
    x = xAxis;
    y = yAxis;
    z = zAxis;
    return true;
}

namespace
{
// Ring points in strip order after the opening centres: offsets in radii along the two axes and
// their texture coordinates.
struct HaloRingPoint
{
    float dx, dy;
    Vector2f uv;
};
const HaloRingPoint kHaloRing[9] = {
    {-1, 0, {0, 0.5f}}, {-1, -1, {0, 0}}, {0, -1, {0.5f, 0}}, {1, -1, {1, 0}}, {1, 0, {1, 0.5f}},
    {1, 1, {1, 1}},     {0, 1, {0.5f, 1}}, {-1, 1, {0, 1}},   {-1, 0, {0, 0.5f}},
};
}  // namespace

void BuildHaloVertices(const HaloBatch& batch, bool linearColorSpace, HaloVertex* out)
{
    for (int32_t h = 0; h < batch.count; ++h)
    {
        const HaloEntry& halo = batch.halos[h];
        const float r = halo.radius;
        const ColorRGBA32 color = HaloColor(halo.color, halo.viewPosition.z, r, linearColorSpace);
        Vector3f origin, axisX(1, 0, 0), axisY(0, 1, 0), centre;
        if (batch.stereo)
        {
            Vector3f axisZ;
            origin = halo.position;
            if (!LookRotationAxes(batch.cameraPosition - origin, Vector3f(0, 1, 0), axisX, axisY, axisZ))
                LookRotationAxes(batch.cameraPosition - origin, Vector3f(1, 0, 0), axisX, axisY, axisZ);
            centre = origin - axisZ * (0.333f * r);
        }
        else
        {
            origin = halo.viewPosition;
            centre = origin + Vector3f(0, 0, 0.333f * r);
        }
        const HaloVertex middle = {centre, color, Vector2f(0.5f, 0.5f)};
        HaloVertex* v = out + h * kHaloVertexCount;
        *v++ = middle;
        for (const HaloRingPoint& ring : kHaloRing)
        {
            *v++ = middle;
            *v++ = {origin + axisX * (ring.dx * r) + axisY * (ring.dy * r), color, ring.uv};
        }
        *v++ = middle;
        *v++ = middle;
    }
}
