/*
 * Fills two popups for one unit, one raising its rank and one its level cap, and carries each
 * action from the button to the server's answer. ReceiveCall hands the unit to Setup, which stores
 * it and redraws; a click checks rank, cap and level and opens a confirm box, and confirming takes
 * the costs and sends the action. The unit is changed in the success handlers, from the numbers in
 * the reply. An in-flight flag in each popup spans the time from send to answer, and the helpers
 * at the top are shared by both.
 */
#include "Game/UI/Screens/Character/UnitRankPopups.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Rewards/RewardDisplay.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
const ColorRGBAf kRankCostShort(1.0f, 0.0f, 0.0f, 1.0f);
const ColorRGBAf kRankCostEnough(0.0f, 1.0f, 0.0f, 1.0f);

// Skips a label that is not live, so callers can pass the result of PartAt straight in without a
// check of their own. The two sprite helpers below follow the same rule.
void RankPopupText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}

void RankPopupSprite(NGUI::UISprite* sprite, cv::Str name)
{
    if (ScreenParts::IsLive(sprite))
        sprite->set_spriteName(name);
}

void RankPopupWidth(NGUI::UISprite* sprite, int32_t width)
{
    if (ScreenParts::IsLive(sprite))
        sprite->set_width(width);
}

// A missing unit gives 0, which is below the lowest band, 1.
int32_t RankOf(CharacterUnitModel* unit) { return unit != nullptr ? unit->GetBand() : 0; }

// The unit a "Setup" call carries; null (logged) for anything else.
CharacterUnitModel* RankPopupUnitArg(cv::Array<System::Object*>* args, const char* popup)
{
    // On a null result the callers skip Setup, so a popup keeps the unit it already had.
    auto* unit = cv::As<CharacterUnitModel>(ScreenParts::ArgAt(args, 0));
    if (unit == nullptr)
        GameLog::Error(cv::Format(CV_LIT(u"{0} was opened without a unit"), cv::Str(popup)));
    return unit;
}

// The cost view: the material amount against the required one with the material's icon, and the
// currency cost coloured by the balance.
void ShowRankCost(VexraEngine::Transform* costView, cv::Str kindName, cv::Str materialKey, int32_t required,
                  int32_t price)
{
    // The owned count is read again at each draw, so the text and its colour follow the inventory
    // as it stands when Refresh runs.
    const int32_t owned = MaterialInventory::get_Instance()->GetValueByKey(materialKey);
    auto* amount = ScreenParts::PartAt<NGUI::UILabel>(costView, {0});
    RankPopupText(amount, UnitRankParts::AmountText(owned, required));
    RankPopupSprite(ScreenParts::PartAt<NGUI::UISprite>(costView, {0, 0}), RewardDisplay::GetIconSprite(kindName, materialKey));
    auto* cost = ScreenParts::PartAt<NGUI::UILabel>(costView, {1});
    RankPopupText(cost, cv::DecimalText(price));
    // The colour needs its own live check because set_color is called on the label directly and
    // not through a helper. A price of 500 against a balance of 500 is green, against 499 it is
    // red.
    if (ScreenParts::IsLive(cost))
        cost->set_color(UnitRankParts::CostAffordable(price, UserProfile::get_Instance()->GetProfileNumberB())
                            ? kRankCostEnough
                            : kRankCostShort);
}

// Both costs taken through the reward checks (each shows its own shortage); a negative price or
// amount is outside the currency range and refused with the currency shortage message.
bool PayRankCosts(int32_t price, cv::Str kindName, cv::Str materialKey, int32_t required)
{
    // Both values are negated below, so a negative one would turn a charge into a gain: a price of
    // -100 would be applied as +100. This test has to come before the first Apply.
    if (price < 0 || required < 0)
    {
        MessageBoxManager::ShowMessageKey(RewardKinds::InsufficientCoinKey());
        return false;
    }
    // The currency goes first, and a refusal ends the method before the material is touched.
    if (!RewardKinds::Apply(RewardKinds::kCoin, nullptr, -price, true))
        return false;
    return RewardKinds::Apply(UiNameCode::FromName(kindName), materialKey.Get(), -required, true);
}

