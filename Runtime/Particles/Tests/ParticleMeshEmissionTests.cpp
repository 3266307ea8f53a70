// Emission from mesh sources: the triangle tables of lists, strips, filters and damaged ranges,
// the sub-mesh colours of a renderer's materials, vertex, edge and triangle placement with the
// normal offset, scale and mesh colours, a skinned character's deformed surface, and a system
// emitting from a mesh through the frame driver while the mesh changes between frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Meshes/Tests/MeshFixture.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleStore.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace mesh_emission_tests
{
// Global because the clock source is a plain function. MeshClock returns a copy, so a test changes
// a field here and the next read sees it. SetUp puts it back to its defaults, since the variable
// outlives each test.
ParticleClock gMeshClock;
ParticleClock MeshClock() { return gMeshClock; }

// Owns what a test creates: game objects and meshes entered in the two lists are destroyed in
// TearDown, while the object model still runs. The tests share one shape member through ShapeOn.
class ParticleMeshEmissionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before anything is created: the tests make components by class name or type, which
        // needs these classes registered.
        StartRendererObjectModel(
            {RendererTestClassEntry(137, "SkinnedMeshRenderer", 25, &SkinnedMeshRenderer::MakeRegistration),
             ClassListEntry{198, "ParticleSystem", "", 2, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                            &ParticleSystem::MakeRegistration}},
            true);
        SetGfxDevice(&m_Device);
        gMeshClock = ParticleClock();
        gMeshClock.playing = true;
        SetParticleClockSource(&MeshClock);
    }
    void TearDown() override
    {
        // Game objects go before meshes, so no renderer or system still points at a mesh when it
        // is destroyed. The device and the clock source are unset after both, and the object model
        // stops last.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        for (Mesh* mesh : m_Meshes)
            DestroyObject(mesh);
        SetParticleClockSource(nullptr);
        SetGfxDevice(nullptr);
        StopObjectModel();
    }
    // Enter root objects only. TearDown destroys whole hierarchies, so a child listed beside its
    // parent would be destroyed twice.
    GameObject& Make(const char* name, std::initializer_list<const char*> components)
    {
        GameObject* go = CreateGameObjectWithComponents(name, components);
        m_Objects.push_back(go);
        return *go;
    }
    // Gives the mesh positions but no triangles. The caller adds those with SetRanges, and normals
    // or colours where a test needs them.
    Mesh& MakeMesh(const std::vector<Vector3f>& positions)
    {
        Mesh* mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
        mesh->Reset();
        mesh->SetName("Source");
        EXPECT_TRUE(mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size())));
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    // Sub-mesh ranges written as stored data holds them: (first index, count, topology) each.
    static void SetRanges(Mesh& mesh, const std::vector<uint16_t>& indices, const std::vector<uint32_t>& ranges)
    {
        // Writing the shared data directly stores the ranges as given, so a test can describe a
        // range that does not fit its index buffer.
        SharedMeshData& data = mesh.GetWritableMeshData();
        data.m_IndexBuffer.resize_uninitialized(indices.size() * 2);
        std::memcpy(data.m_IndexBuffer.data(), indices.data(), indices.size() * 2);
        // Three numbers make one sub-mesh; an empty list leaves the mesh with none. With {0, 4, 0,
        // 4, 6, 0} the second sub-mesh starts at index 4, which is byte 8, and has 6 indices.
        data.m_SubMeshes.resize_initialized(ranges.size() / 3, SubMesh());
        for (size_t s = 0; s < ranges.size() / 3; ++s)
        {
            data.m_SubMeshes[s].firstByte = ranges[3 * s] * 2;
            data.m_SubMeshes[s].indexCount = ranges[3 * s + 1];
            data.m_SubMeshes[s].topology = static_cast<int32_t>(ranges[3 * s + 2]);
        }
    }
    // Returns the fixture's one shape after resetting it, so a later call also changes what an
    // earlier reference sees. The fixed seed makes the placements repeatable. A setting that
    // shapes the triangle table and is changed after this call needs BuildTriangleTable again.
    ShapeModule& ShapeOn(Mesh& mesh)
    {
        m_Shape = ShapeModule();
        m_Shape.type = ShapeModule::kMesh;
        m_Shape.mesh = PPtr<Mesh>(&mesh);
        m_Shape.ResetRandom(99u);
        m_Shape.UpdateMeshCache();
        return m_Shape;
    }
    // n new particles at the origin along +z, white; placed by the shape with its mesh data held.
    void Emit(ShapeModule& shape, ParticleStore& store, size_t n)
    {
        // The spare room covers the loop below, which fills whole groups of four: n = 5 writes 8
        // entries. A failed assertion here leaves this helper, not the calling test.
        ASSERT_TRUE(store.Reserve(n + 32));
        store.Resize(n);
        for (size_t i = 0; i < ((n + 3) & ~size_t(3)); ++i)
        {
            store.positionX[i] = store.positionY[i] = store.positionZ[i] = 0.0f;
            store.velocityX[i] = store.velocityY[i] = 0.0f;
            store.velocityZ[i] = 1.0f;
            store.color[i] = 0xFFFFFFFFu;
        }
        const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
        // The three calls belong together: prepare holds the mesh data, apply places the particles
        // from it, release lets it go. Identity matrix, unit axes and unit scale leave the results
        // in the mesh's own space, changed just by the shape's settings.
        shape.PrepareMeshData(Matrix4x4f::identity);
        shape.ApplyToNewParticles(store, ShapeModule::EmitTiming(), axes, axes, Vector3f(1, 1, 1), 0, n, true, n);
        shape.ReleaseMeshData();
    }
    static Vector3f At(const ParticleStore& store, size_t i)
    {
        return Vector3f(store.positionX[i], store.positionY[i], store.positionZ[i]);
    }

    SpyGfxDevice m_Device;
    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
    // Reset by each ShapeOn call. Tests that need settings in place before the first
    // UpdateMeshCache, or several shapes at once, use local ones.
    ShapeModule m_Shape;
};

