#pragma once
// The resampling filters of ResamplePixels (PixelBuffer.h) and the separable float resampler that
// carries the filter the resizing library lacks.
//
// Filters: 3 the cubic B-spline, 5 Mitchell-Netravali (B = C = 1/3), 6 its non-negative variant
// (m(|x|) + 2/27) x 27/35 for |x| < 2, with support 2 like the other cubic kernels.
#include <cstdint>

enum ResampleFilter : int32_t
{
    kResampleFilterCubicBSpline = 3,
    kResampleFilterMitchell = 5,
    kResampleFilterNonNegativeMitchell = 6,
};

// The kernel's value at x (double precision).
double ResampleKernel(int32_t filter, double x);

// Resamples interleaved floats (channels a pixel, strides in floats) with a filter per axis: each
// output sample's centre maps to the input, a shrinking axis widens the kernel by the ratio, edges
// clamp and the weights sum to 1. Temporary memory comes from the temporary label.
void ResampleFloatImage(const float* source, int32_t sourceWidth, int32_t sourceHeight, int64_t sourceStride,
                        float* destination, int32_t destinationWidth, int32_t destinationHeight,
                        int64_t destinationStride, int32_t channels, int32_t filterX, int32_t filterY);
