// The core library: primitive classes, strings, arrays, boxes, exceptions and reflection types.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Kits/Corvic/AsciiText.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/GcInternal.h"
#include "Kits/Corvic/Guid.h"
#include "Kits/Corvic/StackTrace.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Unicode/Utf.h"

namespace System
{
struct StringAccess
{
    static String* Make(void* block, int32_t length) { return new (block) String(length); }
};
struct ArrayAccess
{
    static Array* Make(void* block, const cv::Class* klass, int32_t length)
    {
        Array* array = new (block) Array();
        array->m_Class = klass;
        array->m_Length = length;
        return array;
    }
};

static_assert(String::kLengthOffset == 16 && String::kCharsOffset == 20, "string layout");

cv::Class* Object::StaticClass() noexcept
{
    static constinit cv::Class record;
    return &record;
}
const cv::Class* Object::GetClass() const noexcept
{
    return StaticClass();
}
void Object::CvThrowSelf()
{
    throw this;
}
void Object::CvDescribe(cv::ClassBuilder& builder)
{
    builder.BeginRecord(StaticClass(), "Object", "System", nullptr, 16);
    builder.End();
    StaticClass()->factory = [](const cv::Class* klass) -> Object* {
        struct Plain final : Object
        {
            const cv::Class* GetClass() const noexcept override { return Object::StaticClass(); }
        };
        void* block = cv::Allocate(sizeof(Plain), true);
        Object* object = new (block) Plain();
        cv::NoteObjectCreated(object, klass);
        return object;
    };
}

cv::Class* String::StaticClass() noexcept
{
    static constinit cv::Class record;
    return &record;
}
const cv::Class* String::GetClass() const noexcept
{
    return StaticClass();
}
void String::CvDescribe(cv::ClassBuilder& builder)
{
    builder.BeginRecord(StaticClass(), "String", "System", Object::StaticClass(), 20);
    builder.SetElementKind(cv::ElementKind::String);
    builder.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSealed);
    builder.SetFlags(cv::kClassPointerFree);
    builder.End();
}

cv::Class* Array::StaticClass() noexcept
{
    static constinit cv::Class record;
    return &record;
}
void Array::CvDescribe(cv::ClassBuilder& builder)
{
    builder.BeginRecord(StaticClass(), "Array", "System", Object::StaticClass(), 32);
    builder.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract);
    builder.End();
}

cv::Str Exception::get_StackTrace()
{
    if (stackTrace.IsNull() && throwAddresses != nullptr)
    {
        stackTrace = cv::FormatThrowAddresses(throwAddresses);
        throwAddresses = nullptr;
    }
    return stackTrace;
}

cv::Str Exception::ToString() const
{
    const cv::Class* klass = GetClass();
    char name[256];
    cv::GetFullName(klass, name, sizeof(name));
    cv::Str text(name);
    if (!cv::Str::IsNullOrEmpty(message))
        text = text + cv::Str(CV_LIT(u": ")) + message;
    return text;
}
}  // namespace System

