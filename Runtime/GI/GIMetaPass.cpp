/*
 * Renders the albedo or emission of a GI system's meshes in lightmap space and reduces the image
 * to the system's size. RenderMetaPassToImage sets up a temporary target, matrices and shader
 * globals, runs the MetaPassDraw callback and reads the result back; DilateAndDownsample then
 * fills uncovered texels and halves the image. Alpha links the two: the clear leaves it zero, and
 * dilation takes zero as uncovered. For renderers the callback leads to DrawMetaPass, which looks
 * up each record's renderer, chooses a META pass for each material slot and draws its sub-mesh.
 */
#include "Runtime/GI/GIMetaPass.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/BatchRendering/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Reads only from and writes only to, so a texel filled in this pass does not feed its neighbours
// until the next one; each pass therefore grows the covered area by one texel. The two buffers
// must not overlap.
void DilateOnce(const uint8_t* from, uint8_t* to, int32_t w, int32_t h, const int32_t* charts)
{
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const size_t at = size_t(y) * w + x;
            const uint8_t* texel = from + at * 4;
            if (texel[3] != 0)
            {
                std::memcpy(to + at * 4, texel, 4);
                continue;
            }
            float weights = 0.0f, colour[3] = {};
            int32_t count = 0;
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny)
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx)
                {
                    const size_t n = size_t(ny) * w + nx;
                    // Texels of another chart are left out, so colour does not bleed between
                    // charts that merely lie side by side in the map. Without a map every
                    // neighbour in range counts.
                    if (charts && charts[n] != charts[at])
                        continue;
                    const uint8_t* neighbour = from + n * 4;
                    if (neighbour[3] == 0)
                        continue;
                    // Alpha is the weight, so a barely covered neighbour adds little to the
                    // colour.
                    const float weight = neighbour[3] / 255.0f;
                    weights += weight;
                    ++count;
                    for (int c = 0; c < 3; ++c)
                        colour[c] += weight * neighbour[c] / 255.0f;
                }
            // In the first pass the output holds zeros, later the input of the pass before,
            // because the caller swaps its two buffers.
            if (count == 0)
                continue;  // keeps what the output holds
            uint8_t* out = to + at * 4;
            // For example, two neighbours with red 200 at alpha 255 and red 100 at alpha 86 give
            // 233.7 / 1.337, about 174.8, which is cut to 174.
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>(std::min(colour[c] / weights * 255.0f, 255.0f));
            // The mean is taken over the covered neighbours only: in the same example (255 + 86) /
            // 2 = 170.5 gives 170. A single opaque neighbour thus makes the texel opaque.
            out[3] = static_cast<uint8_t>(std::min(weights / count * 255.0f, 255.0f));
        }
}

// Works in place: the smaller image is packed at the front, and a texel is written only where the
// source has already been read. An odd last row or column is dropped, so width 5 gives 2 and
// column 4 is ignored.
void Reduce(uint8_t* image, int32_t w, int32_t h)
{
    const int32_t hw = w / 2, hh = h / 2;
    for (int32_t y = 0; y < hh; ++y)
        for (int32_t x = 0; x < hw; ++x)
            for (int c = 0; c < 4; ++c)
            {
                // A plain mean, cut down (10, 10, 10, 13 give 43 >> 2 = 10) and not weighted by
                // alpha, so uncovered texels would darken the result. That is why dilation comes
                // first.
                const uint32_t sum = image[(size_t(2 * y) * w + 2 * x) * 4 + c] + image[(size_t(2 * y) * w + 2 * x + 1) * 4 + c] +
                                     image[(size_t(2 * y + 1) * w + 2 * x) * 4 + c] + image[(size_t(2 * y + 1) * w + 2 * x + 1) * 4 + c];
                image[(size_t(y) * hw + x) * 4 + c] = static_cast<uint8_t>(sum >> 2);
            }
}
}  // namespace

// The source image is copied and stays as it is. With zero passes it is only reduced, with zero
// steps only dilated; 64 x 32 with 2 steps ends as 16 x 8. Bad arguments return without touching
// the destination.
void DilateAndDownsample(const uint8_t* image, int32_t width, int32_t height, int32_t steps, int32_t passes,
                         uint8_t* destination, const ChartIndexMap* charts)
{
    if (!image || !destination || width <= 0 || height <= 0)
        return;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::vector<uint8_t> a(image, image + bytes), b(bytes, 0);
    // A map of another size counts as no map, and dilation then crosses chart borders.
    const int32_t* chartData =
        charts && charts->data && charts->width == width && charts->height == height ? charts->data : nullptr;
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        DilateOnce(a.data(), b.data(), width, height, chartData);
        // After the swap a holds the newest image, whatever the number of passes, so the reduction
        // can start from it.
        a.swap(b);
    }
    int32_t w = width, h = height;
    for (int32_t step = 0; step < steps; ++step)
    {
        Reduce(a.data(), w, h);
        w /= 2, h /= 2;
    }
    std::memcpy(destination, a.data(), size_t(w) * size_t(h) * 4);
}

