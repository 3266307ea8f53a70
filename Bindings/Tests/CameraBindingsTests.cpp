/*
 * Exercises the camera functions that managed scripts call and compares what they return with
 * three references: the native Camera behind the wrapper, the same maths done in glm, and a stub
 * ray-cast service that records what it was asked. The tests work on managed wrappers, turning to
 * the native object only to read state or destroy it. The fixture fixes the screen at 200 by 100,
 * so an aspect of 2 runs through the expected pixels, corners and projections. Screen size,
 * ray-cast service and 2D physics slot are process-wide, so whatever is changed there is put back
 * before the next test.
 */
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Physics2DInterface.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
class CameraBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        GetFixedSizeScreenManager().SetSize(200, 100);
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        // The screen manager outlives the fixture, so the size is set back to 0 by 0; otherwise
        // 200 by 100 would leak into tests that never asked for it.
        GetFixedSizeScreenManager().SetSize(0, 0);
    }
    // Returns the managed wrapper, since that is what the internal calls take; Native() leads back
    // to the component. Only the position is set, and the tests count on the unrotated camera
    // looking along +z.
    ScriptingObject* MakeCamera(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = MakeGameObject(name);
        TransformOf(gameObject).SetPosition(position);
        Component* camera = AddComponent(*gameObject, Camera::GetClassTypeStatic());
        return Wrap(camera);
    }
};

glm::vec3 ToGlm(const Vector3f& v) { return glm::vec3(v.x, v.y, v.z); }
}  // namespace

TEST_F(CameraBindingsTest, NamesResolveThroughTheTableWithAndWithoutParameterLists)
{
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Camera::get_fieldOfView"),
              reinterpret_cast<cv::InternalFunction>(&Camera_get_fieldOfView));
    // The two literals join into one name with its full parameter list, which must resolve to the
    // same kind of entry as the bare names around it.
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Camera::INTERNAL_CALL_ScreenPointToRay(VexraEngine.Camera,"
                                      "VexraEngine.Vector3&,VexraEngine.Ray&)"),
              reinterpret_cast<cv::InternalFunction>(&Camera_INTERNAL_CALL_ScreenPointToRay));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Camera::INTERNAL_set_rect"),
              reinterpret_cast<cv::InternalFunction>(&Camera_INTERNAL_set_rect));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Camera::INTERNAL_CALL_CalculateFrustumCornersInternal"),
              reinterpret_cast<cv::InternalFunction>(&Camera_INTERNAL_CALL_CalculateFrustumCornersInternal));
}

TEST_F(CameraBindingsTest, NullAndDestroyedThisRaiseEmptyNullReference)
{
    ScriptingObject* camera = MakeCamera("Gone", Vector3f(0, 0, 0));
    // Reading the default of 60 degrees first shows that the wrapper works, so the exceptions
    // below can only come from the destruction. The glm projection in the conversion test builds
    // on the same default.
    EXPECT_FLOAT_EQ(ICall_Camera_get_fieldOfView(camera), 60.0f);
    // Only the native object goes; the managed wrapper is still a valid pointer. The next call
    // thus tests a wrapper with nothing behind it, while the one after tests a null wrapper, and
    // both must raise the same exception with an empty message.
    DestroyObject(Native(camera));
    Vector3f out;
    const Vector3f in(0, 0, 1);
    EXPECT_MANAGED_THROW(ICall_Camera_INTERNAL_CALL_WorldToScreenPoint(camera, &in, &out), System::NullReferenceException, "");
    EXPECT_MANAGED_THROW(ICall_Camera_get_depth(static_cast<ScriptingObject*>(nullptr)), System::NullReferenceException, "");
}

