/*
 * Builds analytics events and passes the accepted ones to the connect client. Custom events go
 * through the limits of the remote configuration and then an hourly window, while transactions and
 * scene loads skip both and are queued directly. The manager makes the analytics object on first
 * use and holds its first reference; bindings reach it through the provider lookup at the end.
 * Creation is followed by Register, which subscribes the object to configuration changes, and
 * destruction undoes that subscription before the object's memory goes.
 */
#include "Runtime/Networking/VexraAnalytics.h"

#include <algorithm>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/Json/JsonTextWriter.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
using VexraEngine::CloudWebService::CloudServiceEvent;
using VexraEngine::Connect::ConfigSection;
using VexraEngine::Connect::GenerateRandomId;
using VexraEngine::Connect::GetConnectClient;
using VexraEngine::Connect::GetWallClockMs;
using VexraEngine::Connect::PersistentValues;
using VexraEngine::Connect::ReadAnalyticsSection;
using VexraEngine::Connect::VexraConnectClient;

// Consulted before the manager slot while it is set. It is a plain pointer that owns nothing, so
// whoever set it must clear it before destroying the provider.
constinit VexraAnalyticsProvider* g_Provider = nullptr;

// The case numbers are the positions of the alternatives in UserCustomEvent::Value. Reordering
// that variant without changing them makes std::get throw for a mismatched type.
void WriteParameter(JsonTextWriter& writer, const UserCustomEvent::Value& value)
{
    switch (value.index())
    {
        case 0:
        {
            const std::string& text = std::get<std::string>(value);
            writer.String(text.data(), text.size());
            break;
        }
        case 1: writer.Bool(std::get<bool>(value)); break;
        case 2: writer.Int(std::get<int32_t>(value)); break;
        case 3: writer.Uint(std::get<uint32_t>(value)); break;
        // Written as its unsigned 64-bit number: a negative value as its two's complement.
        case 4: writer.Uint64(static_cast<uint64_t>(std::get<int64_t>(value))); break;
        default: writer.Double(std::get<double>(value)); break;
    }
}

void WriteText(JsonTextWriter& writer, const char* key, const std::string& text)
{
    writer.Key(key);
    writer.String(text.data(), text.size());
}
}  // namespace

UserCustomEvent::UserCustomEvent(std::string name) : CloudServiceEvent("custom", 0), m_Name(std::move(name)) {}

// A duplicate key is refused before the size is touched, so the first value stays and the total
// counts stored parameters only. Adding "level" as an int to an empty event gives 5 + 4 = 9 bytes.
bool UserCustomEvent::Add(const std::string& key, Value value, size_t valueSize)
{
    const bool present = std::any_of(m_Parameters.begin(), m_Parameters.end(),
                                     [&](const Parameter& parameter) { return parameter.key == key; });
    if (present)
        return false;
    m_TotalSize += key.size() + valueSize;
    if (m_Parameters.empty())
        m_Parameters.reserve(16);  // the default limit is 10: no growth on the way
    m_Parameters.push_back(Parameter{key, std::move(value)});
    return true;
}

// An event without parameters has no "custom_params" key at all, rather than an empty object.
void UserCustomEvent::Write(JsonTextWriter& writer) const
{
    CloudServiceEvent::Write(writer);
    WriteText(writer, "name", m_Name);
    if (m_Parameters.empty())
        return;
    writer.Key("custom_params");
    writer.StartObject();
    for (const Parameter& parameter : m_Parameters)
    {
        writer.Key(parameter.key.data(), parameter.key.size());
        WriteParameter(writer, parameter.value);
    }
    writer.EndObject();
}

// The "receipt" object appears only if the data or the signature is present, and then holds just
// the parts that are not empty.
void TransactionEvent::Write(JsonTextWriter& writer) const
{
    CloudServiceEvent::Write(writer);
    WriteText(writer, "productid", productId);
    writer.Key("amount");
    writer.Double(amount);
    WriteText(writer, "currency", currency);
    writer.Key("transactionid");
    writer.Uint64(transactionId);
    writer.Key("iap_service");
    writer.Bool(usesPurchaseService);
    if (receiptData.empty() && receiptSignature.empty())
        return;
    writer.Key("receipt");
    writer.StartObject();
    if (!receiptData.empty())
        WriteText(writer, "data", receiptData);
    if (!receiptSignature.empty())
        WriteText(writer, "signature", receiptSignature);
    writer.EndObject();
}

void CustomLimitReachedEvent::Write(JsonTextWriter& writer) const
{
    CloudServiceEvent::Write(writer);
    writer.Key("limit");
    writer.Uint(limit);
    writer.Key("time_remaining_in_msec");
    writer.Uint64(elapsedMs);
    writer.Key("limit_reached_in_msec");
    writer.Uint64(remainingMs);
}

