#pragma once
// The particle collision cache: the last hit found for a small cell of space and a coarse
// direction of travel, so that particles colliding at reduced quality reuse it instead of
// casting a ray each.
//
// The key is CityHash64 of the cell's three int32 coordinates (cells four times taller than wide)
// combined by exclusive-or with the direction index (dominant axis: 0 +x, 1 -x, 2 +y, 3 -y, 4 +z,
// 5 -z). Keys that fall on the table's two reserved values are moved off them.
//
// Besides a cell's own hits (Store: the rays cast from it), a key may hold a hit lent by a
// neighbouring cell (StoreNearby); an own hit replaces a lent one, a lent one never replaces an
// own hit, so lending fills only keys no ray of the cell has found anything for. One probe answers
// both.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

class ParticleCollisionCache
{
public:
    enum Kind : int32_t
    {
        kOwnHit = 0,
        kLentHit = 1,
    };
    struct Record
    {
        uint64_t key;
        Vector3f point;
        Vector3f normal;
        int32_t wordA;
        int32_t wordB;
        int32_t kind;
        int32_t lentAround;  // this hit was lent to the cell's neighbours already
    };

    static constexpr uint64_t kEmptyKey = ~uint64_t(0);
    static constexpr uint64_t kDeletedKey = ~uint64_t(0) - 1;
    static constexpr uint64_t kRemappedKey = ~uint64_t(0) - 2;

    ParticleCollisionCache();
    ~ParticleCollisionCache();
    ParticleCollisionCache(const ParticleCollisionCache&) = delete;
    ParticleCollisionCache& operator=(const ParticleCollisionCache&) = delete;

    // Inserts or overwrites the hit of the cell and direction (whatever the key held). Always true.
    bool Store(const Vector3f& position, const Vector3f& direction, const Vector3f& hitPoint, const Vector3f& hitNormal,
               int32_t wordA, int32_t wordB, float voxelSize);
    // The cell's own hit for the direction (lent hits and marks do not count).
    bool Find(const Vector3f& position, const Vector3f& direction, float voxelSize, Vector3f& hitPoint,
              Vector3f& hitNormal, int32_t& wordA, int32_t& wordB) const;
    // Lends a hit to the cell of point (where it was found) and to that cell's four neighbours
    // across the two axes other than direction's dominant one, where those keys hold nothing or a
    // lent hit: a cell no ray of its own has found that plane for yet reuses the one found next to
    // it. The same plane found again where it was lent around already costs one probe.
    void StoreNearby(const Vector3f& point, const Vector3f& direction, const Vector3f& hitPoint,
                     const Vector3f& hitNormal, int32_t wordA, int32_t wordB, float voxelSize);
    // The hits kept for the cell of position along each signed axis that motion moves on (a
    // non-zero component), the dominant axis first: at most three, written to out in that order;
    // an axis the cell has no own hit for answers what was lent to it (Record::kind tells which).
    // Answers how many were found.
    int FindAlongMotion(const Vector3f& position, const Vector3f& motion, float voxelSize, Record out[3]) const;
    // Empties the table back to 32 buckets.
    void Clear();
    // Frees the bucket storage; the cache is empty and usable afterwards.
    void Release();

    // The own hits kept; the lent hits.
    size_t GetCount() const;
    size_t GetNearbyCount() const;
    size_t GetBucketCount() const;

    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float voxelSize);
    static int DirectionIndex(const Vector3f& direction);
    // The cell coordinates of position (x, y, z).
    static void ComputeCell(const Vector3f& position, float voxelSize, int32_t cell[3]);

private:
    struct Table;
    Table* m_Table;
};
