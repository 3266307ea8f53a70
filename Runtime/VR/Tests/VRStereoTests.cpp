// Stereo camera services: the camera asks the device whether it renders in stereo, the per-eye
// view and projection matrices, the eye viewports and the camera rectangle during an eye, the
// device's stereo state, the occlusion mesh and the screen orientation.
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/VR/VREyeRendering.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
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

// The shared culling frustum holds both eyes' frustums from their near planes on, and is pulled
// back from the centre eye by half the separation over tan(half the field of view).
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

// Each eye's frustum is skewed toward the convergence plane, so beyond it an eye's inner side
// crosses over and opens wider than the centre frustum: far away (past convergence x (1 + aspect)
// for the plain pull-back) the shared frustum still holds what each eye sees at its sides. A
// frustum taller than wide is pulled back by its horizontal angle.
TEST_F(VRCullingTest, TheCullingFrustumHoldsTheEyesSkewedSidesFarBeyondTheConvergencePlane)
{
    const struct
    {
        const char* name;
        int32_t width, height;
    } shapes[] = {{"wide eyes", 512, 256}, {"tall eyes", 256, 512}};
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.name);
        ResetFakeHmd();
        FakeHmd().eyeTextureWidth = shape.width;
        FakeHmd().eyeTextureHeight = shape.height;
        Camera& camera = MakeCamera();
        camera.SetStereoSeparation(0.2f);
        camera.SetFar(1000.0f);
        VRDevice& device = Start();
        const VRStereoCulling culling = device.GetStereoCullingParameters(camera);
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            Matrix4x4f viewProjection, inverse;
            MultiplyMatrices4x4(device.GetStereoProjectionMatrix(camera, eye),
                                device.GetStereoViewMatrix(camera, eye), viewProjection);
            ASSERT_TRUE(Matrix4x4f::Invert(viewProjection, inverse));
            // Points on the eye's left and right sides (just inside) at depths from near the camera
            // to nearly its far plane.
            for (float depth : {1.0f, 10.0f, 60.0f, 500.0f, 990.0f})
                for (float side : {-0.999f, 0.999f})
                {
                    const Matrix4x4f& projection = device.GetStereoProjectionMatrix(camera, eye);
                    // The clip-space z of that depth: (a depth + b) / depth with a, b of the matrix.
                    const float z = (-projection.Get(2, 2) * depth + projection.Get(2, 3)) / depth;
                    const Vector4f h = inverse.MultiplyVector4(Vector4f(side, 0.5f, z, 1.0f));
                    EXPECT_TRUE(InsideFrustum(culling.projection, culling.view, Vector3f(h.x / h.w, h.y / h.w, h.z / h.w)))
                        << "eye " << eye << " side " << side << " depth " << depth;
                }
        }
        m_Manager.UnloadDevice();
        DestroyGameObjectHierarchy(camera.GetGameObject());
        m_Camera = nullptr;
    }
}

Matrix4x4f g_CulledWith;
int32_t g_Culls = 0;

// The events the plug-in was told of shared culling (event 7), in order.
std::vector<intptr_t> SharedCullingEvents()
{
    std::vector<intptr_t> values;
    for (const auto& [code, value] : FakeHmdLog().events)
        if (code == kVREventSharedCulling)
            values.push_back(value);
    return values;
}

// A stereo camera's eyes share one cull with the shared frustum, and the plug-in is told; afterwards
// the camera's culling matrix is its own again, and one a script set is kept for that cull. A camera
// that targets one eye only culls each eye with its own matrices.
TEST_F(VRCullingTest, StereoCamerasCullBothEyesOnceWithTheSharedFrustum)
{
    Camera& camera = MakeCamera();
    VRDevice& device = Start();
    device.BeginFrame();
    void (*record)(Camera&) = [](Camera& culled) {
        g_CulledWith = culled.GetCullingMatrix();
        ++g_Culls;
    };
    GetGlobalCallbackArrays().cameraPreCull.Register(record);
    const VRStereoCulling culling = device.GetStereoCullingParameters(camera);
    Matrix4x4f shared;
    MultiplyMatrices4x4(culling.projection, culling.view, shared);
    g_Culls = 0;
    FakeHmdLog().events.clear();
    ASSERT_TRUE(RenderCameraEyes(camera));
    EXPECT_EQ(g_Culls, 1);
    EXPECT_TRUE(CompareApproximately(g_CulledWith, shared, 1e-5f));
    EXPECT_TRUE(camera.IsCullingMatrixImplicit());
    EXPECT_EQ(SharedCullingEvents(), std::vector<intptr_t>{1});

    Matrix4x4f own;
    own.SetIdentity();
    own.Get(0, 0) = 3.0f;
    camera.SetCullingMatrix(own);
    g_Culls = 0;
    ASSERT_TRUE(RenderCameraEyes(camera));
    EXPECT_EQ(g_Culls, 1);
    EXPECT_TRUE(CompareApproximately(g_CulledWith, own, 1e-6f));
    EXPECT_FALSE(camera.IsCullingMatrixImplicit());
    camera.ResetCullingMatrix();

    camera.SetTargetEye(1);
    g_Culls = 0;
    FakeHmdLog().events.clear();
    ASSERT_TRUE(RenderCameraEyes(camera));
    EXPECT_EQ(g_Culls, 2);
    Matrix4x4f rightEye;
    MultiplyMatrices4x4(device.GetStereoProjectionMatrix(camera, 1), device.GetStereoViewMatrix(camera, 1), rightEye);
    EXPECT_TRUE(CompareApproximately(g_CulledWith, rightEye, 1e-5f));
    EXPECT_EQ(SharedCullingEvents(), std::vector<intptr_t>{0});
    GetGlobalCallbackArrays().cameraPreCull.Unregister(record);
}

