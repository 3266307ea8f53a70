/*
 * Keeps a trail's points in a circular buffer whose tail, head and count index into a
 * reference-counted store. AddPoint writes to the store and so copies it first while a job still
 * holds a reference; RemoveExpiredPoints just moves the indices and needs no copy. UpdateBounds is
 * meant to follow both, since it rebuilds or extends the box from the points they leave.
 */
#include "Runtime/Graphics/TrailPoints.h"

#include <algorithm>
#include <limits>

#include "Runtime/Core/Startup/Assert.h"

TrailPointStore::TrailPointStore(const TrailPointStore& other, MemoryLabel label)
    : ThreadSharedObject(label), points(label)
{
    points.reserve(other.points.size());
    for (const TrailPoint& p : other.points)
        points.push_back(p);
}

TrailPointRing::TrailPointRing(MemoryLabel label) : m_Store(VEXRA_NEW(TrailPointStore, label)(label))
{
    EmptyBounds();
}

TrailPointRing::~TrailPointRing()
{
    m_Store->Release();
}

void TrailPointRing::EmptyBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    m_Min = Vector3f(inf, inf, inf);
    m_Max = Vector3f(-inf, -inf, -inf);
}

void TrailPointRing::Extend(const Vector3f& p)
{
    m_Min = Vector3f(std::min(m_Min.x, p.x), std::min(m_Min.y, p.y), std::min(m_Min.z, p.z));
    m_Max = Vector3f(std::max(m_Max.x, p.x), std::max(m_Max.y, p.y), std::max(m_Max.z, p.z));
}

bool TrailPointRing::AddPoint(const Vector3f& position, float now, float minVertexDistance)
{
    if (m_Count > 0)
    {
        const Vector3f& last = m_Store->points[m_Head].position;
        const float dx = position.x - last.x, dy = position.y - last.y, dz = position.z - last.z;
        // Negated so that a NaN distance also counts as too close and records nothing.
        if (!(dx * dx + dy * dy + dz * dz > minVertexDistance * minVertexDistance))
            return false;
    }
    // The copy keeps slot order and size, so m_Head and m_Tail stay valid for it.
    if (m_Store->GetRefCount() != 1)
    {
        const MemoryLabel label = m_Store->GetMemoryLabel();
        TrailPointStore* copy = VEXRA_NEW(TrailPointStore, label)(*m_Store, label);
        m_Store->Release(label);
        m_Store = copy;
    }
    dynamic_array<TrailPoint>& points = m_Store->points;
    const int32_t size = static_cast<int32_t>(points.size());
    // With free slots the head wraps: in a ring of 4 with tail 2 and 2 live points, head 3 moves
    // on to 0. After everything has expired the tail sits one past the head, so this step lands on
    // the tail.
    if (m_Count != size)
        m_Head = (m_Head + 1) % size;
    else
    {
        // Full (or empty): the live points move to slots 0 .. count - 1, oldest first, and the ring
        // grows by one slot.
        dynamic_array<TrailPoint> ordered(MemLabel::TempAlloc);
        // Copied out first because moving in place could overwrite a slot not yet read: with tail
        // 1 of 3, slots 1, 2, 0 become 0, 1, 2 and the new point takes slot 3.
        ordered.reserve(m_Count);
        for (int32_t i = 0; i < m_Count; ++i)
            ordered.push_back(points[(m_Tail + i) % size]);
        points.push_back(TrailPoint{Vector3f(0, 0, 0), 0.0f});
        for (int32_t i = 0; i < m_Count; ++i)
            points[i] = ordered[i];
        m_Tail = 0;
        m_Head = m_Count;
    }
    ++m_Count;
    points[m_Head] = TrailPoint{position, now};
    VEXRA_ASSERT(m_Head == (m_Tail + m_Count - 1) % static_cast<int32_t>(points.size()));
    return true;
}

bool TrailPointRing::RemoveExpiredPoints(float now, float lifetime, bool skipAutodestruct, bool autodestruct,
                                         bool playing)
{
    const int32_t size = static_cast<int32_t>(m_Store->points.size());
    while (m_Count > 0)
    {
        // Points are recorded in time order from the tail on, so the first live one ends the scan.
        if (now > m_Store->points[m_Tail].time + lifetime)
        {
            m_Tail = (m_Tail + 1) % size;
            --m_Count;
            m_BoundsDirty = true;
            continue;
        }
        m_HadPoints = true;
        return false;
    }
    return !skipAutodestruct && autodestruct && m_HadPoints && playing;
}

void TrailPointRing::Clear()
{
    // A shared store is swapped for an empty one; its points need no copy as they are dropped
    // anyway.
    if (m_Store->GetRefCount() != 1)
    {
        const MemoryLabel label = m_Store->GetMemoryLabel();
        m_Store->Release(label);
        m_Store = VEXRA_NEW(TrailPointStore, label)(label);
    }
    m_Store->points.clear_dealloc();
    m_Head = m_Tail = m_Count = 0;
    EmptyBounds();
}

void TrailPointRing::OnLoaded(bool autodestruct)
{
    if (!autodestruct)
        m_HadPoints = false;
}

void TrailPointRing::UpdateBounds(const Vector3f& position)
{
    if (m_BoundsDirty)
    {
        EmptyBounds();
        if (m_Count == 0)
            Extend(position);
        const int32_t size = static_cast<int32_t>(m_Store->points.size());
        for (int32_t i = 0; i < m_Count; ++i)
            Extend(m_Store->points[(m_Tail + i) % size].position);
        m_BoundsDirty = false;
    }
    else if (m_Count > 0)
        Extend(m_Store->points[m_Head].position);
}

void GatherTrailPositions(const TrailPointStore& store, int32_t tail, int32_t count, const Vector3f& current,
                          Vector3f* out)
{
    const int32_t size = static_cast<int32_t>(store.points.size());
    out[0] = current;
    // Walks back from the head: tail 3, count 3 and size 4 give slots 1, 0, 3. The caller provides
    // room for count + 1 entries.
    for (int32_t i = 0; i < count; ++i)
        out[1 + i] = store.points[(tail + count - 1 - i) % size].position;
}
