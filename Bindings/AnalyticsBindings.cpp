// The native side of VexraEngine.Analytics's custom event and analytics handler over the engine's
// analytics object (Runtime/Networking/VexraAnalytics.h). A custom event owns its UserCustomEvent through its first field; a handler owns
// one reference to the analytics object through its first field (null when analytics is
// unavailable: every send and transaction then answers 1). Keys and texts cross as UTF-8. Main
// thread only.
#include <string>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Networking/VexraAnalytics.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
namespace AnalyticsManaged = VexraEngine::Analytics;

// What a send answers without an analytics object.
constexpr int32_t kAnalyticsUnavailable = 1;

// Null both for a null object and for one whose event is gone, so callers need a single test. The
// cast is unchecked: self has to be a CustomEventData, since the field holds an untyped pointer.
UserCustomEvent* EventOf(ScriptingObject* self)
{
    return self != nullptr ? static_cast<UserCustomEvent*>(static_cast<AnalyticsManaged::CustomEventData*>(self)->m_Ptr)
                           : nullptr;
}

// The event an adder works on; a destroyed one raises.
UserCustomEvent& LiveEvent(ScriptingObject* self)
{
    UserCustomEvent* event = EventOf(self);
    // The raise has to leave this function, because the dereference below has no other guard.
    if (event == nullptr)
        Scripting::RaiseNullReferenceException("UserCustomEvent has already been destroyed");
    return *event;
}

// Lends the handler's pointer without adding a reference; the result is good only while the
// handler keeps its own.
VexraAnalytics* AnalyticsOf(ScriptingObject* self)
{
    return self != nullptr
               ? static_cast<VexraAnalytics*>(static_cast<AnalyticsManaged::VexraAnalyticsHandler*>(self)->m_Ptr)
               : nullptr;
}

// The 32-bit integer adder, for every managed integer type that fits it.
int32_t AddInt(ScriptingObject* self, ScriptingStringPtr key, int32_t value)
{
    // The event is looked up before the key is converted, so a destroyed event raises whatever the
    // key is. The 1 answered here means the value was added, unlike the 1 of a send, which means
    // analytics is unavailable.
    UserCustomEvent& event = LiveEvent(self);
    return event.AddInt(Scripting::StringToStdString(key), value) ? 1 : 0;
}
}  // namespace

void CustomEventData_InternalCreate(ScriptingObject* self, ScriptingStringPtr name)
{
    // Checked before the allocation, so a raise leaves no event without an owner.
    if (self == nullptr)
        Scripting::RaiseNullReferenceException("(null)");
    auto* event = new UserCustomEvent(Scripting::StringToStdString(name));
    // From here the managed object owns the event, and CustomEventData_InternalDestroy is what
    // frees it. The field is overwritten without a look at its old value, so this runs once per
    // object.
    static_cast<AnalyticsManaged::CustomEventData*>(self)->m_Ptr = event;
}

void CustomEventData_InternalDestroy(ScriptingObject* self)
{
    UserCustomEvent* event = EventOf(self);
    if (event == nullptr)
        return;
    // Cleared before the delete: a second destroy then finds null and returns, and a later adder
    // raises instead of reaching freed memory.
    static_cast<AnalyticsManaged::CustomEventData*>(self)->m_Ptr = nullptr;
    delete event;
}

int32_t CustomEventData_AddString(ScriptingObject* self, ScriptingStringPtr key, ScriptingStringPtr value)
{
    UserCustomEvent& event = LiveEvent(self);
    return event.AddString(Scripting::StringToStdString(key), Scripting::StringToStdString(value)) ? 1 : 0;
}

int32_t CustomEventData_AddBool(ScriptingObject* self, ScriptingStringPtr key, int32_t value)
{
    // The managed bool arrives as a 32-bit integer, and any nonzero value counts as true: 2 is
    // recorded the same as 1.
    UserCustomEvent& event = LiveEvent(self);
    return event.AddBool(Scripting::StringToStdString(key), value != 0) ? 1 : 0;
}

int32_t CustomEventData_AddChar(ScriptingObject* self, ScriptingStringPtr key, char16_t value)
{
    // Recorded as the number of the UTF-16 code unit, not as text: 'A' becomes 65.
    return AddInt(self, key, static_cast<int32_t>(value));
}

int32_t CustomEventData_AddByte(ScriptingObject* self, ScriptingStringPtr key, uint8_t value)
{
    return AddInt(self, key, value);
}

int32_t CustomEventData_AddSByte(ScriptingObject* self, ScriptingStringPtr key, int8_t value)
{
    // Widening keeps the sign, so -1 stays -1.
    return AddInt(self, key, value);
}

int32_t CustomEventData_AddInt16(ScriptingObject* self, ScriptingStringPtr key, int16_t value)
{
    return AddInt(self, key, value);
}

int32_t CustomEventData_AddUInt16(ScriptingObject* self, ScriptingStringPtr key, uint16_t value)
{
    // Every 16-bit unsigned value fits a signed 32-bit integer: 65535 stays 65535.
    return AddInt(self, key, value);
}

