/*
 * Drives small effects from per-frame updates, direct calls and one coroutine: delayed
 * destruction, a particle burst timed by animation clips, and values written to materials. The
 * material effects pass their target through a shared check that yields null when it cannot be
 * written, so callers skip the write and carry on. Failures go through a once-only logger whose
 * memory is a flag the caller owns, which decides how often a message can repeat. The fade runs as
 * a coroutine on its component, which supplies its settings.
 */
#include "Game/Scene/Effects/TimedEffects.h"

#include <string>

#include "Game/Scene/Effects/EffectNames.h"
#include "Game/Server/Stores/HashedNames.h"
#include "ScriptingAPI/ParticleSystemClasses.h"

namespace Game
{
namespace
{
// Logs `text` for `owner` once (`reported` remembers it).
void ReportTimedEffectOnce(VexraEngine::MonoBehaviour* owner, bool& reported, const char* text)
{
    if (reported)
        return;
    reported = true;
    VexraEngine::Debug::LogError(cv::Str(text), owner);
}

// The material when it is live and has the property; otherwise null, logged once.
VexraEngine::Material* WritableMaterial(VexraEngine::MonoBehaviour* owner, bool& reported, VexraEngine::Material* material,
                                        int32_t property, const char* text)
{
    if (VexraEngine::Object::op_Implicit(material) && material->HasProperty(property))
        return material;
    ReportTimedEffectOnce(owner, reported, text);
    return nullptr;
}

cv::Coroutine FadeMaterialValue(MaterialValueFade* owner, VexraEngine::Material* material)
{
    const int32_t property = HashedNames::Get(HashedNames::kTintColor);
    const auto start = static_cast<float>(owner->StartValue);
    const auto end = static_cast<float>(owner->EndValue);
    material->SetFloat(property, start);
    float value = 0.0f;
    if (owner->FadeInFirst)
    {
        // No yield separates the write of the start value above from the first step here, so a
        // fade-in does not show the full value first. MoveTowards lands exactly on its target,
        // which lets the float comparison end the loop; reaching 3 takes 0.6 s.
        while (value != start)
        {
            value = VexraEngine::Mathf::MoveTowards(value, start, VexraEngine::Time::get_deltaTime() * MaterialValueFade::kFadeInSpeed);
            material->SetFloat(property, value);
            co_yield nullptr;
        }
    }
    // Without a fade-in, value is still 0 here and the closing move would begin from the wrong
    // place.
    value = start;
    if (owner->HoldSeconds > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(owner->HoldSeconds);
    while (value != end)
    {
        const float step = VexraEngine::Time::get_deltaTime() * static_cast<float>(owner->EndSpeed);
        value = VexraEngine::Mathf::MoveTowards(value, end, step);
        material->SetFloat(property, value);
        co_yield nullptr;
    }
}
}  // namespace

void TimedSelfDestroy::Update()
{
    // elapsed is serialized, so a saved value counts as time already spent: 4 saved with a
    // Lifetime of 10 leaves 6 seconds.
    elapsed += VexraEngine::Time::get_deltaTime();
    if (elapsed >= Lifetime)
        VexraEngine::Object::Destroy(get_gameObject());
}

void AnimationTriggeredBurst::Start()
{
    animation = GetComponent<VexraEngine::Animation>();
    if (!Ready())
        return;
    if (VexraEngine::AnimationState* first = animation->get_Item(cv::Str(EffectNames::kBurstFirstClip)))
        first->set_speed(kClipSpeed);
}

// Each entry point asks this first, Update on every frame. The flag is not cleared again, so a
// component logs this only once even if its references come back and go missing later.
bool AnimationTriggeredBurst::Ready()
{
    using VexraEngine::Object;
    if (Object::op_Implicit(animation) && Object::op_Implicit(BurstRoot) && Object::op_Implicit(Follow))
        return true;
    ReportTimedEffectOnce(this, reported, "AnimationTriggeredBurst: no animation, burst root or followed object");
    return false;
}

void AnimationTriggeredBurst::Restart()
{
    if (!Ready())
        return;
    // Hiding the root and clearing shown rearms Update, which waits for the queued clip before
    // showing the burst again.
    BurstRoot->get_gameObject()->SetActive(false);
    shown = false;
    animation->Play(cv::Str(EffectNames::kBurstFirstClip));
    // The speed goes on the state PlayQueued returns, so it is set on every restart, while Start
    // sets the first clip's speed once.
    if (VexraEngine::AnimationState* second = animation->PlayQueued(cv::Str(EffectNames::kBurstSecondClip)))
        second->set_speed(kClipSpeed);
}

void AnimationTriggeredBurst::Update()
{
    if (!Ready())
        return;
    BurstRoot->set_position(Follow->get_position());
    if (!shown && animation->IsPlaying(cv::Str(EffectNames::kBurstSecondClip)))
    {
        shown = true;
        Show();
    }
}

// It can also be called directly, hence its own check and positioning. It does not set shown, so a
// direct call leaves Update's trigger armed. Only direct children are searched, and those without
// a particle system are skipped.
void AnimationTriggeredBurst::Show()
{
    if (!Ready())
        return;
    // Moved before activation, so that nothing starts playing at the old position.
    BurstRoot->set_position(Follow->get_position());
    BurstRoot->get_gameObject()->SetActive(true);
    for (int32_t i = 0; i < BurstRoot->get_childCount(); ++i)
        if (auto* system = BurstRoot->GetChild(i)->GetComponent<VexraEngine::ParticleSystem>())
            system->Play();
}

void RootHeightMaterialParameter::Awake()
{
    cachedTransform = get_transform();
    propertyId = VexraEngine::Shader::PropertyToID(cv::Str(EffectNames::kRootHeightProperty));
}

void RootHeightMaterialParameter::Update()
{
    // Looked up each frame, so a renderer added later is picked up. A root at height 2.5 writes
    // -2.5.
    auto* renderer = GetComponent<VexraEngine::Renderer>();
    VexraEngine::Material* material = VexraEngine::Object::op_Implicit(renderer) ? renderer->get_material() : nullptr;
    material = WritableMaterial(this, reported, material, propertyId,
                                "RootHeightMaterialParameter: no material with the root height property");
    if (material != nullptr)
        material->SetFloat(propertyId, -cachedTransform->get_root()->get_position().y);
}

void ColorFadeToTarget::Start()
{
    targetRenderer = get_transform()->GetComponent<VexraEngine::Renderer>();
    VexraEngine::Material* material =
        VexraEngine::Object::op_Implicit(targetRenderer) ? targetRenderer->get_sharedMaterial() : nullptr;
    material = WritableMaterial(this, reported, material, HashedNames::Get(HashedNames::kColor),
                                "ColorFadeToTarget: no shared material with a colour");
    // The fade begins at the material's own colour; if the check fails, currentColor keeps its
    // serialized value.
    if (material != nullptr)
        currentColor = material->GetColor(HashedNames::Get(HashedNames::kColor));
}

void ColorFadeToTarget::Update()
{
    VexraEngine::Material* material =
        VexraEngine::Object::op_Implicit(targetRenderer) ? targetRenderer->get_sharedMaterial() : nullptr;
    material = WritableMaterial(this, reported, material, HashedNames::Get(HashedNames::kColor),
                                "ColorFadeToTarget: no shared material with a colour");
    if (material == nullptr)
        return;
    // Each frame covers a share of the remaining gap, so the change slows as it nears the target:
    // at 0.02 s a frame that is 6%, and a gap of 1 becomes 0.94, then 0.8836. The running colour
    // lives in the field, so a colour set on the material elsewhere is overwritten next frame.
    currentColor = VexraEngine::Color::Lerp(currentColor, TargetColor, VexraEngine::Time::get_deltaTime() * 3.0f);
    material->SetColor(HashedNames::Get(HashedNames::kColor), currentColor);
}

void ChildEmitterBurst::Emit()
{
    // Covers a call that arrives before Awake has stored the transform.
    if (cachedTransform == nullptr)
        Awake();
    for (int32_t i = 0; i < 2; ++i)
    {
        // The count is tested before GetChild, so with a single child, child 0 still fires and
        // child 1 is logged. No flag limits this message; it repeats on each call.
        VexraEngine::ParticleEmitter* emitter =
            i < cachedTransform->get_childCount() ? cachedTransform->GetChild(i)->GetComponent<VexraEngine::ParticleEmitter>()
                                                  : nullptr;
        if (VexraEngine::Object::op_Implicit(emitter))
            emitter->Emit();
        else
            VexraEngine::Debug::LogError(cv::Str(("ChildEmitterBurst: child " + std::to_string(i) + " has no emitter").c_str()), this);
    }
}

void MaterialValueFade::Start()
{
    // A mesh renderer wins when the object has several renderers. With no renderer at all, the
    // serialized material stays in use.
    VexraEngine::Renderer* renderer = GetComponent<VexraEngine::MeshRenderer>();
    if (!VexraEngine::Object::op_Implicit(renderer))
        renderer = GetComponent<VexraEngine::Renderer>();
    if (VexraEngine::Object::op_Implicit(renderer))
        material = renderer->get_material();
}

void MaterialValueFade::Play()
{
    // The flag is local, so every Play that finds no usable material logs again.
    bool reported = false;
    VexraEngine::Material* target = WritableMaterial(this, reported, material, HashedNames::Get(HashedNames::kTintColor),
                                                     "MaterialValueFade: no material with the fade property");
    if (target != nullptr)
        StartCoroutine(FadeMaterialValue(this, target));
}
}  // namespace Game
