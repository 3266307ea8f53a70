#pragma once
// The UI kit's event camera: the component beside the UI camera whose event receiver mask picks
// the layers whose widgets receive touches (a layer mask; -1, every layer, until someone narrows
// it), and the touch dispatch. Each finger is followed on its own: the touch going down presses
// the object the hit test finds ("OnPress" true); moving farther than the drag threshold from
// where it went down starts a drag of the pressed object ("OnDragStart", then "OnDrag" with the
// move); the release ends the drag ("OnDragEnd"), releases the pressed object ("OnPress" false)
// and clicks it ("OnClick") only when the finger is still over it; a cancelled touch releases
// without a click. `currentTouchID` is the finger's id while its events go out (kNoTouch
// otherwise), and `currentScheme` the control in use (a touch makes it Touch); at most
// kMaxFingers are followed at once. The hit test and the delivery can be replaced (tests, other input); by default the
// ray goes from the camera through the touch onto the colliders of the receiving layers, the one
// drawn on top takes it (under the deepest panel, then the one whose widget draws last within that
// panel, the nearest of those: a popup over the hub takes every tap on its backdrop, whatever lies
// nearer below it), and the events are messages to the hit game object. The pressed objects are held in a managed array the
// collector sees (slot i: finger i of the table); a pressed object destroyed while its finger is
// down (it was alive when pressed) gets nothing more from that finger. Hover and selection are not
// built yet. Main thread only.
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/NGUI/NGUINamespace.h"
#include "ScriptingAPI/InputClasses.h"
#include "ScriptingAPI/IMGUIClasses.h"

namespace NGUI
{
class UICamera : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kEveryLayer = -1;
    VexraEngine::LayerMask eventReceiverMask{kEveryLayer};

    // The layers whose widgets receive events.
    bool ReceivesLayer(int32_t layer) const
    {
        return layer >= 0 && layer < 32 && ((eventReceiverMask.m_Mask >> layer) & 1) != 0;
    }

    enum Event : int32_t
    {
        kPress,
        kRelease,
        kClick,
        kDragStart,
        kDrag,
        kDragEnd,
    };
    static constexpr int32_t kNoTouch = -100;
    static constexpr float kTouchDragThreshold = 40.0f;
    // Fingers followed at once; a touch going down beyond them is ignored until one is released.
    static constexpr int32_t kMaxFingers = 16;
    // The object a touch at that screen position lands on, or null.
    using HitTest = VexraEngine::GameObject* (*)(UICamera* camera, Vector2f screenPosition);
    // One event to its object (`delta`: the move of a drag).
    using Delivery = void (*)(VexraEngine::GameObject* target, int32_t event, Vector2f delta);
    static void SetHitTest(HitTest test);
    static void SetDelivery(Delivery delivery);
    // Delivers one event to a target as a touch over it would (through the delivery set above).
    static void Deliver(VexraEngine::GameObject* target, int32_t event);
    static int32_t currentTouchID;
    // The control the player uses: touches (the player's own input, and where it starts), a mouse
    // or a game controller. A touch handed to ProcessTouch makes it Touch; the rest is set by whoever
    // reads those controls (the game's texts pick their touch or controller variants by it).
    enum class ControlScheme : int32_t
    {
        Mouse = 0,
        Touch = 1,
        Controller = 2,
    };
    static ControlScheme currentScheme;

    // One finger's step: Began, Moved, Stationary, Ended or Canceled (TouchPhase's numbers).
    void ProcessTouch(int32_t fingerId, int32_t phase, Vector2f screenPosition);
    // The first collider of a receiving layer under the screen position, through this camera.
    VexraEngine::GameObject* Raycast(Vector2f screenPosition);
    // The depth of the enabled panel nearest at or above the object (the one that draws it);
    // kNoPanelDepth without one.
    static constexpr int32_t kNoPanelDepth = INT32_MIN;
    static int32_t DrawDepthOf(VexraEngine::GameObject* object);
    // Where the object draws among the widgets of its panel: the depth of its own enabled widget,
    // else the lowest depth of the enabled widgets below it that the same panel draws (the first
    // of them drawn); kNoWidgetDepth without any.
    static constexpr int32_t kNoWidgetDepth = INT32_MIN;
    static int32_t WidgetDepthOf(VexraEngine::GameObject* object);
    // The frame's touches from the engine's input (`Input.touchCount`, `Input.GetTouch`), each
    // handed to ProcessTouch in the input's order.
    void ProcessTouches();
    void Update() { ProcessTouches(); }

    // The game object each followed finger pressed (null: none), by the finger's slot (objects: the
    // field's element class must exist wherever the kit's classes are registered).
    cv::Array<System::Object*>* pressedObjects = nullptr;

    CV_CLASS(UICamera, VexraEngine::MonoBehaviour, CV_SERIALIZED(eventReceiverMask), CV_NONSERIALIZED(pressedObjects),
             CV_NATIVE(m_Fingers, m_FingerCount), CV_METHODS(ProcessTouch, Raycast, ProcessTouches, Update));

private:
    struct Finger
    {
        int32_t id;
        Vector2f start;
        Vector2f last;
        bool dragStarted;
        // The pressed object was a live engine object when pressed: once destroyed it is dropped.
        bool pressedAlive;
    };
    // The finger's pressed object, or null when there is none or it was destroyed since its press.
    VexraEngine::GameObject* PressedBy(int32_t slot);
    Finger m_Fingers[kMaxFingers] = {};
    int32_t m_FingerCount = 0;
};

// Registers the kit's classes into the image of the assembly that carries them.
void RegisterClasses(cv::Image* image);
}  // namespace NGUI
