#pragma once
// A behaviour that holds a UI kit label and sets its text, with empty hooks and a routine that
// waits one frame and ends; a base for screen behaviours, attached in scenes and prefabs.
//
//     StartCoroutine(behaviour->WaitOneFrame());   // done on the next frame
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class DelayedRoutineBehaviour : public VexraEngine::MonoBehaviour
{
public:
    // A reference none of the operations reads.
    System::Object* unused = nullptr;
    NGUI::UILabel* label = nullptr;

    void HookA() {}
    bool QueryA() { return false; }
    bool QueryB() { return false; }
    cv::Coroutine WaitOneFrame();
    void HookB() {}
    void SetLabelText(cv::Str text) { label->set_text(text); }

    CV_CLASS(DelayedRoutineBehaviour, VexraEngine::MonoBehaviour, CV_SERIALIZED(unused, label),
             CV_METHODS(HookA, QueryA, QueryB, WaitOneFrame, HookB, SetLabelText));
};
}  // namespace Game
