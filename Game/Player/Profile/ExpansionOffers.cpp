/*
 * Offers the player the next step of a storage, either a capacity level or a tier, and carries the
 * purchase through to the stored result. Offer reads the current and next steps from the master
 * tables, fills in the currency and cost, and shows a box whose confirm button is bound to that
 * offer object. Confirming checks the currency and sends a user action holding the action code and
 * a kind text. The answer reaches a static handler that knows nothing of the offer, so it takes
 * the kind and new value from the response. Both offer classes share the box and purchase
 * templates and keep their answer callbacks in one static block.
 */
#include "Game/Player/Profile/ExpansionOffers.h"

#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Common/Localization.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Data/UiNameCode.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// The answer callbacks, one for each offer class, bound on the first purchase and reused for later
// ones.
struct OfferStatics
{
    RequestDone* capacityDone = nullptr;
    RequestDone* tierDone = nullptr;
};
OfferStatics& OfferState() { return cv::Statics<OfferStatics>(); }


// Whether the currency of the key may fall by the cost (the checks show the shortage message).
bool CanPay(cv::Str currencyKey, int32_t cost)
{
    UserProfile* profile = UserProfile::get_Instance();
    // Codes 1 and 2 are checked against the profile's two currencies; other codes go to the
    // general reward handling. The cost is negated because these calls take a change: a cost of
    // 300 asks about -300.
    switch (UiNameCode::FromName(currencyKey))
    {
    case 1:
        return profile->CanChangeCurrencyA(-cost);
    case 2:
        return profile->CanChangeCurrencyB(-cost);
    default:
        return RewardKinds::Apply(UiNameCode::FromName(currencyKey), nullptr, -cost, false);
    }
}

// The box of an offer: its text with the increase, the currency's name as the icon, the cost.
template <class TOffer>
System::Object* ShowOffer(TOffer* offer, cv::Str textKey, int32_t increase)
{
    // The key is turned into its code and back, so the box gets the name that belongs to the code.
    // The currency and cost must be set on the offer before this call, since the cost text is made
    // here.
    const int32_t code = UiNameCode::FromName(offer->currencyKey);
    return ShowMessageDialog(2, Localization::Format(textKey, increase), cv::Bind<&TOffer::ConfirmPressed>(offer), nullptr,
                             UiNameCode::ToName(code), cv::DecimalText(offer->cost), cv::EmptyString(), cv::EmptyString());
}

// The currency is checked at confirmation, not when the box is shown, so a player who cannot pay
// still sees the offer. The price is not part of the request: only the action and the kind text
// are sent. The callback slot is taken by reference so that the one bound here stays in the
// statics.
template <class TOffer>
bool SendPurchase(TOffer* offer, int32_t action, cv::Str kindText, RequestDone*& done)
{
    if (!CanPay(offer->currencyKey, offer->cost))
        return false;
    auto* record = cv::New<UserValueRecord>();
    record->SetA(action);
    record->SetB(kindText);
    if (done == nullptr)
        done = cv::BindStatic<&TOffer::OnResponse>();
    return RequestParams::Build(record, done);
}
}  // namespace

