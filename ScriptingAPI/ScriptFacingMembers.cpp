// The script-facing members of the engine assembly's classes: each forwards to its internal call
// (the native side checks `this` and the arguments) or, for the managed helpers the native side
// calls by name, does the work in managed code.
#include <cstring>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace
{
System::Object* Self(System::Object* object)
{
    return object;
}

template <class T>
T* As(System::Object* object)
{
    return static_cast<T*>(object);
}
}  // namespace

// --- Object, Component, GameObject, Transform -------------------------------------------------------

cv::Str Object::get_name()
{
    return cv::Str(ICall_Object_get_name(Self(this)));
}

void Object::DontDestroyOnLoad(Object* target)
{
    ICall_Object_DontDestroyOnLoad(static_cast<System::Object*>(target));
}

Transform* Component::get_transform()
{
    return As<Transform>(ICall_Component_get_transform(Self(this)));
}

GameObject* Component::get_gameObject()
{
    return As<GameObject>(ICall_Component_get_gameObject(Self(this)));
}

GameObject* GameObject::Find(cv::Str name)
{
    return As<GameObject>(ICall_GameObject_Find(name.Get()));
}

void GameObject::SendMessage(cv::Str methodName, System::Object* value, int32_t options)
{
    ICall_GameObject_SendMessage(Self(this), methodName.Get(), value, options);
}

Quaternionf Transform::get_localRotation()
{
    Quaternionf rotation = Quaternionf::identity;
    ICall_Transform_INTERNAL_get_localRotation(Self(this), &rotation);
    return rotation;
}

void Transform::set_localRotation(Quaternionf rotation)
{
    ICall_Transform_INTERNAL_set_localRotation(Self(this), static_cast<const Quaternionf*>(&rotation));
}

// --- MonoBehaviour ----------------------------------------------------------------------------------

Coroutine* MonoBehaviour::StartCoroutine(System::Collections::IEnumerator* routine)
{
    return As<Coroutine>(ICall_MonoBehaviour_StartCoroutine_Auto_Internal(Self(this), cv::ObjectOf(routine)));
}

Coroutine* MonoBehaviour::StartCoroutine(cv::Str methodName, System::Object* value)
{
    return As<Coroutine>(ICall_MonoBehaviour_StartCoroutine(Self(this), methodName.Get(), value));
}

void MonoBehaviour::StopCoroutine(cv::Str methodName)
{
    ICall_MonoBehaviour_StopCoroutine(Self(this), methodName.Get());
}

void MonoBehaviour::StopCoroutine(System::Collections::IEnumerator* routine)
{
    ICall_MonoBehaviour_StopCoroutineViaEnumerator_Auto(Self(this), cv::ObjectOf(routine));
}

void MonoBehaviour::StopCoroutine(Coroutine* routine)
{
    ICall_MonoBehaviour_StopCoroutine_Auto(Self(this), static_cast<System::Object*>(routine));
}

void MonoBehaviour::StopAllCoroutines()
{
    ICall_MonoBehaviour_StopAllCoroutines(Self(this));
}

void MonoBehaviour::Invoke(cv::Str methodName, float time)
{
    ICall_MonoBehaviour_Invoke(Self(this), methodName.Get(), time);
}

void MonoBehaviour::InvokeRepeating(cv::Str methodName, float time, float repeatRate)
{
    ICall_MonoBehaviour_InvokeRepeating(Self(this), methodName.Get(), time, repeatRate);
}

void MonoBehaviour::CancelInvoke()
{
    ICall_MonoBehaviour_Internal_CancelInvokeAll(Self(this));
}

void MonoBehaviour::CancelInvoke(cv::Str methodName)
{
    ICall_MonoBehaviour_CancelInvoke(Self(this), methodName.Get());
}

bool MonoBehaviour::IsInvoking()
{
    return ICall_MonoBehaviour_Internal_IsInvokingAll(Self(this));
}

