// The managed logic of the analytics classes: construction through the native create calls, and
// the finalizers and disposal that let the native event or the analytics reference go.
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Decimal.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine::Analytics
{
// Connects the scripts' analytics calls to the engine's native objects.
// AnalyticsService::ReportCustomEvent takes the shared handler from GetHandler, then either sends
// the bare name or builds a CustomEventData, fills it through Add and hands it to the handler. An
// event or handler is made by a native create call and let go through InternalDestroy, which both
// Dispose and the finalizer reach. The rest registers classes with an image and keeps the Updated
// handlers that RemoteSettings::CallOnUpdate invokes.
CustomEventData* CustomEventData::Create(cv::Str name)
{
    CustomEventData* event = cv::New<CustomEventData>();
    event->InternalCreate(name);
    return event;
}

void CustomEventData::Dispose()
{
    InternalDestroy();
}

// Nothing in Dispose cancels this finalizer, so a disposed event can reach InternalDestroy a
// second time; that call has to accept an event already destroyed.
void CustomEventData::Finalize()
{
    ReleaseFromFinalizer("CustomEventData: its event could not be released.", [&] { InternalDestroy(); });
}

VexraAnalyticsHandler* VexraAnalyticsHandler::Create()
{
    VexraAnalyticsHandler* handler = cv::New<VexraAnalyticsHandler>();
    handler->InternalCreate();
    return handler;
}

void VexraAnalyticsHandler::Dispose()
{
    InternalDestroy();
}

void VexraAnalyticsHandler::Finalize()
{
    ReleaseFromFinalizer("VexraAnalyticsHandler: its analytics reference could not be released.",
                         [&] { InternalDestroy(); });
}

bool CustomEventData::Add(cv::Dictionary<cv::Str, System::Object*>* parameters)
{
    if (parameters == nullptr)
        cv::ThrowNullReference();
    parameters->ForEach([&](cv::Str& key, System::Object*& value) {
        if (value == nullptr)
        {
            AddString(key, cv::Str("null"));
            return;
        }
        const cv::Class* type = value->GetClass();
        // The class is compared exactly, so a boxed enum matches none of the number branches and
        // goes out as its text through the value-type test. That test must stay behind the typed
        // branches, because the numbers are value types too. A float passes through Decimal on its
        // way to double: 0.1f becomes the decimal 0.1 and then the double 0.1, where plain
        // widening would give about 0.10000000149.
        if (type == System::String::StaticClass())
            AddString(key, cv::Str(static_cast<System::String*>(value)));
        else if (type == cv::TypeOf<char16_t>())
            AddChar(key, cv::UnboxAs<char16_t>(value));
        else if (type == cv::TypeOf<int8_t>())
            AddSByte(key, cv::UnboxAs<int8_t>(value));
        else if (type == cv::TypeOf<uint8_t>())
            AddByte(key, cv::UnboxAs<uint8_t>(value));
        else if (type == cv::TypeOf<int16_t>())
            AddInt16(key, cv::UnboxAs<int16_t>(value));
        else if (type == cv::TypeOf<uint16_t>())
            AddUInt16(key, cv::UnboxAs<uint16_t>(value));
        else if (type == cv::TypeOf<int32_t>())
            AddInt32(key, cv::UnboxAs<int32_t>(value));
        else if (type == cv::TypeOf<uint32_t>())
            AddUInt32(key, cv::UnboxAs<uint32_t>(value));
        else if (type == cv::TypeOf<int64_t>())
            AddInt64(key, cv::UnboxAs<int64_t>(value));
        else if (type == cv::TypeOf<uint64_t>())
            AddUInt64(key, cv::UnboxAs<uint64_t>(value));
        else if (type == cv::TypeOf<bool>())
            AddBool(key, cv::UnboxAs<bool>(value));
        else if (type == cv::TypeOf<float>() || type == cv::TypeOf<System::Decimal>())
            AddDouble(key, System::Convert::ToDouble(cv::BoxValue(System::Convert::ToDecimal(value))));
        else if (type == cv::TypeOf<double>())
            AddDouble(key, cv::UnboxAs<double>(value));
        else if ((type->flags & cv::kClassValueType) != 0)
            AddString(key, System::Convert::ToString(value));
        else
            cv::ThrowByName("System", "ArgumentException", "Invalid type for an analytics event parameter value.");
    });
    // The one normal result; a null dictionary or an unsupported value leaves by exception
    // instead.
    return true;
}

VexraAnalyticsHandler* AnalyticsService::GetHandler()
{
    struct Statics
    {
        VexraAnalyticsHandler* handler = nullptr;
    };
    // A reference into the class's statics, so the assignment below stores the new handler for
    // later calls and not just in a local.
    VexraAnalyticsHandler*& handler = cv::Statics<Statics>().handler;
    if (handler == nullptr)
        handler = VexraAnalyticsHandler::Create();
    return handler;
}

int32_t AnalyticsService::ReportCustomEvent(cv::Str eventName, cv::Dictionary<cv::Str, System::Object*>* eventData)
{
    if (cv::Str::IsNullOrEmpty(eventName))
        cv::ThrowByName("System", "ArgumentException", "Cannot set custom event name to an empty or null string");
    VexraAnalyticsHandler* handler = GetHandler();
    if (handler == nullptr)
        return 1;
    if (eventData == nullptr)
        return handler->SendCustomEventName(eventName);
    CustomEventData* event = CustomEventData::Create(eventName);
    // Add raises for a value of an unsupported type, which leaves this method before the send: one
    // bad pair means that nothing of the event is reported.
    event->Add(eventData);
    return handler->SendCustomEvent(event);
}

void RegisterAnalyticsClasses(cv::Image* image)
{
    // The image also gets two classes from outside this namespace, the ads settings and
    // RemoteSettings; VRSettings has its own function, RegisterVRClasses.
    cv::RegisterClass<AnalyticsService>(image);
    cv::RegisterClass<CustomEventData>(image);
    cv::RegisterClass<VexraAnalyticsHandler>(image);
    cv::RegisterClass<VexraEngine::Connect::VexraAdsSettings>(image);
    cv::RegisterClass<VexraEngine::RemoteSettings>(image);
}
}  // namespace VexraEngine::Analytics

namespace VexraEngine
{
namespace
{
struct RemoteSettingsStatics
{
    cv::Event<void()> updated;
};
RemoteSettingsStatics& RemoteSettingsHandlers() { return cv::Statics<RemoteSettingsStatics>(); }
}  // namespace

void RemoteSettings::CallOnUpdate()
{
    if (UpdateHandler* handler = RemoteSettingsHandlers().updated.Get())
        handler->Invoke();
}
void RemoteSettings::add_Updated(UpdateHandler* handler) { RemoteSettingsHandlers().updated.Add(handler); }
void RemoteSettings::remove_Updated(UpdateHandler* handler) { RemoteSettingsHandlers().updated.Remove(handler); }
}  // namespace VexraEngine

namespace VexraEngine::VR
{
void RegisterVRClasses(cv::Image* image)
{
    cv::RegisterClass<VRSettings>(image);
}
}  // namespace VexraEngine::VR
