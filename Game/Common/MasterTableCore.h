#pragma once
// The untyped core of every master-data table: the key list, the rows in insertion order and the
// id index, kept in step by every operation. MasterTable<TRecord> (MasterTable.h) is the thin typed
// face the tables derive from.
//
// Tables are built in two phases by MasterTableCore::Build<TTable>(): the table is created, then
// its virtual Init adds its compiled-in rows (a C++ constructor would reach the base's empty Init),
// then its name goes to the table-constructed hook. Refusals are results, never exceptions: id 0,
// a duplicate id, or a sub-key naming a stored id make Add return false and change nothing. Tables
// are not thread-safe; they are used from the main thread.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/MasterRecord.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class MasterKeyEntry final : public System::Object
{
public:
    int32_t id = 0;
    int32_t subKey = 0;
    int32_t number = 0;
    CV_CLASS(MasterKeyEntry, System::Object, CV_SERIALIZED(id, subKey, number));
};

// Receives each table's name once its compiled-in rows are in (the registry's list of constructed
// tables sets it at start-up); while unset, names are not recorded.
using TableConstructedHook = void (*)(cv::Str tableName);
void SetTableConstructedHook(TableConstructedHook hook);

class MasterTableCore : public System::Object
{
public:
    cv::Str name;
    cv::List<MasterKeyEntry*>* keys = nullptr;
    cv::List<System::Object*>* rows = nullptr;
    cv::Dictionary<int32_t, System::Object*>* byId = nullptr;

    // The compiled-in rows; empty in the base.
    virtual void Init() {}
    virtual void Clear();
    virtual int32_t Count();
    virtual bool Exists(int32_t id);
    virtual bool ExistsByNumber(int32_t number);
    virtual bool AddRecord(int32_t id, int32_t subKey, int32_t number, System::Object* record);
    virtual bool AddOrReplaceRecord(int32_t id, int32_t subKey, int32_t number, System::Object* record);
    virtual System::Object* GetRecord(int32_t id);
    // The earliest inserted row with the number (numbers need not be unique).
    virtual System::Object* GetRecordByNumber(int32_t number);
    // Null for an index outside [0, Count).
    virtual System::Object* GetRecordAt(int32_t index);
    // Changes with every stored or replaced record and every clearing: a record found while it
    // stays the same is still the table's (screens keep what they looked up under it).
    int32_t GetVersion() const { return m_Version; }

    // The JSON operations: one record or all rows as JSON text (the empty text for an id that is
    // not stored), and patches stored through AddOrReplaceRecord under the ids, sub-keys and numbers
    // the records give. A text that is not valid raises JsonException before anything is stored;
    // so does a patch whose rows carry a negative weight (an int field named weight...), whose
    // weights together with the remaining rows' pass 32 bits, or a count maximum (a field named
    // ...CountMax) of INT_MAX or below its ...CountMin. A text member given as JSON null is stored
    // as the empty text.
    cv::Str GetRecordJsonCore(int32_t id);
    cv::Str GetAllJsonCore();
    bool MergeRecordJsonCore(cv::Str json);
    int32_t MergeAllJsonCore(cv::Str json);

    // Creates a table of class TTable, fills it through its Init and reports its name.
    template <class TTable>
    static TTable* Build()
    {
        TTable* table = cv::New<TTable>();
        table->Construct(TTable::RecordClass());
        table->Init();
        table->Constructed();
        return table;
    }

protected:
    void Construct(cv::Class* recordType);
    void Constructed();

private:
    void CheckPatch(System::Object* const* records, int32_t count);

private:
    cv::Class* m_RecordClass = nullptr;
    int32_t m_Version = 0;

public:
    CV_CLASS(MasterTableCore, System::Object, CV_PRIVATE(name, keys, rows, byId), CV_NATIVE(m_RecordClass, m_Version));
};
}  // namespace Game
