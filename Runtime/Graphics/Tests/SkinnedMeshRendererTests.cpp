// Skinned mesh renderers: bones as transforms bend the two-bone cylinder, blend-shape weights and
// their bounds check, the bounds of the skinned vertices, the render node drawing the skinned
// vertices, and meshes that cannot be skinned.
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Graphics/SkinnedMeshRenderer.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/AnimationInterface.h"
#include "Runtime/Graphics/SkinnedRendererRegistry.h"
#include "Runtime/Meshes/MeshSkinning.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Meshes/Tests/MeshFixture.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Builds small scenes around a two-bone cylinder and compares the skinned vertices, bounds, logs
// and recorded device calls with values worked out by hand. A base fixture owns the objects, the
// meshes and a spy device. One derived from it adds a fake animation module, so the same bend can
// come from bone transforms or from an animator's matrices. Most expectations rest on two
// vertices: 0 in the bottom ring, which the bend leaves alone, and 64 in the top ring, which it
// swings. Tests that create the registry, the job queue or a device of their own also take them
// down again before they end.
class SkinnedMeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object model has to know the renderer class before any object is made, so this comes
        // before all the Make helpers.
        StartRendererObjectModel({RendererTestClassEntry(137, "SkinnedMeshRenderer", 25, &SkinnedMeshRenderer::MakeRegistration)},
                                 true);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Objects go first, while the meshes they point at, the device and the object model are
        // all still there; each later step removes something the earlier ones may need.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        for (Mesh* mesh : m_Meshes)
        {
            // A mesh is cleaned up before it is deleted, and both happen while the device is still
            // set.
            mesh->MainThreadCleanup();
            Object::Delete(mesh);
        }
        SetGfxDevice(nullptr);
        StopObjectModel();
    }
    // Hands out a root object that TearDown destroys with its whole hierarchy. Anything later
    // parented under it must not be made here, or it would be destroyed twice.
    GameObject& Make(const char* name, std::initializer_list<const char*> components)
    {
        GameObject* go = CreateGameObjectWithComponents(name, components);
        m_Objects.push_back(go);
        return *go;
    }
    // The mesh belongs to the fixture until TearDown, so several renderers in a test may share
    // one. A test that deletes the mesh itself has to clear m_Meshes as well.
    Mesh& MakeCylinder(const char* name)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->SetName(name);
        FillTwoBoneCylinder(*mesh);
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    // The renderer over a cylinder with its two bones: the upper one at y = 1, a child of the lower
    // one, turned 90 degrees about z.
    SkinnedMeshRenderer& MakeBentCylinder(Mesh& mesh)
    {
        GameObject& body = Make("Body", {"Transform", "SkinnedMeshRenderer"});
        GameObject& lower = Make("Lower", {"Transform"});
        // A child goes with its parent's hierarchy, so it is not one of the objects destroyed.
        GameObject& upper = *CreateGameObjectWithComponents("Upper", {"Transform"});
        Transform& upperTransform = *static_cast<Transform*>(upper.GetTransform());
        upperTransform.SetParent(static_cast<Transform*>(lower.GetTransform()));
        upperTransform.SetLocalPosition(Vector3f(0, 1, 0));
        // The quaternion holds sin 45 and cos 45 degrees, a turn of 90 degrees about z that takes
        // (x, y) to (-y, x). Top vertex (0.5, 2, 0) is (0.5, 1, 0) from the joint, turns to (-1,
        // 0.5, 0), and with the joint's y = 1 added ends at (-1, 1.5, 0).
        upperTransform.SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
        SkinnedMeshRenderer& renderer = *body.QueryComponent<SkinnedMeshRenderer>();
        renderer.SetMesh(&mesh);
        // The order is that of the mesh's bone indices: 0 is the lower bone, 1 the upper. Neither
        // is a child of the renderer's object, so moving that object leaves them in place.
        const PPtr<Transform> bones[2] = {static_cast<Transform*>(lower.GetTransform()), &upperTransform};
        renderer.SetBones(bones, 2);
        renderer.SetQuality(4);
        return renderer;
    }
    // Reads a position out of the raw skinned bytes: 24 bytes a vertex with the position in the
    // first 12, so vertex 64 starts at byte 1536. The renderer must have been skinned on the CPU
    // before, since an empty output is not checked for.
    static Vector3f Position(const SkinnedMeshRenderer& renderer, uint32_t vertex)
    {
        Vector3f p;
        std::memcpy(&p, renderer.GetSkinnedVertices().data() + 24u * vertex, 12);
        return p;
    }
    static void ExpectNear(const Vector3f& expected, const Vector3f& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-5f);
        EXPECT_NEAR(expected.y, actual.y, 1e-5f);
        EXPECT_NEAR(expected.z, actual.z, 1e-5f);
    }

    // Declared as a member so that it outlives TearDown, which destroys the objects and meshes
    // using it before unsetting it.
    SpyGfxDevice m_Device;
    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
};

