/*
 * Tests the functions that size, shape, split and fit shadow maps, and those that set their
 * keywords and shader parameters. Many tests walk a table of cases, each with a text printed on
 * failure, and compare the result with a value worked out by hand. The cascade tests share the
 * scene of GroundCascadeInput: a fit gives one matrix per cascade, ProjectPoint carries world
 * points through it, and caster masks are computed from the same fit. Their view depths rely on
 * that scene's camera at z = 10 and its split at about 9.2.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/ShadowMaps.h"
#include "Runtime/RenderLoops/Tests/ShadowTestScene.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/QualitySettings.h"

namespace
{
ShadowMapSizeLimits SizeLimits(int32_t maxRenderBuffer, int32_t maxCube, int32_t memoryMB)
{
    ShadowMapSizeLimits limits;
    limits.maxRenderBufferSize = maxRenderBuffer;
    limits.maxCubeMapSize = maxCube;
    limits.videoMemoryMB = memoryMB;
    return limits;
}

// Estimated sizes are rounded up to a power of two and limited. Directional: 3.8 x 1000 pixels =
// 3800, up to 4096; a shift of 1 or a video memory of 256 MB brings that to 2048. Spot: 2 x 300 =
// 600, up to 1024. A custom size replaces the estimate and skips the shift, but still obeys the
// render buffer limit. A NaN extent ends at the spot minimum of 16.
TEST(ShadowMapSize, FollowsLightTypeShiftCustomResolutionAndLimits)
{
    struct Case
    {
        const char* what;
        int32_t type;
        float viewport, screenExtent;
        int32_t shift, custom;
        ShadowMapSizeLimits limits;
        int32_t expected;
    };
    const ShadowMapSizeLimits big = SizeLimits(8192, 8192, 1024);
    const Case cases[] = {
        {"custom 1000 rounds up", kShadowLightDirectional, 100, 0, 0, 1000, big, 1024},
        {"custom clamped by the render buffer", kShadowLightDirectional, 100, 0, 0, 1000, SizeLimits(512, 512, 1024), 512},
        {"custom ignores the shift", kShadowLightSpot, 100, 0.5f, 3, 1000, big, 1024},
        {"small directional becomes 32", kShadowLightDirectional, 2, 0, 0, 0, big, 32},
        {"directional 3.8 x viewport", kShadowLightDirectional, 1000, 0, 0, 0, big, 4096},
        {"directional shifted limit", kShadowLightDirectional, 1000, 0, 1, 0, big, 2048},
        {"directional small memory", kShadowLightDirectional, 1000, 0, 0, 0, SizeLimits(8192, 8192, 256), 2048},
        {"directional small memory shifted", kShadowLightDirectional, 1000, 0, 1, 0, SizeLimits(8192, 8192, 256), 1024},
        {"small spot becomes 16", kShadowLightSpot, 20, 0.1f, 0, 0, big, 16},
        {"spot 2 x extent", kShadowLightSpot, 300, 1.0f, 0, 0, big, 1024},
        {"spot limit", kShadowLightSpot, 2000, 1.0f, 0, 0, big, 2048},
        {"small point becomes 16", kShadowLightPoint, 5, 1.0f, 0, 0, big, 16},
        {"point limit by cube size", kShadowLightPoint, 1000, 1.0f, 0, 0, SizeLimits(8192, 256, 1024), 256},
        {"point memory limit", kShadowLightPoint, 1000, 1.0f, 0, 0, SizeLimits(8192, 8192, 256), 512},
        {"area light", kShadowLightArea, 1000, 1.0f, 0, 0, big, 128},
        {"unknown light type", 7, 1000, 1.0f, 0, 0, big, 128},
        {"NaN extent", kShadowLightSpot, 100, NAN, 0, 0, big, 16},
    };
    for (const Case& c : cases)
    {
        ShadowMapSizeInputs in;
        in.lightType = c.type;
        in.viewportWidth = c.viewport;
        // Half the width, so the directional cases also show which side counts: 3.8 x 500 = 1900
        // would give 2048, not 4096.
        in.viewportHeight = c.viewport / 2;
        in.lightScreenWidth = c.screenExtent;
        in.lightScreenHeight = c.screenExtent;
        in.resolutionShift = c.shift;
        in.customResolution = c.custom;
        EXPECT_EQ(c.expected, CalculateShadowMapSize(in, c.limits)) << c.what;
    }
    EXPECT_EQ(3, ShadowResolutionShift(-1, 0));
    EXPECT_EQ(1, ShadowResolutionShift(2, 0));
}

// Several cascades need a directional light, a perspective camera, the tier flag and a quality
// value of 2 or 4. If one of these is missing the count falls back to 1, as it does for the
// quality value 3.
TEST(ShadowCascadeSplits, CountFollowsLightCameraTierAndQuality)
{
    struct Case
    {
        const char* what;
        int32_t type;
        bool orthographic, tier;
        int32_t quality;
        int32_t expected;
    };
    const Case cases[] = {
        {"four cascades", kShadowLightDirectional, false, true, 4, 4},
        {"two cascades", kShadowLightDirectional, false, true, 2, 2},
        {"tier flag off", kShadowLightDirectional, false, false, 4, 1},
        {"orthographic camera", kShadowLightDirectional, true, true, 4, 1},
        {"spot light", kShadowLightSpot, false, true, 4, 1},
        {"invalid quality value", kShadowLightDirectional, false, true, 3, 1},
    };
    for (const Case& c : cases)
    {
        ShadowCascadeSplitInputs in;
        in.lightType = c.type;
        in.orthographic = c.orthographic;
        in.tierUsesCascades = c.tier;
        in.qualityCascades = c.quality;
        in.nearClip = 0.5f;
        in.shadowDistance = 40.0f;
        ShadowCascadeSplits splits;
        CalculateCascadeSplits(in, splits);
        EXPECT_EQ(c.expected, splits.count) << c.what;
        EXPECT_FLOAT_EQ(0.5f, splits.distances[0]) << c.what;
        EXPECT_FLOAT_EQ(40.0f, splits.distances[splits.count]) << c.what;
        EXPECT_FLOAT_EQ(1.0f, splits.fractions[splits.count]) << c.what;
        // Entries past the last used split grow by 1% each, so the distances stay strictly
        // increasing: one cascade ending at 40 is followed by 40.4, then 40.804. The loop includes
        // kMaxShadowCascades because the arrays hold one bound more than there are cascades.
        for (int32_t k = splits.count + 1; k <= kMaxShadowCascades; ++k)
        {
            EXPECT_FLOAT_EQ(splits.distances[k - 1] * 1.01f, splits.distances[k]) << c.what << " entry " << k;
            EXPECT_FLOAT_EQ(splits.fractions[k - 1] * 1.01f, splits.fractions[k]) << c.what << " entry " << k;
        }
    }
}

TEST(ShadowCascadeSplits, IntermediateSplitsComeFromTheQualityFractions)
{
    ShadowCascadeSplitInputs in;
    in.tierUsesCascades = true;
    in.qualityCascades = 4;
    in.cascade4Split = Vector3f(0.1f, 0.25f, 0.5f);
    in.nearClip = 1.0f;
    in.shadowDistance = 101.0f;
    ShadowCascadeSplits splits;
    CalculateCascadeSplits(in, splits);
    // Each bound is near + fraction x (distance - near), here over a range of 101 - 1 = 100: 0.1
    // gives 11, 0.25 gives 26 and 0.5 gives 51.
    const float expected[] = {1.0f, 11.0f, 26.0f, 51.0f, 101.0f};
    for (int32_t k = 0; k <= 4; ++k)
        EXPECT_FLOAT_EQ(expected[k], splits.distances[k]) << k;

    in.qualityCascades = 2;
    in.cascade2Split = 0.3f;
    CalculateCascadeSplits(in, splits);
    EXPECT_FLOAT_EQ(31.0f, splits.distances[1]);
    EXPECT_FLOAT_EQ(0.3f, splits.fractions[1]);
}

// Two cascades lie side by side, so the map is twice as wide as it is high and each viewport is
// square. Four form a 2 x 2 grid, which leaves 1024 / 2 = 512 a side for each.
TEST(ShadowMapShape, CascadeGridAndCube)
{
    const ShadowMapShape two = GetShadowMapShape(kShadowLightDirectional, 1024, 2);
    EXPECT_EQ(2 * two.height, two.width);
    EXPECT_EQ(two.ViewportWidth(), two.ViewportHeight());
    const ShadowMapShape four = GetShadowMapShape(kShadowLightDirectional, 1024, 4);
    EXPECT_EQ(1024, four.height);
    EXPECT_EQ(512, four.ViewportWidth());
    EXPECT_EQ(512, four.ViewportHeight());
    const ShadowMapShape point = GetShadowMapShape(kShadowLightPoint, 256, 1);
    EXPECT_TRUE(point.cube);
    EXPECT_EQ(256, point.height);
}

// Support callback for ChooseShadowMapFormat. The untyped pointer must be the address of a
// std::set of int32_t, because the static_cast checks nothing.
bool SupportsFromSet(int32_t format, const void* userData)
{
    return static_cast<const std::set<int32_t>*>(userData)->count(format) != 0;
}

// The directional and spot cases have an empty set and still get a format, so theirs follows
// hasNativeShadowMap and not the callback. A point light needs cube targets and the callback's
// consent: colour encoding takes 0 and refuses 12 and 14, while without it 14 is preferred to 12.
// A result of -1 means that no format fits.
TEST(ShadowMapFormat, FollowsDeviceSupport)
{
    struct Case
    {
        const char* what;
        int32_t type;
        bool nativeShadows, cubeTargets, colorEncoded;
        std::set<int32_t> supported;
        int32_t expected;
    };
    const Case cases[] = {
        {"directional native", kShadowLightDirectional, true, true, false, {}, 3},
        {"spot without native", kShadowLightSpot, false, true, false, {}, 1},
        {"point colour encoded", kShadowLightPoint, true, true, true, {0, 14}, 0},
        {"point colour encoded missing", kShadowLightPoint, true, true, true, {14, 12}, -1},
        {"point preference order", kShadowLightPoint, true, true, false, {12, 14, 15}, 14},
        {"point second choice", kShadowLightPoint, true, true, false, {15, 12}, 12},
        {"point no format", kShadowLightPoint, true, true, false, {0, 3}, -1},
        {"point without cube targets", kShadowLightPoint, true, false, false, {14}, -1},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps caps;
        caps.hasNativeShadowMap = c.nativeShadows;
        caps.hasRenderToCubemap = c.cubeTargets;
        EXPECT_EQ(c.expected, ChooseShadowMapFormat(c.type, caps, c.colorEncoded, &SupportsFromSet, &c.supported))
            << c.what;
    }
}

// Treats p as a column vector with w = 1; Get takes the row, then the column. The divide changes
// nothing for affine matrices, where r.w is 1, and completes the projection for perspective ones.
// A point with r.w = 0, such as one in the eye plane of a perspective matrix, has no finite
// result.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector4f r = Vector4f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                                m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                                m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3),
                                m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3));
    return Vector3f(r.x / r.w, r.y / r.w, r.z / r.w);
}

TEST(PointShadowFaces, EachFaceLooksAlongItsAxisFromTheLight)
{
    const Vector3f light(1, 2, 3);
    ShadowCubeFace faces[kShadowCubeFaceCount];
    BuildPointShadowFaces(light, 10.0f, 0.05f, faces);
    // Listed in face order, +x, -x, +y, -y, +z, -z, since the array index is the face number.
    const Vector3f axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int32_t face = 0; face < kShadowCubeFaceCount; ++face)
    {
        EXPECT_EQ(axes[face], faces[face].forward) << face;
        // A point 4 units along the face's axis lies straight ahead of its camera (eye looks down -z).
        const Vector3f eye = ProjectPoint(faces[face].view, light + axes[face] * 4.0f);
        EXPECT_NEAR(0.0f, eye.x, 1e-5f) << face;
        EXPECT_NEAR(0.0f, eye.y, 1e-5f) << face;
        EXPECT_NEAR(-4.0f, eye.z, 1e-5f) << face;
        // Near = max(0.05, min(0.1, 0.1)), far = 10.1: clip depth -1 at the near plane.
        const Vector3f nearPoint = ProjectPoint(faces[face].projection, Vector3f(0, 0, -0.1f));
        EXPECT_NEAR(-1.0f, nearPoint.z, 1e-4f) << face;
        const Vector3f farPoint = ProjectPoint(faces[face].projection, Vector3f(0, 0, -10.1f));
        EXPECT_NEAR(1.0f, farPoint.z, 1e-4f) << face;
    }
    // The near plane is the larger of the given minimum and min(0.1, range / 100): max(0.5, 0.1) =
    // 0.5 for range 100, and max(0, 0.02) = 0.02 for range 2.
    EXPECT_FLOAT_EQ(0.5f, LocalShadowNearPlane(0.5f, 100.0f));
    EXPECT_FLOAT_EQ(0.02f, LocalShadowNearPlane(0.0f, 2.0f));
}

TEST(SpotShadowMatrices, LightAxisMapsToTheMapCentre)
{
    // A light at (0, 0, 5) looking along -z: its local frame is the world moved by -5 on z and
    // turned half a circle around y, so that the light's local +z is world -z.
    Matrix4x4f localToWorld;
    localToWorld.SetPositionAndOrthoNormalBasis(Vector3f(0, 0, 5), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1));
    Matrix4x4f worldToLocal;
    ASSERT_TRUE(Matrix4x4f::InvertAffine(localToWorld, worldToLocal));
    for (const bool reversed : {false, true})
    {
        SpotShadowMatrices m;
        BuildSpotShadowMatrices(worldToLocal, 1.0f, 10.0f, 0.0f, reversed, m);
        // The origin is 5 units straight ahead of the light, on its axis.
        const Vector3f centre = ProjectPoint(m.worldToShadow, Vector3f(0, 0, 0));
        EXPECT_NEAR(0.5f, centre.x, 1e-5f);
        EXPECT_NEAR(0.5f, centre.y, 1e-5f);
        const Vector3f nearer = ProjectPoint(m.worldToShadow, Vector3f(0, 0, 4));
        // Depth grows away from the light, or shrinks on reversed-depth devices.
        EXPECT_EQ(reversed, nearer.z > centre.z) << reversed;
        // Half the spot angle is 45 degrees: a point at the cone's edge lands on the map's edge.
        const Vector3f edge = ProjectPoint(m.worldToShadow, Vector3f(5, 0, 0));
        // The point is 5 units ahead and 5 to the side, which is on the 45 degree cone. fmin gives
        // the distance to the nearer edge, so 0 and 1 are both accepted and the mirrored x axis of
        // the light does not matter.
        EXPECT_NEAR(0.0f, std::fmin(edge.x, 1.0f - edge.x), 1e-5f);
    }
}

// The kind follows the light: cube for point, depth for spot, and screen or depth for directional,
// depending on the screen flag. SHADOWS_SOFT needs shadow type 2 and the soft flag;
// SHADOWS_SPLIT_SPHERES needs a directional light with stable fit.
TEST(ShadowKeywords, ExactlyOneKindAndTheModifiers)
{
    struct Case
    {
        const char* what;
        int32_t type, shadowType;
        bool stable, screen, soft;
        const char* expected;
    };
    const Case cases[] = {
        {"directional screen soft stable", kShadowLightDirectional, 2, true, true, true,
         "SHADOWS_SCREEN SHADOWS_SOFT SHADOWS_SPLIT_SPHERES"},
        {"directional depth hard", kShadowLightDirectional, 1, false, false, true, "SHADOWS_DEPTH"},
        {"soft not allowed", kShadowLightSpot, 2, false, false, false, "SHADOWS_DEPTH"},
        {"point", kShadowLightPoint, 2, true, false, true, "SHADOWS_CUBE SHADOWS_SOFT"},
        {"spot stable fit has no spheres", kShadowLightSpot, 1, true, false, true, "SHADOWS_DEPTH"},
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSet keywords;
        // Stand for keywords left by an earlier light. SetShadowKeywords has to remove them, or
        // the hard and non-point cases would still list SHADOWS_SOFT or SHADOWS_CUBE.
        keywords.Enable(kKeywordShadowsCube);
        keywords.Enable(kKeywordShadowsSoft);
        keywords.Enable(kKeywordFogLinear);
        SetShadowKeywords(keywords, c.type, c.shadowType, c.stable, c.screen, c.soft);
        // Fog is taken out so that the string holds shadow keywords only. The comparison also
        // depends on the order in which ToString lists them.
        keywords.Disable(kKeywordFogLinear);
        EXPECT_STREQ(c.expected, keywords.ToString().c_str()) << c.what;
    }
    ShaderKeywordSet keywords;
    SetShadowKeywords(keywords, kShadowLightDirectional, 2, true, true, true);
    keywords.Enable(kKeywordShadowsSingleCascade);
    keywords.Enable(kKeywordPoint);
    // Clearing has to drop the single cascade keyword as well, but leave POINT, which is set for
    // the light and not for its shadow.
    ClearShadowKeywords(keywords);
    EXPECT_STREQ("POINT", keywords.ToString().c_str());
}

TEST(ShadowCascadeShaderParams, WritesSplitsSpheresScalesAndSingleCascadeKeyword)
{
    BuiltinShaderParamValues values;
    Matrix4x4f matrices[kMaxShadowCascades];
    // The x scales 1, 1/2, 1/3 and 1/4 lead to the cascade scales checked below: the x scale of
    // matrix 0 divided by that of matrix k, so 2 for cascade 1 and 4 for cascade 3.
    for (int32_t k = 0; k < kMaxShadowCascades; ++k)
        matrices[k].SetScale(Vector3f(1.0f / float(k + 1), 1, 1));
    const float splits[] = {0.3f, 5.0f, 10.0f, 20.0f, 40.0f};
    const Vector4f spheres[] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    ShaderKeywordSet keywords;
    SetShadowCascadeShaderParams(values, matrices, 4, splits, spheres, keywords);
    auto vector = [&](const char* name) {
        int32_t index = -1;
        EXPECT_TRUE(GetBuiltinVectorParamIndex(name, index)) << name;
        return values.vectors[index];
    };
    // Four cascades have five bounds: the near vector takes entries 0 to 3, the far vector entries
    // 1 to 4.
    EXPECT_EQ(Vector4f(0.3f, 5, 10, 20), vector("_LightSplitsNear"));
    EXPECT_EQ(Vector4f(5, 10, 20, 40), vector("_LightSplitsFar"));
    EXPECT_EQ(Vector4f(9, 10, 11, 12), vector("vexra_ShadowSplitSpheres2"));
    // The w components pass through unchanged, without being squared on the way, so the spheres
    // must already carry squared radii.
    EXPECT_EQ(Vector4f(4, 8, 12, 16), vector("vexra_ShadowSplitSqRadii"));
    const Vector4f scales = vector("vexra_ShadowCascadeScales");
    EXPECT_FLOAT_EQ(1.0f, scales.x);
    EXPECT_NEAR(2.0f, scales.y, 1e-4f);
    EXPECT_NEAR(4.0f, scales.w, 1e-4f);
    int32_t matrix = -1;
    ASSERT_TRUE(GetBuiltinMatrixParamIndex("vexra_WorldToShadow2", matrix));
    EXPECT_TRUE(CompareApproximately(matrices[2], values.matrices[matrix]));
    EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsSingleCascade));
    SetShadowCascadeShaderParams(values, matrices, 1, splits, spheres, keywords);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsSingleCascade));

    Matrix4x4f cleared[kMaxShadowCascades];
    ClearWorldToShadowMatrices(cleared, true);
    EXPECT_FLOAT_EQ(1.0f, cleared[3].Get(2, 3));
    EXPECT_FLOAT_EQ(0.0f, cleared[3].Get(0, 0));
}
}  // namespace

namespace
{
TEST(DirectionalCascades, EachCascadeCoversItsSliceOfTheGroundInItsHalfOfTheMap)
{
    for (const int32_t mode : {int32_t(kShadowProjectionCloseFit), int32_t(kShadowProjectionStableFit)})
    {
        const DirectionalCascadeInput in = GroundCascadeInput(mode);
        DirectionalCascadeResult out;
        FitDirectionalCascades(in, out);
        ASSERT_EQ(3, out.enabledMask) << mode;
        // The scene's split lies at 0.3 + 0.3 x 29.7 = 9.21, so depths 5 and 8 belong to cascade 0
        // and depths 12 and 25 to cascade 1. Each point must land in the unit cube of its own
        // cascade and, in the shared map, in the half that starts at x = 0.5 k.
        const float depths[2][2] = {{5.0f, 8.0f}, {12.0f, 25.0f}};
        for (int32_t k = 0; k < 2; ++k)
        {
            const ShadowCascadeInfo& cascade = out.cascades[k];
            for (const float d : depths[k])
            {
                ASSERT_GE(d, cascade.splitNear) << mode;
                // The bool counts as 1 or 0, so only the stable fit gets 10 units of slack beyond
                // splitFar.
                ASSERT_LE(d, cascade.splitFar + 10.0f * (mode == kShadowProjectionStableFit)) << mode;
                for (const float side : {-0.4f, 0.0f, 0.4f})
                {
                    // The camera looks along -z from z = 10, so depth d is at z = 10 - d. 0.577 is
                    // the tangent of 30 degrees, half the field of view: for d = 5, side 0.4 is
                    // 1.15 units off the axis, 40% of the way to the frustum's edge.
                    const Vector3f ground(side * d * 0.577f, 0.0f, 10.0f - d);
                    const Vector3f own = ProjectPoint(cascade.worldToShadow, ground);
                    EXPECT_TRUE(own.x >= 0 && own.x <= 1 && own.y >= 0 && own.y <= 1 && own.z >= 0 && own.z <= 1)
                        << "mode " << mode << " cascade " << k << " depth " << d << ": " << own.x << "," << own.y << "," << own.z;
                    const Vector3f atlas = ProjectPoint(out.worldToShadow[k], ground);
                    EXPECT_GE(atlas.x, 0.5f * float(k)) << mode << " " << k;
                    EXPECT_LE(atlas.x, 0.5f * float(k + 1)) << mode << " " << k;
                }
            }
            // The light camera sits on whole texels of its own grid.
            const Vector3f eye = cascade.lightMatrix.GetPosition();
            for (const auto& [axis, texel] : {std::pair(in.lightRight, cascade.texelSizeX), std::pair(in.lightUp, cascade.texelSizeY)})
            {
                // A remainder just below one texel also means a whole number of texels, hence the
                // smaller of r and texel - r. With a texel of 0.25, a position of 3.7499 gives r =
                // 0.2499 and a distance of 0.0001, within the 1% limit of 0.0025. fmod keeps the
                // sign of its first argument, so fabs comes first.
                const double r = std::fmod(std::fabs(double(Dot(eye, axis))), double(texel));
                EXPECT_LT(std::fmin(r, texel - r), texel * 1e-2) << mode << " " << k;
            }
        }
        // Only two cascades are in use. No squared distance can be below this w, so no point tests
        // as inside the unused sphere.
        EXPECT_EQ(-INFINITY, out.splitSpheres[2].w);
    }
}

TEST(DirectionalCascades, CascadesThatCannotBeFittedStayOffWithZeroMatrices)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        void (*change)(DirectionalCascadeInput&);
        int32_t expectedMask;
    };
    // In the near-only case the receivers span z = 3 to 6, which is view depth 7 to 4. That ends
    // before the split at 9.21, so only cascade 0 is fitted and the mask is 1.
    const Case cases[] = {
        {"no casters", kShadowProjectionCloseFit, [](DirectionalCascadeInput& in) { in.casterBounds.Init(); }, 0},
        {"no casters, stable", kShadowProjectionStableFit, [](DirectionalCascadeInput& in) { in.casterBounds.Init(); }, 0},
        {"receivers outside the view", kShadowProjectionCloseFit,
         [](DirectionalCascadeInput& in) { in.receiverBounds = MinMaxAABB(Vector3f(900, 0, 0), Vector3f(901, 1, 1)); }, 0},
        {"receivers only near", kShadowProjectionCloseFit,
         [](DirectionalCascadeInput& in) { in.receiverBounds = MinMaxAABB(Vector3f(-30, -0.1f, 3), Vector3f(30, 0, 6)); }, 1},
        {"shadow distance before near", kShadowProjectionCloseFit, [](DirectionalCascadeInput& in) { in.shadowDistance = 0.1f; }, 0},
    };
    for (const Case& c : cases)
    {
        for (const bool reversed : {false, true})
        {
            DirectionalCascadeInput in = GroundCascadeInput(c.mode);
            in.reversedDepth = reversed;
            c.change(in);
            DirectionalCascadeResult out;
            FitDirectionalCascades(in, out);
            EXPECT_EQ(c.expectedMask, out.enabledMask) << c.what;
            Matrix4x4f zero[kMaxShadowCascades];
            ClearWorldToShadowMatrices(zero, reversed);
            Matrix4x4f fallback;
            // The projection left in a cascade that could not be fitted: a box from -1 to 1 with
            // depths 0.1 to 10, so the matrix is still a valid one.
            fallback.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
            for (int32_t k = 0; k < kMaxShadowCascades; ++k)
            {
                if ((c.expectedMask >> k) & 1)
                    continue;
                EXPECT_TRUE(CompareApproximately(zero[k], out.worldToShadow[k], 0.0f)) << c.what << " " << k;
                EXPECT_FALSE(out.cascades[k].enabled) << c.what << " " << k;
                // Slots from the split count upwards belong to no cascade, so the placeholder
                // projection is expected only in slots 0 and 1.
                if (k < in.splits.count)
                {
                    EXPECT_TRUE(CompareApproximately(fallback, out.cascades[k].projection)) << c.what << " " << k;
                }
            }
        }
    }
}

TEST(DirectionalCascades, StableFitScalesTheDepthFractionByTheSphereFit)
{
    DirectionalCascadeInput in = GroundCascadeInput(kShadowProjectionCloseFit);
    // The shadow distance as a fraction of the camera's near to far range: 29.7 / 49.7 = 0.598.
    EXPECT_FLOAT_EQ((30.0f - 0.3f) / 49.7f, CascadeDepthFraction(in));
    // 60 degrees, aspect 1: the far corner lies r = sqrt(1 + 2 tan^2 30) far planes out, h = 0.4 x 2/3,
    // s = (h + sqrt(h^2 + (1 - h)^2 r^2 - h^2 r^2)) / r^2 = 0.71281.
    in.projectionMode = kShadowProjectionStableFit;
    // The sphere fit shortens the distance to 30 x 0.7128 = 21.38 before the near plane is taken
    // off: 21.08 / 49.7 = 0.424.
    EXPECT_NEAR((30.0f * 0.712811f - 0.3f) / 49.7f, CascadeDepthFraction(in), 1e-4f);
}
}  // namespace

namespace
{
TEST(CasterCascadeMasks, CastersGoOnlyIntoTheCascadesTheyCanShadow)
{
    for (const int32_t mode : {int32_t(kShadowProjectionCloseFit), int32_t(kShadowProjectionStableFit)})
    {
        const DirectionalCascadeInput fit = GroundCascadeInput(mode);
        DirectionalCascadeResult cascades;
        FitDirectionalCascades(fit, cascades);
        ASSERT_EQ(3, cascades.enabledMask);

        const CasterCascadeMaskInput in = GroundMaskInput(fit);

        // Small boxes on the ground straight ahead at view depths 4 and 22, one spanning both
        // cascades, one far off to the side.
        const AABB casters[] = {
            AABB(Vector3f(0, 0.2f, 10 - 4), Vector3f(0.2f, 0.2f, 0.2f)),
            AABB(Vector3f(0, 0.2f, 10 - 22), Vector3f(0.2f, 0.2f, 0.2f)),
            AABB(Vector3f(0, 0.2f, 10 - 12), Vector3f(0.2f, 0.2f, 8.0f)),
            AABB(Vector3f(400, 0.2f, -5), Vector3f(0.2f, 0.2f, 0.2f)),
        };
        int32_t masks[4] = {};
        CalculateCasterCascadeMasks(in, cascades, 2, casters, 4, masks);
        EXPECT_EQ(1, masks[0]) << mode;
        EXPECT_EQ(2, masks[1]) << mode;
        EXPECT_EQ(3, masks[2]) << mode;
        // Only the stable fit has to drop the caster at x = 400; for the close fit the mask is
        // combined with 0, so its value is left open.
        EXPECT_EQ(0, masks[3] & (mode == kShadowProjectionStableFit ? 3 : 0)) << mode;

        // A cascade that could not be fitted gets no casters.
        DirectionalCascadeResult oneOff = cascades;
        // The flag and the mask describe the same state, so both are changed. The masks array
        // still holds 2 and 3 from the first call, and the second call has to clear those bits.
        oneOff.cascades[1].enabled = false;
        oneOff.enabledMask = 1;
        CalculateCasterCascadeMasks(in, oneOff, 2, casters, 4, masks);
        for (const int32_t mask : masks)
            EXPECT_EQ(0, mask & 2) << mode;
    }
}
}  // namespace

namespace
{
// Starts with shadows on, then spoils one condition at a time and restores it before the next, so
// that each expected failure has a single cause.
TEST(ShadowsEnabled, DeviceQualityAndDistance)
{
    GraphicsCaps caps;
    caps.hasNativeShadowMap = true;
    caps.hasRenderToCubemap = true;
    caps.npotRenderTextureSupport = 2;
    QualitySetting quality;
    quality.shadows = 2;
    quality.shadowDistance = 40.0f;
    EXPECT_TRUE(DeviceSupportsShadows(caps));
    EXPECT_TRUE(AreShadowsEnabled(caps, quality, true));
    quality.shadowDistance = 0.0f;
    EXPECT_FALSE(AreShadowsEnabled(caps, quality, true));
    // With the last argument false the shadow distance does not count, so 0 leaves shadows on.
    EXPECT_TRUE(AreShadowsEnabled(caps, quality, false));
    // NaN makes every ordered comparison false, so a check written as distance <= 0 would let it
    // through.
    quality.shadowDistance = NAN;
    EXPECT_FALSE(AreShadowsEnabled(caps, quality, true));
    quality.shadowDistance = 40.0f;
    quality.shadows = 0;
    EXPECT_FALSE(AreShadowsEnabled(caps, quality, true));
    quality.shadows = 1;
    // Pointers to members: each pass clears one capability in a copy, so the other stays set and
    // caps itself is unchanged for the check after the loop.
    for (bool GraphicsCaps::*flag : {&GraphicsCaps::hasNativeShadowMap, &GraphicsCaps::hasRenderToCubemap})
    {
        GraphicsCaps lacking = caps;
        lacking.*flag = false;
        EXPECT_FALSE(AreShadowsEnabled(lacking, quality, true));
    }
    caps.npotRenderTextureSupport = 0;
    EXPECT_FALSE(DeviceSupportsShadows(caps));

    // The quality level's "shadowCascades" 4 renders one cascade when the tier flag is off.
    quality.shadowCascades = 4;
    ShadowCascadeSplits splits;
    CalculateCascadeSplits(CascadeSplitInputsFromQuality(quality, false, kShadowLightDirectional, false, 0.3f, 40.0f), splits);
    EXPECT_EQ(1, splits.count);
    CalculateCascadeSplits(CascadeSplitInputsFromQuality(quality, true, kShadowLightDirectional, false, 0.3f, 40.0f), splits);
    EXPECT_EQ(4, splits.count);
    // The range is 40 - 0.3 = 39.7, and y is the second of the three inner splits, so it sets
    // distances[2].
    EXPECT_FLOAT_EQ(0.3f + 39.7f * quality.shadowCascade4Split.y, splits.distances[2]);
}
}  // namespace
