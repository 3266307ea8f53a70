#pragma once
// One server-supplied change to one master table: the table's registered name, the mode (1: json
// holds the whole table as a JSON array of records, 2: one record as a JSON object) and the text.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
class MasterTablePatch final : public System::Object
{
public:
    static constexpr int32_t kWholeTable = 1;
    static constexpr int32_t kOneRecord = 2;

    cv::Str tableName;
    int32_t mode = 0;
    cv::Str json;
    CV_CLASS(MasterTablePatch, System::Object, CV_SERIALIZED(tableName, mode, json));
};
}  // namespace Game
