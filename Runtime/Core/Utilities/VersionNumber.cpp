/*
 * Turns version text into five comparable numbers. ParseVersion moves one cursor through the text;
 * the helpers advance it past what they accept, and report and return false at the first character
 * they cannot use. Text that ends early is valid, and the numbers it leaves out become 0.
 */
#include "Runtime/Core/Utilities/VersionNumber.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
constexpr const char* kEngineVersion = "2017.4.0f1";

void ReportInvalid(const char* expectation, char got)
{
    const core::string message =
        Format("Invalid version provided - %s or end of string expected, got %c", expectation, got);
    ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0);
}

// Reads a decimal number at p into field. False (reported) on a character that is neither a digit
// nor the end of the text.
bool ParseNumber(const char*& p, int32_t& field)
{
    if (*p == '\0')
    {
        field = 0;
        return true;
    }
    if (*p < '0' || *p > '9')
    {
        ReportInvalid("number digit(0 - 9)", *p);
        return false;
    }
    // Wraps like the stored signed 32-bit field; no overflow check.
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // For "31" the value goes from 3 to 3 * 10 + 1 = 31. The arithmetic is unsigned because
        // signed overflow would be undefined.
        value = value * 10u + static_cast<uint32_t>(*p - '0');
        ++p;
    }
    field = static_cast<int32_t>(value);
    return true;
}

bool ParseSeparatedNumber(const char*& p, int32_t& field)
{
    // "2.3" therefore parses with patch 0, without a report.
    if (*p == '\0')
    {
        field = 0;
        return true;
    }
    if (*p != '.')
    {
        ReportInvalid("separator (.)", *p);
        return false;
    }
    ++p;
    return ParseNumber(p, field);
}
}

VersionNumber::VersionNumber(const char* text) { ParseVersion(*this, text); }

bool VersionNumber::operator<(const VersionNumber& o) const
{
    // The first field that differs decides: 2017.4.0b9 is below 2017.4.0f1 because type 1 is below
    // 2, whatever the release numbers.
    if (major != o.major)
        return major < o.major;
    if (minor != o.minor)
        return minor < o.minor;
    if (patch != o.patch)
        return patch < o.patch;
    if (type != o.type)
        return type < o.type;
    return number < o.number;
}

VersionNumber& ParseVersion(VersionNumber& value, const char* text)
{
    if (text == nullptr)
        return value;
    const char* p = text;
    if (!ParseNumber(p, value.major) || !ParseSeparatedNumber(p, value.minor) || !ParseSeparatedNumber(p, value.patch))
        return value;

    char c = *p;
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    switch (c)
    {
    // p stays on the terminator here, so the ParseNumber below sets the release number to 0.
    case '\0': value.type = VersionNumber::kFinal; break;
    case 'a': value.type = VersionNumber::kAlpha; ++p; break;
    case 'b': value.type = VersionNumber::kBeta; ++p; break;
    case 'f': value.type = VersionNumber::kFinal; ++p; break;
    case 'p': value.type = VersionNumber::kPatch; ++p; break;
    // Returns before a release number is read, so number keeps the value it had.
    case 'x': value.type = VersionNumber::kExperimental; return value;
    default: ReportInvalid("release type(a|b|f|p|x)", *p); return value;
    }
    // The result can be ignored: a bad character has been reported by then, and number is left
    // unchanged.
    ParseNumber(p, value.number);
    return value;
}

const VersionNumber& CurrentEngineVersion()
{
    // Parsed on the first call; later calls return the same object.
    static const VersionNumber s_Version(kEngineVersion);
    return s_Version;
}

const char* GetEngineVersionString() { return kEngineVersion; }
