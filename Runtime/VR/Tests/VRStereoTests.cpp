// Stereo camera services: the camera asks the device whether it renders in stereo, the per-eye
// view and projection matrices, the eye viewports and the camera rectangle during an eye.
#include "Runtime/VR/Tests/VRCameraFixture.h"

namespace
{
using VRStereoTest = VRCameraTest;

TEST_F(VRStereoTest, CamerasRenderInStereoOnlyWhileTheDeviceIsInVRMode)
{
    Camera& camera = MakeCamera();
    EXPECT_FALSE(camera.GetStereoEnabled());
    VRDevice& device = Start();
    EXPECT_TRUE(camera.GetStereoEnabled());
    device.LeaveVRMode();
    EXPECT_FALSE(camera.GetStereoEnabled());
    m_Manager.UnloadDevice();
    EXPECT_FALSE(camera.GetStereoEnabled());
}

TEST_F(VRStereoTest, EyeViewsDifferByTheSeparationAlongTheCameraX)
{
    Camera& camera = MakeCamera();
    VRDevice& device = Start();
    const Matrix4x4f centre = camera.CalculateWorldToCameraMatrix();
    const Matrix4x4f left = device.GetStereoViewMatrix(camera, 0);
    const Matrix4x4f right = device.GetStereoViewMatrix(camera, 1);
    EXPECT_TRUE(CompareApproximately(device.GetStereoViewMatrix(camera, 2), centre));
    // A world point seen by the left eye sits half the separation further right than from the
    // centre, and the other way for the right eye.
    const Vector3f point(0.5f, 2.0f, 10.0f);
    const float x = centre.MultiplyPoint3(point).x;
    EXPECT_NEAR(left.MultiplyPoint3(point).x - x, 0.032f, 1e-5f);
    EXPECT_NEAR(right.MultiplyPoint3(point).x - x, -0.032f, 1e-5f);
    EXPECT_NEAR(left.MultiplyPoint3(point).y, centre.MultiplyPoint3(point).y, 1e-5f);

    device.GetState().swapEyeOffsets = 1;
    EXPECT_NEAR(device.GetStereoViewMatrix(camera, 0).MultiplyPoint3(point).x - x, -0.032f, 1e-5f);
}

TEST_F(VRStereoTest, EyeProjectionsShiftTowardTheConvergencePlane)
{
    Camera& camera = MakeCamera();
    VRDevice& device = Start();
    // Separate 512 x 256 eye textures with the whole camera rectangle: aspect 2.
    const float t = camera.GetNear() * std::tan(30.0f * 3.14159265f / 180.0f);
    Matrix4x4f expected;
    expected.SetFrustum(-2.0f * t, 2.0f * t, -t, t, camera.GetNear(), camera.GetFar());
    EXPECT_TRUE(CompareApproximately(device.GetStereoProjectionMatrix(camera, 2), expected, 1e-5f));
    const float shift = camera.GetNear() * 0.5f * 0.064f / 10.0f;
    expected.SetFrustum(-2.0f * t + shift, 2.0f * t + shift, -t, t, camera.GetNear(), camera.GetFar());
    EXPECT_TRUE(CompareApproximately(device.GetStereoProjectionMatrix(camera, 0), expected, 1e-5f));
    expected.SetFrustum(-2.0f * t - shift, 2.0f * t - shift, -t, t, camera.GetNear(), camera.GetFar());
    EXPECT_TRUE(CompareApproximately(device.GetStereoProjectionMatrix(camera, 1), expected, 1e-5f));

    device.GetState().getProjection = [](int32_t eye, float* out, float, float) {
        for (int32_t i = 0; i < 16; ++i)
            out[i] = static_cast<float>(eye * 16 + i);
        return true;
    };
    EXPECT_EQ(device.GetStereoProjectionMatrix(camera, 1).Get(1, 0), 17.0f);
}

TEST_F(VRStereoTest, EyeViewportsSplitTheScreenOnlyWithoutSeparateTextures)
{
    struct Case
    {
        int32_t eyeTextureCount;
        bool providesViewport;
        int32_t eye, mode;
        Rectf expected;
    };
    const Case cases[] = {
        {2, false, 1, 0, {0.0f, 0.0f, 0.5f, 0.5f}},
        {0, false, 0, 0, {0.0f, 0.0f, 0.25f, 0.5f}},
        {0, false, 1, 0, {0.5f, 0.0f, 0.25f, 0.5f}},
        {0, false, 1, 1, {0.0f, 0.0f, 0.5f, 0.5f}},
        {2, true, 0, 0, {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.eyeTextureCount << " sets, eye " << c.eye << " mode " << c.mode);
        ResetFakeHmd();
        FakeHmd().eyeTextureCount = c.eyeTextureCount;
        VRDevice& device = Start();
        device.SetRenderViewportScale(0.5f);
        device.GetState().providesEyeViewport = c.providesViewport ? 1 : 0;
        const float given[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        std::copy(given, given + 4, device.GetState().eyeViewport);
        const Rectf v = device.GetEyeViewport(Rectf(0, 0, 1, 1), c.eye, c.mode);
        EXPECT_FLOAT_EQ(v.x, c.expected.x);
        EXPECT_FLOAT_EQ(v.y, c.expected.y);
        EXPECT_FLOAT_EQ(v.width, c.expected.width);
        EXPECT_FLOAT_EQ(v.height, c.expected.height);
        m_Manager.UnloadDevice();
    }
}

TEST_F(VRStereoTest, AnEyeRendersIntoItsViewportAndTheCameraRectangleComesBack)
{
    FakeHmd().eyeTextureCount = 0;
    Camera& camera = MakeCamera();
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 0.5f));
    VRDevice& device = Start();
    device.BeginFrame();
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        device.BeginEye(&camera, eye);
        EXPECT_FLOAT_EQ(camera.GetNormalizedViewportRect().x, 0.5f * static_cast<float>(eye));
        EXPECT_FLOAT_EQ(camera.GetNormalizedViewportRect().width, 0.5f);
        EXPECT_EQ(device.GetCurrentEye(), eye);
        device.EndEye(&camera, eye);
        EXPECT_FLOAT_EQ(camera.GetNormalizedViewportRect().width, 1.0f);
        EXPECT_FLOAT_EQ(camera.GetNormalizedViewportRect().height, 0.5f);
    }
    EXPECT_EQ(device.GetCurrentEye(), -1);
}
}  // namespace

