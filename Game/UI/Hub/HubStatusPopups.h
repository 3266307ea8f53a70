#pragma once
// Two popups of the hub that show the player's units and drive the field manager's pointer hints.
//
// UnitHourItemPanel (popup 85) offers to spend hour items on one unit: the item of the unit's
// duration band (the DurationTierTable row of its band), how many the player owns against the
// band's hours, and the confirm control only when enough are owned. Confirm sends the unit request
// (action 37 with the unit id) and, on its answer, has the hub display rebuild its figures and
// closes the popup. The first time it shows while hint 23 is pending and a unit is unusable it
// points at its item, its count and its confirm control in turn (hintStep, 3 at first, only grows).
// Its parts by position: child 0's child 0 the count (its child 0 the item's name), child 0's child
// 1 the item's icon, child 1 the message; the named children kConfirmChild, kHintItemChild and
// kHintCountChild.
//
// PartyStatusPanel (popup 36) lists the roster's units in one centred row (spacing 90), each row a
// portrait sprite (child 0) and two bars (children 1 and 2: current over total of the first and
// second stat; both full for a unit whose state is positive), rows made from the template (child 0
// of rowContainer) only when none is left to reuse; it points at kHintPartyChild (hint 15, three
// units or fewer) or kHintUnitsChild (hint 17, a unit that cannot join).
//
// A unit or tier row that is not found stops the fill and leaves the widgets as they were. Main
// thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
class ParamBag;

class UnitHourItemPanel final : public PopupScreenComponent
{
public:
    using ClosedCallback = cv::Delegate<void(int64_t)>;
    static constexpr int32_t kPopupId = 85;
    static constexpr int32_t kHint = 23;
    static constexpr int32_t kUnitRequestAction = 37;
    static constexpr const char16_t* kSetupCall = u"UiPanelBehaviour07.SetValues";
    static constexpr const char16_t* kConfirmChild = u"Confirm";
    static constexpr const char16_t* kHintItemChild = u"HintItem";
    static constexpr const char16_t* kHintCountChild = u"HintCount";
    // The hub display whose figures the confirm's answer rebuilds (the message it is sent).
    static constexpr const char16_t* kHubDisplayName = u"HubDisplay";
    static constexpr const char16_t* kRebuildMessage = u"RebuildFigures";
    static constexpr const char16_t* kIconPrefix = u"hour_item_";
    static constexpr const char16_t* kItemNamePattern = u"item_name_{0}";
    static constexpr const char16_t* kCountPattern = u"{0}/{1}";
    static constexpr const char16_t* kShortKey = u"hour_item_short";
    static constexpr const char16_t* kEnoughKey = u"hour_item_enough";

    NGUI::UISprite* itemIcon = nullptr;
    NGUI::UILabel* itemName = nullptr;
    NGUI::UILabel* countText = nullptr;
    NGUI::UILabel* messageText = nullptr;
    int64_t unitId = 0;
    ClosedCallback* onClosed = nullptr;
    int32_t hintStep = 3;
    // The figures of the last fill (needed hours, owned count), for the screen's readers.
    int32_t neededHours = 0;
    int32_t ownedCount = 0;

    void Setup(int64_t unit, ClosedCallback* closed);
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Awake();
    void Start();
    // Fills the widgets; false when the unit or its band's row is missing (nothing changed).
    bool Fill();
    void OnConfirm();
    void OnRequestDone(ParamBag* answer);
    void OnClose();
    void NextHintStep();

    CV_CLASS(UnitHourItemPanel, PopupScreenComponent,
             CV_NONSERIALIZED(itemIcon, itemName, countText, messageText, unitId, onClosed, hintStep, neededHours,
                              ownedCount),
             CV_METHODS(Awake, Start, OnConfirm, OnClose, NextHintStep));

private:
    VexraEngine::Transform* Named(const char16_t* name);
};

class PartyStatusPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 36;
    static constexpr const char16_t* kSetupCall = u"UiPanelBehaviour09.Setup";
    static constexpr const char16_t* kHintPartyChild = u"HintParty";
    static constexpr const char16_t* kHintUnitsChild = u"HintUnits";
    static constexpr float kRowSpacing = 90.0f;

    cv::Delegate<void()>* onClosed = nullptr;
    cv::Ref<VexraEngine::Transform> rowContainer;

    void SetCallback(cv::Delegate<void()>* closed) { onClosed = closed; }
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Start();
    // The hints, then the rows.
    void Fill();
    void OnClose();
    void OpenPopup23();
    void OpenPopup28();

    CV_CLASS(PartyStatusPanel, PopupScreenComponent, CV_SERIALIZED(rowContainer), CV_NONSERIALIZED(onClosed),
             CV_METHODS(Start, OnClose, OpenPopup23, OpenPopup28));

private:
    void RunHints();
    void FillRows();
};
}  // namespace Game
