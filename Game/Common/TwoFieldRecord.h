#pragma once
// An immutable record of two values (an int or a reference each) that compares, hashes and
// prints as one value: equal when the other is a record of the same type whose values are equal
// by the default comparers (texts by value, other references by identity, null equal only to
// null); a fixed FNV-based mix of the two values' hashes; "{ first = 1, second = text }" (a null
// value as the empty text).
//
//     auto* key = Game::TwoFieldRecord<int32_t, cv::Str>::New(3, CV_LIT(u"gems"));
//     key->Equals(Game::TwoFieldRecord<int32_t, cv::Str>::New(3, CV_LIT(u"gems")));  // true
#include "Game/Common/GameNamespace.h"

#include <cstdint>
#include <type_traits>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/String.h"

namespace Game
{
namespace detail
{
template <class T>
bool RecordValueEquals(const T& a, const T& b)
{
    return cv::ElementEquals(a, b);
}
template <class T>
int32_t RecordValueHash(const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return value == nullptr ? 0 : cv::ElementHash(value);
    else if constexpr (std::is_same_v<T, cv::Str>)
        return value.IsNull() ? 0 : cv::ElementHash(value);
    else
        return cv::ElementHash(value);
}
template <class T>
cv::Str RecordValueText(const T& value)
{
    if constexpr (std::is_same_v<T, cv::Str>)
        return value.IsNull() ? cv::Str(cv::EmptyString()) : value;
    else if constexpr (std::is_pointer_v<T>)
        return value == nullptr ? cv::Str(cv::EmptyString()) : cv::ToText(value);
    else
        return cv::DecimalText(value);
}
// The record's hash mix of the two values' hashes, in wrapping 32-bit arithmetic.
constexpr int32_t MixRecordHashes(int32_t first, int32_t second)
{
    uint32_t h = 2166136261u;
    h = (h ^ static_cast<uint32_t>(first)) * 16777619u;
    h = (h ^ static_cast<uint32_t>(second)) * 16777619u;
    h += h << 13;
    h ^= static_cast<uint32_t>(static_cast<int32_t>(h) >> 7);
    h += h << 3;
    h ^= static_cast<uint32_t>(static_cast<int32_t>(h) >> 17);
    h += h << 5;
    return static_cast<int32_t>(h);
}
static_assert(MixRecordHashes(0, 0) == -695375443);
}  // namespace detail

template <class A, class B>
class TwoFieldRecord final : public System::Object
{
public:
    A first{};
    B second{};

    static TwoFieldRecord* New(A firstValue, B secondValue)
    {
        auto* record = cv::New<TwoFieldRecord>();
        record->first = firstValue;
        record->second = secondValue;
        return record;
    }
    A GetFirst() const { return first; }
    B GetSecond() const { return second; }
    bool Equals(System::Object* other) const
    {
        auto* record = dynamic_cast<TwoFieldRecord*>(other);
        if (record == nullptr)
            return false;
        return detail::RecordValueEquals(first, record->first) && detail::RecordValueEquals(second, record->second);
    }
    int32_t GetHashCode() const { return detail::MixRecordHashes(detail::RecordValueHash(first), detail::RecordValueHash(second)); }
    cv::Str ToString() const
    {
        return cv::Concat({cv::Str("{ first = "), detail::RecordValueText(first), cv::Str(", second = "),
                           detail::RecordValueText(second), cv::Str(" }")});
    }
    CV_CLASS_NAMED(TwoFieldRecord, "TwoFieldRecord`2", System::Object, CV_NONSERIALIZED(first, second));
};
}  // namespace Game