bool MonoBehaviour::IsInvoking(cv::Str methodName)
{
    return ICall_MonoBehaviour_IsInvoking(Self(this), methodName.Get());
}

bool MonoBehaviour::get_useGUILayout()
{
    return ICall_MonoBehaviour_get_useGUILayout(Self(this));
}

void MonoBehaviour::set_useGUILayout(bool value)
{
    ICall_MonoBehaviour_set_useGUILayout(Self(this), value);
}

void MonoBehaviour::Print(System::Object* message)
{
    Debug::Log(message);
}

// --- Class attributes and exception texts -------------------------------------------------------------

int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(System::Type* type)
{
    const cv::Class* attribute = DefaultExecutionOrder::StaticClass();
    for (const cv::Class* klass = cv::ClassFromTypeObject(type); klass != nullptr; klass = klass->parent)
        for (uint32_t i = 0; i < klass->attributeCount; ++i)
            if (klass->attributes[i].attributeClass == attribute)
                return static_cast<int32_t>(klass->attributes[i].number);
    return 0;
}

void StackTraceUtility::ExtractStringFromExceptionInternal(System::Object* exceptionObject, cv::Str& message,
                                                           cv::Str& stackTrace)
{
    if (exceptionObject == nullptr)
        cv::ThrowByName("System", "ArgumentException", "ExtractStringFromExceptionInternal called with null exception");
    auto* exception = dynamic_cast<System::Exception*>(exceptionObject);
    if (exception == nullptr)
        cv::ThrowByName("System", "ArgumentException",
                        "ExtractStringFromExceptionInternal called with an object that is not a System.Exception");
    message = cv::Str("");
    cv::Str trace("");
    for (System::Exception* e = exception; e != nullptr; e = e->innerException)
    {
        const cv::Str own = cv::Str::IsNullOrEmpty(e->stackTrace) ? cv::Str("") : e->stackTrace;
        cv::Str newTrace = trace.Length() == 0 ? own : own + cv::Str("\n") + trace;
        // The short class name, as the engine's messages show it.
        cv::Str text(e->GetClass()->name);
        if (!cv::Str::IsNullOrEmpty(e->message))
            text = text + cv::Str(": ") + e->message;
        message = text;
        if (e->innerException != nullptr)
            newTrace = cv::Str("Rethrow as ") + text + cv::Str("\n") + newTrace;
        trace = newTrace;
    }
    stackTrace = trace + cv::Str("\n");
}

// --- Logging ---------------------------------------------------------------------------------------------

namespace
{
// The text of a log message object: "Null" for null, a string as it is, an exception or an
// engine object by its own text, any other object by its class's full name.
cv::Str MessageText(System::Object* message)
{
    if (message == nullptr)
        return cv::Str("Null");
    if (message->GetClass() == cv::corlib::String())
        return cv::Str(static_cast<System::String*>(message));
    if (auto* exception = dynamic_cast<System::Exception*>(message))
        return exception->ToString();
    if (cv::IsInstance(message, Object::StaticClass()))
        return cv::Str(ICall_Object_ToString(message));
    char name[256];
    cv::GetFullName(message->GetClass(), name, sizeof(name));
    return cv::Str(name);
}
}  // namespace

void DebugLogHandler::Internal_Log(LogType type, cv::Str message, Object* context)
{
    ICall_DebugLogHandler_Internal_Log(static_cast<int32_t>(type), message.Get(), static_cast<System::Object*>(context));
}

void Debug::Log(System::Object* message, Object* context)
{
    DebugLogHandler::Internal_Log(LogType::Log, MessageText(message), context);
}

void Debug::LogWarning(System::Object* message, Object* context)
{
    DebugLogHandler::Internal_Log(LogType::Warning, MessageText(message), context);
}

void Debug::LogError(System::Object* message, Object* context)
{
    DebugLogHandler::Internal_Log(LogType::Error, MessageText(message), context);
}
}  // namespace VexraEngine
