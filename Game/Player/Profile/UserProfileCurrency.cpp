// The profile's currencies, capacity levels, storage tiers and the parameters that depend on the
// server mode.
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include <algorithm>
#include "Game/Player/Stores/PlayerBonusStore.h"
#include "Game/Player/Profile/ExpansionOffers.h"
#include "Game/Player/Profile/ProfileParameters.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Links/GameUi.h"

namespace Game
{
namespace
{
constexpr int32_t kRatePercentRow = 105031;
// Indexed by kind - 1, so the order and count must match the texts that KindText returns for kinds
// 1 to 5.
constexpr int32_t kKindPercentRows[] = {105048, 105049, 105050, 105051, 105052};
constexpr int32_t kEventLimitRow = 915004;
// Used when TierRow finds no row at all, which happens only with an empty tier table.
constexpr int32_t kDefaultTierCapacity = 20;

// Reads only the last row, so the result is the highest number only while the table's rows are in
// ascending order. An empty table gives 0.
template <class Table>
int32_t LastNumber(Table* table)
{
    const int32_t count = table->Count();
    return count < 1 ? 0 : table->GetAt(count - 1)->no;
}

// The same last-row rule as LastNumber, for tables whose rows are numbered by step.
template <class Table>
int32_t LastStep(Table* table)
{
    const int32_t count = table->Count();
    return count < 1 ? 0 : table->GetAt(count - 1)->step;
}

// Stored tiers count from 0, while table rows and the public getters count from 1; callers add the
// 1 themselves.
int32_t StoredTier(cv::Str key) { return ValueConvert::ToInt(ParameterStore::Get(key, cv::BoxValue<int32_t>(0)).Get()); }

// The tier row numbered (stored tier + 1), else the first row; null for an empty table.
CostTierRecordB* TierRow(cv::Str key)
{
    CostTierTableB* table = MasterDataRegistry::get_Instance()->get_CostTierTableB();
    // A stored tier of 0 looks up row 1, and a stored 3 looks up row 4. A number with no row falls
    // through to the first row, not to the last.
    if (CostTierRecordB* row = table->GetByNumber(StoredTier(key) + 1))
        return row;
    return table->GetAt(0);
}

// The mode-dependent parameters of modes other than 1.
cv::Str EventLimitKey() { return CV_LIT(u"event_limit"); }
cv::Str LimitValueKey() { return CV_LIT(u"limit_value"); }
cv::Str DurationFactorKey() { return CV_LIT(u"timed_duration_factor"); }
cv::Str StageObjectValueKey() { return CV_LIT(u"stage_object_value"); }
cv::Str ScaleFactorKeyA() { return CV_LIT(u"scale_factor_a"); }
cv::Str ScaleFactorKeyB() { return CV_LIT(u"scale_factor_b"); }
cv::Str TimedCategoryText() { return CV_LIT(u"timed"); }
// The stage object that holds the value is the single second-currency object of the stage
// objects (its kind text is the second currency's).
cv::Str StageObjectText() { return RowText(&MasterTexts::kKindGem); }

// Whether the currency may change by the amount; a shortage shows its message, after the popups
// settled their pending state when asked (their answer is not needed).
bool CanChange(int32_t current, int32_t amount, void (*showShortage)(), bool settlePopups)
{
    // The sum is widened to 64 bits so that a large current value plus a large amount cannot
    // overflow. Spending is a negative amount: with 50 held, -50 leaves 0 and is allowed, while
    // -80 gives -30 and is refused.
    if (int64_t{current} + amount >= 0)
        return true;
    // This has to come before the shortage message, which then opens on settled popup state.
    if (settlePopups)
        GameUi::CheckManagerStates();
    showShortage();
    return false;
}
}  // namespace

// The texts are compared with a record's kindText to find its kind, so they must equal the stored
// data exactly. An index outside 1 to 5 gives a default-constructed string.
cv::Str UserProfile::KindText(int32_t index)
{
    switch (index)
    {
    case 1:
        return CV_LIT(u"kind_1");
    case 2:
        return CV_LIT(u"kind_2");
    case 3:
        return CV_LIT(u"kind_3");
    case 4:
        return CV_LIT(u"kind_4");
    case 5:
        return CV_LIT(u"kind_5");
    default:
        return cv::Str();
    }
}

// --- Currencies ----------------------------------------------------------------------------------

int32_t UserProfile::GetCurrencyA() { return Record()->CurrencyA; }
int32_t UserProfile::GetCurrencyB() { return Record()->CurrencyB; }

// Only tests the change and reports a shortage; the balance itself is written by SetCurrencyA. The
// profile is loaded first because the test reads the record.
bool UserProfile::CanChangeCurrencyA(int32_t amount)
{
    EnsureLoaded();
    return CanChange(Record()->CurrencyA, amount, &GameUi::ShowCurrencyAShortage, true);
}

bool UserProfile::CanChangeCurrencyB(int32_t amount)
{
    EnsureLoaded();
    return CanChange(Record()->CurrencyB, amount, &GameUi::ShowCurrencyBShortage, true);
}

// The same test and message as CanChangeCurrencyB, but the popups' pending state is left alone.
bool UserProfile::CheckCurrencyB(int32_t amount)
{
    EnsureLoaded();
    return CanChange(Record()->CurrencyB, amount, &GameUi::ShowCurrencyBShortage, false);
}

// A new value is stored, then the hub's counter counts up to it.
void UserProfile::SetCurrencyA(int32_t value)
{
    // Compared before the store, since afterwards the two would always be equal. Setting the value
    // already held starts no animation. The value is neither clamped nor saved here.
    const bool changed = Record()->CurrencyA != value;
    Record()->CurrencyA = value;
    if (changed)
        GameUi::AnimateCounter(1);
}

void UserProfile::SetCurrencyB(int32_t value)
{
    // Follows SetCurrencyA, with counter 2 in place of 1.
    const bool changed = Record()->CurrencyB != value;
    Record()->CurrencyB = value;
    if (changed)
        GameUi::AnimateCounter(2);
}

// --- Levels and capacities -------------------------------------------------------------------------

int32_t UserProfile::GetLevelC() { return Record()->LevelC; }
int32_t UserProfile::GetLevelA() { return Record()->LevelA; }
int32_t UserProfile::GetLevelB() { return Record()->LevelB; }

// The level is stored first, then the level info is recomputed, and saving comes last. Passing
// save as false lets a caller make several changes and write them once. The level info must
// already exist here, unlike in the capacity getters, and the result is always true.
bool UserProfile::SetLevelC(int32_t value, bool save)
{
    Record()->LevelC = value;
    levelInfo->Recompute();
    if (save)
        Save();
    return true;
}

bool UserProfile::SetLevelB(int32_t value, bool save)
{
    Record()->LevelB = value;
    levelInfo->Recompute();
    if (save)
        Save();
    return true;
}

// Works like the other two level setters, but the popup is refreshed only after the recompute, so
// that it does not draw the old capacity.
bool UserProfile::SetLevelA(int32_t value, bool save)
{
    Record()->LevelA = value;
    levelInfo->Recompute();
    if (save)
        Save();
    // The character detail popup shows the unit capacity: it redraws when open.
    if (GameUi::IsPopupOpen(kCharacterDetailPopup))
        GameUi::RefreshPopup(kCharacterDetailPopup);
    return true;
}

// Before a profile is created or loaded there is no level record: its capacities count 0.
int32_t UserProfile::GetCapacityC() { return levelInfo != nullptr ? levelInfo->CapacityC : 0; }
int32_t UserProfile::GetCapacityB() { return levelInfo != nullptr ? levelInfo->CapacityB : 0; }

// The player bonus is added on top of the capacity from levels, and still counts when there is no
// level info: a bonus of 5 alone gives 5.
int32_t UserProfile::GetCapacityA()
{
    const int32_t levels = levelInfo != nullptr ? levelInfo->CapacityA : 0;
    return levels + PlayerBonusStore::get_Instance()->GetBonus(PlayerBonusStore::UnitCapacityKey());
}

// The highest level is the step of the last cost row, or 0 when the cost table is empty.
int32_t UserProfile::GetMaxLevelC() { return LastStep(MasterDataRegistry::get_Instance()->get_LevelCostTableC()); }
int32_t UserProfile::GetMaxLevelB() { return LastStep(MasterDataRegistry::get_Instance()->get_LevelCostTableB()); }
int32_t UserProfile::GetMaxLevelA() { return LastStep(MasterDataRegistry::get_Instance()->get_LevelCostTableA()); }

// Needs existing level info. It only writes the two fields: it neither recomputes nor saves, and
// it leaves the values of SetBonusesSecond untouched.
void UserProfile::SetBonusesFirst(int32_t c1, int32_t b1)
{
    levelInfo->bonusC1 = c1;
    levelInfo->bonusB1 = b1;
}

void UserProfile::SetBonusesSecond(int32_t c2, int32_t b2, int32_t a)
{
    levelInfo->bonusC2 = c2;
    levelInfo->bonusB2 = b2;
    levelInfo->bonusA = a;
}

// --- Tiers -----------------------------------------------------------------------------------------

int32_t UserProfile::GetTierC() { return StoredTier(TierKeyC()) + 1; }
// Turns the stored count from 0 into a tier from 1, so a stored 0 reads as tier 1.
int32_t UserProfile::GetTierB() { return StoredTier(TierKeyB()) + 1; }
int32_t UserProfile::GetMaxTierC() { return LastNumber(MasterDataRegistry::get_Instance()->get_CostTierTableB()); }
// Both tiers climb the same table, so they share one maximum.
int32_t UserProfile::GetMaxTierB() { return GetMaxTierC(); }

// Tiers C and B are stored under separate keys but read the same table: this one takes capacityA
// of its row, GetTierCapacityB takes capacityB.
int32_t UserProfile::GetTierCapacityC()
{
    CostTierRecordB* row = TierRow(TierKeyC());
    return row != nullptr ? row->capacityA : kDefaultTierCapacity;
}

int32_t UserProfile::GetTierCapacityB()
{
    CostTierRecordB* row = TierRow(TierKeyB());
    return row != nullptr ? row->capacityB : kDefaultTierCapacity;
}

// Takes the value as stored, counted from 0: after SetTierC(2), GetTierC returns 3. The comma
// operator drops whatever Set returns, so the result is always true.
bool UserProfile::SetTierC(int32_t value) { return ParameterStore::Set(TierKeyC(), cv::BoxValue<int32_t>(value)), true; }
bool UserProfile::SetTierB(int32_t value) { return ParameterStore::Set(TierKeyB(), cv::BoxValue<int32_t>(value)), true; }

System::Object* UserProfile::OfferCapacityExpansion(int32_t kind) { return CapacityExpansionOffer::Offer(kind); }
System::Object* UserProfile::OfferTierExpansion(int32_t kind) { return TierExpansionOffer::Offer(kind); }

// --- Parameters by server mode -----------------------------------------------------------------------

int32_t UserProfile::ComputeRatePercent(bool noReduction)
{
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    CharacterParameterTable* parameters = data->get_CharacterParameterTable();
    const int32_t base = ProfileParameters::RowIntOrEmpty(parameters, kRatePercentRow);
    DataRecordSet* records = DataRecordSet::get_Instance();
    // The starting value is what the base leaves of 100: a base of 30 gives 70. It stands when
    // progress has reached 100, and also when the current record has no kind text or one that
    // matches none of the five.
    int32_t d = 100 - base;
    // Below 100 the current record decides: no record gives the full 100, and a known kind
    // replaces the value with its own row.
    if (records->GetProgress() < 100)
    {
        DataRecord* current = records->GetCurrent();
        if (current == nullptr)
            d = 100;
        else if (!current->kindText.IsNull())
            for (int32_t kind = 1; kind <= 5; ++kind)
                if (current->kindText == KindText(kind))
                {
                    // The kind's row is used directly as the percentage and is not subtracted from
                    // 100 as the base is.
                    d = ProfileParameters::RowIntOrEmpty(parameters, kKindPercentRows[kind - 1]);
                    break;
                }
    }
    const int32_t reduction =
        noReduction ? 0 : PlayerBonusStore::get_Instance()->GetBonus(PlayerBonusStore::RateReductionKey());
    // The reduction is in percentage points and stops at 0: 70 with a reduction of 20 gives 50,
    // with 80 it gives 0.
    return std::max(0, d - reduction);
}

int32_t UserProfile::GetTimedDuration()
{
    const int32_t base = CharacterBondManager::get_Instance()->BondBonusTotal;
    MaterialRecord* row = MasterDataRegistry::get_Instance()->get_MaterialTable()->Find(
        [](MaterialRecord* material) { return material->categoryKey == TimedCategoryText(); });
    // The master tables hold the timed material; without it the duration is the base plus 1.
    const int32_t seconds = row != nullptr ? row->seconds : 0;
    // Mode 1 uses the table's seconds unscaled and does not touch the model table. Other modes
    // read a factor, with 1.0 passed as its default.
    const float factor =
        ProfileParameters::ServerMode() == 1
            ? 1.0f
            : static_cast<float>(ValueConvert::ToDouble(
                  ModelTable::get_Instance()->GetOrCreate(DurationFactorKey(), cv::BoxValue<double>(1.0)).Get()));
    // The minimum of 1 applies to the scaled seconds before the bond bonus is added, and the
    // fraction is cut off at the end. With 90 seconds, factor 0.5 and a bonus of 10, the result is
    // 45 + 10 = 55.
    return static_cast<int32_t>(std::max(1.0f, factor * static_cast<float>(seconds)) + static_cast<float>(base));
}

int32_t UserProfile::GetStageObjectValue()
{
    StageObjectRecord* row = MasterDataRegistry::get_Instance()->get_StageObjectTable()->Find(
        [](StageObjectRecord* object) { return object->key3 == StageObjectText(); });
    // Without the row the value is 1.
    int32_t value = row != nullptr ? row->value1 : 1;
    // Outside mode 1 the parameter replaces the table's value entirely; the two are not combined.
    if (ProfileParameters::ServerMode() != 1)
        value = ValueConvert::ToInt(
            ModelTable::get_Instance()->GetOrCreate(StageObjectValueKey(), cv::BoxValue<float>(1.0f)).Get());
    // Zero and negative values from either source are raised to 1.
    return std::max(1, value);
}

int32_t UserProfile::GetEventLimit()
{
    int32_t value = 0;
    // Mode 1 takes the limit from the master table, other modes from the model table; both then
    // pass through the same minimum of 1.
    if (ProfileParameters::ServerMode() == 1)
        value = ProfileParameters::RowIntOrEmpty(MasterDataRegistry::get_Instance()->get_EventParameterTable(),
                                                 kEventLimitRow);
    else
        value = ValueConvert::ToInt(
            ModelTable::get_Instance()->GetOrCreate(EventLimitKey(), cv::BoxValue<double>(1.0)).Get());
    return std::max(1, value);
}

int32_t UserProfile::GetRecordAmount(DataRecord* record) { return record->amount; }

int32_t UserProfile::GetScaledAmount(DataRecord* record)
{
    const int32_t amount = record->amount;
    const cv::Str kindText = record->kindText;
    // Mode 1 returns the amount as it is, so 0 stays 0, whereas the other modes return at least 1.
    if (ProfileParameters::ServerMode() == 1)
        return amount;
    double factor = 1.0;
    // Only kinds 3 and 4 have a scale factor; every other kind, or a record without kind text,
    // keeps 1.0.
    if (!kindText.IsNull() && kindText == KindText(3))
        factor = ValueConvert::ToDouble(ProfileParameters::ValueOrEmpty(ScaleFactorKeyA()).Get());
    else if (!kindText.IsNull() && kindText == KindText(4))
        factor = ValueConvert::ToDouble(ProfileParameters::ValueOrEmpty(ScaleFactorKeyB()).Get());
    // The fraction is dropped after the minimum is applied: 7 at factor 1.5 is 10.5 and gives 10,
    // while an amount of 0 gives 1.
    return static_cast<int32_t>(std::max(1.0f, static_cast<float>(factor) * static_cast<float>(amount)));
}

int32_t UserProfile::GetLimitValue()
{
    // Mode 1 has a fixed limit and reads no parameter. In other modes the parameter is returned as
    // converted, with no minimum applied.
    if (ProfileParameters::ServerMode() == 1)
        return 1000;
    return ValueConvert::ToInt(ProfileParameters::ValueOrEmpty(LimitValueKey()).Get());
}
}  // namespace Game
