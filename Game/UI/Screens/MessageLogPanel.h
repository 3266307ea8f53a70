#pragma once
// The message log: the received text messages, each wrapped into display lines at the width of the
// measure label (the first row's label), shown as the rows of a kit wrap content (kRowCount
// recycled rows whatever the log's length) with an optional icon before a message's first line.
// The log is shared by every panel (MessageLogState) and keeps the newest maxLines + 1 lines (a
// message of more lines adds only its newest ones).
//
// A message may carry one icon markup, "|name|" (kIconMarkupFormat): with at least two '|' the part
// between the first two names the icon (kDefaultIcon when it is empty), the markup is removed and
// the rest passes through kMessageFormat. Everything else in a message is text from another player:
// the kit's colour, style and link markup in it is escaped, so it prints literally. An icon the
// row sprite's atlas lacks shows kFallbackSprite. The speaker is the text before the first ':'; a
// message whose speaker contains the player's name (an empty name counts as contained) scrolls the
// log to its end, another keeps the view where it is.
//
//     panel->AddMessage(CV_LIT(u"Ann: |star|well done"));   // the star icon, then "Ann: well done"
//
// The panel's object: child 0 carries the kit scroll view (its panel's clip height is the view's
// height) and child 0's child 0 the wrap content; a row is child 0 a UILabel (the line), child 1 a
// UISprite (the icon). Start builds the rows once; enabling the panel scrolls to the end. A message
// that comes before any start-up finds an empty log and is simply appended. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
// One display line: its icon's sprite name (empty: none) and its text.
class MessageLogLine final : public System::Object
{
public:
    cv::Str icon;
    cv::Str text;
    CV_CLASS(MessageLogLine, System::Object, CV_NONSERIALIZED(icon, text));
};

// The log shared by every panel, for the whole process.
class MessageLogState final : public LazySingleton<MessageLogState>
{
public:
    cv::List<MessageLogLine*>* lines = nullptr;
    cv::List<MessageLogLine*>* Lines();
    CV_CLASS(MessageLogState, LazySingleton<MessageLogState>, CV_NONSERIALIZED(lines));
};

class MessageLogPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kRowCount = 20;
    static constexpr int32_t kDefaultMaxLines = 150;
    static constexpr int32_t kDefaultViewHeight = 400;
    static constexpr const char16_t kIconMarkupFormat[] = u"|{0}|";
    static constexpr const char16_t kMessageFormat[] = u"{0}";
    static constexpr const char16_t kDefaultIcon[] = u"icon_message";
    static constexpr const char16_t kFallbackSprite[] = u"icon_unknown";
    static constexpr float kSpringStrength = 28.0f;

    VexraEngine::GameObject* lineItemPrefab = nullptr;
    NGUI::UILabel* measureLabel = nullptr;
    int32_t maxLines = kDefaultMaxLines;
    NGUI::UIScrollView* scrollView = nullptr;
    NGUI::UIWrapContent* lineWrap = nullptr;
    int32_t viewHeight = kDefaultViewHeight;

    // The start-up: the rows made, the placeholders of an empty log, the rows filled.
    void Start();
    void OnEnable() { ScrollToEndOnEnable(); }
    void AddMessage(cv::Str message);
    // The second public entry of the text entry panel: the same as AddMessage.
    void AddReceivedMessage(cv::Str message) { AddMessage(message); }
    void ScrollToBottom();
    void Scroll(bool toBottom);
    void ScrollToEndOnEnable() { Scroll(true); }
    void OnInitializeLine(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t dataIndex);

    // The icon of a message's markup (the empty text without one), the message left without the
    // markup; see the header.
    static cv::Str ParseIcon(cv::Str& message);
    // Appends a line: a leading placeholder leaves first, then the oldest line past maxLines.
    void AddLine(cv::Str icon, cv::Str text);

    CV_CLASS(MessageLogPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(lineItemPrefab, maxLines),
             CV_NONSERIALIZED(measureLabel, scrollView, lineWrap, viewHeight),
             CV_METHODS(Start, OnEnable, AddMessage, AddReceivedMessage, ScrollToBottom, Scroll, ScrollToEndOnEnable,
                        OnInitializeLine));

private:
    // The list index of the topmost row shown (0 without rows).
    int32_t FirstShownIndex();
};
}  // namespace Game
