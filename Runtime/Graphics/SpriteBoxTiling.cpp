/*
 * Carries a collider's box from a sprite's local space onto the 9-slice layout drawn at the
 * renderer's size. Each of the box's two corners is assigned a cell of the sprite's 3 by 3 grid,
 * made relative to that cell and mapped by MapPointsIntoTiles into the tiles of a destination
 * section. TileBoxOverSections then joins the mapped minimum and maximum points into one rectangle
 * or a grid of them. ScheduleBoxTilingJob copies its inputs into job data that BoxTilingJob frees
 * after the work. The per-section input and output lists are scratch space, and input[0] also
 * brings the corners in.
 */
#include "Runtime/Graphics/SpriteBoxTiling.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/JobQueue.h"

namespace
{
// Grid lines closer than this count as one line, which is how a border of zero width is
// recognised.
constexpr float kLineEpsilon = 1e-6f;

// Tile counts and size of a section as the mesh generator lays them out: sliced one stretched
// tile, adaptive whole tiles stretched to fit, plain tiled fractional counts of source-sized tiles.
void SectionTiles(const BoxTilingJobData& data, const SpriteTilingSection& section, Vector2f& counts, Vector2f& tile)
{
    counts = Vector2f(1.0f, 1.0f);
    tile = section.destinationSize;
    if (data.tiling.drawMode != SpriteTiling::kDrawTiled)
        return;
    // With 4-unit source tiles over a 10-unit section, plain tiling counts 2.5 tiles and keeps
    // them 4 units wide; an adaptive count of 3 gives tiles of 10 / 3 units.
    counts = SpriteTiling::GetTileCounts(section, data.tiling.adaptiveThreshold, data.tiling.adaptive, false);
    tile = data.tiling.adaptive ? Vector2f(section.destinationSize.x / counts.x, section.destinationSize.y / counts.y)
                                : section.sourceSize;
}

// One axis of the grid: the row (or column) a coordinate falls in, 0 low, 1 middle, 2 high.
int32_t Classify(float value, float low, float high, float spriteLow, float spriteHigh)
{
    // A border line lying on the sprite's far edge bounds no cell, so the value falls through to
    // the next test. With no right border (high equal to spriteHigh), a value beyond the right
    // edge is therefore middle, not high.
    if (value >= high && std::fabs(high - spriteHigh) > kLineEpsilon)
        return 2;
    if (value >= low && std::fabs(low - spriteHigh) > kLineEpsilon)
        return 1;
    // Below the low line there is a low cell only if the low border has some width; otherwise the
    // middle takes these values too, even those outside the sprite.
    return low <= spriteLow + kLineEpsilon ? 1 : 0;
}

// One coordinate of a point (relative to the section's source cell) placed in a tile.
float MapCoordinate(float p, float source, float tileLow, float tile, float extent, bool partial, bool lowOpen,
                    bool highOpen, bool& clamped)
{
    // Partial tiles occur in plain tiling, where tile and source sizes are equal, so the point is
    // cut off at the tile's visible extent and not scaled. Open sides, those on the outside of the
    // layout, let points through so that a box may reach past the sprite.
    if (partial)
    {
        float q = p;
        if (!lowOpen && q < 0.0f)
            q = 0.0f;
        if (!highOpen && q > extent)
            q = extent;
        // Set even when the value did not change: it marks the point as lying in a partial tile,
        // for the duplicate test across tiles.
        clamped = true;
        return tileLow + q;
    }
    // Scales about the tile's centre. With source 2, tile 3, tileLow 10 and p 0.5 the result is 10
    // + 1.5 - 0.5 * 1.5 = 10.75, a quarter of the way in, as in the source.
    if (p <= source && (p >= 0.0f || !lowOpen))
        return tileLow + tile * 0.5f + (p - source * 0.5f) * (tile / source);
    // Beyond the source's edge: the same distance beyond the tile's.
    return p > source ? tileLow + tile + (p - source) : tileLow + p;
}

bool HasPointNear(const SpriteOutlinePath& path, const Vector2f& point, float tolerance)
{
    for (const Vector2f& q : path)
    {
        const float dx = q.x - point.x, dy = q.y - point.y;
        if (dx * dx + dy * dy <= tolerance * tolerance)
            return true;
    }
    return false;
}

int32_t FindSection(const BoxTilingJobData& data, uint32_t index)
{
    // The result is a position in the section list, not a cell number; the two differ once an
    // earlier cell has no section.
    for (int32_t i = 0; i < data.sectionCount; ++i)
        if (data.sections[i].index == index)
            return i;
    return -1;
}

// A corner whose cell has no section moves to a generated neighbour (the first in list order).
int32_t FindNeighbourSection(const BoxTilingJobData& data, int32_t cell)
{
    // Cells are numbered column + 3 * row. Edge cells look along their own side and the centre
    // looks at the four edges; the corner cells have no neighbours here and are resolved by the
    // caller.
    static const int32_t kNeighbours[9][4] = {{-1, -1, -1, -1}, {0, 2, -1, -1}, {-1, -1, -1, -1},
                                              {0, 6, -1, -1},   {1, 3, 5, 7},   {2, 8, -1, -1},
                                              {-1, -1, -1, -1}, {6, 8, -1, -1}, {-1, -1, -1, -1}};
    for (int32_t i = 0; i < data.sectionCount; ++i)
        for (int32_t n : kNeighbours[cell])
            if (n >= 0 && data.sections[i].index == static_cast<uint32_t>(n))
                return i;
    return -1;
}
}  // namespace

