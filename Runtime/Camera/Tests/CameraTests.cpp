// The camera: its matrices against the glm oracle (projection, view, inverse, projection and
// unprojection of points), the pixel rectangle and aspect, the conversions, picking rays and
// frustum corners, the shader constants, the clamps after loading and the stored layout; the
// velocity and shader time from the time query, and the clear by clear flags and sky.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Runtime/Camera/Flares.h"
#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

namespace
{
glm::vec3 ToGlm(const Vector3f& v) { return glm::vec3(v.x, v.y, v.z); }

// Compares element by element with an absolute tolerance. The name passed in what and the row and
// column go into the failure text, so one bad element can be found in a run over many cases.
void ExpectNear(const Matrix4x4f& ours, const glm::mat4& oracle, float tolerance, const char* what)
{
    // glm indexes a matrix by column first, so oracle[c][r] is the element that Get(r, c) reads.
    // Swapping the two indices would compare against the transpose.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(ours.Get(r, c), oracle[c][r], tolerance) << what << " m" << r << c;
}
void ExpectNear(const Vector3f& ours, const glm::vec3& oracle, float tolerance, const char* what)
{
    EXPECT_NEAR(ours.x, oracle.x, tolerance) << what;
    EXPECT_NEAR(ours.y, oracle.y, tolerance) << what;
    EXPECT_NEAR(ours.z, oracle.z, tolerance) << what;
}

// Factor from degrees to radians, for the engine's Euler angles as well as glm: 90 * kDegrees is
// about 1.5708.
constexpr float kDegrees = 3.14159265f / 180.0f;

// The spy device keeps the viewport it is given.
class ViewportKeepingDevice final : public SpyGfxDevice
{
public:
    // Keeps the rectangle so that a test can read back through GetViewport what SetDeviceViewport
    // passed on.
    void SetViewport(const RectInt& rect) override { m_Viewport = rect; }
    RectInt GetViewport() const override { return m_Viewport; }

private:
    RectInt m_Viewport;
};

// Runs each test over a newly started object model with a 200 x 100 screen. Cameras come from
// Make, which lists them in m_Cameras, and TearDown destroys what is on that list. A test that
// destroys a listed camera itself must take it off the list first, or TearDown would use a dead
// pointer.
class CameraTest : public ::testing::Test
{
protected:
    // The expected numbers in the tests rest on this size: a full viewport has an aspect of 200 /
    // 100 = 2, and half the width is 100 pixels.
    void SetUp() override { StartCameraObjectModel(200, 100); }
    void TearDown() override
    {
        // The game objects go before StopObjectModel, while the object model they live in is still
        // running. Destroying a camera's game object takes the camera with it.
        for (Camera* camera : m_Cameras)
            DestroyGameObjectHierarchy(camera->GetGameObject());
        // Fails the test if a camera is still registered globally, for example one that was made
        // without being listed in m_Cameras.
        EXPECT_TRUE(Camera::GetAllCameras().empty());
        StopObjectModel();
        // The screen manager is global, so the size set in SetUp is taken back here and doesn't
        // leak into other tests.
        GetFixedSizeScreenManager().SetSize(0, 0);
    }
    // Takes the rotation as Euler angles in degrees and converts them to radians. Without
    // arguments the camera sits at the origin looking along the world's +z.
    Camera& Make(const Vector3f& position = Vector3f(0, 0, 0), const Vector3f& eulerDegrees = Vector3f(0, 0, 0))
    {
        Camera& camera = MakeTestCamera("Camera", position, EulerToQuaternion(eulerDegrees * kDegrees));
        m_Cameras.push_back(&camera);
        return camera;
    }
    // The oracle's view of the camera: eye at its position looking along its transform's +z. The
    // engine's world is left-handed (x right, y up, z forward), so the right-handed look-at's x
    // axis comes out mirrored: view space keeps the transform's x.
    static glm::mat4 OracleView(Camera& camera)
    {
        Transform& t = *static_cast<Transform*>(camera.GetGameObject().GetTransform());
        const Vector3f eye = t.GetPosition();
        const Vector3f forward = t.TransformDirection(Vector3f(0, 0, 1));
        const Vector3f up = t.TransformDirection(Vector3f(0, 1, 0));
        // For forward +z and up +y the look-at's x axis is cross(forward, up) = -x, and the scale
        // by -1 turns it back. With a camera at the origin, the world point (1, 2, 5) therefore
        // comes out as (1, 2, -5): x and y kept, z negative in front.
        return glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) * glm::lookAt(ToGlm(eye), ToGlm(eye + forward), ToGlm(up));
    }
    std::vector<Camera*> m_Cameras;
};
}  // namespace

TEST_F(CameraTest, DefaultsOfANewCamera)
{
    Camera& camera = Make();
    EXPECT_EQ(camera.GetFieldOfView(), 60.0f);
    EXPECT_EQ(camera.GetNear(), 0.3f);
    EXPECT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_EQ(camera.GetOrthographicSize(), 5.0f);
    EXPECT_EQ(camera.GetClearFlags(), 1u);
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetRenderingPath(), -1);
    EXPECT_EQ(camera.GetBackgroundColor(), ColorRGBAf(49 / 255.0f, 77 / 255.0f, 121 / 255.0f, 0));
    EXPECT_EQ(camera.GetNormalizedViewportRect(), (Rectf{0, 0, 1, 1}));
    EXPECT_TRUE(camera.GetUseOcclusionCulling());
    EXPECT_FALSE(camera.GetLayerCullSpherical());
    // Index 31 is the last of the 32 layers, so this also reads the end of the distance array.
    EXPECT_EQ(camera.GetLayerCullDistances()[31], 0.0f);
    // The fixture makes no camera of its own, so the one from Make is the whole list.
    EXPECT_EQ(Camera::GetAllCameras().size(), 1u);
    // Added with the screen's 200 x 100: the aspect follows the pixel rectangle.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
}

