#pragma once
// The per-group record the renderer scene copies bytewise when it is built: one for each render
// group, made once a frame for the top-level groups (a nested group's record is left as it is).
//
//     records[i] = MakeRenderGroupRecord(groupTransform.GetPosition(), group.packedSortValue);
//     ... sorting: compare sortKey as unsigned numbers
//
// Contract:
// - The layout is fixed (28 bytes, no padding): position at 0, scale at 12 (always 1, 1, 1), the
//   sort key at 24; the renderer scene copies the records with memcpy.
// - A packed sort value holds two signed 16-bit halves, h in the high half and l in the low half;
//   its key orders by l first, then by h, negative values before positive ones.
// - A renderer outside every group carries kNoRenderGroup as its 20-bit group index.
// - The render-group registry sits above the renderer scene: its start-up record sets the record
//   source below, through which the scene's build reads the records to copy (none while unset).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

inline constexpr uint32_t kNoRenderGroup = 0xfffff;

struct RenderGroupRecord
{
    Vector3f position;
    Vector3f scale;
    uint32_t sortKey;
};
static_assert(sizeof(Vector3f) == 12, "the record's vectors are three floats");
static_assert(offsetof(RenderGroupRecord, position) == 0 && offsetof(RenderGroupRecord, scale) == 12 &&
                  offsetof(RenderGroupRecord, sortKey) == 24 && sizeof(RenderGroupRecord) == 28,
              "the renderer scene copies render-group records bytewise");

// ((l + 0x8000) mod 0x10000) x 0x10000 + (h + 0x8000) mod 0x10000.
constexpr uint32_t RenderGroupSortKey(uint32_t packedSortValue)
{
    const uint32_t low = (packedSortValue + 0x8000u) & 0xffffu;
    const uint32_t high = ((packedSortValue >> 16) + 0x8000u) & 0xffffu;
    return (low << 16) | high;
}

inline RenderGroupRecord MakeRenderGroupRecord(const Vector3f& position, uint32_t packedSortValue)
{
    return RenderGroupRecord{position, Vector3f(1.0f, 1.0f, 1.0f), RenderGroupSortKey(packedSortValue)};
}

// The registry's records (count out; null and 0 while no source is set). Main thread.
using RenderGroupRecordSource = const RenderGroupRecord* (*)(size_t& count);
void SetRenderGroupRecordSource(RenderGroupRecordSource source);
const RenderGroupRecord* GetRenderGroupRecords(size_t& count);