namespace cv
{
namespace
{
constinit Class gVoid, gBoolean, gChar, gSByte, gByte, gInt16, gUInt16, gInt32, gUInt32, gInt64, gUInt64, gSingle,
    gDouble, gIntPtr, gUIntPtr;
constinit Image gCorlib;

template <class T>
System::Object* PrimitiveBoxFactory(const Class*)
{
    return BoxValue<T>(T{});
}

void RegisterPrimitive(Image* image, Class* klass, const char* name, int32_t size, ElementKind kind,
                       ClassFactory boxFactory)
{
    ClassBuilder builder(image);
    builder.BeginRecord(klass, name, "System", System::ValueType::StaticClass(), 16 + size);
    builder.SetFlags(kClassValueType | kClassPointerFree);
    builder.SetElementKind(kind);
    builder.SetTypeAttributes(kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable);
    builder.End();
    klass->valueSize = size;
    klass->arrayElementSize = size;
    klass->boxFactory = boxFactory;
}

}  // namespace

std::recursive_mutex& ClassInitLock()
{
    static std::recursive_mutex lock;
    return lock;
}

namespace corlib
{
Image* GetImage() { return &gCorlib; }
Class* Object() { return System::Object::StaticClass(); }
Class* ValueType() { return System::ValueType::StaticClass(); }
Class* Enum() { return System::Enum::StaticClass(); }
Class* String() { return System::String::StaticClass(); }
Class* Void() { return &gVoid; }
Class* Boolean() { return &gBoolean; }
Class* Char() { return &gChar; }
Class* SByte() { return &gSByte; }
Class* Byte() { return &gByte; }
Class* Int16() { return &gInt16; }
Class* UInt16() { return &gUInt16; }
Class* Int32() { return &gInt32; }
Class* UInt32() { return &gUInt32; }
Class* Int64() { return &gInt64; }
Class* UInt64() { return &gUInt64; }
Class* Single() { return &gSingle; }
Class* Double() { return &gDouble; }
Class* IntPtr() { return &gIntPtr; }
Class* IEnumerator() { return System::Collections::IEnumerator::StaticClass(); }
}  // namespace corlib

void RegisterCorlib(Image* image)
{
    {
        ClassBuilder builder(image);
        System::Object::CvDescribe(builder);
    }
    RegisterClass<System::ValueType>(image);
    RegisterClass<System::Enum>(image);
    {
        ClassBuilder builder(image);
        System::String::CvDescribe(builder);
    }
    {
        ClassBuilder builder(image);
        System::Array::CvDescribe(builder);
    }
    RegisterPrimitive(image, &gVoid, "Void", 0, ElementKind::Void, nullptr);
    RegisterPrimitive(image, &gBoolean, "Boolean", 1, ElementKind::Boolean, &PrimitiveBoxFactory<bool>);
    RegisterPrimitive(image, &gChar, "Char", 2, ElementKind::Char, &PrimitiveBoxFactory<char16_t>);
    RegisterPrimitive(image, &gSByte, "SByte", 1, ElementKind::I1, &PrimitiveBoxFactory<int8_t>);
    RegisterPrimitive(image, &gByte, "Byte", 1, ElementKind::U1, &PrimitiveBoxFactory<uint8_t>);
    RegisterPrimitive(image, &gInt16, "Int16", 2, ElementKind::I2, &PrimitiveBoxFactory<int16_t>);
    RegisterPrimitive(image, &gUInt16, "UInt16", 2, ElementKind::U2, &PrimitiveBoxFactory<uint16_t>);
    RegisterPrimitive(image, &gInt32, "Int32", 4, ElementKind::I4, &PrimitiveBoxFactory<int32_t>);
    RegisterPrimitive(image, &gUInt32, "UInt32", 4, ElementKind::U4, &PrimitiveBoxFactory<uint32_t>);
    RegisterPrimitive(image, &gInt64, "Int64", 8, ElementKind::I8, &PrimitiveBoxFactory<int64_t>);
    RegisterPrimitive(image, &gUInt64, "UInt64", 8, ElementKind::U8, &PrimitiveBoxFactory<uint64_t>);
    RegisterPrimitive(image, &gSingle, "Single", 4, ElementKind::R4, &PrimitiveBoxFactory<float>);
    RegisterPrimitive(image, &gDouble, "Double", 8, ElementKind::R8, &PrimitiveBoxFactory<double>);
    RegisterPrimitive(image, &gIntPtr, "IntPtr", 8, ElementKind::I, &PrimitiveBoxFactory<intptr_t>);
    RegisterPrimitive(image, &gUIntPtr, "UIntPtr", 8, ElementKind::U, &PrimitiveBoxFactory<uintptr_t>);
    RegisterClass<System::DateTime>(image);
    RegisterClass<System::TimeSpan>(image);
    RegisterClass<System::Decimal>(image);
    RegisterClass<System::Guid>(image);
    RegisterClass<System::Convert>(image);
    RegisterClass<System::Type>(image);
    RegisterClass<System::Attribute>(image);
    RegisterClass<System::AttributeUsageAttribute>(image);
    RegisterClass<System::Delegate>(image);
    RegisterClass<System::MulticastDelegate>(image);
    RegisterClass<System::IDisposable>(image);
    RegisterClass<System::Collections::IEnumerator>(image);
    RegisterClass<System::Collections::IEnumerable>(image);
    RegisterClass<System::Collections::ICollection>(image);
    RegisterClass<System::Collections::IList>(image);
    RegisterClass<System::Collections::IDictionary>(image);
    RegisterClass<System::Collections::Hashtable>(image);
    RegisterClass<System::Collections::ArrayList>(image);
    RegisterClass<System::Exception>(image);
    RegisterClass<System::SystemException>(image);
    RegisterClass<System::NullReferenceException>(image);
    RegisterClass<System::IndexOutOfRangeException>(image);
    RegisterClass<System::InvalidCastException>(image);
    RegisterClass<System::InvalidOperationException>(image);
    RegisterClass<System::NotSupportedException>(image);
    RegisterClass<System::NotImplementedException>(image);
    RegisterClass<System::ArgumentException>(image);
    RegisterClass<System::ArgumentNullException>(image);
    RegisterClass<System::ArgumentOutOfRangeException>(image);
    RegisterClass<System::ArithmeticException>(image);
    RegisterClass<System::DivideByZeroException>(image);
    RegisterClass<System::OverflowException>(image);
    RegisterClass<System::FormatException>(image);
    RegisterClass<System::UriFormatException>(image);
    RegisterClass<System::KeyNotFoundException>(image);
    RegisterClass<System::OutOfMemoryException>(image);
    RegisterClass<System::TypeInitializationException>(image);
    RegisterClass<System::MemberAccessException>(image);
    RegisterClass<System::MissingMemberException>(image);
    RegisterClass<System::MissingMethodException>(image);
    RegisterClass<System::ObjectDisposedException>(image);
    RegisterClass<System::TargetInvocationException>(image);
    RegisterClass<System::TargetParameterCountException>(image);
    RegisterClass<System::Diagnostics::StackFrame>(image);
    RegisterClass<System::Diagnostics::StackTrace>(image);
    // KeyNotFoundException lives in System.Collections.Generic in the base library.
    System::KeyNotFoundException::StaticClass()->nameSpace = "System.Collections.Generic";
    System::TargetInvocationException::StaticClass()->nameSpace = "System.Reflection";
    System::TargetParameterCountException::StaticClass()->nameSpace = "System.Reflection";
    RegisterCoreLibraryExtras(image);
}

// --- Strings ------------------------------------------------------------------------------------

System::String* NewStringToFill(int32_t length)
{
    if (length < 0)
        ThrowByName("System", "ArgumentOutOfRangeException", "Length cannot be less than zero.");
    const size_t bytes = System::String::kCharsOffset + sizeof(char16_t) * (static_cast<size_t>(length) + 1);
    void* block = Allocate(bytes, true);
    System::String* string = System::StringAccess::Make(block, length);
    string->Chars()[length] = 0;
    NoteObjectCreated(string, System::String::StaticClass());
    return string;
}

System::String* NewString(const char16_t* units, int32_t length)
{
    System::String* string = NewStringToFill(length);
    if (length > 0)
        std::memcpy(string->Chars(), units, sizeof(char16_t) * static_cast<size_t>(length));
    return string;
}

System::String* NewStringUTF8(const char* bytes, size_t length)
{
    if (bytes == nullptr)
        return nullptr;
    if (length > 0x3fffffff)
        ThrowOutOfMemory();
    // ASCII text (most names and keys) widens straight into the new string.
    if (AsciiLength(bytes, length) == length)
    {
        System::String* string = NewStringToFill(static_cast<int32_t>(length));
        WidenAscii(bytes, length, string->Chars());
        return string;
    }
    char16_t stackUnits[256];
    char16_t* units = length <= 256 ? stackUnits : static_cast<char16_t*>(std::malloc(length * sizeof(char16_t)));
    if (units == nullptr)
        ThrowOutOfMemory();
    const int32_t count = static_cast<int32_t>(unicode::Utf8ToUtf16(bytes, length, units));
    System::String* string;
    try
    {
        string = NewString(units, count);
    }
    catch (...)
    {
        if (units != stackUnits)
            std::free(units);
        throw;
    }
    if (units != stackUnits)
        std::free(units);
    return string;
}

size_t AsciiLength(const char* bytes, size_t count)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16)
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))) != 0)
            break;