namespace
{
// The plain present modes' fit: the source's aspect (texture size times source rectangle) against
// the destination's on the screen; fit mode 1 shrinks the destination, 0 crops the source, each
// about its centre; a degenerate size is drawn as given.
TEST(VRPresentFitTest, TheFitShrinksTheDestinationOrCropsTheSourceAboutItsCentre)
{
    const Rectf full(0.0f, 0.0f, 1.0f, 1.0f);
    const struct
    {
        const char* name;
        float textureWidth, textureHeight;
        Rectf destination;
        int32_t fitMode;
        Rectf source, fitted;
    } cases[] = {
        {"same aspect", 64, 64, full, 0, full, full},
        {"wide eye, fit 1", 100, 50, full, 1, full, Rectf(0.0f, 0.25f, 1.0f, 0.5f)},
        {"wide eye, fit 0", 100, 50, full, 0, Rectf(0.25f, 0.0f, 0.5f, 1.0f), full},
        {"tall eye, fit 1", 50, 100, full, 1, full, Rectf(0.25f, 0.0f, 0.5f, 1.0f)},
        {"tall eye, fit 0", 50, 100, full, 0, Rectf(0.0f, 0.25f, 1.0f, 0.5f), full},
        {"square eye on the right half, fit 1", 64, 64, Rectf(0.5f, 0.0f, 0.5f, 1.0f), 1, full,
         Rectf(0.5f, 0.25f, 0.5f, 0.5f)},
        {"square eye on the left half, fit 0", 64, 64, Rectf(0.0f, 0.0f, 0.5f, 1.0f), 0,
         Rectf(0.25f, 0.0f, 0.5f, 1.0f), Rectf(0.0f, 0.0f, 0.5f, 1.0f)},
        {"no texture height", 64, 0, full, 0, full, full},
    };
    for (const auto& c : cases)
    {
        const VRPresentFit fit = FitVREyeToScreen(c.textureWidth, c.textureHeight, full, 100.0f, 100.0f,
                                                  c.destination, c.fitMode);
        for (const auto& [got, want] : {std::pair{fit.source, c.source}, std::pair{fit.destination, c.fitted}})
        {
            EXPECT_FLOAT_EQ(got.x, want.x) << c.name;
            EXPECT_FLOAT_EQ(got.y, want.y) << c.name;
            EXPECT_FLOAT_EQ(got.width, want.width) << c.name;
            EXPECT_FLOAT_EQ(got.height, want.height) << c.name;
        }
    }
}
}  // namespace

