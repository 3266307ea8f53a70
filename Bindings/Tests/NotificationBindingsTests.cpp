// The notification classes as scripts use them: a local notification scheduled by a script fires
// at its date in the platform's application loop, is received, read and cleared; a remote payload
// arriving as a scripted event becomes a managed record with its user info; a payload nested too
// deeply is refused with an error; and the properties, index checks and null arguments follow the
// managed interface's rules.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/UIKit/Application.h"
#include "Runtime/Platform/Notifications.h"

namespace
{
using uikit::PropertyValue;
using VexraEngine::iOS::LocalNotification;
using VexraEngine::iOS::NotificationServices;
using VexraEngine::iOS::NotificationUserInfo;
using VexraEngine::iOS::RemoteNotification;
using NotificationBindings = BindingsTest;


// Only a box of exactly T matches. A box of another type records a non-fatal failure and yields a
// default T, so the rest of the log line or test still runs. Integers from user info are asked for
// as int64_t, even where the script boxed an int32_t.
template <class T>
T UnboxedValue(System::Object* object)
{
    auto* box = dynamic_cast<cv::Box<T>*>(object);
    EXPECT_NE(box, nullptr);
    return box != nullptr ? box->value : T{};
}

// Null covers both a missing dictionary and a missing key, so a caller can test for absence
// without checking `info` first.
System::Object* Entry(NotificationUserInfo* info, const char* key)
{
    System::Object* value = nullptr;
    return info != nullptr && info->TryGetValue(cv::Str(key), value) ? value : nullptr;
}

// 2001-01-01 00:00:00 UTC moved by `seconds`.
System::DateTime ReferenceDatePlus(double seconds)
{
    return System::DateTime(2001, 1, 1, 0, 0, 0, System::DateTimeKind::Utc).AddSeconds(seconds);
}

// The innermost integer counts as a level: 1 gives the bare integer, 3 gives an array in an array
// around it. This lets the argument be set directly against kMaxNotificationPayloadDepth.
PropertyValue NestedArrays(int32_t levels)
{
    PropertyValue value = PropertyValue::Integer(1);
    for (int32_t i = 1; i < levels; ++i)
        value = PropertyValue::Array({value});
    return value;
}

namespace ScriptLoop
{
// One line per frame, kept outside the delegate because the test reads it after Run has returned
// and never holds the delegate itself.
std::vector<std::string> g_Log;
// Points at the test's own LogCapture. It must be set before Run, since Frame dereferences it
// without a null check.
LogCapture* g_Capture = nullptr;

// The shell's part (queueing what the application receives) and a script's part (everything
// through the managed notification classes) in one delegate.
struct Delegate final : uikit::ApplicationDelegate
{
    // The application is handed only the raw pointer, so the delegate keeps the link alive across
    // frames.
    std::unique_ptr<uikit::DisplayLink> link;
    int frames = 0;

    // Runs before the first frame, which is why frame 1 already counts one scheduled notification.
    bool DidFinishLaunching() override
    {
        // With the fire date at 5000.03, frame 2 (about 5000.017) is too early and frame 3 (about
        // 5000.033) is the first one past it, so the notification moves from scheduled to received
        // there.
        LocalNotification* note = LocalNotification::Create();
        note->set_alertBody(cv::Str("wake up"));
        // The loop starts at 5000 s past the reference date; frame n runs (n - 1) / 60 s later.
        note->set_fireDate(ReferenceDatePlus(5000.03));
        auto* info = cv::New<NotificationUserInfo>();
        // Boxed as a 32-bit integer here, but read back in Frame as int64_t: the trip through the
        // platform's property values widens it.
        info->Add(cv::Str("level"), cv::BoxValue<int32_t>(3));
        note->set_userInfo(info);
        NotificationServices::ScheduleLocalNotification(note);
        NotificationServices::RegisterForNotifications(VexraEngine::iOS::NotificationType(7), true);
        uikit::PlatformApplication& app = uikit::PlatformApplication::Get();
        // A nonzero start makes the "badge 0" logged in frame 3 meaningful: the number has changed
        // since launch, when the notification itself carries no badge number.
        app.SetApplicationIconBadgeNumber(5);
        // `this` travels as the untyped context that Frame casts back to Delegate, so the two must
        // stay the same type.
        link = std::make_unique<uikit::DisplayLink>(&Frame, this, app.GetDisplayLinkMode(), app.GetClock());
        app.AddDisplayLink(link.get());
        return true;
    }
    void DidReceiveLocalNotification(const uikit::LocalNotification& notification) override
    {
        QueueReceivedLocalNotification(notification);
    }
    void DidReceiveRemoteNotification(const PropertyValue& payload) override { QueueRemoteNotification(payload); }
    // Stores the token that the test reads through get_deviceToken once the loop has ended.
    void DidRegisterForRemoteNotifications(const std::string& token) override { SetDeviceToken(token); }

