// Presenting the eye textures: the lens-distortion pass (present mode 4) draws each eye's texture
// onto its half of the screen through the plug-in's 40 x 40 distortion grid.
#include <cstring>
#include <vector>

#include "Runtime/BatchRendering/ImmediateGraphics.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/VertexData/VertexChannelLayout.h"
#include "Runtime/VR/VRDevice.h"

namespace
{
constexpr int32_t kGrid = 40;
constexpr int32_t kGridVertices = kGrid * kGrid;
constexpr int32_t kGridIndices = (kGrid - 1) * (kGrid - 1) * 6;
constexpr uint32_t kDistortionHideFlags = 61;
constexpr int32_t kPresentDistorted = 4;

int32_t MainTexID()
{
    static FastPropertyName id("_MainTex");
    if (!id.IsValid())
        id.Init("_MainTex");
    return id.index;
}
}  // namespace

Mesh* VRDevice::MakeDistortionMesh(int32_t eye) const
{
    std::vector<float> positions(kGridVertices * 2), uvs(kGridVertices * 2);
    std::vector<uint16_t> indices(kGridIndices);
    m_State.getDistortionMesh(eye, kGrid, kGrid, positions.data(), uvs.data(), indices.data());
    Mesh* mesh = Object::Produce<Mesh>();
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->SetName("DistortMesh");
    mesh->SetHideFlags(kDistortionHideFlags);
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    std::vector<Vector3f> vertices(kGridVertices);
    for (int32_t i = 0; i < kGridVertices; ++i)
    {
        const float x = positions[i * 2];
        vertices[i] = Vector3f(eye == 0 ? 0.5f * x : 0.5f + 0.5f * x, positions[i * 2 + 1], 0.0f);
    }
    // A plug-in's index outside the grid would read past the vertices: such a grid draws nothing.
    std::vector<uint32_t> wide(indices.begin(), indices.end());
    for (uint32_t& index : wide)
        if (index >= static_cast<uint32_t>(kGridVertices))
            index = 0;
    mesh->SetVertices(vertices.data(), kGridVertices);
    mesh->SetUVs(0, uvs.data(), 2, kGridVertices);
    mesh->SetIndices(wide.data(), kGridIndices, 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

void VRDevice::ReleaseDistortionMeshes()
{
    for (Mesh*& mesh : m_DistortionMeshes)
    {
        if (mesh != nullptr)
            Object::Delete(mesh);
        mesh = nullptr;
    }
}

bool VRDevice::PresentEyeTextures()
{
    if (!m_Active || m_State.presentMode != kPresentDistorted || GetEyeTexture(0) == nullptr ||
        GetEyeTexture(1) == nullptr || m_State.getDistortionMesh == nullptr || !IsGfxDevice())
        return false;
    Material* material = Graphics::GetBlitCopyMaterial();
    if (material == nullptr)
        return false;
    const bool changed = m_State.distortionMaterialChanged != nullptr && m_State.distortionMaterialChanged(material);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        if (m_DistortionMeshes[eye] != nullptr && changed)
        {
            Object::Delete(m_DistortionMeshes[eye]);
            m_DistortionMeshes[eye] = nullptr;
        }
        if (m_DistortionMeshes[eye] == nullptr)
            m_DistortionMeshes[eye] = MakeDistortionMesh(eye);
    }
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    device.Clear(1u | 2u | 4u, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    DeviceMatricesState saved(device);
    Matrix4x4f projection, identity;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    identity.SetIdentity();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(identity);
    const uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        if (m_DistortionMeshes[eye] == nullptr)
            continue;
        material->SetTexture(MainTexID(), GetEyeTexture(eye));
        material->SetTextureScaleAndOffset(MainTexID(), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        if (material->SetPass(0, GetDefaultPassContext()) == -1)
            continue;
        DrawMesh(channels, *m_DistortionMeshes[eye], 0, identity, 1);
    }
    material->SetTexture(MainTexID(), nullptr);
    return true;
}
