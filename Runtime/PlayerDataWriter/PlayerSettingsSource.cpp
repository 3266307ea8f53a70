/*
 * Turns a settings text into values of PlayerSettings and its splash screen settings. The text is
 * split into lines of words, and the first word of each line picks a row in a table of names and
 * member pointers, so one parsing path serves many members. Splash names are tried first, then the
 * player members. A helper that refuses a line returns false with a problem text, which
 * ReadPlayerSettingsSource completes with source name and line number before stopping there.
 * Texture and logo files go to the caller's two callbacks, which share one userData pointer.
 */
#include "Runtime/PlayerDataWriter/PlayerSettingsSource.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/SerializedFileWriter/SourceLines.h"

namespace
{
// The kind picks both the parsing branch in ReadMember and the wording in ValueShape, so a new
// kind needs a case in each.
enum class MemberKind
{
    kSwitch,
    kInteger,
    kNumber,
    kColor,
    kRect,
    kTexture,
    kLogo,
};

// A row fills the one member pointer that fits its kind and leaves the others null. ReadMember
// goes by the kind alone and never tests the pointer, so the two must agree. Colour and logo rows
// have no pointer, because ReadMember writes backgroundColor and logos directly.
struct MemberRow
{
    const char* name;
    MemberKind kind;
    bool SplashScreenSettings::*switchMember;
    int32_t SplashScreenSettings::*integerMember;
    float SplashScreenSettings::*numberMember;
    SplashRect SplashScreenSettings::*rectMember;
    Texture2DReference SplashScreenSettings::*textureMember;
};

using S = SplashScreenSettings;
// The initializers are positional. A pointer put in another column does not compile, since the
// pointer types differ, but a wrong kind does compile. Names have to stay unique, as the lookup
// does not stop at its first match.
constexpr MemberRow kMembers[] = {
    {"m_ShowVexraSplashScreen", MemberKind::kSwitch, &S::showSplashScreen, nullptr, nullptr, nullptr, nullptr},
    {"m_ShowVexraSplashLogo", MemberKind::kSwitch, &S::showLogo, nullptr, nullptr, nullptr, nullptr},
    {"m_SplashScreenLogoStyle", MemberKind::kInteger, nullptr, &S::logoStyle, nullptr, nullptr, nullptr},
    {"m_SplashScreenAnimation", MemberKind::kInteger, nullptr, &S::animation, nullptr, nullptr, nullptr},
    {"m_SplashScreenDrawMode", MemberKind::kInteger, nullptr, &S::drawMode, nullptr, nullptr, nullptr},
    {"m_SplashScreenOverlayOpacity", MemberKind::kNumber, nullptr, nullptr, &S::overlayOpacity, nullptr, nullptr},
    {"m_SplashScreenBackgroundAnimationZoom", MemberKind::kNumber, nullptr, nullptr, &S::backgroundAnimationZoom,
     nullptr, nullptr},
    {"m_SplashScreenLogoAnimationZoom", MemberKind::kNumber, nullptr, nullptr, &S::logoAnimationZoom, nullptr, nullptr},
    {"m_SplashScreenBackgroundLandscapeAspect", MemberKind::kNumber, nullptr, nullptr, &S::backgroundLandscapeAspect,
     nullptr, nullptr},
    {"m_SplashScreenBackgroundPortraitAspect", MemberKind::kNumber, nullptr, nullptr, &S::backgroundPortraitAspect,
     nullptr, nullptr},
    {"m_SplashScreenBackgroundColor", MemberKind::kColor, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"m_SplashScreenBackgroundLandscapeUvs", MemberKind::kRect, nullptr, nullptr, nullptr,
     &S::backgroundLandscapeUvs, nullptr},
    {"m_SplashScreenBackgroundPortraitUvs", MemberKind::kRect, nullptr, nullptr, nullptr, &S::backgroundPortraitUvs,
     nullptr},
    {"m_SplashScreenBackgroundLandscape", MemberKind::kTexture, nullptr, nullptr, nullptr, nullptr,
     &S::backgroundLandscape},
    {"m_SplashScreenBackgroundPortrait", MemberKind::kTexture, nullptr, nullptr, nullptr, nullptr,
     &S::backgroundPortrait},
    {"m_SplashScreenLogos", MemberKind::kLogo, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The player members beside the splash: the start orientation, the orientations auto-rotation
// may use and the stack-trace kind of each log type.
struct PlayerMemberRow
{
    const char* name;
    int32_t PlayerSettings::*integerMember;  // 0 to `maximum`
    // Used when integerMember is null, so each row sets exactly one of the two.
    bool PlayerSettings::*switchMember;
    // Inclusive upper limit, also printed in the error message. Switch rows use 1, which leaves 0
    // and 1 as the possible values.
    int32_t maximum;
};
// m_StackTraceTypes has no row here because it takes several values. ReadPlayerMember deals with
// it before it searches this table.
constexpr PlayerMemberRow kPlayerMembers[] = {
    {"defaultScreenOrientation", &PlayerSettings::defaultScreenOrientation, nullptr, 4},
    {"allowedAutorotateToPortrait", nullptr, &PlayerSettings::allowedAutorotateToPortrait, 1},
    {"allowedAutorotateToPortraitUpsideDown", nullptr, &PlayerSettings::allowedAutorotateToPortraitUpsideDown, 1},
    {"allowedAutorotateToLandscapeRight", nullptr, &PlayerSettings::allowedAutorotateToLandscapeRight, 1},
    {"allowedAutorotateToLandscapeLeft", nullptr, &PlayerSettings::allowedAutorotateToLandscapeLeft, 1},
};

// A whole number from 0 to maximum; false for anything else.
bool ReadBounded(const std::string& word, int32_t maximum, int32_t& out)
{
    // from_chars ignores the locale and takes neither leading spaces nor a plus sign.
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, out);
    // Comparing ptr with end refuses trailing characters such as "3x", and ec catches an empty
    // word or an overflow. A parsed number beyond the limit is still left in out: "12" with
    // maximum 4 returns false with out at 12. Callers therefore pass a local and copy it only on
    // success.
    return result.ec == std::errc() && result.ptr == end && out >= 0 && out <= maximum;
}

// A player member line (true when the name is one, with `handled` set); false with the problem.
bool ReadPlayerMember(const std::vector<std::string>& words, PlayerSettings& settings, bool& handled,
                      core::string& problem)
{
    // Set up front so that the early returns below carry it. Only falling through the whole table
    // clears it.
    handled = true;
    if (words[0] == "m_StackTraceTypes")
    {
        // The kinds are gathered in a local array first, so a bad word leaves the stored types as
        // they were.
        int32_t kinds[PlayerSettings::kStackTraceTypeCount] = {};
        // The name is word 0, hence the extra one. This test also keeps kinds[i - 1] within the
        // array in the loop below, which does not run when it fails.
        bool ok = words.size() == static_cast<size_t>(PlayerSettings::kStackTraceTypeCount) + 1;
        for (size_t i = 1; ok && i < words.size(); ++i)
            ok = ReadBounded(words[i], 2, kinds[i - 1]);
        if (!ok)
        {
            problem = "m_StackTraceTypes takes six kinds (0 none, 1 script only, 2 full): error, assert, warning, log, "
                      "exception and the sixth entry";
            return false;
        }
        settings.m_StackTraceTypes.resize_initialized(static_cast<size_t>(PlayerSettings::kStackTraceTypeCount), 1);
        for (int32_t i = 0; i < PlayerSettings::kStackTraceTypeCount; ++i)
            settings.m_StackTraceTypes[static_cast<size_t>(i)] = kinds[i];
        return true;
    }
    for (const PlayerMemberRow& row : kPlayerMembers)
    {
        if (words[0] != row.name)
            continue;
        // Parsed into a local, so a refused value never reaches the settings.
        int32_t value = 0;
        if (words.size() != 2 || !ReadBounded(words[1], row.maximum, value))
        {
            problem = Format("%s takes a whole number from 0 to %d", row.name, row.maximum);
            return false;
        }
        if (row.integerMember != nullptr)
            settings.*row.integerMember = value;
        else
            settings.*row.switchMember = value == 1;
        return true;
    }
    // True with handled false means that the name belongs to neither group, not that a value was
    // read. The caller then reports an unknown member.
    handled = false;
    return true;
}

// The words after the name, each a finite float (or an int for integers).
bool ReadNumbers(const std::vector<std::string>& words, size_t count, float* out)
{
    // The count must match exactly: a colour asks for 4 numbers, so its line has 5 words. Surplus
    // words are refused too.
    if (words.size() != count + 1)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string& word = words[i + 1];
        const char* end = word.data() + word.size();
        // from_chars also accepts "inf" and "nan", which is why isfinite is tested as well.
        // Numbers before a bad word are already in out by then, so out counts only when the result
        // is true.
        const auto result = std::from_chars(word.data(), end, out[i]);
        if (result.ec != std::errc() || result.ptr != end || !std::isfinite(out[i]))
            return false;
    }
    return true;
}

// The text completes "<member> takes ...", for example "m_ShowVexraSplashLogo takes 0 or 1".
const char* ValueShape(MemberKind kind)
{
    switch (kind)
    {
        case MemberKind::kSwitch: return "0 or 1";
        case MemberKind::kInteger: return "an integer";
        case MemberKind::kNumber: return "a number";
        case MemberKind::kColor: return "four numbers (r g b a)";
        case MemberKind::kRect: return "four numbers (x y width height)";
        case MemberKind::kTexture: return "a texture source file";
        case MemberKind::kLogo: return "a texture source file and a duration (seconds, not negative)";
    }
    return "";
}

// The instance id the maker gives for the file; 0 with "<member>: <reason>" in problem.
int32_t MakeAsset(const MemberRow& row, const std::string& file, SplashTextureMaker maker, void* userData,
                  core::string& problem)
{
    core::string reason;
    // A null maker gives 0 just as a failed one does, so callers need only test the id. If no
    // reason was given, the fallback text stands in.
    const int32_t instanceID = maker != nullptr ? maker(core::string(file.c_str()), reason, userData) : 0;
    if (instanceID == 0)
        problem = Format("%s: %s", row.name, reason.empty() ? "no maker for its file" : reason.c_str());
    return instanceID;
}

// One member line; false with the problem.
bool ReadMember(const MemberRow& row, const std::vector<std::string>& words, SplashScreenSettings& splash,
                SplashTextureMaker makeTexture, SplashTextureMaker makeLogo, void* userData, core::string& problem)
{
    // Four is the most that any kind reads, for a colour or a rectangle.
    float numbers[4] = {};
    bool ok = false;
    switch (row.kind)
    {
        case MemberKind::kSwitch:
            // The words are compared as text, so "01" or "true" is refused.
            ok = words.size() == 2 && (words[1] == "0" || words[1] == "1");
            if (ok)
                splash.*row.switchMember = words[1] == "1";
            break;
        case MemberKind::kInteger:
        {
            // Any int32_t is accepted, negative ones included. Unlike the player members, these
            // rows carry no range.
            ok = words.size() == 2;
            int32_t value = 0;
            if (ok)
            {
                const char* end = words[1].data() + words[1].size();
                const auto result = std::from_chars(words[1].data(), end, value);
                ok = result.ec == std::errc() && result.ptr == end;
            }
            if (ok)
                splash.*row.integerMember = value;
            break;
        }
        case MemberKind::kNumber:
            ok = ReadNumbers(words, 1, numbers);
            if (ok)
                splash.*row.numberMember = numbers[0];
            break;
        case MemberKind::kColor:
            ok = ReadNumbers(words, 4, numbers);
            if (ok)
                splash.backgroundColor = ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]);
            break;
        case MemberKind::kRect:
            ok = ReadNumbers(words, 4, numbers);
            if (ok)
                splash.*row.rectMember = SplashRect{numbers[0], numbers[1], numbers[2], numbers[3]};
            break;
        case MemberKind::kTexture:
        {
            ok = words.size() == 2 && !words[1].empty();
            if (!ok)
                break;
            const int32_t instanceID = MakeAsset(row, words[1], makeTexture, userData, problem);
            // MakeAsset has already written the problem. Returning here, rather than breaking,
            // keeps the general "takes ..." text below from replacing it.
            if (instanceID == 0)
                return false;
            (splash.*row.textureMember).instanceID = instanceID;
            return true;
        }
        case MemberKind::kLogo:
        {
            // ReadNumbers expects a name followed by numbers, so a short list without the file
            // name is built for it: "m_SplashScreenLogos studio.texture 3" becomes the name and
            // "3", giving a duration of 3. The size test comes first to keep words[2] in range,
            // and the duration is checked before the maker runs, so a bad one creates no asset.
            ok = words.size() == 3 && !words[1].empty() && ReadNumbers({words[0], words[2]}, 1, numbers) &&
                 numbers[0] >= 0.0f;
            if (!ok)
                break;
            const int32_t instanceID = MakeAsset(row, words[1], makeLogo, userData, problem);
            if (instanceID == 0)
                return false;
            SplashScreenLogo entry;
            entry.logo.instanceID = instanceID;
            entry.duration = numbers[0];
            // Each logo line appends, so entries already in the settings stay in front of the new
            // ones.
            splash.logos.push_back(entry);
            return true;
        }
    }
    if (!ok)
        problem = Format("%s takes %s", row.name, ValueShape(row.kind));
    return ok;
}
}  // namespace