TEST_F(SkinnedMeshRendererTest, BonesBendTheCylinderAndTheBoundsHoldIt)
{
    Mesh& mesh = MakeCylinder("Cylinder");
    SkinnedMeshRenderer& renderer = MakeBentCylinder(mesh);
    // Both quality settings must give the same two positions, and the second pass also shows that
    // skinning again replaces the earlier output without adding to it.
    for (const int32_t quality : {4, 2})
    {
        SCOPED_TRACE(quality);
        renderer.SetQuality(quality);
        ASSERT_TRUE(renderer.SkinToOutput());
        // The size is checked with an assertion that stops the test, because Position reads from
        // the output without a range check.
        ASSERT_EQ(24u * mesh.GetVertexCount(), renderer.GetSkinnedVertices().size());
        // The bottom ring stays; the top ring's first vertex (0.5, 2, 0) swings to (-1, 1.5, 0).
        ExpectNear(Vector3f(0.5f, 0, 0), Position(renderer, 0));
        ExpectNear(Vector3f(-1, 1.5f, 0), Position(renderer, 64));
        AABB bounds;
        ASSERT_TRUE(renderer.CalculateRootLocalBounds(bounds));
        for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
            for (int axis = 0; axis < 3; ++axis)
            {
                // The box is widened by 1e-5 on each side, so rounding differences between the
                // bounds and the vertices do not count as a vertex outside.
                EXPECT_LE(bounds.GetMin()[axis] - 1e-5f, Position(renderer, v)[axis]) << v;
                EXPECT_GE(bounds.GetMax()[axis] + 1e-5f, Position(renderer, v)[axis]) << v;
            }
    }
    // Moving the renderer's own transform moves nothing: the vertices are in its space, and the
    // bones are where they are in the world.
    static_cast<Transform*>(renderer.GetGameObject().GetTransform())->SetPosition(Vector3f(0, 0, 3));
    // The renderer now stands at z = 3 and the bones at z = 0, so seen from the renderer the
    // bottom vertex lies at z = 0 - 3 = -3.
    ASSERT_TRUE(renderer.SkinToOutput());
    ExpectNear(Vector3f(0.5f, 0, -3), Position(renderer, 0));
}

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsAreCheckedAndApplied)
{
    Mesh& mesh = MakeCylinder("Cylinder");
    BlendShapeData& shapes = mesh.GetWritableBlendShapes();
    // Each vertex gets the same delta of 0.2 in z, with no change to the other two vectors, so the
    // expected lean is the same wherever it is measured.
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        shapes.vertices.push_back(BlendShapeVertex{Vector3f(0, 0, 0.2f), Vector3f(0, 0, 0), Vector3f(0, 0, 0), v});
    // One shape spans all the vertices, and one channel of one frame uses it. Its full weight is
    // 100, so a weight of 50 applies 50 / 100 = 0.5 of the delta.
    shapes.shapes.push_back(MeshBlendShape{0, mesh.GetVertexCount(), false, false});
    MeshBlendShapeChannel channel;
    channel.name = "lean";
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    SkinnedMeshRenderer& renderer = MakeBentCylinder(mesh);
    // Called before any weight is set, after the channel was added to the mesh; the size=1 in the
    // messages below is that one channel.
    renderer.UpdateCachedMesh();

    LogCapture log;
    // The two indices sit just outside each end of the valid range, which is 0 alone for a single
    // channel.
    renderer.SetBlendShapeWeight(-1, 10.0f);
    renderer.SetBlendShapeWeight(1, 10.0f);
    EXPECT_EQ(1u, log.CountOf("Array index (-1) is out of bounds (size=1)"));
    EXPECT_EQ(1u, log.CountOf("Array index (1) is out of bounds (size=1)"));
    EXPECT_EQ(renderer.GetInstanceID(), log.Messages()[0].instanceID);
    // Refused writes leave the weights as they were, still without an entry. The first accepted
    // write below is what gives the array a value.
    EXPECT_TRUE(renderer.GetBlendShapeWeights().empty());
    renderer.SetBlendShapeWeight(0, 50.0f);
    EXPECT_EQ(50.0f, renderer.GetBlendShapeWeight(0));
    // Reading outside the range gives 0 on either side, so a caller cannot tell it from a channel
    // whose weight is 0.
    EXPECT_EQ(0.0f, renderer.GetBlendShapeWeight(1));
    EXPECT_EQ(0.0f, renderer.GetBlendShapeWeight(-1));

    // Half the delta before the bones: the bottom ring leans by 0.1 in z, the top ring's turn
    // keeps z.
    ASSERT_TRUE(renderer.SkinToOutput());
    // 0.2 * 0.5 = 0.1 in z. The bend turns about z, so the top vertex keeps the same 0.1 while its
    // x and y swing.
    ExpectNear(Vector3f(0.5f, 0, 0.1f), Position(renderer, 0));
    ExpectNear(Vector3f(-1, 1.5f, 0.1f), Position(renderer, 64));
}