// A plug-in's own centre-eye projection opens by the eyes' convergence skew as the engine's own
// does: half the separation over the convergence distance per unit of depth on each side; the top
// and bottom stay the plug-in's.
TEST_F(VRCullingTest, APluginsOwnCentreProjectionOpensByTheEyesSkew)
{
    ResetFakeHmd();
    FakeHmd().providesProjection = true;
    Camera& camera = MakeCamera();
    VRDevice& device = Start();
    const VRStereoCulling culling = device.GetStereoCullingParameters(camera);
    const Matrix4x4f& m = culling.projection;
    ASSERT_FLOAT_EQ(m.Get(3, 2), -1.0f);
    const float nearPlane = m.Get(2, 3) / (m.Get(2, 2) - 1.0f);
    const float width = 2.0f * nearPlane / m.Get(0, 0), centre = m.Get(0, 2) * width * 0.5f;
    const float height = 2.0f * nearPlane / m.Get(1, 1), middle = m.Get(1, 2) * height * 0.5f;
    const float skew = 0.5f * camera.GetStereoSeparation() / camera.GetStereoConvergence();
    const float* sides = FakeHmd().projectionSides;
    EXPECT_NEAR((centre - width * 0.5f) / nearPlane, sides[0] - skew, 1e-4f);
    EXPECT_NEAR((centre + width * 0.5f) / nearPlane, sides[1] + skew, 1e-4f);
    EXPECT_NEAR((middle - height * 0.5f) / nearPlane, sides[2], 1e-4f);
    EXPECT_NEAR((middle + height * 0.5f) / nearPlane, sides[3], 1e-4f);
    // The eyes' own projections are the plug-in's as it gave them.
    Matrix4x4f plugin;
    plugin.SetFrustum(sides[0] * camera.GetNear(), sides[1] * camera.GetNear(), sides[2] * camera.GetNear(),
                      sides[3] * camera.GetNear(), camera.GetNear(), camera.GetFar());
    EXPECT_TRUE(CompareApproximately(device.GetStereoProjectionMatrix(camera, 0), plugin, 1e-6f));
}
}  // namespace

