/*
 * Turns draws from one generator into the game's rolls: ranges, chances, weighted picks, splits of
 * a total and names. Integer draws go through Range, which tidies the bounds before asking the
 * current source, while Chance and PickIndex take a double directly. Results depend on the order
 * and number of draws, so adding, dropping or moving one changes each later roll of a seeded run.
 * Several early exits spend no draw, and that is part of the same contract. The default source is
 * built only when a roll finds none installed.
 */
#include "Game/Common/RandomUtil.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <ctime>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/SeededRandomSource.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// The default generator's seed: the monotonic millisecond count (32-bit).
uint64_t ClockSeed()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast keeps the low 32 bits, so a clock seed covers the same span as a -random-seed
    // value.
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

std::atomic<RandomSource*> g_Source{nullptr};

RandomSource& CurrentSource()
{
    if (RandomSource* source = g_Source.load(std::memory_order_relaxed))
        return *source;
    // Built on the first roll without an installed source, so the command line is not read before
    // then. Removing an installed source later resumes this generator where it stopped; it is not
    // seeded again.
    static SeededRandomSource* const fallback = new SeededRandomSource(RandomUtil::DefaultSeed());  // lives for the process
    return *fallback;
}

// "-random-seed", its letters in any case.
bool IsRandomSeedOption(const char* argument)
{
    static constexpr char kOption[] = "-random-seed";
    if (argument == nullptr)
        return false;
    size_t i = 0;
    for (; kOption[i] != '\0'; ++i)
    {
        const char c = argument[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        // A shorter argument fails here at its own terminator, so the loop never reads beyond its
        // end.
        if (lower != kOption[i])
            return false;
    }
    // The argument must end with the option: "-random-seeds" matches every letter but is refused.
    return argument[i] == '\0';
}

[[noreturn]] void OutOfRange(const char* message)
{
    cv::Throw(cv::NewException(System::ArgumentOutOfRangeException::StaticClass(), message));
}

// The first index whose running sum of the weights reaches the roll, else `none`.
int32_t FirstReaching(cv::Array<int32_t>* weights, int32_t roll, int32_t none)
{
    // The sum is 64-bit so that large weights cannot wrap. With weights 20, 30, 50 a roll of 20
    // gives index 0, 21 gives 1 and 51 gives 2.
    int64_t sum = 0;
    for (int32_t i = 0; i < weights->Length(); ++i)
    {
        sum += (*weights)[i];
        if (sum >= roll)
            return i;
    }
    return none;
}
}  // namespace

void RandomUtil::SetSource(RandomSource* source) { g_Source.store(source); }

bool RandomUtil::SeedOfArguments(int32_t count, const char* const* arguments, uint32_t& seed)
{
    for (int32_t i = 0; arguments != nullptr && i < count; ++i)
    {
        if (!IsRandomSeedOption(arguments[i]))
            continue;
        const char* value = i + 1 < count ? arguments[i + 1] : nullptr;
        // The first matching option decides: when its value is missing or bad, a later
        // -random-seed is not tried.
        if (value == nullptr || *value == '\0')
            return false;
        uint64_t parsed = 0;
        for (const char* c = value; *c != '\0'; ++c)
        {
            if (*c < '0' || *c > '9')
                return false;
            parsed = parsed * 10 + static_cast<uint64_t>(*c - '0');
            // Checked after each digit, so parsed stays far below the 64-bit limit however long
            // the text is.
            if (parsed > 0xFFFFFFFFull)
                return false;
        }
        seed = static_cast<uint32_t>(parsed);
        return true;
    }
    return false;
}

uint64_t RandomUtil::DefaultSeed()
{
    uint32_t seed = 0;
    if (SeedOfArguments(cv::GetCommandLineCount(), cv::GetCommandLineArguments(), seed))
        return seed;
    return ClockSeed();
}

int32_t RandomUtil::Range(int32_t low, int32_t high)
{
    // Only low is raised, and before the comparisons: Range(-5, 0) gives 0, while Range(-5, -1)
    // compares 0 with -1 and throws.
    if (low < 0)
        low = 0;
    // Equal bounds return without a draw, leaving the sequence where it was.
    if (low == high)
        return low;
    if (low > high)
        OutOfRange("The minimum of a random range is above its maximum.");
    return CurrentSource().Next(low, high);
}

int32_t RandomUtil::RangeInclusive(int32_t low, int32_t high)
{
    if (low < 0)
        low = 0;
    // The bound is moved up by one because Range excludes it: a high of 5 becomes 6. INT32_MAX
    // stays as it is, since adding one would overflow. A high below 1 becomes 0, which gives 0 for
    // a low of 0 and throws for a greater low.
    return Range(low, high < 1 ? 0 : high + (high < INT32_MAX ? 1 : 0));
}

int32_t RandomUtil::RollPercent() { return Range(MinPercent, MaxPercent + 1); }