namespace
{
// Called with drawing true before the callback and false after it. Without a global sheet it does
// nothing, and the draw goes ahead with whatever the shaders see.
void SetMetaPassGlobals(MetaPassKind kind, const MetaPassDraw& draw, bool drawing)
{
    ShaderPropertySheet* globals = GetDefaultPassContext().m_GlobalProperties;
    if (globals == nullptr)
        return;
    const bool albedo = kind == MetaPassKind::kAlbedo;
    globals->SetVector(ShaderPropertyName::Find("vexra_MetaVertexControl"),
                       drawing ? Vector4f(0, 1, 0, 0) : Vector4f(0, 0, 0, 0));
    globals->SetVector(ShaderPropertyName::Find("vexra_MetaFragmentControl"),
                       !drawing ? Vector4f(0, 0, 0, 0) : albedo ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0));
    // Ending the draw resets only the two controls; the three values below keep what they were
    // last given.
    if (!drawing)
        return;
    // A boost of 2 gives 0.5; zero or a negative boost gives 1 instead of a division by zero.
    globals->SetFloat(ShaderPropertyName::Find("vexra_OneOverOutputBoost"),
                      draw.albedoBoost > 0.0f ? 1.0f / draw.albedoBoost : 1.0f);
    globals->SetFloat(ShaderPropertyName::Find("vexra_MaxOutputValue"), 0.97f);
    globals->SetFloat(ShaderPropertyName::Find("vexra_UseLinearSpace"), draw.linearColorSpace ? 1.0f : 0.0f);
}
}  // namespace

