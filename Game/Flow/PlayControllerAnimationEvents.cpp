// The play controller's side of the units' clip events.
#include "Game/Battle/BattleUnit.h"
#include "Game/Flow/PlayController.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// Turns unit clip events into text entries appended to animationEvents, and moves shared effect
// objects to where the event happened. Reaction and animator events are recorded only if the
// battle list finds the unit key, while step events skip that lookup. Placement depends on the
// effect object and target being present.
bool KnownUnit(int64_t unitKey) { return BattleUnitList::get_Instance()->FindUnitByKey(unitKey) != nullptr; }
}  // namespace

void PlayController::TriggerUnitReaction(int64_t unitKey, int32_t value)
{
    if (KnownUnit(unitKey))
        animationEvents->Add(cv::Format(CV_LIT(u"reaction {0} {1}"), unitKey, value));
}

void PlayController::ForwardAnimatorEvent(VexraEngine::Animator*, int64_t unitKey)
{
    if (KnownUnit(unitKey))
        animationEvents->Add(cv::Format(CV_LIT(u"animator {0}"), unitKey));
}

void PlayController::ShowEventEffect(float angle, VexraEngine::Transform* target)
{
    if (!eventEffect || !VexraEngine::Object::op_Implicit(target))
        return;
    VexraEngine::Transform* parent = target->get_parent();
    // A target at the scene root has no parent, so it serves as its own anchor.
    VexraEngine::Transform* anchor = VexraEngine::Object::op_Implicit(parent) ? parent : target;
    eventEffect->set_position(anchor->get_position() + Vector3f(0.0f, kEventEffectLift, 0.0f));
    // Only the first child is turned, about z; the effect root keeps its rotation.
    if (eventEffect->get_childCount() > 0)
        eventEffect->GetChild(0)->set_localRotation(VexraEngine::Quaternion::Euler(0.0f, 0.0f, angle));
    eventEffect->get_gameObject()->SetActive(true);
}

void PlayController::DropHeldObject()
{
    if (!heldObject)
        return;
    heldObject->get_gameObject()->SetActive(true);
    // Passing true keeps the world pose, so without an acting unit or model the object stays where
    // it was held.
    heldObject->SetParent(nullptr, true);
    VexraEngine::Transform* model = actingUnit != nullptr ? actingUnit->GetModel() : nullptr;
    if (VexraEngine::Object::op_Implicit(model))
        heldObject->set_position(model->get_position() + model->get_right() * kHeldDropOffset);
}

void PlayController::PlayStepEffect(int64_t unitKey, VexraEngine::Transform* target)
{
    if (stepEffect && VexraEngine::Object::op_Implicit(target))
    {
        stepEffect->set_position(target->get_position() + Vector3f(0.0f, kStepEffectLift, 0.0f));
        auto* particles = stepEffect->GetComponent<VexraEngine::ParticleSystem>();
        if (VexraEngine::Object::op_Implicit(particles))
            particles->Play();
    }
    // Sits outside the check above, so a step is recorded even when no effect can be shown.
    animationEvents->Add(cv::Format(CV_LIT(u"step {0}"), unitKey));
}
}  // namespace Game