TEST_F(CameraBindingsTest, ScriptPropertiesReachTheCamera)
{
    ScriptingObject* wrapper = MakeCamera("Eye", Vector3f(0, 0, 0));
    Camera& camera = *static_cast<Camera*>(Native(wrapper));
    ICall_Camera_set_fieldOfView(wrapper, 90.0f);
    ICall_Camera_set_nearClipPlane(wrapper, 0.5f);
    ICall_Camera_set_farClipPlane(wrapper, 100.0f);
    ICall_Camera_set_depth(wrapper, 2.0f);
    // As a signed int, -2 has the bits 0xFFFFFFFE: each layer but layer 0. The mask has to cross
    // to the unsigned native field and come back as -2 with no bit changed.
    ICall_Camera_set_cullingMask(wrapper, -2);
    ICall_Camera_set_orthographic(wrapper, false);
    ICall_Camera_set_clearFlags(wrapper, 2);
    EXPECT_EQ(camera.GetFieldOfView(), 90.0f);
    EXPECT_EQ(camera.GetNear(), 0.5f);
    EXPECT_EQ(camera.GetFar(), 100.0f);
    EXPECT_EQ(ICall_Camera_get_depth(wrapper), 2.0f);
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFEu);
    EXPECT_EQ(ICall_Camera_get_cullingMask(wrapper), -2);
    EXPECT_EQ(camera.GetClearFlags(), 2u);
    EXPECT_FALSE(ICall_Camera_get_orthographic(wrapper));
    const Rectf viewport{0.5f, 0.5f, 1.0f, 1.0f};
    ICall_Camera_INTERNAL_set_rect(wrapper, &viewport);
    Rectf pixels;
    ICall_Camera_INTERNAL_get_pixelRect(wrapper, &pixels);
    // The viewport starts at half the screen and is a full screen wide, so it would run past the
    // edge. Clipped to 200 by 100 it begins at (100, 50) and keeps 100 by 50 pixels, which still
    // gives the aspect of 2 checked next.
    EXPECT_EQ(pixels, (Rectf{100, 50, 100, 50}));
    EXPECT_FLOAT_EQ(ICall_Camera_get_aspect(wrapper), 2.0f);
    Matrix4x4f projection;
    ICall_Camera_INTERNAL_get_projectionMatrix(wrapper, &projection);
    // Element (1, 1) is 1 / tan(fov / 2), and tan(45 degrees) is 1. The aspect does not enter this
    // element, so the changed viewport leaves it alone.
    EXPECT_FLOAT_EQ(projection.Get(1, 1), 1.0f);  // fov 90
    const ColorRGBAf red(1, 0, 0, 1);
    ICall_Camera_INTERNAL_set_backgroundColor(wrapper, &red);
    EXPECT_EQ(camera.GetBackgroundColor(), red);
    {
        LogCapture log;
        ICall_Camera_set_depthTextureMode(wrapper, 4);
        // Asking for 4 reads back as 5, that is 4 | 1: bit 0 is on beside the requested bit.
        EXPECT_EQ(ICall_Camera_get_depthTextureMode(wrapper), 5);
        // A null source is reported through the log and raises no managed exception, unlike a null
        // camera as the first argument.
        ICall_Camera_CopyFrom(wrapper, static_cast<ScriptingObject*>(nullptr));
        EXPECT_TRUE(log.Contains("Camera to copy from must not be null"));
    }
}

