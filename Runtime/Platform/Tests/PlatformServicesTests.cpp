/*
 * Exercises the engine's queries about the device and the application, from fonts, memory and
 * backup marks to install mode, version, reachability and URL opening. Many are tables of inputs
 * run through the pure forms, while others ask the real system. Cases that need files lay them out
 * in a scratch folder that is removed when the case ends. The network interface provider and the
 * list of opened URLs outlive a call, so the tests that change them reset them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <cerrno>
#include <fstream>
#include <map>
#include <sys/xattr.h>
#include <unistd.h>

#include "Kits/UIKit/Bundle.h"
#include "Kits/UIKit/PropertyList.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Platform/ApplicationInformation.h"
#include "Runtime/Platform/OpenURL.h"
#include "Runtime/Platform/PlatformFolders.h"
#include "Runtime/Platform/SystemInformation.h"

namespace
{
// Owns an empty folder under the working directory from construction to destruction. The name
// depends on the process id alone, so only one may be alive at a time in a process: a second would
// wipe the first one's files.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        m_Path = std::filesystem::current_path() / ("platform-services-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left behind when it ended
        // without running the destructor.
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_Path); }
    std::string File(const char* name, const std::string& bytes) const
    {
        const std::string path = (m_Path / name).string();
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the caller gets the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Path() const { return m_Path.string(); }

private:
    std::filesystem::path m_Path;
};

std::string ProfileText(const std::string& dictionaryBody)
{
    // A signed container keeps binary bytes around the property list text.
    std::string text("\x30\x82\x1f\x00signature", 13);
    text.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>");
    text.append(dictionaryBody);
    text.append("</dict></plist>");
    // The explicit length of 11 keeps the leading zero byte, which would otherwise end the string
    // before it began.
    text.append(std::string("\x00\xa0\xff trailer", 11));
    return text;
}
}  // namespace

TEST(SystemInformation, CJKFallbackOrderFollowsTheLanguage)
{
    // Only the leading "ko" or "zh" decides, so both Chinese scripts get the same order; the
    // one-letter "k" is too short to match and falls to the default, as null does.
    const struct
    {
        const char* language;
        const char* first;
        const char* last;
    } cases[] = {{"ko-KR", "Apple SD Gothic Neo", "Heiti SC"},
                 {"zh-Hant", "Heiti TC", "Apple SD Gothic Neo"},
                 {"zh-Hans-CN", "Heiti TC", "Apple SD Gothic Neo"},
                 {"ja", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"},
                 {"k", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"},
                 {nullptr, "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"}};
    for (const auto& c : cases)
    {
        const CJKFontFallbacks order = CJKFontFallbacksForLanguage(c.language);
        EXPECT_STREQ(c.first, order.names[0]) << (c.language ? c.language : "null");
        EXPECT_STREQ(c.last, order.names[3]) << (c.language ? c.language : "null");
    }
    EXPECT_STREQ("Heiti SC", CJKFontFallbacksForLanguage("zh").names[1]);
}

TEST(SystemInformation, VideoMemoryIsAQuarterOfThePowerOfTwoAbovePhysical)
{
    // 2958 rounds up to 4096, a quarter of which is 1024. 1024 is already a power of two and gives
    // 256, while 1025 goes up to 2048 and gives 512. For 1 the integer division leaves 0.
    const struct
    {
        int32_t physical, video;
    } cases[] = {{2958, 1024}, {1024, 256}, {1025, 512}, {1, 0}, {0, 0}, {4096, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(c.video, VideoMemoryMBForPhysical(c.physical)) << c.physical;
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
    EXPECT_EQ(VideoMemoryMBForPhysical(GetPhysicalMemoryMB()), GetVideoMemoryMB());
}

TEST(SystemInformation, BackupExclusionMarksAndUnmarks)
{
    ScratchFolder folder;
    const std::string path = folder.File("save.dat", "data");
    // The probe names an attribute the file does not have, so it fails either way; only ENOTSUP
    // says that the file system cannot hold attributes, and then the test is skipped.
    char value = 0;
    if (::getxattr(path.c_str(), "user.probe", &value, 1) < 0 && errno == ENOTSUP)
        GTEST_SKIP() << "the test folder's file system has no user attributes";
    // The result is 1 when the request was carried out and 0 otherwise, which includes a mark that
    // was not there, a missing file and a null path.
    EXPECT_EQ(0, IOSSetExcludedFromBackup(path.c_str(), false)) << "no mark to remove";
    EXPECT_EQ(1, IOSSetExcludedFromBackup(path.c_str(), true));
    EXPECT_EQ(1, IOSSetExcludedFromBackup(path.c_str(), true)) << "marking twice";
    // Reads the attribute past the engine's function: it must be a single byte holding the number
    // 1, not the character.
    ASSERT_EQ(1, ::getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1));
    EXPECT_EQ(1, value);
    EXPECT_EQ(1, IOSSetExcludedFromBackup(path.c_str(), false));
    // A negative length means the attribute is gone, not merely set to 0.
    EXPECT_LT(::getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1), 0);
    EXPECT_EQ(0, IOSSetExcludedFromBackup((folder.Path() + "/missing").c_str(), true));
    EXPECT_EQ(0, IOSSetExcludedFromBackup(nullptr, true));
}

TEST(SystemInformation, FindsAnInstalledFamilyAndNothingElse)
{
    const FoundFont bold = FindSystemFont("DejaVu Sans", true, false);
    // Asserted rather than expected, since the checks below mean nothing without a found font.
    ASSERT_FALSE(bold.path.empty()) << "fonts-dejavu-core is a dependency";
    EXPECT_EQ(core::string("DejaVu Sans"), bold.familyName);
    EXPECT_EQ(1, bold.bold);
    EXPECT_EQ(0, bold.italic);
    EXPECT_TRUE(std::filesystem::exists(bold.path.c_str()));
    EXPECT_EQ(0, FindSystemFont("DejaVu Sans", false, false).bold);

    // Fontconfig offers a substitute for a family it does not know, so an empty result shows that
    // the substitute was turned down. The italic flag stays 0 although italic was asked for.
    const FoundFont none = FindSystemFont("No Such Family Anywhere", false, true);
    EXPECT_TRUE(none.path.empty());
    EXPECT_TRUE(none.familyName.empty());
    EXPECT_EQ(0, none.italic);
    EXPECT_TRUE(FindSystemFont("", false, false).path.empty());
}

TEST(SystemInformation, SystemNames)
{
    // Position 0 means the name begins with "Linux "; text without it would give npos.
    EXPECT_EQ(0u, GetOperatingSystemName().find("Linux "));
    EXPECT_FALSE(GetProcessorTypeName().empty());
}

TEST(ApplicationInformation, LanguageCodes)
{
    // Chinese is split by script or region: Hant, HK and TW give 41, Hans gives 40, and a bare
    // "zh" stays 6. Some codes share a number, such as "sr" and "hr" with 31, and unknown, too
    // short, empty and null codes give 42.
    const struct
    {
        const char* code;
        int32_t language;
    } cases[] = {{"zh-Hant-HK", 41}, {"zh-Hans-CN", 40}, {"zh-HK", 41}, {"zh-TW", 41}, {"zh", 6},  {"pt-BR", 28},
                 {"xx", 42},         {"en-GB", 10},      {"iw", 17},    {"nb-NO", 26}, {"sr", 31}, {"hr", 31},
                 {"", 42},           {nullptr, 42},      {"z", 42}};
    for (const auto& c : cases)
        EXPECT_EQ(c.language, SystemLanguageForCode(c.code)) << (c.code ? c.code : "null");
}

TEST(ApplicationInformation, InstallModeFromTheProvisioningProfile)
{
    // Provisioning all devices gives enterprise. A device list with entries gives development if
    // get-task-allow is true and ad hoc if it is false or absent. An empty list, neither key or no
    // profile at all counts as a store install.
    const struct
    {
        const char* name;
        const char* profile;  // null: no profile file
        int32_t mode;
    } cases[] = {
        {"no profile", nullptr, kInstallModeStore},
        {"all devices", "<key>ProvisionsAllDevices</key><true/>", kInstallModeEnterprise},
        {"devices, debuggable",
         "<key>ProvisionedDevices</key><array><string>a</string></array>"
         "<key>Entitlements</key><dict><key>get-task-allow</key><true/></dict>",
         kInstallModeDevelopment},
        {"devices, not debuggable",
         "<key>ProvisionedDevices</key><array><string>a</string></array>"
         "<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict>",
         kInstallModeAdHoc},
        {"devices, no entitlements", "<key>ProvisionedDevices</key><array><string>a</string></array>", kInstallModeAdHoc},
        {"empty device list", "<key>ProvisionedDevices</key><array/>", kInstallModeStore},
        {"neither", "<key>Name</key><string>x</string>", kInstallModeStore},
    };
    for (const auto& c : cases)
    {
        ScratchFolder folder;
        if (c.profile != nullptr)
            folder.File("embedded.mobileprovision", ProfileText(c.profile));
        EXPECT_EQ(c.mode, InstallModeForBundle(folder.Path().c_str())) << c.name;
    }
    // Text without a property list, one cut off early and one with a key lacking its value: each
    // must fall back to the store mode like a missing profile.
    const char* damaged[] = {"no plist at all", "<plist version=\"1.0\"><dict>", "<plist><dict><key>a</key></plist>"};
    for (const char* bytes : damaged)
    {
        ScratchFolder folder;
        folder.File("embedded.mobileprovision", bytes);
        EXPECT_EQ(kInstallModeStore, InstallModeForBundle(folder.Path().c_str())) << bytes;
    }
}

TEST(ApplicationInformation, VersionFallsBackToTheBundleVersion)
{
    const struct
    {
        std::map<std::string, uikit::PropertyValue> info;
        const char* version;
    } cases[] = {
        {{{"CFBundleShortVersionString", uikit::PropertyValue::String("2.1")},
          {"CFBundleVersion", uikit::PropertyValue::String("2.1.7")}},
         "2.1"},
        {{{"CFBundleVersion", uikit::PropertyValue::String("2.1.7")}}, "2.1.7"},
        {{}, ""},
    };
    for (const auto& c : cases)
    {
        ScratchFolder folder;
        std::string bytes;
        // The dictionary goes through the encoder and onto disk, so the version is read from an
        // Info.plist as it would be in a real bundle.
        ASSERT_TRUE(uikit::EncodePropertyList(uikit::PropertyValue::Dictionary(c.info), bytes));
        folder.File("Info.plist", bytes);
        EXPECT_EQ(core::string(c.version), ApplicationVersionOf(uikit::Bundle(folder.Path())));
    }
}

TEST(ApplicationInformation, ReachabilityFollowsTheInterfaces)
{
    // The flags after the name say whether the interface is up, is the loopback and has an
    // address. The two altered eth0 entries each break one condition.
    const NetworkInterface loopback{core::string("lo"), true, true, true};
    const NetworkInterface ethernet{core::string("eth0"), true, false, true};
    const NetworkInterface ethernetDown{core::string("eth0"), false, false, true};
    const NetworkInterface ethernetNoAddress{core::string("eth0"), true, false, false};
    // Differs from the working eth0 only in its name, so the name alone marks it as a carrier
    // interface.
    const NetworkInterface modem{core::string("wwan0"), true, false, true};
    const struct
    {
        const char* name;
        std::vector<NetworkInterface> interfaces;
        int32_t reachability;
    } cases[] = {
        {"nothing", {}, kNotReachable},
        {"loopback alone", {loopback}, kNotReachable},
        {"interface down", {loopback, ethernetDown}, kNotReachable},
        {"no address", {loopback, ethernetNoAddress}, kNotReachable},
        {"local network", {loopback, ethernet}, kReachableViaLocalAreaNetwork},
        {"carrier", {loopback, modem}, kReachableViaCarrierDataNetwork},
        {"both prefer local", {modem, ethernet}, kReachableViaLocalAreaNetwork},
    };
    // In the last row the modem is listed first, so the local network is not chosen merely for its
    // place in the list.
    for (const auto& c : cases)
        EXPECT_EQ(c.reachability, ReachabilityForInterfaces(c.interfaces)) << c.name;

    SetNetworkInterfaceProvider([] { return std::vector<NetworkInterface>{{core::string("lo"), true, true, true}}; });
    EXPECT_EQ(kNotReachable, GetInternetReachability());
    // The new provider takes effect at the next query, so the earlier answer must not be cached.
    SetNetworkInterfaceProvider([] { return std::vector<NetworkInterface>{{core::string("wlan0"), true, false, true}}; });
    EXPECT_EQ(kReachableViaLocalAreaNetwork, GetInternetReachability());
    // Takes the made-up interfaces out again, so that later queries in this process do not see
    // them.
    SetNetworkInterfaceProvider(nullptr);
}

TEST(ApplicationInformation, NumericVersionComparison)
{
    // Components are compared as numbers: "10.10" is above "10.9", which a text comparison would
    // reverse, and "10.03" equals "10.3". A missing component ranks below a 1, so "10.3" does not
    // reach "10.3.1".
    const struct
    {
        const char* system;
        const char* version;
        bool atLeast;
    } cases[] = {{"10.3", "9.0", true},    {"10.3", "11.0", false}, {"10.3", "10.3", true}, {"10.3", "10.3.1", false},
                 {"10.3.1", "10.3", true}, {"10.10", "10.9", true}, {"9", "10", false},     {"10.03", "10.3", true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.atLeast, IsVersionAtLeast(c.system, c.version)) << c.system << " vs " << c.version;
}

TEST(OpenURL, RecordsWebURLsAndRefusesLocalAndScriptSchemes)
{
    ClearOpenedURLs();
    // The refused rows vary the letter case and put blanks or a tab in front, so the scheme check
    // must ignore both. Text without a scheme is refused as well, while mailto is accepted though
    // it is no web address.
    const struct
    {
        const char* url;
        bool opened;
    } cases[] = {{"https://example.org/page?q=1", true},
                 {"http://example.org", true},
                 {"mailto:someone@example.org", true},
                 {"file:///etc/passwd", false},
                 {"FILE:///etc/passwd", false},
                 {"  file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"JavaScript:alert(1)", false},
                 {"\tjavascript:alert(1)", false},
                 {"; rm -rf /", false},
                 {"no scheme here", false},
                 {"", false},
                 {nullptr, false}};
    std::vector<std::string> expected;
    for (const auto& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(c.opened, OpenURL(c.url)) << (c.url ? c.url : "null");
        // A new capture per URL lets this count exactly: one message for a refusal and none for an
        // opened URL.
        EXPECT_EQ(c.opened ? 0u : 1u, log.Messages().size()) << (c.url ? c.url : "null");
        if (c.opened)
            expected.push_back(c.url);
    }
    // The opened URLs must be recorded unchanged and in call order, with no trace of the refused
    // ones.
    EXPECT_EQ(expected, GetOpenedURLs());
    ClearOpenedURLs();
}
