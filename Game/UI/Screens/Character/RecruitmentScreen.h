#pragma once
// The recruitment screen (`RecruitmentScreen`, placed on its own interface object, no popup id):
// the player's two candidate slots with their prices, the refresh-ticket count and countdown, the
// unit picker that assigns an own unit to a candidate (player action 47), the candidate refresh
// (50) and the purchases at the current (48, first currency) or the fixed price (49, second
// currency). The decisions without widgets are RecruitmentSlotRules'; the slots are the profile's
// recruitment record (UserProfile's recruitment accessors, answer 1212).
//
// Widget tree (children by index, the rest by name):
//   screen: child 0 the slot panel, child 1 the picker panel; "TimedBadge" (optional).
//   slot panel: child 0 the row that holds the two slot items; child 1 the ticket area (child 0
//     its count label, "TicketWait" the countdown label); "RefreshButton".
//   picker panel: child 0 the scroll view, whose child 0 holds the wrap content with the eight
//     pooled picker items; "Selection" (child 0 the confirm button), "NothingToChoose",
//     "PickerGuide" (the guide's target).
//   slot item: an IntTag (the slot index); child 0 "Picture" (a UITexture); child 1 the info:
//     child 0 holds the name label, the rank sprite and the level label; "SlotPart",
//     "AssignButton" (child 0 its assignments-left label), "CurrentPrice", "FixedPrice",
//     "DetailButton", "BuyFixedButton", "BuyCurrentButton".
//   picker item: a LongTag (the unit key) and a UIButton; child 0 its picture (UITexture); child 1
//     hidden on each fill; child 3: rank sprite, rating label, affinity label, level label; child
//     4 the mark (child 0 the selection highlight, child 1 the already-assigned stamp).
//   priceBalloon: child 0 the amount label ("-" and the drop), child 1 the text label.
//
// Every dialog hides the slot parts first and its cancel shows them again. A failed request
// redraws the screen (Refresh). The ticket countdown runs while the tickets are below the most
// held and reads the server's clock (UserProfile::GetTicketWait). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/AudioClasses.h"

namespace NGUI
{
class UILabel;
}

namespace Game
{
class UserValueRecord;
class SlotUpdateRecord;

// The slot update of an assignment's answer (the JSON text in its third field): the slot, its
// assignments left, its current price, its third value (only compared) and the result's number
// (its text is "<result>_recruit_result").
class RecruitmentSlotUpdate final : public System::Object
{
public:
    int32_t slotIndex = 0;
    int32_t assignsLeft = 0;
    int32_t price = 0;
    int32_t third = 0;
    int32_t result = 0;
    // The profile's update record of the same values.
    SlotUpdateRecord* AsSlotUpdate() const;
    CV_CLASS(RecruitmentSlotUpdate, System::Object, CV_SERIALIZED(slotIndex, assignsLeft, price, third, result));
};

// One row of the unit picker: a roster unit and its affinity with the candidate (3 best, 2, 1, 0,
// -1 none).
class RecruitmentPickerEntry final : public System::Object
{
public:
    CharacterUnitModel* unit = nullptr;
    int32_t rank = -1;

    RecruitmentPickerEntry() = default;
    RecruitmentPickerEntry(int32_t candidateCharacterId, CharacterUnitModel* pickedUnit);
    // 1 when the other comes first, -1 when this one does, 0 when equal (rank, then stat total).
    int32_t CompareTo(RecruitmentPickerEntry* other) const;
    // The affinity's label key; the empty text for -1.
    static cv::Str RankKey(int32_t rank);
    // The affinity of a unit with a candidate character: 3 for the same character, 2 for the same
    // class family, else the grade the pair table gives the two families ("<candidate
    // family>_<unit family>"), -1 without a row (or without the character or class rows).
    static int32_t AffinityRank(int32_t candidateCharacterId, CharacterUnitModel* unit);

    CV_CLASS(RecruitmentPickerEntry, System::Object, CV_NONSERIALIZED(unit, rank));
};

class RecruitmentScreen final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kGuideId = 15;
    static constexpr int32_t kPickerItemCount = 8;
    static constexpr int32_t kSlotItemCount = 2;
    static constexpr int32_t kBoughtState = 2;
    static constexpr int32_t kOpenState = 1;
    // The roster's room check before a purchase (a character joins).
    static constexpr int32_t kCharacterKind = 51;
    // The paid refresh's price: the parameter table's value under this key.
    static constexpr char16_t kPaidRefreshPriceKey[] = u"recruit_refresh_price";
    static constexpr char16_t kTicketCountKey[] = u"recruit_ticket_count";
    static constexpr char16_t kLevelFormatKey[] = u"recruit_level_format";
    static constexpr char16_t kAssignsLeftKey[] = u"recruit_assigns_left";
    static constexpr char16_t kChooseUnitKey[] = u"msg_recruit_choose_unit";
    static constexpr char16_t kCannotAssignKey[] = u"msg_recruit_cannot_assign";
    static constexpr char16_t kBuyKey[] = u"recruit_buy_confirm";
    static constexpr char16_t kResultKeySuffix[] = u"_recruit_result";
    static constexpr char16_t kNameKeySuffix[] = u"_name";
    static constexpr char16_t kRankSpritePrefix[] = u"rank_";
    static constexpr char16_t kPickerLevelPrefix[] = u"Lv";
    static constexpr char16_t kPriceDropPrefix[] = u"-";
    static constexpr char16_t kPicturePrefix[] = u"Characters/";
    // The affinity labels' keys, ranks 0 to 3 (the pair table's grades are the same texts).
    static constexpr char16_t kRank0Key[] = u"affinity_poor";
    static constexpr char16_t kRank1Key[] = u"affinity_fair";
    static constexpr char16_t kRank2Key[] = u"affinity_good";
    static constexpr char16_t kRank3Key[] = u"affinity_best";

