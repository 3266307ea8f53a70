#pragma once
// The handle of one animated model in a scene (a character or a prop): its root transform carries
// the model as child 0, animated by an animator with an override controller, by the legacy
// animation, or by both. Callers hold handles and go through them for position, named states and
// clips, animator parameters, clip speeds and the marker above the model; every operation works on
// whichever animation system the model has and does nothing (or answers the neutral value named
// below) when the component it needs is missing. The battle unit derives from it.
//
//     Game::SceneObjectHandle* handle = Game::SceneObjectHandle::Create(root, animator);
//     handle->PlayState(Game::HashedNames::Get(Game::HashedNames::kSkill));
//     handle->ShowMarker(cv::Str("quest"));
//
// Which side a call drives: PlayState, GetStateHash and IsResting take the legacy animation when
// there is one and fall back to the animator; PlayClip and PlayRest take the animator when there
// is one; PlayOverride tests the override controller first; SetActionFlag drives both. Animator
// plays and cross-fades use the default layer (-1) and keep the state's time. Content names:
// SceneNames.h. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
// The marker shown above a handle's model: its renderer's material takes the marker texture, and
// its flag is raised for marker names holding SceneNames::kMarkerFlagSubstring.
class SceneMarker final : public VexraEngine::MonoBehaviour
{
public:
    bool flag = false;
    // The renderer re-textured (the object's own when unset in the prefab).
    VexraEngine::Renderer* markerRenderer = nullptr;
    // The texture shown last.
    VexraEngine::Texture* shownTexture = nullptr;

    VexraEngine::Renderer* GetRenderer();
    void SetFlag(bool on) { flag = on; }
    // The texture becomes the main texture of the renderer's material.
    void ShowTexture(VexraEngine::Texture* texture);

    CV_CLASS(SceneMarker, VexraEngine::MonoBehaviour, CV_SERIALIZED(flag, markerRenderer), CV_NONSERIALIZED(shownTexture),
             CV_METHODS(SetFlag, ShowTexture));
};

class SceneObjectHandle : public System::Object
{
public:
    static constexpr float kCrossFade = 0.1f;
    static constexpr float kFollowSpeed = 0.6f;
    static constexpr float kQueuedIdleSpeed = 0.2f;
    static constexpr float kMarkerHeight = 1.2f;

    VexraEngine::Transform* root = nullptr;
    VexraEngine::Animator* animator = nullptr;
    VexraEngine::Animation* legacyAnimation = nullptr;
    VexraEngine::AnimatorOverrideController* overrideController = nullptr;
    VexraEngine::Renderer* partRenderer = nullptr;
    SceneMarker* marker = nullptr;
    // The actor's key and number as the stage's scripts name it (a story actor's character key and
    // id; empty and 0 for a handle nobody names).
    cv::Str actorKey;
    int32_t actorId = 0;
    // What the figure manager attached to the model: its equipment (2 entries, either may be null)
    // and its grade effect; null for a model that has none.
    cv::Array<VexraEngine::Transform*>* equipment = nullptr;
    VexraEngine::Component* gradeEffect = nullptr;

    // A handle over the root: the part renderer of child 0's SceneNames::kModelPartName child and
    // an override controller over the animator's controller. A root without child 0 or without
    // the part, or a null animator, raises NullReferenceException.
    static SceneObjectHandle* Create(VexraEngine::Transform* root, VexraEngine::Animator* animator);
    // The animator of child 0 gets an override controller over the loaded controller
    // (SceneNames::kControllerPathPrefix + name).
    void LoadController(cv::Str name);
    VexraEngine::Animation* AttachLegacyAnimation(VexraEngine::Component* component);
    void SetLegacyAnimation(VexraEngine::Animation* animation) { legacyAnimation = animation; }
    void SetAnimation(VexraEngine::Animation* animation) { legacyAnimation = animation; }

