// Render-node preparation: empty input, types without callbacks flattened on the main thread,
// job-made nodes with materials still loading deferred behind them, the same queue on 1, 2 and 8
// workers, projector nodes in render-queue order, references released once, page exhaustion, and
// the node's common part and job-safe materials.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/RenderLoop/LightProbes.h"
#include "Runtime/RenderLoop/Tests/ProbeInterpolation.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/LODGroupManager.h"

namespace
{
// A renderer without a component: its materials, layer and type as the test sets them.
class NodeRenderer : public BaseRenderer
{
public:
    // The x translation doubles as a tag: Scene::Add passes the renderer's ordinal, and tests read
    // it back from a node's world matrix to tell which renderer made it.
    explicit NodeRenderer(int32_t type, float x = 0.0f) : BaseRenderer(type)
    {
        GetTransformCache().worldMatrix.SetTranslate(Vector3f(x, 0, 0));
    }
    int32_t GetLayer() const override { return layer; }
    int32_t GetMaterialCount() const override { return static_cast<int32_t>(materials.size()); }
    // The index must be below GetMaterialCount; there is no range check.
    PPtr<Material> GetMaterial(int32_t index) const override { return materials[static_cast<size_t>(index)]; }
    int32_t GetSubMeshIndex(int32_t index) const override { return index; }
    int32_t GetRendererInstanceID() const override { return instanceID; }
    // Stores the bare pointer without adding a reference, so the caller keeps the block alive
    // while the renderer points at it.
    void SetPropertyBlock(ShaderPropertySheet* sheet) { m_PropertyBlock = sheet; }
    void SetLightProbeUsage(uint32_t usage)
    {
        // Clears the old usage bits before setting the new ones. A usage too wide for the mask
        // would spill into neighbouring flags.
        m_RendererFlags = (m_RendererFlags & ~RendererFlags::kLightProbeUsageMask) | (usage << RendererFlags::kLightProbeUsageShift);
    }

    // One entry per material slot. An empty pointer stands for the default material, while an
    // empty vector gives the node no material array at all.
    std::vector<PPtr<Material> > materials;
    int32_t layer = 0;
    int32_t instanceID = 0;
};

// The job callback of a test type: a node per renderer with job-safe materials; deferral when a
// material is not ready.
void PrepareTestNodesInJob(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, [](RenderNodePrepareJob& j, const SceneNode& entry) {
        // The output index moves on only after success, so the slot of a deferred renderer is
        // reused by the next one in the run.
        RenderNode& node = j.nodes[j.outputIndex];
        // This comes before the materials and may take a reference on the renderer's property
        // block, which the failure path below has to give back.
        BaseRenderer::FillRenderNode(*entry.renderer, node, GetRenderNodeLODFade(j, entry));
        if (BaseRenderer::FillMaterialsForJob(*entry.renderer, j.pageBuffer, node))
        {
            ++j.outputIndex;
            return;
        }
        // The main thread fills a fresh node for this renderer later and takes its own reference
        // then; keeping this one would leave the block's count too high.
        if (node.propertyBlock != nullptr)
            node.propertyBlock->Release();
        // Nulled so that the abandoned slot holds no pointer to a reference already given back.
        node.propertyBlock = nullptr;
        // Queues the entry for the main-thread callback, which runs after the jobs and may build
        // the materials.
        DeferRenderNodePrepare(j);
    });
}

// Runs for deferred entries. The renderer writes its own node through AddAsRenderNode, which may
// wait for what a job cannot.
void PrepareTestNodesOnMainThread(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, [](RenderNodePrepareJob& j, const SceneNode& entry) {
        RenderNodeAddRequest request{entry.renderer, GetRenderNodeLODFade(j, entry), j.outputIndex, &j.pageBuffer};
        const int32_t written = entry.renderer->AddAsRenderNode(GetRenderNodePrepareQueue(j), request);
        // A non-negative result is the index written, so the next free slot is one past it: 41
        // gives 42. A negative result means no node was made, and the slot stays free.
        if (written >= 0)
            j.outputIndex = static_cast<uint32_t>(written) + 1;
    });
}

// Type numbers the callbacks are registered under. SetUp registers the first, and the second is
// left without any.
enum : int32_t
{
    kJobType = 6,       // a type with both callbacks
    kPlainType = 4,     // a type with none
};

// Renderers split over the five lists as the culling hands them over.
struct Scene
{
    // Held by pointer so that the addresses stored in the entries stay valid when this vector
    // grows.
    std::vector<std::unique_ptr<NodeRenderer> > renderers;
    // For every list, entries and bounds run in parallel, and indices names the positions in them
    // that are visible.
    std::vector<SceneNode> entries[kRendererSourceCount];
    std::vector<AABB> bounds[kRendererSourceCount];
    std::vector<int32_t> indices[kRendererSourceCount];

