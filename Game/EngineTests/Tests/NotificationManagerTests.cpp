// The game's notification manager and push handler in the platform's application loop, under a
// fixed managed clock: three schedules (one replacing an earlier one of its id), switching off
// parks them in a file that starts with the count, a new process's Setup puts them back by the
// fire-date rules and deletes the file; a push data message shows "T\nX" with id 7 while switched
// on and nothing while off or without an id; the token reaches the log as a digest only.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Device/NotificationManager.h"
#include "Game/Device/NotificationSettings.h"
#include "Game/Device/PushMessageHandler.h"
#include "Game/Plugins/iOS/DevicePlugin.h"
#include "Kits/Analytics/Analytics.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/UIKit/Application.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Platform/Notifications.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Platform/PlatformFolders.h"

namespace
{
using VexraEngine::iOS::LocalNotification;
using VexraEngine::iOS::NotificationServices;

constexpr int64_t kNow = 639000000000000000;  // a fixed UTC moment (2025)
int64_t g_Ticks = kNow;
int64_t FixedClock() { return g_Ticks; }

std::string g_Documents;
cv::ScannedVector<Game::NotificationManager*> g_Managers;
std::vector<std::string> g_Log;
LogCapture* g_Capture = nullptr;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

cv::Str UserInfoText(LocalNotification* note, const char* key)
{
    System::Object* value = nullptr;
    VexraEngine::iOS::NotificationUserInfo* info = note->get_userInfo();
    return info != nullptr && info->TryGetValue(cv::Str(key), value) ? cv::Str(dynamic_cast<System::String*>(value))
                                                                    : cv::Str();
}

// Seconds from the fixed now to each scheduled notification, with its id, in schedule order.
std::string Scheduled()
{
    std::string text;
    for (LocalNotification* note : *NotificationServices::get_scheduledLocalNotifications())
    {
        const int64_t seconds = (note->get_fireDate().get_Ticks() - g_Ticks) / 10000000;
        text += " " + Utf8Of(UserInfoText(note, "id")) + "@" + std::to_string(seconds);
    }
    return text;
}

struct Delegate final : uikit::ApplicationDelegate
{
    std::unique_ptr<uikit::DisplayLink> link;
    int frames = 0;

    bool DidFinishLaunching() override
    {
        auto* manager = Game::NotificationManager::get_Instance();
        g_Managers.push_back(manager);
        manager->ScheduleIn(60, cv::Str("A"), cv::Str("a"), 1, nullptr, cv::Str(), -1);
        g_Log.push_back("before setup initialized " + std::to_string(manager->initialized));
        manager->Setup(false, 0, false);
        manager->ScheduleIn(60, cv::Str("A"), cv::Str("a"), 1, nullptr, cv::Str(), -1);
        manager->ScheduleIn(120, cv::Str("B"), cv::Str("b"), 2, nullptr, cv::Str(), 4);
        manager->ScheduleRepeatingIn(30, 3600, cv::Str("C"), cv::Str("c"), 3, nullptr, cv::Str(), -1);
        manager->ScheduleIn(90, cv::Str("A2"), cv::Str("a2"), 1, nullptr, cv::Str(), -1);  // replaces id 1
        g_Log.push_back("scheduled" + Scheduled());
        manager->SetEnabled(false);
        const std::string file = ReadFile(g_Documents + "/ParkedNotifications.bin");
        g_Log.push_back("off scheduled" + Scheduled() + " file " + std::to_string(static_cast<unsigned char>(file[0])) +
                        std::to_string(file[1]) + std::to_string(file[2]) + std::to_string(file[3]));
        Game::PushMessageHandler::get_Instance()->Subscribe();
        analytics::InjectMessage({false, {{"title", "T"}, {"text", "X"}, {"id", "7"}}});

        // A new process 100 seconds later, with notifications switched on again in the settings.
        Game::NotificationManager::ResetForTests();
        g_Ticks += 100 * 10000000LL;
        VexraEngine::PlayerPrefs::SetInt(CV_LIT(u"vexra.notifications.enabled"), 1);
        auto* second = Game::NotificationManager::get_Instance();
        g_Managers.push_back(second);
        second->Setup(false, 0, false);
        g_Log.push_back("new process scheduled" + Scheduled() + " file " +
                        std::to_string(std::filesystem::exists(g_Documents + "/ParkedNotifications.bin")));
        analytics::InjectMessage({true, {{"title", "O"}, {"text", "opened"}, {"id", "8"}}});
        analytics::InjectMessage({false, {{"title", "N"}, {"text", "no id"}}});
        analytics::InjectMessage({false, {{"title", "T"}, {"text", "X"}, {"id", "7"}}});
        analytics::InjectToken("secret-token-123");
        uikit::PlatformApplication& app = uikit::PlatformApplication::Get();
        link = std::make_unique<uikit::DisplayLink>(&Frame, this, app.GetDisplayLinkMode(), app.GetClock());
        app.AddDisplayLink(link.get());
        return true;
    }
    void DidReceiveLocalNotification(const uikit::LocalNotification& notification) override
    {
        QueueReceivedLocalNotification(notification);
    }

