#pragma once
// The small meshes the level builders' tests merge (a unit box of 8 vertices, a unit quad of 4,
// both centred on the origin) and a point comparison with the rounding of world poses.
#include <gtest/gtest.h>

#include "ScriptingAPI/RenderingClasses.h"

namespace LevelTestMeshes
{
inline VexraEngine::Mesh* MeshOf(std::initializer_list<Vector3f> points, std::initializer_list<int32_t> faces)
{
    auto* mesh = cv::New<VexraEngine::Mesh>();
    mesh->Construct();
    auto* vertices = cv::Array<Vector3f>::New(static_cast<int32_t>(points.size()));
    int32_t i = 0;
    for (const Vector3f& p : points)
        (*vertices)[i++] = p;
    auto* triangles = cv::Array<int32_t>::New(static_cast<int32_t>(faces.size()));
    i = 0;
    for (int32_t f : faces)
        (*triangles)[i++] = f;
    mesh->set_vertices(vertices);
    mesh->set_triangles(triangles);
    mesh->RecalculateBounds();
    return mesh;
}
inline VexraEngine::Mesh* Box()
{
    const float h = 0.5f;
    return MeshOf({{-h, -h, -h}, {h, -h, -h}, {-h, h, -h}, {h, h, -h}, {-h, -h, h}, {h, -h, h}, {-h, h, h}, {h, h, h}},
                  {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7,
                   0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
}
inline VexraEngine::Mesh* Quad()
{
    const float h = 0.5f;
    return MeshOf({{-h, 0, -h}, {h, 0, -h}, {-h, 0, h}, {h, 0, h}}, {0, 2, 1, 1, 2, 3});
}
inline void ExpectNear(Vector3f a, Vector3f b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace LevelTestMeshes