    // Appends a visible entry followed by a hidden one. The third call for a list fills positions
    // 4 and 5 and records index 4. The renderer's x position is its ordinal over all lists,
    // counted from 0.
    NodeRenderer& Add(int32_t list, int32_t type, uint32_t flags = 0)
    {
        renderers.push_back(std::make_unique<NodeRenderer>(type, static_cast<float>(renderers.size())));
        SceneNode entry;
        entry.renderer = renderers.back().get();
        entry.flags = flags;
        entries[list].push_back(entry);
        bounds[list].push_back(AABB::zero);
        // Every second entry of a list is visible, so indices and positions differ.
        SceneNode hidden = entry;
        // A null renderer makes the mistake of walking positions instead of visible indices show
        // up at once.
        hidden.renderer = nullptr;
        entries[list].push_back(hidden);
        bounds[list].push_back(AABB::zero);
        // Two entries were just pushed, so the visible one sits two before the end.
        indices[list].push_back(static_cast<int32_t>(entries[list].size()) - 2);
        return *renderers.back();
    }
    // The input points straight into this scene's vectors: the scene must outlive the preparation,
    // and Add must not be called while an input is in use.
    RenderNodePrepareInput Input()
    {
        RenderNodePrepareInput input;
        for (int32_t l = 0; l < kRendererSourceCount; ++l)
        {
            input.sources[l] = RendererCullingSource{bounds[l].data(), entries[l].data(), static_cast<uint32_t>(entries[l].size())};
            input.lists[l] = VisibleRendererList{indices[l].data(), static_cast<uint32_t>(indices[l].size()), 0};
        }
        return input;
    }
};

// Lists the renderer of each node in queue order, so whole queues can be compared with one vector.
std::vector<const BaseRenderer*> RenderersOf(const RenderNodeQueue& queue)
{
    std::vector<const BaseRenderer*> result;
    for (size_t i = 0; i < queue.GetNodeCount(); ++i)
        result.push_back(queue.GetNode(i).renderer);
    return result;
}

// A projector that writes exactly one node and stamps it with the queue it was asked for, which
// lets a test read the order back from the nodes.
class CountingProjector : public RenderNodeProjector
{
public:
    explicit CountingProjector(int32_t queue) : m_Queue(queue) {}
    int32_t GetRenderQueue() const override { return m_Queue; }
    int32_t AddRenderNode(int32_t renderQueue, uint32_t outputIndex, RenderNodeQueue& queue, PageBuffer&) override
    {
        // The slot at outputIndex must already exist; the projector fills it but does not grow the
        // queue.
        RenderNode& node = queue.GetNode(outputIndex);
        ResetRenderNode(node);
        node.nodeKind = kRenderNodeKindProjector;
        // The layer field serves as a carrier for the queue number here.
        node.layer = renderQueue;
        // The number of nodes written, by which the caller moves its output on.
        return 1;
    }

private:
    int32_t m_Queue;
};

// Shares one built and one unbuilt material among the tests. The object model starts before the
// job queue and stops after it, so jobs have objects to look up for as long as they can run.
class RenderNodeQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartRendererObjectModel({});
        CreateJobQueue(4);
        RegisterRendererTypeCallbacks(kJobType, &PrepareTestNodesOnMainThread, &PrepareTestNodesInJob);
        m_Ready = MakeMaterial(true);
        m_Loading = MakeMaterial(false);
        // The default material exists (and is built) before the jobs need it.
        MarkBuilt(Material::GetDefaultMaterial());
    }
    void TearDown() override
    {
        // The registration is global, so it is undone here; otherwise later tests would still find
        // callbacks under this type.
        RegisterRendererTypeCallbacks(kJobType, nullptr, nullptr);
        // The list is evaluated in full before the first deletion, and m_Loading may be a
        // replacement made by a test.
        for (Material* material : {m_Ready, m_Loading, Material::GetDefaultMaterial()})
            Object::Delete(material);
        DestroyJobQueue();
        StopObjectModel();
    }
    // Without shaders no material builds its sheet: the test marks the shared data as built.
    static void MarkBuilt(Material* material)
    {
        // This getter adds a reference, given back two lines down, whereas PeekSharedMaterialData
        // leaves the count alone and is therefore used in the count checks.
        SharedMaterialData* data = material->GetSharedMaterialData();
        // The job path accepts a material's shared data once this is set; without it the renderer
        // is deferred.
        data->m_PropertiesValid = true;
        data->Release();
    }
    // A material whose shared data is built (or not yet, as when it is still loading).
    static Material* MakeMaterial(bool built)
    {
        // Left unbuilt, the material is what a job meets while a material is still loading.
        Material* material = Object::Produce<Material>(MemLabel::Material);
        if (built)
            MarkBuilt(material);
        return material;
    }
    // The job scene: list 1 with 700 job-type renderers (two of them not ready, one removed),
    // list 3 with 300 renderers of the plain type.
    void FillMixedScene(Scene& scene)
    {
        for (int32_t i = 0; i < 700; ++i)
        {
            // Renderer 40 is visible but flagged as removed, so it must produce no node: 699
            // job-type and 300 plain renderers make 999.
            NodeRenderer& r = scene.Add(kRendererSourceDynamic, kJobType, i == 40 ? SceneNodeFlags::kRemoved : 0u);
            r.materials.push_back(PPtr<Material>(i == 5 || i == 450 ? m_Loading : m_Ready));
        }
        // These are renderers 700 to 999 in the scene's vector, a fact the tests rely on when they
        // look them up.
        for (int32_t i = 0; i < 300; ++i)
            scene.Add(kRendererSourceCameraIntermediate, kPlainType).materials.push_back(PPtr<Material>(m_Ready));
    }

    Material* m_Ready = nullptr;
    Material* m_Loading = nullptr;
};

