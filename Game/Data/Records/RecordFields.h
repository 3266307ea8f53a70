#pragma once
// Keyed field access of the server's records: one row per field gives its key text (the server's
// name), its JSON member name (the C++ member, which stored JSON keeps), its kind and where it
// lives. The rows are the record's declaration order, which is the order of the class-wide key
// list, the order the response readers fill the fields in, and the order of the keyed uploads.
//
//     const Game::RecordField kRows[] = {
//         GAME_RECORD_FIELD(MyEntry, slotCode, Int, RecordKeys::slotCode),
//         GAME_RECORD_FIELD(MyEntry, startsAt, Time, u"starts_at"),
//     };
//     static Game::RecordFieldTable table(kRows);   // one per class
//     table.Set(record, CV_LIT(u"slot_code"), cv::BoxValue<bool>(true));   // slotCode = 1
//
// Kinds and what SetValue stores (GetValue boxes the exact storage type back):
//   Int (int32), Long (int64), Float: ValueConvert of the value (empty gives 0, true gives 1 for
//     Int; 64-bit values and integer texts never pass through a double).
//   Text: the value's text form, the empty text for null.
//   JsonText: a text value must be valid JSON text (parsed once here, refused otherwise); any other
//     value, null included, is stored as its serialized JSON.
//   Time and TimeNumber: int64 Unix milliseconds. A boxed integer is taken as milliseconds, a
//     date-time or a date text is converted, the empty value gives 1753-01-01. Milliseconds outside
//     the date-time range are refused here, not on a later read. Time reads back as a date-time,
//     TimeNumber as the boxed milliseconds.
//   Date (a date-time member): set as Time, stored as the date-time; read as the date-time.
//   IntList: the value's text parsed as a JSON list of ints (the empty value gives an empty list;
//     malformed text is refused); read as the list's JSON text. IntListLive reads as the list
//     itself; LongList is the same over 64-bit integers.
// A value that does not convert raises ArgumentException naming the key and the value; the field
// keeps its old value. A null key or one the class does not have reads null and writes nothing.
#include "Game/Common/GameNamespace.h"
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
enum class FieldKind : uint8_t
{
    Int,
    Long,
    Float,
    Text,
    JsonText,
    Time,
    TimeNumber,
    Date,     // a date-time member: set from Unix milliseconds (range-checked), read as a date-time
    IntList,  // an int list member: set from its JSON text, read as JSON text
    IntListLive,  // as IntList, but read as the list object itself (writes through it reach the record)
    LongList,     // a 64-bit list member: set from its JSON text (never through a double), read as JSON text
};

template <FieldKind K>
struct FieldStorage;
template <> struct FieldStorage<FieldKind::Int> { using Type = int32_t; };
template <> struct FieldStorage<FieldKind::Long> { using Type = int64_t; };
template <> struct FieldStorage<FieldKind::Float> { using Type = float; };
template <> struct FieldStorage<FieldKind::Text> { using Type = cv::Str; };
template <> struct FieldStorage<FieldKind::JsonText> { using Type = cv::Str; };
template <> struct FieldStorage<FieldKind::Time> { using Type = int64_t; };
template <> struct FieldStorage<FieldKind::TimeNumber> { using Type = int64_t; };
template <> struct FieldStorage<FieldKind::Date> { using Type = System::DateTime; };
template <> struct FieldStorage<FieldKind::IntList> { using Type = cv::List<int32_t>*; };
template <> struct FieldStorage<FieldKind::IntListLive> { using Type = cv::List<int32_t>*; };
template <> struct FieldStorage<FieldKind::LongList> { using Type = cv::List<int64_t>*; };

struct RecordField
{
    const char16_t* key;
    const char* member;
    FieldKind kind;
    void* (*address)(System::Object* record);
    bool listed = true;  // false: known to GetValue/SetValue but left out of the key list
};

