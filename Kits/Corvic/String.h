#pragma once
// Managed strings: a 32-bit length in UTF-16 code units at byte 16, the units from byte 20,
// followed by a terminating 0 unit. cv::Str is the nullable handle managed code uses.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "Kits/Corvic/Object.h"

namespace System
{
class String : public Object
{
public:
    int32_t Length() const noexcept { return m_Length; }
    const char16_t* Chars() const noexcept
    {
        return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + kCharsOffset);
    }
    char16_t* Chars() noexcept { return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(this) + kCharsOffset); }

    const cv::Class* GetClass() const noexcept override;
    [[noreturn]] void CvThrowSelf() override { throw this; }
    static cv::Class* StaticClass() noexcept;
    static void CvDescribe(cv::ClassBuilder& builder);

    static constexpr size_t kLengthOffset = 16;
    static constexpr size_t kCharsOffset = 20;

protected:
    constexpr String() noexcept = default;
    constexpr explicit String(int32_t length) noexcept : m_Length(length) {}

    int32_t m_Length = 0;
    char16_t m_FirstChars[2] = {0, 0};

    friend struct StringAccess;
};
static_assert(sizeof(String) == 24, "string header and the first two units");
}  // namespace System

namespace cv
{
// A string literal in the string layout, in static storage (never collected). One instantiation
// per length, not per text.
template <size_t N>
class LiteralString final : public System::String
{
public:
    constexpr LiteralString(const char16_t (&text)[N]) noexcept : String(static_cast<int32_t>(N - 1))
    {
        for (size_t i = 0; i < N; ++i)
        {
            if (i < 2)
                m_FirstChars[i] = text[i];
            else
                m_More[i - 2] = text[i];
        }
    }
    System::String* Get() const noexcept { return const_cast<LiteralString*>(this); }

private:
    char16_t m_More[N > 2 ? N - 2 : 1] = {};
};

// A new string from UTF-16 units / from UTF-8 bytes (decoded with surrogate pairs; a malformed
// sequence becomes U+FFFD).
System::String* NewString(const char16_t* units, int32_t length);
// A new string of `length` units (their values unspecified, the terminating unit 0) for the caller
// to fill before handing it to anyone.
System::String* NewStringToFill(int32_t length);
System::String* NewStringUTF8(const char* bytes, size_t length);
System::String* NewStringUTF8(const char* text);
System::String* EmptyString();
// UTF-8 copy of a managed string into a std-free buffer owned by the caller (malloc); for the
// runtime's own messages.
char* StringToUTF8Malloc(const System::String* string);

class Str
{
public:
    constexpr Str() noexcept = default;
    constexpr Str(std::nullptr_t) noexcept {}
    constexpr Str(System::String* string) noexcept : m_String(string) {}
    // From UTF-8 text (a new managed string).
    Str(const char* utf8) : m_String(NewStringUTF8(utf8)) {}

    System::String* Get() const noexcept { return m_String; }
    operator System::String*() const noexcept { return m_String; }
    bool IsNull() const noexcept { return m_String == nullptr; }
    int32_t Length() const
    {
        if (m_String == nullptr)
            ThrowNullReference();
        return m_String->Length();
    }
    const char16_t* Chars() const
    {
        if (m_String == nullptr)
            ThrowNullReference();
        return m_String->Chars();
    }
    char16_t operator[](int32_t index) const;
    static bool IsNullOrEmpty(const Str& s) noexcept { return s.m_String == nullptr || s.m_String->Length() == 0; }

    // Ordinal comparison; null equals only null.
    friend bool operator==(const Str& a, const Str& b) noexcept { return Equals(a.m_String, b.m_String); }
    friend bool operator==(const Str& a, const char* utf8) noexcept;
    // Concatenation; null counts as empty.
    friend Str operator+(const Str& a, const Str& b);

    static bool Equals(const System::String* a, const System::String* b) noexcept;

private:
    System::String* m_String = nullptr;
};
static_assert(sizeof(Str) == sizeof(void*), "a string handle is one reference");

// The texts one after another in one new string (null counts as empty), as String.Concat over
// several: one allocation of the final length instead of one per pair.
Str Concat(std::initializer_list<Str> parts);
// An integer's decimal text, as "{0}" formats it (Int64.ToString).
Str DecimalText(int64_t value);

// A piece of ConcatParts: a text (null counts as empty) or units held elsewhere, such as the digits
// of DecimalDigits.
struct TextPart
{
    const char16_t* units = nullptr;
    int32_t length = 0;
    TextPart(System::String* text) noexcept;
    TextPart(const Str& text) noexcept : TextPart(text.Get()) {}
    TextPart(const char16_t* partUnits, int32_t partLength) noexcept : units(partUnits), length(partLength) {}
};
// An integer's decimal digits as DecimalText writes them, kept in place (no string is made):
//     cv::ConcatParts({CV_LIT(u"rid="), cv::DecimalDigits(7)})   // "rid=7", one allocation
struct DecimalDigits
{
    char16_t units[24];
    int32_t length = 0;
    explicit DecimalDigits(int64_t value) noexcept;
    operator TextPart() const noexcept { return TextPart(units, length); }
};
// The pieces one after another in one new string.
Str ConcatParts(std::initializer_list<TextPart> parts);
}  // namespace cv

// A constinit literal: CV_LIT(u"text") gives its System::String*.
#define CV_LIT(text)                                                                                            \
    ([]() noexcept -> ::System::String* {                                                                       \
        static constinit const ::cv::LiteralString<sizeof(text) / sizeof(char16_t)> cvLiteral{text};           \
        return cvLiteral.Get();                                                                                  \
    }())
