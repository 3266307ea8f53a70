/*
 * Turns the downloaded JSON text into bounded notice entries and shows them as rows of which
 * OpenOnly leaves at most one open. A fetch stores the parsed entries in the shared
 * NoticeListState and answers through a callback, which the panel binds to ShowList. From there
 * BuildList makes or reuses the rows, OpenOnly sets their open state, and a coroutine places them
 * at the end of the frame. A row's click finds its way back to OpenOnly through the index in its
 * tag.
 */
#include "Game/UI/Notices/NoticeListPanel.h"
#include "Game/UI/Widgets/ScreenParts.h"

#include <string>
#include <vector>

#include "Game/Battle/NoticeReadMarks.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonToken.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Widgets/UISpringToTarget.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIPanel.h"

namespace Game
{
namespace
{

bool IsNumberUnit(char16_t unit)
{
    // Signs, the point and the exponent count too, so that a token such as -1.5e+10 is measured as
    // one run of 8 units.
    return (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'+' || unit == u'.' || unit == u'e' ||
           unit == u'E';
}

// The text with every number token longer than the id limit written as null: the JSON reader
// refuses numbers past a double's range, and an overlong id is to be ignored, not to refuse the
// list. Texts are copied as they are.
cv::Str WithoutOverlongNumbers(cv::Str text)
{
    const int32_t length = text.Length();
    std::u16string out;
    // inString keeps digits inside texts from being taken for numbers; copiedTo is the end of the
    // input already carried over to out.
    bool changed = false, inString = false;
    int32_t copiedTo = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = text[i];
        if (inString)
        {
            // The unit after a backslash is skipped, so an escaped quote does not end the string.
            if (unit == u'\\')
                ++i;
            else if (unit == u'"')
                inString = false;
            continue;
        }
        if (unit == u'"')
        {
            inString = true;
            continue;
        }
        if (!(unit == u'-' || (unit >= u'0' && unit <= u'9')))
            continue;
        int32_t end = i;
        while (end < length && IsNumberUnit(text[end]))
            ++end;
        // A token of exactly 64 units stays; one of 65 becomes null, which IdOf later turns into
        // -1.
        if (end - i > NoticeListPanel::kMaxIdLength)
        {
            if (!changed)
                out.reserve(static_cast<size_t>(length));
            // Carries over the untouched stretch since the last replacement, then the null in
            // place of the token.
            out.append(text.Chars() + copiedTo, static_cast<size_t>(i - copiedTo));
            out.append(u"null");
            copiedTo = end;
            changed = true;
        }
        // The loop's own ++i then lands on end. The token has at least one unit, so the scan
        // cannot step back.
        i = end - 1;
    }
    // With nothing replaced the given text itself is returned and no copy is made.
    if (!changed)
        return text;
    out.append(text.Chars() + copiedTo, static_cast<size_t>(length - copiedTo));
    return cv::NewString(out.data(), static_cast<int32_t>(out.size()));
}

// A member that must be a text when present: false for anything else (null included).
bool ReadText(JObject* object, const char16_t* name, cv::Str& out)
{
    const cv::Str key(cv::NewString(name, static_cast<int32_t>(std::char_traits<char16_t>::length(name))));
    // An absent member is accepted and leaves out as it was, so the entry keeps its null text.
    if (!object->Contains(key))
        return true;
    System::String* text = cv::As<System::String>(object->Get(key));
    if (text == nullptr)
        return false;
    out = cv::Str(text);
    return true;
}

// The text cut to `limit` units, a pair of surrogates kept whole.
cv::Str Bounded(cv::Str text, int32_t limit, bool& cut)
{
    if (text.IsNull() || text.Length() <= limit)
        return text;
    // If the last unit kept is the first half of a surrogate pair, it is dropped as well: with a
    // limit of 200 and such a unit at index 199, 199 units stay.
    int32_t keep = limit;
    if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF)
        --keep;
    // Only ever set, never cleared, so one flag can gather the cuts of a whole list.
    cut = true;
    return cv::NewString(text.Chars(), keep);
}

int32_t IdOf(System::Object* value)
{
    // Null and values that do not unbox as a 64-bit integer, such as texts, give -1, the id of a
    // notice without a read mark.
    if (value == nullptr || !cv::CanUnboxAs(value->GetClass(), cv::TypeOf<int64_t>()))
        return -1;
    const int64_t id = cv::UnboxAs<int64_t>(value);
    // The range is checked before narrowing: 2147483648 gives -1 instead of wrapping to a negative
    // id.
    return id >= INT32_MIN && id <= INT32_MAX ? static_cast<int32_t>(id) : -1;
}

void Refuse(cv::Str reason)
{
    GameLog::Error(cv::Format(CV_LIT(u"Notices: the downloaded list is refused: {0}"), reason));
}
}  // namespace

