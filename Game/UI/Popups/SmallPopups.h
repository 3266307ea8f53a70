#pragma once
// Three small popups of the popup manager, each the behaviour on its popup's root:
//
// - UiPanelBehaviour01, popup 83 (`ShowPopup83` hands it the action): the track of kind 2's
//   charge and its cap on child 0's label ("{0} / {1}", -1 for what is missing) and a countdown of
//   whole seconds on child 1's label (the localised format kCountdownKey, "{0}" the seconds). The
//   first number stays two seconds, then one a second, and at 0 the action runs once. The
//   countdown waits on the unscaled clock, so a popup over a paused game (time scale 0) still
//   counts. Disabling the popup stops it without the action; enabling restarts it from the full
//   length. The confirm button stops it for good and sends the track switch (kind 2, value 0),
//   whose completion closes the popup: the action never runs.
//
// - UiPanelBehaviour03, popup 42 (`ShowPopup42` hands it the target id): a count from 1 to 5
//   (5 when shown) on child 1's child 0 sprite (kCountSpritePrefix and the count) and child 1's
//   child 3 label; the confirm sends request 1316 kind 1 with the target id and the count as
//   decimal text, and either answer closes popup 42 and opens popup 40.
//
// - TextEntryPanel, popup 41 (`ShowPopup41` hands it the entry id): the text of the input's label
//   (child 0's child 0) goes to request 1316 kind 3 with the entry id, as a value of the request,
//   never into a format; an empty text shows the message box of kEmptyTextKey and sends nothing.
//   Either answer closes popup 41 and opens popup 40.
//
// The screens take the openers' calls by name (`ReceiveCall`). Main thread only; the answers come
// in the request layer's dispatch of the frame update.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
class UiPanelBehaviour01 final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 83;
    static constexpr int32_t kTrackKind = 2;
    static constexpr const char16_t kCountdownKey[] = u"popup83_countdown";
    static constexpr const char16_t kValueFormat[] = u"{0} / {1}";
    using Action = cv::Delegate<void()>;

    NGUI::UILabel* countdownLabel = nullptr;
    NGUI::UILabel* valueLabel = nullptr;
    VexraEngine::Coroutine* routine = nullptr;
    int32_t seconds = 5;
    Action* timeoutAction = nullptr;
    // Counts the countdown's runs, so that a stopped one that resumes after a restart ends at once.
    int32_t generation = 0;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void SetTimeoutAction(Action* action) { timeoutAction = action; }
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnConfirm();
    static void ClosePopup83();

    CV_CLASS(UiPanelBehaviour01, PopupScreenComponent, CV_SERIALIZED(seconds),
             CV_NONSERIALIZED(countdownLabel, valueLabel, routine, timeoutAction, generation),
             CV_METHODS(Awake, OnEnable, OnDisable, OnConfirm, ClosePopup83));

private:
    void StopCountdown();
    static cv::Coroutine CountdownRoutine(UiPanelBehaviour01* popup, int32_t run);
};

class UiPanelBehaviour03 final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 42;
    static constexpr int32_t kMaxCount = 5;
    static constexpr const char16_t kCountSpritePrefix[] = u"count_";

    NGUI::UISprite* countSprite = nullptr;
    NGUI::UILabel* countLabel = nullptr;
    int32_t count = kMaxCount;
    int32_t targetId = 0;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void SetTargetId(int32_t id) { targetId = id; }
    void Awake();
    void OnEnable();
    void Increase();
    void Decrease();
    // False when the request could not be sent.
    bool OnConfirm();
    static void CloseAndShowList(ServerRequest* request);

    CV_CLASS(UiPanelBehaviour03, PopupScreenComponent,
             CV_NONSERIALIZED(countSprite, countLabel, count, targetId),
             CV_METHODS(SetTargetId, Awake, OnEnable, Increase, Decrease, OnConfirm));

private:
    void ShowCount();
};

class TextEntryPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 41;
    static constexpr const char16_t kEmptyTextKey[] = u"text_entry_empty";

    int32_t entryId = 0;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(int32_t id) { entryId = id; }
    // False when nothing was sent (an empty text, or the request could not go out).
    bool OnConfirm();
    static void OnAnswer(ServerRequest* request);

    CV_CLASS(TextEntryPanel, PopupScreenComponent, CV_NONSERIALIZED(entryId), CV_METHODS(Setup, OnConfirm));
};

void RegisterSmallPopupClasses(cv::Image* image);
}  // namespace Game