// The flare visibilities the flare manager keeps for a camera go with the camera.
TEST_F(CameraTest, ADestroyedCameraLeavesNoFlareVisibilities)
{
    // The flare manager is global. Clearing it first makes the counts below start from zero
    // whatever ran before.
    GetFlareManager().Clear();
    Camera& camera = Make();
    GetFlareManager().AddFlare();
    // Asking for the visibilities under the camera's instance id creates the camera's entry, which
    // is what the count of 1 then shows. The flare added before gives the entry its slot 0.
    GetFlareManager().Visibility(camera.GetInstanceID())[0] = 1.0f;
    EXPECT_EQ(1u, GetFlareManager().CameraCount());
    DestroyGameObjectHierarchy(camera.GetGameObject());
    // The camera is already destroyed, so it must leave the list before TearDown walks it.
    m_Cameras.clear();
    EXPECT_EQ(0u, GetFlareManager().CameraCount());
    GetFlareManager().Clear();
}

TEST_F(CameraTest, ProjectionsAndViewAgainstTheOracle)
{
    struct Case
    {
        bool ortho;
        float fov, size, aspect, nearPlane, farPlane;
    };
    // The cases vary angle, aspect and plane distances for both kinds of projection. The last one
    // has a near plane at -4, behind the camera, which an orthographic projection allows.
    const Case cases[] = {
        {false, 90.0f, 5.0f, 1.0f, 0.3f, 1000.0f},
        {false, 60.0f, 5.0f, 2.0f, 0.5f, 100.0f},
        {false, 17.5f, 5.0f, 0.75f, 0.01f, 20.0f},
        {true, 60.0f, 5.0f, 2.0f, 0.3f, 1000.0f},
        {true, 60.0f, 0.5f, 1.0f, -4.0f, 4.0f},
    };
    // A position off the origin and a turn about three axes keep a mistake in the rotation order
    // or in the translation from hiding behind zeros.
    Camera& camera = Make(Vector3f(1, 2, 3), Vector3f(20, 35, 10));
    for (const Case& c : cases)
    {
        camera.SetOrthographic(c.ortho);
        camera.SetFieldOfView(c.fov);
        camera.SetOrthographicSize(c.size);
        // An aspect set here replaces the 2 that would follow from the screen, so each case
        // decides its own.
        camera.SetAspect(c.aspect);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        // The orthographic size is half the height, and half the width is size times aspect: size
        // 5 with aspect 2 spans -10 to 10 across and -5 to 5 up. The perspective angle is the
        // vertical one.
        const glm::mat4 projection =
            c.ortho ? glm::ortho(-c.size * c.aspect, c.size * c.aspect, -c.size, c.size, c.nearPlane, c.farPlane)
                    : glm::perspective(c.fov * kDegrees, c.aspect, c.nearPlane, c.farPlane);
        ExpectNear(camera.GetProjectionMatrix(), projection, 1e-4f, "projection");
        ExpectNear(camera.GetWorldToCameraMatrix(), OracleView(camera), 1e-5f, "view");
        ExpectNear(camera.GetWorldToClipMatrix(), projection * OracleView(camera), 1e-3f, "world to clip");
        ExpectNear(camera.GetCullingMatrix(), projection * OracleView(camera), 1e-3f, "culling");
        ExpectNear(camera.GetCameraToWorldMatrix(), glm::inverse(OracleView(camera)), 1e-4f, "camera to world");
    }
    camera.SetOrthographic(false);
    camera.SetFieldOfView(90.0f);
    // The vertical scale is 1 / tan(fov / 2), and for 90 degrees that is 1 / tan(45) = 1, whatever
    // the aspect.
    EXPECT_FLOAT_EQ(camera.GetProjectionMatrix().Get(1, 1), 1.0f);
}

// Every way of moving a camera's transform, or the parent it hangs under, reaches its world-to-camera
// and world-to-clip matrices at the next query: a point given in the camera's own space comes back
// in view space with z flipped, whatever the setter was.
TEST_F(CameraTest, TheViewMatricesFollowEveryTransformSetter)
{
    using Setter = std::function<void(Transform& camera, Transform& parent)>;
    // The lambdas below capture this by reference, so it has to live as long as the table of
    // cases.
    const Quaternionf turned = EulerToQuaternion(Vector3f(10, 70, -30) * kDegrees);
    const struct
    {
        const char* what;
        Setter set;
    } cases[] = {
        {"SetPosition", [](Transform& t, Transform&) { t.SetPosition(Vector3f(3, -2, 7)); }},
        {"SetRotation", [&](Transform& t, Transform&) { t.SetRotation(turned); }},
        {"SetPositionAndRotation", [&](Transform& t, Transform&) { t.SetPositionAndRotation(Vector3f(1, 5, -4), turned); }},
        {"SetLocalPosition", [](Transform& t, Transform&) { t.SetLocalPosition(Vector3f(-6, 0.5f, 2)); }},
        {"SetLocalRotation", [&](Transform& t, Transform&) { t.SetLocalRotation(turned); }},
        {"SetLocalScale", [](Transform& t, Transform&) { t.SetLocalScale(Vector3f(2, 0.5f, 3)); }},
        {"SetLocalTRS", [&](Transform& t, Transform&) { t.SetLocalTRS(Vector3f(4, 4, 4), turned, Vector3f(1, 2, 1)); }},
        {"RotateAround", [](Transform& t, Transform&) { t.RotateAround(Vector3f(0, 1, 0), 1.2f); }},
        {"SetPositionWithoutNotification", [](Transform& t, Transform&) { t.SetPositionWithoutNotification(Vector3f(9, 1, 1)); }},
        {"SetRotationWithoutNotification", [&](Transform& t, Transform&) { t.SetRotationWithoutNotification(turned); }},
        {"SetLocalRotationWithoutNotification", [&](Transform& t, Transform&) { t.SetLocalRotationWithoutNotification(turned); }},
        {"SetParent", [](Transform& t, Transform& parent) { t.SetParent(&parent, 0); }},
        {"the parent's SetRotation", [&](Transform& t, Transform& parent) {
             // The camera is attached before the parent turns, so the change has to travel down
             // from the parent: no setter of the camera's own transform runs after it.
             t.SetParent(&parent);
             parent.SetRotation(turned);
         }},
        {"the parent's SetLocalScale", [](Transform& t, Transform& parent) {
             t.SetParent(&parent);
             parent.SetLocalScale(Vector3f(0.5f, 4, 2));
         }},
    };
    // One point straight ahead, one off to the side and one behind the camera, all in the camera's
    // own space.
    const Vector3f points[] = {Vector3f(0, 0, 1), Vector3f(1, 2, 3), Vector3f(-4, 0.5f, -2)};
    for (const auto& c : cases)
    {
        // Each case gets a new camera and parent, so the effect of one setter can't add to that of
        // the next.
        Camera& camera = Make(Vector3f(1, 2, 3), Vector3f(20, 35, 10));
        GameObject* parentObject = CreateGameObjectWithComponents("Parent", {"Transform"});
        Transform& parent = *static_cast<Transform*>(parentObject->GetTransform());
        parent.SetPositionAndRotation(Vector3f(-5, 1, 8), EulerToQuaternion(Vector3f(0, -40, 15) * kDegrees));
        Transform& transform = *static_cast<Transform*>(camera.GetGameObject().GetTransform());
        // The matrices are asked for first, so a cached one would be stale after the setter.
        const Matrix4x4f before = camera.GetWorldToCameraMatrix();
        // The result is dropped on purpose; the call makes the camera compute its world-to-clip
        // matrix before the setter runs.
        camera.GetWorldToClipMatrix();
        c.set(transform, parent);
        const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
        // Guards the case itself: if the setter left the view as it was, the checks below would
        // pass without testing an update.
        EXPECT_FALSE(CompareApproximately(before, view, 1e-4f)) << c.what << ": the setter moved nothing";
        const Matrix4x4f clip = camera.GetProjectionMatrix() * view;
        for (const Vector3f& local : points)
        {
            // The transform and the view have to be exact inverses apart from the z flip, scale
            // included. The local point (0, 0, 1) must be seen at (0, 0, -1) even when
            // SetLocalScale stretches the camera's z axis by 3.
            const Vector3f world = transform.TransformPoint(local);
            const Vector3f seen = view.MultiplyPoint3(world);
            EXPECT_NEAR(seen.x, local.x, 1e-4f) << c.what;
            EXPECT_NEAR(seen.y, local.y, 1e-4f) << c.what;
            EXPECT_NEAR(seen.z, -local.z, 1e-4f) << c.what;
            // Compared with a product built here from the projection and the checked view, so a
            // stale world-to-clip matrix shows up even when the view is up to date.
            const Vector3f clipped = camera.GetWorldToClipMatrix().MultiplyPoint3(world);
            const Vector3f wanted = clip.MultiplyPoint3(world);
            EXPECT_NEAR(clipped.x, wanted.x, 1e-4f) << c.what << " world to clip";
            EXPECT_NEAR(clipped.y, wanted.y, 1e-4f) << c.what << " world to clip";
        }
        // Make put this camera at the end of the list, so pop_back removes exactly it before it is
        // destroyed.
        m_Cameras.pop_back();
        // The camera goes before the parent. In the SetParent cases it hangs under the parent, and
        // destroying that hierarchy first would leave camera dangling here.
        DestroyGameObjectHierarchy(camera.GetGameObject());
        DestroyGameObjectHierarchy(*parentObject);
    }
}

