/*
 * Reads and writes a record's fields by key text, through rows that give each field's key, kind
 * and address. Set finds the row and SetAt converts the value by kind with RecordConvert, storing
 * it only once the conversion has returned; Get and GetAt hand the stored value back. RawAt and
 * RestoreAt are a second pair that skips conversion, and CopyRows is built on them. The switches
 * over FieldKind must agree with FieldStorage on the type behind each address, since the slot is
 * an untyped pointer. Key lists are made on first use and kept in one store, a slot per table.
 */
#include "Game/Data/Records/RecordFields.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Common/ValueConvert.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// The key lists of every table, rooted for the process (slot per table).
struct KeyListStatics
{
    cv::List<cv::List<cv::Str>*>* lists = nullptr;
};
// Constant-initialized, so it is ready even for a table built during another file's static
// initialization, and atomic, so tables built on two threads get different slots.
std::atomic<int32_t> gNextSlot{0};

// Ticks of 100 ns from 0001-01-01, the date-time origin, to 1970-01-01, the Unix epoch.
constexpr int64_t kEpochTicks = 621355968000000000;

// Raises a message such as: Value for key 'level' refused: 'abc' (reason). It does not return,
// which lets Converted end its catch block without a value.
[[noreturn]] void Refuse(const char16_t* key, System::Object* value, const char* why)
{
    std::string text = "Value for key '";
    for (const char16_t* unit = key; unit != nullptr && *unit != 0; ++unit)
        text += *unit < 0x80 ? static_cast<char>(*unit) : '?';
    text += "' refused: ";
    if (value == nullptr)
        text += "null";
    else
    {
        char* shown = cv::StringToUTF8Malloc(ValueConvert::ToText(value).Get());
        text += '\'';
        text += shown == nullptr ? "" : shown;
        text += '\'';
        std::free(shown);
    }
    text += " (";
    text += why;
    text += ")";
    cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), text.c_str()));
}

// The whole number of a boxed integer (any width); false for anything else.
bool BoxedInteger(System::Object* value, int64_t& number)
{
    if (value == nullptr)
        return false;
    // Only these four exact classes match. Another box, such as a bool or an unsigned 32-bit
    // number, returns false with number untouched, and the caller goes on to its ValueConvert
    // fallback.
    const cv::Class* klass = value->GetClass();
    if (klass == cv::TypeOf<int64_t>())
        number = cv::UnboxAs<int64_t>(value);
    else if (klass == cv::TypeOf<int32_t>())
        number = cv::UnboxAs<int32_t>(value);
    else if (klass == cv::TypeOf<int16_t>())
        number = cv::UnboxAs<int16_t>(value);
    else if (klass == cv::TypeOf<uint8_t>())
        number = cv::UnboxAs<uint8_t>(value);
    else
        return false;
    return true;
}

// Runs the conversion and turns a failure into one that names the key and the value. Callers
// assign its result, so when it throws the assignment does not happen and the field keeps its old
// value.
template <class F>
auto Converted(const char16_t* key, System::Object* value, F&& convert) -> decltype(convert())
{
    try
    {
        return convert();
    }
    catch (System::Exception* failure)
    {
        char* why = cv::StringToUTF8Malloc(failure->get_Message().Get());
        std::string reason = why == nullptr ? "" : why;
        std::free(why);
        Refuse(key, value, reason.c_str());
    }
}
}  // namespace

