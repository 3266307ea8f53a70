// The scene manager's UI locks, main-camera masks, overlay and object routines.
#include <cmath>
#include <utility>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/Flow/FlowNames.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Scene/KitAlpha.h"
#include "Game/Scene/SceneClasses.h"
#include "Game/Scene/Fragments.h"
#include "Game/Flow/Scene/ScreenEffects.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Kits/NGUI/UICamera.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
// With no function set in the link, the guide counts as not visible.
bool GuideVisible()
{
    const FlowScreenLink& link = FlowScreenLink::Get();
    return link.isGuideVisible != nullptr && link.isGuideVisible();
}

void SetEventMask(GameSceneManager* manager, int32_t mask)
{
    // Without a UI root there is no event camera: nothing receives events to lock.
    if (NGUI::UICamera* camera = manager->GetUiEventCamera())
        camera->eventReceiverMask.m_Mask = mask;
}

bool SamePosition(Vector3f a, Vector3f b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < 9.99999944e-11f;
}

// The shake: the lock it took is released when it ends by any path.
class ShakeRoutine final : public PlayRoutine
{
public:
    GameSceneManager* manager = nullptr;
    bool lockTaken = false;
    // The flag is cleared first, so a second call releases nothing. The manager is looked up again
    // instead of using the stored pointer, and when none exists any more there is nothing to
    // unlock.
    void OnEnd() override
    {
        if (!lockTaken)
            return;
        lockTaken = false;
        if (GameSceneManager* current = GameSceneManager::GetExisting())
            current->SetUiLock(false);
    }
    CV_CLASS(ShakeRoutine, PlayRoutine, CV_NONSERIALIZED(manager, lockTaken));
};

// Makes count swings of 1 / rate seconds each, so rate has to be above 0. Each swing eases the
// target toward origin + offset, and the offset is then multiplied by damping; a negative damping
// changes sides. An offset of 10 with damping -0.5 gives goals at +10, -5 and +2.5 from the
// origin.
cv::Coroutine ShakeSteps(ShakeRoutine* routine, VexraEngine::Transform* target, int32_t rate, int32_t count,
                         cv::Delegate<void()>* onDone, bool lockUi, Vector3f offset, float damping)
{
    if (lockUi)
    {
        routine->manager->SetUiLock(true);
        // Records that this routine took the lock, so that OnEnd does not release one it never
        // asked for.
        routine->lockTaken = true;
    }
    // Read once before the first swing: every goal is measured from it, and the target is put back
    // on it at the end.
    const Vector3f origin = cv::Ref<VexraEngine::Transform>(target)->get_localPosition();
    const float speed = static_cast<float>(rate);
    for (int32_t swing = 0; swing < count; ++swing)
    {
        float timer = 1.0f / speed;
        const Vector3f goal(origin.x + offset.x, origin.y + offset.y, origin.z + offset.z);
        while (timer > 0.0f)
        {
            const float dt = VexraEngine::Time::get_deltaTime();
            cv::Ref<VexraEngine::Transform> ref(target);
            // Moves by a share of the way that is left, so the goal is approached rather than
            // reached. At 60 frames a second and rate 10 each frame covers a sixth of the rest,
            // and about a third of the way remains after the six frames of a swing.
            ref->set_localPosition(VexraEngine::Vector3::Lerp(ref->get_localPosition(), goal, dt * speed));
            timer -= dt;
            co_yield nullptr;
        }
        offset = Vector3f(offset.x * damping, offset.y * damping, offset.z * damping);
    }
    // The swings leave the target somewhere off its place, so the exact start position is written
    // back.
    cv::Ref<VexraEngine::Transform>(target)->set_localPosition(origin);
    // Runs inside the routine's body, so a lock taken through lockUi is still held during the
    // callback.
    if (onDone != nullptr)
        onDone->Invoke();
    // OnEnd releases the lock (on GetInstance's manager, as the caller's lock was taken there).
}

// Moves in local space at speed units a second. The target is checked every frame, and one that is
// gone ends the routine without an error.
cv::Coroutine MoveSteps(VexraEngine::Transform* target, int32_t speed, Vector3f goal)
{
    for (;;)
    {
        cv::Ref<VexraEngine::Transform> ref(target);
        if (ref.IsNull())
            co_return;
        // Tested before the step, so a target already at the goal finishes without waiting a
        // frame.
        if (SamePosition(ref->get_localPosition(), goal))
        {
            // Within the engine's vector equality, a float step short of it: placed exactly.
            ref->set_localPosition(goal);
            co_return;
        }
        ref->set_localPosition(
            VexraEngine::Vector3::MoveTowards(ref->get_localPosition(), goal, VexraEngine::Time::get_deltaTime() * static_cast<float>(speed)));
        co_yield nullptr;
    }
}
}  // namespace

