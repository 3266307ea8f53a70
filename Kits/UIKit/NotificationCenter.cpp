/*
 * Delivers posts synchronously from a list of registered observers, each known by a token from a
 * rising counter. Post walks a copy of the list but checks the live one before each call, and it
 * saves and restores the current user info so that posts can nest.
 */
#include "Kits/UIKit/NotificationCenter.h"

#include <algorithm>

namespace uikit
{
NotificationCenter& NotificationCenter::Default()
{
    static NotificationCenter center;
    return center;
}

uint64_t NotificationCenter::AddObserver(const char* name, Observer observer, void* userData)
{
    const uint64_t token = m_NextToken++;
    m_Entries.push_back({token, name, observer, userData});
    return token;
}

void NotificationCenter::RemoveObserver(uint64_t token)
{
    // An unknown token, or one already removed, matches nothing and leaves the list as it was.
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.token == token; }),
                    m_Entries.end());
}

int32_t NotificationCenter::Post(const char* name, const char* payload, const PropertyValue* userInfo)
{
    // A copy, because an observer that registers another can reallocate m_Entries while the loop
    // runs.
    const std::vector<Entry> snapshot = m_Entries;
    // A post from inside an observer has its own user info; the outer one comes back after it.
    const PropertyValue* outer = m_UserInfo;
    m_UserInfo = userInfo;
    int32_t called = 0;
    for (const Entry& entry : snapshot)
    {
        if (entry.name != name)
            continue;
        const bool stillThere = std::any_of(m_Entries.begin(), m_Entries.end(),
                                            [&](const Entry& e) { return e.token == entry.token; });
        if (!stillThere)
            continue;
        entry.observer(name, payload != nullptr ? payload : "", entry.userData);
        ++called;
    }
    m_UserInfo = outer;
    return called;
}
}  // namespace uikit
