/*
 * Holds game parameters as text by name and turns them into numbers when they are read. Build
 * copies the master tables in, where the first row of a name wins, then lays the fixed values over
 * them. Later writes funnel into Set, which locks, stores and calls Touch; the table pass and
 * Clear change the dictionary directly and call Touch themselves. A Tunable compares the revision
 * Touch sets, and the dictionary's version, with those of its last read and returns to the store
 * only when either differs.
 */
#include "Game/Server/Stores/ModelTable.h"

#include <atomic>

#include <cmath>
#include <type_traits>

#include "Game/Common/CommonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Monitor.h"
#include "Kits/Corvic/Runtime.h"
#include "Game/Common/GameLog.h"

namespace Game
{
namespace
{
// Adds every named row of a parameter table, its value written by `text`. A name already stored
// by an earlier row keeps that row's value; the repeat is logged with both tables' names (`origin`
// holds the table each stored name came from). A missing table is logged and adds nothing.
template <class Table, class Text>
void AddRows(cv::Dictionary<cv::Str, cv::Str>* values, cv::Dictionary<cv::Str, cv::Str>* origin, Table* table,
             const char* tableName, Text text)
{
    const cv::Str name(tableName);
    if (table == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Parameter table {0} is missing; its values are not loaded."), name));
        return;
    }
    for (auto* row : *table->GetAll())
    {
        if (CommonUtil::IsNullOrEmpty(row->nameKey))
            continue;
        cv::Str first;
        // The repeat test looks in origin because that also gives the table to name in the log. A
        // name repeated within one table is caught too, and the log then shows that table twice.
        if (origin->TryGetValue(row->nameKey, first))
        {
            GameLog::Error(cv::Format(
                CV_LIT(u"Parameter '{0}' of {1} is already given by {2}; the value of {2} is kept."), row->nameKey,
                name, first));
            continue;
        }
        values->set_Item(row->nameKey, text(row));
        origin->set_Item(row->nameKey, name);
    }
}

cv::Str FloatText(float value) { return cv::ToText(cv::BoxValue(value)); }

// The client's fixed values, laid over the tables in this order; each replaces a table row of the
// same name ("reset_hour" of SettingTableA, "arena_reset_weekday" of ActivityParameterTable). A
// value is an int unless `isFloat`.
struct FixedValue
{
    const char* name;
    bool isFloat;
    // A double holds the largest int listed, 999999999, exactly, so the cast back loses nothing.
    double value;
};
constexpr FixedValue kFixedValues[] = {
    {"reset_hour", false, 12},
    {"coin_max", false, 999999999},
    {"gem_max", false, 999999},
    {"stamina_max", false, 99999},
    {"partiesPerKind", false, 1},
    {"party_active_max", false, 4},
    {"unit_condition_initial", false, 1000},
    {"friend_request_max", false, 10},
    {"reconnectIntervalSeconds", false, 3},
    {"requestTimeoutSeconds", false, 10},
    {"pendingRequestLimit", false, 100},
    {"reconnectLimit", false, 10},
    {"requestRetryLimit", false, 5},
    {"friend_max", false, 500},
    {"mail_max", false, 50},
    {"banner_rotate_seconds", false, 3},
    {"playLogIntervalMinutes", false, 1},
    {"heartbeatIntervalSeconds", false, 30},
    {"heartbeatIntervalReadySeconds", false, 60},
    {"arena_reset_weekday", false, 1},
    {"history_page_size", false, 10},
    {"history_max", false, 150},
    {"player_data_version", false, 1},
    {"battle_speed_1", true, 1.0},
    {"battle_speed_2", true, 1.0},
    {"battle_speed_3", true, 1.0},
    {"battle_speed_4", true, 1.0},
    {"battle_speed_5", true, 1.0},
    {"profile_stamina_share", true, 0.34},
    {"profile_stamina_seconds", false, 600},
    {"roster_condition_rate", true, 0.8},
    {"condition_rate_b", true, 0.8},
    {"profile_condition_step", false, 1},
    {"condition_rate_c", true, 0.8},
    {"profile_condition_low", true, 0.5},
    {"profile_condition_high", true, 0.5},
    {"profile_condition_days", false, 30},
    {"notice_max", false, 5},
    {"screen_flag_a", false, 0},
    {"screen_flag_b", false, 1},
    {"scene_preload", false, 1},
    {"effect_scale_1", true, 1.0},
    {"effect_scale_2", true, 1.0},
    {"effect_scale_3", true, 1.0},
    {"roster_max", false, 200},
};
cv::Str IntText(int32_t value) { return cv::ToText(cv::BoxValue(value)); }

// The stored text as a number, or nothing (and one logged error) when it is not a finite one.
bool ReadNumber(cv::Str key, cv::Str text, double& value)
{
    // A refused text arrives as an exception, NaN or infinity as a value; both end at the one log
    // line below. The value is unusable then, so callers must test the result first.
    try
    {
        value = CommonUtil::ToDouble(text.Get());
        if (std::isfinite(value))
            return true;
    }
    catch (System::Exception*)
    {
    }
    GameLog::Error(cv::Format(CV_LIT(u"Parameter '{0}' holds '{1}', which is not a number; the default is used."),
                                            key, text));
    return false;
}
}  // namespace

ModelTable::ModelTable() : values(cv::New<cv::Dictionary<cv::Str, cv::Str>>()) { Build(); }

System::Object* ModelTable::get_SyncRoot()
{
    // One lock object for the process, in memory the collector scans and never frees.
    static System::Object** const slot = [] {
        auto** made = static_cast<System::Object**>(cv::AllocateUncollectable(sizeof(System::Object*)));
        *made = cv::NewObject(cv::corlib::Object());
        return made;
    }();
    return *slot;
}

void ModelTable::Touch()
{
    // Starts above 0 so that a TunableFloat never read matches no store.
    static std::atomic<uint64_t> next{1};
    // Relaxed order is enough to make the number unique, but it does not order the dictionary
    // writes for another thread.
    revision = next.fetch_add(1, std::memory_order_relaxed);
}

template <class T>
T Tunable<T>::Get()
{
    return Get(ModelTable::get_Instance());
}

template <class T>
T Tunable<T>::Reload(ModelTable* store)
{
    const cv::Str key(const_cast<System::String*>(m_Key));
    if constexpr (std::is_same_v<T, float>)
        m_Value = store->GetFloat(key, m_Default);
    else
        m_Value = store->GetInt(key, m_Default);
    // Recorded after the read, because reading an absent name stores its default and takes a new
    // revision. If revision 60 becomes 61 that way, keeping 60 would make the next Get reload for
    // nothing.
    m_Revision = store->revision;
    m_Version = store->values->version;
    return m_Value;
}

template class Tunable<float>;
template class Tunable<int32_t>;

void ModelTable::Build()
{
    // On a rebuild this also lowers built until the last line, so IsLoaded answers false in
    // between.
    if (built)
        Clear();
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    auto floats = [](auto* row) { return FloatText(row->value); };
    auto ints = [](auto* row) { return IntText(row->value); };
    {
        cv::Monitor::Lock lock(get_SyncRoot());
        values->Clear();
        // Lives for this pass only, so a fixed value or a later Set that replaces a row is not
        // reported as a repeat.
        auto* origin = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
        // The order of these calls is the precedence: a name in both CharacterParameterTable and
        // ItemParameterTable keeps the former's value.
        AddRows(values, origin, data->get_CharacterParameterTable(), "CharacterParameterTable", floats);
        AddRows(values, origin, data->get_StageParameterTable(), "StageParameterTable", ints);
        AddRows(values, origin, data->get_SystemParameterTable(), "SystemParameterTable", floats);
        AddRows(values, origin, data->get_SystemIntParameterTable(), "SystemIntParameterTable", ints);
        AddRows(values, origin, data->get_SettingTableA(), "SettingTableA",
                [](SettingRecordA* row) { return row->text.IsNull() ? cv::Str(cv::EmptyString()) : row->text; });
        AddRows(values, origin, data->get_EventParameterTable(), "EventParameterTable", ints);
        AddRows(values, origin, data->get_ActivityParameterTable(), "ActivityParameterTable", ints);
        AddRows(values, origin, data->get_ItemParameterTable(), "ItemParameterTable", ints);
        // AddRows stores without going through Set, so this one Touch covers the whole pass.
        Touch();
    }
    // Must follow the tables: run earlier, the fixed values would be overwritten by rows, since
    // origin does not know their names. In this order a reset_hour row of, say, "5" ends as "12".
    SetFixedValues();
    built = true;
}

void ModelTable::Clear()
{
    cv::Monitor::Lock lock(get_SyncRoot());
    built = false;
    values->Clear();
    Touch();
}

void ModelTable::SetFixedValues()
{
    // Held across the loop so that no other locked write falls between two values. Each Set enters
    // the same monitor again, which works because it is re-entrant.
    cv::Monitor::Lock lock(get_SyncRoot());
    for (const FixedValue& fixed : kFixedValues)
        Set(cv::Str(fixed.name), fixed.isFloat ? FloatText(static_cast<float>(fixed.value))
                                               : IntText(static_cast<int32_t>(fixed.value)));
}

cv::Str ModelTable::GetValueOrEmpty(cv::Str key)
{
    if (key.IsNull())
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(), "key"));
    cv::Str value;
    return values->TryGetValue(key, value) ? value : cv::Str(cv::EmptyString());
}

