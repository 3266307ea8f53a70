#pragma once
// Popup 84's behaviour (`ShowPopup84` hands it the close action): a picker of two-letter codes
// shown as sprites of an atlas (one sprite a code), opened from the options screen; the chosen code
// becomes the profile's code (the profile record's tag text) and goes to the server.
//
// Layout: child 0 the scroll view (a kit `UIScrollView` on a clipped panel), whose child 0 holds
// the kit `UIWrapContent` and the rows; the child kAtlasChild a sprite whose atlas gives the codes;
// the row template is `rowTemplate` or else the (hidden) child kRowChild. A row has `columns`
// cells; a cell is a kit button whose child 0 is the code sprite and whose child 2's child 0 is the
// selection mark.
//
// The codes are the atlas's sprite names of exactly two characters, in atlas order, then
// kDefaultCode (listed even when the atlas has it too). Showing selects the profile's code in
// lower case, or kDefaultCode when the list does not hold it; a click on a cell selects its code;
// the confirm saves only a selection that differs from the stored code (as stored: an upper-case
// code differs from its lower-case form), then runs the close action. So only codes the atlas has
// (or the default) are ever stored. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{
class UiPanelBehaviour04 final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 84;
    static constexpr int32_t kRowCount = 8;
    static constexpr const char16_t kAtlasChild[] = u"CodeAtlas";
    static constexpr const char16_t kRowChild[] = u"CodeRow";
    static constexpr const char16_t kDefaultCode[] = u"un";
    // The profile field the confirm sends (request 1302, kind 4).
    static constexpr const char16_t kProfileField[] = u"TagText";
    static constexpr int32_t kSendKind = 4;
    using Action = cv::Delegate<void()>;

    VexraEngine::GameObject* rowTemplate = nullptr;
    NGUI::UISprite* atlasSprite = nullptr;
    NGUI::UIWrapContent* wrap = nullptr;
    NGUI::UIScrollView* scrollView = nullptr;
    cv::List<cv::Str>* codes = nullptr;
    cv::Str selected;
    int32_t columns = 6;
    Action* closeAction = nullptr;

    UiPanelBehaviour04();
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void SetCloseAction(Action* action) { closeAction = action; }
    Action* GetCloseAction() const { return closeAction; }
    void Awake();
    void OnEnable();
    // Saves a selection that differs from the stored code; true when it saved.
    bool OnConfirm();
    void SaveCode();
    void OnClose();
    void OnCellClick();
    void FillRow(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t realIndex);
    void FillCell(VexraEngine::Transform* cell, cv::Str code);
    void RefreshMarks();

    CV_CLASS(UiPanelBehaviour04, PopupScreenComponent, CV_SERIALIZED(rowTemplate, columns),
             CV_NONSERIALIZED(atlasSprite, wrap, scrollView, codes, selected, closeAction),
             CV_METHODS(Awake, OnEnable, OnConfirm, SaveCode, OnClose, OnCellClick, RefreshMarks));
};
}  // namespace Game
