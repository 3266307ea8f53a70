// The mesh shatter's least form: plane splits of a mesh and the spawned pieces.
#include "Game/Scene/Fragments.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace Game
{
namespace
{
// A mesh as plain arrays: positions, and normals and texture coordinates when the mesh has them
// for every vertex.
struct PieceData
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<int32_t> triangles;

    bool IsEmpty() const { return positions.size() < 3 || triangles.size() < 3; }
};

PieceData ReadMesh(VexraEngine::Mesh* mesh)
{
    PieceData data;
    cv::Array<Vector3f>* vertices = mesh->get_vertices();
    const int32_t count = vertices->Length();
    data.positions.assign(vertices->begin(), vertices->end());
    cv::Array<Vector3f>* normals = mesh->get_normals();
    if (normals->Length() == count)
        data.normals.assign(normals->begin(), normals->end());
    cv::Array<Vector2f>* uvs = mesh->get_uv();
    if (uvs->Length() == count)
        data.uvs.assign(uvs->begin(), uvs->end());
    cv::Array<int32_t>* triangles = mesh->get_triangles();
    data.triangles.reserve(static_cast<size_t>(triangles->Length()));
    // Indices that name no vertex (a damaged mesh) drop their triangle.
    for (int32_t t = 0; t + 2 < triangles->Length(); t += 3)
    {
        const int32_t a = (*triangles)[t], b = (*triangles)[t + 1], c = (*triangles)[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count)
            continue;
        data.triangles.insert(data.triangles.end(), {a, b, c});
    }
    return data;
}

template <class T>
cv::Array<T>* ToArray(const std::vector<T>& values)
{
    auto* array = cv::Array<T>::New(static_cast<int32_t>(values.size()));
    std::copy(values.begin(), values.end(), array->begin());
    return array;
}

VexraEngine::Mesh* ToMesh(const PieceData& data)
{
    auto* mesh = cv::New<VexraEngine::Mesh>();
    mesh->Construct();
    mesh->set_vertices(ToArray(data.positions));
    if (!data.normals.empty())
        mesh->set_normals(ToArray(data.normals));
    if (!data.uvs.empty())
        mesh->set_uv(ToArray(data.uvs));
    mesh->set_triangles(ToArray(data.triangles));
    mesh->RecalculateBounds();
    return mesh;
}

// One half of a split: the source's vertices it uses, and the points where the plane crosses an
// edge (each made once, so the pieces keep their shared edges).
class HalfBuilder
{
public:
    HalfBuilder(const PieceData& source) : m_Source(source), m_Remap(source.positions.size(), -1) {}

    int32_t Original(int32_t index)
    {
        int32_t& slot = m_Remap[static_cast<size_t>(index)];
        if (slot < 0)
            slot = Append(m_Source.positions[static_cast<size_t>(index)], Normal(index), Uv(index));
        return slot;
    }
    // The point at t from a to b (the key is the edge, whichever way it is walked).
    int32_t Crossing(int32_t a, int32_t b, float t)
    {
        const auto key = a < b ? std::pair{a, b} : std::pair{b, a};
        if (a > b)
        {
            std::swap(a, b);
            t = 1.0f - t;
        }
        auto found = m_Crossings.find(key);
        if (found != m_Crossings.end())
            return found->second;
        const Vector3f pa = m_Source.positions[static_cast<size_t>(a)], pb = m_Source.positions[static_cast<size_t>(b)];
        Vector3f normal = Lerp(Normal(a), Normal(b), t);
        const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        if (length > 1e-5f)
            normal = Vector3f(normal.x / length, normal.y / length, normal.z / length);
        const Vector2f ua = Uv(a), ub = Uv(b);
        const int32_t made = Append(Lerp(pa, pb, t), normal, Vector2f(ua.x + (ub.x - ua.x) * t, ua.y + (ub.y - ua.y) * t));
        m_Crossings.emplace(key, made);
        return made;
    }
    void Triangle(int32_t a, int32_t b, int32_t c) { m_Out.triangles.insert(m_Out.triangles.end(), {a, b, c}); }
    PieceData Take() { return std::move(m_Out); }

private:
    static Vector3f Lerp(Vector3f a, Vector3f b, float t)
    {
        return Vector3f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
    Vector3f Normal(int32_t i) const
    {
        return m_Source.normals.empty() ? Vector3f(0, 0, 0) : m_Source.normals[static_cast<size_t>(i)];
    }
    Vector2f Uv(int32_t i) const { return m_Source.uvs.empty() ? Vector2f(0, 0) : m_Source.uvs[static_cast<size_t>(i)]; }
    int32_t Append(Vector3f position, Vector3f normal, Vector2f uv)
    {
        m_Out.positions.push_back(position);
        if (!m_Source.normals.empty())
            m_Out.normals.push_back(normal);
        if (!m_Source.uvs.empty())
            m_Out.uvs.push_back(uv);
        return static_cast<int32_t>(m_Out.positions.size()) - 1;
    }

    const PieceData& m_Source;
    std::vector<int32_t> m_Remap;
    std::map<std::pair<int32_t, int32_t>, int32_t> m_Crossings;
    PieceData m_Out;
};

// The two halves of the piece on either side of the plane (point, normal; a zero normal is up):
// a triangle wholly on one side goes there, a crossed one is cut into one triangle on its lone
// vertex's side and two on the other, keeping its winding.
std::pair<PieceData, PieceData> Split(const PieceData& piece, Vector3f point, Vector3f normal)
{
    if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f)
        normal = Vector3f(0.0f, 1.0f, 0.0f);
    std::vector<float> distance(piece.positions.size());
    for (size_t i = 0; i < distance.size(); ++i)
    {
        const Vector3f p = piece.positions[i];
        distance[i] = (p.x - point.x) * normal.x + (p.y - point.y) * normal.y + (p.z - point.z) * normal.z;
    }
    HalfBuilder halves[2] = {HalfBuilder(piece), HalfBuilder(piece)};  // 0: in front, 1: behind
    auto side = [&](int32_t i) { return distance[static_cast<size_t>(i)] >= 0.0f ? 0 : 1; };
    for (size_t t = 0; t + 2 < piece.triangles.size(); t += 3)
    {
        int32_t v[3] = {piece.triangles[t], piece.triangles[t + 1], piece.triangles[t + 2]};
        const int s0 = side(v[0]), s1 = side(v[1]), s2 = side(v[2]);
        if (s0 == s1 && s1 == s2)
        {
            HalfBuilder& half = halves[s0];
            half.Triangle(half.Original(v[0]), half.Original(v[1]), half.Original(v[2]));
            continue;
        }
        // Rotate (keeping the winding) so that v[0] is the vertex alone on its side.
        if (s1 != s0 && s1 != s2)
            std::rotate(v, v + 1, v + 3);
        else if (s2 != s0 && s2 != s1)
            std::rotate(v, v + 2, v + 3);
        auto at = [&](int32_t from, int32_t to) {
            const float a = distance[static_cast<size_t>(from)], b = distance[static_cast<size_t>(to)];
            return a / (a - b);
        };
        HalfBuilder& lone = halves[side(v[0])];
        HalfBuilder& pair = halves[1 - side(v[0])];
        lone.Triangle(lone.Original(v[0]), lone.Crossing(v[0], v[1], at(v[0], v[1])),
                      lone.Crossing(v[0], v[2], at(v[0], v[2])));
        const int32_t e01 = pair.Crossing(v[0], v[1], at(v[0], v[1]));
        const int32_t e02 = pair.Crossing(v[0], v[2], at(v[0], v[2]));
        pair.Triangle(e01, pair.Original(v[1]), pair.Original(v[2]));
        pair.Triangle(e01, pair.Original(v[2]), e02);
    }
    return {halves[0].Take(), halves[1].Take()};
}

Vector3f Normalized(Vector3f v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length < 1e-5f ? Vector3f(0.0f, 0.0f, 0.0f) : Vector3f(v.x / length, v.y / length, v.z / length);
}
}  // namespace