namespace
{
using VRStereoStateTest = VRCameraTest;

// While an eye renders, the graphics device carries its index (with the shaders' companion
// float), the eye viewport as its stereo scale and offset, and the camera stack renders into that
// eye's texture; after the eye the device is back to eye 0. A device over the stereo back buffer
// has the device select the eye's back buffer instead, and end it after the eye.
TEST_F(VRStereoStateTest, AnEyeSetsTheDevicesStereoStateAndTheCameraStacksEye)
{
    for (const bool backBuffer : {false, true})
    {
        SCOPED_TRACE(backBuffer ? "stereo back buffer" : "eye textures");
        ResetFakeHmd();
        FakeHmd().eyeTextureCount = backBuffer ? 0 : 2;
        VRDeviceDescriptor descriptor = MakeFakeHmdDescriptor();
        descriptor.usesStereoBackBuffer = backBuffer ? 1 : 0;
        m_Manager.RegisterDevice(descriptor);
        Camera& camera = MakeCamera();
        VRDevice& device = Start();
        device.SetRenderViewportScale(0.5f);
        device.BeginFrame();
        CameraStackState stack;
        stack.BeginSingleCamera(camera);
        const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
        m_Device.SetRecording(true);
        device.BeginEye(&camera, 1);
        EXPECT_EQ(m_Device.GetEyeIndex(), 1);
        EXPECT_FLOAT_EQ(values.vectors[kShaderVecStereoEyeIndex].x, 1.0f);
        const Vector4f scaleOffset = values.vectors[kShaderVecStereoScaleOffset];
        EXPECT_FLOAT_EQ(scaleOffset.x, 0.5f);
        EXPECT_FLOAT_EQ(scaleOffset.y, 0.5f);
        EXPECT_FLOAT_EQ(scaleOffset.z, 0.0f);
        EXPECT_FLOAT_EQ(scaleOffset.w, 0.0f);
        EXPECT_EQ(stack.GetEyeIndex(), backBuffer ? 0 : 1);
        EXPECT_EQ(m_Device.CountCalls("SetStereoEyeTarget"), backBuffer ? 1u : 0u);
        device.EndEye(&camera, 1);
        EXPECT_EQ(m_Device.GetEyeIndex(), 0);
        EXPECT_FLOAT_EQ(values.vectors[kShaderVecStereoEyeIndex].x, 0.0f);
        EXPECT_EQ(m_Device.CountCalls("SetStereoEyeTarget"), backBuffer ? 2u : 0u);
        m_Device.SetRecording(false);
        m_Device.ClearCalls();
        stack.EndSingleCamera();
        m_Manager.UnloadDevice();
        DestroyGameObjectHierarchy(camera.GetGameObject());
        m_Camera = nullptr;
    }
}

struct OcclusionCalls
{
    int32_t before = 0;
    int32_t meshes = 0;
    int32_t eye = -1;
};
OcclusionCalls g_Occlusion;

// The hidden-area mesh is asked for only while an eye renders and only over that eye's rectangle
// (the plug-in's viewport, else the viewport scale's corner), each side within 1e-6.
TEST_F(VRStereoStateTest, TheOcclusionMeshDrawsOnlyOverTheRenderingEyesRectangle)
{
    Camera& camera = MakeCamera();
    VRDevice& device = Start();
    device.GetState().beforeOcclusionMesh = [](int32_t eye) {
        ++g_Occlusion.before;
        g_Occlusion.eye = eye;
    };
    device.GetState().getOcclusionMesh = [](int32_t, const float**, const uint16_t**, int32_t* count) {
        ++g_Occlusion.meshes;
        *count = 0;
    };
    device.SetRenderViewportScale(0.5f);
    const struct
    {
        const char* name;
        bool inEye;
        bool providesViewport;
        Rectf rect;
        bool draws;
    } cases[] = {
        {"the eye's rectangle", true, false, Rectf(0.0f, 0.0f, 0.5f, 0.5f), true},
        {"within 1e-6", true, false, Rectf(0.0f, 0.0f, 0.5f + 5e-7f, 0.5f), true},
        {"2e-6 off", true, false, Rectf(0.0f, 2e-6f, 0.5f, 0.5f), false},
        {"a whole-screen rectangle", true, false, Rectf(0.0f, 0.0f, 1.0f, 1.0f), false},
        {"no eye rendering", false, false, Rectf(0.0f, 0.0f, 0.5f, 0.5f), false},
        {"the plug-in's viewport", true, true, Rectf(0.1f, 0.2f, 0.3f, 0.4f), true},
        {"the scale's corner with a plug-in viewport", true, true, Rectf(0.0f, 0.0f, 0.5f, 0.5f), false},
    };
    const float given[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    std::copy(given, given + 4, device.GetState().eyeViewport);
    for (const auto& c : cases)
    {
        g_Occlusion = OcclusionCalls();
        device.GetState().providesEyeViewport = c.providesViewport ? 1 : 0;
        if (c.inEye)
            device.BeginEye(nullptr, 1);
        device.DrawOcclusionMesh(c.rect);
        if (c.inEye)
            device.EndEye(nullptr, 1);
        EXPECT_EQ(g_Occlusion.before, c.draws ? 1 : 0) << c.name;
        EXPECT_EQ(g_Occlusion.meshes, c.draws ? 1 : 0) << c.name;
        if (c.draws)
        {
            EXPECT_EQ(g_Occlusion.eye, 1) << c.name;
        }
    }
    // The camera reaches it through its hook while the device is published, over its own rectangle.
    g_Occlusion = OcclusionCalls();
    device.GetState().providesEyeViewport = 0;
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    device.BeginEye(&camera, 0);
    camera.DrawStereoOcclusionMesh();
    device.EndEye(&camera, 0);
    EXPECT_EQ(g_Occlusion.meshes, 1);
    m_Manager.UnloadDevice();
    g_Occlusion = OcclusionCalls();
    camera.DrawStereoOcclusionMesh();
    EXPECT_EQ(g_Occlusion.before, 0);
}

// An initialised device asks for landscape-left; its shutdown asks for the orientation the screen
// had when the device was made.
TEST_F(VRStereoStateTest, TheDeviceTurnsTheScreenAndTurnsItBackAtShutdown)
{
    FixedSizeScreenManager& screen = GetFixedSizeScreenManager();
    screen.RequestOrientation(0);
    screen.SetScreenOrientation(1);
    Start();
    EXPECT_EQ(screen.GetRequestedOrientation(), kVRScreenOrientation);
    m_Manager.UnloadDevice();
    EXPECT_EQ(screen.GetRequestedOrientation(), 1);
    screen.RequestOrientation(0);
}
}  // namespace
