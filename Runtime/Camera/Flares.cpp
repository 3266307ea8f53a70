/*
 * Keeps the process-wide flare list, fades the flares per camera and draws the visible ones as
 * textured quads. An entry's index is its handle, and a camera's visibility array runs parallel to
 * the entry list, so both grow and are cleared together. For a camera, RenderFlares first steps
 * the visibilities, then collects the entries above 0 whose texture resolves, and draws them in
 * runs sharing a texture. BuildFlareQuads makes view-space corners for mono cameras and
 * world-space ones for stereo, and the view matrix set around the draws must match that choice.
 */
#include "Runtime/Camera/Flares.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/VertexData/VertexChannelLayout.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Flare)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Flare)
VEXRA_IMPLEMENT_OBJECT_CLASS(FlareLayer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(FlareLayer)

Texture* Flare::GetTexture() const { return m_FlareTexture; }
void Flare::SetTexture(Texture* texture) { m_FlareTexture = PPtr<Texture>(texture); }

// A linear search for a free slot, so indices handed out earlier stay valid. Only the flag and the
// visibilities are reset on reuse; the other fields keep the removed flare's values until
// UpdateFlare stores new ones.
int32_t FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (!m_Flares[i].inUse)
        {
            m_Flares[i].inUse = true;
            // Without this reset the new flare would start at the removed one's visibility instead
            // of fading in from 0.
            for (auto& camera : m_Visibility)
                camera.second[i] = 0.0f;
            return int32_t(i);
        }
    }
    m_Flares.emplace_back();
    // Keeps the arrays as long as the entry list, which the indexing by slot above relies on.
    for (auto& camera : m_Visibility)
        camera.second.push_back(0.0f);
    return int32_t(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int32_t index, const FlareEntry& entry)
{
    if (index < 0 || size_t(index) >= m_Flares.size())
        return;
    m_Flares[index] = entry;
    // The copy also brings the caller's flag, so it is set again here; updating a removed index
    // therefore revives it.
    m_Flares[index].inUse = true;
}

// The slot is only marked free, because erasing it would shift the indices other flares are held
// by.
void FlareManager::RemoveFlare(int32_t index)
{
    if (index >= 0 && size_t(index) < m_Flares.size())
        m_Flares[index].inUse = false;
}

std::vector<float>& FlareManager::Visibility(int32_t cameraInstanceID)
{
    std::vector<float>& visibility = m_Visibility[cameraInstanceID];
    // A camera seen for the first time gets an empty array, filled here with 0 for each entry. The
    // returned reference survives new cameras (map nodes do not move), but AddFlare may reallocate
    // the elements behind it.
    visibility.resize(m_Flares.size(), 0.0f);
    return visibility;
}

void FlareManager::Clear()
{
    m_Flares.clear();
    m_Visibility.clear();
}

FlareManager& GetFlareManager()
{
    static FlareManager manager;
    return manager;
}

bool FlareOcclusionAvailable()
{
    return GetRaycastInterface() != nullptr;
}

float FlareVisibilityTarget(const Vector3f& viewport, bool directional, float farClip, bool occluded)
{
    // The depth test is skipped for directional flares, which have no distance. The comparisons
    // are strict, so a point exactly on the viewport's edge counts as outside.
    const bool inView = (directional || viewport.z < farClip) && viewport.x > 0.0f && viewport.x < 1.0f &&
                        viewport.y > 0.0f && viewport.y < 1.0f;
    return inView && !occluded ? 1.0f : 0.0f;
}

// With fadeSpeed 3 and deltaTime 0.1 the step is 0.3: 0.5 rises to 0.8 but falls only to 0.35. The
// clamps are at 1 and 0 rather than at the target, which fits because FlareVisibilityTarget gives
// just those two values.
float StepFlareVisibility(float current, float target, float fadeSpeed, float deltaTime)
{
    const float step = fadeSpeed * deltaTime;
    if (target > current)
        return std::min(current + step, 1.0f);
    if (target < current)
        return std::max(current - step * 0.5f, 0.0f);
    return current;
}