// The comparison is strict and the draw lies below 1, so a probability of 0 never succeeds and 1
// always does. One draw is spent in either case.
bool RandomUtil::Chance(double probability) { return CurrentSource().NextDouble() < probability; }

bool RandomUtil::Chance(int32_t, double probability) { return Chance(probability); }

bool RandomUtil::Chance(const System::Decimal& probability) { return Chance(System::Decimal::ToDouble(probability)); }

// The bonus is a relative increase: a rate of 0.2 with a bonus of 0.5 gives 0.2 * 1.5 = 0.3.
bool RandomUtil::ChanceScaled(double rate, double bonus) { return Chance(rate * (bonus + 1)); }

bool RandomUtil::ChanceRatio(int32_t a, int32_t b, int32_t divisor)
{
    // A zero divisor fails without spending a draw.
    if (divisor == 0)
        return false;
    // INT32_MIN / -1 has no 32-bit value: it wraps as the 32-bit division does.
    auto divide = [divisor](int32_t x) { return divisor == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(x)) : x / divisor; };
    return Chance((static_cast<double>(divide(b)) + 1) * static_cast<double>(divide(a)));
}

// A percent of 30 becomes 0.3. Values above 100 count as 100, and a negative one gives a chance
// that never succeeds but still draws.
bool RandomUtil::ChancePercent(int32_t percent) { return Chance((percent < MaxPercent ? percent : MaxPercent) * 0.01); }

// Expects weights that add up to 1. With 0.2, 0.3, 0.5 and a draw of 0.4 the sums run 0.2, 0.5, so
// index 1 is picked.
int32_t RandomUtil::PickIndex(cv::Array<double>* weights)
{
    if (weights == nullptr)
        cv::ThrowNullReference();
    const double r = CurrentSource().NextDouble();
    double sum = 0;
    double largest = 0;
    int32_t largestIndex = 0;
    for (int32_t i = 0; i < weights->Length(); ++i)
    {
        const double w = (*weights)[i];
        sum += w;
        if (r <= sum)
            return i;
        if (w > 0 && w > largest)
        {
            largest = w;
            largestIndex = i;
        }
    }
    // Reached when the weights add up to less than the draw: the largest weight wins, the first of
    // equals. It is 0 when no weight is positive, an empty array included, so callers must check
    // for emptiness themselves.
    return largestIndex;
}

// The weights need not add up to 1: each counts by its size in ten-thousandths, sign ignored.
// Weights 0.5 and 1.5 become 5000 and 15000, the roll runs from 0 to 20000, and 5001 is the first
// roll to pick index 1.
int32_t RandomUtil::PickIndexScaled(cv::Array<double>* weights)
{
    if (weights == nullptr)
        return -1;
    const int32_t count = weights->Length();
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum = static_cast<int32_t>(static_cast<uint32_t>(sum) +
                                   static_cast<uint32_t>(TruncToInt32(std::fabs((*weights)[i]) * 10000)));
    // The sum and this step are done unsigned because signed overflow is undefined. A total that
    // wraps below 1 makes the roll 0 without a draw.
    const int32_t total = static_cast<int32_t>(static_cast<uint32_t>(sum) + 1u);
    const int32_t r = total < 1 ? 0 : Range(0, total);
    int64_t running = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        running += TruncToInt32(std::fabs((*weights)[i]) * 10000);
        if (running >= r)
            return i;
    }
    return 0;
}

int32_t RandomUtil::PickIndexPercent(cv::Array<int32_t>* weights)
{
    // Drawn before the null test, so a null array still spends a draw here, unlike in
    // PickIndexPermille. Weights 10 and 20 leave the rolls 31 to 100 without an index, giving -1.
    const int32_t roll = RollPercent();
    if (weights == nullptr)
        return -1;
    return FirstReaching(weights, roll, -1);
}

int32_t RandomUtil::PickIndexPermille(cv::Array<int32_t>* weights)
{
    if (weights == nullptr)
        return -1;
    // The roll runs from 0 to 1000, both included; weights that add up to less than it give -1.
    return FirstReaching(weights, Range(0, 1001), -1);
}

