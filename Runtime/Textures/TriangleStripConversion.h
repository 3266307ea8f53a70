#pragma once
// Triangle strips of 16-bit indices read as triangle lists: degenerate triangles (two equal
// indices), which strips use to join runs, are dropped, and every second triangle's winding is
// swapped so that all keep the strip's facing.
//
//     dynamic_array<uint32_t> triangles;
//     AppendStripAsTriangles(strip, count, triangles);   // 3 indices a triangle
//
// The destination of the two StripToTriangles forms holds 3 x CountTrianglesInStrip indices.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

uint32_t CountTrianglesInStrip(const uint16_t* strip, uint32_t count);
void StripToTriangles(const uint16_t* strip, uint32_t count, uint32_t* triangles);
void StripToTriangles(const uint16_t* strip, uint32_t count, uint16_t* triangles);
// Grows the array by the strip's triangles; what it held stays in front.
void AppendStripAsTriangles(const uint16_t* strip, uint32_t count, dynamic_array<uint32_t>& triangles);
