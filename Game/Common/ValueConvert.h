/*
 * Sends static calls down three paths: conversions and text tests go to CommonUtil, shuffles go to
 * RandomUtil, and the number tests are answered here by plain comparison. No state is kept, so the
 * calls need no order. The number tests are overloaded, so the static type of the arguments
 * decides which comparison runs.
 */
#pragma once
// The facade game code calls for loosely typed conversions: each operation forwards unchanged to
// CommonUtil (same results, same failures), plus non-negativity and range tests per numeric type,
// which never fail.
//
//     int32_t count = Game::ValueConvert::ToInt(bag->Get(CV_LIT(u"count")));
#include <cmath>
#include <limits>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/RandomUtil.h"

namespace Game
{
class ValueConvert final : public System::Object
{
public:
    static bool TextEquals(cv::Str a, cv::Str b, bool ignoreCase) { return CommonUtil::TextEquals(a, b, ignoreCase); }
    static bool TextStartsWith(cv::Str text, cv::Str prefix, bool ignoreCase)
    {
        return CommonUtil::TextStartsWith(text, prefix, ignoreCase);
    }
    static bool IsNullOrEmpty(cv::Str text) { return CommonUtil::IsNullOrEmpty(text); }
    static bool IsNullValue(System::Object* value) { return CommonUtil::IsNullValue(value); }
    static int32_t IndexOfBytes(cv::Array<uint8_t>* bytes, cv::Array<uint8_t>* pattern)
    {
        return CommonUtil::IndexOfBytes(bytes, pattern);
    }
    // The bounds are handed on unchecked; whether a range is acceptable is decided in CommonUtil.
    static int32_t IndexOfBytes(cv::Array<uint8_t>* bytes, int32_t start, int32_t end, cv::Array<uint8_t>* pattern)
    {
        return CommonUtil::IndexOfBytes(bytes, start, end, pattern);
    }
    static cv::Str ToText(System::Object* value) { return CommonUtil::ToText(value); }
    static cv::Str ToText(System::Object* value, cv::Str defaultText) { return CommonUtil::ToText(value, defaultText); }
    static int32_t ToIntCeiling(System::Object* value) { return CommonUtil::ToIntCeiling(value); }
    static int32_t ToIntFloor(System::Object* value) { return CommonUtil::ToIntFloor(value); }
    static int64_t ToLong(System::Object* value) { return CommonUtil::ToLong(value); }
    static int32_t ToInt(System::Object* value) { return CommonUtil::ToInt(value); }
    static int16_t ToShort(System::Object* value) { return CommonUtil::ToShort(value); }
    static double ToDouble(System::Object* value) { return CommonUtil::ToDouble(value); }
    static System::Decimal ToDecimal(System::Object* value) { return CommonUtil::ToDecimal(value); }
    static float ToFloat(System::Object* value) { return CommonUtil::ToFloat(value); }
    static bool ToBool(System::Object* value) { return CommonUtil::ToBool(value); }
    static uint8_t ToByte(System::Object* value) { return CommonUtil::ToByte(value); }
    static uint64_t ToULong(System::Object* value) { return CommonUtil::ToULong(value); }
    static uint32_t ToUInt(System::Object* value) { return CommonUtil::ToUInt(value); }
    static uint16_t ToUShort(System::Object* value) { return CommonUtil::ToUShort(value); }
    // Without a date from the caller, CommonUtil's default date is fetched on each call and passed
    // as the fallback.
    static System::DateTime ToDateTime(System::Object* value)
    {
        return CommonUtil::ToDateTime(value, CommonUtil::DefaultDate());
    }
    static System::DateTime ToDateTime(System::Object* value, System::DateTime defaultDate)
    {
        return CommonUtil::ToDateTime(value, defaultDate);
    }
    static System::Object* ToEnum(System::Object* value, const cv::Class* enumType)
    {
        return CommonUtil::ToEnum(value, enumType);
    }
    // T appears only in the return type and cannot be deduced, so callers must name it, as in
    // ToEnum<SomeEnum>(value).
    template <class T>
    static T ToEnum(System::Object* value)
    {
        return CommonUtil::ToEnum<T>(value);
    }

    // RandomUtil's shuffles of an array or a list, in place; the same object is returned.
    template <class T>
    static cv::Array<T>* Shuffle(cv::Array<T>* array)
    {
        return RandomUtil::Shuffle(array);
    }
    // The container type picks the overload and T is deduced from its elements. The previous order
    // is lost, so a caller that still needs it must copy the list first.
    template <class T>
    static cv::List<T>* Shuffle(cv::List<T>* list)
    {
        return RandomUtil::Shuffle(list);
    }

    // Smaller integers such as int16_t promote to the int32_t overload. A uint64_t fits no
    // overload better than the others, so such a call does not compile without a cast.
    static bool IsNonNegative(int64_t value) { return value >= 0; }
    // Both ends belong to the range: 10 is in 1 to 10. With minimum above maximum nothing is in
    // range. Value and bounds should share one type, since an int32_t value with int64_t bounds is
    // ambiguous.
    static bool IsInRange(int64_t value, int64_t minimum, int64_t maximum) { return minimum <= value && value <= maximum; }
    static bool IsNonNegative(int32_t value) { return value >= 0; }
    static bool IsInRange(int32_t value, int32_t minimum, int32_t maximum) { return minimum <= value && value <= maximum; }
    // Needed although it is constant: without it a uint32_t argument would be ambiguous between
    // the other overloads. A negative int converted beforehand passes, as -1 has become
    // 4294967295.
    static bool IsNonNegative(uint32_t) { return true; }
    static bool IsInRange(uint32_t value, uint32_t minimum, uint32_t maximum)
    {
        return minimum <= value && value <= maximum;
    }
    // NaN and +infinity are not non-negative.
    static bool IsNonNegative(double value) { return 0 <= value && value <= std::numeric_limits<double>::max(); }
    // NaN in any position gives false, while +infinity passes if the maximum is infinite too.
    // Floats are widened first: IsInRange(0.1f, 0.0, 0.1) is false, because 0.1f widens to about
    // 0.1000000015.
    static bool IsInRange(double value, double minimum, double maximum) { return minimum <= value && value <= maximum; }
    static bool IsNonNegative(const System::Decimal& value)
    {
        // The upper bound is the type's own largest value, so only the lower bound can refuse a
        // value.
        return IsInRange(value, System::Decimal(), System::Decimal::get_MaxValue());
    }
    static bool IsInRange(const System::Decimal& value, const System::Decimal& minimum, const System::Decimal& maximum)
    {
        return minimum <= value && value <= maximum;
    }

    CV_CLASS(ValueConvert, System::Object);
};
}  // namespace Game