// Triangle (0, 1, 2) has area 0.5 and triangle (1, 3, 4), with two legs of 2, has area 2. The
// tests below rely on these areas and on 3 being the largest x.
const std::vector<Vector3f> kFivePoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 0, 0}, {1, 2, 0}};

// The distance from p to the triangle (a, b, c).
float DistanceToTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // Finds which part of the triangle is nearest: a corner, an edge or the inside. The dot
    // products d1 to d6 say how far p lies along ab and ac as seen from a, b and c, and the tests
    // run in an order where each one may assume the earlier ones failed.
    const Vector3f ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return Magnitude(p - a);
    const Vector3f bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return Magnitude(p - b);
    // vc is the unnormalised weight of corner c; zero or less puts p beyond edge ab. For a = (0,
    // 0, 0), b = (1, 0, 0), c = (0, 1, 0) and p = (0.5, -1, 0), d1 is 0.5 and d3 is -0.5, so the
    // nearest point is half way along ab and the distance is 1.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return Magnitude(p - (a + ab * (d1 / (d1 - d3))));
    const Vector3f cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return Magnitude(p - c);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return Magnitude(p - (a + ac * (d2 / (d2 - d6))));
    // The weight of corner a, for edge bc. The two differences d4 - d3 and d5 - d6 are the
    // distances along the edge from b and from c, so their ratio gives the position on it.
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return Magnitude(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    // The projection falls inside, so the weights are scaled to sum to 1. With the same triangle
    // and p = (0.25, 0.25, 1), va, vb and vc are 0.5, 0.25 and 0.25, the nearest point is (0.25,
    // 0.25, 0) and the distance is 1.
    const float denom = 1.0f / (va + vb + vc);
    return Magnitude(p - (a + ab * (vb * denom) + ac * (vc * denom)));
}

