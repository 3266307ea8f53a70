#include "Runtime/Camera/Blit.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Shaders/Lumaform/PassApplication.h"
#include "Runtime/Shaders/Lumaform/RuntimeShader.h"
#include "Runtime/Shaders/Lumaform/ScriptMapper.h"
#include "Runtime/Shaders/Lumaform/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Properties/ShaderPropertySheet.h"
#include "Runtime/Textures/ActiveRenderTarget.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureShaderProperties.h"

namespace Graphics
{
namespace
{
Material* g_CopyMaterial = nullptr;
Material* g_ArrayCopyMaterial = nullptr;
Material* g_DepthCopyMaterial = nullptr;

// The built-in blit material of the named shader, made once; null with an error while the shader
// is missing (asked again at the next blit).
Material* GetBuiltinBlitMaterial(Material*& slot, const char* shaderName)
{
    if (slot != nullptr)
        return slot;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(shaderName)) : nullptr;
    if (shader == nullptr)
    {
        ErrorString(Format("Graphics.Blit: the built-in shader \"%s\" is missing", shaderName).c_str());
        return nullptr;
    }
    slot = Material::CreateMaterial(shader, kHideAndDontSave);
    return slot;
}

void ForgetMaterial(Material*& slot)
{
    if (slot != nullptr)
        Object::DestroySingleObject(slot->GetInstanceID());
    slot = nullptr;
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
    static const char* const kDepthScaleOffsets[] = {"_CameraDepthTexture_ST", "_CameraDepthNormalsTexture_ST",
                                                     "_LastCameraDepthTexture_ST", "_LastCameraDepthNormalsTexture_ST"};
    for (const char* name : kDepthScaleOffsets)
        sheet.SetVector(FastPropertyName(name).index, Vector4f(r, r, 0.0f, 0.0f));
}

// Saves the device's world, view and projection matrices and wireframe state; puts them back at
// the end of the scope (an exception included).
class BlitDeviceScope
{
public:
    explicit BlitDeviceScope(GfxDevice& device)
        : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
          m_Projection(device.GetProjectionMatrix()), m_Wireframe(device.GetWireframe())
    {
        device.SetWireframe(false);
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity);
    }
    ~BlitDeviceScope()
    {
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
};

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
    Material* material = nullptr;
    const RenderTexture* sourceRT = dynamic_cast<const RenderTexture*>(source);
    if (sourceRT != nullptr && IsDepthRTFormat(sourceRT->GetColorFormat()))
        material = GetBuiltinBlitMaterial(g_DepthCopyMaterial, "Hidden/BlitCopyDepth");
    else if (source->GetDimension() == kTexDim2DArray)
        material = GetBuiltinBlitMaterial(g_ArrayCopyMaterial, "Hidden/VR/BlitCopyFromTexArray");
    else
        material = GetBuiltinBlitMaterial(g_CopyMaterial, "Hidden/BlitCopy");
    if (material == nullptr)
        return;
    BlitMaterial(context, source, destination, depthSlice, material, -1,
                 lastCameraTarget ? (kBlitSetTarget | kBlitKeepViewport) : kBlitSetTarget, -1, Vector2f(1.0f, 1.0f),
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
    material->GetSharedMaterialData();
    if ((flags & kBlitUsesMainTex) == 0 && material->HasProperty(GetMainTexID()))
        flags |= kBlitUsesMainTex;
    DrawBlitQuad(context, source, destination, depthSlice, *material, material->GetShader(), pass, flags, cubeFace,
                 scale, offset);
}

void DrawBlitQuad(PassApplyContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                  Material& material, Shader* shader, int32_t pass, uint32_t flags, int32_t cubeFace,
                  const Vector2f& scale, const Vector2f& offset)
{
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
    {
        ErrorString(Format("Graphics.Blit: material \"%s\" has no usable shader", material.GetName()).c_str());
        return;
    }
    Lumaform::SubShader& subShader = runtime->GetSubShader(0);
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
    BlitDeviceScope scope(device);

    RenderTexture* active = RenderTexture::GetActive(0);
    const bool activeMultisampled = active != nullptr && active->GetAntiAliasing() > 1;
    uint32_t activeFlags = activeMultisampled ? kActiveForceResolve : 0u;
    if ((flags & kBlitKeepViewport) != 0)
        activeFlags |= kActiveKeepViewport;
    if ((flags & kBlitSetTarget) != 0 || activeMultisampled)
        SetBlitTarget(destination, depthSlice, activeFlags, cubeFace);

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

Material* GetBlitCopyMaterial() { return GetBuiltinBlitMaterial(g_CopyMaterial, "Hidden/BlitCopy"); }

void CleanupBlitMaterials()
{
    ForgetMaterial(g_CopyMaterial);
    ForgetMaterial(g_ArrayCopyMaterial);
    ForgetMaterial(g_DepthCopyMaterial);
}
}  // namespace Graphics