namespace
{
// Inside the clip volume of a view-projection pair (with a little slack for rounding).
bool InsideFrustum(const Matrix4x4f& projection, const Matrix4x4f& view, const Vector3f& point)
{
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(projection, view, viewProjection);
    const Vector4f clip = viewProjection.MultiplyVector4(Vector4f(point.x, point.y, point.z, 1.0f));
    const float slack = 1e-3f * std::fabs(clip.w) + 1e-4f;
    return clip.w > 0.0f && std::fabs(clip.x) <= clip.w + slack && std::fabs(clip.y) <= clip.w + slack &&
           std::fabs(clip.z) <= clip.w + slack;
}

using VRCullingTest = VRCameraTest;

// The shared culling frustum holds both eyes' frustums from their near planes out to where their
// convergence skew (which it does not follow) starts to pass its sides, and is pulled back from
// the centre eye by half the separation over tan(half the field of view).
TEST_F(VRCullingTest, TheCullingFrustumHoldsBothEyesFrustums)
{
    Camera& camera = MakeCamera();
    camera.SetStereoSeparation(0.2f);
    VRDevice& device = Start();
    const VRStereoCulling culling = device.GetStereoCullingParameters(camera);
    EXPECT_FLOAT_EQ(culling.separation, 0.2f);
    const float pullBack = 0.1f / std::tan(camera.GetFieldOfView() * 0.5f * 3.14159265f / 180.0f);
    const Matrix4x4f centre = device.GetStereoViewMatrix(camera, 2);
    const Vector3f origin(0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(culling.view.MultiplyPoint3(origin).z - centre.MultiplyPoint3(origin).z, -pullBack, 1e-4f);
    int32_t corners = 0;
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        Matrix4x4f viewProjection, inverse;
        MultiplyMatrices4x4(device.GetStereoProjectionMatrix(camera, eye), device.GetStereoViewMatrix(camera, eye),
                            viewProjection);
        ASSERT_TRUE(Matrix4x4f::Invert(viewProjection, inverse));
        for (float x : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f})
                for (float z : {-1.0f, 0.0f, 0.9f})
                {
                    const Vector4f h = inverse.MultiplyVector4(Vector4f(x, y, z, 1.0f));
                    const Vector3f corner(h.x / h.w, h.y / h.w, h.z / h.w);
                    EXPECT_TRUE(InsideFrustum(culling.projection, culling.view, corner))
                        << "eye " << eye << " corner " << x << "," << y << "," << z;
                    ++corners;
                }
    }
    EXPECT_EQ(corners, 24);
    // The near plane stays the eyes' own: on the axis, just beyond it is kept, just before it culled.
    Matrix4x4f cameraToWorld;
    ASSERT_TRUE(Matrix4x4f::Invert(centre, cameraToWorld));
    for (const auto& [depth, inside] : {std::pair{camera.GetNear() + 0.01f, true}, std::pair{camera.GetNear() - 0.01f, false}})
        EXPECT_EQ(InsideFrustum(culling.projection, culling.view, cameraToWorld.MultiplyPoint3(Vector3f(0.0f, 0.0f, -depth))),
                  inside)
            << depth;
    // The centre eye's own frustum misses the outer corners of the eyes' near planes.
    Matrix4x4f left, inverse;
    MultiplyMatrices4x4(device.GetStereoProjectionMatrix(camera, 0), device.GetStereoViewMatrix(camera, 0), left);
    ASSERT_TRUE(Matrix4x4f::Invert(left, inverse));
    const Vector4f h = inverse.MultiplyVector4(Vector4f(-1.0f, 0.0f, -1.0f, 1.0f));
    EXPECT_FALSE(InsideFrustum(device.GetStereoProjectionMatrix(camera, 2), centre,
                               Vector3f(h.x / h.w, h.y / h.w, h.z / h.w)));
}
}  // namespace
