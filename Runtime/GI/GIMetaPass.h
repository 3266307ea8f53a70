#pragma once
// The CPU half of the meta pass: the read-back albedo or emissive image (RGBA8, one texel per
// lightmap texel of the render) has its uncovered texels filled from covered neighbours of the
// same chart, then is reduced 2 x 2 per step to the system's output size.
//
//     DilateAndDownsample(pixels, 2 * w, 2 * h, 1, 1, out, chartMap);   // out: w x h x 4 bytes
//
// A texel with non-zero alpha is never changed by dilation. Main thread only.
#include <cstdint>

struct ChartIndexMap;
class Material;
namespace Lumaform
{
class SubShader;
}

// charts: null, or a map of the image's size (one of another size is not used, so no texel
// outside it is read). The destination receives (w >> steps) x (h >> steps) texels.
void DilateAndDownsample(const uint8_t* image, int32_t width, int32_t height, int32_t steps, int32_t passes,
                         uint8_t* destination, const ChartIndexMap* charts);

// The device half: a temporary render target of the render size is cleared to zero and drawn
// into with an orthographic projection over [0, 1] x [0, 1] (lightmap UV space), once filled and
// once in wireframe (so charts thinner than a texel still cover texels), then read back as RGBA8
// with alpha the coverage weight, rows bottom first. sRGB writes are on for albedo and off for
// emissive; the device's sRGB write, wireframe state and matrices come back afterwards, the
// target is released and the back buffer is active again.
//
// The drawing comes from a MetaPassDraw: MakeRendererMetaPassDraw draws the system's renderers
// with their "META" passes (DrawMetaPass); tests and the environment draw their own.
enum class MetaPassKind : int32_t
{
    kAlbedo = 0,
    kEmissive = 1,
};
// While the draw runs the global properties (when the default pass context has a global sheet)
// hold "vexra_MetaVertexControl" (0, 1, 0, 0), "vexra_MetaFragmentControl" (1, 0, 0, 0) for albedo
// or (0, 1, 0, 0) for emission, "vexra_OneOverOutputBoost" 1 / albedoBoost,
// "vexra_MaxOutputValue" 0.97 and "vexra_UseLinearSpace"; afterwards both controls are zero.
struct MetaPassDraw
{
    void (*draw)(MetaPassKind kind, void* user) = nullptr;
    void* user = nullptr;
    float albedoBoost = 1.0f;       // the scene's GI settings
    bool linearColorSpace = false;  // the project's colour space
};

// rgba: width x height x 4 bytes. False (and rgba left zero) when no temporary target could be
// had or the read-back failed.
bool RenderMetaPassToImage(MetaPassKind kind, const MetaPassDraw& draw, int32_t width, int32_t height, uint8_t* rgba);
// The whole pass: render, dilate within charts, reduce. The albedo render needs a real device:
// without one "Error: Global Illumination requires a graphics device to render albedo." and false.
// The destination receives (width >> steps) x (height >> steps) texels.
bool RenderGIAlbedo(int32_t width, int32_t height, const MetaPassDraw& draw, uint8_t* destination, int32_t steps,
                    int32_t passes, const ChartIndexMap* charts);
bool RenderGIEmissive(int32_t width, int32_t height, const MetaPassDraw& draw, uint8_t* destination, int32_t steps,
                      int32_t passes, const ChartIndexMap* charts);

// One renderer of a GI system: its instance id and the scale and offset (x, y, offset x, offset y)
// of its realtime lightmap UVs within the system. The secondary vector is the caller's.
struct MetaPassRendererRecord
{
    int32_t renderer = 0;
    float lightmapST[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    float secondaryST[4] = {1.0f, 1.0f, 0.0f, 0.0f};
};

// The last pass of the sub-shader whose light mode is "META", or -1.
int32_t FindMetaPass(const Lumaform::SubShader& subShader);
// The META pass of the material's shader (the error shader when it has none), active sub-shader;
// -1 for a null material or a shader without one.
int32_t FindMetaPass(Material* material);

// Material lightmap flags the emissive pass reads.
enum : uint32_t
{
    kMaterialRealtimeEmissive = 1u,
    kMaterialEmissiveIsBlack = 4u,
};

// What one material slot of a renderer draws with: its own META pass, else the fallback
// material's (the default material); drawn false with a null material when neither has one (the
// caller prints the console line). In the emissive pass a material drawn must have the realtime
// emissive flag and not the black flag; otherwise drawn is false with the material set.
struct MetaPassChoice
{
    Material* material = nullptr;
    int32_t pass = -1;
    bool drawn = false;
};
MetaPassChoice ChooseMetaPass(MetaPassKind kind, Material* own, int32_t ownPass, Material* fallback,
                              int32_t fallbackPass);

// Draws every loaded MeshRenderer of the records into the current target, each material slot with
// its META pass (or the default material's), the renderer's property block and additional vertex
// streams, while the built-in "vexra_LightmapST" and "vexra_DynamicLightmapST" hold the record's
// scale and offset (their earlier values come back after each renderer). Records of objects that
// are not loaded or not mesh renderers are skipped, as are renderers without a mesh or material.
// A slot without any META pass prints "GI: material '%s' does not have Meta pass, and could not
// find default material. Object '%s' will not be affecting GI." on the console; a pass that cannot
// be set up reports "GI: Setting up material '%s' failed. ..." as an error on the renderer.
void DrawMetaPass(MetaPassKind kind, const MetaPassRendererRecord* records, int32_t count);

// A draw of the records' renderers for RenderMetaPassToImage / RenderGIAlbedo; records must live
// as long as the draw is used.
struct MetaPassRenderers
{
    const MetaPassRendererRecord* records = nullptr;
    int32_t count = 0;
};
MetaPassDraw MakeRendererMetaPassDraw(MetaPassRenderers& renderers, float albedoBoost, bool linearColorSpace);
