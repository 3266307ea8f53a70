#pragma once
// Popups 57 and 13: a unit's rank (its band, 1..5) promoted by one (player action 40) and its level
// cap raised by one step up to the band's highest cap (the band row's capMax; action 39), each for
// a first-currency cost and a material cost, and each pointing to the other when its own action
// is not the next one. PopupManager::ShowPopup57(unit) and ShowPopup13(unit) hand them the unit
// ("PromotionPopup.Setup", "LevelCapPopup.Setup") after showing them.
//
// Client checks end in a message box with their key and send nothing; the currency and material
// checks are RewardKinds::Apply's (it shows the shortage); a cost outside the currency range (a
// negative price or amount from patched rows) refuses with the currency shortage message. While
// an action is in flight its confirm is refused. A reply without its values is logged and changes
// nothing. Main thread only.
//
// Popup 57: child 0 the rank view (child 0 the current rank, child 1 the next: each child 0 the
// picture, child 1 the star bar, 80 px a star), child 1 the cost view (child 0 the material amount
// label with its icon as child 0, child 1 the currency cost label).
// Popup 13: child 0 the cap view (child 0 → child 1 the current cap, child 1 → child 1 the next
// cap), child 1 the cost view as popup 57's, child 2 the unit view (child 1 the level label with
// the cap label as its child 0, child 2 the level progress, child 3 the rank sprite, child 4 the
// class name, child 5 the class icon, child 6 the unit's text).
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class CharacterRankRecord;
class UpgradeCostRecord;
class ServerRequest;

// What the two popups share: the band's highest cap, the amount text and the cost colour.
struct UnitRankParts
{
    static constexpr int32_t kStarWidth = 80;
    static constexpr char16_t kShortAmountPrefix[] = u"[ff0000]";
    static constexpr char16_t kEnoughAmountPrefix[] = u"[ffffff]";
    static constexpr char16_t kAmountSeparator[] = u"/";
    static constexpr char16_t kInFlightKey[] = u"msg_request_in_progress";
    // The capMax of the band row numbered rank; 0 without the row.
    static int32_t BandMax(int32_t rank);
    // prefix + owned + separator + required, the prefix the short one while owned < required.
    static cv::Str AmountText(int32_t owned, int32_t required);
    // Green when the balance pays the cost (equal included), else red.
    static bool CostAffordable(int32_t cost, int32_t balance) { return cost <= balance; }
};

class PromotionPopup final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 57;
    static constexpr int32_t kPromoteCode = 40;
    static constexpr char16_t kSetupCall[] = u"PromotionPopup.Setup";
    static constexpr char16_t kCapNotFullKey[] = u"msg_promotion_cap_not_full";
    static constexpr char16_t kGoToCapKey[] = u"promotion_go_to_cap";
    static constexpr char16_t kLevelNotFullKey[] = u"msg_promotion_level_not_full";
    static constexpr char16_t kPromoteKey[] = u"promotion_confirm";

    VexraEngine::Transform* rankView = nullptr;
    VexraEngine::Transform* costView = nullptr;
    CharacterUnitModel* unit = nullptr;
    bool promoteInFlight = false;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Awake();
    void Setup(CharacterUnitModel* target);
    void Refresh();
    void OnRefresh() { Refresh(); }
    void OnClickPromote();
    void ConfirmPromote();
    void OpenLevelCapPopup();
    void OnPromoteSucceeded(ServerRequest* reply);
    // The promotion row of the rank and the unit's class family; null without one.
    static CharacterRankRecord* CostRow(CharacterUnitModel* unit);

    CV_CLASS(PromotionPopup, PopupScreenComponent, CV_NONSERIALIZED(rankView, costView, unit, promoteInFlight),
             CV_METHODS(Awake, Refresh, OnRefresh, OnClickPromote, ConfirmPromote, OpenLevelCapPopup));
};

class LevelCapPopup final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 13;
    static constexpr int32_t kRaiseCapCode = 39;
    static constexpr char16_t kSetupCall[] = u"LevelCapPopup.Setup";
    static constexpr char16_t kHighestCapKey[] = u"msg_level_cap_highest";
    static constexpr char16_t kCapFullKey[] = u"msg_level_cap_full";
    static constexpr char16_t kGoToPromotionKey[] = u"level_cap_go_to_promotion";
    static constexpr char16_t kRaiseCapKey[] = u"level_cap_confirm";
    static constexpr char16_t kCapPrefix[] = u"/";
    static constexpr char16_t kNextCapSeparator[] = u" / ";
    static constexpr char16_t kProgressFormat[] = u"{0:F1}";
    static constexpr char16_t kProgressSuffix[] = u"%";
    static constexpr char16_t kRankSpritePrefix[] = u"rank_";
    static constexpr int32_t kHighestRank = 5;

    VexraEngine::Transform* capView = nullptr;
    VexraEngine::Transform* costView = nullptr;
    VexraEngine::Transform* unitView = nullptr;
    CharacterUnitModel* unit = nullptr;
    bool raiseInFlight = false;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Awake();
    void Setup(CharacterUnitModel* target);
    void Refresh();
    void OnRefresh() { Refresh(); }
    void OnClickRaiseCap();
    void ConfirmRaiseCap();
    void OpenPromotionPopup();
    void OnRaiseCapSucceeded(ServerRequest* reply);
    static UpgradeCostRecord* CostRow(int32_t rank);

    CV_CLASS(LevelCapPopup, PopupScreenComponent, CV_NONSERIALIZED(capView, costView, unitView, unit, raiseInFlight),
             CV_METHODS(Awake, Refresh, OnRefresh, OnClickRaiseCap, ConfirmRaiseCap, OpenPromotionPopup));
};
}  // namespace Game