TEST_F(CameraTest, TransformChangesAndScriptMatrices)
{
    Camera& camera = Make();
    // A copy taken before the move, to compare with the matrix after it.
    const Matrix4x4f before = camera.GetWorldToClipMatrix();
    static_cast<Transform*>(camera.GetGameObject().GetTransform())->SetPosition(Vector3f(0, 0, -10));
    EXPECT_NEAR(camera.GetWorldToCameraMatrix().Get(2, 3), -10.0f, 1e-5f);  // the origin is 10 in front
    EXPECT_FALSE(CompareApproximately(before, camera.GetWorldToClipMatrix()));

    // A plain off-centre projection becomes the skybox projection; an oblique one does not.
    Matrix4x4f offCentre;
    // The left and right edges -1 and 3 are not symmetric, which puts (3 + -1) / (3 - -1) = 0.5
    // into element (0, 2). The skybox projection has to carry this shift over.
    offCentre.SetFrustum(-1, 3, -1, 1, 1, 50);
    camera.SetProjectionMatrix(offCentre);
    // A matrix set from outside takes the place of the one computed from the fields until
    // ResetProjectionMatrix is called.
    EXPECT_FALSE(camera.IsProjectionImplicit());
    EXPECT_FLOAT_EQ(camera.GetSkyboxProjectionMatrix(1.0f).Get(0, 2), offCentre.Get(0, 2));
    // Its skewed upper 3x3 keeps the fields as its planes; a symmetric one gives its own.
    EXPECT_EQ(camera.GetNearClipPlaneFromProjection(), camera.GetNear());
    Matrix4x4f symmetric;
    // The planes can be read back from the depth row, which holds -51/49 and -100/49: near is
    // 2.0408 / 2.0408 = 1 and far is 2.0408 / 0.0408 = 50. The small divisor magnifies rounding
    // for the far plane, hence its wider tolerance below.
    symmetric.SetFrustum(-1, 1, -1, 1, 1, 50);
    camera.SetProjectionMatrix(symmetric);
    EXPECT_NEAR(camera.GetNearClipPlaneFromProjection(), 1.0f, 1e-4f);
    EXPECT_NEAR(camera.GetFarClipPlaneFromProjection(), 50.0f, 1e-2f);
    Matrix4x4f oblique = offCentre;
    // A non-zero element (2, 0) makes depth depend on x, which tilts the clip planes. That is what
    // makes this projection oblique; the sideways shift alone doesn't.
    oblique.Get(2, 0) = 0.25f;
    camera.SetProjectionMatrix(oblique);
    const Matrix4x4f sky = camera.GetSkyboxProjectionMatrix(camera.GetNear());
    Matrix4x4f implicit;
    // The fields were never changed by the matrices set above, so this is the projection an
    // untouched camera would have. It serves as the expected value for the oblique case's sky and
    // for the reset.
    camera.CalculateProjectionMatrixFromFields(implicit, camera.GetNear(), camera.GetFar(), camera.GetFieldOfView(), camera.GetAspect());
    EXPECT_TRUE(CompareApproximately(sky, implicit, 1e-5f));
    camera.ResetProjectionMatrix();
    EXPECT_TRUE(CompareApproximately(camera.GetProjectionMatrix(), implicit, 1e-6f));
}

