#include "Runtime/Platform/Notifications.h"

#include <utility>

#include "Runtime/Core/Startup/Log.h"

namespace
{
struct NotificationQueues
{
    std::vector<RemoteNotificationRecord> remote;
    std::string deviceToken;
    std::string registrationError;
};

NotificationQueues& Queues()
{
    static NotificationQueues s_Queues;
    return s_Queues;
}
}  // namespace

int32_t PropertyValueDepth(const uikit::PropertyValue& value)
{
    // Only containers are pushed; scalars count where they are met.
    std::vector<std::pair<const uikit::PropertyValue*, int32_t>> pending{{&value, 1}};
    int32_t deepest = 1;
    const auto visit = [&](const uikit::PropertyValue& child, int32_t depth) {
        deepest = depth > deepest ? depth : deepest;
        if (child.GetKind() == uikit::PropertyValue::Kind::Array || child.GetKind() == uikit::PropertyValue::Kind::Dictionary)
            pending.emplace_back(&child, depth);
    };
    while (!pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->GetKind() == uikit::PropertyValue::Kind::Array)
            for (const uikit::PropertyValue& child : node->GetArray())
                visit(child, depth + 1);
        else
            for (const auto& entry : node->GetDictionary())
                visit(entry.second, depth + 1);
    }
    return deepest;
}

bool ParseRemoteNotification(const uikit::PropertyValue& payload, RemoteNotificationRecord& record)
{
    record = RemoteNotificationRecord();
    if (payload.GetKind() != uikit::PropertyValue::Kind::Dictionary)
    {
        ErrorString("Remote notification payload is not a dictionary.");
        return false;
    }
    if (PropertyValueDepth(payload) > kMaxNotificationPayloadDepth)
    {
        ErrorString("Remote notification payload is nested too deeply.");
        return false;
    }
    for (const auto& [key, value] : payload.GetDictionary())
    {
        if (key != "aps")
        {
            if (!record.hasUserInfo)
            {
                record.userInfo = uikit::PropertyValue::Dictionary();
                record.hasUserInfo = true;
            }
            // The payload's keys come sorted: each one goes to the end.
            auto& userInfo = record.userInfo.GetDictionary();
            userInfo.emplace_hint(userInfo.end(), key, value);
            continue;
        }
        if (const uikit::PropertyValue* alert = value.Find("alert"))
        {
            if (alert->GetKind() == uikit::PropertyValue::Kind::Dictionary)
            {
                const uikit::PropertyValue* body = alert->Find("body");
                if (body != nullptr && body->GetKind() == uikit::PropertyValue::Kind::String)
                    record.alertBody = body->GetString();
                if (const uikit::PropertyValue* show = alert->Find("show-view"))
                    record.hasAction = show->GetInteger() != 0;
            }
            else if (alert->GetKind() == uikit::PropertyValue::Kind::String)
                record.alertBody = alert->GetString();
        }
        const uikit::PropertyValue* badge = value.Find("badge");
        if (badge != nullptr && (badge->GetKind() == uikit::PropertyValue::Kind::Integer ||
                                 badge->GetKind() == uikit::PropertyValue::Kind::Boolean))
            record.badge = static_cast<int32_t>(badge->GetInteger());
        else if (badge != nullptr && badge->GetKind() == uikit::PropertyValue::Kind::Real)
            record.badge = static_cast<int32_t>(badge->GetReal());
        const uikit::PropertyValue* sound = value.Find("sound");
        if (sound != nullptr && sound->GetKind() == uikit::PropertyValue::Kind::String)
            record.soundName = sound->GetString();
    }
    return true;
}

bool QueueRemoteNotification(const uikit::PropertyValue& payload)
{
    RemoteNotificationRecord record;
    if (!ParseRemoteNotification(payload, record))
        return false;
    Queues().remote.push_back(std::move(record));
    return true;
}

const std::vector<RemoteNotificationRecord>& GetRemoteNotifications() { return Queues().remote; }
void ClearRemoteNotifications() { Queues().remote.clear(); }

void SetDeviceToken(const std::string& token) { Queues().deviceToken = token; }
const std::string& GetDeviceToken() { return Queues().deviceToken; }

void SetRegistrationError(const char* description)
{
    Queues().registrationError = description != nullptr && description[0] != 0 ? description : "unknown error";
}
const std::string& GetRegistrationError() { return Queues().registrationError; }

void ClearRegistrationState()
{
    Queues().deviceToken.clear();
    Queues().registrationError.clear();
}
