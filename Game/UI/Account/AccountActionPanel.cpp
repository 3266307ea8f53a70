/*
 * Fills the account list and handles its clicks. Awake finds the parts and makes the rows, Start
 * sorts the session's records into the two tab lists, and RefreshList gives the selected list's
 * size to the wrap content, whose callback InitRow fills one row at a time. RefreshList also sets
 * shownCount, the bound InitRow checks its index against, so a change of tab or lists has to go
 * through it. A row keeps only its record's id, in an IntTag, and a click finds the record again
 * by that id.
 */
#include "Game/UI/Account/AccountActionPanel.h"
#include "Game/UI/Widgets/ScreenParts.h"

#include "Game/Common/Localization.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/Account/AccountListRules.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Game/UI/Account/TitleScreenRules.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
// The pointer is tested first because CvEqualsNull is a member call; a pointer that is not null
// can still count as null through it.
bool IsSceneLive(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

// A null parent gives null, so calls can be nested without a check at each level. Only the upper
// bound is tested: the index must not be negative.
VexraEngine::Transform* ChildAt(VexraEngine::Transform* parent, int32_t index)
{
    return IsSceneLive(parent) && index < parent->get_childCount() ? parent->GetChild(index) : nullptr;
}

void SetRowLabel(VexraEngine::Transform* row, int32_t child, cv::Str text)
{
    VexraEngine::Transform* line = ChildAt(row, child);
    NGUI::UILabel* label = IsSceneLive(line) ? line->GetComponent<NGUI::UILabel>() : nullptr;
    if (IsSceneLive(label))
        label->set_text(text);
}

void ShowRowMark(VexraEngine::Transform* row, int32_t child, bool shown)
{
    if (VexraEngine::Transform* mark = ChildAt(row, child))
        mark->get_gameObject()->SetActive(shown);
}

UserSummary* SummaryOf(int32_t userId)
{
    // A linear search in which the first match wins; null entries are skipped.
    for (UserSummary* summary : *ServerSessionData::get_Instance()->get_UserSummaries())
        if (summary != nullptr && summary->userId == userId)
            return summary;
    return nullptr;
}
}  // namespace

AccountActionPanel::AccountActionPanel()
    : listOther(cv::New<cv::List<UserRecord*>>()), listFixedKind(cv::New<cv::List<UserRecord*>>())
{
}

void AccountActionPanel::Awake()
{
    root = get_transform();
    VexraEngine::Transform* list = ChildAt(root, 0);
    emptyMark = ChildAt(list, 1);
    VexraEngine::Transform* view = ChildAt(ChildAt(list, 0), 0);
    listView = IsSceneLive(view) ? view->GetComponent<NGUI::UIWrapContent>() : nullptr;
    // Stays null when itemPrefab is already assigned, which also skips the hiding step at the end,
    // so an assigned prefab is left as it is.
    VexraEngine::Transform* ownTemplate = IsSceneLive(itemPrefab) ? nullptr : root->Find(CV_LIT(kRowTemplate));
    if (ownTemplate != nullptr)
        itemPrefab = ownTemplate->get_gameObject();
    if (IsSceneLive(listView))
    {
        for (int32_t i = 0; i < kRows; ++i)
        {
            VexraEngine::GameObject* row = NGUI::NGUITools::AddChild(listView->get_gameObject(), itemPrefab);
            NGUI::UIButton* button = IsSceneLive(row) ? row->GetComponent<NGUI::UIButton>() : nullptr;
            if (IsSceneLive(button))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&AccountActionPanel::OnEntryClicked>(this));
        }
        // Comes after the loop so that the new rows are among the children it collects.
        listView->CollectActiveChildren();
        listView->onInitializeItem = cv::Bind<&AccountActionPanel::InitRow>(this);
    }
    if (ownTemplate != nullptr)
        ownTemplate->get_gameObject()->SetActive(false);  // copied, never shown itself
    // Opens on the tab of the current user's record, or on tab 0 without one. Start's RefreshList
    // reads this value, so it has to be set here.
    UserRecord* current = ServerSessionData::get_Instance()->get_UserRecord();
    tab = current != nullptr ? AccountListRules::TabOf(current->codeKind) : 0;
    if (VexraEngine::Transform* bar = root->Find(CV_LIT(u"TabBar")))
        if (SharedItemView* tabs = bar->GetComponent<SharedItemView>(); IsSceneLive(tabs))
            tabs->SetSelected(tab);
}

