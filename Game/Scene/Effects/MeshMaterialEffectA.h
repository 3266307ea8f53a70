#pragma once
// One straight segment between two points as a small mesh whose shape a vertex shader finishes:
// every vertex carries its own end point as position and the opposite end point in its normal,
// with texture coordinates that mark the band's side and its two end caps.
//
//     auto* segment = child->AddComponent<Game::MeshMaterialEffectA>();   // beside a mesh filter
//     segment->set_StartPoint(a);                                          // and renderer
//     segment->set_EndPoint(b);     // each setter re-shapes the current mesh (none before Start)
//
// Eight vertices: 0-3 at the start (normal the end), 4-7 at the end (normal the start); 0-1 and
// 6-7 are the outer cap vertices (second texture coordinate x 1), 2-5 bound the body; the second
// coordinate's y gives the side. Six triangles: the start cap, the body and the end cap. The
// built-in "Game/SegmentBand" shader widens it on the screen to the value in pixels times the
// object's average scale, with round caps.
//
// Start builds the mesh from the stored points (the component owns it and its renderer's own
// material instance, both destroyed with it). Material: with `overrideMaterial` the colour and
// value go into the instance, else the effect adopts the material's (a colour set before Start is
// then lost); the average scale goes into the scale property, again on every frame whose transform
// reports a change. Colour and value set later reach the material on the next update, once.
// SetEndpoints rewrites the positions and normals of the mesh the filter holds (nothing without
// one) and keeps the stored points.
//
// PrefabAttacher lays a chain of segments along its points: at start one instance of the segment
// prefab per pair of consecutive points, children of its object at local zero, segment i from
// point i to i + 1; SetPoints re-shapes them (the segments keep their stored points); its colour
// and value go to every segment. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Scene/Effects/MeshEffectValues.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace Game
{
class MeshMaterialEffectA final : public VexraEngine::MonoBehaviour
{
public:
    static const int32_t kTriangles[18];

    bool colorDirty = false;
    bool valueDirty = false;
    Vector3f startPoint = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f endPoint = Vector3f(0.0f, 0.0f, 100.0f);
    bool overrideMaterial = false;
    ColorRGBAf effectColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    float effectValue = 0.0f;

    // The mesh Start made and the renderer's material instance, null until Start.
    VexraEngine::Mesh* mesh = nullptr;
    VexraEngine::Material* material = nullptr;

    void Start();
    void Update();
    void OnDrawGizmos();
    void OnDestroy();
    void SetEndpoints(Vector3f start, Vector3f end);

    Vector3f get_StartPoint() const { return startPoint; }
    void set_StartPoint(Vector3f value)
    {
        startPoint = value;
        SetEndpoints(value, endPoint);
    }
    Vector3f get_EndPoint() const { return endPoint; }
    void set_EndPoint(Vector3f value)
    {
        endPoint = value;
        SetEndpoints(startPoint, value);
    }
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

    // The five exposed properties' accessors carry the inspector's mark.
    CV_CLASS(MeshMaterialEffectA, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(startPoint, endPoint, overrideMaterial, effectColor, effectValue),
             CV_NONSERIALIZED(colorDirty, valueDirty, mesh, material),
             CV_METHODS(Start, Update, OnDrawGizmos, OnDestroy, SetEndpoints),
             CV_METHODS(get_StartPoint), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(set_StartPoint), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(get_EndPoint), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(set_EndPoint), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(get_OverrideMaterial), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(set_OverrideMaterial), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(get_EffectColor), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(set_EffectColor), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(get_EffectValue), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()),
             CV_METHODS(set_EffectValue), cvb.MemberAttribute(ExposePropertyAttribute::StaticClass()));
};

class PrefabAttacher final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::GameObject* segmentPrefab = nullptr;
    cv::Array<Vector3f>* points = nullptr;
    cv::Array<MeshMaterialEffectA*>* segments = nullptr;

    void Start();
    void OnDrawGizmos();
    void SetPoints(cv::Array<Vector3f>* newPoints);
    // The first segment's (a chain without segments has none to give: the defaults).
    ColorRGBAf get_EffectColor() const;
    void set_EffectColor(const ColorRGBAf& value);
    float get_EffectValue() const;
    void set_EffectValue(float value);

    CV_CLASS(PrefabAttacher, VexraEngine::MonoBehaviour, CV_SERIALIZED(segmentPrefab, points),
             CV_NONSERIALIZED(segments),
             CV_METHODS(Start, OnDrawGizmos, SetPoints, get_EffectColor, set_EffectColor, get_EffectValue,
                        set_EffectValue));
};
}  // namespace Game
