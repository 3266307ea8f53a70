#pragma once
// The recorded points of a trail: a ring of world positions with the times they were recorded,
// oldest at the tail, newest at the head, in a store shared copy-on-write with the geometry jobs.
// A point is recorded only when the position lies more than the minimum distance from the newest
// one; points older than the lifetime expire from the tail; the bounds are extended by each new
// point and recomputed over the live points after an expiry. Main thread only, except that a
// geometry job reads a store it holds a reference to (GatherTrailPositions).
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

struct TrailPoint
{
    Vector3f position;
    float time;
};

class TrailPointStore : public ThreadSharedObject
{
public:
    explicit TrailPointStore(MemoryLabel label) : ThreadSharedObject(label), points(label) {}
    TrailPointStore(const TrailPointStore& other, MemoryLabel label);
    dynamic_array<TrailPoint> points;  // size = ring capacity
};

class TrailPointRing
{
public:
    explicit TrailPointRing(MemoryLabel label);
    ~TrailPointRing();
    TrailPointRing(const TrailPointRing&) = delete;
    TrailPointRing& operator=(const TrailPointRing&) = delete;

    // Records position at time now unless a point exists and the squared distance to the newest
    // is not strictly above minVertexDistance squared. Answers whether a point was recorded.
    bool AddPoint(const Vector3f& position, float now, float minVertexDistance);

    // Drops the points with now > time + lifetime from the tail. Answers whether the owner should
    // destroy its game object: the ring is empty, destruction is not skipped, autodestruct is set,
    // the player is playing and a live point was seen since the last load (or construction).
    bool RemoveExpiredPoints(float now, float lifetime, bool skipAutodestruct, bool autodestruct, bool playing);

    // Empties the ring and frees its storage; the had-points state stays.
    void Clear();
    // After a load: without autodestruct the had-points state is forgotten.
    void OnLoaded(bool autodestruct);

    // The point bounds after a move to position: the single position when empty, every live point
    // after an expiry, else the old bounds extended by the newest point.
    void UpdateBounds(const Vector3f& position);

    int32_t GetCount() const { return m_Count; }
    int32_t GetHead() const { return m_Head; }
    int32_t GetTail() const { return m_Tail; }
    const TrailPoint& GetNewest() const { return m_Store->points[m_Head]; }
    const TrailPoint& GetOldest() const { return m_Store->points[m_Tail]; }
    bool HadPoints() const { return m_HadPoints; }
    bool BoundsDirty() const { return m_BoundsDirty; }
    const Vector3f& GetBoundsMin() const { return m_Min; }
    const Vector3f& GetBoundsMax() const { return m_Max; }
    bool BoundsEmpty() const { return m_Min.x > m_Max.x; }
    // The store with one more reference, for a job that reads it (it releases it when done).
    TrailPointStore* RetainStore() const
    {
        m_Store->Retain();
        return m_Store;
    }

private:
    void EmptyBounds();
    void Extend(const Vector3f& p);

    TrailPointStore* m_Store;
    int32_t m_Head = 0;
    int32_t m_Tail = 0;
    int32_t m_Count = 0;
    bool m_BoundsDirty = true;
    bool m_HadPoints = false;
    Vector3f m_Min;
    Vector3f m_Max;
};

// The count + 1 positions a trail's strip runs through: current first, then the live points from
// the newest to the oldest.
void GatherTrailPositions(const TrailPointStore& store, int32_t tail, int32_t count, const Vector3f& current,
                          Vector3f* out);
