#pragma once
// Small generic helpers beside the engine interface's generic forms: an event handler's event
// data as the type the handler expects, and a game object's component of a type, added when it
// has none. T is a managed reference type (a class or an interface); nothing is kept between calls.
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
// Raises NullReferenceException for null data, else ArgumentException naming the data's class
// and the expected one (the data is never converted).
[[noreturn]] void ThrowEventDataMismatch(System::Object* data, const cv::Class* expected);

// The data itself when it is a T (T or derived from it).
template <class T>
T* EventDataAs(System::Object* data)
{
    if (T* typed = cv::As<T>(data))
        return typed;
    ThrowEventDataMismatch(data, T::StaticClass());
}

// The game object's live component of T's class, else a new one added to it. A component whose
// native object is gone counts as missing. A null game object raises NullReferenceException; the
// failures of the component search and the add pass through.
template <class T>
T* GetOrAddComponent(GameObject* gameObject)
{
    if (gameObject == nullptr)
        cv::ThrowNullReference();
    System::Type* type = cv::TypeObjectForClass(T::StaticClass());
    T* component = cv::As<T>(gameObject->GetComponent(type));
    if (component != nullptr && !static_cast<System::Object*>(component)->CvEqualsNull())
        return component;
    return cv::As<T>(gameObject->Internal_AddComponentWithType(type));
}
}  // namespace VexraEngine
