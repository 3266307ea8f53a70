/*
 * Answers identity queries from constants; only the runtime platform can vary, through an override
 * that counts while it is not negative.
 */
#include "Runtime/Platform/PlatformIdentity.h"

namespace
{
// A code's position is its language value, so inserting or reordering entries changes what
// existing values mean: 10 must stay "en".
constexpr const char* kLanguageCodes[] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is",
    "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi",
};
constexpr int32_t kLanguageCount = static_cast<int32_t>(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]));
static_assert(kLanguageCount == 40, "one code per language value 0..39");
constinit int32_t gPlatformForTests = -1;
}  // namespace

int32_t GetRuntimePlatform() { return gPlatformForTests >= 0 ? gPlatformForTests : 8; }
void SetRuntimePlatformForTests(int32_t platform) { gPlatformForTests = platform; }
const char* GetPlatformName() { return "iPhonePlayer"; }
int32_t GetOperatingSystemFamily() { return 0; }
bool GetDeviceCapabilityA() { return true; }
bool GetDeviceCapabilityB() { return true; }

const char* GetSystemLanguageCode(int32_t language)
{
    // Both bounds are checked, so 40 or -1 gives an empty string, never null.
    return language >= 0 && language < kLanguageCount ? kLanguageCodes[language] : "";
}
