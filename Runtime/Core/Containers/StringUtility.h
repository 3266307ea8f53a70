#pragma once
// Free functions over C strings and engine strings: prefix and suffix tests, comparisons, number
// conversions, hex coding, trimming, splitting and joining. Case-insensitive functions fold ASCII
// A-Z only. Engine strings returned here carry label 66 (String) unless stated otherwise.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/String.h"

// ASCII case folding.
inline char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
inline char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsAlphaNumeric(char c) { return IsDigit(c) || IsAlpha(c); }
inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
core::string ToLower(const core::string& text);
core::string ToUpper(const core::string& text);
void ToLowerInPlace(core::string& text);   // makes an external reference owned first
void ToUpperInPlace(core::string& text);

// Tests and comparisons (C strings).
bool StrBeginsWith(const char* text, const char* prefix);
bool StrBeginsWithCaseInsensitive(const char* text, const char* prefix);
bool StrEndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool StrEndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool StrEndsWith(const char* text, const char* suffix);
bool StrEndsWithCaseInsensitive(const char* text, const char* suffix);
// Engine-string forms; they work on the string's bytes without terminating it.
bool BeginsWith(const core::string& text, const char* prefix);
bool BeginsWithCaseInsensitive(const core::string& text, const char* prefix);
bool EndsWith(const core::string& text, const char* suffix);
bool EndsWithCaseInsensitive(const core::string& text, const char* suffix);

// Differences of the first unequal (folded) bytes taken as unsigned; 0 when equal.
int StrNICmp(const char* a, const char* b, size_t n);
int StrICmp(const char* a, const char* b);
int StrCmp(const char* a, const char* b);
inline int StrICmp(const core::string& a, const core::string& b) { return StrICmp(a.c_str(), b.c_str()); }
inline int StrICmp(const core::string& a, const char* b) { return StrICmp(a.c_str(), b); }
inline int StrCmp(const core::string& a, const core::string& b) { return StrCmp(a.c_str(), b.c_str()); }

namespace core
{
// ASCII case-insensitive order for string keys (core::map<core::string, V, StringLessCaseInsensitive>).
struct StringLessCaseInsensitive
{
    bool operator()(const core::string& a, const core::string& b) const noexcept;
};
}  // namespace core

// Number conversions. Malformed text gives what the parser produced so far (0 when nothing parses);
// nothing reads past the terminating NUL.
int StringToInt(const char* text);                        // atol-style, clamped to the int range
inline int StringToInt(const core::string& text) { return StringToInt(text.c_str()); }
int64_t StringToInt64(const char* text);
uint64_t StringToUInt64(const char* text);                // strtoull, base 10
inline uint64_t StringToUInt64(const core::string& text) { return StringToUInt64(text.c_str()); }
// Sign, digits, optional '.' and fraction digits; no exponent, blanks, infinity or NaN.
// outCount receives the characters consumed (sign and a trailing '.' included).
float StringToFloat(const char* text, int* outCount = nullptr);
float StringToFloat(const char* text, size_t length, int* outCount);
inline float StringToFloat(const core::string& text, int* outCount = nullptr)
{
    return StringToFloat(text.data(), text.size(), outCount);
}
core::string IntToString(int32_t value);
core::string UnsignedIntToString(uint32_t value);
core::string Int64ToString(int64_t value);
core::string UInt64ToString(uint64_t value);
core::string DoubleToString(double value);

// Hex coding. BytesToHexString writes 2n lowercase digits, high nibble first, no terminator.
void BytesToHexString(const void* bytes, size_t n, char* out);
core::string BytesToHexString(const void* bytes, size_t n);
// Reads 2n characters into n bytes without validating them ('0'-'9', 'A'-'Z' and 'a'-'z' style
// digits). Stops at a NUL: the remaining bytes are set to 0 and false is returned.
bool HexStringToBytes(const char* hex, size_t n, void* out);
// 32 lowercase hex digits, two per byte in memory order.
core::string Hash128ToString(const void* bytes16);

// Building and taking apart.
core::string ConcatCStrings(const char* a, const char* b);
core::string JoinWithSeparator(const core::string& first, const char* separator, const core::string& second);
core::string JoinWithSeparator(const core::string& first, char separator, const core::string& second);
// Substring from the first to the last character not in the set; empty when all are in it.
core::string Trim(const core::string& text, const char* set = " \t\r\n");
// At most maxParts parts (0 or negative: no limit); empty parts are dropped; the last part keeps
// the rest of the text as it is, separators included.
void Split(const core::string& text, char separator, std::vector<core::string>& out, int maxParts = 0);
// The non-empty runs between separators.
std::vector<core::string> SplitByChar(const char* text, size_t length, char separator);
inline std::vector<core::string> SplitByChar(const core::string& text, char separator)
{
    return SplitByChar(text.data(), text.size(), separator);
}
// Replaces every occurrence of what (non-empty) by with.
core::string ReplaceAll(const core::string& text, const char* what, const char* with);
