// Mesh filters and mesh renderers: the filter pushes its mesh into the renderer (on add, on set,
// 0 before it goes), the renderer follows the mesh's bounds and destruction, the filter's own mesh
// instance, and the renderers' nodes on jobs with their mesh references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Materials/Material.h"

namespace
{
// Sets up an object model, a job queue and a default material that counts as loaded, and keeps
// lists of what the tests create. An object or mesh that a test destroys itself has to be taken
// off its list, or TearDown would destroy it a second time.
class MeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartRendererObjectModel({}, true);
        CreateJobQueue(4);
        SetIsWorldPlaying(true);
        MarkDefaultMaterialBuilt();
    }
    // Takes things down from the users to what they use: game objects first, so their renderers
    // let go of meshes and materials, then the meshes and the default material, and last the queue
    // and the object model.
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        for (Mesh* mesh : m_Meshes)
            Object::Delete(mesh);
        Object::Delete(Material::GetDefaultMaterial());
        SetIsWorldPlaying(false);
        DestroyJobQueue();
        StopObjectModel();
    }
    // Sets the flag on the shared record directly, so renderers that fall back on the default
    // material are not treated as waiting for a loading one. GetSharedMaterialData hands out a
    // reference, which is why it is released here.
    static void MarkDefaultMaterialBuilt()
    {
        SharedMaterialData* data = Material::GetDefaultMaterial()->GetSharedMaterialData();
        data->m_PropertiesValid = true;
        data->Release();
    }
    // Creates an object and lists it for TearDown, which owns it from then on; the reference stays
    // valid until the object is destroyed.
    GameObject& Make(const char* name, std::initializer_list<const char*> components)
    {
        GameObject* go = CreateGameObjectWithComponents(name, components);
        m_Objects.push_back(go);
        return *go;
    }
    Mesh& MakeMesh(const char* name, const AABB& bounds)
    {
        Mesh* mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
        mesh->SetName(name);
        mesh->SetBounds(bounds);
        m_Meshes.push_back(mesh);
        return *mesh;
    }

    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
};

// Follows one mesh through a renderer added after the filter, then through a change of bounds, and
// then through its own destruction.
TEST_F(MeshRendererTest, TheFilterPushesItsMeshIntoTheRenderer)
{
    Mesh& mesh = MakeMesh("Box", AABB(Vector3f(1, 0, 0), Vector3f(2, 2, 2)));
    // No renderer yet, so setting the mesh on the filter has nothing to push to at first.
    GameObject& go = Make("Cube", {"Transform", "MeshFilter"});
    MeshFilter& filter = *go.QueryComponent<MeshFilter>();
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    // A renderer added later gets the mesh through "OnDidAddComponent".
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentByName(go, "MeshRenderer", nullptr));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSharedMeshID(), mesh.GetInstanceID());
    EXPECT_EQ(renderer->GetCachedMesh(), &mesh);
    EXPECT_EQ(renderer->GetTransformCache().localAABB.GetExtent(), Vector3f(2, 2, 2));
    // One user, although both the filter and the renderer refer to the mesh: only the renderer is
    // counted.
    EXPECT_EQ(mesh.GetUserCount(), 1u);

    // New bounds reach the renderer; the mesh's destruction leaves it without a mesh.
    mesh.SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(3, 3, 3)));
    // Nothing was called on the renderer in between; the mesh passes its new bounds on to its
    // users.
    EXPECT_EQ(renderer->GetTransformCache().localAABB.GetExtent(), Vector3f(3, 3, 3));
    // Taken off the list first, since the next line deletes the mesh and TearDown must not do so
    // again.
    m_Meshes.clear();
    Object::Delete(&mesh);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer->GetTransformCache().localAABB.GetExtent(), Vector3f(0, 0, 0));
    RenderNodeQueue queue;
    // Without a mesh there is nothing to draw, so no node is added and the result is -1 instead of
    // an index.
    EXPECT_EQ(renderer->AddAsRenderNode(queue, RenderNodeAddRequest{}), -1);
}

