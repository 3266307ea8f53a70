#include "Runtime/RenderLoops/Skybox.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/VertexData/VertexChannelLayout.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
GfxBuffer* s_CubeBuffer = nullptr;
GfxBuffer* s_SphereBuffer = nullptr;
uint32_t s_SphereVertexCount = 0;

// Corners c0..c3 of each face (pass); triangles (c0, c1, c2) and (c0, c2, c3).
const float kCubeFaces[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
};
const float kCornerUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
const int kFaceCorners[6] = {0, 1, 2, 0, 2, 3};

// Position (3 floats) and colour bytes at 12, then the texture coordinate of uvDimension floats.
VertexChannelLayout SkyboxLayout(uint8_t uvDimension)
{
    VertexChannelLayout layout{};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatUNorm8, 4};
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, uvDimension};
    return layout;
}

GfxBuffer* MakeStaticVertexBuffer(const std::vector<uint8_t>& bytes, uint32_t stride)
{
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(bytes.size());
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeImmutable;
    desc.stride = stride;
    return GetGfxDevice().CreateBuffer(desc, bytes.data(), 0);
}

// Writes position, white colour bytes and count texture-coordinate floats.
void PutVertex(uint8_t*& out, const Vector3f& position, const float* uv, int count)
{
    std::memcpy(out, &position, 12);
    std::memset(out + 12, 255, 4);
    std::memcpy(out + 16, uv, static_cast<size_t>(count) * 4);
    out += 16 + count * 4;
}

Vector3f MidpointOnSphere(const Vector3f& a, const Vector3f& b)
{
    return Normalize(a * 0.5f + b * 0.5f);
}

void Push(std::vector<Vector3f>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

// Splits the triangles near the horizon (every vertex within height h) in three: the apex (the
// vertex opposite the flattest edge) keeps a triangle to the midpoints of its two edges, and the
// quad that remains is cut along its shorter diagonal.
void RefineHorizon(std::vector<Vector3f>& triangles, float h)
{
    std::vector<Vector3f> out;
    out.reserve(triangles.size() * 3);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vector3f v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        if (std::fabs(v[0].y) > h || std::fabs(v[1].y) > h || std::fabs(v[2].y) > h)
        {
            Push(out, v[0], v[1], v[2]);
            continue;
        }
        int apex = 0;
        float flattest = std::fabs(v[1].y - v[2].y);
        for (int i = 1; i < 3; ++i)
        {
            const float difference = std::fabs(v[(i + 1) % 3].y - v[(i + 2) % 3].y);
            if (difference < flattest)
            {
                flattest = difference;
                apex = i;
            }
        }
        const Vector3f& a = v[apex];
        const Vector3f& r = v[(apex + 1) % 3];
        const Vector3f& s = v[(apex + 2) % 3];
        const Vector3f mr = MidpointOnSphere(a, r);
        const Vector3f ms = MidpointOnSphere(a, s);
        Push(out, a, mr, ms);
        if (SqrMagnitude(ms - r) > SqrMagnitude(mr - s))
        {
            Push(out, mr, r, s);
            Push(out, ms, mr, s);
        }
        else
        {
            Push(out, ms, mr, r);
            Push(out, ms, r, s);
        }
    }
    triangles.swap(out);
}

void DrawVertices(GfxBuffer* buffer, uint32_t stride, uint32_t first, uint32_t count, uint8_t uvDimension)
{
    GfxDevice& device = GetGfxDevice();
    const VertexStreamSource stream{buffer, stride};
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = first;
    range.vertexCount = count;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(SkyboxLayout(uvDimension)));
}

bool IsSphereLightMode(int32_t lightMode)
{
    return lightMode == kLightModeAlways || lightMode == kLightModeVertex || lightMode == kLightModeForwardBase;
}
}  // namespace

