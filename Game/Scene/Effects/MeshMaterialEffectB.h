#pragma once
// A band along a polyline as one mesh whose shape a vertex shader finishes: every vertex carries
// its point, the point behind it in the normal and the point ahead in the tangent (at the ends both
// hold the one neighbour), and texture coordinates that mark the band's side and its end caps.
//
//     auto* band = child->AddComponent<Game::MeshMaterialEffectB>();   // beside a mesh filter
//     band->SetOption(true);
//     band->SetColour(0.2f, 1.0f, 0.4f, 1.0f);
//     band->SetPoints(points);   // 3 or more: a new mesh of 2n + 4 vertices, 6n + 6 indices
//
// n points p0 .. p(n-1) give n + 2 vertex pairs: a start cap and a start pair at p0, one pair per
// inner point, an end pair and an end cap at p(n-1); quad q joins pair q and pair q + 1 as the
// triangles (k+2, k+1, k) and (k+3, k+2, k+1), k = 2q. Fewer than 3 points change nothing (the
// stored points stay). Start rebuilds from the stored points.
//
// Least form of the polyline band effect: the mesh, the stored points, the option flag and the
// pending colour and size. What the band's material does with them (its own material instance,
// the colour, value and scale written to it each frame) and the band's shader come with the
// effect's own work; until then the mesh's pairs draw as zero-width strips. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class MeshMaterialEffectB final : public VexraEngine::MonoBehaviour
{
public:
    bool colorDirty = false;
    bool valueDirty = false;
    bool overrideMaterial = false;
    ColorRGBAf effectColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    float effectValue = 0.0f;
    cv::Array<Vector3f>* points = nullptr;

    void Start() { SetPoints(points); }
    void SetOption(bool value) { overrideMaterial = value; }
    void SetColour(float r, float g, float b, float a)
    {
        effectColor = ColorRGBAf(r, g, b, a);
        colorDirty = true;
    }
    void SetSize(float value)
    {
        effectValue = value;
        valueDirty = true;
    }
    void SetPoints(cv::Array<Vector3f>* newPoints);

    CV_CLASS(MeshMaterialEffectB, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(overrideMaterial, effectColor, effectValue, points), CV_NONSERIALIZED(colorDirty, valueDirty),
             CV_METHODS(Start, SetOption, SetColour, SetSize, SetPoints));
};
}  // namespace Game
