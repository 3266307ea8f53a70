#pragma once
// The engine's analytics object as the scripts' analytics classes reach it: custom events built
// key by key and sized as they grow, transactions, the limits of the remote "analytics" section
// (name size, parameters, their size, events per hour with its "customLimitReached" and
// "customLimitResumed" reports), and the analytics manager (class 303, manager slot 21) that makes
// the object at the first session start and hands it to the bindings.
//
//     UserCustomEvent event("level_up");
//     event.AddInt("level", 5);                       // a key already present is not added again
//     if (VexraAnalyticsProvider* provider = GetVexraAnalyticsManagerPtr())
//         if (VexraAnalytics* analytics = provider->GetAnalytics())
//             analytics->SendCustomEvent(event);      // an AnalyticsResultCode
//
// Main thread, except Release (atomic, any thread); the limits may be rewritten by the
// configuration's reader on the analytics worker (they are atomics).
#include <atomic>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "Runtime/Networking/CloudWebService/CloudServiceEvent.h"
#include "Runtime/Networking/Connect/LifecycleEvents.h"
#include "Runtime/Networking/Connect/RemoteConfig.h"
#include "Runtime/Objects/GameManager.h"

namespace VexraEngine
{
namespace Connect
{
class VexraConnectClient;
}
}  // namespace VexraEngine

enum AnalyticsResultCode : int32_t
{
    kResultOk = 0,
    kResultNoNativeObject = 1,
    kResultDisabled = 2,
    kResultTooManyParameters = 3,
    kResultTooLarge = 4,
    kResultHourlyLimit = 5,
    kResultInvalidTransaction = 6,
};

// Event "custom", flags 0: the name and the parameters in the order they were added, written as
// "name" and "custom_params". Each parameter counts its key's byte length plus 4 (int, uint32),
// 8 (int64, double), 1 (bool) or the value's byte length (string) towards the total size.
class UserCustomEvent : public VexraEngine::CloudWebService::CloudServiceEvent
{
public:
    using Value = std::variant<std::string, bool, int32_t, uint32_t, int64_t, double>;
    struct Parameter
    {
        std::string key;
        Value value;
    };

    explicit UserCustomEvent(std::string name);
    // The custom event's own name (the record's event name is "custom").
    const std::string& GetName() const { return m_Name; }
    // Each adds (key, value) and answers true, or answers false when the key is already present.
    bool AddString(const std::string& key, const std::string& value) { return Add(key, value, value.size()); }
    bool AddBool(const std::string& key, bool value) { return Add(key, value, 1); }
    bool AddInt(const std::string& key, int32_t value) { return Add(key, value, 4); }
    bool AddUInt32(const std::string& key, uint32_t value) { return Add(key, value, 4); }
    bool AddInt64(const std::string& key, int64_t value) { return Add(key, value, 8); }
    bool AddDouble(const std::string& key, double value) { return Add(key, value, 8); }
    // In the order they were added.
    const std::vector<Parameter>& GetParameters() const { return m_Parameters; }
    uint64_t GetItemCount() const { return m_Parameters.size(); }
    uint64_t GetTotalSize() const { return m_TotalSize; }

    void Write(JsonTextWriter& writer) const override;

private:
    bool Add(const std::string& key, Value value, size_t valueSize);

    std::string m_Name;
    std::vector<Parameter> m_Parameters;
    uint64_t m_TotalSize = 0;
};

// Event "transaction", flags 1.
class TransactionEvent : public VexraEngine::CloudWebService::CloudServiceEvent
{
public:
    TransactionEvent() : CloudServiceEvent("transaction", 1) {}
    void Write(JsonTextWriter& writer) const override;
    std::string productId, currency, receiptData, receiptSignature;
    double amount = 0.0;
    uint64_t transactionId = 0;
    bool usesPurchaseService = false;
};

// Event "customLimitReached": the hourly limit and where in the hour it was reached.
class CustomLimitReachedEvent : public VexraEngine::CloudWebService::CloudServiceEvent
{
public:
    CustomLimitReachedEvent() : CloudServiceEvent("customLimitReached", 0) {}
    void Write(JsonTextWriter& writer) const override;
    uint32_t limit = 0;
    uint64_t elapsedMs = 0, remainingMs = 0;
};

