#pragma once
// The one object through which the game reaches its master data.
//
//     Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
//     Game::StepRewardRecord* step = data->get_StepRewardTable()->GetByNumber(3);
//     auto* json = cv::As<Game::IMasterTableJson>(data->GetTableByName(patch->tableName));
//
// The first get_Instance builds every one of the 96 tables (each adds its compiled-in rows) in the
// fixed construction order, then the event table and the shop's step table, then appends the rows
// of the two extra stage tables to StageTable; it
// runs under the singleton's lock on the caller's thread, and a table that throws while it is
// built leaves no registry behind (the next access builds again). Afterwards the tables change
// only through JSON patches and ClearAll; the registry takes no lock of its own and is used from
// the main thread. Table names are the record class names (the names server patches use),
// compared exactly; the name index is built on the first GetTableByName and kept for the process.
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

    // Builds the tables (CreateTables) and merges the extra stage rows (MergeStageTables).
    MasterDataRegistry();

#define GAME_DETAIL_TABLE_PROPERTY(index, Table) \
    Table* get_##Table() { return static_cast<Table*>(tables->Elements()[index]); }
    GAME_MASTER_TABLES(GAME_DETAIL_TABLE_PROPERTY)
#undef GAME_DETAIL_TABLE_PROPERTY

    // The event table: held beside the numbered tables (it is not one of them and has no
    // property index), found by name like them; only server patches give it rows.
    EventTable* get_EventTable() { return eventTable; }
    // The shop's step table, held the same way.
    EventStepTable* get_EventStepTable() { return eventStepTable; }

    // The table at a property index (0..95), null outside.
    MasterTableCore* GetTableAt(int32_t index);
    // The table registered under the name (the event table's included); null for null, an
    // unknown name or a name that differs in letter case. Use it through IMasterTableJson (four tables have no JSON entry points).
    MasterTableCore* GetTableByName(cv::Str name);
    // The name of the first IdRangeTable row whose inclusive range holds the id; the empty text
    // for id 0 or when no range holds it.
    cv::Str FindRangeName(int32_t id);
    // Empties every table, the event and step tables last; nothing rebuilds the compiled-in rows.
    void ClearAll();
    // A patch of the named table: selector != 0 the whole table (mode 1), selector 0 its first
    // row (mode 2; the empty text for an empty table). Null for an unknown name.
    MasterTablePatch* ExportTable(cv::Str name, int32_t selector);

    // The names of every table constructed since start-up, in construction order.
    static cv::List<cv::Str>* ConstructedTableNames();

    cv::Array<MasterTableCore*>* tables = nullptr;
    EventTable* eventTable = nullptr;
    EventStepTable* eventStepTable = nullptr;

    // Appends the rows of extraB, then of extraA, to the stage table through StageTable.AddRow,
    // their reward amount texts as numbers (the empty text gives 0); a row whose id the stage
    // table already holds is dropped. The registry runs it once, at construction.
    static void MergeStageTables(StageTable* stages, StageExtraTableB* extraB, StageExtraTableA* extraA);

private:
    void CreateTables();

public:
    CV_CLASS(MasterDataRegistry, Singleton<MasterDataRegistry>, CV_PRIVATE(tables, eventTable, eventStepTable));
};
}  // namespace Game