TEST_F(CameraBindingsTest, ConversionsAgreeWithTheOracle)
{
    ScriptingObject* camera = MakeCamera("Eye", Vector3f(1, 2, -8));
    ICall_Camera_set_nearClipPlane(camera, 0.5f);
    ICall_Camera_set_farClipPlane(camera, 100.0f);
    // The engine's world is left-handed: the right-handed look-at's x axis comes out mirrored.
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) *
                           glm::lookAt(glm::vec3(1, 2, -8), glm::vec3(1, 2, -7), glm::vec3(0, 1, 0));
    // Must match the camera exactly: its default 60 degrees, 200 / 100 for the aspect, and the two
    // clip planes set above. Changing one side alone makes the comparisons below fail.
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 2.0f, 0.5f, 100.0f);
    const glm::vec4 viewport(0, 0, 200, 100);
    const Vector3f points[] = {{0, 0, 0}, {3, -1, 5}, {-2, 4, 20}};
    for (const Vector3f& p : points)
    {
        Vector3f screen;
        ICall_Camera_INTERNAL_CALL_WorldToScreenPoint(camera, &p, &screen);
        const glm::vec3 projected = glm::project(ToGlm(p), view, projection, viewport);
        EXPECT_NEAR(screen.x, projected.x, 2e-3f);
        EXPECT_NEAR(screen.y, projected.y, 2e-3f);
        // Screen z is the distance along the view axis in world units, not the window depth glm
        // yields, so it is checked by hand. With the camera at z -8, the point at z 5 gives 13.
        EXPECT_NEAR(screen.z, p.z + 8.0f, 1e-4f);
        Vector3f viewportPoint, back;
        ICall_Camera_INTERNAL_CALL_WorldToViewportPoint(camera, &p, &viewportPoint);
        EXPECT_NEAR(viewportPoint.x, projected.x / 200.0f, 1e-4f);
        // The way back needs the z that the forward call stored, as x and y alone fix only a line
        // of sight. The tolerance covers float error gathered over both conversions.
        ICall_Camera_INTERNAL_CALL_ViewportToWorldPoint(camera, &viewportPoint, &back);
        EXPECT_TRUE(Magnitude(back - p) < 5e-3f);
        ICall_Camera_INTERNAL_CALL_ScreenToWorldPoint(camera, &screen, &back);
        EXPECT_TRUE(Magnitude(back - p) < 5e-3f);
    }
    // Unprojection at depth 10 returns depth 10.
    const Vector3f deep(40, 70, 10);
    Vector3f world;
    ICall_Camera_INTERNAL_CALL_ScreenToWorldPoint(camera, &deep, &world);
    // The camera stands at z -8 and looks along +z, so depth 10 lands at -8 + 10 = 2 whatever the
    // pixel.
    EXPECT_NEAR(world.z, 2.0f, 1e-3f);
    // The picking ray follows the oracle's ray through the pixel.
    Ray ray;
    ICall_Camera_INTERNAL_CALL_ScreenPointToRay(camera, &deep, &ray);
    // Two window depths on the same pixel lie on one line of sight, so their difference gives the
    // direction of the ray. The depth of 10 in the point handed to the camera plays no part in
    // this reference.
    const glm::vec3 a = glm::unProject(glm::vec3(40, 70, 0.0f), view, projection, viewport);
    const glm::vec3 b = glm::unProject(glm::vec3(40, 70, 0.5f), view, projection, viewport);
    const glm::vec3 direction = glm::normalize(b - a);
    EXPECT_NEAR(ray.GetDirection().x, direction.x, 1e-4f);
    EXPECT_NEAR(ray.GetDirection().y, direction.y, 1e-4f);
    EXPECT_NEAR(ray.GetDirection().z, direction.z, 1e-4f);

    // Frustum corners into a managed array of four; a shorter one is refused.
    cv::Array<Vector3f>* corners = cv::Array<Vector3f>::New(4);
    const Rectf whole{0, 0, 1, 1};
    // At 90 degrees the half height at distance 1 is tan(45 degrees) = 1, and aspect 2 makes the
    // half width 2. The expected corners leave out the camera's position (1, 2, -8), so they are
    // relative to the camera.
    ICall_Camera_set_fieldOfView(camera, 90.0f);
    ICall_Camera_INTERNAL_CALL_CalculateFrustumCornersInternal(camera, &whole, 1.0f, Camera::kMonoEye, corners);
    EXPECT_TRUE(Near((*corners)[0], Vector3f(-2, -1, 1)));  // aspect 2
    EXPECT_TRUE(Near((*corners)[2], Vector3f(2, 1, 1)));
    EXPECT_MANAGED_THROW(ICall_Camera_INTERNAL_CALL_CalculateFrustumCornersInternal(camera, &whole, 1.0f, Camera::kMonoEye,
                                                                                   cv::Array<Vector3f>::New(3)),
                         System::ArgumentException, "outCorners minimum size is 4");
}