cv::Str NoticeListPanel::PathFor(cv::Str optionText) { return cv::Format(CV_LIT(kPathFormat), optionText); }

cv::List<NoticeEntry*>* NoticeListPanel::ParseEntries(cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(text))
    {
        Refuse(CV_LIT(u"it is empty"));
        return nullptr;
    }
    // The length is checked before the scan and the parse, so an oversized text costs neither.
    if (text.Length() > UIManager::kMaxNoticeListLength)
    {
        Refuse(cv::Format(CV_LIT(u"it is longer than {0} characters"), UIManager::kMaxNoticeListLength));
        return nullptr;
    }
    JArray* array = nullptr;
    try
    {
        // The cast gives null when the root is something other than an array; malformed JSON
        // throws and is refused with the reader's own message.
        array = cv::As<JArray>(JsonUtil::DeserializeAs(WithoutOverlongNumbers(text), System::Object::StaticClass()));
    }
    catch (System::Exception* error)
    {
        Refuse(error->get_Message());
        return nullptr;
    }
    if (array == nullptr)
    {
        Refuse(CV_LIT(u"it is no JSON array"));
        return nullptr;
    }
    auto* list = cv::New<cv::List<NoticeEntry*>>();
    bool cut = false, idIgnored = false;
    const int32_t count = array->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        auto* object = cv::As<JObject>(array->Get(i));
        auto* entry = cv::New<NoticeEntry>();
        if (object == nullptr || !ReadText(object, u"title", entry->title) ||
            !ReadText(object, u"body", entry->body) || !ReadText(object, u"subtitle", entry->subtitle))
        {
            Refuse(cv::Format(CV_LIT(u"entry {0} is no object of texts"), i));
            return nullptr;
        }
        // The shape check above runs for entries past the limit too: a bad entry 150 refuses the
        // whole list, while a good one is just left out.
        if (i >= kMaxNotices)
            continue;
        entry->id = IdOf(object->Get(CV_LIT(u"id")));
        // An absent id is not reported; only one that is present and came out as -1 is. The log
        // follows once after the loop, however many there were.
        idIgnored = idIgnored || (entry->id == -1 && object->Contains(CV_LIT(u"id")));
        entry->title = Bounded(entry->title, kMaxTitleLength, cut);
        entry->subtitle = Bounded(entry->subtitle, kMaxTitleLength, cut);
        entry->body = Bounded(entry->body, kMaxBodyLength, cut);
        list->Add(entry);
    }
    if (count > kMaxNotices)
        GameLog::Error(cv::Format(CV_LIT(u"Notices: {0} notices downloaded; the first {1} are shown"), count, kMaxNotices));
    if (cut)
        GameLog::Error(cv::Format(CV_LIT(u"Notices: texts past {0} characters (bodies past {1}) are cut"),
                                  kMaxTitleLength, kMaxBodyLength));
    if (idIgnored)
        GameLog::Error(CV_LIT(u"Notices: ids that are no 32-bit integers are ignored; those notices have no read mark"));
    return list;
}

// Works on the shared entries alone, so it is false until a list has been loaded. Notices with id
// -1 are passed over, as they can never be marked read.
bool NoticeListPanel::HasNews()
{
    cv::List<NoticeEntry*>* entries = NoticeListState::get_Instance()->entries;
    if (entries == nullptr)
        return false;
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        const int32_t id = entries->get_Item(i)->id;
        if (id != -1 && !NoticeReadMarks::IsRead(id))
            return true;
    }
    return false;
}

