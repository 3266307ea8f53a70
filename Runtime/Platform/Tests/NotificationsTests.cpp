/*
 * Checks how notifications travel between the platform side and the engine: remote payloads become
 * queued records or are refused, registration leaves a token or an error text, and local
 * notifications are edited, scheduled and read through handles the caller must destroy. The remote
 * queue and the registration state outlive a test, so the tests clear them. Local delivery needs a
 * running application, so the last test runs one whose delegate schedules a notification at launch
 * and appends a line per frame to a log. The test compares that log once the loop has stopped.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Kits/UIKit/Application.h"
#include "Runtime/Platform/Notifications.h"

using uikit::PropertyValue;

namespace
{
PropertyValue Dict(std::map<std::string, PropertyValue> entries) { return PropertyValue::Dictionary(std::move(entries)); }

// Builds the chain from the inside out, with the leaf counting as the first level: Nested(1) is
// the bare string and Nested(3) an array in an array around it.
PropertyValue Nested(int32_t levels)
{
    PropertyValue value = PropertyValue::String("leaf");
    for (int32_t i = 1; i < levels; ++i)
    {
        // The value is moved in through push_back because a braced list would copy it, and with it
        // the whole chain built so far, at every level.
        std::vector<PropertyValue> items;
        items.push_back(std::move(value));
        value = PropertyValue::Array(std::move(items));
    }
    return value;
}

// The dictionary adds a level of its own, so the depth is levels + 1. Emplacing moves the chain
// in, where the braces of Dict would copy it level by level.
PropertyValue DeepPayload(int32_t levels)
{
    PropertyValue payload = PropertyValue::Dictionary();
    payload.GetDictionary().emplace("deep", Nested(levels));
    return payload;
}

// Takes a chain apart from the top, so that no destructor recurses through all its levels.
void Dismantle(PropertyValue& value)
{
    // A work list stands in for recursion: the children are moved out before their node is
    // destroyed at the end of the pass, so each destructor finds only emptied values.
    std::vector<PropertyValue> pending;
    pending.push_back(std::move(value));
    while (!pending.empty())
    {
        PropertyValue node = std::move(pending.back());
        pending.pop_back();
        for (PropertyValue& child : node.GetArray())
            pending.push_back(std::move(child));
        for (auto& entry : node.GetDictionary())
            pending.push_back(std::move(entry.second));
    }
}
}  // namespace

TEST(Notifications, RemotePayloadsBecomeRecords)
{
    const struct
    {
        const char* name;
        PropertyValue payload;
        const char* alert;
        // Stays true unless an alert dictionary sets "show-view" to false; a plain string alert or
        // a missing one leaves it true.
        bool hasAction;
        int32_t badge;
        const char* sound;
        // True when the payload has a key besides "aps", so both "only aps" and "empty" expect
        // false.
        bool hasUserInfo;
    } cases[] = {
        {"alert as a string", Dict({{"aps", Dict({{"alert", PropertyValue::String("Hello")}})}}), "Hello", true, 0, "",
         false},
        {"alert dictionary",
         Dict({{"aps", Dict({{"alert", Dict({{"body", PropertyValue::String("Body")},
                                             {"show-view", PropertyValue::Boolean(false)}})},
                             {"badge", PropertyValue::Integer(7)},
                             {"sound", PropertyValue::String("chime.caf")}})},
               {"match", PropertyValue::Integer(42)}}),
         "Body", false, 7, "chime.caf", true},
        {"only aps", Dict({{"aps", Dict({{"badge", PropertyValue::Integer(2)}})}}), "", true, 2, "", false},
        {"no aps", Dict({{"user", PropertyValue::String("x")}}), "", true, 0, "", true},
        {"empty", Dict({}), "", true, 0, "", false},
    };
    for (const auto& c : cases)
    {
        // A fresh record for each case, so a field the parser leaves alone shows its default and
        // not the value of the case before.
        RemoteNotificationRecord record;
        ASSERT_TRUE(ParseRemoteNotification(c.payload, record)) << c.name;
        EXPECT_EQ(record.alertBody, c.alert) << c.name;
        EXPECT_EQ(record.hasAction, c.hasAction) << c.name;
        EXPECT_EQ(record.badge, c.badge) << c.name;
        EXPECT_EQ(record.soundName, c.sound) << c.name;
        EXPECT_EQ(record.hasUserInfo, c.hasUserInfo) << c.name;
        if (record.hasUserInfo)
        {
            EXPECT_EQ(record.userInfo.Find("aps"), nullptr) << c.name;
            // The user info is the payload without "aps": in the "alert dictionary" case one entry
            // is left, and 1 + 1 equals the payload's two keys.
            EXPECT_EQ(record.userInfo.GetDictionary().size() + (c.payload.Find("aps") ? 1 : 0),
                      c.payload.GetDictionary().size())
                << c.name;
        }
    }
}

TEST(Notifications, HostilePayloadsAreRefusedWithoutCrashing)
{
    // Ties the helper to the engine's own measure: both count the leaf as a level. A dictionary
    // around this value is therefore exactly one level past the bound, as in the "too deep" case.
    EXPECT_EQ(PropertyValueDepth(Nested(kMaxNotificationPayloadDepth)), kMaxNotificationPayloadDepth);
    const struct
    {
        const char* name;
        PropertyValue payload;
        const char* error;
    } cases[] = {
        {"too deep", Dict({{"deep", Nested(kMaxNotificationPayloadDepth)}}),
         "Remote notification payload is nested too deeply."},
        {"not a dictionary", PropertyValue::Array({}), "Remote notification payload is not a dictionary."},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        // Starting from an empty queue lets the check below show that the refused payload was not
        // added.
        ClearRemoteNotifications();
        EXPECT_FALSE(QueueRemoteNotification(c.payload)) << c.name;
        EXPECT_TRUE(log.Contains(c.error)) << c.name;
        EXPECT_TRUE(GetRemoteNotifications().empty()) << c.name;
    }
    {
        LogCapture log;
        // With its dictionary this chain is 10001 levels deep, so measuring it must not use up the
        // stack before the refusal. It is built outside the table because the table's braces would
        // copy it.
        PropertyValue deep = DeepPayload(10000);
        EXPECT_FALSE(QueueRemoteNotification(deep));
        EXPECT_TRUE(log.Contains("Remote notification payload is nested too deeply."));
        Dismantle(deep);
    }
    // Just within the bound is accepted.
    EXPECT_TRUE(QueueRemoteNotification(Dict({{"deep", Nested(kMaxNotificationPayloadDepth - 1)}})));
    // The dictionary brings the nested levels to exactly the bound. A count of one also shows that
    // the deep payload refused just before was not queued.
    EXPECT_EQ(GetRemoteNotifications().size(), 1u);
    ClearRemoteNotifications();
}

TEST(Notifications, RegistrationState)
{
    ClearRegistrationState();
    // The length is passed explicitly because a token is raw bytes: read as a C string it would
    // end at the zero after the first byte.
    SetDeviceToken(std::string("\x01\x00\xff", 3));
    EXPECT_EQ(GetDeviceToken(), std::string("\x01\x00\xff", 3));
    SetRegistrationError(nullptr);
    // Null and empty texts are replaced, so a failure can be told from the cleared state, where
    // the error text is empty.
    EXPECT_EQ(GetRegistrationError(), "unknown error");
    SetRegistrationError("");
    EXPECT_EQ(GetRegistrationError(), "unknown error");
    SetRegistrationError("no network");
    EXPECT_EQ(GetRegistrationError(), "no network");
    ClearRegistrationState();
    EXPECT_TRUE(GetDeviceToken().empty());
    EXPECT_TRUE(GetRegistrationError().empty());
}

TEST(LocalNotifications, HandleAccessorsFollowTheCalendarTableAndTheBadgeRule)
{
    LocalNotificationHandle* note = NewLocalNotificationHandle();
    ASSERT_NE(note->Get(), nullptr);
    // No calendar set: the current (Gregorian) one.
    EXPECT_EQ(GetRepeatCalendarNumber(*note), 0);
    // The rows depend on their order: 11 and -1 lie outside the table's 0 to 10 and are ignored,
    // so both read back the 10 set by the row before them.
    const struct
    {
        int32_t set;
        int32_t read;
    } calendars[] = {{6, 6}, {10, 10}, {11, 10}, {-1, 10}, {3, 3}};
    for (const auto& c : calendars)
    {
        SetRepeatCalendarNumber(*note, c.set);
        EXPECT_EQ(GetRepeatCalendarNumber(*note), c.read) << c.set;
    }
    // The last row set number 3, and the record stores the calendar as its identifier, not as the
    // number.
    EXPECT_STREQ(note->Get()->repeatCalendar->c_str(), "hebrew");
    // Writing the record directly bypasses the setter's range check; an identifier the table lacks
    // reads as 0, just like an unset calendar.
    note->Mutable()->repeatCalendar = "coptic";  // not in the table
    EXPECT_EQ(GetRepeatCalendarNumber(*note), 0);
    for (int32_t number = 0; number < 11; ++number)
        EXPECT_EQ(CalendarNumberForIdentifier(CalendarIdentifierForNumber(number)), number);
    EXPECT_EQ(CalendarIdentifierForNumber(11), nullptr);

    // A negative badge is stored as 0.
    SetApplicationIconBadgeNumber(*note, -3);
    EXPECT_EQ(note->Get()->applicationIconBadgeNumber, 0);
    SetApplicationIconBadgeNumber(*note, 4);
    EXPECT_EQ(note->Get()->applicationIconBadgeNumber, 4);
    DestroyLocalNotificationHandle(note);

    // An empty cell is inert.
    LocalNotificationHandle empty;
    // A default-constructed handle holds no notification, so the setters and the scheduling call
    // must do nothing and the getter must fall back to 0.
    SetRepeatCalendarNumber(empty, 2);
    SetApplicationIconBadgeNumber(empty, 2);
    EXPECT_EQ(GetRepeatCalendarNumber(empty), 0);
    ScheduleLocalNotification(empty);
    // Outside the application loop the schedule is empty and nothing is received.
    EXPECT_TRUE(GetScheduledLocalNotifications().empty());
    // With nothing received, index 0 is already past the end; it gives null, as the negative index
    // does.
    EXPECT_EQ(GetLocalNotification(0), nullptr);
    EXPECT_EQ(GetLocalNotification(-1), nullptr);
}

namespace LocalNotificationLoop
{
// Filled by the delegate's callbacks while the application runs and read by the test after Run
// returns.
std::vector<std::string> g_Log;

// Schedules through the platform side at launch, queues what it receives as the shell's delegate
// does, and reads and clears the queue in its frames.
struct Delegate final : uikit::ApplicationDelegate
{
    std::unique_ptr<uikit::DisplayLink> link;
    int frames = 0;

    bool DidFinishLaunching() override
    {
        uikit::PlatformApplication& app = uikit::PlatformApplication::Get();
        LocalNotificationHandle* note = NewLocalNotificationHandle();
        note->Mutable()->alertBody = "wake up";
        note->Mutable()->fireDate = CurrentNotificationDate() + 0.03;
        note->Mutable()->userInfo = PropertyValue::Dictionary({{"level", PropertyValue::Integer(3)}});
        ScheduleLocalNotification(*note);
        // The handle is the scripts': the schedule keeps its own copy.
        DestroyLocalNotificationHandle(note);
        // Runs after the scripts' handle is gone, so what it reads comes from the schedule's copy.
        LogSharedReads(app);
        RegisterForNotifications(7, true);
        // A badge other than zero to start from, so that the "badge 0" logged in frame 3 must come
        // from a later change.
        app.SetApplicationIconBadgeNumber(5);
        // The application receives only the bare pointer, so the delegate has to keep the link
        // alive. The second argument comes back to Frame as self.
        link = std::make_unique<uikit::DisplayLink>(&Frame, this, app.GetDisplayLinkMode(), app.GetClock());
        app.AddDisplayLink(link.get());
        return true;
    }
    void DidReceiveLocalNotification(const uikit::LocalNotification& notification) override
    {
        QueueReceivedLocalNotification(notification);
    }
    // Handles read from the schedule share its records until one is written: each write is the
    // handle's own; another handle, the next read and the schedule keep what was scheduled.
    static void LogSharedReads(uikit::PlatformApplication& app)
    {
        std::vector<LocalNotificationHandle*> first = GetScheduledLocalNotifications();
        std::vector<LocalNotificationHandle*> second = GetScheduledLocalNotifications();
        // Without this guard the indexing below would read past an empty list; the logged line
        // makes the final comparison fail instead.
        if (first.size() != 1 || second.size() != 1)
            return g_Log.push_back("not shared");
        first[0]->Mutable()->alertBody = "changed";
        SetApplicationIconBadgeNumber(*second[0], 9);
        std::vector<LocalNotificationHandle*> third = GetScheduledLocalNotifications();
        const auto text = [](const LocalNotificationHandle* handle) {
            return handle->Get()->alertBody.value_or("") + "/" + std::to_string(handle->Get()->applicationIconBadgeNumber);
        };
        // The expected line is "changed/0 wake up/9 wake up/0 wake up": each of the first two
        // handles shows only its own write, while the third, read after both writes, and the
        // application's record show neither.
        g_Log.push_back("read " + text(first[0]) + " " + text(second[0]) + " " + text(third[0]) + " " +
                        app.GetScheduledLocalNotifications()[0].alertBody.value_or(""));
        // Each read of the schedule returns new handles that belong to the caller, so all three
        // lists are destroyed.
        for (const auto* handles : {&first, &second, &third})
            for (LocalNotificationHandle* handle : *handles)
                DestroyLocalNotificationHandle(handle);
    }
    void DidRegisterForRemoteNotifications(const std::string& token) override { SetDeviceToken(token); }

    static void Frame(void* self)
    {
        auto& d = *static_cast<Delegate*>(self);
        ++d.frames;
        std::vector<LocalNotificationHandle*> scheduled = GetScheduledLocalNotifications();
        std::string line = "frame " + std::to_string(d.frames) + " scheduled " + std::to_string(scheduled.size()) +
                           " received " + std::to_string(GetLocalNotificationCount());
        for (LocalNotificationHandle* handle : scheduled)
            DestroyLocalNotificationHandle(handle);
        // Null while nothing is queued, so frames 1, 2 and 4 log only the counts.
        if (LocalNotificationHandle* received = GetLocalNotification(0))
        {
            const PropertyValue* level = received->Get()->userInfo->Find("level");
            line += " " + received->Get()->alertBody.value_or("") + " level " +
                    std::to_string(level != nullptr ? level->GetInteger() : -1);
            DestroyLocalNotificationHandle(received);
            // The counts in this frame's line were taken before the clearing, so frame 3 still
            // logs "received 1" and frame 4 logs 0.
            ClearLocalNotifications();
            line += " badge " + std::to_string(uikit::PlatformApplication::Get().GetApplicationIconBadgeNumber());
        }
        g_Log.push_back(line);
        // Frame 4 is the first to see the cleared queue; stopping there lets Run return to the
        // test.
        if (d.frames == 4)
            uikit::PlatformApplication::Get().Stop();
    }
};

uikit::ApplicationDelegate* Make() { return new Delegate(); }
}  // namespace LocalNotificationLoop

TEST(LocalNotifications, AScheduledNotificationIsReceivedAtItsDateReadAndCleared)
{
    ClearRegistrationState();
    uikit::RegisterDelegateClass("LocalNotificationLoop", &LocalNotificationLoop::Make);
    uikit::ApplicationOptions options;
    // Frame times follow the frame count here: frame 2 at about 0.017 s is still before the date,
    // and frame 3 at about 0.033 s is past it.
    options.mode = uikit::DisplayLinkMode::Manual;
    options.startDate = 5000;
    ASSERT_EQ(uikit::PlatformApplication::Run(std::move(options), "LocalNotificationLoop"), 0);
    // Frame n runs at (n - 1) / 60 s: the date of 0.03 s has passed at frame 3.
    const std::vector<std::string> expected = {
        "read changed/0 wake up/9 wake up/0 wake up",
        "frame 1 scheduled 1 received 0",
        "frame 2 scheduled 1 received 0",
        "frame 3 scheduled 0 received 1 wake up level 3 badge 0",
        "frame 4 scheduled 0 received 0",
    };
    EXPECT_EQ(LocalNotificationLoop::g_Log, expected);
    EXPECT_EQ(GetDeviceToken(), uikit::kRemoteNotificationTestToken);
    // Unregistering must also drop the token that the delegate stored during the run.
    UnregisterForRemoteNotifications();
    EXPECT_TRUE(GetDeviceToken().empty());
}
