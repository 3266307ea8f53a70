#pragma once
// Composite formatting of managed strings: "{0}", "{1}", ... in the format are replaced by the
// text of the argument of that index; "{{" and "}}" stand for one brace. Integers are written in
// decimal, floats and doubles as printf's "%g" writes them, strings as they are (null as empty).
// A placeholder that names no argument, or a brace that opens or closes none, raises
// FormatException.
//
//     cv::Str text = cv::Format(CV_LIT(u"turned to {0} degrees in {1} frames"), angle, frames);
#include <cstdint>

#include "Kits/Corvic/String.h"

namespace cv
{
// One argument of a format: its kind and value.
class FormatArgument
{
public:
    enum class Kind : uint8_t
    {
        Integer,
        Unsigned,
        Real,
        Text,
    };
    FormatArgument(int32_t value) noexcept : m_Kind(Kind::Integer), m_Integer(value) {}
    FormatArgument(int64_t value) noexcept : m_Kind(Kind::Integer), m_Integer(value) {}
    FormatArgument(uint32_t value) noexcept : m_Kind(Kind::Unsigned), m_Unsigned(value) {}
    FormatArgument(uint64_t value) noexcept : m_Kind(Kind::Unsigned), m_Unsigned(value) {}
    FormatArgument(float value) noexcept : m_Kind(Kind::Real), m_Real(value) {}
    FormatArgument(double value) noexcept : m_Kind(Kind::Real), m_Real(value) {}
    FormatArgument(const Str& value) noexcept : m_Kind(Kind::Text), m_Text(value.Get()) {}
    FormatArgument(System::String* value) noexcept : m_Kind(Kind::Text), m_Text(value) {}
    // Not formatted: a bool (no managed "True"/"False" text yet) and C strings (texts are managed
    // strings, constant ones CV_LIT).
    FormatArgument(bool) = delete;

    Kind GetKind() const noexcept { return m_Kind; }
    int64_t Integer() const noexcept { return m_Integer; }
    uint64_t Unsigned() const noexcept { return m_Unsigned; }
    double Real() const noexcept { return m_Real; }
    System::String* Text() const noexcept { return m_Text; }

private:
    Kind m_Kind;
    union
    {
        int64_t m_Integer;
        uint64_t m_Unsigned;
        double m_Real;
        System::String* m_Text;
    };
};

// The formatted text as a new string.
Str FormatArguments(const System::String* format, const FormatArgument* arguments, int32_t count);

template <class... A>
Str Format(const System::String* format, const A&... arguments)
{
    if constexpr (sizeof...(A) == 0)
        return FormatArguments(format, nullptr, 0);
    else
    {
        const FormatArgument list[] = {FormatArgument(arguments)...};
        return FormatArguments(format, list, static_cast<int32_t>(sizeof...(A)));
    }
}
}  // namespace cv
