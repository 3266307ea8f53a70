#pragma once
// The player's platform identity and the two-letter code of the system language: constants the
// scripting interface and the online services query by value.
#include <cstdint>

// 8: this player's runtime platform, unless a test set another.
int32_t GetRuntimePlatform();
// Tests of platform-dependent behaviour: the platform GetRuntimePlatform reports from now on
// (a negative value restores the player's own). Main thread.
void SetRuntimePlatformForTests(int32_t platform);
// "iPhonePlayer".
const char* GetPlatformName();
// 0: other.
int32_t GetOperatingSystemFamily();
// The two device capabilities the online services' capability mask reports (bits 1 and 2).
bool GetDeviceCapabilityA();
bool GetDeviceCapabilityB();
// The ISO 639-1 code of a value of the engine's system-language enumeration; "" for any other.
const char* GetSystemLanguageCode(int32_t language);