namespace RecordConvert
{
int32_t ToInt32(System::Object* value)
{
    if (value != nullptr && value->GetClass() == cv::TypeOf<int32_t>())
        return cv::UnboxAs<int32_t>(value);
    return ValueConvert::ToInt(value);
}
int64_t ToInt64(System::Object* value)
{
    int64_t number = 0;
    if (BoxedInteger(value, number))
        return number;
    return ValueConvert::ToLong(value);
}
float ToSingle(System::Object* value) { return ValueConvert::ToFloat(value); }
cv::Str ToText(System::Object* value)
{
    if (value != nullptr && value->GetClass() == cv::corlib::String())
        return cv::Str(static_cast<System::String*>(value));
    int64_t number = 0;
    if (BoxedInteger(value, number))
        return cv::ConcatParts({cv::DecimalDigits(number)});
    return ValueConvert::ToText(value);
}
cv::Str ToJsonText(System::Object* value)
{
    if (value != nullptr && value->GetClass() == cv::corlib::String())
    {
        cv::Str text = ValueConvert::ToText(value);
        // The parsed result is dropped: the text is what gets stored, not a re-serialized form.
        // Empty text skips the parse.
        if (!cv::Str::IsNullOrEmpty(text))
            JsonUtil::DeserializeAs(text, cv::corlib::Object());  // parsed once: malformed text raises here
        return text;
    }
    return JsonUtil::Serialize(value);
}
// Empty text and a null result from the parser both end as a new empty list, so setting a list
// field never leaves it null.
cv::List<int32_t>* ToIntList(System::Object* value)
{
    cv::Str text = ToText(value);
    if (cv::Str::IsNullOrEmpty(text))
        return cv::New<cv::List<int32_t>>();
    auto* list = JsonUtil::Deserialize<cv::List<int32_t>>(text);
    return list != nullptr ? list : cv::New<cv::List<int32_t>>();
}
cv::List<int64_t>* ToLongList(System::Object* value)
{
    cv::Str text = ToText(value);
    if (cv::Str::IsNullOrEmpty(text))
        return cv::New<cv::List<int64_t>>();
    auto* list = JsonUtil::Deserialize<cv::List<int64_t>>(text);
    return list != nullptr ? list : cv::New<cv::List<int64_t>>();
}
int64_t ToUnixMillis(System::Object* value)
{
    int64_t milliseconds = 0;
    if (BoxedInteger(value, milliseconds))
    {
        // Called for its exception alone; the result is dropped. Without it an out-of-range number
        // would be stored and fail only when a Time field is read.
        FromUnixMillis(milliseconds);  // range check
        return milliseconds;
    }
    System::DateTime date = ValueConvert::ToDateTime(value);
    // For one second after the epoch: 621355968010000000 - 621355968000000000 = 10000000 ticks,
    // and 10000000 / 10000 = 1000. The division cuts toward zero, so parts of a millisecond are
    // lost.
    return (date.get_Ticks() - kEpochTicks) / System::TimeSpan::TicksPerMillisecond;
}
System::DateTime FromUnixMillis(int64_t milliseconds) { return ServerClockState::FromUnixMillis(milliseconds); }
}  // namespace RecordConvert

// Pairs rows with the mirrored table purely by position. Kind, member and address stay as given
// and member names are not compared, so a row added or moved in one class must be matched in the
// other. With 5 rows against 3 mirrored ones the last two are dropped; with 3 against 5 the result
// has 3.
std::vector<RecordField> MirrorRows(const RecordFieldTable& mirrored, std::initializer_list<RecordField> rows)
{
    std::vector<RecordField> out(rows);
    for (size_t i = 0; i < out.size() && static_cast<int32_t>(i) < mirrored.Count(); ++i)
    {
        out[i].key = mirrored.Row(static_cast<int32_t>(i)).key;
        out[i].listed = mirrored.Row(static_cast<int32_t>(i)).listed;
    }
    // A row beyond the mirrored class keeps no key: it is left out (the mirror tests compare both).
    out.resize(std::min(out.size(), static_cast<size_t>(mirrored.Count())));
    return out;
}

FieldKind MirrorKindOf(FieldKind kind)
{
    switch (kind)
    {
    case FieldKind::Date: return FieldKind::Time;
    case FieldKind::IntList:
    case FieldKind::IntListLive:
    case FieldKind::LongList: return FieldKind::JsonText;
    default: return kind;
    }
}

// Keeps the pointer to the rows, so they must outlive the table. Each key's length is read here,
// so rows with null keys have to pass through MirrorRows first. Each table built takes a new slot
// for good.
RecordFieldTable::RecordFieldTable(const RecordField* rows, int32_t count)
    : m_Rows(rows), m_Count(count), m_Slot(gNextSlot.fetch_add(1)), m_Lengths(new int32_t[static_cast<size_t>(count)])
{
    for (int32_t i = 0; i < count; ++i)
        m_Lengths[i] = static_cast<int32_t>(std::char_traits<char16_t>::length(rows[i].key));
}