// The total only limits how large each part may get; the parts need not add up to it. For 3 parts
// of 10 to 50 from 100, the first is drawn from 10 to 50, as 20 is held back for the others. After
// 50 the second is drawn from 10 to 40.
cv::Array<int32_t>* RandomUtil::SplitRandom(int32_t count, int32_t minimumPart, int32_t maximumPart, int32_t total)
{
    if (count > 100)
        OutOfRange("A random split has at most 100 parts.");
    auto* result = cv::Array<int32_t>::New(count > 0 ? count : 0);
    if (count < 1)
        return result;
    minimumPart = minimumPart < 0 ? 0 : minimumPart;
    maximumPart = maximumPart < 0 ? 0 : maximumPart;
    total = total < 0 ? 0 : total;
    // Sums are formed in 64 bits: the parts of this split never wrap.
    int64_t reserve = int64_t{minimumPart} * (count - 1);
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // For the last part the reserve has run down to 0, so minimumPart itself is held back.
        const int64_t f = reserve != 0 ? reserve : minimumPart;
        int64_t upper = total - sum - f;
        if (upper > maximumPart)
            upper = maximumPart;
        // Once the total is used up the bound would fall below minimumPart and Range would throw;
        // f is never less than minimumPart.
        if (upper < f)
            upper = f;
        const int32_t part = Range(minimumPart, SaturateToInt32(upper + 1));
        (*result)[i] = part;
        sum += part;
        reserve -= minimumPart;
    }
    return result;
}

cv::Array<int32_t>* RandomUtil::SplitRandomShared(int32_t count, int32_t maximumPart, int32_t c, int32_t total)
{
    // Dividing as doubles lets a count of 0 through without an integer division by zero;
    // SplitRandom then returns an empty array. With c 10 and count 4 the minimum is 2.
    const int32_t minimumPart = TruncToInt32(std::floor(static_cast<double>(c) / static_cast<double>(count)));
    return SplitRandom(count, minimumPart, maximumPart, total);
}

// The parts add up to total: each step draws what is left for the later parts, and the last part
// takes the remainder. A single part gets the whole total, whatever the bounds.
cv::Array<int32_t>* RandomUtil::Distribute(int32_t count, int32_t minimumPart, int32_t maximumPart, int32_t total)
{
    auto* result = cv::Array<int32_t>::New(count > 0 ? count : 0);
    const int32_t n = count - 1;
    if (count == 0)
        cv::ThrowIndexOutOfRange();
    if (n == 0)
    {
        (*result)[0] = total;
        return result;
    }
    int32_t rest = total;
    int32_t lowReserve = static_cast<int32_t>(static_cast<uint32_t>(minimumPart) * static_cast<uint32_t>(n));
    int32_t highReserve = static_cast<int32_t>(static_cast<uint32_t>(maximumPart) * static_cast<uint32_t>(n));
    int32_t sum = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t lower = CommonUtil::SubtractClamped(rest, maximumPart, lowReserve);
        const int32_t fromRest = static_cast<int32_t>(static_cast<uint32_t>(rest) - static_cast<uint32_t>(minimumPart));
        // What is left may not exceed what the later parts can hold. For 3 parts of 10 to 50 from
        // 100, the first bound is min(90, 100) = 90; if 70 is left, the part is 30 and the next
        // bound is min(60, 50) = 50.
        const int32_t upper = fromRest < highReserve ? fromRest : highReserve;
        const int32_t newRest = Range(lower, SaturateToInt32(int64_t{upper} + 1));
        const int32_t part = CommonUtil::SubtractClamped(rest, newRest);
        (*result)[i] = part;
        sum = CommonUtil::AddClamped(sum, part);
        lowReserve -= minimumPart;
        highReserve -= maximumPart;
        rest = newRest;
    }
    (*result)[n] = static_cast<int32_t>(static_cast<uint32_t>(total) - static_cast<uint32_t>(sum));
    return result;
}

cv::Array<int32_t>* RandomUtil::Distribute(int32_t count, int32_t minimumPart, int32_t maximumPart, int32_t totalLow,
                                           int32_t totalHigh)
{
    // The total is drawn before any part, with totalHigh excluded.
    return Distribute(count, minimumPart, maximumPart, Range(totalLow, totalHigh));
}

cv::Str RandomUtil::MakeName(cv::Array<cv::Str>* firstWords, cv::Array<cv::Str>* secondWords)
{
    if (firstWords == nullptr)
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(),
                                   "Value cannot be null.\nParameter name: firstWords"));
    if (secondWords == nullptr)
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(),
                                   "Value cannot be null.\nParameter name: secondWords"));
    cv::Str name = firstWords->Length() > 0 ? (*firstWords)[Range(0, firstWords->Length())] : cv::Str(cv::EmptyString());
    if (name.IsNull())
        name = cv::EmptyString();
    // One or two initials follow the first word, without a separator: "Robin" with "Lee" and
    // "Moss" can give "RobinL" or "RobinLM". This draw happens even if secondWords is empty.
    const int32_t k = Range(1, 3);
    for (int32_t i = 0; i < k; ++i)
    {
        if (secondWords->Length() == 0)
            continue;
        cv::Str word = (*secondWords)[Range(0, secondWords->Length())];
        // A null or empty word adds nothing, though its draw is spent.
        if (!cv::Str::IsNullOrEmpty(word))
            name = name + cv::Str(cv::NewString(word.Chars(), 1));
    }
    return name;
}

void RandomUtil::ThrowNullSource()
{
    cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(), "Value cannot be null.\nParameter name: source"));
}
}  // namespace Game