void MapPointsIntoTiles(BoxTilingJobData& data, int32_t sectionPosition)
{
    const SpriteTilingSection& section = data.sections[sectionPosition];
    Vector2f counts, tile;
    SectionTiles(data, section, counts, tile);
    const bool fractional = data.tiling.drawMode == SpriteTiling::kDrawTiled && !data.tiling.adaptive;
    const int32_t column = static_cast<int32_t>(section.index % 3), row = static_cast<int32_t>(section.index / 3);
    SpriteOutlinePaths& output = data.output[sectionPosition];
    // Shared by all tiles of the section, unlike the per-tile list, so that points clamped onto
    // the same spot from different tiles are kept once.
    SpriteOutlinePath clampedPoints;
    // Rows are the outer loop, so the output runs row by row from the low corner; the caller's
    // tile indices rely on this order. A count of 2.5 gives steps 0, 1 and 2, the last one partial
    // with half a tile of extent.
    for (float j = 0.0f; j < counts.y; j += 1.0f)
        for (float i = 0.0f; i < counts.x; i += 1.0f)
        {
            const Vector2f low(section.destinationPosition.x + i * tile.x, section.destinationPosition.y + j * tile.y);
            const bool partialX = fractional && counts.x - i < 1.0f, partialY = fractional && counts.y - j < 1.0f;
            const Vector2f extent(partialX ? (counts.x - i) * tile.x : tile.x, partialY ? (counts.y - j) * tile.y : tile.y);
            for (const SpriteOutlinePath& path : data.input[sectionPosition])
            {
                SpriteOutlinePath mapped;
                for (const Vector2f& p : path)
                {
                    bool clamped = false;
                    const Vector2f point(
                        MapCoordinate(p.x, section.sourceSize.x, low.x, tile.x, extent.x, partialX && data.clamp, column == 0,
                                      column == 2, clamped),
                        MapCoordinate(p.y, section.sourceSize.y, low.y, tile.y, extent.y, partialY && data.clamp, row == 0,
                                      row == 2, clamped));
                    if (HasPointNear(mapped, point, data.tolerance) ||
                        (clamped && HasPointNear(clampedPoints, point, data.tolerance)))
                        continue;
                    mapped.push_back(point);
                    if (clamped)
                        clampedPoints.push_back(point);
                }
                // A tile whose points were all dropped as duplicates adds no path, so the output
                // can hold fewer paths than there are tiles.
                if (mapped.size() >= data.minimumPoints)
                    output.push_back(std::move(mapped));
            }
        }
}

