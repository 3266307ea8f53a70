/*
 * Loads the entries posted for one character and shows them in a recycled list of a few items. A
 * setup call only stores the character id; Awake finds the children and binds the callbacks, and
 * OnEnable draws the header and sends the request. The answer reaches RefreshList, which merges
 * the profile's two lists into `entries`; the wrap content then has FillItem fill its items by
 * index into that list. An entry's key travels through its item's LongTag: a click walks up to the
 * tag, SendEntryAction sends the key, and the answer loads the list again. An id of 0 means no
 * character yet, so the setup call has to come before the panel is enabled for the header to be
 * drawn.
 */
#include "Game/UI/Screens/Collection/CharacterEntryListPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterText.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUIText.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"

namespace Game
{
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartAt;
using ScreenParts::PartOf;

namespace EntryListParts
{
// A null label is skipped, so callers can pass the result of a child lookup straight in.
void ShowText(NGUI::UILabel* label, cv::Str text)
{
    if (label != nullptr)
        label->set_text(text);
}

// Builds a localization key from a number and a suffix: 12 and "_text" give "12_text". The suffix
// must end in a null character, as its length is measured here.
cv::Str KeyOf(int32_t id, const char16_t* suffix)
{
    return cv::ConcatParts({cv::DecimalDigits(id), cv::TextPart(suffix, static_cast<int32_t>(std::char_traits<char16_t>::length(suffix)))});
}

// True for the first half of a surrogate pair. A text that ends on one has lost the second half of
// its last character.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

cv::Str Ascii(const char* text) { return cv::Str(text); }
}  // namespace EntryListParts

// The list exists from construction on, because Reload, RefreshList and FillItem use it without a
// null check.
CharacterEntryListPanel::CharacterEntryListPanel() : entries(cv::New<cv::List<GroupEntry*>>()) {}

// Setup stores the id and loads nothing; the reload call or the next OnEnable does that. When
// argument 0 is not a number the former character stays, and any other call is ignored.
void CharacterEntryListPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call == cv::Str(CV_LIT(kSetupCall)))
    {
        int32_t id = 0;
        if (ScreenParts::ArgNumber(args, 0, id))
            Setup(id);
    }
    else if (call == cv::Str(CV_LIT(kReloadCall)))
        Reload();
}

// Meant to run once, from Awake: each run adds another kItemCount copies of the prefab under the
// wrap content.
void CharacterEntryListPanel::FindParts()
{
    VexraEngine::Transform* root = get_transform();
    countLabelRoot = ChildAt(root, {1, 2, 0});
    headerRoot = ChildAt(root, {1, 0});
    textsRoot = ChildAt(root, {3});
    wrapContent = PartAt<NGUI::UIWrapContent>(root, {0, 0, 0});
    emptyNotice = ChildAt(root, {0, 1});
    if (wrapContent == nullptr)
    {
        GameLog::Error(CV_LIT(u"The character entry list has no wrap content: no entries are shown"));
        return;
    }
    if (IsLive(itemPrefab))
        for (int32_t i = 0; i < kItemCount; ++i)
            NGUI::NGUITools::AddChild(wrapContent->get_gameObject(), itemPrefab);
    // Every item the list holds, copied from the item prefab or placed with the panel, sends.
    VexraEngine::Transform* items = wrapContent->get_transform();
    for (int32_t i = 0; i < items->get_childCount(); ++i)
        if (auto* button = PartOf<NGUI::UIButton>(UIManager::FindNamed(items->GetChild(i), kEntryButtonName)))
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&CharacterEntryListPanel::OnEntryButton>(this));
    // The children are collected after the copies were added, and FillItem is bound before any
    // answer can ask for items to be filled.
    wrapContent->CollectActiveChildren();
    wrapContent->onInitializeItem = cv::Bind<&CharacterEntryListPanel::FillItem>(this);
}

void CharacterEntryListPanel::Open()
{
    if (characterId == 0)
        return;
    ShowHeader();
    Reload();
}

void CharacterEntryListPanel::Reload()
{
    // Emptied before the request goes out, so an item that is filled while the answer is pending
    // finds no entry and hides instead of offering a key of the former list.
    entries->Clear();
    // No character yet (the popup made hidden by the reload of another popup): nothing to ask.
    if (characterId == 0)
        return;
    UserProfile::FetchGroupEntries(0, characterId, cv::Bind<&CharacterEntryListPanel::RefreshList>(this),
                                   cv::BindStatic<&CharacterEntryListPanel::IgnoreFailure>());
}

// The mode does not filter what is shown, as RefreshList merges both lists in either mode. It only
// selects the list that SendEntryAction searches for the player's own entry.
void CharacterEntryListPanel::SetListMode(int32_t mode)
{
    listMode = mode;
    Reload();
}

