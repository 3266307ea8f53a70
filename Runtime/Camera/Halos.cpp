/*
 * Keeps the halo list and draws it for one camera at a time as textured strips. RenderHalos runs
 * the whole path: it gets the material, batches the visible entries, fills one dynamic vertex
 * chunk batch by batch and draws it in a single call. The same stereo flag chooses the space of
 * the vertices and the device's view matrix, and the two must agree: view space with an identity
 * view, or world space with the device's own view. The material is cached by instance id until
 * ForgetHaloMaterial destroys it.
 */
#include "Runtime/Camera/Halos.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flares.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/VertexData/VertexChannelLayout.h"

// The list is constructed on the first call, so code running during static initialisation cannot
// meet it unbuilt.
dynamic_array<HaloEntry>& GetHalos()
{
    static dynamic_array<HaloEntry> halos(MemLabel::Default);
    return halos;
}

int32_t AddHalo()
{
    dynamic_array<HaloEntry>& halos = GetHalos();
    HaloEntry entry;
    // Handles rise along the list because entries are appended and removal keeps their order, so
    // the last one plus one is unique among the live entries. A number can return: after 1, 2, 3
    // and the removal of 3, the next halo is 3 again, so a handle must be dropped once its halo is
    // removed.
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

// The pointer refers to an array element; adding or removing a halo can move it, so look it up
// again afterwards.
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
        // A copy, so the view position goes only into the batch and the shared list stays as it
        // was for other cameras.
        HaloEntry halo = halos[i];
        halo.viewPosition = worldToCamera.MultiplyPoint3(halo.position);
        // Too close, behind the camera (NaN included) or on a layer the camera does not draw.
        if (!(halo.viewPosition.z <= -halo.radius) || (uint32_t(halo.layers) & cullingMask) == 0)
            continue;
        // A new batch starts only when the last is full, so all but the last hold 64: 130 halos
        // give 64, 64 and 2, and 2730 vertices.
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
    // A zero radius from CollectHaloBatches comes with a z of at most 0 and so skips this branch,
    // which divides by r.
    if (z > -2.0f * r)
    {
        // With r = 1 and z = -1.5 the floor gives 128, so k is 129 and a channel of 200 becomes
        // 200 * 129 >> 8 = 100. The clamp keeps k within 0..256 for depths outside the fade.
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
    // The outputs are set to identity first so that each early return leaves usable axes. This
    // happens before forward and up are read, so the inputs must not alias the outputs.
    x = Vector3f(1, 0, 0);
    y = Vector3f(0, 1, 0);
    z = Vector3f(0, 0, 1);
    const float length = Magnitude(forward);
    // The negated comparison also rejects a NaN length.
    if (!(length >= 0.00001f))
        return false;
    const Vector3f zAxis = forward / length;
    // With forward (0, 0, 5) and up (0, 1, 0), z is (0, 0, 1), the side (1, 0, 0) and y (0, 1, 0).
    // Parallel vectors give a zero side, which is rejected below.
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
// The first point is repeated at the end so that the ring closes. The corners make the outline a
// square of side 2r, with the texture spanning it once.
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
            // Straight above or below a halo the world's up axis is parallel to the viewing
            // direction and gives no side vector, so the x axis stands in for it. If the camera
            // sits exactly on the halo, both attempts fail and the identity axes remain.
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
        // Each halo starts at a fixed stride. One centre, nine centre-and-ring pairs and two
        // closing centres make 21 vertices, so a change to the ring has to change kHaloVertexCount
        // too.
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

// --- drawing ---

namespace
{
int32_t gHaloMaterial = 0;   // instance id, 0 for none

// Either source is enough: the render settings' own texture or the global one.
bool HasHaloTexture()
{
    const RenderSettings* settings = GetRenderSettings();
    return (settings != nullptr && settings->GetHaloTexture() != nullptr) || ::GetHaloTexture() != nullptr;
}
}  // namespace

VertexChannelLayout HaloVertexLayout()
{
    // The offsets mirror HaloVertex: three floats fill bytes 0 to 11, the packed colour 12 to 15
    // and the two texture coordinates 16 to 23.
    VertexChannelLayout layout{};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatUNorm8, 4};
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, 2};
    return layout;
}