namespace
{
// The engine's quaternion lerp: the shorter way, normalized.
Quaternionf LerpRotation(Quaternionf a, Quaternionf b, float t)
{
    // A long frame can make delta time times rate larger than 1, which would turn past the goal
    // without this limit.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // A quaternion and its negative are the same rotation; flipping b when the dot product is
    // negative makes the blend take the shorter arc.
    const float sign = VexraEngine::Quaternion::Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    Quaternionf q(a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
                  a.w + (b.w * sign - a.w) * t);
    // A blend of two unit quaternions is shorter than 1: halfway between rotations 90 degrees
    // apart it is about 0.92. Dividing by the length makes it a rotation again, and a length of 0,
    // which cannot be divided by, gives b.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return length > 0.0f ? Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length) : b;
}

// Keeps turning for the whole duration, even once the target faces the point. If the target is
// gone the turning is skipped, but the time still runs out normally.
cv::Coroutine TurnSteps(VexraEngine::Transform* target, int32_t rate, Vector3f point, float duration)
{
    float elapsed = 0.0f;
    while (elapsed < duration)
    {
        cv::Ref<VexraEngine::Transform> ref(target);
        if (!ref.IsNull())
        {
            const Vector3f at = ref->get_position();
            // The height difference is dropped, so the target turns toward the point without
            // tilting up or down.
            const Vector3f direction(point.x - at.x, 0.0f, point.z - at.z);
            // With the target straight above or below the point there is no heading to look along,
            // and the rotation is left alone.
            if (direction.x != 0.0f || direction.z != 0.0f)
                ref->set_localRotation(LerpRotation(ref->get_localRotation(),
                                                    VexraEngine::Quaternion::LookRotation(direction),
                                                    VexraEngine::Time::get_deltaTime() * static_cast<float>(rate)));
        }
        elapsed += VexraEngine::Time::get_deltaTime();
        co_yield nullptr;
    }
}

void WriteColor(VexraEngine::Material* material, ColorRGBAf color)
{
    cv::Ref<VexraEngine::Material>(material)->SetColorImpl(VexraEngine::Shader::PropertyToID(CV_LIT(u"_Color")), color);
}

// Shows first for hold seconds, then blends toward second and then third. The two times set how
// long each blend runs, not how fast: the rate is fixed at 5, so after 0.2 seconds roughly a third
// of the difference is left, and after 1 second less than 1 percent.
cv::Coroutine FlashMaterialSteps(VexraEngine::Material* material, float hold, float toSecondSeconds,
                                 float toThirdSeconds, ColorRGBAf first, ColorRGBAf second, ColorRGBAf third)
{
    ColorRGBAf now = first;
    WriteColor(material, first);
    co_yield cv::New<VexraEngine::WaitForSeconds>(hold);
    // The colour is carried over between the two blends, so the second starts from wherever the
    // first got to, even if that was not quite the second colour.
    for (const auto& [seconds, goal] : {std::pair{toSecondSeconds, second}, std::pair{toThirdSeconds, third}})
    {
        float elapsed = 0.0f;
        while (elapsed < seconds)
        {
            const float dt = VexraEngine::Time::get_deltaTime();
            elapsed += dt;
            now = VexraEngine::Color::Lerp(now, goal, dt * 5.0f);
            WriteColor(material, now);
            co_yield nullptr;
        }
    }
    // The blend only comes near its goal, so the last colour is written exactly.
    WriteColor(material, third);
}

// Shows the children of parent one after another, each shrinking from startScale to its normal
// size, with a particle burst as it lands. The child count is taken once and children are fetched
// by index each frame, so none may be removed or reordered until the routine ends. The emitter may
// be null.
cv::Coroutine ChildPopInSteps(VexraEngine::Transform* parent, VexraEngine::ParticleEmitter* effect,
                              int32_t startScale)
{
    cv::Ref<VexraEngine::Transform> root(parent);
    cv::Ref<VexraEngine::ParticleEmitter> burst(effect);
    const int32_t count = root->get_childCount();
    root->get_gameObject()->SetActive(true);
    std::vector<bool> done(static_cast<size_t>(count), false);
    std::vector<float> delays(static_cast<size_t>(count), 0.0f);
    float nextDelay = 0.5f;
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::Transform* child = root->GetChild(i);
        child->set_localScale(Vector3f(1, 1, 1) * static_cast<float>(startScale));
        child->get_gameObject()->SetActive(false);
        // Spreads the starts over 0.4 seconds whatever the count: four children wait 0.6, 0.7, 0.8
        // and 0.9 seconds.
        nextDelay += 0.4f / static_cast<float>(count);
        delays[static_cast<size_t>(i)] = nextDelay;
    }
    int32_t remaining = count;
    while (remaining > 0)
    {
        const float dt = VexraEngine::Time::get_deltaTime();
        for (int32_t i = 0; i < count; ++i)
        {
            const size_t k = static_cast<size_t>(i);
            if (done[k])
                continue;
            cv::Ref<VexraEngine::Transform> child(root->GetChild(i));
            // An inactive child is still waiting. Once its delay has run below 0 it is switched on
            // and starts to shrink in the same frame.
            if (!child->get_gameObject()->get_activeInHierarchy())
            {
                if (delays[k] >= 0.0f)
                {
                    delays[k] -= dt;
                    continue;
                }
                child->get_gameObject()->SetActive(true);
            }
            const Vector3f scale = child->get_localScale();
            if (scale.x > 1.0f)
            {
                // The more children, the faster each one shrinks: with four of them and a
                // startScale of 3, the 2 units go at 14 a second, in about 0.14 seconds.
                child->set_localScale(scale - Vector3f(1, 1, 1) * (dt * static_cast<float>(count + 10)));
            }
            else
            {
                // The last shrinking step may end a little below 1, so the size is set exactly
                // here, a frame later, and the child is counted as finished once.
                child->set_localScale(Vector3f(1, 1, 1));
                done[k] = true;
                --remaining;
                if (!burst.IsNull())
                {
                    // One emitter serves all the children by moving to each in turn. Local
                    // positions are copied, so the two places match when the emitter and the
                    // children share a parent.
                    burst->get_transform()->set_localPosition(child->get_localPosition());
                    burst->Emit();
                }
            }
        }
        co_yield nullptr;
    }
}
}  // namespace