System::Object* CapacityExpansionOffer::Offer(int32_t kind)
{
    auto* offer = cv::New<CapacityExpansionOffer>();
    offer->kind = kind;
    if (kind == 2)
        return nullptr;
    int32_t increase = 0;
    if (kind == 0 || kind == 1)
    {
        UserProfile* profile = UserProfile::get_Instance();
        MasterDataRegistry* data = MasterDataRegistry::get_Instance();
        const int32_t current = kind == 1 ? profile->GetLevelB() : profile->GetLevelC();
        const int32_t max = kind == 1 ? UserProfile::GetMaxLevelB() : UserProfile::GetMaxLevelC();
        // A storage at its last step gets a notice in place of the box, and the caller receives
        // null.
        if (current >= max)
        {
            ShowMessageBoxKey(ExpansionMaxKey());
            return nullptr;
        }
        // Reads one level's row from the table of the chosen kind, B for kind 1 and C for kind 0.
        // Without a row it returns false and leaves the outputs untouched.
        auto step = [&](int32_t number, int32_t& capacity, cv::Str& priceKind, int32_t& price) {
            if (kind == 1)
            {
                LevelCostRecordB* row = data->get_LevelCostTableB()->GetByNumber(number);
                if (row == nullptr)
                    return false;
                capacity = row->capacity, priceKind = row->priceKind, price = row->price;
                return true;
            }
            LevelCostRecordC* row = data->get_LevelCostTableC()->GetByNumber(number);
            if (row == nullptr)
                return false;
            capacity = row->capacity, priceKind = row->priceKind, price = row->price;
            return true;
        };
        int32_t currentCapacity = 0, nextCapacity = 0, price = 0, unused = 0;
        cv::Str priceKind, unusedKind;
        // The current row supplies only its capacity; the price comes from the next row, as that
        // is the level being bought. If level 4 holds 50 and level 5 holds 55 at price 100, the
        // increase is 5 and the cost 100.
        if (!step(current, currentCapacity, unusedKind, unused) || !step(current + 1, nextCapacity, priceKind, price))
            return nullptr;
        increase = nextCapacity - currentCapacity;
        offer->currencyKey = priceKind;
        offer->cost = price;
    }
    return ShowOffer(offer, ExpansionTextKey(), increase);
}

bool CapacityExpansionOffer::Confirm()
{
    return SendPurchase(this, kActionCode, cv::DecimalText(kind), OfferState().capacityDone);
}

void CapacityExpansionOffer::OnResponse(UserValueRecord* response)
{
    if (response == nullptr)
        return;
    const int32_t kind = ValueConvert::ToInt(response->GetC().Get());
    const int32_t level = ValueConvert::ToInt(response->GetD().Get());
    if (kind == 1)
        UserProfile::get_Instance()->SetLevelB(level, true);
    else if (kind == 0)
        UserProfile::get_Instance()->SetLevelC(level, true);
    // An answer with another kind changes no level but still refreshes the popup; only a null
    // response skips this.
    GameUi::SendToPopup11(RefreshMessage());
}

System::Object* TierExpansionOffer::Offer(int32_t kind)
{
    auto* offer = cv::New<TierExpansionOffer>();
    offer->kind = kind;
    if (kind == 2)
        return nullptr;
    int32_t increase = 0;
    if (kind == 0 || kind == 1)
    {
        const int32_t current = kind == 1 ? UserProfile::GetTierB() : UserProfile::GetTierC();
        const int32_t max = kind == 1 ? UserProfile::GetMaxTierB() : UserProfile::GetMaxTierC();
        if (current >= max)
        {
            ShowMessageBoxKey(CapacityExpansionOffer::ExpansionMaxKey());
            return nullptr;
        }
        // Both kinds share one tier table and differ by column: kind 1 reads the B columns, and
        // kind 0, whose tier is C, reads the A columns.
        CostTierTableB* table = MasterDataRegistry::get_Instance()->get_CostTierTableB();
        CostTierRecordB* row = table->GetByNumber(current);
        CostTierRecordB* next = table->GetByNumber(current + 1);
        if (row == nullptr || next == nullptr)
            return nullptr;
        // Capacities are totals per tier, so the gain is the difference: from 100 to 120 shows 20.
        increase = kind == 1 ? next->capacityB - row->capacityB : next->capacityA - row->capacityA;
        offer->currencyKey = kind == 1 ? next->priceKindB : next->priceKindA;
        offer->cost = kind == 1 ? next->priceB : next->priceA;
    }
    return ShowOffer(offer, ExpansionTextKey(), increase);
}

bool TierExpansionOffer::Confirm()
{
    // The tier action numbers its kinds from 1: kind 0 is sent as "1" and kind 1 as "2".
    // OnResponse expects the same numbering, so the two must change together.
    return SendPurchase(this, kActionCode, cv::DecimalText(kind + 1), OfferState().tierDone);
}

void TierExpansionOffer::OnResponse(UserValueRecord* response)
{
    if (response == nullptr)
        return;
    const int32_t kind = ValueConvert::ToInt(response->GetB().Get());
    const int32_t value = ValueConvert::ToInt(response->GetC().Get());
    if (kind == 2)
        UserProfile::SetTierB(value);
    else if (kind == 1)
        UserProfile::SetTierC(value);
    GameUi::SendToPopup11(RefreshMessage());
}
}  // namespace Game