// Event "customLimitResumed": the custom events the limit dropped.
class CustomLimitResumedEvent : public VexraEngine::CloudWebService::CloudServiceEvent
{
public:
    CustomLimitResumedEvent() : CloudServiceEvent("customLimitResumed", 0) {}
    void Write(JsonTextWriter& writer) const override;
    uint32_t droppedEvents = 0;
};

inline constexpr uint64_t kCustomEventWindowMs = 3600000;

// Made with one reference, which its maker owns; Release at zero destroys it. Without a client
// (the bindings' tests derive from it) nothing is queued and the hourly window is its own.
class VexraAnalytics
{
public:
    using WallClock = uint64_t (*)();
    explicit VexraAnalytics(VexraEngine::Connect::VexraConnectClient* client = nullptr);
    VexraAnalytics(const VexraAnalytics&) = delete;
    VexraAnalytics& operator=(const VexraAnalytics&) = delete;

    void AddRef() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetReferenceCount() const { return m_References.load(std::memory_order_relaxed); }

    // Changes the client's analytics use count with the flag.
    void SetEnabled(bool enabled);
    // The remote switch and the object's own.
    virtual bool IsEnabled() const;
    // The "analytics" section reader on the client's listeners and the client's appRunning timer;
    // Unregister undoes them (both idempotent).
    void Register();
    void Unregister();

    virtual int32_t Transaction(const std::string& productId, const std::string& currency,
                                const std::string& receiptPurchaseData, const std::string& signature,
                                bool usingPurchaseService, double amount);
    virtual int32_t SendCustomEventName(const std::string& name);
    virtual int32_t SendCustomEvent(const UserCustomEvent& event);
    // A scene of the build was loaded: "vexra.sceneLoad" with its name, index and the build's
    // scene count, without the limits.
    void OnSceneLoaded(const std::string& sceneName, int32_t buildIndex, uint32_t totalLevels);

    VexraEngine::Connect::AnalyticsConfig& GetConfig() { return m_Config; }
    uint32_t GetDroppedEvents() const { return m_DroppedEvents; }
    void SetWallClock(WallClock clock) { m_WallClock = clock; }

protected:
    virtual ~VexraAnalytics();
    // Hands an accepted event to the client's queue (posting flags 0).
    virtual void Queue(const VexraEngine::CloudWebService::CloudServiceEvent& event);

private:
    static void ReadSection(const void* userData, const char* section, const VexraEngine::Connect::ConfigSection& root);
    bool TakeHourlySlot();

    std::atomic<int32_t> m_References{1};
    VexraEngine::Connect::VexraConnectClient* m_Client;
    bool m_Registered = false;
    bool m_Enabled = false;
    uint32_t m_DroppedEvents = 0;
    VexraEngine::Connect::RemoteConfigListeners* m_Listeners = nullptr;
    VexraEngine::Connect::AnalyticsConfig m_Config;
    VexraEngine::Connect::PersistentValues m_OwnWindow;  // without a client
    WallClock m_WallClock;
};

// What the bindings ask for the analytics object.
class VexraAnalyticsProvider
{
public:
    virtual ~VexraAnalyticsProvider() = default;
    // The analytics object, created on first use, or null. The provider keeps its own reference.
    virtual VexraAnalytics* GetAnalytics() = 0;
};

// Class 303, manager slot 21: no stored fields. It makes the analytics object (with the player's
// connect client) at the first session start or the first GetAnalytics.
class VexraAnalyticsManager : public GlobalGameManager, public VexraAnalyticsProvider
{
    VEXRA_DECLARE_OBJECT_CLASS(VexraAnalyticsManager, GlobalGameManager)
public:
    VexraAnalyticsManager(MemoryLabel label, ObjectCreationMode mode);
    ~VexraAnalyticsManager() override;
    void AwakeFromLoad(AwakeFromLoadMode) override {}
    VexraAnalytics* GetAnalytics() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

private:
    static void SessionStateChanged(const void* self, int32_t state, uint64_t sessionId, uint64_t elapsedMs);
    VexraAnalytics* m_Analytics = nullptr;
};

// The provider the bindings find: the one set for tests, else slot 21's manager, else null.
VexraAnalyticsProvider* GetVexraAnalyticsManagerPtr();
// Main thread, before scripts run or after they stop (tests, the benchmark): the provider the
// bindings find instead of slot 21's; null: slot 21's again. The caller keeps ownership.
void SetVexraAnalyticsManager(VexraAnalyticsProvider* manager);
