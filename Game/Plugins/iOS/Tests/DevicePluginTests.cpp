// The game's native plug-in: the device id kept in the keychain item named after the bundle, the
// country from the provider or the locale, the one-shot opened-notification checks, and the
// notification entry points on a running application.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Game/Plugins/iOS/DevicePlugin.h"
#include "Kits/CoreTelephony/TelephonyNetworkInfo.h"
#include "Kits/Security/KeychainItemStore.h"
#include "Kits/UIKit/Application.h"
#include "Kits/UIKit/Bundle.h"

namespace
{
using uikit::PropertyValue;

// Takes over the string a plug-in call returns: the text is copied first, because the C buffer is
// freed here. Null becomes "(null)", so a missing answer can't pass for an empty one, and free
// accepts null.
std::string Take(char* text)
{
    std::string copy = text != nullptr ? text : "(null)";
    std::free(text);
    return copy;
}

class DevicePlugin : public ::testing::Test
{
protected:
    // Gives each test its own bundle and keychain folder, so an id stored by one test is not seen
    // by the next. A failed ASSERT here also keeps the test body from running.
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/vexra-plugin-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        std::filesystem::create_directories(m_Root + "/Game.app");
        std::string bytes;
        ASSERT_TRUE(uikit::EncodePropertyList(
            PropertyValue::Dictionary({{"CFBundleIdentifier", PropertyValue::String("com.example.game")}}), bytes));
        // The unnamed stream closes at the end of this statement, so the property list is complete
        // on disk before the bundle is made from the folder.
        std::ofstream(m_Root + "/Game.app/Info.plist", std::ios::binary) << bytes;
        uikit::Bundle::Main() = uikit::Bundle(m_Root + "/Game.app");
        security::SetKeychainFolder(m_Root + "/keychain");
    }
    void TearDown() override
    {
        // The keychain folder and the main bundle are process-wide; both are put back before the
        // folder they point into is deleted.
        security::SetKeychainFolder("");
        uikit::Bundle::Main() = uikit::Bundle();
        std::filesystem::remove_all(m_Root);
    }
    std::string m_Root;
};
}  // namespace

TEST_F(DevicePlugin, TheDeviceIdLivesInTheKeychainItemNamedAfterTheBundle)
{
    // An item that was never written reads as an empty string, not as null, which Take would show
    // as "(null)".
    EXPECT_EQ(Take(GetDeviceIdFromKeychain()), "");
    SetDeviceIdInKeychain("abc");
    EXPECT_EQ(Take(GetDeviceIdFromKeychain()), "abc");
    // Storing the id that is already there must not write the item again, so the count taken here
    // has to stay the same.
    const int64_t writes = security::KeychainItemStore::GetWriteCount();
    SetDeviceIdInKeychain("abc");
    EXPECT_EQ(security::KeychainItemStore::GetWriteCount(), writes);
    // Reads the item without the plug-in, which pins its key (bundle identifier, a space,
    // "deviceid") and the attribute that holds the id. Changing either would lose ids already
    // stored.
    EXPECT_EQ(security::KeychainItemStore("com.example.game deviceid").GetAttribute(security::kAttrService), "abc");
    // A null id is ignored: it neither clears the item nor replaces "abc".
    SetDeviceIdInKeychain(nullptr);
    EXPECT_EQ(Take(GetDeviceIdFromKeychain()), "abc");
}

TEST_F(DevicePlugin, TheCountryComesFromTheProviderElseTheLocale)
{
    setenv("LANG", "de_DE.UTF-8", 1);
    // Both of these variables outrank LANG in the usual locale lookup, so they are removed to let
    // LANG alone decide.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    coretelephony::SetCarrierIsoCountryCode(std::string("fi"));
    EXPECT_EQ(Take(GetCountryCode()), "fi");
    // No SIM card (and an empty code): the locale's.
    for (const std::optional<std::string>& none : {std::optional<std::string>(), std::optional<std::string>("")})
    {
        coretelephony::SetCarrierIsoCountryCode(none);
        EXPECT_EQ(Take(GetCountryCode()), "DE");
    }
    // The "C" locale names no country, and the provider's code is still empty from the last pass
    // of the loop, so no source is left and the answer is null.
    setenv("LANG", "C", 1);
    EXPECT_EQ(GetCountryCode(), nullptr);
    unsetenv("LANG");
    coretelephony::ResetCarrierIsoCountryCode();
}

