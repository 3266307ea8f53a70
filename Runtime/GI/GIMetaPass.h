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
// The drawing itself comes from the caller (MetaPassDraw): drawing each renderer's "META" pass is
// not built yet, so callers draw what the render holds.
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
