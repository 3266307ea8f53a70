/*
 * Turns the sampled path into a strip mesh. The frame's step goes through Refresh, which makes
 * sure that the ribbon object and its mesh exist and then calls Rebuild, or tears both down
 * through Clear when the ribbon is off. Rebuild refills lists that are kept between frames and
 * uploads them whole. It adds one vertex pair per sample, left before right, and the triangle
 * indices depend on that order.
 */
#include "Game/Scene/Support/CurveRibbonMesh.h"

#include "Game/Scene/SceneObjects.h"

namespace Game
{
namespace
{
void PlaceRibbonAtOrigin(VexraEngine::Transform* ribbon)
{
    ribbon->set_position(Vector3f(0.0f, 0.0f, 0.0f));
    ribbon->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
}

// Only one component is non-zero, so the cross product gives a side perpendicular to both the
// tangent and that axis. In the default mode the point (3, 5, 0) gives (-2, 0, 0).
Vector3f RibbonReference(const Vector3f& point, int32_t axisMode)
{
    switch (axisMode)
    {
    case 1: return Vector3f(0.0f, 1.0f - point.y, 0.0f);
    case 2: return Vector3f(0.0f, 0.0f, 1.0f - point.z);
    default: return Vector3f(1.0f - point.x, 0.0f, 0.0f);
    }
}

void AddRibbonTriangle(cv::List<int32_t>* triangles, int32_t a, int32_t b, int32_t c)
{
    triangles->Add(a);
    triangles->Add(b);
    triangles->Add(c);
}
}  // namespace

// Both width curves start flat at 1 over the range 0 to 1, so the two scales alone set the width
// until other curves are assigned.
CurveRibbonMesh::CurveRibbonMesh()
    : widthCurveA(VexraEngine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f)),
      widthCurveB(VexraEngine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f)),
      vertices(cv::New<cv::List<Vector3f>>()),
      uvs(cv::New<cv::List<Vector2f>>()),
      triangles(cv::New<cv::List<int32_t>>()),
      edgePair(cv::Array<Vector3f>::New(2))
{
}

// Needs a live `meshFilter`. The mesh it held before is replaced but not destroyed, so the
// clearing in Rebuild does not touch a mesh that the content had assigned.
void CurveRibbonMesh::GiveNewMesh()
{
    auto* mesh = cv::New<VexraEngine::Mesh>();
    mesh->Construct();
    meshFilter->set_sharedMesh(mesh);
}

void CurveRibbonMesh::Refresh()
{
    BezierPathBehaviour::OnTick();
    if (!showRibbon)
    {
        // Clear nulls both references, so later frames with the ribbon off do nothing more here.
        if (IsLiveObject(ribbonObject) && IsLiveObject(meshFilter))
            Clear();
        return;
    }
    if (!IsLiveObject(ribbonObject))
    {
        ribbonObject = cv::New<VexraEngine::GameObject>();
        ribbonObject->Construct(CV_LIT(kRibbonName));
        ribbonObject->AddComponent<VexraEngine::MeshFilter>();
        ribbonObject->AddComponent<VexraEngine::MeshRenderer>();
        VexraEngine::Transform* ribbon = ribbonObject->get_transform();
        ribbon->set_parent(get_transform());
        PlaceRibbonAtOrigin(ribbon);
        meshFilter = ribbonObject->GetComponent<VexraEngine::MeshFilter>();
        GiveNewMesh();
    }
    else if (!IsLiveObject(meshFilter))
    {
        // `meshFilter` is not serialized, so a ribbon object that comes from the content arrives
        // here without it.
        meshFilter = ribbonObject->GetComponent<VexraEngine::MeshFilter>();
        if (!IsLiveObject(meshFilter))
            meshFilter = ribbonObject->AddComponent<VexraEngine::MeshFilter>();
        GiveNewMesh();
    }
    Rebuild();
}

void CurveRibbonMesh::Clear()
{
    vertices->Clear();
    triangles->Clear();
    uvs->Clear();
    if (IsLiveObject(meshFilter))
        if (VexraEngine::Mesh* mesh = meshFilter->get_sharedMesh(); IsLiveObject(mesh))
            mesh->Clear();
    if (IsLiveObject(ribbonObject))
        VexraEngine::Object::DestroyImmediate(ribbonObject);
    // With both references null, the next Refresh that shows the ribbon builds a new object.
    ribbonObject = nullptr;
    meshFilter = nullptr;
}

