// High-quality resampling: stb_image_resize for the filters it ships, and our own separable
// resampler where an axis of a high-dynamic-range image shrinks, whose filter (the non-negative
// Mitchell-Netravali variant) the library does not have.
#include <cmath>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Image/ImageResample.h"
#include "Runtime/Image/PixelBuffer.h"

namespace
{
// Shared by the library, through the macros below, and by the resampler here. Blocks must go back
// through ResizeFree, which names the same memory label.
void* ResizeAllocate(size_t size)
{
    return VEXRA_MALLOC(MemLabel::TempAlloc, size);
}
void ResizeFree(void* block)
{
    if (block != nullptr)
        VEXRA_FREE(MemLabel::TempAlloc, block);
}
}  // namespace

// Has to be defined before the library's implementation is included, or the library would use its
// own default allocator. The context is evaluated and dropped.
#define STBIR_MALLOC(size, context) ((void)(context), ResizeAllocate(size))
#define STBIR_FREE(block, context) ((void)(context), ResizeFree(block))
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

double ResampleKernel(int32_t filter, double x)
{
    // The kernels are symmetric, so one side is enough. Their two cubic pieces meet at 1, with 1/6
    // for the B-spline and 1/18 for Mitchell.
    x = std::fabs(x);
    switch (filter)
    {
        case kResampleFilterCubicBSpline:
            if (x < 1.0)
                return (4 + x * x * (3 * x - 6)) / 6;
            if (x < 2.0)
                return (8 + x * (-12 + x * (6 - x))) / 6;
            return 0;
        case kResampleFilterMitchell:
            if (x < 1.0)
                return (16 + x * x * (21 * x - 36)) / 18;
            if (x < 2.0)
                return (32 + x * (-60 + x * (36 - 7 * x))) / 18;
            return 0;
        case kResampleFilterNonNegativeMitchell:
        {
            // Mitchell dips to about -0.036 near x = 1.43, and adding 2/27 (about 0.074) keeps the
            // result positive. The lift adds 4 x 2/27 = 8/27 to an area of 1, and the scale of
            // 27/35 brings it back to 1. Just inside x = 2 the value is still 2/35, so the kernel
            // ends in a step.
            static const double kLift = 2.0 / 27.0;
            static const double kScale = 27.0 / 35.0;
            return x < 2.0 ? (ResampleKernel(kResampleFilterMitchell, x) + kLift) * kScale : 0.0;
        }
        default:
            // An unknown filter weighs nothing, so AxisFilter keeps no taps and the output samples
            // become 0.
            return 0;
    }
}

namespace
{
// One output sample's taps along an axis.
struct Taps
{
    // Offset of the sample's slots, valid in both the weight block and the index block.
    int32_t first = 0;
    int32_t count = 0;
    float* weights = nullptr;
};

// Weights of every output sample of an axis (edge clamped, normalised to a sum of 1), in one block.
class AxisFilter
{
public:
    // Both sizes must be positive, since the ratio divides by one and is itself a divisor. The tap
    // records come from raw memory without their initialisers running, so the loop has to set each
    // field.
    AxisFilter(int32_t filter, int32_t inputSize, int32_t outputSize)
    {
        const double ratio = static_cast<double>(outputSize) / inputSize;
        const double support = 2.0;
        const double radius = ratio < 1.0 ? support / ratio : support;
        // Upper bound for the taps of one sample, used as the fixed slot width of both blocks.
        // Halving an axis gives radius 4 and 10 slots.
        m_MaxTaps = static_cast<int32_t>(std::ceil(radius)) * 2 + 2;
        m_Taps = static_cast<Taps*>(ResizeAllocate(sizeof(Taps) * static_cast<size_t>(outputSize)));
        m_Weights = static_cast<float*>(ResizeAllocate(sizeof(float) * static_cast<size_t>(outputSize) * m_MaxTaps));
        m_Indices = static_cast<int32_t*>(ResizeAllocate(sizeof(int32_t) * static_cast<size_t>(outputSize) * m_MaxTaps));
        for (int32_t o = 0; o < outputSize; ++o)
        {
            // Pixel centres lie at half positions. When halving, output 0 has its centre at 0.5 /
            // 0.5 = 1.0 and the scan runs from input -3 to 6; the kernel is nonzero for -3 to 4,
            // which makes 8 taps.
            const double center = (o + 0.5) / ratio;
            const int32_t first = static_cast<int32_t>(std::floor(center - radius));
            Taps& taps = m_Taps[o];
            taps.first = o * m_MaxTaps;
            taps.weights = m_Weights + taps.first;
            double sum = 0;
            int32_t n = 0;
            for (int32_t i = first; i < first + m_MaxTaps; ++i)
            {
                const double distance = (i + 0.5) - center;
                // On a shrinking axis the distance is scaled down instead of the kernel being
                // widened: 3.5 input pixels at ratio 0.5 are evaluated at 1.75, inside the support
                // of 2.
                const double w = ResampleKernel(filter, ratio < 1.0 ? distance * ratio : distance);
                if (w == 0.0)
                    continue;
                // Positions outside the image repeat the edge pixel, so one index can occur in
                // several taps and their weights add up.
                m_Indices[taps.first + n] = i < 0 ? 0 : (i >= inputSize ? inputSize - 1 : i);
                taps.weights[n] = static_cast<float>(w);
                sum += w;
                ++n;
            }
            // The kernel sampled at discrete points need not sum to 1, and without this step flat
            // areas would change brightness. A sum of 0 is left alone to avoid dividing by it.
            if (sum != 0.0)
                for (int32_t k = 0; k < n; ++k)
                    taps.weights[k] = static_cast<float>(taps.weights[k] / sum);
            taps.count = n;
        }
    }
    ~AxisFilter()
    {
        ResizeFree(m_Taps);
        ResizeFree(m_Weights);
        ResizeFree(m_Indices);
    }
    // A copy would free the same three blocks a second time.
    AxisFilter(const AxisFilter&) = delete;
    AxisFilter& operator=(const AxisFilter&) = delete;

