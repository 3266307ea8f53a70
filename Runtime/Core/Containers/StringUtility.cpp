// String tests, comparisons, conversions, hex coding, trimming, splitting and joining.
#include "Runtime/Core/Containers/StringUtility.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>


// Returning the folded byte as unsigned keeps bytes from 0x80 up above ASCII in the comparisons
// below, even where plain char is signed.
static inline unsigned char Fold(char c)
{
    return static_cast<unsigned char>(ToLower(c));
}

core::string ToLower(const core::string& text)
{
    core::string result(text.data(), text.size(), MemLabel::String);
    ToLowerInPlace(result);
    return result;
}

core::string ToUpper(const core::string& text)
{
    core::string result(text.data(), text.size(), MemLabel::String);
    ToUpperInPlace(result);
    return result;
}

void ToLowerInPlace(core::string& text)
{
    char* d = text.data();  // owned storage first
    // Folding maps each byte to one byte, so the length read at the start stays right for the
    // whole loop.
    for (size_t i = 0, n = text.size(); i < n; ++i)
        d[i] = ToLower(d[i]);
}

void ToUpperInPlace(core::string& text)
{
    char* d = text.data();
    for (size_t i = 0, n = text.size(); i < n; ++i)
        d[i] = ToUpper(d[i]);
}

bool StrBeginsWith(const char* text, const char* prefix)
{
    // An empty prefix returns true without reading text.
    for (; *prefix != 0; ++text, ++prefix)
        if (*text != *prefix)
            return false;  // also stops at the end of text, whose NUL differs from the prefix
    return true;
}

bool StrBeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    // The test for the end of text comes first, so a text shorter than the prefix fails at its NUL
    // and nothing behind it is read.
    for (; *prefix != 0; ++text, ++prefix)
        if (*text == 0 || Fold(*text) != Fold(*prefix))
            return false;
    return true;
}

bool StrEndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (textLength < suffixLength)
        return false;
    // With lengths 9 and 4 the comparison starts at offset 5. The length check above keeps that
    // subtraction from wrapping below zero.
    return suffixLength == 0 || std::memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool StrEndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (textLength < suffixLength)
        return false;
    return StrNICmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool StrEndsWith(const char* text, const char* suffix)
{
    return StrEndsWith(text, std::strlen(text), suffix, std::strlen(suffix));
}

bool StrEndsWithCaseInsensitive(const char* text, const char* suffix)
{
    return StrEndsWithCaseInsensitive(text, std::strlen(text), suffix, std::strlen(suffix));
}

bool BeginsWith(const core::string& text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    // The size is compared first so that memcmp stays within the string's own bytes, which need
    // not end in a NUL.
    return text.size() >= n && std::memcmp(text.data(), prefix, n) == 0;
}

bool BeginsWithCaseInsensitive(const core::string& text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    const char* d = text.data();
    for (size_t i = 0; i < n; ++i)
        if (Fold(d[i]) != Fold(prefix[i]))
            return false;
    return true;
}

bool EndsWith(const core::string& text, const char* suffix)
{
    return StrEndsWith(text.data(), text.size(), suffix, std::strlen(suffix));
}

bool EndsWithCaseInsensitive(const core::string& text, const char* suffix)
{
    size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    const char* d = text.data() + text.size() - n;
    for (size_t i = 0; i < n; ++i)
        if (Fold(d[i]) != Fold(suffix[i]))
            return false;
    return true;
}

// Stops at the first differing folded byte or at a NUL common to both, so n may be larger than
// either length. "abc" against "ABD" with n = 3 gives 'c' - 'd' = -1.
int StrNICmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        unsigned char ca = Fold(a[i]);
        unsigned char cb = Fold(b[i]);
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
    return 0;
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = Fold(*a);
        unsigned char cb = Fold(*b);
        // When one text ends first, its NUL meets a non-zero byte and the difference decides: "ab"
        // against "abc" gives 0 - 99 = -99. The zero test ends the loop when both texts end
        // together.
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

int StrCmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

