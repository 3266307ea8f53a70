#pragma once
// What the engine learns about the device: model, generation and DPI, names and versions,
// processor count and the preferred language. Every text is a UTF-8 copy owned by this module and
// cached for the life of the process (callers never free it); null where the device has none.
//
// The model string is configuration: `-device-model <model>` on the command line, else the
// VEXRA_DEVICE_MODEL environment variable, else the machine's hardware name (uname, "x86_64").
// Main thread by convention; the caches are plain globals.
#include <cstdint>

const char* IOSGetDeviceModel();
// From the model string (first match of the model table; 0 for unknown models, not cached).
int32_t IOSGetDeviceGeneration();
int32_t DeviceGenerationForModel(const char* model);
float IOSGetScreenDPI();
float ScreenDPIForGeneration(int32_t generation);
int32_t IOSIsIPadPro();
int32_t IOSGetCpuCount();
const char* IOSGetDeviceName();
const char* IOSGetSystemName();
const char* IOSGetSystemVersion();
// The first entry of the user defaults' "AppleLanguages", or null.
const char* IOSGetPreferredLanguage();
// No vendor or advertising identifiers exist on this platform: null, and tracking off.
const char* IOSGetVendorIdentifier();
const char* IOSGetDeviceUniqueIdentifier();
const char* IOSGetAdvertisingIdentifier();
int32_t IOSIsAdvertisingTrackingEnabled();

// Forgets the cached answers (tests that change the configuration).
void ResetDeviceInformationCache();
