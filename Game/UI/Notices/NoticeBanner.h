#pragma once
// The notice banner's behaviour: a small element with an icon, a main text and an optional second
// text that can follow a scene object, shown when told and hidden 5 s of game time later. The
// banner's first child is its content, under which the icon sprite ("Icon"), the second text
// ("SecondText") and the main text ("Text") are found by name (a missing one is skipped). The
// object also carries a `UIFollowTargetHud`, which follows the target a showing gives.
//
// Show shows the object; a live target is followed (a later showing without one keeps the old);
// a non-empty icon name or second text replaces the banner's, the main text is always replaced,
// even by an empty text; the payload is kept and, when it is a no-argument callback, becomes the
// stored callback (replacing one stored before without running it); the 5 s restart (the running
// hide routine is stopped first: the banner keeps one handle). Hide stops that routine and hides
// the object. RunCallback runs the stored callback once and clears it, then stops every routine of
// the banner (a pending hide is cancelled, the banner stays). Main thread only.
//
//     banner->Show(unit, "icon_warn", "Ready", "", cv::Delegate<void()>::FromLambda(...));
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class DelayedActionRunner final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kShowSeconds = 5.0f;
    static constexpr const char kIconChild[] = "Icon";
    static constexpr const char kSecondTextChild[] = "SecondText";
    static constexpr const char kTextChild[] = "Text";

    cv::Ref<VexraEngine::Component> target;
    cv::Str icon = cv::EmptyString();
    cv::Str text = cv::EmptyString();
    cv::Str secondText = cv::EmptyString();
    System::Object* payload = nullptr;
    int32_t shows = 0;
    VexraEngine::Coroutine* autoHide = nullptr;
    VexraEngine::Transform* content = nullptr;
    cv::Delegate<void()>* callback = nullptr;

    // The content: the banner's first child (none without children).
    void Init();
    void Awake() { Init(); }
    void Show(VexraEngine::Component* newTarget, cv::Str iconName, cv::Str newText, cv::Str second, System::Object* data);
    void Hide();
    void RunCallback();
    bool IsHideRunning() const { return autoHide != nullptr; }

    CV_CLASS(DelayedActionRunner, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(target, icon, text, secondText, payload, shows, autoHide, content, callback),
             CV_METHODS(Init, Awake, Show, Hide, RunCallback, IsHideRunning));

private:
    void StopAutoHide();
    template <class Widget>
    Widget* ContentWidget(const char* name);
};
}  // namespace Game