// Answers at once from the loaded list when it fits the current language and is not empty,
// otherwise starts a download and answers when that ends. The callback may therefore run before
// this method returns, and it may be null.
void UIManager::FetchBannerState(cv::Delegate<void(bool)>* callback)
{
    NoticeListState* state = NoticeListState::get_Instance();
    const cv::Str optionText = Localization::GetLanguage();
    // Entries of another language are forgotten before the check below, so they are not given out
    // as current.
    if (state->entries != nullptr && state->entriesOptionText != optionText)
        state->entries = nullptr;
    // An empty list is asked for again at the next showing.
    if (state->entries != nullptr && state->entries->get_Count() > 0)
    {
        if (callback != nullptr)
            callback->Invoke(true);
        return;
    }
    // One download is current at a time: the earlier one is flagged as stopped before the new one
    // takes its place in the state.
    if (state->download != nullptr)
        state->download->stopped = true;
    auto* download = cv::New<NoticeListDownload>();
    download->path = NoticeListPanel::PathFor(optionText);
    download->url = NoticeListUrl(download->path, ServerClock::Now());
    download->callback = callback;
    // The language is captured at the request, so the entries are filed under the language they
    // were asked for even if the player has switched since.
    download->answer = cv::Delegate<void(bool, cv::Str)>::FromLambda([download, optionText](bool failed, cv::Str text) {
        NoticeListState* answered = NoticeListState::get_Instance();
        // Cleared only by the current download; a late answer of an older one must not wipe out
        // its successor.
        if (answered->download == download)
            answered->download = nullptr;
        cv::List<NoticeEntry*>* entries = nullptr;
        if (failed)
            GameLog::Error(cv::Format(CV_LIT(u"Notices: the download of \"{0}\" failed"), download->url));
        else
            entries = NoticeListPanel::ParseEntries(text);
        // A failed or refused download leaves the stored entries alone. An empty array is stored,
        // yet reported as false below.
        if (entries != nullptr)
        {
            answered->entries = entries;
            answered->entriesOptionText = optionText;
        }
        if (download->callback != nullptr)
            download->callback->Invoke(entries != nullptr && entries->get_Count() > 0);
    });
    // Recorded before the fetch starts, so an answer that came during the call would find its
    // download in the state and clear it.
    state->download = download;
    StartNoticeListFetch(download);
}

void NoticeListPanel::Awake()
{
    if (endOfFrame == nullptr)
        endOfFrame = cv::New<VexraEngine::WaitForEndOfFrame>();
    // The result can be ignored here: BuildList searches again when the container is not live.
    FindParts();
}

void NoticeListPanel::OnEnable()
{
    ClearBadge();
    Load();
}

void NoticeListPanel::ClearBadge() { UIManager::GetInstance()->SetBannerBadge(false); }

bool NoticeListPanel::FindParts()
{
    // Three steps down through first children lead from the panel's object to the container; a
    // missing level ends in null and is reported below.
    VexraEngine::Transform* at = get_transform();
    for (int depth = 0; depth < 3 && at != nullptr; ++depth)
        at = at->get_childCount() > 0 ? at->GetChild(0) : nullptr;
    if (at == nullptr || at->get_childCount() == 0)
    {
        GameLog::Error(CV_LIT(u"Notices: the panel has no row container with its footer"));
        return false;
    }
    NGUI::UIScrollView* view = at->get_parent()->GetComponent<NGUI::UIScrollView>();
    if (!ScreenParts::IsLive(view) || !ScreenParts::IsLive(view->get_panel()))
    {
        GameLog::Error(CV_LIT(u"Notices: the row container's parent has no scroll view"));
        return false;
    }
    // The fields are set only after all checks have passed, so a failed search leaves them as they
    // were.
    container = at;
    footer = at->GetChild(0);
    scrollView = view;
    // The w of an NGUI clip region is its height; PlaceRows measures the rows against it.
    viewHeight = view->get_panel()->get_baseClipRegion().w;
    return true;
}

void NoticeListPanel::Load()
{
    UIManager::GetInstance()->FetchBannerState(cv::Bind<&NoticeListPanel::ShowList>(this));
}