// Makes the routine for a caller to run itself, while TurnToward starts it on this manager.
// FlashMaterial, FadeInPanel, FadeOutPanel and MoveLocalTo are split from their routines in the
// same way.
PlayRoutine* GameSceneManager::TurnTowardRoutine(VexraEngine::Transform* target, int32_t rate, Vector3f point,
                                                 float duration)
{
    return PlayRoutine::Make(TurnSteps(target, rate, point, duration));
}

VexraEngine::Coroutine* GameSceneManager::TurnToward(VexraEngine::Transform* target, int32_t rate, Vector3f point,
                                                     float duration)
{
    return StartCoroutine(TurnTowardRoutine(target, rate, point, duration));
}

PlayRoutine* GameSceneManager::FlashMaterialRoutine(VexraEngine::Material* material, float hold, float toSecondSeconds,
                                                    float toThirdSeconds, ColorRGBAf first, ColorRGBAf second,
                                                    ColorRGBAf third)
{
    return PlayRoutine::Make(FlashMaterialSteps(material, hold, toSecondSeconds, toThirdSeconds, first, second, third));
}

VexraEngine::Coroutine* GameSceneManager::FlashMaterial(VexraEngine::Material* material, float hold,
                                                        float toSecondSeconds, float toThirdSeconds, ColorRGBAf first,
                                                        ColorRGBAf second, ColorRGBAf third)
{
    return StartCoroutine(FlashMaterialRoutine(material, hold, toSecondSeconds, toThirdSeconds, first, second, third));
}