    static void Frame(void* self)
    {
        auto& d = *static_cast<Delegate*>(self);
        ++d.frames;
        std::string line = "frame " + std::to_string(d.frames);
        for (LocalNotification* note : *NotificationServices::get_localNotifications())
        {
            std::string body = Utf8Of(note->get_alertBody());
            for (char& c : body)
                c = c == '\n' ? '|' : c;
            line += " shown " + body + " action " + Utf8Of(note->get_alertAction()) + " id " +
                    Utf8Of(UserInfoText(note, "id")) + " sound " + Utf8Of(note->get_soundName());
        }
        NotificationServices::ClearLocalNotifications();
        g_Log.push_back(line);
        if (d.frames == 2)
            uikit::PlatformApplication::Get().Stop();
    }
};

uikit::ApplicationDelegate* Make() { return new Delegate(); }

class NotificationManagerTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        char pattern[] = "/tmp/notification-manager-XXXXXX";
        m_Root = mkdtemp(pattern);
        std::filesystem::create_directories(m_Root + "/Documents");
        g_Documents = m_Root + "/Documents";
        setenv("VEXRA_SANDBOX_PATH", m_Root.c_str(), 1);
        ResetPlatformFolders();
        // The persistent folder the parked list goes to is checked through the engine's file system.
        m_OwnFileSystem = GetFileSystem() == nullptr;
        if (m_OwnFileSystem)
            CreateFileSystem();
        uikit::UserDefaults::ConfigureStandard(m_Root + "/Preferences", "com.example.game", 0, nullptr, nullptr);
        cv::SetClockSource(&FixedClock);
        // The poll reads the unscaled time.
        m_Managers.Make(10.0);
        Game::NotificationManager::ResetForTests();
        analytics::RemoveAllHandlers();
        ClearLocalNotifications();
    }
    void TearDown() override
    {
        // The managers' scene objects outlive scene loads: destroy them with the test.
        for (Game::NotificationManager* manager : g_Managers)
            if (auto* component = static_cast<Vexra::Component*>(Native(manager)))
                m_Made.push_back(component->GetGameObjectPtr()->GetInstanceID());
        g_Managers.clear();
        analytics::RemoveAllHandlers();
        Game::NotificationManager::ResetForTests();
        if (Object* settings = Native(Game::NotificationSettingsAsset::get_Instance()))
            DestroyObject(settings);
        Game::NotificationSettingsAsset::ResetForTests();
        m_Managers.Destroy();
        cv::SetClockSource(nullptr);
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        unsetenv("VEXRA_SANDBOX_PATH");
        ResetPlatformFolders();
        if (m_OwnFileSystem)
            DestroyFileSystem();
        std::filesystem::remove_all(m_Root);
        BindingsTest::TearDown();
        // The script asset that adding the component made goes too, so later tests count only
        // their own assets.
        if (MonoScript* script = GetMonoManager().FindScriptByClass(Game::LocalNotificationScheduler::StaticClass()))
            DestroyObject(script);
    }
    std::string m_Root;
    bool m_OwnFileSystem = false;
    TestTimeAndInputManagers m_Managers;
};
}  // namespace

TEST_F(NotificationManagerTest, SwitchingOffParksAndANewSetupPutsBackAndPushesShowWhileOn)
{
    LogCapture log;
    g_Capture = &log;
    uikit::RegisterDelegateClass("NotificationManagerLoop", &Make);
    uikit::ApplicationOptions options;
    options.mode = uikit::DisplayLinkMode::Manual;
    // The application's date is the new process's now, so nothing rescheduled fires in the run.
    options.startDate = static_cast<double>(kNow + 100 * 10000000LL - LocalNotification::kReferenceDateTicks) / 1e7;
    ASSERT_EQ(uikit::PlatformApplication::Run(std::move(options), "NotificationManagerLoop"), 0);
    const std::vector<std::string> expected = {
        "before setup initialized 0",
        "scheduled 2@120 3@30 1@90",
        "off scheduled file 3000",
        // In parking order; C (30 s, repeating) and A2 (90 s) had passed: 2 s from now; B keeps
        // its date.
        "new process scheduled 2@20 3@2 1@2 file 0",
        "frame 1 shown T|X action T id 7 sound UILocalNotificationDefaultSoundName",
        "frame 2",
    };
    EXPECT_EQ(g_Log, expected);
    EXPECT_TRUE(log.Contains("NotificationManager: Setup has not been called."));
    EXPECT_TRUE(log.Contains("PushMessageHandler: a data message without a title, a text and a decimal id is not shown."));
    bool digest = false;
    for (const CapturedMessage& message : log.Messages())
    {
        EXPECT_EQ(message.message.find("secret-token-123"), std::string::npos);
        digest = digest || message.message.rfind("Push registration token (MD5): ", 0) == 0;
    }
    EXPECT_TRUE(digest);
}

