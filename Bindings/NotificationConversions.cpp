/*
 * Walks a payload tree recursively in either direction, building a new tree on the other side. The
 * four public functions at the end start the walks at depth 1, and each container passes depth + 1
 * to its children, so both directions share one nesting limit. Null managed values turn into None,
 * which the enclosing container drops, while unsupported types end the whole walk with an
 * exception. The directions are not exact mirrors: numbers come back widened, and empty data comes
 * back as an empty array.
 */
#include "Bindings/NotificationConversions.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Corlib.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Platform/Notifications.h"

namespace
{
using ObjectList = cv::List<System::Object*>;
using StringDictionary = cv::Dictionary<cv::Str, System::Object*>;
using ObjectDictionary = cv::Dictionary<System::Object*, System::Object*>;

// Marked noreturn so that ToManaged and ToPlatform may end in this call without returning a value.
[[noreturn]] void InvalidType() { Scripting::RaiseVexraException("Invalid key/value type."); }

void CheckDepth(int32_t depth)
{
    // The limit itself is still allowed; only the level after it raises. Scalars count as a level
    // too: in {"a": {"b": 1}} the outer dictionary is at depth 1, the inner at 2 and the number at
    // 3.
    if (depth > kMaxNotificationPayloadDepth)
        Scripting::RaiseVexraException("Invalid key/value type.");
}

std::string ToUtf8(const System::String* string)
{
    // The conversion hands over a malloc buffer, so it is copied and then released with free, not
    // delete. A null buffer gives an empty text.
    char* bytes = cv::StringToUTF8Malloc(string);
    std::string text = bytes != nullptr ? bytes : "";
    std::free(bytes);
    return text;
}

// Matches the exact boxed type without any numeric conversion: a boxed int is not found as
// int64_t. A null object gives null. The result points into the box and is valid only as long as
// the box is.
template <class T>
const T* BoxedAs(System::Object* object)
{
    auto* box = dynamic_cast<cv::Box<T>*>(object);
    return box != nullptr ? &box->value : nullptr;
}

// Declared ahead because dictionaries and their values convert each other recursively.
System::Object* ToManaged(const uikit::PropertyValue& value, int32_t depth);

StringDictionary* ToManagedDictionaryAt(const uikit::PropertyValue& dictionary, int32_t depth)
{
    CheckDepth(depth);
    auto* result = cv::New<StringDictionary>();
    const auto& entries = dictionary.GetDictionary();
    // Sized once: growing by doubling would copy and rehash the entries a dozen times.
    result->EnsureCapacity(static_cast<int32_t>(std::min<size_t>(entries.size(), 0x7FFFFFF)));
    for (const auto& [key, item] : entries)
        if (System::Object* converted = ToManaged(item, depth + 1))
            result->Add(cv::NewStringUTF8(key.data(), key.size()), converted);
    return result;
}

System::Object* ToManaged(const uikit::PropertyValue& value, int32_t depth)
{
    CheckDepth(depth);
    switch (value.GetKind())
    {
        // Passes the same depth, not depth + 1: this is still the same value, and counting it
        // twice would halve the nesting allowed for dictionaries.
        case uikit::PropertyValue::Kind::Dictionary: return ToManagedDictionaryAt(value, depth);
        case uikit::PropertyValue::Kind::Array:
        {
            auto* list = cv::New<ObjectList>();
            list->EnsureCapacity(static_cast<int32_t>(value.GetArray().size()));
            for (const uikit::PropertyValue& item : value.GetArray())
                if (System::Object* converted = ToManaged(item, depth + 1))
                    list->Add(converted);
            return list;
        }
        case uikit::PropertyValue::Kind::String:
            return cv::NewStringUTF8(value.GetString().data(), value.GetString().size());
        case uikit::PropertyValue::Kind::Data:
        {
            auto* list = cv::New<ObjectList>();
            list->EnsureCapacity(static_cast<int32_t>(value.GetString().size()));
            // The cast to uint8_t keeps high bytes positive where char is signed: 0xFF is boxed as
            // 255. Boxing as a byte also lets ToPlatform recognise the list as data on the way
            // back.
            for (const char byte : value.GetString())
                list->Add(cv::BoxValue<uint8_t>(static_cast<uint8_t>(byte)));
            return list;
        }
        // The real counts seconds from the reference date and a tick is 100 ns, hence the factor
        // of ten million: 1.5 seconds becomes 15000000 ticks, giving 631139040015000000. Dates
        // before the reference are negative and subtract.
        case uikit::PropertyValue::Kind::Date:
        {
            // Truncated to whole ticks, as the platform's conversion does.
            const int64_t ticks = static_cast<int64_t>(value.GetReal() * 10000000.0) + kReferenceDateTicks;
            return cv::BoxValue(System::DateTime(ticks));
        }
        case uikit::PropertyValue::Kind::Boolean: return cv::BoxValue<bool>(value.GetBoolean());
        case uikit::PropertyValue::Kind::Integer: return cv::BoxValue<int64_t>(value.GetInteger());
        case uikit::PropertyValue::Kind::Real: return cv::BoxValue<double>(value.GetReal());
        case uikit::PropertyValue::Kind::None: break;
    }
    // Reached for None, so a platform value without content raises here, unlike a managed null,
    // which is dropped.
    InvalidType();
}

uikit::PropertyValue ToPlatform(System::Object* value, int32_t depth);

uikit::PropertyValue BytesOf(const uint8_t* bytes, int32_t count)
{
    // Returns before the pointer is touched, which lets the List<byte> caller pass null for an
    // empty list.
    if (count == 0)
        return uikit::PropertyValue::Array();
    return uikit::PropertyValue::Data(std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)));
}

