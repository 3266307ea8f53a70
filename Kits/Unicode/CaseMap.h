#pragma once
// The one case-mapping table of the code base: the invariant simple (one unit to one unit) lower-
// and upper-case mappings of the Unicode character database, as the C library's "C.UTF-8" locale
// keeps them (towlower_l, towupper_l); a unit without a mapping, and a surrogate, stays as it is.
//
//     unicode::ToLowerInvariant(u'\u0391');   // u'\u03B1'
#include <cstddef>

namespace unicode
{
char16_t ToLowerInvariant(char16_t unit) noexcept;
char16_t ToUpperInvariant(char16_t unit) noexcept;
// Maps `length` units in place; true when any changed.
bool LowerInvariantInPlace(char16_t* units, size_t length) noexcept;
bool UpperInvariantInPlace(char16_t* units, size_t length) noexcept;
}  // namespace unicode