void CharacterEntryListPanel::OnListModeButton()
{
    // UIButton::current is set while a button's click is being handled; without one the mode stays
    // as it is and nothing is requested.
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!IsLive(button))
        return;
    listMode = IntTag::ValueOn(button, 0);
    Reload();
}

void CharacterEntryListPanel::ShowHeader()
{
    CharacterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId);
    if (row == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The character entry list: character {0} is not in the character table"), characterId));
        return;
    }
    if (auto* picture = PartAt<NGUI::UITexture>(headerRoot, {0}))
        picture->set_mainTexture(CharacterText::LoadPictureById(row->id));
    if (auto* icon = PartAt<NGUI::UISprite>(headerRoot, {2}))
        icon->set_spriteName(cv::DecimalText(row->classId));
    EntryListParts::ShowText(PartOf<NGUI::UILabel>(textsRoot), Localization::Get(EntryListParts::KeyOf(characterId, kNameSuffix)));
    EntryListParts::ShowText(PartAt<NGUI::UILabel>(textsRoot, {1}), Localization::Get(EntryListParts::KeyOf(characterId, kProfileSuffix)));
    EntryListParts::ShowText(PartAt<NGUI::UILabel>(textsRoot, {0}), Localization::Get(EntryListParts::KeyOf(row->classId, kNameSuffix)));
    // Hidden until RefreshList accepts an answer for this character, so the former character's
    // score does not stand under the new header.
    ScreenParts::SetShown(countLabelRoot, false);
}

// The request object is not used: the answer is read from the profile, and the summary's id tells
// which character it belongs to.
void CharacterEntryListPanel::RefreshList(ServerRequest*)
{
    UserProfile* profile = UserProfile::get_Instance();
    GroupEntrySummary* summary = profile->groupRecord;
    if (summary == nullptr || summary->id != characterId)
        return;
    ScreenParts::SetShown(countLabelRoot, true);
    EntryListParts::ShowText(PartOf<NGUI::UILabel>(countLabelRoot), ScoreText(summary->score));
    entries->Clear();
    // Keys of the second list, so that the first list's entries are checked in constant time
    // (an answer may list many thousands).
    std::unordered_set<int64_t> shown;
    // With keys 5 and 7 in groupEntriesB and 7 and 9 in groupEntriesA the result is 5, 7, 9. In
    // the second loop insert reports false for a key already present, which also drops repeats
    // within groupEntriesA; repeats within groupEntriesB are kept.
    for (GroupEntry* entry : *profile->groupEntriesB)
        if (entry != nullptr)
        {
            entries->Add(entry);
            shown.insert(entry->key);
        }
    for (GroupEntry* entry : *profile->groupEntriesA)
        if (entry != nullptr && shown.insert(entry->key).second)
            entries->Add(entry);
    if (!IsLive(wrapContent))
        return;
    const int32_t count = entries->get_Count();
    ScreenParts::SetShown(emptyNotice, count == 0);
    // With no entries the list's object is switched off and the notice stands alone, so the items
    // need no refill. Otherwise the object is active again before its items are filled and placed.
    wrapContent->get_gameObject()->SetActive(count > 0);
    if (count == 0)
        return;
    wrapContent->ShowFirstItems(count);
    wrapContent->RepositionChildren();
}

void CharacterEntryListPanel::ShowItemText(VexraEngine::Transform* at, cv::Str text)
{
    // Starts as false because ShownText sets the flag only when it cuts and never clears it.
    bool cut = false;
    EntryListParts::ShowText(PartOf<NGUI::UILabel>(at), ShownText(text, cut));
    if (cut && !cutLogged)
    {
        cutLogged = true;
        GameLog::Error(cv::Format(CV_LIT(u"A posted entry text past {0} lines or {1} characters is cut"), kMaxTextLines,
                                  kMaxTextLength));
    }
}

void CharacterEntryListPanel::FillItem(VexraEngine::GameObject* item, int32_t, int32_t realIndex)
{
    if (!IsLive(item))
        return;
    // The index can lie past the end, since there may be more items than entries: with 2 entries,
    // real indexes 2 to 4 find none and their items are hidden.
    GroupEntry* entry = realIndex >= 0 && realIndex < entries->get_Count() ? entries->get_Item(realIndex) : nullptr;
    if (entry == nullptr)
    {
        item->SetActive(false);
        return;
    }
    VexraEngine::Transform* t = item->get_transform();
    ShowItemText(ChildAt(t, 1), entry->text1);
    ShowItemText(ChildAt(t, 3), entry->text2);
    EntryListParts::ShowText(PartAt<NGUI::UILabel>(t, {4, 1}), cv::DecimalText(entry->number));
    EntryListParts::ShowText(PartAt<NGUI::UILabel>(t, {2}), PostedText(entry->postedAt));
    // Items are reused for other entries, so the tag is added once and its value overwritten on
    // each fill. OnEntryButton reads the key from it.
    LongTag* tag = item->GetComponent<LongTag>();
    if (!IsLive(tag))
        tag = item->AddComponent<LongTag>();
    tag->set_Value(entry->key);
    // Needed for an item that an earlier fill had hidden for want of an entry.
    item->SetActive(true);
}