// Has to name the same channels as HaloVertexLayout, since both go into one draw call.
uint32_t HaloVertexChannels()
{
    return (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
}

Material* GetBuiltinShaderMaterial(int32_t settingType, int32_t& materialID, int32_t minPasses)
{
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    const BuiltinShaderSettings* setting = settings != nullptr ? &settings->GetBuiltinShaderSettings(settingType) : nullptr;
    Shader* shader = setting != nullptr && setting->IsEnabled() ? static_cast<Shader*>(setting->m_Shader) : nullptr;
    if (shader == nullptr)
        return nullptr;
    const Lumaform::RuntimeShader* runtime = shader->GetRuntimeShader();
    // A shader without a runtime form or sub-shaders counts as having zero passes, so it fails the
    // check below whenever minPasses is 1 or more.
    const int32_t passes =
        runtime != nullptr && runtime->GetSubShaderCount() > 0 ? runtime->GetActiveSubShader().GetPassCount() : 0;
    if (passes < minPasses)
    {
        ErrorStringObject(Format("This custom render path shader needs to have at least %i passes.", minPasses).c_str(),
                          shader->GetInstanceID());
        return nullptr;
    }
    // Looked up by id at each call rather than held as a pointer, so if the id no longer resolves
    // a new material is made and the caller's slot is rewritten. A failed creation stores 0.
    Material* material = PPtr<Material>::FromInstanceID(materialID);
    if (material == nullptr)
    {
        material = Material::CreateMaterial(shader, kHideAndDontSave);
        materialID = material != nullptr ? material->GetInstanceID() : 0;
    }
    else if (material->GetShader() != shader)
    {
        material->SetShader(shader);
    }
    return material;
}

void RenderHalos(Camera& camera, const Matrix4x4f& worldToCamera)
{
    const dynamic_array<HaloEntry>& halos = GetHalos();
    if (halos.empty() || !IsGfxDevice() || !HasHaloTexture())
        return;
    Material* material = GetBuiltinShaderMaterial(kBuiltinShaderLightHalo, gHaloMaterial, 1);
    if (material == nullptr)
        return;
    const bool stereo = camera.GetStereoEnabled();
    dynamic_array<HaloBatch> batches(MemLabel::TempJobAlloc);
    const int32_t vertexCount = CollectHaloBatches(halos.data(), halos.size(), worldToCamera, camera.GetCullingMask(),
                                                   camera.GetPosition(), stereo, batches);
    // The list may be non-empty and still have every halo culled; no chunk is requested then.
    if (vertexCount == 0)
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(sizeof(HaloVertex), static_cast<uint32_t>(vertexCount), 0, kPrimitiveTriangleStrip, &chunk))
        return;
    HaloVertex* out = static_cast<HaloVertex*>(chunk.vertexData);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    for (const HaloBatch& batch : batches)
    {
        BuildHaloVertices(batch, linear, out);
        // The chunk was sized for the summed count, so the batches follow one another without gaps
        // and form one strip.
        out += batch.VertexCount();
    }
    vbo.ReleaseChunk(chunk, static_cast<uint32_t>(vertexCount), 0);

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // Mono vertices are already in view space, so leaving the camera's view set would transform
    // them twice.
    if (!stereo)
        device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    // A negative result skips only the draw; the matrices are put back either way.
    if (material->SetPass(0, GetDefaultPassContext()) >= 0)
        vbo.DrawChunk(chunk, HaloVertexChannels(), sizeof(HaloVertex), device.GetVertexDeclaration(HaloVertexLayout()),
                      nullptr, 0);
    if (!stereo)
        device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void RenderCameraHalosAndFlares(Camera& camera)
{
    // This return skips the flares as well as the halos.
    if (camera.GetReplacementShader() != nullptr)
        return;
    const Matrix4x4f worldToCamera = camera.GetWorldToCameraMatrix();
    RenderHalos(camera, worldToCamera);
    GameObject* gameObject = camera.GetGameObjectPtr();
    // Flares need an enabled FlareLayer on the camera's own object; halos have no such condition.
    const FlareLayer* layer = gameObject != nullptr ? gameObject->QueryComponent<FlareLayer>() : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        RenderFlares(camera, worldToCamera);
}

void ForgetHaloMaterial()
{
    if (gHaloMaterial != 0)
        Object::DestroySingleObject(gHaloMaterial);
    // Clearing the id makes the next draw create a fresh material.
    gHaloMaterial = 0;
}
