#pragma once
// The kit's base of everything drawn in a rectangle (widgets, panels): the alpha, virtual so that
// each kind keeps it where it draws from (a widget in its colour). The stored alpha is clamped to
// 0..1; not a number is stored as 0 (a ratio over a maximum of 0 upstream). Main thread only.
#include "Kits/Corvic/Class.h"
#include "Kits/NGUI/NGUINamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{
// The alpha the kit stores for a value: 0..1, not a number as 0.
float ClampAlpha(float value);
// An object that exists and was not destroyed.
inline bool IsAlive(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

class UIRect : public VexraEngine::MonoBehaviour
{
public:
    float mRectAlpha = 1.0f;

    virtual float get_alpha() const { return mRectAlpha; }
    virtual void set_alpha(float value) { mRectAlpha = ClampAlpha(value); }

    CV_CLASS(UIRect, VexraEngine::MonoBehaviour, CV_SERIALIZED(mRectAlpha), CV_METHODS(get_alpha, set_alpha));
};
}  // namespace NGUI
