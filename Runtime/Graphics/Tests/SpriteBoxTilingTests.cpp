// The box collider's outline over sliced and tiled sprites: the box in the sprite's own space
// carried into the renderer's sections, as one rectangle or one per tile.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Graphics/SpriteBoxTiling.h"

namespace
{
SpriteTilingProperty Tiling(const Vector2f& spriteSize, const Vector4f& border, const Vector2f& size, int32_t drawMode)
{
    SpriteTilingProperty t;
    t.border = border;
    t.pivot = Vector2f(0.5f, 0.5f);
    t.spriteSize = spriteSize;
    t.size = size;
    t.drawMode = drawMode;
    return t;
}

SpriteOutlinePaths Tile(const SpriteTilingProperty& tiling, const Vector2f& min, const Vector2f& max,
                        SpriteOutlinePaths previous = {})
{
    BoxTilingJobData data;
    data.tiling = tiling;
    data.result = &previous;
    data.input[0].push_back(SpriteOutlinePath{min, max});
    TileBoxOverSections(data);
    return previous;
}

SpriteOutlinePath Rectangle(float x0, float y0, float x1, float y1)
{
    return SpriteOutlinePath{Vector2f(x0, y0), Vector2f(x0, y1), Vector2f(x1, y1), Vector2f(x1, y0)};
}

void ExpectPaths(const SpriteOutlinePaths& expected, const SpriteOutlinePaths& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t p = 0; p < expected.size(); ++p)
    {
        ASSERT_EQ(expected[p].size(), actual[p].size()) << "path " << p;
        for (size_t i = 0; i < expected[p].size(); ++i)
        {
            EXPECT_NEAR(expected[p][i].x, actual[p][i].x, 1e-5f) << "path " << p << " point " << i;
            EXPECT_NEAR(expected[p][i].y, actual[p][i].y, 1e-5f) << "path " << p << " point " << i;
        }
    }
}

TEST(SpriteBoxTiling, OutlinesFollowTheSectionsOfTheRenderer)
{
    struct Case
    {
        const char* name;
        SpriteTilingProperty tiling;
        Vector2f min, max;
        SpriteOutlinePaths expected;
    };
    const Case cases[] = {
        // The sprite's own rectangle over a sliced renderer twice its size: the whole renderer.
        {"sliced whole sprite", Tiling(Vector2f(1, 1), Vector4f(0.25f, 0.25f, 0.25f, 0.25f), Vector2f(2, 2), 1),
         Vector2f(-0.5f, -0.5f), Vector2f(0.5f, 0.5f), {Rectangle(-1, -1, 1, 1)}},
        // A box inside the centre cell of a tiled renderer three centre tiles wide: the box in each.
        {"tiled centre box", Tiling(Vector2f(3, 3), Vector4f(1, 1, 1, 1), Vector2f(5, 3), 2), Vector2f(-0.25f, -0.25f),
         Vector2f(0.25f, 0.25f),
         {Rectangle(-1.25f, -0.25f, -0.75f, 0.25f), Rectangle(-0.25f, -0.25f, 0.25f, 0.25f),
          Rectangle(0.75f, -0.25f, 1.25f, 0.25f)}},
        // Corners in the corner cells of a sliced renderer: the corners stay at the border's size.
        {"sliced corner cells", Tiling(Vector2f(1, 1), Vector4f(0.25f, 0.25f, 0.25f, 0.25f), Vector2f(4, 2), 1),
         Vector2f(-0.4f, -0.4f), Vector2f(0.4f, 0.4f), {Rectangle(-1.9f, -0.9f, 1.9f, 0.9f)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectPaths(c.expected, Tile(c.tiling, c.min, c.max));
    }
}

TEST(SpriteBoxTiling, ABoxOutsideTheMiddleRowLeavesThePreviousShape)
{
    // No bottom border: corners below the sprite count in the middle row, and a box wholly below
    // its bottom line makes no outline.
    const SpriteTilingProperty tiling = Tiling(Vector2f(1, 1), Vector4f(0.25f, 0, 0.25f, 0.25f), Vector2f(2, 2), 1);
    const SpriteOutlinePaths previous{Rectangle(7, 7, 8, 8)};
    ExpectPaths(previous, Tile(tiling, Vector2f(-0.2f, -0.9f), Vector2f(0.2f, -0.7f), previous));
    // A zero renderer size makes no section: the shape stays too.
    ExpectPaths(previous, Tile(Tiling(Vector2f(1, 1), Vector4f(0, 0, 0, 0), Vector2f(0, 0), 2), Vector2f(-0.5f, -0.5f),
                               Vector2f(0.5f, 0.5f), previous));
}

TEST(SpriteBoxTiling, TheJobWritesTheCallersPathsAndAnyBoxStaysFinite)
{
    CreateJobQueue(2);
    const SpriteTilingProperty tiling = Tiling(Vector2f(1, 1), Vector4f(0.25f, 0.25f, 0.25f, 0.25f), Vector2f(2, 2), 1);
    const Vector2f box[2] = {Vector2f(-0.5f, -0.5f), Vector2f(0.5f, 0.5f)};
    SpriteOutlinePaths paths;
    JobFence fence;
    ScheduleBoxTilingJob(fence, tiling, box, paths, kBoxTilingTolerance);
    WaitForJobFence(fence);
    ExpectPaths({Rectangle(-1, -1, 1, 1)}, paths);

    // Random boxes over random tilings (partial tiles, adaptive, boxes past the sprite) give finite
    // four-point paths and read nothing outside the lists.
    std::mt19937 random(97);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i)
    {
        SpriteTilingProperty t = Tiling(Vector2f(0.5f + unit(random), 0.5f + unit(random)),
                                        Vector4f(0.3f * unit(random), 0.3f * unit(random), 0.3f * unit(random), 0.3f * unit(random)),
                                        Vector2f(4 * unit(random) - 1, 4 * unit(random) - 1), 1 + (i & 1));
        t.adaptive = (i & 2) != 0;
        t.adaptiveThreshold = unit(random);
        t.pivot = Vector2f(unit(random), unit(random));
        const Vector2f a(2 * unit(random) - 1, 2 * unit(random) - 1), b(2 * unit(random) - 1, 2 * unit(random) - 1);
        const SpriteOutlinePaths out =
            Tile(t, Vector2f(std::min(a.x, b.x), std::min(a.y, b.y)), Vector2f(std::max(a.x, b.x), std::max(a.y, b.y)));
        for (const SpriteOutlinePath& path : out)
        {
            ASSERT_EQ(4u, path.size());
            for (const Vector2f& p : path)
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
        }
    }
    DestroyJobQueue();
}
}  // namespace