namespace
{
std::vector<std::string> g_Polled;

std::string Describe(Game::IncomingNotification* n)
{
    return Utf8Of(n->title) + "|" + Utf8Of(n->text) + "|" + std::to_string(n->id) + "|" + Utf8Of(n->profile) + "|" +
           std::to_string(n->userData->get_Count());
}

struct PollDelegate final : uikit::ApplicationDelegate
{
    bool DidFinishLaunching() override
    {
        auto* manager = static_cast<Game::LocalNotificationScheduler*>(Game::NotificationManager::get_Instance());
        g_Managers.push_back(manager);
        manager->add_NotificationsArrived(Game::NotificationsArrivedHandler::FromLambda([](Game::IncomingList* list) {
            std::string line = "arrived";
            for (int32_t i = 0; i < list->get_Count(); ++i)
                line += " " + Describe((*list)[i]);
            g_Polled.push_back(line);
        }));
        manager->add_NotificationOpened(Game::NotificationOpenedHandler::FromLambda(
            [](Game::IncomingNotification* n) { g_Polled.push_back("opened " + Describe(n)); }));
        uikit::LocalNotification local;
        local.alertBody = "T\nX";
        local.soundName = "Sounds/bell";
        local.userInfo = uikit::PropertyValue::Dictionary({{"id", uikit::PropertyValue::String("5")},
                                                           {"stage", uikit::PropertyValue::String("2")}});
        QueueReceivedLocalNotification(local);
        // Before Setup nothing happens, also with notifications waiting.
        manager->Update();
        g_Polled.push_back("before setup " + std::to_string(GetLocalNotificationCount()));
        manager->Setup(true, 100, true);
        using uikit::PropertyValue;
        QueueRemoteNotification(PropertyValue::Dictionary({{"aps", PropertyValue::Dictionary({{"alert", PropertyValue::String("no line feed")}})}}));
        QueueRemoteNotification(PropertyValue::Dictionary({{"aps", PropertyValue::Dictionary({{"alert", PropertyValue::String("R\nsecond")}})}}));
        RecordOpenedLocalNotification(5);
        manager->Update();
        g_Polled.push_back("after poll " + std::to_string(GetLocalNotificationCount()) + " " +
                           std::to_string(GetRemoteNotifications().size()));
        // Three scheduled under id 9 and two under id 4, interleaved: the next duplicate scan
        // keeps the newest of each (id 9 first, as it was scheduled first).
        const struct
        {
            const char* id;
            const char* stamp;
            const char* body;
        } duplicates[] = {{"9", "10", "10"}, {"4", "5", "4:5"}, {"9", "30", "30"}, {"4", "7", "4:7"}, {"9", "20", "20"}};
        for (const auto& d : duplicates)
        {
            LocalNotification* note = LocalNotification::Create();
            note->set_alertBody(cv::Str(d.body));
            note->set_fireDate(System::DateTime(g_Ticks, System::DateTimeKind::Utc).AddSeconds(600));
            auto* info = cv::New<VexraEngine::iOS::NotificationUserInfo>();
            info->set_Item(cv::Str("id"), cv::Str(d.id).Get());
            info->set_Item(cv::Str("timestamp"), cv::Str(d.stamp).Get());
            note->set_userInfo(info);
            NotificationServices::ScheduleLocalNotification(note);
        }
        manager->lastDuplicateCheck = -2;
        manager->Update();
        std::string left = "scheduled";
        for (LocalNotification* note : *NotificationServices::get_scheduledLocalNotifications())
            left += " " + Utf8Of(note->get_alertBody());
        g_Polled.push_back(left);
        // Dismissing a delivered daily one keeps it scheduled a day from now; a one-shot goes.
        uikit::LocalNotification daily;
        daily.alertBody = "daily";
        daily.repeatInterval = 16;
        daily.userInfo = uikit::PropertyValue::Dictionary({{"id", uikit::PropertyValue::String("11")}});
        QueueReceivedLocalNotification(daily);
        manager->Dismiss(11);
        manager->Dismiss(12);
        std::string dismissed = "dismissed";
        for (LocalNotification* note : *NotificationServices::get_scheduledLocalNotifications())
            dismissed += " " + Utf8Of(note->get_alertBody()) + "@" +
                         std::to_string((note->get_fireDate().get_Ticks() - g_Ticks) / 10000000);
        g_Polled.push_back(dismissed);
        // Remote notifications are not allowed by the settings: the switch is stored, warned about
        // and stays off.
        g_Polled.push_back("remote " + std::to_string(manager->SetRemoteEnabled(true)) + " " +
                           std::to_string(manager->IsRemoteEnabled()) + " allowed " +
                           std::to_string(manager->IsAllowedBySystem()));
        // Once the settings asset allows them (a change-only write), switching them on registers.
        Game::NotificationSettingsAsset* settings = Game::NotificationSettingsAsset::get_Instance();
        const bool changed = settings->set_remoteNotificationsAllowed(true);
        const bool again = settings->set_remoteNotificationsAllowed(true);
        manager->SetRemoteEnabled(false);
        const bool remote = manager->SetRemoteEnabled(true);
        g_Polled.push_back("allowed " + std::to_string(changed) + std::to_string(again) + " remote " +
                           std::to_string(remote) + " pending " + std::to_string(manager->remoteRegistrationPending) +
                           " profiles " + Utf8Of(settings->get_profiles()->get_Item(0)->name) + " " +
                           std::to_string(settings->get_profiles()->get_Count()));
        settings->set_remoteNotificationsAllowed(false);
        // A repeating schedule by date: the whole seconds to the date, the unit of the interval.
        manager->ScheduleRepeatingAt(System::DateTime(g_Ticks, System::DateTimeKind::Utc).AddSeconds(600.9), 86400,
                                     cv::Str("R"), cv::Str("daily"), 40, nullptr, cv::Str(), -1);
        for (LocalNotification* note : *NotificationServices::get_scheduledLocalNotifications())
            if (Utf8Of(note->get_alertAction()) == "R")
                g_Polled.push_back("at " + std::to_string((note->get_fireDate().get_Ticks() - g_Ticks) / 10000000) +
                                   " unit " + std::to_string(static_cast<int32_t>(note->get_repeatInterval())));
        uikit::PlatformApplication::Get().Stop();
        return true;
    }
};
uikit::ApplicationDelegate* MakePoll() { return new PollDelegate(); }
}  // namespace

