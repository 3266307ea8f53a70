#pragma once
// Records that server messages send packed: each record is a row of cells addressed by position.
// FromRow sets field i from cell i (a cell that does not convert leaves its field as it was; cells
// past the last field are ignored); ToRow gives a new row of every field's text form.
//
//     auto* record = cv::New<Game::PackedRecordA>();
//     record->FromRow(row);   // row->cells: {"9001", "17", "3", ...}
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class PackedRow final : public System::Object
{
public:
    cv::List<System::Object*>* cells = cv::New<cv::List<System::Object*>>();
    CV_CLASS(PackedRow, System::Object, CV_SERIALIZED(cells));
};

class PackedRecordA final : public System::Object
{
public:
    static constexpr int32_t kFieldCount = 12;
    int64_t id1 = 0, id2 = 0;
    int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0, value6 = 0, value7 = 0, value8 = 0;
    int32_t value9 = 0, value10 = 0;

    PackedRow* ToRow();
    void FromRow(PackedRow* row);
    // The field as a boxed 64-bit or 32-bit integer; null outside 0..11.
    System::Object* GetField(int32_t index);
    // Converts the cell to the field's type (an argument error for a cell that is not a number);
    // an index outside 0..11 changes nothing.
    void SetField(int32_t index, System::Object* cell);
    CV_CLASS(PackedRecordA, System::Object,
             CV_SERIALIZED(id1, id2, value1, value2, value3, value4, value5, value6, value7, value8, value9, value10));
};

class PackedRecordB final : public System::Object
{
public:
    static constexpr int32_t kFieldCount = 11;
    int64_t id1 = 0;
    int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0, value6 = 0, value7 = 0, value8 = 0;
    cv::Str text1, text2;

    // A null text raises NullReferenceException (its text form cannot be taken).
    PackedRow* ToRow();
    void FromRow(PackedRow* row);
    System::Object* GetField(int32_t index);
    void SetField(int32_t index, System::Object* cell);
    CV_CLASS(PackedRecordB, System::Object,
             CV_SERIALIZED(id1, value1, value2, value3, value4, value5, value6, value7, value8, text1, text2));
};
}  // namespace Game