void ModelTable::SetLocked(cv::Str key, System::Object* value)
{
    if (key.IsNull())
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(), "key"));
    SetValue(key, value);
}

int32_t ModelTable::GetIntValue(cv::Str key, System::Object* defaultValue)
{
    if (key.IsNull())
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(), "key"));
    const cv::Str text = GetOrCreate(key, defaultValue);
    try
    {
        // Converts the text straight to an int, whereas GetInt goes through a double and cuts the
        // fraction: a stored "2.6" gives 2 there and the default here.
        return CommonUtil::ToInt(text.Get());
    }
    catch (System::ArgumentException*)
    {
    }
    // A server-set text that is no int: the caller's default, and the fault in the log.
    GameLog::Error(cv::Format(CV_LIT(u"Parameter '{0}' holds '{1}', which is not an int; the default is used."),
                              key, text));
    // Outside the try, so a default that cannot be converted itself raises to the caller.
    return CommonUtil::ToInt(defaultValue);
}

cv::Str ModelTable::GetOrCreate(cv::Str key, System::Object* defaultValue)
{
    if (key.IsNull())
        return cv::EmptyString();
    cv::Str value;
    if (values->TryGetValue(key, value))
        return value;
    value = defaultValue == nullptr ? cv::Str(cv::EmptyString()) : cv::ToText(defaultValue);
    // Reading an absent name is therefore a write: it takes the lock and a new revision, so a
    // Tunable rereads at its next Get. After GetInt with default 10, the same name read with
    // default 20 gives 10.
    Set(key, value);
    return value;
}