// The value of a reply text, false (logged) when it is missing or no number.
bool RankReplyNumber(cv::Str text, const char* what, int32_t& value)
{
    // A text that cannot be converted ends up in the same place as a missing one: the exception is
    // swallowed, the error below is logged and value keeps what it held.
    try
    {
        if (!text.IsNull() && text.Length() > 0)
        {
            value = ValueConvert::ToInt(text.Get());
            return true;
        }
    }
    catch (System::Exception*)
    {
    }
    GameLog::Error(cv::Format(CV_LIT(u"The answer has no {0}; nothing changed"), cv::Str(what)));
    return false;
}
}  // namespace

int32_t UnitRankParts::BandMax(int32_t rank)
{
    // Callers compare a cap with this result, so the 0 for a missing row makes a cap of 0 or more
    // count as full.
    LevelBandRecord* band = MasterDataRegistry::get_Instance()->get_LevelBandTable()->GetByNumber(rank);
    return band != nullptr ? band->capMax : 0;
}

cv::Str UnitRankParts::AmountText(int32_t owned, int32_t required)
{
    // The prefix is an NGUI colour code inside the text, so the label needs no colour call. Owning
    // 3 of 5 gives "[ff0000]3/5", owning 5 of 5 gives "[ffffff]5/5".
    return cv::ConcatParts({owned < required ? CV_LIT(kShortAmountPrefix) : CV_LIT(kEnoughAmountPrefix),
                            cv::DecimalDigits(owned), CV_LIT(kAmountSeparator), cv::DecimalDigits(required)});
}

// --- Popup 57 ---------------------------------------------------------------------------------------

void PromotionPopup::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call == cv::Str(CV_LIT(kSetupCall)))
        if (CharacterUnitModel* target = RankPopupUnitArg(args, "The promotion popup"))
            Setup(target);
}

void PromotionPopup::Awake()
{
    // The views are found by child position, so reordering the popup's children breaks Refresh,
    // which reads its parts through these two.
    rankView = ScreenParts::ChildAt(get_transform(), 0);
    costView = ScreenParts::ChildAt(get_transform(), 1);
}

void PromotionPopup::Setup(CharacterUnitModel* target)
{
    unit = target;
    Refresh();
}

CharacterRankRecord* PromotionPopup::CostRow(CharacterUnitModel* unit)
{
    // A null unit or a unit without a class row ends here with null, and ConfirmPromote relies on
    // that to cover a null unit.
    CharacterClassRecord* classRow = unit != nullptr ? unit->get_ClassRecord() : nullptr;
    if (classRow == nullptr)
        return nullptr;
    const int32_t rank = RankOf(unit);
    // Scans the whole table and takes the first row matching both the rank and the class family;
    // null rows are passed over.
    for (CharacterRankRecord* row : *MasterDataRegistry::get_Instance()->get_CharacterRankTable()->GetAll())
        if (row != nullptr && row->band == rank && row->familyKey == classRow->familyKey)
            return row;
    return nullptr;
}

void PromotionPopup::Refresh()
{
    if (unit == nullptr)
        return;
    const int32_t rank = RankOf(unit);
    // The star bar shows the rank through its width, at 80 pixels a star. For rank 3 the current
    // bar is 240 wide and the next one 320.
    RankPopupWidth(ScreenParts::PartAt<NGUI::UISprite>(rankView, {0, 1}), UnitRankParts::kStarWidth * rank);
    RankPopupWidth(ScreenParts::PartAt<NGUI::UISprite>(rankView, {1, 1}),
                   UnitRankParts::kStarWidth * rank + UnitRankParts::kStarWidth);
    CharacterRankRecord* row = CostRow(unit);
    // Without a cost row the star bars are already updated, but the cost view keeps its earlier
    // content.
    if (row == nullptr)
        return;
    ShowRankCost(costView, row->materialKind, row->materialKey, row->materialCount, row->price);
}