TEST_F(NotificationManagerTest, ThePollHandsReceivedAndOpenedNotificationsToTheHandlers)
{
    g_Polled.clear();
    LogCapture log;
    uikit::RegisterDelegateClass("NotificationPollLoop", &MakePoll);
    uikit::ApplicationOptions options;
    options.mode = uikit::DisplayLinkMode::Manual;
    ASSERT_EQ(uikit::PlatformApplication::Run(std::move(options), "NotificationPollLoop"), 0);
    const std::vector<std::string> expected = {
        "before setup 1",
        "opened T|X|5|bell|1",
        // Remote notifications without an id take 100 and 101; a body without a line feed has no title.
        "arrived T|X|5|bell|1 |no line feed|100||0 R|second|101||0",
        "after poll 0 0",
        "scheduled 30 4:7",
        "dismissed 30@600 4:7@600 daily@86400",
        "remote 0 0 allowed 1",
        "allowed 10 remote 1 pending 1 profiles default 1",
        "at 600 unit 16",
    };
    EXPECT_EQ(g_Polled, expected);
    std::vector<std::string> twice;
    for (const CapturedMessage& message : log.Messages())
        if (message.message.find("scheduled twice") != std::string::npos)
            twice.push_back(message.message);
    const std::vector<std::string> expectedTwice = {
        "NotificationManager: notifications scheduled twice under id 9; the newest is kept.",
        "NotificationManager: notifications scheduled twice under id 4; the newest is kept."};
    EXPECT_EQ(twice, expectedTwice);
    EXPECT_TRUE(log.Contains("NotificationManager: remote notifications are not allowed by the notification settings."));
}

TEST_F(NotificationManagerTest, WithoutAPersistentFolderTheParkedFileHasNoPath)
{
    // A file where the sandbox's folder should be: the persistent folder cannot be made, so the
    // parked list has no file (it would have gone to the root of the file system).
    const std::string blocked = m_Root + "/blocked";
    std::ofstream(blocked) << "a file where a folder should be";
    setenv("VEXRA_SANDBOX_PATH", blocked.c_str(), 1);
    ResetPlatformFolders();
    LogCapture log;
    EXPECT_EQ(Utf8Of(Game::LocalNotificationScheduler::ParkedFilePath()), "");
    setenv("VEXRA_SANDBOX_PATH", m_Root.c_str(), 1);
    ResetPlatformFolders();
    EXPECT_EQ(Utf8Of(Game::LocalNotificationScheduler::ParkedFilePath()), g_Documents + "/ParkedNotifications.bin");
}
