#pragma once
// The tween kit's stand-in: what the game calls of the tween library, and only that. A named path
// is a TweenPath behaviour whose children, in order, are the path's nodes; GetPath finds the
// first active one whose name matches (compared in lower case) and answers its nodes' world
// positions. MoveAlongPath moves an object along the nodes over a duration, keeping it turned
// toward a look target, by a PathTweener behaviour it adds to the object.
//
//     cv::Array<Vector3f>* nodes = Tween::TweenPath::GetPath(cv::Str("CameraPath"));
//     Tween::MoveAlongPath(rig->get_gameObject(), nodes, 20.0f, Tween::kLinear, target, 0.1f);
//
// The stand-in knows one ease, kLinear (21 of the kit's enumeration, the game's only one); the
// path is followed as straight runs between nodes at even speed over their total length. Main
// thread only.
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Object.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Tween
{
CV_NAMESPACE("");

inline constexpr int32_t kLinear = 21;

class TweenPath final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str pathName = cv::EmptyString();
    // The nodes' world positions: the children in order (an empty array without children).
    cv::Array<Vector3f>* Nodes();
    // The nodes of the first active path of that name (ASCII and Latin-1 letters compared in lower
    // case); null when no active path has it.
    static cv::Array<Vector3f>* GetPath(cv::Str name);
    // Whether the two names match in lower case.
    static bool SameName(cv::Str a, cv::Str b);
    CV_CLASS(TweenPath, VexraEngine::MonoBehaviour, CV_SERIALIZED(pathName), CV_METHODS(GetPath));
};

// Moves its object along the nodes: at elapsed time e of the duration the object stands at the
// point e / duration of the way along the path (the end at and after the duration, when the
// tweener removes itself), turned toward lookTarget (when set) at 1 / lookTime of the way per
// second (at once for a look time of 0 or less).
class PathTweener final : public VexraEngine::MonoBehaviour
{
public:
    cv::Array<Vector3f>* nodes = nullptr;
    float duration = 1.0f;
    int32_t easeType = kLinear;
    cv::Ref<VexraEngine::Transform> lookTarget;
    float lookTime = 0.0f;
    float elapsed = 0.0f;
    bool finished = false;
    void Update();
    // The point a fraction (clamped to 0..1) of the way along the nodes by length.
    static Vector3f PointAlong(cv::Array<Vector3f>* nodes, float fraction);
    CV_CLASS(PathTweener, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(nodes, duration, easeType, lookTarget, lookTime, elapsed, finished), CV_METHODS(Update));

private:
    void Place(float fraction, float dt);
};

// Starts the tween on the object (a previous path tween of it is replaced); null for a null object
// or a path of no nodes. The object is placed on the first node at once.
PathTweener* MoveAlongPath(VexraEngine::GameObject* target, cv::Array<Vector3f>* nodes, float duration, int32_t easeType,
                           VexraEngine::Transform* lookTarget, float lookTime);

// Registers the kit's classes into the image of the assembly that carries them.
void RegisterClasses(cv::Image* image);
}  // namespace Tween
