/*
 * Keeps game parameters as text in one dictionary and turns them into numbers on request.
 * LoadParameters fills it from the master data tables and then lays the fixed values on top, so
 * for a name held twice the later write wins. GetInt and GetFloat go through GetOrCreate, which
 * stores the caller's default for a missing key, so a read can also write. Set, a stored default
 * and a reload end in Touch, and Tunable keeps the revision it last saw beside its cached number.
 */
#include "Game/Server/ModelTable.h"

#include <atomic>

#include <cmath>
#include <type_traits>

#include "Game/Common/CommonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Game/Common/GameLog.h"

namespace Game
{
namespace
{
// Inserts or replaces every named row of a parameter table, its value written by `text`.
template <class Table, class Text>
void InsertRows(cv::Dictionary<cv::Str, cv::Str>* values, Table* table, Text text)
{
    // A table that is not there is skipped, and the remaining tables still load.
    if (table == nullptr)
        return;
    for (auto* row : *table->GetAll())
        if (!CommonUtil::IsNullOrEmpty(row->nameKey))
            values->set_Item(row->nameKey, text(row));
}

cv::Str FloatText(float value) { return cv::ToText(cv::BoxValue(value)); }

// The client's fixed values, laid over the tables in this order; each replaces a table row of the
// same name ("reset_hour" of SettingTableA, "arena_reset_weekday" of ActivityParameterTable). A
// value is an int unless `isFloat`.
struct FixedValue
{
    const char* name;
    bool isFloat;
    // One double serves both kinds: the ints listed below, up to 999999999, are held exactly.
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
    try
    {
        // On a false return this may already hold a NaN or an infinity, so callers use it only
        // after true.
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

// The dictionary has to exist first, since LoadParameters starts by clearing it.
ModelTable::ModelTable() : values(cv::New<cv::Dictionary<cv::Str, cv::Str>>()) { LoadParameters(); }

// Takes a number from one counter shared by all stores, so two stores never carry the same
// revision and a number cached from one cannot pass as current for another.
void ModelTable::Touch()
{
    // Starts above 0 so that a TunableFloat never read matches no store.
    static std::atomic<uint64_t> next{1};
    // Relaxed order is enough, as only the uniqueness of the number counts and no other data is
    // published through it.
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
    // Both marks are taken after the read, because the read may add a missing key and so change
    // them; marks taken earlier would be out of date at once.
    m_Revision = store->revision;
    m_Version = store->values->version;
    return m_Value;
}

// The template members are defined in this source file, so other files can link only against the
// types instantiated here; a further type needs its own line.
template class Tunable<float>;
template class Tunable<int32_t>;

// Starts from nothing: values added by Set or by a defaulted read are dropped. An exception on the
// way leaves loaded false with the dictionary partly filled.
void ModelTable::LoadParameters()
{
    values->Clear();
    loaded = false;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    auto floats = [](auto* row) { return FloatText(row->value); };
    auto ints = [](auto* row) { return IntText(row->value); };
    // The order of these calls decides ties: a name in both the character and the item table ends
    // with the item table's value.
    InsertRows(values, data->get_CharacterParameterTable(), floats);
    InsertRows(values, data->get_StageParameterTable(), ints);
    InsertRows(values, data->get_SystemParameterTable(), floats);
    InsertRows(values, data->get_SystemIntParameterTable(), ints);
    InsertRows(values, data->get_SettingTableA(),
               [](SettingRecordA* row) { return row->text.IsNull() ? cv::Str(cv::EmptyString()) : row->text; });
    InsertRows(values, data->get_EventParameterTable(), ints);
    InsertRows(values, data->get_ActivityParameterTable(), ints);
    InsertRows(values, data->get_ItemParameterTable(), ints);
    SetFixedValues();
    loaded = true;
    Touch();
}

void ModelTable::SetFixedValues()
{
    for (const FixedValue& fixed : kFixedValues)
        Set(cv::Str(fixed.name), fixed.isFloat ? FloatText(static_cast<float>(fixed.value))
                                               : IntText(static_cast<int32_t>(fixed.value)));
}

// The first default asked for sticks: after GetInt(key, 5) on a missing key, GetInt(key, 9)
// returns 5. A null key gives empty text and stores nothing.
cv::Str ModelTable::GetOrCreate(cv::Str key, System::Object* defaultValue)
{
    if (key.IsNull())
        return cv::EmptyString();
    cv::Str value;
    if (values->TryGetValue(key, value))
        return value;
    value = cv::ToText(defaultValue);
    values->set_Item(key, value);
    Touch();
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
    // The limits above admit fractions that cut back into range: 2147483647.9 becomes 2147483647
    // and -2147483648.5 becomes -2147483648.
    return static_cast<int32_t>(value);
}

float ModelTable::GetFloat(cv::Str key, float defaultValue)
{
    const cv::Str text = GetOrCreate(key, cv::BoxValue(defaultValue));
    double value = 0;
    return ReadNumber(key, text, value) ? static_cast<float>(value) : defaultValue;
}

// A null key is ignored and a null value is stored as empty text. The revision moves even when the
// text stays the same.
void ModelTable::Set(cv::Str key, cv::Str value)
{
    if (!key.IsNull())
    {
        values->set_Item(key, value.IsNull() ? cv::Str(cv::EmptyString()) : value);
        Touch();
    }
}

void ModelTable::SetValue(cv::Str key, System::Object* value)
{
    Set(key, value == nullptr ? cv::Str(cv::EmptyString()) : cv::ToText(value));
}

// Unlike the getters, this does not create the entry it asks about.
bool ModelTable::Contains(cv::Str key) { return !key.IsNull() && values->ContainsKey(key); }
}  // namespace Game
