#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Platform/Notifications.h"

using uikit::PropertyValue;

namespace
{
PropertyValue Dict(std::map<std::string, PropertyValue> entries) { return PropertyValue::Dictionary(std::move(entries)); }

PropertyValue Nested(int32_t levels)
{
    PropertyValue value = PropertyValue::String("leaf");
    for (int32_t i = 1; i < levels; ++i)
    {
        std::vector<PropertyValue> items;
        items.push_back(std::move(value));
        value = PropertyValue::Array(std::move(items));
    }
    return value;
}

PropertyValue DeepPayload(int32_t levels)
{
    PropertyValue payload = PropertyValue::Dictionary();
    payload.GetDictionary().emplace("deep", Nested(levels));
    return payload;
}

// Takes a chain apart from the top, so that no destructor recurses through all its levels.
void Dismantle(PropertyValue& value)
{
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
        bool hasAction;
        int32_t badge;
        const char* sound;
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
            EXPECT_EQ(record.userInfo.GetDictionary().size() + (c.payload.Find("aps") ? 1 : 0),
                      c.payload.GetDictionary().size())
                << c.name;
        }
    }
}

TEST(Notifications, HostilePayloadsAreRefusedWithoutCrashing)
{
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
        ClearRemoteNotifications();
        EXPECT_FALSE(QueueRemoteNotification(c.payload)) << c.name;
        EXPECT_TRUE(log.Contains(c.error)) << c.name;
        EXPECT_TRUE(GetRemoteNotifications().empty()) << c.name;
    }
    {
        LogCapture log;
        PropertyValue deep = DeepPayload(10000);
        EXPECT_FALSE(QueueRemoteNotification(deep));
        EXPECT_TRUE(log.Contains("Remote notification payload is nested too deeply."));
        Dismantle(deep);
    }
    // Just within the bound is accepted.
    EXPECT_TRUE(QueueRemoteNotification(Dict({{"deep", Nested(kMaxNotificationPayloadDepth - 1)}})));
    EXPECT_EQ(GetRemoteNotifications().size(), 1u);
    ClearRemoteNotifications();
}

TEST(Notifications, RegistrationState)
{
    ClearRegistrationState();
    SetDeviceToken(std::string("\x01\x00\xff", 3));
    EXPECT_EQ(GetDeviceToken(), std::string("\x01\x00\xff", 3));
    SetRegistrationError(nullptr);
    EXPECT_EQ(GetRegistrationError(), "unknown error");
    SetRegistrationError("");
    EXPECT_EQ(GetRegistrationError(), "unknown error");
    SetRegistrationError("no network");
    EXPECT_EQ(GetRegistrationError(), "no network");
    ClearRegistrationState();
    EXPECT_TRUE(GetDeviceToken().empty());
    EXPECT_TRUE(GetRegistrationError().empty());
}