FlareImageRect GetFlareImageRect(int32_t layout, int32_t m, float hx, float hy)
{
    // An element's unsigned image index is cast to signed by the caller, so a huge one can arrive
    // negative; it then means image 0.
    m = std::max(m, 0);
    if (layout == 0)
    {
        if (m == 0)
            return {hx, hy, 1 - hx, 0.5f - hy};
        // Image 0 has the top half; the others fill the bottom half in two columns, each tile 0.5
        // wide and 0.25 high. Image 4 gives k = 3, column 1, row 1: u 0.5 to 1, v 0.75 to 1 before
        // the insets.
        const int32_t k = m - 1, column = k & 1, row = k >> 1;
        return {0.5f * column + hx, 0.5f + 0.25f * row + hy, 0.5f * (column + 1) - hx, 0.5f + 0.25f * (row + 1) - hy};
    }
    if (layout == 1)
    {
        if (m == 0)
            return {0, 0, 1 - hx, 0.5f - hy};
        if (m == 1)
            return {0, 0.5f, 0.5f - hx, 0.75f - hy};
        if (m == 2)
            return {0, 0.75f, 0.5f - hx, 1 - hy};
        // Images from 3 on share the bottom right quadrant in two columns of 0.25 by 0.125 tiles.
        // Image 4 gives k = 1, column 1, row 0: u 0.75 to 1, v 0.5 to 0.625 before the insets.
        const int32_t k = m - 3, column = k & 1, row = k >> 1;
        return {0.5f + 0.25f * column + hx, 0.5f + 0.125f * row + hy, 0.5f + 0.25f * (column + 1) - hx,
                0.5f + 0.125f * (row + 1) - hy};
    }
    // Other layouts are a regular q by q grid counted row by row. Layout 4 gives q = 3, where
    // image 5 is column 2, row 1. The lower bound of 1 keeps a negative layout from dividing by
    // zero or less.
    const int32_t q = std::max(layout - 1, 1);
    const int32_t column = m % q, row = m / q;
    return {float(column) / q + hx, float(row) / q + hy, float(column + 1) / q - hx, float(row + 1) / q - hy};
}

float FlareGammaBrightness(float b)
{
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(b > 0.0f))
        return 0.0f;
    if (b <= 0.0031308f)
        return 12.92f * b;
    // The sRGB curve below 1 (0.5 gives about 0.735); above 1 a plain 1/2.2 power takes over, so
    // bright flares go past 1 (2 gives about 1.37).
    if (b < 1.0f)
        return 1.055f * std::pow(b, 1.0f / 2.4f) - 0.055f;
    if (b == 1.0f)
        return 1.0f;
    return std::pow(b, 1.0f / 2.2f);
}

bool IsFlareOccluded(const FlareEntry& flare, const Vector3f& cameraPosition)
{
    IRaycast* raycast = GetRaycastInterface();
    if (raycast == nullptr)
        return false;
    Vector3f direction;
    float distance;
    if (flare.directional)
    {
        direction = -flare.position;
        distance = 10000.0f;
    }
    else
    {
        direction = flare.position - cameraPosition;
        distance = Magnitude(direction);
    }
    const float length = Magnitude(direction);
    // A flare at the camera's own position, or one with a non-finite direction, cannot be
    // normalised and counts as not occluded.
    if (!(length > 0.00001f) || !std::isfinite(length))
        return false;
    // The mask is inverted, so the ray tests the layers that are not ignored. The default of -1
    // ignores all 32 and leaves a mask of 0.
    return raycast->Raycast(cameraPosition, direction / length, distance, ~uint32_t(flare.ignoredLayers));
}

