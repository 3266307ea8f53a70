#pragma once
// The guide manager: it shows the game's first-time guides, one at a time, each once per player.
// A guide is a kind (1 to 31; GuideKindName gives the name its texts' keys are built from) made of
// pages; which kinds have been shown is a bit set (bit kind mod 32) kept as the server-side user
// parameter kShownGuidesKey (ParameterStore, sent with request 1319 by SetChecked). Show starts a
// guide routine on the manager: it waits for any other guide (the current one, then `guideActive`),
// message boxes and the fade to end and for its target to be active, then shows the guide root
// (child 0 the pointer box with its label, 1 the shade, 2 the full-screen message), locks the UI to
// the guide (GameSceneManager::SetUiLock), tells the tagged notice object (kNoticeTag, message
// kGuideStateMessage), points the box at the target (the UI's pointing routine) or, without a
// target with a collider, centres it (page 1 shows the full-screen message); after 0.5 s of
// unscaled time a tap on the target's collider (a button's) or anywhere (otherwise) closes the page
// and passes the tap on to the target's click callbacks. The last page's close marks the kind shown
// (a ready server session only) and shows the completion message for 1 s. The skip button asks
// whether to skip the guide (a kind-2 message box of kSkipQuestionKey).
//
//     if (GameFieldManager::GetOrCreateInstance()->CanShowGuide(4))
//         GameFieldManager::GetOrCreateInstance()->ShowSimple(4, panel);
//
// A guide whose target is destroyed before it shows (or whose routine
// ends by any other path before its close) clears `guideActive` as it ends, so later guides do not
// wait for ever; kinds of 32 or more share the bits of kind mod 32 (the server keeps one int),
// which is kept, with a log line the first time such a kind is asked for. The UI's parts are
// reached through GuideScreenLink, set by the UI layer (unset entries answer false or null: no
// guide root means a guide ends without showing). Main thread only.
#include "Game/Common/GameNamespace.h"

#include <cstdint>
#include <utility>

#include "Game/Flow/Play/PlayRoutine.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/CameraClasses.h"

namespace Game
{
// What the guide manager asks of the UI above it; set by the UI's registration.
struct GuideScreenLink
{
    // The UI manager's blocking state (no guide starts while it holds).
    bool (*isUiBlocked)() = nullptr;
    // A message box is on screen.
    bool (*isMessageBoxVisible)() = nullptr;
    // The guide root, made from its prefab when missing (the UI manager's ShowChildWithData).
    VexraEngine::Transform* (*showGuideRoot)() = nullptr;
    // The UI manager's pointing routine: the box placed beside the target in the direction (x, y)
    // (a running one replaced); and the pointer hidden.
    void (*pointAt)(VexraEngine::Transform* target, VexraEngine::Transform* box, int32_t x, int32_t y) = nullptr;
    void (*hidePointer)() = nullptr;
    // The UI camera the taps on a target are cast from.
    VexraEngine::Camera* (*uiCamera)() = nullptr;
    static void Set(const GuideScreenLink& link);
    static const GuideScreenLink& Get();
};

class GameFieldManager final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char16_t kLeaveConfirmKey[] = u"field_leave_confirm";
    static constexpr char16_t kObjectName[] = u"GameFieldManager";
    // The user parameter of the shown kinds' bits.
    static constexpr char16_t kShownGuidesKey[] = u"guide_shown_flags";
    // The texts' keys: page 0 kKeyPrefix + name, page n kKeyPrefix + name + n, the completion
    // kKeyPrefix + name + kCompleteSuffix; the headings of the pages and of the completion.
    static constexpr char16_t kKeyPrefix[] = u"guide_";
    static constexpr char16_t kCompleteSuffix[] = u"_complete";
    static constexpr char16_t kPageHeadingKey[] = u"guide_heading";
    static constexpr char16_t kCompleteHeadingKey[] = u"guide_complete_heading";
    static constexpr char16_t kSkipQuestionKey[] = u"guide_skip_confirm";
    // The message texts: opening markup, heading, separator, text, closing markup.
    static constexpr char16_t kMessageOpen[] = u"[FFD24A]";
    static constexpr char16_t kMessageSeparator[] = u"[-]\n";
    static constexpr char16_t kMessageClose[] = u"";
    static constexpr char16_t kSkipButtonName[] = u"SkipButton";
    static constexpr int32_t kSkipButtonLayer = 12;
    static constexpr char16_t kNoticeTag[] = u"FieldMessage";
    static constexpr char16_t kGuideStateMessage[] = u"OnGuideState";
    static constexpr float kHoldSeconds = 0.5f;
    static constexpr float kCompleteSeconds = 1.0f;
    static constexpr float kTapDistance = 30.0f;
    static constexpr int32_t kEscapeKey = 27;
    static constexpr int32_t kSkipPanelDepth = 80;
    static constexpr int32_t kMessagePanelDepth = 101;
    // Kinds with a name; a kind outside 1..kLastKind is named "Guide" and its number.
    static constexpr int32_t kLastKind = 31;

