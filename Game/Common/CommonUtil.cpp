/*
 * Supplies random keys and clamped arithmetic, and registers the common classes. The public
 * integer overloads choose a width and pass the work to shared templates, except the 8-bit ones,
 * which do their own wrap and single test. Integer sums wrap first and are judged afterwards, so
 * the order of those two steps decides the result. Nothing here keeps state between calls.
 */
#include "Game/Common/CommonUtil.h"
#include "Game/Common/ObjectSurrogate.h"

#include <type_traits>

#include "Kits/Corvic/Guid.h"

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/MasterTableCore.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Common/TypedPayload.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Common/VectorJsonConverters.h"
#include "Game/Common/CryptoUtil.h"

namespace Game
{
int64_t CommonUtil::NewRandomId()
{
    // The identifier's 16-byte form keeps its first three groups little-endian, so the version
    // nibble (the high nibble of the third group) lands in byte 7: the key's most significant byte.
    uint8_t bytes[16];
    System::Guid::NewGuid().CopyBytes(bytes);
    uint64_t value = 0;
    // Going from byte 7 down to byte 0 puts byte 7 on top whatever the machine's byte order. With
    // byte 7 as 0x4A the key starts with 0x4A, so its sign bit is clear.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return static_cast<int64_t>(value);
}

namespace
{
// a + b and a - b with wrap-around in the width of T (no undefined overflow).
template <class T>
T WrapAdd(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    // Signed overflow is undefined in C++, so the sum is made in the unsigned type. The outer cast
    // matters for 16 bits, where operands are promoted to int: 32767 + 1 is cut to 0x8000 and
    // comes back as -32768.
    return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
}
template <class T>
T WrapSubtract(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
}
template <class T>
T AddClampedSigned(T a, T b, T ceiling)
{
    const T s = WrapAdd(a, b);
    // Two non-negative operands that overflow wrap to -2 at most (the maximum plus itself), so
    // testing below -1 catches every such case. A plain sum of -1 passes, as 2 + -3 does with a
    // ceiling of 0 or more, while 2 + -4 gives the ceiling.
    return s < -1 || s > ceiling ? ceiling : s;
}
template <class T>
T SubtractFloored(T a, T b, T floor)
{
    // Two non-negative operands cannot overflow here, so just the floor counts: 5 - 8 with floor 0
    // gives 0.
    const T d = WrapSubtract(a, b);
    return d < floor ? floor : d;
}
template <class F>
F AddClampedFloat(F a, F b, F ceiling)
{
    const F s = a + b;
    // Floats do not wrap: an overflowing sum becomes infinity, which is above any finite ceiling.
    // NaN fails both tests and is returned as it is.
    return s < -1 || s > ceiling ? ceiling : s;
}
// Without a floor a difference <= 0 gives 0; with one, a difference below it gives the floor.
template <class F>
F SubtractFloat(F a, F b)
{
    const F d = a - b;
    // Negative zero also becomes plain zero, while NaN fails the test and passes through.
    return d <= 0 ? F(0) : d;
}
template <class F>
F SubtractFloat(F a, F b, F floor)
{
    const F d = a - b;
    return d < floor ? floor : d;
}
}  // namespace

int64_t CommonUtil::AddClamped(int64_t a, int64_t b, int64_t ceiling) { return AddClampedSigned(a, b, ceiling); }
int32_t CommonUtil::AddClamped(int32_t a, int32_t b, int32_t ceiling) { return AddClampedSigned(a, b, ceiling); }
int16_t CommonUtil::AddClamped(int16_t a, int16_t b, int16_t ceiling) { return AddClampedSigned(a, b, ceiling); }
uint8_t CommonUtil::AddClamped(uint8_t a, uint8_t b, uint8_t ceiling)
{
    // The sum is cut to 8 bits before the test: 200 + 100 becomes 44, which a ceiling of 50 lets
    // through.
    const uint8_t s = static_cast<uint8_t>(a + b);
    return s > ceiling ? ceiling : s;
}
float CommonUtil::AddClamped(float a, float b, float ceiling) { return AddClampedFloat(a, b, ceiling); }
double CommonUtil::AddClamped(double a, double b, double ceiling) { return AddClampedFloat(a, b, ceiling); }

int64_t CommonUtil::SubtractClamped(int64_t a, int64_t b, int64_t floor) { return SubtractFloored(a, b, floor); }
int32_t CommonUtil::SubtractClamped(int32_t a, int32_t b, int32_t floor) { return SubtractFloored(a, b, floor); }
int16_t CommonUtil::SubtractClamped(int16_t a, int16_t b, int16_t floor) { return SubtractFloored(a, b, floor); }
uint8_t CommonUtil::SubtractClamped(uint8_t a, uint8_t b, uint8_t floor)
{
    // The cut comes before the floor test here too: 3 - 5 becomes 254, which a floor of 0 leaves
    // alone.
    const uint8_t d = static_cast<uint8_t>(a - b);
    return d < floor ? floor : d;
}
float CommonUtil::SubtractClamped(float a, float b) { return SubtractFloat(a, b); }
float CommonUtil::SubtractClamped(float a, float b, float floor) { return SubtractFloat(a, b, floor); }
double CommonUtil::SubtractClamped(double a, double b) { return SubtractFloat(a, b); }
double CommonUtil::SubtractClamped(double a, double b, double floor) { return SubtractFloat(a, b, floor); }

void RegisterCommonClasses(cv::Image* image)
{
    cv::RegisterClass<IMasterRecord>(image);
    cv::RegisterClass<IMasterTableJson>(image);
    cv::RegisterClass<MasterKeyEntry>(image);
    cv::RegisterClass<MasterTableCore>(image);
    cv::RegisterClass<CommonUtil>(image);
    cv::RegisterClass<CryptoUtil>(image);
    cv::RegisterClass<ServerClock>(image);
    cv::RegisterClass<ServerClockStateData>(image);
    cv::RegisterClass<ServerClockState>(image);
    cv::RegisterClass<IdGenerator>(image);
    cv::RegisterClass<GameIds>(image);
    cv::RegisterClass<RandomUtil>(image);
    cv::RegisterClass<ValueConvert>(image);
    cv::RegisterClass<PayloadEntry>(image);
    cv::RegisterClass<PayloadPair>(image);
    cv::RegisterClass<TypedPayload>(image);
    cv::RegisterClass<NamedValueStore>(image);
    cv::RegisterClass<ObjectSurrogate>(image);
    // The JSON classes and vector converters have registrars of their own, which add to the same
    // image.
    RegisterJsonClasses(image);
    RegisterVectorJsonConverters(image);
}
}  // namespace Game