void UpdateFlareVisibility(FlareManager& flares, Camera& camera)
{
    const std::vector<FlareEntry>& entries = flares.Flares();
    std::vector<float>& visibility = flares.Visibility(camera.GetInstanceID());
    const Vector3f cameraPosition = camera.GetPosition();
    const float farClip = camera.GetFar();
    // A whole second per call while not playing: at the default fade speed of 3 a flare reaches 1,
    // or falls to 0, in a single step.
    const float deltaTime = IsWorldPlaying() ? GetCameraFrameTime().deltaTime : 1.0f;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const FlareEntry& flare = entries[i];
        if (!flare.inUse)
            continue;
        const Vector3f viewport =
            camera.WorldToViewportPoint(flare.directional ? cameraPosition + flare.position : flare.position);
        // The view test runs first with occluded = false, so a ray is cast only for flares that
        // pass it.
        float target = FlareVisibilityTarget(viewport, flare.directional, farClip, false);
        if (target > 0.0f && IsFlareOccluded(flare, cameraPosition))
            target = 0.0f;
        visibility[i] = StepFlareVisibility(visibility[i], target, flare.fadeSpeed, deltaTime);
    }
}

namespace
{
ColorRGBA32 PackFlareColor(const ColorRGBAf& color, bool linearColorSpace)
{
    // The colour is reduced to 32 bits before the conversion to linear, then packed again. Alpha
    // is carried over without conversion.
    ColorRGBA32 packed(color);
    if (!linearColorSpace)
        return packed;
    const ColorRGBAf gamma = packed.ToColorRGBAf();
    return ColorRGBA32(
        ColorRGBAf(GammaToLinearSpace(gamma.r), GammaToLinearSpace(gamma.g), GammaToLinearSpace(gamma.b), gamma.a));
}
}  // namespace

// The caller provides room for 4 x elementCount vertices. Elements are spread along the line from
// the flare's view-space point to the view axis, all at the flare's depth d.
void BuildFlareQuads(const FlareQuadSource& source, bool linearColorSpace, FlareVertex* out)
{
    const Matrix4x4f& w = source.worldToCamera;
    // A directional flare has no position, so it is placed against its direction, scaled by twice
    // the near clip distance. It is transformed as a vector, so the camera's translation has no
    // effect.
    const Vector3f view = source.directional ? w.MultiplyVector3(-source.position * source.nearClipTwice)
                                             : w.MultiplyPoint3(source.position);
    const float d = view.z;
    const float axisLength = std::sqrt(view.x * view.x + view.y * view.y);
    // The unit direction from the view axis to the flare; a flare on the axis gets (1, 0) instead
    // of a division by zero.
    const float gx = axisLength > 0.00001f ? view.x / axisLength : 1.0f;
    const float gy = axisLength > 0.00001f ? view.y / axisLength : 0.0f;
    float brightness = source.brightness;
    if (source.useFog)
        brightness *= std::exp(-(source.fogDensity * d) * (source.fogDensity * d));
    const float gamma = FlareGammaBrightness(brightness);
    const Vector3f cameraUp = source.cameraToWorld.GetAxisY();

    for (int32_t e = 0; e < source.elementCount; ++e)
    {
        const FlareElement& element = source.elements[e];
        FlareImageRect rect = GetFlareImageRect(source.layout, int32_t(element.imageIndex), source.halfTexelX,
                                                source.halfTexelY);
        // The image rectangle counts v from the top, while the vertices take v from the bottom.
        rect.va = 1.0f - rect.va;
        rect.vb = 1.0f - rect.vb;
        // Scaling by depth cancels the perspective, so an element keeps its screen size at any
        // distance. At size 10, h is a tenth of d and is half the quad's side. It carries the sign
        // of d.
        float h = d * element.size * 0.01f;
        if (element.zoom)
            h *= brightness;
        // The rotated quad has a diagonal along the line to the view axis. The factor 1.4
        // approximates the square root of 2, the ratio of half diagonal to half side, so rotation
        // keeps the quad's size.
        const float qx = element.rotate ? 1.4f * h * gx : h;
        const float qy = element.rotate ? 1.4f * h * gy : h;
        ColorRGBAf color = element.color;
        // The fade flag counts only together with the light's colour; elements with their own
        // colour are always dimmed by the brightness.
        if (element.useLightColor)
        {
            color = color * source.color;
            if (element.fade)
                color = color * gamma;
        }
        else
        {
            color = color * gamma;
        }
        const ColorRGBA32 packed = PackFlareColor(color, linearColorSpace);
        // Position 0 is the flare, 1 the view axis, and beyond 1 the opposite side: with view (4,
        // 2), position 1.5 gives (-2, -1).
        const Vector3f centre((1.0f - element.position) * view.x, (1.0f - element.position) * view.y, d);
        // With a negative d, h is negative too and corner 0 is the upper right one, which is why
        // it takes ub and va.
        const Vector2f uv[4] = {{rect.ub, rect.va}, {rect.ua, rect.va}, {rect.ua, rect.vb}, {rect.ub, rect.vb}};
        Vector3f corners[4];
        if (source.stereo)
        {
            // Stereo quads go to world space and turn towards the camera position, since
            // RenderFlares leaves the device's view matrix in place for them.
            const Vector3f p = source.cameraToWorld.MultiplyPoint3(centre);
            Vector3f x, y, z;
            if (element.rotate)
            {
                // When no axes come out of the world's up vector, the x axis serves as up instead.
                if (!LookRotationAxes(source.cameraPosition - p, Vector3f(0, 1, 0), x, y, z))
                    LookRotationAxes(source.cameraPosition - p, Vector3f(1, 0, 0), x, y, z);
            }
            else
            {
                LookRotationAxes(source.cameraPosition - p, cameraUp, x, y, z);
            }
            corners[0] = p - x * qx - y * qy;
            corners[1] = p + x * qy - y * qx;
            corners[2] = p + x * qx + y * qy;
            corners[3] = p - x * qy + y * qx;
        }
        else
        {
            // Each corner is the previous one turned by 90 degrees about the centre. With qx = qy
            // = h this is an upright square; with qx = 1.4 and qy = 0 it stands on its tip.
            corners[0] = centre + Vector3f(-qx, -qy, 0);
            corners[1] = centre + Vector3f(qy, -qx, 0);
            corners[2] = centre + Vector3f(qx, qy, 0);
            corners[3] = centre + Vector3f(-qy, qx, 0);
        }
        for (int32_t c = 0; c < 4; ++c)
            *out++ = {corners[c], packed, uv[c]};
    }
}

