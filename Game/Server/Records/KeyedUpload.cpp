#include "Game/Server/Records/KeyedUpload.h"

#include <cstdio>
#include <string>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ValueConvert.h"

namespace Game
{
namespace
{
// A value's uploaded text: a list handed out live as its JSON text (as the other lists read),
// every other value in its text form.
cv::Str UploadText(FieldKind kind, System::Object* value)
{
    return kind == FieldKind::IntListLive ? JsonUtil::Serialize(value) : RecordConvert::ToText(value);
}
}  // namespace

cv::List<RecordFieldEntry*>* KeyedUpload::Entries(System::Object* record, const RecordFieldTable& table,
                                                   cv::List<cv::Str>* keys)
{
    auto* entries = cv::New<cv::List<RecordFieldEntry*>>();
    if (record == nullptr || keys == nullptr)
        return entries;
    for (cv::Str key : *keys)
    {
        const int32_t index = table.Find(key);
        System::Object* value = index >= 0 ? table.GetAt(record, index) : nullptr;
        if (value == nullptr)
            continue;
        auto* entry = cv::New<RecordFieldEntry>();
        entry->key = key;
        entry->value = UploadText(table.Row(index).kind, value);
        entries->Add(entry);
    }
    return entries;
}

namespace
{
// A JSON string of UTF-16 units with the JSON library's escapes: the quote, the backslash and the
// control characters (\b \f \n \r \t, the rest \u00XX); an unpaired surrogate as U+FFFD.
void AppendJsonString(std::u16string& out, const char16_t* units, int32_t length)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    out += u'"';
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = units[i];
        if (c >= 0x20 && c != u'"' && c != u'\\' && (c < 0xD800 || c > 0xDFFF))
        {
            out += c;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            out += c;
            out += units[++i];
            continue;
        }
        if (c >= 0xD800)
        {
            out += u'\uFFFD';
            continue;
        }
        out += u'\\';
        switch (c)
        {
        case u'"': out += u'"'; break;
        case u'\\': out += u'\\'; break;
        case u'\b': out += u'b'; break;
        case u'\f': out += u'f'; break;
        case u'\n': out += u'n'; break;
        case u'\r': out += u'r'; break;
        case u'\t': out += u't'; break;
        default:
            out += u"u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    out += u'"';
}

void AppendDecimal(std::u16string& out, int64_t number)
{
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(number));
    out += u'"';
    for (int i = 0; i < length; ++i)
        out += static_cast<char16_t>(digits[i]);
    out += u'"';
}

// One pair's value: integers and texts straight from the field, every other kind through its
// boxed value's upload text (as Entries gives it). False when the field reads null.
bool AppendValue(std::u16string& out, System::Object* record, const RecordFieldTable& table, int32_t index)
{
    const RecordField& row = table.Row(index);
    void* slot = row.address(record);
    switch (row.kind)
    {
    case FieldKind::Int: AppendDecimal(out, *static_cast<int32_t*>(slot)); return true;
    case FieldKind::Long:
    case FieldKind::TimeNumber: AppendDecimal(out, *static_cast<int64_t*>(slot)); return true;
    case FieldKind::Text:
    case FieldKind::JsonText:
    {
        const cv::Str text = *static_cast<cv::Str*>(slot);
        if (text.Get() == nullptr)
            return false;
        AppendJsonString(out, text.Chars(), text.Length());
        return true;
    }
    default:
    {
        System::Object* value = table.GetAt(record, index);
        if (value == nullptr)
            return false;
        const cv::Str text = UploadText(row.kind, value);
        AppendJsonString(out, text.Chars(), text.Length());
        return true;
    }
    }
}
}  // namespace

cv::Str KeyedUpload::Json(System::Object* record, const RecordFieldTable& table, cv::List<cv::Str>* keys)
{
    if (record == nullptr || keys == nullptr)
        return cv::Str();
    // The pairs written straight into one text, as the JSON library writes the Entries list.
    std::u16string out;
    out.reserve(static_cast<size_t>(keys->get_Count()) * 40 + 2);
    out += u'[';
    const bool classKeys = keys == table.Keys();
    int32_t listed = -1;  // the row of the class key list's current key
    bool any = false;
    for (cv::Str key : *keys)
    {
        int32_t index;
        if (classKeys)
        {
            do
                ++listed;
            while (!table.Row(listed).listed);
            index = listed;
        }
        else
            index = table.Find(key);
        if (index < 0)
            continue;
        const size_t mark = out.size();
        out += any ? u",{\"key\":" : u"{\"key\":";
        AppendJsonString(out, key.Chars(), key.Length());
        out += u",\"value\":";
        if (!AppendValue(out, record, table, index))
        {
            out.resize(mark);
            continue;
        }
        out += u'}';
        any = true;
    }
    if (!any)
        return cv::Str();
    out += u']';
    return cv::Str(cv::NewString(out.data(), static_cast<int32_t>(out.size())));
}

void KeyedUpload::UpdateFrom(System::Object* record, const RecordFieldTable& table, ParamBag* bag)
{
    if (record == nullptr || bag == nullptr)
        return;
    // What each written field held before, so that a refusal part-way leaves the record whole.
    auto* written = cv::New<cv::List<int32_t>>();
    auto* before = cv::New<cv::List<System::Object*>>();
    try
    {
        for (cv::Str key : *table.Keys())
        {
            if (!bag->Contains(key))
                continue;
            System::Object* value = bag->Get(key);
            if (value == nullptr)
                continue;
            const int32_t index = table.Find(key);
            written->Add(index);
            before->Add(table.RawAt(record, index));
            table.SetAt(record, index, value);
        }
    }
    catch (System::Exception*)
    {
        for (int32_t i = written->get_Count() - 1; i >= 0; --i)
            table.RestoreAt(record, written->get_Item(i), before->get_Item(i));
        throw;
    }
}

void RegisterKeyedUploadClasses(cv::Image* image) { cv::RegisterClass<RecordFieldEntry>(image); }
}  // namespace Game
