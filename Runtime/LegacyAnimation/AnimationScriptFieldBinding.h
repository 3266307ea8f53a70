#pragma once
// The binder of script fields for the legacy component's float curves of script behaviours
// (class "MonoBehaviour" and its script classes): the curve's attribute names an instance field
// of the behaviour's script class (its bases searched too) that serialization would store, of
// type float (bound as a float field) or bool (bound as a bool field: a value outside
// [-0.001, 0.001] writes true). The behaviour is the first one of the curve's game object that
// runs the curve's script (any script when the curve names none) and has such a field.
//
//     SetAnimationGenericCurveBinder(&BindScriptFieldCurve);   // the animation module does this
//
// The bound curve holds the field and writes through a custom binding that asks the behaviour
// for its instance and class at each write (an instance replaced since the bind, or a class
// without the field, is skipped); its target is the behaviour, so the behaviour's destruction
// makes the component bind again before the next write.
#include "Runtime/Core/Containers/String.h"

class MonoScript;
class Transform;
struct AnimationBoundCurve;
struct ClassType;

bool BindScriptFieldCurve(Transform& transform, const ClassType* type, const core::string& attribute,
                          MonoScript* script, AnimationBoundCurve& bound);
