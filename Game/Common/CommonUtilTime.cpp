// CommonUtil's time, byte, rounding and guarded-arithmetic operations.
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/CryptoUtil.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
[[noreturn]] void ThrowOutOfRange(const char* message)
{
    cv::Throw(cv::NewException(System::ArgumentOutOfRangeException::StaticClass(), message));
}

[[noreturn]] void ThrowIndexOutOfRange()
{
    cv::Throw(cv::NewException(System::IndexOutOfRangeException::StaticClass(),
                               "Index was outside the bounds of the array."));
}

int32_t Length(cv::Array<uint8_t>* bytes)
{
    if (bytes == nullptr)
        cv::ThrowNullReference();
    return bytes->Length();
}

// Monday 1 to Sunday 7 (0001-01-01 was a Monday).
int32_t IsoWeekday(const System::DateTime& date)
{
    return static_cast<int32_t>(date.get_Ticks() / System::TimeSpan::TicksPerDay % 7) + 1;
}
}  // namespace

System::DateTime CommonUtil::Now() { return System::DateTime::get_Now(); }
System::TimeSpan CommonUtil::SinceUnixEpoch() { return System::DateTime::get_UtcNow() - UnixEpoch(); }
System::TimeSpan CommonUtil::SinceUnixEpoch(System::DateTime date) { return date - UnixEpoch(); }
System::DateTime CommonUtil::FromUnixSpan(System::TimeSpan span) { return UnixEpoch().Add(span); }
System::TimeSpan CommonUtil::Elapsed(System::DateTime date) { return Now() - date; }
int32_t CommonUtil::WeekOfYear() { return WeekOfYear(Now()); }

int32_t CommonUtil::WeekOfYear(System::DateTime date)
{
    const System::DateTime newYear(date.get_Year(), 1, 1);
    const int32_t dayOfYear = static_cast<int32_t>((date.get_Date() - newYear).get_Ticks() / System::TimeSpan::TicksPerDay) + 1;
    const int32_t firstDay = IsoWeekday(newYear);
    const int32_t weekday = IsoWeekday(date);
    const System::DateTime monday = date.AddDays(1 - weekday);
    const System::DateTime saturday = date.AddDays(6 - weekday);
    if (monday.get_Year() < saturday.get_Year())
        return 1;
    return (firstDay + dayOfYear - 1 + 6) / 7;
}

cv::Array<uint8_t>* CommonUtil::ToMinimalBytes(int32_t value)
{
    const uint8_t high = static_cast<uint8_t>(value >> 8);
    const uint8_t low = static_cast<uint8_t>(value);
    cv::Array<uint8_t>* bytes = cv::Array<uint8_t>::New(high != 0 ? 2 : 1);
    if (high != 0)
    {
        (*bytes)[0] = high;
        (*bytes)[1] = low;
    }
    else
        (*bytes)[0] = low;
    return bytes;
}

int32_t CommonUtil::ReadUInt16(cv::Array<uint8_t>* bytes, int32_t position)
{
    if (bytes == nullptr || bytes->Length() == 0)
        ThrowOutOfRange("Specified argument was out of the range of valid values.\nParameter name: bytes");
    const int32_t length = bytes->Length();
    if (position > length - 1)
        ThrowOutOfRange("Specified argument was out of the range of valid values.\nParameter name: position");
    if (length == 1)
        return bytes->Elements()[0];
    if (position < 0 || position + 1 >= length)
        ThrowIndexOutOfRange();
    return bytes->Elements()[position] * 256 + bytes->Elements()[position + 1];
}

cv::Array<uint8_t>* CommonUtil::ConcatBytes(cv::Array<cv::Array<uint8_t>*>* parts)
{
    if (parts == nullptr)
        cv::ThrowNullReference();
    int64_t total = 0;
    for (int32_t i = 0; i < parts->Length(); ++i)
        total += Length((*parts)[i]);
    if (total > INT32_MAX)
        cv::Throw(cv::NewException(System::OverflowException::StaticClass(), "Arithmetic operation resulted in an overflow."));
    cv::Array<uint8_t>* result = cv::Array<uint8_t>::New(static_cast<int32_t>(total));
    int64_t offset = 0;
    for (int32_t i = 0; i < parts->Length(); ++i)
    {
        cv::Array<uint8_t>* part = (*parts)[i];
        std::memcpy(result->Elements() + offset, part->Elements(), static_cast<size_t>(part->Length()));
        offset += part->Length();
    }
    return result;
}