TEST_F(RenderNodeQueueTest, FiveEmptyListsGiveNoContextAndNoNodes)
{
    Scene scene;
    RenderNodeQueue queue;
    // With nothing visible there is no context to finish, and EndPrepare has to accept the null
    // and report false.
    RenderNodePrepareContext* context = RenderNodeQueue::BeginPrepare(queue, scene.Input(), 3);
    EXPECT_EQ(context, nullptr);
    EXPECT_FALSE(RenderNodeQueue::EndPrepare(context));
    EXPECT_FALSE(RenderNodeQueue::PrepareFromCullResults(scene.Input(), 3, queue));
    EXPECT_EQ(queue.GetNodeCount(), 0u);
}

TEST_F(RenderNodeQueueTest, ATypeWithoutCallbacksIsFlattenedOnTheMainThreadInListOrder)
{
    Scene scene;
    std::vector<const BaseRenderer*> expected;
    for (int32_t i = 0; i < 300; ++i)
    {
        // Removed are 7, 57, 107, 157, 207 and 257, which leaves 294 nodes. The dynamic list is
        // filled before the provider list, so the order of the Add calls is also the expected list
        // order.
        NodeRenderer& r = scene.Add(i < 200 ? kRendererSourceDynamic : kRendererSourceProvider, kPlainType,
                                    i % 50 == 7 ? SceneNodeFlags::kRemoved : 0u);
        r.layer = i % 32;
        r.instanceID = 1000 + i;
        if (i % 50 != 7)
            expected.push_back(&r);
        if (i == 3)
            r.materials.push_back(PPtr<Material>());   // an empty slot: the default material
    }
    RenderNodeQueue queue;
    EXPECT_TRUE(RenderNodeQueue::PrepareFromCullResults(scene.Input(), 0, queue));
    EXPECT_EQ(RenderersOf(queue), expected);
    EXPECT_EQ(queue.GetRendererNodeCount(), static_cast<int32_t>(expected.size()));
    // Node 3 is still renderer 3, because the first removed renderer is number 7.
    const RenderNode& node = queue.GetNode(3);
    EXPECT_EQ(node.worldMatrix.GetPosition(), Vector3f(3, 0, 0));
    EXPECT_EQ(node.layer, 3);
    EXPECT_EQ(node.instanceID, 1003);
    ASSERT_EQ(node.materialCount, 1);
    // An empty slot resolves to the default material's shared data, and the -1 below means that no
    // custom render queue is set.
    EXPECT_EQ(node.materials[0].sharedMaterialData, Material::GetDefaultMaterial()->PeekSharedMaterialData());
    EXPECT_EQ(node.materials[0].customRenderQueue, -1);
    // Renderer 0 has no material slots, so the array pointer must stay null instead of pointing at
    // an empty page range.
    EXPECT_EQ(queue.GetNode(0).materialCount, 0);
    EXPECT_EQ(queue.GetNode(0).materials, nullptr);
}