TEST_F(CameraTest, PixelRectangleAndAspect)
{
    struct Case
    {
        Rectf viewport;
        Rectf pixels;
        RectInt rounded;
    };
    // The viewport is a fraction of the screen and is cut to it. In the third row x runs from
    // -0.25 to 0.25 and keeps 0 to 0.25, which is 50 pixels. In the fourth x runs from 0.5 to
    // 100.5 pixels; both ends round up to 1 and 101, so the width stays 100. The last row lies
    // outside the screen and ends up with no size.
    const Case cases[] = {
        {{0.5f, 0.5f, 1, 1}, {100, 50, 100, 50}, {100, 50, 100, 50}},
        {{0, 0, 1, 1}, {0, 0, 200, 100}, {0, 0, 200, 100}},
        {{-0.25f, 0.1f, 0.5f, 0.5f}, {0, 10, 50, 50}, {0, 10, 50, 50}},
        {{0.0025f, 0.0f, 0.5f, 0.333f}, {0.5f, 0, 100, 33.3f}, {1, 0, 100, 33}},
        {{2, 2, 1, 1}, {400, 200, 0, 0}, {400, 200, 0, 0}},
    };
    Camera& camera = Make();
    for (const Case& c : cases)
    {
        camera.SetNormalizedViewportRect(c.viewport);
        const Rectf r = camera.GetScreenViewportRect();
        EXPECT_NEAR(r.x, c.pixels.x, 1e-4f);
        EXPECT_NEAR(r.y, c.pixels.y, 1e-4f);
        EXPECT_NEAR(r.width, c.pixels.width, 1e-3f);
        EXPECT_NEAR(r.height, c.pixels.height, 1e-3f);
        EXPECT_EQ(camera.GetPixelRectRounded(), c.rounded);
        // A rectangle without height has no ratio; the aspect falls back to 1 so that the
        // projection stays finite.
        EXPECT_FLOAT_EQ(camera.GetAspect(), c.pixels.height != 0 ? c.pixels.width / c.pixels.height : 1.0f);
    }
    // Negative origins round down; the end rounds with a negative end counting as 0.
    EXPECT_EQ(RoundRectToPixels(Rectf{-1.7f, -0.2f, 1.0f, 3.0f}), (RectInt{-2, 0, 2, 3}));
    // The ends are rounded, not the sizes: x goes from 2.5 to 12.7, giving 3 to 13 and a width of
    // 10. In y the range 7.49 to 7.89 gives 7 to 8, a height of 1, although 0.4 by itself would
    // round to 0.
    EXPECT_EQ(RoundRectToPixels(Rectf{2.5f, 7.49f, 10.2f, 0.4f}), (RectInt{3, 7, 10, 1}));

    // On the 200 pixel screen this is 0.002 pixels wide and counts as empty, while the 0.02 pixels
    // below still count as something to render. The limit lies between the two.
    camera.SetNormalizedViewportRect(Rectf{0, 0, 0.00001f, 1});
    EXPECT_FALSE(camera.IsValidToRender());
    camera.SetNormalizedViewportRect(Rectf{0, 0, 0.0001f, 1});
    EXPECT_TRUE(camera.IsValidToRender());
}

TEST_F(CameraTest, ScreenPointsAgainstTheOracle)
{
    Camera& camera = Make(Vector3f(-2, 1, 4), Vector3f(10, -30, 0));
    camera.SetNormalizedViewportRect(Rectf{0.25f, 0.0f, 0.5f, 1.0f});  // pixels (50, 0, 100, 100)
    const glm::vec4 viewport(50, 0, 100, 100);
    const glm::mat4 view = OracleView(camera);
    const Vector3f cameraPosition = camera.GetPosition();
    const Vector3f forward = static_cast<Transform*>(camera.GetGameObject().GetTransform())->TransformDirection(Vector3f(0, 0, 1));
    for (bool ortho : {false, true})
    {
        camera.SetOrthographic(ortho);
        // The oracle uses the defaults of a new camera: 60 degrees, size 5, planes 0.3 and 1000.
        // The aspect is 1 because the viewport covers 100 x 100 pixels.
        const glm::mat4 projection = ortho ? glm::ortho(-5.0f, 5.0f, -5.0f, 5.0f, 0.3f, 1000.0f)
                                           : glm::perspective(60 * kDegrees, 1.0f, 0.3f, 1000.0f);
        // The first two points lie behind the camera, so the conversions are tested with negative
        // depths too.
        const Vector3f points[] = {{0, 0, 0}, {1, 2, -3}, {-4, 0.5f, 10}, {3, -1, 2}};
        for (const Vector3f& p : points)
        {
            const glm::vec3 projected = glm::project(ToGlm(p), view, projection, viewport);
            bool ok = false;
            const Vector3f screen = camera.WorldToScreenPoint(p, &ok);
            ASSERT_TRUE(ok);
            EXPECT_NEAR(screen.x, projected.x, 2e-3f);
            EXPECT_NEAR(screen.y, projected.y, 2e-3f);
            // The z of a screen point is the distance along the camera's forward axis in world
            // units, not the 0 to 1 window depth that glm puts in projected.z. ScreenToWorldPoint
            // expects the same measure.
            EXPECT_NEAR(screen.z, Dot(p - cameraPosition, forward), 1e-4f);  // depth in front
            // Back to the world at the same depth.
            ExpectNear(camera.ScreenToWorldPoint(screen), ToGlm(p), 5e-3f, "round trip");
            const Vector3f v = camera.WorldToViewportPoint(p);
            // Viewport coordinates are relative to the camera's own rectangle: pixel 120 gives
            // (120 - 50) / 100 = 0.7.
            EXPECT_NEAR(v.x, (projected.x - 50.0f) / 100.0f, 1e-4f);
            ExpectNear(camera.ViewportToWorldPoint(v), ToGlm(p), 5e-3f, "viewport round trip");
        }
        // Unprojection at depth 10 gives depth 10, on the oracle's ray through the pixel.
        const glm::vec3 oracleNear = glm::unProject(glm::vec3(120, 30, 0.0f), view, projection, viewport);
        // Two window depths at the same pixel give two points on its ray. Depth 0 is the near
        // plane; depth 0.9 is about 3 units out in perspective and about 900 in the orthographic
        // case.
        const glm::vec3 oracleFar = glm::unProject(glm::vec3(120, 30, 0.9f), view, projection, viewport);
        const Vector3f world = camera.ScreenToWorldPoint(Vector3f(120, 30, 10));
        EXPECT_NEAR(Dot(world - cameraPosition, forward), 10.0f, 1e-3f);
        const glm::vec3 along = glm::normalize(oracleFar - oracleNear);
        const glm::vec3 off = ToGlm(world) - oracleNear;
        // Taking away the part of off that runs along the ray leaves the distance from the ray,
        // which should be zero.
        EXPECT_NEAR(glm::length(off - along * glm::dot(off, along)), 0.0f, 2e-3f) << "on the oracle's ray";

        const Ray ray = camera.ScreenPointToRay(Vector2f(120, 30));
        const glm::vec3 direction = glm::normalize(oracleFar - oracleNear);
        ExpectNear(ray.GetDirection(), direction, 1e-3f, "ray direction");
        // The ray starts on the near plane, 0.3 in front of the camera, and not at the camera's
        // position.
        EXPECT_NEAR(Dot(ray.GetOrigin() - cameraPosition, forward), 0.3f, 1e-3f);
        // Orthographic rays are parallel, so a quite different pixel must give the plain forward
        // direction.
        if (ortho)
            ExpectNear(camera.ScreenPointToRay(Vector2f(60, 90)).GetDirection(), ToGlm(forward), 1e-5f, "ortho ray");
    }
    // A point on the camera plane has no screen position.
    camera.SetOrthographic(false);
    // Starts as true so that the check below proves the call wrote false. The later call for a
    // point behind the camera then has to set it back to true.
    bool ok = true;
    EXPECT_EQ(camera.WorldToScreenPoint(cameraPosition, &ok), Vector3f(0, 0, 0));
    EXPECT_FALSE(ok);
    // Behind the camera still converts (negative depth).
    EXPECT_LT(camera.WorldToScreenPoint(cameraPosition - forward * 5.0f, &ok).z, 0.0f);
    EXPECT_TRUE(ok);
}

