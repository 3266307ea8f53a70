/*
 * Drives a notice from its showing to its timed hide. Show fills the widgets under the content
 * found by Init, stores the callback and restarts the one hide routine, whose handle is autoHide.
 * Hide and a new Show stop that routine, and RunCallback stops every routine of the banner.
 * Without content the fields are still kept, but no widget changes.
 */
#include "Game/UI/Notices/NoticeBanner.h"

#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
cv::Coroutine BannerAutoHideSteps(DelayedActionRunner* banner)
{
    co_yield cv::New<VexraEngine::WaitForSeconds>(DelayedActionRunner::kShowSeconds);
    // The banner may be destroyed during the wait, so it is tested through a reference before use.
    cv::Ref<DelayedActionRunner> ref(banner);
    if (ref.IsNull())
        co_return;
    // Cleared by the routine itself, so IsHideRunning turns false and StopAutoHide does not stop a
    // finished routine.
    ref->autoHide = nullptr;
    ref->get_gameObject()->SetActive(false);
}
}  // namespace

void DelayedActionRunner::Init()
{
    VexraEngine::Transform* own = get_transform();
    content = own->get_childCount() > 0 ? own->GetChild(0) : nullptr;
}

template <class Widget>
Widget* DelayedActionRunner::ContentWidget(const char* name)
{
    cv::Ref<VexraEngine::Transform> root(content);
    if (root.IsNull())
        return nullptr;
    cv::Ref<VexraEngine::Transform> child(root->Find(cv::Str(name)));
    return child.IsNull() ? nullptr : child->GetComponent<Widget>();
}

void DelayedActionRunner::StopAutoHide()
{
    if (autoHide != nullptr)
        StopCoroutine(autoHide);
    autoHide = nullptr;
}

void DelayedActionRunner::Show(VexraEngine::Component* newTarget, cv::Str iconName, cv::Str newText, cv::Str second,
                               System::Object* data)
{
    get_gameObject()->SetActive(true);
    if (!cv::Ref<VexraEngine::Component>(newTarget).IsNull())
    {
        target = newTarget;
        if (UIFollowTargetHud* follow = GetComponent<UIFollowTargetHud>())
            follow->target = newTarget->get_transform();
    }
    if (!cv::Str::IsNullOrEmpty(iconName))
    {
        icon = iconName;
        if (NGUI::UISprite* sprite = ContentWidget<NGUI::UISprite>(kIconChild))
            sprite->set_spriteName(iconName);
    }
    if (!cv::Str::IsNullOrEmpty(second))
    {
        secondText = second;
        if (NGUI::UILabel* label = ContentWidget<NGUI::UILabel>(kSecondTextChild))
            label->set_text(second);
    }
    text = newText;
    if (NGUI::UILabel* label = ContentWidget<NGUI::UILabel>(kTextChild))
        label->set_text(newText);
    payload = data;
    callback = cv::As<cv::Delegate<void()>>(data);
    ++shows;
    // Stopping the old routine first keeps its earlier deadline from hiding the new notice: shown
    // at 0 s and again at 3 s, the banner hides at 8 s.
    StopAutoHide();
    autoHide = StartCoroutine(PlayRoutine::Make(BannerAutoHideSteps(this)));
}

void DelayedActionRunner::Hide()
{
    StopAutoHide();
    get_gameObject()->SetActive(false);
}

void DelayedActionRunner::RunCallback()
{
    if (cv::Delegate<void()>* stored = callback)
    {
        // Cleared before the call, so a callback that reaches RunCallback again finds nothing to
        // run twice.
        callback = nullptr;
        stored->Invoke();
    }
    StopAllCoroutines();
    autoHide = nullptr;
}
}  // namespace Game
