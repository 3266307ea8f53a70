#pragma once
// The account-wide bonuses: ints by key text, 0 for an absent key, and the readers the unit
// statistics use. The known keys are held in a fixed array so that a statistic reads them without a
// lookup; any other key goes to the dictionary.
//
//     auto* table = Game::AccountBonusTable::get_Instance();
//     table->Set(CV_LIT(u"stat_a"), 40);
//     int32_t bonus = table->GetStatABonus();  // 40
//
// GetParamBonus1-3 (element code): "param{i}", "param{i}_all" and, for codes 1-3,
// "param{i}_element{code}"; GetDerivedBonus1 (element code): "derived1", plus "derived1_element1"
// for code 1; GetDerivedBonus2-6: "derived{n}"; ConvertParam3 (total): 0 when "param3_conversion"
// is 0 or less, else rate * (total / 100) in integer arithmetic (32-bit wrap-around). Main thread
// only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class AccountBonusTable final : public LazySingleton<AccountBonusTable>
{
public:
    enum Known : int32_t
    {
        kStatA, kStatB,
        kParam1, kParam1All, kParam1Element1, kParam1Element2, kParam1Element3,
        kParam2, kParam2All, kParam2Element1, kParam2Element2, kParam2Element3,
        kParam3, kParam3All, kParam3Element1, kParam3Element2, kParam3Element3,
        kDerived1, kDerived1Element1, kDerived2, kDerived3, kDerived4, kDerived5, kDerived6,
        kParam3Conversion,
        kKnownCount
    };

    cv::Dictionary<cv::Str, int32_t>* others = nullptr;
    int32_t known[kKnownCount] = {};

    AccountBonusTable() : others(cv::New<cv::Dictionary<cv::Str, int32_t>>()) {}
    static cv::Str KeyOf(int32_t known);
    // The index of a known key text; -1 for any other (and null).
    static int32_t KnownOf(cv::Str key);
    int32_t Get(cv::Str key);
    // A null key does nothing.
    void Set(cv::Str key, int32_t value);
    void Clear();

    int32_t GetStatABonus() const { return known[kStatA]; }
    int32_t GetStatBBonus() const { return known[kStatB]; }
    int32_t GetParamBonus1(int32_t element) const { return ParamBonus(0, element); }
    int32_t GetParamBonus2(int32_t element) const { return ParamBonus(1, element); }
    int32_t GetParamBonus3(int32_t element) const { return ParamBonus(2, element); }
    int32_t GetDerivedBonus1(int32_t element) const;
    int32_t GetDerivedBonus2() const { return known[kDerived2]; }
    int32_t GetDerivedBonus3() const { return known[kDerived3]; }
    int32_t GetDerivedBonus4() const { return known[kDerived4]; }
    int32_t GetDerivedBonus5() const { return known[kDerived5]; }
    int32_t GetDerivedBonus6() const { return known[kDerived6]; }
    int32_t ConvertParam3(int32_t total) const;

    CV_CLASS(AccountBonusTable, LazySingleton<AccountBonusTable>, CV_NONSERIALIZED(others), CV_NATIVE(known));

private:
    int32_t ParamBonus(int32_t param, int32_t element) const;
};
}  // namespace Game
