// The path smoother: the input points kept exactly with h - 1 curve samples between neighbours
// (h = distance / spacing truncated), short inputs unchanged and a spacing that cannot end refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Scene/Support/PathSmoother.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
using Game::PathSmoother;

class PathSmootherTest : public FieldSceneTest
{
protected:
    static cv::Array<Vector3f>* Points(std::initializer_list<Vector3f> points)
    {
        auto* array = cv::Array<Vector3f>::New(static_cast<int32_t>(points.size()));
        int32_t i = 0;
        for (const Vector3f& p : points)
            (*array)[i++] = p;
        return array;
    }
};

TEST_F(PathSmootherTest, SamplesGoBetweenNeighboursAtTheSpacingAndThePointsStayExact)
{
    // 10 units with spacing 3: h = 3, samples at t = 1/3 and 2/3 on the straight line; 5 units
    // with spacing 3 (less than twice it): none.
    cv::Array<Vector3f>* path = PathSmoother::SmoothPath(Points({{0, 0, 0}, {10, 0, 0}}), 3.0f);
    ASSERT_EQ(path->Length(), 4);
    EXPECT_EQ((*path)[0], Vector3f(0, 0, 0));
    EXPECT_EQ((*path)[3], Vector3f(10, 0, 0));
    EXPECT_NEAR((*path)[1].x, 10.0f / 3.0f, 1e-4f);
    EXPECT_NEAR((*path)[2].x, 20.0f / 3.0f, 1e-4f);
    EXPECT_EQ(PathSmoother::SmoothPath(Points({{0, 0, 0}, {5, 0, 0}}), 3.0f)->Length(), 2);

    // A bend: every input point is kept at its place, the samples lie between their neighbours'
    // times on a smooth curve (the corner's samples leave the straight legs).
    cv::Array<Vector3f>* bend = PathSmoother::SmoothPath(Points({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}), 1.0f);
    ASSERT_EQ(bend->Length(), 3 + 3 + 3);
    EXPECT_EQ((*bend)[0], Vector3f(0, 0, 0));
    EXPECT_EQ((*bend)[4], Vector3f(4, 0, 0));
    EXPECT_EQ((*bend)[8], Vector3f(4, 0, 4));
    EXPECT_GT(std::fabs((*bend)[3].z), 0.01f);
    EXPECT_LT((*bend)[5].x, 4.0f + 1.0f);
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_GT((*bend)[i].x, (*bend)[i - 1].x);
}

TEST_F(PathSmootherTest, ShortInputsAndBadSpacingsComeBackUnchanged)
{
    EXPECT_EQ(PathSmoother::SmoothPath(Points({}), 1.0f)->Length(), 0);
    cv::Array<Vector3f>* one = PathSmoother::SmoothPath(Points({{1, 2, 3}}), 1.0f);
    ASSERT_EQ(one->Length(), 1);
    EXPECT_EQ((*one)[0], Vector3f(1, 2, 3));

    for (float spacing : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        LogCapture log;
        cv::Array<Vector3f>* path = PathSmoother::SmoothPath(Points({{0, 0, 0}, {10, 0, 0}}), spacing);
        ASSERT_EQ(path->Length(), 2) << spacing;
        EXPECT_EQ((*path)[1], Vector3f(10, 0, 0));
        EXPECT_EQ(log.CountOf("PathSmoother: the spacing must be a positive number; the path is left as it is"), 1u)
            << spacing << log.Console();
    }
    // A spacing far too small for the distance inserts nothing rather than running out of memory.
    LogCapture log;
    EXPECT_EQ(PathSmoother::SmoothPath(Points({{0, 0, 0}, {1e6f, 0, 0}}), 1e-6f)->Length(), 2);
    EXPECT_EQ(log.CountOf("PathSmoother: two neighbouring points lie too far apart for the spacing; no samples between them"), 1u);
}
}  // namespace
