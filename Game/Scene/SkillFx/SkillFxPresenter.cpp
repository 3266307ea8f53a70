/*
 * Turns the messages sent to an effect object into calls of the virtual hooks, and gives the
 * presenters helpers that mostly skip a null or destroyed object. Awake fills the cached fields
 * that the rest relies on, so it has to come before any message. An effect ends by telling the
 * effect manager about this game object. SkillFxVolley adds shot counters, which its presenters
 * keep up to date and Update polls.
 */
#include "Game/Scene/SkillFx/SkillFxPresenter.h"

#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/Effects/ParticleMotion.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Scene/SkillFx/SkillFxSettings.h"

namespace Game
{
bool SkillFxPresenter::Live(const System::Object* object) { return IsLiveObject(object); }

// The animation itself must be live; only the clip's state is tested here.
void SkillFxPresenter::SetClipSpeed(VexraEngine::Animation* animation, const char* clip, float speed)
{
    if (VexraEngine::AnimationState* state = animation->get_Item(cv::Str(clip)); IsLiveObject(state))
        state->set_speed(speed);
}

bool SkillFxPresenter::SamePoint(const Vector3f& a, const Vector3f& b) { return VexraEngine::Vector3::op_Equality(a, b); }

void SkillFxPresenter::Awake()
{
    SelfTransform = get_transform();
    Settings = GetComponent<SkillFxSettings>();
    // Runs last, so that overrides can already use SelfTransform and Settings.
    OnAwake();
}

cv::List<GridCell>* SkillFxPresenter::CellsOf(System::Object* cells)
{
    if (auto* list = cv::As<cv::List<GridCell>>(cells))
        return list;
    // An empty list instead of null lets OnTargets read the count without a test.
    return cv::New<cv::List<GridCell>>();
}

void SkillFxPresenter::TargetsMessage(System::Object* cells) { OnTargets(CellsOf(cells)); }

void SkillFxPresenter::HideMessage() { get_gameObject()->SetActive(false); }

void SkillFxPresenter::DisposeMessage()
{
    // Detached parts no longer hang under this object, so they need destroying on their own.
    DisposeParts();
    VexraEngine::Object::Destroy(get_gameObject());
}

void SkillFxPresenter::PlayChildParticles(VexraEngine::Transform* parent)
{
    if (!IsLiveObject(parent))
        return;
    const int32_t count = parent->get_childCount();
    for (int32_t i = 0; i < count; ++i)
        if (auto* particles = parent->GetChild(i)->GetComponent<VexraEngine::ParticleSystem>(); IsLiveObject(particles))
            particles->Play();
}

void SkillFxPresenter::LaunchHoming(VexraEngine::Transform* effect, VexraEngine::Transform* anchor)
{
    if (!IsLiveObject(effect))
        return;
    auto* emitter = effect->GetComponentInChildren<ParticleSplineEmitter>();
    if (!IsLiveObject(emitter))
        return;
    // Without a live target or anchor only the placing is skipped; the emitter still launches. An
    // anchor with no child gives its own position.
    if (VexraEngine::Transform* target = emitter->get_Target(); IsLiveObject(target) && IsLiveObject(anchor))
    {
        target->set_parent(nullptr);
        target->set_position(anchor->get_childCount() > 0 ? anchor->GetChild(0)->get_position() : anchor->get_position());
        target->set_forward(anchor->get_forward());
    }
    emitter->Launch();
}

void SkillFxPresenter::DestroyPart(VexraEngine::Transform* part, bool delayed)
{
    if (IsLiveObject(part))
        VexraEngine::Object::Destroy(part->get_gameObject(), delayed ? 1.0f : 0.0f);
}

void SkillFxPresenter::Detach(VexraEngine::Transform* part, bool hide)
{
    if (!IsLiveObject(part))
        return;
    part->set_parent(nullptr);
    if (hide)
        part->get_gameObject()->SetActive(false);
}

void SkillFxPresenter::EndEffect()
{
    if (EffectManager* effects = EffectManager::GetInstance())
        effects->NotifyActionDone(get_gameObject());
}

void SkillFxPresenter::EndEffectAfter(float seconds)
{
    if (EffectManager* effects = EffectManager::GetInstance())
        effects->NotifyAfterDelay(get_gameObject(), seconds);
}

// The fallback is -1 because 0 is an index that real settings can hold.
int32_t SkillFxPresenter::HitEffectIndex() const { return IsLiveObject(Settings) ? Settings->HitEffectIndex : -1; }
VexraEngine::AudioClip* SkillFxPresenter::CastSound() const { return IsLiveObject(Settings) ? Settings->CastSound : nullptr; }
VexraEngine::AudioClip* SkillFxPresenter::HitSound() const { return IsLiveObject(Settings) ? Settings->HitSound : nullptr; }

void SkillFxVolley::Update()
{
    // Both tests are needed: the count can fall to 0 between two launches while shots have yet to
    // leave. Clearing the flag asks for the end once per volley, not again on each frame of the
    // delay.
    if (AllLaunched && ActiveShots <= 0)
    {
        AllLaunched = false;
        EndEffectAfter(kEndDelay);
    }
}

void SkillFxVolley::BeginVolley(cv::List<GridCell>* cells)
{
    ActiveShots = 0;
    AllLaunched = false;
    Targets = cells;
}

int32_t SkillFxVolley::ShotTargetCount(bool firstOnly) const
{
    // Four targets give 1 or 4; an empty list gives 0 in both modes.
    return firstOnly ? (Targets->get_Count() > 0 ? 1 : 0) : Targets->get_Count();
}

void SkillFxVolley::HitShot(bool firstOnly, GridCell cell, int32_t hitCount, int32_t hit, Vector3f at)
{
    EffectManager* effects = EffectManager::GetInstance();
    // A single shot stands for the whole list here, so cell is ignored.
    if (firstOnly)
        effects->PlayEffectOnCells(HitEffectIndex(), Targets, HitSound(), hitCount, hit, at);
    else
        effects->PlayEffectOnCell(HitEffectIndex(), cell, HitSound(), hitCount, hit, at);
}

VexraEngine::Transform* SkillFxVolley::TakeShot(VexraEngine::GameObject* prefab)
{
    if (VexraEngine::Transform* free = EffectManager::FirstInactiveChild(SelfTransform))
        return free;
    if (!IsLiveObject(prefab))
        return nullptr;
    // The copy goes under SelfTransform, where the search above can find it again once it is
    // inactive. Callers have to activate the shot they take, or a later call may return the same
    // one, and must expect null.
    auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab, SelfTransform));
    return IsLiveObject(made) ? made->get_transform() : nullptr;
}
}  // namespace Game
