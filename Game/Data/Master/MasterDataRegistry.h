#pragma once
// The one object through which the game reaches its master data.
//
//     Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
//     Game::StepRewardRecord* step = data->get_StepRewardTable()->GetByNumber(3);
//     auto* json = cv::As<Game::IMasterTableJson>(data->GetTableByName(patch->tableName));
//
// Each of the 96 numbered tables is built (its compiled-in rows added) when it is first asked for,
// through its property, GetTableAt or GetTableByName, so a start that reads a few tuning values
// builds only their tables; StageTable's first build also builds the two extra stage tables and
// appends their rows to it. BuildAll builds every table not built yet in the fixed construction
// order; the event table and the shop's step table are built with the registry. A table that
// throws while it is built is not kept (the next ask builds it again). Afterwards the tables
// change only through JSON patches and ClearAll; the registry takes no lock of its own and is used
// from the main thread. Table names are the record class names (the names server patches use),
// compared exactly; the name index is made from the record classes on the first GetTableByName
// and kept for the process.
#include "Game/Common/Singleton.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTableList.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Data/Master/MasterTablePatch.h"

namespace Game
{
// Appends a table's name to ConstructedTableNames: the table-constructed hook that the data
// classes' registration installs.
void RecordConstructedTable(cv::Str tableName);

class MasterDataRegistry final : public Singleton<MasterDataRegistry>
{
public:
    static constexpr int32_t kTableCount = 96;

    // Builds the event and step tables; the numbered ones wait for their first ask.
    MasterDataRegistry();

#define GAME_DETAIL_TABLE_PROPERTY(index, Table) \
    Table* get_##Table() { return static_cast<Table*>(TableAt(index)); }
    GAME_MASTER_TABLES(GAME_DETAIL_TABLE_PROPERTY)
#undef GAME_DETAIL_TABLE_PROPERTY

    // The event table: held beside the numbered tables (it is not one of them and has no
    // property index), found by name like them; only server patches give it rows.
    EventTable* get_EventTable() { return eventTable; }
    // The shop's step table, held the same way.
    EventStepTable* get_EventStepTable() { return eventStepTable; }

    // The table at a property index (0..95), built on first ask; null outside.
    MasterTableCore* GetTableAt(int32_t index);
    // Builds every numbered table not built yet, in the fixed construction order.
    void BuildAll();
    // The table registered under the name (the event table's included); null for null, an
    // unknown name or a name that differs in letter case. Use it through IMasterTableJson (four tables have no JSON entry points).
    MasterTableCore* GetTableByName(cv::Str name);
    // The name of the first IdRangeTable row whose inclusive range holds the id; the empty text
    // for id 0 or when no range holds it.
    cv::Str FindRangeName(int32_t id);
    // Empties every table (building the ones not built yet first), the event and step tables
    // last; nothing rebuilds the compiled-in rows.
    void ClearAll();
    // A patch of the named table: selector != 0 the whole table (mode 1), selector 0 its first
    // row (mode 2; the empty text for an empty table). Null for an unknown name.
    MasterTablePatch* ExportTable(cv::Str name, int32_t selector);

    // The names of every table constructed since start-up, in the order they were built.
    static cv::List<cv::Str>* ConstructedTableNames();

    // The numbered tables by property index; a slot stays null until its table is first asked for.
    cv::Array<MasterTableCore*>* tables = nullptr;
    EventTable* eventTable = nullptr;
    EventStepTable* eventStepTable = nullptr;

    // Appends the rows of extraB, then of extraA, to the stage table through StageTable.AddRow,
    // their reward amount texts as numbers (the empty text gives 0); a row whose id the stage
    // table already holds is dropped. The registry runs it once, when it builds StageTable.
    static void MergeStageTables(StageTable* stages, StageExtraTableB* extraB, StageExtraTableA* extraA);

private:
    // The slot's table, built when it was never built; a slot emptied after its build stays empty.
    MasterTableCore* TableAt(int32_t index)
    {
        MasterTableCore* table = tables->Elements()[index];
        return table != nullptr || m_Built[index] ? table : BuildTableAt(index);
    }
    MasterTableCore* BuildTableAt(int32_t index);
    bool m_Built[kTableCount] = {};

public:
    CV_CLASS(MasterDataRegistry, Singleton<MasterDataRegistry>, CV_PRIVATE(tables, eventTable, eventStepTable),
             CV_NATIVE(m_Built));
};
}  // namespace Game
