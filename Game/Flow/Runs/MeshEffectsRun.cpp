// The mesh effects' scripted run (MeshEffectsRun.h).
#include "Game/Flow/Runs/MeshEffectsRun.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Game/Flow/FlowNames.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Scene/Effects/LightningBoltLine.h"
#include "Game/Scene/Effects/MeshMaterialEffectA.h"
#include "Game/Scene/Effects/MeshSlicer.h"
#include "Game/Scene/SceneObjects.h"

namespace Game
{
namespace mesh_effects_run
{
void MeshRunLog(const std::string& text) { VexraEngine::Debug::Log(cv::Str(("MeshEffectsRun: " + text).c_str())); }

std::string MeshRunNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

// The distance in the ground plane from the centre to the piece's drawn bounds' centre.
float GroundDistance(VexraEngine::GameObject* piece, const Vector3f& centre)
{
    // The drawn bounds' centre is in world space and follows the mesh itself, so it works for a
    // piece whose transform sits away from its geometry. Leaving out y means that falling straight
    // down does not count as moving: an offset of (3, -8, 4) gives 5.
    const Vector3f at = piece->GetComponent<VexraEngine::Renderer>()->get_bounds().GetCenter();
    return std::sqrt((at.x - centre.x) * (at.x - centre.x) + (at.z - centre.z) * (at.z - centre.z));
}

// A new object beside the source, in its place, drawing the mesh with the source's material.
void ShowHalf(VexraEngine::GameObject* source, VexraEngine::Mesh* mesh, const char* name, Vector3f shift)
{
    auto* half = cv::New<VexraEngine::GameObject>();
    half->Construct(cv::Str(name));
    VexraEngine::Transform* from = source->get_transform();
    VexraEngine::Transform* to = half->get_transform();
    // With false the half keeps its local values under the new parent. The three local settings
    // below then copy the rock's pose directly, with only the shift added.
    to->SetParent(from->get_parent(), false);
    to->set_localPosition(from->get_localPosition() + shift);
    to->set_localRotation(from->get_localRotation());
    to->set_localScale(from->get_localScale());
    half->AddComponent<VexraEngine::MeshFilter>()->set_sharedMesh(mesh);
    half->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(
        source->GetComponent<VexraEngine::Renderer>()->get_sharedMaterial());
}
}  // namespace mesh_effects_run
using namespace mesh_effects_run;

// The ends and seed are written in Awake because a scene's Awake calls come before its first Start
// and Update calls, so the line component has them by then. A missing bolt or component is passed
// over quietly.
void MeshEffectsRun::Awake()
{
    if (IsLiveObject(bolt))
        if (auto* line = bolt->GetComponent<LightningBoltLine>(); IsLiveObject(line))
        {
            line->StartPosition = boltStart;
            line->EndPosition = boltEnd;
            line->Seed = seed;
        }
}

// The three effects don't depend on one another, and a reference left empty skips its own part
// only. The shatter's result is not read here: FixedUpdate looks for its container afterwards.
void MeshEffectsRun::Start()
{
    CutRock();
    LayChain();
    if (IsLiveObject(cube))
    {
        GameSceneManager::GetInstance()->Shatter(cube->get_transform(), push);
    }
}

// Reads the rock's shared mesh into a MeshSlicer, cuts that into two more and turns each into a
// mesh object. The rock's own mesh is not written to, and the rock stays visible on each early
// return.
void MeshEffectsRun::CutRock()
{
    if (!IsLiveObject(rock))
        return;
    MeshSlicer whole;
    std::string error;
    if (!MeshSlicer::FromMesh(rock->GetComponent<VexraEngine::MeshFilter>()->get_sharedMesh(), whole, error))
    {
        MeshRunLog("the rock is refused: " + error);
        return;
    }
    // Normalized so that its length can serve as a unit for the shift below: (1, 0.4, 0.2) has a
    // length of about 1.095 and becomes roughly (0.913, 0.365, 0.183). The cut is in the mesh's
    // own space, through its origin.
    const Vector3f normal = Normalize(Vector3f(1.0f, 0.4f, 0.2f));
    MeshSlicer positive, negative;
    const MeshSlicer::Report report = whole.Slice(true, nullptr, positive, negative, Vector3f(0.0f, 0.0f, 0.0f), normal);
    MeshRunLog("the rock's halves: " + std::to_string(positive.VertexCount()) + " and " +
               std::to_string(negative.VertexCount()) + " vertices, " + std::to_string(positive.triangles.size() / 3) +
               " and " + std::to_string(negative.triangles.size() / 3) + " triangles, " + std::to_string(report.caps) +
               " cap each, " + std::to_string(report.fannedLoops) + " fanned");
    // An empty half means that the plane did not divide the mesh, so there is no pair to show. The
    // counts above have been logged by then.
    if (positive.IsEmpty() || negative.IsEmpty())
        return;
    // TransformDirection turns the normal with the rock but ignores its scale, so the length stays
    // 1. Each half moves 0.15 in opposite directions, which opens a gap of 0.3 whatever the rock's
    // size.
    const Vector3f shift = rock->get_transform()->TransformDirection(normal) * 0.15f;
    ShowHalf(rock, positive.ToMesh(), "RockPositive", shift);
    ShowHalf(rock, negative.ToMesh(), "RockNegative", -shift);
    // Hidden last, once both halves have copied its pose, parent and material.
    rock->SetActive(false);
}

void MeshEffectsRun::LayChain()
{
    if (!IsLiveObject(segment))
        return;
    auto* chainObject = cv::New<VexraEngine::GameObject>();
    chainObject->Construct(cv::Str("Chain"));
    chainObject->get_transform()->set_position(get_transform()->get_position());
    // AddComponent runs the new component's Awake at once but leaves its Start for later, so the
    // template and the points set below are in place before Start.
    auto* chain = chainObject->AddComponent<PrefabAttacher>();
    chain->segmentPrefab = segment;
    auto* points = cv::Array<Vector3f>::New(5);
    // Five corners in a zigzag give four spans, all in the plane z = 0.
    const Vector3f corners[5] = {{0, 0, 0}, {0.35f, 0.7f, 0}, {0.7f, 0.1f, 0}, {1.05f, 0.8f, 0}, {1.4f, 0.2f, 0}};
    for (int32_t i = 0; i < 5; ++i)
        (*points)[i] = corners[i];
    chain->points = points;
}

// Works in two phases told apart by steps. While it is -1, each physics step looks for the
// shatter's container; once that is found, the starting distances are recorded and steps counts up
// to the report. If no container turns up, nothing is reported.
void MeshEffectsRun::FixedUpdate()
{
    if (reported)
        return;
    if (steps < 0)
    {
        VexraEngine::GameObject* found = GameSceneManager::Find(CV_LIT(FlowNames::kShatterContainer));
        if (!IsLiveObject(found))
            return;
        container = found->get_transform();
        const int32_t count = container->get_childCount();
        // Stored by child index and read back by the same index in Report, so the comparison
        // relies on the pieces keeping their order under the container.
        startDistances = cv::Array<float>::New(count);
        for (int32_t i = 0; i < count; ++i)
            (*startDistances)[i] = GroundDistance(container->GetChild(i)->get_gameObject(), container->get_position());
        // The step that records the distances is not counted. With physicsFrames at 60, the report
        // comes on the 60th physics step after this one.
        steps = 0;
        return;
    }
    if (++steps >= physicsFrames)
        Report();
}

void MeshEffectsRun::Report()
{
    // Set before anything else, so each way out of this method is final and FixedUpdate does no
    // more work.
    reported = true;
    if (!IsLiveObject(container))
    {
        MeshRunLog("the shatter's container is gone");
        return;
    }
    const int32_t count = container->get_childCount();
    if (count == 0)
    {
        // A container without pieces is a valid outcome: the line then tells whether the cube
        // still exists and still has its mesh.
        const bool kept = IsLiveObject(cube) && IsLiveObject(cube->GetComponent<VexraEngine::MeshFilter>()->get_sharedMesh());
        MeshRunLog(std::string("no pieces; the cube is ") + (kept ? "whole with its mesh" : "gone"));
        return;
    }
    float mass = 0.0f;
    int32_t away = 0;
    const Vector3f centre = container->get_position();
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::GameObject* piece = container->GetChild(i)->get_gameObject();
        mass += piece->GetComponent<VexraEngine::Rigidbody>()->get_mass();
        // A piece added since the recording has no starting distance, so it counts towards the
        // mass but not as moved. The test is strict: a piece that kept its distance is not "away".
        if (i < startDistances->Length() && GroundDistance(piece, centre) > (*startDistances)[i])
            ++away;
    }
    MeshRunLog(std::to_string(count) + " pieces after " + std::to_string(physicsFrames) + " physics frames, masses " +
               MeshRunNumber(mass) + ", " + std::to_string(away) + " moved away from the centre");
}
}  // namespace Game