void NoticeListPanel::ShowList(bool loaded)
{
    // The answer may come after the panel was destroyed.
    if (!ScreenParts::IsLive(this))
        return;
    BuildList(loaded ? NoticeListState::get_Instance()->entries : nullptr);
}

VexraEngine::GameObject* NoticeListPanel::EmptyNotice()
{
    VexraEngine::Transform* root = get_transform();
    if (root->get_childCount() == 0)
        return nullptr;
    VexraEngine::Transform* notice = root->GetChild(0)->Find(CV_LIT(kEmptyNoticeName));
    return ScreenParts::IsLive(notice) ? notice->get_gameObject() : nullptr;
}

void NoticeListPanel::SetEmptyNotice(bool shown)
{
    if (VexraEngine::GameObject* notice = EmptyNotice())
        notice->SetActive(shown);
}

void NoticeListPanel::DropRows()
{
    // Cleared before the objects go, so a layout still waiting for the end of the frame finds no
    // rows and returns.
    items = nullptr;
    if (!ScreenParts::IsLive(container))
        return;
    // Child 0 is the footer and stays. DestroyImmediate takes a child out at once and shifts those
    // after it, so the loop runs from the last: with three rows it removes 3, 2, 1.
    for (int32_t i = container->get_childCount() - 1; i >= 1; --i)
        VexraEngine::Object::DestroyImmediate(container->GetChild(i)->get_gameObject());
}

// Ends in one of three ways: the empty notice, a refresh of rows already built, or a full build.
// Both successful ways finish with the first row open and a layout without animation.
void NoticeListPanel::BuildList(cv::List<NoticeEntry*>* list)
{
    if (list == nullptr || list->get_Count() == 0)
    {
        SetEmptyNotice(true);
        return;
    }
    if (!ScreenParts::IsLive(container) && !FindParts())
    {
        SetEmptyNotice(true);
        return;
    }
    NoticeListState* state = NoticeListState::get_Instance();
    const cv::Str optionText = Localization::GetLanguage();
    // Built rows hold the texts of their language, so a change drops them and the build below
    // starts afresh. A null text means no list has been shown yet.
    if (!state->shownOptionText.IsNull() && state->shownOptionText != optionText)
        DropRows();
    state->shownOptionText = optionText;

    std::vector<int32_t> ids;
    // Collects the ids of the current notices for the read marks; -1 is no real id and is left
    // out.
    for (int32_t i = 0; i < list->get_Count(); ++i)
        if (list->get_Item(i)->id != -1)
            ids.push_back(list->get_Item(i)->id);
    NoticeReadMarks::KeepOnly(ids);

    // Existing rows keep their texts; just their badges are brought up to date.
    if (items != nullptr && items->get_Count() > 0)
    {
        RefreshMarks();
        OpenOnly(0, false);
        return;
    }
    // The template is checked before any row is made: a list is built whole or not at all.
    if (!ScreenParts::IsLive(itemPrefab) || !ScreenParts::IsLive(itemPrefab->GetComponent<NoticeListRow>()) ||
        !ScreenParts::IsLive(itemPrefab->GetComponent<IntTag>()) || !ScreenParts::IsLive(itemPrefab->GetComponent<NGUI::UIButton>()))
    {
        GameLog::Error(CV_LIT(u"Notices: the row template lacks its row, tag or button"));
        SetEmptyNotice(true);
        return;
    }
    SetEmptyNotice(false);
    auto* rows = cv::New<cv::List<NoticeListRow*>>();
    // Set before the loop; if a row fails, DropRows clears it again together with the rows made so
    // far.
    items = rows;
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        NoticeEntry* entry = list->get_Item(i);
        VexraEngine::GameObject* made = NGUI::NGUITools::AddChild(container->get_gameObject(), itemPrefab);
        // The tag holds the row's index in items, which OnItemButton reads back; rows must
        // therefore be added in list order with none skipped.
        made->GetComponent<IntTag>()->set_Value(i);
        NGUI::EventDelegate::Add(made->GetComponent<NGUI::UIButton>()->onClick,
                                 cv::Bind<&NoticeListPanel::OnItemButton>(this));
        NoticeListRow* row = made->GetComponent<NoticeListRow>();
        if (!row->Init(i))
        {
            GameLog::Error(CV_LIT(u"Notices: the row template lacks its labels or badge"));
            DropRows();
            SetEmptyNotice(true);
            return;
        }
        row->SetTexts(entry->title, entry->body, entry->subtitle, entry->id);
        // A notice without a read mark is never shown as new.
        if (entry->id == -1)
            row->NewBadge->SetActive(false);
        rows->Add(row);
    }
    RefreshMarks();
    OpenOnly(0, false);
}

