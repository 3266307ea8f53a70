#include "Runtime/Core/Utilities/ParticleCollisionCache.h"

#include <cmath>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Math/CityHash.h"

namespace
{
// Buckets are picked by the key's own low bits: the six directions of a cell, which differ only
// in the lowest three, land in neighbouring buckets instead of one probe chain (looking a cell up
// along three axes walked that chain three times).
struct KeyHash
{
    size_t operator()(uint64_t key) const noexcept { return static_cast<size_t>(key); }
};

using CollisionMap = core::dense_hash_map<uint64_t, ParticleCollisionCache::Record, KeyHash>;

int32_t CellCoordinate(float value)
{
    // Far-away or invalid positions land in the outermost cells instead of overflowing.
    // In float: every float at or above 2^31 is out of range, and below it the floor is exact.
    const float f = std::floor(value);
    if (!(f > -2147483648.0f))
        return INT32_MIN;
    if (f >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(f);
}
}

struct ParticleCollisionCache::Table
{
    CollisionMap map;
    Table() : map(kEmptyKey, kDeletedKey, MemLabel::STL, 0) {}
};

ParticleCollisionCache::ParticleCollisionCache() : m_Table(VEXRA_NEW(Table, MemLabel::Particles)()) {}

ParticleCollisionCache::~ParticleCollisionCache() { VEXRA_DELETE(m_Table, MemLabel::Particles); }

void ParticleCollisionCache::ComputeCell(const Vector3f& p, float v, int32_t cell[3])
{
    cell[0] = CellCoordinate(p.x / v);
    cell[1] = CellCoordinate(p.y / (4.0f * v));
    cell[2] = CellCoordinate(p.z / v);
}

int ParticleCollisionCache::DirectionIndex(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // Zero or not-a-number components count as negative.
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    if (az > ay)
        return d.z > 0.0f ? 4 : 5;
    // Only NaN comparisons reach here.
    return 1;
}

uint64_t ParticleCollisionCache::ComputeKey(const Vector3f& position, const Vector3f& direction, float voxelSize)
{
    int32_t cell[3];
    ComputeCell(position, voxelSize, cell);
    uint64_t key = CityHash64(cell, sizeof(cell)) ^ static_cast<uint64_t>(DirectionIndex(direction));
    if (key == kEmptyKey || key == kDeletedKey)
        key = kRemappedKey;
    return key;
}

bool ParticleCollisionCache::Store(const Vector3f& position, const Vector3f& direction, const Vector3f& hitPoint,
                                   const Vector3f& hitNormal, int32_t wordA, int32_t wordB, float voxelSize)
{
    const uint64_t key = ComputeKey(position, direction, voxelSize);
    Record& record = m_Table->map[key];
    record.key = key;
    record.point = hitPoint;
    record.normal = hitNormal;
    record.wordA = wordA;
    record.wordB = wordB;
    return true;
}

bool ParticleCollisionCache::Find(const Vector3f& position, const Vector3f& direction, float voxelSize,
                                  Vector3f& hitPoint, Vector3f& hitNormal, int32_t& wordA, int32_t& wordB) const
{
    const auto it = m_Table->map.find(ComputeKey(position, direction, voxelSize));
    if (it == m_Table->map.end())
        return false;
    hitPoint = it->second.point;
    hitNormal = it->second.normal;
    wordA = it->second.wordA;
    wordB = it->second.wordB;
    return true;
}

int ParticleCollisionCache::FindAlongMotion(const Vector3f& position, const Vector3f& motion, float voxelSize,
                                            Record out[3]) const
{
    int32_t cell[3];
    ComputeCell(position, voxelSize, cell);
    const uint64_t hash = CityHash64(cell, sizeof(cell));
    // The dominant axis first, then the other two in x, y, z order.
    const int dominant = DirectionIndex(motion) / 2;
    const int axes[3] = {dominant, dominant == 0 ? 1 : 0, dominant == 2 ? 1 : 2};
    int found = 0;
    for (int axis : axes)
    {
        const float component = motion[axis];
        if (!(component != 0.0f))
            continue;
        uint64_t key = hash ^ static_cast<uint64_t>(axis * 2 + (component > 0.0f ? 0 : 1));
        if (key == kEmptyKey || key == kDeletedKey)
            key = kRemappedKey;
        const auto it = m_Table->map.find(key);
        if (it != m_Table->map.end())
            out[found++] = it->second;
    }
    return found;
}

void ParticleCollisionCache::Clear() { m_Table->map.clear(); }

void ParticleCollisionCache::Release()
{
    CollisionMap empty(kEmptyKey, kDeletedKey, MemLabel::STL, 0);
    m_Table->map.swap(empty);
}

size_t ParticleCollisionCache::GetCount() const { return m_Table->map.size(); }
size_t ParticleCollisionCache::GetBucketCount() const { return m_Table->map.bucket_count(); }
