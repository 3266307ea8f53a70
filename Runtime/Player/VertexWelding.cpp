/*
 * Merges vertices with equal positions and matching skin records, compacting the arrays in place
 * and rewriting the indices. One pass looks each vertex up in a chained hash table of those kept
 * so far; the first occurrence stays and the order is preserved. For positions A, B, A, C the
 * remap is 0, 1, 0, 2 and three vertices remain.
 */
#include "Runtime/Player/VertexWelding.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Meshes/BoneInfluence.h"

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint32_t PositionBucket(const Vector3f& p, uint32_t mask)
{
    const uint32_t h = (FloatBits(p.x) + 11u * FloatBits(p.y) - 17u * FloatBits(p.z)) & 0x7FFFFFFFu;
    // The shifts fold high bits into the low ones the mask keeps; floats such as 1.0f have only
    // zeros there.
    return (h ^ (h >> 12) ^ (h >> 22)) & mask;
}

// Influences are compared slot by slot, so the same bones in another order do not match.
bool SameSkin(const BoneInfluence& a, const BoneInfluence& b)
{
    for (int i = 0; i < 4; ++i)
    {
        // Written so that a NaN weight never matches.
        if (!(std::fabs(a.weight[i] - b.weight[i]) <= 1e-6f) || a.boneIndex[i] != b.boneIndex[i])
            return false;
    }
    return true;
}
}  // namespace

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<BoneInfluence>& skin,
                  dynamic_array<uint16_t>& indices, dynamic_array<int32_t>& remap)
{
    const size_t count = positions.size();
    const bool hasSkin = !skin.empty();
    if (hasSkin && skin.size() != count)
    {
        ErrorString("Cannot weld the vertices of a mesh whose skin does not have one record per vertex.");
        return false;
    }
    remap.resize_uninitialized(count);
    if (count == 0)
        return false;

    // Rounds up to a power of two so the mask can replace a division: 5 vertices get 8 buckets and
    // mask 7.
    size_t bucketCount = 1;
    while (bucketCount < count)
        bucketCount <<= 1;
    const uint32_t mask = static_cast<uint32_t>(bucketCount - 1);
    dynamic_array<int32_t> buckets(bucketCount, -1, MemLabel::TempAlloc);
    dynamic_array<int32_t> next(count, -1, MemLabel::TempAlloc);

    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Copy first: the kept vertex may move to a lower position of the same array.
        const Vector3f position = positions[i];
        const uint32_t bucket = PositionBucket(position, mask);
        int32_t match = -1;
        for (int32_t k = buckets[bucket]; k >= 0; k = next[static_cast<size_t>(k)])
        {
            const Vector3f& other = positions[static_cast<size_t>(k)];
            if (other.x == position.x && other.y == position.y && other.z == position.z &&
                (!hasSkin || SameSkin(skin[static_cast<size_t>(k)], skin[i])))
            {
                match = k;
                break;
            }
        }
        if (match >= 0)
        {
            remap[i] = match;
            continue;
        }
        const size_t j = kept++;
        positions[j] = position;
        if (hasSkin)
            skin[j] = skin[i];
        remap[i] = static_cast<int32_t>(j);
        next[j] = buckets[bucket];
        buckets[bucket] = static_cast<int32_t>(j);
    }

    // Nothing merged: the remap is the identity and the arrays are unchanged.
    if (kept == count)
        return false;
    positions.resize_uninitialized(kept);
    if (hasSkin)
        skin.resize_uninitialized(kept);
    // A new position never exceeds the old one, so it still fits 16 bits. Indices at or beyond the
    // vertex count stay as they are.
    for (uint16_t& index : indices)
        if (index < count)
            index = static_cast<uint16_t>(remap[index]);
    return true;
}