Vector3f FragmentSlicer::UpdateLocalCentre()
{
    if (auto* filter = get_gameObject()->GetComponent<VexraEngine::MeshFilter>())
        if (VexraEngine::Mesh* mesh = filter->get_sharedMesh(); !cv::Ref<VexraEngine::Mesh>(mesh).IsNull())
            localCentre = mesh->get_bounds().GetCenter();
    return localCentre;
}

void FragmentSlicer::Cut(VexraEngine::Transform* parent, int32_t cuts, int32_t force, Vector3f point)
{
    cuts = std::clamp(cuts, 0, kMaxCuts);
    auto* points = cv::Array<Vector3f>::New(cuts);
    auto* normals = cv::Array<Vector3f>::New(cuts);
    for (int32_t i = 0; i < cuts; ++i)
    {
        (*points)[i] = point;
        (*normals)[i] = VexraEngine::Random::get_onUnitSphere();
    }
    CutWithPlanes(points, normals, parent, force);
}

cv::Array<VexraEngine::GameObject*>* FragmentSlicer::CutWithPlanes(cv::Array<Vector3f>* points,
                                                                    cv::Array<Vector3f>* normals,
                                                                    VexraEngine::Transform* parent, int32_t force)
{
    if (points == nullptr || normals == nullptr || points->Length() == 0)
        return nullptr;
    VexraEngine::GameObject* own = get_gameObject();
    auto* filter = own->GetComponent<VexraEngine::MeshFilter>();
    if (cv::Ref<VexraEngine::Mesh>(meshData).IsNull())
        meshData = filter != nullptr ? filter->get_sharedMesh() : nullptr;
    if (cv::Ref<VexraEngine::Mesh>(meshData).IsNull())
        return nullptr;
    std::vector<PieceData> pieces;
    pieces.push_back(ReadMesh(meshData));
    if (pieces.front().IsEmpty())
        return nullptr;

    VexraEngine::Transform* transform = get_transform();
    const Vector3f scale = transform->get_localScale();
    const int32_t planes = std::min(points->Length(), normals->Length());
    for (int32_t p = 0; p < planes; ++p)
    {
        const Vector3f localPoint = transform->InverseTransformPoint((*points)[p]);
        const Vector3f direction = transform->InverseTransformDirection((*normals)[p]);
        const Vector3f localNormal = Normalized(Vector3f(direction.x * scale.x, direction.y * scale.y, direction.z * scale.z));
        std::vector<PieceData> next;
        for (const PieceData& piece : pieces)
        {
            auto [front, back] = Split(piece, localPoint, localNormal);
            for (PieceData* half : {&front, &back})
                if (!half->IsEmpty())
                    next.push_back(std::move(*half));
        }
        pieces = std::move(next);
    }

    // Each piece's share of the mass: its bounds' volume plus 0.5 (a flat piece still weighs).
    // (The meshes are kept in a managed array: the collector does not see into native vectors.)
    const int32_t count = static_cast<int32_t>(pieces.size());
    auto* meshes = cv::Array<VexraEngine::Mesh*>::New(count);
    std::vector<float> volumes;
    float total = 0.0f;
    for (int32_t j = 0; j < count; ++j)
    {
        VexraEngine::Mesh* mesh = ToMesh(pieces[static_cast<size_t>(j)]);
        const Vector3f extent = mesh->get_bounds().GetExtent();
        const float volume = 8.0f * extent.x * extent.y * extent.z + 0.5f;
        (*meshes)[j] = mesh;
        volumes.push_back(volume);
        total += volume;
    }
    if (filter != nullptr)
        filter->set_sharedMesh(nullptr);
    auto* spawned = cv::Array<VexraEngine::GameObject*>::New(count);
    for (int32_t j = 0; j < count; ++j)
    {
        VexraEngine::Mesh* mesh = (*meshes)[j];
        auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(own));
        if (auto* slicer = copy->GetComponent<FragmentSlicer>())
            slicer->meshData = mesh;
        if (auto* copyFilter = copy->GetComponent<VexraEngine::MeshFilter>())
            copyFilter->set_sharedMesh(mesh);
        // The shatter adds both; a copy missing one gets it here rather than leaving the pieces
        // half made.
        auto* collider = copy->GetComponent<VexraEngine::BoxCollider>();
        if (collider == nullptr)
            collider = copy->AddComponent<VexraEngine::BoxCollider>();
        auto* body = copy->GetComponent<VexraEngine::Rigidbody>();
        if (body == nullptr)
            body = copy->AddComponent<VexraEngine::Rigidbody>();
        const AABB bounds = mesh->get_bounds();
        collider->set_size(bounds.GetExtent() * 2.0f);
        body->set_mass(volumes[static_cast<size_t>(j)] / total);
        body->set_angularVelocity(VexraEngine::Random::get_onUnitSphere() * kAngularSpeed);
        Vector3f centre = bounds.GetCenter();
        if (auto* slicer = copy->GetComponent<FragmentSlicer>())
            centre = slicer->UpdateLocalCentre();
        collider->set_center(centre);
        const Vector3f push = Normalized(Vector3f(3.0f * centre.x, std::max(0.1f, centre.y), 3.0f * centre.z));
        body->AddForce(push * static_cast<float>(force), 0);
        copy->get_transform()->SetParent(parent, true);
        (*spawned)[j] = copy;
    }
    VexraEngine::Object::Destroy(own);
    return spawned;
}

void FragmentController::Begin(VexraEngine::Transform* container, int32_t push, Vector3f point)
{
    if (auto* slicer = get_gameObject()->GetComponent<FragmentSlicer>())
        slicer->Cut(container, cuts, push, point);
}

void RegisterFragmentClasses(cv::Image* image)
{
    cv::RegisterClass<FragmentSlicer>(image);
    cv::RegisterClass<FragmentController>(image);
}
}  // namespace Game