    // Static because the display link takes a plain function and a context pointer. Each call
    // builds one log line from the managed getters, clearing what it has read so that the next
    // frame reports only new arrivals.
    static void Frame(void* self)
    {
        auto& d = *static_cast<Delegate*>(self);
        ++d.frames;
        // The scheduled count is taken from the live list: a notification that has fired is no
        // longer in it, so frame 3 logs "scheduled 0 received 1".
        std::string line = "frame " + std::to_string(d.frames) + " scheduled " +
                           std::to_string(NotificationServices::get_scheduledLocalNotifications()->Length());
        cv::Array<LocalNotification*>* received = NotificationServices::get_localNotifications();
        line += " received " + std::to_string(received->Length());
        // Details are added only for exactly one notification. With none or several, the line ends
        // at the count, and a wrong count shows up in the comparison with the expected lines.
        if (received->Length() == 1)
        {
            // The wrapper is fetched before the clear and read after it, so every value logged
            // below comes from the wrapper and not from the received list.
            LocalNotification* note = (*received)[0];
            NotificationServices::ClearLocalNotifications();
            // The wrapper owns its copy: clearing the received list leaves it readable.
            line += " " + Utf8Of(note->get_alertBody()) + " level " +
                    std::to_string(UnboxedValue<int64_t>(Entry(note->get_userInfo(), "level"))) + " at " +
                    std::to_string(note->get_fireDate().get_Ticks() == ReferenceDatePlus(5000.03).get_Ticks()) +
                    " badge " + std::to_string(uikit::PlatformApplication::Get().GetApplicationIconBadgeNumber()) +
                    " left " + std::to_string(NotificationServices::get_localNotificationCount());
        }
        cv::Array<RemoteNotification*>* remote = NotificationServices::get_remoteNotifications();
        for (RemoteNotification* note : *remote)
        {
            // For the scenario's payload this gives "T", action 0 from show-view being false,
            // badge 2, sound "chime" and id 7. The closing "aps 0" shows that the system's own
            // dictionary is left out of the user info.
            line += " remote " + Utf8Of(note->get_alertBody()) + " action " + std::to_string(note->get_hasAction()) +
                    " badge " + std::to_string(note->get_applicationIconBadgeNumber()) + " sound " +
                    Utf8Of(note->get_soundName()) + " id " +
                    std::to_string(UnboxedValue<int64_t>(Entry(note->get_userInfo(), "id"))) + " aps " +
                    std::to_string(Entry(note->get_userInfo(), "aps") != nullptr);
        }
        // Without this, the payload logged in frame 2 would be listed again in frames 3 and 4.
        if (remote->Length() != 0)
            NotificationServices::ClearRemoteNotifications();
        // The deep payload never shows up as a remote notification; the captured error is its only
        // trace. Its event has tick 3 and is seen in frame 4, just as the event of tick 1 is seen
        // in frame 2.
        if (g_Capture->Contains("Remote notification payload is nested too deeply."))
            line += " refused";
        g_Log.push_back(line);
        // The line is stored before stopping, so the fourth frame is part of the log. Stopping
        // here is what lets Run return to the test.
        if (d.frames == 4)
            uikit::PlatformApplication::Get().Stop();
    }
};

uikit::ApplicationDelegate* Make() { return new Delegate(); }
}  // namespace ScriptLoop
}  // namespace

