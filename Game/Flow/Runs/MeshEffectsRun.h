#pragma once
// A scripted run's view of the mesh effects (Tools/LoopbackServer's mesh effects run). Its Awake
// gives `bolt` (a lightning bolt) its ends and `seed`; `segment` (a copy of the segment prefab,
// placed out of sight) is the chain's template. Its Start cuts `rock` once through its
// centre with caps and shows the two halves 0.3 apart along the plane's normal in the rock's place
// (the rock itself hidden), shatters `cube` through the game/scene manager's shatter pushed by
// `push`, and lays a chain of template copies along five points.
// It logs ("MeshEffectsRun: ..."):
// - the rock's halves (vertices, triangles, caps) and the cut's report;
// - once the shatter's pieces exist, after `physicsFrames` physics steps: the piece count, the sum
//   of their masses and how many moved away from the container's centre (in the ground plane);
//   without pieces, whether the cube is still whole with its mesh.
// Main thread only.
//
//     Run
//     + Game.MeshEffectsRun rock=*"Rock" cube=*"Cube" segment=*"Segment" bolt=*"Lightning" seed=7
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class MeshEffectsRun final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::GameObject* rock = nullptr;
    VexraEngine::GameObject* cube = nullptr;
    VexraEngine::GameObject* segment = nullptr;
    VexraEngine::GameObject* bolt = nullptr;
    Vector3f boltStart = Vector3f(-2.4f, 2.3f, 0.8f);
    Vector3f boltEnd = Vector3f(2.4f, 2.0f, 0.8f);
    int32_t seed = 7;
    int32_t push = 40;
    int32_t physicsFrames = 60;

    // The shatter's container once found, the pieces' starting distances from its centre and the
    // physics steps counted since they exist (-1 before).
    VexraEngine::Transform* container = nullptr;
    cv::Array<float>* startDistances = nullptr;
    int32_t steps = -1;
    bool reported = false;
    void Awake();
    void Start();
    void FixedUpdate();

    CV_CLASS(MeshEffectsRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(rock, cube, segment, bolt, boltStart, boltEnd, seed, push, physicsFrames),
             CV_NONSERIALIZED(container, startDistances, steps, reported),
             CV_METHODS(Awake, Start, FixedUpdate));

private:
    void CutRock();
    void LayChain();
    void Report();
};
}  // namespace Game
