#include "Runtime/Camera/CubemapFiltering.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Blit.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureShaderProperties.h"

namespace
{
constexpr Vector3f kFaceCorners[6][4] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};
int32_t gBlendMaterial = 0;

struct CubePassNames
{
    int32_t texA, texB, value, level;
};
const CubePassNames& Names()
{
    static const CubePassNames names = {ShaderPropertyName::Find("_TexA"), ShaderPropertyName::Find("_TexB"),
                                        ShaderPropertyName::Find("_value"), ShaderPropertyName::Find("_Level")};
    return names;
}

// The unit orthographic projection and identity view for the passes' draws; the matrices are put
// back and no target is left active at the end.
class CubePassScope
{
public:
    explicit CubePassScope(GfxDevice& device)
        : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
          m_Projection(device.GetProjectionMatrix())
    {
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
    }
    ~CubePassScope()
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        m_Device.SetProjectionMatrix(m_Projection);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetWorldMatrix(m_World);
    }
    CubePassScope(const CubePassScope&) = delete;
    CubePassScope& operator=(const CubePassScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World, m_View, m_Projection;
};

// One material's pass with its own property sheet, drawn as face quads.
class CubePass
{
public:
    explicit CubePass(Material& material) : m_Material(material), m_Sheet(VEXRA_NEW(ShaderPropertySheet, MemLabel::Material)(MemLabel::Material)) {}
    ~CubePass() { m_Sheet->Release(); }
    CubePass(const CubePass&) = delete;
    CubePass& operator=(const CubePass&) = delete;

    ShaderPropertySheet& Sheet() { return *m_Sheet; }
    // Draws the face quad into target's (mip, face): corner 0 at (0, 0), 3 at (0, 1), 2 at (1, 1),
    // 1 at (1, 0), each carrying its face direction.
    void DrawFace(RenderTexture& target, int32_t mip, int32_t face, float depth)
    {
        GfxDevice& device = GetGfxDevice();
        RenderTexture::SetActive(&target, mip, face, 0, 0);
        Shader* shader = m_Material.GetShader();
        Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || runtime->GetSubShader(0).GetPassCount() == 0)
            return;
        PassApplyContext& context = GetDefaultPassContext();
        if (m_Material.SetPassWithShader(*runtime->GetSubShader(0).GetPass(0), context, shader, 0) == -1)
            return;
        device.SetShaderPropertiesCopied(*m_Sheet);
        const Vector3f (&c)[4] = GetCubeFaceCorners(face);
        device.ImmediateBegin(kPrimitiveQuads, -1);
        device.ImmediateTexCoordAll(c[0].x, c[0].y, c[0].z);
        device.ImmediateVertex(0.0f, 0.0f, depth);
        device.ImmediateTexCoordAll(c[3].x, c[3].y, c[3].z);
        device.ImmediateVertex(0.0f, 1.0f, depth);
        device.ImmediateTexCoordAll(c[2].x, c[2].y, c[2].z);
        device.ImmediateVertex(1.0f, 1.0f, depth);
        device.ImmediateTexCoordAll(c[1].x, c[1].y, c[1].z);
        device.ImmediateVertex(1.0f, 0.0f, depth);
        device.ImmediateEnd();
    }

private:
    Material& m_Material;
    ShaderPropertySheet* m_Sheet;
};

int32_t FaceSizeAt(int32_t width, int32_t mip)
{
    return mip >= 31 ? 0 : width >> mip;
}
}  // namespace

const Vector3f (&GetCubeFaceCorners(int32_t face))[4]
{
    return kFaceCorners[std::clamp(face, 0, 5)];
}

float CubeBlurFinalPassSourceLevel(int32_t width, int32_t mip)
{
    const int32_t faceSize = mip >= 31 ? 0 : width >> mip;
    if (faceSize < 2)
        return 7.0f;
    const float s = static_cast<float>(mip) / 6.0f;
    const float j = std::pow(s, 1.9f) * static_cast<float>(width) * 2.0f;
    int32_t k = 8;
    while (k > 0 && std::ldexp(1.0f, k) > j)
        --k;
    const float power = std::ldexp(1.0f, k);
    return std::max(static_cast<float>(k - 1) + (j - power) / power, 0.0f);
}

bool BlendCubemaps(Texture* a, Texture* b, RenderTexture* target, float t)
{
    Material* material = Graphics::GetBuiltinBlitMaterial(gBlendMaterial, "Hidden/CubeBlend", nullptr);
    if (material == nullptr)
        return false;
    if (target == nullptr || a == nullptr || b == nullptr)
        return true;
    GfxDevice& device = GetGfxDevice();
    CubePass pass(*material);
    const CubePassNames& names = Names();
    SetTextureProperty(pass.Sheet(), names.texA, a);
    SetTextureProperty(pass.Sheet(), names.texB, b);
    pass.Sheet().SetFloat(names.value, std::clamp(t, 0.0f, 1.0f));
    CubePassScope scope(device);
    device.SetSRGBWrite(target->GetSRGBReadWrite());
    const int32_t width = target->GetWidth();
    for (int32_t mip = 0; FaceSizeAt(width, mip) > 0; ++mip)
    {
        pass.Sheet().SetFloat(names.level, static_cast<float>(mip));
        for (int32_t face = 0; face < 6; ++face)
            pass.DrawFace(*target, mip, face, 1.0f);
        if (!target->GetMipMap() || (target->GetFlags() & kRTFlagGenerateMips) != 0)
            break;
    }
    return true;
}

void CleanupCubemapFilteringMaterials()
{
    for (int32_t* slot : {&gBlendMaterial})
    {
        if (*slot != 0 && Object::IDToPointer(*slot) != nullptr)
            Object::DestroySingleObject(*slot);
        *slot = 0;
    }
}
