#pragma once
// The one conversion between UTF-8 and UTF-16 of the whole code base (the runtime's strings, the
// engine's strings, the game's texts, URL escapes). Ill-formed input is replaced after the Unicode
// standard's best practice: one U+FFFD for each maximal subpart of an ill-formed sequence (a
// truncated four-byte sequence is one U+FFFD, a stray continuation byte one of its own) and one for
// each unpaired surrogate. A code point above U+FFFF is a surrogate pair.
//
//     std::u16string units;
//     unicode::AppendUtf16(units, "caf\xC3\xA9", 5);          // u"café"
//     std::string bytes;
//     unicode::AppendUtf8(bytes, units.data(), units.size());  // "caf\xC3\xA9"
#include <cstddef>
#include <string>
#include <string_view>

namespace unicode
{
constexpr char32_t kReplacementCharacter = 0xFFFD;
// The most UTF-8 bytes one UTF-16 unit gives (a pair gives four for two units).
constexpr size_t kMaxUtf8BytesPerUnit = 3;

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// The code point that starts at bytes[at], and `at` moved past it; an ill-formed sequence gives
// U+FFFD and moves past its maximal subpart (at least one byte). at < length.
char32_t DecodeUtf8(const char* bytes, size_t length, size_t& at) noexcept;
// The code point's UTF-8 (one to four bytes) at out; returns the count. A surrogate or a value past
// U+10FFFF is written as U+FFFD.
size_t EncodeUtf8(char32_t codePoint, char* out) noexcept;
// The code point that starts at units[at] (a pair joined), and `at` moved past it; an unpaired
// surrogate gives U+FFFD. at < length.
char32_t DecodeUtf16(const char16_t* units, size_t length, size_t& at) noexcept;

// UTF-8 to UTF-16 at out, which holds at least `length` units (no byte gives more than one unit);
// returns the units written.
size_t Utf8ToUtf16(const char* bytes, size_t length, char16_t* out) noexcept;
// UTF-16 to UTF-8 at out, which holds at least kMaxUtf8BytesPerUnit bytes a unit; returns the
// bytes written.
size_t Utf16ToUtf8(const char16_t* units, size_t length, char* out) noexcept;

// True when the bytes are well-formed UTF-8 (no byte would be replaced).
bool IsWellFormedUtf8(const char* bytes, size_t length) noexcept;

void AppendUtf16(std::u16string& out, const char* bytes, size_t length);
void AppendUtf8(std::string& out, const char16_t* units, size_t length);
std::u16string Utf16Of(std::string_view bytes);
std::string Utf8Of(std::u16string_view units);
}  // namespace unicode