TEST_F(RenderNodeQueueTest, MaterialsStillLoadingComeAfterTheJobMadeNodes)
{
    Scene scene;
    FillMixedScene(scene);
    RenderNodeQueue queue;
    // Counts are compared with this starting value, since the material holds references of its
    // own.
    const int32_t readyBefore = m_Ready->PeekSharedMaterialData()->GetRefCount();
    EXPECT_TRUE(RenderNodeQueue::PrepareFromCullResults(scene.Input(), 0, queue));
    ASSERT_EQ(queue.GetNodeCount(), 999u);
    // Job-made nodes first (the gaps of the deferrals filled from later jobs), then the deferred
    // ones in deferral order: the two loading renderers, then the plain type's 300.
    std::vector<const BaseRenderer*> deferred{scene.renderers[5].get(), scene.renderers[450].get()};
    // The plain type has no job callback, so its 300 renderers follow the two loading ones in list
    // order.
    for (int32_t i = 700; i < 1000; ++i)
        deferred.push_back(scene.renderers[static_cast<size_t>(i)].get());
    const std::vector<const BaseRenderer*> all = RenderersOf(queue);
    // 700 job-type renderers less one removed and two loading give 697 job-made nodes; the
    // remaining 302 are the deferred ones.
    EXPECT_EQ(std::vector<const BaseRenderer*>(all.begin() + 697, all.end()), deferred);
    std::vector<bool> seen(1000, false);
    // Which job-made node lands in which slot is left open here. The loop checks that 697
    // different renderers appear and that none of the three excluded ones is among them.
    for (size_t i = 0; i < 697; ++i)
    {
        const BaseRenderer* r = queue.GetNode(i).renderer;
        // The x position is the renderer's ordinal, so it leads back to the scene's own pointer.
        const size_t index = static_cast<size_t>(queue.GetNode(i).worldMatrix.GetPosition().x);
        ASSERT_EQ(r, scene.renderers[index].get());
        EXPECT_FALSE(seen[index]);
        seen[index] = true;
        EXPECT_NE(index, 5u);
        EXPECT_NE(index, 40u);
        EXPECT_NE(index, 450u);
    }
    EXPECT_NE(m_Loading->PeekSharedMaterialData(), nullptr);   // the main thread asked for it
    // 697 job-made and 300 main-thread slots hold the ready material: released once each.
    EXPECT_EQ(m_Ready->PeekSharedMaterialData()->GetRefCount(), readyBefore + 997);
    // Gives back what the nodes hold and empties the queue, so a later destruction has nothing
    // left to release.
    queue.ReleaseNodes();
    EXPECT_EQ(m_Ready->PeekSharedMaterialData()->GetRefCount(), readyBefore);
    EXPECT_EQ(queue.GetNodeCount(), 0u);
}

