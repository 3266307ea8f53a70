/*
 * Turns each message into display lines and keeps the view in step with the shared log. AddMessage
 * takes the icon out, escapes and wraps the text, stores the lines through AddLine and then calls
 * Scroll, which raises the wrap content's item limit and has the rows placed again. The rows get
 * their content in OnInitializeLine, which looks the line up by index in MessageLogState. Start
 * has to find the scroll view, wrap content and measure label first; until then messages are
 * stored but Scroll does nothing.
 */
#include "Game/UI/Screens/MessageLogPanel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/Widgets/UISpringToTarget.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/NGUIText.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// A null or empty text gives an empty string, so callers can search and cut the result without a
// check of their own.
std::u16string LogUnits(cv::Str text)
{
    return cv::Str::IsNullOrEmpty(text) ? std::u16string()
                                        : std::u16string(text.Chars(), static_cast<size_t>(text.Length()));
}

cv::Str LogText(const std::u16string& units)
{
    return cv::Str(cv::NewString(units.data(), static_cast<int32_t>(units.size())));
}

// A format of one "{0}" with the argument in its place.
std::u16string FormatOne(const char16_t* format, const std::u16string& argument)
{
    std::u16string text(format);
    const size_t at = text.find(u"{0}");
    if (at != std::u16string::npos)
        text.replace(at, 3, argument);
    return text;
}

void ReplaceAll(std::u16string& text, const std::u16string& what, const std::u16string& with)
{
    // An empty search text is found at every position, so the loop below would never end.
    if (what.empty())
        return;
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}
}  // namespace

cv::List<MessageLogLine*>* MessageLogState::Lines()
{
    if (lines == nullptr)
        lines = cv::New<cv::List<MessageLogLine*>>();
    return lines;
}

cv::Str MessageLogPanel::ParseIcon(cv::Str& message)
{
    const std::u16string units = LogUnits(message);
    const size_t first = units.find(u'|');
    // With fewer than two bars the message is left untouched. In "Ann: |star|well done" the bars
    // are at 5 and 10, so the name is the 4 characters from 6.
    const size_t second = first == std::u16string::npos ? first : units.find(u'|', first + 1);
    if (second == std::u16string::npos)
        return cv::Str(cv::EmptyString());
    const std::u16string name = units.substr(first + 1, second - first - 1);
    std::u16string rest = units;
    // Every repeat of this same markup goes, while one with another name stays: "|a|x|b|y" becomes
    // "x|b|y" with the icon "a".
    ReplaceAll(rest, FormatOne(kIconMarkupFormat, name), std::u16string());
    message = LogText(FormatOne(kMessageFormat, rest));
    return name.empty() ? cv::Str(cv::NewString(kDefaultIcon, std::char_traits<char16_t>::length(kDefaultIcon)))
                        : LogText(name);
}

void MessageLogPanel::AddLine(cv::Str icon, cv::Str text)
{
    cv::List<MessageLogLine*>* lines = MessageLogState::get_Instance()->Lines();
    // A message before any start-up finds no line to look at.
    if (lines->get_Count() > 0 && cv::Str::IsNullOrEmpty(lines->get_Item(0)->text))
        lines->RemoveAt(0);
    // Tested before the new line is added, which is why the log holds one line more than maxLines:
    // at 150, a log of 151 drops to 150 and ends at 151 again. A negative maxLines counts as 0.
    if (lines->get_Count() > std::max(maxLines, 0))
        lines->RemoveAt(0);
    auto* line = cv::New<MessageLogLine>();
    line->icon = icon;
    line->text = text;
    lines->Add(line);
}

