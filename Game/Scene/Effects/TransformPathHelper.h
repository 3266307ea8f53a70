#pragma once
// Small scene utilities: the depth-first child search by name, a behaviour that switches its
// children on once the game is ready, and one that slides its object to a local position and then
// shows the position effect 0 at its parent.
//
//     VexraEngine::Transform* hand = Game::TransformPathHelper::FindChild(model, cv::Str("Hand_R"));
//
// FindChild answers the root's own Find (a direct child or a path of names) first, else searches
// each child's whole subtree in child order. The readiness DeferredChildActivator waits for is the
// effect link's sceneReady (the scene manager's, set by the layer above; unset: ready at once).
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class TransformPathHelper final : public System::Object
{
public:
    static VexraEngine::Transform* FindChild(VexraEngine::Transform* root, cv::Str name);
    CV_CLASS(TransformPathHelper, System::Object, CV_METHODS(FindChild));
};

class DeferredChildActivator final : public VexraEngine::MonoBehaviour
{
public:
    void Start() { StartCoroutine(ActivateWhenReady()); }
    CV_CLASS(DeferredChildActivator, VexraEngine::MonoBehaviour, CV_METHODS(Start));

private:
    cv::Coroutine ActivateWhenReady();
};

class SlideToTarget final : public VexraEngine::MonoBehaviour
{
public:
    Vector3f targetLocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    VexraEngine::Transform* cachedTransform = nullptr;
    int32_t slideSpeed = 100;
    Vector3f startLocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    bool effectShown = false;

    void Start();
    void ResetSlide();
    void Update();

    CV_CLASS(SlideToTarget, VexraEngine::MonoBehaviour, CV_SERIALIZED(targetLocalPosition, slideSpeed),
             CV_NONSERIALIZED(cachedTransform, startLocalPosition, effectShown), CV_METHODS(Start, ResetSlide, Update));
};
}  // namespace Game
