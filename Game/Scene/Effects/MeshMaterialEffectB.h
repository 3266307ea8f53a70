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
// Material: at start the renderer gets its own instance of its material. With `overrideMaterial`
// the effect's colour and value go into it, else the effect adopts the material's; the object's
// average scale goes into the scale property (MeshEffectValues.h), again on every frame whose
// transform reports a change. Colour and value set later reach the material on the next frame.
// The built-in "Game/PolylineBand" shader widens the band on the screen to the value in pixels
// times that scale. A renderer without a material is logged at start and left alone.
//
// In an editor the points are joined by green gizmo lines. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Scene/Effects/MeshEffectValues.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/RenderingClasses.h"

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

    // The renderer's material instance, null until Start.
    VexraEngine::Material* material = nullptr;

    void Start();
    void Update();
    void OnDrawGizmos();
    bool get_OverrideMaterial() const { return overrideMaterial; }
    void set_OverrideMaterial(bool value) { overrideMaterial = value; }
    ColorRGBAf get_EffectColor() const { return effectColor; }
    void set_EffectColor(const ColorRGBAf& value)
    {
        effectColor = value;
        colorDirty = true;
    }
    float get_EffectValue() const { return effectValue; }
    void set_EffectValue(float value)
    {
        effectValue = value;
        valueDirty = true;
    }
    cv::Array<Vector3f>* get_Points() const { return points; }
    // The run-time builders' names for the three setters.
    void SetOption(bool value) { set_OverrideMaterial(value); }
    void SetColour(float r, float g, float b, float a) { set_EffectColor(ColorRGBAf(r, g, b, a)); }
    void SetSize(float value) { set_EffectValue(value); }
    void SetPoints(cv::Array<Vector3f>* newPoints);

    // The three exposed properties' accessors carry the inspector's mark.
    CV_CLASS(MeshMaterialEffectB, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(overrideMaterial, effectColor, effectValue, points),
             CV_NONSERIALIZED(colorDirty, valueDirty, material),
             CV_METHODS(Start, Update, OnDrawGizmos, get_Points, SetOption, SetColour, SetSize, SetPoints),
             CV_METHODS(get_OverrideMaterial), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(set_OverrideMaterial), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(get_EffectColor), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(set_EffectColor), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(get_EffectValue), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(set_EffectValue), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()));
};
}  // namespace Game
