/*
 * Fills mips and faces of cube render textures with full-face quads, either blending two cubes or
 * building a blurred mip chain. Both entry points fetch built-in materials, wrap each in a
 * CubePass holding the draw's properties, open a CubePassScope for the matrices, then call
 * DrawFace per mip and face. Given two textures, the blur alternates between them, reading one mip
 * from one while writing the next into the other, and finally gathers the chain in the first.
 * Material IDs stay in shared slots until the clean-up function resets them.
 */
#include "Runtime/Camera/CubemapFiltering.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/ReflectionProbes.h"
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
// Each row keeps one coordinate fixed, in the order +X, -X, +Y, -Y, +Z, -Z. In row 0 x is 1 at all
// four corners, so the interpolated direction at the middle of the quad is (1, 0, 0).
constexpr Vector3f kFaceCorners[6][4] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};
// The three slots hold instance IDs, not pointers, with 0 for none, so a material destroyed
// elsewhere can be detected before use.
int32_t gBlendMaterial = 0;

int32_t gCopyMaterial = 0;
int32_t gBlurMaterial = 0;

struct CubePassNames
{
    int32_t texA, texB, value, level, mainTex, texel, scale, radius;
};
const CubePassNames& Names()
{
    // A function-local static, so the names are looked up once, on the first call.
    static const CubePassNames names = {ShaderPropertyName::Find("_TexA"),    ShaderPropertyName::Find("_TexB"),
                                        ShaderPropertyName::Find("_value"),   ShaderPropertyName::Find("_Level"),
                                        ShaderPropertyName::Find("_MainTex"), ShaderPropertyName::Find("_Texel"),
                                        ShaderPropertyName::Find("_Scale"),   ShaderPropertyName::Find("_Radius")};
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
        // The 0..1 range matches the corner positions DrawFace emits, so a quad covers the whole
        // face whatever the mip's size.
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
    }
    ~CubePassScope()
    {
        // The target is deactivated before the saved matrices return, so callers have to set their
        // own target again afterwards.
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
    // The pass owns the sheet's first reference and releases it in the destructor; copying is
    // disabled because two copies would release it twice. The material is only borrowed and must
    // outlive the pass.
    explicit CubePass(Material& material) : m_Material(material), m_Sheet(VEXRA_NEW(ShaderPropertySheet, MemLabel::Material)(MemLabel::Material)) {}
    ~CubePass() { m_Sheet->Release(); }
    CubePass(const CubePass&) = delete;
    CubePass& operator=(const CubePass&) = delete;

    ShaderPropertySheet& Sheet() { return *m_Sheet; }
    // Draws the face quad into target's (mip, face): corner 0 at (0, 0), 3 at (0, 1), 2 at (1, 1),
    // 1 at (1, 0), each carrying its face direction. A strip of two triangles: a quad would take
    // an index buffer of its own for every face drawn (the directions are affine across the face,
    // so either diagonal interpolates them alike).
    void DrawFace(RenderTexture& target, int32_t mip, int32_t face, float depth)
    {
        GfxDevice& device = GetGfxDevice();
        // The target is bound before the shader checks, so a face that fails them is left active
        // but undrawn.
        RenderTexture::SetActive(&target, mip, face, 0, 0);
        Shader* shader = m_Material.GetShader();
        Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || runtime->GetSubShader(0).GetPassCount() == 0)
            return;
        PassApplyContext& context = GetDefaultPassContext();
        if (m_Material.SetPassWithShader(*runtime->GetSubShader(0).GetPass(0), context, shader, 0) == -1)
            return;
        // The sheet is copied to the device for each face, so callers can change its values
        // between draws.
        device.SetShaderPropertiesCopied(*m_Sheet);
        const Vector3f (&c)[4] = GetCubeFaceCorners(face);
        // Emitting the corners as 0, 3, 1, 2 makes the strip's triangles (0, 3, 1) and (3, 1, 2),
        // which together cover the square.
        device.ImmediateBegin(kPrimitiveTriangleStrip, -1);
        device.ImmediateTexCoordAll(c[0].x, c[0].y, c[0].z);
        device.ImmediateVertex(0.0f, 0.0f, depth);
        device.ImmediateTexCoordAll(c[3].x, c[3].y, c[3].z);
        device.ImmediateVertex(0.0f, 1.0f, depth);
        device.ImmediateTexCoordAll(c[1].x, c[1].y, c[1].z);
        device.ImmediateVertex(1.0f, 0.0f, depth);
        device.ImmediateTexCoordAll(c[2].x, c[2].y, c[2].z);
        device.ImmediateVertex(1.0f, 1.0f, depth);
        device.ImmediateEnd();
    }