namespace
{
int32_t gFlareMaterial = 0;   // instance id, 0 for none

// Borrowed pointers for the span of one RenderFlares call; entry points into the manager's vector,
// so no flare may be added while the list is in use.
struct VisibleFlare
{
    const FlareEntry* entry;
    const Flare* asset;
    Texture* texture;
    float visibility;
};

// Takes the source by value: the camera's fields arrive filled in, and the flare's fields are
// overwritten in the copy for each flare of the run.
void DrawFlareRun(GfxDevice& device, Material& material, const VisibleFlare* flares, size_t count,
                  FlareQuadSource source, bool linear)
{
    size_t quads = 0;
    for (size_t i = 0; i < count; ++i)
        quads += flares[i].asset->GetElements().size();
    // The indices are 16 bits wide, so a run holds at most 16383 quads (65532 vertices); a larger
    // one is not drawn at all.
    if (quads == 0 || quads * 4 > 0xFFFF)
        return;
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    const uint32_t vertexCount = static_cast<uint32_t>(quads * 4), indexCount = static_cast<uint32_t>(quads * 6);
    if (!vbo.GetChunk(sizeof(FlareVertex), vertexCount, indexCount, kPrimitiveTriangles, &chunk))
        return;
    FlareVertex* vertices = static_cast<FlareVertex*>(chunk.vertexData);
    for (size_t i = 0; i < count; ++i)
    {
        const VisibleFlare& flare = flares[i];
        const dynamic_array<FlareElement>& elements = flare.asset->GetElements();
        source.position = flare.entry->position;
        source.color = flare.entry->color;
        // The faded visibility enters here, so it affects both the colour and the size of zooming
        // elements.
        source.brightness = flare.entry->brightness * flare.visibility;
        source.layout = flare.asset->GetTextureLayout();
        source.directional = flare.entry->directional;
        source.useFog = flare.asset->GetUseFog();
        float texelX = 0.0f, texelY = 0.0f;
        flare.texture->GetTexelSize(texelX, texelY);
        source.halfTexelX = 0.5f * texelX;
        source.halfTexelY = 0.5f * texelY;
        source.elements = elements.data();
        source.elementCount = static_cast<int32_t>(elements.size());
        BuildFlareQuads(source, linear, vertices);
        vertices += elements.size() * 4;
    }
    uint16_t* indices = static_cast<uint16_t*>(chunk.indexData);
    for (uint32_t q = 0; q < quads; ++q)
    {
        const uint16_t first = static_cast<uint16_t>(q * 4);
        const uint16_t quad[6] = {first, uint16_t(first + 1), uint16_t(first + 2),
                                  first, uint16_t(first + 2), uint16_t(first + 3)};
        std::copy(quad, quad + 6, indices + q * 6);
    }
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);