#endif
    while (i < count && in[i] < 0x80)
        ++i;
    return i;
}

void WidenAscii(const char* bytes, size_t count, char16_t* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(block, zero));
    }
#endif
    for (; i < count; ++i)
        out[i] = static_cast<char16_t>(in[i]);
}

size_t NarrowAscii(const char16_t* units, size_t count, char* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16)
    {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
        const __m128i above = _mm_and_si128(_mm_or_si128(first, second), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, zero)) != 0xFFFF)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(first, second));
    }
#endif
    for (; i < count && units[i] < 0x80; ++i)
        out[i] = static_cast<char>(units[i]);
    return i;
}

size_t NarrowUnescapedAscii(const char16_t* units, size_t count, char* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Eight units a step while all are below 0x80 and none is a control character, the quote or
    // the backslash.
    for (; i + 8 <= count; i += 8)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const __m128i narrow =
            _mm_cmpeq_epi16(_mm_and_si128(block, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128());
        const __m128i special = _mm_or_si128(_mm_cmplt_epi16(block, _mm_set1_epi16(0x20)),
                                             _mm_or_si128(_mm_cmpeq_epi16(block, _mm_set1_epi16('"')),
                                                          _mm_cmpeq_epi16(block, _mm_set1_epi16('\\'))));
        if (_mm_movemask_epi8(_mm_andnot_si128(special, narrow)) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(block, block));
    }
#endif
    for (; i < count && units[i] >= 0x20 && units[i] < 0x80 && units[i] != u'"' && units[i] != u'\\'; ++i)
        out[i] = static_cast<char>(units[i]);
    return i;
}

