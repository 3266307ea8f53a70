#pragma once
// Popup 76: the units that can stand for one member character of the current character group
// (the group's candidates of that character, highest level first) over six recycled rows; the
// unit chosen for the member carries the chosen mark; choosing a usable unit replaces the member's
// choice and closes the popup. The opener hands the member id as the "memberId" call before it
// shows the popup.
//
// Children: 0/0 the list (a scroll view; 0/0/0 the wrap content and the rows' parent). A row: a
// button (the unit's detail, popup 2) and a LongTag with the unit's key; 0/0 the portrait; 1/0,
// 1/1 and 1/2 the three growth values; 2 the choose button; 4 the chosen mark; the marks
// GroupScreenParts::kMarkA (cannot stand) and kMarkB (engaged). An unusable unit's row is grey
// and cannot be chosen. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class GroupMemberPickPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 76;
    static constexpr int32_t kRowCount = 6;
    static constexpr char16_t kMemberIdCall[] = u"memberId";

    VexraEngine::GameObject* rowPrefab = nullptr;
    int32_t memberId = 0;
    VexraEngine::Transform* listRoot = nullptr;
    NGUI::UIScrollView* scrollView = nullptr;
    NGUI::UIWrapContent* wrapContent = nullptr;
    VexraEngine::Transform* rowContainer = nullptr;
    cv::List<CharacterUnitModel*>* candidates = nullptr;

    int32_t get_MemberId() const { return memberId; }
    void set_MemberId(int32_t id) { memberId = id; }
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;

    void Awake();
    void OnEnable() { OnShown(); }
    void OnShown();
    void Refresh();
    bool MarkChosen(int64_t unitKey);
    void InitRow(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t realIndex);
    void OnRowClicked();
    void OnChooseClicked();
    // A choice of a unit by key: closes the popup when MarkChosen accepts it.
    bool Choose(int64_t unitKey);

    CV_CLASS(GroupMemberPickPanel, PopupScreenComponent, CV_SERIALIZED(rowPrefab),
             CV_NONSERIALIZED(memberId, listRoot, scrollView, wrapContent, rowContainer, candidates),
             CV_METHODS(get_MemberId, set_MemberId, Awake, OnEnable, OnShown, Refresh, MarkChosen, OnRowClicked,
                        OnChooseClicked));
};
}  // namespace Game
