// The level mesh combiners: the tagged in-scene level merged into one static object per run of
// one material with its box colliders kept as mesh-less clones and its source children gone, and
// a built level merged into the 4 x 4 cell grid handed to the scene manager by cell.
#include <gtest/gtest.h>

#include <string>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/LevelTestMeshes.h"
#include "Game/Scene/Support/LevelNames.h"
#include "Game/Scene/Support/MeshCombiner.h"
#include "Game/Scene/Support/SupportLink.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mono/ScriptingAPI.h"

namespace
{
using Game::MeshCombiner;
using Game::MeshCombinerB;
using MGameObject = VexraEngine::GameObject;

// The cells the link was handed: a count and the object's name set after its row and column.
int g_PrimaryCells = 0;
int g_SecondaryCells = 0;

// Fixture for both combiners. SetUp installs callbacks that report each cell through the
// file-level counters, and builds one box mesh and two materials that the tests share through
// strong handles. The tests then build small levels with MeshObject, run a combiner and inspect
// the resulting hierarchy through the managed API.
class MeshCombinerTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        // The tag index is kFirstUserTag plus the length of kTags, one past the slots that table
        // fills when counted from kFirstUserTag, so the level tag does not land on one of them.
        m_Tags->RegisterTag(TagManager::kFirstUserTag + static_cast<uint32_t>(std::size(kTags)), Game::LevelNames::kLevelTag);
        // The counters are globals and outlive a fixture instance, so without this reset the
        // counts would carry over from one test to the next.
        g_PrimaryCells = g_SecondaryCells = 0;
        Game::SupportLink link;
        // The callback captures nothing and so reports through globals. Its rename is what lets a
        // test look a primary cell up by position: row 1, column 3 becomes "1_3".
        link.setPrimaryCell = [](int32_t row, int32_t column, MGameObject* object) {
            ++g_PrimaryCells;
            object->set_name(cv::Str((std::to_string(row) + "_" + std::to_string(column)).c_str()));
        };
        // Secondary cells are counted but not renamed, so tests have to reach them by child index.
        link.setSecondaryCell = [](int32_t, int32_t, MGameObject*) { ++g_SecondaryCells; };
        Game::SetSupportLink(link);
        // The fixture keeps handles instead of raw managed pointers; each strong handle keeps its
        // object alive until TearDown frees it.
        m_Box = cv::NewStrongHandle(LevelTestMeshes::Box());
        m_MaterialA = cv::NewStrongHandle(NamedMaterial("Stone"));
        m_MaterialB = cv::NewStrongHandle(NamedMaterial("Brick"));
    }
    void TearDown() override
    {
        // The link is global state, so an empty one replaces the callbacks before the fixture goes
        // away.
        Game::SetSupportLink(Game::SupportLink{});
        for (uint32_t handle : {m_Box, m_MaterialA, m_MaterialB})
        {
            // The object has to be destroyed while its handle is still valid, because HandleTarget
            // is the way back to it.
            VexraEngine::Object::DestroyImmediate(static_cast<VexraEngine::Object*>(cv::HandleTarget(handle)));
            cv::FreeHandle(handle);
        }
        FieldSceneTest::TearDown();
    }
    static VexraEngine::Material* NamedMaterial(const char* name)
    {
        // The leading :: is needed: inside this class the plain name Material finds the member
        // function that resolves a handle, not the native type.
        auto* material = static_cast<VexraEngine::Material*>(
            Scripting::WrapperForObject(::Material::CreateMaterial(nullptr, 0)));
        material->set_name(cv::Str(name));
        return material;
    }
    VexraEngine::Mesh* Box() { return static_cast<VexraEngine::Mesh*>(cv::HandleTarget(m_Box)); }
    VexraEngine::Material* Material(uint32_t handle) { return static_cast<VexraEngine::Material*>(cv::HandleTarget(handle)); }
    static MGameObject* Managed(GameObject* native) { return static_cast<MGameObject*>(Wrap(native)); }

    // A mesh object (no mesh when mesh is null) at the world point, optionally with a box collider.
    MGameObject* MeshObject(const char* name, Transform* parent, Vector3f at, VexraEngine::Mesh* mesh,
                            VexraEngine::Material* material, bool collider, int layer = 0)
    {
        MGameObject* object = Managed(MakeGameObject(name, parent));
        // The position is set after parenting and as a world position, so the given point holds
        // whatever the parent's transform is.
        object->get_transform()->set_position(at);
        // Filter and renderer are added even when the mesh is null, which gives the tests a
        // mesh-less object that still carries a material.
        object->AddComponent<VexraEngine::MeshFilter>()->set_sharedMesh(mesh);
        object->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(material);
        if (collider)
            object->AddComponent<VexraEngine::BoxCollider>();
        object->set_layer(layer);
        return object;
    }
    static Transform* NativeTransform(MGameObject* object) { return &TransformOf(static_cast<GameObject*>(Native(object))); }
    // Dereferences the filter and its mesh without a check, so it may only be used on objects that
    // have both. An empty cell qualifies because it is expected to carry a mesh with zero
    // vertices.
    static int32_t VertexCountOf(VexraEngine::Transform* object)
    {
        return object->GetComponent<VexraEngine::MeshFilter>()->get_sharedMesh()->get_vertexCount();
    }

    uint32_t m_Box = 0, m_MaterialA = 0, m_MaterialB = 0;
};

