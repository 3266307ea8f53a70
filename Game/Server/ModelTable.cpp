#include "Game/Server/ModelTable.h"

#include <cmath>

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
    if (table == nullptr)
        return;
    for (auto* row : *table->GetAll())
        if (!CommonUtil::IsNullOrEmpty(row->nameKey))
            values->set_Item(row->nameKey, text(row));
}

cv::Str FloatText(float value) { return cv::ToText(cv::BoxValue(value)); }
cv::Str IntText(int32_t value) { return cv::ToText(cv::BoxValue(value)); }

// The stored text as a number, or nothing (and one logged error) when it is not a finite one.
bool ReadNumber(cv::Str key, cv::Str text, double& value)
{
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

ModelTable::ModelTable() : values(cv::New<cv::Dictionary<cv::Str, cv::Str>>()) { LoadParameters(); }

void ModelTable::LoadParameters()
{
    values->Clear();
    loaded = false;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    auto floats = [](auto* row) { return FloatText(row->value); };
    auto ints = [](auto* row) { return IntText(row->value); };
    InsertRows(values, data->get_CharacterParameterTable(), floats);
    InsertRows(values, data->get_StageParameterTable(), ints);
    InsertRows(values, data->get_SystemParameterTable(), floats);
    InsertRows(values, data->get_SystemIntParameterTable(), ints);
    InsertRows(values, data->get_SettingTableA(),
               [](SettingRecordA* row) { return row->text.IsNull() ? cv::Str(cv::EmptyString()) : row->text; });
    InsertRows(values, data->get_EventParameterTable(), ints);
    InsertRows(values, data->get_ActivityParameterTable(), ints);
    InsertRows(values, data->get_ItemParameterTable(), ints);
    loaded = true;
}

cv::Str ModelTable::GetOrCreate(cv::Str key, System::Object* defaultValue)
{
    if (key.IsNull())
        return cv::EmptyString();
    cv::Str value;
    if (values->TryGetValue(key, value))
        return value;
    value = cv::ToText(defaultValue);
    values->set_Item(key, value);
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
        values->set_Item(key, value.IsNull() ? cv::Str(cv::EmptyString()) : value);
}

bool ModelTable::Contains(cv::Str key) { return !key.IsNull() && values->ContainsKey(key); }
}  // namespace Game