    const Taps& At(int32_t o) const { return m_Taps[o]; }
    const int32_t* Indices(const Taps& taps) const { return m_Indices + taps.first; }

private:
    int32_t m_MaxTaps = 0;
    Taps* m_Taps = nullptr;
    float* m_Weights = nullptr;
    int32_t* m_Indices = nullptr;
};
}  // namespace

void ResampleFloatImage(const float* source, int32_t sourceWidth, int32_t sourceHeight, int64_t sourceStride,
                        float* destination, int32_t destinationWidth, int32_t destinationHeight,
                        int64_t destinationStride, int32_t channels, int32_t filterX, int32_t filterY)
{
    // Horizontal pass into a temporary image of the destination width and the source height, then
    // the vertical pass.
    const AxisFilter horizontal(filterX, sourceWidth, destinationWidth);
    const AxisFilter vertical(filterY, sourceHeight, destinationHeight);
    const int64_t tempStride = static_cast<int64_t>(destinationWidth) * channels;
    // Holds destinationWidth x sourceHeight pixels without row padding. The source is read
    // completely before the first write to the destination.
    float* temp = static_cast<float*>(ResizeAllocate(sizeof(float) * static_cast<size_t>(tempStride * sourceHeight)));
    for (int32_t y = 0; y < sourceHeight; ++y)
    {
        const float* row = source + y * sourceStride;
        float* out = temp + y * tempStride;
        for (int32_t x = 0; x < destinationWidth; ++x)
        {
            const Taps& taps = horizontal.At(x);
            const int32_t* index = horizontal.Indices(taps);
            for (int32_t c = 0; c < channels; ++c)
            {
                float sum = 0;
                for (int32_t k = 0; k < taps.count; ++k)
                    sum += taps.weights[k] * row[static_cast<int64_t>(index[k]) * channels + c];
                out[static_cast<int64_t>(x) * channels + c] = sum;
            }
        }
    }
    for (int32_t y = 0; y < destinationHeight; ++y)
    {
        const Taps& taps = vertical.At(y);
        const int32_t* index = vertical.Indices(taps);
        float* out = destination + y * destinationStride;
        // Channels need no separate handling here: a temporary row is a flat run of floats, and
        // each float blends with those at the same offset in other rows. Bytes of the destination
        // stride beyond the pixels stay untouched.
        for (int64_t i = 0; i < tempStride; ++i)
        {
            float sum = 0;
            for (int32_t k = 0; k < taps.count; ++k)
                sum += taps.weights[k] * temp[index[k] * tempStride + i];
            out[i] = sum;
        }
    }
    ResizeFree(temp);
}

// Returns false for missing data, a format outside the switch, float row strides that are not
// multiples of 4 on the shrinking path, or a failure in the library. The destination's format is
// not consulted; its pixels are written in the source's layout.
bool ResamplePixels(const PixelBufferView& source, const PixelBufferView& destination)
{
    if (source.data == nullptr || destination.data == nullptr)
        return false;
    int32_t channels = 0;
    stbir_datatype type = STBIR_TYPE_UINT8;
    // Channels are filtered independently, so their order does not matter and formats such as 3
    // and 8 share a case.
    switch (source.format)
    {
        case 1: channels = 1; break;
        case 3: case 8: channels = 3; break;
        case 4: case 5: case 14: channels = 4; break;
        case 6: case 20: channels = 4; type = STBIR_TYPE_FLOAT; break;
        case 23: channels = 3; type = STBIR_TYPE_FLOAT; break;
        default: return false;
    }
    const bool hdr = IsHDRFormat(source.format);
    const bool shrinkX = destination.width < source.width;
    const bool shrinkY = destination.height < source.height;
    // One shrinking axis is enough to send both through the float resampler; the other then uses
    // the B-spline. An HDR image that shrinks on neither axis goes to the library as floats.
    if (hdr && (shrinkX || shrinkY))
    {
        // Our resampler works on the float data in place of the library, with the same filters.
        if ((source.rowBytes % 4) != 0 || (destination.rowBytes % 4) != 0)
            return false;
        ResampleFloatImage(reinterpret_cast<const float*>(source.data), source.width, source.height, source.rowBytes / 4,
                           reinterpret_cast<float*>(destination.data), destination.width, destination.height,
                           destination.rowBytes / 4, channels,
                           shrinkX ? kResampleFilterNonNegativeMitchell : kResampleFilterCubicBSpline,
                           shrinkY ? kResampleFilterNonNegativeMitchell : kResampleFilterCubicBSpline);
        return true;
    }
    // An axis of unchanged size counts as not shrinking and still passes through the B-spline,
    // whose weights there are 1/6, 2/3 and 1/6, so it is softened slightly.
    const stbir_filter filterX = shrinkX ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    const stbir_filter filterY = shrinkY ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    // With no alpha channel named and the premultiplied flag set, alpha is filtered like any other
    // channel and does not weigh the colours. Linear colour space means the values are filtered as
    // stored, without sRGB conversion.
    return stbir_resize(source.data, source.width, source.height, source.rowBytes, destination.data, destination.width,
                        destination.height, destination.rowBytes, type, channels, STBIR_ALPHA_CHANNEL_NONE,
                        STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, filterX, filterY,
                        STBIR_COLORSPACE_LINEAR, nullptr) != 0;
}
