#pragma once
// What the record and table classes that the row tool writes from the row sources
// (Game/Data/<area>/Rows/<Table>.tsv, Tools/MasterData/RowsTool.cpp) build on, and how a table's
// hand-written members join them.
//
// GAME_MASTER_RECORD gives a record IMasterRecord (the id, sub-key 0 and the named number field)
// and the class metadata with the fields in the listed order, which is the order of their JSON
// members. A source with "#extras table" or "#extras record" makes its class a macro,
// GAME_ROWS_<class>, which the area's header expands with the members written by hand (lookups,
// checks, caches), as in Game/Data/Master/ExternalTables.h:
//
//     GAME_TABLE_EXTRAS(CharacterSettingTable,
//         // The material row of the band; null when none.
//         CharacterSettingRecord* FindBand(int32_t band););
//     GAME_TABLE_EXTRAS_WITH_FIELDS(EquipmentCategoryTable, (CV_PRIVATE(byKey)),
//         EquipmentCategoryRecord* FindByKey(cv::Str categoryKey);
//         PoolRowsCache* byKey = nullptr;);
//     GAME_RECORD_EXTRAS(EnemyRecord, int32_t UsableSkillCount() const { ... });
//
// The _WITH_FIELDS form also registers the managed fields among the members (the items given in
// parentheses join the class's registration). A record's hand-written members come before its
// table's class, which its macro then declares too.
#include "Game/Common/MasterTable.h"
#include "Kits/Corvic/Corlib.h"

#define GAME_MASTER_RECORD(Name, numberField, ...)                                                   \
    int32_t GetId() override { return id; }                                                         \
    int32_t GetSubKey() override { return 0; }                                                      \
    int32_t GetNumber() override { return numberField; }                                            \
    System::Object* CvObject() noexcept override { return this; }                                   \
    CV_CLASS(Name, System::Object, CV_INTERFACES(Game::IMasterRecord), CV_SERIALIZED(__VA_ARGS__))

#define GAME_TABLE_EXTRAS(Table, ...) GAME_ROWS_##Table((), __VA_ARGS__)
#define GAME_TABLE_EXTRAS_WITH_FIELDS(Table, fieldItems, ...) GAME_ROWS_##Table(fieldItems, __VA_ARGS__)
#define GAME_RECORD_EXTRAS(Record, ...) GAME_ROWS_##Record(__VA_ARGS__)

// The registration items in parentheses, after a comma; nothing for ().
#define GAME_DETAIL_CV_ITEMS(...) __VA_OPT__(, __VA_ARGS__)
