#pragma once
// A scripted run's view of the layout spawner and the cell combiner (Tools/LoopbackServer's level
// build run). It sits beside a ResourceSpawner: its Start builds the layout `layout` (the spawner's
// host without a MeshCombinerB, so the static instances stay as they are); at `combineFrame` it
// destroys that level, adds a MeshCombinerB to the host and builds the layout again, now merged
// into the game/scene manager's 4 x 4 cells. It logs ("LevelBuildRun: ..."):
// - each change of the manager's overlay (its fraction and whether it shows), with the frame;
// - each built level: its root's name and children (with their child counts), the placeholder
//   objects (name and component count) and, once merged, the primary cell the manager finds at
//   each row and column (its name and vertex count) and the secondary cells under the level;
// - the frame after a merged build, whether the static roots (the merge's sources) are gone;
// - each tap (the first mouse button going down): what the main camera's ray through the
//   pointer hits (name, layer, parent, and whether it still has a mesh filter).
// Main thread only.
//
//     LevelRun
//     + Game.ResourceSpawner
//     + Game.LevelBuildRun layout="field_small" combineFrame=30
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class LevelBuildRun final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str layout;
    int32_t combineFrame = 30;
    // The overlay last logged, the builds heard and the frame a merged build was heard.
    float loggedFraction = -1.0f;
    bool loggedVisible = false;
    int32_t builds = 0;
    int32_t mergedFrame = -1;

    void Start();
    void Update();
    // The spawner's callback: the built level's record.
    void Built(VexraEngine::Transform* level);

    CV_CLASS(LevelBuildRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(layout, combineFrame),
             CV_NONSERIALIZED(loggedFraction, loggedVisible, builds, mergedFrame), CV_METHODS(Start, Update, Built));

private:
    void BuildLevel();
    void LogTap();
};
}  // namespace Game
