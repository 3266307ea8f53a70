/*
 * Keeps one zero-initialised set of flags for the process and fills its version part by comparing
 * dotted version texts.
 */
#include "Classes/ShellFlags.h"

#include <cstdlib>

namespace
{
constinit ShellFlags s_Flags = {};
}

ShellFlags& GetShellFlags() { return s_Flags; }

int32_t CompareVersions(const char* a, const char* b)
{
    // Missing parts count as 0: "10" equals "10.0".
    while ((a != nullptr && *a != '\0') || (b != nullptr && *b != '\0'))
    {
        char* endA = nullptr;
        char* endB = nullptr;
        // Parts compare as numbers, so "10.0" is above "9.1", where a plain text comparison would
        // put it below.
        const long partA = a != nullptr && *a != '\0' ? std::strtol(a, &endA, 10) : 0;
        const long partB = b != nullptr && *b != '\0' ? std::strtol(b, &endB, 10) : 0;
        if (partA != partB)
            return partA < partB ? -1 : 1;
        // Only a dot leads on to another part. Anything else ends that text, which then counts as
        // 0 for the parts the other still has: "10.0b2" equals "10.0".
        a = endA != nullptr && *endA == '.' ? endA + 1 : nullptr;
        b = endB != nullptr && *endB == '.' ? endB + 1 : nullptr;
    }
    return 0;
}

void SetSystemVersionFlags(const char* version)
{
    ShellFlags& f = s_Flags;
    f.systemVersion70 = CompareVersions(version, "7.0") >= 0;
    f.systemVersion80 = CompareVersions(version, "8.0") >= 0;
    f.systemVersion81 = CompareVersions(version, "8.1") >= 0;
    f.systemVersion82 = CompareVersions(version, "8.2") >= 0;
    f.systemVersion83 = CompareVersions(version, "8.3") >= 0;
    f.systemVersion90 = CompareVersions(version, "9.0") >= 0;
    f.systemVersion91 = CompareVersions(version, "9.1") >= 0;
    f.systemVersion100 = CompareVersions(version, "10.0") >= 0;
    for (bool& older : f.olderSystemVersions)
        older = true;
}
