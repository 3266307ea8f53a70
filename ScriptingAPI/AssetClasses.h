#pragma once
// The engine assembly's managed classes of one area (AssetClasses.h): asynchronous operations, asset bundles and their requests, resources and the JSON utility.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// --- AsyncOperation and requests ----------------------------------------------------------------
// A running engine operation (a scene load, an unload, an asset-bundle load) as scripts see it.
// The handle holds one reference of the native operation; InternalDestroy drops it (once: the
// field is cleared), and so does the finalizer through it. A coroutine may yield it to wait for it.
class AsyncOperation : public YieldInstruction
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/AsyncOperationMembers.h"
    void Finalize();
    static void CvRowMethods(::cv::ClassBuilder& cvb)
    {
#define VEXRA_ROWS_LIST "ScriptingAPI/Members/AsyncOperationMembers.h"
#include "ScriptingAPI/MemberRowMethods.h"
    }
    CV_CLASS(AsyncOperation, YieldInstruction, CV_NATIVE(m_Ptr), CV_FINALIZER(), CvRowMethods(cvb));
};
CV_ASSERT_OFFSET(AsyncOperation, m_Ptr, 16)

// A loaded asset bundle: LoadFromFileAsync opens one, LoadAssetAsync loads assets from it by path
// and class, Unload takes it out again (with its loaded objects, or leaving them cut loose).
class AssetBundle final : public Object
{
public:
#include "ScriptingAPI/Members/AssetBundleMembers.h"
    CV_CLASS(AssetBundle, Object);
};

// The load of an asset bundle: assetBundle waits for it on the main thread.
class AssetBundleCreateRequest final : public AsyncOperation
{
public:
#include "ScriptingAPI/Members/AssetBundleCreateRequestMembers.h"
    static void CvRowMethods(::cv::ClassBuilder& cvb)
    {
#define VEXRA_ROWS_LIST "ScriptingAPI/Members/AssetBundleCreateRequestMembers.h"
#include "ScriptingAPI/MemberRowMethods.h"
    }
    CV_CLASS(AssetBundleCreateRequest, AsyncOperation, CvRowMethods(cvb));
};

// A load of assets from a bundle: asset and allAssets wait for it on the main thread.
class AssetBundleRequest final : public AsyncOperation
{
public:
#include "ScriptingAPI/Members/AssetBundleRequestMembers.h"
    static void CvRowMethods(::cv::ClassBuilder& cvb)
    {
#define VEXRA_ROWS_LIST "ScriptingAPI/Members/AssetBundleRequestMembers.h"
#include "ScriptingAPI/MemberRowMethods.h"
    }
    CV_CLASS(AssetBundleRequest, AsyncOperation, CvRowMethods(cvb));
};

// A load of a resource by path and class: asset is Resources.Load of the two.
class ResourceRequest final : public AsyncOperation
{
public:
    cv::Str m_ResourcePath;
    System::Type* m_Type = nullptr;
    VexraEngine::Object* get_asset();
    CV_CLASS(ResourceRequest, AsyncOperation, CV_FIELD(m_ResourcePath, {cv::kFieldAttrPrivate}),
             CV_FIELD(m_Type, {cv::kFieldAttrPrivate}), CV_METHODS(get_asset));
};
// --- end of AsyncOperation and requests ----------------------------------------------------------

// Static classes.
// Load: the first object at the resource path of the class (or a game object there with a
// component of it); null when none is. A null class raises NullReferenceException.
class Resources final : public System::Object
{
public:
#include "ScriptingAPI/Members/ResourcesMembers.h"
    // Any engine object at the path.
    static VexraEngine::Object* Load(cv::Str path);
    // The object at the path of T's class, when it is a T (else null).
    template <class T>
    static T* Load(cv::Str path)
    {
        return cv::As<T>(Load(path, cv::TypeObjectForClass(T::StaticClass())));
    }
    template <class T>
    static T* GetBuiltinResource(cv::Str path)
    {
        return cv::As<T>(GetBuiltinResource(cv::TypeObjectForClass(T::StaticClass()), path));
    }
    CV_CLASS(Resources, System::Object);
};

// Script objects from JSON text.
class JsonUtility final : public System::Object
{
public:
#include "ScriptingAPI/Members/JsonUtilityMembers.h"
    // FromJson(text, T's type) when the object is a T, otherwise null.
    template <class T>
    static T* FromJson(cv::Str json)
    {
        return dynamic_cast<T*>(FromJson(json, cv::TypeObjectForClass(T::StaticClass())));
    }
    CV_CLASS(JsonUtility, System::Object);
};
}  // namespace VexraEngine

#undef VEXRA_ROW
