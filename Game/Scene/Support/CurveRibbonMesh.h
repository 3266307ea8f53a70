#pragma once
// A ribbon along the Bezier path: a strip mesh in a child object (`kRibbonName`, a mesh filter and
// a mesh renderer) whose half-widths on either side follow two curves over the path parameter.
//
//     ribbon->showRibbon = true;
//     ribbon->Refresh();   // every frame's step does this: the mesh rebuilt from the controls
//
// Each refresh while `showRibbon` holds rebuilds the whole mesh from the control points' world
// positions (`Segments` samples); with `showRibbon` false the next refresh clears the mesh and
// destroys the child. Sample i's side direction is the normalised cross product of its tangent
// and the reference vector (the point with its X, Y or Z coordinate, by `axisMode`, replaced by 1,
// minus the point): the right vertex lies `widthScaleA` x `widthCurveA`(t) along it, the left one
// `widthScaleB` x `widthCurveB`(t) against it. The vertices are world positions; the child is kept
// at the world origin, unrotated, at scale 1. Two triangles join each pair of samples (the other
// winding with `flipWinding`), and their reverses with `doubleSided`. With `uvAlongV` the path runs
// along V, else along U. Fewer than 2 samples build nothing (logged; the mesh is left as it was).
// A point whose chosen coordinate is exactly 1 has no side direction: the strip collapses there.
// Destroying the behaviour destroys its control points and the ribbon object. The content may give
// the ribbon object (`ribbonObject`, with its renderer and material); the first refresh then takes
// its mesh filter (adding one where it has none) and gives it a new mesh. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Scene/BezierPathBehaviour.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/AnimationClasses.h"

namespace Game
{
class CurveRibbonMesh final : public BezierPathBehaviour
{
public:
    static constexpr char16_t kRibbonName[] = u"CurveRibbon";

    VexraEngine::GameObject* ribbonObject = nullptr;
    bool showRibbon = false;
    bool doubleSided = true;
    int32_t axisMode = 0;
    bool flipWinding = false;
    bool uvAlongV = false;
    float widthScaleA = 1.0f;
    float widthScaleB = 1.0f;
    VexraEngine::AnimationCurve* widthCurveA = nullptr;
    VexraEngine::AnimationCurve* widthCurveB = nullptr;
    VexraEngine::MeshFilter* meshFilter = nullptr;
    cv::List<Vector3f>* vertices = nullptr;
    cv::List<Vector2f>* uvs = nullptr;
    cv::List<int32_t>* triangles = nullptr;
    cv::Array<Vector3f>* edgePair = nullptr;

    CurveRibbonMesh();
    void OnTick() override { Refresh(); }
    void Refresh();
    void Rebuild();
    void Clear();
    void OnDestroy();

    CV_CLASS(CurveRibbonMesh, BezierPathBehaviour,
             CV_SERIALIZED(ribbonObject, showRibbon, doubleSided, axisMode, flipWinding, uvAlongV, widthScaleA, widthScaleB,
                           widthCurveA, widthCurveB),
             CV_NONSERIALIZED(meshFilter, vertices, uvs, triangles, edgePair),
             CV_METHODS(Refresh, Rebuild, Clear, OnDestroy));

private:
    void GiveNewMesh();
};
}  // namespace Game
