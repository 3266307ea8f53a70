/*
 * Rolls, saves and restores the two reward sets of a stage rule: equipment pieces put into the
 * user's storage, and priced goods with heal and restore percentages. Roll tests each row of a
 * group against its own chance, AddFromRow turns a hit into an entry, and ToText writes the
 * entries' data as JSON. Restore reads progress->ruleText back or, when it is empty, rolls and
 * fills it in. Both sets use that one field, so a progress holds the text of one set at a time.
 */
#include "Game/Player/Stages/StageRuleSets.h"

#include "Game/Common/RandomUtil.h"
#include "Game/Common/UidGenerator.h"
#include "Game/Data/Stages/RuleSavedText.h"
#include "Game/Data/Stages/RuleStopDraws.h"
#include "Game/Player/Stages/StageRuleState.h"
#include "Game/Player/UserEquipment/UserStorage.h"

namespace Game
{
namespace
{
// The reward kind of a bonus entry: an equipment piece by its equipment id.
constexpr int32_t kEquipmentIdKind = 31;
// The uid kind of an equipment piece.
constexpr int32_t kPieceUidKind = 4;

// The saved roll of a piece of the storage (its uid, code, stats and options); the empty text for
// none.
cv::Str RollTextOf(DataEntry* piece)
{
    // Lets callers pass the result of GetOrNull straight in, also when the storage holds no piece
    // for the uid.
    if (piece == nullptr || piece->get_First() == nullptr)
        return cv::EmptyString();
    DataEntryValue* value = piece->get_First();
    auto* roll = cv::New<EquipmentRoll>();
    roll->uid = value->uid;
    roll->code = value->code;
    roll->statA = value->statA;
    roll->statB = value->statB;
    roll->statC = value->statC;
    roll->statD = value->statD;
    roll->statE = value->statE;
    roll->option1Id = value->option1Id;
    roll->option2Id = value->option2Id;
    roll->option3Id = value->option3Id;
    return JsonUtil::Serialize(roll);
}

// The piece of a restored kind-31 entry that has none, made from its saved roll under a new uid
// (a freshly rolled piece when no roll was saved); its uid and roll written into the entry.
void RebuildPiece(RuleBonusData* data)
{
    // Stays null both for an empty text and for one that ReadRecord refuses; the storage call
    // below then gets no saved roll to work from.
    EquipmentRoll* roll = nullptr;
    if (!cv::Str::IsNullOrEmpty(data->itemText))
        roll = RuleSavedText::ReadRecord<EquipmentRoll>(data->itemText, CV_LIT(u"bonus piece"));
    if (roll != nullptr)
    {
        // Only the uid and the code are replaced before the piece is made; the stats and options
        // stay as saved.
        roll->uid = UidGenerator::NewUid(kPieceUidKind);
        roll->code = RuleBonusSet::kStorageKind;
    }
    UserStorage* storage = UserStorage::get_Instance();
    data->itemUid =
        storage->CreateFromRecord(roll, RuleBonusSet::kStorageKind, data->rewardId, data->amount, true, false);
    // Read back from the storage, so the text describes the piece as it was made. If none was made
    // the old text stays and, with itemUid still 0, the next Restore tries again from it.
    if (data->itemUid != 0)
        data->itemText = RollTextOf(storage->GetOrNull(data->itemUid));
}

template <class TEntry>
cv::Str DataText(cv::List<TEntry*>* entries)
{
    using Data = std::remove_pointer_t<decltype(static_cast<TEntry*>(nullptr)->data)>;
    auto* records = cv::New<cv::List<Data*>>();
    for (TEntry* entry : *entries)
        records->Add(entry->data);
    return JsonUtil::Serialize(records);
}

template <class TEntry, class TRow>
cv::List<TRow*>* RowsOf(cv::List<TEntry*>* entries)
{
    auto* rows = cv::New<cv::List<TRow*>>();
    for (TEntry* entry : *entries)
        rows->Add(entry->row);
    return rows;
}

// The entries of a saved set text: null when the text is refused (logged); an entry whose row the
// table lacks is skipped with a line.
template <class TEntry, class TData, class TRowId>
cv::List<TEntry*>* ReadEntries(cv::Str text, cv::Str what, cv::Str rowWhat, TRowId rowIdOf)
{
    cv::List<TData*>* records = RuleSavedText::ReadList<TData>(text, what, RuleBonusSet::kMaxEntries);
    if (records == nullptr)
        return nullptr;
    auto* read = cv::New<cv::List<TEntry*>>();
    for (TData* data : *records)
    {
        // The entry is built from the data alone, so its row has to be found from the saved row
        // id; rowIdOf serves only the log line.
        auto* entry = cv::New<TEntry>(data);
        if (entry->row != nullptr)
            read->Add(entry);
        else
            GameLog::Error(cv::Format(CV_LIT(u"The saved {0} names {1} {2}, which the table lacks; the entry was "
                                             u"skipped"),
                                      what, rowWhat, cv::DecimalText(rowIdOf(data))));
    }
    return read;
}

// Restore's roll for an empty saved text: the rolled entries taken and the text written.
template <class TSet>
bool TakeRolled(TSet* set, StageRuleProgress* progress, int32_t group)
{
    // A group without rows gives a roll that is not loaded. The text then stays empty, so a later
    // Restore rolls again.
    TSet* rolled = TSet::Roll(group);
    if (!rolled->loaded)
        return false;
    set->entries = rolled->entries;
    set->loaded = true;
    // Written at once, so the next Restore reads this result instead of rolling anew. That holds
    // for a roll without hits too: an empty list becomes an empty JSON array, which is not an
    // empty text.
    progress->ruleText = rolled->ToText();
    return true;
}
}  // namespace

// --- Bonus set ------------------------------------------------------------------------------------

RuleBonusSet::RuleBonusSet() : entries(cv::New<cv::List<RuleBonusEntry*>>()) {}

void RuleBonusSet::Clear()
{
    loaded = false;
    entries->Clear();
}

RuleBonusSet* RuleBonusSet::Roll(int32_t group)
{
    auto* set = cv::New<RuleBonusSet>();
    cv::List<StageBonusRecord*>* rows = RuleStopDraws::EquipmentGroup(group);
    if (rows->get_Count() == 0)
        return set;
    // Removes the pieces of the previous roll before new ones are made. It comes after the row
    // check, so a group without rows leaves the storage untouched.
    UserStorage::get_Instance()->RemoveAllOfKind(kStorageKind, true);
    // The rows are tested one by one, so three rows can give anything from no entry to three. The
    // set is loaded even with none.
    for (StageBonusRecord* row : *rows)
        if (RandomUtil::ChancePercent(row->chance))
            set->AddFromRow(row);
    set->loaded = true;
    return set;
}

bool RuleBonusSet::AddFromRow(StageBonusRecord* row)
{
    if (row == nullptr)
        return false;
    // The row names an equipment drop pool: the piece's equipment id is drawn from it.
    UserStorage* storage = UserStorage::get_Instance();
    const int32_t equipmentId = storage->PickEquipmentId(row->dropPoolKey);
    if (equipmentId == 0)
        return false;
    const int64_t uid = storage->CreateFromJson(cv::EmptyString(), kStorageKind, equipmentId, row->amount, true, false);
    auto* entry = cv::New<RuleBonusEntry>();
    RuleBonusData* data = entry->data;
    data->bonusRowId = row->id;
    data->rewardKind = kEquipmentIdKind;
    data->rewardId = equipmentId;
    data->amount = row->amount;
    data->itemUid = uid;
    // A uid of 0 gives an empty text. Kind 31 with itemUid 0 is the form for which Restore calls
    // RebuildPiece.
    data->itemText = uid != 0 ? RollTextOf(storage->GetOrNull(uid)) : cv::Str(cv::EmptyString());
    data->value1 = 0;
    entry->row = row;
    if (!entry->IsValid())
        return false;
    entries->Add(entry);
    return true;
}

cv::Str RuleBonusSet::ToText() { return DataText(entries); }

bool RuleBonusSet::Restore(StageRuleProgress* progress, int32_t group)
{
    if (progress == nullptr)
        cv::ThrowNullReference();
    Clear();
    if (cv::Str::IsNullOrEmpty(progress->ruleText))
        return TakeRolled(this, progress, group);
    cv::List<RuleBonusEntry*>* read = ReadEntries<RuleBonusEntry, RuleBonusData>(
        progress->ruleText, CV_LIT(u"bonus set"), CV_LIT(u"bonus row"), [](RuleBonusData* d) { return d->bonusRowId; });
    if (read == nullptr)
        return false;
    bool rebuilt = false;
    for (RuleBonusEntry* entry : *read)
    {
        // An entry that has a uid keeps it and creates nothing, so repeated restores do not add a
        // second piece for it.
        if (entry->data->rewardKind == kEquipmentIdKind && entry->data->itemUid == 0)
        {
            RebuildPiece(entry->data);
            rebuilt = true;
        }
        entries->Add(entry);
    }
    loaded = true;
    // The new uids saved with the entries: the next restore finds the pieces and makes none.
    if (rebuilt)
        progress->ruleText = ToText();
    return true;
}

cv::List<StageBonusRecord*>* RuleBonusSet::MasterRows() { return RowsOf<RuleBonusEntry, StageBonusRecord>(entries); }

void RuleBonusSet::SaveRuleText() { StageRuleState::SaveText(StageRuleState::SavedText::Rule); }

// --- Level set ------------------------------------------------------------------------------------

RuleLevelSet::RuleLevelSet() : entries(cv::New<cv::List<RuleLevelEntry*>>()) {}

void RuleLevelSet::Clear()
{
    loaded = false;
    entries->Clear();
}

RuleLevelSet* RuleLevelSet::Roll(int32_t group)
{
    auto* set = cv::New<RuleLevelSet>();
    cv::List<StageLevelRecord*>* rows = RuleStopDraws::GoodsGroup(group);
    if (rows->get_Count() == 0)
        return set;
    for (StageLevelRecord* row : *rows)
        if (RandomUtil::ChancePercent(row->chance))
            set->AddFromRow(row);
    set->loaded = true;
    return set;
}

bool RuleLevelSet::AddFromRow(StageLevelRecord* row)
{
    if (row == nullptr)
        return false;
    auto* entry = cv::New<RuleLevelEntry>();
    RuleLevelData* data = entry->data;
    data->levelRowId = row->id;
    // The draws run in the order heal, restore, price. Swapping them would give other values for
    // the same random sequence.
    data->value1 = RuleDrawInRange(row->healPercentMin, row->healPercentMax);
    data->value2 = RuleDrawInRange(row->restorePercentMin, row->restorePercentMax);
    data->value3 = RuleDrawInRange(row->priceMin, row->priceMax);
    // Prices above 100 are cut down to whole hundreds: 1234 loses 34 and becomes 1200, and 199
    // becomes 100. Prices up to 100 stay as drawn, so 75 is not cut to 0.
    if (data->value3 > 100)
        data->value3 -= data->value3 % 100;
    data->value4 = 0;
    entry->row = row;
    if (data->levelRowId == 0)
        return false;
    entries->Add(entry);
    return true;
}

cv::Str RuleLevelSet::ToText() { return DataText(entries); }

bool RuleLevelSet::Restore(StageRuleProgress* progress, int32_t group)
{
    if (progress == nullptr)
        cv::ThrowNullReference();
    Clear();
    if (cv::Str::IsNullOrEmpty(progress->ruleText))
        return TakeRolled(this, progress, group);
    cv::List<RuleLevelEntry*>* read = ReadEntries<RuleLevelEntry, RuleLevelData>(
        progress->ruleText, CV_LIT(u"level set"), CV_LIT(u"level row"), [](RuleLevelData* d) { return d->levelRowId; });
    if (read == nullptr)
        return false;
    // Level entries have no stored piece to make again, so they are taken as read and ruleText is
    // left unchanged.
    for (RuleLevelEntry* entry : *read)
        entries->Add(entry);
    loaded = true;
    return true;
}

cv::List<StageLevelRecord*>* RuleLevelSet::MasterRows() { return RowsOf<RuleLevelEntry, StageLevelRecord>(entries); }

void RuleLevelSet::SaveRuleText() { StageRuleState::SaveText(StageRuleState::SavedText::Rule); }
}  // namespace Game
