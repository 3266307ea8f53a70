#pragma once
// The two interfaces of the master data: what a table needs of its records, and the JSON entry
// points of a table for callers that know it only by name (the "as" cast of a table without them
// yields null).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class IMasterRecord : public System::Interface
{
public:
    virtual int32_t GetId() = 0;
    virtual int32_t GetSubKey() = 0;
    virtual int32_t GetNumber() = 0;
    CV_INTERFACE(IMasterRecord, CV_METHODS(GetId, GetSubKey, GetNumber));

protected:
    ~IMasterRecord() = default;
};

class IMasterTableJson : public System::Interface
{
public:
    virtual cv::Str GetRecordJson(int32_t id) = 0;
    virtual cv::Str GetAllJson() = 0;
    virtual bool MergeRecordJson(cv::Str json) = 0;
    virtual int32_t MergeAllJson(cv::Str json) = 0;
    CV_INTERFACE(IMasterTableJson, CV_METHODS(GetRecordJson, GetAllJson, MergeRecordJson, MergeAllJson));

protected:
    ~IMasterTableJson() = default;
};
}  // namespace Game
