#pragma once
// Native render plug-ins attach to the shell as the application controller's render delegate (one
// object, or several behind a RenderPluginArrayDelegate) and as listeners of the application's
// lifecycle notifications. The shell sends each callback only when the delegate answers it
// (Answers(), the platform's respondsToSelector:).
//
//     class Capture : public RenderPluginDelegate
//     {
//         uint32_t Answers() const override { return kAnswersFrameResolved; }
//         void OnFrameResolved() override { ... }
//     };
//     SetRenderDelegate(&capture);   // not owned; null removes it
//
// Main thread; notifications are delivered synchronously on the posting thread.
#include <cstdint>
#include <vector>

struct VexraDisplaySurfaceBase;
struct RenderingSurfaceParams;

enum : uint32_t
{
    kAnswersMainDisplayInited = 1u << 0,
    kAnswersBeforeMainDisplaySurfaceRecreate = 1u << 1,
    kAnswersAfterMainDisplaySurfaceRecreate = 1u << 2,
    kAnswersFrameResolved = 1u << 3,
    kAnswersDidFinishLaunching = 1u << 4,
    kAnswersDidBecomeActive = 1u << 5,
    kAnswersWillResignActive = 1u << 6,
    kAnswersDidEnterBackground = 1u << 7,
    kAnswersWillEnterForeground = 1u << 8,
    kAnswersWillTerminate = 1u << 9,
    kAnswersLifecycle = kAnswersDidFinishLaunching | kAnswersDidBecomeActive | kAnswersWillResignActive |
                        kAnswersDidEnterBackground | kAnswersWillEnterForeground | kAnswersWillTerminate,
    // The application delegate's further events (IOSAddAppDelegateListener).
    kAnswersDidRegisterForRemoteNotifications = 1u << 10,
    kAnswersDidFailToRegisterForRemoteNotifications = 1u << 11,
    kAnswersDidReceiveRemoteNotification = 1u << 12,
    kAnswersDidReceiveLocalNotification = 1u << 13,
    kAnswersOnOpenURL = 1u << 14,
    kAnswersDidReceiveMemoryWarning = 1u << 15,
    kAnswersSignificantTimeChange = 1u << 16,
    kAnswersWillChangeStatusBarFrame = 1u << 17,
    kAnswersWillChangeStatusBarOrientation = 1u << 18,
    kAnswersAppDelegate = kAnswersLifecycle | (0x1FFu << 10),
};

// The notification names of the Answers bits from 4 to 18, in bit order: the platform's
// lifecycle notifications, then the application delegate's (the engine's own "kVexra..." names
// among them, posted by the application controller).
extern const char* const kListenerNotificationNames[15];

class RenderPluginDelegate;
void AddListenerObservations(RenderPluginDelegate* listener, uint32_t bits);

class RenderPluginDelegate
{
public:
    virtual ~RenderPluginDelegate();
    // The callbacks this object answers; the base answers mainDisplayInited: only.
    virtual uint32_t Answers() const { return kAnswersMainDisplayInited; }
    // Stores the surface and registers the object as a lifecycle listener.
    virtual void MainDisplayInited(VexraDisplaySurfaceBase* surface);
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnFrameResolved() {}
    // The lifecycle and application-delegate callbacks (answersBit says which), with the
    // notification's payload.
    virtual void OnLifecycle(uint32_t answersBit, const char* payload);

    VexraDisplaySurfaceBase* mainDisplaySurface = nullptr;   // not owned

private:
    friend void AddListenerObservations(RenderPluginDelegate* listener, uint32_t bits);
    std::vector<uint64_t> m_Observations;
};

// Forwards each callback to every element of delegateArray, in order, that answers it; it answers
// all of them itself (and becomes a lifecycle listener with mainDisplayInited:).
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    uint32_t Answers() const override { return kAnswersMainDisplayInited | kAnswersBeforeMainDisplaySurfaceRecreate |
                                               kAnswersAfterMainDisplaySurfaceRecreate | kAnswersFrameResolved |
                                               kAnswersAppDelegate; }
    void MainDisplayInited(VexraDisplaySurfaceBase* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnFrameResolved() override;
    void OnLifecycle(uint32_t answersBit, const char* payload) override;

    std::vector<RenderPluginDelegate*> delegateArray;   // not owned
};

// Observes, on the default notification centre, the lifecycle notifications the listener answers
// (and nothing when it answers none). The observations end with the listener.
void IOSAddLifecycleListener(RenderPluginDelegate* listener);
// The same for the lifecycle and every application-delegate notification.
void IOSAddAppDelegateListener(RenderPluginDelegate* listener);

// The application controller's render delegate (not owned; null: none).
void SetRenderDelegate(RenderPluginDelegate* delegate);
RenderPluginDelegate* GetRenderDelegate();
void SendMainDisplayInitedToRenderDelegate(VexraDisplaySurfaceBase* surface);
void SendBeforeMainDisplaySurfaceRecreateToRenderDelegate(RenderingSurfaceParams* params);
void SendAfterMainDisplaySurfaceRecreateToRenderDelegate();
void SendFrameResolvedToRenderDelegate();