TEST_F(SkinnedMeshRendererTest, MeshesThatCannotBeSkinnedAreNotSkinned)
{
    Mesh& wide = MakeCylinder("Wide");
    const uint32_t streams[kMaxVertexStreams] = {0xBB, 0, 0, 0};
    // Lays the channels out in stream 0, which brings it to 64 bytes a vertex, the size named in
    // the message below and above the limit of 48.
    wide.ResizeVertices(wide.GetVertexCount(), 0xBB, 0, GetDefaultChannelFormats(), streams);
    SkinnedMeshRenderer& first = MakeBentCylinder(wide);
    Mesh& bad = MakeCylinder("BadBones");
    std::vector<BoneInfluence> skin(bad.GetSkin().begin(), bad.GetSkin().end());
    // The cylinder has two bones, so 0 and 1 are the valid indices and 5 points past them. One bad
    // influence is enough to refuse the whole mesh.
    skin[3].boneIndex[0] = 5;
    bad.SetSkin(skin.data(), static_cast<uint32_t>(skin.size()));
    SkinnedMeshRenderer& second = MakeBentCylinder(bad);

    // Starts after both renderers are set up, so the counts cover the two skinning attempts and
    // nothing logged while building.
    LogCapture log;
    EXPECT_FALSE(first.SkinToOutput());
    EXPECT_EQ(1u, log.CountOf("Mesh 'Wide': its skinned vertex stream holds 64 bytes a vertex, more than the 48 skinning "
                              "takes; it is drawn without skinning"));
    // Skinning fails as a whole instead of dropping the bad influence, and the message carries the
    // renderer's instance ID, not the mesh's.
    EXPECT_FALSE(second.SkinToOutput());
    EXPECT_EQ(1u, log.CountOf("Bone influences do not match bones."));
    EXPECT_EQ(second.GetInstanceID(), log.Messages().back().instanceID);
}
TEST_F(SkinnedMeshRendererTest, ItsNodeDrawsTheSkinnedVerticesInPlaceOfTheMeshs)
{
    Mesh& mesh = MakeCylinder("Cylinder");
    SkinnedMeshRenderer& bent = MakeBentCylinder(mesh);
    Mesh& wide = MakeCylinder("Wide");
    const uint32_t streams[kMaxVertexStreams] = {0xBB, 0, 0, 0};
    wide.ResizeVertices(wide.GetVertexCount(), 0xBB, 0, GetDefaultChannelFormats(), streams);
    SkinnedMeshRenderer& refused = MakeBentCylinder(wide);
    // Both renderers are listed as visible, so the missing node for the second one comes from the
    // refused skinning and not from culling.
    VisibleRendererListFixture visible(std::vector<SkinnedMeshRenderer*>{&bent, &refused});
    const RenderNodePrepareInput input = visible.Input();
    LogCapture log;
    RenderNodeQueue queue;
    RenderNodeQueue::PrepareFromCullResults(input, 0, queue);
    // The mesh that cannot be skinned makes no node.
    ASSERT_EQ(1u, queue.GetNodeCount());
    EXPECT_EQ(1u, log.CountOf("Mesh 'Wide': its skinned vertex stream holds 64 bytes a vertex, more than the 48 skinning "
                              "takes; it is drawn without skinning"));
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(kRendererSkinnedMesh, node.GetRendererType());
    const MeshNodeData& data = *static_cast<const MeshNodeData*>(node.typeData);
    // The node points at the renderer's own skinned data instead of a copy, so that data has to
    // stay alive as long as the node is used.
    ASSERT_EQ(bent.GetSkinnedRenderingData(), data.replacementStream);
    MeshBuffers buffers;
    // The request uses the mesh's own channel mask, and stream 0 of the answer must be the skinned
    // buffer. That is how a draw gets the bent vertices while going through the mesh.
    ASSERT_TRUE(data.GetMeshBuffers(mesh.GetChannelMask(), buffers));
    GfxBuffer* skinned = bent.GetSkinnedRenderingData()->GetVertexBuffer(0);
    EXPECT_EQ(skinned, buffers.streams[0].buffer);
    Vector3f top;
    // Reads the spy's stored bytes, which shows that the skinned vertices were uploaded as well as
    // computed. Vertex 64 starts at 24 * 64 = 1536.
    std::memcpy(&top, m_Device.GetBufferData(skinned) + 24u * 64, 12);
    ExpectNear(Vector3f(-1, 1.5f, 0), top);
}
TEST_F(SkinnedMeshRendererTest, TheRegistryHandsOutSlotsAndItsBits)
{
    // The registry has to exist before the renderers are made for them to take slots, here 0 and 1
    // in the order they were created.
    CreateSkinnedRendererRegistry();
    SkinnedRendererRegistry& registry = *SkinnedRendererRegistry::Get();
    Mesh& mesh = MakeCylinder("Cylinder");
    SkinnedMeshRenderer& first = MakeBentCylinder(mesh);
    SkinnedMeshRenderer& second = MakeBentCylinder(mesh);
    ASSERT_EQ(0, first.GetRegistrySlot());
    ASSERT_EQ(1, second.GetRegistrySlot());
    // Nothing needs an update until it is visible, updated offscreen or has a root bone.
    EXPECT_FALSE(registry.NeedsUpdate(0));
    struct Step
    {
        const char* name;
        void (*apply)(SkinnedMeshRenderer&);
        bool needsUpdate;
    };
    // The steps run in order on the same renderer, each starting from the state the one before
    // left. Visibility is cleared before the offscreen flag is tried, and that flag before the
    // root bone, so each step shows the effect of one cause alone.
    const Step steps[] = {
        {"visible", [](SkinnedMeshRenderer& r) { r.RendererBecameVisible(); }, true},
        {"invisible", [](SkinnedMeshRenderer& r) { r.RendererBecameInvisible(); }, false},
        {"offscreen", [](SkinnedMeshRenderer& r) { r.SetUpdateWhenOffscreen(true); }, true},
        {"not offscreen", [](SkinnedMeshRenderer& r) { r.SetUpdateWhenOffscreen(false); }, false},
        {"a root bone", [](SkinnedMeshRenderer& r) { r.SetRootBone(r.GetBones()[0]); }, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.apply(first);
        EXPECT_EQ(step.needsUpdate, registry.NeedsUpdate(0));
        // The second renderer is never touched by the steps, so a change in its answer would mean
        // that bits of one slot reach into another.
        EXPECT_FALSE(registry.NeedsUpdate(1));
    }
    // Only a visible (or offscreen) renderer is skinned; a root bone alone keeps the bounds current.
    dynamic_array<SkinnedMeshRenderer*> collected(MemLabel::TempAlloc);
    // At this point the first renderer has just its root bone left: NeedsUpdate(0) is true, yet
    // there is nothing to collect.
    registry.CollectForSkinning(collected);
    EXPECT_TRUE(collected.empty());
    second.RendererBecameVisible();
    registry.CollectForSkinning(collected);
    ASSERT_EQ(1u, collected.size());
    EXPECT_EQ(&second, collected[0]);
    // A renderer leaving the scene frees its slot with clear bits; the next one takes it.
    second.GetGameObject().SetActive(false);
    EXPECT_EQ(-1, second.GetRegistrySlot());
    EXPECT_EQ(nullptr, registry.GetRenderer(1));
    EXPECT_FALSE(registry.IsVisible(1));
    // The freed slot 1 is used again before a new slot 2 is opened. The second renderer was
    // visible when it left, so a bit left behind would make the third need an update at once.
    SkinnedMeshRenderer& third = MakeBentCylinder(mesh);
    EXPECT_EQ(1, third.GetRegistrySlot());
    EXPECT_FALSE(registry.NeedsUpdate(1));
    // Renderers still registered are told as well: the first one held slot 0 and now reports -1,
    // so it keeps no index into a registry that is gone.
    DestroySkinnedRendererRegistry();
    EXPECT_EQ(-1, first.GetRegistrySlot());
}

TEST_F(SkinnedMeshRendererTest, TheSkinningStageDeformsOnJobsAndKeepsTheBoundsOnTheBones)
{
    CreateSkinnedRendererRegistry();
    CreateJobQueue(4);
    Mesh& mesh = MakeCylinder("Cylinder");
    SkinnedMeshRenderer& shown = MakeBentCylinder(mesh);
    SkinnedMeshRenderer& hidden = MakeBentCylinder(mesh);
    shown.RendererBecameVisible();
    // Straighten the upper bone of the visible one after its bounds were made with the bend.
    Transform& upper = *shown.GetBones()[1];
    upper.SetLocalRotation(Quaternionf(0, 0, 0, 1));
    // While paused the stage does nothing.
    SetSkinningPauseQuery([] { return true; });
    SkinAll();
    EXPECT_TRUE(shown.GetSkinnedVertices().empty());
    SetSkinningPauseQuery(nullptr);
    SkinAll();
    DestroyJobQueue();
    // The visible renderer is skinned straight, the other one not at all.
    ASSERT_EQ(24u * mesh.GetVertexCount(), shown.GetSkinnedVertices().size());
    // With the upper bone's turn gone, the top vertex is back at its rest position (0.5, 2, 0)
    // instead of the bent (-1, 1.5, 0).
    ExpectNear(Vector3f(0.5f, 2, 0), Position(shown, 64));
    EXPECT_TRUE(hidden.GetSkinnedVertices().empty());
    // Its bounds follow the bones (the top ring at y = 2 again) and hold every skinned vertex.
    const AABB bounds = shown.GetTransformCache().localAABB;
    // Under the bend this top vertex stood at y = 1.5, and now it stands at 2. Bounds kept from
    // before the change would show up here.
    EXPECT_NEAR(2.0f, bounds.GetMax().y, 1e-4f);
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_LE(bounds.GetMin()[axis] - 1e-5f, Position(shown, v)[axis]) << v;
            EXPECT_GE(bounds.GetMax()[axis] + 1e-5f, Position(shown, v)[axis]) << v;
        }
    // Its node draws the vertices the stage made.
    std::vector<uint8_t> made(shown.GetSkinnedVertices().begin(), shown.GetSkinnedVertices().end());
    VisibleRendererListFixture visible(std::vector<SkinnedMeshRenderer*>{&shown});
    const RenderNodePrepareInput input = visible.Input();
    RenderNodeQueue queue;
    RenderNodeQueue::PrepareFromCullResults(input, 0, queue);
    ASSERT_EQ(1u, queue.GetNodeCount());
    EXPECT_EQ(0, std::memcmp(made.data(), m_Device.GetBufferData(shown.GetSkinnedRenderingData()->GetVertexBuffer(0)), made.size()));
    DestroySkinnedRendererRegistry();
}

