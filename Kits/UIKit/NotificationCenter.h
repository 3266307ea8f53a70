#pragma once
// A synchronous notification hub: observers register for a name and Post calls each observer of
// that name at once, in registration order, on the posting thread. A post may carry a user-info
// dictionary, which its observers read with CurrentUserInfo while they are called.
//
//     const uint64_t token = NotificationCenter::Default().AddObserver("kVexraDidReceiveLocalNotification", &OnNote, self);
//     NotificationCenter::Default().Post("kVexraDidReceiveLocalNotification", "payload");
//     NotificationCenter::Default().RemoveObserver(token);
//
// An observer may add or remove observers while it is called: the post works on the list as it
// was when it began, skipping observers removed meanwhile. Main thread only; no locks.
#include <cstdint>
#include <string>
#include <vector>

#include "Kits/UIKit/PropertyList.h"

namespace uikit
{
class NotificationCenter
{
public:
    using Observer = void (*)(const char* name, const char* payload, void* userData);

    static NotificationCenter& Default();

    uint64_t AddObserver(const char* name, Observer observer, void* userData);
    void RemoveObserver(uint64_t token);
    // Returns the number of observers called.
    int32_t Post(const char* name, const char* payload = "", const PropertyValue* userInfo = nullptr);
    // The user info of the post being delivered: null outside a post or when it carries none.
    const PropertyValue* CurrentUserInfo() const { return m_UserInfo; }

private:
    struct Entry
    {
        uint64_t token;
        std::string name;
        Observer observer;
        void* userData;
    };
    std::vector<Entry> m_Entries;
    uint64_t m_NextToken = 1;
    const PropertyValue* m_UserInfo = nullptr;
};
}  // namespace uikit