void CustomLimitResumedEvent::Write(JsonTextWriter& writer) const
{
    CloudServiceEvent::Write(writer);
    writer.Key("dropped_events");
    writer.Uint(droppedEvents);
}

// Enabling here adds one to the client's analytics use count; the destructor's SetEnabled(false)
// takes it back.
VexraAnalytics::VexraAnalytics(VexraConnectClient* client) : m_Client(client), m_WallClock(&GetWallClockMs)
{
    SetEnabled(true);
}

VexraAnalytics::~VexraAnalytics()
{
    // The configuration reader was registered with a raw pointer to this object, so it has to go
    // while the object is still whole.
    Unregister();
    SetEnabled(false);
}

void VexraAnalytics::Release()
{
    const int32_t before = m_References.fetch_sub(1, std::memory_order_acq_rel);
    VEXRA_ASSERT(before > 0);
    // fetch_sub returns the count from before the call, so 1 marks the last reference.
    if (before == 1)
        delete this;
}

void VexraAnalytics::SetEnabled(bool enabled)
{
    // Without this test a repeated call would move the client's use count twice for one object.
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    if (m_Client != nullptr)
        m_Client->AdjustAnalyticsUseCount(enabled ? 1 : -1);
}

bool VexraAnalytics::IsEnabled() const
{
    return m_Enabled && m_Config.enabled.load();
}

void VexraAnalytics::ReadSection(const void* userData, const char*, const ConfigSection& root)
{
    ReadAnalyticsSection(root, static_cast<VexraAnalytics*>(const_cast<void*>(userData))->m_Config);
}

void VexraAnalytics::Register()
{
    if (m_Registered || m_Client == nullptr)
        return;
    m_Registered = true;
    // The reference taken here keeps the listeners valid until Unregister, which needs them to
    // remove the reader.
    if (m_Listeners == nullptr)
    {
        m_Listeners = &m_Client->GetRemoteConfigListeners();
        m_Listeners->AddRef();
    }
    m_Client->SetAppRunningTimerEnabled(true);
    if (!m_Config.readerRegistered)
        m_Config.readerRegistered = m_Listeners->Register("analytics", &ReadSection, this);
}

void VexraAnalytics::Unregister()
{
    if (!m_Registered)
        return;
    m_Registered = false;
    if (m_Listeners != nullptr)
    {
        if (m_Config.readerRegistered)
            m_Listeners->Unregister("analytics", &ReadSection, this);
        m_Config.readerRegistered = false;
        // The client owns the listeners and holds the first reference: never the last here.
        m_Listeners->Release();
        m_Listeners = nullptr;
    }
}

// Without a client the event is dropped silently, and the senders still return kResultOk. A
// derived class can override this to receive the accepted events.
void VexraAnalytics::Queue(const CloudServiceEvent& event)
{
    if (m_Client != nullptr)
        m_Client->SendEvent(event, 0);
}

// Counts in a fixed window that begins with an accepted event, not in a sliding hour. With a limit
// of 10, the tenth event finds a count of 9 and passes (9 + 1 <= 10); the eleventh finds 10 and is
// refused.
bool VexraAnalytics::TakeHourlySlot()
{
    // A reference, so the updates below land directly in the client's persistent values and not in
    // a copy.
    PersistentValues& window = m_Client != nullptr ? m_Client->GetMutablePersistentValues() : m_OwnWindow;
    const uint64_t now = m_WallClock();
    // Unsigned on purpose of the comparison below: a clock set back before the window's start
    // wraps to a huge value and opens a new window.
    const uint64_t elapsed = now - window.custom_event_time;
    if (elapsed < kCustomEventWindowMs)
    {
        const uint32_t limit = m_Config.maxEventsPerHour.load();
        // Widened before the addition so that a count at the 32-bit maximum cannot wrap to 0 and
        // pass.
        if (static_cast<uint64_t>(window.custom_event_count) + 1 <= limit)
        {
            ++window.custom_event_count;
            return true;
        }
        // Only the first refusal reports the limit; later ones just raise the counter. The report
        // goes straight to Queue and takes no slot itself.
        if (m_DroppedEvents == 0)
        {
            CustomLimitReachedEvent reached;
            reached.limit = limit;
            reached.elapsedMs = elapsed;
            reached.remainingMs = kCustomEventWindowMs - elapsed;
            Queue(reached);
        }
        ++m_DroppedEvents;
        return false;
    }
    // No timer ends the window: the resumed report goes out with the first custom event that
    // arrives after it, ahead of that event.
    if (m_DroppedEvents != 0)
    {
        CustomLimitResumedEvent resumed;
        resumed.droppedEvents = m_DroppedEvents;
        Queue(resumed);
        m_DroppedEvents = 0;
    }
    // The event being admitted opens the new window, so it is already counted.
    window.custom_event_time = now;
    window.custom_event_count = 1;
    return true;
}