// A device that skins on the GPU as far as the stage sees it: pose buffers keep their bone count,
// jobs are recorded, and a job whose destination is refused empties its pose buffer.
class GpuSkinningSpyDevice final : public SpyGfxDevice
{
public:
    // Gives the spy a way to set the bone count of a pose buffer. That count is the sign the stage
    // reads: 0 after a job means that the job was refused.
    struct Poses final : GPUSkinPoseBuffer
    {
        void Set(int32_t count) { m_BoneCount = count; }
    };
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override
    {
        m_Poses.push_back(std::make_unique<Poses>());
        return m_Poses.back().get();
    }
    // Deletes nothing, because m_Poses owns the buffers until the device is destroyed. Pose
    // pointers in recorded jobs therefore stay valid for the length of the test.
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*) override {}
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f*, int32_t boneCount) override
    {
        // Keeps the count and ignores the matrices. It also makes a buffer emptied by an earlier
        // refusal usable again the next time poses are written.
        static_cast<Poses*>(buffer)->Set(boneCount);
    }
    void SkinOnGPU(const GPUSkinJob& job) override
    {
        // A refused job is recorded too, so the number of jobs stays at three in a round where two
        // are counted as skinned.
        jobs.push_back(job);
        if (job.poses == refuse)
            static_cast<Poses*>(job.poses)->Set(0);
    }
    std::vector<GPUSkinJob> jobs;
    const GPUSkinPoseBuffer* refuse = nullptr;