void TileBoxOverSections(BoxTilingJobData& data)
{
    const SpriteTilingProperty& t = data.tiling;
    // The grid lines in the sprite's local space (origin at the pivot).
    const Vector2f offset(t.pivot.x * t.spriteSize.x, t.pivot.y * t.spriteSize.y);
    // For a sprite 2 units wide with a centred pivot and side borders of 0.5, the vertical lines
    // are left -1, xL -0.5, xR 0.5 and right 1.
    const float left = -offset.x, right = t.spriteSize.x - offset.x, bottom = -offset.y, top = t.spriteSize.y - offset.y;
    const float xL = t.border.x - offset.x, xR = t.spriteSize.x - t.border.z - offset.x;
    const float yB = t.border.y - offset.y, yT = t.spriteSize.y - t.border.w - offset.y;
    const float cellX[3] = {left, xL, xR}, cellY[3] = {bottom, yB, yT};

    if (data.input[0].empty() || data.input[0][0].size() < 2)
        return;
    // Copied out first, because input[0] is also the input list of the section at position 0 and
    // is refilled below.
    const Vector2f corners[2] = {data.input[0][0][0], data.input[0][0][1]};
    data.input[0].clear();

    // How far into the middle column and row the corners reach (0 outside them).
    Vector2f fraction[2] = {Vector2f(0, 0), Vector2f(0, 0)};
    // A middle column of no width is skipped, as its width is the divisor. The minimum corner is
    // measured from the low line and the maximum from the high one: with lines at -0.5 and 0.5,
    // corners at -0.25 and 0.25 both give 0.25.
    if (std::fabs(xL - xR) > kLineEpsilon)
    {
        fraction[0].x = corners[0].x >= xL && corners[0].x <= xR ? (corners[0].x - xL) / (xR - xL) : 0.0f;
        fraction[1].x = corners[1].x >= xL && corners[1].x <= xR ? (xR - corners[1].x) / (xR - xL) : 0.0f;
    }
    if (std::fabs(yB - yT) > kLineEpsilon)
    {
        fraction[0].y = corners[0].y >= yB && corners[0].y <= yT ? (corners[0].y - yB) / (yT - yB) : 0.0f;
        fraction[1].y = corners[1].y >= yB && corners[1].y <= yT ? (yT - corners[1].y) / (yT - yB) : 0.0f;
    }

    const Vector2f origin(-t.size.x * t.pivot.x, -t.size.y * t.pivot.y);
    SpriteTiling::ComputeSections(t.border, origin, t.size, t.spriteSize, data.sections, data.sectionCount);

    int32_t column[2], row[2], cell[2], position[2];
    for (int k = 0; k < 2; ++k)
    {
        column[k] = Classify(corners[k].x, xL, xR, left, right);
        row[k] = Classify(corners[k].y, yB, yT, bottom, top);
        cell[k] = column[k] + 3 * row[k];
        position[k] = FindSection(data, static_cast<uint32_t>(cell[k]));
        if (position[k] < 0)
            position[k] = FindNeighbourSection(data, cell[k]);
    }
    // A corner cell without a section borrows the section of the other corner.
    for (int k = 0; k < 2; ++k)
        if (position[k] < 0 && cell[k] % 2 == 0 && cell[k] != 4)
            position[k] = position[1 - k];
    if (position[0] < 0 && position[1] < 0)
        return;
    // Whichever corner is still unplaced shares the other's section, so both positions are valid
    // from here on.
    if (position[0] < 0 || position[1] < 0)
        position[position[0] < 0 ? 0 : 1] = position[position[0] < 0 ? 1 : 0];
    // Values outside the sprite can still be classed as middle when a border is missing, so a box
    // entirely past the middle row has to be turned away here.
    if (row[0] == 1 && row[1] == 1 && (corners[1].y < yB || corners[0].y > yT))
        return;
    if (column[0] == 1 && column[1] == 1 && (corners[1].x < xL || corners[0].x > xR))
        return;

    const bool sliced = t.drawMode != SpriteTiling::kDrawTiled;
    SpriteOutlinePath points[2];
    bool single[2];
    for (int k = 0; k < 2; ++k)
    {
        Vector2f corner = corners[k];
        // The bounds are ordered first because borders that overlap put yB above yT, and
        // std::clamp requires its low bound not to exceed its high one.
        if (row[k] == 1)
            corner.y = std::clamp(corner.y, std::min(yB, yT), std::max(yB, yT));
        if (column[k] == 1)
            corner.x = std::clamp(corner.x, std::min(xL, xR), std::max(xL, xR));
        const int32_t p = position[k];
        // Both corners landed in one section: its output still holds the first corner's paths,
        // already copied to points[0], and they must not mix with the second's.
        if (k == 1 && position[0] == position[1])
            data.output[p].clear();
        data.input[p].clear();
        // Relative to the low edge of the corner's own cell, even where another section stands in
        // for it.
        data.input[p].push_back(SpriteOutlinePath{Vector2f(corner.x - cellX[column[k]], corner.y - cellY[row[k]])});
        MapPointsIntoTiles(data, p);
        const SpriteOutlinePaths& mapped = data.output[p];
        single[k] = sliced || (fraction[k].x == 0.0f && fraction[k].y == 0.0f);
        if (mapped.empty())
            continue;
        // The minimum corner takes the first tile's point and the maximum the last tile's, so a
        // single rectangle spans all the repeats.
        if (single[k])
            points[k].push_back(k == 0 ? mapped.front().front() : mapped.back().back());
        else
            for (const SpriteOutlinePath& path : mapped)
                points[k].insert(points[k].end(), path.begin(), path.end());
    }
    const SpriteOutlinePath& a = points[0];
    const SpriteOutlinePath& b = points[1];
    if (a.empty() || b.empty())
        return;

    // The caller's list is cleared only once both corners have points, so the early returns above
    // leave it as it was.
    SpriteOutlinePaths& result = *data.result;
    result.clear();
    if (sliced || (single[0] && single[1]))
    {
        result.push_back(SpriteOutlinePath{Vector2f(a[0].x, a[0].y), Vector2f(a[0].x, b[0].y), Vector2f(b[0].x, b[0].y),
                                           Vector2f(b[0].x, a[0].y)});
        return;
    }
    Vector2f counts[2], tiles[2];
    int32_t cols[2], rows[2];
    for (int k = 0; k < 2; ++k)
    {
        SectionTiles(data, data.sections[position[k]], counts[k], tiles[k]);
        // A partial tile counts as a whole column, so 2.5 becomes 3. The cap applies before the
        // conversion to an integer.
        cols[k] = single[k] ? 1 : static_cast<int32_t>(std::min(std::ceil(counts[k].x), 65535.0f));
        rows[k] = single[k] ? 1 : static_cast<int32_t>(std::min(std::ceil(counts[k].y), 65535.0f));
    }
    const SpriteTilingSection& sectionA = data.sections[position[0]];
    const SpriteTilingSection& sectionB = data.sections[position[1]];
    const int32_t outRows = std::max(rows[0], rows[1]), outCols = std::max(cols[0], cols[1]);
    for (int32_t r = 0; r < outRows; ++r)
        for (int32_t c = 0; c < outCols; ++c)
        {
            // Points deduplicated away make the lists shorter than the tile grid: indices stay
            // inside them.
            const size_t ia = static_cast<size_t>(std::min(r, rows[0] - 1) * cols[0] + std::min(c, cols[0] - 1));
            const Vector2f& pa = a[std::min(ia, a.size() - 1)];
            const size_t ib = static_cast<size_t>(std::min(r, rows[1] - 1) * cols[1] + std::min(c, cols[1] - 1));
            // Unlike ia, ib is not pulled back into the list: a missing maximum point makes the
            // rectangle end where the next tile starts.
            const bool hasB = ib < b.size();
            const float x0 = c < cols[0] ? pa.x : sectionB.destinationPosition.x + c * tiles[1].x;
            const float y0 = r < rows[0] ? pa.y : sectionB.destinationPosition.y + r * tiles[1].y;
            const float nextX = sectionA.destinationPosition.x + (c + 1) * tiles[0].x;
            const float nextY = sectionA.destinationPosition.y + (r + 1) * tiles[0].y;
            // Take a section at 0 with three 2-unit tiles, a minimum corner 0.5 into each tile and
            // a maximum corner past the middle column. The x spans are 0.5 to 2, 2.5 to 4, and 4.5
            // to the maximum point: inner rectangles stop at the next tile and the last one
            // reaches the box's end.
            const float x1 = (fraction[1].x > 0.0f || c >= cols[0] - 1) && hasB ? b[ib].x : nextX;
            const float y1 = (fraction[1].y > 0.0f || r >= rows[0] - 1) && hasB ? b[ib].y : nextY;
            result.push_back(SpriteOutlinePath{Vector2f(x0, y0), Vector2f(x0, y1), Vector2f(x1, y1), Vector2f(x1, y0)});
        }
}

void BoxTilingJob(void* data)
{
    BoxTilingJobData* job = static_cast<BoxTilingJobData*>(data);
    TileBoxOverSections(*job);
    VEXRA_DELETE(job, MemLabel::TempJobAlloc);
}

void ScheduleBoxTilingJob(JobFence& fence, const SpriteTilingProperty& tiling, const Vector2f boxCorners[2],
                          SpriteOutlinePaths& result, float tolerance)
{
    // From scheduling on, the job owns this record. The tiling and corners are copied into it, so
    // the caller's may go at once, while the result list is held by pointer.
    BoxTilingJobData* job = VEXRA_NEW(BoxTilingJobData, MemLabel::TempJobAlloc)();
    job->tiling = tiling;
    job->result = &result;
    job->tolerance = tolerance;
    job->input[0].push_back(SpriteOutlinePath{boxCorners[0], boxCorners[1]});
    ScheduleJob(fence, &BoxTilingJob, job);
}