TEST_F(DevicePlugin, OpenedNotificationChecksMatchOnce)
{
    // The none value matches itself and stays.
    EXPECT_EQ(WasLocalNotificationOpened(kNoOpenedLocalNotification), 1);
    EXPECT_EQ(WasLocalNotificationOpened(7), 0);
    RecordOpenedLocalNotification(7);
    // Asking for the wrong id answers 0 and leaves the record in place; the matching call after it
    // uses the record up, so the same question then gets 0.
    EXPECT_EQ(WasLocalNotificationOpened(8), 0);
    EXPECT_EQ(WasLocalNotificationOpened(7), 1);
    EXPECT_EQ(WasLocalNotificationOpened(7), 0);

    // The alert may be a plain string or a dictionary with a body; a title alone gives no text to
    // match.
    const struct
    {
        const char* name;
        PropertyValue alert;
        const char* recorded;  // null: none
    } cases[] = {
        {"text", PropertyValue::String("T\nX"), "T\nX"},
        {"body", PropertyValue::Dictionary({{"body", PropertyValue::String("B")}}), "B"},
        {"no body", PropertyValue::Dictionary({{"title", PropertyValue::String("t")}}), nullptr},
    };
    for (const auto& c : cases)
    {
        const PropertyValue info = PropertyValue::Dictionary({{"aps", PropertyValue::Dictionary({{"alert", c.alert}})}});
        RecordRemoteNotification(&info);
        // Neither null nor a different text may use up the record, since the right text must still
        // match once afterwards.
        EXPECT_EQ(WasRemoteNotificationOpened(nullptr), 0) << c.name;
        EXPECT_EQ(WasRemoteNotificationOpened("other"), 0) << c.name;
        if (c.recorded != nullptr)
        {
            EXPECT_EQ(WasRemoteNotificationOpened(c.recorded), 1) << c.name;
            EXPECT_EQ(WasRemoteNotificationOpened(c.recorded), 0) << c.name;
        }
    }
    // After a null payload even the empty string must not match, so "nothing recorded" stays
    // distinct from a recorded empty text.
    RecordRemoteNotification(nullptr);
    EXPECT_EQ(WasRemoteNotificationOpened(""), 0);
}

namespace
{
// Filled by the delegate while the application runs and compared by the test once Run has
// returned.
std::vector<std::string> g_Steps;

struct BadgeDelegate final : uikit::ApplicationDelegate
{
    // Makes the calls that need a running application, noting each answer in order, then stops the
    // application so that Run returns to the test.
    bool DidFinishLaunching() override
    {
        g_Steps.push_back("enabled " + std::to_string(AreNotificationsEnabled()));
        SetApplicationBadge(3);
        ClearDeliveredNotifications();
        // Read after the delivered notifications are cleared, to show that clearing them leaves
        // the badge at 3.
        g_Steps.push_back("badge " + std::to_string(GetApplicationBadge()));
        // The argument 0 still registers: the call answers 1, the types then read 7, and the
        // enabled answer goes from 0 to 1.
        g_Steps.push_back("register " + std::to_string(RegisterForNotifications(0)));
        g_Steps.push_back("types " + std::to_string(uikit::PlatformApplication::Get().GetUserNotificationTypes()) +
                          " enabled " + std::to_string(AreNotificationsEnabled()));
        uikit::PlatformApplication::Get().Stop();
        return true;
    }
};
uikit::ApplicationDelegate* MakeBadgeDelegate() { return new BadgeDelegate(); }
}  // namespace

TEST_F(DevicePlugin, NotificationEntryPointsWorkOnTheRunningApplication)
{
    // Outside the loop: nothing to work on.
    EXPECT_EQ(RegisterForNotifications(1), 0);
    EXPECT_EQ(GetApplicationBadge(), 0);
    EXPECT_EQ(AreNotificationsEnabled(), 0);
    // Run is given the delegate by this name, so the registration has to come first and the two
    // strings must agree.
    uikit::RegisterDelegateClass("DevicePluginBadge", &MakeBadgeDelegate);
    uikit::ApplicationOptions options;
    options.mode = uikit::DisplayLinkMode::Manual;
    ASSERT_EQ(uikit::PlatformApplication::Run(std::move(options), "DevicePluginBadge"), 0);
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"enabled 0", "badge 3", "register 1", "types 7 enabled 1"}));
}
