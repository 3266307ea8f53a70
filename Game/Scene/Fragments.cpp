// The mesh shatter: the fracture of the object's mesh and the spawned pieces.
#include "Game/Scene/Fragments.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/Scene/Effects/CapUvMapper.h"
#include "Game/Scene/Effects/MeshSlicer.h"
#include "Game/Scene/SceneObjects.h"

namespace Game
{
namespace fragments
{
// Lengths under 1e-5 give the zero vector, which keeps the division away from zero; (3, 4, 0) has
// length 5 and gives (0.6, 0.8, 0).
Vector3f NormalisedOrZero(Vector3f v)
{
    const float length = Magnitude(v);
    return length < 1e-5f ? Vector3f(0.0f, 0.0f, 0.0f) : v / length;
}

// ShatterWithPlanes calls this only before it clears the filter's mesh or spawns a copy, which is
// what makes "stays whole" true.
void LogRefusal(VexraEngine::MonoBehaviour* owner, const std::string& reason)
{
    VexraEngine::Debug::LogError(cv::Concat({cv::Str("MeshBoundsHelper: "), owner->get_gameObject()->get_name(),
                                             cv::Str((": " + reason + "; the object stays whole").c_str())}),
                                 owner);
}
}  // namespace fragments
using namespace fragments;

void MeshBoundsHelper::Start()
{
    auto* filter = GetComponent<VexraEngine::MeshFilter>();
    if (!IsLiveObject(filter) || !IsLiveObject(filter->get_sharedMesh()))
        return;
    // A live meshData is kept, so a piece that ShatterWithPlanes has already given its mesh does
    // not lose it when Start runs.
    if (!IsLiveObject(meshData))
        meshData = filter->get_sharedMesh();
    UpdateLocalCentre();
}

Vector3f MeshBoundsHelper::UpdateLocalCentre()
{
    if (auto* filter = get_gameObject()->GetComponent<VexraEngine::MeshFilter>())
        if (VexraEngine::Mesh* mesh = filter->get_sharedMesh(); IsLiveObject(mesh))
            localCentre = mesh->get_bounds().GetCenter();
    return localCentre;
}

// The planes share one point and differ only in direction. A planeCount of 0 or less gives empty
// arrays, for which ShatterWithPlanes returns null and leaves the object alone; 9 is taken as 6,
// so at most 64 pieces.
void MeshBoundsHelper::Shatter(VexraEngine::Transform* parent, int32_t force, Vector3f point)
{
    const int32_t planes = std::clamp(planeCount, 0, kMaxPlanes);
    auto* points = cv::Array<Vector3f>::New(planes);
    auto* normals = cv::Array<Vector3f>::New(planes);
    for (int32_t i = 0; i < planes; ++i)
    {
        (*points)[i] = point;
        (*normals)[i] = VexraEngine::Random::get_onUnitSphere();
    }
    ShatterWithPlanes(points, normals, parent, force);
}

// Runs in two stages: everything that can refuse (input checks, slicing, the empty result) comes
// first and leaves the object's mesh in place; only then is the filter cleared, the copies made
// and the original destroyed. A new early return belongs in the first stage.
cv::Array<VexraEngine::GameObject*>* MeshBoundsHelper::ShatterWithPlanes(cv::Array<Vector3f>* points,
                                                                          cv::Array<Vector3f>* normals,
                                                                          VexraEngine::Transform* parent, int32_t force)
{
    if (points == nullptr || normals == nullptr || points->Length() == 0)
        return nullptr;
    VexraEngine::GameObject* own = get_gameObject();
    auto* filter = own->GetComponent<VexraEngine::MeshFilter>();
    // Covers a shatter that comes before Start has filled meshData.
    if (!IsLiveObject(meshData))
        meshData = filter != nullptr ? filter->get_sharedMesh() : nullptr;
    if (!IsLiveObject(meshData))
        return nullptr;
    MeshSlicer whole;
    std::string error;
    if (!MeshSlicer::FromMesh(meshData, whole, error))
    {
        LogRefusal(this, error);
        return nullptr;
    }
    if (whole.IsEmpty())
        return nullptr;

    VexraEngine::Transform* transform = get_transform();
    const Vector3f scale = transform->get_localScale();
    // A point or normal without a partner in the other array is ignored.
    const int32_t count = std::min(points->Length(), normals->Length());
    std::vector<MeshSlicer::Plane> planes;
    planes.reserve(static_cast<size_t>(count));
    for (int32_t p = 0; p < count; ++p)
    {
        // The slicer works on unscaled mesh vertices. Going to local space divides points by the
        // scale, so a normal has to be multiplied by it to stay perpendicular to its plane: with
        // scale (2, 1, 1) and no rotation, (0.6, 0.8, 0) becomes (1.2, 0.8, 0), about (0.83, 0.55,
        // 0) once normalised.
        const Vector3f direction = transform->InverseTransformDirection((*normals)[p]);
        planes.push_back({transform->InverseTransformPoint((*points)[p]), NormalisedOrZero(Scale(direction, scale))});
    }
    const FlatCapMapper* mapperComponent = GetComponent<FlatCapMapper>();
    const CapUvMapper mapper = IsLiveObject(mapperComponent) ? mapperComponent->Settings() : CapUvMapper();
    MeshSlicer::Report report;
    // `whole` is moved from here and must not be read afterwards.
    std::vector<MeshSlicer> pieces = MeshSlicer::Fracture(std::move(whole), planes, splitOption, &mapper, &report);
    if (report.fannedLoops > 0)
        VexraEngine::Debug::LogWarning(
            cv::Concat({cv::Str("MeshBoundsHelper: "), own->get_name(),
                        cv::Str((": " + std::to_string(report.fannedLoops) + " cut outline(s) of " +
                                 std::to_string(report.fannedEdges) + " edges had no ear; their caps were fanned")
                                    .c_str())}),
            this);
    if (pieces.empty())
    {
        LogRefusal(this, "the cut left no piece");
        return nullptr;
    }

    // Each piece's share of the mass: its bounds' volume plus 0.5 (a flat piece still weighs).
    // (The meshes are kept in a managed array: the collector does not see into native vectors.)
    const auto pieceCount = static_cast<int32_t>(pieces.size());
    auto* meshes = cv::Array<VexraEngine::Mesh*>::New(pieceCount);
    std::vector<float> volumes;
    volumes.reserve(pieces.size());
    // The total has to be complete before any mass is set, hence a separate loop ahead of the
    // spawning. Pieces of 1 x 2 x 3 and 2 x 2 x 0 count 6.5 and 0.5, total 7, and get masses of
    // about 0.93 and 0.07.
    float total = 0.0f;
    for (int32_t j = 0; j < pieceCount; ++j)
    {
        VexraEngine::Mesh* mesh = pieces[static_cast<size_t>(j)].ToMesh();
        const Vector3f size = mesh->get_bounds().GetExtent() * 2.0f;
        const float volume = size.x * size.y * size.z + 0.5f;
        (*meshes)[j] = mesh;
        volumes.push_back(volume);
        total += volume;
    }
    // Past the last refusal: the whole mesh is taken off before the object is cloned, and each
    // copy is handed its own piece instead.
    if (filter != nullptr)
        filter->set_sharedMesh(nullptr);
    auto* spawned = cv::Array<VexraEngine::GameObject*>::New(pieceCount);
    for (int32_t j = 0; j < pieceCount; ++j)
    {
        VexraEngine::Mesh* mesh = (*meshes)[j];
        auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(own));
        auto* helper = copy->GetComponent<MeshBoundsHelper>();
        if (helper != nullptr)
            helper->meshData = mesh;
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
        // Must follow the copy's set_sharedMesh, because UpdateLocalCentre reads the bounds from
        // the filter's mesh.
        const Vector3f centre = helper != nullptr ? helper->UpdateLocalCentre() : bounds.GetCenter();
        collider->set_center(centre);
        // The floor of 0.1 on y keeps the vector from being zero, so every piece gets a direction:
        // a centre of (0, 0, 0) gives (0, 1, 0), straight up, while (1, -0.5, 0) gives (3, 0.1,
        // 0), almost sideways.
        const Vector3f push = NormalisedOrZero(Vector3f(3.0f * centre.x, std::max(0.1f, centre.y), 3.0f * centre.z));
        body->AddForce(push * static_cast<float>(force), 0);
        copy->get_transform()->SetParent(parent, true);
        (*spawned)[j] = copy;
    }
    // Comes last because each pass of the loop clones this object.
    VexraEngine::Object::Destroy(own);
    return spawned;
}

void FragmentController::Begin(VexraEngine::Transform* container, int32_t push, Vector3f point)
{
    if (auto* helper = get_gameObject()->GetComponent<MeshBoundsHelper>())
    {
        // Overwrites the helper's own planeCount; Shatter still clamps the value, so large `cuts`
        // are limited there.
        helper->planeCount = cuts;
        helper->Shatter(container, push, point);
    }
}

void RegisterFragmentClasses(cv::Image* image)
{
    cv::RegisterClass<MeshBoundsHelper>(image);
    cv::RegisterClass<FragmentController>(image);
    // ShatterWithPlanes looks this component up on the object to choose the cap mapping.
    cv::RegisterClass<FlatCapMapper>(image);
}
}  // namespace Game
