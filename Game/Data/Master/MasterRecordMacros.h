#pragma once
// The two declarations every master record and table of the game repeats, written once.
//
//     class StepRewardRecord final : public System::Object, public Game::IMasterRecord
//     {
//     public:
//         int32_t id = 0, no = 0;
//         GAME_TEXT_FIELDS(key1)
//         GAME_MASTER_RECORD(StepRewardRecord, no, id, no, key1)
//     };
//     GAME_JSON_TABLE(StepRewardTable, StepRewardRecord, bool AddRow(int32_t id, int32_t no, cv::Str key1);)
//
// GAME_MASTER_RECORD gives IMasterRecord (the id, sub-key 0 and the named number field) and the
// class metadata with the fields in the listed order, which is the order of their JSON members.
// GAME_JSON_TABLE declares a table over the record with its Init (defined beside its rows), the
// members given and the four JSON entry points; GAME_PLAIN_TABLE one without JSON entry points
// over a record that lacks IMasterRecord. Texts of a record start as the empty text, never null.
#include "Game/Common/MasterTable.h"
#include "Kits/Corvic/Corlib.h"

#define GAME_DETAIL_TEXT_FIELD(name) cv::Str name = cv::EmptyString();
#define GAME_TEXT_FIELDS(...) CV_FOR_EACH(GAME_DETAIL_TEXT_FIELD, __VA_ARGS__)

#define GAME_MASTER_RECORD(Name, numberField, ...)                                                   \
    int32_t GetId() override { return id; }                                                         \
    int32_t GetSubKey() override { return 0; }                                                      \
    int32_t GetNumber() override { return numberField; }                                            \
    System::Object* CvObject() noexcept override { return this; }                                   \
    CV_CLASS(Name, System::Object, CV_INTERFACES(Game::IMasterRecord), CV_SERIALIZED(__VA_ARGS__))

#define GAME_JSON_TABLE(Table, Record, ...)                                                          \
    class Table final : public Game::MasterTable<Record>, public Game::IMasterTableJson              \
    {                                                                                                \
    public:                                                                                          \
        void Init() override;                                                                        \
        __VA_ARGS__                                                                                  \
        GAME_MASTER_TABLE_JSON()                                                                     \
        CV_CLASS(Table, Game::MasterTable<Record>, CV_INTERFACES(Game::IMasterTableJson));           \
    }

#define GAME_PLAIN_TABLE(Table, Record, ...)                                                         \
    class Table final : public Game::MasterTable<Record>                                             \
    {                                                                                                \
    public:                                                                                          \
        void Init() override;                                                                        \
        __VA_ARGS__                                                                                  \
        CV_CLASS(Table, Game::MasterTable<Record>);                                                  \
    }
