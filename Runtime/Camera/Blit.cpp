#include "Runtime/Camera/Blit.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/ActiveRenderTarget.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureShaderProperties.h"

namespace Graphics
{
namespace
{
// The built-in blit materials by instance id: bulk destruction (a scene unload, the shutdown's
// sweep) may delete them before the camera module forgets them, so they are looked up each time.
int32_t g_CopyMaterial = 0;
int32_t g_ArrayCopyMaterial = 0;
int32_t g_DepthCopyMaterial = 0;

constexpr const char* kShaderMissing = "Unable to use Blit. Shader is not yet initialized!";

void ForgetMaterial(int32_t& slot)
{
    if (slot != 0 && Object::IDToPointer(slot) != nullptr)
        Object::DestroySingleObject(slot);
    slot = 0;
}

int32_t GetMainTexID()
{
    static FastPropertyName id("_MainTex");
    if (!id.IsValid())
        id.Init("_MainTex");
    return id.index;
}

// Scale-offset vectors of the depth textures a blit shader may sample: without a VR device the
// viewport scale is 1.
void SetBlitScaleOffsets(ShaderPropertySheet& sheet, bool mainTex, const Vector2f& scale, const Vector2f& offset)
{
    const float r = 1.0f;
    if (mainTex)
        sheet.SetTextureScaleOffset(GetMainTexID(), scale.x, scale.y, offset.x, offset.y);
    for (CameraDepthTextureProperty property : {kCameraDepthTextureST, kCameraDepthNormalsTextureST,
                                                kLastCameraDepthTextureST, kLastCameraDepthNormalsTextureST})
        sheet.SetVector(GetCameraDepthTextureID(property), Vector4f(r, r, 0.0f, 0.0f));
}

// Saves the device's world, view and projection matrices (and, when asked, the wireframe state,
// turned off meanwhile); puts them back at the end of the scope (an exception included) and sets
// the unit orthographic projection and identity view for the quad.
class BlitDeviceScope
{
public:
    BlitDeviceScope(GfxDevice& device, bool wireframeOff)
        : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
          m_Projection(device.GetProjectionMatrix()), m_Wireframe(device.GetWireframe()), m_WireframeOff(wireframeOff)
    {
        if (wireframeOff)
            device.SetWireframe(false);
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity);
    }
    ~BlitDeviceScope()
    {
        if (m_WireframeOff)
            m_Device.SetWireframe(m_Wireframe);
        m_Device.SetProjectionMatrix(m_Projection);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetWorldMatrix(m_World);
    }
    BlitDeviceScope(const BlitDeviceScope&) = delete;
    BlitDeviceScope& operator=(const BlitDeviceScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World, m_View, m_Projection;
    bool m_Wireframe;
    bool m_WireframeOff;
};

// The first sub-shader blits draw with (shader null: the error shader's); null, with an error,
// when there is none.
Lumaform::SubShader* FirstSubShader(Material& material, Shader*& shader)
{
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
    {
        ErrorString(Format("Graphics.Blit: material \"%s\" has no usable shader", material.GetName()).c_str());
        return nullptr;
    }
    return &runtime->GetSubShader(0);
}

// Activation flags for a blit target: resolve when the active texture is multisampled.
bool ActiveTargetIsMultisampled()
{
    RenderTexture* active = RenderTexture::GetActive(0);
    return active != nullptr && active->GetAntiAliasing() > 1;
}

// The destination made the active target as a blit with these flags asks (always when the
// active target is multisampled, so that it resolves).
void ActivateBlitDestination(RenderTexture* destination, int32_t depthSlice, uint32_t flags, int32_t cubeFace)
{
    const bool activeMultisampled = ActiveTargetIsMultisampled();
    uint32_t activeFlags = activeMultisampled ? kActiveForceResolve : 0u;
    if ((flags & kBlitKeepViewport) != 0)
        activeFlags |= kActiveKeepViewport;
    if ((flags & kBlitSetTarget) != 0 || activeMultisampled)
        SetBlitTarget(destination, depthSlice, activeFlags, cubeFace);
}

// Whether a plain copy of source into destination is their texels as they are: two created,
// single-sampled, non-VR 2D colour textures of one size, format and sRGB use, each filling its
// allocation, the source not flipped.
bool CopiesTexelsAsTheyAre(const RenderTexture& source, const RenderTexture& destination)
{
    auto plain = [](const RenderTexture& t) {
        return t.GetColorSurface() != nullptr && t.GetDimension() == kTexDim2D && t.GetVRUsage() == 0 &&
               t.GetAntiAliasing() <= 1 && !IsDepthRTFormat(t.GetColorFormat()) && t.GetGLWidth() == t.GetDataWidth() &&
               t.GetGLHeight() == t.GetDataHeight();
    };
    if (!plain(source) || !plain(destination) || source.GetColorFormat() != destination.GetColorFormat() ||
        source.GetSRGBReadWrite() != destination.GetSRGBReadWrite() ||
        source.GetDataWidth() != destination.GetDataWidth() || source.GetDataHeight() != destination.GetDataHeight())
        return false;
    float texelX = 0.0f, texelY = 0.0f;
    source.GetTexelSize(texelX, texelY);
    return texelY >= 0.0f;
}

// The built-in copy as a device copy where that gives the pixels the copy quad would: the
// destination made the active target as the quad's blit makes it, then, with a viewport over the
// whole target and no scissor, the device's surface copy. False when the quad must draw it (the
// destination already active).
bool CopyOnDevice(Texture* source, RenderTexture* destination, uint32_t flags)
{
    const RenderTexture* from = dynamic_cast<const RenderTexture*>(source);
    if (from == nullptr || destination == nullptr || !CopiesTexelsAsTheyAre(*from, *destination))
        return false;
    ActivateBlitDestination(destination, 0, flags, -1);
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    if (RenderTexture::GetActive(0) != destination || device.IsScissorEnabled() || viewport.x != 0 ||
        viewport.y != 0 || viewport.width != destination->GetDataWidth() ||
        viewport.height != destination->GetDataHeight())
        return false;
    return device.CopyColorSurface(from->GetColorSurface(), destination->GetColorSurface());
}

void DrawQuad(GfxDevice& device, float x, float y, float w, float h, bool flip)
{
    float y0 = y, y1 = y + h;
    if (flip)
        std::swap(y0, y1);
    device.ImmediateBegin(kPrimitiveQuads, -1);
    device.ImmediateTexCoordAll(x, y0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(x, y1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(x + w, y1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(x + w, y0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}
}  // namespace

void SetBlitTarget(RenderTexture* texture, int32_t depthSlice, uint32_t activeFlags, int32_t cubeFace)
{
    int32_t slice = 0;
    if (texture != nullptr)
    {
        const int32_t dimension = texture->GetDimension();
        if (dimension == kTexDim2DArray || dimension == kTexDim3D || dimension == kTexDimCubeArray)
            slice = depthSlice;
    }
    RenderTexture::SetActive(texture, 0, cubeFace, slice, activeFlags);
}

void Blit(PassApplyContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
          bool lastCameraTarget)
{
    if (source == nullptr && destination != nullptr)
    {
        RenderTexture::CreateIfNeeded(destination);
        RectInt region{0, 0, destination->GetDataWidth(), destination->GetDataHeight()};
        const CameraManagerHooks* hooks = GetCameraManagerHooks();
        Camera* camera = hooks != nullptr && hooks->getCurrentCamera != nullptr ? hooks->getCurrentCamera() : nullptr;
        if (camera != nullptr)
            region = camera->GetPixelRectRounded();
        destination->GrabFromActive(region.x, region.y, region.width, region.height);
        return;
    }
    if (static_cast<Texture*>(destination) == source)
        return;
    const RenderTexture* sourceRT = dynamic_cast<const RenderTexture*>(source);
    Material* material = sourceRT != nullptr && IsDepthRTFormat(sourceRT->GetColorFormat())
                             ? GetBlitCopyDepthMaterial()
                             : GetBlitCopyMaterial(source->GetDimension() == kTexDim2DArray);
    if (material == nullptr)
        return;
    const uint32_t flags = lastCameraTarget ? (kBlitSetTarget | kBlitKeepViewport) : kBlitSetTarget;
    if (material->GetInstanceID() == g_CopyMaterial && CopyOnDevice(source, destination, flags))
        return;
    BlitMaterial(context, source, destination, depthSlice, material, -1, flags, -1, Vector2f(1.0f, 1.0f),
                 Vector2f(0.0f, 0.0f));
}

void BlitMaterial(PassApplyContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                  Material* material, int32_t pass, uint32_t flags, int32_t cubeFace, const Vector2f& scale,
                  const Vector2f& offset)
{
    if (material == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    // Building the properties refreshes the material's cached shader state when it is stale.
    material->GetSharedMaterialData()->Release();   // the reference it adds goes back at once
    if ((flags & kBlitUsesMainTex) == 0 && material->HasProperty(GetMainTexID()))
        flags |= kBlitUsesMainTex;
    DrawBlitQuad(context, source, destination, depthSlice, *material, material->GetShader(), pass, flags, cubeFace,
                 scale, offset);
}

void DrawBlitQuad(PassApplyContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                  Material& material, Shader* shader, int32_t pass, uint32_t flags, int32_t cubeFace,
                  const Vector2f& scale, const Vector2f& offset)
{
    Lumaform::SubShader* firstSubShader = FirstSubShader(material, shader);
    if (firstSubShader == nullptr)
        return;
    Lumaform::SubShader& subShader = *firstSubShader;
    const int32_t passCount = subShader.GetPassCount();
    int32_t first = 0, end = passCount;
    if (pass != -1)
    {
        if (pass < 0 || pass >= passCount)
        {
            ErrorString(Format("Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass,
                               material.GetName(), passCount)
                            .c_str());
            return;
        }
        first = pass;
        end = pass + 1;
    }

    GfxDevice& device = GetGfxDevice();
    BlitDeviceScope scope(device, true);
    ActivateBlitDestination(destination, depthSlice, flags, cubeFace);

    bool flip = false;
    float rectW = 1.0f, rectH = 1.0f;
    if (source != nullptr)
    {
        float texelX = 0.0f, texelY = 0.0f;
        source->GetTexelSize(texelX, texelY);
        flip = texelY < 0.0f;
        const int32_t glWidth = source->GetGLWidth(), glHeight = source->GetGLHeight();
        if (glWidth > 0 && glHeight > 0 && (glWidth != source->GetDataWidth() || glHeight != source->GetDataHeight()))
        {
            // The data fills only part of the allocated texture.
            rectW = static_cast<float>(source->GetDataWidth()) / static_cast<float>(glWidth);
            rectH = static_cast<float>(source->GetDataHeight()) / static_cast<float>(glHeight);
        }
    }

    const ShaderKeywordSet savedKeywords = context.m_EnabledKeywords;
    if (const SharedMaterialData* data = material.PeekSharedMaterialData())
        context.m_EnabledKeywords.Merge(data->m_Keywords);

    ShaderPropertySheet* sheet = VEXRA_NEW(ShaderPropertySheet, MemLabel::Material)(MemLabel::Material);
    const bool mainTex = (flags & kBlitUsesMainTex) != 0;
    if (mainTex && source != nullptr)
        SetTextureProperty(*sheet, GetMainTexID(), source);
    SetBlitScaleOffsets(*sheet, mainTex, scale, offset);

    for (int32_t index = first; index < end; ++index)
    {
        Lumaform::Pass& passRecord = *subShader.GetPass(index);
        if (material.SetPassWithShader(passRecord, context, shader, index) == -1)
            continue;
        device.SetShaderPropertiesCopied(*sheet);
        DrawQuad(device, 0.0f, 0.0f, rectW, rectH, flip);
    }
    sheet->Release();
    context.m_EnabledKeywords = savedKeywords;
}

Material* GetBuiltinBlitMaterial(int32_t& slot, const char* shaderName, const char* missingError)
{
    if (Object* made = slot != 0 ? Object::IDToPointer(slot) : nullptr)
        return static_cast<Material*>(made);
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(shaderName)) : nullptr;
    if (shader == nullptr)
    {
        if (missingError != nullptr)
            ErrorString(missingError);
        return nullptr;
    }
    Material* material = Material::CreateMaterial(shader, kHideAndDontSave);
    slot = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

Material* GetBlitCopyMaterial(bool textureArray)
{
    if (textureArray)
        return GetBuiltinBlitMaterial(g_ArrayCopyMaterial, "Hidden/VR/BlitCopyFromTexArray",
                                      "Unable to use Blit from Texture Array. Shader is not yet initialized!");
    return GetBuiltinBlitMaterial(g_CopyMaterial, "Hidden/BlitCopy", kShaderMissing);
}

Material* GetBlitCopyDepthMaterial()
{
    return GetBuiltinBlitMaterial(g_DepthCopyMaterial, "Hidden/BlitCopyDepth", kShaderMissing);
}

void CleanupBlitMaterials()
{
    ForgetMaterial(g_CopyMaterial);
    ForgetMaterial(g_ArrayCopyMaterial);
    ForgetMaterial(g_DepthCopyMaterial);
}
void BlitMultiTap(PassApplyContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                  Material* material, int32_t offsetCount, const Vector2f* offsets, int32_t cubeFace)
{
    if (material == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    if (offsetCount < 0 || (offsetCount > 0 && offsets == nullptr))
        offsetCount = 0;
    // Building the properties refreshes the material's cached shader state when it is stale.
    material->GetSharedMaterialData()->Release();   // the reference it adds goes back at once
    Shader* shader = material->GetShader();
    Lumaform::SubShader* subShader = FirstSubShader(*material, shader);
    if (subShader == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    SetBlitTarget(destination, depthSlice, ActiveTargetIsMultisampled() ? kActiveForceResolve : 0u, cubeFace);

    // The offsets are in source texels; without a source their inverse sizes are 0.
    ShaderPropertySheet* sheet = VEXRA_NEW(ShaderPropertySheet, MemLabel::Material)(MemLabel::Material);
    const bool mainTex = source != nullptr && material->HasProperty(GetMainTexID());
    bool flip = false;
    float inverseWidth = 0.0f, inverseHeight = 0.0f;
    if (source != nullptr)
    {
        if (mainTex)
            SetTextureProperty(*sheet, GetMainTexID(), source);
        float texelX = 0.0f, texelY = 0.0f;
        source->GetTexelSize(texelX, texelY);
        flip = texelY < 0.0f;
        const int32_t width = source->GetDataWidth(), height = source->GetDataHeight();
        inverseWidth = width > 0 ? 1.0f / static_cast<float>(width) : 0.0f;
        inverseHeight = height > 0 ? 1.0f / static_cast<float>(height) : 0.0f;
    }
    BlitDeviceScope scope(device, false);
    SetBlitScaleOffsets(*sheet, mainTex, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));

    // Corners (x, y) and their base texture coordinates (u, v), flipped vertically when asked.
    const float f = flip ? 1.0f : 0.0f;
    const float corners[4][4] = {{0, 0, 0, f}, {0, 1, 0, 1 - f}, {1, 1, 1, 1 - f}, {1, 0, 1, f}};
    const float ySign = flip ? -1.0f : 1.0f;
    const Vector2f first = offsetCount > 0 ? offsets[0] : Vector2f(0.0f, 0.0f);
    const int32_t blurOffsets = ShaderPropertyName::Find("_BlurOffsets");
    for (int32_t index = 0; index < subShader->GetPassCount(); ++index)
    {
        material->SetColor(blurOffsets, ColorRGBAf(first.x, first.y, 0.0f, f));
        if (material->SetPassWithShader(*subShader->GetPass(index), context, shader, index) == -1)
            continue;
        device.SetShaderPropertiesCopied(*sheet);
        device.ImmediateBegin(kPrimitiveQuads, -1);
        for (const float* corner : corners)
        {
            for (int32_t k = 0; k < offsetCount; ++k)
                device.ImmediateTexCoord(k, offsets[k].x * inverseWidth + corner[2],
                                         ySign * offsets[k].y * inverseHeight + corner[3], 0.0f);
            device.ImmediateVertex(corner[0], corner[1], 0.1f);
        }
        device.ImmediateEnd();
    }
    sheet->Release();
}
}  // namespace Graphics
