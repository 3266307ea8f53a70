#pragma once
// The typed face of a master-data table over records of class TRecord (a managed class that
// implements IMasterRecord when the table has JSON entry points).
//
//     class UnitTable final : public Game::MasterTable<UnitRecord>, public Game::IMasterTableJson
//     {
//     public:
//         void Init() override
//         {
//             for (const UnitRow& row : kUnitRows)    // a constexpr array of rows, literal texts
//                 AddRow(row.id, row.no, row.name);
//         }
//         bool AddRow(int32_t id, int32_t no, cv::Str name)
//         {
//             return Add(id, 0, no, cv::New<UnitRecord>(id, no, name));
//         }
//         GAME_MASTER_TABLE_JSON()
//         CV_CLASS(UnitTable, Game::MasterTable<UnitRecord>, CV_INTERFACES(Game::IMasterTableJson));
//     };
//     UnitTable* units = Game::MasterTableCore::Build<UnitTable>();
//
// GetAll is the table's own row list (read it only); AddOrReplace keeps a replaced row's position.
#include "Game/Common/MasterTableCore.h"

namespace Game
{
template <class TRecord>
class MasterTable : public MasterTableCore
{
public:
    static cv::Class* RecordClass() { return TRecord::StaticClass(); }

    bool Add(int32_t id, int32_t subKey, int32_t number, TRecord* record) { return AddRecord(id, subKey, number, record); }
    bool AddOrReplace(int32_t id, int32_t subKey, int32_t number, TRecord* record)
    {
        return AddOrReplaceRecord(id, subKey, number, record);
    }
    TRecord* Get(int32_t id) { return static_cast<TRecord*>(GetRecord(id)); }
    TRecord* GetByNumber(int32_t number) { return static_cast<TRecord*>(GetRecordByNumber(number)); }
    TRecord* GetAt(int32_t index) { return static_cast<TRecord*>(GetRecordAt(index)); }
    // The live row list: the rows are TRecord objects held in the core's list of objects.
    cv::List<TRecord*>* GetAll() { return reinterpret_cast<cv::List<TRecord*>*>(rows); }

    template <class Predicate>
    TRecord* Find(Predicate match)
    {
        for (System::Object* row : *rows)
            if (match(static_cast<TRecord*>(row)))
                return static_cast<TRecord*>(row);
        return nullptr;
    }
    template <class Predicate>
    cv::List<TRecord*>* FindAll(Predicate match)
    {
        auto* found = cv::New<cv::List<TRecord*>>();
        for (System::Object* row : *rows)
            if (match(static_cast<TRecord*>(row)))
                found->Add(static_cast<TRecord*>(row));
        return found;
    }

    CV_CLASS_NAMED(MasterTable, "MasterTable`1", MasterTableCore);
};
}  // namespace Game

// The four JSON entry points of a table class, forwarded to the core's operations; a table that
// implements IMasterTableJson places this in its body.
#define GAME_MASTER_TABLE_JSON()                                                                     \
    cv::Str GetRecordJson(int32_t id) override { return GetRecordJsonCore(id); }                    \
    cv::Str GetAllJson() override { return GetAllJsonCore(); }                                      \
    bool MergeRecordJson(cv::Str json) override { return MergeRecordJsonCore(json); }               \
    int32_t MergeAllJson(cv::Str json) override { return MergeAllJsonCore(json); }                  \
    System::Object* CvObject() noexcept override { return this; }

namespace Game
{
// A text cell of a compiled-in row: rows hold pointers to constinit literals
// (GAME_ROW_TEXT(kName, u"text") at namespace scope), and AddRow takes them as texts.
inline cv::Str RowText(const System::String* text) noexcept { return const_cast<System::String*>(text); }
}  // namespace Game

#define GAME_ROW_TEXT(name, text) \
    inline constinit const ::cv::LiteralString<sizeof(text) / sizeof(char16_t)> name { text }
