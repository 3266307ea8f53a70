#pragma once
// The game's one source of randomness for gameplay rolls: ranges, chances, weighted picks, splits
// of a total and random names, all drawn from one shared generator in the order each operation
// fixes. The generator is a RandomSource; tests install a scripted one (SetSource), the default
// is seeded once from the monotonic millisecond count. Main thread only: nothing is locked.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"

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

    // low < 0 counts as 0; equal bounds give low; low above high raises ArgumentOutOfRangeException.
    static int32_t Range(int32_t low, int32_t high);
    static int32_t RangeInclusive(int32_t low, int32_t high);
    static int32_t RollPercent();
    static bool Chance(double probability);
    static bool Chance(int32_t ignored, double probability);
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

    CV_CLASS(RandomUtil, System::Object);
};
}  // namespace Game
