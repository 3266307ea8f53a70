#pragma once
// Keeps an interface element (an object whose children are kit widgets) over an object of the 3D
// scene. Every frame the followed point (the target's world position plus `offset`, or the last
// such point once the target is gone) is projected through `worldCamera` into the viewport; the
// element's children are shown only while the point is strictly inside it (0 < x < 1, 0 < y < 1;
// the depth is not looked at, so a point behind the camera that projects inside counts), and the
// element then sits at ((x - 0.5) * referenceWidth, (y - 0.5) * referenceHeight, 0) of the
// interface space. With `popIn` every change of visibility (hiding too) grows the element from
// scale 0 back to exactly 1 at 10 units a second of scaled time. Start takes the main camera when
// none is set and the scene manager's layout size (1280 x 800 without a manager), then hides the
// children; a disabled element hides them too. Main thread only.
//
//     hud->target = unit->get_transform();
//     hud->offset = Vector3f(0, 2, 0);   // over the unit's head
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/CameraClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class UIFollowTargetHud final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kDefaultWidth = 1280;
    static constexpr int32_t kDefaultHeight = 800;
    // Scale units a second of the grow-in.
    static constexpr float kPopInSpeed = 10.0f;

    VexraEngine::Transform* target = nullptr;
    Vector3f lastWorldPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f offset = Vector3f(0.0f, 0.0f, 0.0f);
    VexraEngine::Camera* worldCamera = nullptr;
    VexraEngine::Transform* ownTransform = nullptr;
    bool visible = false;
    bool popIn = false;
    int32_t referenceWidth = kDefaultWidth;
    int32_t referenceHeight = kDefaultHeight;

    void Awake();
    void Start();
    void Update();
    // The disable message: the children are hidden.
    void OnDisable();
    void Hide() { SetVisible(false); }
    void SetVisible(bool shown);
    // Starts the grow-in (scale 0, then toward 1 every frame, then exactly 1).
    void PopIn();
    // Whether a viewport point is inside the view (strictly, x and y only).
    static bool IsInsideView(Vector3f viewportPoint);

    CV_CLASS(UIFollowTargetHud, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(target, offset, worldCamera, popIn),
             CV_NONSERIALIZED(lastWorldPosition, ownTransform, visible, referenceWidth, referenceHeight),
             CV_METHODS(Awake, Start, Update, OnDisable, Hide, SetVisible, PopIn, IsInsideView));

private:
    VexraEngine::Transform* Own();
};
}  // namespace Game