cv::List<cv::Str>* RecordFieldTable::Keys() const
{
    KeyListStatics& statics = cv::Statics<KeyListStatics>();
    if (statics.lists == nullptr)
        statics.lists = cv::New<cv::List<cv::List<cv::Str>*>>();
    while (statics.lists->get_Count() <= m_Slot)
        statics.lists->Add(nullptr);
    cv::List<cv::Str>* keys = statics.lists->get_Item(m_Slot);
    if (keys == nullptr)
    {
        keys = cv::New<cv::List<cv::Str>>();
        for (int32_t i = 0; i < m_Count; ++i)
            if (m_Rows[i].listed)
                keys->Add(cv::NewString(m_Rows[i].key,
                                        static_cast<int32_t>(std::char_traits<char16_t>::length(m_Rows[i].key))));
        statics.lists->set_Item(m_Slot, keys);
    }
    return keys;
}

int32_t RecordFieldTable::Find(cv::Str key) const
{
    if (key.Get() == nullptr)
        return -1;
    const int32_t length = key.Length();
    // The cached length is compared first, so texts are compared only at equal length. With a
    // repeated key the first row wins. Unlisted rows are found too.
    for (int32_t i = 0; i < m_Count; ++i)
    {
        if (m_Lengths[i] == length &&
            std::char_traits<char16_t>::compare(m_Rows[i].key, key.Chars(), static_cast<size_t>(length)) == 0)
            return i;
    }
    return -1;
}

System::Object* RecordFieldTable::Get(System::Object* record, cv::Str key) const
{
    const int32_t index = Find(key);
    return index < 0 ? nullptr : GetAt(record, index);
}

void RecordFieldTable::Set(System::Object* record, cv::Str key, System::Object* value) const
{
    const int32_t index = Find(key);
    if (index >= 0)
        SetAt(record, index, value);
}

// The index must be from 0 to Count() - 1 and the record of the class the rows were written for;
// neither is checked here. Unlike RawAt, a Time comes back as a date-time, and an IntList or
// LongList as JSON text detached from the record.
System::Object* RecordFieldTable::GetAt(System::Object* record, int32_t index) const
{
    const RecordField& row = m_Rows[index];
    void* slot = row.address(record);
    switch (row.kind)
    {
    case FieldKind::Int: return cv::BoxValue<int32_t>(*static_cast<int32_t*>(slot));
    case FieldKind::Long:
    case FieldKind::TimeNumber: return cv::BoxValue<int64_t>(*static_cast<int64_t*>(slot));
    case FieldKind::Float: return cv::BoxValue<float>(*static_cast<float*>(slot));
    case FieldKind::Text:
    case FieldKind::JsonText: return static_cast<cv::Str*>(slot)->Get();
    case FieldKind::Time: return cv::BoxValue<System::DateTime>(RecordConvert::FromUnixMillis(*static_cast<int64_t*>(slot)));
    case FieldKind::Date: return cv::BoxValue<System::DateTime>(*static_cast<System::DateTime*>(slot));
    case FieldKind::IntList: return JsonUtil::Serialize(*static_cast<cv::List<int32_t>**>(slot)).Get();
    case FieldKind::IntListLive: return *static_cast<cv::List<int32_t>**>(slot);
    case FieldKind::LongList: return JsonUtil::Serialize(*static_cast<cv::List<int64_t>**>(slot)).Get();
    }
    return nullptr;
}

void RecordFieldTable::SetAt(System::Object* record, int32_t index, System::Object* value) const
{
    const RecordField& row = m_Rows[index];
    void* slot = row.address(record);
    switch (row.kind)
    {
    case FieldKind::Int:
        *static_cast<int32_t*>(slot) = Converted(row.key, value, [&] { return RecordConvert::ToInt32(value); });
        return;
    case FieldKind::Long:
        *static_cast<int64_t*>(slot) = Converted(row.key, value, [&] { return RecordConvert::ToInt64(value); });
        return;
    case FieldKind::Float:
        *static_cast<float*>(slot) = Converted(row.key, value, [&] { return RecordConvert::ToSingle(value); });
        return;
    case FieldKind::Text: *static_cast<cv::Str*>(slot) = RecordConvert::ToText(value); return;
    case FieldKind::JsonText:
        *static_cast<cv::Str*>(slot) = Converted(row.key, value, [&] { return RecordConvert::ToJsonText(value); });
        return;
    case FieldKind::Time:
    case FieldKind::TimeNumber:
        *static_cast<int64_t*>(slot) = Converted(row.key, value, [&] { return RecordConvert::ToUnixMillis(value); });
        return;
    // The trip through milliseconds range-checks the value and drops any finer ticks, so a Date
    // set here has the same precision as a Time.
    case FieldKind::Date:
        *static_cast<System::DateTime*>(slot) = Converted(
            row.key, value, [&] { return RecordConvert::FromUnixMillis(RecordConvert::ToUnixMillis(value)); });
        return;
    case FieldKind::IntList:
    case FieldKind::IntListLive:
        *static_cast<cv::List<int32_t>**>(slot) =
            Converted(row.key, value, [&] { return RecordConvert::ToIntList(value); });
        return;
    case FieldKind::LongList:
        *static_cast<cv::List<int64_t>**>(slot) =
            Converted(row.key, value, [&] { return RecordConvert::ToLongList(value); });
        return;
    }
}

