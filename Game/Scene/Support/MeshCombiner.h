#pragma once
// The level mesh combiners, to cut draw calls on field levels built from many small static
// meshes.
//
// MeshCombiner merges the in-scene level (the object tagged LevelNames::kLevelTag) at start: the
// mesh objects of the level's children 0 to 2 and their active descendants, sorted by their
// shared material's name (equal names keep their order; objects without a mesh are skipped), go
// into one static object per run of one material under a merged root on the level. Each
// grandchild's first child with a box collider is kept as a clone without its mesh components
// (its world pose, scale and layer kept); then the level's children named with
// LevelNames::kSourceMarker go.
//
// MeshCombinerB merges a built level root into the 4 x 4 cell grid of LevelNames::kCellBoundaries
// (a lower bound is inside its cell, an upper bound not; objects outside every cell are left
// out), one object per cell with the first object's material, each handed to the game/scene
// manager as a primary or secondary cell (SupportLink); with primary set, the source's direct
// children with a box collider are kept as clones. The source goes.
//
// The merged meshes are in world space: the merged objects stand at the world origin whatever
// their parent's pose. Main thread only.
//
//     combiner->CombineIntoCells(levelRoot, staticRoot, true);
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class MeshCombiner final : public VexraEngine::MonoBehaviour
{
public:
    void Start() { CombineLevel(); }
    static void CombineLevel();
    static void CreateMergedObject(VexraEngine::GameObject* parent, cv::List<VexraEngine::CombineInstance>* combine,
                                   VexraEngine::Material* material);
    static void CloneColliders(VexraEngine::GameObject* parent, VexraEngine::Transform* source);
    // The name of the object's mesh renderer's shared material (the empty text without one).
    static cv::Str MaterialNameOf(VexraEngine::GameObject* object);

    CV_CLASS(MeshCombiner, VexraEngine::MonoBehaviour,
             CV_METHODS(Start, CombineLevel, CreateMergedObject, CloneColliders, MaterialNameOf));
};

class MeshCombinerB final : public VexraEngine::MonoBehaviour
{
public:
    static void CombineIntoCells(VexraEngine::Transform* parent, VexraEngine::Transform* source, bool primary);
    static VexraEngine::GameObject* CreateCellObject(VexraEngine::Transform* parent,
                                                     cv::List<VexraEngine::CombineInstance>* combine,
                                                     VexraEngine::Material* material);
    static void CloneColliders(VexraEngine::Transform* parent, VexraEngine::Transform* source);
    // The cell (0 to 3) whose range holds the coordinate, -1 for none.
    static int32_t CellOf(float coordinate);

    CV_CLASS(MeshCombinerB, VexraEngine::MonoBehaviour,
             CV_METHODS(CombineIntoCells, CreateCellObject, CloneColliders));
};
}  // namespace Game