TEST_F(MeshCombinerTest, TheTaggedLevelMergesPerMaterialKeepsItsCollidersAndDropsItsSources)
{
    GameObject* level = MakeGameObject("Level");
    Tag(level, Game::LevelNames::kLevelTag);
    // Tiles_merge and Walls_merge are consumed by the merge, while their sibling Kept must survive
    // it.
    Transform* tiles = NativeTransform(Managed(MakeGameObject("Tiles_merge", &TransformOf(level))));
    Transform* walls = NativeTransform(Managed(MakeGameObject("Walls_merge", &TransformOf(level))));
    MakeGameObject("Kept", &TransformOf(level));
    // Stone, a mesh-less stone, stone again, then brick: two objects, 16 and 8 vertices; the
    // bodies with box colliders under each item are kept as clones.
    Transform* tileA = NativeTransform(Managed(MakeGameObject("TileA", tiles)));
    // BodyA sits one level below its item, whereas TileC hangs directly under Tiles_merge, so
    // sources at both depths are covered.
    MeshObject("BodyA", tileA, Vector3f(1, 0, 2), Box(), Material(m_MaterialA), true, 13);
    MeshObject("Empty", tiles, Vector3f(0, 0, 0), nullptr, Material(m_MaterialA), false);
    Transform* wallB = NativeTransform(Managed(MakeGameObject("WallB", walls)));
    MeshObject("BodyB", wallB, Vector3f(4, 1, 0), Box(), Material(m_MaterialB), true, 17);
    MeshObject("TileC", tiles, Vector3f(-3, 0, 0), Box(), Material(m_MaterialA), false);

    MeshCombiner::CombineLevel();
    VexraEngine::Transform* root = Managed(level)->get_transform();
    VexraEngine::Transform* merged = root->Find(cv::Str(Game::LevelNames::kMergedRootName));
    ASSERT_NE(merged, nullptr);
    // Empty lies between two stone meshes and must not split their run; a split would add a third
    // merged mesh and make this count 4. The brick object comes first although its source is later
    // in the level.
    ASSERT_EQ(merged->get_childCount(), 3);  // brick, stone, the collider holder
    VexraEngine::Transform* brick = merged->GetChild(0);
    VexraEngine::Transform* stone = merged->GetChild(1);
    EXPECT_EQ(Utf8Of(brick->get_gameObject()->get_name()), Game::LevelNames::kMergedObjectName);
    EXPECT_EQ(brick->GetComponent<VexraEngine::MeshRenderer>()->get_sharedMaterial(), Material(m_MaterialB));
    EXPECT_EQ(stone->GetComponent<VexraEngine::MeshRenderer>()->get_sharedMaterial(), Material(m_MaterialA));
    EXPECT_EQ(VertexCountOf(brick), 8);
    EXPECT_EQ(VertexCountOf(stone), 16);
    // The merged vertices are the sources' world positions.
    const AABB bounds = brick->GetComponent<VexraEngine::MeshFilter>()->get_sharedMesh()->get_bounds();
    // BodyB stands at (4, 1, 0). Vertices left in the box's local space would be centred on the
    // origin instead.
    LevelTestMeshes::ExpectNear(bounds.GetCenter(), Vector3f(4, 1, 0));

    VexraEngine::Transform* holder = merged->GetChild(2);
    EXPECT_EQ(Utf8Of(holder->get_gameObject()->get_name()), Game::LevelNames::kColliderHolderName);
    ASSERT_EQ(holder->get_childCount(), 2);
    const struct
    {
        Vector3f at;
        // Expected clones in level order, BodyA before BodyB, each with the world position and
        // layer of its source. TileC has no collider and so leaves no clone.
        int32_t layer;
    } clones[] = {{Vector3f(1, 0, 2), 13}, {Vector3f(4, 1, 0), 17}};
    for (int32_t i = 0; i < 2; ++i)
    {
        VexraEngine::Transform* clone = holder->GetChild(i);
        LevelTestMeshes::ExpectNear(clone->get_position(), clones[i].at);
        EXPECT_EQ(clone->get_gameObject()->get_layer(), clones[i].layer);
        EXPECT_NE(clone->GetComponent<VexraEngine::BoxCollider>(), nullptr);
        EXPECT_EQ(clone->GetComponent<VexraEngine::MeshFilter>(), nullptr);
        EXPECT_EQ(clone->GetComponent<VexraEngine::MeshRenderer>(), nullptr);
    }
    // The marked children go with the frame; the others stay.
    Frame();
    // Level had three children and gained the merged root, making four; the two _merge children
    // are gone after the frame, which leaves two.
    EXPECT_EQ(root->get_childCount(), 2);
    EXPECT_NE(root->Find(cv::Str("Kept")), nullptr);
    EXPECT_NE(root->Find(cv::Str(Game::LevelNames::kMergedRootName)), nullptr);
}

