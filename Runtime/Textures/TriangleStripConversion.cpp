/*
 * Turns a 16-bit triangle strip into a list with three indices a triangle, counting first so that
 * the destination can be sized, then writing.
 */
#include "Runtime/Textures/TriangleStripConversion.h"

namespace
{
template <typename Index>
void WriteTriangles(const uint16_t* strip, uint32_t count, Index* out)
{
    // Written as i + 2 < count because count - 2 would wrap for strips shorter than two indices.
    for (uint32_t i = 0; i + 2 < count; ++i)
    {
        const uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || a == c || b == c)
            continue;
        // Parity follows the strip position, dropped triangles included, so winding stays right
        // after a join. The strip 0 1 2 3 gives 0 1 2 and 2 1 3.
        if (i & 1)
        {
            *out++ = b;
            *out++ = a;
        }
        else
        {
            *out++ = a;
            *out++ = b;
        }
        *out++ = c;
    }
}
}  // namespace

uint32_t CountTrianglesInStrip(const uint16_t* strip, uint32_t count)
{
    uint32_t triangles = 0;
    for (uint32_t i = 0; i + 2 < count; ++i)
    {
        const uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a != b && a != c && b != c)
            ++triangles;
    }
    return triangles;
}

void StripToTriangles(const uint16_t* strip, uint32_t count, uint32_t* triangles)
{
    WriteTriangles(strip, count, triangles);
}

void StripToTriangles(const uint16_t* strip, uint32_t count, uint16_t* triangles)
{
    WriteTriangles(strip, count, triangles);
}

void AppendStripAsTriangles(const uint16_t* strip, uint32_t count, dynamic_array<uint32_t>& triangles)
{
    // Counting applies the same equal-index test as WriteTriangles; if the two differed, the
    // writing would no longer match the space reserved here.
    const uint32_t added = CountTrianglesInStrip(strip, count) * 3;
    if (added == 0)
        return;
    const size_t before = triangles.size();
    triangles.resize_uninitialized(before + added);
    StripToTriangles(strip, count, triangles.data() + before);
}
