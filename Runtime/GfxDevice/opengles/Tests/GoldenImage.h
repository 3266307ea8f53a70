#pragma once
// Golden images of rendering tests, kept as plain PPM text (at most 128 x 128): the frame written
// as one, a stored one read back, the largest difference of one channel between them, and the
// test's comparison (VEXRA_WRITE_GOLDEN=1 writes the golden image anew from the frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Plain PPM (the text form) of RGBA pixels, rows bottom first as GL reads them.
inline std::string ToPlainPPM(const std::vector<uint8_t>& rgba, int32_t width, int32_t height)
{
    std::string out = "P3\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int32_t y = height - 1; y >= 0; --y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            out += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + (x + 1 < width ? " " : "");
        }
        out += "\n";
    }
    return out;
}

// The RGB pixels of a plain PPM, rows bottom first; empty when the text is no such image.
inline std::vector<uint8_t> ReadPlainPPM(const char* path, int32_t& width, int32_t& height)
{
    std::ifstream in(path);
    std::string magic;
    int32_t maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P3" || width <= 0 || height <= 0 || width > 128 ||
        height > 128 || maximum != 255)
        return {};
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int32_t y = height - 1; y >= 0; --y)
        for (int32_t x = 0; x < width * 3; ++x)
        {
            int value = -1;
            if (!(in >> value) || value < 0 || value > 255)
                return {};
            rgb[static_cast<size_t>(y) * width * 3 + x] = static_cast<uint8_t>(value);
        }
    return rgb;
}

// How far the frame is from the golden image: the largest difference of one channel.
inline int32_t LargestDifference(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& rgb)
{
    int32_t largest = 0;
    for (size_t i = 0; i * 3 < rgb.size(); ++i)
        for (size_t c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(static_cast<int32_t>(rgba[i * 4 + c]) - rgb[i * 3 + c]));
    return largest;
}


// The frame (RGBA, rows bottom first) against the golden image at path within tolerance per channel.
inline void ExpectGoldenImage(const std::vector<uint8_t>& pixels, int32_t size, const char* path, int32_t tolerance)
{
    if (const char* write = std::getenv("VEXRA_WRITE_GOLDEN"); write != nullptr && write[0] == '1')
    {
        std::ofstream(path) << ToPlainPPM(pixels, size, size);
    }
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> golden = ReadPlainPPM(path, width, height);
    ASSERT_EQ(width, size);
    ASSERT_EQ(height, size);
    EXPECT_LE(LargestDifference(pixels, golden), tolerance) << ToPlainPPM(pixels, size, size);
}