int32_t ModelTable::GetInt(cv::Str key, int32_t defaultValue)
{
    const cv::Str text = GetOrCreate(key, cv::BoxValue(defaultValue));
    double value = 0;
    if (!ReadNumber(key, text, value))
        return defaultValue;
    // Cut toward zero; a number beyond 32 bits is not a usable setting.
    if (value <= -2147483649.0 || value >= 2147483648.0)
    {
        GameLog::Error(
            cv::Format(CV_LIT(u"Parameter '{0}' holds '{1}', beyond 32 bits; the default is used."), key, text));
        return defaultValue;
    }
    // The bounds above leave only numbers whose whole part fits: 2147483647.9 becomes 2147483647
    // and -2147483648.5 becomes -2147483648, so the cast is defined.
    return static_cast<int32_t>(value);
}

float ModelTable::GetFloat(cv::Str key, float defaultValue)
{
    const cv::Str text = GetOrCreate(key, cv::BoxValue(defaultValue));
    double value = 0;
    return ReadNumber(key, text, value) ? static_cast<float>(value) : defaultValue;
}

void ModelTable::Set(cv::Str key, cv::Str value)
{
    if (!key.IsNull())
    {
        cv::Monitor::Lock lock(get_SyncRoot());
        values->set_Item(key, value.IsNull() ? cv::Str(cv::EmptyString()) : value);
        // Runs even when the new text equals the old one, so an equal write still causes rereads.
        Touch();
    }
}

void ModelTable::SetValue(cv::Str key, System::Object* value)
{
    Set(key, value == nullptr ? cv::Str(cv::EmptyString()) : cv::ToText(value));
}

// Also true for a name that is present only because GetOrCreate stored a default.
bool ModelTable::Contains(cv::Str key) { return !key.IsNull() && values->ContainsKey(key); }
}  // namespace Game
