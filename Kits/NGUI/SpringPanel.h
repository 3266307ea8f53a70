#pragma once
// The kit's spring that glides a panel's object to a local position: each frame it covers the
// share 1 - e^(-strength x frame time) of the way left (the game's clock; a strength of 10 is
// within a hundredth of a unit of a 100-unit move in about a second), moving the panel's clip
// offset the opposite way so that the content slides under a still window (through the scroll
// view on the object when there is one, so its move list runs). Within 0.01 of the target it
// lands on it exactly, switches itself off and runs `onFinished` (once; `Begin` clears it).
//
//     SpringPanel* spring = SpringPanel::Begin(view->get_gameObject(), Vector3f(0, 120, 0), 13.0f);
//
// Main thread only.
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/NGUINamespace.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{

class SpringPanel final : public VexraEngine::MonoBehaviour
{
public:
    // The position the object glides to (its local position).
    Vector3f target = Vector3f(0.0f, 0.0f, 0.0f);
    float strength = 10.0f;
    cv::Delegate<void()>* onFinished = nullptr;
    UIPanel* mPanel = nullptr;
    UIScrollView* mDrag = nullptr;

    // The object's spring (added when it has none) aimed at `position` with `strength`, its finished
    // callback cleared and switched on.
    static SpringPanel* Begin(VexraEngine::GameObject* gameObject, Vector3f position, float strength);
    void Start();
    void Update();
    // One step of `seconds`: the move made (the tests' and the update's step).
    void AdvanceTowardsPosition(float seconds);

    CV_CLASS(SpringPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(target, strength),
             CV_NONSERIALIZED(onFinished, mPanel, mDrag), CV_METHODS(Start, Update));

private:
    void FindParts();
};
}  // namespace NGUI