TEST_F(CameraTest, FrustumCornersAndCameraPoints)
{
    // The corners are in camera space, so this position and turn must not show in the expected
    // values.
    Camera& camera = Make(Vector3f(5, 5, 5), Vector3f(0, 90, 0));
    camera.SetFieldOfView(90.0f);
    camera.SetAspect(1.0f);
    Vector3f corners[4];
    // With 90 degrees and aspect 1 the half extent at depth 1 is tan(45) = 1. The corners come as
    // bottom left, top left, top right, bottom right, with z positive in front, unlike in view
    // space.
    camera.CalculateFrustumCorners(Rectf{0, 0, 1, 1}, 1.0f, Camera::kMonoEye, corners);
    const Vector3f expected[4] = {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}};
    for (int i = 0; i < 4; ++i)
        ExpectNear(corners[i], ToGlm(expected[i]), 1e-4f, "corner");
    // The upper right quarter of the viewport at depth 10: its first corner is the viewport's
    // centre, on the axis, and the opposite one reaches 10 * tan(45) = 10 both ways.
    camera.CalculateFrustumCorners(Rectf{0.5f, 0.5f, 0.5f, 0.5f}, 10.0f, Camera::kMonoEye, corners);
    ExpectNear(corners[0], glm::vec3(0, 0, 10), 1e-3f, "centre corner");
    ExpectNear(corners[2], glm::vec3(10, 10, 10), 1e-3f, "outer corner");

    // The right edge at mid height: x must be positive, and the depth given as z comes back
    // unchanged.
    const Vector3f p = camera.ViewportToCameraPoint(Vector3f(1.0f, 0.5f, 4.0f));
    EXPECT_EQ(p.z, 4.0f);
    EXPECT_GT(p.x, 0.0f);
}

TEST_F(CameraTest, ZBufferParamsAndPixelMatrices)
{
    // far / near is 200, so x = 1 - 200, y = 200, and z and w are these two divided by far: -1.99
    // and 2.
    const Vector4f plain = CalculateZBufferParams(0.5f, 100.0f, false);
    EXPECT_FLOAT_EQ(plain.x, -199.0f);
    EXPECT_FLOAT_EQ(plain.y, 200.0f);
    EXPECT_FLOAT_EQ(plain.z, -1.99f);
    EXPECT_FLOAT_EQ(plain.w, 2.0f);
    // With reversed depth x = 200 - 1 and y = 1, and z and w are again these divided by far: 1.99
    // and 0.01.
    const Vector4f reversed = CalculateZBufferParams(0.5f, 100.0f, true);
    EXPECT_FLOAT_EQ(reversed.x, 199.0f);
    EXPECT_FLOAT_EQ(reversed.y, 1.0f);
    EXPECT_FLOAT_EQ(reversed.z, 1.99f);
    EXPECT_NEAR(reversed.w, 0.01f, 1e-7f);
    // A near plane of 0 must not lead to a division by zero; y comes out as the far distance
    // itself.
    EXPECT_FLOAT_EQ(CalculateZBufferParams(0.0f, 50.0f, false).y, 50.0f);

    // The clip planes of an orthographic box.
    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 2, -1, 1, 0, 10);
    Vector4f planes[6];
    // Each plane is a normal in xyz and an offset in w, with dot(normal, point) + w >= 0 inside.
    // For the left plane that is x + 2 >= 0.
    ExtractProjectionPlanes(ortho, planes);
    EXPECT_NEAR(planes[0].x, 1.0f, 1e-6f);   // left: x >= -2
    EXPECT_NEAR(planes[0].w, 2.0f, 1e-6f);
    EXPECT_NEAR(planes[5].z, 1.0f, 1e-6f);   // far: -z <= 10 (view looks down -z)
    EXPECT_NEAR(planes[5].w, 10.0f, 1e-5f);
}

