// Presenting the eye textures: the plain modes blit the left (1) or right (2) eye onto the whole
// screen, or each eye onto its half (3), fitted to the screen's aspect; the lens-distortion pass
// (mode 4) draws each eye's texture onto its half of the screen through the plug-in's 40 x 40
// distortion grid.
#include <cmath>
#include <cstring>
#include <utility>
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
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/VertexData/VertexChannelLayout.h"
#include "Runtime/VR/EyeTextures.h"
#include "Runtime/VR/VRDevice.h"

namespace
{
// The distortion grid is counted in vertices per side: 40 x 40 gives 1600 vertices and 39 x 39
// cells of two triangles, so 9126 indices. The plug-in writes 16-bit indices, so the vertex count
// has to stay within 65536.
constexpr int32_t kGrid = 40;
constexpr int32_t kGridVertices = kGrid * kGrid;
constexpr int32_t kGridIndices = (kGrid - 1) * (kGrid - 1) * 6;
constexpr uint32_t kDistortionHideFlags = 61;
// Also the highest mode PresentEyeTextures accepts; a further mode needs that range check widened.
constexpr int32_t kPresentDistorted = 4;

int32_t MainTexID()
{
    static FastPropertyName id("_MainTex");
    if (!id.IsValid())
        id.Init("_MainTex");
    return id.index;
}

// The unit-square orthographic projection and an identity view (returned) on the device.
Matrix4x4f SetUnitSquareMatrices(GfxDevice& device)
{
    Matrix4x4f projection, identity;
    // The depth range from -1 to 100 holds both the quads' 0.1 and the distortion meshes' 0, so
    // neither is clipped.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    identity.SetIdentity();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(identity);
    return identity;
}

// One quad over the destination showing the source rectangle (both in 0-1 units, under the
// unit-square projection).
void DrawEyeQuad(GfxDevice& device, const VRPresentFit& fit, bool flip)
{
    const Rectf& s = fit.source;
    const Rectf& d = fit.destination;
    // Swapping the two v values turns the picture upside down while the quad's corners stay where
    // they are.
    float v0 = s.y, v1 = s.y + s.height;
    if (flip)
        std::swap(v0, v1);
    // Each texture coordinate applies to the vertex sent after it, so the pairs must stay
    // together. The corners run around the rectangle, because a quad sent in crossed order would
    // fold over itself.
    device.ImmediateBegin(kPrimitiveQuads, -1);
    device.ImmediateTexCoordAll(s.x, v0, 0.0f);
    device.ImmediateVertex(d.x, d.y, 0.1f);
    device.ImmediateTexCoordAll(s.x, v1, 0.0f);
    device.ImmediateVertex(d.x, d.y + d.height, 0.1f);
    device.ImmediateTexCoordAll(s.x + s.width, v1, 0.0f);
    device.ImmediateVertex(d.x + d.width, d.y + d.height, 0.1f);
    device.ImmediateTexCoordAll(s.x + s.width, v0, 0.0f);
    device.ImmediateVertex(d.x + d.width, d.y, 0.1f);
    device.ImmediateEnd();
}
}  // namespace

// Compares the two aspects in pixels and shrinks one rectangle about its centre until they agree.
// Fit mode 1 shrinks the destination, so the whole image shows with uncovered strips; other values
// shrink the source, so the destination is filled and the image is cropped.
VRPresentFit FitVREyeToScreen(float textureWidth, float textureHeight, const Rectf& source, float screenWidth,
                              float screenHeight, const Rectf& destination, int32_t fitMode)
{
    VRPresentFit fit{source, destination};
    const float sourceAspect = textureWidth * source.width / (textureHeight * source.height);
    const float destinationAspect = screenWidth * destination.width / (screenHeight * destination.height);
    // A degenerate rectangle or size has no aspect to fit: drawn as given.
    if (!(sourceAspect > 0.0f) || !(destinationAspect > 0.0f) || !std::isfinite(sourceAspect) ||
        !std::isfinite(destinationAspect))
        return fit;
    // Below 1 the source is relatively too tall, above 1 too wide. A square source on a 2000 x
    // 1000 screen gives 1 / 2 = 0.5.
    const float m = sourceAspect / destinationAspect;
    auto narrow = [](float& position, float& size, float factor) {
        const float centre = position + 0.5f * size;
        size *= factor;
        position = centre - 0.5f * size;
    };
    // With m = 0.5 and full rectangles, fit mode 1 leaves a destination 0.5 wide at x = 0.25;
    // otherwise the source keeps its middle half, 0.5 high from y = 0.25. At m = 1 nothing
    // changes.
    if (m <= 1.0f)
    {
        if (fitMode == 1)
            narrow(fit.destination.x, fit.destination.width, m);
        else
            narrow(fit.source.y, fit.source.height, m);
    }
    else if (fitMode == 1)
        narrow(fit.destination.y, fit.destination.height, 1.0f / m);
    else
        narrow(fit.source.x, fit.source.width, 1.0f / m);
    return fit;
}

