// Collision data from meshes: strips, welding, the refusals with their texts, and the cooked form
// read back or refused (short, of another version, counts past the bytes) and cooked anew.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCollisionHooks.h"
#include "Runtime/Meshes/Tests/BakedMeshLayout.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

namespace
{
// Owns the meshes that the tests make: MakeMesh puts each one into m_Meshes and TearDown deletes
// them, so a test body works with plain references and frees nothing.
class CollisionMeshTest : public PhysicsTest
{
protected:
    void RegisterTestClasses(TypeRegistry& registry) override { RegisterClass(registry, Mesh::MakeRegistration(43)); }
    void TearDown() override
    {
        // The meshes go before the base class tears down, while what its fixture set up still
        // exists.
        for (Mesh* mesh : m_Meshes)
            Object::Delete(mesh);
        PhysicsTest::TearDown();
    }
    // A mesh of the positions with one sub-mesh of the topology.
    Mesh& MakeMesh(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices, int32_t topology)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->SetName("Rock");
        // Listed before it is filled, so TearDown deletes the mesh even when a failed ASSERT ends
        // the test early. The returned reference is good until then.
        m_Meshes.push_back(mesh);
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        mesh->SetIndices16(indices.data(), static_cast<uint32_t>(indices.size()), 0, topology);
        return *mesh;
    }
    // The bits of the index choose the signs: bit 0 for x, bit 1 for y, bit 2 for z, so corner 5
    // is (1, -1, 1). Corners 0 to 3 form the face at z = -1 and 4 to 7 the one at z = 1, which the
    // index lists below rely on.
    static std::vector<Vector3f> Cube()
    {
        std::vector<Vector3f> v;
        for (int i = 0; i < 8; ++i)
            v.push_back(Vector3f(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f));
        return v;
    }
    std::vector<Mesh*> m_Meshes;
};

TEST_F(CollisionMeshTest, AStripGivesItsNonDegenerateTrianglesTurnedOnOddSteps)
{
    // Six indices make four steps. Step 0 gives 0 1 2; steps 1 (1 2 2) and 2 (2 2 3) repeat an
    // index and are dropped; step 3 is odd, so 2 3 4 has its first two swapped to 3 2 4. Dropped
    // steps still count towards odd and even, otherwise the last triangle would face the wrong
    // way.
    const uint16_t strip[] = {0, 1, 2, 2, 3, 4};
    std::vector<uint32_t> triangles;
    AppendStripTriangles(strip, 6, triangles);
    EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2, 3, 2, 4}));

    std::vector<Vector3f> positions(5, Vector3f(0, 0, 0));
    // A zigzag of distinct points, so no vertices can be merged and both triangles have an area.
    for (int i = 0; i < 5; ++i)
        positions[i] = Vector3f(float(i), float(i % 2), 0);
    Mesh& mesh = MakeMesh(positions, {0, 1, 2, 2, 3, 4}, 1);
    std::vector<Vector3f> vertices;
    // The list still holds the six indices from the direct call, so the equality below also shows
    // that the extraction replaces its output and does not append to it.
    ASSERT_TRUE(ExtractCollisionData(mesh, vertices, triangles));
    EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2, 3, 2, 4}));
}

TEST_F(CollisionMeshTest, BitIdenticalPositionsWeldAndNearOnesStay)
{
    // The very next float above 1: the smallest difference that must keep two vertices apart.
    const float nearOne = std::nextafter(1.0f, 2.0f);
    // Vertex 3 repeats vertex 1 and is dropped, so index 3 becomes 1 and the later ones move down:
    // 4 to 3 and 5 to 4. Five vertices stay, in order of first appearance.
    std::vector<Vector3f> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {nearOne, 0, 0}, {0, 0, 1}};
    std::vector<uint32_t> triangles = {0, 1, 2, 3, 4, 5};
    WeldVertices(vertices, triangles);
    EXPECT_EQ(vertices.size(), 5u);
    EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2, 1, 3, 4}));
}