bool ReadPlayerSettingsSource(const core::string& text, const char* sourceName, PlayerSettings& settings,
                              SplashTextureMaker makeTexture, SplashTextureMaker makeLogo, void* userData,
                              core::string& error)
{
    SplashScreenSettings& splash = settings.EditSplashScreen();
    std::vector<SourceLine> lines;
    // A failure to split returns with the error as SplitSourceLines left it, before any member is
    // changed.
    if (!SplitSourceLines(text, core::string(sourceName), lines, error))
        return false;
    for (const SourceLine& line : lines)
    {
        const MemberRow* row = nullptr;
        for (const MemberRow& candidate : kMembers)
            if (line.words[0] == candidate.name)
                row = &candidate;
        core::string problem;
        bool handled = false;
        // Player members are tried only when no splash row matched, so handled stays false for
        // splash lines and they go on to ReadMember.
        if (row == nullptr && !ReadPlayerMember(line.words, settings, handled, problem))
        {
            error = Format("%s line %d: %s", sourceName, line.number, problem.c_str());
            return false;
        }
        if (handled)
            continue;
        if (row == nullptr)
            problem = Format("unknown member '%s'", line.words[0].c_str());
        // The null test must come first, because ReadMember takes the row by reference. It also
        // sends an unknown name through the same error exit as a bad value.
        if (row == nullptr || !ReadMember(*row, line.words, splash, makeTexture, makeLogo, userData, problem))
        {
            error = Format("%s line %d: %s", sourceName, line.number, problem.c_str());
            return false;
        }
    }
    return true;
}
