#pragma once
// A scene's load: the loading thread reads the scene file's objects (after the objects of its
// shared-assets file) through the persistent manager; the main thread integrates them within the
// frame budget and, one frame after the last one, activates the scene: a single load replaces the
// previous world (keeping what was marked DontDestroyOnLoad), installs the scene's level managers
// and sends "OnLevelWasLoaded"; an additive load only wakes the new objects. Either way the scene
// takes its level managers from its objects (or gets default ones) before they are woken. The
// progress stays at 0.9 from the end of the reading until the scene is activated, which waits
// while scene activation is not allowed.
#include <atomic>

#include "Runtime/Mono/AwakeQueue.h"
#include "Runtime/Player/PreloadManager.h"

class VexraScene;

enum SceneLoadMode : int32_t
{
    kSceneLoadSingle = 0,
    kSceneLoadAdditive = 1,
    kSceneLoadFirstScene = 2,
};

class LoadSceneOperation : public LoadOperation
{
public:
    // The operation holds a reference on the scene for its whole life. Both paths are the files
    // as the persistent manager names them.
    LoadSceneOperation(VexraScene& scene, const core::string& scenePath, const core::string& sharedAssetsPath,
                       int32_t mode, bool mustCompleteNextFrame);
    ~LoadSceneOperation() override;

    void Perform() override;
    bool IntegrateTimeSliced(int32_t milliseconds) override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }
    // The loading thread reads nothing more until this scene is integrated: the integration wakes
    // every object the persistent manager holds pending, which must not include the half-read
    // objects of a load behind it.
    bool ThreadMayContinue() override { return false; }
    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation.load(std::memory_order_acquire); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow, std::memory_order_release); }
    // Hands the load times to the scene manager's load-times callbacks.
    void ReportLoadTimes(float performMs, float integrateMs, float timeSlicedMs, float totalMs) override;

    // The scene; null once the load has failed.
    VexraScene* GetScene() const { return m_Scene; }
    int32_t GetMode() const { return m_Mode; }
    // True when the scene file could not be read: the load changed nothing.
    bool HasFailed() const { return m_Failed.load(std::memory_order_acquire); }

private:
    void ActivateSingle();
    void WakeScene();
    // Takes the scene's level managers from the awake queue, or makes default ones.
    void RegisterLevelManagers();

    VexraScene* m_Scene;
    core::string m_ScenePath;
    core::string m_SharedAssetsPath;
    int32_t m_Mode;
    bool m_MustCompleteNextFrame;
    bool m_IntegrationFinished = false;
    std::atomic<bool> m_AllowSceneActivation{true};
    std::atomic<bool> m_Failed{false};
    dynamic_array<int32_t> m_PreloadIDs;   // the shared-assets file's objects
    dynamic_array<int32_t> m_SceneIDs;     // the scene file's objects
    AwakeFromLoadQueue m_AwakeQueue;
};