TEST_F(CollisionMeshTest, RefusalsNameTheMesh)
{
    struct Case
    {
        int32_t topology;
        const char* start;
        // Whether the text must also speak of "Keep Quads", which belongs to quads only and not to
        // lines.
        bool keepQuads;
    };
    const std::vector<Vector3f> cube = Cube();
    for (const Case c : {Case{2, "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Quads\". "
                                 "Please use either \"TriangleStrip\" or \"Triangles\".",
                              true},
                         Case{3, "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Lines\".", false}})
    {
        Mesh& mesh = MakeMesh(cube, {0, 1, 3, 2}, c.topology);
        std::vector<Vector3f> vertices;
        std::vector<uint32_t> triangles;
        LogCapture log;
        EXPECT_FALSE(ExtractCollisionData(mesh, vertices, triangles));
        ASSERT_EQ(log.Count(), 1u);
        const std::string text = log.Messages()[0].message;
        // rfind with position 0 can match only at the start, so this is a prefix test; the rest of
        // the text is left open.
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
        EXPECT_EQ(text.find("Keep Quads") != std::string::npos, c.keepQuads) << text;
        EXPECT_NE(text.find("Mesh name \"Rock\""), std::string::npos) << text;
        EXPECT_TRUE(triangles.empty());
    }

    std::vector<Vector3f> bad = cube;
    // The triangle uses corners 0, 1 and 2 only, so the refusal shows that every vertex is
    // checked, used by a triangle or not.
    bad[7] = Vector3f(0, NAN, 1);
    Mesh& nan = MakeMesh(bad, {0, 1, 2}, 0);
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> triangles;
    LogCapture log;
    EXPECT_FALSE(ExtractCollisionData(nan, vertices, triangles));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message.rfind("Failed extracting collision mesh because vertex at index 7 contains a "
                                              "non-finite value (0.000000, nan, 1.000000).",
                                              0),
              0u)
        << log.Messages()[0].message;
    EXPECT_EQ(log.Messages()[0].instanceID, nan.GetInstanceID());

    Mesh& hidden = MakeMesh(cube, {0, 1, 2}, 0);
    hidden.SetIsReadable(false);
    EXPECT_FALSE(ExtractCollisionData(hidden, vertices, triangles));
    // The same capture is still open, so the count goes on from the NaN error and the new message
    // is at index 1.
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.Messages()[1].message.rfind(
                  "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.", 0),
              0u);
}

TEST_F(CollisionMeshTest, TheCookedFormReadsBackAndBadStreamsAreCookedAnew)
{
    // Four triangles, two each on the faces at z = -1 and z = 1. The sides are missing, yet all
    // eight corners are in use.
    Mesh& mesh = MakeMesh(Cube(), {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6}, 0);
    MemoryStream triangles;
    ASSERT_TRUE(CookTriangleMesh(mesh, triangles));
    CookedMeshData data;
    ASSERT_TRUE(ReadCookedMesh(triangles.GetData(), triangles.GetWrittenSize(), mesh, data));
    EXPECT_EQ(data.kind, CookedMeshKind::kTriangles);
    EXPECT_EQ(data.vertices.size(), 8u);
    EXPECT_EQ(data.triangles.size(), 12u);

    MemoryStream convex;
    // The hull closes the body that the mesh leaves open, so it has at least 36 indices where the
    // triangle form has 12.
    ASSERT_TRUE(CookConvexMesh(mesh, convex));
    ASSERT_TRUE(ReadCookedMesh(convex.GetData(), convex.GetWrittenSize(), mesh, data));
    EXPECT_EQ(data.kind, CookedMeshKind::kConvex);
    EXPECT_EQ(data.vertices.size(), 8u);
    EXPECT_GE(data.triangles.size(), 36u);  // 12 triangles of the cube's 6 faces

    // Short, another version, a vertex count past the bytes, bytes of another tool.
    std::vector<std::vector<uint8_t>> bad(4, triangles.TakeWrittenBytes());
    bad[0].resize(10);
    // The version follows the four bytes of the magic.
    bad[1][4] = 9;
    // At 12 bytes a vertex this count needs 3 * 2^32 bytes, which is 0 in 32-bit arithmetic: a
    // size check made in 32 bits would let it through.
    const uint32_t lie = 1u << 30;
    std::memcpy(&bad[2][12], &lie, 4);
    std::memcpy(bad[3].data(), "NXS\1", 4);
    for (const std::vector<uint8_t>& bytes : bad)
    {
        LogCapture log;
        EXPECT_FALSE(ReadCookedMesh(bytes.data(), bytes.size(), mesh, data));
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_NE(log.Messages()[0].message.find("Mesh name \"Rock\""), std::string::npos) << log.Messages()[0].message;
        // On the first pass data still holds the hull read above, so a refused read has to empty
        // it.
        EXPECT_TRUE(data.vertices.empty());
        // The collision data is then cooked anew from the mesh.
        CookedMeshData anew;
        EXPECT_TRUE(CreateCollisionMesh(mesh, bytes.data(), bytes.size(), CookedMeshKind::kTriangles, anew));
        EXPECT_EQ(anew.triangles.size(), 12u);
    }
}
TEST_F(CollisionMeshTest, TheModuleCooksMeshesIntoBytesOfEitherByteOrder)
{
    Mesh& mesh = MakeMesh(Cube(), {0, 1, 3, 0, 3, 2}, 0);
    IPhysics& physics = *GetIPhysics();
    std::vector<uint8_t> little, big;
    // The first flag chooses the hull over the triangles, the second the big-endian form.
    ASSERT_TRUE(physics.CookMeshToBytes(mesh, false, false, little));
    ASSERT_TRUE(physics.CookMeshToBytes(mesh, false, true, big));
    CookedMeshData data;
    ASSERT_TRUE(ReadCookedMesh(little.data(), little.size(), mesh, data));
    EXPECT_EQ(data.triangles.size(), 6u);
    // The same magic, every later 32-bit word reversed.
    ASSERT_EQ(big.size(), little.size());
    EXPECT_EQ(std::memcmp(big.data(), little.data(), 4), 0);
    // Byte i is compared with its mirror in the same word: for i = 5 the word starts at 4 and the
    // partner is 4 + 3 - 1 = 6.
    for (size_t i = 4; i < little.size(); ++i)
        EXPECT_EQ(big[i], little[4 + ((i - 4) / 4) * 4 + 3 - (i - 4) % 4]) << i;
    ASSERT_TRUE(physics.CookMeshToBytes(mesh, true, false, little));
    ASSERT_TRUE(ReadCookedMesh(little.data(), little.size(), mesh, data));
    EXPECT_EQ(data.kind, CookedMeshKind::kConvex);
    // A mesh that cannot be cooked gives false and its error.
    std::vector<Vector3f> bad = Cube();
    bad[1].x = NAN;
    LogCapture log;
    EXPECT_FALSE(physics.CookMeshToBytes(MakeMesh(bad, {0, 1, 2}, 0), false, false, little));
    EXPECT_EQ(log.Count(), 1u);
}
}  // namespace