private:
    std::vector<std::unique_ptr<Poses>> m_Poses;
};

TEST_F(SkinnedMeshRendererTest, TheStageIssuesItsGpuJobsAsOneBatchAndCountsThem)
{
    // A local device takes the fixture's place, so everything created on it has to be destroyed
    // before the test returns.
    GpuSkinningSpyDevice device;
    SetGfxDevice(&device);
    // The capabilities are shared by the whole process, so the old value is kept and put back at
    // the end for the tests that follow.
    const bool saved = GetGraphicsCaps().hasGPUSkinning;
    GetGraphicsCaps().hasGPUSkinning = true;
    CreateSkinnedRendererRegistry();
    Mesh& mesh = MakeCylinder("Cylinder");
    SkinnedMeshRenderer* renderers[3] = {&MakeBentCylinder(mesh), &MakeBentCylinder(mesh), &MakeBentCylinder(mesh)};
    for (SkinnedMeshRenderer* renderer : renderers)
        renderer->RendererBecameVisible();
    const uint32_t vertices = mesh.GetVertexCount();

    struct Round
    {
        const char* name;
        int32_t refused;   // the renderer whose job the device refuses, -1 none
        // One entry for each job in the order issued. The last alone is true, also when that job
        // is the one refused.
        std::vector<bool> lastFlags;
        uint32_t counted;   // renderers the GPU skinned
    };
    const Round rounds[] = {
        {"all on the GPU", -1, {false, false, true}, 3},
        {"the last refused", 2, {false, false, true}, 2},
    };
    for (const Round& round : rounds)
    {
        SCOPED_TRACE(round.name);
        device.jobs.clear();
        // Both the job list and the frame's counters start from zero, so each round's numbers
        // stand alone.
        device.GetFrameStats().ResetFrame();
        for (SkinnedMeshRenderer* renderer : renderers)
            renderer->SetSkinnedOutputCurrent(false);
        GPUSkinJob probe;
        device.refuse = nullptr;
        if (round.refused >= 0)
        {
            // Preparing a job shows which pose buffer belongs to this renderer, and the device is
            // then told to refuse that buffer. The probe itself is not issued, so it does not
            // appear among the recorded jobs.
            ASSERT_TRUE(renderers[round.refused]->PrepareGpuSkin(probe));
            device.refuse = probe.poses;
        }
        SkinAll();
        ASSERT_EQ(round.lastFlags.size(), device.jobs.size());
        for (size_t i = 0; i < device.jobs.size(); ++i)
        {
            EXPECT_EQ(round.lastFlags[i], device.jobs[i].lastOfBatch) << i;
            EXPECT_EQ(static_cast<int32_t>(vertices), device.jobs[i].vertexCount) << i;
        }
        const GfxDeviceStats::Frame& stats = device.GetFrameStats().frame;
        // Each accepted renderer counts as one mesh and one draw call, and its vertices count as
        // vertices and as primitives. In the second round that is 2 and 2 * vertices, since the
        // refused job adds nothing.
        EXPECT_EQ(round.counted, stats.gpuSkinnedMeshes);
        EXPECT_EQ(round.counted, stats.drawCalls);
        EXPECT_EQ(round.counted * vertices, stats.gpuSkinnedVertices);
        EXPECT_EQ(round.counted * vertices, stats.vertices);
        EXPECT_EQ(round.counted * vertices, stats.primitives);
        // A refused renderer is skinned on the CPU instead.
        for (int32_t r = 0; r < 3; ++r)
            EXPECT_EQ(r == round.refused, !renderers[r]->GetSkinnedVertices().empty()) << r;
    }
    DestroySkinnedRendererRegistry();
    GetGraphicsCaps().hasGPUSkinning = saved;
    // What lives on this device goes with it.
    for (GameObject* go : m_Objects)
        DestroyGameObjectHierarchy(*go);
    // Both lists are emptied because TearDown walks them and would otherwise destroy the same
    // objects and mesh again.
    m_Objects.clear();
    mesh.MainThreadCleanup();
    Object::Delete(&mesh);
    m_Meshes.clear();
    // The fixture's device is set again before the local one goes out of scope, so the global
    // pointer never refers to a destroyed device.
    SetGfxDevice(&m_Device);
}
}  // namespace