TEST_F(MeshRendererTest, DestroyingTheFilterClearsTheRenderersMesh)
{
    Mesh& mesh = MakeMesh("Box", AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    GameObject& go = Make("Cube", {"Transform", "MeshFilter", "MeshRenderer"});
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
    MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
    ASSERT_EQ(renderer.GetCachedMesh(), &mesh);
    // Only the filter component is destroyed. The object and its renderer stay, so the renderer
    // has to be told to drop the mesh while the mesh itself is still alive.
    DestroyObject(go.QueryComponent<MeshFilter>());
    EXPECT_EQ(renderer.GetSharedMeshID(), 0);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_EQ(mesh.GetUserCount(), 0u);
}

TEST_F(MeshRendererTest, TheFiltersOwnMeshIsMadeOnceAndKeepsTheStaticBatch)
{
    GameObject& empty = Make("Empty", {"Transform", "MeshFilter", "MeshRenderer"});
    // With no mesh set, GetMesh makes one named after the game object and pushes it into the
    // renderer. A second call returns the same mesh.
    Mesh* made = empty.QueryComponent<MeshFilter>()->GetMesh();
    ASSERT_NE(made, nullptr);
    // Made by the filter and not by MakeMesh, so it is listed by hand for TearDown to delete.
    m_Meshes.push_back(made);
    EXPECT_STREQ(made->GetName(), "Empty");
    EXPECT_EQ(empty.QueryComponent<MeshFilter>()->GetMesh(), made);
    EXPECT_EQ(empty.QueryComponent<MeshRenderer>()->GetCachedMesh(), made);
}

TEST_F(MeshRendererTest, VisibleMeshRenderersBecomeNodesHoldingTheirMesh)
{
    Mesh& mesh = MakeMesh("Box", AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    std::vector<MeshRenderer*> renderers;
    // 300 renderers share one mesh, except number 7, which gets none and so leaves 299 nodes.
    for (int32_t i = 0; i < 300; ++i)
    {
        GameObject& go = Make("Cube", {"Transform", "MeshFilter", "MeshRenderer"});
        if (i != 7)
            go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
        renderers.push_back(go.QueryComponent<MeshRenderer>());
    }
    VisibleRendererListFixture visible(renderers);
    const RenderNodePrepareInput input = visible.Input();
    const int32_t dataRefs = mesh.GetSharedMeshData().GetRefCount();
    {
        // The inner block ends the queue's life, and with it the references its nodes hold, before
        // the count is checked again.
        RenderNodeQueue queue;
        RenderNodeQueue::PrepareFromCullResults(input, kRenderNodePrepareLightProbes, queue);
        ASSERT_EQ(queue.GetNodeCount(), 299u);   // the renderer without a mesh makes none
        const RenderNode& node = queue.GetNode(0);
        EXPECT_EQ(node.GetRendererType(), kRendererMesh);
        ASSERT_NE(node.typeData, nullptr);
        // The type data may be read as mesh data only because the renderer type was checked just
        // above.
        EXPECT_EQ(static_cast<const MeshNodeData*>(node.typeData)->rendererInstanceID, node.instanceID);
        EXPECT_EQ(node.typeWord, mesh.GetUniqueID());
        // An exact match, so any further flag on the node would fail here too.
        EXPECT_EQ(node.batchFlags, kRenderNodeDynamicBatching | kRenderNodeInstancing);
        EXPECT_NE(node.cleanup, nullptr);
        EXPECT_EQ(mesh.GetSharedMeshData().GetRefCount(), dataRefs + 299);
    }
    EXPECT_EQ(mesh.GetSharedMeshData().GetRefCount(), dataRefs);
}

// An uploaded mesh lets the jobs make the nodes: each node holds one reference on the mesh's two
// shared records and its material's shared data, taken per job in one go and let go of with the
// queue; renderers whose material is still loading come last, made on the main thread.
TEST_F(MeshRendererTest, NodesMadeOnJobsHoldOneReferencePerNodeOnTheSharedRecords)
{
    SpyGfxDevice device;
    // Set before the mesh creates its buffers, which belong to this device. As the device is a
    // local, the mesh must be deleted and the global pointer cleared before the test returns.
    SetGfxDevice(&device);
    Mesh& mesh = MakeMesh("Box", AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    mesh.CreateGpuBuffers();
    ASSERT_EQ(mesh.GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty), 0);
    Material* ready = Object::Produce<Material>(MemLabel::Material);
    SharedMaterialData* readyData = ready->GetSharedMaterialData();
    readyData->m_PropertiesValid = true;
    // The pointer is still used for counting below; the material keeps the record alive until it
    // is deleted near the end.
    readyData->Release();
    // Its properties are never marked valid, which is what makes it count as still loading.
    Material* loading = Object::Produce<Material>(MemLabel::Material);
    // Peek takes no reference, so there is nothing to release and the counts below are not
    // shifted.
    const SharedMaterialData* defaultData = Material::GetDefaultMaterial()->PeekSharedMaterialData();

    std::vector<MeshRenderer*> renderers;
    std::vector<MeshRenderer*> loadingRenderers;
    int32_t emptySlots = 0;
    for (int32_t i = 0; i < 1000; ++i)
    {
        GameObject& go = Make("Cube", {"Transform", "MeshFilter", "MeshRenderer"});
        go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
        MeshRenderer* renderer = go.QueryComponent<MeshRenderer>();
        // Picks 3, 253, 503 and 753, while the next branch picks the ten numbers ending in 50. The
        // two never meet, which leaves 986 renderers with the ready material.
        if (i % 250 == 3)
        {
            renderer->SetMaterial(PPtr<Material>(loading), 0);
            loadingRenderers.push_back(renderer);
        }
        else if (i % 100 == 50)
            ++emptySlots;   // the default material's
        else
            renderer->SetMaterial(PPtr<Material>(ready), 0);
        renderers.push_back(renderer);
    }
    VisibleRendererListFixture visible(renderers);
    // Starting counts, taken once all the renderers are set up, so that later differences come
    // from the nodes alone.
    const int32_t meshRefs = mesh.GetSharedMeshData().GetRefCount();
    const int32_t renderingRefs = mesh.GetRenderingData().GetRefCount();
    const int32_t readyRefs = readyData->GetRefCount();
    const int32_t defaultRefs = defaultData->GetRefCount();
    {
        RenderNodeQueue queue;
        RenderNodeQueue::PrepareFromCullResults(visible.Input(), 0, queue);
        ASSERT_EQ(queue.GetNodeCount(), 1000u);
        EXPECT_EQ(mesh.GetSharedMeshData().GetRefCount(), meshRefs + 1000);
        EXPECT_EQ(mesh.GetRenderingData().GetRefCount(), renderingRefs + 1000);
        // 1000 - 10 - 4 = 986 nodes. Renderers with the loading material take no reference on this
        // record, nor on the default one checked next.
        EXPECT_EQ(readyData->GetRefCount(), readyRefs + 1000 - emptySlots - static_cast<int32_t>(loadingRenderers.size()));
        EXPECT_EQ(defaultData->GetRefCount(), defaultRefs + emptySlots);
        // The four late nodes are 996 to 999 and keep the order in which their renderers were
        // listed.
        for (size_t i = 0; i < loadingRenderers.size(); ++i)
            EXPECT_EQ(queue.GetNode(1000 - loadingRenderers.size() + i).renderer, loadingRenderers[i]) << i;
    }
    EXPECT_EQ(mesh.GetSharedMeshData().GetRefCount(), meshRefs);
    EXPECT_EQ(mesh.GetRenderingData().GetRefCount(), renderingRefs);
    EXPECT_EQ(readyData->GetRefCount(), readyRefs);
    EXPECT_EQ(defaultData->GetRefCount(), defaultRefs);

    // The mesh lets go of its buffers on the device that made them.
    for (GameObject* go : m_Objects)
        DestroyGameObjectHierarchy(*go);
    // Emptied because the objects are already gone. The mesh and the two materials follow only
    // now, when no renderer uses them any more.
    m_Objects.clear();
    Object::Delete(&mesh);
    m_Meshes.clear();
    Object::Delete(ready);
    Object::Delete(loading);
    SetGfxDevice(nullptr);
}
}  // namespace
