/*
 * Tests an array of boxes against four boxes at once with SSE: each box is compared on x, y and z,
 * the three lane masks are combined, and the first box that leaves a lane set ends the search.
 */
#include "Runtime/Core/Math/BoxOverlap.h"

#include <immintrin.h>

namespace
{
// Per lane: (record extent + box extent) >= |box centre - record centre|.
inline __m128 OverlapsOnAxis(__m128 centers, __m128 extents, float recordCenter, float recordExtent)
{
    const __m128 signMask = _mm_set1_ps(-0.0f);
    // Clearing the sign bit gives the absolute distance. If a NaN gets in, the comparison below is
    // false and that lane counts as no overlap.
    const __m128 distance = _mm_andnot_ps(signMask, _mm_sub_ps(centers, _mm_set1_ps(recordCenter)));
    return _mm_cmpge_ps(_mm_add_ps(extents, _mm_set1_ps(recordExtent)), distance);
}
}  // namespace

bool IntersectAnyAABBWithFourBoxes(const FourBoxes& four, const AABB* boxes, size_t count)
{
    // These aligned loads rely on the 16-byte alignment that FourBoxes declares.
    const __m128 centerX = _mm_load_ps(four.centerX), centerY = _mm_load_ps(four.centerY),
                 centerZ = _mm_load_ps(four.centerZ);
    const __m128 extentX = _mm_load_ps(four.extentX), extentY = _mm_load_ps(four.extentY),
                 extentZ = _mm_load_ps(four.extentZ);
    for (size_t i = 0; i < count; ++i)
    {
        const AABB& box = boxes[i];
        __m128 overlap = OverlapsOnAxis(centerX, extentX, box.m_Center.x, box.m_Extent.x);
        overlap = _mm_and_ps(overlap, OverlapsOnAxis(centerY, extentY, box.m_Center.y, box.m_Extent.y));
        overlap = _mm_and_ps(overlap, OverlapsOnAxis(centerZ, extentZ, box.m_Center.z, box.m_Extent.z));
        if (_mm_movemask_ps(overlap) != 0)
            return true;
    }
    return false;
}