    cv::Str GetName();
    VexraEngine::GameObject* GetGameObject() { return root->get_gameObject(); }
    Vector3f GetPosition() { return root->get_position(); }
    void SetPosition(Vector3f position) { root->set_position(position); }
    Vector3f GetModelLocalPosition() { return root->GetChild(0)->get_localPosition(); }
    void SetModelLocalPosition(Vector3f position) { root->GetChild(0)->set_localPosition(position); }
    bool HasAnimator() const;
    bool HasLegacyAnimation() const;
    bool UsesAnimator(VexraEngine::Animator* other) const;
    bool IsClipPlaying(cv::Str name);
    float GetAnimatorSpeed();
    void SetAnimatorSpeed(float speed);
    bool GetBool(int32_t id);
    bool GetBoolByName(cv::Str name);
    bool GetActionFlag();
    bool IsInTransition(int32_t layer);
    // 0 with a legacy animation or without an animator; else layer 0's current state's length.
    float GetStateLength();
    // Legacy: entry 20 while SequenceAClip plays, else entry 22 while AltActionClip plays, else 0;
    // animator: layer 0's current state's short-name hash; neither: -1.
    int32_t GetStateHash();
    // Legacy: nothing playing or the idle or a rest clip; animator: state entry 27 or 28.
    bool IsResting();

    void PlayAnimation(int32_t id, bool value);
    void SetFloat(int32_t id, float value);
    void SetLookAt(float weight, Vector3f position);
    void SetClipSpeed(cv::Str name, float speed);
    void SetClipLayer(cv::Str name, int32_t layer);
    void PlayStateHash(int32_t hash, bool crossFade);
    void PlayState(int32_t hash);
    void PlayClip(cv::Str name);
    void PlayRest();
    void SetActionFlag(bool on, bool withTransition);
    void PlayOverride(VexraEngine::AnimationClip* sourceClip, VexraEngine::AnimationClip* replacement, int32_t hash,
                      cv::Str legacyName);
    void PlayOverrideOnce(VexraEngine::AnimationClip* sourceClip, VexraEngine::AnimationClip* replacement,
                          int32_t hash, cv::Str legacyName);
    // A hit's reaction: with an override controller the clip now under clipName takes the slot of
    // slotName (a name the controller lacks swaps nothing) and the animator plays the state (0:
    // none); else a legacy animation plays the fallback clip (an empty name: nothing).
    void PlayHitReaction(cv::Str slotName, cv::Str clipName, int32_t stateId, cv::Str fallbackClip)
    {
        PlayOneShot(slotName, clipName, stateId, fallbackClip);
    }
    // A one-shot: the clip under clipName takes the override slot of slotName and the animator
    // plays the state (0: none); without an override controller a legacy animation plays the
    // legacy clip (an empty name: nothing).
    void PlayOneShot(cv::Str slotName, cv::Str clipName, int32_t stateId, cv::Str legacyClip);
    // An empty name changes nothing; the marker is made once from its prefab and reused.
    void ShowMarker(cv::Str name);
    void HideMarker();

    CV_CLASS(SceneObjectHandle, System::Object,
             CV_NONSERIALIZED(root, animator, legacyAnimation, overrideController, partRenderer, marker, actorKey, actorId,
                              equipment, gradeEffect),
             CV_METHODS(Create, LoadController, AttachLegacyAnimation, SetLegacyAnimation, SetAnimation, GetName,
                        GetPosition, SetPosition, IsResting, GetStateHash, PlayState, PlayClip, PlayRest,
                        SetActionFlag, ShowMarker, HideMarker));

private:
    bool Legacy() const { return HasLegacyAnimation(); }
    void PlayLegacyWithQueuedIdle(cv::Str clip);
    void PlayOverrideClip(VexraEngine::AnimationClip* sourceClip, VexraEngine::AnimationClip* replacement, int32_t hash,
                          cv::Str legacyName, bool queueIdle);
};
}  // namespace Game