System::String* NewStringUTF8(const char* text)
{
    return text != nullptr ? NewStringUTF8(text, std::strlen(text)) : nullptr;
}

System::String* EmptyString()
{
    return CV_LIT(u"");
}

char* StringToUTF8Malloc(const System::String* string)
{
    const int32_t length = string != nullptr ? string->Length() : 0;
    char* out = static_cast<char*>(std::malloc(static_cast<size_t>(length) * unicode::kMaxUtf8BytesPerUnit + 1));
    if (out == nullptr)
        return nullptr;
    const size_t used = length > 0 ? unicode::Utf16ToUtf8(string->Chars(), static_cast<size_t>(length), out) : 0;
    out[used] = '\0';
    return out;
}

char16_t Str::operator[](int32_t index) const
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(Length()))
        ThrowIndexOutOfRange();
    return m_String->Chars()[index];
}

bool Str::Equals(const System::String* a, const System::String* b) noexcept
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->Length() != b->Length())
        return false;
    return std::memcmp(a->Chars(), b->Chars(), sizeof(char16_t) * static_cast<size_t>(a->Length())) == 0;
}

bool operator==(const Str& a, const char* utf8) noexcept
{
    if (a.m_String == nullptr || utf8 == nullptr)
        return a.m_String == nullptr && utf8 == nullptr;
    const size_t length = std::strlen(utf8);
    if (length > 4096)
    {
        char* mine = StringToUTF8Malloc(a.m_String);
        const bool equal = mine != nullptr && std::strcmp(mine, utf8) == 0;
        std::free(mine);
        return equal;
    }
    char16_t units[4096];
    const int32_t count = static_cast<int32_t>(unicode::Utf8ToUtf16(utf8, length, units));
    return count == a.m_String->Length() &&
           std::memcmp(units, a.m_String->Chars(), sizeof(char16_t) * static_cast<size_t>(count)) == 0;
}

Str operator+(const Str& a, const Str& b)
{
    const int32_t la = a.m_String != nullptr ? a.m_String->Length() : 0;
    const int32_t lb = b.m_String != nullptr ? b.m_String->Length() : 0;
    if (static_cast<int64_t>(la) + lb > 0x3fffffff)
        ThrowOutOfMemory();
    if (la + lb == 0)
        return a.m_String != nullptr ? a.m_String : (b.m_String != nullptr ? b.m_String : EmptyString());
    const size_t bytes = System::String::kCharsOffset + sizeof(char16_t) * (static_cast<size_t>(la + lb) + 1);
    void* block = Allocate(bytes, true);
    System::String* out = System::StringAccess::Make(block, la + lb);
    if (la > 0)
        std::memcpy(out->Chars(), a.m_String->Chars(), sizeof(char16_t) * static_cast<size_t>(la));
    if (lb > 0)
        std::memcpy(out->Chars() + la, b.m_String->Chars(), sizeof(char16_t) * static_cast<size_t>(lb));
    NoteObjectCreated(out, System::String::StaticClass());
    return out;
}

