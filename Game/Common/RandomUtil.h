#pragma once
// The game's one source of randomness for gameplay rolls: ranges, chances, weighted picks, splits
// of a total and random names, all drawn from one shared generator in the order each operation
// fixes. The generator is a RandomSource; tests install a scripted one (SetSource), the default
// is seeded once, at its first use, from the player's -random-seed when the command line gives one
// (so that a scripted run's rolls repeat), else from the monotonic millisecond count. Main thread
// only: nothing is locked.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Decimal.h"

namespace Game
{
// A uniform double in [0, 1) and a uniform integer in [low, high) for low < high.
class RandomSource
{
public:
    virtual double NextDouble() = 0;
    virtual int32_t Next(int32_t low, int32_t high) = 0;

protected:
    ~RandomSource() = default;
};

class RandomUtil final : public System::Object
{
public:
    static constexpr int32_t MinPercent = 1;
    static constexpr int32_t MaxPercent = 100;

    // The shared generator; null puts the default one back. The source must outlive its use.
    static void SetSource(RandomSource* source);
    // The default generator's seed: the process's -random-seed (SeedOfArguments over the command
    // line the managed runtime holds), else the monotonic millisecond count.
    static uint64_t DefaultSeed();
    // The value of the first "-random-seed" argument (the option's case ignored): true with the
    // seed when the next argument is a whole number from 0 to 4294967295; false without the option,
    // without a value, or with a value that is no such number.
    static bool SeedOfArguments(int32_t count, const char* const* arguments, uint32_t& seed);

    // low < 0 counts as 0; equal bounds give low; low above high raises ArgumentOutOfRangeException.
    static int32_t Range(int32_t low, int32_t high);
    static int32_t RangeInclusive(int32_t low, int32_t high);
    static int32_t RollPercent();
    static bool Chance(double probability);
    static bool Chance(int32_t ignored, double probability);
    // The probability converted to double, then as above.
    static bool Chance(const System::Decimal& probability);
    static bool ChanceScaled(double rate, double bonus);
    static bool ChanceRatio(int32_t a, int32_t b, int32_t divisor);
    static bool ChancePercent(int32_t percent);
    static int32_t PickIndex(cv::Array<double>* weights);
    static int32_t PickIndexScaled(cv::Array<double>* weights);
    static int32_t PickIndexPercent(cv::Array<int32_t>* weights);
    static int32_t PickIndexPermille(cv::Array<int32_t>* weights);
    static cv::Array<int32_t>* SplitRandom(int32_t count, int32_t minimumPart, int32_t maximumPart, int32_t total);
    static cv::Array<int32_t>* SplitRandomShared(int32_t count, int32_t maximumPart, int32_t c, int32_t total);
    static cv::Array<int32_t>* Distribute(int32_t count, int32_t minimumPart, int32_t maximumPart, int32_t total);
    static cv::Array<int32_t>* Distribute(int32_t count, int32_t minimumPart, int32_t maximumPart, int32_t totalLow,
                                          int32_t totalHigh);
    static cv::Str MakeName(cv::Array<cv::Str>* firstWords, cv::Array<cv::Str>* secondWords);

    // The picking helper for one element of a list of candidates: one draw of Range(0, count), so
    // every position, the last included, can be picked. A count below 1 gives -1 without drawing.
    static int32_t PickPosition(int32_t count) { return count < 1 ? -1 : Range(0, count); }
    // The element at PickPosition of the list's count; the type's empty value (null) for an empty
    // list, without drawing; a null list raises NullReferenceException.
    template <class T>
    static T PickOne(cv::List<T>* candidates)
    {
        if (candidates == nullptr)
            cv::ThrowNullReference();
        const int32_t position = PickPosition(candidates->get_Count());
        return position < 0 ? T{} : candidates->get_Item(position);
    }

    // count distinct positions of the source drawn with Range(0, length) (a drawn position taken
    // already is drawn again), their elements in the order picked. Distinct by position: a value
    // standing twice can be picked twice. A source shorter than count, or a count of 0 or below,
    // gives an empty array without drawing; a null source raises ArgumentNullException.
    template <class T>
    static cv::Array<T>* PickDistinct(cv::Array<T>* source, int32_t count)
    {
        if (source == nullptr)
            ThrowNullSource();
        const int32_t length = source->Length();
        if (count <= 0 || length < count)
            return cv::Array<T>::New(0);
        cv::Array<T>* picked = cv::Array<T>::New(count);
        cv::Array<uint8_t>* taken = cv::Array<uint8_t>::New(length);
        for (int32_t filled = 0; filled < count;)
        {
            const int32_t i = Range(0, length);
            if ((*taken)[i] != 0)
                continue;
            (*taken)[i] = 1;
            (*picked)[filled++] = (*source)[i];
        }
        return picked;
    }

    // n / 2 random transpositions (two draws each, a then b; equal draws change nothing), not a
    // uniform permutation: the game's rolls depend on this draw order. The same array or list is
    // returned; null raises NullReferenceException.
    template <class T>
    static cv::Array<T>* Shuffle(cv::Array<T>* array)
    {
        if (array == nullptr)
            cv::ThrowNullReference();
        const int32_t n = array->Length();
        for (int32_t pass = 0; n >= 2 && pass < n / 2; ++pass)
        {
            const int32_t a = Range(0, n);
            const int32_t b = Range(0, n);
            if (a != b)
            {
                T held = (*array)[a];
                (*array)[a] = (*array)[b];
                (*array)[b] = held;
            }
        }
        return array;
    }
    // The list form: its count read again for every draw; the element at b is read, then the one at
    // a; a's goes to b, then b's to a.
    template <class T>
    static cv::List<T>* Shuffle(cv::List<T>* list)
    {
        if (list == nullptr)
            cv::ThrowNullReference();
        const int32_t n = list->get_Count();
        for (int32_t pass = 0; n >= 2 && pass < n / 2; ++pass)
        {
            const int32_t a = Range(0, list->get_Count());
            const int32_t b = Range(0, list->get_Count());
            if (a != b)
            {
                T atB = list->get_Item(b);
                T atA = list->get_Item(a);
                list->set_Item(b, atA);
                list->set_Item(a, atB);
            }
        }
        return list;
    }

private:
    [[noreturn]] static void ThrowNullSource();

public:
    CV_CLASS(RandomUtil, System::Object);
};
}  // namespace Game
