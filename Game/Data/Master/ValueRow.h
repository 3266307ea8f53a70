#pragma once
// The compact JSON form of a table row: its value texts in column order. The least form the
// positional records (CompactEntry) convert to and from; the data model's row export is to build
// on it.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class ValueRow final : public System::Object
{
public:
    cv::List<cv::Str>* values = nullptr;
    ValueRow() : values(cv::New<cv::List<cv::Str>>()) {}
    CV_CLASS(ValueRow, System::Object, CV_SERIALIZED(values));
};
}  // namespace Game
