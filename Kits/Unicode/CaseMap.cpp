#include "Kits/Unicode/CaseMap.h"

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <wctype.h>

#include "Kits/Unicode/Utf.h"

namespace unicode
{
namespace
{
// The C library's Unicode locale, made once; without it (a C library without "C.UTF-8") only
// ASCII letters change case, and that is said once on standard error.
locale_t CaseLocale()
{
    static const locale_t s_Locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (made == static_cast<locale_t>(0))
            std::fprintf(stderr, "The C library has no \"C.UTF-8\" locale: only ASCII letters change case\n");
        return made;
    }();
    return s_Locale;
}

template <bool kLower>
char16_t MapCase(char16_t unit) noexcept
{
    if (unit < 0x80)
    {
        if (kLower)
            return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit;
    }
    const locale_t locale = CaseLocale();
    if (IsSurrogate(unit) || locale == static_cast<locale_t>(0))
        return unit;
    const wint_t mapped = kLower ? towlower_l(unit, locale) : towupper_l(unit, locale);
    // A mapping that leaves the BMP (none does in the C library's table) would need a second unit.
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

template <bool kLower>
bool MapInPlace(char16_t* units, size_t length) noexcept
{
    bool changed = false;
    for (size_t i = 0; i < length; ++i)
    {
        const char16_t mapped = MapCase<kLower>(units[i]);
        changed = changed || mapped != units[i];
        units[i] = mapped;
    }
    return changed;
}
}  // namespace

char16_t ToLowerInvariant(char16_t unit) noexcept { return MapCase<true>(unit); }
char16_t ToUpperInvariant(char16_t unit) noexcept { return MapCase<false>(unit); }
bool LowerInvariantInPlace(char16_t* units, size_t length) noexcept { return MapInPlace<true>(units, length); }
bool UpperInvariantInPlace(char16_t* units, size_t length) noexcept { return MapInPlace<false>(units, length); }
}  // namespace unicode
