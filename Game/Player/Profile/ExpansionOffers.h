#pragma once
// The offers that expand a storage: one level of a storage's capacity (CapacityExpansionOffer:
// kind 0 the first storage's level C, kind 1 the second's level B) or one storage tier
// (TierExpansionOffer: kind 0 tier C, kind 1 tier B), each shown as a confirmation box with the
// next step's price; confirming checks the currency and sends the purchase as a user action
// (code 6 for a level, 70 for a tier); the server's answer sets the new level or tier and tells the
// list popup (11) to refresh. The box's text is the localised text of the offer's key with the
// increase in its one placeholder.
//
//     // The UI's box (a MessageDialog; null when none is shown): its confirm button runs the
//     // offer's ConfirmPressed.
//     System::Object* box = Game::UserProfile::get_Instance()->OfferCapacityExpansion(0);
//
// A storage at its last level or tier shows ExpansionMaxKey and offers nothing; a missing level
// row ends the offer without a box. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Results/UserValueRecord.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class CapacityExpansionOffer final : public System::Object
{
public:
    static constexpr int32_t kActionCode = 6;

    cv::Str currencyKey = cv::EmptyString();
    int32_t cost = 9999;
    int32_t kind = 0;

    static cv::Str ExpansionMaxKey() { return CV_LIT(u"msg_expansion_max"); }
    static cv::Str ExpansionTextKey() { return CV_LIT(u"msg_expansion_capacity"); }
    static cv::Str RefreshMessage() { return CV_LIT(u"RefreshCapacity"); }
    // Kind 0 or 1: the box, the UI's record of it (Game/Server/Transport/MessageBoxLink.h; null when there is
    // none); any other kind offers nothing.
    static System::Object* Offer(int32_t kind);
    // The currency check, then the purchase request; false when the currency falls short or the
    // request was not sent.
    bool Confirm();
    void ConfirmPressed() { Confirm(); }
    // The answer's third value is the kind, its fourth the new level (saved); any answer refreshes
    // popup 11.
    static void OnResponse(UserValueRecord* response);
    CV_CLASS(CapacityExpansionOffer, System::Object, CV_NONSERIALIZED(currencyKey, cost, kind));
};

class TierExpansionOffer final : public System::Object
{
public:
    static constexpr int32_t kActionCode = 70;

    cv::Str currencyKey = cv::EmptyString();
    int32_t cost = 9999;
    int32_t kind = 0;

    static cv::Str ExpansionTextKey() { return CV_LIT(u"msg_expansion_tier"); }
    static cv::Str RefreshMessage() { return CV_LIT(u"RefreshTier"); }
    static System::Object* Offer(int32_t kind);
    bool Confirm();
    void ConfirmPressed() { Confirm(); }
    // The answer's second value is the kind (2: tier B, 1: tier C), its third the stored tier;
    // any answer refreshes popup 11.
    static void OnResponse(UserValueRecord* response);
    CV_CLASS(TierExpansionOffer, System::Object, CV_NONSERIALIZED(currencyKey, cost, kind));
};
}  // namespace Game
