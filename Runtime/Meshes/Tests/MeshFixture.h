#pragma once
// The fixture of the mesh tests: the mesh object model over a spy device; the meshes Make
// produces are cleaned up and deleted after the test. And the skinned mesh the skinning tests
// share: a two-bone cylinder.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Meshes/Tests/MeshObjectModel.h"

class MeshFixture : public ::testing::Test
{
protected:
    void SetUp() override { StartMeshObjectModel(device); }
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
        {
            mesh->MainThreadCleanup();
            Object::Delete(mesh);
        }
        StopMeshObjectModel();
    }
    Mesh* Make(const char* name = "Test")
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->SetName(name);
        m_Meshes.push_back(mesh);
        return mesh;
    }

    SpyGfxDevice device;
    std::vector<Mesh*> m_Meshes;
};

// One matrix from its columns.
inline Matrix4x4f MatrixFromColumns(const Vector3f& x, const Vector3f& y, const Vector3f& z, const Vector3f& t)
{
    Matrix4x4f m = Matrix4x4f::identity;
    const Vector3f* c[4] = {&x, &y, &z, &t};
    for (int col = 0; col < 4; ++col)
    {
        m.Get(0, col) = c[col]->x;
        m.Get(1, col) = c[col]->y;
        m.Get(2, col) = c[col]->z;
    }
    return m;
}

// A cylinder of radius 0.5 from y = 0 to 2 along two bones (the lower one at the origin, the upper
// one at y = 1): rings of 8 vertices every 0.25 with outward normals, weights blending from the
// lower bone to the upper one between y = 0.5 and 1.5, one sub-mesh of the side's triangles.
inline void FillTwoBoneCylinder(Mesh& mesh)
{
    std::vector<Vector3f> positions, normals;
    std::vector<BoneInfluence> skin;
    std::vector<uint32_t> indices;
    for (int ring = 0; ring <= 8; ++ring)
        for (int s = 0; s < 8; ++s)
        {
            const float angle = static_cast<float>(s) * 0.785398163f;
            const float y = 0.25f * static_cast<float>(ring);
            positions.push_back(Vector3f(0.5f * std::cos(angle), y, 0.5f * std::sin(angle)));
            normals.push_back(Vector3f(std::cos(angle), 0, std::sin(angle)));
            const float upper = std::fmin(1.0f, std::fmax(0.0f, y - 0.5f));
            skin.push_back(BoneInfluence{{1.0f - upper, upper, 0, 0}, {0, 1, 0, 0}});
            if (ring < 8)
            {
                const uint32_t a = static_cast<uint32_t>(ring * 8 + s), b = static_cast<uint32_t>(ring * 8 + (s + 1) % 8);
                indices.insert(indices.end(), {a, a + 8, b, b, a + 8, b + 8});
            }
        }
    mesh.SetSkin(skin.data(), static_cast<uint32_t>(skin.size()));
    EXPECT_TRUE(mesh.SetVertices(positions.data(), static_cast<uint32_t>(positions.size())));
    EXPECT_TRUE(mesh.SetNormals(normals.data(), static_cast<uint32_t>(normals.size())));
    EXPECT_TRUE(mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles));
    const Matrix4x4f poses[2] = {Matrix4x4f::identity,
                                 MatrixFromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0))};
    mesh.SetBindPoses(poses, 2);
}
