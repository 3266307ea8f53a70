/*
 * Builds the master tables by index and finds them by index or by the name of their record class.
 * The builders, the index enum and the name map all expand from GAME_MASTER_TABLES, so they share
 * one numbering. The two event tables stand outside it: the constructor builds them, and name
 * lookup and ClearAll treat them apart. The stage table also needs the rows of two extra tables,
 * which are fetched while it is being built.
 */
#include "Game/Data/Master/MasterDataRegistry.h"

#include "Game/Common/ValueConvert.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ManagedAssert.h"

#include <atomic>
#include <optional>

namespace Game
{
namespace
{
struct RegistryStatics
{
    cv::List<cv::Str>* constructedTableNames = nullptr;
    // Record class name to table index, filled at the first GetTableByName; the event tables are
    // not in it.
    cv::Dictionary<cv::Str, int32_t>* tableNameIndex = nullptr;
};
RegistryStatics& S() { return cv::Statics<RegistryStatics>(); }

template <class TTable>
MasterTableCore* BuildTable()
{
    return MasterTableCore::Build<TTable>();
}
using TableBuilder = MasterTableCore* (*)();
#define GAME_DETAIL_TABLE_BUILDER(index, Table) &BuildTable<Table>,
// Builders are found by position, while the enum and the name map take the index written in the
// list, so the list's entries must stand in index order from 0.
constexpr TableBuilder kBuilders[] = {GAME_MASTER_TABLES(GAME_DETAIL_TABLE_BUILDER)};
#undef GAME_DETAIL_TABLE_BUILDER
static_assert(sizeof(kBuilders) / sizeof(kBuilders[0]) == MasterDataRegistry::kTableCount);
#define GAME_DETAIL_TABLE_INDEX(index, Table) k##Table##Index = index,
enum TableIndex : int32_t
{
    GAME_MASTER_TABLES(GAME_DETAIL_TABLE_INDEX)
};
#undef GAME_DETAIL_TABLE_INDEX

// Property order with three moves: 17 right after 15, 66 before 65, 16 after 74.
constexpr int32_t kConstructionOrder[] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
    49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 66, 65, 67, 68, 69, 70, 71, 72,
    73, 74, 16, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95,
};
// Each index must stand in the order once. The assert compares only the counts, so a repeated
// index would hide a missing one, and BuildAll and ClearAll would pass that table by.
static_assert(sizeof(kConstructionOrder) / sizeof(kConstructionOrder[0]) == MasterDataRegistry::kTableCount);

// A reward triple's amount text as a number (an empty text gives 0).
int32_t AmountOf(cv::Str text) { return ValueConvert::ToInt(text); }

template <class TExtra>
void AppendExtraStages(StageTable* stages, cv::List<TExtra*>* rows)
{
    // Both extra record types fit this template because they use the same member names. Their
    // reward amounts are texts and go through AmountOf on the way into the stage row.
    for (TExtra* r : *rows)
        stages->AddRow(r->id, r->no, r->mapPoolKey, r->objectPoolKey, r->objectCountMin, r->objectCountMax,
                       r->spawnPoolKey, r->pickPoolKey, r->pickChance, r->enemyCountMin, r->enemyCountMax,
                       r->stageChance, r->ruleKey, r->areaNumber, r->positionInArea, r->costGroupKey,
                       r->scenePieceCount, r->rewardKind1, r->rewardKey1, AmountOf(r->rewardAmountText1),
                       r->rewardKind2, r->rewardKey2, AmountOf(r->rewardAmountText2), r->rewardKind3, r->rewardKey3,
                       AmountOf(r->rewardAmountText3));
}
}  // namespace

void RecordConstructedTable(cv::Str tableName)
{
    RegistryStatics& s = S();
    if (s.constructedTableNames == nullptr)
        s.constructedTableNames = cv::New<cv::List<cv::Str>>();
    s.constructedTableNames->Add(tableName);
}

cv::List<cv::Str>* MasterDataRegistry::ConstructedTableNames()
{
    RegistryStatics& s = S();
    if (s.constructedTableNames == nullptr)
        s.constructedTableNames = cv::New<cv::List<cv::Str>>();
    // This is the live list, not a copy: names recorded later show up in it, and a change by the
    // caller changes the record.
    return s.constructedTableNames;
}

namespace
{
// Every build of a table in a process reads the same rows the same way: a collector stress run
// meets each statement of it in the first, and the tests, which build the registry afresh each,
// would otherwise spend seconds a test collecting over the same pattern again.
std::atomic<bool> g_BuiltBefore[MasterDataRegistry::kTableCount + 1];
// One slot past the table indexes, shared by the two event tables; g_BuiltBefore has its extra
// element for it.
constexpr int32_t kEventTablesSlot = MasterDataRegistry::kTableCount;

template <class F>
auto BuildPausedWhenBuiltBefore(int32_t slot, F build)
{
    // Declared outside the if so that the pause lasts until build has returned. The exchange reads
    // and sets the flag in one step, so just the first build of a slot runs without a pause;
    // relaxed order is enough because the flag guards no other data.
    std::optional<cv::GCStressPause> pause;
    if (g_BuiltBefore[slot].exchange(true, std::memory_order_relaxed))
        pause.emplace();
    return build();
}
}  // namespace

