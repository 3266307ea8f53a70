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
