/*
 * Connects render plug-ins to the shell along two paths. Rendering callbacks go to one registered
 * delegate: Send tests its answer bit, then calls the matching virtual method. Lifecycle events
 * arrive by name from the notification centre, are turned back into an answer bit and end in
 * OnLifecycle. This second path opens only once a listener is registered, which the base
 * MainDisplayInited does for the lifecycle bits. The array delegate sits on both paths and repeats
 * the bit test for each element.
 */
#include "Classes/RenderPluginDelegate.h"

#include <string>

#include "Kits/UIKit/NotificationCenter.h"

namespace
{
constinit RenderPluginDelegate* s_RenderDelegate = nullptr;

// Maps the name back to its answer bit: index i stands for kAnswersDidFinishLaunching << i, so
// "kVexraDidReceiveRemoteNotification" at index 8 gives 1u << 12. userData is the raw listener
// pointer given to AddObserver, so the listener must still be alive when this runs.
void DeliverNotification(const char* name, const char* payload, void* userData)
{
    for (uint32_t i = 0; i < 15; ++i)
        if (std::string(name) == kListenerNotificationNames[i])
            static_cast<RenderPluginDelegate*>(userData)->OnLifecycle(kAnswersDidFinishLaunching << i, payload);
}

template <class Call>
void Send(uint32_t bit, Call call)
{
    // The bit is asked for at each send, so a delegate may change its Answers() while registered.
    // With no delegate the call is dropped.
    if (s_RenderDelegate != nullptr && (s_RenderDelegate->Answers() & bit) != 0)
        call(*s_RenderDelegate);
}
}  // namespace

// Position carries the meaning: entry i belongs to bit 4 + i, both when observing and when
// delivering. A reordered entry would reach listeners under another event's bit.
const char* const kListenerNotificationNames[15] = {
    "UIApplicationDidFinishLaunchingNotification",
    "UIApplicationDidBecomeActiveNotification",
    "UIApplicationWillResignActiveNotification",
    "UIApplicationDidEnterBackgroundNotification",
    "UIApplicationWillEnterForegroundNotification",
    "UIApplicationWillTerminateNotification",
    "kVexraDidRegisterForRemoteNotificationsWithDeviceToken",
    "kVexraDidFailToRegisterForRemoteNotificationsWithError",
    "kVexraDidReceiveRemoteNotification",
    "kVexraDidReceiveLocalNotification",
    "kVexraOnOpenURL",
    "UIApplicationDidReceiveMemoryWarningNotification",
    "UIApplicationSignificantTimeChangeNotification",
    "UIApplicationWillChangeStatusBarFrameNotification",
    "UIApplicationWillChangeStatusBarOrientationNotification",
};

RenderPluginDelegate::~RenderPluginDelegate()
{
    // The centre was given this object's address as userData, so the observations must end before
    // the memory goes away.
    for (uint64_t token : m_Observations)
        uikit::NotificationCenter::Default().RemoveObserver(token);
}

void RenderPluginDelegate::MainDisplayInited(VexraDisplaySurfaceBase* surface)
{
    mainDisplaySurface = surface;
    IOSAddLifecycleListener(this);
}

void RenderPluginDelegate::OnLifecycle(uint32_t, const char*) {}

void AddListenerObservations(RenderPluginDelegate* listener, uint32_t bits)
{
    // Answers() is read once here, so a bit the listener starts answering later gets no
    // observation. The call is virtual and needs the finished object; from a base constructor it
    // would see the base's answers.
    const uint32_t answers = listener->Answers() & bits;
    for (uint32_t i = 0; i < 15; ++i)
        if ((answers & (kAnswersDidFinishLaunching << i)) != 0)
            listener->m_Observations.push_back(
                uikit::NotificationCenter::Default().AddObserver(kListenerNotificationNames[i], &DeliverNotification, listener));
}

void IOSAddLifecycleListener(RenderPluginDelegate* listener) { AddListenerObservations(listener, kAnswersLifecycle); }
void IOSAddAppDelegateListener(RenderPluginDelegate* listener) { AddListenerObservations(listener, kAnswersAppDelegate); }

void RenderPluginArrayDelegate::MainDisplayInited(VexraDisplaySurfaceBase* surface)
{
    // The array keeps the surface and is registered as a listener before any element hears of the
    // display.
    RenderPluginDelegate::MainDisplayInited(surface);
    for (RenderPluginDelegate* element : delegateArray)
        if ((element->Answers() & kAnswersMainDisplayInited) != 0)
            element->MainDisplayInited(surface);
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    for (RenderPluginDelegate* element : delegateArray)
        if ((element->Answers() & kAnswersBeforeMainDisplaySurfaceRecreate) != 0)
            element->OnBeforeMainDisplaySurfaceRecreate(params);
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    for (RenderPluginDelegate* element : delegateArray)
        if ((element->Answers() & kAnswersAfterMainDisplaySurfaceRecreate) != 0)
            element->OnAfterMainDisplaySurfaceRecreate();
}

void RenderPluginArrayDelegate::OnFrameResolved()
{
    for (RenderPluginDelegate* element : delegateArray)
        if ((element->Answers() & kAnswersFrameResolved) != 0)
            element->OnFrameResolved();
}

void RenderPluginArrayDelegate::OnLifecycle(uint32_t answersBit, const char* payload)
{
    for (RenderPluginDelegate* element : delegateArray)
        if ((element->Answers() & answersBit) != 0)
            element->OnLifecycle(answersBit, payload);
}

void SetRenderDelegate(RenderPluginDelegate* delegate) { s_RenderDelegate = delegate; }
RenderPluginDelegate* GetRenderDelegate() { return s_RenderDelegate; }

void SendMainDisplayInitedToRenderDelegate(VexraDisplaySurfaceBase* surface)
{
    Send(kAnswersMainDisplayInited, [&](RenderPluginDelegate& d) { d.MainDisplayInited(surface); });
}

void SendBeforeMainDisplaySurfaceRecreateToRenderDelegate(RenderingSurfaceParams* params)
{
    Send(kAnswersBeforeMainDisplaySurfaceRecreate, [&](RenderPluginDelegate& d) { d.OnBeforeMainDisplaySurfaceRecreate(params); });
}

void SendAfterMainDisplaySurfaceRecreateToRenderDelegate()
{
    Send(kAnswersAfterMainDisplaySurfaceRecreate, [](RenderPluginDelegate& d) { d.OnAfterMainDisplaySurfaceRecreate(); });
}

void SendFrameResolvedToRenderDelegate()
{
    Send(kAnswersFrameResolved, [](RenderPluginDelegate& d) { d.OnFrameResolved(); });
}