namespace
{
// Activates the panel and sets its alpha to 0 in the same step, so it is never drawn opaque first;
// during the delay it is active but invisible. The fade then adds speed to the alpha each second,
// so a speed of 2 takes half a second.
cv::Coroutine FadeInPanelSteps(NGUI::UIPanel* panel, int32_t speed, float delay)
{
    cv::Ref<NGUI::UIPanel>(panel)->get_gameObject()->SetActive(true);
    panel->set_alpha(0.0f);
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    for (;;)
    {
        // The alpha is read back from the panel each frame, so a change made elsewhere during the
        // fade shifts where it goes on from.
        const float alpha = cv::Ref<NGUI::UIPanel>(panel)->get_alpha();
        if (!(alpha < 1.0f))
            break;
        panel->set_alpha(alpha + VexraEngine::Time::get_deltaTime() * static_cast<float>(speed));
        co_yield nullptr;
    }
    // The last step may go past 1, so the end value is set exactly.
    panel->set_alpha(1.0f);
}

// Hides the widget for one frame and then shows it at full alpha; a null widget is ignored.
cv::Coroutine PulseSteps(VexraEngine::Component* widget)
{
    if (cv::Ref<VexraEngine::Component>(widget).IsNull())
        co_return;
    KitAlpha::Set(widget, 0.0f);
    co_yield nullptr;
    KitAlpha::Set(widget, 1.0f);
}

// Raises the widget's alpha from 0 to 1 in half a second while guard is active in the hierarchy.
// If guard is switched off, the routine stops and leaves the alpha where it was.
cv::Coroutine RiseSteps(VexraEngine::Component* guard, VexraEngine::Component* widget)
{
    if (cv::Ref<VexraEngine::Component>(widget).IsNull())
        co_return;
    KitAlpha::Set(widget, 0.0f);
    co_yield nullptr;
    float alphaNow = 0.0f;
    for (;;)
    {
        if (!cv::Ref<VexraEngine::Component>(guard)->get_gameObject()->get_activeInHierarchy())
            co_return;
        alphaNow = VexraEngine::Mathf::MoveTowards(alphaNow, 1.0f, VexraEngine::Time::get_deltaTime() * 2.0f);
        KitAlpha::Set(widget, alphaNow);
        co_yield nullptr;
        // The exact comparison works because MoveTowards stops on 1. It comes after the wait, so
        // the routine ends a frame after full alpha was written.
        if (alphaNow == 1.0f)
            co_return;
    }
}

cv::Coroutine SwingInSteps(VexraEngine::Transform* target, VexraEngine::Component* widget)
{
    cv::Ref<VexraEngine::Transform> swung(target);
    if (!cv::Ref<VexraEngine::Component>(widget).IsNull())
    {
        KitAlpha::Set(widget, 0.0f);
        co_yield nullptr;
        // No wait lies between this and the first rotation below, so the widget is first seen at
        // 50 degrees.
        KitAlpha::Set(widget, 1.0f);
    }
    float angle = 50.0f;
    swung->set_localRotation(VexraEngine::Quaternion::Euler(0.0f, angle, 0.0f));
    while (angle > -6.0f)
    {
        if (!swung->get_gameObject()->get_activeInHierarchy())
            co_return;
        angle += VexraEngine::Time::get_deltaTime() * -300.0f;
        swung->set_localRotation(VexraEngine::Quaternion::Euler(0.0f, angle, 0.0f));
        co_yield nullptr;
    }
    while (angle < 0.0f)
    {
        if (!swung->get_gameObject()->get_activeInHierarchy())
            co_return;
        angle += VexraEngine::Time::get_deltaTime() * 100.0f;
        swung->set_localRotation(VexraEngine::Quaternion::Euler(0.0f, angle, 0.0f));
        co_yield nullptr;
    }
    // The last step can pass 0 by a fraction of a degree, so the rest rotation is written exactly.
    swung->set_localRotation(Quaternionf(0, 0, 0, 1));
}

// Fades from the alpha the panel has at the time, not from 1, so a half-faded panel is gone in
// half the time.
cv::Coroutine FadeOutPanelSteps(NGUI::UIPanel* panel, int32_t speed, float delay)
{
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    for (;;)
    {
        const float alpha = cv::Ref<NGUI::UIPanel>(panel)->get_alpha();
        if (!(alpha > 0.0f))
            break;
        panel->set_alpha(alpha - VexraEngine::Time::get_deltaTime() * static_cast<float>(speed));
        co_yield nullptr;
    }
    // The alpha is put back so that the panel is opaque when it is next activated. The panel is
    // switched off in the same step, so the restored alpha is not drawn.
    panel->set_alpha(1.0f);
    panel->get_gameObject()->SetActive(false);
}
}  // namespace

PlayRoutine* GameSceneManager::FadeInPanelRoutine(NGUI::UIPanel* panel, int32_t speed, float delay)
{
    return PlayRoutine::Make(FadeInPanelSteps(panel, speed, delay));
}

PlayRoutine* GameSceneManager::FadeOutPanelRoutine(NGUI::UIPanel* panel, int32_t speed, float delay)
{
    return PlayRoutine::Make(FadeOutPanelSteps(panel, speed, delay));
}

VexraEngine::Coroutine* GameSceneManager::FadeInPanel(NGUI::UIPanel* panel, int32_t speed, float delay)
{
    return StartCoroutine(FadeInPanelRoutine(panel, speed, delay));
}