void MessageLogPanel::AddMessage(cv::Str message)
{
    NGUI::NGUIText::Settings settings;
    if (NGUI::IsAlive(measureLabel))
        settings = measureLabel->GetPrintSettings();
    // The lines wrap at the measure label's width; their count is not limited.
    settings.wrap = true;
    settings.keepHeight = false;
    settings.encoding = true;

    cv::Str icon = cv::Str(cv::EmptyString());
    // ParseIcon rewrites message, so the wrapping and the speaker search below both work on the
    // text without its markup.
    if (!cv::Str::IsNullOrEmpty(message))
        icon = ParseIcon(message);
    // The sender's text prints as it was typed: the kit's markup in it is escaped.
    const std::u16string wrapped = LogUnits(NGUI::NGUIText::WrapText(settings, NGUI::NGUIText::EscapeSymbols(message)));
    // Starts with 0, so even an empty text adds one line. For "ab\ncd" the starts are 0 and 3.
    std::vector<size_t> starts{0};
    for (size_t at = wrapped.find(u'\n'); at != std::u16string::npos; at = wrapped.find(u'\n', at + 1))
        starts.push_back(at + 1);
    // Only the newest maxLines + 1 lines can stay in the log: a longer message adds those alone
    // (its first line, and so its icon, is gone with the rest).
    const size_t kept = static_cast<size_t>(std::max(maxLines, 0)) + 1;
    for (size_t k = starts.size() > kept ? starts.size() - kept : 0; k < starts.size(); ++k)
    {
        // Stops at the line break itself, so the break is not part of the stored text; the last
        // line runs to the end.
        const size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : wrapped.size();
        AddLine(k == 0 ? icon : cv::Str(cv::EmptyString()), LogText(wrapped.substr(starts[k], end - starts[k])));
    }

    const std::u16string units = LogUnits(message);
    const size_t colon = units.find(u':');
    // Without a colon the speaker is empty, and then only an empty player name counts as found in
    // it.
    const std::u16string speaker = colon == std::u16string::npos ? std::u16string() : units.substr(0, colon);
    const std::u16string player = LogUnits(UserProfile::get_Instance()->GetProfileText());
    Scroll(speaker.find(player) != std::u16string::npos);
}

void MessageLogPanel::Start()
{
    VexraEngine::Transform* own = get_transform();
    if (own->get_childCount() == 0 || own->GetChild(0)->get_childCount() == 0)
        return;
    VexraEngine::Transform* view = own->GetChild(0);
    scrollView = view->GetComponent<NGUI::UIScrollView>();
    lineWrap = view->GetChild(0)->GetComponent<NGUI::UIWrapContent>();
    if (!NGUI::IsAlive(scrollView) || !NGUI::IsAlive(lineWrap))
        return;
    // The rows have to exist before the measure label is looked up below, since that label belongs
    // to the first of them.
    for (int32_t i = 0; i < kRowCount; ++i)
        NGUI::NGUITools::AddChild(lineWrap->get_gameObject(), lineItemPrefab);
    if (auto* panel = scrollView->GetComponent<NGUI::UIPanel>())
        viewHeight = static_cast<int32_t>(panel->get_baseClipRegion().w);
    cv::List<MessageLogLine*>* lines = MessageLogState::get_Instance()->Lines();
    if (lines->get_Count() == 0)
    {
        // Enough blank lines to fill the view plus one: a height of 400 with rows of 30 gives 13 +
        // 1 = 14. AddLine takes one out for each line it adds, so the count stays at 14 until the
        // blanks are used up and new text appears at the end of the list.
        const int32_t placeholders = (lineWrap->itemSize != 0 ? viewHeight / lineWrap->itemSize : 0) + 1;
        for (int32_t i = 0; i < placeholders; ++i)
        {
            auto* line = cv::New<MessageLogLine>();
            line->icon = line->text = cv::Str(cv::EmptyString());
            lines->Add(line);
        }
    }
    VexraEngine::Transform* wrapRoot = lineWrap->get_transform();
    if (wrapRoot->get_childCount() > 0 && wrapRoot->GetChild(0)->get_childCount() > 0)
        measureLabel = wrapRoot->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>();
    scrollView->ResetPosition();
    lineWrap->CollectActiveChildren();
    lineWrap->ShowFirstItems(lines->get_Count());
    // Bound before the rows are repositioned, so that this first pass already fills them through
    // OnInitializeLine.
    lineWrap->onInitializeItem = cv::Bind<&MessageLogPanel::OnInitializeLine>(this);
    lineWrap->RepositionChildren(false, 0);
}