int32_t CommonUtil::IndexOfBytes(cv::Array<uint8_t>* bytes, cv::Array<uint8_t>* pattern)
{
    return IndexOfBytes(bytes, 0, Length(bytes), pattern);
}

int32_t CommonUtil::IndexOfBytes(cv::Array<uint8_t>* bytes, int32_t start, int32_t end, cv::Array<uint8_t>* pattern)
{
    const int32_t length = Length(bytes);
    if (end > length)
        end = length;
    if (start >= end)
        return -1;
    if (start < 0)
        ThrowIndexOutOfRange();
    const int32_t patternLength = Length(pattern);
    if (patternLength == 0)
        ThrowIndexOutOfRange();
    const uint8_t* data = bytes->Elements();
    const uint8_t* wanted = pattern->Elements();
    for (int32_t i = start; i < end; ++i)
    {
        if (data[i] != wanted[0])
            continue;
        int32_t k = 1;
        // Offsets in 64 bits: i + k never wraps.
        while (k < patternLength && int64_t{i} + k < end && data[i + k] == wanted[k])
            ++k;
        if (k == patternLength)
            return i;
    }
    return -1;
}

cv::Str CommonUtil::Md5Hex(cv::Str text) { return CryptoUtil::Md5HexOfText(text); }

cv::Str CommonUtil::ToHex(cv::Array<uint8_t>* bytes) { return ToHex(bytes, 0, Length(bytes)); }

cv::Str CommonUtil::ToHex(cv::Array<uint8_t>* bytes, int32_t start, int32_t count)
{
    const int32_t length = Length(bytes);
    if (start < 0 || count < 0 || int64_t{start} + count > length)
        ThrowOutOfRange("Specified argument was out of the range of valid values.\nParameter name: count");
    if (count > INT32_MAX / 2)
        ThrowOutOfRange("Specified argument was out of the range of valid values.\nParameter name: count");
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::u16string out(static_cast<size_t>(count) * 2, u'0');
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t b = bytes->Elements()[start + i];
        out[2 * static_cast<size_t>(i)] = kDigits[b >> 4];
        out[2 * static_cast<size_t>(i) + 1] = kDigits[b & 15];
    }
    return cv::Str(cv::NewString(out.data(), count * 2));
}

namespace
{
// The two cached folder texts, in memory the collector scans; written with release and read
// with acquire, so two first calls at once both store the same text.
std::atomic<System::String*>* DirectorySlots()
{
    static std::atomic<System::String*>* const slots = [] {
        void* block = cv::AllocateUncollectable(2 * sizeof(std::atomic<System::String*>));
        return new (block) std::atomic<System::String*>[2]{nullptr, nullptr};
    }();
    return slots;
}
}  // namespace

cv::Str CommonUtil::GetBaseDirectory()
{
    std::atomic<System::String*>& base = DirectorySlots()[0];
    if (System::String* cached = base.load(std::memory_order_acquire))
        return cv::Str(cached);
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string folder = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string("./");
    folder.resize(folder.rfind('/') + 1);
    System::String* text = cv::NewStringUTF8(folder.c_str());
    base.store(text, std::memory_order_release);
    return cv::Str(text);
}

cv::Str CommonUtil::GetBinDirectory()
{
    std::atomic<System::String*>& bin = DirectorySlots()[1];
    if (System::String* cached = bin.load(std::memory_order_acquire))
        return cv::Str(cached);
    // No private binary path here: the base folder stands for it.
    System::String* text = GetBaseDirectory().Get();
    bin.store(text, std::memory_order_release);
    return cv::Str(text);
}

void CommonUtil::SetBinDirectory(cv::Str directory) { DirectorySlots()[1].store(directory.Get(), std::memory_order_release); }