void SetEntry(uikit::PropertyValue& result, System::Object* key, System::Object* item, int32_t depth)
{
    // A null key fails this cast as well, so it raises like a key of another type.
    auto* name = dynamic_cast<System::String*>(key);
    if (name == nullptr)
        InvalidType();
    // Converted before the entry is created, because operator[] would insert the key even for a
    // null value that is to be left out.
    uikit::PropertyValue converted = ToPlatform(item, depth + 1);
    if (!converted.IsNone())
        result.GetDictionary()[ToUtf8(name)] = std::move(converted);
}

// Null matches neither cast and skips the last test too, so it yields the empty dictionary; any
// other object that is not one of the two dictionary types raises.
uikit::PropertyValue ToPlatformDictionaryAt(System::Object* dictionary, int32_t depth)
{
    CheckDepth(depth);
    uikit::PropertyValue result = uikit::PropertyValue::Dictionary();
    if (auto* strings = dynamic_cast<StringDictionary*>(dictionary))
        strings->ForEach([&](cv::Str& key, System::Object*& item) { SetEntry(result, key.Get(), item, depth); });
    else if (auto* objects = dynamic_cast<ObjectDictionary*>(dictionary))
        objects->ForEach([&](System::Object*& key, System::Object*& item) { SetEntry(result, key, item, depth); });
    else if (dictionary != nullptr)
        InvalidType();
    return result;
}

uikit::PropertyValue ToPlatform(System::Object* value, int32_t depth)
{
    CheckDepth(depth);
    if (value == nullptr)
        return {};
    if (dynamic_cast<StringDictionary*>(value) != nullptr || dynamic_cast<ObjectDictionary*>(value) != nullptr)
        return ToPlatformDictionaryAt(value, depth);
    if (auto* list = dynamic_cast<ObjectList*>(value))
    {
        const int32_t count = list->get_Count();
        // The first element alone decides. A list starting with a boxed byte must hold only bytes,
        // so [byte 1, int 2] raises in the loop; [int 2, byte 1] is treated as an array and raises
        // as well, since a lone boxed byte is not a supported value.
        if (count > 0 && BoxedAs<uint8_t>((*list)[0]) != nullptr)
        {
            std::string bytes;
            bytes.reserve(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
            {
                const uint8_t* byte = BoxedAs<uint8_t>((*list)[i]);
                if (byte == nullptr)
                    InvalidType();
                bytes.push_back(static_cast<char>(*byte));
            }
            return uikit::PropertyValue::Data(std::move(bytes));
        }
        uikit::PropertyValue array = uikit::PropertyValue::Array();
        for (int32_t i = 0; i < count; ++i)
        {
            uikit::PropertyValue converted = ToPlatform((*list)[i], depth + 1);
            // Nulls are dropped, not kept as gaps, so later items move up: [1, null, 3] becomes an
            // array of two.
            if (!converted.IsNone())
                array.GetArray().push_back(std::move(converted));
        }
        return array;
    }
    // The address of element 0 is taken only when there is one, as indexing an empty list would be
    // out of range.
    if (auto* bytes = dynamic_cast<cv::List<uint8_t>*>(value))
        return BytesOf(bytes->get_Count() > 0 ? &(*bytes)[0] : nullptr, bytes->get_Count());
    if (auto* array = dynamic_cast<cv::Array<uint8_t>*>(value))
        return BytesOf(array->Elements(), array->Length());
    if (auto* string = dynamic_cast<System::String*>(value))
        return uikit::PropertyValue::String(ToUtf8(string));
    if (const System::DateTime* date = BoxedAs<System::DateTime>(value))
    {
        // Converted to universal time first because the reference date is in UTC; a local time
        // would be off by its zone offset. This reverses the Date case of ToManaged:
        // 631139040015000000 ticks give 1.5 seconds.
        const int64_t ticks = date->ToUniversalTime().get_Ticks();
        return uikit::PropertyValue::Date(static_cast<double>(ticks - kReferenceDateTicks) / 10000000.0);
    }
    // Integers share one platform kind, so an int stored here reads back as a boxed long; likewise
    // a float reads back as a double. Scripts must unbox accordingly.
    if (const int32_t* number = BoxedAs<int32_t>(value))
        return uikit::PropertyValue::Integer(*number);
    if (const int64_t* number = BoxedAs<int64_t>(value))
        return uikit::PropertyValue::Integer(*number);
    if (const float* number = BoxedAs<float>(value))
        return uikit::PropertyValue::Real(*number);
    if (const double* number = BoxedAs<double>(value))
        return uikit::PropertyValue::Real(*number);
    if (const bool* flag = BoxedAs<bool>(value))
        return uikit::PropertyValue::Boolean(*flag);
    InvalidType();
}
}  // namespace

System::Object* ToManagedValue(const uikit::PropertyValue& value) { return ToManaged(value, 1); }

cv::Dictionary<cv::Str, System::Object*>* ToManagedDictionary(const uikit::PropertyValue& dictionary)
{
    // Tested before the walk, which reads the value as a dictionary straight away; another kind
    // gives null here instead of raising.
    if (dictionary.GetKind() != uikit::PropertyValue::Kind::Dictionary)
        return nullptr;
    return ToManagedDictionaryAt(dictionary, 1);
}

uikit::PropertyValue ToPlatformValue(System::Object* value) { return ToPlatform(value, 1); }

// Differs from ToPlatformValue for null: this gives an empty dictionary, that one gives None.
uikit::PropertyValue ToPlatformDictionary(System::Object* dictionary) { return ToPlatformDictionaryAt(dictionary, 1); }