// A row; the member's type must be the kind's storage type.
#define GAME_RECORD_FIELD_AS(Class, member, Kind, key, listed)                                               \
    ::Game::RecordField                                                                                      \
    {                                                                                                        \
        key, #member, ::Game::FieldKind::Kind,                                                               \
            [](System::Object* record) -> void* {                                                            \
                static_assert(std::is_same_v<decltype(Class::member),                                        \
                                             ::Game::FieldStorage<::Game::FieldKind::Kind>::Type>);          \
                return &static_cast<Class*>(record)->member;                                                 \
            },                                                                                               \
            listed                                                                                           \
    }
#define GAME_RECORD_FIELD(Class, member, Kind, key) GAME_RECORD_FIELD_AS(Class, member, Kind, key, true)

// The class-wide view of a record's rows: its key list (made once, never changed) and the lookup.
class RecordFieldTable
{
public:
    template <size_t N>
    explicit RecordFieldTable(const RecordField (&rows)[N]) : RecordFieldTable(rows, static_cast<int32_t>(N))
    {
    }
    RecordFieldTable(const RecordField* rows, int32_t count);

    int32_t Count() const { return m_Count; }
    const RecordField& Row(int32_t index) const { return m_Rows[index]; }
    // The listed keys in row order; the same list every call (callers must not change it).
    cv::List<cv::Str>* Keys() const;
    // The row of an exact, case-sensitive key; -1 for null or none.
    int32_t Find(cv::Str key) const;

    System::Object* Get(System::Object* record, cv::Str key) const;
    void Set(System::Object* record, cv::Str key, System::Object* value) const;
    System::Object* GetAt(System::Object* record, int32_t index) const;
    void SetAt(System::Object* record, int32_t index, System::Object* value) const;
    // The stored value exactly as it is held (a boxed number or date-time, the text, the list) and
    // its write-back, without conversion: what a refused update restores.
    System::Object* RawAt(System::Object* record, int32_t index) const;
    void RestoreAt(System::Object* record, int32_t index, System::Object* raw) const;
    // Every field of the source stored into the target as it is held (lists shared).
    void CopyRows(System::Object* target, System::Object* source) const;
    // Every Text and JsonText field set to the empty text (the constructors call it).
    void InitTexts(System::Object* record) const;

private:
    const RecordField* m_Rows;
    int32_t m_Count;
    int32_t m_Slot;  // this table's slot in the rooted key-list store
    std::unique_ptr<int32_t[]> m_Lengths;  // each key's length, for the lookup
};

// The rows of a record that mirrors another class's keys with the server side's storage: each row
// given (its key left null) takes the key text and the listed flag of the mirrored class's row in
// the same place, so the two share one literal per key and one order. Keep the result for the
// process (the table points into it).
//
//     static const std::vector<Game::RecordField> rows = Game::MirrorRows(UserUnitData::Fields(), {
//         GAME_RECORD_FIELD(UserUnitRecord, UnitKey, Long, nullptr), ...});
std::vector<RecordField> MirrorRows(const RecordFieldTable& mirrored, std::initializer_list<RecordField> rows);
// The kind a mirror stores for a kind of the player's classes: a date-time as Unix milliseconds
// (Time), a list as its JSON text (JsonText); the others as they are.
FieldKind MirrorKindOf(FieldKind kind);

// The conversions of the kinds, each raising ArgumentException naming the key on failure.
namespace RecordConvert
{
int32_t ToInt32(System::Object* value);
int64_t ToInt64(System::Object* value);
float ToSingle(System::Object* value);
cv::Str ToText(System::Object* value);
cv::Str ToJsonText(System::Object* value);
cv::List<int32_t>* ToIntList(System::Object* value);
cv::List<int64_t>* ToLongList(System::Object* value);
int64_t ToUnixMillis(System::Object* value);
System::DateTime FromUnixMillis(int64_t milliseconds);
}  // namespace RecordConvert
}  // namespace Game
