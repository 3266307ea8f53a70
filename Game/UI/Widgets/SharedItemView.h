#pragma once
// Three small behaviours of the game's screens.
//
// SharedItemView, a tab bar: every child is a tab button, tagged with its index (IntTag) at Awake
// and wired to OnTabClicked. A click selects the clicked tab, runs `onChange`, colours the tabs
// (TabBarRules::ColoursOf: the tab's label on its child 0, its "Background" and "Underline"
// sprites; missing ones are skipped) and passes the selection on to `linkedView` when one is set
// and alive. Selecting from code (SetSelected, Select, RefreshCurrent, Refresh) colours only.
//
// LabelOnlyItem, a help page: the heading and body of the help popup open on layer 11 (0 when
// none) at the popup manager's page (TabBarRules::HeadingKey, HelpBody); labels the prefab does
// not name are its children "Heading" and "Body" (taken at Awake).
//
// ExternalLinkButton, popup 64's behaviour: its two link buttons open the two addresses of the
// game's links (settings kept here with their values: kFirstLink, kSecondLink); each confirm click
// hides the clicked button, and from the second one on the confirmation is stored (preference
// kConfirmedKey = 2, which the title reads before it opens the popup again) and popup 64 closes.
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class SharedItemView final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char16_t* kBackgroundChild = u"Background";
    static constexpr const char16_t* kUnderlineChild = u"Underline";

    cv::List<NGUI::EventDelegate*>* onChange = nullptr;
    int32_t selected = 0;
    SharedItemView* linkedView = nullptr;
    int32_t disabledIndex = -1;

    SharedItemView();
    void Awake();
    void OnTabClicked();
    void SetSelected(int32_t index);
    void Select(int32_t index) { SetSelected(index); }
    void RefreshCurrent() { Refresh(selected); }
    void SetDisabledIndex(int32_t index) { disabledIndex = index; }
    void Refresh(int32_t index);

    CV_CLASS(SharedItemView, VexraEngine::MonoBehaviour, CV_SERIALIZED(selected, linkedView),
             CV_NONSERIALIZED(onChange, disabledIndex),
             CV_METHODS(Awake, OnTabClicked, SetSelected, Select, RefreshCurrent, SetDisabledIndex, Refresh));
};

class LabelOnlyItem final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kHelpLayer = 11;
    static constexpr char16_t kHeadingChild[] = u"Heading";
    static constexpr char16_t kBodyChild[] = u"Body";
    NGUI::UILabel* headingLabel = nullptr;
    NGUI::UILabel* bodyLabel = nullptr;
    void Awake();
    void Refresh();
    CV_CLASS(LabelOnlyItem, VexraEngine::MonoBehaviour, CV_SERIALIZED(headingLabel, bodyLabel), CV_METHODS(Awake, Refresh));
};

class ExternalLinkButton final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kPopupId = 64;
    static constexpr const char16_t* kFirstLink = u"https://example.com/game/terms";
    static constexpr const char16_t* kSecondLink = u"https://example.com/game/privacy";
    static constexpr const char16_t* kConfirmedKey = u"link_popup_confirmed";
    static constexpr int32_t kConfirmedValue = 2;

    int32_t clickCount = 0;
    // The stored confirmation: the title opens popup 64 only while it is 0.
    static bool IsConfirmed();
    // Wires its children "FirstLink" and "SecondLink" to the links and "FirstConfirm" and
    // "SecondConfirm" to the confirmation (those it has).
    void Awake();
    void OnConfirmClicked();
    void OpenFirstLink();
    void OpenSecondLink();
    CV_CLASS(ExternalLinkButton, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(clickCount),
             CV_METHODS(Awake, OnConfirmClicked, OpenFirstLink, OpenSecondLink));
};
}  // namespace Game