TEST_F(ParticleMeshEmissionTest, TablesComeFromListsAndStripsSortedByAreaWithTheirSubMeshOrdinals)
{
    // Sub-mesh 0: four list indices (one triangle, area 0.5); sub-mesh 1: six (areas 2 and 0.5).
    Mesh& mesh = MakeMesh(kFivePoints);
    // The fourth index of sub-mesh 0 completes no triangle and must be dropped; its value 9 is
    // also past the five vertices.
    SetRanges(mesh, {0, 1, 2, 9, 1, 3, 4, 0, 1, 2}, {0, 4, 0, 4, 6, 0});
    ShapeModule& shape = ShapeOn(mesh);
    ASSERT_EQ(shape.cachedMesh, &mesh);
    ASSERT_EQ(shape.triangles.size(), 3u);
    // The largest triangle comes first, though its sub-mesh is the second one.
    EXPECT_FLOAT_EQ(shape.triangles[0].area, 2.0f);
    EXPECT_EQ(shape.triangles[0].subMeshOrdinal, 1);
    // The other two triangles have equal areas, so their order is left open: one has ordinal 0 and
    // the other 1, which add up to 1.
    EXPECT_EQ(shape.triangles[1].subMeshOrdinal + shape.triangles[2].subMeshOrdinal, 1);
    EXPECT_FLOAT_EQ(shape.totalArea, 3.0f);
    EXPECT_EQ(shape.subMeshColors.size(), 2u);

    shape.useMeshMaterialIndex = true;
    shape.meshMaterialIndex = 1;
    // The filter takes effect when the table is rebuilt. Ordinals count the included sub-meshes,
    // so sub-mesh 1 alone becomes ordinal 0 and there is one colour for it to index.
    shape.BuildTriangleTable();
    ASSERT_EQ(shape.triangles.size(), 2u);
    EXPECT_EQ(shape.triangles[0].subMeshOrdinal, 0);
    EXPECT_EQ(shape.triangles[1].subMeshOrdinal, 0);
    EXPECT_EQ(shape.subMeshColors.size(), 1u);

    struct Strip
    {
        std::vector<uint16_t> indices;
        std::vector<std::vector<uint16_t>> expected;
    };
    // In a strip each index after the second closes a triangle, and every second one has its first
    // two corners swapped to keep the winding: 1, 2, 3 becomes 2, 1, 3. In the other strip both
    // triangles repeat vertex 1 and have no area, so none remain.
    const Strip strips[] = {{{0, 1, 2, 3}, {{0, 1, 2}, {2, 1, 3}}}, {{0, 1, 1, 2}, {}}};
    for (const Strip& strip : strips)
    {
        Mesh& m = MakeMesh(kFivePoints);
        SetRanges(m, strip.indices, {0, 4, 1});
        ShapeModule& s = ShapeOn(m);
        ASSERT_EQ(s.triangles.size(), strip.expected.size());
        // Looked up rather than compared in order, because the table is sorted by area. The corner
        // order within a triangle must match exactly.
        for (const std::vector<uint16_t>& t : strip.expected)
        {
            bool found = false;
            for (const ShapeTriangle& got : s.triangles)
                found |= got.index0 == t[0] && got.index1 == t[1] && got.index2 == t[2];
            EXPECT_TRUE(found) << t[0] << t[1] << t[2];
        }
    }
}