MasterDataRegistry::MasterDataRegistry()
{
    tables = cv::Array<MasterTableCore*>::New(kTableCount);
    BuildPausedWhenBuiltBefore(kEventTablesSlot, [this] {
        eventTable = MasterTableCore::Build<EventTable>();
        eventStepTable = MasterTableCore::Build<EventStepTable>();
        return 0;
    });
}

MasterTableCore* MasterDataRegistry::BuildTableAt(int32_t index)
{
    // A slot is built once per registry; a second build would replace the table others may already
    // hold.
    VEXRA_ASSERT(index >= 0 && index < kTableCount && !m_Built[index]);
    MasterTableCore* table = BuildPausedWhenBuiltBefore(index, [index] { return kBuilders[index](); });
    // The stage table is whole only with the extra stages' rows appended.
    if (index == kStageTableIndex)
    {
        // Fetched in its own statement because C++ leaves the order of argument evaluation open:
        // this way B is asked for before A. The stage table is not yet stored or marked built
        // here, so building an extra table must not ask for it.
        StageExtraTableB* extraB = get_StageExtraTableB();
        MergeStageTables(static_cast<StageTable*>(table), extraB, get_StageExtraTableA());
    }
    tables->Elements()[index] = table;
    m_Built[index] = true;
    return table;
}

void MasterDataRegistry::BuildAll()
{
    for (int32_t index : kConstructionOrder)
        TableAt(index);
}

void MasterDataRegistry::MergeStageTables(StageTable* stages, StageExtraTableB* extraB, StageExtraTableA* extraA)
{
    VEXRA_ASSERT(stages != nullptr && extraB != nullptr && extraA != nullptr);
    // Row order is the stage table's own rows, then B's, then A's.
    AppendExtraStages(stages, extraB->GetAll());
    AppendExtraStages(stages, extraA->GetAll());
}

MasterTableCore* MasterDataRegistry::GetTableAt(int32_t index)
{
    if (index < 0 || index >= kTableCount)
        return nullptr;
    return TableAt(index);
}

MasterTableCore* MasterDataRegistry::GetTableByName(cv::Str name)
{
    if (name.IsNull())
        return nullptr;
    RegistryStatics& s = S();
    if (s.tableNameIndex == nullptr)
    {
        // Filled through a local and stored in the static only when complete. The keys are the
        // names of the record classes, not of the table classes.
        auto* index = cv::New<cv::Dictionary<cv::Str, int32_t>>();
#define GAME_DETAIL_TABLE_NAME(at, Table) index->set_Item(cv::Str(Table::RecordClass()->name), at);
        GAME_MASTER_TABLES(GAME_DETAIL_TABLE_NAME)
#undef GAME_DETAIL_TABLE_NAME
        s.tableNameIndex = index;
    }
    int32_t at = 0;
    if (!s.tableNameIndex->TryGetValue(name, at))
    {
        // The event tables have no index, so their names are compared directly; any other name
        // gives null.
        if (name == eventTable->name)
            return eventTable;
        return name == eventStepTable->name ? eventStepTable : nullptr;
    }
    return TableAt(at);
}

cv::Str MasterDataRegistry::FindRangeName(int32_t id)
{
    if (id == 0)
        return cv::EmptyString();
    // Both ends belong to the range: one with id 100 and maxId 199 holds 100 and 199 but not 200.
    IdRangeRecord* range = get_IdRangeTable()->Find([id](IdRangeRecord* r) { return r->id <= id && id <= r->maxId; });
    return range == nullptr ? cv::Str(cv::EmptyString()) : range->name;
}

void MasterDataRegistry::ClearAll()
{
    VEXRA_ASSERT_MSG(tables != nullptr, "the tables are created");
    // Tables not yet built are built first, rows and all, so that they too end up empty; otherwise
    // a later first request would build them with their rows.
    BuildAll();
    for (int32_t index : kConstructionOrder)
        if (MasterTableCore* table = tables->Elements()[index])
            table->Clear();
    eventTable->Clear();
    eventStepTable->Clear();
}

MasterTablePatch* MasterDataRegistry::ExportTable(cv::Str name, int32_t selector)
{
    MasterTableCore* table = GetTableByName(name);
    if (table == nullptr)
        return nullptr;
    IMasterTableJson* json = cv::As<IMasterTableJson>(table);
    // An unknown name gives null above, but a table without the JSON interface raises
    // NullReferenceException.
    if (json == nullptr)
        cv::ThrowNullReference();
    auto* patch = cv::New<MasterTablePatch>();
    patch->tableName = name;
    if (selector != 0)
    {
        patch->mode = MasterTablePatch::kWholeTable;
        patch->json = json->GetAllJson();
        return patch;
    }
    // The selector names no record (no table holds id 0): the patch carries the first row.
    patch->mode = MasterTablePatch::kOneRecord;
    System::Object* first = table->GetRecordAt(0);
    IMasterRecord* keys = cv::As<IMasterRecord>(first);
    // Without a first record that can give its id, the patch is still returned, in one-record mode
    // with an empty json.
    patch->json = keys == nullptr ? cv::Str(cv::EmptyString()) : json->GetRecordJson(keys->GetId());
    return patch;
}
}  // namespace Game
