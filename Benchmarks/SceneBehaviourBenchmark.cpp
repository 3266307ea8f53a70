// The level combiner against the engine's own merge, in the same run:
// - MeshCombinerB::CombineIntoCells of a level root of 2,000 box mesh objects spread over the
//   field (the 4 x 4 cells built, handed on and the root destroyed) against Mesh.CombineMeshes of
//   the same 2,000 instances (each box's mesh and local-to-world matrix, collected once) into one
//   new mesh; goal: at most 1.5x. Building each iteration's level and clearing its cells and
//   meshes afterwards is outside the timing on both sides.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Scene/Support/MeshCombiner.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
// Fills 40 rows of 50 in BoxPosition; a larger count adds rows towards +z only, so the field would
// no longer be centred.
constexpr int32_t kBoxes = 2000;

// Handle numbers rather than pointers: each strong handle keeps its managed object alive from
// Prepare on, and HandleTarget gives the object back.
uint32_t gBoxMesh = 0;
uint32_t gTemplate = 0;
uint32_t gParent = 0;
uint32_t gInstances = 0;

VexraEngine::Mesh* NewBoxMesh()
{
    auto* mesh = cv::New<VexraEngine::Mesh>();
    mesh->Construct();
    auto* vertices = cv::Array<Vector3f>::New(8);
    // Bits 0, 1 and 2 of i pick the sign of x, y and z: corner 5 (binary 101) is (0.4, -0.4, 0.4).
    for (int32_t i = 0; i < 8; ++i)
        (*vertices)[i] = Vector3f(i & 1 ? 0.4f : -0.4f, i & 2 ? 0.4f : -0.4f, i & 4 ? 0.4f : -0.4f);
    // Two triangles a face over the eight shared corners; the first six indices use corners 0 to
    // 3, the face at z = -0.4.
    static constexpr int32_t kFaces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto* triangles = cv::Array<int32_t>::New(36);
    for (int32_t i = 0; i < 36; ++i)
        (*triangles)[i] = kFaces[i];
    mesh->set_vertices(vertices);
    mesh->set_triangles(triangles);
    return mesh;
}

// Centres lie 1 apart and boxes are 0.8 wide, so none touch. The integer division gives the row:
// box 0 is at (-24.7, 0, -19.7), box 1999 (column 49, row 39) at (24.3, 0, 19.3).
Vector3f BoxPosition(int32_t i)
{
    return Vector3f(static_cast<float>(i % 50) - 25.0f + 0.3f, 0.0f, static_cast<float>(i / 50) - 20.0f + 0.3f);
}

// A level root of kBoxes copies of the template box.
VexraEngine::Transform* BuildLevel()
{
    auto* root = cv::New<VexraEngine::GameObject>();
    root->Construct(cv::Str("StaticRoot"));
    auto* box = static_cast<VexraEngine::GameObject*>(cv::HandleTarget(gTemplate));
    for (int32_t i = 0; i < kBoxes; ++i)
    {
        auto* copy = VexraEngine::Object::Instantiate(box, BoxPosition(i), Quaternionf(0, 0, 0, 1));
        copy->get_transform()->SetParent(root->get_transform(), true);
    }
    return root->get_transform();
}

// Must run before the object is destroyed, since the mesh is reached through its filter and would
// outlive it. An object without a filter is left alone.
void DestroyMeshOf(VexraEngine::GameObject* object)
{
    if (auto* filter = object->GetComponent<VexraEngine::MeshFilter>())
        VexraEngine::Object::DestroyImmediate(filter->get_sharedMesh());
}

// The mesh comes first because the template and the instances both fetch it through gBoxMesh.
void Prepare()
{
    gBoxMesh = cv::NewStrongHandle(NewBoxMesh());
    auto* box = cv::New<VexraEngine::GameObject>();
    box->Construct(cv::Str("Box"));
    box->AddComponent<VexraEngine::MeshFilter>()->set_sharedMesh(static_cast<VexraEngine::Mesh*>(cv::HandleTarget(gBoxMesh)));
    box->AddComponent<VexraEngine::MeshRenderer>();
    // Keeps the template itself off the field; the copies are unaffected, as BuildLevel gives each
    // its own position.
    box->get_transform()->set_position(Vector3f(0, -100, 0));
    gTemplate = cv::NewStrongHandle(box);
    auto* parent = cv::New<VexraEngine::GameObject>();
    parent->Construct(cv::Str("LevelRoot"));
    gParent = cv::NewStrongHandle(parent);
    auto* instances = cv::Array<VexraEngine::CombineInstance>::New(kBoxes);
    for (int32_t i = 0; i < kBoxes; ++i)
    {
        Matrix4x4f matrix;
        // A translation is the whole matrix because BuildLevel's copies are unrotated and
        // unscaled. Both sides so merge the same 16,000 vertices and 72,000 indices.
        matrix.SetTranslate(BoxPosition(i));
        (*instances)[i].set_mesh(static_cast<VexraEngine::Mesh*>(cv::HandleTarget(gBoxMesh)));
        (*instances)[i].set_transform(matrix);
    }
    gInstances = cv::NewStrongHandle(instances);
}

void BM_CombineIntoCells(benchmark::State& state)
{
    auto* parent = static_cast<VexraEngine::GameObject*>(cv::HandleTarget(gParent))->get_transform();
    for (auto _ : state)
    {
        state.PauseTiming();
        VexraEngine::Transform* source = BuildLevel();
        // Keeps the root's object reachable through the combine, so that it can still be passed to
        // DestroyImmediate; the handle is freed only after that.
        uint32_t kept = cv::NewStrongHandle(source->get_gameObject());
        state.ResumeTiming();
        Game::MeshCombinerB::CombineIntoCells(parent, source, true);
        state.PauseTiming();
        VexraEngine::Object::DestroyImmediate(static_cast<VexraEngine::GameObject*>(cv::HandleTarget(kept)));
        cv::FreeHandle(kept);
        // Ends only because DestroyImmediate detaches the cell at once; a deferred destroy would
        // leave the child count unchanged. The next iteration then starts with an empty parent.
        while (parent->get_childCount() > 0)
        {
            VexraEngine::GameObject* cell = parent->GetChild(0)->get_gameObject();
            DestroyMeshOf(cell);
            VexraEngine::Object::DestroyImmediate(cell);
        }
        // The timer has to be running again here, as the next iteration begins by pausing it.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CombineIntoCells)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_EngineCombineMeshes(benchmark::State& state)
{
    auto* instances = static_cast<cv::Array<VexraEngine::CombineInstance>*>(cv::HandleTarget(gInstances));
    for (auto _ : state)
    {
        auto* mesh = cv::New<VexraEngine::Mesh>();
        mesh->Construct();
        // The flags merge everything into one submesh and apply each instance's matrix; without
        // the matrices all the boxes would coincide at the origin.
        mesh->CombineMeshes(instances, true, true);
        state.PauseTiming();
        VexraEngine::Object::DestroyImmediate(mesh);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EngineCombineMeshes)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    // The pair's strings must equal the registered benchmark function names, so renaming a
    // function means changing them too.
    return RunGameBenchmarks(argc, argv, {.program = "SceneBehaviourBenchmark", .prepare = &Prepare, .run = [](int count, char** values) {
                                              return RunInterleavedComparisons("SceneBehaviourBenchmark", count, values,
                                                                               {{"BM_CombineIntoCells", "BM_EngineCombineMeshes"}});
                                          }});
}