PlayRoutine* GameSceneManager::PulseRoutine(VexraEngine::Component* widget) { return PlayRoutine::Make(PulseSteps(widget)); }
PlayRoutine* GameSceneManager::FadeInWhileActiveRoutine(VexraEngine::Component* guard, VexraEngine::Component* widget)
{
    return PlayRoutine::Make(RiseSteps(guard, widget));
}
PlayRoutine* GameSceneManager::SwingInRoutine(VexraEngine::Transform* target, VexraEngine::Component* widget)
{
    return PlayRoutine::Make(SwingInSteps(target, widget));
}
VexraEngine::Coroutine* GameSceneManager::PlayPulseRoutine(VexraEngine::Component* widget)
{
    return StartCoroutine(PulseRoutine(widget));
}
VexraEngine::Coroutine* GameSceneManager::PlayRiseRoutine(VexraEngine::Component* guard, VexraEngine::Component* widget)
{
    return StartCoroutine(FadeInWhileActiveRoutine(guard, widget));
}
VexraEngine::Coroutine* GameSceneManager::PlaySpinRoutine(VexraEngine::Transform* target, VexraEngine::Component* widget)
{
    return StartCoroutine(SwingInRoutine(target, widget));
}

VexraEngine::Coroutine* GameSceneManager::FadeOutPanel(NGUI::UIPanel* panel, int32_t speed, float delay)
{
    return StartCoroutine(FadeOutPanelRoutine(panel, speed, delay));
}

namespace
{
// Takes over from Shatter: creates a container at the mesh's centre, lets the controller begin
// with it, and clears up what is in it about 2.6 seconds later.
cv::Coroutine ShatterSteps(FragmentController* controller, VexraEngine::GameObject* source, int32_t push)
{
    // Gives the components Shatter has just added one frame before the controller is told to
    // begin.
    co_yield nullptr;
    auto* container = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(container, CV_LIT(FlowNames::kShatterContainer));
    VexraEngine::Transform* containerTransform = container->get_transform();
    const Vector3f sourcePosition = cv::Ref<VexraEngine::GameObject>(source)->get_transform()->get_position();
    auto* filter = source->GetComponent<VexraEngine::MeshFilter>();
    // The mesh bounds are in the mesh's own space, so the object's position is added to place the
    // container in the world.
    const AABB bounds = cv::Ref<VexraEngine::Mesh>(cv::Ref<VexraEngine::MeshFilter>(filter)->get_mesh())->get_bounds();
    containerTransform->set_position(bounds.GetCenter() + sourcePosition);
    cv::Ref<FragmentController>(controller)->Begin(containerTransform, push, sourcePosition + Vector3f(0.0f, 0.2f, 0.0f));
    co_yield cv::New<VexraEngine::WaitForSeconds>(1.6f);
    cv::Ref<VexraEngine::Transform> pieces(containerTransform);
    // From here on the pieces touch nothing, and a second later they are destroyed along with
    // their container.
    for (int32_t i = 0; i < pieces->get_childCount(); ++i)
        if (auto* collider = pieces->GetChild(i)->GetComponent<VexraEngine::Collider>())
            collider->set_enabled(false);
    VexraEngine::Object::Destroy(container, 1.0f);
}
}  // namespace

// Prepares the target itself for breaking up: it moves to the fragment layer and gets the
// components the routine and the physics need. A null target is ignored.
void GameSceneManager::Shatter(VexraEngine::Transform* target, int32_t push)
{
    if (cv::Ref<VexraEngine::Transform>(target).IsNull())
        return;
    VexraEngine::GameObject* gameObject = target->get_gameObject();
    gameObject->set_layer(kFragmentLayer);
    auto* controller = gameObject->AddComponent<FragmentController>();
    gameObject->AddComponent<MeshBoundsHelper>();
    // An existing collider is kept, whatever its shape; the box is only for an object that has
    // none.
    if (gameObject->GetComponent<VexraEngine::Collider>() == nullptr)
        gameObject->AddComponent<VexraEngine::BoxCollider>();
    gameObject->AddComponent<VexraEngine::Rigidbody>()->set_drag(1.0f);
    StartCoroutine(ShatterRoutine(controller, gameObject, push));
}

PlayRoutine* GameSceneManager::ShatterRoutine(FragmentController* controller, VexraEngine::GameObject* source,
                                              int32_t push)
{
    return PlayRoutine::Make(ShatterSteps(controller, source, push));
}

PlayRoutine* GameSceneManager::CreateChildFadeRoutine(VexraEngine::Transform* parent,
                                                      VexraEngine::ParticleEmitter* effect, int32_t startScale)
{
    return PlayRoutine::Make(ChildPopInSteps(parent, effect, startScale));
}