TEST_F(ParticleMeshEmissionTest, DamagedOrUnsuitableSourcesCacheNoMesh)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> indices;
        std::vector<uint32_t> ranges;
        bool usable;
        size_t triangles;
    };
    // A bad range, a missing sub-mesh list or an included line sub-mesh refuses the whole mesh,
    // even when another sub-mesh is sound. A bad index inside a good range costs just its own
    // triangle: 7 is past the five vertices, so (0, 1, 2) remains.
    const Case cases[] = {
        {"a range past the index buffer", {0, 1, 2}, {0, 6, 0}, false, 0},
        {"a range starting past it", {0, 1, 2}, {5, 3, 0}, false, 0},
        {"no sub-meshes", {0, 1, 2}, {}, false, 0},
        {"an included line sub-mesh", {0, 1, 2, 3}, {0, 3, 0, 0, 4, 3}, false, 0},
        {"an index past the vertices drops its triangle", {0, 1, 2, 1, 3, 7}, {0, 6, 0}, true, 1},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = MakeMesh(kFivePoints);
        SetRanges(mesh, c.indices, c.ranges);
        ShapeModule& shape = ShapeOn(mesh);
        EXPECT_EQ(shape.cachedMesh != nullptr, c.usable) << c.name;
        EXPECT_EQ(shape.triangles.size(), c.triangles) << c.name;
        ParticleStore store;
        Emit(shape, store, 4);
        // Emitting from a refused mesh must still be possible: the particle keeps the origin that
        // Emit gave it.
        if (!c.usable)
        {
            EXPECT_EQ(At(store, 0), Vector3f(0, 0, 0)) << c.name;
        }
    }

    // The line sub-mesh left out by the material filter does not matter; a material index past
    // three sub-meshes comes back to the last.
    Mesh& filtered = MakeMesh(kFivePoints);
    // Sub-mesh 0 is a list, 1 holds lines and 2 is a list over the same indices as 0. The index 7
    // is brought back to 2, so the lines stay out and one triangle is cached.
    SetRanges(filtered, {0, 1, 2, 3}, {0, 3, 0, 0, 4, 3, 0, 3, 0});
    ShapeModule shape;
    shape.type = ShapeModule::kMesh;
    shape.mesh = PPtr<Mesh>(&filtered);
    shape.useMeshMaterialIndex = true;
    shape.meshMaterialIndex = 7;
    shape.UpdateMeshCache();
    EXPECT_EQ(shape.meshMaterialIndex, 2);
    ASSERT_EQ(shape.cachedMesh, &filtered);
    EXPECT_EQ(shape.triangles.size(), 1u);
    // Loading clamps the index against the cached mesh's sub-meshes too.
    shape.meshMaterialIndex = 7;
    shape.CheckConsistency();
    EXPECT_EQ(shape.meshMaterialIndex, 2);
}

TEST_F(ParticleMeshEmissionTest, SubMeshColoursComeFromTheRenderersMaterials)
{
    Mesh& mesh = MakeMesh(kFivePoints);
    SetRanges(mesh, {0, 1, 2, 1, 3, 4}, {0, 3, 0, 3, 3, 0});
    GameObject& go = Make("Source", {"Transform", "MeshFilter", "MeshRenderer"});
    go.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
    MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
    // Called after the filter has its mesh, so that the renderer has it too when the shape takes
    // its mesh from the renderer.
    renderer.UpdateCachedMesh();
    Material* material = Object::Produce<Material>(MemLabel::BaseObject);
    material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(1, 0.5f, 0, 1));
    // One material for two sub-meshes, so the second has to fall back to white.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(material), 0);

    ShapeModule shape;
    shape.type = ShapeModule::kMeshRenderer;
    shape.meshRenderer = PPtr<MeshRenderer>(&renderer);
    shape.UpdateMeshCache();
    ASSERT_EQ(shape.cachedMesh, &mesh);
    ASSERT_EQ(shape.subMeshColors.size(), 2u);
    // Red is in the lowest byte and alpha in the highest. The green value 0.5 x 255 = 127.5 is
    // rounded to 128.
    EXPECT_EQ(shape.subMeshColors[0], 255u | (128u << 8) | (0u << 16) | (255u << 24));
    EXPECT_EQ(shape.subMeshColors[1], 0xFFFFFFFFu) << "no second material";

    // Without mesh colours the particles keep theirs.
    shape.useMeshColors = false;
    shape.BuildTriangleTable();
    EXPECT_EQ(shape.subMeshColors[0], 0xFFFFFFFFu);
    DestroyObject(material);
}

