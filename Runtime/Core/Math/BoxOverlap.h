#pragma once
// A four-wide box overlap test: batched ray and sphere casts use it to reject query batches whose
// bounds touch nothing.
#include <cstddef>

#include "Runtime/Core/Math/AABB.h"

// Four boxes in structure-of-arrays form: x of the four boxes, then y, then z.
struct alignas(16) FourBoxes
{
    float centerX[4], centerY[4], centerZ[4];
    float extentX[4], extentY[4], extentZ[4];
};

// True as soon as one box of the array overlaps at least one of the four boxes. Touching counts
// as overlap; count 0 gives false.
bool IntersectAnyAABBWithFourBoxes(const FourBoxes& four, const AABB* boxes, size_t count);