TEST_F(CameraTest, ShaderConstantsAndDeviceMatrixStates)
{
    Camera& camera = Make(Vector3f(0, 0, 0));
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);
    ViewportKeepingDevice device;
    // The device gets the camera's matrices here, and the end of the test expects exactly these
    // back after the saved state is restored.
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    camera.SetupShaderConstants(device);
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const Vector4f z = values.vectors[kShaderVecZBufferParams];
    EXPECT_FLOAT_EQ(z.x, -199.0f);
    EXPECT_FLOAT_EQ(z.y, 200.0f);
    EXPECT_FLOAT_EQ(z.z, -1.99f);
    EXPECT_FLOAT_EQ(z.w, 2.0f);
    const Vector4f projection = values.vectors[kShaderVecProjectionParams];
    // The last three are near, far and 1 / far = 0.01.
    EXPECT_EQ(projection, Vector4f(1.0f, 0.5f, 100.0f, 0.01f));
    const Vector4f screen = values.vectors[kShaderVecScreenParams];
    // Width and height of the target, then 1 + 1 / width = 1.005 and 1 + 1 / height = 1.01.
    EXPECT_EQ(screen, Vector4f(200.0f, 100.0f, 1.005f, 1.01f));
    // The near plane faces along the view (+z in the world) half a unit out.
    const Vector4f nearPlane = values.vectors[kShaderVecCameraWorldClipPlanes0 + 4];
    EXPECT_NEAR(nearPlane.z, 1.0f, 1e-5f);
    // The plane equation is z - 0.5 >= 0, so a world point at z = 0.5 lies exactly on the near
    // plane.
    EXPECT_NEAR(nearPlane.w, -0.5f, 1e-4f);

    const Matrix4x4f saved = device.GetProjectionMatrix();
    {
        // Saves the device's matrices and puts them back at the end of the block, so whatever is
        // loaded inside it is temporary.
        DeviceMatricesState state(device);
        LoadPixelMatrix(Rectf{0, 0, 200, 100}, device, true);
        // Pixels 0 to 200 map to -1 to 1: the scale is 2 / 200 = 0.01 and the offset -1, so pixel
        // 200 gives 200 * 0.01 - 1 = 1.
        EXPECT_FLOAT_EQ(device.GetProjectionMatrix().Get(0, 0), 2.0f / 200.0f);
        EXPECT_FLOAT_EQ(device.GetProjectionMatrix().Get(0, 3), -1.0f);
        EXPECT_TRUE(CompareApproximately(device.GetViewMatrix(), Matrix4x4f::identity));
        LoadUnitOrthoMatrix(device);
        // The unit matrix maps 0 to 1 onto -1 to 1, a scale of 2.
        EXPECT_FLOAT_EQ(device.GetProjectionMatrix().Get(0, 0), 2.0f);
    }
    // The tolerance is 0 because the matrices are restored, not computed again.
    EXPECT_TRUE(CompareApproximately(device.GetProjectionMatrix(), saved, 0.0f));
    EXPECT_TRUE(CompareApproximately(device.GetViewMatrix(), camera.GetWorldToCameraMatrix(), 0.0f));
    SetDeviceViewport(device, Rectf{10.4f, 20.6f, 30.0f, 40.0f});
    // Both ends are rounded: x runs from 10.4 to 40.4, giving 10 to 40, and y from 20.6 to 60.6,
    // giving 21 to 61.
    EXPECT_EQ(device.GetViewport(), (RectInt{10, 21, 30, 40}));
}