void PromotionPopup::OnClickPromote()
{
    if (unit == nullptr)
        return;
    if (promoteInFlight)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(UnitRankParts::kInFlightKey));
        return;
    }
    const int32_t rank = RankOf(unit);
    const int32_t bandMax = UnitRankParts::BandMax(rank);
    const int32_t cap = unit->GetLevelCap();
    // The cap is tested before the level, because a full level means little while the cap itself
    // can still rise. With a band maximum of 40, a unit at level 30 and cap 30 is sent to the cap
    // popup, one at level 35 and cap 40 is told to level up, and one at 40 and 40 reaches the
    // confirm box.
    if (cap < bandMax)
    {
        MessageBoxManager::Show(3, cv::Format(Localization::Get(CV_LIT(kCapNotFullKey)), bandMax, cap),
                                cv::Bind<&PromotionPopup::OpenLevelCapPopup>(this), nullptr, cv::EmptyString(),
                                Localization::Get(CV_LIT(kGoToCapKey)), cv::EmptyString(), cv::EmptyString());
        return;
    }
    if (unit->GetLevel() < cap)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kLevelNotFullKey));
        return;
    }
    CharacterRankRecord* row = CostRow(unit);
    if (row == nullptr)
        return;
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(kPromoteKey)), cv::Bind<&PromotionPopup::ConfirmPromote>(this),
                            nullptr, RewardDisplay::GetIconSprite(row->materialKind, row->materialKey),
                            cv::DecimalText(row->materialCount), cv::EmptyString(), cv::EmptyString());
}

void PromotionPopup::OpenLevelCapPopup() { PopupManager::GetInstance()->ShowPopup13(unit); }

void PromotionPopup::ConfirmPromote()
{
    // The flag is tested again because the click's own test ran before the box opened, and an
    // action may have been sent since then.
    if (promoteInFlight)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(UnitRankParts::kInFlightKey));
        return;
    }
    // The cost row is looked up afresh from the unit's present rank, not carried over from the
    // click. A null unit yields no row, so unit can be used below.
    CharacterRankRecord* row = CostRow(unit);
    if (row == nullptr || !PayRankCosts(row->price, row->materialKind, row->materialKey, row->materialCount))
        return;
    // Set before the send, so that an answer arriving during the call finds the flag up and can
    // clear it.
    promoteInFlight = true;
    PromotionPopup* self = this;
    // The popup may be destroyed before the failure arrives, so the lambda tests that it is live
    // before it writes to it.
    auto* failed = RequestListener::FromLambda([self](ServerRequest*) {
        if (ScreenParts::IsLive(self))
            self->promoteInFlight = false;
    });
    // A false result drops the flag at once, so the player can try again.
    if (!RewardManager::get_Instance()->SendUserAction(
            UserValueRecord::Make(kPromoteCode, {cv::DecimalText(unit->GetUnitKey())}),
            cv::Bind<&PromotionPopup::OnPromoteSucceeded>(this), failed, 1))
        promoteInFlight = false;
}

void PromotionPopup::OnPromoteSucceeded(ServerRequest* reply)
{
    promoteInFlight = false;
    UserValueRecord* record = RewardManager::ReadActionRecord(reply);
    int32_t newRank = 0, newCap = 0, points = 0;
    // All three numbers are read before the unit is touched. The tests stop at the first failure,
    // so a reply with a good rank but no points leaves rank, cap and points alone.
    if (record == nullptr || unit == nullptr || !RankReplyNumber(record->text2, "new rank", newRank) ||
        !RankReplyNumber(record->text3, "new level cap", newCap) || !RankReplyNumber(record->text4, "points", points))
        return;
    unit->SetBandAndCap(newRank, newCap, true);
    const int32_t characterId = unit->get_UnitData() != nullptr ? unit->get_UnitData()->characterId : 0;
    CharacterBondManager* bonds = CharacterBondManager::get_Instance();
    // The old points must be read before SetBondPoints overwrites them, since popup 18 is given
    // the old value along with the updated unit.
    const int32_t old = bonds->GetBondPoints(characterId);
    bonds->SetBondPoints(characterId, points);
    PopupManager::GetInstance()->ShowPopup18(cv::BoxValue<int32_t>(2), cv::BoxValue<int32_t>(old), unit);
}