DecimalDigits::DecimalDigits(int64_t value) noexcept
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    length = static_cast<int32_t>(end - digits);
    for (int32_t i = 0; i < length; ++i)
        units[i] = static_cast<char16_t>(digits[i]);
}

Str DecimalText(int64_t value)
{
    const DecimalDigits digits(value);
    System::String* text = NewStringToFill(digits.length);
    std::memcpy(text->Chars(), digits.units, sizeof(char16_t) * static_cast<size_t>(digits.length));
    return text;
}

TextPart::TextPart(System::String* text) noexcept
{
    if (text != nullptr)
    {
        units = text->Chars();
        length = text->Length();
    }
}

Str ConcatParts(std::initializer_list<TextPart> parts)
{
    int64_t length = 0;
    for (const TextPart& part : parts)
        length += part.length;
    if (length > 0x3fffffff)
        ThrowOutOfMemory();
    System::String* out = NewStringToFill(static_cast<int32_t>(length));
    char16_t* at = out->Chars();
    for (const TextPart& part : parts)
        if (part.length > 0)
        {
            std::memcpy(at, part.units, sizeof(char16_t) * static_cast<size_t>(part.length));
            at += part.length;
        }
    return out;
}

Str Concat(std::initializer_list<Str> parts)
{
    int64_t length = 0;
    for (const Str& part : parts)
        length += part.IsNull() ? 0 : part.Get()->Length();
    if (length > 0x3fffffff)
        ThrowOutOfMemory();
    System::String* out = NewStringToFill(static_cast<int32_t>(length));
    char16_t* at = out->Chars();
    for (const Str& part : parts)
        if (!part.IsNull() && part.Get()->Length() > 0)
        {
            std::memcpy(at, part.Get()->Chars(), sizeof(char16_t) * static_cast<size_t>(part.Get()->Length()));
            at += part.Get()->Length();
        }
    return out;
}

// --- Arrays -------------------------------------------------------------------------------------

Class* GetArrayClass(Class* elementClass, int32_t rank)
{
    if (elementClass == nullptr || rank != 1)
        return nullptr;
    Class* existing = __atomic_load_n(&elementClass->arrayClass, __ATOMIC_ACQUIRE);
    if (existing != nullptr)
        return existing;
    std::lock_guard<std::recursive_mutex> guard(ClassInitLock());
    if (elementClass->arrayClass != nullptr)
        return elementClass->arrayClass;
    Class* klass = new Class();
    // An engine class is declared before the engine describes it: a program without the engine
    // (the game's plain tests) registers fields of arrays of it while its name is still unset.
    const char* elementName = elementClass->name != nullptr ? elementClass->name : "";
    const size_t nameLength = std::strlen(elementName) + 3;
    char* name = new char[nameLength];
    std::snprintf(name, nameLength, "%s[]", elementName);
    ClassBuilder builder(nullptr);
    builder.BeginRecord(klass, name, elementClass->nameSpace, System::Array::StaticClass(), 32);
    builder.SetElementKind(ElementKind::SZArray);
    builder.SetTypeAttributes(kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable);
    builder.End();
    klass->image = elementClass->image;
    klass->elementClass = elementClass;
    klass->rank = 1;
    klass->arrayElementSize = 8;
    klass->flags = kClassArray | kClassRegistered;
    if ((elementClass->flags & kClassValueType) != 0 && (elementClass->flags & kClassPointerFree) != 0)
        klass->flags |= kClassPointerFree;
    __atomic_store_n(&elementClass->arrayClass, klass, __ATOMIC_RELEASE);
    return klass;
}

