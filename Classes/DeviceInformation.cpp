/*
 * Answers questions about the device from the model string, the host's system calls and the user
 * defaults. The model leads to the generation through a prefix table and per-family checks, and
 * the generation leads to the DPI and the iPad Pro test, so another model can change all three.
 * Looked-up answers are computed on first request and kept in file-level globals, which start at
 * values meaning "not known yet". Text handed out from these caches stays valid until
 * ResetDeviceInformationCache deletes it, so no caller may hold such a pointer across a reset.
 */
#include "Classes/DeviceInformation.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Kits/UIKit/Application.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Platform/SystemInformation.h"

namespace
{
std::string* s_Model = nullptr;
std::string* s_DeviceName = nullptr;
std::string* s_Language = nullptr;
// Kept apart from s_Language because null is also a final answer: without the flag a missing
// language would be looked up on every call.
bool s_LanguageRead = false;
int32_t s_Generation = 0;
// Negative means not computed yet; 0 is a valid cached answer for a generation without a listed
// DPI.
float s_DPI = -1.0f;
int32_t s_CpuCount = 0;

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The decimal number after the prefix ("iPad4,5" after "iPad4," is 5); 0 when none.
int32_t NumberAfter(const char* model, const char* prefix)
{
    // Skips the prefix by length without comparing it, so the caller must have matched it first.
    return static_cast<int32_t>(std::strtol(model + std::strlen(prefix), nullptr, 10));
}

// One table rule: exact rows must equal the whole model, the others only its start. A null prefix
// marks the place where the iPhone5 models are decided by number.
struct GenerationRow
{
    const char* prefix;
    bool exact;
    int32_t generation;
};

// Prefix rows whose generation does not depend on the number after the comma, in table order.
constexpr GenerationRow kPhoneRows[] = {
    {"iPhone2,1", true, 3},      {"iPhone3,", false, 8},     {"iPhone4,", false, 11},    {nullptr, false, 0},
    {"iPhone6,", false, 18},     {"iPhone7,2", false, 21},   {"iPhone7,1", false, 22},   {"iPhone8,1", false, 25},
    {"iPhone8,2", false, 26},    {"iPhone8,4", false, 29},   {"iPhone9,1", false, 31},   {"iPhone9,3", false, 31},
    {"iPhone9,2", false, 32},    {"iPhone9,4", false, 32},   {"iPhone10,1", false, 37},  {"iPhone10,4", false, 37},
    {"iPhone10,2", false, 38},   {"iPhone10,5", false, 38},  {"iPhone10,3", false, 39},  {"iPhone10,6", false, 39},
    {"iPod4,1", true, 9},        {"iPod5,", false, 14},      {"iPod7,", false, 33},
};
}  // namespace

int32_t DeviceGenerationForModel(const char* m)
{
    if (m == nullptr)
        return 0;
    for (const GenerationRow& row : kPhoneRows)
    {
        // The number decides here: "iPhone5,2" gives 13 and "iPhone5,3" gives 17.
        if (row.prefix == nullptr)
        {
            // "iPhone5," sits between "iPhone4," and "iPhone6," in the table.
            if (StartsWith(m, "iPhone5,"))
                return NumberAfter(m, "iPhone5,") <= 2 ? 13 : 17;
            continue;
        }
        if (row.exact ? std::strcmp(m, row.prefix) == 0 : StartsWith(m, row.prefix))
            return row.generation;
    }
    if (StartsWith(m, "iPad2,"))
        return NumberAfter(m, "iPad2,") <= 4 ? 10 : 15;
    if (StartsWith(m, "iPad3,"))
        return NumberAfter(m, "iPad3,") <= 3 ? 12 : 16;
    if (StartsWith(m, "iPad4,"))
    {
        const int32_t n = NumberAfter(m, "iPad4,");
        return n <= 3 ? 19 : n <= 6 ? 20 : 23;
    }
    if (StartsWith(m, "iPad5,"))
    {
        const int32_t n = NumberAfter(m, "iPad5,");
        if (n == 1 || n == 2)
            return 28;
        // Without a number n is 0, both tests fail and the model ends at the general iPad answer,
        // 10002.
        if (n >= 3)
            return 24;
    }
    if (StartsWith(m, "iPad6,"))
    {
        const int32_t n = NumberAfter(m, "iPad6,");
        if (n == 7 || n == 8)
            return 27;
        if (n == 3 || n == 4)
            return 30;
        if (n == 11 || n == 12)
            return 34;
    }
    if (StartsWith(m, "iPad7,"))
    {
        const int32_t n = NumberAfter(m, "iPad7,");
        if (n == 1 || n == 2)
            return 35;
        if (n == 3 || n == 4)
            return 36;
    }
    // These short prefixes also match the models handled above, so they must stay last. "iPad6,5"
    // has a family check but no matching number and arrives here, giving 10002.
    if (StartsWith(m, "iPhone"))
        return 10001;
    if (StartsWith(m, "iPad"))
        return 10002;
    if (StartsWith(m, "iPod"))
        return 10003;
    return 0;
}