TEST_F(CameraTest, LoadedValuesAreClampedWithALogLine)
{
    struct Case
    {
        bool ortho;
        float fov, nearPlane, farPlane;
        int32_t path;
        float expectedFov, expectedNear, expectedFar;
        int32_t expectedPath;
        const char* message;  // null: silent
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A perspective near plane is raised to 0.01 and the far plane is kept at least 0.01 beyond
    // near, so 0 and 0.001 become 0.01 and 0.02. An orthographic near may be zero or negative: -3
    // stays, and far -5 becomes -2.99. Rendering paths are held to -1 to 3. Only unknown paths and
    // NaN values are logged.
    const Case cases[] = {
        {false, 60, 0.0f, 0.001f, -1, 60, 0.01f, 0.02f, -1, nullptr},
        {true, 60, 0.0f, 10.0f, 1, 60, 0.0f, 10.0f, 1, nullptr},
        {true, 60, -3.0f, -5.0f, 2, 60, -3.0f, -2.99f, 2, nullptr},
        {false, 60, 0.3f, 100.0f, 7, 60, 0.3f, 100.0f, 3, "Camera has an unknown rendering path 7; clamped."},
        {false, 60, 0.3f, 100.0f, -5, 60, 0.3f, 100.0f, -1, "Camera has an unknown rendering path -5; clamped."},
        {false, nan, 0.3f, 100.0f, 0, 60, 0.3f, 100.0f, 0, "Camera has an invalid field of view; reset to 60."},
        {false, 60, nan, 100.0f, 0, 60, 0.3f, 1000.0f, 0, "Camera has invalid clip planes; reset to 0.3 and 1000."},
        {false, 60, 5.0f, 1.0f, 0, 60, 5.0f, 5.01f, 0, nullptr},
    };
    Camera& camera = Make();
    for (const Case& c : cases)
    {
        // A new capture for each case, so the silent ones can demand a count of exactly zero.
        LogCapture log;
        camera.SetOrthographic(c.ortho);
        camera.SetFieldOfView(c.fov);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetRenderingPath(c.path);
        // Runs after the setters because far is checked against near, so both have to be in place.
        camera.CheckConsistency();
        // NaN is not equal to anything, itself included, so this also fails if a NaN field of view
        // was left in.
        EXPECT_EQ(camera.GetFieldOfView(), c.expectedFov);
        EXPECT_FLOAT_EQ(camera.GetNear(), c.expectedNear);
        EXPECT_FLOAT_EQ(camera.GetFar(), c.expectedFar);
        EXPECT_EQ(camera.GetRenderingPath(), c.expectedPath);
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << log.Console();
        else
            EXPECT_EQ(log.Count(), 0u) << log.Console();
        EXPECT_TRUE(camera.IsValidToRender());
        // One NaN or infinite field would spread into this element through the projection, so it
        // serves as a probe for the whole chain.
        EXPECT_TRUE(std::isfinite(camera.GetWorldToClipMatrix().Get(0, 0)));
    }
    // A zero viewport is kept but skipped, with a line at wake.
    LogCapture log;
    camera.SetNormalizedViewportRect(Rectf{0, 0, 0, 0});
    camera.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(camera.IsValidToRender());
    EXPECT_TRUE(log.Contains("Camera has a zero or off-screen viewport or degenerate clip planes; it is skipped when rendering."));
    EXPECT_EQ(camera.GetAspect(), 1.0f);
}

TEST_F(CameraTest, DepthTextureModeAndCopy)
{
    Camera& camera = Make(Vector3f(1, 2, 3), Vector3f(0, 45, 0));
    {
        LogCapture log;
        camera.SetDepthTextureMode(Camera::kDepthTexMotionVectors);
        // 5 has two bits set although one mode was asked for: the depth bit was added, as the log
        // line says.
        EXPECT_EQ(camera.GetDepthTextureMode(), 5);
        EXPECT_EQ(log.CountOf("Motion vectors require depth texture. Adding this flag to depthTexureMode"), 1u);
    }
    camera.SetFieldOfView(33.0f);
    camera.SetNormalizedViewportRect(Rectf{0.1f, 0.2f, 0.3f, 0.4f});
    camera.SetCullingMask(0x5u);
    // Made at the origin without a turn, so the matching world-to-clip matrices below prove that
    // CopyFrom brings over the position and rotation as well as the fields.
    Camera& copy = Make();
    copy.CopyFrom(camera);
    EXPECT_EQ(copy.GetFieldOfView(), 33.0f);
    EXPECT_EQ(copy.GetCullingMask(), 0x5u);
    EXPECT_EQ(copy.GetNormalizedViewportRect(), camera.GetNormalizedViewportRect());
    EXPECT_TRUE(CompareApproximately(copy.GetWorldToClipMatrix(), camera.GetWorldToClipMatrix(), 1e-5f));
}

TEST_F(CameraTest, StoredLayoutRoundTripsReadsTheOldOrthographicNameAndSurvivesHostileBytes)
{
    Camera& camera = Make();
    TypeTree tree;
    GenerateTypeTree(camera, tree, kNoTransferOptions);
    // The names in stored order, beginning with the game object reference and the enabled flag
    // that precede the camera's own fields. Stored data depends on the names and their order, so a
    // change here means a change of format.
    const char* names[] = {"m_GameObject", "m_Enabled", "m_ClearFlags", "m_BackGroundColor", "m_NormalizedViewPortRect",
                           "near clip plane", "far clip plane", "field of view", "orthographic", "orthographic size",
                           "m_Depth", "m_CullingMask", "m_RenderingPath", "m_TargetTexture", "m_TargetDisplay",
                           "m_TargetEye", "m_HDR", "m_AllowMSAA", "m_ForceIntoRT", "m_OcclusionCulling",
                           "m_StereoConvergence", "m_StereoSeparation", "m_StereoMirrorMode"};
    TypeTreeIterator child = tree.Root().FirstChild();
    for (const char* name : names)
    {
        // Stops the test when the tree is shorter than the list, before Name is asked of an
        // iterator with nothing behind it.
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(child.Name(), name);
        child = child.NextSibling();
    }
    // Nothing may follow the last name, so a field added to the layout fails here until the list
    // has it too.
    EXPECT_TRUE(child.IsNull());
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    EXPECT_EQ(tree.Root().FindChild("m_NormalizedViewPortRect").GetNode().m_Version, 2);

    // Values that differ from a new camera's, so a field that was not read back shows up as its
    // default.
    camera.SetNear(2.5f);
    camera.SetOrthographic(true);
    camera.SetNormalizedViewportRect(Rectf{0.5f, 0.5f, 0.5f, 0.5f});
    camera.SetDepth(1.0f);
    camera.SetCullingMask(0x30u);
    const TransferBytes bytes = WriteObjectBytes(camera);
    // A detached camera reads them (the stored game object reference must not rewire a live one).
    Camera& loaded = *Object::Produce<Camera>();
    ASSERT_TRUE(ReadObjectBytes(loaded, bytes));
    EXPECT_EQ(loaded.GetNear(), 2.5f);
    EXPECT_TRUE(loaded.GetOrthographic());
    EXPECT_EQ(loaded.GetNormalizedViewportRect(), (Rectf{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(loaded.GetDepth(), 1.0f);
    EXPECT_EQ(loaded.GetCullingMask(), 0x30u);

    // Data stored under the older name "is ortho graphic" reads as "orthographic".
    {
        TypeTree old;
        GenerateTypeTree(camera, old, kNoTransferOptions);
        // The bytes stay the same and only the tree that describes them is renamed, which is how
        // data stored under the old name looks to the reader.
        old.SetFieldName(old.Root().FindChild("orthographic"), "is ortho graphic");
        Camera& fromOld = *Object::Produce<Camera>();
        MemoryCacheReader cacher(bytes);
        CheckedBinaryReader reader;
        // The reader is set up with the stored tree and the size first, then its cache is pointed
        // at the bytes; only then can the object be read, and EndReading closes it.
        CachedReader& cache = reader.Init(old.Root(), 0, bytes.size(), kNoTransferOptions, MemLabel::BaseObject);
        cache.InitRead(cacher, 0, bytes.size());
        ReadObjectChecked(fromOld, reader);
        reader.EndReading();
        EXPECT_TRUE(fromOld.GetOrthographic());
        EXPECT_EQ(fromOld.GetNear(), 2.5f);
        EXPECT_EQ(fromOld.GetCullingMask(), 0x30u);
        // The bytes carry a reference to the live camera's game object. It is dropped before
        // Delete, so this detached camera doesn't go while it still points at that object.
        fromOld.SetGameObjectInternal(nullptr);
        Object::Delete(&fromOld);
    }

    // Hostile bytes end cleanly and leave a camera whose matrices stay finite after the clamps.
    std::mt19937 random(34);
    // The generator has a fixed seed and the camera is reused, so each round starts from whatever
    // fields the previous damaged read left behind.
    for (int i = 0; i < 200; ++i)
    {
        LogCapture quiet;
        const TransferBytes mutated = MutatedCopy(bytes, random);
        // The result is ignored: damaged bytes may be refused or accepted, and both are fine as
        // long as the camera is usable afterwards.
        ReadObjectBytes(loaded, mutated);
        loaded.SetGameObjectInternal(nullptr);  // else the component check reattaches it to the live one
        // Must come before the matrices are asked for, since this is the step that replaces NaN
        // and impossible planes.
        loaded.CheckConsistency();
        const Matrix4x4f& clip = loaded.GetWorldToClipMatrix();
        // Cameras that rendering would skip are exempt, because their matrices are not held to
        // being finite.
        if (loaded.IsValidToRender())
        {
            for (int e = 0; e < 16; ++e)
                ASSERT_TRUE(std::isfinite(clip[e])) << i;
        }
    }
    loaded.SetGameObjectInternal(nullptr);
    Object::Delete(&loaded);
}

namespace
{
// The clock a test hands the cameras: time 10 s, 2 s more for shaders, a 0.1 s frame.
CameraFrameTime TestClock()
{
    // Shader time is time plus the extra term, 10 + 2 = 12, and invDeltaTime has to match the
    // frame: 1 / 0.1 = 10.
    CameraFrameTime clock;
    clock.time = 10.0;
    clock.shaderTimeTerm = 2.0;
    clock.deltaTime = clock.secondDeltaTime = 0.1f;
    clock.invDeltaTime = 10.0f;
    return clock;
}
}  // namespace

TEST_F(CameraTest, VelocityAndShaderTimeReadTheTimeQueryAndDefaultWithoutOne)
{
    Camera& camera = Make(Vector3f(1, 1, 1));
    Transform& transform = *static_cast<Transform*>(camera.GetGameObject().GetTransform());
    ViewportKeepingDevice device;
    struct Case
    {
        CameraTimeQuery query;
        float invDelta, shaderTime, delta;
    };
    // Without a time manager: time 0, the deltas clamped up to 0.005, an inverse frame delta of 1.
    for (const Case& c : {Case{&TestClock, 10.0f, 12.0f, 0.1f}, Case{nullptr, 1.0f, 0.0f, 0.005f}})
    {
        SCOPED_TRACE(c.query != nullptr ? "time query" : "none");
        // The query is global. The case without one comes last, so the loop also leaves the
        // setting cleared for the tests that follow.
        SetCameraTimeQuery(c.query);
        camera.UpdateVelocity();   // the last position becomes where the camera stands
        transform.SetPosition(transform.GetPosition() + Vector3f(1, -2, 3));
        // The velocity is the move since the previous UpdateVelocity times the inverse frame
        // delta: (1, -2, 3) * 10 = (10, -20, 30) with the clock, and the move itself without it.
        camera.UpdateVelocity();
        EXPECT_EQ(camera.GetVelocity(), Vector3f(1, -2, 3) * c.invDelta);
        camera.SetupShaderConstants(device);
        const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        EXPECT_FLOAT_EQ(values.vectors[kShaderVecTime].y, c.shaderTime);
        EXPECT_FLOAT_EQ(values.vectors[kShaderVecDeltaTime].x, c.delta);
        // The inverse of the clamped delta that the shaders get, 1 / 0.005 = 200 without a clock,
        // and not the inverse of 1 that the velocity uses.
        EXPECT_FLOAT_EQ(values.vectors[kShaderVecDeltaTime].w, 1.0f / c.delta);
    }
}

namespace
{
// The spy device keeping the last clear's bits and colour and the scissor it had.
class ClearKeepingDevice final : public SpyGfxDevice
{
public:
    // Records the call instead of clearing. The scissor state is copied at this moment, so a
    // caller that turns the scissor off afterwards doesn't change what the test sees.
    void Clear(uint32_t flags, const ColorRGBAf& colour, float, int32_t) override
    {
        ++clears;
        bits = flags;
        this->colour = colour;
        scissored = m_Scissor;
    }
    void SetScissorRect(const RectInt&) override { m_Scissor = true; }
    void DisableScissor() override { m_Scissor = false; }

    int32_t clears = 0;
    uint32_t bits = 0;
    ColorRGBAf colour;
    bool scissored = false;

private:
    bool m_Scissor = false;
};

// Stands for the render settings' sky: Clear asks only whether there is one, never reads it.
int gSkyStandIn = 0;
// The address is that of an int and not of a Material, so it may be compared with null but must
// never be dereferenced.
Material* TestSky(Camera&) { return reinterpret_cast<Material*>(&gSkyStandIn); }
}  // namespace

TEST_F(CameraTest, ClearBitsAndColourFollowTheClearFlagsTheSkyAndTheFullClearCapability)
{
    Camera& camera = Make();
    camera.SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    ClearKeepingDevice device;
    // Clear is given no device and works on the global one, so the recording device is installed
    // here. It is a local and has to be uninstalled before the test returns.
    SetGfxDevice(&device);
    // Empty braces leave the other hooks null, so the sky is the one thing these hooks supply.
    CameraRenderLoopHooks skyHooks{};
    skyHooks.skyboxMaterial = &TestSky;
    const ColorRGBAf background(0.25f, 0.5f, 0.75f, 1.0f), transparent(0, 0, 0, 0);
    struct Case
    {
        uint32_t clearFlags;
        bool sky, fullClear, colourOnly;
        int32_t clears;
        uint32_t bits;
        ColorRGBAf colour;
    };
    // Bit 1 is the colour, as the colour-only row shows, and 6 is the rest. A sky drops the colour
    // bit because it is drawn over the whole background; needsFullClear puts the bit back, with
    // transparent black as the colour. kDontClear makes no call at all, even when a full clear is
    // wanted.
    const Case cases[] = {
        {Camera::kSkybox, false, false, false, 1, 7, background},   // no sky: the background colour
        {Camera::kSkybox, true, false, false, 1, 6, transparent},   // the sky covers the colour
        {Camera::kSkybox, true, true, false, 1, 7, transparent},
        {Camera::kSolidColor, true, false, false, 1, 7, background},
        {Camera::kSolidColor, false, false, true, 1, 1, background},
        {Camera::kDepthOnly, false, false, false, 1, 6, background},
        {Camera::kDontClear, true, true, false, 0, 0, background},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.clearFlags << " sky " << c.sky << " full " << c.fullClear);
        SetCameraRenderLoopHooks(c.sky ? &skyHooks : nullptr);
        GetGraphicsCaps().needsFullClear = c.fullClear;
        camera.SetClearFlags(c.clearFlags);
        device.clears = 0;
        // Set to zero for each case, so the check for a positive time proves that this clear was
        // measured.
        device.GetFrameStats().clearTime = 0.0f;
        camera.Clear(c.colourOnly);
        ASSERT_EQ(device.clears, c.clears);
        // Nothing was cleared, so the device still holds the bits and colour of the case before.
        if (c.clears == 0)
            continue;
        EXPECT_EQ(device.bits, c.bits);
        EXPECT_EQ(device.colour.r, c.colour.r);
        EXPECT_EQ(device.colour.a, c.colour.a);
        // The clear has to run with a scissor set, so that it stays within the camera's own
        // rectangle.
        EXPECT_TRUE(device.scissored);
        EXPECT_GT(device.GetFrameStats().clearTime, 0.0f);
    }
    // The hooks, the capability and the device are global, and skyHooks and device are locals
    // about to go out of scope, so each is put back here.
    SetCameraRenderLoopHooks(nullptr);
    GetGraphicsCaps().needsFullClear = false;
    SetGfxDevice(nullptr);
}
