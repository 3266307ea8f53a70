#include "Runtime/Networking/VexraAnalytics.h"

#include <algorithm>

#include "Runtime/Core/Startup/Assert.h"

namespace
{
constinit VexraAnalyticsManager* g_Manager = nullptr;
}

bool UserCustomEvent::Add(const std::string& key, Value value)
{
    const bool present = std::any_of(m_Parameters.begin(), m_Parameters.end(),
                                     [&](const Parameter& parameter) { return parameter.key == key; });
    if (present)
        return false;
    m_Parameters.push_back(Parameter{key, std::move(value)});
    return true;
}

void VexraAnalytics::Release()
{
    const int32_t before = m_References.fetch_sub(1, std::memory_order_acq_rel);
    VEXRA_ASSERT(before > 0);
    if (before == 1)
        delete this;
}

int32_t VexraAnalytics::Transaction(const std::string&, const std::string&, const std::string&, const std::string&,
                                    bool, double)
{
    return 0;
}

int32_t VexraAnalytics::SendCustomEventName(const std::string&)
{
    return 0;
}

int32_t VexraAnalytics::SendCustomEvent(const UserCustomEvent&)
{
    return 0;
}

VexraAnalyticsManager* GetVexraAnalyticsManagerPtr()
{
    return g_Manager;
}

void SetVexraAnalyticsManager(VexraAnalyticsManager* manager)
{
    g_Manager = manager;
}
