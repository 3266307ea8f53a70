#pragma once
// The draw order of one system's particles: one key per particle (view depth, or age one way or
// the other), the (index, key) records sorted largest key first, and the list extended to a
// multiple of four by copies of its last record for the four-wide writers. Runs inside the
// renderer's geometry job; no allocation beyond the output list.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class ParticleStore;

enum ParticleSortMode : uint16_t
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    kParticleSortOldestInFront = 2,
    kParticleSortYoungestInFront = 3,
};

// A particle index and the bits of its float key.
struct ParticleSortRecord
{
    uint32_t index;
    uint32_t key;
};
static_assert(sizeof(ParticleSortRecord) == 8);

using ParticleSortLess = bool (*)(const ParticleSortRecord& a, const ParticleSortRecord& b);

// The renderer's order: larger key bits (as unsigned integers) first.
bool CompareSortKeysDescending(const ParticleSortRecord& a, const ParticleSortRecord& b);

// Sorts [first, last) so that no record is less than the one before it: quicksort with median
// pivots (of three below 65 records, of three medians of three above), ranges whose budget runs
// out heap-sorted, ranges of 31 records or fewer insertion-sorted.
void IntroSortRecords(ParticleSortRecord* first, ParticleSortRecord* last, int64_t budget, ParticleSortLess less);

// The records of the store's particles in storage order for the sort mode, with the view-depth
// plane (unit normal n, offset d) for kParticleSortByDistance; nothing for kParticleSortNone.
void ComputeSortKeys(ParticleSortRecord* records, const Vector3f& planeNormal, float planeOffset,
                     const ParticleStore& store, uint16_t sortMode);

// Fills out with the sorted records, extended to a multiple of four; empty when unsorted or
// without particles. localToView takes simulation space to view space.
void SortParticles(const Matrix4x4f& localToView, const ParticleStore& store, uint16_t sortMode,
                   dynamic_array<ParticleSortRecord>& out);