void NoticeListPanel::RefreshMarks()
{
    if (items == nullptr)
        return;
    for (int32_t i = 0; i < items->get_Count(); ++i)
        items->get_Item(i)->RefreshBadge();
}

void NoticeListPanel::OpenOnly(int32_t index, bool animate)
{
    if (items == nullptr)
        return;
    // Each row is told its state, so opening one closes the others, and an index of -1 matches
    // none and closes all. The states are set before the layout that depends on them.
    for (int32_t i = 0; i < items->get_Count(); ++i)
        items->get_Item(i)->SetOpen(i == index);
    StartLayout(animate);
}

void NoticeListPanel::OnItemButton()
{
    // NGUI sets UIButton::current while a button's onClick runs, so this method is only of use as
    // such a handler.
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!ScreenParts::IsLive(button) || items == nullptr)
        return;
    IntTag* tag = button->GetComponent<IntTag>();
    if (!ScreenParts::IsLive(tag))
        return;
    const int32_t index = tag->get_Value();
    if (index < 0 || index >= items->get_Count())
        return;
    // Tapping open row 2 passes -1 and closes it; tapping row 4 meanwhile passes 4, which closes
    // row 2 as well.
    OpenOnly(items->get_Item(index)->IsOpen() ? -1 : index, true);
}

void NoticeListPanel::StartLayout(bool animate)
{
    // A layout still waiting is replaced, so several calls in one frame lead to a single
    // placement, with the animate value of the last call.
    if (layoutRoutine != nullptr)
        StopCoroutine(layoutRoutine);
    layoutRoutine = StartCoroutine(LayoutRoutine(this, animate));
}

cv::Coroutine NoticeListPanel::LayoutRoutine(NoticeListPanel* panel, bool animate)
{
    co_yield panel->endOfFrame;
    // The panel may have been destroyed during the wait, so it is checked before its fields are
    // touched.
    if (!ScreenParts::IsLive(panel))
        co_return;
    // Forgotten before the placement, so that a later StartLayout does not try to stop a routine
    // that has already run.
    panel->layoutRoutine = nullptr;
    panel->PlaceRows(animate);
}

void NoticeListPanel::PlaceRows(bool animate)
{
    if (items == nullptr || !ScreenParts::IsLive(footer) || !ScreenParts::IsLive(scrollView))
        return;
    // y is the running offset down the list: each row is placed at it and returns the offset for
    // the next one.
    float y = 0.0f;
    for (int32_t i = 0; i < items->get_Count(); ++i)
        y = items->get_Item(i)->Place(animate, y);
    const float top = NoticeListRow::TopY, step = NoticeListRow::RowHeight;
    float footerY = top - y + step;
    // The footer's place when the rows just fill the view. With a top of 185, a step of 55 and a
    // view height of 400 this is -160. Rows ending at y 165 would put the footer at 75, so it is
    // lowered to -160; rows ending at 600 put it at -360, where it stays. shortList thus means y
    // is less than viewHeight.
    const float lowest = top - viewHeight + step;
    const bool shortList = footerY > lowest;
    if (shortList)
        footerY = lowest;
    footer->set_localPosition(Vector3f(0.0f, footerY, 0.0f));
    // Shifts the view 10 units down from where it stands; the spring below then brings it to the
    // origin.
    if (!animate)
        scrollView->MoveRelative(Vector3f(0.0f, -10.0f, 0.0f));
    // After a tap in a list longer than the view the scroll position is left alone, so the tapped
    // row does not jump away.
    if (!animate || shortList)
        SpringPanelMover::Begin(scrollView->get_gameObject(), Vector3f(0.0f, 0.0f, 0.0f), kSpringStrength);
}
}  // namespace Game
