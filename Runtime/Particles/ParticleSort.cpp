/*
 * SortParticles drives the sort: it derives a view-depth plane from the matrix, has
 * ComputeSortKeys write one record per particle, orders them with IntroSortRecords and pads the
 * tail. Keys travel as float bit patterns compared as unsigned integers, so the sign and clamping
 * of each mode's key decide what is drawn first.
 */
#include "Runtime/Particles/ParticleSort.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Particles/ParticleStore.h"

namespace
{
constexpr ptrdiff_t kInsertionLimit = 31;

// Non-negative floats keep their order as unsigned bits. Negative ones have the top bit set, so
// they rank above all of those, and the larger magnitude gives the larger bits: -10 is 0xC1200000,
// -2 is 0xC0000000.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Orders the records at a, b, c so that the median is at b.
void Median3(ParticleSortRecord* a, ParticleSortRecord* b, ParticleSortRecord* c, ParticleSortLess less)
{
    if (less(*b, *a))
        std::swap(*a, *b);
    if (less(*c, *b))
        std::swap(*b, *c);
    // The second swap may have brought the smallest record to b: 3, 2, 1 stands as 2, 1, 3 here.
    if (less(*b, *a))
        std::swap(*a, *b);
}

// Both subtrees below root must already be heaps. The top of the heap is the record that sorts
// last.
void SiftDown(ParticleSortRecord* heap, ptrdiff_t root, ptrdiff_t size, ParticleSortLess less)
{
    for (;;)
    {
        ptrdiff_t child = 2 * root + 1;
        if (child >= size)
            return;
        if (child + 1 < size && less(heap[child], heap[child + 1]))
            ++child;
        if (!less(heap[root], heap[child]))
            return;
        std::swap(heap[root], heap[child]);
        root = child;
    }
}

void HeapSort(ParticleSortRecord* first, ptrdiff_t n, ParticleSortLess less)
{
    for (ptrdiff_t parent = n / 2 - 1; parent >= 0; --parent)
        SiftDown(first, parent, n, less);
    for (ptrdiff_t end = n - 1; end > 0; --end)
    {
        std::swap(first[0], first[end]);
        SiftDown(first, 0, end, less);
    }
}

void InsertionSort(ParticleSortRecord* first, ptrdiff_t n, ParticleSortLess less)
{
    for (ptrdiff_t i = 1; i < n; ++i)
        for (ptrdiff_t k = i; k > 0 && less(first[k], first[k - 1]); --k)
            std::swap(first[k], first[k - 1]);
}
}  // namespace

bool CompareSortKeysDescending(const ParticleSortRecord& a, const ParticleSortRecord& b) { return a.key > b.key; }

void IntroSortRecords(ParticleSortRecord* first, ParticleSortRecord* last, int64_t budget, ParticleSortLess less)
{
    ptrdiff_t n = last - first;
    while (budget >= 1 && n > kInsertionLimit)
    {
        const ptrdiff_t m = n - 1;
        const ptrdiff_t mid = m / 2;
        if (m <= 64)
            Median3(first, first + mid, first + m, less);
        else
        {
            // For m = 100, s is 12: the medians of 0/12/24, 38/50/62 and 76/88/100 land at 12, 50
            // and 88, and their median at 50.
            const ptrdiff_t s = m / 8;
            Median3(first, first + s, first + 2 * s, less);
            Median3(first + mid - s, first + mid, first + mid + s, less);
            Median3(first + m - 2 * s, first + m - s, first + m, less);
            Median3(first + s, first + mid, first + m - s, less);
        }
        // The pivot is parked at the end, where the swaps of the scan (at most index n - 2) can't
        // move it while the reference is in use.
        std::swap(first[mid], first[m]);
        const ParticleSortRecord& pivot = first[m];
        ptrdiff_t i = 0, j = n - 2;
        for (;;)
        {
            while (i < m && less(first[i], pivot))
                ++i;
            while (j > 0 && less(pivot, first[j]))
                --j;
            if (i >= j)
                break;
            std::swap(first[i], first[j]);
            ++i;
            --j;
        }
        std::swap(first[i], first[m]);
        // Each split leaves three quarters of the budget, 100, 75, 55, 40, so uneven splits end in
        // HeapSort instead of quadratic time.
        budget = budget / 2 + budget / 4;
        const ptrdiff_t left = i, right = n - i - 1;
        // Only the smaller side recurses, which bounds the stack depth by log2 of the count.
        if (left < right)
        {
            IntroSortRecords(first, first + left, left, less);
            first += i + 1;
            n = right;
        }
        else
        {
            IntroSortRecords(first + i + 1, last, right, less);
            n = left;
        }
        last = first + n;
    }
    if (n > kInsertionLimit)
        HeapSort(first, n, less);
    else if (n >= 2)
        InsertionSort(first, n, less);
}

void ComputeSortKeys(ParticleSortRecord* records, const Vector3f& planeNormal, float planeOffset,
                     const ParticleStore& store, uint16_t sortMode)
{
    const size_t count = store.GetCount();
    for (size_t i = 0; i < count; ++i)
    {
        float key;
        switch (sortMode)
        {
        case kParticleSortByDistance:
            // The depth is negative in front of the camera, so the farthest particle has the
            // largest bits and comes first. The clamp keeps keys behind the camera negative; a
            // positive one would lose the sign bit.
            key = std::fmin(planeNormal.x * store.positionX[i] + planeNormal.y * store.positionY[i] +
                                planeNormal.z * store.positionZ[i] + planeOffset,
                            -1.1920929e-07f);
            break;
        case kParticleSortOldestInFront:
            // At 90 percent age the key is 10, at 10 percent it is 90, so the oldest is drawn
            // last. Without the clamp an age above 100 would turn negative and sort first.
            key = std::fmax(100.0f - store.agePercent[i], 0.0f);
            break;
        case kParticleSortYoungestInFront:
            key = store.agePercent[i];
            break;
        default:
            return;
        }
        records[i] = ParticleSortRecord{static_cast<uint32_t>(i), Bits(key)};
    }
}

void SortParticles(const Matrix4x4f& localToView, const ParticleStore& store, uint16_t sortMode,
                   dynamic_array<ParticleSortRecord>& out)
{
    out.clear();
    const size_t count = store.GetCount();
    // Other modes must stop here, since ComputeSortKeys would leave the records unwritten.
    if (count == 0 || sortMode < kParticleSortByDistance || sortMode > kParticleSortYoungestInFront)
        return;
    // The view's z row of the rotation part, made unit; the camera in simulation space from the
    // affine inverse.
    Vector3f n(localToView.Get(2, 0), localToView.Get(2, 1), localToView.Get(2, 2));
    const float length = Magnitude(n);
    n = length > 0.0f ? n / length : Vector3f(0, 0, 0);
    Matrix4x4f viewToLocal;
    if (!Matrix4x4f::InvertAffine(localToView, viewToLocal))
        viewToLocal = Matrix4x4f::identity;
    // Makes the plane pass through the camera, so a key is n dot (position - camera).
    const float d = -Dot(n, viewToLocal.GetPosition());
    out.resize_uninitialized((count + 3) & ~size_t(3));
    ComputeSortKeys(out.data(), n, d, store, sortMode);
    IntroSortRecords(out.data(), out.data() + count, static_cast<int64_t>(count), &CompareSortKeysDescending);
    for (size_t i = count; i < out.size(); ++i)
        out[i] = out[count - 1];
}
