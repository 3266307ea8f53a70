#pragma once
// Engine version numbers such as 2.3.1b4: major, minor, patch, release type (a 0 alpha, b 1 beta,
// f 2 final, p 3 patch, x 4 experimental) and release number, compared in that order.
#include <cstdint>

// This engine's version string, stored in the serialized files and archives it writes and compared
// with files that carry no type trees (see Runtime/Serialize/SerializationConstants.h).
inline constexpr const char kEngineVersionString[] = "1.0.0v1";

struct VersionNumber
{
    enum ReleaseType : int32_t
    {
        kAlpha = 0,
        kBeta = 1,
        kFinal = 2,
        kPatch = 3,
        kExperimental = 4,
    };

    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    int32_t type = 0;
    int32_t number = 0;

    VersionNumber() = default;
    // Zeroes the fields and parses text (see ParseVersion).
    explicit VersionNumber(const char* text);

    bool operator<(const VersionNumber& o) const;
    bool operator==(const VersionNumber& o) const
    {
        return major == o.major && minor == o.minor && patch == o.patch && type == o.type && number == o.number;
    }
    bool operator!=(const VersionNumber& o) const { return !(*this == o); }
    bool operator>=(const VersionNumber& o) const { return !(*this < o); }
};

// Parses text left to right into value: major, then "." minor and "." patch, a release-type letter
// (either case; the end of the text means f) and a release number. An unexpected character is
// reported as "Invalid version provided - <expectation> or end of string expected, got <c>" and
// parsing stops there, the fields not reached keeping their values. Text after the release
// number is ignored. A null text leaves value as it is.
VersionNumber& ParseVersion(VersionNumber& value, const char* text);

// The engine's own version, parsed at program load.
const VersionNumber& CurrentEngineVersion();
// The engine's own version text.
const char* GetEngineVersionString();