TEST_F(MeshCombinerTest, ABuiltLevelBecomesSixteenCellsByPositionWithTheLowerBoundInside)
{
    GameObject* parentNative = MakeGameObject("LevelRoot");
    VexraEngine::Transform* parent = Managed(parentNative)->get_transform();
    Transform* source = &TransformOf(MakeGameObject("StaticRoot"));
    // Cell (0, 0) twice, (1, 3) on the inner boundary -15.5 of x, (3, 3) with a collider, one
    // outside every cell.
    MeshObject("A", source, Vector3f(-30.0f, 0, -30.0f), Box(), Material(m_MaterialA), true, 13);
    // Cells are 15 wide starting at -30.5, so -30 and -20 both fall in cell 0, and 0_0 collects
    // two boxes, 16 vertices.
    MeshObject("B", source, Vector3f(-20.0f, 0, -20.0f), Box(), Material(m_MaterialB), false);
    // The row comes from x and the column from z: x = -15.5 is the first value of row 1 and z = 20
    // lies in column 3, hence "1_3".
    MeshObject("C", source, Vector3f(-15.5f, 0, 20.0f), Box(), Material(m_MaterialB), false);
    MeshObject("D", source, Vector3f(29.0f, 0, 29.0f), Box(), Material(m_MaterialB), true, 16);
    // x = 40 is past the grid's upper end of 29.5, so this mesh enters no cell, yet its collider
    // must still be kept.
    MeshObject("Out", source, Vector3f(40.0f, 0, 0), Box(), Material(m_MaterialB), true);

    MeshCombinerB::CombineIntoCells(parent, Managed(source->GetGameObjectPtr())->get_transform(), true);
    EXPECT_EQ(g_PrimaryCells, 16);
    EXPECT_EQ(g_SecondaryCells, 0);
    ASSERT_EQ(parent->get_childCount(), 17);  // 16 cells, the collider holder
    // The 2_2 entry has no sources: an empty cell is still created, handed over and given a mesh
    // of zero vertices.
    const std::pair<const char*, int32_t> filled[] = {{"0_0", 16}, {"1_3", 8}, {"3_3", 8}, {"2_2", 0}};
    for (const auto& [name, vertices] : filled)
    {
        VexraEngine::Transform* cell = parent->Find(cv::Str(name));
        ASSERT_NE(cell, nullptr) << name;
        EXPECT_EQ(VertexCountOf(cell), vertices) << name;
        // Every cell draws with the first object's material.
        EXPECT_EQ(cell->GetComponent<VexraEngine::MeshRenderer>()->get_sharedMaterial(), Material(m_MaterialA)) << name;
    }
    VexraEngine::Transform* holder = parent->Find(cv::Str(Game::LevelNames::kColliderHolderName));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->get_childCount(), 3);  // A, D and the one outside the grid
    Frame();
    EXPECT_EQ(MGameObject::Find(cv::Str("StaticRoot")), nullptr);

    // A secondary merge hands its cells to the other table and keeps no colliders.
    Transform* second = &TransformOf(MakeGameObject("StaticRootB"));
    // E has a collider on purpose, to show that a secondary merge drops it.
    MeshObject("E", second, Vector3f(0, 0, 0), Box(), Material(m_MaterialA), true);
    MeshCombinerB::CombineIntoCells(parent, Managed(second->GetGameObjectPtr())->get_transform(), false);
    EXPECT_EQ(g_SecondaryCells, 16);
    // The 17 children from the first merge plus 16 new cells; a second collider holder would make
    // it 34.
    EXPECT_EQ(parent->get_childCount(), 33);
}

