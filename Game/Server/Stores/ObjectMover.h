#pragma once
// A follower: every frame, while its target exists, its object stands at the target's world
// position plus the offset; without a target it does nothing. SetTarget changes only the target.
// The resource pool puts one on every effect instance it hands out. Main thread only.
//
//     instance->GetComponent<Game::ObjectMover>()->SetTarget(unit->get_transform());
#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class ObjectMover final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* target = nullptr;
    Vector3f offset = Vector3f(0.0f, 0.0f, 0.0f);
    VexraEngine::Transform* ownTransform = nullptr;

    void Start() { ownTransform = get_transform(); }
    void Update()
    {
        if (target == nullptr || target->CvEqualsNull())
            return;
        if (ownTransform == nullptr)
            ownTransform = get_transform();
        ownTransform->set_position(target->get_position() + offset);
    }
    void SetTarget(VexraEngine::Transform* followed) { target = followed; }

    CV_CLASS(ObjectMover, VexraEngine::MonoBehaviour, CV_SERIALIZED(target, offset), CV_NONSERIALIZED(ownTransform),
             CV_METHODS(Start, Update, SetTarget));
};
}  // namespace Game