TEST_F(ParticleMeshEmissionTest, PlacementsFollowVerticesAreasAndEdges)
{
    // Two triangles: (0, 1, 2) of area 0.5 and (3, 4, 5) ten times larger.
    const float k = std::sqrt(10.0f);
    // With k squared equal to 10, the second triangle has area 5. It stands at x = 10 or more, so
    // after the scale of 2 its particles have x from 20 up while the small triangle ends at 2, and
    // the threshold of 19 tells them apart.
    Mesh& mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 0, 0}, {10 + k, 0, 0}, {10, k, 0}});
    const std::vector<Vector3f> normals(6, Vector3f(0, 0, 1));
    ASSERT_TRUE(mesh.SetNormals(normals.data(), 6));
    SetRanges(mesh, {0, 1, 2, 3, 4, 5}, {0, 6, 0});
    constexpr size_t kCount = 20000;
    // Mode 0 places on vertices, 1 on edges and 2 on the triangles' surface.
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        // Each mode starts again from default settings and the same seed.
        ShapeModule& shape = ShapeOn(mesh);
        shape.placementMode = mode;
        shape.meshScale = 2.0f;
        shape.meshNormalOffset = 0.5f;
        ParticleStore store;
        Emit(shape, store, kCount);
        size_t large = 0;
        for (size_t i = 0; i < kCount; ++i)
        {
            const Vector3f p = At(store, i);
            // The offset is added after the scale: with a mesh scale of 2 it is still 0.5, not 1.
            EXPECT_NEAR(p.z, 0.5f, 1e-6f) << "normal offset";
            large += p.x >= 19.0f ? 1 : 0;
            if (mode == 0 && i < 64)
            {
                const Vector3f corner((p.x) / 2.0f, p.y / 2.0f, 0.0f);
                bool isCorner = false;
                for (const Vector3f& q : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(10, 0, 0),
                                          Vector3f(10 + k, 0, 0), Vector3f(10, k, 0)})
                    isCorner |= Magnitude(corner - q) < 1e-5f;
                EXPECT_TRUE(isCorner) << p.x << " " << p.y;
            }
        }
        // Vertices are picked evenly, and 3 of the 6 belong to the large triangle, hence one half.
        // The other modes pick a triangle by area: 5 / 5.5 = 10 / 11. The tolerances are about
        // five standard deviations for 20000 particles.
        const float share = static_cast<float>(large) / kCount;
        if (mode == 0)
            EXPECT_NEAR(share, 0.5f, 0.02f) << "vertices: both triangles alike";
        else
            EXPECT_NEAR(share, 10.0f / 11.0f, 0.01f) << "by area, mode " << mode;
    }

    // A long thin triangle: its short edge (from (0, 0) to (0, 1)) gets a third of the particles.
    Mesh& thin = MakeMesh({{0, 0, 0}, {0, 1, 0}, {20, 0, 0}});
    // Edges of the chosen triangle are picked evenly, not by length. By length the short edge
    // would get about 1 / 41 of the particles.
    SetRanges(thin, {0, 1, 2}, {0, 3, 0});
    ShapeModule& edges = ShapeOn(thin);
    edges.placementMode = 1;
    ParticleStore store;
    Emit(edges, store, kCount);
    // On the other two edges x comes this close to 0 just at their very ends, so x near 0
    // identifies the short edge.
    size_t onShort = 0;
    for (size_t i = 0; i < kCount; ++i)
        onShort += std::fabs(store.positionX[i]) < 1e-5f ? 1 : 0;
    EXPECT_NEAR(static_cast<float>(onShort) / kCount, 1.0f / 3.0f, 0.015f);
}

TEST_F(ParticleMeshEmissionTest, VertexColoursTintTheParticles)
{
    Mesh& mesh = MakeMesh(kFivePoints);
    // The particles start white, so tinting them must give exactly the vertex colour.
    const std::vector<uint32_t> grey(5, 0xFF808080u);
    ASSERT_TRUE(mesh.SetColors32(grey.data(), 5));
    SetRanges(mesh, {0, 1, 2}, {0, 3, 0});
    ShapeModule& shape = ShapeOn(mesh);
    ParticleStore store;
    Emit(shape, store, 8);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(store.color[i], 0xFF808080u) << i;
    // Unlike the sub-mesh colours above, the vertex tint follows the flag without a call to
    // rebuild the table. Emit writes white again first, so the earlier tint cannot remain in the
    // reused store.
    shape.useMeshColors = false;
    Emit(shape, store, 8);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(store.color[i], 0xFFFFFFFFu) << i;
}