// Gap filling depends on the output ranges of the jobs, not on which worker finishes first, so the
// node order must match exactly for every worker count.
TEST_F(RenderNodeQueueTest, OneTwoAndEightWorkersGiveTheSameQueue)
{
    std::vector<std::vector<const BaseRenderer*> > results;
    Scene scene;
    FillMixedScene(scene);
    for (int32_t workers : {1, 2, 8})
    {
        // Replaces the four-worker queue from SetUp. The last one created here is destroyed by
        // TearDown.
        DestroyJobQueue();
        CreateJobQueue(workers);
        // Loading materials are built by the first run: make them loading again.
        Object::Delete(m_Loading);
        // Stored back in the fixture so that TearDown deletes the live material and not one
        // already gone.
        m_Loading = MakeMaterial(false);
        // The old pointers name a deleted material, so both slots must be pointed at the new one
        // before the next run.
        scene.renderers[5]->materials[0] = PPtr<Material>(m_Loading);
        scene.renderers[450]->materials[0] = PPtr<Material>(m_Loading);
        RenderNodeQueue queue;
        RenderNodeQueue::PrepareFromCullResults(scene.Input(), 3, queue);
        results.push_back(RenderersOf(queue));
    }
    // Without this size check three empty queues would also compare equal.
    EXPECT_EQ(results[0].size(), 999u);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

TEST_F(RenderNodeQueueTest, ProjectorNodesFollowInRenderQueueOrder)
{
    // Added with the higher queue first, so that mere registration order would fail the checks
    // below.
    CountingProjector late(3000), early(2501);
    // The list keeps plain pointers to these locals, so they are removed again before the test
    // returns.
    AddRenderNodeProjector(&late);
    AddRenderNodeProjector(&early);
    Scene scene;
    scene.Add(kRendererSourceDynamic, kPlainType);
    RenderNodeQueue queue;
    EXPECT_TRUE(RenderNodeQueue::PrepareFromCullResults(scene.Input(), kRenderNodePrepareProjectors, queue));
    // One renderer node and two projector nodes; the projectors come after the renderer.
    ASSERT_EQ(queue.GetNodeCount(), 3u);
    EXPECT_EQ(queue.GetRendererNodeCount(), 1);
    EXPECT_EQ(queue.GetProjectorNodeCount(), 2);
    EXPECT_EQ(queue.GetNode(1).layer, 2501);
    EXPECT_EQ(queue.GetNode(2).layer, 3000);
    EXPECT_EQ(queue.GetNode(2).nodeKind, kRenderNodeKindProjector);
    // Without the flag no projector node is made.
    RenderNodeQueue plain;
    RenderNodeQueue::PrepareFromCullResults(scene.Input(), 0, plain);
    EXPECT_EQ(plain.GetNodeCount(), 1u);
    RemoveRenderNodeProjector(&late);
    RemoveRenderNodeProjector(&early);
    EXPECT_EQ(GetRenderNodeProjectorCount(), 0u);
}

TEST_F(RenderNodeQueueTest, DestroyingTheQueueReleasesEachReferenceOnceAndRunsCleanups)
{
    // Starts with the test's own reference, which the Release at the end gives back.
    ShaderPropertySheet* block = VEXRA_NEW(ShaderPropertySheet, MemLabel::Renderer)(MemLabel::Renderer);
    // Static because the cleanup lambda captures nothing and still has to reach the counter.
    static int s_Cleanups = 0;
    // A static keeps its value when the test is repeated in one process, so it is reset by hand.
    s_Cleanups = 0;
    {
        Scene scene;
        for (int32_t i = 0; i < 3; ++i)
        {
            NodeRenderer& r = scene.Add(kRendererSourceDynamic, kPlainType);
            r.SetPropertyBlock(block);
            // The same material in both slots: references are counted per slot, giving 3 * 2 = 6
            // for the three nodes.
            r.materials = {PPtr<Material>(m_Ready), PPtr<Material>(m_Ready)};
        }
        const int32_t materialRefs = m_Ready->PeekSharedMaterialData()->GetRefCount();
        {
            RenderNodeQueue queue;
            RenderNodeQueue::PrepareFromCullResults(scene.Input(), 0, queue);
            ASSERT_EQ(queue.GetNodeCount(), 3u);
            // Set on the middle node alone. One call with index 1 adds 2; a second call would give
            // 4, and a wrong index some other sum.
            queue.GetNode(1).cleanup = [](RenderNodeQueue&, uint32_t index) { s_Cleanups += static_cast<int>(index) + 1; };
            // The test's own reference plus one for each of the three nodes. The renderers add
            // none.
            EXPECT_EQ(block->GetRefCount(), 4);
            EXPECT_EQ(queue.GetNode(0).propertyBlockWords[0], block->GetHash());
            EXPECT_EQ(m_Ready->PeekSharedMaterialData()->GetRefCount(), materialRefs + 6);
        }
        // The queue went out of scope just above, so its destructor must have done the releasing
        // without a call to ReleaseNodes.
        EXPECT_EQ(block->GetRefCount(), 1);
        EXPECT_EQ(m_Ready->PeekSharedMaterialData()->GetRefCount(), materialRefs);
        EXPECT_EQ(s_Cleanups, 2);
        // The block is about to lose its last reference, so the renderers let go of it before they
        // are destroyed.
        for (auto& r : scene.renderers)
            r->SetPropertyBlock(nullptr);
    }
    block->Release();
}

// The interesting rows put a good material first and a bad one second: the reference already taken
// for the first slot has to be undone when the second fails.
TEST_F(RenderNodeQueueTest, JobMaterialsFailWithoutLeakingTheEarlierSlots)
{
    NodeRenderer renderer(kJobType);
    RenderNodeQueue queue;
    PageBuffer buffer(queue.GetPageAllocator());
    RenderNode node;
    // One node is used for all rows, so each release at the end of the loop must leave it fit to
    // be filled again.
    ResetRenderNode(node);
    const int32_t before = m_Ready->PeekSharedMaterialData()->GetRefCount();
    struct Case
    {
        std::vector<PPtr<Material> > materials;
        bool ok;
        int32_t count;
    };
    const Case cases[] = {
        {{}, true, 0},
        {{PPtr<Material>(m_Ready), PPtr<Material>(m_Loading)}, false, 0},   // the second is not built
        {{PPtr<Material>(m_Ready), PPtr<Material>::FromInstanceID(987654)}, false, 0},   // not in the map
        {{PPtr<Material>(m_Ready), PPtr<Material>()}, true, 2},   // an empty slot: the default
    };
    for (const Case& c : cases)
    {
        renderer.materials = c.materials;
        EXPECT_EQ(BaseRenderer::FillMaterialsForJob(renderer, buffer, node), c.ok);
        EXPECT_EQ(node.materialCount, c.count);
        // The successful row with two slots holds the ready material once and the default once, so
        // the count rises by one. The failing rows must be back at the start already, before any
        // release.
        EXPECT_EQ(m_Ready->PeekSharedMaterialData()->GetRefCount(), before + (c.count > 0 ? 1 : 0));
        if (c.count == 2)
        {
            EXPECT_EQ(node.materials[1].customRenderQueue, -1);
        }
        // Also called on nodes with no materials, where it has nothing to do.
        BaseRenderer::ReleaseRenderNodeMaterials(node);
    }
    // Id 0 stands for no object, so the map must not answer it.
    EXPECT_EQ(FindObjectInMap(0), nullptr);
    EXPECT_EQ(FindObjectInMap(m_Ready->GetInstanceID()), m_Ready);
}

// A job keeps its latest material lookups: renderers cycling through more materials than it keeps
// (and one not built, which keeps failing) still get each slot's own shared data and render
// queue, and the references a job's tally counts come back to the same counts once released.
TEST_F(RenderNodeQueueTest, AJobCyclingThroughManyMaterialsGetsEachSlotsOwnMaterial)
{
    // Four more than the cache holds, so lookups are pushed out and have to be made again.
    constexpr int32_t kMaterials = RenderNodeJobReferences::kCachedMaterials + 4;
    std::vector<Material*> materials;
    std::vector<int32_t> before;
    for (int32_t m = 0; m < kMaterials; ++m)
    {
        materials.push_back(MakeMaterial(true));
        // A queue number of its own for each material exposes a cached entry handed to the wrong
        // slot.
        materials.back()->SetRenderQueue(2000 + m);
        before.push_back(materials.back()->PeekSharedMaterialData()->GetRefCount());
    }
    NodeRenderer renderer(kJobType);
    RenderNodeQueue queue;
    PageBuffer buffer(queue.GetPageAllocator());
    // Three full cycles, so materials come round again after their cached entry may have been
    // replaced.
    std::vector<RenderNode> nodes(kMaterials * 3);
    {
        RenderNodeJobReferences references;
        for (size_t n = 0; n < nodes.size(); ++n)
        {
            ResetRenderNode(nodes[n]);
            const int32_t first = static_cast<int32_t>(n) % kMaterials;
            // Pairs each material with another in a scattered order: 0 goes with 3. Multiplying by
            // 7 reaches every material once per cycle as long as kMaterials is not a multiple of
            // 7, and the count of 6 below depends on that.
            const int32_t second = (first * 7 + 3) % kMaterials;
            renderer.materials = {PPtr<Material>(materials[static_cast<size_t>(first)]),
                                  PPtr<Material>(materials[static_cast<size_t>(second)])};
            ASSERT_TRUE(BaseRenderer::FillMaterialsForJob(renderer, buffer, nodes[n], references)) << n;
            ASSERT_EQ(nodes[n].materialCount, 2);
            EXPECT_EQ(nodes[n].materials[0].sharedMaterialData, materials[static_cast<size_t>(first)]->PeekSharedMaterialData());
            EXPECT_EQ(nodes[n].materials[0].customRenderQueue, 2000 + first);
            EXPECT_EQ(nodes[n].materials[1].sharedMaterialData, materials[static_cast<size_t>(second)]->PeekSharedMaterialData());
            EXPECT_EQ(nodes[n].materials[1].customRenderQueue, 2000 + second);
            // Every fifth round a fill fails at its second slot. The first slot's material 0 was
            // counted by then and must be taken back, or its total would exceed 6.
            if (n % 5 == 0)
            {
                RenderNode failing;
                ResetRenderNode(failing);
                renderer.materials = {PPtr<Material>(materials[0]), PPtr<Material>(m_Loading)};
                EXPECT_FALSE(BaseRenderer::FillMaterialsForJob(renderer, buffer, failing, references));
                EXPECT_EQ(failing.materialCount, 0);
            }
        }
        // References are gathered in the tally first; the shared counts can be compared only after
        // it has been applied. Each material was three times first and three times second, hence
        // 6.
        references.tally.Apply();
        for (int32_t m = 0; m < kMaterials; ++m)
            EXPECT_EQ(materials[static_cast<size_t>(m)]->PeekSharedMaterialData()->GetRefCount(), before[static_cast<size_t>(m)] + 6) << m;
        // The releases go into the same tally, so the shared counts are read again only after the
        // scope holding it has ended.
        for (RenderNode& node : nodes)
            BaseRenderer::ReleaseRenderNodeMaterials(node, references.tally);
    }
    for (int32_t m = 0; m < kMaterials; ++m)
    {
        EXPECT_EQ(materials[static_cast<size_t>(m)]->PeekSharedMaterialData()->GetRefCount(), before[static_cast<size_t>(m)]) << m;
        Object::Delete(materials[static_cast<size_t>(m)]);
    }
}

TEST_F(RenderNodeQueueTest, TheCommonPartCopiesTheRendererAndTheLODFade)
{
    Scene scene;
    NodeRenderer& r = scene.Add(kRendererSourceDynamic, kPlainType);
    r.instanceID = 77;
    r.GetTransformCache().previousWorldMatrix.SetTranslate(Vector3f(0, 5, 0));
    r.GetTransformCache().worldAABB = AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    r.GetTransformCache().transformType = 4;
    // Position 0 is the visible entry; its hidden partner sits at position 1.
    scene.entries[kRendererSourceDynamic][0].flags = 3;   // LOD group 3
    scene.entries[kRendererSourceDynamic][0].lodMask = 2;
    // Indexed by LOD group, with group 3 the one this entry belongs to. The arrays are locals that
    // the input merely points at, so they must live until the preparation is done.
    const uint8_t masks[4] = {0, 0, 0, 3};
    const float fades[4] = {0, 0, 0, 0.3f};
    LODDataArray lods;
    lods.masks = masks;
    lods.fades = fades;
    lods.count = 4;
    RenderNodePrepareInput input = scene.Input();
    input.lodData = &lods;
    input.lodDataCount = 1;
    RenderNodeQueue queue;
    RenderNodeQueue::PrepareFromCullResults(input, 0, queue);
    ASSERT_EQ(queue.GetNodeCount(), 1u);
    const RenderNode& node = queue.GetNode(0);
    // The entry's own mask 2 meets the group's mask 3 and fade 0.3 taken from the arrays.
    EXPECT_EQ(node.lodFade, ComputeLODFade(2, 3, 0.3f));
    EXPECT_EQ(node.prevWorldMatrix.GetPosition(), Vector3f(0, 5, 0));
    EXPECT_EQ(node.worldBounds.GetCenter(), Vector3f(1, 2, 3));
    // Without a probe anchor the probe bounds are the world bounds.
    EXPECT_EQ(node.probeBounds.GetCenter(), Vector3f(1, 2, 3));
    EXPECT_EQ(node.transformType, 4u);
    EXPECT_EQ(node.instanceID, 77);
    EXPECT_EQ(node.sortingValue, kDefaultSortKey);
    // From here on, the values a node has when its renderer sets nothing: no lightmap, identity
    // scale and offset, and -1 for absent volumes and anchors.
    EXPECT_EQ(node.lightmapIndex, kNoLightmap);
    EXPECT_EQ(node.lightmapScaleOffset, Vector4f(1, 1, 0, 0));
    EXPECT_EQ(node.lightProbeProxyVolumeIndex, -1);
    EXPECT_EQ(node.reflectionProbeAnchorIndices[0], -1);
    EXPECT_EQ(node.GetRendererType(), kPlainType);
    EXPECT_EQ(node.drawOne, nullptr);
    // Intermediate renderers (past type 8) carry no instance id.
    NodeRenderer intermediate(kRendererIntermediate);
    intermediate.instanceID = 5;
    RenderNode other;
    BaseRenderer::FillRenderNode(intermediate, other, 0.0f);
    EXPECT_EQ(other.instanceID, 0);
}

TEST_F(RenderNodeQueueTest, PageExhaustionIsReportedWithTheQueueName)
{
    Scene scene;
    // A material slot needs page memory, so this renderer cannot be written once the pages run
    // out.
    scene.Add(kRendererSourceDynamic, kPlainType).materials.push_back(PPtr<Material>(m_Ready));
    RenderNodeQueue queue;
    // Must exist before the preparation, which is where the message is logged.
    LogCapture log;
    // Tiny pages use up the allocator's table cheaply.
    for (int32_t i = 0; i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(queue.GetPageAllocator().AllocatePage(1), nullptr);
    RenderNodeQueue::PrepareFromCullResults(scene.Input(), 0, queue);
    EXPECT_EQ(queue.GetNodeCount(), 0u);   // no room for the material slots: no node
    bool reported = false;
    // rfind with position 0 matches at the start of the text only, so the amount that follows the
    // prefix is left open.
    for (const CapturedMessage& message : log.Messages())
        reported |= message.message.rfind("RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: ", 0) == 0;
    EXPECT_TRUE(reported);
}
}  // namespace

namespace
{
// The scene's light probes (a unit cube of them) referenced by the lightmap settings.
class RenderNodeProbesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartRendererObjectModel({RendererTestClassEntry(157, "LightmapSettings", 3, &LightmapSettings::MakeRegistration),
                                  RendererTestClassEntry(258, "LightProbes", 130, &LightProbes::MakeRegistration)});
        CreateJobQueue(2);
        m_Scene.Start();
    }
    void TearDown() override
    {
        m_Scene.Stop();
        DestroyJobQueue();
        StopObjectModel();
    }
    // The renderer's node as the preparation makes it.
    static RenderNode Prepare(NodeRenderer& renderer)
    {
        // Built by hand, as Add would create a renderer of its own instead of using the caller's.
        Scene scene;
        // The scene's vector owns what it holds, but this renderer belongs to the caller, so
        // ownership is only borrowed until the release below.
        scene.renderers.emplace_back(&renderer);
        SceneNode entry;
        entry.renderer = &renderer;
        scene.entries[kRendererSourceDynamic].push_back(entry);
        scene.bounds[kRendererSourceDynamic].push_back(AABB::zero);
        scene.indices[kRendererSourceDynamic].push_back(0);
        RenderNodeQueue queue;
        RenderNodeQueue::PrepareFromCullResults(scene.Input(), kRenderNodePrepareLightProbes, queue);
        // Without this the scene would delete the caller's local renderer on return.
        scene.renderers.front().release();
        EXPECT_EQ(queue.GetNodeCount(), 1u);
        // The copy outlives its queue, whose destruction gives back the node's references, so
        // callers should read plain values from it and not follow its pointers.
        return queue.GetNodeCount() == 1 ? queue.GetNode(0) : RenderNode{};
    }
    // The first red coefficient the node's sample interpolates, -1 without a cell.
    float Interpolated(const RenderNode& node) const
    {
        const LightProbeDrawData view = m_Scene.probes->GetDrawData();
        const RenderNodeLightProbeSample& sample = node.lightProbeSample;
        // An index outside the cells has nothing to interpolate, and -1 cannot be mistaken for the
        // values the tests expect.
        if (sample.index < 0 || sample.index >= view.tetrahedronCount)
            return -1.0f;
        float sum = 0.0f;
        const LightProbeTetrahedron& cell = view.tetrahedra[sample.index];
        // Loops over the cell's own probe count, so a cell with fewer probes leaves the spare
        // weights unread.
        for (int32_t v = 0; v < cell.GetProbeCount(); ++v)
            sum += sample.weights[v] * view.coefficients[cell.probes[v]].values[0];
        return sum;
    }

    CubeLightProbesScene m_Scene;
};
}  // namespace

