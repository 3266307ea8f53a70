// The shape module's mesh source: the triangle table by area and the bounds of the named mesh, the
// mesh's changes and deletion reaching the system through its user list, and meshes whose index
// data would read outside the vertices.
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
class ParticleShapeMeshTest : public ParticleTest
{
protected:
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyObject(mesh);
        m_Meshes.clear();
        ParticleTest::TearDown();
    }

    // Two triangles in the z = 0 plane: area 0.5 (0, 1, 2) and area 2 (1, 3, 4).
    Mesh& MakeMesh(int32_t topology = 0)
    {
        Mesh* mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
        mesh->SetName("Source");
        const Vector3f positions[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 0, 0}, {1, 2, 0}};
        EXPECT_TRUE(mesh->SetVertices(positions, 5));
        const uint32_t indices[6] = {0, 1, 2, 1, 3, 4};
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, topology));
        m_Meshes.push_back(mesh);
        return *mesh;
    }

    ParticleSystem& SystemOn(Mesh& mesh)
    {
        ParticleSystem* system = MakeSystem();
        system->GetModules().shape.type = 6;
        system->GetModules().shape.mesh = PPtr<Mesh>(&mesh);
        system->AwakeFromLoad(kDidLoadFromDisk);
        return *system;
    }

    std::vector<Mesh*> m_Meshes;
};

TEST_F(ParticleShapeMeshTest, TheSourceMeshGivesItsTrianglesLargestFirstAndItsBounds)
{
    Mesh& mesh = MakeMesh();
    ParticleSystem& system = SystemOn(mesh);
    const ShapeModule& shape = system.GetModules().shape;
    EXPECT_EQ(shape.cachedMesh, &mesh);
    EXPECT_EQ(mesh.GetUserCount(), 1u);
    ASSERT_EQ(shape.triangles.size(), 2u);
    EXPECT_FLOAT_EQ(shape.triangles[0].area, 2.0f);
    EXPECT_EQ(shape.triangles[0].index0, 1);
    EXPECT_EQ(shape.triangles[0].index2, 4);
    EXPECT_FLOAT_EQ(shape.triangles[1].area, 0.5f);
    EXPECT_FLOAT_EQ(shape.totalArea, 2.5f);
    EXPECT_EQ(shape.cachedBounds.GetCenter(), mesh.GetSubMesh(0).localAABB.GetCenter());
    EXPECT_EQ(shape.cachedBounds.GetExtent(), mesh.GetSubMesh(0).localAABB.GetExtent());
}

TEST_F(ParticleShapeMeshTest, AChangedMeshRebuildsTheTableAndADeletedOneIsForgotten)
{
    Mesh& mesh = MakeMesh();
    ParticleSystem& system = SystemOn(mesh);
    const Vector3f doubled[5] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {6, 0, 0}, {2, 4, 0}};
    ASSERT_TRUE(mesh.SetVertices(doubled, 5));  // "OnDidModifyMesh"
    EXPECT_FLOAT_EQ(system.GetModules().shape.totalArea, 10.0f);

    m_Meshes.clear();
    DestroyObject(&mesh);  // "OnDidModifyMeshDelete"
    EXPECT_EQ(system.GetModules().shape.cachedMesh, nullptr);
    system.GetModules().shape.BuildTriangleTable();  // nothing to read any more
    EXPECT_TRUE(system.GetModules().shape.triangles.empty());
}

TEST_F(ParticleShapeMeshTest, ADestroyedSystemLeavesTheMeshsUsers)
{
    Mesh& mesh = MakeMesh();
    ParticleSystem& system = SystemOn(mesh);
    ASSERT_EQ(mesh.GetUserCount(), 1u);
    GameObject* go = system.GetGameObjectPtr();
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), go));
    DestroyGameObjectHierarchy(*go);
    EXPECT_EQ(mesh.GetUserCount(), 0u);
    const Vector3f moved[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 0, 0}, {1, 3, 0}};
    EXPECT_TRUE(mesh.SetVertices(moved, 5));  // tells no one
}

TEST_F(ParticleShapeMeshTest, UnusableSourcesCacheNoMeshAndTheMaterialIndexIsClamped)
{
    // Lines are no surface: the source is unusable.
    Mesh& lines = MakeMesh(3);
    EXPECT_EQ(SystemOn(lines).GetModules().shape.cachedMesh, nullptr);

    // A strip with a degenerate position: (0, 1, 2) and, odd, (1, 2, 3) as (2, 1, 3); (2, 3, 3)
    // and (3, 3, 4) are left out.
    Mesh& strip = MakeMesh();
    const uint32_t stripIndices[6] = {0, 1, 2, 3, 3, 4};
    ASSERT_TRUE(strip.SetIndices(stripIndices, 6, 0, 1));
    ParticleSystem& onStrip = SystemOn(strip);
    ASSERT_EQ(onStrip.GetModules().shape.triangles.size(), 2u);
    EXPECT_EQ(onStrip.GetModules().shape.triangles[1].index0, 0);

    // A material index past the sub-meshes comes back to the last one.
    Mesh& mesh = MakeMesh();
    ParticleSystem* system = MakeSystem();
    system->GetModules().shape.mesh = PPtr<Mesh>(&mesh);
    system->GetModules().shape.meshMaterialIndex = 7;
    system->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(system->GetModules().shape.meshMaterialIndex, 0);
}
}  // namespace