// Gives RestoreAt the value in its storage type. Lists come as the object itself, not a copy:
// restoring undoes a replaced list but not changes made inside it.
System::Object* RecordFieldTable::RawAt(System::Object* record, int32_t index) const
{
    const RecordField& row = m_Rows[index];
    void* slot = row.address(record);
    switch (row.kind)
    {
    case FieldKind::Int: return cv::BoxValue<int32_t>(*static_cast<int32_t*>(slot));
    case FieldKind::Long:
    case FieldKind::Time:
    case FieldKind::TimeNumber: return cv::BoxValue<int64_t>(*static_cast<int64_t*>(slot));
    case FieldKind::Float: return cv::BoxValue<float>(*static_cast<float*>(slot));
    case FieldKind::Text:
    case FieldKind::JsonText: return static_cast<cv::Str*>(slot)->Get();
    case FieldKind::Date: return cv::BoxValue<System::DateTime>(*static_cast<System::DateTime*>(slot));
    case FieldKind::IntList:
    case FieldKind::IntListLive: return *static_cast<cv::List<int32_t>**>(slot);
    case FieldKind::LongList: return *static_cast<cv::List<int64_t>**>(slot);
    }
    return nullptr;
}

// The raw value must come from RawAt on a row of the same kind, since each case unboxes or casts
// to the exact storage type. A Time therefore needs boxed milliseconds, not the date-time GetAt
// returns.
void RecordFieldTable::RestoreAt(System::Object* record, int32_t index, System::Object* raw) const
{
    const RecordField& row = m_Rows[index];
    void* slot = row.address(record);
    switch (row.kind)
    {
    case FieldKind::Int: *static_cast<int32_t*>(slot) = cv::UnboxAs<int32_t>(raw); return;
    case FieldKind::Long:
    case FieldKind::Time:
    case FieldKind::TimeNumber: *static_cast<int64_t*>(slot) = cv::UnboxAs<int64_t>(raw); return;
    case FieldKind::Float: *static_cast<float*>(slot) = cv::UnboxAs<float>(raw); return;
    case FieldKind::Text:
    case FieldKind::JsonText: *static_cast<cv::Str*>(slot) = cv::Str(static_cast<System::String*>(raw)); return;
    case FieldKind::Date: *static_cast<System::DateTime*>(slot) = cv::UnboxAs<System::DateTime>(raw); return;
    case FieldKind::IntList:
    case FieldKind::IntListLive: *static_cast<cv::List<int32_t>**>(slot) = static_cast<cv::List<int32_t>*>(raw); return;
    case FieldKind::LongList: *static_cast<cv::List<int64_t>**>(slot) = static_cast<cv::List<int64_t>*>(raw); return;
    }
}

// Both records must be of this table's class. Unlisted rows are copied as well, while members
// without a row keep the target's value.
void RecordFieldTable::CopyRows(System::Object* target, System::Object* source) const
{
    for (int32_t i = 0; i < m_Count; ++i)
        RestoreAt(target, i, RawAt(source, i));
}

// Fields of other kinds are left as they were. JsonText gets the empty text too, which ToJsonText
// accepts without parsing.
void RecordFieldTable::InitTexts(System::Object* record) const
{
    for (int32_t i = 0; i < m_Count; ++i)
        if (m_Rows[i].kind == FieldKind::Text || m_Rows[i].kind == FieldKind::JsonText)
            *static_cast<cv::Str*>(m_Rows[i].address(record)) = cv::EmptyString();
}
}  // namespace Game