// A cell merges its objects in the level's order, each with its own mesh, a mesh-less object
// skipped between them.
TEST_F(MeshCombinerTest, ACellMergesItsMeshesInTheLevelsOrderSkippingMeshlessObjects)
{
    const uint32_t quad = cv::NewStrongHandle(LevelTestMeshes::Quad());
    auto* quadMesh = static_cast<VexraEngine::Mesh*>(cv::HandleTarget(quad));
    GameObject* parentNative = MakeGameObject("LevelRoot");
    VexraEngine::Transform* parent = Managed(parentNative)->get_transform();
    Transform* source = &TransformOf(MakeGameObject("StaticRoot"));
    // Every position here lies between -0.5 and 14.5 on both axes, so all four objects belong to
    // row 2, column 2.
    MeshObject("P", source, Vector3f(1, 0, 1), Box(), Material(m_MaterialA), false);
    MeshObject("N", source, Vector3f(2, 0, 2), nullptr, Material(m_MaterialA), false);
    MeshObject("Q", source, Vector3f(3, 0, 3), quadMesh, Material(m_MaterialA), false);
    MeshObject("R", source, Vector3f(4, 0, 4), Box(), Material(m_MaterialA), false);
    MeshCombinerB::CombineIntoCells(parent, Managed(source->GetGameObjectPtr())->get_transform(), false);
    ASSERT_EQ(parent->get_childCount(), 16);
    // Cells are created row by row, so row 2, column 2 is child 2 * 4 + 2 = 10. The index is used
    // because secondary cells get no row and column name.
    VexraEngine::Transform* cell = parent->GetChild(2 * 4 + 2);
    // Box, quad and box give 8 + 4 + 8 = 20; N adds nothing.
    ASSERT_EQ(VertexCountOf(cell), 20);
    cv::Array<Vector3f>* vertices = cell->GetComponent<VexraEngine::MeshFilter>()->get_sharedMesh()->get_vertices();
    // Indices 0, 8 and 12 are where P, Q and R start. Each expected value is the object's position
    // plus its mesh's first corner, (-0.5, -0.5, -0.5) for the box. Had skipping N shifted the
    // pairing of meshes and positions, vertex 8 would sit near (2, 0, 2) rather than (3, 0, 3).
    LevelTestMeshes::ExpectNear((*vertices)[0], Vector3f(0.5f, -0.5f, 0.5f));
    LevelTestMeshes::ExpectNear((*vertices)[8], Vector3f(2.5f, 0.0f, 2.5f));
    LevelTestMeshes::ExpectNear((*vertices)[12], Vector3f(3.5f, -0.5f, 3.5f));
    VexraEngine::Object::DestroyImmediate(quadMesh);
    cv::FreeHandle(quad);
}

TEST_F(MeshCombinerTest, CellRangesIncludeTheLowerBoundOnly)
{
    // Each cell spans 15 units from -30.5: -15.5 is exactly 15 along and opens cell 1, while
    // -15.51 is still in cell 0. 29.5 would be a fifth cell and gives -1. -31 lies only half a
    // unit below the grid, so it also catches a division that truncates toward zero and would
    // answer 0.
    const std::pair<float, int32_t> cases[] = {{-30.5f, 0}, {-15.5f, 1}, {-15.51f, 0}, {-0.5f, 2}, {14.5f, 3},
                                               {29.49f, 3}, {29.5f, -1}, {-31.0f, -1}};
    for (const auto& [x, cell] : cases)
        EXPECT_EQ(MeshCombinerB::CellOf(x), cell) << x;
}
}  // namespace
