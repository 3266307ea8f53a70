// The managed logic of the analytics classes: construction through the native create calls, and
// the finalizers and disposal that let the native event or the analytics reference go.
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine::Analytics
{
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

void RegisterAnalyticsClasses(cv::Image* image)
{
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
