/*
 * Converts records to and from rows of cells, where a cell's position decides its field. FromRow
 * runs through ReadRow, which hands each cell to the record's SetField, and the helpers there turn
 * an empty cell into 0 or an empty text. ToRow adds cells in the index order that SetField reads,
 * so the two and the slot arrays must change together.
 */
#include "Game/Data/Model/PackedRows.h"

#include <string>

#include "Game/Common/ValueConvert.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
namespace
{
// Both a null cell and a text of length 0 count as empty; a cell of another type does not.
bool IsEmptyCell(System::Object* cell)
{
    auto* text = cv::As<System::String>(cell);
    return cell == nullptr || (text != nullptr && text->Length() == 0);
}

int64_t LongOf(System::Object* cell) { return IsEmptyCell(cell) ? 0 : ValueConvert::ToLong(cell); }

// A boolean cell gives 1 or 0; any other cell is read as an integer.
int32_t IntOf(System::Object* cell)
{
    if (IsEmptyCell(cell))
        return 0;
    if (cell->GetClass() == cv::corlib::Boolean())
        return cv::UnboxAs<bool>(cell) ? 1 : 0;
    return ValueConvert::ToInt(cell);
}

cv::Str TextOf(System::Object* cell) { return IsEmptyCell(cell) ? cv::Str(cv::EmptyString()) : ValueConvert::ToText(cell); }

cv::Str NumberText(int64_t value) { return cv::Str(std::to_string(value).c_str()); }

// A row shorter than the record leaves the later fields as they were: three cells set only fields
// 0 to 2.
template <class TRecord>
void ReadRow(TRecord* record, PackedRow* row)
{
    if (row == nullptr)
        cv::ThrowNullReference();
    const int32_t count = row->cells->get_Count();
    for (int32_t i = 0; i < count && i < TRecord::kFieldCount; ++i)
    {
        // The try sits inside the loop so that a bad cell costs only its own field. SetField
        // assigns after the conversion has returned, so a throw cannot leave a changed value
        // behind.
        try
        {
            record->SetField(i, (*row->cells)[i]);
        }
        catch (System::Exception*)
        {
            // The field keeps its value; the next cells are still read.
        }
    }
}
}  // namespace

// Indexes 0 and 1 are the 64-bit ids and have no slot here, so index 2 gives value1 and index 11
// gives value10.
static int32_t* IntSlotA(PackedRecordA* r, int32_t index)
{
    int32_t* slots[] = {&r->value1, &r->value2, &r->value3, &r->value4, &r->value5,
                        &r->value6, &r->value7, &r->value8, &r->value9, &r->value10};
    return index >= 2 && index < PackedRecordA::kFieldCount ? slots[index - 2] : nullptr;
}

PackedRow* PackedRecordA::ToRow()
{
    auto* row = cv::New<PackedRow>();
    row->cells->Add(NumberText(id1));
    row->cells->Add(NumberText(id2));
    for (int32_t i = 2; i < kFieldCount; ++i)
        row->cells->Add(NumberText(*IntSlotA(this, i)));
    return row;
}

void PackedRecordA::FromRow(PackedRow* row) { ReadRow(this, row); }

System::Object* PackedRecordA::GetField(int32_t index)
{
    if (index == 0)
        return cv::BoxValue(id1);
    if (index == 1)
        return cv::BoxValue(id2);
    const int32_t* slot = IntSlotA(this, index);
    return slot == nullptr ? nullptr : cv::BoxValue(*slot);
}

// An empty cell is not skipped: it overwrites the field with 0.
void PackedRecordA::SetField(int32_t index, System::Object* cell)
{
    if (index == 0)
        id1 = LongOf(cell);
    else if (index == 1)
        id2 = LongOf(cell);
    else if (int32_t* slot = IntSlotA(this, index))
        *slot = IntOf(cell);
}

// This record has a single id, so the offset is 1: index 1 gives value1 and index 8 gives value8.
// The texts at 9 and 10 get null and are handled by the callers before they ask for a slot.
static int32_t* IntSlotB(PackedRecordB* r, int32_t index)
{
    int32_t* slots[] = {&r->value1, &r->value2, &r->value3, &r->value4,
                        &r->value5, &r->value6, &r->value7, &r->value8};
    return index >= 1 && index <= 8 ? slots[index - 1] : nullptr;
}

PackedRow* PackedRecordB::ToRow()
{
    auto* row = cv::New<PackedRow>();
    row->cells->Add(NumberText(id1));
    for (int32_t i = 1; i <= 8; ++i)
        row->cells->Add(NumberText(*IntSlotB(this, i)));
    // A null text throws before the row is returned, so the caller never receives a partly filled
    // one.
    if (text1.IsNull())
        cv::ThrowNullReference();
    row->cells->Add(text1.Get());
    if (text2.IsNull())
        cv::ThrowNullReference();
    row->cells->Add(text2.Get());
    return row;
}

void PackedRecordB::FromRow(PackedRow* row) { ReadRow(this, row); }

System::Object* PackedRecordB::GetField(int32_t index)
{
    if (index == 0)
        return cv::BoxValue(id1);
    if (index == 9)
        return text1.Get();
    if (index == 10)
        return text2.Get();
    const int32_t* slot = IntSlotB(this, index);
    return slot == nullptr ? nullptr : cv::BoxValue(*slot);
}

void PackedRecordB::SetField(int32_t index, System::Object* cell)
{
    if (index == 0)
        id1 = LongOf(cell);
    else if (index == 9)
        text1 = TextOf(cell);
    else if (index == 10)
        text2 = TextOf(cell);
    else if (int32_t* slot = IntSlotB(this, index))
        *slot = IntOf(cell);
}
}  // namespace Game
