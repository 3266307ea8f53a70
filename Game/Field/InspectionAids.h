#pragma once
// Small behaviours for building and inspecting scenes: a keyboard test driver that turns an object
// and fires a prefab, a gizmo that draws a smooth path through its nodes in an editor, a look-at
// behaviour and two that only carry data or hold a place in the content. The driver reads the
// engine's keys only (in a player, the scripted input queue). The gizmo path draws through
// GizmoRecorder (BezierPathBehaviour.h) when an editor sends "OnDrawGizmos", which a player never
// does: there only its line list (Lines) is observable. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class DebugKeyInput final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kTurnLeftKey = 276;   // Left Arrow
    static constexpr int32_t kTurnRightKey = 275;  // Right Arrow
    static constexpr int32_t kSpawnKey = 32;       // Space
    static constexpr float kTurnRate = 100.0f;     // degrees a second
    static constexpr float kSpawnLifetime = 3.0f;  // seconds

    cv::Ref<VexraEngine::Component> Turned;
    cv::Ref<VexraEngine::Transform> SpawnPoint;
    cv::Ref<VexraEngine::GameObject> SpawnPrefab;
    cv::Ref<VexraEngine::Texture> OverlayTexture;

    // Left Arrow turns Turned about its own up axis at -100 degrees a second, Right Arrow at +100
    // (both held: no net turn); Space going down fires a copy of SpawnPrefab at SpawnPoint,
    // destroyed 3 seconds later.
    void Update();
    // OverlayTexture at the top left corner, at half its size (integer halves).
    void OnGUI();
    // Named by the content; nothing to do.
    void Start() {}
    CV_CLASS(DebugKeyInput, VexraEngine::MonoBehaviour, CV_SERIALIZED(Turned, SpawnPoint, SpawnPrefab, OverlayTexture),
             CV_METHODS(Update, OnGUI, Start));
};

class GizmoMarker final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kLinesPerSegment = 5;
    // A list of transforms held as an object: the field's type is registered wherever the game's
    // classes are, with or without the engine's classes (NodeList() gives the list).
    System::Object* Nodes = cv::New<cv::List<VexraEngine::Transform*>>();
    bool Loop = true;
    cv::List<VexraEngine::Transform*>* NodeList() const { return static_cast<cv::List<VexraEngine::Transform*>*>(Nodes); }

    // The path's straight lines as pairs of points (from, to): segment i runs from node i to node
    // i + 1 along the uniform Catmull-Rom curve of nodes i - 1 .. i + 2 (indices wrapped) in five
    // lines; without Loop the segments from the first node and from the last two are left out. A
    // segment with a missing node is left out.
    cv::List<Vector3f>* Lines();
    // In an editor: the lines in white.
    void OnDrawGizmos();
    // The uniform Catmull-Rom point at t of the segment from p1 to p2.
    static Vector3f CatmullRom(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3, float t);
    CV_CLASS(GizmoMarker, VexraEngine::MonoBehaviour, CV_SERIALIZED(Nodes, Loop), CV_METHODS(Lines, OnDrawGizmos));
};

// Turns its transform to look at Target (world up) every frame; nothing without a target.
class LookAtTarget final : public VexraEngine::MonoBehaviour
{
public:
    cv::Ref<VexraEngine::Transform> Target;
    void Update();
    CV_CLASS(LookAtTarget, VexraEngine::MonoBehaviour, CV_SERIALIZED(Target), CV_METHODS(Update));
};

// A note the content keeps on an object.
class TextNoteBehaviour final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str Note = cv::EmptyString();
    void Start() {}
    CV_CLASS(TextNoteBehaviour, VexraEngine::MonoBehaviour, CV_SERIALIZED(Note), CV_METHODS(Start));
};

// Holds a place in the content.
class EmptyBehaviour final : public VexraEngine::MonoBehaviour
{
public:
    void Start() {}
    void Update() {}
    CV_CLASS(EmptyBehaviour, VexraEngine::MonoBehaviour, CV_METHODS(Start, Update));
};

void RegisterInspectionAidClasses(cv::Image* image);
}  // namespace Game
