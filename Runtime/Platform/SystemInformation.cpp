/*
 * Describes the host to the engine: fonts, preferred language, system, device and memory. The
 * answers come from fontconfig, the user defaults, the command line, the environment and system
 * calls, and a failed query yields an empty or fixed value instead of an error. The preferred
 * language decides the order of the CJK fallback fonts, and physical memory determines the video
 * memory figure. That font order and the physical memory are computed once per process and then
 * kept.
 */
#include "Runtime/Platform/SystemInformation.h"

#include <cstdlib>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Core/Utilities/CommandLine.h"

namespace
{
constexpr const char* kKorean = "Apple SD Gothic Neo";
constexpr const char* kJapanese = "Hiragino Kaku Gothic ProN";
constexpr const char* kTraditional = "Heiti TC";
constexpr const char* kSimplified = "Heiti SC";

core::string FontString(FcPattern* pattern, const char* object)
{
    // The string stays owned by the pattern, so it is copied before the caller destroys the
    // pattern.
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
        return core::string();
    return core::string(reinterpret_cast<const char*>(value));
}
}  // namespace

CJKFontFallbacks CJKFontFallbacksForLanguage(const char* language)
{
    // Only the first two letters are compared, so "ko-KR" matches like "ko".
    if (language != nullptr && std::strncmp(language, "ko", 2) == 0)
        return {{kKorean, kJapanese, kTraditional, kSimplified}};
    if (language != nullptr && std::strncmp(language, "zh", 2) == 0)
        return {{kTraditional, kSimplified, kJapanese, kKorean}};
    // Null, empty and all remaining languages share the order that starts with Japanese.
    return {{kJapanese, kTraditional, kSimplified, kKorean}};
}

CJKFontFallbacks GetCJKFontFallbacks()
{
    static std::once_flag s_Once;
    static CJKFontFallbacks s_Order;
    // A later change of the preferred language does not alter the order within this process.
    std::call_once(s_Once, [] { s_Order = CJKFontFallbacksForLanguage(GetPreferredLanguageCode().c_str()); });
    return s_Order;
}

core::string GetPreferredLanguageCode()
{
    const uikit::PropertyValue languages = uikit::UserDefaults::Standard().ValueForKey("AppleLanguages");
    // The order of the tests matters: the kind is checked before the array is read, and emptiness
    // before element 0. A list of "ja-JP" and "en" yields "ja-JP".
    if (languages.GetKind() != uikit::PropertyValue::Kind::Array || languages.GetArray().empty() ||
        languages.GetArray()[0].GetKind() != uikit::PropertyValue::Kind::String)
        return core::string();
    return core::string(languages.GetArray()[0].GetString().c_str());
}

FoundFont FindSystemFont(const char* familyName, bool bold, bool italic)
{
    FoundFont found;
    // FcInit does nothing and succeeds once the configuration is loaded, so calling it on every
    // search is cheap.
    if (familyName == nullptr || familyName[0] == 0 || !FcInit())
        return found;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must precede FcFontMatch, which relies on them to complete the pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return found;
    // fontconfig always answers its nearest font; the family is mandatory, so a substitute of
    // another family is no match.
    const core::string family = FontString(match, FC_FAMILY);
    // Case is ignored, so "arial" accepts "Arial"; on a mismatch the result keeps its default
    // state.
    if (strcasecmp(family.c_str(), familyName) == 0)
    {
        found.familyName = family;
        found.fontName = FontString(match, FC_POSTSCRIPT_NAME);
        if (found.fontName.empty())
            found.fontName = FontString(match, FC_FULLNAME);
        found.styleName = FontString(match, FC_STYLE);
        found.path = FontString(match, FC_FILE);
        // Only the path is dropped when it is too long; the names and style flags are still
        // reported, so a found font can have an empty path.
        if (found.path.size() > 256)
            found.path.clear();
        // These starting values remain when the font lacks the property, which then reads as
        // regular and upright.
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // The flags describe the matched face, not the request: asking for bold in a family with
        // only a regular face gives 0. Weights above bold count as bold, and oblique counts as
        // italic.
        found.bold = weight >= FC_WEIGHT_BOLD ? 1 : 0;
        found.italic = slant != FC_SLANT_ROMAN ? 1 : 0;
    }
    FcPatternDestroy(match);
    return found;
}

core::string GetOperatingSystemName()
{
    struct utsname name;
    if (::uname(&name) != 0)
        return core::string();
    core::string text(name.sysname);
    text.append(" ");
    text.append(name.release);
    return text;
}

core::string GetDeviceModelName()
{
    const char* configured = GetFirstValueForARGV("device-model");
    // An empty setting counts as unset, so the search goes from the argument to the environment
    // and then to the machine name.
    if (configured == nullptr || configured[0] == '\0')
        configured = std::getenv("VEXRA_DEVICE_MODEL");
    // Declared at function level because the chosen pointer may refer into it until the return
    // copies the text.
    struct utsname name;
    if ((configured == nullptr || configured[0] == '\0') && ::uname(&name) == 0)
        configured = name.machine;
    return core::string(configured != nullptr ? configured : "");
}

core::string GetProcessorTypeName()
{
    struct utsname name;
    if (::uname(&name) != 0 || name.machine[0] == 0)
        return core::string("UNKNOWN");
    return core::string(name.machine);
}

int32_t GetPhysicalMemoryMB()
{
    static std::once_flag s_Once;
    static int32_t s_MB = 0;
    std::call_once(s_Once, [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
        {
            // The product is formed in 64 bits before dividing: 4194304 pages of 4096 bytes are
            // 2^34 bytes, giving 16384.
            s_MB = static_cast<int32_t>((static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)) / 1048576u);
            return;
        }
        struct sysinfo info;
        // The total is counted in units of mem_unit bytes, hence the product. If this call fails
        // too, 0 is kept for the whole run.
        if (::sysinfo(&info) == 0)
            s_MB = static_cast<int32_t>((static_cast<uint64_t>(info.totalram) * info.mem_unit) >> 20);
    });
    return s_MB;
}

int32_t VideoMemoryMBForPhysical(int32_t physicalMB)
{
    // Rounds up to a power of two and takes a quarter: 6000 goes to 8192 and gives 2048, while 0
    // gives 0. The 64-bit type lets the power reach 2^31 for inputs above 2^30.
    int64_t power = 1;
    while (power < physicalMB)
        power <<= 1;
    return static_cast<int32_t>(power / 4);
}

int32_t GetVideoMemoryMB() { return VideoMemoryMBForPhysical(GetPhysicalMemoryMB()); }
