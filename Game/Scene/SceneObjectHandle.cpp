/*
 * Drives one model's animation through either an animator or a legacy animation, and places a
 * marker above it. Animator states are addressed by hash and legacy clips by name; PlayState and
 * GetStateHash translate between the two, so callers can use the same hashes for both kinds of
 * model. The animator, legacy animation and override controller fields are shared state: which of
 * them are live is tested again on each call, and that test picks the branch. Create fills the
 * animator side, while a legacy animation is attached separately and from then on takes precedence
 * in the state queries.
 */
#include "Game/Scene/SceneObjectHandle.h"

#include <string>

#include "Game/Common/Utf8Text.h"
#include "Game/Scene/SceneNames.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Server/Stores/HashedNames.h"

namespace Game
{
namespace
{
int32_t Hash(int32_t entry) { return HashedNames::Get(entry); }

std::string Utf8Text(cv::Str text)
{
    std::string out;
    if (!cv::Str::IsNullOrEmpty(text))
        AppendUTF8(out, text.Get()->Chars(), text.Get()->Length());
    return out;
}

// The legacy animation's queue mode that waits for the others to complete, and the play mode
// that stops the clips of the same layer.
constexpr int32_t kCompleteOthers = 0;
constexpr int32_t kStopSameLayer = 0;
}  // namespace

// The renderer is looked up on the marker's own object when the field is unset or its object is
// gone, then kept. The result can still be missing, so ShowTexture tests it again.
VexraEngine::Renderer* SceneMarker::GetRenderer()
{
    if (!IsLiveObject(markerRenderer))
        markerRenderer = GetComponent<VexraEngine::Renderer>();
    return markerRenderer;
}

void SceneMarker::ShowTexture(VexraEngine::Texture* texture)
{
    // Recorded before the renderer is looked for, so the field holds the last requested texture
    // even when there was no material to take it.
    shownTexture = texture;
    if (VexraEngine::Renderer* renderer = GetRenderer(); IsLiveObject(renderer))
        if (VexraEngine::Material* material = renderer->get_material(); IsLiveObject(material))
            material->set_mainTexture(texture);
}

SceneObjectHandle* SceneObjectHandle::Create(VexraEngine::Transform* root, VexraEngine::Animator* animator)
{
    // The root, its first child and the animator are checked before anything is allocated, and so
    // is the part below, so a failure leaves no half-filled handle behind.
    if (!IsLiveObject(root) || root->get_childCount() == 0 || !IsLiveObject(animator))
        cv::ThrowNullReference();
    VexraEngine::Transform* part = root->GetChild(0)->Find(cv::Str(SceneNames::kModelPartName));
    if (!IsLiveObject(part))
        cv::ThrowNullReference();
    auto* handle = cv::New<SceneObjectHandle>();
    handle->root = root;
    handle->partRenderer = part->GetComponent<VexraEngine::Renderer>();
    handle->animator = animator;
    auto* controller = cv::New<VexraEngine::AnimatorOverrideController>();
    controller->Construct(animator->get_runtimeAnimatorController());
    handle->overrideController = controller;
    return handle;
}

void SceneObjectHandle::LoadController(cv::Str name)
{
    // Replaces the animator given to Create with the one on child 0, which may be a different
    // component or none; the override controller is replaced either way.
    animator = root->GetChild(0)->GetComponent<VexraEngine::Animator>();
    const std::string path = std::string(SceneNames::kControllerPathPrefix) + Utf8Text(name);
    auto* loaded = VexraEngine::Resources::Load<VexraEngine::RuntimeAnimatorController>(cv::Str(path.c_str()));
    auto* controller = cv::New<VexraEngine::AnimatorOverrideController>();
    controller->Construct(loaded);
    overrideController = controller;
    if (IsLiveObject(animator))
        animator->set_runtimeAnimatorController(controller);
}

VexraEngine::Animation* SceneObjectHandle::AttachLegacyAnimation(VexraEngine::Component* component)
{
    legacyAnimation = IsLiveObject(component) ? component->GetComponent<VexraEngine::Animation>() : nullptr;
    // A failed lookup is stored as plain null, which also detaches any legacy animation held
    // before and sends the state queries back to the animator.
    if (!IsLiveObject(legacyAnimation))
        legacyAnimation = nullptr;
    return legacyAnimation;
}

cv::Str SceneObjectHandle::GetName() { return IsLiveObject(root) ? root->get_name() : cv::Str(""); }
bool SceneObjectHandle::HasAnimator() const { return IsLiveObject(animator); }
bool SceneObjectHandle::HasLegacyAnimation() const { return IsLiveObject(legacyAnimation); }
bool SceneObjectHandle::UsesAnimator(VexraEngine::Animator* other) const
{
    return VexraEngine::Object::op_Equality(animator, other);
}
bool SceneObjectHandle::IsClipPlaying(cv::Str name) { return Legacy() && legacyAnimation->IsPlaying(name); }
float SceneObjectHandle::GetAnimatorSpeed() { return HasAnimator() ? animator->get_speed() : 1.0f; }
void SceneObjectHandle::SetAnimatorSpeed(float speed)
{
    if (HasAnimator())
        animator->set_speed(speed);
}
bool SceneObjectHandle::GetBool(int32_t id) { return HasAnimator() && animator->GetBool(id); }
bool SceneObjectHandle::GetBoolByName(cv::Str name) { return HasAnimator() && animator->GetBool(name); }
// Reads the parameter that SetActionFlag writes. A model with only a legacy animation answers
// false even while the flag is on, because that side stores no flag.
bool SceneObjectHandle::GetActionFlag() { return HasAnimator() && animator->GetBool(Hash(HashedNames::kSpeed)); }
bool SceneObjectHandle::IsInTransition(int32_t layer) { return HasAnimator() && animator->IsInTransition(layer); }

float SceneObjectHandle::GetStateLength()
{
    if (Legacy() || !HasAnimator())
        return 0.0f;
    return animator->GetCurrentAnimatorStateInfo(0).get_length();
}

// Legacy clips are reported as the hash of the matching animator state, so a comparison with the
// kSkill entry works for both kinds of model. Only two clips are translated: while "Hit" plays the
// answer is 0, the same as when nothing plays.
int32_t SceneObjectHandle::GetStateHash()
{
    if (Legacy())
    {
        if (legacyAnimation->IsPlaying(cv::Str(SceneNames::kSequenceAClip)))
            return Hash(HashedNames::kSkill);
        if (legacyAnimation->IsPlaying(cv::Str(SceneNames::kAltActionClip)))
            return Hash(HashedNames::kDead);
        return 0;
    }
    if (HasAnimator())
        return animator->GetCurrentAnimatorStateInfo(0).get_shortNameHash();
    return -1;
}

bool SceneObjectHandle::IsResting()
{
    // A stopped legacy animation counts as resting, so a model whose last clip has run out is free
    // for the next action.
    if (Legacy())
        return !legacyAnimation->get_isPlaying() || legacyAnimation->IsPlaying(cv::Str(SceneNames::kIdleClip)) ||
               legacyAnimation->IsPlaying(cv::Str(SceneNames::kRestClip)) ||
               legacyAnimation->IsPlaying(cv::Str(SceneNames::kRestClipAlt));
    if (HasAnimator())
    {
        const int32_t hash = GetStateHash();
        return hash == Hash(HashedNames::kStun) || hash == Hash(HashedNames::kReset);
    }
    return false;
}

void SceneObjectHandle::PlayAnimation(int32_t id, bool value)
{
    if (HasAnimator())
        animator->SetBool(id, value);
}

void SceneObjectHandle::SetFloat(int32_t id, float value)
{
    if (HasAnimator())
        animator->SetFloat(id, value);
}

void SceneObjectHandle::SetLookAt(float weight, Vector3f position)
{
    if (!HasAnimator())
        return;
    animator->SetLookAtPosition(position);
    // The weights after the first are body 0, head 1, eyes 0 and clamp 0.5, so only the head turns
    // towards the position, within a limited range.
    animator->SetLookAtWeight(weight, 0.0f, 1.0f, 0.0f, 0.5f);
}

void SceneObjectHandle::SetClipSpeed(cv::Str name, float speed)
{
    if (!Legacy())
        return;
    // An unknown clip is skipped here, whereas SetClipLayer raises an exception for one.
    if (VexraEngine::AnimationState* state = legacyAnimation->GetState(name); IsLiveObject(state))
        state->set_speed(speed);
}

void SceneObjectHandle::SetClipLayer(cv::Str name, int32_t layer)
{
    if (!Legacy())
        return;
    VexraEngine::AnimationState* state = legacyAnimation->GetState(name);
    if (state == nullptr)
        cv::ThrowNullReference();  // the clip must exist
    state->set_layer(layer);
}

// Works on the animator alone; unlike PlayState it does not translate the hash for a legacy
// animation.
void SceneObjectHandle::PlayStateHash(int32_t hash, bool crossFade)
{
    if (!HasAnimator())
        return;
    if (crossFade)
        animator->CrossFade(hash, kCrossFade);
    else
        animator->Play(hash);
}

// The caller must have checked Legacy() first, since the animation is used here without a test.
// The idle speed is set on the state PlayQueued returns, the one waiting to follow the clip.
void SceneObjectHandle::PlayLegacyWithQueuedIdle(cv::Str clip)
{
    legacyAnimation->Play(clip, kStopSameLayer);
    if (VexraEngine::AnimationState* idle = legacyAnimation->PlayQueued(cv::Str(SceneNames::kIdleClip), kCompleteOthers,
                                                                       kStopSameLayer);
        IsLiveObject(idle))
        idle->set_speed(kQueuedIdleSpeed);
}

// With a legacy animation the hash selects a chain of clips. For kSkill, "Skill" plays at once,
// "SkillEnd" follows at speed 0.6, so 1.2 seconds of clip last 2 seconds, and "Reset" closes the
// chain at 0.2. A hash outside the three handled here does nothing, even if the model also has an
// animator.
void SceneObjectHandle::PlayState(int32_t hash)
{
    if (Legacy())
    {
        const char* first = nullptr;
        const char* follow = nullptr;
        if (hash == Hash(HashedNames::kSkill))
        {
            first = SceneNames::kSequenceAClip;
            follow = SceneNames::kSequenceAFollowClip;
        }
        else if (hash == Hash(HashedNames::kHit))
        {
            // Tested before anything is played, so a model without the hit clip carries on with
            // its current one.
            if (legacyAnimation->GetClip(cv::Str(SceneNames::kSequenceBClip)) == nullptr)
                return;
            first = SceneNames::kSequenceBClip;
            follow = SceneNames::kSequenceBFollowClip;
        }
        else if (hash == Hash(HashedNames::kIdle))
        {
            legacyAnimation->Play(cv::Str(SceneNames::kSpecialClip), kStopSameLayer);
            return;
        }
        else
            return;
        // The first clip must start before the others are queued, because each queued clip waits
        // for those ahead of it to complete; the order of these calls is the order on screen.
        legacyAnimation->Play(cv::Str(first), kStopSameLayer);
        if (VexraEngine::AnimationState* next = legacyAnimation->PlayQueued(cv::Str(follow), kCompleteOthers, kStopSameLayer);
            IsLiveObject(next))
            next->set_speed(kFollowSpeed);
        if (VexraEngine::AnimationState* idle = legacyAnimation->PlayQueued(cv::Str(SceneNames::kIdleClip), kCompleteOthers,
                                                                           kStopSameLayer);
            IsLiveObject(idle))
            idle->set_speed(kQueuedIdleSpeed);
        return;
    }
    if (HasAnimator())
        animator->CrossFade(hash, kCrossFade);
}

void SceneObjectHandle::PlayClip(cv::Str name)
{
    if (HasAnimator())
    {
        animator->Play(name);
        return;
    }
    if (!Legacy())
        return;
    // A name the legacy animation lacks falls back to "SkillEnd".
    if (legacyAnimation->GetClip(name) != nullptr)
        legacyAnimation->Play(name, kStopSameLayer);
    else
        legacyAnimation->Play(cv::Str(SceneNames::kSequenceAFollowClip), kStopSameLayer);
}

void SceneObjectHandle::PlayRest()
{
    if (HasAnimator())
        animator->Play(cv::Str(SceneNames::kRestClip));
    else if (Legacy())
        legacyAnimation->Play(cv::Str(SceneNames::kRestClip), kStopSameLayer);
}

// The two sides are independent tests, not alternatives, so a model with both is driven on both.
// The transition applies only to switching on and only to the animator; switching off just clears
// the parameter and leaves the state change to the controller.
void SceneObjectHandle::SetActionFlag(bool on, bool withTransition)
{
    if (Legacy())
    {
        if (on)
            legacyAnimation->Play(cv::Str(SceneNames::kSpecialClip), kStopSameLayer);
        else
            legacyAnimation->CrossFade(cv::Str(SceneNames::kIdleClip), kCrossFade, kStopSameLayer);
    }
    if (HasAnimator())
    {
        animator->SetBool(Hash(HashedNames::kSpeed), on);
        if (on && withTransition)
            animator->CrossFade(Hash(HashedNames::kRun), kCrossFade);
    }
}

void SceneObjectHandle::PlayOverrideClip(VexraEngine::AnimationClip* sourceClip, VexraEngine::AnimationClip* replacement,
                                         int32_t hash, cv::Str legacyName, bool queueIdle)
{
    if (IsLiveObject(overrideController))
    {
        // The replacement goes in before the state is played, so the state starts with the new
        // clip. A live override controller settles the branch: the legacy name is then ignored,
        // even without an animator.
        overrideController->set_Item(sourceClip, replacement);
        if (HasAnimator())
            animator->Play(hash);
        return;
    }
    if (cv::Str::IsNullOrEmpty(legacyName) || !Legacy())
        return;
    if (queueIdle)
        PlayLegacyWithQueuedIdle(legacyName);
    else
        legacyAnimation->Play(legacyName, kStopSameLayer);
}

// On the legacy side the idle clip is queued behind the replacement, so the model settles again by
// itself.
void SceneObjectHandle::PlayOverride(VexraEngine::AnimationClip* sourceClip, VexraEngine::AnimationClip* replacement,
                                     int32_t hash, cv::Str legacyName)
{
    PlayOverrideClip(sourceClip, replacement, hash, legacyName, true);
}

// Queues no idle clip, so a legacy model stays without a follow-up until the next call.
void SceneObjectHandle::PlayOverrideOnce(VexraEngine::AnimationClip* sourceClip, VexraEngine::AnimationClip* replacement,
                                         int32_t hash, cv::Str legacyName)
{
    PlayOverrideClip(sourceClip, replacement, hash, legacyName, false);
}

void SceneObjectHandle::PlayOneShot(cv::Str slotName, cv::Str clipName, int32_t stateId, cv::Str legacyClip)
{
    if (IsLiveObject(overrideController))
    {
        // Copies the clip now found under clipName into slotName's slot. If either name is empty
        // or the lookup finds nothing, the slot keeps its clip and the state below still plays.
        if (!cv::Str::IsNullOrEmpty(slotName) && !cv::Str::IsNullOrEmpty(clipName))
            if (VexraEngine::AnimationClip* clip = overrideController->get_Item(clipName))
                overrideController->set_Item(slotName, clip);
        if (HasAnimator() && stateId != 0)
            animator->Play(stateId);
        return;
    }
    if (Legacy() && !cv::Str::IsNullOrEmpty(legacyClip))
        legacyAnimation->Play(legacyClip, kStopSameLayer);
}

void SceneObjectHandle::ShowMarker(cv::Str name)
{
    if (cv::Str::IsNullOrEmpty(name))
        return;
    if (!IsLiveObject(marker))
    {
        auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(cv::Str(SceneNames::kMarkerPrefabPath));
        if (!IsLiveObject(prefab))
            return;
        auto* instance = VexraEngine::Object::Instantiate(prefab->get_transform());
        // The marker component sits on the first child of the prefab's instance, not on its root.
        if (instance != nullptr && instance->get_childCount() > 0)
            marker = instance->GetChild(0)->GetComponent<SceneMarker>();
        if (!IsLiveObject(marker))
        {
            marker = nullptr;
            return;
        }
    }
    // The position is taken in world space at the time of the call: a root at height 2 puts the
    // marker at 3.2. A model that moves later needs another ShowMarker call for the marker to
    // catch up.
    marker->get_transform()->set_position(root->get_position() + Vector3f(0.0f, kMarkerHeight, 0.0f));
    const std::string text = Utf8Text(name);
    const std::string path = std::string(SceneNames::kMarkerTexturePrefix) + text;
    auto* texture = VexraEngine::Resources::Load<VexraEngine::Texture>(cv::Str(path.c_str()));
    // Without a texture the marker keeps its previous picture, flag and visibility, though it has
    // already been moved.
    if (!IsLiveObject(texture))
        return;
    marker->ShowTexture(texture);
    // For example, "quest_alert" loads "Scene/MarkerTextures/quest_alert" and raises the flag,
    // while "quest" lowers it again on the reused marker.
    marker->SetFlag(text.find(SceneNames::kMarkerFlagSubstring) != std::string::npos);
    marker->get_gameObject()->SetActive(true);
}

void SceneObjectHandle::HideMarker()
{
    // Only deactivated, so the next ShowMarker can reuse the same instance.
    if (IsLiveObject(marker))
        marker->get_gameObject()->SetActive(false);
}
}  // namespace Game