namespace
{
// The music object's game object: the object itself or a component's (null for anything else).
VexraEngine::GameObject* MusicGameObject(System::Object* music)
{
    // The field holds a plain object, so its type has to be tested here; a component that has been
    // destroyed counts as no music.
    if (auto* gameObject = cv::As<VexraEngine::GameObject>(music))
        return gameObject;
    auto* component = cv::As<VexraEngine::Component>(music);
    return cv::Ref<VexraEngine::Component>(component).IsNull() ? nullptr : component->get_gameObject();
}

// Waits half a second, then lowers the volume by 0.5 a second, so music at full volume takes 2
// seconds to fade. The whole game object is destroyed at the end, not just its audio source. With
// no music it ends at once.
cv::Coroutine FadeOutMusicSteps(GameSceneManager* manager)
{
    VexraEngine::GameObject* music = MusicGameObject(cv::Ref<GameSceneManager>(manager)->musicObject);
    if (cv::Ref<VexraEngine::GameObject>(music).IsNull())
        co_return;
    co_yield cv::New<VexraEngine::WaitForSeconds>(0.5f);
    auto* source = cv::Ref<VexraEngine::GameObject>(music)->GetComponent<VexraEngine::AudioSource>();
    float volume = cv::Ref<VexraEngine::AudioSource>(source)->get_volume();
    while (volume > 0.0f)
    {
        volume -= VexraEngine::Time::get_deltaTime() * 0.5f;
        cv::Ref<VexraEngine::AudioSource>(source)->set_volume(volume);
        co_yield nullptr;
    }
    VexraEngine::Object::Destroy(cv::Ref<VexraEngine::GameObject>(music).Get());
}
}  // namespace

PlayRoutine* GameSceneManager::FadeOutMusicRoutine() { return PlayRoutine::Make(FadeOutMusicSteps(this)); }

// The lock is a flag and not a count: a single SetUiLock(false) releases it however many callers
// took it. The event mask is worked out at the time of the call, so a guide that appears later
// changes nothing until the next call.
void GameSceneManager::SetUiLock(bool locked)
{
    uiLocked = locked;
    bool free = !uiLockOverride && !locked;
    // With the stored value at 1, a visible guide keeps the locked mask in place even when the
    // caller unlocks.
    if (ModelTable::get_Instance()->GetIntValue(CV_LIT(FlowNames::kGuideLocksUi), cv::BoxValue<int32_t>(1)) == 1)
        free = free && !GuideVisible();
    SetEventMask(this, free ? uiMaskUnlocked : uiMaskLocked);
}

// Kept apart from uiLocked, so switching the override off returns to whatever SetUiLock last asked
// for. The guide is not consulted here.
void GameSceneManager::SetUiLockOverride(bool value)
{
    uiLockOverride = value;
    SetEventMask(this, uiLocked || value ? uiMaskLocked : uiMaskUnlocked);
}

// The override wins over everything. A plain lock is reported as not locked while the guide is
// visible, so the answer can differ from the event mask that SetUiLock has set.
bool GameSceneManager::IsUiLocked() const
{
    if (uiLockOverride)
        return true;
    if (!uiLocked)
        return false;
    return !GuideVisible();
}

// Finds the camera on the first child of the object with the UI root tag and remembers it. A
// remembered camera that was destroyed is searched for again, and callers must expect null when
// there is no root or it has no child.
NGUI::UICamera* GameSceneManager::GetUiEventCamera()
{
    if (!cv::Ref<NGUI::UICamera>(uiEventCamera).IsNull())
        return uiEventCamera;
    // Cleared before the search, so a failed one does not leave the destroyed camera behind.
    uiEventCamera = nullptr;
    VexraEngine::GameObject* root = VexraEngine::GameObject::FindGameObjectWithTag(cv::Str(FlowNames::kUiRootTag));
    if (root == nullptr || root->get_transform()->get_childCount() == 0)
        return nullptr;
    uiEventCamera = root->get_transform()->GetChild(0)->GetComponent<NGUI::UICamera>();
    return uiEventCamera;
}

void GameSceneManager::RestrictMainCamera()
{
    cv::Ref<VexraEngine::Camera> camera(VexraEngine::Camera::get_main());
    // The mask is saved only when it is not the restricted one already; otherwise a second call
    // would save the restricted mask and the real one would be lost.
    if (camera->get_cullingMask() != restrictedCullingMask)
        savedCullingMask = camera->get_cullingMask();
    camera->set_cullingMask(restrictedCullingMask);
}