void BuildSkyboxSphere(std::vector<Vector3f>& triangles)
{
    const Vector3f top(0, 1, 0), bottom(0, -1, 0);
    const Vector3f rims[4][2] = {{{0, 0, -1}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {-1, 0, 0}},
                                 {{-1, 0, 0}, {0, 0, -1}}};
    triangles.clear();
    for (const auto& rim : rims)
        Push(triangles, top, rim[0], rim[1]);
    for (const auto& rim : rims)
        Push(triangles, bottom, rim[1], rim[0]);
    for (Vector3f& v : triangles)
        v = Normalize(v);
    for (int round = 0; round < 3; ++round)
    {
        std::vector<Vector3f> out;
        out.reserve(triangles.size() * 4);
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const Vector3f& a = triangles[t];
            const Vector3f& b = triangles[t + 1];
            const Vector3f& c = triangles[t + 2];
            const Vector3f ab = MidpointOnSphere(a, b), bc = MidpointOnSphere(b, c), ca = MidpointOnSphere(c, a);
            Push(out, a, ab, ca);
            Push(out, ab, b, bc);
            Push(out, bc, ca, ab);
            Push(out, c, ca, bc);
        }
        triangles.swap(out);
    }
    RefineHorizon(triangles, 0.5f);
    RefineHorizon(triangles, 0.25f);
}

GfxBuffer* GetSkyboxCubeBuffer()
{
    if (s_CubeBuffer != nullptr)
        return s_CubeBuffer;
    std::vector<uint8_t> bytes(kSkyboxCubeVertexCount * kSkyboxCubeStride);
    uint8_t* out = bytes.data();
    for (const auto& face : kCubeFaces)
        for (int corner : kFaceCorners)
            PutVertex(out, Vector3f(face[corner][0], face[corner][1], face[corner][2]), kCornerUV[corner], 2);
    s_CubeBuffer = MakeStaticVertexBuffer(bytes, kSkyboxCubeStride);
    return s_CubeBuffer;
}

GfxBuffer* GetSkyboxSphereBuffer(uint32_t& vertexCount)
{
    if (s_SphereBuffer == nullptr)
    {
        std::vector<Vector3f> triangles;
        BuildSkyboxSphere(triangles);
        std::vector<uint8_t> bytes(triangles.size() * kSkyboxSphereStride);
        uint8_t* out = bytes.data();
        for (const Vector3f& v : triangles)
            PutVertex(out, v, &v.x, 3);
        s_SphereBuffer = MakeStaticVertexBuffer(bytes, kSkyboxSphereStride);
        s_SphereVertexCount = static_cast<uint32_t>(triangles.size());
    }
    vertexCount = s_SphereVertexCount;
    return s_SphereBuffer;
}

void ReleaseSkyboxBuffers()
{
    if (IsGfxDevice())
    {
        if (s_CubeBuffer != nullptr)
            GetGfxDevice().DeleteBuffer(s_CubeBuffer);
        if (s_SphereBuffer != nullptr)
            GetGfxDevice().DeleteBuffer(s_SphereBuffer);
    }
    s_CubeBuffer = s_SphereBuffer = nullptr;
    s_SphereVertexCount = 0;
}

void SetupSkyboxSun(BuiltinShaderParamValues& values, PassApplyContext& context)
{
    Vector3f direction(0, 0, -1);
    ColorRGBAf color(0, 0, 0, 0);
    // The render settings' sun, else (also without settings) the main directional light.
    const RenderSettingsHooks& hooks = GetRenderSettingsHooks();
    RenderSettings* settings = GetRenderSettings();
    Object* sun = settings != nullptr                      ? settings->GetSun()
                  : hooks.findMainDirectionalLight != nullptr ? hooks.findMainDirectionalLight()
                                                              : nullptr;
    if (sun != nullptr && sun->IsDerivedFrom(Component::GetClassTypeStatic()))
    {
        GameObject* gameObject = static_cast<Component*>(sun)->GetGameObjectPtr();
        if (Transform* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr)
            direction = transform->TransformDirection(Vector3f(0, 0, -1));
        if (hooks.getLightColor != nullptr)
            color = hooks.getLightColor(*sun);
    }
    int32_t index = -1;
    if (GetBuiltinVectorParamIndex("_WorldSpaceLightPos0", index))
        values.SetVector(index, Vector4f(direction.x, direction.y, direction.z, 0.0f));
    if (GetBuiltinVectorParamIndex("_LightColor0", index))
        values.SetVector(index, Vector4f(color.r, color.g, color.b, color.a));
    // No light of its own: the light-type keywords off and no ambient spherical harmonics.
    static const char* const kLightKeywords[] = {"SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE"};
    for (const char* keyword : kLightKeywords)
        context.m_EnabledKeywords.Disable(ShaderKeywords::GetIndex(keyword));
    static const char* const kHarmonics[] = {"vexra_SHAr", "vexra_SHAg", "vexra_SHAb", "vexra_SHBr",
                                             "vexra_SHBg", "vexra_SHBb", "vexra_SHC"};
    for (const char* name : kHarmonics)
        if (GetBuiltinVectorParamIndex(name, index))
            values.SetVector(index, Vector4f(0, 0, 0, 0));
}

