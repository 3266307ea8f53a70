#pragma once
// The engine assembly's analytics and VR classes: VexraEngine.Analytics's custom event a script builds key by key and the handler
// that sends events and transactions through the engine's analytics object, and VexraEngine.VR's
// settings. A custom event holds its native event in its first field, a handler a counted
// reference to the analytics object (null when analytics is unavailable: every send answers 1);
// the finalizers let them go.
//
//     auto* event = CustomEventData::Create(CV_LIT(u"level_up"));
//     event->AddInt32(CV_LIT(u"level"), 5);
//     auto* handler = VexraAnalyticsHandler::Create();
//     int32_t result = handler->SendCustomEvent(event);   // an analytics result code
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/ApplicationClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine::Analytics
{
CV_NAMESPACE("VexraEngine.Analytics");

class CustomEventData final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/CustomEventDataMembers.h"
    // A new event of that name (what the managed constructor does).
    static CustomEventData* Create(cv::Str name);
    // Each pair as a typed parameter by the value's exact type (null as the text "null", a float
    // through its 7-digit decimal form, a decimal as a double, another value type as its text);
    // a value of another reference type raises ArgumentException, the pairs before it stay.
    bool Add(cv::Dictionary<cv::Str, System::Object*>* parameters);
    // Destroys the native event at once; later adds raise NullReferenceException.
    void Dispose();
    void Finalize();
    CV_CLASS(CustomEventData, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHODS(Dispose));
};
CV_ASSERT_OFFSET(CustomEventData, m_Ptr, 16)

class VexraAnalyticsHandler final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/VexraAnalyticsHandlerMembers.h"
    static VexraAnalyticsHandler* Create();
    void Dispose();
    void Finalize();
    CV_CLASS(VexraAnalyticsHandler, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHODS(Dispose));
};
CV_ASSERT_OFFSET(VexraAnalyticsHandler, m_Ptr, 16)

// The scripts' entry: one shared handler, made at first use and kept.
class AnalyticsService final : public System::Object
{
public:
    static VexraAnalyticsHandler* GetHandler();
    // A null or empty name raises ArgumentException; a null dictionary sends the name alone,
    // any other (an empty one too) an event of its pairs. The native result code (1: no service).
    static int32_t ReportCustomEvent(cv::Str eventName, cv::Dictionary<cv::Str, System::Object*>* eventData);
    CV_CLASS(AnalyticsService, System::Object);
};

// Registers the classes above (part of RegisterEngineScriptingClasses).
void RegisterAnalyticsClasses(cv::Image* image);
}  // namespace VexraEngine::Analytics

// VexraEngine.Connect's ads settings: static queries of the project's ads record.
namespace VexraEngine::Connect
{
CV_NAMESPACE("VexraEngine.Connect");

class VexraAdsSettings final : public System::Object
{
public:
#include "ScriptingAPI/Members/VexraAdsSettingsMembers.h"
    CV_CLASS(VexraAdsSettings, System::Object);
};
}  // namespace VexraEngine::Connect

// VexraEngine.RemoteSettings: the scripts' news that the online services stored a new set of
// remote settings. The engine calls CallOnUpdate by name on the main thread after each update; it
// invokes the Updated handlers (none: nothing). The settings' values are not served here.
namespace VexraEngine
{
class RemoteSettings final : public System::Object
{
public:
    using UpdateHandler = cv::Delegate<void()>;
    static void CallOnUpdate();
    static void add_Updated(UpdateHandler* handler);
    static void remove_Updated(UpdateHandler* handler);
    CV_CLASS(RemoteSettings, System::Object, CV_METHODS(CallOnUpdate, add_Updated, remove_Updated));
};
}  // namespace VexraEngine

namespace VexraEngine::VR
{
CV_NAMESPACE("VexraEngine.VR");

class VRSettings final : public System::Object
{
public:
#include "ScriptingAPI/Members/VRSettingsMembers.h"
    CV_CLASS(VRSettings, System::Object);
};

void RegisterVRClasses(cv::Image* image);
}  // namespace VexraEngine::VR

#undef VEXRA_ROW
