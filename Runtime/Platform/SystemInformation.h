#pragma once
// What the engine reports about the system: the fallback order of the CJK fonts, installed fonts
// (through fontconfig), the operating system, processor and memory figures.
//
// Values that cannot change while the process runs are read once and kept; the ones other threads
// read (memory, the fallback order) are filled under std::call_once. The pure forms beside each
// cached query take their input as an argument, for callers that have it and for tests.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

// The four CJK fallback family names for a preferred language such as "ko-KR": "ko" puts the
// Korean family first, "zh" the two Chinese ones, anything else (or null) keeps the default order.
struct CJKFontFallbacks
{
    const char* names[4];
};
CJKFontFallbacks CJKFontFallbacksForLanguage(const char* language);
// For the preferred language of the user defaults, chosen on the first call.
CJKFontFallbacks GetCJKFontFallbacks();

// An installed font; empty strings and false flags when nothing matched.
struct FoundFont
{
    core::string fontName;
    core::string familyName;
    core::string styleName;
    core::string path;
    uint8_t bold = 0;
    uint8_t italic = 0;
};
// The installed font of that family nearest to the asked style; the family must match.
FoundFont FindSystemFont(const char* familyName, bool bold, bool italic);

// "<system name> <system version>" of the kernel.
core::string GetOperatingSystemName();
// The device model: `-device-model <model>` on the command line, else the VEXRA_DEVICE_MODEL
// environment variable, else the machine's hardware name (uname, "x86_64"). Read on each call.
core::string GetDeviceModelName();
// The machine's architecture name, or "UNKNOWN".
core::string GetProcessorTypeName();
// Physical memory in megabytes, read once.
int32_t GetPhysicalMemoryMB();
// A quarter of the smallest power of two not below the physical memory: 2958 -> 1024.
int32_t VideoMemoryMBForPhysical(int32_t physicalMB);
int32_t GetVideoMemoryMB();
// The first entry of the user defaults' "AppleLanguages" (the system language), or empty.
core::string GetPreferredLanguageCode();
