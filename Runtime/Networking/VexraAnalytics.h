#pragma once
// The engine's analytics object as the scripts' analytics bindings reach it: custom events built
// key by key, the analytics object with its reference count and its sends, and the manager that
// hands it out. A least form: the online services (the analytics manager in the manager table, event
// sizes and limits, the sending itself) complete these in place under the same names.
//
//     UserCustomEvent event("level_up");
//     event.AddInt("level", 5);                       // a key already present is not added again
//     if (VexraAnalyticsManager* manager = GetVexraAnalyticsManagerPtr())
//         if (VexraAnalytics* analytics = manager->GetAnalytics())
//             analytics->SendCustomEvent(event);      // an analytics result code
//
// Main thread. Without a manager (the state until the online services land) there is no
// analytics object and the bindings answer 1 to every send.
#include <atomic>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class UserCustomEvent
{
public:
    using Value = std::variant<std::string, bool, int32_t, uint32_t, int64_t, double>;
    struct Parameter
    {
        std::string key;
        Value value;
    };

    explicit UserCustomEvent(std::string name) : m_Name(std::move(name)) {}
    const std::string& GetName() const { return m_Name; }
    // Each adds (key, value) and answers true, or answers false when the key is already present.
    bool AddString(const std::string& key, const std::string& value) { return Add(key, value); }
    bool AddBool(const std::string& key, bool value) { return Add(key, value); }
    bool AddInt(const std::string& key, int32_t value) { return Add(key, value); }
    bool AddUInt32(const std::string& key, uint32_t value) { return Add(key, value); }
    bool AddInt64(const std::string& key, int64_t value) { return Add(key, value); }
    bool AddDouble(const std::string& key, double value) { return Add(key, value); }
    // In the order they were added.
    const std::vector<Parameter>& GetParameters() const { return m_Parameters; }

private:
    bool Add(const std::string& key, Value value);

    std::string m_Name;
    std::vector<Parameter> m_Parameters;
};

// Made with one reference, which its maker owns; Release at zero destroys it.
class VexraAnalytics
{
public:
    VexraAnalytics() = default;
    VexraAnalytics(const VexraAnalytics&) = delete;
    VexraAnalytics& operator=(const VexraAnalytics&) = delete;

    void AddRef() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetReferenceCount() const { return m_References.load(std::memory_order_relaxed); }

    // Analytics result codes: 0 sent; the sending itself comes with the online services (until then
    // each answers 0 and sends nothing).
    virtual int32_t Transaction(const std::string& productId, const std::string& currency,
                                const std::string& receiptPurchaseData, const std::string& signature,
                                bool usingPurchaseService, double amount);
    virtual int32_t SendCustomEventName(const std::string& name);
    virtual int32_t SendCustomEvent(const UserCustomEvent& event);

protected:
    virtual ~VexraAnalytics() = default;

private:
    std::atomic<int32_t> m_References{1};
};

class VexraAnalyticsManager
{
public:
    virtual ~VexraAnalyticsManager() = default;
    // The analytics object, created on first use, or null. The manager keeps its own reference.
    virtual VexraAnalytics* GetAnalytics() = 0;
};

// The analytics manager, or null (no manager is made yet: null unless one was set).
VexraAnalyticsManager* GetVexraAnalyticsManagerPtr();
// Main thread, before scripts run or after they stop (tests, the benchmark): the manager the
// bindings find; null for none. The caller keeps ownership.
void SetVexraAnalyticsManager(VexraAnalyticsManager* manager);
