#pragma once
// The parameter store: one dictionary from a parameter's name text to its value text, filled from
// the master parameter tables when the store is first reached, then read by name with a default
// of the reader's own.
//
//     int32_t cap = Game::ModelTable::get_Instance()->GetInt(CV_LIT(u"skill_level_max"), 10);
//
// Build (run by the constructor) clears the store when it was built before, then, under SyncRoot,
// adds in this order: CharacterParameterTable (floats), StageParameterTable (ints),
// SystemParameterTable (floats), SystemIntParameterTable (ints), SettingTableA (texts),
// EventParameterTable, ActivityParameterTable and ItemParameterTable (ints), each row's value under
// its name text; then the client's 45 fixed values (SetFixedValues), which win over the tables.
// Floats are written in the base library's general form ("0.8", "100000"). Later patches of those
// tables do not reach the store. A row whose name is null or empty is skipped. A name that a
// later row repeats keeps the first row's value and logs one error naming both tables (patched
// server data must not leave the tuning values unusable); a table missing from the registry is
// logged and skipped. LoadParameters is Build.
//
// Writers (Build's table pass, Clear, SetFixedValues, SetLocked) hold the re-entrant monitor of the
// process's one SyncRoot; readers take no lock. Set, SetValue and GetOrCreate's store go through
// SetLocked. A null name raises ArgumentNullException in GetValueOrEmpty, SetLocked and
// GetIntValue; the older forms (GetOrCreate, GetInt, GetFloat, Set, SetValue, Contains) keep their
// null-name answers (empty text, default, nothing) for their callers.
//
// GetOrCreate stores the default's text when the name is absent, so a later reader with another
// default sees the first reader's. GetInt and GetFloat read the text as a number; a stored text
// that is not one (a server-set value) gives the caller's default, with one logged error. Main
// thread only after construction.
//
// Every write takes a new revision number, unique across instances, so that a TunableFloat or a
// TunableInt (one named number with its default) rereads the store only after a change and its
// reads allocate nothing: it keeps the revision and the dictionary's own version of its last read,
// so the next read after any write (through Set, SetValue, GetOrCreate or LoadParameters, or
// straight into `values`) sees the new text.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class ModelTable final : public Singleton<ModelTable>
{
public:
    cv::Dictionary<cv::Str, cv::Str>* values = nullptr;
    bool built = false;
    uint64_t revision = 0;

    // The version text of the client's data (the start-up data-version check stores it).
    static constexpr const char16_t* DataVersion = u"1.0.0";
    // The lock every writer of the store holds (one for the process, re-entrant).
    static System::Object* get_SyncRoot();

    ModelTable();
    // Fills the store from the tables and the fixed values; a second call clears it first.
    void Build();
    void LoadParameters() { Build(); }
    // Under the lock: not built, no values.
    void Clear();
    // The client's fixed values, in their order, each replacing a stored value of its name.
    void SetFixedValues();
    bool IsLoaded() const { return built; }
    cv::Dictionary<cv::Str, cv::Str>* get_Values() const { return values; }

    // The stored text, or the empty text when absent; stores nothing.
    cv::Str GetValueOrEmpty(cv::Str key);
    // The value's text form (null: the empty text) stored under the name, under the lock.
    void SetLocked(cv::Str key, System::Object* value);
    // GetOrCreate's text as an int by the conversions' rules (CommonUtil::ToInt); a text they
    // refuse ("2.6", "x": a server-set value) gives the default's int, with one logged error.
    int32_t GetIntValue(cv::Str key, System::Object* defaultValue);

    // The stored text; when absent, the default's text (the empty text for null) is stored first.
    cv::Str GetOrCreate(cv::Str key, System::Object* defaultValue);
    int32_t GetInt(cv::Str key, int32_t defaultValue);
    float GetFloat(cv::Str key, float defaultValue);
    // Stores a value text under the name (server-set parameters); a null name does nothing.
    void Set(cv::Str key, cv::Str value);
    // The same with a value's text form (a server answer's boxed number or text; null: the empty
    // text).
    void SetValue(cv::Str key, System::Object* value);
    bool Contains(cv::Str key);
    // A fresh revision number (after every write).
    void Touch();

    CV_CLASS(ModelTable, Singleton<ModelTable>, CV_NONSERIALIZED(values, built, revision));
};

// A named number read through the store (GetFloat or GetInt, so the default is stored on first
// use), kept until the store's revision changes: TunableFloat and TunableInt.
template <class T>
class Tunable
{
public:
    constexpr Tunable(const System::String* key, T defaultValue) : m_Key(key), m_Default(defaultValue) {}
    T Get();
    // The same through a store already at hand (the singleton's accessor takes a lock).
    T Get(ModelTable* store)
    {
        return m_Revision == store->revision && m_Version == store->values->version ? m_Value : Reload(store);
    }

private:
    T Reload(ModelTable* store);
    const System::String* m_Key;
    T m_Default;
    T m_Value = 0;
    uint64_t m_Revision = 0;
    int32_t m_Version = 0;
};
// Several named numbers that one reader uses together: `read` fetches them all from the store
// (GetFloat, GetInt, each once, in its order), and the set rereads under the same rule as a
// Tunable, with one check for all of them.
template <class Values>
class TunableSet
{
public:
    using Reader = Values (*)(ModelTable* store);
    constexpr explicit TunableSet(Reader read) : m_Read(read) {}
    const Values& Get(ModelTable* store)
    {
        if (m_Revision != store->revision || m_Version != store->values->version)
            Reload(store);
        return m_Values;
    }

private:
    void Reload(ModelTable* store)
    {
        m_Values = m_Read(store);
        m_Revision = store->revision;
        m_Version = store->values->version;
    }
    Reader m_Read;
    Values m_Values{};
    uint64_t m_Revision = 0;
    int32_t m_Version = 0;
};

using TunableFloat = Tunable<float>;
using TunableInt = Tunable<int32_t>;
extern template class Tunable<float>;
extern template class Tunable<int32_t>;
}  // namespace Game