private:
    Material& m_Material;
    ShaderPropertySheet* m_Sheet;
};

int32_t FaceSizeAt(int32_t width, int32_t mip)
{
    // Shifting a 32-bit value by 32 or more is undefined, and a non-negative width is already 0 at
    // a shift of 31. The 0 is what ends the mip loops.
    return mip >= 31 ? 0 : width >> mip;
}
}  // namespace

const Vector3f (&GetCubeFaceCorners(int32_t face))[4]
{
    // An out-of-range face is clamped, not rejected: -1 gives face 0 and 7 gives face 5.
    return kFaceCorners[std::clamp(face, 0, 5)];
}

float CubeBlurFinalPassSourceLevel(int32_t width, int32_t mip)
{
    const int32_t faceSize = mip >= 31 ? 0 : width >> mip;
    if (faceSize < 2)
        return 7.0f;
    const float s = static_cast<float>(mip) / 6.0f;
    // For width 128 and mip 1, j is about 8.51, so k stops at 3 and the level is 2 + 0.51 / 8,
    // about 2.06. At mip 6, j is 256, k is 8 and the level is exactly 7, meeting the constant used
    // for smaller faces.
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
    // Missing textures count as success with nothing drawn; false is kept for a missing material.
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
        // One mip is enough when the target has no others or carries the flag for generating them.
        if (!target->GetMipMap() || (target->GetFlags() & kRTFlagGenerateMips) != 0)
            break;
    }
    return true;
}