void CharacterEntryListPanel::OnEntryButton()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!IsLive(button))
        return;
    // Climbs from the button to the nearest object with a LongTag, so the button may sit at any
    // depth inside its item. Without a tag on the way up nothing is sent.
    for (VexraEngine::Transform* at = button->get_transform(); IsLive(at); at = at->get_parent())
        if (auto* tag = PartOf<LongTag>(at))
        {
            SendEntryAction(tag->get_Value());
            return;
        }
}

bool CharacterEntryListPanel::SendEntryAction(int64_t key)
{
    UserProfile* profile = UserProfile::get_Instance();
    const int64_t own = profile->GetPlayerId();
    // One entry of the player's own anywhere in the selected list refuses the action, whichever
    // key was clicked. The profile's lists are searched rather than `entries`, which mixes both.
    for (GroupEntry* entry : *(listMode != 0 ? profile->groupEntriesA : profile->groupEntriesB))
        if (entry != nullptr && entry->userId == own)
        {
            MessageBoxManager::ShowMessageKey(CV_LIT(kOwnEntryKey));
            return false;
        }
    return UserProfile::SendGroupEntryAction(characterId, key, cv::Bind<&CharacterEntryListPanel::OnEntryActionDone>(this),
                                             cv::BindStatic<&CharacterEntryListPanel::IgnoreFailure>());
}

void CharacterEntryListPanel::OpenPopup41() { PopupManager::GetInstance()->ShowPopup41(cv::BoxValue<int32_t>(characterId)); }

// A missing summary counts as a limit not reached, so the popup opens.
void CharacterEntryListPanel::OpenPopup42()
{
    GroupEntrySummary* summary = UserProfile::get_Instance()->groupRecord;
    if (summary == nullptr || summary->limitCount < 1)
        PopupManager::GetInstance()->ShowPopup42(cv::BoxValue<int32_t>(characterId));
    else
        MessageBoxManager::ShowMessageKey(CV_LIT(kLimitReachedKey));
}

cv::Str CharacterEntryListPanel::ShownText(cv::Str text, bool& cut)
{
    if (text.IsNull())
        return cv::EmptyString();
    const char16_t* chars = text.Chars();
    const int32_t length = text.Length();
    int32_t keep = length;
    int32_t lines = 1;
    // Stops at the line break that would begin a line too many. With a limit of 3, "a", "b", "c"
    // and "d" on four lines are cut at the third break, index 5, which leaves three lines without
    // a trailing break.
    for (int32_t i = 0; i < length; ++i)
        if (chars[i] == u'\n' && ++lines > kMaxTextLines)
        {
            keep = i;
            break;
        }
    // At the limit of 240 units, a high surrogate at index 239 would lose its partner, so 239
    // units are kept.
    if (keep > kMaxTextLength)
    {
        keep = kMaxTextLength;
        if (EntryListParts::IsHighSurrogate(chars[keep - 1]))
            --keep;
    }
    if (keep < length)
    {
        cut = true;
        text = cv::NewString(chars, keep);
    }
    // Escaped after the cut: the limits then count the posted characters and not the added
    // escapes, and no escape can be cut in half.
    return NGUI::NGUIText::EscapeSymbols(text);
}

// The 64 bytes hold any finite float: the largest has 39 digits before the point, plus a sign, the
// point and one decimal.
cv::Str CharacterEntryListPanel::ScoreText(float score)
{
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.1f", std::isfinite(score) ? static_cast<double>(score) : 0.0);
    return EntryListParts::Ascii(digits);
}

cv::Str CharacterEntryListPanel::PostedText(int64_t unixSeconds)
{
    // The clock takes 32-bit seconds, so the value is clamped before it is narrowed: a negative
    // time shows as second 0 and one past INT32_MAX as that last second, instead of wrapping
    // round.
    const int64_t clamped = std::clamp<int64_t>(unixSeconds, 0, INT32_MAX);
    const System::DateTime t = ServerClockState::FromUnixSeconds(static_cast<int32_t>(clamped));
    char digits[64];
    std::snprintf(digits, sizeof digits, "%04d/%02d/%02d %02d:%02d", t.get_Year(), t.get_Month(), t.get_Day(), t.get_Hour(),
                  t.get_Minute());
    return EntryListParts::Ascii(digits);
}
}  // namespace Game