    VexraEngine::Transform* guideRoot = nullptr;
    int32_t shownGuides = 0;
    bool guideActive = false;
    VexraEngine::Camera* guideCamera = nullptr;
    int32_t currentGuide = 0;
    // The least form's panel (an object the field scene may set), shown with the guide root.
    cv::Ref<VexraEngine::GameObject> panel;
    int32_t leaveConfirmed = 0;
    int32_t leaveCancelled = 0;
    // The last guide asked for (Show) and its target: the screens' tests read them.
    int32_t lastGuide = 0;
    VexraEngine::Transform* lastGuideAnchor = nullptr;
    // Kinds of 32 or more (or below 0) logged once each.
    cv::List<int32_t>* loggedWideKinds = nullptr;

    // The live instance, or null: what the screens that only offer a guide ask.
    static GameFieldManager* GetInstance();
    // The live instance; else the one in the loaded scenes; else a new object kObjectName with one.
    static GameFieldManager* GetOrCreateInstance();
    static cv::Str GuideKindName(int32_t kind);
    void Awake();
    void OnDestroy();
    void LoadShownGuides();
    // Not while the UI is blocked or the profile's state is 4; else the stored bit of the kind
    // (read again) is clear.
    bool CanShowGuide(int32_t kind);
    bool CanInteract(int32_t kind) { return CanShowGuide(kind); }
    // The checks of CanShowGuide on the cached bits; true when the guide routine was started.
    bool Show(int32_t kind, int32_t page, VexraEngine::Transform* target, cv::Delegate<void()>* callback);
    bool ShowSimple(int32_t kind, VexraEngine::Transform* target) { return Show(kind, 0, target, nullptr); }
    void StartGuideRoutine(int32_t kind, int32_t page, VexraEngine::Transform* target, cv::Delegate<void()>* callback);
    bool IsGuideVisible();
    // The guide root or the least form's panel is on screen (the popups' back key asks).
    bool IsPanelShown();
    int32_t GetCurrentGuide() const { return currentGuide; }
    void CloseGuide(int32_t kind, int32_t page, VexraEngine::Transform* target, cv::Delegate<void()>* callback,
                    bool force);
    void MarkGuideShown(int32_t kind, int32_t page, bool force);
    void AskSkipGuide();
    void EnsureGuideRoot();
    // The texts of a kind's page, its next page's existence and its completion message.
    static cv::Str PageKey(int32_t kind, int32_t page);
    static bool HasPage(int32_t kind, int32_t page);
    static cv::Str MessageText(cv::Str headingKey, cv::Str text);
    void AskLeaveConfirmation();
    void OnLeaveConfirmed() { ++leaveConfirmed; }
    void OnLeaveCancelled() { ++leaveCancelled; }
    // The skip question's answers.
    void OnSkipConfirmed();
    void OnSkipDeclined();
    // Tells the tagged notice object whether a guide holds the screen.
    static void SendGuideState(bool shown);
    // The bit of the kind (kind mod 32), logging a kind of 32 or more once.
    int32_t BitOf(int32_t kind);

    CV_CLASS(GameFieldManager, VexraEngine::MonoBehaviour, CV_SERIALIZED(panel),
             CV_NONSERIALIZED(guideRoot, shownGuides, guideActive, guideCamera, currentGuide, leaveConfirmed,
                              leaveCancelled, lastGuide, lastGuideAnchor, loggedWideKinds),
             CV_METHODS(Awake, OnDestroy, IsPanelShown, IsGuideVisible, AskLeaveConfirmation, OnLeaveConfirmed,
                        OnLeaveCancelled, AskSkipGuide, OnSkipConfirmed, OnSkipDeclined));
};

// The routine of one shown page: it holds `guideActive` from its wait for it until its close, and
// gives it back however it ends.
class GuideRoutine final : public PlayRoutine
{
public:
    GameFieldManager* manager = nullptr;
    int32_t kind = 0;
    int32_t page = 0;
    VexraEngine::Transform* target = nullptr;
    cv::Delegate<void()>* callback = nullptr;
    bool holdsActive = false;
    bool lockedUi = false;
    bool closed = false;

    // Binds the page's steps (the manager starts it).
    void Start(cv::Coroutine steps) { Bind(std::move(steps)); }
    void OnEnd() override;
    CV_CLASS(GuideRoutine, PlayRoutine,
             CV_NONSERIALIZED(manager, kind, page, target, callback, holdsActive, lockedUi, closed));
};

void RegisterGuideRoutines(cv::Image* image);
}  // namespace Game
