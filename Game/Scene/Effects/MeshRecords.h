#pragma once
// Small records beside the mesh cutting code: a mesh vertex (its index and position), an edge
// between two of them with its direction, the hit of a cut on an edge, and a transform preset.
//
//     auto* edge = cv::New<Game::MeshEdge>();
//     edge->Construct(a, b);        // direction = b's position - a's; a null vertex: NullReferenceException
//
// EdgeHit holds a managed reference (`splitA`), so it cannot cross to native code: both ways of
// marshalling it raise "Cannot marshal field 'splitA' of type 'EdgeHit': Reference type field
// marshaling is not supported." (System.Runtime.InteropServices.MarshalDirectiveException).
// TransformPreset: which parts of a transform a preset sets (position, rotation, scale), with
// the values, all set by default and scale one.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class MeshVertex final : public System::Object
{
public:
    int32_t index = 0;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    CV_CLASS(MeshVertex, System::Object, CV_SERIALIZED(index, position));
};

class MeshEdge final : public System::Object
{
public:
    MeshVertex* vertexA = nullptr;
    MeshVertex* vertexB = nullptr;
    Vector3f direction = Vector3f(0.0f, 0.0f, 0.0f);

    void Construct(MeshVertex* a, MeshVertex* b);
    CV_CLASS(MeshEdge, System::Object, CV_NONSERIALIZED(vertexA, vertexB, direction), CV_METHOD_AS(Construct, ".ctor"));
};

struct EdgeHit
{
    MeshVertex* splitA = nullptr;
    MeshVertex* splitB = nullptr;
    float t = 0.0f;
    int32_t edge = 0;

    static constexpr const char* kMarshalError =
        "Cannot marshal field 'splitA' of type 'EdgeHit': Reference type field marshaling is not supported.";
    // Both raise the marshalling error above.
    [[noreturn]] static void MarshalToNative(const EdgeHit& hit, void* native);
    [[noreturn]] static EdgeHit MarshalFromNative(const void* native);
    CV_STRUCT(EdgeHit, CV_NONSERIALIZED(splitA, splitB, t, edge));
};

class TransformPreset final : public System::Object
{
public:
    bool setPosition = true;
    bool setRotation = true;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rotation = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f scale = Vector3f(1.0f, 1.0f, 1.0f);
    bool setScale = true;
    CV_CLASS(TransformPreset, System::Object,
             CV_SERIALIZED(setPosition, setRotation, position, rotation, scale, setScale));
};

void RegisterMeshRecordClasses(cv::Image* image);
}  // namespace Game