// A call refused for its arguments or for want of a device leaves rgba untouched; later failures
// leave it zero. A null draw callback is no failure: the image is then the cleared target.
bool RenderMetaPassToImage(MetaPassKind kind, const MetaPassDraw& draw, int32_t width, int32_t height, uint8_t* rgba)
{
    if (!rgba || width <= 0 || height <= 0 || !IsGfxDevice())
        return false;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::memset(rgba, 0, bytes);
    const bool albedo = kind == MetaPassKind::kAlbedo;
    RenderBufferManager& pool = GetRenderBufferManager();
    // Default 8-bit colour, no depth, no anti-aliasing; readWrite 1 is linear, 2 sRGB.
    RenderTexture* target = pool.GetTempBuffer(width, height, 0, 0, 0, albedo ? 2 : 1, 0, 1);
    if (target == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    // A frame is begun only when none is open, and only that one is ended below.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    const bool savedSRGB = device.GetSRGBWrite();
    device.SetSRGBWrite(albedo);
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    // Alpha has to start at zero, because DilateOnce takes any other value as covered.
    device.Clear(1 | 2 | 4, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const bool savedInvert = device.GetInvertProjectionMatrix();
    // Inversion is off while the matrices below are in use; like them, it is saved first and put
    // back after the read-back.
    device.SetInvertProjectionMatrix(false);
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);

    SetMetaPassGlobals(kind, draw, true);
    if (draw.draw)
    {
        draw.draw(kind, draw.user);
        const bool savedWire = device.GetWireframe();
        device.SetWireframe(true);
        draw.draw(kind, draw.user);
        device.SetWireframe(savedWire);
    }
    SetMetaPassGlobals(kind, draw, false);
    ImageReference image{kTexFormatARGB32, width, height, width * 4, rgba};
    // The read has to come before the target is unbound and released below.
    const bool read = device.ReadbackImage(image, 0, 0, width, height, 0, 0);

    device.SetSRGBWrite(savedSRGB);
    device.SetInvertProjectionMatrix(savedInvert);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    pool.ReleaseTempBuffer(target);
    if (beganFrame)
        device.EndFrame();
    if (!read)
    {
        // A failed read may have written part of the image, so it is cleared again.
        std::memset(rgba, 0, bytes);
        return false;
    }
    // A, R, G, B -> R, G, B, A.
    for (size_t at = 0; at < bytes; at += 4)
    {
        // Alpha is held aside because the first write below lands on its byte.
        const uint8_t a = rgba[at];
        rgba[at] = rgba[at + 1];
        rgba[at + 1] = rgba[at + 2];
        rgba[at + 2] = rgba[at + 3];
        rgba[at + 3] = a;
    }
    return true;
}

namespace
{
// The destination is written only after a successful render, so on false it keeps its old
// contents.
bool RenderAndReduce(MetaPassKind kind, int32_t width, int32_t height, const MetaPassDraw& draw, uint8_t* destination,
                     int32_t steps, int32_t passes, const ChartIndexMap* charts)
{
    if (!destination || width <= 0 || height <= 0 || steps < 0 || steps > 30)
        return false;
    std::vector<uint8_t> image(size_t(width) * size_t(height) * 4, 0);
    if (!RenderMetaPassToImage(kind, draw, width, height, image.data()))
        return false;
    DilateAndDownsample(image.data(), width, height, steps, passes, destination, charts);
    return true;
}
}  // namespace

bool RenderGIAlbedo(int32_t width, int32_t height, const MetaPassDraw& draw, uint8_t* destination, int32_t steps,
                    int32_t passes, const ChartIndexMap* charts)
{
    // The null renderer counts as no device here, although IsGfxDevice is true for it.
    if (!IsGfxDevice() || GetGfxDevice().GetRendererType() == kGfxRendererNull)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return RenderAndReduce(MetaPassKind::kAlbedo, width, height, draw, destination, steps, passes, charts);
}

// Has no check of its own for the null renderer and prints no error; without a device
// RenderMetaPassToImage returns false.
bool RenderGIEmissive(int32_t width, int32_t height, const MetaPassDraw& draw, uint8_t* destination, int32_t steps,
                      int32_t passes, const ChartIndexMap* charts)
{
    return RenderAndReduce(MetaPassKind::kEmissive, width, height, draw, destination, steps, passes, charts);
}

int32_t FindMetaPass(const Lumaform::SubShader& subShader)
{
    const ShaderTagID meta = kLightModeTagValueIDs[kLightModeMeta];
    // Searching from the end makes the last match win: with META at passes 1 and 3 the result is
    // 3.
    for (int32_t index = subShader.GetPassCount() - 1; index >= 0; --index)
    {
        const Lumaform::Pass* pass = subShader.GetPass(index);
        if (pass != nullptr && pass->GetTag(kShaderTagLightMode) == meta)
            return index;
    }
    return -1;
}

int32_t FindMetaPass(Material* material)
{
    if (material == nullptr)
        return -1;
    Shader* shader = material->GetShader();
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // A shader without sub-shaders has no active one to ask for, so this test has to come before
    // the call below.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return -1;
    return FindMetaPass(runtime->GetActiveSubShader());
}

// The choice of material comes first and the emissive test second, so an own material that fails
// the test is not replaced by the fallback.
MetaPassChoice ChooseMetaPass(MetaPassKind kind, Material* own, int32_t ownPass, Material* fallback,
                              int32_t fallbackPass)
{
    MetaPassChoice choice;
    if (own != nullptr && ownPass >= 0)
        choice = MetaPassChoice{own, ownPass, true};
    else if (fallback != nullptr && fallbackPass >= 0)
        choice = MetaPassChoice{fallback, fallbackPass, true};
    else
        return choice;
    if (kind == MetaPassKind::kEmissive)
    {
        // The flags are those of the chosen material, so a fallback is judged by its own. Flags 1
        // are drawn; 0 and 5 (1 | 4) are not.
        const uint32_t flags = choice.material->GetLightmapFlags();
        choice.drawn = (flags & kMaterialRealtimeEmissive) != 0 && (flags & kMaterialEmissiveIsBlack) == 0;
    }
    return choice;
}

namespace
{
// The two built-in lightmap vectors hold a renderer's scale and offset while it draws.
class LightmapSTScope
{
public:
    // Takes a reference to exactly four floats. The parameter values are kept by reference and
    // must outlive the scope.
    LightmapSTScope(BuiltinShaderParamValues& values, const float (&st)[4]) : m_Values(values)
    {
        const Vector4f value(st[0], st[1], st[2], st[3]);
        for (int i = 0; i < 2; ++i)
        {
            GetBuiltinVectorParamIndex(kNames[i], m_Slots[i]);
            // A name without a slot is skipped here and in the destructor, so nothing is restored
            // that was not saved.
            if (m_Slots[i] < 0)
                continue;
            m_Saved[i] = m_Values.vectors[m_Slots[i]];
            m_Values.SetVector(m_Slots[i], value);
        }
    }
    ~LightmapSTScope()
    {
        for (int i = 0; i < 2; ++i)
            if (m_Slots[i] >= 0)
                m_Values.SetVector(m_Slots[i], m_Saved[i]);
    }
    // A copy would write the saved vectors back a second time, perhaps over a later renderer's
    // values.
    LightmapSTScope(const LightmapSTScope&) = delete;
    LightmapSTScope& operator=(const LightmapSTScope&) = delete;

private:
    static constexpr const char* kNames[2] = {"vexra_LightmapST", "vexra_DynamicLightmapST"};
    BuiltinShaderParamValues& m_Values;
    int32_t m_Slots[2] = {-1, -1};
    Vector4f m_Saved[2];
};

// Keeps null pointers away from the %s of the messages below.
const char* NameOr(const char* name)
{
    return name != nullptr && name[0] != '\0' ? name : "N/A";
}

void DrawRendererMetaPass(MetaPassKind kind, MeshRenderer& renderer, const MetaPassRendererRecord& record,
                          Material* fallback, int32_t fallbackPass)
{
    Mesh* mesh = renderer.GetCachedMesh();
    const int32_t slots = renderer.GetMaterialCount();
    if (mesh == nullptr || slots <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = GetDefaultPassContext();
    const ShaderPropertySheet* block = renderer.GetPropertyBlock();
    Mesh* streams = renderer.GetAdditionalVertexStreamsMesh();
    // Lives until the function returns, so all slots draw with the record's scale and offset.
    LightmapSTScope lightmapST(device.GetBuiltinParamValues(), record.lightmapST);
    for (int32_t slot = 0; slot < slots; ++slot)
    {
        // A material that is not loaded comes back null; FindMetaPass then gives -1 and the
        // fallback is tried.
        Material* own = renderer.GetMaterial(slot).GetIfLoaded();
        const MetaPassChoice choice = ChooseMetaPass(kind, own, FindMetaPass(own), fallback, fallbackPass);
        // This has to precede the test of drawn: a null material is reported, while one that
        // merely has no realtime emission is skipped silently.
        if (choice.material == nullptr)
        {
            PrintConsole("GI: material '%s' does not have Meta pass, and could not find default material. Object '%s' "
                         "will not be affecting GI.\n",
                         own != nullptr ? NameOr(own->GetName()) : "N/A", NameOr(renderer.GetName()));
            continue;
        }
        if (!choice.drawn)
            continue;
        Shader* shader = choice.material->GetShader();
        const int32_t subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
        // The pass index counts within the active sub-shader, so that index goes along, with a
        // negative one taken as 0. The result is the mask of vertex channels for the draw, or
        // negative on failure.
        const int32_t channels = choice.material->SetPass(choice.pass, context, subShader < 0 ? 0 : subShader);
        if (channels < 0)
        {
            core::string message = Format("GI: Setting up material '%s' failed. Does your shader have compilation "
                                          "errors? Object '%s' will not be affecting GI.",
                                          NameOr(choice.material->GetName()), NameOr(renderer.GetName()));
            ErrorStringObject(message.c_str(), renderer.GetInstanceID());
            continue;
        }
        // Set after SetPass and again for every slot, so the renderer's block follows the
        // material's own values.
        if (block != nullptr)
            device.SetShaderPropertiesCopied(*block);
        DrawMeshSubsetWithChannels(static_cast<uint32_t>(channels), *mesh, renderer.GetSubMeshIndex(slot), streams);
    }
}

// user is the MetaPassRenderers whose address MakeRendererMetaPassDraw stored.
// RenderMetaPassToImage calls this twice per image, filled and in wireframe.
void DrawRenderersCallback(MetaPassKind kind, void* user)
{
    const MetaPassRenderers& renderers = *static_cast<const MetaPassRenderers*>(user);
    DrawMetaPass(kind, renderers.records, renderers.count);
}
}  // namespace

void DrawMetaPass(MetaPassKind kind, const MetaPassRendererRecord* records, int32_t count)
{
    if (records == nullptr || count <= 0)
        return;
    // Looked up once and shared by all records; with no default material the pass is -1 and
    // ChooseMetaPass ignores the fallback.
    Material* fallback = Material::GetDefaultMaterial();
    const int32_t fallbackPass = FindMetaPass(fallback);
    for (int32_t index = 0; index < count; ++index)
    {
        Object* object = Object::IDToPointer(records[index].renderer);
        // The type test has to come before the static_cast below, as an id may belong to any kind
        // of object.
        if (object == nullptr || !object->Is<MeshRenderer>())
            continue;
        DrawRendererMetaPass(kind, *static_cast<MeshRenderer*>(object), records[index], fallback, fallbackPass);
    }
}

// Stores the address of renderers, so that struct, and not just its records, must stay alive while
// the draw is used. The non-const reference keeps a temporary from being passed.
MetaPassDraw MakeRendererMetaPassDraw(MetaPassRenderers& renderers, float albedoBoost, bool linearColorSpace)
{
    return MetaPassDraw{&DrawRenderersCallback, &renderers, albedoBoost, linearColorSpace};
}
