#pragma once
// Popup 44's behaviour: the device's users (the session data's user records) in two tabs, the
// records of the title's whole-code kind (tab 1) and all others (tab 0), over the kit's wrap
// content with six recycled rows. A row shows the code (as the title's account box does), the
// user's summary line, the type's text and three marks (child 3 the current user, 4 the locked
// status, 5 modes 1 and 2); a row of hidden status without a summary shows only while the
// request manager is unrestricted. Choosing a row makes its record the current user, closes
// popup 44 and sends "OnAccountChosen" to the object tagged "SceneMessage"; a locked record (status 2
// or type 3) without a summary cannot be chosen and shows "account_list_not_selectable".
//
// The prefab: child 0 holds the list (its child 0's child 0 carries the wrap content, its child 1
// is the empty mark); the tab bar is the child "TabBar"; the rows are copies of itemPrefab, else
// of the prefab's child "AccountRow" (hidden at Awake). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Server/Session/ServerSessionData.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{
class AccountActionPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 44;
    static constexpr int32_t kRows = 6;
    static constexpr const char16_t kNotifyTag[] = u"SceneMessage";
    static constexpr const char16_t kNotifyMessage[] = u"OnAccountChosen";
    static constexpr const char16_t kNotSelectableKey[] = u"account_list_not_selectable";
    // The row template the prefab holds when itemPrefab names none.
    static constexpr const char16_t kRowTemplate[] = u"AccountRow";

    VexraEngine::GameObject* itemPrefab = nullptr;
    VexraEngine::Transform* root = nullptr;
    VexraEngine::Transform* emptyMark = nullptr;
    NGUI::UIWrapContent* listView = nullptr;
    int32_t shownCount = 0;
    cv::List<UserRecord*>* listOther = nullptr;
    cv::List<UserRecord*>* listFixedKind = nullptr;
    int32_t currentUserId = 0;
    int32_t tab = 0;

    AccountActionPanel();
    void Awake();
    void Start();
    void ReadCurrentUserId() { currentUserId = ServerSessionData::get_Instance()->get_CurrentUserId(); }
    void RefreshList();
    void OnTabClicked();
    void SetTab(int32_t value);
    void InitRow(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t listIndex);
    void OnEntryClicked();

    CV_CLASS(AccountActionPanel, PopupScreenComponent, CV_SERIALIZED(itemPrefab),
             CV_NONSERIALIZED(root, emptyMark, listView, shownCount, listOther, listFixedKind, currentUserId, tab),
             CV_METHODS(Awake, Start, ReadCurrentUserId, RefreshList, OnTabClicked, SetTab, InitRow, OnEntryClicked));

private:
    cv::List<UserRecord*>* SelectedList() const { return tab == 1 ? listFixedKind : listOther; }
};
}  // namespace Game