void GameSceneManager::RestoreMainCamera()
{
    // A saved mask of 0 means that nothing has been saved yet, and the camera is left as it is.
    // The saved value is kept, so repeated calls do no harm.
    if (savedCullingMask != 0)
        cv::Ref<VexraEngine::Camera>(VexraEngine::Camera::get_main())->set_cullingMask(savedCullingMask);
}

// Shows the overlay for a fraction below 1 and hides it from 1 up. The name, fraction and
// visibility are recorded first, so they hold even when no overlay object can be made. A null or
// empty name keeps the previous one.
void GameSceneManager::SetOverlay(cv::Str name, float fraction)
{
    if (!cv::Str::IsNullOrEmpty(name))
        overlayName = name;
    overlayFraction = fraction;
    overlayVisible = fraction < 1.0f;
    if (cv::Ref<VexraEngine::Transform>(overlayRoot).IsNull())
    {
        overlayRoot = nullptr;
        overlayRenderer = nullptr;
        // A manager without a scene object (a test's) keeps the record only.
        if (cv::Ref<GameSceneManager>(this).IsNull())
            return;
        // Made at the first call, and again if the object has been destroyed. When the prefab
        // gives nothing, the pointer stays null and the next call tries again.
        overlayRoot = InstantiateResource(nullptr, CV_LIT(FlowNames::kOverlayPrefab));
        if (overlayRoot == nullptr)
            return;
        overlayRoot->set_parent(get_transform());
        if (overlayRoot->get_childCount() > 0)
            overlayRenderer = overlayRoot->GetChild(0)->GetComponent<VexraEngine::Renderer>();
    }
    // The prefab's first child carries the renderer and its second the text. Only three scene
    // names have a text of their own; after any other name the text shown before stays.
    if (!name.IsNull())
    {
        cv::Str key;
        if (name == cv::Str(CV_LIT(FlowNames::kScene2)))
            key = CV_LIT(FlowNames::kOverlayTextA);
        else if (name == cv::Str(CV_LIT(FlowNames::kScene3)) || name == cv::Str(CV_LIT(FlowNames::kScene5)))
            key = CV_LIT(FlowNames::kOverlayTextB);
        if (!key.IsNull() && overlayRoot->get_childCount() > 1)
            if (auto* text = overlayRoot->GetChild(1)->GetComponent<VexraEngine::TextMesh>())
                text->set_text(Localization::Get(key));
    }
    if (fraction >= 1.0f)
    {
        overlayRoot->get_gameObject()->SetActive(false);
        return;
    }
    overlayRoot->get_gameObject()->SetActive(true);
    // The texture is shifted by half the fraction, so 0.5 gives an offset of 0.25. Going through
    // get_material changes this renderer's own copy and not the shared material.
    if (overlayRenderer != nullptr)
        overlayRenderer->get_material()->SetTextureOffsetImpl(
            VexraEngine::Shader::PropertyToID(CV_LIT(u"_MainTex")), Vector2f(fraction * 0.5f, 0.0f));
}

// Put together by hand because the steps need the routine object itself: they set its lockTaken,
// and its OnEnd reads that to release the lock.
PlayRoutine* GameSceneManager::CreateShakeRoutine(VexraEngine::Transform* target, int32_t rate, int32_t count,
                                                  cv::Delegate<void()>* onDone, bool lockUi, Vector3f offset,
                                                  float damping)
{
    auto* routine = cv::New<ShakeRoutine>();
    routine->manager = this;
    routine->body = ShakeSteps(routine, target, rate, count, onDone, lockUi, offset, damping).AsEnumerator();
    return routine;
}

PlayRoutine* GameSceneManager::MoveLocalToRoutine(VexraEngine::Transform* target, int32_t speed, Vector3f goal)
{
    return PlayRoutine::Make(MoveSteps(target, speed, goal));
}

VexraEngine::Coroutine* GameSceneManager::MoveLocalTo(VexraEngine::Transform* target, int32_t speed, Vector3f goal)
{
    return StartCoroutine(MoveLocalToRoutine(target, speed, goal));
}