int StringToInt(const char* text)
{
    if (text == nullptr)
        return 0;
    // atol with the overflow it leaves undefined clamped instead.
    long value = std::strtol(text, nullptr, 10);
    // These clamps matter where long is wider than int: "3000000000" then returns INT_MAX. Where
    // both have the same width, strtol has already saturated.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int64_t StringToInt64(const char* text)
{
    if (text == nullptr)
        return 0;
    // strtoll skips leading white space, stops at the first character that is not a digit and
    // saturates at the 64-bit limits.
    return static_cast<int64_t>(std::strtoll(text, nullptr, 10));
}

uint64_t StringToUInt64(const char* text)
{
    if (text == nullptr)
        return 0;
    return static_cast<uint64_t>(std::strtoull(text, nullptr, 10));
}

// Parses by hand, so the decimal point is '.' in every locale, and accumulates in double before
// narrowing once at the end. "-12.5x" collects 12, adds 5 * 0.1, negates to -12.5 and reports 5
// characters consumed.
float StringToFloat(const char* text, size_t length, int* outCount)
{
    size_t i = 0;
    bool negative = false;
    // Null text is treated as zero characters, which yields 0 and a count of 0 without a separate
    // exit.
    if (text == nullptr)
        length = 0;
    if (i < length && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0.0;
    while (i < length && IsDigit(text[i]))
    {
        value = value * 10.0 + (text[i] - '0');
        ++i;
    }
    if (i < length && text[i] == '.')
    {
        ++i;
        double weight = 0.1;
        while (i < length && IsDigit(text[i]))
        {
            // Each fraction digit is added at a tenth of the previous weight: ".25" adds 2 * 0.1
            // and then 5 * 0.01.
            value += (text[i] - '0') * weight;
            weight *= 0.1;
            ++i;
        }
    }
    // The sign is applied last, so the digit loops can add magnitudes without regard to it.
    if (negative)
        value = -value;
    if (outCount != nullptr)
        *outCount = i > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(i);
    return static_cast<float>(value);
}

float StringToFloat(const char* text, int* outCount)
{
    // The NUL stops the digit loops, so the length only needs to be large enough.
    return StringToFloat(text, text != nullptr ? std::strlen(text) : 0, outCount);
}

template <class T>
static core::string NumberToString(const char* format, T value)
{
    char buffer[255];
    int n = std::snprintf(buffer, sizeof(buffer), format, value);
    if (n < 0)
        n = 0;
    // snprintf returns the length it wanted to write, which may exceed the buffer: "%f" of 1e300
    // wants 308 characters. The clamp keeps the 254 that were stored and stops the string
    // constructor from reading past them.
    if (n > static_cast<int>(sizeof(buffer)) - 1)
        n = static_cast<int>(sizeof(buffer)) - 1;
    return core::string(buffer, static_cast<size_t>(n), MemLabel::String);
}

core::string IntToString(int32_t value) { return NumberToString("%i", value); }
core::string UnsignedIntToString(uint32_t value) { return NumberToString("%u", value); }
// The casts here and in the next function make the argument match the "ll" length modifier on
// platforms where the 64-bit types are plain long.
core::string Int64ToString(int64_t value) { return NumberToString("%lli", static_cast<long long>(value)); }
core::string UInt64ToString(uint64_t value) { return NumberToString("%llu", static_cast<unsigned long long>(value)); }
core::string DoubleToString(double value) { return NumberToString("%f", value); }

static const char kHexDigits[] = "0123456789abcdef";

void BytesToHexString(const void* bytes, size_t n, char* out)
{
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < n; ++i)
    {
        // The byte 0xA7 gives 'a' from its high nibble and '7' from its low one.
        out[2 * i] = kHexDigits[b[i] >> 4];
        out[2 * i + 1] = kHexDigits[b[i] & 15];
    }
}

core::string BytesToHexString(const void* bytes, size_t n)
{
    core::string result;
    // Guards the doubling below against overflow; a count too large for a string gives an empty
    // result.
    if (n > result.max_size() / 2)
        return result;
    result.resize(2 * n);
    // Digits are written only if resize reached the full length, because the raw overload writes
    // 2n characters unconditionally.
    if (result.size() == 2 * n)
        BytesToHexString(bytes, n, result.data());
    return result;
}

// Splits on ASCII order: digits lie below ':', upper-case letters end at 'Z', and the rest is
// taken as lower case. 'F' gives 70 - 65 + 10 = 15 and 'f' gives 102 - 97 + 10 = 15.
static inline unsigned char HexValue(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if (c < ':')
        return static_cast<unsigned char>(u - '0');
    if (c <= 'Z')
        return static_cast<unsigned char>(u - 'A' + 10);
    return static_cast<unsigned char>(u - 'a' + 10);
}

bool HexStringToBytes(const char* hex, size_t n, void* out)
{
    unsigned char* o = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < n; ++i)
    {
        // The first character of the pair is tested before the second is read, so reading never
        // passes the terminator. For "A7B" with n = 2, the first byte becomes 0xA7, the unpaired
        // 'B' is dropped, the second byte is zeroed and the result is false.
        if (hex[2 * i] == 0 || hex[2 * i + 1] == 0)
        {
            std::memset(o + i, 0, n - i);
            return false;
        }
        o[i] = static_cast<unsigned char>((HexValue(hex[2 * i]) << 4) + HexValue(hex[2 * i + 1]));
    }
    return true;
}