void DrawSkyboxPasses(const Lumaform::SubShader& subShader, bool onePass, const SkyboxPassApply& apply)
{
    const int32_t passCount = subShader.GetPassCount();
    if (passCount == 6 && !onePass)
    {
        GfxBuffer* cube = GetSkyboxCubeBuffer();
        for (int32_t face = 0; face < 6; ++face)
        {
            Lumaform::Pass& pass = *subShader.GetPass(face);
            if (pass.m_State.m_HasUnusableProgram || !apply(pass, face))
                continue;
            DrawVertices(cube, kSkyboxCubeStride, static_cast<uint32_t>(face) * 6, 6, 2);
        }
        return;
    }
    uint32_t vertexCount = 0;
    GfxBuffer* sphere = nullptr;
    for (int32_t index = 0; index < passCount; ++index)
    {
        Lumaform::Pass& pass = *subShader.GetPass(index);
        if (!IsSphereLightMode(pass.m_State.m_LightMode) || pass.m_State.m_HasUnusableProgram || !apply(pass, index))
            continue;
        if (sphere == nullptr)
            sphere = GetSkyboxSphereBuffer(vertexCount);
        DrawVertices(sphere, kSkyboxSphereStride, 0, vertexCount, 3);
    }
}

Material* GetCameraSkyboxMaterial(Camera& /*camera*/)
{
    RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void RenderSkybox(Material* material, Camera& camera)
{
    if (material == nullptr)
        return;
    Shader* shader = material->GetShader();
    Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    const float farClip = camera.GetFar();
    Matrix4x4f world;
    world.SetTranslate(camera.GetPosition());
    if (camera.GetStereoEnabled())
    {
        // Both eyes share the projection: the cube's corners stay inside the far plane.
        const float scale = farClip * 0.99f * 0.57735026f;
        world.Scale(Vector3f(scale, scale, scale));
    }
    else
    {
        const float scale = farClip * 10.0f;
        world.Scale(Vector3f(scale, scale, scale));
        const float nearClip = camera.GetNear() * 0.01f;
        Matrix4x4f projection =
            camera.GetOrthographic() ? Matrix4x4f::identity : camera.GetSkyboxProjectionMatrix(nearClip);
        // The far plane at infinity; this device's projection epsilon is the default 1.0 (x 1e-6).
        const float epsilon = 1.0e-6f;
        projection.Get(2, 2) = epsilon - 1.0f;
        projection.Get(2, 3) = nearClip * (epsilon - 2.0f);
        projection.Get(3, 2) = -1.0f;
        device.SetProjectionMatrix(projection);
    }
    device.SetWorldMatrix(world);

    PassApplyContext context = GetDefaultPassContext();
    SetupSkyboxSun(device.GetBuiltinParamValues(), context);
    DrawSkyboxPasses(runtime->GetActiveSubShader(), false, [&](Lumaform::Pass& pass, int32_t index) {
        return material->SetPassWithShader(pass, context, shader, index) != -1;
    });

    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetProjectionMatrix(savedProjection);
}

bool DrawSkyboxAroundOrigin(Material& material, int32_t onlyPass, float scale)
{
    Shader* shader = material.GetShader();
    Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return false;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f world;
    world.SetScale(Vector3f(scale, scale, scale));
    device.SetWorldMatrix(world);
    PassApplyContext context = GetDefaultPassContext();
    SetupSkyboxSun(device.GetBuiltinParamValues(), context);
    DrawSkyboxPasses(runtime->GetActiveSubShader(), false, [&](Lumaform::Pass& pass, int32_t index) {
        if (onlyPass >= 0 && index != onlyPass)
            return false;
        return material.SetPassWithShader(pass, context, shader, index) != -1;
    });
    device.SetWorldMatrix(savedWorld);
    return true;
}