namespace
{
// Null when the main camera does not carry the component, so the caller has to decide whether that
// is allowed.
template <class Effect>
Effect* MainCameraEffect()
{
    return cv::Ref<VexraEngine::Camera>(VexraEngine::Camera::get_main())->GetComponent<Effect>();
}

// Plays on the UI event camera, not the main one: holds the given strength for duration seconds,
// then lowers it by 5 a second, so 2.5 fades in half a second. Without that camera or its
// component, nothing happens.
cv::Coroutine ScreenEffectSteps(GameSceneManager* manager, float duration, float strength)
{
    co_yield nullptr;
    NGUI::UICamera* events = manager->GetUiEventCamera();
    ScreenEffect* effect = events != nullptr ? events->GetComponent<ScreenEffect>() : nullptr;
    if (effect == nullptr)
        co_return;
    effect->set_enabled(true);
    effect->strength = strength;
    if (duration > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(duration);
    while (strength > 0.0f)
    {
        // The camera may be destroyed during the waits, so the component is checked again before
        // each write and before it is switched off.
        if (cv::Ref<ScreenEffect>(effect).IsNull())
            co_return;
        effect->strength = strength;
        strength -= VexraEngine::Time::get_deltaTime() * 5.0f;
        co_yield nullptr;
    }
    if (!cv::Ref<ScreenEffect>(effect).IsNull())
        effect->set_enabled(false);
}

// Raises the main camera's effect from 0 to 3 at 8 a second, in about 0.38 seconds, and leaves it
// enabled at 3 until CameraEffectDownSteps takes it down. The component must be on the main
// camera.
cv::Coroutine CameraEffectUpSteps()
{
    CameraEffect* effect = MainCameraEffect<CameraEffect>();
    cv::Ref<CameraEffect>(effect)->set_enabled(true);
    float strength = 0.0f;
    do
    {
        strength = VexraEngine::Mathf::MoveTowards(strength, 3.0f, VexraEngine::Time::get_deltaTime() * 8.0f);
        cv::Ref<CameraEffect>(effect)->strength = strength;
        co_yield nullptr;
    } while (strength < 3.0f);
}

cv::Coroutine CameraEffectDownSteps()
{
    CameraEffect* effect = MainCameraEffect<CameraEffect>();
    // Starts from the strength the component has now, so an effect at 2 is gone in 0.25 seconds.
    // It is disabled only after reaching 0, which avoids a visible jump.
    float strength = cv::Ref<CameraEffect>(effect)->strength;
    while (strength > 0.0f)
    {
        strength = VexraEngine::Mathf::MoveTowards(strength, 0.0f, VexraEngine::Time::get_deltaTime() * 8.0f);
        cv::Ref<CameraEffect>(effect)->strength = strength;
        co_yield nullptr;
    }
    cv::Ref<CameraEffect>(effect)->set_enabled(false);
}
}  // namespace

// The stored option can only hold the effect back: on needs a non-zero option, and a missing one
// counts as 0, while off works regardless. A main camera without the component is left alone.
void GameSceneManager::SetMainCameraEffect(bool on)
{
    const bool option = VexraEngine::PlayerPrefs::GetInt(CV_LIT(FlowNames::kEffectsKey), 0) != 0;
    if (ScreenEffect* effect = MainCameraEffect<ScreenEffect>())
        effect->set_enabled(option && on);
}

void GameSceneManager::PlayScreenEffect(float duration, float strength)
{
    // Switches off the effect on the main camera, as the routine started below plays on the UI
    // event camera instead.
    SetMainCameraEffect(false);
    // Only one of these routines runs at a time. A stopped one may leave its component enabled,
    // but the new routine takes that component over a frame later and disables it when it ends.
    if (screenEffectCoroutine != nullptr)
        StopCoroutine(screenEffectCoroutine);
    screenEffectCoroutine = StartCoroutine(ScreenEffectRoutine(duration, strength));
}

void GameSceneManager::SetCameraEffect(bool on)
{
    // Both routines work on the main camera's CameraEffect, which is separate from the
    // ScreenEffect used above, and the stored option is not consulted.
    StartCoroutine(on ? CameraEffectUpRoutine() : CameraEffectDownRoutine());
}

PlayRoutine* GameSceneManager::ScreenEffectRoutine(float duration, float strength)
{
    return PlayRoutine::Make(ScreenEffectSteps(this, duration, strength));
}
PlayRoutine* GameSceneManager::CameraEffectUpRoutine() { return PlayRoutine::Make(CameraEffectUpSteps()); }
PlayRoutine* GameSceneManager::CameraEffectDownRoutine() { return PlayRoutine::Make(CameraEffectDownSteps()); }

// ShakeRoutine is local to this source file, so its registration has to be done here; the scene
// classes are registered along with it.
void RegisterSceneEffectRoutines(cv::Image* image)
{
    cv::RegisterClass<ShakeRoutine>(image);
    cv::RegisterClass<ScreenEffect>(image);
    cv::RegisterClass<CameraEffect>(image);
    RegisterSceneClasses(image);
}
}  // namespace Game