System::Array* NewArray(Class* elementClass, int32_t length)
{
    if (length < 0)
        ThrowByName("System", "OverflowException", "Arithmetic operation resulted in an overflow.");
    Class* klass = GetArrayClass(elementClass);
    if (klass == nullptr)
        ThrowNullReference();
    const int32_t elementSize = ArrayElementSize(elementClass);
    if (elementSize <= 0)
        ThrowByName("System", "NotSupportedException", "Arrays of this type cannot be created.");
    const uint64_t bytes = System::Array::kElementsOffset + static_cast<uint64_t>(length) * elementSize;
    if (bytes > (uint64_t(1) << 40))
        ThrowOutOfMemory();
    void* block = Allocate(static_cast<size_t>(bytes), (klass->flags & kClassPointerFree) != 0);
    System::Array* array = System::ArrayAccess::Make(block, klass, length);
    NoteObjectCreated(array, klass);
    return array;
}

// --- Boxes --------------------------------------------------------------------------------------

System::Object* BoxRaw(const Class* klass, const void* value)
{
    if (klass == nullptr || klass->boxFactory == nullptr)
        return nullptr;
    System::Object* box = klass->boxFactory(klass);
    if (value != nullptr && klass->valueSize > 0)
        std::memcpy(Unbox(box), value, static_cast<size_t>(klass->valueSize));
    return box;
}

bool CanUnboxAs(const Class* boxClass, const Class* wanted) noexcept
{
    if (boxClass == wanted)
        return true;
    if (boxClass == nullptr || wanted == nullptr)
        return false;
    if ((boxClass->flags & kClassEnum) != 0 && boxClass->enumBase == wanted)
        return true;
    return (wanted->flags & kClassEnum) != 0 && wanted->enumBase == boxClass;
}

// --- Exceptions ---------------------------------------------------------------------------------

System::Exception* NewException(const Class* klass, const char* message)
{
    System::Object* object = klass != nullptr && klass->factory != nullptr ? klass->factory(klass) : nullptr;
    if (object == nullptr || !IsInstance(object, System::Exception::StaticClass()))
        object = New<System::Exception>();
    auto* exception = static_cast<System::Exception*>(object);
    exception->message = NewStringUTF8(message != nullptr ? message : "");
    return exception;
}

System::Exception* NewExceptionByName(Image* image, const char* nameSpace, const char* name, const char* message)
{
    const Class* klass = ClassFromName(image != nullptr ? image : &gCorlib, nameSpace, name);
    if (klass == nullptr || !IsSubclassOf(klass, System::Exception::StaticClass(), false))
        return nullptr;
    return NewException(klass, message);
}

namespace
{
// Raises the exception, its trace starting at the frame the raising helper returns to.
[[noreturn]] void ThrowFrom(System::Exception* exception, const void* raisedFrom)
{
    if (exception == nullptr)
        ThrowNullReference();
    KeepThrowAddresses(exception, raisedFrom);
    HoldThrownException(exception);
    exception->CvThrowSelf();
    __builtin_unreachable();  // CvThrowSelf always throws
}
}  // namespace

__attribute__((noinline)) void ThrowByName(const char* nameSpace, const char* name, const char* message)
{
    System::Exception* exception = NewExceptionByName(&gCorlib, nameSpace, name, message);
    if (exception == nullptr)
        exception = NewException(System::Exception::StaticClass(), message);
    ThrowFrom(exception, __builtin_return_address(0));
}

__attribute__((noinline)) void Throw(System::Exception* exception)
{
    ThrowFrom(exception, __builtin_return_address(0));
}

void ThrowNullReference()
{
    ThrowByName("System", "NullReferenceException", "Object reference not set to an instance of an object");
}

