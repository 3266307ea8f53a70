/*
 * Turns a list of at least three points into one band mesh, with two vertices per point and an
 * extra pair at each end for the caps. Every vertex carries its own point as position, the point
 * behind as normal and the point ahead as tangent, so each holds the directions of both adjoining
 * stretches. Start builds the mesh before it takes the material instance, and Update then passes
 * on later changes of scale, colour and value.
 */
#include "Game/Scene/Effects/MeshMaterialEffectB.h"

#include "Game/Scene/Effects/MeshEffectValues.h"
#include "Game/Scene/SceneObjects.h"

namespace Game
{
void MeshMaterialEffectB::Start()
{
    // With null or fewer than three stored points this leaves the filter as it is; the material is
    // still set up.
    SetPoints(points);
    material = MeshEffectValues::StartEffectMaterial(this, "MeshMaterialEffectB", overrideMaterial,
                                                     {colorDirty, valueDirty, effectColor, effectValue});
}

void MeshMaterialEffectB::Update()
{
    MeshEffectValues::UpdateEffectMaterial(this, material, {colorDirty, valueDirty, effectColor, effectValue});
}

void MeshMaterialEffectB::OnDrawGizmos() { MeshEffectValues::DrawGizmoPolyline(get_transform(), points); }

void MeshMaterialEffectB::SetPoints(cv::Array<Vector3f>* newPoints)
{
    const int32_t n = newPoints != nullptr ? newPoints->Length() : 0;
    // Returns before anything is stored, so a list that is too short leaves the earlier points and
    // mesh in place.
    if (n < 3)
        return;
    points = newPoints;
    const Vector3f* p = newPoints->Elements();
    // There are n + 2 pairs of vertices, joined by n + 1 quads of six indices: three points give
    // 10 vertices and 24 indices.
    const int32_t count = 2 * n + 4;
    auto* positions = cv::Array<Vector3f>::New(count);
    auto* normals = cv::Array<Vector3f>::New(count);
    auto* tangents = cv::Array<Vector4f>::New(count);
    auto* uv = cv::Array<Vector2f>::New(count);
    auto* uv2 = cv::Array<Vector2f>::New(count);
    auto* indices = cv::Array<int32_t>::New(6 * n + 6);
    Vector3f* position = positions->Elements();
    Vector3f* normal = normals->Elements();
    Vector4f* tangent = tangents->Elements();
    Vector2f* first = uv->Elements();
    Vector2f* second = uv2->Elements();
    // Writes vertices v and v + 1 at the same point; they differ only in the first coordinate's y
    // (0 or 1) and in the sign of the second's.
    const auto pair = [&](int32_t v, const Vector3f& at, const Vector3f& behind, const Vector3f& ahead, float u, float capX,
                          float evenY) {
        for (int32_t side = 0; side < 2; ++side)
        {
            position[v + side] = at;
            normal[v + side] = behind;
            tangent[v + side] = Vector4f(ahead.x, ahead.y, ahead.z, 0.0f);
            first[v + side] = Vector2f(u, static_cast<float>(side));
            second[v + side] = Vector2f(capX, side == 0 ? evenY : -evenY);
        }
    };
    // The start cap and pair hold the point ahead in both neighbours, the end ones the point behind.
    pair(0, p[0], p[1], p[1], 1.0f, 1.0f, -1.0f);
    // The sign is -1 at the start because the normal holds the point ahead there, which reverses
    // the direction; from the next point on it holds the point behind and the sign is 1. Even
    // vertices thus stay on one side all along.
    pair(2, p[0], p[1], p[1], 0.5f, 0.0f, -1.0f);
    for (int32_t j = 1; j <= n - 2; ++j)
        pair(2 * j + 2, p[j], p[j - 1], p[j + 1], 0.5f, 0.0f, 1.0f);
    pair(2 * n, p[n - 1], p[n - 2], p[n - 2], 0.5f, 0.0f, 1.0f);
    pair(2 * n + 2, p[n - 1], p[n - 2], p[n - 2], 0.0f, 1.0f, 1.0f);
    int32_t* index = indices->Elements();
    // The bound includes n: for three points the last quad starts at vertex 6 and reaches k + 3 =
    // 9, the last vertex.
    for (int32_t q = 0; q <= n; ++q)
    {
        const int32_t k = 2 * q;
        const int32_t quad[6] = {k + 2, k + 1, k, k + 3, k + 2, k + 1};
        for (int32_t i = 0; i < 6; ++i)
            index[6 * q + i] = quad[i];
    }
    auto* mesh = cv::New<VexraEngine::Mesh>();
    mesh->Construct();
    mesh->set_vertices(positions);
    mesh->set_normals(normals);
    mesh->set_tangents(tangents);
    mesh->set_uv(uv);
    mesh->set_uv2(uv2);
    mesh->SetTriangles(indices, 0);
    if (auto* filter = GetComponent<VexraEngine::MeshFilter>(); IsLiveObject(filter))
        filter->set_mesh(mesh);
}
}  // namespace Game
