#pragma once
// The field (hub) scene's character behaviours:
// - NpcTalkPoint, on a character: once the field manager sets it up it puts a tappable marker for
//   the character into the interface, reserves the walk grid around the character, and when tapped
//   walks the player's character to the spot in front of it, runs the field manager's talk action
//   and shows one of the character's localized lines, chosen at random among its variants.
// - FieldNpcRegistrar, on the characters' parent: once the field manager is ready it registers
//   every child with it.
// - OffsetFollower keeps its object at a fixed offset from a target; TrailingFollower eases its
//   object towards a point above and in front of a target and its rotation towards the target's.
// A destroyed target (the engine-object null rule) stops a follower where it is. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Field/FieldUi.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{

class NpcTalkPoint final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char kPlayControllerTag[] = "PlayController";
    static constexpr const char kMessageDisplayTag[] = "FieldMessage";
    static constexpr const char kMarkerParentName[] = "FieldMarkers";
    static constexpr const char kGreetSuffix[] = "_greet";
    static constexpr const char kArriveSuffix[] = "_talk";
    static constexpr const char kFirstToggleSuffix[] = "_hello";
    static constexpr const char kAgainToggleSuffix[] = "_again";
    // The most line variants a key has ("<key>1" to "<key>11").
    static constexpr int32_t kMaxVariants = 11;

    bool talkEnabled = true;
    // The field's character list on the object of kMessageDisplayTag (null: none there).
    IFieldCharacters* messageDisplay = nullptr;
    cv::Ref<PlayController> playController;
    cv::Ref<VexraEngine::Transform> ownTransform;
    bool hasTalked = false;
    cv::Str linePrefix = cv::EmptyString();
    cv::Ref<VexraEngine::Transform> marker;
    UiCallback* onTalk = nullptr;
    cv::Ref<VexraEngine::GameObject> approachTarget;

    // Finds the play controller and the message display by their tags (a missing tagged object
    // raises a null-reference exception).
    void Start();
    void Setup(UiCallback* talkAction, cv::Str keyPrefix, VexraEngine::GameObject* markerPrefab);
    // The tap handler: walks the player's character to the approach spot (nothing before Setup).
    void Approach();
    // On arrival: the talk action, a talk-end callback of this talk point, the arrival line.
    void ArriveAndTalk();
    void Greet();
    void ShowLine(cv::Str suffix);
    void SetTalkVisible(bool show);
    void RemoveMarker();
    void ShowMarker();
    void OnDisable() {}

    CV_CLASS(NpcTalkPoint, VexraEngine::MonoBehaviour, CV_SERIALIZED(talkEnabled),
             CV_NONSERIALIZED(messageDisplay, playController, ownTransform, hasTalked, linePrefix, marker, onTalk,
                              approachTarget),
             CV_METHODS(Setup, Approach, ArriveAndTalk, Greet, ShowLine, SetTalkVisible, RemoveMarker, ShowMarker));

private:
    // Removes the walk-grid objects around the character but the approach cell's.
    void ReserveSurroundings(GridPoint approachCell, int32_t layerMask);
};

class FieldNpcRegistrar final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char kFieldManagerTag[] = "FieldManager";
    // Waits a frame, then until the field manager is ready, then registers each child.
    cv::Coroutine Start();
    CV_CLASS(FieldNpcRegistrar, VexraEngine::MonoBehaviour);
};

class OffsetFollower final : public VexraEngine::MonoBehaviour
{
public:
    cv::Ref<VexraEngine::Transform> target;
    Vector3f followOffset = Vector3f::zero;
    cv::Ref<VexraEngine::Transform> ownTransform;

    void Start();
    void SetTarget(VexraEngine::Transform* transform) { target = transform; }
    void SetOffset(float x, float y, float z) { followOffset = Vector3f(x, y, z); }
    void LateUpdate();
    CV_CLASS(OffsetFollower, VexraEngine::MonoBehaviour, CV_SERIALIZED(target, followOffset),
             CV_NONSERIALIZED(ownTransform), CV_METHODS(SetTarget, SetOffset));
};

class TrailingFollower final : public VexraEngine::MonoBehaviour
{
public:
    // How fast the rotation follows (per second).
    static constexpr float kTurnSpeed = 4.0f;

    cv::Ref<VexraEngine::Transform> target;
    float height = 0.0f;
    float distance = 0.0f;
    cv::Ref<VexraEngine::Transform> ownTransform;
    int32_t followSpeed = 4;

    void Start();
    void SetTarget(VexraEngine::Transform* transform) { target = transform; }
    void SetHeightAndDistance(float newHeight, float newDistance)
    {
        height = newHeight;
        distance = newDistance;
    }
    void LateUpdate();
    // One frame of the follow with that frame time.
    void Follow(float frameTime);
    CV_CLASS(TrailingFollower, VexraEngine::MonoBehaviour, CV_SERIALIZED(target, height, distance, followSpeed),
             CV_NONSERIALIZED(ownTransform), CV_METHODS(SetTarget, SetHeightAndDistance));
};
}  // namespace Game
