#pragma once
// The outline a 2D box collider with auto-tiling takes over a sliced or tiled sprite renderer: its
// box, given in the sprite's own local space (origin at the pivot), carried into the renderer's
// 9-slice layout (SpriteTiling.h), so that the collider follows the stretched or repeated
// sections. The result is one rectangle, or in tiled mode one rectangle per tile, as four-point
// paths.
//
//     JobFence fence;
//     const Vector2f box[2] = {min, max};
//     ScheduleBoxTilingJob(fence, tilingProperty, box, paths, kBoxTilingTolerance);
//     WaitForJobFence(fence);   // before paths is read
//
// The job writes only the caller's path list, which must outlive it; when the box makes no
// outline (no section under either corner, or a box wholly outside the middle row or column its
// corners fall in) the list keeps what it held.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Graphics/SpriteTiling.h"

using SpriteOutlinePath = std::vector<Vector2f>;
using SpriteOutlinePaths = std::vector<SpriteOutlinePath>;

// Points of one tile closer than this (in units) are one point.
constexpr float kBoxTilingTolerance = 0.0025f;

struct BoxTilingJobData
{
    SpriteTilingSection sections[9];
    int32_t sectionCount = 0;
    // Per section (by its position in the section list): the paths to map, and what they became.
    SpriteOutlinePaths input[9];
    SpriteOutlinePaths output[9];
    SpriteTilingProperty tiling;
    SpriteOutlinePaths* result = nullptr;
    float tolerance = kBoxTilingTolerance;
    uint32_t minimumPoints = 1;
    // Partial tiles clamp points into the tile (no edge intersection).
    bool clamp = true;
    // The box corners (minimum, maximum), in the input list of section 0 until the job reads them.
};

// Fills the job data (the box's corners as one path, minimum first) and schedules BoxTilingJob
// behind the fence. boxCorners: the box's minimum and maximum.
void ScheduleBoxTilingJob(JobFence& fence, const SpriteTilingProperty& tiling, const Vector2f boxCorners[2],
                          SpriteOutlinePaths& result, float tolerance);
// The job entry: TileBoxOverSections, then the job data is freed.
void BoxTilingJob(void* data);
// The work of the job, on a job data filled as ScheduleBoxTilingJob fills it.
void TileBoxOverSections(BoxTilingJobData& data);
// Maps the points of a section's input paths into every tile of that section and appends the
// tiles' paths to the section's output list.
void MapPointsIntoTiles(BoxTilingJobData& data, int32_t sectionPosition);