void AccountActionPanel::Start()
{
    ReadCurrentUserId();
    // Both lists are emptied first, so running Start again does not enter the records twice.
    listOther->Clear();
    listFixedKind->Clear();
    for (UserRecord* record : *ServerSessionData::get_Instance()->get_UserRecords())
        if (record != nullptr)
            (AccountListRules::TabOf(record->codeKind) == AccountListRules::kWholeCodeTab ? listFixedKind : listOther)
                ->Add(record);
    RefreshList();
}

void AccountActionPanel::RefreshList()
{
    // Counts every record of the tab, including those whose row InitRow then switches off.
    shownCount = SelectedList()->get_Count();
    if (IsSceneLive(emptyMark))
        emptyMark->get_gameObject()->SetActive(shownCount <= 0);
    if (!IsSceneLive(listView))
        return;
    listView->get_gameObject()->SetActive(shownCount > 0);
    listView->ShowFirstItems(shownCount);
    listView->RepositionChildren();
}

void AccountActionPanel::OnTabClicked() { SetTab(IntTag::ValueOn(NGUI::UIButton::current, tab)); }

void AccountActionPanel::SetTab(int32_t value)
{
    // SelectedList takes listFixedKind for 1 and listOther for any other value, so no range check
    // is needed here.
    tab = value;
    RefreshList();
}

void AccountActionPanel::InitRow(VexraEngine::GameObject* row, int32_t, int32_t listIndex)
{
    if (!IsSceneLive(row))
        return;
    // With 3 records and six rows, the indices 3 to 5 end here and their rows are switched off.
    if (listIndex < 0 || listIndex >= shownCount)
    {
        row->SetActive(false);
        return;
    }
    // The row may have been switched off for an earlier index, so it is switched on before it is
    // filled.
    row->SetActive(true);
    UserRecord* record = SelectedList()->get_Item(listIndex);
    VexraEngine::Transform* line = row->get_transform();
    SetRowLabel(line, 0, TitleScreenRules::AccountCodeText(record->code, record->codeKind));
    UserSummary* summary = SummaryOf(record->id);
    if (!AccountListRules::IsRowShown(record->status, summary != nullptr,
                                      ServerRequestManager::GetInstance()->IsUnrestricted()))
    {
        row->SetActive(false);
        return;
    }
    const AccountListRules::Marks marks =
        AccountListRules::MarksOf(record->id, record->status, record->mode, currentUserId);
    ShowRowMark(line, 3, marks.current);
    ShowRowMark(line, 4, marks.locked);
    ShowRowMark(line, 5, marks.mode);
    SetRowLabel(line, 2, Localization::Get(AccountListRules::TypeKey(record->type)));
    // A recycled row keeps the tag of its earlier record; reusing it avoids adding another one at
    // each fill.
    IntTag* tag = row->GetComponent<IntTag>();
    if (!IsSceneLive(tag))
        tag = row->AddComponent<IntTag>();
    tag->set_Value(record->id);
    // The arguments are evaluated before SummaryLine can look at hasSummary, so each one guards
    // against the null summary itself.
    SetRowLabel(line, 1,
                AccountListRules::SummaryLine(summary != nullptr, summary != nullptr ? summary->level : 0,
                                              summary != nullptr ? summary->name : cv::Str()));
}

void AccountActionPanel::OnEntryClicked()
{
    const int32_t id = IntTag::ValueOn(NGUI::UIButton::current, 0);
    ServerSessionData* session = ServerSessionData::get_Instance();
    UserRecord* record = nullptr;
    // Searches all of the session's records, not just the open tab's, since the tag gives nothing
    // but the id.
    for (UserRecord* candidate : *session->get_UserRecords())
        if (candidate != nullptr && candidate->id == id)
        {
            record = candidate;
            break;
        }
    if (record == nullptr)
        return;
    // A summary lifts both locks: status 2 with a summary can be chosen, while without one the
    // message shows and the popup stays open.
    if (!AccountListRules::CanChoose(record->status, record->type, SummaryOf(id) != nullptr))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNotSelectableKey));
        return;
    }
    // The record is selected before the message goes out, so a receiver that asks the session
    // already finds the new user.
    session->SelectUser(record);
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
    if (VexraEngine::GameObject* target = ScreenParts::FindTagged(CV_LIT(kNotifyTag)))
        target->SendMessage(CV_LIT(kNotifyMessage), VexraEngine::SendMessageOptions::DontRequireReceiver);
}
}  // namespace Game