void CurveRibbonMesh::Rebuild()
{
    vertices->Clear();
    triangles->Clear();
    uvs->Clear();
    const int32_t count = Segments;
    // A single sample would make the divisions by count - 1 below divide by zero, and a tangent
    // needs a neighbouring point.
    if (count < 2)
    {
        VexraEngine::Debug::LogWarning(
            cv::Concat({cv::Str("CurveRibbonMesh: "), get_gameObject()->get_name(),
                        cv::Str(" needs at least 2 samples for a ribbon; the mesh is left as it was")}),
            this);
        return;
    }
    // Rebuild can also be called directly, before Refresh has found or made the filter.
    if (!IsLiveObject(meshFilter))
        return;
    auto* points = cv::Array<Vector3f>::New(count);
    Vector3f* point = points->Elements();
    point[0] = StartPoint ? StartPoint->get_transform()->get_position() : Vector3f(0.0f, 0.0f, 0.0f);
    // The last sample lands exactly on t = 1: five samples use 0.25, 0.5, 0.75 and 1 after the
    // start point.
    for (int32_t i = 1; i < count; ++i)
        point[i] = GetPoint(static_cast<float>(i) / static_cast<float>(count - 1));
    for (int32_t i = 0; i < count; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        // The tangent looks ahead to the next sample; the last sample has none and looks back
        // instead.
        const Vector3f tangent = VexraEngine::Vector3::Normalize(i + 1 < count ? point[i + 1] - point[i] : point[i] - point[i - 1]);
        const Vector3f side = VexraEngine::Vector3::Normalize(VexraEngine::Vector3::Cross(tangent, RibbonReference(point[i], axisMode)));
        Vector3f* edge = edgePair->Elements();
        edge[0] = point[i] - side * (widthScaleB * widthCurveB->Evaluate(t));
        edge[1] = point[i] + side * (widthScaleA * widthCurveA->Evaluate(t));
        vertices->Add(edge[0]);
        vertices->Add(edge[1]);
        uvs->Add(uvAlongV ? Vector2f(0.0f, t) : Vector2f(t, 0.0f));
        uvs->Add(uvAlongV ? Vector2f(1.0f, t) : Vector2f(t, 1.0f));
        const int32_t n = vertices->get_Count();
        // The first sample has no earlier pair to join. From the second on, n - 4 and n - 3 are
        // the previous left and right vertices, n - 2 and n - 1 the current ones; at n = 4 these
        // are 0 to 3.
        if (n < 4)
            continue;
        // The facing pair first, then its reverse when both sides are drawn.
        const bool reversedFirst = flipWinding;
        for (int32_t pass = 0; pass < (doubleSided ? 2 : 1); ++pass)
        {
            // Without `flipWinding`, pass 0 takes the lower branch and pass 1 the upper one. With
            // it the two swap, so on a double-sided ribbon both windings are still added and only
            // their order changes.
            if ((pass == 1) != reversedFirst)
            {
                AddRibbonTriangle(triangles, n - 4, n - 2, n - 3);
                AddRibbonTriangle(triangles, n - 3, n - 2, n - 1);
            }
            else
            {
                AddRibbonTriangle(triangles, n - 4, n - 3, n - 2);
                AddRibbonTriangle(triangles, n - 3, n - 1, n - 2);
            }
        }
    }
    VexraEngine::Mesh* mesh = meshFilter->get_sharedMesh();
    if (!IsLiveObject(mesh))
    {
        GiveNewMesh();
        mesh = meshFilter->get_sharedMesh();
    }
    // Emptied first, so that old triangles never point past a shorter vertex list.
    mesh->Clear();
    mesh->SetVertices(vertices);
    mesh->SetUVs(0, uvs);
    mesh->SetTriangles(triangles, 0);
    mesh->RecalculateBounds();
    if (IsLiveObject(ribbonObject))
    {
        VexraEngine::Transform* ribbon = ribbonObject->get_transform();
        // Moving the parent also moves the child, so its pose is reset after each rebuild to keep
        // the world-space vertices in place.
        PlaceRibbonAtOrigin(ribbon);
        ribbon->set_rotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    }
}

void CurveRibbonMesh::OnDestroy()
{
    DestroyControlPoints();
    if (IsLiveObject(ribbonObject))
        VexraEngine::Object::DestroyImmediate(ribbonObject);
}
}  // namespace Game