TEST_F(NotificationBindings, AScriptsNotificationFiresIsReadAndClearedAndARemotePayloadReachesIt)
{
    // Registration state is shared by the whole process, so it is reset before the token and the
    // error are expected to be null.
    ClearRegistrationState();
    EXPECT_EQ(NotificationServices::get_deviceToken(), nullptr);
    EXPECT_TRUE(NotificationServices::get_registrationError().IsNull());
    // Run receives only the class name, so the factory has to be registered under that same name
    // first.
    uikit::RegisterDelegateClass("NotificationScriptLoop", &ScriptLoop::Make);
    uikit::ApplicationOptions options;
    // The start date is the base of the fire date set in DidFinishLaunching; changing one without
    // the other moves the frame in which the notification fires.
    options.mode = uikit::DisplayLinkMode::Manual;
    options.startDate = 5000;
    std::string error;
    ASSERT_TRUE(options.scenario.Parse(
        "1 remote-notification payload=\"<plist><dict><key>aps</key><dict><key>alert</key><dict><key>body</key>"
        "<string>T</string><key>show-view</key><false/></dict><key>badge</key><integer>2</integer><key>sound</key>"
        "<string>chime</string></dict><key>id</key><integer>7</integer></dict></plist>\"\n",
        error))
        << error;
    // Built in code because its depth follows kMaxNotificationPayloadDepth. The arrays alone go 8
    // levels past the bound, before the dictionary around them is counted.
    uikit::ScenarioEvent deep;
    deep.tick = 3;
    deep.kind = uikit::ScenarioEventKind::RemoteNotification;
    deep.payload = PropertyValue::Dictionary({{"deep", NestedArrays(kMaxNotificationPayloadDepth + 8)}});
    options.scenario.Push(deep);
    LogCapture log;
    ScriptLoop::g_Capture = &log;
    ASSERT_EQ(uikit::PlatformApplication::Run(std::move(options), "NotificationScriptLoop"), 0);
    const std::vector<std::string> expected = {
        "frame 1 scheduled 1 received 0",
        "frame 2 scheduled 1 received 0 remote T action 0 badge 2 sound chime id 7 aps 0",
        "frame 3 scheduled 0 received 1 wake up level 3 at 1 badge 0 left 0",
        "frame 4 scheduled 0 received 0 refused",
    };
    EXPECT_EQ(ScriptLoop::g_Log, expected);
    // The token is raw bytes with no terminator to rely on, so the string is built from the
    // pointer and the length.
    cv::Array<uint8_t>* token = NotificationServices::get_deviceToken();
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(token->Elements()), static_cast<size_t>(token->Length())),
              uikit::kRemoteNotificationTestToken);
    NotificationServices::UnregisterForRemoteNotifications();
    EXPECT_EQ(NotificationServices::get_deviceToken(), nullptr);
}

TEST_F(NotificationBindings, PropertiesFollowThePlatformRulesAndADestroyedNotificationIsInert)
{
    LocalNotification* note = LocalNotification::Create();
    // Before a fire date is set: the reference date, of kind unspecified.
    EXPECT_EQ(note->get_fireDate().get_Ticks(), LocalNotification::kReferenceDateTicks);
    EXPECT_EQ(note->get_fireDate().get_Kind(), System::DateTimeKind::Unspecified);
    // 365 days and 7 seconds after the reference date, that is 2002-01-01 00:00:07 UTC. The setter
    // takes the UTC kind, but only the ticks survive: the getter reports the kind as unspecified.
    const System::DateTime utc = ReferenceDatePlus(86400.0 * 365 + 7);
    note->set_fireDate(utc);
    EXPECT_EQ(note->get_fireDate().get_Ticks(), utc.get_Ticks());
    EXPECT_EQ(note->get_fireDate().get_Kind(), System::DateTimeKind::Unspecified);
    // A local value comes back as that moment in UTC.
    const System::DateTime local = utc.ToLocalTime();
    note->set_fireDate(System::DateTime(local.get_Ticks(), System::DateTimeKind::Local));
    EXPECT_EQ(note->get_fireDate().get_Ticks(), utc.get_Ticks());

    EXPECT_TRUE(note->get_alertBody().IsNull());
    note->set_alertBody(cv::Str("h\xc3\xa9llo"));
    EXPECT_EQ(Utf8Of(note->get_alertBody()), "h\xc3\xa9llo");
    // A null string removes the body, and the getter then returns null, as it did before one was
    // set.
    note->set_alertBody(cv::Str());
    EXPECT_TRUE(note->get_alertBody().IsNull());
    EXPECT_TRUE(note->get_hasAction());
    note->set_hasAction(false);
    EXPECT_FALSE(note->get_hasAction());

    // Negative badge numbers are clamped to zero, so -3 reads back as 0.
    note->set_applicationIconBadgeNumber(-3);
    EXPECT_EQ(note->get_applicationIconBadgeNumber(), 0);
    note->set_applicationIconBadgeNumber(4);
    EXPECT_EQ(note->get_applicationIconBadgeNumber(), 4);

    using VexraEngine::iOS::CalendarIdentifier;
    EXPECT_EQ(note->get_repeatCalendar(), CalendarIdentifier::GregorianCalendar);
    // A calendar other than the default is set first: an unknown identifier such as 11 must leave
    // the current value alone, which a reset to Gregorian would otherwise resemble.
    note->set_repeatCalendar(CalendarIdentifier::PersianCalendar);
    note->set_repeatCalendar(CalendarIdentifier(11));
    EXPECT_EQ(note->get_repeatCalendar(), CalendarIdentifier::PersianCalendar);
    note->set_repeatInterval(VexraEngine::iOS::CalendarUnit::Day);
    EXPECT_EQ(note->get_repeatInterval(), VexraEngine::iOS::CalendarUnit::Day);
    note->set_timeZone(cv::Str("Europe/Helsinki"));
    EXPECT_EQ(Utf8Of(note->get_timeZone()), "Europe/Helsinki");
    EXPECT_EQ(Utf8Of(LocalNotification::get_defaultSoundName()), uikit::kLocalNotificationDefaultSoundName);

    // User info: none at first; a refused dictionary keeps the one set before.
    EXPECT_EQ(note->get_userInfo(), nullptr);
    auto* info = cv::New<NotificationUserInfo>();
    info->Add(cv::Str("stage"), cv::Str("3-2").Get());
    note->set_userInfo(info);
    // Keys typed as objects are accepted by the setter's signature, so the boxed integer key is
    // only caught during conversion, which raises before the stored user info is replaced.
    auto* badKey = cv::New<cv::Dictionary<System::Object*, System::Object*>>();
    badKey->Add(cv::BoxValue<int32_t>(1), cv::Str("x").Get());
    EXPECT_MANAGED_THROW(note->set_userInfo(badKey), VexraEngine::VexraException, "Invalid key/value type.");
    EXPECT_TRUE(cv::Str(static_cast<System::String*>(Entry(note->get_userInfo(), "stage"))) == cv::Str("3-2"));
    note->set_userInfo(nullptr);
    EXPECT_EQ(note->get_userInfo(), nullptr);

    // Destroying twice must be harmless. Afterwards the wrapper pointer is null, setters do
    // nothing and getters fall back to fixed values, so the date set above is no longer returned.
    note->Destroy();
    note->Destroy();
    EXPECT_EQ(note->notificationWrapper, nullptr);
    note->set_alertBody(cv::Str("ignored"));
    EXPECT_TRUE(note->get_alertBody().IsNull());
    EXPECT_FALSE(note->get_hasAction());
    EXPECT_EQ(note->get_fireDate().get_Ticks(), LocalNotification::kReferenceDateTicks);
}