    // Set on the object.
    VexraEngine::GameObject* slotItemPrefab = nullptr;
    VexraEngine::GameObject* pickerItemPrefab = nullptr;
    VexraEngine::GameObject* emptyNotice = nullptr;
    // The marker and the balloon are game objects (the prefab's references name objects).
    VexraEngine::GameObject* changeMarker = nullptr;
    VexraEngine::GameObject* priceBalloon = nullptr;
    VexraEngine::AudioClip* assignClip = nullptr;

    VexraEngine::Transform* slotPanel = nullptr;
    VexraEngine::Transform* pickerPanel = nullptr;
    NGUI::UIWrapContent* pickerWrap = nullptr;
    int32_t filledSlotCount = 2;
    int64_t selectedUnitId = 0;
    VexraEngine::Transform* selectedMarker = nullptr;
    // The ticket countdown runs (started by Refresh below the most tickets; OpenPicker pauses it
    // without clearing this, so a redraw does not restart it until the screen is enabled again).
    bool countdownRunning = false;
    bool countdownPaused = false;
    float nextCountdownStep = 0.0f;
    VexraEngine::Coroutine* assignEffectRoutine = nullptr;
    cv::List<CharacterUnitModel*>* slotModels = nullptr;
    cv::List<VexraEngine::GameObject*>* slotParts = nullptr;
    int32_t guideStep = 0;
    cv::List<RecruitmentPickerEntry*>* pickerEntries = nullptr;
    int32_t currentSlot = 0;
    // The price read when the current-price dialog opened.
    int32_t keptPrice = 0;
    // Run once by the next OnEnable (the assignment's effect after the result popup).
    cv::Delegate<void()>* pendingOnEnable = nullptr;
    // The last assignment's count-down (old and new price) for the slot: the scripted run reads it.
    int32_t lastOldPrice = 0;
    int32_t lastNewPrice = 0;

    RecruitmentScreen();
    void Awake();
    void OnEnable();
    void OnDisable();
    void Update();

    // --- Slots, tickets and guide -------------------------------------------------------------
    void Refresh();
    void BuildSlotModels();
    // True when the tickets are full.
    bool RefreshTicketLabel();
    void ShowSlotParts();
    void HideSlotParts();
    void NextGuideStep();
    void OnClickDetail();
    VexraEngine::Transform* BalloonTransform() const;
    VexraEngine::Transform* MarkerTransform() const;
    // The slot item of an index (child of the slot row), null when missing.
    VexraEngine::Transform* SlotItem(int32_t index);

    // --- The unit picker ------------------------------------------------------------------------
    void OnClickAssign();
    void OpenPicker();
    void OnInitializePickerItem(VexraEngine::GameObject* item, int32_t wrapIndex, int32_t realIndex);
    void OnClickPickerItem();
    void OnClickConfirmAssign();
    void OnAssignSucceeded(UserValueRecord* reply);
    void StartAssignEffect(int32_t slot, int32_t oldPrice, int32_t newPrice, bool changed);

    // --- Refresh and purchases ------------------------------------------------------------------
    void OnClickRefresh();
    void OnConfirmTicketRefresh();
    void OnConfirmPaidRefresh();
    void SendRefresh(bool paid);
    void OnClickBuyFixed();
    void OnClickBuyCurrent();
    void ConfirmBuyFixed();
    void ConfirmBuyCurrent();
    void OnBuySucceeded(UserValueRecord* reply);
    void OnRequestFailed(UserValueRecord* reply);
    static int32_t PaidRefreshPrice();

    CV_CLASS(RecruitmentScreen, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(slotItemPrefab, pickerItemPrefab, emptyNotice, changeMarker, priceBalloon, assignClip),
             CV_NONSERIALIZED(slotPanel, pickerPanel, pickerWrap, filledSlotCount, selectedUnitId, selectedMarker,
                              countdownRunning, countdownPaused, nextCountdownStep, assignEffectRoutine, slotModels,
                              slotParts, guideStep, pickerEntries, currentSlot, keptPrice, pendingOnEnable,
                              lastOldPrice, lastNewPrice),
             CV_METHODS(Awake, OnEnable, OnDisable, Update, Refresh, ShowSlotParts, NextGuideStep, OnClickDetail,
                        OnClickAssign, OnClickPickerItem, OnClickConfirmAssign, OnClickRefresh,
                        OnConfirmTicketRefresh, OnConfirmPaidRefresh, OnClickBuyFixed, OnClickBuyCurrent,
                        ConfirmBuyFixed, ConfirmBuyCurrent));

private:
    void RedrawSlot(int32_t index, VexraEngine::Transform* item);
    void TickCountdown();
    NGUI::UILabel* CountdownLabel();
    int32_t FirstOpenSlot();
    bool Send(UserValueRecord* record, void (RecruitmentScreen::*onDone)(UserValueRecord*));
};

void RegisterRecruitmentClasses(cv::Image* image);
}  // namespace Game