// Builds one eye's mesh from the plug-in's grid, already placed in that eye's half of the screen.
// The getDistortionMesh callback must be set, which PresentEyeTextures checks first; the caller
// keeps the mesh and deletes it.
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
        // The plug-in's x runs over one eye's own area and is squeezed into half the screen: 0.5
        // becomes 0.25 for eye 0 and 0.75 for eye 1. The height is used as given.
        vertices[i] = Vector3f(eye == 0 ? 0.5f * x : 0.5f + 0.5f * x, positions[i * 2 + 1], 0.0f);
    }
    // A plug-in's index outside the grid would read past the vertices: such a grid draws nothing.
    std::vector<uint32_t> wide(indices.begin(), indices.end());
    // Only the offending index is replaced, by vertex 0; the triangles with valid indices stay as
    // they are.
    for (uint32_t& index : wide)
        if (index >= static_cast<uint32_t>(kGridVertices))
            index = 0;
    mesh->SetVertices(vertices.data(), kGridVertices);
    mesh->SetUVs(0, uvs.data(), 2, kGridVertices);
    mesh->SetIndices(wide.data(), kGridIndices, 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

// Clearing each pointer after the delete lets a later distorted present build the meshes again and
// makes a second release harmless.
void VRDevice::ReleaseDistortionMeshes()
{
    for (Mesh*& mesh : m_DistortionMeshes)
    {
        if (mesh != nullptr)
            Object::Delete(mesh);
        mesh = nullptr;
    }
}

// Brings the eyes from the intermediate textures into the device's own, converting between one
// double-wide texture and two separate ones where the layouts differ. Array layouts, and sets that
// are absent or have layout 0, are left alone.
void VRDevice::CopyIntermediateToDeviceSet()
{
    if (!m_EyeTextures || !IsGfxDevice())
        return;
    const EyeTextureSet* from = m_EyeTextures->GetIntermediateSet();
    const EyeTextureSet* to = m_EyeTextures->GetDeviceSet();
    if (from == nullptr || to == nullptr || from->layout == 0 || to->layout == 0 ||
        from->layout == kVREyeLayoutArray || to->layout == kVREyeLayoutArray)
        return;
    Material* material = Graphics::GetBlitCopyMaterial();
    if (material == nullptr)
        return;
    // Each copy: a source texture's rectangle onto a target's rectangle (0-1 units of each).
    struct Copy
    {
        RenderTexture* source;
        RenderTexture* target;
        VRPresentFit rects;
    };
    const Rectf full(0.0f, 0.0f, 1.0f, 1.0f), left(0.0f, 0.0f, 0.5f, 1.0f), right(0.5f, 0.0f, 0.5f, 1.0f);
    std::vector<Copy> copies;
    const bool fromWide = from->layout == kVREyeLayoutDoubleWide;
    const bool toWide = to->layout == kVREyeLayoutDoubleWide;
    // With equal layouts the textures match one to one; a double-wide set holds both eyes in
    // texture 0, so a single copy does.
    if (fromWide == toWide)
    {
        copies.push_back({from->textures[0], to->textures[0], {full, full}});
        if (!fromWide)
            copies.push_back({from->textures[1], to->textures[1], {full, full}});
    }
    else if (!fromWide)
    {
        // Two textures into one: each whole eye lands in its half of the target, the left eye at x
        // 0 to 0.5.
        copies.push_back({from->textures[0], to->textures[0], {full, left}});
        copies.push_back({from->textures[1], to->textures[0], {full, right}});
    }
    else
    {
        // One texture into two: each half of the source fills a whole target.
        copies.push_back({from->textures[0], to->textures[0], {left, full}});
        copies.push_back({from->textures[0], to->textures[1], {right, full}});
    }
    GfxDevice& device = GetGfxDevice();
    RenderTexture* previous = RenderTexture::GetActive(0);
    DeviceMatricesState saved(device);
    for (const Copy& copy : copies)
    {
        if (copy.source == nullptr || copy.target == nullptr)
            continue;
        RenderTexture::SetActive(copy.target, 0, -1, 0, 0);
        // Loaded again after every target switch, so that no draw depends on the matrices in force
        // once SetActive has run.
        SetUnitSquareMatrices(device);
        material->SetTexture(MainTexID(), copy.source);
        material->SetTextureScaleAndOffset(MainTexID(), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        if (material->SetPass(0, GetDefaultPassContext()) != -1)
            DrawEyeQuad(device, copy.rects, false);
    }
    // The blit material is shared, so it must not go on referring to an eye texture after the
    // copies.
    material->SetTexture(MainTexID(), nullptr);
    RenderTexture::SetActive(previous, 0, -1, 0, 0);
}

// Expects PresentEyeTextures to have checked the mode, both eye textures and the graphics device;
// the textures are used here without a null test.
bool VRDevice::PresentEyeTexturesPlain(Material& material)
{
    const int32_t mode = m_State.presentMode;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    const float screenWidth = static_cast<float>(GetScreenManager().GetWidth());
    const float screenHeight = static_cast<float>(GetScreenManager().GetHeight());
    DeviceMatricesState saved(device);
    SetUnitSquareMatrices(device);
    const bool flip = (m_State.eyeTextureFlags & 2) != 0;
    // The eyes are taken to fill only this fraction of their textures from the origin: at 0.7 the
    // source rectangle is 0.7 x 0.7, and the rest is never shown.
    const float scale = m_RenderViewportScale;
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        if ((mode == 1 && eye != 0) || (mode == 2 && eye != 1))
            continue;
        RenderTexture* texture = GetEyeTexture(eye);
        const Rectf destination = mode == 3 ? Rectf(0.5f * static_cast<float>(eye), 0.0f, 0.5f, 1.0f)
                                            : Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        // The fit uses the texture's real pixel size. In mode 3 a 2000 x 1000 screen offers each
        // eye a 1000 x 1000 half, so a square eye texture needs no cropping or strips.
        const VRPresentFit fit = FitVREyeToScreen(static_cast<float>(texture->GetDataWidth()),
                                                  static_cast<float>(texture->GetDataHeight()),
                                                  Rectf(0.0f, 0.0f, scale, scale), screenWidth, screenHeight,
                                                  destination, m_State.presentFitMode);
        material.SetTexture(MainTexID(), texture);
        material.SetTextureScaleAndOffset(MainTexID(), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        if (material.SetPass(0, GetDefaultPassContext()) == -1)
            continue;
        DrawEyeQuad(device, fit, flip);
    }
    material.SetTexture(MainTexID(), nullptr);
    // True means the present was carried out, even if the material refused its pass for an eye.
    return true;
}

// Checks everything both paths need, then draws the plain modes directly or the distorted mode
// through cached meshes. False means the screen was not touched.
bool VRDevice::PresentEyeTextures()
{
    const int32_t mode = m_State.presentMode;
    // Both eyes' textures are required even in modes 1 and 2, which show just one.
    if (!m_Active || mode < 1 || mode > kPresentDistorted || GetEyeTexture(0) == nullptr ||
        GetEyeTexture(1) == nullptr || !IsGfxDevice())
        return false;
    if (mode == kPresentDistorted && m_State.getDistortionMesh == nullptr)
        return false;
    Material* material = Graphics::GetBlitCopyMaterial();
    if (material == nullptr)
        return false;
    if (mode != kPresentDistorted)
        return PresentEyeTexturesPlain(*material);
    // Asked once per present, before the loop, so that a single answer rebuilds both eyes' meshes.
    // Without the callback the cached meshes stay in use.
    const bool changed = m_State.distortionMaterialChanged != nullptr && m_State.distortionMaterialChanged(material);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        if (m_DistortionMeshes[eye] != nullptr && changed)
        {
            Object::Delete(m_DistortionMeshes[eye]);
            m_DistortionMeshes[eye] = nullptr;
        }
        // Covers the first present, a reported change and an earlier failure alike: a mesh that
        // could not be made is tried again next time, and its eye is skipped below.
        if (m_DistortionMeshes[eye] == nullptr)
            m_DistortionMeshes[eye] = MakeDistortionMesh(eye);
    }
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    // A distorted grid need not cover its half of the screen, so whatever it leaves open has to be
    // black rather than the previous content.
    device.Clear(1u | 2u | 4u, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    DeviceMatricesState saved(device);
    const Matrix4x4f identity = SetUnitSquareMatrices(device);
    const uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        if (m_DistortionMeshes[eye] == nullptr)
            continue;
        material->SetTexture(MainTexID(), GetEyeTexture(eye));
        material->SetTextureScaleAndOffset(MainTexID(), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        if (material->SetPass(0, GetDefaultPassContext()) == -1)
            continue;
        // The vertices are already in screen units, so the object matrix is the identity. The
        // channels named are the two that MakeDistortionMesh fills.
        DrawMesh(channels, *m_DistortionMeshes[eye], 0, identity, 1);
    }
    material->SetTexture(MainTexID(), nullptr);
    return true;
}
