#pragma once
// The notice banner's behaviour in its least form, until the banner screen is built: Show keeps
// what it was handed (the target, the icon name and the second text only when not empty, the
// text and the payload), counts the show and shows the banner's object; Hide hides it. The hide
// timer, the banner's widgets and its tap are not built. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class DelayedActionRunner final : public VexraEngine::MonoBehaviour
{
public:
    cv::Ref<VexraEngine::Component> target;
    cv::Str icon = cv::EmptyString();
    cv::Str text = cv::EmptyString();
    cv::Str secondText = cv::EmptyString();
    System::Object* payload = nullptr;
    int32_t shows = 0;

    void Show(VexraEngine::Component* newTarget, cv::Str iconName, cv::Str newText, cv::Str second, System::Object* data);
    void Hide();
    CV_CLASS(DelayedActionRunner, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(target, icon, text, secondText, payload, shows), CV_METHODS(Show, Hide));
};
}  // namespace Game