    // The run shares one texture, so the first flare's stands for all. It is set before SetPass,
    // which applies the material's state for the draw.
    material.SetTexture(ShaderPropertyName::Find("_FlareTexture"), flares[0].texture);
    if (material.SetPass(0, GetDefaultPassContext()) < 0)
        return;
    vbo.DrawChunk(chunk, HaloVertexChannels(), sizeof(FlareVertex), device.GetVertexDeclaration(HaloVertexLayout()),
                  nullptr, 0);
}
}  // namespace

void RenderFlares(Camera& camera, const Matrix4x4f& worldToCamera)
{
    if (!IsGfxDevice())
        return;
    Material* material = GetBuiltinShaderMaterial(kBuiltinShaderLensFlare, gFlareMaterial, 1);

    if (material == nullptr || material->GetShader() == nullptr)
        return;
    FlareManager& flares = GetFlareManager();
    // Steps the fades before they are read below. The returns above come first, so without a
    // device or material the visibilities stay as they were.
    UpdateFlareVisibility(flares, camera);
    const std::vector<float>& visibility = flares.Visibility(camera.GetInstanceID());
    std::vector<VisibleFlare> visible;
    const std::vector<FlareEntry>& entries = flares.Flares();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // The test is on the faded value, not the target, so a flare that has just been hidden is
        // still drawn while it fades out.
        if (!entries[i].inUse || !(visibility[i] > 0.0f))
            continue;
        const Flare* asset = PPtr<Flare>::FromInstanceID(entries[i].flareAsset);
        Texture* texture = asset != nullptr ? asset->GetTexture() : nullptr;
        if (texture != nullptr)
            visible.push_back({&entries[i], asset, texture, visibility[i]});
    }
    if (visible.empty())
        return;

    const RenderSettings* settings = GetRenderSettings();
    FlareQuadSource source;
    source.worldToCamera = worldToCamera;
    source.cameraToWorld = camera.GetCameraToWorldMatrix();
    source.cameraPosition = camera.GetPosition();
    // Density 0 makes the fog factor 1, so flares that use fog stay undimmed when the scene has
    // none.
    source.fogDensity = settings != nullptr && settings->GetUseFog() ? settings->GetFogDensity() : 0.0f;
    source.nearClipTwice = 2.0f * camera.GetNear();
    source.stereo = camera.GetStereoEnabled();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;

    GfxDevice& device = CurrentGraphicsDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // Mono quads are already in view space, and the camera's view matrix would transform them a
    // second time.
    if (!source.stereo)
        device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    // Only neighbours in the list are joined, which keeps the list order: textures A, A, B, A make
    // three draws.
    for (size_t first = 0; first < visible.size();)
    {
        size_t end = first + 1;
        while (end < visible.size() && visible[end].texture == visible[first].texture)
            ++end;
        DrawFlareRun(device, *material, &visible[first], end - first, source, linear);
        first = end;
    }
    // Puts back what was changed above, under the same stereo condition, so later draws see the
    // camera's own matrices.
    if (!source.stereo)
        device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void ForgetFlareMaterial()
{
    if (gFlareMaterial != 0)
        Object::DestroySingleObject(gFlareMaterial);
    // Clearing the id makes a repeated call do nothing and leaves no id of a destroyed material
    // behind.
    gFlareMaterial = 0;
}
