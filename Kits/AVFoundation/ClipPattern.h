#pragma once
// The picture and the tones of the generated test clips (Tools/VideoFixture writes them; the
// tests compare decoded frames and samples with them): a grid of flat 16 x 16 blocks whose red and
// green follow the block's place and whose blue counts the frame (8 a frame), so that a decoded
// frame tells its index within the codec's tolerance; audio track k is a sine of 440 * (k + 1) Hz.
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace av
{
constexpr int32_t kClipPatternBlock = 16;
constexpr int32_t kClipPatternBlueStep = 8;

struct ClipPatternColor
{
    uint8_t r, g, b;
};

inline ClipPatternColor ClipPatternPixel(int32_t x, int32_t y, int32_t frame)
{
    const int32_t bx = x / kClipPatternBlock, by = y / kClipPatternBlock;
    return ClipPatternColor{static_cast<uint8_t>((bx * 48 + 32) & 0xFF), static_cast<uint8_t>((by * 48 + 32) & 0xFF),
                            static_cast<uint8_t>((frame * kClipPatternBlueStep) & 0xFF)};
}

// The frame a decoded blue value stands for (frames 0..31).
inline int32_t ClipPatternFrameOfBlue(int32_t blue)
{
    return (blue + kClipPatternBlueStep / 2) / kClipPatternBlueStep;
}

inline float ClipPatternSample(int32_t track, int64_t sampleIndex, int32_t sampleRate)
{
    const double frequency = 440.0 * (track + 1);
    return static_cast<float>(0.5 * std::sin(2.0 * M_PI * frequency * static_cast<double>(sampleIndex) / sampleRate));
}

// The amplitude of a tone of frequency Hz in count mono samples at sampleRate, Hann-windowed so
// that a neighbouring tone hardly leaks in (a decoded track's tone reads about 0.5).
inline double ClipPatternToneAmplitude(const float* samples, size_t count, double frequency, int32_t sampleRate)
{
    double re = 0, im = 0, weights = 0;
    for (size_t n = 0; n < count; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(n) / static_cast<double>(count - 1));
        const double phase = 2.0 * M_PI * frequency * static_cast<double>(n) / sampleRate;
        re += w * samples[n] * std::cos(phase);
        im -= w * samples[n] * std::sin(phase);
        weights += w;
    }
    return weights > 0 ? 2.0 * std::sqrt(re * re + im * im) / weights : 0.0;
}
}  // namespace av
