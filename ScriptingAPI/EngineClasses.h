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

// --- AsyncOperation and requests ----------------------------------------------------------------
// A running engine operation (a scene load, an unload, an asset-bundle load) as scripts see it.
// The handle holds one reference of the native operation; InternalDestroy drops it (once: the
// field is cleared), and so does the finalizer through it.
class AsyncOperation : public System::Object
{
public:
    void* m_Ptr = nullptr;
    bool get_isDone();
    float get_progress();
    int32_t get_priority();
    void set_priority(int32_t priority);
    bool get_allowSceneActivation();
    void set_allowSceneActivation(bool allow);
    void InternalDestroy();
    void Finalize();
    CV_CLASS(AsyncOperation, System::Object, CV_FINALIZER(),
             CV_METHODS(get_isDone, get_progress, get_priority, set_priority, get_allowSceneActivation,
                        set_allowSceneActivation));
};
CV_ASSERT_OFFSET(AsyncOperation, m_Ptr, 16)

class AssetBundle final : public Object
{
public:
    CV_CLASS(AssetBundle, Object);
};

// The load of an asset bundle: assetBundle waits for it on the main thread.
class AssetBundleCreateRequest final : public AsyncOperation
{
public:
    AssetBundle* get_assetBundle();
    void DisableCompatibilityChecks();
    CV_CLASS(AssetBundleCreateRequest, AsyncOperation, CV_METHODS(get_assetBundle, DisableCompatibilityChecks));
};

// A load of assets from a bundle: asset and allAssets wait for it on the main thread.
class AssetBundleRequest final : public AsyncOperation
{
public:
    VexraEngine::Object* get_asset();
    cv::Array<VexraEngine::Object*>* get_allAssets();
    CV_CLASS(AssetBundleRequest, AsyncOperation, CV_METHODS(get_asset, get_allAssets));
};
// --- end of AsyncOperation and requests ----------------------------------------------------------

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
