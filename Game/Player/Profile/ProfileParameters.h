#pragma once
// The named parameters the user profile reads: a master parameter row's value as the parameter
// store holds it under the row's name (the store's get-or-create read with a default), or the
// store's plain read. Internal to the profile's sources.
#include "Game/Common/GameNamespace.h"

#include "Game/Common/ValueConvert.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ServerRequestManager.h"

namespace Game::ProfileParameters
{
// The row's parameter through GetOrCreate with the default; the default when the table lacks the
// row.
template <class Table>
cv::Str RowValue(Table* table, int32_t rowId, System::Object* defaultValue)
{
    auto* row = table->Get(rowId);
    if (row == nullptr || cv::Str::IsNullOrEmpty(row->nameKey))
        return CommonUtil::ToText(defaultValue);
    return ModelTable::get_Instance()->GetOrCreate(row->nameKey, defaultValue);
}

template <class Table>
int32_t RowInt(Table* table, int32_t rowId, int32_t defaultValue)
{
    return ValueConvert::ToInt(RowValue(table, rowId, cv::BoxValue<int32_t>(defaultValue)).Get());
}

// The stored text of a name, the empty text when absent (nothing is stored).
inline cv::Str ValueOrEmpty(cv::Str name)
{
    ModelTable* store = ModelTable::get_Instance();
    return store->Contains(name) ? store->GetOrCreate(name, nullptr) : cv::Str(cv::EmptyString());
}

template <class Table>
int32_t RowIntOrEmpty(Table* table, int32_t rowId)
{
    auto* row = table->Get(rowId);
    return row == nullptr ? 0 : ValueConvert::ToInt(ValueOrEmpty(row->nameKey).Get());
}

inline int32_t ServerMode() { return ServerRequestManager::GetInstance()->get_Mode(); }
}  // namespace Game::ProfileParameters