TEST_F(ParticleMeshEmissionTest, ASkinnedCharacterEmitsFromItsDeformedSurface)
{
    Mesh& mesh = *Object::Produce<Mesh>(MemLabel::BaseObject);
    mesh.Reset();
    mesh.SetName("Character");
    m_Meshes.push_back(&mesh);
    FillTwoBoneCylinder(mesh);
    BlendShapeData& shapes = mesh.GetWritableBlendShapes();
    // At full weight the blend shape moves each vertex by 0.2 along z; the weight of 50 set below
    // is half way there.
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        shapes.vertices.push_back(BlendShapeVertex{Vector3f(0, 0, 0.2f), Vector3f(0, 0, 0), Vector3f(0, 0, 0), v});
    shapes.shapes.push_back(MeshBlendShape{0, mesh.GetVertexCount(), false, false});
    MeshBlendShapeChannel channel;
    channel.name = "lean";
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);

    GameObject& body = Make("Body", {"Transform", "SkinnedMeshRenderer"});
    GameObject& lower = Make("Lower", {"Transform"});
    // Not entered in m_Objects: it becomes a child of Lower and is destroyed with it.
    GameObject& upper = *CreateGameObjectWithComponents("Upper", {"Transform"});
    Transform& upperTransform = *static_cast<Transform*>(upper.GetTransform());
    upperTransform.SetParent(static_cast<Transform*>(lower.GetTransform()));
    upperTransform.SetLocalPosition(Vector3f(0, 1, 0));
    // A quarter turn about z. It bends the cylinder, so particles placed on the undeformed mesh
    // would lie well off the surface checked below.
    upperTransform.SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    SkinnedMeshRenderer& renderer = *body.QueryComponent<SkinnedMeshRenderer>();
    renderer.SetMesh(&mesh);
    const PPtr<Transform> bones[2] = {static_cast<Transform*>(lower.GetTransform()), &upperTransform};
    renderer.SetBones(bones, 2);
    renderer.SetQuality(4);
    renderer.UpdateCachedMesh();
    renderer.SetBlendShapeWeight(0, 50.0f);
    ASSERT_TRUE(renderer.SkinToOutput());
    // The CPU-skinned surface: 24-byte vertices (position, normal).
    std::vector<Vector3f> skinned(mesh.GetVertexCount());
    // Copied now, so the reference surface stays the pose at weight 50 that the first emission
    // uses, whatever the later weight changes do to the renderer.
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        std::memcpy(&skinned[v], renderer.GetSkinnedVertices().data() + 24u * v, 12);
    dynamic_array<uint32_t> indices(MemLabel::Particles);
    ASSERT_TRUE(mesh.GetTriangles(indices, 0));
    const size_t triangleCount = indices.size() / 3;

    ShapeModule shape;
    shape.type = ShapeModule::kSkinnedMeshRenderer;
    shape.skinnedMeshRenderer = PPtr<SkinnedMeshRenderer>(&renderer);
    shape.placementMode = 2;
    shape.ResetRandom(5u);
    shape.UpdateMeshCache();
    // No triangle may be dropped, since the hit counts below expect a share for each one.
    ASSERT_EQ(shape.triangles.size(), triangleCount);
    constexpr size_t kCount = 100000;
    ParticleStore store;
    Emit(shape, store, kCount);

    // Every particle lies on the skinned surface; each triangle is chosen by its share of the
    // (equal) areas: chi-square over the triangles of the nearest surface.
    std::vector<size_t> hits(triangleCount, 0);
    float worst = 0.0f;
    for (size_t i = 0; i < kCount; ++i)
    {
        const Vector3f p = At(store, i);
        float best = 1e30f;
        size_t nearest = 0;
        for (size_t t = 0; t < triangleCount; ++t)
        {
            const float d = DistanceToTriangle(p, skinned[indices[3 * t]], skinned[indices[3 * t + 1]],
                                               skinned[indices[3 * t + 2]]);
            // The strict comparison gives a particle on a shared edge to the earlier triangle,
            // which moves a few hits between neighbours.
            if (d < best)
            {
                best = d;
                nearest = t;
            }
        }
        worst = std::fmax(worst, best);
        ++hits[nearest];
    }
    EXPECT_LT(worst, 1e-4f);
    // 100000 particles over 128 triangles give 781.25 each. A triangle hit 809 times adds 27.75
    // squared / 781.25, about 0.99, to the sum.
    const double expected = static_cast<double>(kCount) / static_cast<double>(triangleCount);
    double chi = 0.0;
    for (size_t h : hits)
        chi += (h - expected) * (h - expected) / expected;
    // 127 degrees of freedom: far below the 0.1% bound (about 181), with margin for shared edges.
    EXPECT_LT(chi, 200.0) << "chi-square";

    // A weight past the last frame applies that frame fully, as at its full weight.
    renderer.SetBlendShapeWeight(0, 100.0f);
    // The copy keeps the cached table, and the same seed makes both runs choose the same triangles
    // and points, so a difference could come only from the blend weight. That allows the exact
    // comparison. The emission at 100 has to run before the weight goes to 300, because the
    // surface is read while emitting.
    ShapeModule full = shape;
    full.ResetRandom(5u);
    ParticleStore atFull;
    Emit(full, atFull, 64);
    renderer.SetBlendShapeWeight(0, 300.0f);
    ShapeModule past = shape;
    past.ResetRandom(5u);
    ParticleStore beyond;
    Emit(past, beyond, 64);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(At(atFull, i), At(beyond, i)) << i;

    // Bones that do not match the bind poses: nothing from the renderer this update.
    renderer.SetBones(bones, 1);
    // The copy still has its mesh and triangles cached, so the mismatch has to be noticed during
    // the emission itself. The particles then stay at the origin.
    ShapeModule refused = shape;
    ParticleStore none;
    Emit(refused, none, 8);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(At(none, i), Vector3f(0, 0, 0)) << i;
}

