#pragma once
// The C library's number conversions (printf's %g, %f and %e, strtod) in the "C" locale whatever
// locale the process has: for the scope's lifetime the calling thread uses the C locale
// (uselocale), so the decimal mark the runtime writes and reads is always '.'. Cheap: a
// thread-local switch, the C locale made once.
//
//     cv::detail::CLocaleScope c;
//     std::snprintf(text, size, "%.*f", places, value);
#include <clocale>
#include <locale.h>

namespace cv::detail
{
class CLocaleScope
{
public:
    CLocaleScope() noexcept : m_Previous(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_Previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    // Null when it cannot be made; uselocale(null) then changes nothing.
    static locale_t CLocale() noexcept
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t m_Previous;
};
}  // namespace cv::detail
