#pragma once
// The component through which input modules read the engine's input: every operation is virtual
// and forwards unchanged to VexraEngine.Input, so that a derived source can feed the framework
// other input (a module takes a plain InputSource as its default and accepts an override).
// Button indexes: 0 left, 1 right, 2 middle; axis and button names are the input settings'.
#include <cstdint>

#include "ScriptingAPI/InputClasses.h"
#include "UI/EventSystems/EventData.h"

namespace VexraEngine::EventSystems
{
class InputSource : public UIComponentBase
{
public:
    virtual cv::Str get_compositionString() { return Input::get_compositionString(); }
    virtual int32_t get_imeCompositionMode() { return Input::get_imeCompositionMode(); }
    virtual void set_imeCompositionMode(int32_t mode) { Input::set_imeCompositionMode(mode); }
    virtual Vector2f get_compositionCursorPos() { return Input::INTERNAL_get_compositionCursorPos(); }
    virtual void set_compositionCursorPos(Vector2f value) { Input::INTERNAL_set_compositionCursorPos(value); }
    virtual bool get_mousePresent() { return Input::get_mousePresent(); }
    virtual bool GetMouseButtonDown(int32_t button) { return Input::GetMouseButtonDown(button); }
    virtual bool GetMouseButtonUp(int32_t button) { return Input::GetMouseButtonUp(button); }
    virtual bool GetMouseButton(int32_t button) { return Input::GetMouseButton(button); }
    // The x and y of the engine's mouse position (z dropped).
    virtual Vector2f get_mousePosition()
    {
        const Vector3f position = Input::get_mousePosition();
        return Vector2f(position.x, position.y);
    }
    virtual Vector2f get_mouseScrollDelta() { return Input::get_mouseScrollDelta(); }
    virtual bool get_touchSupported() { return Input::get_touchSupported(); }
    virtual int32_t get_touchCount() { return Input::get_touchCount(); }
    virtual Touch GetTouch(int32_t index) { return Input::GetTouch(index); }
    virtual float GetAxisRaw(cv::Str axisName) { return Input::GetAxisRaw(axisName); }
    virtual bool GetButtonDown(cv::Str buttonName) { return Input::GetButtonDown(buttonName); }

    CV_CLASS(InputSource, UIComponentBase);
};
}  // namespace VexraEngine::EventSystems
