// The play controller's side of the units' clip events.
#include "Game/Battle/BattleUnit.h"
#include "Game/Flow/Play/PlayController.h"
#include "Kits/Corvic/Format.h"

// --- Animation events of the units' clips (UnitAnimationEvents calls these) ---
// TriggerUnitReaction: the unit of the key takes the value as its reaction; ForwardAnimatorEvent:
// the controller's reaction to a unit's animator event. Least forms until the units' reaction
// sounds and animations exist: each call on a known unit is recorded in animationEvents
// ("reaction <key> <value>", "animator <key>"); an unknown key does nothing.
// ShowEventEffect: eventEffect goes kEventEffectLift above the transform's parent (the
// transform itself without one), its first child turned by the angle about z, and is
// activated. DropHeldObject: heldObject is activated, detached and set beside the acting
// unit's model (kHeldDropOffset to its right; where it is without one). PlayStepEffect:
// stepEffect moves kStepEffectLift above the transform and plays its particle system
// ("step <key>" recorded: the step sound is not chosen yet).

namespace Game
{
namespace
{
bool KnownUnit(int64_t unitKey) { return BattleUnitList::get_Instance()->FindUnitByKey(unitKey) != nullptr; }
}  // namespace

void PlayEffects::TriggerUnitReaction(int64_t unitKey, int32_t value)
{
    if (KnownUnit(unitKey))
        play.animationEvents->Add(cv::Format(CV_LIT(u"reaction {0} {1}"), unitKey, value));
}

void PlayEffects::ForwardAnimatorEvent(VexraEngine::Animator*, int64_t unitKey)
{
    if (KnownUnit(unitKey))
        play.animationEvents->Add(cv::Format(CV_LIT(u"animator {0}"), unitKey));
}

void PlayEffects::ShowEventEffect(float angle, VexraEngine::Transform* target)
{
    if (!play.eventEffect || !VexraEngine::Object::op_Implicit(target))
        return;
    VexraEngine::Transform* parent = target->get_parent();
    VexraEngine::Transform* anchor = VexraEngine::Object::op_Implicit(parent) ? parent : target;
    play.eventEffect->set_position(anchor->get_position() + Vector3f(0.0f, PlayController::kEventEffectLift, 0.0f));
    if (play.eventEffect->get_childCount() > 0)
        play.eventEffect->GetChild(0)->set_localRotation(VexraEngine::Quaternion::Euler(0.0f, 0.0f, angle));
    play.eventEffect->get_gameObject()->SetActive(true);
}

void PlayEffects::DropHeldObject()
{
    if (!play.heldObject)
        return;
    play.heldObject->get_gameObject()->SetActive(true);
    play.heldObject->SetParent(nullptr, true);
    VexraEngine::Transform* model = play.actingUnit != nullptr ? play.actingUnit->field.GetModel() : nullptr;
    if (VexraEngine::Object::op_Implicit(model))
        play.heldObject->set_position(model->get_position() + model->get_right() * PlayController::kHeldDropOffset);
}

void PlayEffects::PlayStepEffect(int64_t unitKey, VexraEngine::Transform* target)
{
    if (play.stepEffect && VexraEngine::Object::op_Implicit(target))
    {
        play.stepEffect->set_position(target->get_position() + Vector3f(0.0f, PlayController::kStepEffectLift, 0.0f));
        auto* particles = play.stepEffect->GetComponent<VexraEngine::ParticleSystem>();
        if (VexraEngine::Object::op_Implicit(particles))
            particles->Play();
    }
    play.animationEvents->Add(cv::Format(CV_LIT(u"step {0}"), unitKey));
}
}  // namespace Game
