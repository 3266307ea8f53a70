#pragma once
// The frame tests' golden images: a square read-back (RGBA8, bottom row first) against a P3 PPM
// text kept in Runtime/Player/Tests/Golden, within a per-channel tolerance.
// VEXRA_UPDATE_GOLDENS=1 writes the golden from what was drawn instead of comparing; look at the
// picture (any PPM viewer) before committing it.
//
//     const std::vector<uint8_t> pixels = ReadPixels(0, 0, 128, 128);
//     golden::Expect(pixels, 128, "LitSceneForward.ppm.txt", 2);
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace golden
{
// "P3" with the size and 255, then one "r g b" row of numbers per pixel row, bottom row first (as
// read back).
inline std::string ToText(const std::vector<uint8_t>& pixels, int32_t size)
{
    std::ostringstream out;
    out << "P3\n" << size << " " << size << "\n255\n";
    for (int32_t y = 0; y < size; ++y)
    {
        for (int32_t x = 0; x < size; ++x)
        {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            out << (x ? " " : "") << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        }
        out << "\n";
    }
    return out.str();
}

// Compares against the golden (or writes it); fails with the number of channels off by more than
// tolerance and the first pixel that is.
inline void Expect(const std::vector<uint8_t>& pixels, int32_t size, const char* name, int32_t tolerance)
{
    const std::string path = std::string(VEXRA_SOURCE_DIR) + "/Runtime/Player/Tests/Golden/" + name;
    const char* update = std::getenv("VEXRA_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1")
    {
        std::ofstream(path) << ToText(pixels, size);
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path << " is missing: run with VEXRA_UPDATE_GOLDENS=1 and check the picture";
    std::string magic;
    int32_t width = 0, height = 0, top = 0;
    in >> magic >> width >> height >> top;
    ASSERT_EQ(magic, "P3");
    ASSERT_EQ(width, size);
    ASSERT_EQ(height, size);
    int32_t off = 0, first = -1;
    for (int32_t i = 0; i < size * size * 3; ++i)
    {
        int32_t value = -1;
        in >> value;
        const int32_t drawn = pixels[static_cast<size_t>(i / 3) * 4 + i % 3];
        if (std::abs(drawn - value) > tolerance)
        {
            ++off;
            if (first < 0)
                first = i;
        }
    }
    EXPECT_EQ(off, 0) << name << ": first at pixel " << first / 3 % size << "," << first / 3 / size;
}
// The golden's pixels as a read-back would hold them (RGBA8, alpha 255); empty when the file is
// missing or not a P3 image of that size.
inline std::vector<uint8_t> Read(int32_t size, const char* name)
{
    std::ifstream in(std::string(VEXRA_SOURCE_DIR) + "/Runtime/Player/Tests/Golden/" + name);
    std::string magic;
    int32_t width = 0, height = 0, top = 0;
    in >> magic >> width >> height >> top;
    if (!in.good() || magic != "P3" || width != size || height != size)
        return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4, 255);
    for (int32_t i = 0; i < size * size * 3; ++i)
    {
        int32_t value = 0;
        in >> value;
        pixels[static_cast<size_t>(i / 3) * 4 + i % 3] = static_cast<uint8_t>(value);
    }
    return pixels;
}
}  // namespace golden