float ScreenDPIForGeneration(int32_t generation)
{
    // For example, "iPhone10,3" is generation 39 and gives 458, while "iPad2,5" is generation 15
    // and gives 163.
    switch (generation)
    {
        case 3: case 15: return 163.0f;
        case 10: return 132.0f;
        case 12: case 16: case 19: case 24: case 27: case 30: case 34: case 35: case 36: case 10002: return 264.0f;
        case 22: case 26: case 32: case 38: return 401.0f;
        case 39: return 458.0f;
        case 8: case 9: case 11: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 25: case 28:
        case 29: case 31: case 33: case 37: case 10001: case 10003: return 326.0f;
        default: return 0.0f;
    }
}

const char* IOSGetDeviceModel()
{
    if (s_Model == nullptr)
        s_Model = new std::string(GetDeviceModelName().c_str());
    return s_Model->c_str();
}

int32_t IOSGetDeviceGeneration()
{
    // An unknown model leaves 0, so the search runs again on the next call, with the same cached
    // model string.
    if (s_Generation == 0)
        s_Generation = DeviceGenerationForModel(IOSGetDeviceModel());
    return s_Generation;
}

float IOSGetScreenDPI()
{
    if (s_DPI < 0)
        s_DPI = ScreenDPIForGeneration(IOSGetDeviceGeneration());
    return s_DPI;
}

int32_t IOSIsIPadPro()
{
    const int32_t g = IOSGetDeviceGeneration();
    return g == 27 || g == 30 || g == 35 || g == 36 ? 1 : 0;
}

int32_t IOSGetCpuCount()
{
    if (s_CpuCount <= 0)
    {
        const long count = sysconf(_SC_NPROCESSORS_ONLN);
        // A failed query leaves the count at 0, which is returned, and the next call asks again.
        if (count > 0)
            s_CpuCount = static_cast<int32_t>(count);
    }
    return s_CpuCount;
}

const char* IOSGetDeviceName()
{
    if (s_DeviceName == nullptr)
    {
        // The zero fill and the size less one keep a terminating zero even when the host name is
        // cut short.
        char host[256] = {};
        if (gethostname(host, sizeof(host) - 1) != 0)
            host[0] = '\0';
        // A failed lookup is cached as an empty string, so this function does not return null.
        s_DeviceName = new std::string(host);
    }
    return s_DeviceName->c_str();
}

const char* IOSGetSystemName() { return uikit::kSystemName; }
const char* IOSGetSystemVersion() { return uikit::kPlatformInterfaceVersion; }

const char* IOSGetPreferredLanguage()
{
    if (!s_LanguageRead)
    {
        s_LanguageRead = true;
        const uikit::PropertyValue languages = uikit::UserDefaults::Standard().ValueForKey("AppleLanguages");
        // The order matters: the kind is checked before the array is read, and emptiness before
        // its first element.
        if (languages.GetKind() == uikit::PropertyValue::Kind::Array && !languages.GetArray().empty() &&
            languages.GetArray()[0].GetKind() == uikit::PropertyValue::Kind::String)
            s_Language = new std::string(languages.GetArray()[0].GetString());
    }
    return s_Language != nullptr ? s_Language->c_str() : nullptr;
}

const char* IOSGetVendorIdentifier() { return nullptr; }
const char* IOSGetDeviceUniqueIdentifier() { return nullptr; }
const char* IOSGetAdvertisingIdentifier() { return nullptr; }
int32_t IOSIsAdvertisingTrackingEnabled() { return 0; }

void ResetDeviceInformationCache()
{
    delete s_Model;
    delete s_DeviceName;
    delete s_Language;
    // The pointers must be cleared after the deletes, as the getters take non-null to mean a live
    // string.
    s_Model = s_DeviceName = s_Language = nullptr;
    s_LanguageRead = false;
    s_Generation = 0;
    s_DPI = -1.0f;
    s_CpuCount = 0;
}