int32_t CustomEventData_AddInt32(ScriptingObject* self, ScriptingStringPtr key, int32_t value)
{
    return AddInt(self, key, value);
}

int32_t CustomEventData_AddUInt32(ScriptingObject* self, ScriptingStringPtr key, uint32_t value)
{
    // Does not go through AddInt, whose signed parameter would turn 4294967295 into -1.
    UserCustomEvent& event = LiveEvent(self);
    return event.AddUInt32(Scripting::StringToStdString(key), value) ? 1 : 0;
}

int32_t CustomEventData_AddInt64(ScriptingObject* self, ScriptingStringPtr key, int64_t value)
{
    UserCustomEvent& event = LiveEvent(self);
    return event.AddInt64(Scripting::StringToStdString(key), value) ? 1 : 0;
}

// The signed 64-bit adder: a value of 2^63 or more is recorded as the negative number of its bits.
int32_t CustomEventData_AddUInt64(ScriptingObject* self, ScriptingStringPtr key, uint64_t value)
{
    UserCustomEvent& event = LiveEvent(self);
    // For example, 18446744073709551615 is recorded as -1, while 5 stays 5.
    return event.AddInt64(Scripting::StringToStdString(key), static_cast<int64_t>(value)) ? 1 : 0;
}

int32_t CustomEventData_AddDouble(ScriptingObject* self, ScriptingStringPtr key, double value)
{
    UserCustomEvent& event = LiveEvent(self);
    return event.AddDouble(Scripting::StringToStdString(key), value) ? 1 : 0;
}

void VexraAnalyticsHandler_InternalCreate(ScriptingObject* self)
{
    if (self == nullptr)
        Scripting::RaiseNullReferenceException("(null)");
    VexraAnalyticsProvider* manager = GetVexraAnalyticsManagerPtr();
    // Looked up once, at creation. A handler made while there is no analytics object does not pick
    // one up later, and its sends keep answering kAnalyticsUnavailable.
    VexraAnalytics* analytics = manager != nullptr ? manager->GetAnalytics() : nullptr;
    if (analytics == nullptr)
        return;
    // This reference keeps the object alive for as long as the handler points at it;
    // VexraAnalyticsHandler_InternalDestroy gives it back.
    analytics->AddRef();
    static_cast<AnalyticsManaged::VexraAnalyticsHandler*>(self)->m_Ptr = analytics;
}

void VexraAnalyticsHandler_InternalDestroy(ScriptingObject* self)
{
    VexraAnalytics* analytics = AnalyticsOf(self);
    if (analytics == nullptr)
        return;
    // Cleared first so that a repeated destroy cannot release the same reference twice.
    static_cast<AnalyticsManaged::VexraAnalyticsHandler*>(self)->m_Ptr = nullptr;
    analytics->Release();
}

int32_t VexraAnalyticsHandler_InternalTransaction(ScriptingObject* self, ScriptingStringPtr productId, double amount,
                                                  ScriptingStringPtr currency, ScriptingStringPtr receiptPurchaseData,
                                                  ScriptingStringPtr signature, int32_t usingPurchaseService)
{
    // Arguments are checked before availability, so a null product or currency raises even where
    // analytics is unavailable. The receipt and the signature are passed on without a null check.
    if (productId == nullptr)
        Scripting::RaiseNullReferenceException("productId is null");
    if (currency == nullptr)
        Scripting::RaiseNullReferenceException("currency is null");
    VexraAnalytics* analytics = AnalyticsOf(self);
    if (analytics == nullptr)
        return kAnalyticsUnavailable;
    // The native call takes the amount last, not second as the managed signature has it.
    return analytics->Transaction(Scripting::StringToStdString(productId), Scripting::StringToStdString(currency), Scripting::StringToStdString(receiptPurchaseData), Scripting::StringToStdString(signature),
                                  usingPurchaseService != 0, amount);
}

int32_t VexraAnalyticsHandler_SendCustomEventName(ScriptingObject* self, ScriptingStringPtr name)
{
    if (name == nullptr)
        Scripting::RaiseNullReferenceException("customEventName is null");
    VexraAnalytics* analytics = AnalyticsOf(self);
    if (analytics == nullptr)
        return kAnalyticsUnavailable;
    return analytics->SendCustomEventName(Scripting::StringToStdString(name));
}

int32_t VexraAnalyticsHandler_SendCustomEvent(ScriptingObject* self, ScriptingObject* customEvent)
{
    const UserCustomEvent* event = EventOf(customEvent);
    // A null argument and an already destroyed event both end here, with the same message, and
    // before availability is considered.
    if (event == nullptr)
        Scripting::RaiseNullReferenceException("UserCustomEvent is null");
    VexraAnalytics* analytics = AnalyticsOf(self);
    if (analytics == nullptr)
        return kAnalyticsUnavailable;
    // The event is only lent, by const reference; the managed object still owns it and has to
    // destroy it after the send.
    return analytics->SendCustomEvent(*event);
}
