/*
 * Joins saved records with the master rows their ids name. The row is looked up when an entry is
 * constructed or selected; changing the id or data afterwards does not look it up again, so
 * IsValid judges whatever id and row are held at that moment.
 */
#include "Game/Data/Stages/RuleEntries.h"

#include "Game/Common/RandomUtil.h"

namespace Game
{
namespace
{
MasterDataRegistry* Data() { return MasterDataRegistry::get_Instance(); }
}  // namespace

int32_t RuleDrawInRange(int32_t low, int32_t high)
{
    const int32_t from = low < 0 ? 0 : low;
    // Low -5 and high 3 draws from 0 to 3, while low -5 and high -2 gives 0 without a draw.
    return high < from ? from : RandomUtil::RangeInclusive(from, high);
}

RuleLevelEntry::RuleLevelEntry() : data(cv::New<RuleLevelData>()) {}

RuleLevelEntry::RuleLevelEntry(RuleLevelData* record)
{
    if (record == nullptr)
        cv::ThrowNullReference();
    data = record;
    row = Data()->get_StageLevelTable()->Get(record->levelRowId);
}

bool RuleLevelEntry::IsValid() const
{
    if (data == nullptr)
        cv::ThrowNullReference();
    return data->levelRowId != 0 && row != nullptr;
}

RuleBonusEntry::RuleBonusEntry() : data(cv::New<RuleBonusData>()) {}

RuleBonusEntry::RuleBonusEntry(RuleBonusData* record)
{
    if (record == nullptr)
        cv::ThrowNullReference();
    data = record;
    row = Data()->get_StageBonusTable()->Get(record->bonusRowId);
}

bool RuleBonusEntry::IsValid() const
{
    if (data == nullptr)
        cv::ThrowNullReference();
    return data->bonusRowId != 0 && data->rewardKind != 0 && row != nullptr;
}

BattleEntrySelection::BattleEntrySelection() : target(cv::New<EntryTarget>()), position(cv::New<IntPair>()) {}

void BattleEntrySelection::Reset()
{
    // set_Target can store null, so a target must exist before its members are written.
    if (target == nullptr)
        target = cv::New<EntryTarget>();
    target->kind = 0;
    target->text = cv::EmptyString();
    target->value = 0;
    position = cv::New<IntPair>();
    step = 0;
    entryKey5 = cv::EmptyString();
    entry = nullptr;
}

bool BattleEntrySelection::Choose(System::Object* targetRecord, int32_t kind, int32_t catalogId)
{
    if (target == nullptr)
        target = cv::New<EntryTarget>();
    target->record = targetRecord;
    target->kind = kind;
    position = cv::New<IntPair>();
    return Select(catalogId);
}

bool BattleEntrySelection::Select(int32_t catalogId)
{
    // Returning before entry is assigned keeps the earlier entry, step and key; when called
    // through Choose, the target and position have already changed by then.
    if (catalogId == 0)
        return false;
    entry = Data()->get_EntryCatalogTable()->Get(catalogId);
    if (entry == nullptr)
        return false;
    step = entry->step;
    entryKey5 = entry->key5;
    return true;
}
}  // namespace Game
