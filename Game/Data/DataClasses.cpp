/*
 * Registers the data model's classes with the image in one pass, then installs the hook that is
 * told of constructed tables. Master tables go through RegisterTable, which works out the record
 * class from the table class, so a table needs to be named only once. The tables come from the
 * GAME_MASTER_TABLES list, with a few added by hand; caches, containers and name tables are
 * registered one by one.
 */
#include "Game/Data/DataClasses.h"

#include <type_traits>

#include "Game/Data/Items/UserItemData.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/CodeNameTables.h"
#include "Game/Data/Model/GameDataContainers.h"
#include "Game/Data/Model/GrowthBonusTotals.h"
#include "Game/Data/Model/PackedRows.h"
#include "Game/Data/Model/AccountBonusTable.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/UiNameCode.h"

namespace Game
{
namespace
{
// Declared without a body because it is used only inside decltype. Passing a table pointer lets
// the compiler deduce TRecord from the table's MasterTable base, so a class without such a base
// fails to compile here.
template <class TRecord>
TRecord* RecordOf(MasterTable<TRecord>*);

// A table's record class, the closed base over it and the table class, in that order.
template <class TTable>
void RegisterTable(cv::Image* image)
{
    using Record = std::remove_pointer_t<decltype(RecordOf(static_cast<TTable*>(nullptr)))>;
    cv::RegisterClass<Record>(image);
    cv::RegisterClass<MasterTable<Record>>(image);
    cv::RegisterClass<TTable>(image);
}
}  // namespace

void RegisterDataClasses(cv::Image* image)
{
    cv::RegisterClass<MasterTablePatch>(image);
    cv::RegisterClass<ServerResponseBase>(image);
    cv::RegisterClass<UserItemData>(image);
    cv::RegisterClass<PoolDraw>(image);
    cv::RegisterClass<PoolDrawCache>(image);
    cv::RegisterClass<PoolRows>(image);
    cv::RegisterClass<PoolRowsCache>(image);
// GAME_MASTER_TABLES expands this macro once per entry, so a table added to that list is
// registered without a change here. The index is not needed for registration.
#define GAME_DETAIL_REGISTER_TABLE(index, Table) RegisterTable<Table>(image);
    GAME_MASTER_TABLES(GAME_DETAIL_REGISTER_TABLE)
#undef GAME_DETAIL_REGISTER_TABLE
    // Registered for construction by hand; the registry holds no instance of it.
    RegisterTable<SkillLevelTable>(image);
    // Held by the registry beside its numbered tables.
    RegisterTable<EventTable>(image);
    RegisterTable<EventStepTable>(image);
    // The closed singleton base goes in just ahead of its class, as RegisterTable does with a
    // table's closed base; the lazy singletons below keep the same order.
    cv::RegisterClass<Singleton<MasterDataRegistry>>(image);
    cv::RegisterClass<MasterDataRegistry>(image);
    cv::RegisterClass<StatBlock>(image);
    cv::RegisterClass<LazySingleton<GameDataContainer>>(image);
    cv::RegisterClass<GameDataContainer>(image);
    cv::RegisterClass<LazySingleton<SecondDataContainer>>(image);
    cv::RegisterClass<SecondDataContainer>(image);
    cv::RegisterClass<LazySingleton<AccountBonusTable>>(image);
    cv::RegisterClass<AccountBonusTable>(image);
    cv::RegisterClass<BonusKindNames>(image);
    cv::RegisterClass<GrowthKindNames>(image);
    cv::RegisterClass<GrowthBonusTotals>(image);
    cv::RegisterClass<GrowthRow>(image);
    cv::RegisterClass<CodeNameTableA>(image);
    cv::RegisterClass<CodeNameTableB>(image);
    cv::RegisterClass<CodeNameTableC>(image);
    cv::RegisterClass<CodeNameTableD>(image);
    cv::RegisterClass<EmptyClass1>(image);
    cv::RegisterClass<EmptyClass2>(image);
    cv::RegisterClass<EmptyClass3>(image);
    cv::RegisterClass<EmptyClass4>(image);
    cv::RegisterClass<PackedRow>(image);
    cv::RegisterClass<PackedRecordA>(image);
    cv::RegisterClass<PackedRecordB>(image);
    cv::RegisterClass<UiNameCode>(image);
    // Comes last, so the hook is in place only once the classes above are registered.
    SetTableConstructedHook(&RecordConstructedTable);
}
}  // namespace Game