double CommonUtil::RoundHalf(int32_t digits, double value)
{
    if (digits < 0 || digits > 15)
        ThrowOutOfRange("Rounding digits must be between 0 and 15, inclusive.\nParameter name: digits");
    if (value < 0)
        value += 5 * std::pow(10.0, -(digits + 1));
    // The base library's rounding at a number of places, halves away from zero.
    const double power = std::pow(10.0, digits);
    double scaled = value * power;
    if (std::fabs(scaled) >= 1e16)
        return value;
    double whole;
    const double fraction = std::modf(scaled, &whole);
    if (std::fabs(fraction) >= 0.5)
        whole += fraction < 0 ? -1 : 1;
    return whole / power;
}

System::Decimal CommonUtil::RoundDecimal(System::Decimal value, int32_t digits)
{
    return System::Decimal(RoundHalf(digits, System::Decimal::ToDouble(value)));
}

int32_t CommonUtil::RoundToInt(System::Decimal value) { return System::Decimal::ToInt32(RoundDecimal(value, 0)); }
int32_t CommonUtil::RoundToInt(double value) { return ClampToInt32(RoundHalf(0, value)); }

namespace
{
template <class T, class Setter>
bool Guard(bool fits, T result, T amount, Setter* setter, T& applied)
{
    applied = 0;
    if (!fits)
        return false;
    applied = amount;
    if (setter == nullptr)
        cv::ThrowNullReference();
    setter->Invoke(result);
    return true;
}
}  // namespace

bool CommonUtil::TryAdd(uint32_t value, uint32_t amount, Setter32* setter, uint32_t& applied)
{
    return Guard<uint32_t>(uint64_t{value} + amount <= UINT32_MAX, value + amount, amount, setter, applied);
}
bool CommonUtil::TryAdd(uint16_t value, uint16_t amount, Setter16* setter, uint16_t& applied)
{
    return Guard<uint16_t>(value + amount <= UINT16_MAX, static_cast<uint16_t>(value + amount), amount, setter, applied);
}
bool CommonUtil::TrySubtract(uint32_t value, uint32_t amount, Setter32* setter, uint32_t& applied)
{
    return Guard<uint32_t>(amount <= value, value - amount, amount, setter, applied);
}
bool CommonUtil::TrySubtract(uint16_t value, uint16_t amount, Setter16* setter, uint16_t& applied)
{
    return Guard<uint16_t>(amount <= value, static_cast<uint16_t>(value - amount), amount, setter, applied);
}
bool CommonUtil::TryAdd(uint32_t value, uint32_t amount, Setter32* setter)
{
    uint32_t applied;
    return TryAdd(value, amount, setter, applied);
}
bool CommonUtil::TryAdd(uint16_t value, uint16_t amount, Setter16* setter)
{
    uint16_t applied;
    return TryAdd(value, amount, setter, applied);
}
bool CommonUtil::TrySubtract(uint32_t value, uint32_t amount, Setter32* setter)
{
    uint32_t applied;
    return TrySubtract(value, amount, setter, applied);
}
bool CommonUtil::TrySubtract(uint16_t value, uint16_t amount, Setter16* setter)
{
    uint16_t applied;
    return TrySubtract(value, amount, setter, applied);
}

System::Decimal CommonUtil::AddClamped(System::Decimal a, System::Decimal b)
{
    return AddClamped(a, b, System::Decimal::get_MaxValue());
}
System::Decimal CommonUtil::AddClamped(System::Decimal a, System::Decimal b, System::Decimal ceiling)
{
    const System::Decimal s = a + b;
    return s < System::Decimal(-1) || s > ceiling ? ceiling : s;
}
System::Decimal CommonUtil::SubtractClamped(System::Decimal a, System::Decimal b)
{
    return SubtractClamped(a, b, System::Decimal());
}
System::Decimal CommonUtil::SubtractClamped(System::Decimal a, System::Decimal b, System::Decimal floor)
{
    const System::Decimal d = a - b;
    return d < floor ? floor : d;
}
}  // namespace Game