void ThrowIndexOutOfRange()
{
    ThrowByName("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
}

void ThrowInvalidCast(const Class* from, const Class* to)
{
    char fromName[256];
    char toName[256];
    GetFullName(from, fromName, sizeof(fromName));
    GetFullName(to, toName, sizeof(toName));
    char message[600];
    std::snprintf(message, sizeof(message), "Specified cast is not valid. (%s to %s)", fromName, toName);
    ThrowByName("System", "InvalidCastException", message);
}

void ThrowOutOfMemory()
{
    // Made without allocating more than the exception itself.
    static System::OutOfMemoryException* preallocated = nullptr;
    if (preallocated == nullptr)
    {
        void* block = AllocateUncollectable(sizeof(System::OutOfMemoryException));
        preallocated = new (block) System::OutOfMemoryException();
        preallocated->message = CV_LIT(u"Out of memory.");
    }
    Throw(preallocated);
}

namespace detail
{
System::Exception* ExceptionFromNative(const char* what)
{
    return NewException(System::Exception::StaticClass(), what);
}

System::Exception* CurrentNativeException()
{
    try
    {
        throw;
    }
    catch (const std::exception& native)
    {
        return ExceptionFromNative(native.what());
    }
    catch (...)
    {
        return ExceptionFromNative("A native exception was thrown.");
    }
}

System::Exception* CaughtException()
{
    try
    {
        throw;
    }
    catch (System::Exception* managed)
    {
        return managed;
    }
    catch (...)
    {
        return CurrentNativeException();
    }
}
}  // namespace detail

// --- Reflection ---------------------------------------------------------------------------------

System::Type* TypeObjectForClass(const Class* klass)
{
    if (klass == nullptr)
        return nullptr;
    System::Type* existing = __atomic_load_n(&klass->typeObject, __ATOMIC_ACQUIRE);
    if (existing != nullptr)
        return existing;
    std::lock_guard<std::recursive_mutex> guard(ClassInitLock());
    if (klass->typeObject != nullptr)
        return klass->typeObject;
    void* block = AllocateUncollectable(sizeof(System::Type));
    auto* type = new (block) System::Type();
    type->klass = klass;
    __atomic_store_n(&const_cast<Class*>(klass)->typeObject, type, __ATOMIC_RELEASE);
    return type;
}

const Class* ClassFromTypeObject(const System::Type* type)
{
    return type != nullptr ? type->klass : nullptr;
}

// --- Objects ------------------------------------------------------------------------------------

void RunStaticConstructor(const Class* constKlass)
{
    Class* klass = const_cast<Class*>(constKlass);
    int32_t state = __atomic_load_n(&klass->staticConstructorState, __ATOMIC_ACQUIRE);
    if (state == 2 || klass->staticConstructor == nullptr)
        return;
    std::unique_lock<std::recursive_mutex> guard(ClassInitLock());
    state = klass->staticConstructorState;
    if (state == 2 || state == 1)  // done, or running on this thread (recursion)
        return;
    if (state != 3)
    {
        __atomic_store_n(&klass->staticConstructorState, 1, __ATOMIC_RELEASE);
        try
        {
            klass->staticConstructor();
            __atomic_store_n(&klass->staticConstructorState, 2, __ATOMIC_RELEASE);
            return;
        }
        catch (...)
        {
            __atomic_store_n(&klass->staticConstructorState, 3, __ATOMIC_RELEASE);
        }
    }
    guard.unlock();
    char name[256];
    GetFullName(klass, name, sizeof(name));
    char message[400];
    std::snprintf(message, sizeof(message), "The type initializer for '%s' threw an exception.", name);
    ThrowByName("System", "TypeInitializationException", message);
}

System::Object* NewObject(const Class* klass)
{
    if (klass == nullptr)
        return nullptr;
    RunStaticConstructor(klass);
    if ((klass->flags & kClassValueType) != 0)
        return BoxRaw(klass, nullptr);
    if (klass->factory == nullptr || (klass->typeAttributes & (kTypeAttrAbstract | kTypeAttrInterface)) != 0)
        return nullptr;
    return klass->factory(klass);
}

void RunDefaultConstructor(System::Object* object, System::Exception** exception)
{
    *exception = nullptr;
    if (object == nullptr)
        return;
    // The look-up by name is made once per class (objects made in bulk, a JSON array's elements
    // say, would repeat it for each).
    const Class* own = object->GetClass();
    const Method* constructor = nullptr;
    if (own != nullptr && own->defaultConstructorFound.load(std::memory_order_acquire))
        constructor = own->defaultConstructor.load(std::memory_order_relaxed);
    else
    {
        for (const Class* klass = own; klass != nullptr && constructor == nullptr; klass = klass->parent)
            constructor = ClassOwnMethod(klass, ".ctor", 0);
        if (own != nullptr)
        {
            own->defaultConstructor.store(constructor, std::memory_order_relaxed);
            own->defaultConstructorFound.store(true, std::memory_order_release);
        }
    }
    if (constructor != nullptr)
        Invoke(constructor, object, nullptr, exception);
}
}  // namespace cv