core::string Hash128ToString(const void* bytes16)
{
    const unsigned char* b = static_cast<const unsigned char*>(bytes16);
    char buffer[33];
    // Each call writes two digits and a NUL that the next call overwrites; the last NUL lands in
    // buffer[32], hence 33 characters.
    for (int i = 0; i < 16; ++i)
        std::snprintf(buffer + 2 * i, 3, "%02hhx", b[i]);
    return core::string(buffer, 32, MemLabel::String);
}

core::string ConcatCStrings(const char* a, const char* b)
{
    size_t na = std::strlen(a);
    size_t nb = std::strlen(b);
    core::string result;
    result.reserve(na + nb);
    result.assign(a, na);
    result.append(b, nb);
    return result;
}

core::string JoinWithSeparator(const core::string& first, const char* separator, const core::string& second)
{
    core::string result;
    // The separator counts only between two non-empty parts, so "a" joined with "" stays "a".
    size_t ns = (!first.empty() && !second.empty()) ? std::strlen(separator) : 0;
    result.reserve(first.size() + ns + second.size());
    result.append(first.data(), first.size());
    result.append(separator, ns);
    result.append(second.data(), second.size());
    return result;
}

core::string JoinWithSeparator(const core::string& first, char separator, const core::string& second)
{
    const char sep[2] = {separator, 0};
    return JoinWithSeparator(first, sep, second);
}

core::string Trim(const core::string& text, const char* set)
{
    size_t first = text.find_first_not_of(set);
    // Text that is empty or made up only of set characters ends here, so the backward search below
    // is sure to find a character. For "  ab " the positions are 2 and 3, giving length 2.
    if (first == core::string::npos)
        return core::string();
    size_t last = text.find_last_not_of(set);
    return core::string(text.data() + first, last - first + 1, MemLabel::String);
}

// Appends to out without clearing it. With a limit of 2, "a,,b,c" gives "a" and ",b,c": empty
// parts are skipped during the search, but the remainder is taken unchanged.
void Split(const core::string& text, char separator, std::vector<core::string>& out, int maxParts)
{
    const char* d = text.data();
    size_t size = text.size();
    size_t pos = 0;
    if (maxParts != 1)
    {
        for (;;)
        {
            size_t i = text.find(separator, pos);
            if (i == core::string::npos)
                break;
            if (i > pos)
            {
                out.emplace_back(d + pos, i - pos, MemLabel::String);
                // A count of 2 means that only the remainder may still follow. Limits of 0 or less
                // never reach this case or the countdown, so they split to the end.
                if (maxParts == 2)
                {
                    pos = i + 1;
                    break;
                }
                if (maxParts > 2)
                    --maxParts;
            }
            pos = i + 1;
        }
    }
    if (pos < size)
        out.emplace_back(d + pos, size - pos, MemLabel::String);
}

std::vector<core::string> SplitByChar(const char* text, size_t length, char separator)
{
    std::vector<core::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        // The pass at i == length closes the last run as a separator would; testing it first
        // avoids reading text[length].
        if (i == length || text[i] == separator)
        {
            if (i > start)
                parts.emplace_back(text + start, i - start, MemLabel::String);
            start = i + 1;
        }
    }
    return parts;
}

core::string ReplaceAll(const core::string& text, const char* what, const char* with)
{
    size_t nw = std::strlen(what);
    // An empty search text would leave pos where it is after a match, so the text is returned
    // unchanged instead.
    if (nw == 0)
        return core::string(text.data(), text.size(), MemLabel::String);
    size_t nr = std::strlen(with);
    core::string result;
    size_t pos = 0;
    for (;;)
    {
        size_t i = text.find(what, pos, nw);
        if (i == core::string::npos)
            break;
        result.append(text.data() + pos, i - pos);
        result.append(with, nr);
        // The search resumes behind the match in the source, so inserted text is not searched
        // again: replacing "aa" by "b" in "aaa" gives "ba".
        pos = i + nw;
    }
    result.append(text.data() + pos, text.size() - pos);
    return result;
}

bool core::StringLessCaseInsensitive::operator()(const core::string& a, const core::string& b) const noexcept
{
    const char* da = a.data();
    const char* db = b.data();
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
    {
        unsigned char ca = Fold(da[i]);
        unsigned char cb = Fold(db[i]);
        if (ca != cb)
            return ca < cb;
    }
    // With equal folded bytes the shorter string sorts first. "Key" and "KEY" are neither less
    // than the other, so an ordered container treats them as the same key.
    return a.size() < b.size();
}