TEST_F(CameraBindingsTest, FrustumCornersCheckTheirArrayBeforeAnythingIsWritten)
{
    // Views the wrapper as its managed class, so this test goes through the methods a script would
    // call instead of the internal calls directly.
    auto* camera = static_cast<VexraEngine::Camera*>(MakeCamera("Eye", Vector3f(0, 0, 0)));
    camera->set_fieldOfView(90.0f);
    const Rectf whole{0, 0, 1, 1};
    const Vector3f untouched(7, 7, 7);
    EXPECT_MANAGED_THROW(camera->CalculateFrustumCorners(whole, 1.0f, Camera::kMonoEye, nullptr),
                         System::ArgumentNullException, "Value cannot be null.");
    try
    {
        camera->CalculateFrustumCorners(whole, 1.0f, Camera::kMonoEye, cv::Array<Vector3f>::New(3));
    }
    catch (System::ArgumentException* e)
    {
        EXPECT_EQ(Utf8Of(e->paramName), "outCorners");
    }
    const struct
    {
        int32_t length;
        bool written;
    } cases[] = {{0, false}, {3, false}, {4, true}, {6, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        cv::Array<Vector3f>* corners = cv::Array<Vector3f>::New(c.length);
        // The marker (7, 7, 7) cannot be mistaken for a result: the corners at distance 1 have x
        // of 2 or -2, y of 1 or -1 and z of 1.
        for (Vector3f& corner : *corners)
            corner = untouched;
        if (c.written)
            camera->CalculateFrustumCorners(whole, 1.0f, Camera::kMonoEye, corners);
        else
            EXPECT_MANAGED_THROW(camera->CalculateFrustumCorners(whole, 1.0f, Camera::kMonoEye, corners),
                                 System::ArgumentException, "outCorners minimum size is 4");
        // A slot keeps the marker if the call was refused or if it lies past the four corners.
        // With length 6, slots 0 to 3 change while 4 and 5 stay; with length 3 nothing may change.
        for (int32_t i = 0; i < c.length; ++i)
            EXPECT_EQ((*corners)[i] == untouched, !c.written || i >= 4) << i;
        if (c.written)
        {
            EXPECT_TRUE(Near((*corners)[2], Vector3f(2, 1, 1)));  // aspect 2, top right at z 1
        }
    }
}

TEST_F(CameraBindingsTest, TheRenderManagersCamerasAndTheCurrentOne)
{
    ASSERT_NE(GetRenderManager(), nullptr);
    ScriptingObject* first = MakeCamera("First", Vector3f(0, 0, 0));
    ScriptingObject* second = MakeCamera("Second", Vector3f(0, 0, 0));
    // Made later but given the lower depth, the second camera must come first in the array, which
    // tells depth order from creation order.
    ICall_Camera_set_depth(second, -1.0f);
    ASSERT_EQ(ICall_Camera_get_allCamerasCount(), 2);
    EXPECT_EQ(ICall_Camera_get_current(), nullptr);

    // Depth order; elements after the cameras keep their values; the count comes back.
    cv::Array<ScriptingObject*>* longer = cv::Array<ScriptingObject*>::New(3);
    (*longer)[2] = first;
    EXPECT_EQ(ICall_Camera_GetAllCameras(reinterpret_cast<System::Array*>(longer)), 2);
    EXPECT_EQ((*longer)[0], second);
    EXPECT_EQ((*longer)[1], first);
    // The slot was filled beforehand with a real camera, so clearing the tail to null would show
    // up here.
    EXPECT_EQ((*longer)[2], first);

    EXPECT_MANAGED_THROW(ICall_Camera_GetAllCameras(reinterpret_cast<System::Array*>(cv::Array<ScriptingObject*>::New(1))),
                         System::ArgumentException,
                         "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                         "Camera.allCamerasCount to get the needed size.");
    EXPECT_MANAGED_THROW(ICall_Camera_GetAllCameras(static_cast<System::Array*>(nullptr)), System::NullReferenceException,
                         "(null)");

    // A render on demand leaves no camera current.
    ICall_Camera_Render(first);
    EXPECT_EQ(ICall_Camera_get_current(), nullptr);
}

namespace
{
// A scene of one object straight ahead of the origin on +z, on its layer, up to five units away,
// seen by the 3D ray-cast service and the 2D physics alike: what the camera asks is kept for the
// test to read.
class OneObjectAhead final : public IRaycast, public IPhysics2D
{
public:
    // Counts and records the request before deciding, so a miss is visible too. A hit needs a
    // forward ray, a reach of at least 5 and the object's layer bit in the mask; layer 4, for
    // example, needs bit 16.
    GameObject* RaycastClosest(const Ray& ray, float distance, uint32_t layerMask) override
    {
        ++asks;
        lastDirection = ray.GetDirection();
        lastMask = layerMask;
        // An unnormalised (0, 0, 7) would pass this check as well; the tests catch it through the
        // length of lastDirection.
        const bool ahead = ray.GetDirection().z > 0.99f && distance >= 5.0f;
        return ahead && (layerMask & (1u << object->GetLayer())) != 0 ? object : nullptr;
    }
    GameObject* GetRayIntersection(const Ray& ray, float distance, uint32_t layerMask) override
    {
        return RaycastClosest(ray, distance, layerMask);
    }
    void SpriteTilingChanged(GameObject&, const SpriteTilingProperty&) override {}
    // Not owned. It has to be set before a forward ray is cast, since its layer is read then.
    GameObject* object = nullptr;
    int asks = 0;
    Vector3f lastDirection;
    uint32_t lastMask = 0;
};
}  // namespace

TEST_F(CameraBindingsTest, RaycastTryAsksTheServiceOnlyForARealRayAndTheCamerasLayers)
{
    ScriptingObject* wrapper = MakeCamera("Eye", Vector3f(0, 0, 0));
    OneObjectAhead scene;
    scene.object = MakeGameObject("Target");
    scene.object->SetLayer(4);
    ScriptingObject* target = Wrap(scene.object);
    const Vector3f origin(0, 0, 0);
    const Ray forward(origin, Vector3f(0, 0, 1));
    // The physics module's service is put back afterwards: later tests of the process cast through it.
    IRaycast* const physics = GetRaycastInterface();
    SetRaycastInterface(nullptr);
    EXPECT_EQ(ICall_Camera_INTERNAL_CALL_RaycastTry(wrapper, &forward, 10.0f, -1), nullptr)
        << "no service registered";
    SetRaycastInterface(&scene);
    struct Case
    {
        const char* what;
        Vector3f direction;
        float distance;
        uint32_t cullingMask;
        bool hits;
        // Expected number of requests to the service: 0 means the ray was turned down before
        // reaching it, 1 that the service was asked, whether it hit or not.
        int asks;
    };
    // Degenerate rays and distances, NaN included, must not reach the service, whereas a mask that
    // rules out the target still does. With culling mask 1 << 2, removing Ignore Raycast leaves an
    // empty mask, yet one request is expected.
    const Case cases[] = {
        {"unit direction", Vector3f(0, 0, 1), 10.0f, ~0u, true, 1},
        {"long direction is normalised", Vector3f(0, 0, 7), 10.0f, ~0u, true, 1},
        {"distance 0", Vector3f(0, 0, 1), 0.0f, ~0u, false, 0},
        {"distance below epsilon", Vector3f(0, 0, 1), 1e-8f, ~0u, false, 0},
        {"zero direction", Vector3f(0, 0, 0), 10.0f, ~0u, false, 0},
        {"tiny direction", Vector3f(0, 0, 1e-6f), 10.0f, ~0u, false, 0},
        {"NaN distance", Vector3f(0, 0, 1), std::nanf(""), ~0u, false, 0},
        {"only Ignore Raycast is culled", Vector3f(0, 0, 1), 10.0f, 1u << 2, false, 1},
        {"the hit layer is culled", Vector3f(0, 0, 1), 10.0f, ~(1u << 4), false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        scene.asks = 0;
        ICall_Camera_set_cullingMask(wrapper, static_cast<int32_t>(c.cullingMask));
        const Ray ray(origin, c.direction);
        // The last argument is 0 here, yet the first cases hit on layer 4, so the layers come from
        // the camera's own masks and not from this argument.
        ScriptingObject* hit = ICall_Camera_INTERNAL_CALL_RaycastTry(wrapper, &ray, c.distance, 0);
        EXPECT_EQ(hit, c.hits ? target : nullptr);
        EXPECT_EQ(scene.asks, c.asks);
        // When the service was not asked, lastDirection and lastMask still hold values from an
        // earlier case, so they are read only after a request.
        if (c.asks > 0)
        {
            EXPECT_FLOAT_EQ(Magnitude(scene.lastDirection), 1.0f);
            EXPECT_EQ(scene.lastMask & (1u << 2), 0u) << "Ignore Raycast is never asked for";
        }
    }
    ICall_Camera_set_cullingMask(wrapper, -1);
    ICall_Camera_set_eventMask(wrapper, 1 << 3);   // the event mask narrows the layers too
    EXPECT_EQ(ICall_Camera_INTERNAL_CALL_RaycastTry(wrapper, &forward, 10.0f, -1), nullptr);
    // All culling layers combined with event mask 8 leave exactly 8. The target on layer 4 has bit
    // 16, hence the null result above.
    EXPECT_EQ(scene.lastMask, 1u << 3);
    // The registered pointer refers to the local scene, so it has to be replaced before this
    // function returns.
    SetRaycastInterface(physics);
}

TEST_F(CameraBindingsTest, RaycastTry2DAsksThe2DPhysicsOnlyForARealRayAndTheCamerasLayers)
{
    ScriptingObject* wrapper = MakeCamera("Eye", Vector3f(0, 0, 0));
    OneObjectAhead world;
    world.object = MakeGameObject("Sprite");
    world.object->SetLayer(4);
    ScriptingObject* target = Wrap(world.object);
    const Vector3f origin(0, 0, 0);
    const Ray forward(origin, Vector3f(0, 0, 1));
    EXPECT_EQ(ICall_Camera_INTERNAL_CALL_RaycastTry2D(wrapper, &forward, 10.0f, -1), nullptr)
        << "empty 2D physics slot";
    SetIPhysics2D(&world);
    struct Case
    {
        const char* what;
        Vector3f direction;
        float distance;
        uint32_t cullingMask;
        uint32_t eventMask;
        bool hits;
        int asks;
    };
    const Case cases[] = {
        {"unit direction", Vector3f(0, 0, 1), 10.0f, ~0u, ~0u, true, 1},
        {"long direction is normalised", Vector3f(0, 0, 7), 10.0f, ~0u, ~0u, true, 1},
        {"too short to reach", Vector3f(0, 0, 1), 3.0f, ~0u, ~0u, false, 1},
        {"distance 0", Vector3f(0, 0, 1), 0.0f, ~0u, ~0u, false, 0},
        {"NaN distance", Vector3f(0, 0, 1), std::nanf(""), ~0u, ~0u, false, 0},
        {"zero direction", Vector3f(0, 0, 0), 10.0f, ~0u, ~0u, false, 0},
        {"tiny direction", Vector3f(0, 0, 1e-6f), 10.0f, ~0u, ~0u, false, 0},
        {"only Ignore Raycast is culled", Vector3f(0, 0, 1), 10.0f, 1u << 2, ~0u, false, 1},
        {"the hit layer is culled", Vector3f(0, 0, 1), 10.0f, ~(1u << 4), ~0u, false, 1},
        {"the event mask leaves out the hit layer", Vector3f(0, 0, 1), 10.0f, ~0u, 1u << 3, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        world.asks = 0;
        ICall_Camera_set_cullingMask(wrapper, static_cast<int32_t>(c.cullingMask));
        ICall_Camera_set_eventMask(wrapper, static_cast<int32_t>(c.eventMask));
        const Ray ray(origin, c.direction);
        EXPECT_EQ(ICall_Camera_INTERNAL_CALL_RaycastTry2D(wrapper, &ray, c.distance, 0), c.hits ? target : nullptr);
        EXPECT_EQ(world.asks, c.asks);
        if (c.asks > 0)
        {
            EXPECT_FLOAT_EQ(Magnitude(world.lastDirection), 1.0f);
            // Checks the whole mask, not just one bit. Both masks full give 0xFFFFFFFB; event mask
            // 1 << 3 gives 8; culling mask 1 << 2 gives 0.
            EXPECT_EQ(world.lastMask, c.cullingMask & c.eventMask & ~(1u << 2));
        }
    }
    // Empties the slot again, both because world is a local object and because this test itself
    // starts by expecting an empty slot.
    SetIPhysics2D(nullptr);
}

TEST_F(CameraBindingsTest, MainHdrStereoEyeAndAnExactCameraArray)
{
    ScriptingObject* plain = MakeCamera("Plain", Vector3f(0, 0, 0));
    EXPECT_EQ(ICall_Camera_get_main(), nullptr);
    ScriptingObject* tagged = MakeCamera("Tagged", Vector3f(0, 0, 0));
    static_cast<Component*>(Native(tagged))->GetGameObject().SetTag(5);   // "MainCamera"
    EXPECT_EQ(ICall_Camera_get_main(), tagged);
    static_cast<Camera*>(Native(tagged))->SetEnabled(false);
    EXPECT_EQ(ICall_Camera_get_main(), nullptr) << "only an enabled camera is the main one";

    // Goes on, off and on again, so a setter that ignores either value is noticed whatever the
    // default. Both getters must follow the one setter.
    for (bool allow : {true, false, true})
    {
        ICall_Camera_set_allowHDR(plain, allow);
        EXPECT_EQ(ICall_Camera_get_hdr(plain) != 0, allow);
        EXPECT_EQ(ICall_Camera_get_allowHDR(plain) != 0, allow);
    }
    EXPECT_EQ(ICall_Camera_get_stereoActiveEye(plain), 2);

    // The count is asked for, not written down, as one of the two cameras has just been disabled.
    // An array of precisely that length is the smallest that must be accepted, and each slot has
    // to be filled.
    const int32_t count = ICall_Camera_get_allCamerasCount();
    cv::Array<ScriptingObject*>* exact = cv::Array<ScriptingObject*>::New(count);
    EXPECT_EQ(ICall_Camera_GetAllCameras(reinterpret_cast<System::Array*>(exact)), count);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_NE((*exact)[i], nullptr);
}
