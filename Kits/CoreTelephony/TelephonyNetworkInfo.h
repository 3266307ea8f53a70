#pragma once
// The device's cellular provider and the user's locale, as far as the game asks: the provider's
// ISO country code and the locale's country code. Texts are kept as the sources give them (no case
// conversion).
//
//     std::optional<std::string> country = coretelephony::CarrierIsoCountryCode();
//     if (!country || country->empty()) country = coretelephony::LocaleCountryCode();
//
// No modem exists here: the provider's code is none unless VEXRA_CARRIER_COUNTRY is set (or a
// test sets one). The locale is the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty: its country is the part after "_" up to "." or "@" ("de_DE.UTF-8" gives "DE"); "C",
// "POSIX" and a locale without a country give none. Any thread.
#include <optional>
#include <string>

namespace coretelephony
{
std::optional<std::string> CarrierIsoCountryCode();
// Replaces the environment's answer (none: no provider); ResetCarrierIsoCountryCode goes back to it.
void SetCarrierIsoCountryCode(std::optional<std::string> code);
void ResetCarrierIsoCountryCode();

std::optional<std::string> LocaleCountryCode();
// The country of one locale name, by the rules above.
std::optional<std::string> CountryOfLocale(const std::string& locale);
}  // namespace coretelephony
