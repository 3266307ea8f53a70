#pragma once
// The scene's still lineup of the roster: at start it stands a figure of every unit of the roster's
// main list in one row along the right axis, centred on its object (spacing 1), each with the
// animator controller of its class (resource `DecorationNames::kLineupControllerPrefix` + the class
// row's family key), a random blend value, half animation speed, its grade effect, its equipment
// and a ground shadow (the body's child 1 copied under the figure with `shadowMaterial`). A unit
// without stored state (data missing or below 0) stands as a copy of the scene's placeholder
// object. Escape opens the quit dialog unless the scene manager is busy or a popup is settling.
// The game/scene manager's services come through SupportLink. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/AnimationClasses.h"

namespace Game
{
class CharacterUnitModel;

class RosterLineupBehaviour final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kSpacing = 1.0f;
    static constexpr float kAnimatorSpeed = 0.5f;
    static constexpr float kShadowSecondValue = 3.0f;
    static constexpr int32_t kBlendRounds = 10;

    VexraEngine::Material* shadowMaterial = nullptr;

    void Start() { ArrangeRoster(); }
    void Update();
    // One figure per unit of the roster's main list, at the centred row's offsets.
    void ArrangeRoster();
    // The unit's figure, parented to this object; null when the figure manager made none.
    VexraEngine::Transform* CreateFigure(CharacterUnitModel* unit);
    // Ten rounds: a random goal in [0, 1] approached at one unit per second for 1 to 3 seconds, on
    // the animator's float parameter of hash entry 26. Nothing here starts it.
    static cv::Coroutine BlendRoutine(VexraEngine::Animator* animator);

    CV_CLASS(RosterLineupBehaviour, VexraEngine::MonoBehaviour, CV_SERIALIZED(shadowMaterial),
             CV_METHODS(Start, Update, ArrangeRoster));

private:
    void AddShadow(VexraEngine::Transform* figure, VexraEngine::Transform* body);
};
}  // namespace Game
