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
    size_t counts[2] = {0, 0};  // by kind
    Table() : map(kEmptyKey, kDeletedKey, MemLabel::STL, 0) {}

    // The record of key, made (of kind `kind`) when absent; *fresh tells which.
    Record& Slot(uint64_t key, int32_t kind, bool& fresh)
    {
        const size_t before = map.size();
        Record& record = map[key];
        fresh = map.size() != before;
        if (fresh)
        {
            record.key = key;
            record.kind = kind;
            record.lentAround = 0;
            ++counts[kind];
        }
        return record;
    }
    void Write(Record& record, int32_t kind, const Vector3f& point, const Vector3f& normal, int32_t wordA,
               int32_t wordB)
    {
        --counts[record.kind];
        ++counts[kind];
        if (record.wordA != wordA || record.wordB != wordB || !(record.normal == normal))
            record.lentAround = 0;
        record.kind = kind;
        record.point = point;
        record.normal = normal;
        record.wordA = wordA;
        record.wordB = wordB;
    }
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

namespace
{
uint64_t CellKey(const int32_t cell[3], int direction)
{
    uint64_t key = CityHash64(cell, 3 * sizeof(int32_t)) ^ static_cast<uint64_t>(direction);
    if (key == ParticleCollisionCache::kEmptyKey || key == ParticleCollisionCache::kDeletedKey)
        key = ParticleCollisionCache::kRemappedKey;
    return key;
}
}

uint64_t ParticleCollisionCache::ComputeKey(const Vector3f& position, const Vector3f& direction, float voxelSize)
{
    int32_t cell[3];
    ComputeCell(position, voxelSize, cell);
    return CellKey(cell, DirectionIndex(direction));
}

bool ParticleCollisionCache::Store(const Vector3f& position, const Vector3f& direction, const Vector3f& hitPoint,
                                   const Vector3f& hitNormal, int32_t wordA, int32_t wordB, float voxelSize)
{
    bool fresh = false;
    Record& record = m_Table->Slot(ComputeKey(position, direction, voxelSize), kOwnHit, fresh);
    m_Table->Write(record, kOwnHit, hitPoint, hitNormal, wordA, wordB);
    return true;
}

bool ParticleCollisionCache::Find(const Vector3f& position, const Vector3f& direction, float voxelSize,
                                  Vector3f& hitPoint, Vector3f& hitNormal, int32_t& wordA, int32_t& wordB) const
{
    const auto it = m_Table->map.find(ComputeKey(position, direction, voxelSize));
    if (it == m_Table->map.end() || it->second.kind != kOwnHit)
        return false;
    hitPoint = it->second.point;
    hitNormal = it->second.normal;
    wordA = it->second.wordA;
    wordB = it->second.wordB;
    return true;
}

void ParticleCollisionCache::StoreNearby(const Vector3f& point, const Vector3f& direction, const Vector3f& hitPoint,
                                         const Vector3f& hitNormal, int32_t wordA, int32_t wordB, float voxelSize)
{
    const int index = DirectionIndex(direction);
    const int axis = index / 2;
    int32_t cell[3];
    ComputeCell(point, voxelSize, cell);
    // The same plane found again in the same cell was lent around it already: one probe instead
    // of five (most hits of a frame find the planes of the frames before).
    const auto same = m_Table->map.find(CellKey(cell, index));
    if (same != m_Table->map.end() && same->second.lentAround != 0 && same->second.wordA == wordA && same->second.wordB == wordB && same->second.normal == hitNormal)
        return;
    const auto lend = [&](const int32_t at[3]) {
        bool fresh = false;
        Record& record = m_Table->Slot(CellKey(at, index), kLentHit, fresh);
        if (record.kind == kLentHit)
            m_Table->Write(record, kLentHit, hitPoint, hitNormal, wordA, wordB);
    };
    lend(cell);
    const auto centre = m_Table->map.find(CellKey(cell, index));
    if (centre->second.wordA == wordA && centre->second.wordB == wordB &&
        centre->second.normal == hitNormal)
        centre->second.lentAround = 1;
    // The four neighbours across the plane's two other axes (none past the outermost cells).
    for (int other = 0; other < 3; ++other)
    {
        if (other == axis)
            continue;
        for (int32_t step : {-1, 1})
        {
            int32_t at[3] = {cell[0], cell[1], cell[2]};
            const int64_t moved = static_cast<int64_t>(at[other]) + step;
            if (moved < INT32_MIN || moved > INT32_MAX)
                continue;
            at[other] = static_cast<int32_t>(moved);
            lend(at);
        }
    }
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
        if (it == m_Table->map.end())
            continue;
        out[found++] = it->second;
    }
    return found;
}

void ParticleCollisionCache::Clear()
{
    m_Table->map.clear();
    m_Table->counts[0] = m_Table->counts[1] = 0;
}

void ParticleCollisionCache::Release()
{
    CollisionMap empty(kEmptyKey, kDeletedKey, MemLabel::STL, 0);
    m_Table->map.swap(empty);
    m_Table->counts[0] = m_Table->counts[1] = 0;
}

size_t ParticleCollisionCache::GetCount() const { return m_Table->counts[kOwnHit]; }
size_t ParticleCollisionCache::GetNearbyCount() const { return m_Table->counts[kLentHit]; }
size_t ParticleCollisionCache::GetBucketCount() const { return m_Table->map.bucket_count(); }
