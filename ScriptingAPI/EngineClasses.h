#pragma once
// The managed classes of the engine assembly "VexraEngine.dll" that native code binds to: the
// engine-object wrappers (their native pointer at byte 16) and the static classes whose methods
// are internal calls. Only the declarations the bindings need so far; the members of the managed
// interface are added to these classes in place.
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Runtime.h"

namespace VexraEngine
{
CV_NAMESPACE("VexraEngine");

class Object : public System::Object
{
public:
    void* m_CachedPtr = nullptr;
    CV_CLASS(Object, System::Object);
};
CV_ASSERT_OFFSET(Object, m_CachedPtr, 16)

class Component : public Object
{
public:
    CV_CLASS(Component, Object);
};

class Behaviour : public Component
{
public:
    CV_CLASS(Behaviour, Component);
};

class MonoBehaviour : public Behaviour
{
public:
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
}  // namespace VexraEngine

namespace VexraEngine::SceneManagement
{
CV_NAMESPACE("VexraEngine.SceneManagement");

class SceneManager final : public System::Object
{
public:
    CV_CLASS(SceneManager, System::Object);
};
}  // namespace VexraEngine::SceneManagement

// Registers the classes above into the engine assembly's image, base classes first.
void RegisterEngineScriptingClasses(cv::Image* image);
