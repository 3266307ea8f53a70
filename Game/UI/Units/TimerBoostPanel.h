#pragma once
// Popup 14's behaviour: the running timer of one unit, counted down once a second, and the boost
// items that shorten it, one item per hour. The popup closes itself once the timer has run out.
//
//     popups->ShowPopup14(cv::BoxValue<int64_t>(serial));   // unitKey written, then the popup shows
//
// The panel's object: child 0 the countdown label, child 1 the held-count label (its child 0 the
// item's icon), child 2 the selected-count label, and the named children "Amount" (the time the
// selection buys), "PlusButton" (its child 1 the plus sprite, grey while the selection covers the
// time left), "MinusButton", "UseButton" and "FinishButton". The boost item of a unit is its rank's
// DurationTierTable row's item key, counted in the material list (no entry: 0 can be chosen). The
// selection starts at the whole hours left + 1, no more than held. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Units/UnitListModel.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
class CharacterUnitModel;

class TimerBoostPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 14;
    // The fixed texts: the two countdown formats, the confirmation and its shortage and finish
    // questions, the icon prefix and the count prefix.
    static cv::Str CountdownHmsKey() { return CV_LIT(u"unit_boost_countdown_hms"); }
    static cv::Str CountdownDhmKey() { return CV_LIT(u"unit_boost_countdown_dhm"); }
    static cv::Str ConfirmKey() { return CV_LIT(u"msg_unit_boost_confirm"); }
    static cv::Str ShortageKey() { return CV_LIT(u"msg_unit_boost_short"); }
    static cv::Str FinishKey() { return CV_LIT(u"msg_unit_boost_finish"); }
    static cv::Str IconPrefix() { return CV_LIT(u"boost_item_"); }
    static cv::Str CountPrefix() { return CV_LIT(u"x"); }

    NGUI::UILabel* countdownLabel = nullptr;
    NGUI::UILabel* ownedLabel = nullptr;
    NGUI::UILabel* selectedLabel = nullptr;
    NGUI::UILabel* amountLabel = nullptr;
    NGUI::UISprite* itemIcon = nullptr;
    NGUI::UISprite* plusSprite = nullptr;
    int64_t unitKey = 0;
    VexraEngine::WaitForSeconds* oneSecond = nullptr;
    VexraEngine::Coroutine* countdownRoutine = nullptr;
    int32_t ownedCount = 0;
    int32_t selectedCount = 1;
    bool foundParts = false;

    void Awake() { FindParts(); }
    void OnEnable() { OnShow(); }
    void OnDisable() { OnHide(); }
    void FindParts();
    void Setup(int64_t key) { unitKey = key; }
    // The popup opener's call before it shows the popup ("unitKey", the unit's serial).
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void OnShow();
    void OnHide();
    void RefreshSelection();
    // The countdown label; true (and the popup closed) once the timer has run out.
    bool UpdateCountdown(CharacterUnitModel* unit);
    void OnPlus();
    void OnMinus();
    void OnUseItems();
    void ConfirmUse();
    void OnFinishConfirm();
    void OnFinish();
    static void ClosePanel();

    // The boost item held for the unit's rank: -1 without an entry.
    static int32_t HeldItems(CharacterUnitModel* unit);
    // Seconds left on the unit's timer.
    static double RemainingSeconds(CharacterUnitModel* unit);

    CV_CLASS(TimerBoostPanel, PopupScreenComponent, CV_SERIALIZED(unitKey),
             CV_NONSERIALIZED(countdownLabel, ownedLabel, selectedLabel, amountLabel, itemIcon, plusSprite, oneSecond,
                              countdownRoutine, ownedCount, selectedCount, foundParts),
             CV_METHODS(Awake, OnEnable, OnDisable, FindParts, Setup, OnShow, OnHide, RefreshSelection, OnPlus, OnMinus,
                        OnUseItems, ConfirmUse, OnFinishConfirm, OnFinish));

private:
    void ShowSelection(const BoostSelection& selection);
    BoostSelection CurrentSelection(CharacterUnitModel* unit) const;
    static cv::Coroutine CountdownRoutine(TimerBoostPanel* panel);
};
}  // namespace Game