int32_t VexraAnalytics::SendCustomEventName(const std::string& name)
{
    if (!IsEnabled())
        return kResultDisabled;
    return SendCustomEvent(UserCustomEvent(name));
}

// The slot is taken last, so an event refused for its size or parameter count does not use up the
// hourly allowance. The limits are inclusive: a name exactly as long as the maximum passes.
int32_t VexraAnalytics::SendCustomEvent(const UserCustomEvent& event)
{
    if (!IsEnabled())
        return kResultDisabled;
    if (event.GetName().size() > m_Config.maxNameSize.load())
        return kResultTooLarge;
    if (event.GetItemCount() > m_Config.maxNumberOfItems.load())
        return kResultTooManyParameters;
    if (event.GetTotalSize() > m_Config.maxTotalItemsSize.load())
        return kResultTooLarge;
    if (!TakeHourlySlot())
        return kResultHourlyLimit;
    Queue(event);
    return kResultOk;
}

// Has no hourly limit and no size checks; only an empty product or currency is refused. The amount
// is passed on unchecked.
int32_t VexraAnalytics::Transaction(const std::string& productId, const std::string& currency,
                                    const std::string& receiptPurchaseData, const std::string& signature,
                                    bool usingPurchaseService, double amount)
{
    if (!IsEnabled())
        return kResultDisabled;
    if (productId.empty() || currency.empty())
        return kResultInvalidTransaction;
    TransactionEvent event;
    event.productId = productId;
    event.currency = currency;
    event.receiptData = receiptPurchaseData;
    event.receiptSignature = signature;
    event.usesPurchaseService = usingPurchaseService;
    event.amount = amount;
    event.transactionId = GenerateRandomId();
    Queue(event);
    return kResultOk;
}

// Goes to Queue directly, so scene loads neither consume hourly slots nor get dropped when these
// run out.
void VexraAnalytics::OnSceneLoaded(const std::string& sceneName, int32_t buildIndex, uint32_t totalLevels)
{
    if (!IsEnabled() || buildIndex < 0 || sceneName.empty())
        return;
    UserCustomEvent event("vexra.sceneLoad");
    event.AddString("level_name", sceneName);
    event.AddInt("level_num", buildIndex);
    event.AddUInt32("total_levels", totalLevels);
    Queue(event);
}

VEXRA_IMPLEMENT_OBJECT_CLASS(VexraAnalyticsManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(VexraAnalyticsManager)

VexraAnalyticsManager::VexraAnalyticsManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    GetGlobalCallbackArrays().analyticsSessionEvent.Register(&SessionStateChanged, this);
}

VexraAnalyticsManager::~VexraAnalyticsManager()
{
    // Unregistered before the release, so a session start can no longer call into a manager that
    // is being destroyed.
    GetGlobalCallbackArrays().analyticsSessionEvent.Unregister(&SessionStateChanged, this);
    if (m_Analytics != nullptr)
        m_Analytics->Release();
}

void VexraAnalyticsManager::SessionStateChanged(const void* self, int32_t state, uint64_t, uint64_t)
{
    if (state == VexraEngine::Connect::kAppStarted)
        const_cast<VexraAnalyticsManager*>(static_cast<const VexraAnalyticsManager*>(self))->GetAnalytics();
}

// The manager keeps the reference the object was made with. A caller that holds the pointer beyond
// the manager's life needs its own AddRef.
VexraAnalytics* VexraAnalyticsManager::GetAnalytics()
{
    if (m_Analytics == nullptr)
    {
        m_Analytics = new VexraAnalytics(GetConnectClient());
        m_Analytics->Register();
    }
    return m_Analytics;
}

VexraAnalyticsProvider* GetVexraAnalyticsManagerPtr()
{
    if (g_Provider != nullptr)
        return g_Provider;
    Object* manager = GetGameManagerIfExists(kVexraAnalyticsManager);
    // The cast to the concrete manager must come first: the provider is its second base, and the
    // conversion from there adjusts the pointer.
    return manager != nullptr && manager->Is<VexraAnalyticsManager>() ? static_cast<VexraAnalyticsManager*>(manager)
                                                                       : nullptr;
}

void SetVexraAnalyticsManager(VexraAnalyticsProvider* manager)
{
    g_Provider = manager;
}