void MessageLogPanel::OnInitializeLine(VexraEngine::GameObject* row, int32_t, int32_t dataIndex)
{
    if (!NGUI::IsAlive(row))
        return;
    cv::List<MessageLogLine*>* lines = MessageLogState::get_Instance()->Lines();
    const int32_t last = NGUI::IsAlive(lineWrap) ? lineWrap->maxIndex : lines->get_Count() - 1;
    // The index is checked against the wrap content's limit and the log itself, as the log can
    // change before ShowFirstItems updates the limit. A row without a line is switched off and
    // comes back on once it gets a valid index.
    if (dataIndex < 0 || dataIndex > last || dataIndex >= lines->get_Count())
    {
        row->SetActive(false);
        return;
    }
    row->SetActive(true);
    MessageLogLine* line = lines->get_Item(dataIndex);
    VexraEngine::Transform* rowTransform = row->get_transform();
    if (rowTransform->get_childCount() > 0)
        if (auto* label = rowTransform->GetChild(0)->GetComponent<NGUI::UILabel>())
            label->set_text(line->text);
    if (rowTransform->get_childCount() > 1)
        if (auto* sprite = rowTransform->GetChild(1)->GetComponent<NGUI::UISprite>())
        {
            cv::Str name = line->icon;
            if (cv::Str::IsNullOrEmpty(name))
                name = cv::Str(cv::EmptyString());
            else if (NGUI::UIAtlas* atlas = sprite->get_atlas(); !NGUI::IsAlive(atlas) || atlas->GetSprite(name) == nullptr)
                name = cv::Str(cv::NewString(kFallbackSprite, std::char_traits<char16_t>::length(kFallbackSprite)));
            sprite->set_spriteName(name);
        }
}

int32_t MessageLogPanel::FirstShownIndex()
{
    // Rows are recycled, so their order in the list says nothing about their place. The index is
    // worked out from each row's position and the lowest wins: rows at 7, 5 and 6 give 5.
    cv::List<VexraEngine::Transform*>* rows = lineWrap->Rows();
    int32_t first = -1;
    for (int32_t i = 0; rows != nullptr && i < rows->get_Count(); ++i)
        if (VexraEngine::Transform* row = rows->get_Item(i); NGUI::IsAlive(row))
        {
            const int32_t index = lineWrap->ListIndexOf(row->get_localPosition());
            first = first < 0 ? index : std::min(first, index);
        }
    return std::max(first, 0);
}

void MessageLogPanel::Scroll(bool toBottom)
{
    if (!NGUI::IsAlive(measureLabel) || !NGUI::IsAlive(measureLabel->trueTypeFont) || !NGUI::IsAlive(lineWrap) ||
        !NGUI::IsAlive(scrollView))
        return;
    const int32_t count = MessageLogState::get_Instance()->Lines()->get_Count();
    if (toBottom)
    {
        lineWrap->ShowFirstItems(count);
        ScrollToBottom();
        return;
    }
    // The view stays where it is: the limit grows and the rows are told their lines again.
    const int32_t first = FirstShownIndex();
    // Position and clip offset are saved before the limit changes and put back together
    // afterwards, since the visible part depends on both.
    const Vector3f position = scrollView->get_transform()->get_localPosition();
    NGUI::UIPanel* panel = scrollView->get_panel();
    const Vector2f offset = NGUI::IsAlive(panel) ? panel->get_clipOffset() : Vector2f(0.0f, 0.0f);
    lineWrap->ShowFirstItems(count);
    scrollView->get_transform()->set_localPosition(position);
    if (NGUI::IsAlive(panel))
        panel->set_clipOffset(offset);
    lineWrap->RepositionChildren(false, first);
}

void MessageLogPanel::ScrollToBottom()
{
    if (!NGUI::IsAlive(lineWrap) || !NGUI::IsAlive(scrollView))
        return;
    const int32_t count = MessageLogState::get_Instance()->Lines()->get_Count();
    const int32_t shown = lineWrap->itemSize > 0 ? viewHeight / lineWrap->itemSize : count;
    // The last line at the window's end: the rows placed and the view moved as far as the rows
    // reach, the view moved on to the end (the rows wrap after it), then half a row back and sprung
    // to the end.
    const int32_t first = std::max(count - shown, 0);
    lineWrap->RepositionChildren(true, first);
    // The rows can start no later than the count less the number of rows: with 100 lines and 20
    // rows that is 80. For a first line of 87 the view then moves the other 7 rows, 210 units at a
    // row size of 30.
    const int32_t placed = std::clamp(first, 0, std::max(count - lineWrap->Rows()->get_Count(), 0));
    if (first > placed)
        scrollView->MoveBy(Vector3f(0.0f, static_cast<float>((first - placed) * lineWrap->itemSize), 0.0f));
    // Taken before the half-row step back, so the spring ends exactly at the end of the log.
    const Vector3f target = scrollView->get_transform()->get_localPosition();
    scrollView->MoveBy(Vector3f(0.0f, -static_cast<float>(lineWrap->itemSize) * 0.5f, 0.0f));
    SpringPanelMover::Begin(scrollView->get_gameObject(), target, kSpringStrength);
}
}  // namespace Game