// --- Popup 13 ---------------------------------------------------------------------------------------

void LevelCapPopup::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call == cv::Str(CV_LIT(kSetupCall)))
        if (CharacterUnitModel* target = RankPopupUnitArg(args, "The level cap popup"))
            Setup(target);
}

void LevelCapPopup::Awake()
{
    // As in the other popup, child order decides which view is which.
    capView = ScreenParts::ChildAt(get_transform(), 0);
    costView = ScreenParts::ChildAt(get_transform(), 1);
    unitView = ScreenParts::ChildAt(get_transform(), 2);
}

void LevelCapPopup::Setup(CharacterUnitModel* target)
{
    unit = target;
    Refresh();
}

UpgradeCostRecord* LevelCapPopup::CostRow(int32_t rank)
{
    // Unlike the promotion's lookup, the rank alone selects the row; the unit's class plays no
    // part. The first match wins.
    for (UpgradeCostRecord* row : *MasterDataRegistry::get_Instance()->get_UpgradeCostTable()->GetAll())
        if (row != nullptr && row->grade == rank)
            return row;
    return nullptr;
}

void LevelCapPopup::Refresh()
{
    if (unit == nullptr)
        return;
    const int32_t rank = RankOf(unit);
    const int32_t bandMax = UnitRankParts::BandMax(rank);
    const int32_t cap = unit->GetLevelCap();
    // A full cap leaves nothing to raise here, so the player gets a message and this popup is
    // closed. Ranks 1 to 4 are offered the promotion popup; rank 5 has no further rank and just
    // gets the notice.
    if (cap >= bandMax)
    {
        if (rank > 4)
            MessageBoxManager::ShowMessageKey(CV_LIT(kHighestCapKey));
        else
            MessageBoxManager::Show(3, Localization::Get(CV_LIT(kCapFullKey)),
                                    cv::Bind<&LevelCapPopup::OpenPromotionPopup>(this), nullptr, cv::EmptyString(),
                                    Localization::Get(CV_LIT(kGoToPromotionKey)), cv::EmptyString(), cv::EmptyString());
        PopupManager::GetInstance()->ClosePopup(kPopupId, false);
    }
    auto* level = ScreenParts::PartAt<NGUI::UILabel>(unitView, {1});
    RankPopupText(level, cv::DecimalText(unit->GetLevel()));
    RankPopupText(ScreenParts::PartAt<NGUI::UILabel>(unitView, {1, 0}),
                  cv::ConcatParts({CV_LIT(kCapPrefix), cv::DecimalDigits(cap)}));
    RankPopupSprite(ScreenParts::PartAt<NGUI::UISprite>(unitView, {3}),
                    cv::ConcatParts({CV_LIT(kRankSpritePrefix), cv::DecimalDigits(rank)}));
    RankPopupText(ScreenParts::PartAt<NGUI::UILabel>(unitView, {4}), Localization::Get(unit->GetClassTextKey()));
    CharacterClassRecord* classRow = unit->get_ClassRecord();
    RankPopupSprite(ScreenParts::PartAt<NGUI::UISprite>(unitView, {5}),
                    classRow != nullptr ? cv::DecimalText(classRow->id) : cv::Str(cv::EmptyString()));
    RankPopupText(ScreenParts::PartAt<NGUI::UILabel>(unitView, {6}), unit->GetDisplayText());
    // The progress is a fraction turned into a percentage with one decimal: 0.456 is shown as
    // "45.6%".
    RankPopupText(ScreenParts::PartAt<NGUI::UILabel>(unitView, {2}),
                  cv::ConcatParts({cv::StringFormat(cv::Str(CV_LIT(kProgressFormat)), cv::BoxValue(unit->GetLevelProgress() * 100.0f)),
                                   CV_LIT(kProgressSuffix)}));
    RankPopupText(ScreenParts::PartAt<NGUI::UILabel>(capView, {0, 1}), cv::DecimalText(cap));
    // Shows the next cap against the band's maximum: cap 30 with a maximum of 40 gives "31 / 40".
    // The sum is done in 64 bits so that adding 1 cannot overflow.
    RankPopupText(ScreenParts::PartAt<NGUI::UILabel>(capView, {1, 1}),
                  cv::ConcatParts({cv::DecimalDigits(static_cast<int64_t>(cap) + 1), CV_LIT(kNextCapSeparator),
                                   cv::DecimalDigits(bandMax)}));
    UpgradeCostRecord* row = CostRow(rank);
    if (row == nullptr)
        return;
    ShowRankCost(costView, row->materialKind, row->materialKey, row->materialCount, row->price);
}

