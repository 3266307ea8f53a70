// The cube blur's final-pass source levels (narrow cubes included) and the face corner table.
#include <gtest/gtest.h>

#include "Runtime/Camera/CubemapFiltering.h"

TEST(CubemapFilteringTest, FinalPassSourceLevels)
{
    struct Case
    {
        int32_t width, mip;
        float level;
    };
    const Case cases[] = {
        {128, 1, 2.0633166f},   // J = 8.51: k = 3
        {128, 3, 5.0717735f},   // J = 68.6: k = 6
        {128, 6, 7.0f},         // J = 256 = 2^8
        {128, 7, 7.0f},         // a 1 x 1 face
        {512, 6, 10.0f},        // J = 1024: k stays 8
        {16, 2, 0.98421898f},   // J = 3.97: k = 1
        {16, 3, 2.0717735f},
        // Under 16 texels (and 16's first mip): J < 2, so the level would be negative; it is 0.
        {16, 1, 0.0f},          // J = 1.06: k = 0 gives -0.94
        {8, 1, 0.0f},           // J = 0.53: below every power of two the search considers
        {8, 2, 0.0f},           // J = 1.98
        {8, 3, 7.0f},           // a 1 x 1 face
        {4, 1, 0.0f},
        {2, 1, 7.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CubeBlurFinalPassSourceLevel(c.width, c.mip), c.level, 1e-5f) << c.width << " mip " << c.mip;
}

TEST(CubemapFilteringTest, FaceCornersLieOnTheirFacesInQuadOrder)
{
    // Each face's corners share its axis coordinate and go round the face (adjacent corners differ
    // in one coordinate, opposite ones in two).
    const int32_t axes[6] = {0, 0, 1, 1, 2, 2};
    const float signs[6] = {1, -1, 1, -1, 1, -1};
    for (int32_t face = 0; face < 6; ++face)
    {
        const Vector3f(&corners)[4] = GetCubeFaceCorners(face);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(corners[i][axes[face]], signs[face]) << face;
            const Vector3f next = corners[(i + 1) % 4] - corners[i];
            EXPECT_EQ(SqrMagnitude(next), 4.0f) << face << " corner " << i;
        }
    }
}