namespace
{
// An animation module of one skeleton: name hashes 100 (the root), 101 and 102 at indices 0, 1
// and 2, and the renderer's path "Body" at 0 too; index 2 stands at y = 1 turned 90 degrees about z.
// Animators are components of the class it names. Its skinning job is published while a test runs.
class FakeAnimation final : public IAnimation
{
public:
    const ClassType* animatorType = nullptr;
    // One entry per registration, an animator with its user data, so tests can see when a renderer
    // binds and when it lets go.
    std::vector<std::pair<Component*, void*>> callbacks;
    std::atomic<int32_t> matrixJobs{0};   // the skin matrices' job may run on a worker
    // Empty unless a test schedules a job into it, in which case GetAnimatorFence makes the skin
    // matrices depend on that job.
    JobFence evaluation;

    const ClassType* GetAnimatorType() const override { return animatorType; }
    // Maps each hash to its skeleton index, so {101, 102} gives {1, 2}. One unknown hash fails the
    // whole call, and the indices written before it are then not to be used.
    bool MatchSkeletonBones(Component&, const uint32_t* hashes, int32_t count, uint16_t* indexes) override
    {
        for (int32_t i = 0; i < count; ++i)
        {
            if (hashes[i] == CRC32::Compute("Body", 4))
                indexes[i] = 0;
            else if (hashes[i] < 100 || hashes[i] > 102)
                return false;
            else
                indexes[i] = static_cast<uint16_t>(hashes[i] - 100);
        }
        return true;
    }
    void RegisterPropertyBinding(const ClassType&, int32_t, const IAnimationBinding&) override {}
    JobFence GetAnimatorFence(Component&) override { return evaluation; }
    // Static because it is handed over as a plain function pointer, so it finds the module through
    // s_Current, which must be set whenever a job can run.
    static void SkinningJob(void* data)
    {
        AnimatorSkinningJobData& job = *static_cast<AnimatorSkinningJobData*>(data);
        ++s_Current->matrixJobs;
        // The columns are the images of x, y and z and then the translation: (0.5, 1, 0) goes to
        // 0.5 * (0, 1, 0) + 1 * (-1, 0, 0) + (0, 1, 0) = (-1, 1.5, 0), the same bend the bone
        // transforms give.
        const Matrix4x4f bent = MatrixFromColumns(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0));
        for (int32_t i = 0; i < job.boneCount; ++i)
        {
            // The matrix is chosen by skeleton index while the bind pose is taken by the mesh's
            // own bone number i. With indices {1, 2}, mesh bone 1 gets the bent matrix.
            const Matrix4x4f& bone = job.boneIndexes[i] == 2 ? bent : Matrix4x4f::identity;
            // A nonzero flag leaves the bind pose out, giving plain bone matrices. Otherwise the
            // bind pose is applied first, taking a vertex from mesh space to the bone's before the
            // bone moves it.
            if (job.skipRoot != 0)
                job.output[i] = bone;
            else
                MultiplyMatrices4x4(bone, job.sharedMeshData->m_BindPose[static_cast<size_t>(i)], job.output[i]);
        }
        // With release set the job owns its reference to the mesh data and its own memory. The
        // block is freed last because job refers to it, and nothing may read job afterwards.
        if (job.release != 0)
        {
            job.sharedMeshData->Release();
            VEXRA_FREE(MemLabel::TempJobAlloc, &job);
        }
    }
    void AddEventCallback(Component& animator, AnimatorEventCallback callback, void* userData) override
    {
        callbacks.emplace_back(&animator, userData);
        lastCallback = callback;
    }
    void TellBindingsCleared()
    {
        // Works on a copy because a callback may answer by removing itself through
        // RemoveEventCallback, which would change the list while it is being walked.
        const auto copy = callbacks;
        for (const auto& [animator, userData] : copy)
            lastCallback(userData, kAnimatorBindingsCleared);
    }
    AnimatorEventCallback lastCallback = nullptr;
    // Matches on the animator and the user data together, so renderers sharing one animator can
    // each remove their own entry.
    void RemoveEventCallback(Component& animator, AnimatorEventCallback, void* userData) override
    {
        std::erase(callbacks, std::make_pair(&animator, userData));
    }
    static inline FakeAnimation* s_Current = nullptr;
};

class SkinnedAnimatorTest : public SkinnedMeshRendererTest
{
protected:
    void SetUp() override
    {
        SkinnedMeshRendererTest::SetUp();
        // Makes a mesh filter count as the animator, so an ordinary component can stand in the
        // hierarchy for the renderer to find.
        m_Animation.animatorType = MeshFilter::GetClassTypeStatic();
        FakeAnimation::s_Current = &m_Animation;
        SetIAnimation(&m_Animation);
        SetAnimatorSkinningJob(&FakeAnimation::SkinningJob);
    }
    void TearDown() override
    {
        // The base goes first, so renderers are destroyed while the module they registered their
        // callbacks with is still installed.
        SkinnedMeshRendererTest::TearDown();
        SetIAnimation(nullptr);
        SetAnimatorSkinningJob(nullptr);
        FakeAnimation::s_Current = nullptr;
    }
    // A rig (its "animator" a mesh filter) with the renderer below it, over a cylinder whose bones
    // are named 101 and 102 and whose root is 100.
    SkinnedMeshRenderer& MakeAnimatedCylinder(Mesh& mesh)
    {
        const uint32_t hashes[2] = {101, 102};
        mesh.SetBoneNameHashes(hashes, 2, 100);
        GameObject& rig = Make("Rig", {"Transform", "MeshFilter"});
        GameObject& body = *CreateGameObjectWithComponents("Body", {"Transform", "SkinnedMeshRenderer"});
        // The renderer's object hangs below the rig, where a search upwards meets the mesh filter.
        // It is destroyed with the rig and so is not tracked separately. No bones are set, which
        // is what makes the renderer look for an animator.
        static_cast<Transform*>(body.GetTransform())->SetParent(static_cast<Transform*>(rig.GetTransform()));
        SkinnedMeshRenderer& renderer = *body.QueryComponent<SkinnedMeshRenderer>();
        renderer.SetMesh(&mesh);
        renderer.SetQuality(4);
        return renderer;
    }