int32_t ConvolveCubemap(RenderTexture* a, RenderTexture* b, uint32_t flags, int32_t faceMask, int32_t firstMip,
                        int32_t lastMip, bool finalPass)
{
    if (a == nullptr || b == nullptr)
        return 0;
    Material* copyMaterial = Graphics::GetBuiltinBlitMaterial(gCopyMaterial, "Hidden/CubeCopy", nullptr);
    Material* blurMaterial = Graphics::GetBuiltinBlitMaterial(gBlurMaterial, "Hidden/CubeBlur", nullptr);
    // Returning here, before BeginFrame, leaves no frame open.
    if (copyMaterial == nullptr || blurMaterial == nullptr)
        return -1;
    a->SetFilterMode(0);
    b->SetFilterMode(0);
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    // The inner block makes CubePassScope restore the matrices before EndFrame below.
    int32_t result = 0;
    {
        CubePassScope scope(device);
        device.SetSRGBWrite(b->GetSRGBReadWrite());
        CubePass copy(*copyMaterial);
        CubePass blur(*blurMaterial);
        const CubePassNames& names = Names();
        // Starts at 1 - 1/65536 and drops by 1/65536 for each face drawn. Both lambdas share it by
        // reference, so the depth keeps falling across blur and copy draws.
        float depth = 0.99998474f;
        auto drawFaces = [&](CubePass& pass, RenderTexture& target, int32_t mip) {
            // Bit n of the mask selects face n, so 63 draws all six.
            for (int32_t face = 0; face < 6; ++face)
                if ((faceMask & (1 << face)) != 0)
                {
                    pass.DrawFace(target, mip, face, depth);
                    depth -= 1.0f / 65536.0f;
                }
        };
        auto copyMip = [&](RenderTexture& source, float level, RenderTexture& target, int32_t mip) {
            SetTextureProperty(copy.Sheet(), names.mainTex, &source);
            copy.Sheet().SetFloat(names.level, level);
            drawFaces(copy, target, mip);
        };
        const int32_t width = a->GetWidth();
        const bool upTo = lastMip >= 0;
        bool complete = false;
        if (width >= 2)
        {
            // One texel of the mip being written, starting at mip 1: 1/64 for width 128, then 1/32
            // for mip 2. It doubles in the loop header, so skipped mips keep it in step too.
            float texel = 1.0f / static_cast<float>(width / 2);
            int32_t lastSize = -1;
            blur.Sheet().SetFloat(names.scale, 1.0f);
            blur.Sheet().SetFloat(names.radius, 3.0f);
            for (int32_t mip = 1; FaceSizeAt(width, mip) >= 1; ++mip, texel *= 2.0f)
            {
                if (upTo && mip > lastMip)
                    continue;
                if (mip < firstMip)
                {
                    // An even firstMip reads its source level from b, which has not been written
                    // yet. With firstMip 4, a's mip 3 is copied to b first. An odd firstMip reads
                    // from a and needs no copy, and flag bit 0 turns the copy off.
                    if (mip == firstMip - 1 && a != b && (mip % 2) == 1 && (flags & 1u) == 0)
                        copyMip(*a, static_cast<float>(mip), *b, mip);
                    continue;
                }
                // Odd mips go from a to b and even mips from b to a: mip 1 blurs a's mip 0 into b,
                // then mip 2 blurs b's mip 1 into a.
                const bool odd = (mip % 2) == 1;
                SetTextureProperty(blur.Sheet(), names.mainTex, odd ? a : b);
                blur.Sheet().SetFloat(names.texel, texel);
                blur.Sheet().SetFloat(names.level, static_cast<float>(mip - 1));
                drawFaces(blur, odd ? *b : *a, mip);
                lastSize = FaceSizeAt(width, mip);
            }
            // True only if the last mip blurred was 1 x 1; a lastMip that stops earlier, or a
            // firstMip past the end, leaves it false and rules out the final pass.
            complete = lastSize == 1;
        }
        if (complete && finalPass)
        {
            // The odd mips from firstMip on are already in b. Adding the even ones and those below
            // firstMip gives b the whole chain, which must be finished before a is overwritten.
            for (int32_t mip = 0; FaceSizeAt(width, mip) >= 1; ++mip)
                if (mip < firstMip || (mip % 2) == 0)
                    copyMip(*a, static_cast<float>(mip), *b, mip);
            // The source levels are fractional, so b has to filter between mips for the resampling
            // below. Mip 0 of a is left as it was.
            b->SetFilterMode(2);
            for (int32_t mip = 1; FaceSizeAt(width, mip) >= 1; ++mip)
                copyMip(*b, CubeBlurFinalPassSourceLevel(width, mip), *a, mip);
            result = (faceMask & 32) != 0 ? 1 : 0;
        }
        else if (a != b && width >= 2)
        {
            bool lastIntoOne = false;
            // The even mips are already in a, so just the odd ones that were blurred come back
            // from b. For width 128 these are mips 1, 3, 5 and 7, with sizes 64, 16, 4 and 1.
            for (int32_t mip = 1; FaceSizeAt(width, mip) >= 1; mip += 2)
            {
                if (mip < firstMip || (upTo && mip > lastMip))
                    continue;
                copyMip(*b, static_cast<float>(mip), *a, mip);
                lastIntoOne = FaceSizeAt(width, mip) == 1 && faceMask != 0;
                // Two mips further on the face would be a quarter of this size, which is 0 for
                // anything under 4.
                if (FaceSizeAt(width, mip) < 4)
                    break;
            }
            result = lastIntoOne && (faceMask & 32) != 0 ? 1 : 0;
        }
    }
    if (result == 1)
        a->SetFilterMode(2);
    if (beganFrame)
        device.EndFrame();
    return result;
}

void CleanupCubemapFilteringMaterials()
{
    for (int32_t* slot : {&gBlendMaterial, &gCopyMaterial, &gBlurMaterial})
    {
        // The ID is resolved first, so a material that no longer exists is not destroyed again.
        // Zeroing the slot drops the stale ID either way.
        if (*slot != 0 && Object::IDToPointer(*slot) != nullptr)
            Object::DestroySingleObject(*slot);
        *slot = 0;
    }
}

void InstallCubemapFilteringPasses()
{
    ReflectionProbeCubePasses passes;
    passes.blend = [](Texture* a, Texture* b, RenderTexture* target, float t) { return BlendCubemaps(a, b, target, t); };
    // The probes' hook passes signed flags, so this wrapper converts them for ConvolveCubemap.
    passes.convolve = [](RenderTexture* a, RenderTexture* b, int32_t flags, int32_t faceMask, int32_t firstMip, int32_t lastMip,
                         bool finalPass) {
        return ConvolveCubemap(a, b, static_cast<uint32_t>(flags), faceMask, firstMip, lastMip, finalPass);
    };
    SetReflectionProbeCubePasses(passes);
}