TEST_F(ParticleMeshEmissionTest, ASystemEmitsFromItsMeshWhileTheMeshChangesBetweenFrames)
{
    Mesh& mesh = MakeMesh(kFivePoints);
    SetRanges(mesh, {0, 1, 2, 1, 3, 4}, {0, 6, 0});
    GameObject& go = Make("Sparks", {"Transform"});
    // The component is added while the clock is not playing, and its modules are filled before
    // AwakeFromLoad and Play, so the first simulated frame already has the mesh and the rates.
    gMeshClock.playing = false;
    ParticleSystem& system = *static_cast<ParticleSystem*>(AddComponent(go, ParticleSystem::GetClassTypeStatic()));
    gMeshClock.playing = true;
    ParticleSystemModules& m = system.GetModules();
    m.shape.type = ShapeModule::kMesh;
    m.shape.placementMode = 2;
    m.shape.mesh = PPtr<Mesh>(&mesh);
    m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 500.0f);
    // With no speed and no gravity a particle stays where it was placed, so its z records the
    // height of the mesh in the frame that emitted it.
    m.initial.startSpeed.SetScalarAndMode(kMinMaxConstant, 0.0f);
    m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.0f);
    system.AwakeFromLoad(kDidLoadFromDisk);
    system.Play();
    for (int frame = 0; frame < 20; ++frame)
    {
        // The step is set before the update reads it, and the mesh is changed only after
        // EndUpdateAll. Frame 0 emits at z = 0 and frame 19 at z = 19.
        gMeshClock.deltaTime = 0.02f;
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
        gMeshClock.time += 0.02;
        // Between frames the main thread moves the mesh (its data is copied on write while a
        // job holds it) and every particle stays on one of the mesh's shapes so far.
        const float lift = static_cast<float>(frame + 1);
        // Starts from the original points, so x and y never change and all five vertices share one
        // whole-number height.
        std::vector<Vector3f> moved = kFivePoints;
        for (Vector3f& p : moved)
            p.z = lift;
        ASSERT_TRUE(mesh.SetVertices(moved.data(), 5));
        EXPECT_EQ(m.shape.sharedMeshData, nullptr) << "released at the end of the update";
    }
    const ParticleStore& store = system.GetStore();
    // 500 per second over 20 frames of 0.02 seconds is about 200 particles; the bound keeps the
    // checks below from passing on a nearly empty store.
    ASSERT_GT(store.GetCount(), 100u);
    for (size_t i = 0; i < store.GetCount(); ++i)
    {
        EXPECT_LE(store.positionX[i], 3.0f + 1e-5f);
        // Every height the mesh has had is a whole number. A surface point taken from a mix of old
        // and new vertices would generally fall between two of them.
        EXPECT_NEAR(store.positionZ[i], std::round(store.positionZ[i]), 1e-5f) << "on a mesh as it was in a frame";
    }
}
}  // namespace mesh_emission_tests