// A probe-lit renderer's node takes its cell and weights from the walk over the lightmap settings'
// set, at its bounds' centre or at its probe anchor, and the cell found becomes the renderer's
// hint; a renderer with probes off gets no sample.
TEST_F(RenderNodeProbesTest, NodesTakeTheirCellFromTheScenesProbesAndKeepItAsTheHint)
{
    NodeRenderer renderer(kPlainType);
    // Without a probe usage the node would get no sample, as the last step of the test shows.
    renderer.SetLightProbeUsage(1);
    renderer.GetTransformCache().worldAABB = AABB(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.1f, 0.2f, 0.3f));
    const RenderNode centred = Prepare(renderer);
    ASSERT_GE(centred.lightProbeSample.index, 0);
    // Both expected values fit x + 2y + 4z: 0.5 + 1 + 2 = 3.5 at the centre, and 1 + 2 + 0 = 3 at
    // the anchor.
    EXPECT_NEAR(Interpolated(centred), 3.5f, 1e-4f);
    // The preparation writes the found cell back to the renderer, where the next search can start
    // from it.
    EXPECT_EQ(renderer.GetLightProbeHint(), centred.lightProbeSample.index);

    // The anchor's position stands for the bounds: the probe there (probe 3, at (1, 1, 0)), and
    // the probe bounds centred on it with the renderer's extents.
    GameObject* anchor = CreateGameObjectWithComponents("Anchor", {"Transform"});
    Transform& anchorTransform = *anchor->QueryComponent<Transform>();
    anchorTransform.SetPosition(Vector3f(1, 1, 0));
    // The renderer keeps an id and not a pointer, so a deleted anchor simply fails to resolve.
    renderer.SetProbeAnchorID(anchorTransform.GetInstanceID());
    const RenderNode anchored = Prepare(renderer);
    EXPECT_NEAR(Interpolated(anchored), 3.0f, 1e-4f);
    EXPECT_EQ(anchored.probeBounds.GetCenter(), Vector3f(1, 1, 0));
    // The anchor moves the centre alone; the extents are still those of the renderer's world
    // bounds.
    EXPECT_EQ(anchored.probeBounds.GetExtent(), Vector3f(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(anchored.reflectionProbeAnchorIndices[0], -1);   // no reflection probe on the anchor
    EXPECT_EQ(renderer.GetLightProbeHint(), anchored.lightProbeSample.index);
    DestroyGameObjectHierarchy(*anchor);

    // A deleted anchor leaves the bounds; probes off: no sample.
    const RenderNode unanchored = Prepare(renderer);
    // The anchor id is still set on the renderer here, but it no longer finds an object, so the
    // centre falls back to the bounds.
    EXPECT_EQ(unanchored.probeBounds.GetCenter(), Vector3f(0.5f, 0.5f, 0.5f));
    renderer.SetLightProbeUsage(0);
    EXPECT_EQ(Prepare(renderer).lightProbeSample.index, -1);
}
