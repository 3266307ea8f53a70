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

#include <cstddef>
#include <cstdint>

class IAnimationBinding;
class MonoScript;
class Transform;
struct AnimationBoundCurve;
struct ClassType;
namespace cv
{
class Class;
}

bool BindScriptFieldCurve(Transform& transform, const ClassType* type, const core::string& attribute,
                          MonoScript* script, AnimationBoundCurve& bound);

// For binders that name fields by hash (the generic binding cache): the dotted path of the float
// or bool field the binder above would bind whose CRC-32 is hash ("m_Gauge.needle.angle": the
// class's stored fields, then its bases', each struct field's stored fields under its name, at
// most eight levels deep), or empty. Each class's paths are walked once into a table kept until
// ClearScriptFieldTables, which the animation module runs from the engine's callback array 1
// (the tables hold managed classes: they go before the classes do) and at its clean-up.
core::string FindScriptFieldPath(cv::Class* klass, uint32_t hash);
void ClearScriptFieldTables();
size_t GetScriptFieldTableCount();
// The binder above for the field path of that hash in each behaviour's class.
bool BindScriptFieldCurveByHash(Transform& transform, const ClassType* type, uint32_t hash, MonoScript* script,
                                AnimationBoundCurve& bound);
// For the binding cache's object-reference curves: the first behaviour (as above) whose class has
// a stored top-level field (its bases' searched too) whose name's CRC-32 is hash and whose type is
// the managed class of an engine class other than Object and the script family (MonoBehaviour and
// its subclasses). The bound curve's kind is kBoundScriptReference, its value the field;
// referenceType is the field's engine class. Fields inside structs never bind.
bool BindScriptReferenceFieldByHash(Transform& transform, const ClassType* type, uint32_t hash, MonoScript* script,
                                    AnimationBoundCurve& bound, const ClassType*& referenceType);
// The binding that reads and writes the fields the binder binds: its bound curve is the binder's
// field (targetPtr), kind word (bindType) and behaviour (targetObject). A reference field reads as
// the instance id of the object its wrapper stands for (0 for none or a destroyed one) and takes
// only null or a live object whose wrapper is of the field's managed class (anything else leaves
// it as it is).
const IAnimationBinding& GetScriptFieldBinding();