void LevelCapPopup::OnClickRaiseCap()
{
    if (unit == nullptr)
        return;
    if (raiseInFlight)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(UnitRankParts::kInFlightKey));
        return;
    }
    const int32_t rank = RankOf(unit);
    // The row is needed for the icon and amount in the confirm box, so without one the click ends
    // with no message.
    UpgradeCostRecord* row = CostRow(rank);
    if (row == nullptr)
        return;
    // The cap is compared again at the click, as it may have changed since the last Refresh. When
    // it is full the message depends on the rank, as in Refresh.
    if (unit->GetLevelCap() < UnitRankParts::BandMax(rank))
        MessageBoxManager::Show(2, Localization::Get(CV_LIT(kRaiseCapKey)), cv::Bind<&LevelCapPopup::ConfirmRaiseCap>(this),
                                nullptr, RewardDisplay::GetIconSprite(row->materialKind, row->materialKey),
                                cv::DecimalText(row->materialCount), cv::EmptyString(), cv::EmptyString());
    else
        MessageBoxManager::ShowMessageKey(rank > 4 ? CV_LIT(kHighestCapKey) : CV_LIT(kCapFullKey));
}

void LevelCapPopup::OpenPromotionPopup() { PopupManager::GetInstance()->ShowPopup57(unit); }

void LevelCapPopup::ConfirmRaiseCap()
{
    if (raiseInFlight)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(UnitRankParts::kInFlightKey));
        return;
    }
    // The unit is tested here because this CostRow takes a rank: a null unit would otherwise be
    // looked up as rank 0, and the send below needs the unit itself.
    UpgradeCostRecord* row = unit != nullptr ? CostRow(RankOf(unit)) : nullptr;
    if (row == nullptr || !PayRankCosts(row->price, row->materialKind, row->materialKey, row->materialCount))
        return;
    // Same order as the promotion: flag up, then send, with the flag lowered by either answer or
    // by a refused send.
    raiseInFlight = true;
    LevelCapPopup* self = this;
    auto* failed = RequestListener::FromLambda([self](ServerRequest*) {
        if (ScreenParts::IsLive(self))
            self->raiseInFlight = false;
    });
    if (!RewardManager::get_Instance()->SendUserAction(
            UserValueRecord::Make(kRaiseCapCode, {cv::DecimalText(unit->GetUnitKey())}),
            cv::Bind<&LevelCapPopup::OnRaiseCapSucceeded>(this), failed, 1))
        raiseInFlight = false;
}

void LevelCapPopup::OnRaiseCapSucceeded(ServerRequest* reply)
{
    raiseInFlight = false;
    UserValueRecord* record = RewardManager::ReadActionRecord(reply);
    int32_t newCap = 0;
    // The reply carries its new cap in text2, while the promotion's reply has the rank there and
    // the cap in text3.
    if (record == nullptr || unit == nullptr || !RankReplyNumber(record->text2, "new level cap", newCap))
        return;
    // The old cap is kept before it is replaced, because popup 18 receives it for this action. The
    // leading 1 marks a cap raise where the promotion passes 2.
    const int32_t old = unit->GetLevelCap();
    unit->SetLevelCap(newCap, true);
    PopupManager::GetInstance()->ShowPopup18(cv::BoxValue<int32_t>(1), cv::BoxValue<int32_t>(old), unit);
}
}  // namespace Game
