#pragma once
// The managed classes of the engine assembly "VexraEngine.dll" that native code binds to: the
// engine-object wrappers (their native pointer at byte 16) and the static classes whose methods
// are internal calls. Only the declarations the bindings need so far; the members of the managed
// interface are added to these classes in place.
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace VexraEngine
{
class Object : public System::Object
{
public:
    void* m_CachedPtr = nullptr;

    // Script-facing members.
    cv::Str get_name();
    // Keeps the object's root game object across single scene loads.
    static void DontDestroyOnLoad(Object* target);

    CV_CLASS(Object, System::Object);
};
CV_ASSERT_OFFSET(Object, m_CachedPtr, 16)

class Transform;
class GameObject;

class Component : public Object
{
public:
    // Script-facing members.
    Transform* get_transform();
    GameObject* get_gameObject();

    CV_CLASS(Component, Object);
};

class Behaviour : public Component
{
public:
    CV_CLASS(Behaviour, Component);
};

// The base of behaviour scripts. Its script-facing members start, stop and find coroutines and
// delayed calls of the script's own methods through the native behaviour.
class MonoBehaviour : public Behaviour
{
public:
    // Coroutines: the first step runs inside the call; a coroutine that finishes in it gives null.
    Coroutine* StartCoroutine(System::Collections::IEnumerator* routine);
    Coroutine* StartCoroutine(cv::Coroutine routine) { return StartCoroutine(routine.AsEnumerator()); }
    Coroutine* StartCoroutine_Auto(System::Collections::IEnumerator* routine) { return StartCoroutine(routine); }
    // By the name of one of the script's methods, with one optional argument.
    Coroutine* StartCoroutine(cv::Str methodName, System::Object* value = nullptr);
    void StopCoroutine(cv::Str methodName);
    void StopCoroutine(System::Collections::IEnumerator* routine);
    void StopCoroutine(Coroutine* routine);
    void StopAllCoroutines();

    // Delayed calls of the script's own methods by name (seconds of the frame clock).
    void Invoke(cv::Str methodName, float time);
    void InvokeRepeating(cv::Str methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(cv::Str methodName);
    bool IsInvoking();
    bool IsInvoking(cv::Str methodName);

    bool get_useGUILayout();
    void set_useGUILayout(bool value);

    // Debug.Log under the name scripts know from their base class.
    static void Print(System::Object* message);

    CV_CLASS(MonoBehaviour, Behaviour);
};

// Scripts' data objects: a behaviour without game object behind each instance.
class ScriptableObject : public Object
{
public:
    CV_CLASS(ScriptableObject, Object);
};

class Transform : public Component
{
public:
    // Script-facing members.
    Quaternionf get_localRotation();
    void set_localRotation(Quaternionf rotation);

    CV_CLASS(Transform, Component);
};

class RectTransform final : public Transform
{
public:
    CV_CLASS(RectTransform, Transform);
};

class GameObject final : public Object
{
public:
    // Script-facing members.
    static GameObject* Find(cv::Str name);
    // Calls the method of that name on every script of the object (SendMessageOptions 0: a
    // missing receiver is reported).
    void SendMessage(cv::Str methodName, System::Object* value = nullptr, int32_t options = 0);

    CV_CLASS(GameObject, Object);
};

class TextAsset final : public Object
{
public:
    CV_CLASS(TextAsset, Object);
};

// A running engine operation (a scene load, an unload) as scripts see it. The wrapper holds one
// reference of the native operation and drops it when it is finalized.
class AsyncOperation : public System::Object
{
public:
    void* m_Ptr = nullptr;
    void Finalize();
    CV_CLASS(AsyncOperation, System::Object, CV_FINALIZER());
};
CV_ASSERT_OFFSET(AsyncOperation, m_Ptr, 16)

// Static classes.
class Resources final : public System::Object
{
public:
    CV_CLASS(Resources, System::Object);
};

// The exception the engine raises for its own rules.
class VexraException : public System::Exception
{
public:
    CV_CLASS(VexraException, System::Exception);
};

// --- Helpers the native side calls by name (the coroutine and yield classes: YieldInstructions.h)

// The class attributes the native side asks the managed side about.
class AttributeHelperEngine final : public System::Object
{
public:
    // The order of a script class: the nearest DefaultExecutionOrder attribute of it or its bases,
    // 0 without one.
    static int32_t GetDefaultExecutionOrderFor(System::Type* type);
    CV_CLASS(AttributeHelperEngine, System::Object, CV_METHODS(GetDefaultExecutionOrderFor));
};

// Sets the execution order of a script class: the attribute's number is the order.
//     CV_CLASS(Late, MonoBehaviour, cvb.ClassAttribute(DefaultExecutionOrder::StaticClass(), nullptr, 100))
class DefaultExecutionOrder final : public System::Attribute
{
public:
    CV_CLASS(DefaultExecutionOrder, System::Attribute);
};

// Turns managed exceptions into log text.
class StackTraceUtility final : public System::Object
{
public:
    // The message of the innermost exception of the chain ("Type: message", or the type alone
    // for an empty message) and the traces of the chain, outermost last.
    static void ExtractStringFromExceptionInternal(System::Object* exception, cv::Str& message, cv::Str& stackTrace);
    CV_CLASS(StackTraceUtility, System::Object, CV_METHODS(ExtractStringFromExceptionInternal));
};

// --- Logging --------------------------------------------------------------------------------------

enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};
CV_ENUM(LogType)

// Hands script log messages to the engine's log.
class DebugLogHandler final : public System::Object
{
public:
    static void Internal_Log(LogType type, cv::Str message, Object* context);
    CV_CLASS(DebugLogHandler, System::Object);
};

// The scripts' log calls: the message's text goes to the engine's log with the context object's
// instance id.
class Debug final : public System::Object
{
public:
    static void Log(System::Object* message, Object* context = nullptr);
    static void Log(cv::Str message, Object* context = nullptr) { Log(static_cast<System::Object*>(message.Get()), context); }
    static void LogWarning(System::Object* message, Object* context = nullptr);
    static void LogWarning(cv::Str message, Object* context = nullptr)
    {
        LogWarning(static_cast<System::Object*>(message.Get()), context);
    }
    static void LogError(System::Object* message, Object* context = nullptr);
    static void LogError(cv::Str message, Object* context = nullptr)
    {
        LogError(static_cast<System::Object*>(message.Get()), context);
    }
    CV_CLASS(Debug, System::Object);
};
}  // namespace VexraEngine

namespace VexraEngine::SceneManagement
{
CV_NAMESPACE("VexraEngine.SceneManagement");

class SceneManager final : public System::Object
{
public:
    // Starts a single load of the scene of that name from the build settings; null when it is
    // not there.
    static AsyncOperation* LoadSceneAsync(cv::Str sceneName);
    CV_CLASS(SceneManager, System::Object);
};
}  // namespace VexraEngine::SceneManagement

// Registers the classes above into the engine assembly's image, base classes first.
void RegisterEngineScriptingClasses(cv::Image* image);