    FakeAnimation m_Animation;
};

TEST_F(SkinnedAnimatorTest, ARendererWithoutBonesTakesThemFromTheAnimatorAbove)
{
    Mesh& mesh = MakeCylinder("Cylinder");
    SkinnedMeshRenderer& renderer = MakeAnimatedCylinder(mesh);
    ASSERT_TRUE(renderer.SkinToOutput());
    Component* animator = renderer.GetBoundAnimator();
    ASSERT_NE(nullptr, animator);
    EXPECT_TRUE(animator->Is<MeshFilter>());
    EXPECT_EQ((std::vector<uint16_t>{1, 2}),
              std::vector<uint16_t>(renderer.GetAnimatorBoneIndices().begin(), renderer.GetAnimatorBoneIndices().end()));
    EXPECT_EQ(0, renderer.GetAnimatorRootIndex());
    // Skinning asked for the matrices once. The bounds further down run a job of their own, which
    // takes the count to 2.
    EXPECT_EQ(1, m_Animation.matrixJobs);
    ASSERT_EQ(1u, m_Animation.callbacks.size());
    // The bend the animator's matrices give, as bone transforms would.
    ExpectNear(Vector3f(0.5f, 0, 0), Position(renderer, 0));
    ExpectNear(Vector3f(-1, 1.5f, 0), Position(renderer, 64));
    // The bounds from the animator's bone matrices hold every skinned vertex.
    AABB bounds;
    ASSERT_TRUE(renderer.CalculateRootLocalBounds(bounds));
    EXPECT_EQ(2, m_Animation.matrixJobs);
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_LE(bounds.GetMin()[axis] - 1e-5f, Position(renderer, v)[axis]) << v;
            EXPECT_GE(bounds.GetMax()[axis] + 1e-5f, Position(renderer, v)[axis]) << v;
        }
    // The bent top vertex lies at x = -1, so a box around it must reach past -0.9. Holding the
    // vertices alone would also be true of a box that is far too large or badly placed.
    EXPECT_LT(bounds.GetMin().x, -0.9f);

    // The animator's skeleton changed: the binding goes, and the next skin binds again.
    ASSERT_EQ(1u, m_Animation.callbacks.size());
    m_Animation.TellBindingsCleared();
    EXPECT_EQ(nullptr, renderer.GetBoundAnimator());
    // The renderer removed its callback when it dropped the binding, so binding again does not
    // leave two entries for one renderer.
    EXPECT_TRUE(m_Animation.callbacks.empty());
    ASSERT_TRUE(renderer.SkinToOutput());
    EXPECT_NE(nullptr, renderer.GetBoundAnimator());

    // Bones of its own take the place of the animator's.
    SetIAnimation(nullptr);
    renderer.ClearAnimatorBinding();
    // Having neither bones nor an animator is not a failure: skinning still returns true and the
    // rest positions come through.
    ASSERT_TRUE(renderer.SkinToOutput());
    EXPECT_EQ(nullptr, renderer.GetBoundAnimator());
    // Without an animation module: blend shapes only, the cylinder stands.
    ExpectNear(Vector3f(0.5f, 2, 0), Position(renderer, 64));
}

// At namespace scope because the job below is a lambda without captures, and atomic because the
// test thread sets it while the job polls it.
std::atomic<bool> gEvaluationReleased{false};