TEST_F(CollisionMeshTest, MeshesReadWithBakedBytesGetTheParsedMeshOrNoneWithOneError)
{
    // Checked first, since the mesh code reaches the physics parsing through these hooks and the
    // cases below depend on it.
    ASSERT_EQ(GetMeshCollisionHooks(), &GetPhysicsMeshCollisionHooks());
    Mesh& source = MakeMesh(Cube(), {0, 1, 2, 2, 1, 3, 4, 5, 6}, kPrimitiveTriangles);
    MemoryStream triangles, hull;
    ASSERT_TRUE(CookTriangleMesh(source, triangles));
    ASSERT_TRUE(CookConvexMesh(source, hull));
    struct Case
    {
        const char* name;
        dynamic_array<uint8_t> bytes;
        // The slot the bytes are put in, which also fixes the kind they must have; parsed tells
        // whether a mesh is expected from them.
        bool convexSlot;
        bool parsed;
    };
    // The third case holds bytes that are valid in the second, so only the wrong slot can refuse
    // them. The last one lacks just its final four bytes.
    Case cases[] = {
        {"triangles", BakedBytesOf(triangles.GetData(), triangles.GetWrittenSize()), false, true},
        {"hull", BakedBytesOf(hull.GetData(), hull.GetWrittenSize()), true, true},
        {"hull in the triangle slot", BakedBytesOf(hull.GetData(), hull.GetWrittenSize()), false, false},
        {"junk", BakedBytesOf("not cooked at all"), true, false},
        {"cut short", BakedBytesOf(triangles.GetData(), triangles.GetWrittenSize() - 4), false, false},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        BakedMeshLayout layout;
        (c.convexSlot ? layout.convex : layout.triangles) = c.bytes;
        // Without geometry, a collision mesh found after loading can only come from the baked
        // bytes.
        Mesh& mesh = MakeMesh({}, {}, kPrimitiveTriangles);
        ASSERT_TRUE(ReadOlderLayout(layout, mesh));
        mesh.PostLoad();   // usage 0: nothing more is built
        const auto* handle = static_cast<const CookedMeshData*>(c.convexSlot ? mesh.GetCollisionData().convexMesh
                                                                              : mesh.GetCollisionData().triangleMesh);
        // The slot that got no bytes must stay empty, whether or not the other one parsed.
        EXPECT_EQ(nullptr, c.convexSlot ? mesh.GetCollisionData().triangleMesh : mesh.GetCollisionData().convexMesh);
        if (c.parsed)
        {
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(handle->kind, c.convexSlot ? CookedMeshKind::kConvex : CookedMeshKind::kTriangles);
            EXPECT_FALSE(handle->vertices.empty());
            EXPECT_EQ(0u, log.Count()) << log.Console();
        }
        else
        {
            // Refused bytes leave a null handle, and one error is logged for them, not one per
            // stage of loading.
            EXPECT_EQ(handle, nullptr);
            EXPECT_EQ(1u, log.Count()) << log.Console();
        }
    }
    // The usage flags build from the geometry what the baked bytes did not give.
    Mesh& both = MakeMesh(Cube(), {0, 1, 2, 2, 1, 3}, kPrimitiveTriangles);
    // No bytes were read into this mesh, so PostLoad has to cook both forms itself; the two
    // triangles give the six indices checked at the end.
    both.SetMeshUsageFlags(Mesh::kUsageConvexCollision | Mesh::kUsageTriangleCollision);
    both.PostLoad();
    ASSERT_NE(both.GetCollisionData().convexMesh, nullptr);
    ASSERT_NE(both.GetCollisionData().triangleMesh, nullptr);
    EXPECT_EQ(static_cast<const CookedMeshData*>(both.GetCollisionData().triangleMesh)->triangles.size(), 6u);
}
