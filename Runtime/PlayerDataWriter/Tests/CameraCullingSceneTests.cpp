// Camera culling over a written and loaded scene: two cameras (depths 0 and 1, the second on the
// upper right quarter) over a grid of cubes, each camera's visible list against a brute-force test
// of the same bounds with its layer mask and per-layer distances; the same culling and node
// queues on 1, 2 and 8 workers; and cameras loaded with bad values that are mended or skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"

namespace
{
using scenetest::FindByName;

// A unit cube centred on its origin. BruteForce relies on this with its half extent of 0.5, so a
// change of size here must be made there as well.
constexpr const char* kCubeMesh =
    "Mesh name=\"cube\"\nvertices\n"
    "-0.5 -0.5 -0.5\n0.5 -0.5 -0.5\n0.5 0.5 -0.5\n-0.5 0.5 -0.5\n"
    "-0.5 -0.5 0.5\n0.5 -0.5 0.5\n0.5 0.5 0.5\n-0.5 0.5 0.5\n"
    "submesh triangles\n0 2 1\n0 3 2\n4 5 6\n4 6 7\n0 1 5\n0 5 4\n2 3 7\n2 7 6\n1 2 6\n1 6 5\n0 4 7\n0 7 3\n";

// 9 x 5 x 9 cubes, x from -12.2 to 11.8, y from -6.1 to 5.9, z from 0.3 to 40.3; cube i is on
// layer i % 4.
constexpr int32_t kCubeCount = 9 * 5 * 9;
// The index runs along x first, then y, then z. Cube 50 has steps 5, 0 and 1 and so lies at (2.8,
// -6.1, 5.3). Both the scene text and BruteForce take positions from here, which keeps the
// expected answer in step with the loaded scene.
Vector3f CubePosition(int32_t i)
{
    return Vector3f(static_cast<float>(i % 9) * 3.0f - 12.2f, static_cast<float>((i / 9) % 5) * 3.0f - 6.1f,
                    static_cast<float>(i / 45) * 5.0f + 0.3f);
}
std::string CubeName(int32_t i) { return Format("Cube%d", i).c_str(); }

// Gives each test its own source folder, from which Load writes a scene, builds the bundle and
// loads it. Tests create the job queue themselves, with the worker count they need, before they
// call Load; TearDown destroys whichever queue is left.
class CameraCullingSceneTest : public PlayerClassesTest
{
protected:
    void SetUp() override
    {
        PlayerClassesTest::SetUp();
        CreateFileSystem();
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vexra-culling-scene-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Sources = pattern;
        ASSERT_TRUE(Write(kCubeMesh, "cube.mesh"));
        ASSERT_TRUE(Write("Ground\n", "level1.scene"));   // the bundle's second scene
    }
    void TearDown() override
    {
        // The scene goes first, then its source folder, and the file system only after the folder
        // has been deleted.
        if (m_Loaded)
            scenetest::UnloadWrittenBundle(m_Bundle);
        DeleteFileOrDirectory(core::string(m_Sources.c_str()));
        DestroyFileSystem();
        if (JobQueueExists())
            DestroyJobQueue();
        PlayerClassesTest::TearDown();
    }
    bool Write(const std::string& text, const char* name)
    {
        return WriteBytesToFile(text.data(), text.size(), core::string((m_Sources + "/" + name).c_str()));
    }
    // Writes the camera text followed by one object per cube, then loads the result and fills
    // m_Cubes. It returns void because the ASSERT macros need that.
    void Load(const std::string& cameras, bool withCubes = true)
    {
        std::string scene = cameras;
        for (int32_t i = 0; withCubes && i < kCubeCount; ++i)
        {
            const Vector3f p = CubePosition(i);
            scene += Format("%s @%g,%g,%g\n+ MeshFilter mesh=\"cube.mesh\"\n+ MeshRenderer\n", CubeName(i).c_str(), p.x, p.y, p.z).c_str();
        }
        ASSERT_TRUE(Write(scene, "level0.scene"));
        core::string error;
        // Set before Create, so TearDown also unloads after a bundle or scene that failed halfway.
        m_Loaded = true;
        ASSERT_TRUE(m_Bundle.Create(core::string(m_Sources.c_str()), error)) << error.c_str();
        ASSERT_TRUE(scenetest::LoadFirstScene(m_Bundle));
        for (int32_t i = 0; withCubes && i < kCubeCount; ++i)
        {
            GameObject* cube = FindByName(CubeName(i).c_str());
            ASSERT_NE(cube, nullptr);
            // The scene text gives no layers, so they are set after loading. The rule i % 4 is
            // repeated in BruteForce and must stay the same in both.
            cube->SetLayer(static_cast<uint32_t>(i % 4));
            // The renderer takes its layer into the scene when it (re-)enters it.
            MeshRenderer* renderer = cube->QueryComponent<MeshRenderer>();
            renderer->SetEnabled(false);
            renderer->SetEnabled(true);
            // Added in cube order, so an index into m_Cubes is also the cube's number for
            // CubePosition and its layer.
            m_Cubes.push_back(renderer);
        }
    }
    Camera& CameraNamed(const char* name)
    {
        GameObject* object = FindByName(name);
        EXPECT_NE(object, nullptr);
        return *object->QueryComponent<Camera>();
    }

