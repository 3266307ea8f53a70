// The segment between two points and the chain of segments.
#include "Game/Scene/Effects/MeshMaterialEffectA.h"

#include "Game/Scene/SceneObjects.h"

namespace Game
{
namespace segment_effect
{
// First and second texture coordinates of the eight vertices (see the header's layout).
constexpr Vector2f kFirstUvs[8] = {{1, 1}, {1, 0}, {0.5f, 1}, {0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {0, 0}, {0, 1}};
// The sign of y flips between the two halves because the normal holds the opposite end: seen from
// the end point, the direction to the other end is reversed. Vertices 2 (y 1) and 5 (y -1)
// therefore share a side, as their equal first coordinate y of 1 shows.
constexpr Vector2f kSecondUvs[8] = {{1, 1}, {1, -1}, {0, 1}, {0, -1}, {0, 1}, {0, -1}, {1, 1}, {1, -1}};

// Positions 0-3 at the start and 4-7 at the end; the normals hold the other end.
void SegmentVertices(Vector3f start, Vector3f end, cv::Array<Vector3f>*& positions, cv::Array<Vector3f>*& normals)
{
    // Both parameters are references to the caller's pointers, which are replaced with new arrays
    // on every call.
    positions = cv::Array<Vector3f>::New(8);
    normals = cv::Array<Vector3f>::New(8);
    for (int32_t i = 0; i < 8; ++i)
    {
        (*positions)[i] = i < 4 ? start : end;
        (*normals)[i] = i < 4 ? end : start;
    }
}

// The length is deduced from the table itself, so the array always has exactly as many entries as
// the table.
template <class T, size_t N>
cv::Array<T>* TableArray(const T (&table)[N])
{
    auto* array = cv::Array<T>::New(static_cast<int32_t>(N));
    for (size_t i = 0; i < N; ++i)
        (*array)[static_cast<int32_t>(i)] = table[i];
    return array;
}
}  // namespace segment_effect
using namespace segment_effect;

// The start cap (0, 1, 3, 2), the body (2, 3, 4, 5) and the end cap (4, 5, 7, 6), two triangles
// each: 2 and 5 lie on one side of the band, 3 and 4 on the other.
const int32_t MeshMaterialEffectA::kTriangles[18] = {0, 1, 3, 0, 3, 2, 2, 3, 4, 2, 4, 5, 4, 5, 7, 4, 7, 6};

// Builds the new mesh completely, hands it to the filter and only then destroys the old one, so
// the filter is not left holding a destroyed mesh. The material comes last and does not depend on
// the mesh.
void MeshMaterialEffectA::Start()
{
    cv::Array<Vector3f>* positions;
    cv::Array<Vector3f>* normals;
    SegmentVertices(startPoint, endPoint, positions, normals);
    auto* made = cv::New<VexraEngine::Mesh>();
    made->Construct();
    made->set_vertices(positions);
    made->set_normals(normals);
    made->set_uv(TableArray(kFirstUvs));
    made->set_uv2(TableArray(kSecondUvs));
    // The indices run up to 7, so the eight vertices have to be in the mesh before the triangles.
    made->SetTriangles(TableArray(kTriangles), 0);
    if (auto* filter = GetComponent<VexraEngine::MeshFilter>(); IsLiveObject(filter))
        filter->set_mesh(made);
    // The segment owns its mesh: a second Start (a re-enabled copy) replaces it.
    if (IsLiveObject(mesh))
        VexraEngine::Object::Destroy(mesh);
    // Kept even when there is no filter to show it, so that OnDestroy can still free it.
    mesh = made;
    // The braces bind references to this component's own fields for the length of the call. A null
    // result is kept as it is, and Update then writes nothing.
    material = MeshEffectValues::StartEffectMaterial(this, "MeshMaterialEffectA", overrideMaterial,
                                                     {colorDirty, valueDirty, effectColor, effectValue});
}

void MeshMaterialEffectA::Update()
{
    MeshEffectValues::UpdateEffectMaterial(this, material, {colorDirty, valueDirty, effectColor, effectValue});
}

void MeshMaterialEffectA::OnDestroy()
{
    // Both fields are tested because either may be null: the mesh if Start never ran, the material
    // also if Start found none.
    if (IsLiveObject(mesh))
        VexraEngine::Object::Destroy(mesh);
    if (IsLiveObject(material))
        VexraEngine::Object::Destroy(material);
    mesh = nullptr;
    material = nullptr;
}

// Draws the stored points, so a segment moved through SetEndpoints alone keeps its gizmo line
// where it was.
void MeshMaterialEffectA::OnDrawGizmos()
{
    VexraEngine::Gizmos::set_color(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    VexraEngine::Transform* own = get_transform();
    VexraEngine::Gizmos::DrawLine(own->TransformPoint(startPoint), own->TransformPoint(endPoint));
}

// Works on the mesh the filter holds, not on the `mesh` field. As the stored points stay
// unchanged, a later Start shapes the segment from those again; the point setters store their
// value first and then come here.
void MeshMaterialEffectA::SetEndpoints(Vector3f start, Vector3f end)
{
    auto* filter = GetComponent<VexraEngine::MeshFilter>();
    if (!IsLiveObject(filter))
        return;
    VexraEngine::Mesh* current = filter->get_sharedMesh();
    if (!IsLiveObject(current))
        return;
    cv::Array<Vector3f>* positions;
    cv::Array<Vector3f>* normals;
    SegmentVertices(start, end, positions, normals);
    current->set_vertices(positions);
    // Texture coordinates and triangles depend on the vertex number and not on its place, so they
    // remain valid.
    current->set_normals(normals);
}

// Makes the chain once; SetPoints and the colour and value setters later work on the segments
// recorded here and add none.
void PrefabAttacher::Start()
{
    // Four points give three segments; null, no points or a single point give 0, never a negative
    // length.
    int32_t count = points != nullptr && points->Length() >= 2 ? points->Length() - 1 : 0;
    if (count > 0 && !IsLiveObject(segmentPrefab))
    {
        VexraEngine::Debug::LogWarning(
            cv::Concat({cv::Str("PrefabAttacher: "), get_gameObject()->get_name(), cv::Str(" has no segment prefab")}), this);
        count = 0;
    }
    // Made even for a count of 0: SetPoints takes a null array to mean that the chain has not
    // started.
    segments = cv::Array<MeshMaterialEffectA*>::New(count);
    if (count == 0)
        return;
    VexraEngine::Transform* own = get_transform();
    for (int32_t i = 0; i < count; ++i)
    {
        auto* instance = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(segmentPrefab));
        VexraEngine::Transform* transform = instance->get_transform();
        // The parent is set before the local position and rotation, since those are relative to
        // it. The rotation (0, 0, 0, 1) is the identity; the local scale is not reset here.
        transform->set_parent(own);
        transform->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
        transform->set_localRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        auto* segment = instance->GetComponent<MeshMaterialEffectA>();
        if (!IsLiveObject(segment))
        {
            // A prefab without the segment effect: its copies stay as they are, unshaped.
            VexraEngine::Debug::LogWarning(cv::Concat({cv::Str("PrefabAttacher: "), get_gameObject()->get_name(),
                                                       cv::Str("'s segment prefab has no MeshMaterialEffectA")}),
                                           this);
            // The slot is left unfilled, which is why each later use of a segment tests it first.
            continue;
        }
        // The setters store the points as well as reshape, and the stored points are what the
        // segment's own Start builds its mesh from.
        segment->set_StartPoint((*points)[i]);
        segment->set_EndPoint((*points)[i + 1]);
        (*segments)[i] = segment;
    }
}

void PrefabAttacher::OnDrawGizmos() { MeshEffectValues::DrawGizmoPolyline(get_transform(), points); }

// Before Start this only keeps the array, from which Start then builds the chain.
void PrefabAttacher::SetPoints(cv::Array<Vector3f>* newPoints)
{
    points = newPoints;
    if (newPoints == nullptr || segments == nullptr)
        return;
    // The number of segments stays as Start made it. With three segments, six points give min(5,
    // 3) = 3 and the last two points go unused; two points give 1 and the other segments keep
    // their shape. An empty array gives -1, so the loop does not run.
    const int32_t count = std::min(newPoints->Length() - 1, segments->Length());
    for (int32_t i = 0; i < count; ++i)
        if (MeshMaterialEffectA* segment = (*segments)[i]; IsLiveObject(segment))
            segment->SetEndpoints((*newPoints)[i], (*newPoints)[i + 1]);
}

// The first slot answers for the whole chain, so a first instance without the segment effect gives
// the default even when later ones have a colour.
ColorRGBAf PrefabAttacher::get_EffectColor() const
{
    const bool any = segments != nullptr && segments->Length() > 0 && IsLiveObject((*segments)[0]);
    return any ? (*segments)[0]->get_EffectColor() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

// Each segment only stores the colour and marks it; its own Update writes it to the material.
// Before Start no segment exists and the colour is not kept.
void PrefabAttacher::set_EffectColor(const ColorRGBAf& value)
{
    if (segments != nullptr)
        for (MeshMaterialEffectA* segment : *segments)
            if (IsLiveObject(segment))
                segment->set_EffectColor(value);
}

float PrefabAttacher::get_EffectValue() const
{
    const bool any = segments != nullptr && segments->Length() > 0 && IsLiveObject((*segments)[0]);
    return any ? (*segments)[0]->get_EffectValue() : 0.0f;
}

// Takes the same path as the colour: stored and marked per segment, and lost when there are no
// segments yet.
void PrefabAttacher::set_EffectValue(float value)
{
    if (segments != nullptr)
        for (MeshMaterialEffectA* segment : *segments)
            if (IsLiveObject(segment))
                segment->set_EffectValue(value);
}
}  // namespace Game