TEST_F(NotificationBindings, BadIndexesAndNullNotificationsRaiseTheirExceptions)
{
    // The received lists are static and may hold entries from earlier tests. Emptying them first
    // makes index 0 the only valid one, with -1 and 1 just outside on either side.
    NotificationServices::ClearLocalNotifications();
    NotificationServices::ClearRemoteNotifications();
    QueueReceivedLocalNotification(uikit::LocalNotification());
    QueueRemoteNotification(PropertyValue::Dictionary({{"aps", PropertyValue::Dictionary()}}));
    for (const int32_t index : {-1, 1})
    {
        EXPECT_MANAGED_THROW(NotificationServices::GetLocalNotification(index), VexraEngine::VexraException,
                             "Index out of bounds.");
        EXPECT_MANAGED_THROW(NotificationServices::GetRemoteNotification(index), VexraEngine::VexraException,
                             "Index out of bounds.");
    }
    RemoteNotification* remote = NotificationServices::GetRemoteNotification(0);
    // An "aps" dictionary without show-view means the notification has an action; only an explicit
    // false turned it off in the loop test.
    EXPECT_TRUE(remote->get_hasAction());
    EXPECT_EQ(remote->get_userInfo(), nullptr);  // only "aps": no user info
    remote->Destroy();
    remote->Destroy();
    EXPECT_TRUE(remote->get_alertBody().IsNull());
    NotificationServices::ClearLocalNotifications();
    NotificationServices::ClearRemoteNotifications();
    EXPECT_EQ(NotificationServices::get_localNotifications()->Length(), 0);
    EXPECT_EQ(NotificationServices::get_remoteNotifications()->Length(), 0);
    // Outside the application loop nothing is scheduled: an empty array, never null.
    EXPECT_EQ(NotificationServices::get_scheduledLocalNotifications()->Length(), 0);
    // A null notification raises the managed null-reference exception, not the engine's own
    // exception used for bad indexes.
    EXPECT_MANAGED_THROW(NotificationServices::ScheduleLocalNotification(nullptr), System::NullReferenceException, "(null)");
    EXPECT_MANAGED_THROW(NotificationServices::PresentLocalNotificationNow(nullptr), System::NullReferenceException, "(null)");
    EXPECT_MANAGED_THROW(NotificationServices::CancelLocalNotification(nullptr), System::NullReferenceException, "(null)");
}