TEST_F(SkinnedAnimatorTest, TheSkinMatricesComeFromAJobBehindTheAnimatorsEvaluation)
{
    CreateJobQueue(2);
    Mesh& mesh = MakeCylinder("Cylinder");
    SkinnedMeshRenderer& renderer = MakeAnimatedCylinder(mesh);
    ASSERT_TRUE(renderer.SkinToOutput());   // binds the animator
    ASSERT_EQ(1, m_Animation.matrixJobs.load());
    // The animator's evaluation: a job that holds until it is let go (two seconds at most).
    gEvaluationReleased = false;
    // The loop ends after 2000 sleeps of one millisecond even if the flag is never set, so a
    // failed assertion cannot leave the job running forever.
    ScheduleJob(m_Animation.evaluation, [](void*) {
        for (int i = 0; i < 2000 && !gEvaluationReleased.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }, nullptr);
    // Asks for CPU output without GPU output, so the deformation can be run by hand below. The
    // returned info carries the fence of the matrix job.
    SkinDeformInfo* info = renderer.PrepareSkin(SkinnedMeshRenderer::kPrepareNoGpuOutput | SkinnedMeshRenderer::kPrepareCpuOutput);
    ASSERT_NE(nullptr, info);
    // The preparation did not wait for the evaluation: the matrix job waits behind it.
    EXPECT_EQ(1, m_Animation.matrixJobs.load());
    EXPECT_FALSE(info->fence.IsEmpty());
    // Let go before the deformation, which waits on the matrices and through them on this job;
    // otherwise it would stall until the loop runs out.
    gEvaluationReleased = true;
    DeformSkinnedMesh(*info);   // waits for the matrices first
    EXPECT_EQ(2, m_Animation.matrixJobs.load());
    ExpectNear(Vector3f(0.5f, 0, 0), Position(renderer, 0));
    ExpectNear(Vector3f(-1, 1.5f, 0), Position(renderer, 64));
    // Released after the deformation is done with it. The evaluation is then waited for before the
    // job queue it runs on is destroyed.
    ReleaseSkinDeformInfo(info);
    WaitForJobFence(m_Animation.evaluation);
    DestroyJobQueue();
}

TEST_F(SkinnedAnimatorTest, NameHashesThatAreNotOnePerBindPoseBindNothing)
{
    Mesh& mesh = MakeCylinder("Cylinder");
    SkinnedMeshRenderer& renderer = MakeAnimatedCylinder(mesh);
    const uint32_t one[1] = {101};
    // Replaced before the first skin, so no binding made with the two correct hashes exists yet.
    // One hash against two bind poses is the mismatch.
    mesh.SetBoneNameHashes(one, 1, 100);
    LogCapture log;
    ASSERT_TRUE(renderer.SkinToOutput());
    EXPECT_EQ(1u, log.CountOf("Bones do not match bindpose."));
    EXPECT_EQ(nullptr, renderer.GetBoundAnimator());
    ExpectNear(Vector3f(0.5f, 2, 0), Position(renderer, 64));
    // A bone hash the skeleton lacks binds the animator without indices: no bone skinning.
    const uint32_t unknown[2] = {101, 7};
    mesh.SetBoneNameHashes(unknown, 2, 100);
    ASSERT_TRUE(renderer.SkinToOutput());
    EXPECT_NE(nullptr, renderer.GetBoundAnimator());
    EXPECT_TRUE(renderer.GetAnimatorBoneIndices().empty());
    ExpectNear(Vector3f(0.5f, 2, 0), Position(renderer, 64));
    // Neither mismatch gets as far as asking for matrices, so the job never ran in this test.
    EXPECT_EQ(0, m_Animation.matrixJobs);
}

TEST_F(SkinnedAnimatorTest, BlendShapeCurvesBindToTheMeshsChannels)
{
    Mesh& mesh = MakeCylinder("Cylinder");
    BlendShapeData& shapes = mesh.GetWritableBlendShapes();
    for (const char* name : {"lean", "wide"})
    {
        MeshBlendShapeChannel channel;
        channel.name = name;
        // The hash is filled in by hand because a curve names its channel through a CRC32 of the
        // name, and the channels are made here without an importer to set it.
        channel.nameHash = CRC32::Compute(name, std::strlen(name));
        shapes.channels.push_back(channel);
    }
    SkinnedMeshRenderer& renderer = MakeBentCylinder(mesh);
    renderer.UpdateCachedMesh();
    const IAnimationBinding& binding = GetBlendShapeWeightBinding();
    struct Case
    {
        const char* attribute;
        bool pptr;
        int32_t channel;   // -1: not claimed, -2: claimed but not bound
    };
    const Case cases[] = {{"blendShape.wide", false, 1}, {"blendShape.lean", false, 0}, {"blendShape.wide", true, -1},
                          {"material._Color", false, -1}, {"blendShape.none", false, -2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        GenericBinding generic;
        // The kind of curve decides first: the same attribute that is claimed as a float is turned
        // down as an object reference, and so is an attribute without the blendShape prefix.
        const bool claimed = binding.GenerateBinding(core::string(c.attribute), c.pptr, generic);
        EXPECT_EQ(c.channel != -1, claimed);
        if (!claimed)
            continue;
        BoundCurve bound;
        bound.targetObject = &renderer;
        // A claimed name need not exist on this mesh. For blendShape.none no type comes back, and
        // bound must not be used for reading or writing.
        const ClassType* type = binding.BindValue(renderer, generic, bound);
        EXPECT_EQ(c.channel >= 0, type != nullptr);
        if (type == nullptr)
            continue;
        // The value depends on the channel, 41 for wide and 40 for lean, so a write that lands on
        // the other channel is noticed. It is read back from the renderer and through the binding.
        binding.SetFloatValue(bound, 40.0f + static_cast<float>(c.channel));
        EXPECT_EQ(40.0f + static_cast<float>(c.channel), renderer.GetBlendShapeWeight(c.channel));
        EXPECT_EQ(40.0f + static_cast<float>(c.channel), binding.GetFloatValue(bound));
    }
    EXPECT_EQ("blendShape.wide", binding.SerializedPropertyPathToCurveAttribute(renderer, "m_BlendShapeWeights.Array.data[1]"));
    // The mesh has two channels, so index 2 is the first one past the end and gives an empty
    // attribute.
    EXPECT_EQ("", binding.SerializedPropertyPathToCurveAttribute(renderer, "m_BlendShapeWeights.Array.data[2]"));
    GenericBinding second;
    // Here the attribute holds a channel index, not a name hash, and goes into the path as it is:
    // 1 becomes data[1].
    second.attribute = 1;
    EXPECT_EQ("m_BlendShapeWeights.Array.data[1]", binding.CurveAttributeToSerializedPath(second));
}
}  // namespace