    // Path of the temporary folder, without a trailing slash; Write adds one.
    std::string m_Sources;
    SampleBundleFolder m_Bundle;
    bool m_Loaded = false;
    // Plain pointers to components of the loaded scene, usable only until TearDown unloads it.
    std::vector<MeshRenderer*> m_Cubes;
};

// A mask of -1 has every layer bit set, while 7 has bits 0 to 2, so the overlay never lists cubes
// of layer 3. The main camera's far plane lies at z = -10 + 45 = 35: the row at 35.3 still touches
// it with its front face at 34.8, and the row at 40.3 is cut off. The overlay reaches z = 48,
// beyond the whole grid.
constexpr const char* kTwoCameras =
    "Main @0,0,-10\n"
    "+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=45 depth=0 cullingMask=-1\n"
    "Overlay @2,1,-12\n"
    "+ Camera fieldOfView=40 nearClipPlane=1 farClipPlane=60 depth=1 rectX=0.5 rectY=0.5 rectWidth=0.5 "
    "rectHeight=0.5 cullingMask=7\n";

// The brute-force answer: the cubes (indices into m_Cubes) whose box touches all six planes of
// the camera's world-to-clip matrix, whose layer is in the mask and within its cull distance.
std::vector<int32_t> BruteForce(Camera& camera, const std::vector<MeshRenderer*>& cubes)
{
    const Matrix4x4f& m = camera.GetWorldToClipMatrix();
    Vector4f rows[4];
    for (int r = 0; r < 4; ++r)
        rows[r] = m.GetRow(r);
    // A point is inside the clip volume when x, y and z each lie between -w and w. Each of those
    // six conditions is a sum or difference of the w row and another row, which gives plane
    // equations in world space with the inside positive.
    const Vector4f raw[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                             rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
    const Vector3f eye = camera.GetPosition();
    const Vector3f forward = static_cast<Transform*>(camera.GetGameObject().GetTransform())->TransformDirection(Vector3f(0, 0, 1));
    std::vector<int32_t> out;
    for (int32_t i = 0; i < static_cast<int32_t>(cubes.size()); ++i)
    {
        const Vector3f c = CubePosition(i);
        const int32_t layer = i % 4;
        if ((camera.GetCullingMask() & (1u << layer)) == 0)
            continue;
        bool inside = true;
        for (const Vector4f& p : raw)
        {
            const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            // How far the cube extends from its centre along the plane's normal. For the normal
            // (0.6, 0, 0.8) that is 0.5 * 1.4 = 0.7. Adding it tests the corner farthest inside,
            // so a cube is dropped only when it lies wholly behind one plane.
            const float reach = 0.5f * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
            inside = inside && (p.x * c.x + p.y * c.y + p.z * c.z + p.w + reach) / length >= 0.0f;
        }
        const float limit = camera.GetLayerCullDistances()[layer];
        // A distance of 0 means that the layer has no limit of its own, only the frustum.
        if (inside && limit != 0.0f)
        {
            // The spherical test measures from the eye to the cube's centre and ignores its size.
            // The planar one takes the depth of the cube's nearest point along the view direction.
            // For the main camera at z = -10 with limit 20, a cube at z = 10.3 has depth 20.3 -
            // 0.5 = 19.8 and stays, while one at 15.3 has 24.8 and goes.
            if (camera.GetLayerCullSpherical())
                inside = SqrMagnitude(c - eye) <= limit * limit;
            else
                inside = Dot(c - eye, forward) - 0.5f * (std::fabs(forward.x) + std::fabs(forward.y) + std::fabs(forward.z)) <= limit;
        }
        if (inside)
            out.push_back(i);
    }
    return out;
}

// The cubes of a cull's dynamic list, as indices into cubes, sorted.
std::vector<int32_t> Culled(const CullResults& results, const std::vector<MeshRenderer*>& cubes)
{
    std::vector<int32_t> out;
    const VisibleRendererList& list = results.GetVisibleList(kRendererSourceDynamic);
    for (uint32_t i = 0; i < list.count; ++i)
    {
        // The visible list holds indices into the node array of the same source, so both must be
        // taken with kRendererSourceDynamic.
        const SceneNode& node = results.sceneParameters.sources[kRendererSourceDynamic].nodes[list.indices[i]];
        const auto at = std::find(cubes.begin(), cubes.end(), static_cast<const BaseRenderer*>(node.renderer));
        // Renderers that are not among the cubes are skipped rather than counted as a mismatch.
        if (at != cubes.end())
            out.push_back(static_cast<int32_t>(at - cubes.begin()));
    }
    // BruteForce returns ascending indices, while the cull list has an order of its own, so
    // sorting makes the two comparable.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(CameraCullingSceneTest, EachCameraListsExactlyTheCubesInItsFrustumMaskAndDistances)
{
    CreateJobQueue(4);
    Load(kTwoCameras);
    Camera& main = CameraNamed("Main");
    Camera& overlay = CameraNamed("Overlay");
    EXPECT_EQ(overlay.GetDepth(), 1.0f);
    // Per-layer distances: planar on the main camera (layer 2 at 20), spherical on the overlay
    // (layer 1 within 30 of its position).
    float mainDistances[Camera::kNumLayers] = {};
    // The other entries stay 0, so just this one layer gets a distance limit.
    mainDistances[2] = 20.0f;
    main.SetLayerCullDistances(mainDistances);
    float overlayDistances[Camera::kNumLayers] = {};
    overlayDistances[1] = 30.0f;
    overlay.SetLayerCullDistances(overlayDistances);
    overlay.SetLayerCullSpherical(true);

    for (Camera* camera : {&main, &overlay})
    {
        CullResults results;
        camera->CullWithFlags(results, 0);
        ASSERT_TRUE(results.IsCullingDone());
        const std::vector<int32_t> expected = BruteForce(*camera, m_Cubes);
        EXPECT_EQ(Culled(results, m_Cubes), expected) << camera->GetGameObject().GetName();
        // These two bounds keep the comparison meaningful: two empty lists, or two lists with
        // every cube, would agree without showing that anything was culled.
        EXPECT_GT(expected.size(), 20u);
        EXPECT_LT(expected.size(), static_cast<size_t>(kCubeCount));
        // Every visible mesh renderer became a render node.
        SharedRendererScene* shared = results.GetOrCreateSharedRendererScene();
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->GetRenderNodeQueue().GetNodeCount(), expected.size());
    }
    // The overlay sees fewer layers through a narrower view than the main camera.
    EXPECT_LT(BruteForce(overlay, m_Cubes).size(), BruteForce(main, m_Cubes).size());
}

TEST_F(CameraCullingSceneTest, OneTwoAndEightWorkersGiveTheSameListsAndNodes)
{
    // Load runs with this queue. The loop then replaces it for each worker count, while the scene
    // stays loaded throughout.
    CreateJobQueue(1);
    Load(kTwoCameras);
    Camera& main = CameraNamed("Main");
    float distances[Camera::kNumLayers] = {};
    distances[3] = 25.0f;
    main.SetLayerCullDistances(distances);
    std::vector<int32_t> firstList;
    std::vector<const BaseRenderer*> firstNodes;
    for (int32_t workers : {1, 2, 8})
    {
        if (JobQueueExists())
            DestroyJobQueue();
        CreateJobQueue(workers);
        // Makes sure that the queue really has the requested number of threads, as the comparison
        // would otherwise say nothing about that count.
        ASSERT_EQ(GetJobQueueThreadCount(), workers);
        CullResults results;
        main.CullWithFlags(results, 0);
        ASSERT_TRUE(results.IsCullingDone());
        const VisibleRendererList& list = results.GetVisibleList(kRendererSourceDynamic);
        // Copied because results ends with this pass of the loop, while the first list is needed
        // for the later ones. It is not sorted, so the order has to match across worker counts and
        // not just the set.
        std::vector<int32_t> indices(list.indices, list.indices + list.count);
        const RenderNodeQueue& queue = results.GetOrCreateSharedRendererScene()->GetRenderNodeQueue();
        std::vector<const BaseRenderer*> nodes;
        for (size_t i = 0; i < queue.GetNodeCount(); ++i)
            nodes.push_back(queue.GetNode(i).renderer);
        // The run with one worker sets the reference, so 1 must stay first in the list of counts.
        if (workers == 1)
        {
            firstList = indices;
            firstNodes = nodes;
            EXPECT_GT(indices.size(), 50u);
            continue;
        }
        EXPECT_EQ(indices, firstList) << workers << " workers";
        EXPECT_EQ(nodes, firstNodes) << workers << " workers";
    }
}

TEST_F(CameraCullingSceneTest, CamerasWithBadValuesAreMendedOrSkippedAndCullingCompletes)
{
    CreateJobQueue(2);
    // Declared before Load, so that messages logged while the cameras are loaded are captured too.
    LogCapture log;
    // The scene sources take finite numbers only: the NaN field of view is put in as the loaded
    // value and goes through the same after-load check (CheckConsistency) as the others.
    Load("NaNFov\n+ Camera\n"
         "ZeroNear\n+ Camera nearClipPlane=0 farClipPlane=50\n"
         "FarBelowNear\n+ Camera nearClipPlane=5 farClipPlane=1\n"
         "UnknownPath\n+ Camera renderingPath=42\n"
         "ZeroViewport\n+ Camera rectWidth=0 rectHeight=0\n",
         false);
    Camera& nanFov = CameraNamed("NaNFov");
    nanFov.SetFieldOfView(std::numeric_limits<float>::quiet_NaN());
    nanFov.CheckConsistency();
    size_t mended = 0;
    for (const auto& message : log.Messages())
        mended += message.message.find("Camera") != std::string::npos || message.message.find("camera") != std::string::npos;
    EXPECT_GE(mended, 1u);
    struct Case
    {
        const char* name;
        // Whether the cull is expected to complete. Only the camera with an empty viewport is
        // expected to be skipped; the others must cull with their mended values.
        bool culled;
    };
    for (const Case& c : {Case{"NaNFov", true}, Case{"ZeroNear", true}, Case{"FarBelowNear", true},
                          Case{"UnknownPath", true}, Case{"ZeroViewport", false}})
    {
        Camera& camera = CameraNamed(c.name);
        // These checks also hold for the skipped camera: its field of view, planes and rendering
        // path must be valid even though it draws to no area.
        EXPECT_TRUE(std::isfinite(camera.GetFieldOfView())) << c.name;
        EXPECT_GT(camera.GetNear(), 0.0f) << c.name;
        EXPECT_GT(camera.GetFar(), camera.GetNear()) << c.name;
        EXPECT_LE(camera.GetRenderingPath(), Camera::kRenderingPathMax) << c.name;
        CullResults results;
        camera.CullWithFlags(results, 0);
        EXPECT_EQ(results.IsCullingDone(), c.culled) << c.name;
        EXPECT_LE(results.cameraParameters.cullingPlaneCount, 6);
    }
    // Checked after all the culls, so neither a completed nor a skipped one may leave the renderer
    // scene locked.
    EXPECT_FALSE(GetRendererScene().IsLocked());
}
}  // namespace
