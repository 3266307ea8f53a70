#pragma once
// The managed classes of the engine assembly "VexraEngine.dll" that native code binds to: the
// engine-object wrappers (their native pointer at byte 16) and the static classes whose methods
// are internal calls. Only the declarations the bindings need so far. The internal-call members of
// a class come from its row list (ScriptingAPI/Members/<Class>Members.h, one row per member,
// declared here by including the list in the class); members with managed logic are written here.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/Encoding.h"
#include "Kits/Corvic/Guid.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/StackTrace.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "ScriptingAPI/EngineMessages.h"
#include "ScriptingAPI/MemberRows.h"
#include "ScriptingAPI/VectorClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

// Mathf, the vectors, rotations, matrices, colours, rectangles, bounds, rays and planes.
#include "ScriptingAPI/MathClasses.h"

namespace VexraEngine
{
namespace Rendering
{
class CommandBuffer;
}
class ComputeBuffer;
class Transform;
class GameObject;
class Component;
class ScriptableObject;
class GUISkin;
class GUITextEditor;
class RectOffset;
class Font;
class AsyncOperation;
class AssetBundle;
class AssetBundleCreateRequest;
class AssetBundleRequest;
class Texture;
class Camera;
class MaterialPropertyBlock;

// Bits of an object's hide flags (kept natively in a 7-bit field). 61 (HideAndDontSave) marks the
// hidden service objects that are neither shown, saved nor unloaded.
enum class HideFlags : int32_t
{
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};
CV_ENUM(HideFlags)

// The managed face of every native engine object. A wrapper holds only its native object's
// address (m_CachedPtr, written by the native side: set when the wrapper is made, cleared when the
// object is destroyed) and never owns the object.
//
// Equality follows one rule (CompareBaseObjects): a null reference and a wrapper whose object is
// gone both equal null; two different wrappers are never equal, not even two dead ones; the same
// wrapper equals itself. op_Implicit (the truth test) holds only for a live object. None of them,
// nor GetInstanceID after its first call, calls into the engine.
class Object : public System::Object
{
public:
    void* m_CachedPtr = nullptr;

    // The engine-object rule: a wrapper whose native object is gone (destroyed, or never made)
    // equals null for cv::Ref's == nullptr and bool.
    bool CvEqualsNull() const noexcept override { return m_CachedPtr == nullptr; }

    // DontDestroyOnLoad keeps the object's root game object across single scene loads.
#include "ScriptingAPI/Members/ObjectMembers.h"

    // The byte offset of the instance id inside every native engine object: -1 until the first
    // GetInstanceID asks the engine once.
    inline static int32_t s_InstanceIdOffset = -1;

    // The native object's instance id, read straight from its memory; 0 for a dead wrapper.
    int32_t GetInstanceID()
    {
        if (m_CachedPtr == nullptr)
            return 0;
        if (s_InstanceIdOffset == -1)
            s_InstanceIdOffset = GetOffsetOfInstanceIDInCPlusPlusObject();
        int32_t id;
        __builtin_memcpy(&id, static_cast<const char*>(m_CachedPtr) + s_InstanceIdOffset, sizeof(id));
        return id;
    }
    // The wrapper's identity hash (not the instance id).
    int32_t GetHashCode() const noexcept;
    // False for an object that is not an engine object; otherwise CompareBaseObjects (so a dead
    // wrapper equals null, a live one does not).
    bool Equals(System::Object* other);
    static bool op_Implicit(Object* exists) { return !CompareBaseObjects(exists, nullptr); }
    static bool op_Equality(Object* x, Object* y) { return CompareBaseObjects(x, y); }
    static bool op_Inequality(Object* x, Object* y) { return !CompareBaseObjects(x, y); }
    void* GetNativePointer() const noexcept { return m_CachedPtr; }

    // Copies of an object made by the engine; the result is the copy's wrapper. A null source is
    // refused with ArgumentException (kNullSourceText) except on the parent-null paths, which go to
    // the engine unchecked (it raises NullReferenceException). A script object is not placed at a
    // position and rotation (ArgumentException, kScriptObjectPlacedText).
    static constexpr const char* kNullSourceText = "The object to instantiate is null.";
    static constexpr const char* kScriptObjectPlacedText =
        "A script object cannot be instantiated at a position and rotation.";
    static Object* Instantiate(Object* original);
    static Object* Instantiate(Object* original, Transform* parent) { return Instantiate(original, parent, false); }
    static Object* Instantiate(Object* original, Transform* parent, bool instantiateInWorldSpace);
    static Object* Instantiate(Object* original, const Vector3f& position, const Quaternionf& rotation);
    static Object* Instantiate(Object* original, const Vector3f& position, const Quaternionf& rotation,
                               Transform* parent);
    // The generic forms: the copy if it is a T, else null.
    template <class T>
    static T* Instantiate(T* original)
    {
        static_assert(std::is_base_of_v<Object, T>, "only engine objects are instantiated");
        EnsureArgumentNotNull(original, kNullSourceText);
        return cv::As<T>(Internal_CloneSingle(original));
    }
    template <class T>
    static T* Instantiate(T* original, Transform* parent)
    {
        return Instantiate(original, parent, false);
    }
    template <class T>
    static T* Instantiate(T* original, Transform* parent, bool worldPositionStays)
    {
        static_assert(std::is_base_of_v<Object, T>, "only engine objects are instantiated");
        return cv::As<T>(Instantiate(static_cast<Object*>(original), parent, worldPositionStays));
    }
    template <class T>
    static T* Instantiate(T* original, const Vector3f& position, const Quaternionf& rotation)
    {
        static_assert(std::is_base_of_v<Object, T>, "only engine objects are instantiated");
        return cv::As<T>(Instantiate(static_cast<Object*>(original), position, rotation));
    }
    template <class T>
    static T* Instantiate(T* original, const Vector3f& position, const Quaternionf& rotation, Transform* parent)
    {
        static_assert(std::is_base_of_v<Object, T>, "only engine objects are instantiated");
        return cv::As<T>(Instantiate(static_cast<Object*>(original), position, rotation, parent));
    }

    // Destruction after a delay of 0 seconds; DestroyImmediate without allowing assets.
    static void Destroy(Object* obj) { Destroy(obj, 0.0f); }
    static void DestroyObject(Object* obj) { DestroyObject(obj, 0.0f); }
    static void DestroyImmediate(Object* obj) { DestroyImmediate(obj, false); }
    // The first of FindObjectsOfType, or null.
    static Object* FindObjectOfType(System::Type* type);
    template <class T>
    static T* FindObjectOfType()
    {
        return cv::As<T>(FindObjectOfType(cv::TypeObjectForClass(T::StaticClass())));
    }

    CV_CLASS(Object, System::Object, CV_NATIVE(m_CachedPtr));

private:
    // The one definition of engine-object equality (see the class comment).
    static bool CompareBaseObjects(const Object* x, const Object* y) noexcept
    {
        if (x == nullptr || y == nullptr)
            return (x == nullptr || x->m_CachedPtr == nullptr) && (y == nullptr || y->m_CachedPtr == nullptr);
        return x == y;
    }
    // A plain reference test: a destroyed wrapper passes.
    static void EnsureArgumentNotNull(const Object* argument, const char* message);
};
CV_ASSERT_OFFSET(Object, m_CachedPtr, 16)

// Passed with every message; the engine reads neither value (a message nobody receives is
// dropped).
enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};
CV_ENUM(SendMessageOptions)

// The built-in shapes of GameObject.CreatePrimitive.
enum class PrimitiveType : int32_t
{
    Sphere = 0,
    Capsule = 1,
    Cylinder = 2,
    Cube = 3,
    Plane = 4,
    Quad = 5,
};
CV_ENUM(PrimitiveType)

// Anything attached to a game object. The searches go through the component's game object (a
// component whose game object is gone raises from get_gameObject); GetComponent<T> takes the fast
// path, where the engine writes the found wrapper (or null) straight into the caller's word, with
// no array and no cast. The list forms fill the caller's list, which holds exactly the found
// components afterwards.
class Component : public Object
{
public:
#include "ScriptingAPI/Members/ComponentMembers.h"

    System::Object* GetComponent(System::Type* type);
    System::Object* GetComponentInChildren(System::Type* type, bool includeInactive = false);
    cv::Array<Component*>* GetComponentsInChildren(System::Type* type, bool includeInactive = false);
    System::Object* GetComponentInParent(System::Type* type);
    cv::Array<Component*>* GetComponentsInParent(System::Type* type, bool includeInactive = false);
    cv::Array<Component*>* GetComponents(System::Type* type);
    void GetComponents(System::Type* type, System::Object* results) { GetComponentsForListInternal(type, results); }
    cv::Str get_tag();
    void set_tag(cv::Str tag);
    void SendMessageUpwards(cv::Str methodName, System::Object* value = nullptr)
    {
        SendMessageUpwards(methodName, value, 0);
    }
    void SendMessageUpwards(cv::Str methodName, SendMessageOptions options)
    {
        SendMessageUpwards(methodName, nullptr, static_cast<int32_t>(options));
    }
    void SendMessage(cv::Str methodName, System::Object* value = nullptr) { SendMessage(methodName, value, 0); }
    void SendMessage(cv::Str methodName, SendMessageOptions options)
    {
        SendMessage(methodName, nullptr, static_cast<int32_t>(options));
    }
    void BroadcastMessage(cv::Str methodName, System::Object* value = nullptr) { BroadcastMessage(methodName, value, 0); }
    void BroadcastMessage(cv::Str methodName, SendMessageOptions options)
    {
        BroadcastMessage(methodName, nullptr, static_cast<int32_t>(options));
    }

    // The first T on the same game object (a class derived from T counts), or null; a destroyed
    // component raises NullReferenceException.
    template <class T>
    T* GetComponent();
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false);
    template <class T>
    T* GetComponentInParent();

    CV_CLASS(Component, Object);
};

// A component that can be switched on and off.
class Behaviour : public Component
{
public:
#include "ScriptingAPI/Members/BehaviourMembers.h"
    CV_CLASS(Behaviour, Component);
};

// The base of behaviour scripts. Its script-facing members start, stop and find coroutines and
// delayed calls of the script's own methods through the native behaviour.
class MonoBehaviour : public Behaviour
{
public:
    // Coroutines: the first step runs inside the call; a coroutine that finishes in it gives null.
    // By the name of one of the script's methods, with one optional argument. Delayed calls of the
    // script's own methods by name (seconds of the frame clock).
#include "ScriptingAPI/Members/MonoBehaviourMembers.h"
    Coroutine* StartCoroutine(System::Collections::IEnumerator* routine)
    {
        return StartCoroutine_Auto_Internal(routine);
    }
    Coroutine* StartCoroutine(cv::Coroutine routine) { return StartCoroutine(routine.AsEnumerator()); }
    Coroutine* StartCoroutine_Auto(System::Collections::IEnumerator* routine) { return StartCoroutine(routine); }
    Coroutine* StartCoroutine(cv::Str methodName) { return StartCoroutine(methodName, nullptr); }
    void StopCoroutine(System::Collections::IEnumerator* routine) { StopCoroutineViaEnumerator_Auto(routine); }
    void StopCoroutine(Coroutine* routine) { StopCoroutine_Auto(routine); }
    void CancelInvoke() { Internal_CancelInvokeAll(); }
    bool IsInvoking() { return Internal_IsInvokingAll(); }

    // Debug.Log under the name scripts know from their base class.
    static void Print(System::Object* message);

    CV_CLASS(MonoBehaviour, Behaviour);
};

// Scripts' data objects: a behaviour without game object behind each instance. Construct binds a
// script object made with cv::New to a new native object (with the engine's note that
// CreateInstance is the way to make one); it is not registered as the managed constructor, since
// the engine runs a script class's default constructor on the instances it makes itself.
class ScriptableObject : public Object
{
public:
#include "ScriptingAPI/Members/ScriptableObjectMembers.h"
    void Construct() { Internal_CreateScriptableObject(this); }
    static ScriptableObject* CreateInstance(System::Type* type) { return CreateInstanceFromType(type); }
    // A new script object of T, or null when the engine's object is not a T.
    template <class T>
    static T* CreateInstance()
    {
        return cv::As<T>(CreateInstance(cv::TypeObjectForClass(T::StaticClass())));
    }
    CV_CLASS(ScriptableObject, Object);
};

// The frame of a movement or rotation argument: the world's axes or the transform's own.
enum class Space : int32_t
{
    World = 0,
    Self = 1,
};
CV_ENUM(Space)

class TransformEnumerator;

// Position, rotation and scale of a game object in its hierarchy. Every property reads or writes
// the native transform at once (nothing is cached here); the managed members add the Euler and
// direction properties, the defaults of the movement overloads, the rectangle-transform warning of
// the parent setter and the child enumerator.
//
//     transform->Translate(Vector3f(0, 0, 1));                 // one step along its own forward axis
//     transform->Rotate(0, 90, 0, VexraEngine::Space::World);  // about the world's up axis
//     for (cv::Ref<Transform> child : *transform) ...           // the direct children in sibling order
class Transform : public Component
{
public:
    using Enumerator = TransformEnumerator;
#include "ScriptingAPI/Members/TransformMembers.h"

    // Degrees, from and to the world and the local rotation.
    Vector3f get_eulerAngles();
    void set_eulerAngles(Vector3f value);
    Vector3f get_localEulerAngles();
    void set_localEulerAngles(Vector3f value);
    // The rotated axes: right (1, 0, 0), up (0, 1, 0), forward (0, 0, 1). Setting up turns (0, 1, 0)
    // onto it; setting forward looks along it with the world's up.
    Vector3f get_right();
    Vector3f get_up();
    void set_up(Vector3f value);
    Vector3f get_forward();
    void set_forward(Vector3f value);
    // The parent; setting it keeps the world pose (as SetParent(parent, true)). On a rectangle
    // transform (the class itself) every set also warns: rectangle transforms are re-parented with
    // SetParent(parent, false).
    Transform* get_parent() { return get_parentInternal(); }
    void set_parent(Transform* value);
    static constexpr const char* kRectParentWarning =
        "Parent of a RectTransform is being set with the parent property. Use SetParent with "
        "worldPositionStays false instead, so that the rectangle keeps its local layout.";
    void SetParent(Transform* parent) { SetParent(parent, true); }
    Vector3f TransformPoint(float x, float y, float z) { return TransformPoint(Vector3f(x, y, z)); }

    // A step in world space, or in the transform's own axes (turned by its rotation only, so scale
    // does not stretch it): one read and one write of the position.
    void Translate(const Vector3f& translation, Space relativeTo = Space::Self);
    // Euler degrees about the transform's own axes (Self) or the world's.
    void Rotate(const Vector3f& eulerAngles, Space relativeTo = Space::Self);
    void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo = Space::Self)
    {
        Rotate(Vector3f(xAngle, yAngle, zAngle), relativeTo);
    }
    // Degrees about an axis, given in the transform's own axes (Self) or the world's.
    void Rotate(const Vector3f& axis, float angle, Space relativeTo = Space::Self);
    // Turns forward towards a live target (a null or destroyed one changes nothing) or a point.
    void LookAt(Transform* target) { LookAt(target, Vector3f(0.0f, 1.0f, 0.0f)); }
    void LookAt(Transform* target, const Vector3f& worldUp);
    void LookAt(const Vector3f& worldPosition) { LookAt(worldPosition, Vector3f(0.0f, 1.0f, 0.0f)); }

    // The direct children: MoveNext reads the child count anew on every step.
    TransformEnumerator* GetEnumerator();
    // C++ iteration over the same enumerator (for (Transform* child : *transform)).
    struct ChildIterator
    {
        TransformEnumerator* enumerator;
        bool more;
        Transform* operator*() const;
        ChildIterator& operator++();
        bool operator!=(const ChildIterator& other) const { return more != other.more; }
    };
    ChildIterator begin();
    ChildIterator end() { return {nullptr, false}; }

    CV_CLASS(Transform, Component, CV_METHODS(GetEnumerator));
};

// Transform/Enumerator: the children of outer by index, -1 before the first step.
class TransformEnumerator final : public System::Object, public System::Collections::IEnumerator
{
public:
    Transform* outer = nullptr;
    int32_t currentIndex = -1;

    void Construct(Transform* outerTransform)
    {
        outer = outerTransform;
        currentIndex = -1;
    }
    bool MoveNext() override;
    // The child at the current index ("Transform child out of bounds" outside them).
    System::Object* get_Current() override;
    void Reset() override { currentIndex = -1; }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS_NAMED(TransformEnumerator, "Enumerator", System::Object, cvb.SetDeclaringClass(Transform::StaticClass()),
                   CV_INTERFACES(System::Collections::IEnumerator), CV_PRIVATE(outer, currentIndex),
                   CV_METHODS(MoveNext, get_Current, Reset));
};

// A transform laid out as a rectangle in its parent's rectangle. Besides the native layout values
// (rows), the managed members set offsets, place an edge, size along an axis with the current
// anchors, and read the rectangle's corners (lower-left, upper-left, upper-right, lower-right;
// an array of fewer than 4 elements, or none, logs an error and changes nothing). Every read and
// write below is one native call, in the order each member describes.
//
//     rect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 50);   // 10 below the top, 50 high
//     rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 200);
//
// reapplyDrivenProperties is the engine's request to layout drivers to re-apply their values
// (SendReapplyDrivenProperties, called by name); handlers are added and removed without a lock.
class RectTransform final : public Transform
{
public:
    enum class Edge : int32_t
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    using ReapplyDrivenProperties = cv::Delegate<void(RectTransform*)>;
#include "ScriptingAPI/Members/RectTransformMembers.h"
    // The lower-left corner's offset from the lower-left anchor; the size and position change, the
    // upper-right corner stays.
    void set_offsetMin(Vector2f value);
    // The upper-right corner's offset from the upper-right anchor; the lower-left corner stays.
    void set_offsetMax(Vector2f value);
    void GetLocalCorners(cv::Array<Vector3f>* corners);
    void GetWorldCorners(cv::Array<Vector3f>* corners);
    // Both anchors on the edge's axis move to that edge; the size becomes size and the rectangle
    // sits inset units from the edge. The other axis is untouched.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // The size along the axis becomes size, given the parent rectangle (none: size delta = size).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    static void add_reapplyDrivenProperties(ReapplyDrivenProperties* handler);
    static void remove_reapplyDrivenProperties(ReapplyDrivenProperties* handler);
    static void SendReapplyDrivenProperties(RectTransform* driven);
    CV_CLASS(RectTransform, Transform,
             CV_METHODS(add_reapplyDrivenProperties, remove_reapplyDrivenProperties, SendReapplyDrivenProperties));

private:
    // The parent's rect size when the parent is a live rect transform, else (0, 0).
    Vector2f GetParentSize();
};

// Layout components register the rect transforms and properties they drive with it; in the player
// it records nothing.
struct DrivenRectTransformTracker
{
    void Add(Object* /*driver*/, RectTransform* /*rectTransform*/, int32_t /*drivenProperties*/) {}
    void Clear() {}
};

// A named object of the scene hierarchy that carries components. Construct is the managed
// constructor (a name, none: the engine's default name, or a name and component types added in
// array order). Every search is one engine call; GetComponent<T> takes the fast path (see
// Component). The array searches give Component arrays; the list forms fill the caller's list.
// Messages call the named method on every script of the object (inactive objects get none).
class GameObject final : public Object
{
public:
#include "ScriptingAPI/Members/GameObjectMembers.h"
    void Construct() { Internal_CreateGameObject(this, cv::Str()); }
    void Construct(cv::Str name) { Internal_CreateGameObject(this, name); }
    // A null array raises NullReferenceException after the object was made.
    void Construct(cv::Str name, cv::Array<System::Type*>* components);

    Component* AddComponent(System::Type* componentType) { return Internal_AddComponentWithType(componentType); }
    cv::Array<Component*>* GetComponents(System::Type* type);
    cv::Array<Component*>* GetComponentsInChildren(System::Type* type, bool includeInactive = false);
    cv::Array<Component*>* GetComponentsInParent(System::Type* type, bool includeInactive = false);
    static GameObject* FindWithTag(cv::Str tag) { return FindGameObjectWithTag(tag); }
    void SendMessage(cv::Str methodName, System::Object* value = nullptr) { SendMessage(methodName, value, 0); }
    void SendMessage(cv::Str methodName, SendMessageOptions options)
    {
        SendMessage(methodName, nullptr, static_cast<int32_t>(options));
    }
    void BroadcastMessage(cv::Str methodName, System::Object* value = nullptr) { BroadcastMessage(methodName, value, 0); }
    void BroadcastMessage(cv::Str methodName, SendMessageOptions options)
    {
        BroadcastMessage(methodName, nullptr, static_cast<int32_t>(options));
    }
    GameObject* get_gameObject() { return this; }

    template <class T>
    T* GetComponent()
    {
        System::Object* found = nullptr;
        GetComponentFastPath(TypeObjectOf<T>(), &found);
        return FastPathResult<T>(found);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false)
    {
        return cv::As<T>(GetComponentInChildren(cv::TypeObjectForClass(T::StaticClass()), includeInactive));
    }
    template <class T>
    T* GetComponentInParent()
    {
        return cv::As<T>(GetComponentInParent(cv::TypeObjectForClass(T::StaticClass())));
    }
    // The added component if it is a T, else null.
    template <class T>
    T* AddComponent()
    {
        return cv::As<T>(AddComponent(cv::TypeObjectForClass(T::StaticClass())));
    }
    template <class T>
    void GetComponents(System::Collections::Generic::List<T*>* results)
    {
        GetComponentsInternal(cv::TypeObjectForClass(T::StaticClass()), false, false, true, false, results);
    }
    template <class T>
    void GetComponentsInChildren(bool includeInactive, System::Collections::Generic::List<T*>* results)
    {
        GetComponentsInternal(cv::TypeObjectForClass(T::StaticClass()), true, true, includeInactive, false, results);
    }
    template <class T>
    void GetComponentsInParent(bool includeInactive, System::Collections::Generic::List<T*>* results)
    {
        GetComponentsInternal(cv::TypeObjectForClass(T::StaticClass()), true, true, includeInactive, true, results);
    }

    // typeof(T), made once.
    template <class T>
    static System::Type* TypeObjectOf()
    {
        static System::Type* const type = cv::TypeObjectForClass(T::StaticClass());
        return type;
    }
    // The engine wrote a T (or null) into the fast path's word: no check, only the C++ view (an
    // interface is reached through the object's class).
    template <class T>
    static T* FastPathResult(System::Object* found) noexcept
    {
        if constexpr (std::is_base_of_v<System::Object, T>)
            return static_cast<T*>(found);
        else
            return cv::As<T>(found);
    }

    CV_CLASS(GameObject, Object);
};

template <class T>
T* Component::GetComponent()
{
    System::Object* found = nullptr;
    GetComponentFastPath(GameObject::TypeObjectOf<T>(), &found);
    return GameObject::FastPathResult<T>(found);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive)
{
    return cv::As<T>(GetComponentInChildren(cv::TypeObjectForClass(T::StaticClass()), includeInactive));
}
template <class T>
T* Component::GetComponentInParent()
{
    return cv::As<T>(GetComponentInParent(cv::TypeObjectForClass(T::StaticClass())));
}

// The layers by name.
// Bit n set includes layer n; it converts to and from its integer unchanged.
struct LayerMask
{
    int32_t m_Mask = 0;
    LayerMask() = default;
    LayerMask(int32_t mask) : m_Mask(mask) {}
    operator int32_t() const { return m_Mask; }
#include "ScriptingAPI/Members/LayerMaskMembers.h"
    int32_t get_value() const { return m_Mask; }
    void set_value(int32_t value) { m_Mask = value; }
    // The mask of the named layers: each name's layer bit (modulo 32), nothing for a name that is no
    // layer's. A null array raises ArgumentNullException ("layerNames").
    static int32_t GetMask(cv::Array<cv::Str>* layerNames);
    CV_STRUCT(LayerMask, CV_FIELD(m_Mask, {cv::kFieldAttrPrivate}), CV_METHODS(get_value));
};
static_assert(sizeof(LayerMask) == 4);

// A text loaded with the game's data: get_text its text decoded as UTF-8 up to the first NUL,
// get_bytes every stored byte (NULs included).
class TextAsset final : public Object
{
public:
#include "ScriptingAPI/Members/TextAssetMembers.h"
    cv::Str ToString() { return get_text(); }
    CV_CLASS(TextAsset, Object, CV_METHODS(ToString));
};

// Shaders; scripts resolve property names to the ids materials and the device use.
class Shader final : public Object
{
public:
#include "ScriptingAPI/Members/ShaderMembers.h"
    CV_CLASS(Shader, Object);
};

// A mesh a script reads and edits: its vertex channels as arrays (channel 0 positions, 1 normals,
// 2 colours, 3..6 texture coordinates, 7 tangents), the indices of its sub-meshes, its counts. The
// constructor makes a new empty native mesh for the wrapper. A mesh whose isReadable is false keeps
// no CPU data: every channel or index access reports an error and reads nothing.
class Mesh final : public Object
{
public:
#include "ScriptingAPI/Members/MeshMembers.h"
    // Shader channels (InternalShaderChannel) and element formats (InternalVertexChannelType).
    enum InternalShaderChannel : int32_t
    {
        kChannelVertex = 0,
        kChannelNormal = 1,
        kChannelColor = 2,
        kChannelTexCoord0 = 3,
        kChannelTexCoord1 = 4,
        kChannelTexCoord2 = 5,
        kChannelTexCoord3 = 6,
        kChannelTangent = 7,
    };
    enum InternalVertexChannelType : int32_t
    {
        kFormatFloat = 0,
        kFormatColor32 = 2,
    };
    using Vector2List = System::Collections::Generic::List<Vector2f>;
    using Vector3List = System::Collections::Generic::List<Vector3f>;
    using Vector4List = System::Collections::Generic::List<Vector4f>;
    using ColorList = System::Collections::Generic::List<ColorRGBAf>;
    using Color32List = System::Collections::Generic::List<ColorRGBA32>;
    using IndexList = System::Collections::Generic::List<int32_t>;

    void Construct() { Internal_Create(this); }
    void Clear() { Clear(true); }
    // The channels as new arrays (empty for a channel the mesh lacks or may not give) and from
    // arrays (null or empty removes the channel, except the positions, which then go).
    cv::Array<Vector3f>* get_vertices();
    void set_vertices(cv::Array<Vector3f>* values);
    cv::Array<Vector3f>* get_normals();
    void set_normals(cv::Array<Vector3f>* values);
    cv::Array<Vector4f>* get_tangents();
    void set_tangents(cv::Array<Vector4f>* values);
    cv::Array<Vector2f>* get_uv();
    void set_uv(cv::Array<Vector2f>* values);
    cv::Array<Vector2f>* get_uv2();
    void set_uv2(cv::Array<Vector2f>* values);
    cv::Array<Vector2f>* get_uv3();
    cv::Array<Vector2f>* get_uv4();
    cv::Array<ColorRGBAf>* get_colors();
    void set_colors(cv::Array<ColorRGBAf>* values);
    cv::Array<ColorRGBA32>* get_colors32();
    void set_colors32(cv::Array<ColorRGBA32>* values);
    // The list forms: the list's own backing array and its count go to the mesh, never copied.
    void SetVertices(Vector3List* values);
    void SetNormals(Vector3List* values);
    void SetTangents(Vector4List* values);
    void SetColors(ColorList* values);
    void SetColors(Color32List* values);
    // Texture-coordinate set 0..3; any other set is logged and nothing is written.
    void SetUVs(int32_t set, Vector2List* values);
    void SetUVs(int32_t set, Vector4List* values);
    // Every sub-mesh's triangles in order; writing makes the mesh one sub-mesh.
    cv::Array<int32_t>* get_triangles();
    void set_triangles(cv::Array<int32_t>* triangles);
    cv::Array<int32_t>* GetTriangles(int32_t subMesh);
    cv::Array<int32_t>* GetIndices(int32_t subMesh);
    // Sub-mesh writes need an existing sub-mesh (0 <= subMesh < subMeshCount).
    void SetTriangles(IndexList* triangles, int32_t subMesh, bool calculateBounds = true);
    void SetTriangles(cv::Array<int32_t>* triangles, int32_t subMesh, bool calculateBounds = true);
    void SetIndices(cv::Array<int32_t>* indices, int32_t topology, int32_t subMesh, bool calculateBounds = true);
    void CombineMeshes(cv::Array<CombineInstance>* combine) { CombineMeshes(combine, true, true, false); }
    void CombineMeshes(cv::Array<CombineInstance>* combine, bool mergeSubMeshes, bool useMatrices = true)
    {
        CombineMeshes(combine, mergeSubMeshes, useMatrices, false);
    }

    // Texture-coordinate set n is channel 3 + n; a set outside 0..3 raises ArgumentException.
    static int32_t GetUVChannel(int32_t set);
    // 3 for positions and normals, 4 for colours and tangents, 2 for texture coordinates; any other
    // channel raises ArgumentException.
    static int32_t DefaultDimensionForChannel(int32_t channel);
    static int32_t SafeLength(System::Array* values) { return values != nullptr ? values->Length() : 0; }
    // True when the sub-mesh may be read or written; else the error (not readable, or the bad
    // sub-mesh index worded for triangles or for indices) and false.
    bool CheckCanAccessSubmesh(int32_t subMesh, bool errorAboutTriangles);
    bool CheckCanAccessSubmeshTriangles(int32_t subMesh) { return CheckCanAccessSubmesh(subMesh, true); }
    bool CheckCanAccessSubmeshIndices(int32_t subMesh) { return CheckCanAccessSubmesh(subMesh, false); }
    CV_CLASS(Mesh, Object, CV_METHOD_AS(Construct, ".ctor"));

    // count elements of values into the channel when scripts may access the mesh, else the error.
    // A count outside 0..the array's length raises ArgumentException before the mesh is reached.
    void SetSizedArrayForChannel(int32_t channel, int32_t format, int32_t dimension, System::Array* values,
                                 int32_t count);
    // The channel as a new array; an empty array of elementClass where the mesh may not give it or
    // lacks it.
    System::Array* GetAllocArrayFromChannel(int32_t channel, int32_t format, int32_t dimension, cv::Class* elementClass);
    void SetUvsImpl(int32_t set, int32_t dimension, System::Array* values, int32_t count);
};

// The base of the textures scripts use: the data size, the sampling settings (filter mode,
// anisotropic level, wrap mode) and the size of one texel in texture coordinates.
class Texture : public Object
{
public:
#include "ScriptingAPI/Members/TextureMembers.h"
    int32_t get_width() { return Internal_GetWidth(this); }
    int32_t get_height() { return Internal_GetHeight(this); }
    CV_CLASS(Texture, Object);
};

// A 2D texture whose CPU pixels scripts read and write (image 0). Every pixel access raises
// VexraException on a texture that is not readable; nothing reaches the GPU before Apply.
// Arrays of colours are checked against the rectangle before a texel is read or written.
class Texture2D final : public Texture
{
public:
#include "ScriptingAPI/Members/Texture2DMembers.h"
    // new Texture2D(width, height[, format, mipmap, linear]): RGBA32 (format 4) with mips by default.
    void Construct(int32_t width, int32_t height, int32_t format = 4, bool mipmap = true, bool linear = false)
    {
        Internal_Create(this, width, height, format, mipmap, linear, nullptr);
    }
    cv::Array<ColorRGBA32>* GetPixels32() { return GetPixels32(0); }
    void SetPixels32(cv::Array<ColorRGBA32>* colors) { SetPixels32(colors, 0); }
    // A whole mip level: the size shifted right by the level's low five bits, never below 1.
    void SetPixels(cv::Array<ColorRGBAf>* colors, int32_t miplevel = 0)
    {
        SetPixels(0, 0, LevelSize(get_width(), miplevel), LevelSize(get_height(), miplevel), colors, miplevel);
    }
    cv::Array<ColorRGBAf>* GetPixels(int32_t miplevel = 0)
    {
        return GetPixels(0, 0, LevelSize(get_width(), miplevel), LevelSize(get_height(), miplevel), miplevel);
    }
    static int32_t LevelSize(int32_t size, int32_t miplevel)
    {
        const int32_t shifted = size >> (miplevel & 31);
        return shifted < 1 ? 1 : shifted;
    }
    void Apply() { Apply(true, false); }
    void ReadPixels(Rectf source, int32_t destX, int32_t destY) { ReadPixels(source, destX, destY, true); }
    CV_CLASS(Texture2D, Texture, CV_METHOD_AS(Construct, ".ctor"));
};

// A volume texture whose CPU pixels scripts write level by level (width x height x depth colours,
// slice after slice); the readable rule of Texture2D applies, and nothing reaches the GPU before
// Apply.
class Texture3D final : public Texture
{
public:
#include "ScriptingAPI/Members/Texture3DMembers.h"
    void Construct(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap)
    {
        Internal_Create(this, width, height, depth, format, mipmap);
    }
    void SetPixels(cv::Array<ColorRGBAf>* colors) { SetPixels(colors, 0); }
    void Apply() { Apply(true, false); }
    CV_CLASS(Texture3D, Texture, CV_METHOD_AS(Construct, ".ctor"));
};

// A shader with property values and keywords. new Material(shader) makes a native material for the
// shader; new Material(source) copies one. Property writes reach the material's saved values and
// its runtime values; reads give neutral values for properties it lacks.
class Material final : public Object
{
public:
#include "ScriptingAPI/Members/MaterialMembers.h"
    void ConstructWithShader(Shader* shader) { Internal_CreateWithShader(this, shader); }
    void ConstructWithMaterial(Material* source) { Internal_CreateWithMaterial(this, source); }
    // Properties by id (Shader.PropertyToID) or by name. An int is stored as a float property, so
    // GetFloat reads it back; a texture's offset and scale each keep the other half.
    void SetFloat(int32_t id, float value) { SetFloatImpl(id, value); }
    void SetFloat(cv::Str name, float value) { SetFloatImpl(Shader::PropertyToID(name), value); }
    void SetInt(int32_t id, int32_t value) { SetIntImpl(id, value); }
    void SetInt(cv::Str name, int32_t value) { SetIntImpl(Shader::PropertyToID(name), value); }
    void SetColor(int32_t id, const ColorRGBAf& value) { SetColorImpl(id, value); }
    void SetColor(cv::Str name, const ColorRGBAf& value) { SetColorImpl(Shader::PropertyToID(name), value); }
    void SetVector(int32_t id, const Vector4f& value) { SetVectorImpl(id, value); }
    void SetVector(cv::Str name, const Vector4f& value) { SetVectorImpl(Shader::PropertyToID(name), value); }
    void SetMatrix(int32_t id, const Matrix4x4f& value) { SetMatrixImpl(id, value); }
    void SetMatrix(cv::Str name, const Matrix4x4f& value) { SetMatrixImpl(Shader::PropertyToID(name), value); }
    void SetTexture(int32_t id, Texture* value) { SetTextureImpl(id, value); }
    void SetTexture(cv::Str name, Texture* value) { SetTextureImpl(Shader::PropertyToID(name), value); }
    void SetBuffer(int32_t id, ComputeBuffer* value) { SetBufferImpl(id, value); }
    void SetBuffer(cv::Str name, ComputeBuffer* value) { SetBufferImpl(Shader::PropertyToID(name), value); }
    void SetTextureOffset(int32_t id, Vector2f value) { SetTextureOffsetImpl(id, value); }
    void SetTextureOffset(cv::Str name, Vector2f value) { SetTextureOffsetImpl(Shader::PropertyToID(name), value); }
    void SetTextureScale(int32_t id, Vector2f value) { SetTextureScaleImpl(id, value); }
    void SetTextureScale(cv::Str name, Vector2f value) { SetTextureScaleImpl(Shader::PropertyToID(name), value); }
    float GetFloat(int32_t id) { return GetFloatImpl(id); }
    float GetFloat(cv::Str name) { return GetFloatImpl(Shader::PropertyToID(name)); }
    ColorRGBAf GetColor(int32_t id) { return GetColorImpl(id); }
    ColorRGBAf GetColor(cv::Str name) { return GetColorImpl(Shader::PropertyToID(name)); }
    Texture* GetTexture(int32_t id) { return GetTextureImpl(id); }
    Texture* GetTexture(cv::Str name) { return GetTextureImpl(Shader::PropertyToID(name)); }
    Vector2f GetTextureOffset(int32_t id)
    {
        const Vector4f scaleAndOffset = GetTextureScaleAndOffsetImpl(id);
        return Vector2f(scaleAndOffset.z, scaleAndOffset.w);
    }
    Vector2f GetTextureOffset(cv::Str name) { return GetTextureOffset(Shader::PropertyToID(name)); }
    bool HasProperty(cv::Str name) { return HasProperty(Shader::PropertyToID(name)); }
    // The main colour ("_Color") and texture ("_MainTex").
    ColorRGBAf get_color() { return GetColor(CV_LIT(u"_Color")); }
    void set_color(const ColorRGBAf& value) { SetColor(CV_LIT(u"_Color"), value); }
    Texture* get_mainTexture() { return GetTexture(CV_LIT(u"_MainTex")); }
    void set_mainTexture(Texture* value) { SetTexture(CV_LIT(u"_MainTex"), value); }
    Vector2f get_mainTextureOffset() { return GetTextureOffset(CV_LIT(u"_MainTex")); }
    void set_mainTextureOffset(Vector2f value) { SetTextureOffset(CV_LIT(u"_MainTex"), value); }
    void set_mainTextureScale(Vector2f value) { SetTextureScale(CV_LIT(u"_MainTex"), value); }
    CV_CLASS(Material, Object, CV_METHOD_AS(ConstructWithShader, ".ctor"), CV_METHOD_AS(ConstructWithMaterial, ".ctor"));
};

// The colour or depth buffer of a render texture: the texture's instance id and the device
// surface (null for none).
struct RenderBuffer
{
    int32_t m_RenderTextureInstanceID = 0;
    void* m_BufferPtr = nullptr;
    CV_STRUCT(RenderBuffer, CV_FIELD(m_RenderTextureInstanceID, {cv::kFieldAttrPrivate}),
              CV_FIELD(m_BufferPtr, {cv::kFieldAttrPrivate}));
};

// A texture the GPU draws into. A script's own is made by the constructor with its surfaces
// created on first use (or Create); temporary ones come from the pool (GetTemporary) and go back
// to it (ReleaseTemporary). The description is frozen while the surfaces exist. depth is in
// bits (0, 16 or 24); readWrite 0 follows the colour space, 1 is linear, 2 sRGB.
class RenderTexture final : public Texture
{
public:
#include "ScriptingAPI/Members/RenderTextureMembers.h"
    void Construct(int32_t width, int32_t height, int32_t depth, int32_t format = 7, int32_t readWrite = 0);
    int32_t get_width() { return Internal_GetWidth(); }
    void set_width(int32_t width) { Internal_SetWidth(width); }
    int32_t get_height() { return Internal_GetHeight(); }
    void set_height(int32_t height) { Internal_SetHeight(height); }
    RenderBuffer get_colorBuffer() { return GetColorBuffer(); }
    RenderBuffer get_depthBuffer() { return GetDepthBuffer(); }
    static RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer = 0, int32_t format = 7)
    {
        return GetTemporary(width, height, depthBuffer, format, 0, 1, 0);
    }
    CV_CLASS(RenderTexture, Texture, CV_METHOD_AS(Construct, ".ctor"));
};

// The sorting layers of the project (the tag manager's list): a layer's value is its position
// counted from the default layer (negative before it); id 0 and unknown ids give 0.
class SortingLayer final : public System::Object
{
public:
#include "ScriptingAPI/Members/SortingLayerMembers.h"
    CV_CLASS(SortingLayer, System::Object);
};

// A rectangle of a texture drawn in 2D (the native Sprite): its rectangle in pixels, pixels per
// unit, 9-slice borders (x left, y bottom, z right, w top) and its render data's texture, alpha
// texture and packing. The texture rectangle and its offset exist only for a sprite that is not
// tight-packed (otherwise reading them logs "Sprite is not rectangle-packed. ..." and gives the
// stored value).
class Sprite final : public Object
{
public:
#include "ScriptingAPI/Members/SpriteMembers.h"
    Vector2f get_textureRectOffset() { return Internal_GetTextureRectOffset(this); }
    CV_CLASS(Sprite, Object);
};

// A view of the scene (the native Camera): its projection and clip planes, its viewport part of
// the screen or of its target texture, the layers it sees and its order among cameras, and the
// conversions between world, screen (pixels, origin bottom-left, z the depth in front) and
// viewport (0..1 over the camera's pixel rectangle) space.
// onPreCull, onPreRender and onPostRender run, with the camera, each time a camera is about to
// cull, about to render and has rendered (the engine calls FireOnPreCull, FireOnPreRender and
// FireOnPostRender after the camera's game object had the message of the same name).
class Camera final : public Behaviour
{
public:
    using CameraCallback = cv::Delegate<void(Camera*)>;
    // A process global: the collector scans static data, so the handler stays alive while set.
    static inline CameraCallback* onPreCull = nullptr;
    static inline CameraCallback* onPreRender = nullptr;
    static inline CameraCallback* onPostRender = nullptr;
#include "ScriptingAPI/Members/CameraMembers.h"
    static void FireOnPreCull(Camera* camera) { Fire(onPreCull, camera); }
    static void FireOnPreRender(Camera* camera) { Fire(onPreRender, camera); }
    static void FireOnPostRender(Camera* camera) { Fire(onPostRender, camera); }
    // The four corners of the viewport's frustum at distance z into elements 0 to 3 of outCorners.
    // A null array raises ArgumentNullException, one of fewer than 4 elements ArgumentException;
    // nothing is written then.
    void CalculateFrustumCorners(const Rectf& viewport, float z, int32_t eye, cv::Array<Vector3f>* outCorners);
    CV_CLASS(Camera, Behaviour, CV_METHODS(FireOnPreCull, FireOnPreRender, FireOnPostRender, CalculateFrustumCorners));

private:
    static void Fire(CameraCallback* callback, Camera* camera)
    {
        if (callback != nullptr)
            callback->Invoke(camera);
    }
};

// A light of the scene (the native Light): its type, colour, intensity, range and shadow values.
class Light final : public Behaviour
{
public:
#include "ScriptingAPI/Members/LightMembers.h"
    CV_CLASS(Light, Behaviour);
};

// --- 3D and 2D physics --------------------------------------------------------------------------
// The physics components (the native Rigidbody, Collider, BoxCollider, SphereCollider, Joint,
// SpringJoint, Rigidbody2D, Collider2D, BoxCollider2D), the static query classes Physics and
// Physics2D, and the records their queries fill. The hit records have the physics areas' layouts
// (48 and 40 bytes): the native side writes them straight into scripts' arrays and then puts the
// collider's wrapper in the last field.
struct RaycastHit;
struct RaycastHit2D;
struct ContactFilter2D;

// Force mode 0 is the first of the engine's force modes (a force, scaled by the step).
class Rigidbody final : public Component
{
public:
#include "ScriptingAPI/Members/RigidbodyMembers.h"
    void AddForce(const Vector3f& force) { AddForce(force, 0); }
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position) { AddForceAtPosition(force, position, 0); }
    void set_position(const Vector3f& position) { INTERNAL_set_position(position); }
    CV_CLASS(Rigidbody, Component);
};

class Collider : public Component
{
public:
#include "ScriptingAPI/Members/ColliderMembers.h"
    // The nearest hit of the ray on this collider alone within maxDistance.
    bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance) { return Internal_Raycast(ray, hit, maxDistance); }
    CV_CLASS(Collider, Component);
};

class BoxCollider final : public Collider
{
public:
#include "ScriptingAPI/Members/BoxColliderMembers.h"
    CV_CLASS(BoxCollider, Collider);
};

class SphereCollider final : public Collider
{
public:
#include "ScriptingAPI/Members/SphereColliderMembers.h"
    CV_CLASS(SphereCollider, Collider);
};

class Joint : public Component
{
public:
#include "ScriptingAPI/Members/JointMembers.h"
    void set_anchor(const Vector3f& anchor) { INTERNAL_set_anchor(anchor); }
    CV_CLASS(Joint, Component);
};

class SpringJoint final : public Joint
{
public:
#include "ScriptingAPI/Members/SpringJointMembers.h"
    CV_CLASS(SpringJoint, Joint);
};

// QueryTriggerInteraction: 0 use the global setting, 1 ignore triggers, 2 hit them.
struct RaycastHit
{
    Vector3f m_Point{0.0f, 0.0f, 0.0f};
    Vector3f m_Normal{0.0f, 0.0f, 0.0f};
    int32_t m_FaceID = 0;
    float m_Distance = 0.0f;
    Vector2f m_UV{0.0f, 0.0f};
    Collider* m_Collider = nullptr;
    Vector3f get_point() const { return m_Point; }
    Vector3f get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    Collider* get_collider() const { return m_Collider; }
    // The hit collider's body (null without a live collider or a body), and the transform of the
    // body when there is one, else of the collider (null when nothing was hit).
    Rigidbody* get_rigidbody() const;
    Transform* get_transform() const;
    CV_STRUCT(RaycastHit, CV_PRIVATE(m_Point, m_Normal, m_FaceID, m_Distance, m_UV, m_Collider),
              CV_METHODS(get_point, get_normal, get_distance, get_collider, get_rigidbody, get_transform));
};
static_assert(sizeof(RaycastHit) == 48 && offsetof(RaycastHit, m_Collider) == 40);

// One contact point of a 3D collision as the receiver sees it: the normal points from the other
// collider towards the receiver's, which is "this" (colliders by instance id, 0 for none).
struct ContactPoint
{
    Vector3f m_Point{0.0f, 0.0f, 0.0f};
    Vector3f m_Normal{0.0f, 0.0f, 0.0f};
    int32_t m_ThisColliderInstanceID = 0;
    int32_t m_OtherColliderInstanceID = 0;
    float m_Separation = 0.0f;
    Vector3f get_point() const { return m_Point; }
    Vector3f get_normal() const { return m_Normal; }
    float get_separation() const { return m_Separation; }
    CV_STRUCT(ContactPoint, CV_PRIVATE(m_Point, m_Normal, m_ThisColliderInstanceID, m_OtherColliderInstanceID,
                                       m_Separation),
              CV_METHODS(get_point, get_normal));
};
static_assert(sizeof(ContactPoint) == 36 && offsetof(ContactPoint, m_Separation) == 32);

// The argument of the 3D collision messages, made by the engine for each message as its receiver
// sees it: the other side's body (null for a static collider) and collider, this side's contact
// points (the array itself, never a copy). GetEnumerator walks that array in order, each point
// boxed (a collision without an array raises NullReferenceException).
class Collision final : public System::Object
{
public:
    // An array enumerator over the contact points: -1 before the first step, the length after the
    // last (further steps stay there); Current outside the points raises InvalidOperationException.
    class ContactEnumerator final : public System::Object, public System::Collections::IEnumerator
    {
    public:
        cv::Array<ContactPoint>* m_Contacts = nullptr;
        int32_t m_CurrentIndex = -1;
        bool MoveNext() override;
        System::Object* get_Current() override;
        void Reset() override { m_CurrentIndex = -1; }
        System::Object* CvObject() noexcept override { return this; }
        CV_CLASS(ContactEnumerator, System::Object, cvb.SetDeclaringClass(Collision::StaticClass()),
                 CV_INTERFACES(System::Collections::IEnumerator), CV_PRIVATE(m_Contacts, m_CurrentIndex),
                 CV_METHODS(MoveNext, get_Current, Reset));
    };
    Vector3f m_Impulse{0.0f, 0.0f, 0.0f};
    Vector3f m_RelativeVelocity{0.0f, 0.0f, 0.0f};
    Rigidbody* m_Rigidbody = nullptr;
    Collider* m_Collider = nullptr;
    cv::Array<ContactPoint>* m_Contacts = nullptr;
    Vector3f get_relativeVelocity() const { return m_RelativeVelocity; }
    Vector3f get_relativeVelocityLegacy() const { return m_RelativeVelocity; }
    Vector3f get_impulse() const { return m_Impulse; }
    static Vector3f get_zeroForce() { return Vector3f(0.0f, 0.0f, 0.0f); }
    Rigidbody* get_rigidbody() const { return m_Rigidbody; }
    Collider* get_collider() const { return m_Collider; }
    cv::Array<ContactPoint>* get_contacts() const { return m_Contacts; }
    // The other body when it is alive, else the other collider.
    Component* get_otherComponent() const;
    GameObject* get_gameObject() const;
    Transform* get_transform() const;
    ContactEnumerator* GetEnumerator();
    CV_CLASS(Collision, System::Object,
             CV_PRIVATE(m_Impulse, m_RelativeVelocity, m_Rigidbody, m_Collider, m_Contacts),
             CV_METHODS(GetEnumerator));
};

// The argument of "OnControllerColliderHit", made by the engine for each hit of a moving character
// controller: the controller (typed as its collider base), the collider it hit, the hit point and
// normal, and the move's direction and length. The push flag is stored as an integer (any non-zero
// value reads true; the setter stores 1 or 0). rigidbody, gameObject and transform ask the hit
// collider (a null collider raises NullReferenceException).
class ControllerColliderHit final : public System::Object
{
public:
    Collider* m_Controller = nullptr;
    Collider* m_Collider = nullptr;
    Vector3f m_Point{0.0f, 0.0f, 0.0f};
    Vector3f m_Normal{0.0f, 0.0f, 0.0f};
    Vector3f m_MoveDirection{0.0f, 0.0f, 0.0f};
    float m_MoveLength = 0.0f;
    int32_t m_Push = 0;
    Collider* get_controller() const { return m_Controller; }
    Collider* get_collider() const { return m_Collider; }
    Vector3f get_point() const { return m_Point; }
    Vector3f get_normal() const { return m_Normal; }
    Vector3f get_moveDirection() const { return m_MoveDirection; }
    float get_moveLength() const { return m_MoveLength; }
    bool get_push() const { return m_Push != 0; }
    void set_push(bool value) { m_Push = value ? 1 : 0; }
    Rigidbody* get_rigidbody() const { return cv::Ref<Collider>(m_Collider)->get_attachedRigidbody(); }
    GameObject* get_gameObject() const { return cv::Ref<Collider>(m_Collider)->get_gameObject(); }
    Transform* get_transform() const { return cv::Ref<Collider>(m_Collider)->get_transform(); }
    CV_CLASS(ControllerColliderHit, System::Object,
             CV_PRIVATE(m_Controller, m_Collider, m_Point, m_Normal, m_MoveDirection, m_MoveLength, m_Push));
};

// The 3D queries. A direction of length 1e-5 or less casts nothing (empty array, 0, false);
// any other is normalised, so distances are along the unit direction.
class Physics final : public System::Object
{
public:
#include "ScriptingAPI/Members/PhysicsMembers.h"
    static constexpr int32_t kDefaultRaycastLayers = -5;   // every layer but "Ignore Raycast"
    static bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers, int32_t interaction = 0)
    {
        return Internal_RaycastTest(origin, direction, maxDistance, layerMask, interaction);
    }
    static bool Raycast(const Vector3f& origin, const Vector3f& direction, RaycastHit* hit, float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers, int32_t interaction = 0)
    {
        return Internal_Raycast(origin, direction, hit, maxDistance, layerMask, interaction);
    }
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                        int32_t interaction = 0)
    {
        return Internal_RaycastTest(ray.GetOrigin(), ray.GetDirection(), maxDistance, layerMask, interaction);
    }
    static bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers, int32_t interaction = 0)
    {
        return Internal_Raycast(ray.GetOrigin(), ray.GetDirection(), hit, maxDistance, layerMask, interaction);
    }
    static cv::Array<RaycastHit>* RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                             int32_t layerMask = kDefaultRaycastLayers, int32_t interaction = 0)
    {
        return RaycastAll(ray.GetOrigin(), ray.GetDirection(), maxDistance, layerMask, interaction);
    }
    // The origin-and-direction form of RaycastAll with the defaults (the row takes every argument).
    static cv::Array<RaycastHit>* RaycastAll(const Vector3f& origin, const Vector3f& direction)
    {
        return RaycastAll(origin, direction, kInfinity, kDefaultRaycastLayers, 0);
    }
    static cv::Array<RaycastHit>* RaycastAll(const Vector3f& origin, const Vector3f& direction, float maxDistance)
    {
        return RaycastAll(origin, direction, maxDistance, kDefaultRaycastLayers, 0);
    }
    static cv::Array<RaycastHit>* RaycastAll(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                                             int32_t layerMask)
    {
        return RaycastAll(origin, direction, maxDistance, layerMask, 0);
    }
    static int32_t RaycastNonAlloc(const Ray& ray, cv::Array<RaycastHit>* results, float maxDistance,
                                   int32_t layerMask, int32_t interaction)
    {
        return RaycastNonAlloc(ray.GetOrigin(), ray.GetDirection(), results, maxDistance, layerMask, interaction);
    }
    // The colliders touching the sphere on every layer, triggers as the settings say.
    static cv::Array<Collider*>* OverlapSphere(const Vector3f& position, float radius)
    {
        return OverlapSphere(position, radius, -1, 0);
    }
    static constexpr float kInfinity = __builtin_huge_valf();
    // The ray forms found by name (the single hit into a record by reference, and every hit),
    // triggers as the settings say.
    static bool RaycastByName(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask)
    {
        return Raycast(ray, &hit, maxDistance, layerMask, 0);
    }
    static cv::Array<RaycastHit>* RaycastAllByName(const Ray& ray, float maxDistance, int32_t layerMask)
    {
        return RaycastAll(ray, maxDistance, layerMask, 0);
    }
    CV_CLASS(Physics, System::Object, CV_METHOD_AS(RaycastByName, "Raycast"), CV_METHOD_AS(RaycastAllByName, "RaycastAll"));
};
inline Component* Collision::get_otherComponent() const
{
    if (VexraEngine::Object::op_Implicit(m_Rigidbody))
        return m_Rigidbody;
    return m_Collider;
}
inline GameObject* Collision::get_gameObject() const
{
    Component* other = get_otherComponent();
    return other != nullptr ? other->get_gameObject() : nullptr;
}
inline Transform* Collision::get_transform() const
{
    Component* other = get_otherComponent();
    return other != nullptr ? other->get_transform() : nullptr;
}

class Rigidbody2D final : public Component
{
public:
#include "ScriptingAPI/Members/Rigidbody2DMembers.h"
    // False is body type 0 (dynamic), true body type 1 (kinematic).
    void set_isKinematic(bool value) { set_bodyType(value ? 1 : 0); }
    CV_CLASS(Rigidbody2D, Component);
};

class Collider2D : public Behaviour
{
public:
#include "ScriptingAPI/Members/Collider2DMembers.h"
    void set_offset(const Vector2f& offset) { INTERNAL_set_offset(offset); }
    CV_CLASS(Collider2D, Behaviour);
};

class BoxCollider2D final : public Collider2D
{
public:
#include "ScriptingAPI/Members/BoxCollider2DMembers.h"
    void set_size(const Vector2f& size) { INTERNAL_set_size(size); }
    CV_CLASS(BoxCollider2D, Collider2D);
};

struct RaycastHit2D
{
    Vector2f m_Centroid{0.0f, 0.0f};
    Vector2f m_Point{0.0f, 0.0f};
    Vector2f m_Normal{0.0f, 0.0f};
    float m_Distance = 0.0f;
    float m_Fraction = 0.0f;
    Collider2D* m_Collider = nullptr;
    Vector2f get_point() const { return m_Point; }
    Vector2f get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    float get_fraction() const { return m_Fraction; }
    Collider2D* get_collider() const { return m_Collider; }
    CV_STRUCT(RaycastHit2D, CV_PRIVATE(m_Centroid, m_Point, m_Normal, m_Distance, m_Fraction, m_Collider),
              CV_METHODS(get_point, get_normal, get_fraction, get_collider));
};
static_assert(sizeof(RaycastHit2D) == 40 && offsetof(RaycastHit2D, m_Collider) == 32);

// What a 2D query accepts (the 2D physics area reads it as it is: 28 bytes).
struct ContactFilter2D
{
    bool useTriggers = false;
    bool useLayerMask = false;
    bool useDepth = false;
    bool useOutsideDepth = false;
    bool useNormalAngle = false;
    bool useOutsideNormalAngle = false;
    int32_t layerMask = -1;
    float minDepth = 0.0f;
    float maxDepth = 0.0f;
    float minNormalAngle = 0.0f;
    float maxNormalAngle = 0.0f;
    // The largest normal angle a filter keeps: the float just below 360.
    static constexpr float kNormalAngleUpperLimit = 359.9999f;
    void SetLayerMask(LayerMask mask)
    {
        layerMask = mask.m_Mask;
        useLayerMask = true;
    }
    void SetDepth(float minimum, float maximum)
    {
        minDepth = minimum;
        maxDepth = maximum;
        useDepth = true;
        CheckConsistency();
    }
    // Infinite or NaN depths become the finite float range's ends, NaN angles 0 and the upper
    // limit, other angles are clamped into [0, upper limit]; each range is put in order.
    void CheckConsistency();
    CV_STRUCT(ContactFilter2D, CV_SERIALIZED(useTriggers, useLayerMask, useDepth, useOutsideDepth, useNormalAngle,
                                             useOutsideNormalAngle, layerMask, minDepth, maxDepth, minNormalAngle,
                                             maxNormalAngle));
};
static_assert(sizeof(ContactFilter2D) == 28 && offsetof(ContactFilter2D, layerMask) == 8);

// One contact point of a 2D collision as the receiver sees it: the normal points towards the
// receiver and the relative velocity is the other side's minus the receiver's. The colliders and
// bodies are instance ids (0: none).
struct ContactPoint2D
{
    Vector2f m_Point{0.0f, 0.0f};
    Vector2f m_Normal{0.0f, 0.0f};
    Vector2f m_RelativeVelocity{0.0f, 0.0f};
    float m_Separation = 0.0f;
    float m_NormalImpulse = 0.0f;
    float m_TangentImpulse = 0.0f;
    int32_t m_OtherColliderID = 0;
    int32_t m_ColliderID = 0;
    int32_t m_OtherRigidbodyID = 0;
    int32_t m_RigidbodyID = 0;
    int32_t m_Enabled = 0;
    Vector2f get_point() const { return m_Point; }
    Vector2f get_normal() const { return m_Normal; }
    float get_separation() const { return m_Separation; }
    CV_STRUCT(ContactPoint2D, CV_PRIVATE(m_Point, m_Normal, m_RelativeVelocity, m_Separation, m_NormalImpulse,
                                         m_TangentImpulse, m_OtherColliderID, m_ColliderID, m_OtherRigidbodyID,
                                         m_RigidbodyID, m_Enabled));
};
static_assert(sizeof(ContactPoint2D) == 56);

// The argument of the 2D collision messages, seen from the receiver: the other side's collider and
// body, this side's, the contact points and the relative velocity of the first one.
class Collision2D final : public System::Object
{
public:
    int32_t m_OtherColliderID = 0;
    int32_t m_ColliderID = 0;
    int32_t m_OtherRigidbodyID = 0;
    int32_t m_RigidbodyID = 0;
    cv::Array<ContactPoint2D>* m_Contacts = nullptr;
    Vector2f m_RelativeVelocity{0.0f, 0.0f};
    int32_t m_Enabled = 0;
    // The other side's collider and body (null when gone or absent), and this side's; every call
    // looks the object up again.
    Collider2D* get_collider() { return Physics2D_ColliderOf(m_OtherColliderID); }
    Rigidbody2D* get_rigidbody() { return Physics2D_RigidbodyOf(m_OtherRigidbodyID); }
    Collider2D* get_otherCollider() { return Physics2D_ColliderOf(m_ColliderID); }
    Rigidbody2D* get_otherRigidbody() { return Physics2D_RigidbodyOf(m_RigidbodyID); }
    // The other side's body's transform and game object when it has a live body, else its
    // collider's (null when the collider is gone too).
    Transform* get_transform();
    GameObject* get_gameObject();
    cv::Array<ContactPoint2D>* get_contacts() { return m_Contacts; }
    Vector2f get_relativeVelocity() const { return m_RelativeVelocity; }
    bool get_enabled() const { return m_Enabled != 0; }
    CV_CLASS(Collision2D, System::Object,
             CV_PRIVATE(m_OtherColliderID, m_ColliderID, m_OtherRigidbodyID, m_RigidbodyID, m_Contacts,
                        m_RelativeVelocity, m_Enabled));

private:
    static Collider2D* Physics2D_ColliderOf(int32_t instanceID);
    static Rigidbody2D* Physics2D_RigidbodyOf(int32_t instanceID);
};

// The 2D queries, always against the current 2D world.
class Physics2D final : public System::Object
{
public:
#include "ScriptingAPI/Members/Physics2DMembers.h"
    static constexpr float kInfinity = __builtin_huge_valf();
    static constexpr int32_t kDefaultRaycastLayers = -5;   // every layer but "Ignore Raycast"
    // The filter of the queries that take a layer mask and a depth range: triggers as the settings
    // say, the mask and the depth range (made consistent) in use, nothing else.
    static ContactFilter2D CreateLegacyFilter(int32_t layerMask, float minDepth, float maxDepth);
    // The legacy filter over every depth.
    static ContactFilter2D FilterFor(int32_t layerMask) { return CreateLegacyFilter(layerMask, -kInfinity, kInfinity); }
    // The nearest hit (all zero with a null collider on a miss).
    static RaycastHit2D Raycast(const Vector2f& origin, const Vector2f& direction, float distance = kInfinity,
                                int32_t layerMask = kDefaultRaycastLayers, float minDepth = -kInfinity,
                                float maxDepth = kInfinity)
    {
        ContactFilter2D filter = CreateLegacyFilter(layerMask, minDepth, maxDepth);
        RaycastHit2D hit;
        Internal_Raycast(origin, direction, distance, &filter, &hit);
        return hit;
    }
    // The hits the filter (a copy) keeps into results, nearest first; their count.
    static int32_t Raycast(const Vector2f& origin, const Vector2f& direction, const ContactFilter2D& contactFilter,
                           cv::Array<RaycastHit2D>* results, float distance = kInfinity)
    {
        ContactFilter2D filter = contactFilter;
        return Internal_RaycastNonAlloc(origin, direction, distance, &filter, results);
    }
    static cv::Array<RaycastHit2D>* GetRayIntersectionAll(const Ray& ray, float distance = kInfinity)
    {
        return GetRayIntersectionAll(ray, distance, kDefaultRaycastLayers);
    }
    static Collider2D* OverlapPoint(const Vector2f& point, int32_t layerMask, float minDepth = -kInfinity,
                                    float maxDepth = kInfinity)
    {
        ContactFilter2D filter = CreateLegacyFilter(layerMask, minDepth, maxDepth);
        return Internal_OverlapPoint(point, &filter);
    }
    static int32_t OverlapPointNonAlloc(const Vector2f& point, cv::Array<Collider2D*>* results, int32_t layerMask,
                                        float minDepth = -kInfinity, float maxDepth = kInfinity)
    {
        ContactFilter2D filter = CreateLegacyFilter(layerMask, minDepth, maxDepth);
        return Internal_OverlapPointNonAlloc(point, &filter, results);
    }
    // The engine calls these two by name (the 2D physics' class table): the nearest hit of
    // (origin, direction, distance, layer mask) and every intersection of (ray, distance, mask).
    static RaycastHit2D RaycastByName(const Vector2f& origin, const Vector2f& direction, float distance, int32_t layerMask)
    {
        return Raycast(origin, direction, distance, layerMask);
    }
    static cv::Array<RaycastHit2D>* GetRayIntersectionAllByName(const Ray& ray, float distance, int32_t layerMask)
    {
        return GetRayIntersectionAll(ray, distance, layerMask);
    }
    CV_CLASS(Physics2D, System::Object, CV_METHOD_AS(RaycastByName, "Raycast"),
             CV_METHOD_AS(GetRayIntersectionAllByName, "GetRayIntersectionAll"));
};
inline Collider2D* Collision2D::Physics2D_ColliderOf(int32_t instanceID) { return Physics2D::GetColliderFromInstanceID(instanceID); }
inline Rigidbody2D* Collision2D::Physics2D_RigidbodyOf(int32_t instanceID)
{
    return Physics2D::GetRigidbodyFromInstanceID(instanceID);
}

// A reflection probe (the native ReflectionProbe); RenderProbe asks for a render now (into the
// texture, or the probe's own for null) and answers the frame at which it was scheduled.
class ReflectionProbe final : public Behaviour
{
public:
#include "ScriptingAPI/Members/ReflectionProbeMembers.h"
    CV_CLASS(ReflectionProbe, Behaviour);
};

// The base of the renderer components (the native Renderer): enabled, shadows, materials, bounds,
// the property block and sorting.
class Renderer : public Component
{
public:
#include "ScriptingAPI/Members/RendererMembers.h"
    // False is shadow-casting mode 0 (off), true mode 1 (on).
    void set_castShadows(bool value) { set_shadowCastingMode(value ? 1 : 0); }
    CV_CLASS(Renderer, Component);
};

// A renderer that draws a sprite with a colour (the native SpriteRenderer).
class SpriteRenderer final : public Renderer
{
public:
#include "ScriptingAPI/Members/SpriteRendererMembers.h"
    void set_sprite(Sprite* sprite) { SetSprite_INTERNAL(sprite); }
    CV_CLASS(SpriteRenderer, Renderer);
};

// The older particle emitter (the native ParticleEmitter, class 88), in its least form: the
// emission range and the bursts a script fires; the emitter's other settings are not bound yet.
class ParticleEmitter : public Component
{
public:
#include "ScriptingAPI/Members/ParticleEmitterMembers.h"
    // One burst of a count drawn between the emission range's ends (truncated), or of count.
    void Emit();
    void Emit(int32_t count) { Emit2(count); }
    CV_CLASS(ParticleEmitter, Component);
};

// A sound asset (the native AudioClip): its length in seconds, and the two callbacks a script
// clip fills its samples through. The engine calls "InvokePCMReaderCallback_Internal" with the
// buffer to fill and "InvokePCMSetPositionCallback_Internal" with a sample position, only where
// managed code may run (the main thread or a thread attached to the collector); a clip without
// the callback ignores the call, and an exception from the callback reaches the caller.
// Create makes a clip of `lengthSamples` frames of `channels` at `frequency` whose samples come
// from the reader callback: a clip that does not stream reads all of them before Create returns,
// one that streams reads them as it plays. A null name raises NullReferenceException, a length,
// channel count or frequency below 1 ArgumentException, before any native call.
class AudioClip final : public Object
{
public:
    using ReadSamplesCallback = cv::Delegate<void(cv::Array<float>*)>;
    using SetPositionCallback = cv::Delegate<void(int32_t)>;
    ReadSamplesCallback* m_ReadSamplesCallback = nullptr;
    SetPositionCallback* m_SetPositionCallback = nullptr;
#include "ScriptingAPI/Members/AudioClipMembers.h"
    static AudioClip* Create(cv::Str name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream,
                             ReadSamplesCallback* pcmreadercallback = nullptr,
                             SetPositionCallback* pcmsetpositioncallback = nullptr);
    void InvokePCMReaderCallback_Internal(cv::Array<float>* data)
    {
        if (m_ReadSamplesCallback != nullptr)
            m_ReadSamplesCallback->Invoke(data);
    }
    void InvokePCMSetPositionCallback_Internal(int32_t position)
    {
        if (m_SetPositionCallback != nullptr)
            m_SetPositionCallback->Invoke(position);
    }
    CV_CLASS(AudioClip, Object, CV_PRIVATE(m_ReadSamplesCallback, m_SetPositionCallback),
             CV_METHODS(InvokePCMReaderCallback_Internal, InvokePCMSetPositionCallback_Internal, Create));
};

// The audio output's configuration event: the audio manager calls "InvokeOnAudioConfigurationChanged"
// (by name) with whether the output device changed, and the handlers run in the order they were
// combined, each with the same flag; nothing runs without a handler.
class AudioSettings final : public System::Object
{
public:
    using ConfigurationChangedHandler = cv::Delegate<void(bool)>;
    static void add_OnAudioConfigurationChanged(ConfigurationChangedHandler* handler);
    static void remove_OnAudioConfigurationChanged(ConfigurationChangedHandler* handler);
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
    CV_CLASS(AudioSettings, System::Object,
             CV_METHODS(add_OnAudioConfigurationChanged, remove_OnAudioConfigurationChanged,
                        InvokeOnAudioConfigurationChanged));
};

// A sound source on a game object (the native AudioSource): volume, pitch, loop, priority and
// play-on-awake, the clip it plays and the play position; Play from the start (the delay argument
// is deprecated: a count of samples at 44,100 Hz, logged), PlayOneShot (a clip played once over
// the source's own sound at a volume scale; nothing at all without a clip) and Stop (the one-shots
// too). A pitch that is not a finite number is refused with a warning.
class AudioSource final : public Behaviour
{
public:
#include "ScriptingAPI/Members/AudioSourceMembers.h"
    void Play() { Play(uint64_t{0}); }
    void PlayOneShot(AudioClip* clip) { PlayOneShot(clip, 1.0f); }
    CV_CLASS(AudioSource, Behaviour);
};

// The renderer that draws its game object's mesh filter's mesh (the native MeshRenderer), in its
// least form: the renderer's members only, its own (additional vertex streams) not bound yet.
class MeshRenderer final : public Renderer
{
public:
    CV_CLASS(MeshRenderer, Renderer);
};

// The mesh a game object's mesh renderer draws (the native MeshFilter).
class MeshFilter final : public Component
{
public:
#include "ScriptingAPI/Members/MeshFilterMembers.h"
    CV_CLASS(MeshFilter, Component);
};

// Projects its material onto the renderers inside its frustum (the native Projector).
class Projector final : public Behaviour
{
public:
#include "ScriptingAPI/Members/ProjectorMembers.h"
    CV_CLASS(Projector, Behaviour);
};

// Per-renderer shader values over the materials' (a native ShaderPropertySheet in the first
// field, made by the constructor, released once by DestroyBlock from the finalizer).
class MaterialPropertyBlock final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/MaterialPropertyBlockMembers.h"
    static MaterialPropertyBlock* Create();
    void Construct() { InitBlock(); }
    void SetTexture(int32_t nameID, Texture* texture) { SetTextureImpl(nameID, texture); }
    void Finalize();
    CV_CLASS(MaterialPropertyBlock, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"));
};
CV_ASSERT_OFFSET(MaterialPropertyBlock, m_Ptr, 16)

// The editor's scene-view drawing; in the player every call draws nothing.
class Gizmos final : public System::Object
{
public:
#include "ScriptingAPI/Members/GizmosMembers.h"
    CV_CLASS(Gizmos, System::Object);
};

// A polyline drawn as a band (the native LineRenderer): its widths and points.
class LineRenderer final : public Renderer
{
public:
#include "ScriptingAPI/Members/LineRendererMembers.h"
    // The start width, then the end width.
    void SetWidth(float start, float end)
    {
        set_startWidth(start);
        set_endWidth(end);
    }
    void SetVertexCount(int32_t count) { set_numPositions(count); }
    CV_CLASS(LineRenderer, Renderer);
};

// A ribbon behind a moving game object (the native TrailRenderer).
class TrailRenderer final : public Renderer
{
public:
#include "ScriptingAPI/Members/TrailRendererMembers.h"
    CV_CLASS(TrailRenderer, Renderer);
};

// What Graphics.DrawTexture hands to the engine by reference: the screen rectangle, the source
// rectangle in 0..1 texture coordinates, the borders in texture pixels (0: one quad, else a
// 9-slice), the vertex colour, the pass (-1: every pass) and the texture and material (null
// material: the GUI texture material).
struct Internal_DrawTextureArguments
{
    Rectf screenRect{0.0f, 0.0f, 0.0f, 0.0f};
    Rectf sourceRect{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t leftBorder = 0;
    int32_t rightBorder = 0;
    int32_t topBorder = 0;
    int32_t bottomBorder = 0;
    ColorRGBA32 color{0, 0, 0, 0};
    int32_t pass = 0;
    Texture* texture = nullptr;
    Material* mat = nullptr;
    CV_STRUCT(Internal_DrawTextureArguments,
              CV_NATIVE(screenRect, sourceRect),
              CV_NONSERIALIZED(leftBorder, rightBorder, topBorder, bottomBorder, color, pass, texture, mat));
};

// Rendering operations that work on whole textures. CopyTexture copies on the device and keeps
// the CPU copies of readable textures in step: the whole texture, one element (cube face, array
// slice) with all its mips, one element at one mip, or a rectangle of one element and mip. A
// refused copy is logged and copies nothing.
class Graphics final : public System::Object
{
public:
#include "ScriptingAPI/Members/GraphicsMembers.h"
    // The render texture's colour and depth buffers become the target; null or a destroyed texture
    // selects the screen's back buffer.
    static void SetRenderTarget(RenderTexture* target, int32_t mipLevel = 0, int32_t face = -1, int32_t depthSlice = 0)
    {
        if (!VexraEngine::Object::op_Implicit(target))
        {
            Internal_SetNullRT();
            return;
        }
        const RenderBuffer color = target->get_colorBuffer();
        const RenderBuffer depth = target->get_depthBuffer();
        Internal_SetRTSimple(color, depth, mipLevel, face, depthSlice);
    }
    // Graphics.Blit(source, destination, material[, pass]): every pass of the material's first
    // sub-shader (pass -1) or one, source bound as "_MainTex", into destination (null: the screen).
    static void Blit(Texture* source, RenderTexture* destination, Material* material, int32_t pass = -1)
    {
        Internal_BlitMaterial(source, destination, material, pass, true);
    }
    // Graphics.DrawMeshNow(mesh, matrix[, subMeshIndex]): the mesh (every sub-mesh for -1) drawn at
    // once with the pass of the last Material.SetPass.
    static void DrawMeshNow(Mesh* mesh, const Matrix4x4f& matrix, int32_t subMeshIndex = -1)
    {
        Internal_DrawMeshNow2(mesh, subMeshIndex, matrix);
    }
    // Graphics.DrawTexture: the texture into screenRect (coordinates of the current projection) as
    // one quad or, with borders, a 9-slice; the colour defaults to grey at half alpha (128 a
    // channel), the source to the whole texture, the borders to 0 and the pass to -1 (every pass).
    static void DrawTexture(const Rectf& screenRect, Texture* texture, Material* material = nullptr, int32_t pass = -1)
    {
        DrawTexture(screenRect, texture, 0, 0, 0, 0, material, pass);
    }
    static void DrawTexture(const Rectf& screenRect, Texture* texture, int32_t leftBorder, int32_t rightBorder,
                            int32_t topBorder, int32_t bottomBorder, Material* material = nullptr, int32_t pass = -1)
    {
        DrawTexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder,
                    bottomBorder, material, pass);
    }
    static void DrawTexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t leftBorder,
                            int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, Material* material = nullptr,
                            int32_t pass = -1)
    {
        const ColorRGBAf grey(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f);
        DrawTexture(screenRect, texture, sourceRect, leftBorder, rightBorder, topBorder, bottomBorder, grey, material,
                    pass);
    }
    static void DrawTexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t leftBorder,
                            int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, const ColorRGBAf& color,
                            Material* material = nullptr, int32_t pass = -1)
    {
        Internal_DrawTextureArguments arguments;
        arguments.screenRect = screenRect;
        arguments.sourceRect = sourceRect;
        arguments.leftBorder = leftBorder;
        arguments.rightBorder = rightBorder;
        arguments.topBorder = topBorder;
        arguments.bottomBorder = bottomBorder;
        arguments.color = ColorRGBA32(color);
        arguments.pass = pass;
        arguments.texture = texture;
        arguments.mat = material;
        Internal_DrawTexture(arguments);
    }
    static void CopyTexture(Texture* source, Texture* destination) { CopyTexture_Whole(source, destination); }
    static void CopyTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement)
    {
        CopyTexture_Element(source, sourceElement, destination, destinationElement);
    }
    static void CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, Texture* destination,
                            int32_t destinationElement, int32_t destinationMip)
    {
        CopyTexture_Mip(source, sourceElement, sourceMip, destination, destinationElement, destinationMip);
    }
    static void CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                            int32_t sourceY, int32_t width, int32_t height, Texture* destination,
                            int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                            int32_t destinationY)
    {
        CopyTexture_Region(source, sourceElement, sourceMip, sourceX, sourceY, width, height, destination,
                           destinationElement, destinationMip, destinationX, destinationY);
    }
    CV_CLASS(Graphics, System::Object);
};

// Low-level drawing on the active render target. Clear clears its colour (to backgroundColor) and
// or its depth and stencil (to depth and 0).
class GL final : public System::Object
{
public:
#include "ScriptingAPI/Members/GLMembers.h"
    // Modes 1, 2, 4, 5 and 7 (lines, line strip, triangles, triangle strip, quads); any other
    // raises VexraException "Invalid mode for GL.Begin".
    static void Begin(int32_t mode) { BeginInternal(mode); }
    static void Clear(bool clearDepth, bool clearColor, ColorRGBAf backgroundColor, float depth = 1.0f)
    {
        Internal_Clear(clearDepth, clearColor, backgroundColor, depth);
    }
    CV_CLASS(GL, System::Object);
};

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

// A finger on the screen as scripts read it: the engine's touch record, copied bytewise.
enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};
CV_ENUM(TouchPhase)

struct Touch
{
    int32_t m_FingerId;
    Vector2f m_Position;       // screen pixels, origin bottom-left
    Vector2f m_RawPosition;
    Vector2f m_PositionDelta;  // during this frame
    float m_TimeDelta;
    int32_t m_TapCount;
    int32_t m_Phase;
    int32_t m_Type;
    float m_Pressure, m_maximumPossiblePressure, m_Radius, m_RadiusVariance, m_AltitudeAngle, m_AzimuthAngle;

    int32_t get_fingerId() const { return m_FingerId; }
    Vector2f get_position() const { return m_Position; }
    Vector2f get_rawPosition() const { return m_RawPosition; }
    Vector2f get_deltaPosition() const { return m_PositionDelta; }
    float get_deltaTime() const { return m_TimeDelta; }
    int32_t get_tapCount() const { return m_TapCount; }
    // 0 began, 1 moved, 2 stationary, 3 ended, 4 canceled.
    TouchPhase get_phase() const { return static_cast<TouchPhase>(m_Phase); }
    // 0 direct, 1 indirect, 2 stylus.
    int32_t get_type() const { return m_Type; }
    float get_force() const { return m_Pressure; }
    float get_maximumPossibleForce() const { return m_maximumPossiblePressure; }
    float get_majorRadius() const { return m_Radius; }
    float get_majorRadiusTolerance() const { return m_RadiusVariance; }
    float get_altitudeAngle() const { return m_AltitudeAngle; }
    float get_azimuthAngle() const { return m_AzimuthAngle; }
    bool Equals(const Touch& other) const { return std::memcmp(this, &other, sizeof(Touch)) == 0; }
    CV_STRUCT(Touch, CV_PRIVATE(m_FingerId, m_Position, m_RawPosition, m_PositionDelta, m_TimeDelta, m_TapCount, m_Phase,
                                m_Type, m_Pressure, m_maximumPossiblePressure, m_Radius, m_RadiusVariance,
                                m_AltitudeAngle, m_AzimuthAngle),
              CV_METHODS(get_fingerId, get_position, get_rawPosition, get_deltaPosition, get_deltaTime, get_tapCount,
                         get_phase, get_type, get_force, get_maximumPossibleForce, get_majorRadius,
                         get_majorRadiusTolerance, get_altitudeAngle, get_azimuthAngle));
};
static_assert(sizeof(Touch) == 68 && offsetof(Touch, m_Position) == 4 && offsetof(Touch, m_TimeDelta) == 28 &&
                  offsetof(Touch, m_Phase) == 36 && offsetof(Touch, m_AzimuthAngle) == 64,
              "the engine's touch record");

// Keys, named axes and buttons, the mouse (simulated from the touches) and the touches of the
// current frame. Key and mouse-button queries out of range raise an argument error; GetTouch
// raises "Index out of bounds." past touchCount.
// The device's compass: the latest heading (degrees turned into the screen's frame, the raw field
// in microtesla, the time in seconds since 1970), zero before any reading; setting `enabled`
// starts or stops its updates at the shell's next repaint.
class Compass final : public System::Object
{
public:
#include "ScriptingAPI/Members/CompassMembers.h"
    CV_CLASS(Compass, System::Object);
};

// A location fix: degrees, metres, seconds since 1970.
struct LocationInfo
{
    double m_Timestamp = 0;
    float m_Latitude = 0, m_Longitude = 0, m_Altitude = 0, m_HorizontalAccuracy = 0, m_VerticalAccuracy = 0;

    double get_timestamp() const { return m_Timestamp; }
    float get_latitude() const { return m_Latitude; }
    float get_longitude() const { return m_Longitude; }
    float get_altitude() const { return m_Altitude; }
    float get_horizontalAccuracy() const { return m_HorizontalAccuracy; }
    float get_verticalAccuracy() const { return m_VerticalAccuracy; }
    CV_STRUCT(LocationInfo, CV_FIELD(m_Timestamp, {cv::kFieldAttrPrivate}), CV_FIELD(m_Latitude, {cv::kFieldAttrPrivate}),
              CV_FIELD(m_Longitude, {cv::kFieldAttrPrivate}), CV_FIELD(m_Altitude, {cv::kFieldAttrPrivate}),
              CV_FIELD(m_HorizontalAccuracy, {cv::kFieldAttrPrivate}), CV_FIELD(m_VerticalAccuracy, {cv::kFieldAttrPrivate}),
              CV_METHODS(get_timestamp, get_latitude, get_longitude, get_altitude, get_horizontalAccuracy,
                         get_verticalAccuracy));
};

// The device's location service: Start and Stop take effect at the shell's next repaint; status
// 0 stopped, 1 initialising, 2 running, 3 failed.
class LocationService final : public System::Object
{
public:
#include "ScriptingAPI/Members/LocationServiceMembers.h"
    void Start() { Start(10.0f, 10.0f); }
    void Start(float desiredAccuracyInMeters) { Start(desiredAccuracyInMeters, 10.0f); }
    CV_CLASS(LocationService, System::Object);
};

class Input final : public System::Object
{
public:
#include "ScriptingAPI/Members/InputMembers.h"
    static bool GetKey(int32_t key) { return GetKeyInt(key); }
    static bool GetKeyDown(int32_t key) { return GetKeyDownInt(key); }
    static bool GetKeyUp(int32_t key) { return GetKeyUpInt(key); }
    static bool GetKey(cv::Str name) { return GetKeyString(name); }
    static Vector3f get_mousePosition() { return INTERNAL_get_mousePosition(); }
    static Vector2f get_mouseScrollDelta() { return INTERNAL_get_mouseScrollDelta(); }
    // The latest accelerometer reading in the screen's frame (G), zero before any.
    static Vector3f get_acceleration() { return INTERNAL_get_acceleration(); }
    static Compass* get_compass() { return cv::New<Compass>(); }
    static LocationService* get_location() { return cv::New<LocationService>(); }
    // The touches of this frame ordered by slot, a new array each read (empty, never null, without
    // a finger): element i is GetTouch(i).
    static cv::Array<Touch>* get_touches();
    CV_CLASS(Input, System::Object, CV_METHODS(get_touches));
};

// One immediate-mode GUI event: a plain object whose one field is its native record (allocated by
// Init, let go by Cleanup or the finalizer). PopEvent moves the next queued input event into an
// event's record. Types: 0 mouse down, 1 up, 2 move, 3 drag, 4 key down, 5 key up, 6 scroll wheel,
// 7 repaint, 8 layout, 11 ignore, 12 used; modifier bits 1 shift, 4 alt.
class Event final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/EventMembers.h"
    // A new event of type ignore for the given display.
    static Event* Create(int32_t displayIndex = 0);
    Vector2f get_mousePosition() { return Internal_GetMousePosition(); }
    Vector2f get_mouseDelta() { return Internal_GetMouseDelta(); }
    bool get_shift() { return (get_modifiers() & 1) != 0; }
    bool get_alt() { return (get_modifiers() & 4) != 0; }
    bool get_isKeyEvent()
    {
        const int32_t type = get_type();
        return type == 4 || type == 5;
    }
    bool get_isMouseEvent()
    {
        const int32_t type = get_type();
        return (type >= 0 && type <= 3) || type == 16 || type == 20 || type == 21;
    }
    // Marks the event used (type 12); on a repaint or layout event it warns first and still marks it.
    void Use();
    void Finalize();
    // A new key-down event from a key description: prefixes "&" alt, "^" and "%" the two further
    // modifier keys, "#" shift, then a key name (digits and keypad signs, arrows, navigation and
    // editing keys, "f1".."f15", "escape", "return", "space", ...), a single character, or a key
    // named as the input vocabulary names it (ignoring case; an unknown one logs and yields no
    // key code).
    static Event* ParseKeyEvent(cv::Str key);
    // Value equality: the same type and modifiers (bit 32 aside), then the key code for key events
    // and the mouse position (approximately) for mouse events; other events equal only themselves.
    bool Equals(System::Object* other);
    int32_t GetHashCode();
    cv::Str ToString();
    // The event the GUI dispatches (null outside GUI calls until the first dispatch): the master
    // event, whose record the engine makes the current display's (Internal_MakeMasterEventCurrent,
    // called by name before each dispatch).
    static inline Event* s_Current = nullptr;
    static inline Event* s_MasterEvent = nullptr;
    static Event* get_current() { return s_Current; }
    static void set_current(Event* value) { s_Current = value; }
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex)
    {
        if (s_MasterEvent == nullptr)
            s_MasterEvent = Create(displayIndex);
        s_MasterEvent->set_displayIndex(displayIndex);
        s_Current = s_MasterEvent;
        Internal_SetNativeEvent(reinterpret_cast<intptr_t>(s_MasterEvent->m_Ptr));
    }
    CV_CLASS(Event, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(),
             CV_METHODS(Internal_MakeMasterEventCurrent, Equals, GetHashCode, ToString));
};
CV_ASSERT_OFFSET(Event, m_Ptr, 16)

// Forgets the managed GUI's static objects (the current and master events, the shared content,
// the current skin and error style, the plain styles, the mouse messages' hits and camera buffer):
// the engine's classes call it as they register, so that a runtime started again in the same
// process never reaches the objects of the one before.
void ResetIMGUIManagedState();

// The signal that quietly ends a GUI pass (GUIUtility.ExitGUI): the engine logs nothing for it.
class GUIPassExitException final : public System::Exception
{
public:
    CV_CLASS(GUIPassExitException, System::Exception);
};

// The immediate-mode GUI's utilities: control ids and the hot and keyboard controls of the current
// display, the default skin, and the calls the engine makes around every OnGUI by name. BeginGUI
// starts the behaviour's automatic layout record and EndGUI of a layout event runs its layout pass;
// both end in Internal_ExitGUI. EndGUIFromException answers whether the exception was the quiet
// exit signal (true: nothing is logged), looking through target-invocation wrappers.
class GUIUtility final : public System::Object
{
public:
#include "ScriptingAPI/Members/GUIUtilityMembers.h"
    // The behaviour whose OnGUI runs (its instance id, from BeginGUI): the owner of its windows.
    static inline int32_t s_OwnerInstanceID = 0;
    static int32_t get_hotControl() { return Internal_GetHotControl(); }
    static void set_hotControl(int32_t value) { Internal_SetHotControl(value); }
    static int32_t get_keyboardControl() { return Internal_GetKeyboardControl(); }
    static void set_keyboardControl(int32_t value) { Internal_SetKeyboardControl(value); }
    // The built-in skin of the mode (only 0 has one); null when it is not there.
    static GUISkin* GetDefaultSkin(int32_t skinMode) { return Internal_GetDefaultSkin(skinMode); }
    // The start of every OnGUI: the script's own skin is dropped and the default skin made current.
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    static void EndGUI(int32_t layoutType);
    static bool EndGUIFromException(System::Exception* exception);
    // The same answer for a container's GUI, without ending the pass.
    static bool EndContainerGUIFromException(System::Exception* exception) { return IsGUIExitException(exception); }
    static bool IsGUIExitException(System::Exception* exception);
    // Events the engine offers the managed GUI first: none is taken here.
    static bool ProcessEvent(int32_t, intptr_t) { return false; }
    // Raises ArgumentException outside a GUI pass (the GUI depth is 0 there).
    static void RequireGUIPass();
    // Ends the current GUI pass quietly.
    [[noreturn]] static void ExitGUI();
    // The state object a control keeps from event to event (GUIControlStateTable::GetState).
    static System::Object* GetControlState(System::Type* type, int32_t controlID);
    CV_CLASS(GUIUtility, System::Object,
             CV_METHODS(BeginGUI, EndGUI, EndGUIFromException, EndContainerGUIFromException, ProcessEvent));
};

// The controls' state objects by control id: an entry is added or replaced, never removed. GetState
// answers the object stored for the id when its class is exactly the type's, otherwise a new
// instance made with its parameterless constructor, stored in its place.
class GUIControlStateTable final : public System::Object
{
public:
    static inline cv::Dictionary<int32_t, System::Object*>* s_StateCache = nullptr;
    static System::Object* GetState(System::Type* type, int32_t controlID);
    CV_CLASS(GUIControlStateTable, System::Object);
};

// The displays a behaviour's GUI method draws on: a script marks its OnGUI with it (the method
// listed with CV_METHODS, private so that the message list does not add it again, then
// cvb.MemberAttribute(GUITargetAttribute::StaticClass(), nullptr, mask)); bit n is display n.
// GetGUITargetAttrValue, which the engine calls by name, answers the mask of the instance method of
// that name whose own attributes carry exactly this class, -1 without the method or the attribute.
class GUITargetAttribute final : public System::Attribute
{
public:
    int32_t displayMask = 0;
    static int32_t GetGUITargetAttrValue(System::Type* klass, cv::Str method);
    CV_CLASS(GUITargetAttribute, System::Attribute, CV_NONSERIALIZED(displayMask), CV_METHODS(GetGUITargetAttrValue));
};

// The mouse messages to scene objects under the pointer, per layer (0 the cameras' GUI-element
// layers, 1 3D physics, 2 2D physics): "OnMouseEnter", "OnMouseOver" and "OnMouseExit" to the
// object under the pointer, "OnMouseDown", "OnMouseDrag", "OnMouseUpAsButton" (released over the
// same object) and "OnMouseUp" to the object the press hit. The engine calls DoSendMouseEvents once
// a frame and SetMouseMoved when a GUI event used the mouse: that frame's pass then finds no hits.
// Cameras are taken in the engine's order, so a later camera's hit wins.
// A hit of one layer: the object and the camera it was hit through.
struct MouseHitInfo
{
    GameObject* target = nullptr;
    Camera* camera = nullptr;
    // Both the object and the camera are live.
    bool IsSet() const;
    static bool Same(const MouseHitInfo& a, const MouseHitInfo& b);
    void Notify(cv::Str message) const;
};
class SendMouseEvents final : public System::Object
{
public:
    using HitInfo = MouseHitInfo;
    static constexpr int32_t kLayerCount = 3;
    static void SetMouseMoved() { s_MouseTaken = true; }
    static void DoSendMouseEvents(int32_t skipRenderTargetCameras);
    static void DeliverForLayer(int32_t layer, const HitInfo& hit);
    static inline bool s_MouseTaken = false;
    static inline HitInfo s_LastHit[kLayerCount];
    static inline HitInfo s_PressHit[kLayerCount];
    static inline HitInfo s_CurrentHit[kLayerCount];
    static inline cv::Array<Camera*>* s_Cameras = nullptr;
    CV_CLASS(SendMouseEvents, System::Object, CV_METHODS(SetMouseMoved, DoSendMouseEvents));
};

// What a control shows: a text, an image and a tooltip. The controls that take a string use one
// shared content (SharedText: the latest text, an empty tooltip), cleared at the end of every
// pass (ClearShared), so a caller must not keep it.
class GUIContent final : public System::Object
{
public:
    cv::Str m_Text;
    Texture* m_Image = nullptr;
    cv::Str m_Tooltip;
    static inline GUIContent* s_Text = nullptr;
    static GUIContent* SharedText(cv::Str text);
    static GUIContent* Temp(cv::Str text) { return SharedText(text); }
    static void ClearShared();
    cv::Str get_text() { return m_Text; }
    void set_text(cv::Str value) { m_Text = value; }
    cv::Str get_tooltip() { return m_Tooltip; }
    void set_tooltip(cv::Str value) { m_Tooltip = value; }
    CV_CLASS(GUIContent, System::Object, CV_NONSERIALIZED(m_Text, m_Image, m_Tooltip));
};

// One state of a GUI style: its background texture and text colour. A state made by its
// constructor owns its native record (Init; Cleanup from the finalizer frees it once); a state
// taken from a style (GUIStyle::GetState) points into that style's record, keeps the style alive
// through m_SourceStyle and frees nothing.
class GUIStyleState final : public System::Object
{
public:
    void* m_Ptr = nullptr;
    System::Object* m_SourceStyle = nullptr;
#include "ScriptingAPI/Members/GUIStyleStateMembers.h"
    void Construct() { Init(); }
    void Finalize();
    Texture2D* get_background() { return GetBackgroundInternal(); }
    void set_background(Texture2D* value) { SetBackgroundInternal(value); }
    ColorRGBAf get_textColor() { return INTERNAL_get_textColor(); }
    void set_textColor(const ColorRGBAf& value) { INTERNAL_set_textColor(value); }
    CV_CLASS(GUIStyleState, System::Object, CV_NATIVE(m_Ptr), CV_NONSERIALIZED(m_SourceStyle), CV_FINALIZER(),
             CV_METHOD_AS(Construct, ".ctor"));
};
CV_ASSERT_OFFSET(GUIStyleState, m_Ptr, 16)

// How a kind of GUI control looks and measures: its one field is the native style record (name,
// the eight states' backgrounds and text colours, the four offsets, font and text options, fixed
// sizes and stretch flags), made by Init from the constructor and freed by Cleanup (once), which
// the finalizer calls; a style read from a script field or skin gets its record the same way and
// is then filled by the script-field serialization. States: 0 normal, 1 hover, 2 active, 3
// focused, 4..7 their "on" forms; offsets: 0 border, 1 margin, 2 padding, 3 overflow.
class GUIStyle final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/GUIStyleMembers.h"
    static GUIStyle* Create(cv::Str name = cv::Str());
    void Construct() { Init(); }
    void Finalize();
    // Called by the script-field serialization after it filled the record: nothing is cached here.
    void InternalOnAfterDeserialize() {}
    void SetTextColor(int32_t stateIndex, const ColorRGBAf& color) { Internal_SetTextColor(stateIndex, color); }
    void SetPadding(int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        Internal_SetOffset(2, left, right, top, bottom);
    }
    void SetMargin(int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        Internal_SetOffset(1, left, right, top, bottom);
    }
    // State 0..7 and offset 0..3 as objects over this style's record (others raise
    // IndexOutOfRangeException); Assign* copies an own state or offset into the record.
    GUIStyleState* GetState(int32_t index);
    RectOffset* GetOffset(int32_t index);
    void SetState(int32_t index, GUIStyleState* state);
    void SetOffset(int32_t index, RectOffset* offset);
    GUIStyleState* get_normal() { return GetState(0); }
    GUIStyleState* get_hover() { return GetState(1); }
    GUIStyleState* get_active() { return GetState(2); }
    RectOffset* get_border() { return GetOffset(0); }
    RectOffset* get_margin() { return GetOffset(1); }
    RectOffset* get_padding() { return GetOffset(2); }
    RectOffset* get_overflow() { return GetOffset(3); }
    // A new style with a copy of every field of another one.
    static GUIStyle* CopyOf(GUIStyle* other);
    // Draws the style for a control (hover and active from the mouse, the hot and keyboard controls).
    void Draw(const Rectf& position, GUIContent* content, int32_t controlID, bool on = false)
    {
        Internal_Draw2(Native(), position, content, controlID, on);
    }
    void Draw(const Rectf& position, GUIContent* content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
    {
        Internal_Draw(Native(), position, content, isHover, isActive, on, hasKeyboardFocus);
    }
    Vector2f CalcSize(GUIContent* content) { return Internal_CalcSize(content); }
    // The size within a maximum (a component of 0 or less is no limit).
    Vector2f CalcSizeWithConstraints(GUIContent* content, const Vector2f& maximum)
    {
        return Internal_CalcSizeWithConstraints(content, maximum);
    }
    // The narrowest and widest the content lays out in (x minimum, y maximum).
    Vector2f CalcMinMaxWidth(GUIContent* content) { return Internal_CalcMinMaxWidth(content); }
    Vector2f GetCursorPixelPosition(const Rectf& position, GUIContent* content, int32_t cursorStringIndex)
    {
        return Internal_GetCursorPixelPosition(position, content, cursorStringIndex);
    }
    int32_t GetCursorStringIndex(const Rectf& position, GUIContent* content, const Vector2f& cursorPixelPosition)
    {
        return Internal_GetCursorStringIndex(position, content, cursorPixelPosition);
    }
    // The text with its cursor (first equals last) or selection, or its composition underlined.
    void DrawWithTextSelection(const Rectf& position, GUIContent* content, int32_t controlID, int32_t firstSelectedCharacter,
                               int32_t lastSelectedCharacter, bool drawSelectionAsComposition,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor);
    // A label before a control: drawn for the control as Draw does.
    void DrawPrefixLabel(const Rectf& position, GUIContent* content, int32_t controlID)
    {
        Internal_DrawPrefixLabel(Native(), position, content, controlID, false);
    }
    // How many characters of text fit in width inside the padding.
    int32_t GetNumCharactersThatFitWithinWidth(cv::Str text, float width)
    {
        return Internal_GetNumCharactersThatFitWithinWidth(Native(), text, width);
    }
    Font* get_font() { return GetFontInternal(); }
    void set_font(Font* value) { SetFontInternal(value); }
    float CalcHeight(GUIContent* content, float width) { return Internal_CalcHeight(content, width); }
    intptr_t Native() const { return reinterpret_cast<intptr_t>(m_Ptr); }
    // The shared empty style (made once).
    static inline GUIStyle* s_None = nullptr;
    static GUIStyle* get_none();
    CV_CLASS(GUIStyle, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(InternalOnAfterDeserialize));
};
CV_ASSERT_OFFSET(GUIStyle, m_Ptr, 16)

// The immediate-mode GUI's controls. A control given no style (or a null one) draws with the
// engine's default style for its kind (the style argument 0). A window's function receives its id;
// the engine calls it through CallWindowDelegate (by name), which ignores the skin and style it is
// given. Named controls: SetNextControlName binds a name to the next control id, FocusControl gives
// that control keyboard control, GetNameOfFocusedControl names the keyboard control (empty for
// none). The tooltip is the one the controls drawn so far in this OnGUI set (mouse over them, else
// keyboard focus); setting it does nothing.
class GUI final : public System::Object
{
public:
    using WindowFunction = cv::Delegate<void(int32_t)>;
#include "ScriptingAPI/Members/GUIMembers.h"
    static intptr_t StyleOf(GUIStyle* style) { return style != nullptr ? style->Native() : 0; }
    // The skin the controls draw with: the one set here, else the default skin BeginGUI made
    // current (null without one: the engine's default styles).
    static inline GUISkin* s_Skin = nullptr;
    static GUISkin* get_skin();
    // The skin made current (its font the styles' default); null or a destroyed skin is the
    // default skin, and without one no skin is current.
    static void set_skin(GUISkin* value);
    // A slot of the current skin (0 without one), by its accessor.
    static intptr_t SkinStyle(GUIStyle* (GUISkin::*slot)());
    // The current skin's cursor flash speed (the settings' default without a skin).
    static float CursorFlashSpeed();
    static void Label(const Rectf& position, cv::Str text, GUIStyle* style)
    {
        GUIUtility::RequireGUIPass();
        DoLabel(position, GUIContent::Temp(text), StyleOf(style));
    }
    static bool Button(const Rectf& position, cv::Str text, GUIStyle* style)
    {
        GUIUtility::RequireGUIPass();
        return DoButton(position, GUIContent::Temp(text), StyleOf(style));
    }
    static bool Toggle(const Rectf& position, bool value, cv::Str text, GUIStyle* style)
    {
        GUIUtility::RequireGUIPass();
        return DoToggle(position, value, GUIContent::Temp(text), StyleOf(style));
    }
    // A single-line text field: the text as edited (cut to maxLength when that is not negative).
    static cv::Str TextField(const Rectf& position, cv::Str text, int32_t maxLength = -1, GUIStyle* style = nullptr);
    static cv::Str TextArea(const Rectf& position, cv::Str text, int32_t maxLength = -1, GUIStyle* style = nullptr);
    // A single-line field that shows maskChar for each character of the password.
    static cv::Str PasswordField(const Rectf& position, cv::Str password, char16_t maskChar, int32_t maxLength = -1,
                                 GUIStyle* style = nullptr);
    static ColorRGBAf get_color() { return INTERNAL_get_color(); }
    static void set_color(const ColorRGBAf& value) { INTERNAL_set_color(value); }
    static cv::Str get_tooltip() { return Internal_GetTooltip(); }
    static void set_tooltip(cv::Str value) { Internal_SetTooltip(value); }
    // A window framed by the skin's window style.
    static Rectf Window(int32_t id, const Rectf& clientRect, WindowFunction* function, cv::Str text);
    // A modal window: while it is shown only it gets input (one at a time; a second one is reported).
    static Rectf ModalWindow(int32_t id, const Rectf& clientRect, WindowFunction* function, cv::Str text);
    static void CallWindowDelegate(System::Object* function, int32_t id, int32_t instanceID, System::Object* skin,
                                   int32_t forceRect, float width, float height, System::Object* style);
    static void Label(const Rectf& position, cv::Str text) { Label(position, GUIContent::Temp(text)); }
    static void Label(const Rectf& position, GUIContent* content);
    static bool Button(const Rectf& position, cv::Str text) { return Button(position, GUIContent::Temp(text)); }
    static bool Button(const Rectf& position, GUIContent* content);
    static bool Toggle(const Rectf& position, bool value, cv::Str text);
    // A framed area in the style (the skin's box without one), drawn on repaint.
    static void Box(const Rectf& position, GUIContent* content, GUIStyle* style = nullptr);
    static void Box(const Rectf& position, cv::Str text, GUIStyle* style = nullptr)
    {
        Box(position, GUIContent::Temp(text), style);
    }
    // True while the button is held with the mouse over it.
    static bool RepeatButton(const Rectf& position, GUIContent* content, GUIStyle* style = nullptr);
    // The selected index after one row of buttons, one per content; a null style is the skin's
    // button, its "left", "mid" and "right" named forms (style name + suffix) the segments.
    static int32_t Toolbar(const Rectf& position, int32_t selected, cv::Array<GUIContent*>* contents,
                           GUIStyle* style = nullptr);
    static int32_t Toolbar(const Rectf& position, int32_t selected, cv::Array<System::String*>* texts, GUIStyle* style = nullptr);
    // A grid of buttons in rows of xCount: fewer than 1 column warns and keeps the selection.
    static int32_t SelectionGrid(const Rectf& position, int32_t selected, cv::Array<GUIContent*>* contents,
                                 int32_t xCount, GUIStyle* style = nullptr);
    // The mask characters for the password on repaint and mouse-down events, the password on others.
    static cv::Str MaskPasswordForEvent(cv::Str password, char16_t maskChar);
    // The screen and source rectangles of a texture drawn in position (scale modes: 0 stretch,
    // 1 scale and crop, 2 scale to fit); false for an unknown mode, the rectangles untouched.
    static bool ComputeTextureRects(const Rectf& position, int32_t scaleMode, float imageAspect, Rectf* screenRect,
                                    Rectf* sourceRect);
    // The texture in position on repaint events, in the GUI colour: scale mode as above, alpha
    // blended (the GUI blend material) or copied (the blit material), imageAspect 0 taking the
    // texture's own; a null or destroyed texture warns and draws nothing.
    static void DrawTexture(const Rectf& position, Texture* image, int32_t scaleMode = 0, bool alphaBlend = true,
                            float imageAspect = 0.0f);
    // The paging repeat shared by sliders and scroll bars: the next step's moment (milliseconds of
    // the time manager's real-time clock) and the side of the thumb the press was on (-1, 0 none, 1).
    static inline int64_t s_NextScrollStepTime = 0;
    static inline int32_t s_TroughClickSide = 0;
    // Scroll bars and scroll views (IMGUIControlClasses.cpp). A scroll bar is a slider between two
    // step buttons (its style's name + "leftbutton"/"rightbutton" or "upbutton"/"downbutton", its
    // thumb the name + "thumb", looked up in the skin); a held button steps by s_ScrollStepSize at
    // once, after 250 ms, then every 30 ms (s_ScrollControlID: the scroll bar whose button is held).
    // The value is clamped to [left, right - size], or [right, left - size] for a reversed range.
    static inline float s_ScrollStepSize = 10.0f;
    static inline int32_t s_ScrollControlID = 0;
    static float HorizontalScrollbar(const Rectf& position, float value, float size, float leftValue,
                                     float rightValue, GUIStyle* style = nullptr);
    static float VerticalScrollbar(const Rectf& position, float value, float size, float topValue, float bottomValue,
                                   GUIStyle* style = nullptr);
    static float ScrollbarControl(const Rectf& position, float value, float size, float leftValue, float rightValue,
                                  GUIStyle* slider, GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton,
                                  bool horizontal);
    // Whether a scroll bar's step button steps in this event (held: at once, then by the repeat).
    static bool ScrollerStepButton(int32_t scrollerID, const Rectf& position, GUIStyle* style);
    // A scroll view: its contents drawn and hit inside position, offset by the scroll position,
    // with scroll bars where the view rectangle does not fit (or where always asked). Its state
    // (GUIScrollState) is kept under its control id and pushed on s_ScrollViewStates until
    // EndScrollView, which pops it (InvalidCastException when the top is not a scroll view's
    // state) and, when asked, scrolls by 20 pixels per unit of a scroll wheel's delta over it. A
    // null style is the skin's (horizontalScrollbar, verticalScrollbar, scrollView).
    static inline cv::Stack<System::Object*>* s_ScrollViewStates = nullptr;
    static cv::Stack<System::Object*>* ScrollViewStates();
    static Vector2f BeginScrollView(const Rectf& position, const Vector2f& scrollPosition, const Rectf& viewRect,
                                    bool alwaysShowHorizontal = false, bool alwaysShowVertical = false,
                                    GUIStyle* horizontalScrollbar = nullptr, GUIStyle* verticalScrollbar = nullptr,
                                    GUIStyle* background = nullptr);
    static void EndScrollView(bool handleScrollWheel = true);
    // A modal window in the style given (the skin's window style without one); its function runs in
    // the skin given.
    static Rectf ModalWindow(int32_t id, const Rectf& clientRect, WindowFunction* function, cv::Str text,
                             GUIStyle* style);
    static Rectf ModalWindowControl(int32_t id, const Rectf& clientRect, WindowFunction* function,
                                    GUIContent* content, GUIStyle* style, GUISkin* skin);
    // A slider of value between start and end (size: the thumb's extent in value units, 0 for a
    // plain slider) in the two styles; id 0 takes the next control id.
    static float Slider(const Rectf& position, float value, float size, float start, float end, GUIStyle* slider,
                        GUIStyle* thumb, bool horizontal, int32_t id);
    static float HorizontalSlider(const Rectf& position, float value, float leftValue, float rightValue);
    static float VerticalSlider(const Rectf& position, float value, float topValue, float bottomValue);
    // The button grid's pieces (public for its tests).
    struct SegmentStyles
    {
        GUIStyle* first = nullptr;
        GUIStyle* middle = nullptr;
        GUIStyle* last = nullptr;
    };
    static SegmentStyles FindSegmentStyles(GUIStyle*& style);
    static int32_t SegmentSpacingTotal(int32_t columns, GUIStyle* style, const SegmentStyles& segments);
    static int32_t ButtonGridControl(const Rectf& position, int32_t selected, cv::Array<GUIContent*>* contents,
                                     int32_t columns, GUIStyle* style, const SegmentStyles& segments);
    static cv::Array<Rectf>* ButtonGridRects(const Rectf& position, int32_t count, int32_t columns, float elementWidth,
                                             float elementHeight, GUIStyle* style, const SegmentStyles& segments,
                                             bool addBorders);
    static int32_t ButtonGridHitIndex(cv::Array<Rectf>* rects, const Vector2f& point, bool nearest);
    // Text fields (TextEditorClasses.cpp): the content's text edited in the field for the current
    // event through the id's text editor, by the on-screen keyboard where the device has one, else
    // by the mouse and keys. A password field passes its password as the secure text with its
    // mask character. s_HotTextField is the field holding the on-screen keyboard (-1: none).
    static inline int32_t s_HotTextField = -1;
    static void TextFieldControl(const Rectf& position, int32_t id, GUIContent* content, bool multiline,
                                 int32_t maxLength, GUIStyle* style, cv::Str secureText = cv::Str(),
                                 char16_t maskChar = 0);
    static void HandleTextFieldTouch(const Rectf& position, int32_t id, GUIContent* content, bool multiline,
                                     int32_t maxLength, GUIStyle* style, cv::Str secureText, char16_t maskChar,
                                     GUITextEditor* editor);
    static void HandleTextFieldKeyboardMouse(const Rectf& position, int32_t id, GUIContent* content, bool multiline,
                                             int32_t maxLength, GUIStyle* style, GUITextEditor* editor);
    CV_CLASS(GUI, System::Object, CV_METHODS(CallWindowDelegate));
};

// The clip stack of the current display: a pushed clip's contents are drawn and hit in its own
// coordinates (offset by the scroll and render offsets; resetOffset starts them from the screen).
class GUIClip final : public System::Object
{
public:
#include "ScriptingAPI/Members/GUIClipMembers.h"
    static void Push(const Rectf& screenRect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
                     bool resetOffset)
    {
        Internal_Push(screenRect, scrollOffset, renderOffset, resetOffset);
    }
    static void Pop() { Internal_Pop(); }
    CV_CLASS(GUIClip, System::Object);
};

// A keyframe of a float curve, laid out as the native key (time, value, in- and out-slope).
struct Keyframe
{
    float m_Time = 0.0f;
    float m_Value = 0.0f;
    float m_InTangent = 0.0f;
    float m_OutTangent = 0.0f;
    Keyframe() = default;
    Keyframe(float time, float value, float inTangent = 0.0f, float outTangent = 0.0f)
        : m_Time(time), m_Value(value), m_InTangent(inTangent), m_OutTangent(outTangent)
    {
    }
    float get_time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    float get_value() const { return m_Value; }
    void set_value(float value) { m_Value = value; }
    float get_inTangent() const { return m_InTangent; }
    void set_inTangent(float value) { m_InTangent = value; }
    float get_outTangent() const { return m_OutTangent; }
    void set_outTangent(float value) { m_OutTangent = value; }
    // Not stored: always 0, and a write does nothing.
    int32_t get_tangentMode() const { return 0; }
    void set_tangentMode(int32_t) {}
    CV_STRUCT(Keyframe, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
              CV_SERIALIZED(m_Time, m_Value, m_InTangent, m_OutTangent));
};

// A reference to a native record that is not an engine object: m_Ptr is the record, zero once the
// record is gone (the native side clears it). Present only while it is not null and not zero.
// Equality: two nulls are equal, a null equals a reference whose record is gone, otherwise the
// records are compared; the hash is the record's address cut to 32 bits.
class TrackedReference : public System::Object
{
public:
    void* m_Ptr = nullptr;
    static bool IsPresent(const TrackedReference* reference)
    {
        return reference != nullptr && reference->m_Ptr != nullptr;
    }
    static bool op_Equality(const TrackedReference* x, const TrackedReference* y)
    {
        if (x == nullptr && y == nullptr)
            return true;
        if (x == nullptr)
            return y->m_Ptr == nullptr;
        if (y == nullptr)
            return x->m_Ptr == nullptr;
        return x->m_Ptr == y->m_Ptr;
    }
    static bool op_Inequality(const TrackedReference* x, const TrackedReference* y) { return !op_Equality(x, y); }
    // Equality with the object taken as a tracked reference (null when it is none).
    bool Equals(System::Object* other) const
    {
        return op_Equality(dynamic_cast<const TrackedReference*>(other), this);
    }
    int32_t GetHashCode() const { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(m_Ptr)); }
    static bool op_Implicit(const TrackedReference* reference) { return op_Inequality(reference, nullptr); }
    CV_CLASS(TrackedReference, System::Object, CV_NATIVE(m_Ptr),
             CV_METHODS(op_Equality, op_Inequality, Equals, GetHashCode, op_Implicit));
};
CV_ASSERT_OFFSET(TrackedReference, m_Ptr, 16)

// An animation asset (the native AnimationClip), played by the legacy animation and by animators.
class AnimationClip final : public Object
{
public:
    CV_CLASS(AnimationClip, Object);
};

// A state of a legacy animation component: its time (seconds, read and written), speed, length,
// weight, layer (set), clip and name. The component returns the same object for a state every time;
// a state it has freed raises NullReferenceException "GetRef".
class AnimationState final : public TrackedReference
{
public:
#include "ScriptingAPI/Members/AnimationStateMembers.h"
    CV_CLASS(AnimationState, TrackedReference);
};

// The animator's state record of an animation event (nine 32-bit fields; the animator fills it).
struct AnimatorStateInfo
{
    int32_t m_ShortNameHash = 0;
    int32_t m_PathHash = 0;
    int32_t m_FullPathHash = 0;
    float m_NormalizedTime = 0;
    float m_Length = 0;
    float m_Speed = 0;
    float m_SpeedMultiplier = 0;
    int32_t m_TagHash = 0;
    int32_t m_Loop = 0;
    int32_t get_fullPathHash() const { return m_FullPathHash; }
    int32_t get_nameHash() const { return m_PathHash; }
    int32_t get_shortNameHash() const { return m_ShortNameHash; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    float get_length() const { return m_Length; }
    float get_speed() const { return m_Speed; }
    float get_speedMultiplier() const { return m_SpeedMultiplier; }
    int32_t get_tagHash() const { return m_TagHash; }
    bool get_loop() const { return m_Loop != 0; }
    // The name's hash against the full path, then the short name, then the path form.
    bool IsName(cv::Str name) const;
    bool IsTag(cv::Str tag) const;
    CV_STRUCT(AnimatorStateInfo, cvb.SetTypeAttributes(cv::kTypeAttrPublic),
              CV_NONSERIALIZED(m_ShortNameHash, m_PathHash, m_FullPathHash, m_NormalizedTime, m_Length, m_Speed, m_SpeedMultiplier, m_TagHash, m_Loop));
};
static_assert(sizeof(AnimatorStateInfo) == 36);

// A clip the animator plays and its weight (the animator fills it).
struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0.0f;
    CV_STRUCT(AnimatorClipInfo, cvb.SetTypeAttributes(cv::kTypeAttrPublic), CV_NONSERIALIZED(m_ClipInstanceID, m_Weight));
};
static_assert(sizeof(AnimatorClipInfo) == 8);

// A layer's transition as the controller playable reports it (six 32-bit fields; zero while the
// layer is not in a transition).
struct AnimatorTransitionInfo
{
    int32_t m_FullPath = 0;
    int32_t m_UserName = 0;
    int32_t m_Name = 0;
    float m_NormalizedTime = 0.0f;
    int32_t m_AnyState = 0;
    int32_t m_TransitionType = 0;
    int32_t get_fullPathHash() const { return m_FullPath; }
    int32_t get_nameHash() const { return m_Name; }
    int32_t get_userNameHash() const { return m_UserName; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    bool get_anyState() const { return (m_AnyState & 0xff) != 0; }
    bool get_entry() const { return (m_TransitionType & 2) != 0; }
    bool get_exit() const { return (m_TransitionType & 4) != 0; }
    // The name's hash against the name hash, then the full path.
    bool IsName(cv::Str name) const;
    bool IsUserName(cv::Str name) const;
    CV_STRUCT(AnimatorTransitionInfo, cvb.SetTypeAttributes(cv::kTypeAttrPublic),
              CV_NONSERIALIZED(m_FullPath, m_UserName, m_Name, m_NormalizedTime, m_AnyState, m_TransitionType));
};
static_assert(sizeof(AnimatorTransitionInfo) == 24);

// A controller parameter as a script reads it: its name, type (1 float, 3 int, 4 bool, 9 trigger)
// and default values.
class AnimatorControllerParameter final : public System::Object
{
public:
    cv::Str m_Name;
    int32_t m_Type = 0;
    float m_DefaultFloat = 0.0f;
    int32_t m_DefaultInt = 0;
    bool m_DefaultBool = false;
    cv::Str get_name() { return m_Name; }
    int32_t get_type() { return m_Type; }
    float get_defaultFloat() { return m_DefaultFloat; }
    int32_t get_defaultInt() { return m_DefaultInt; }
    bool get_defaultBool() { return m_DefaultBool; }
    // Equal only to a parameter of exactly this class with all five fields equal.
    bool Equals(System::Object* other);
    // The name's hash code (a null name is a null-reference error).
    int32_t GetHashCode();
    CV_CLASS(AnimatorControllerParameter, System::Object,
             CV_NONSERIALIZED(m_Name, m_Type, m_DefaultFloat, m_DefaultInt, m_DefaultBool),
             CV_METHODS(Equals, GetHashCode));
};

// A clip event as a handler with an AnimationEvent parameter receives it: the engine fills the
// fields when it fires the event (m_Source 1 for the legacy animation, whose firing state is
// m_StateSender; 2 for the animator). animationState reports an error unless the legacy animation
// fired the event, and returns the field in every case.
class AnimationEvent final : public System::Object
{
public:
    float m_Time = 0.0f;
    cv::Str m_FunctionName;
    cv::Str m_StringParameter;
    Object* m_ObjectReferenceParameter = nullptr;
    float m_FloatParameter = 0.0f;
    int32_t m_IntParameter = 0;
    int32_t m_MessageOptions = 0;
    int32_t m_Source = 0;
    AnimationState* m_StateSender = nullptr;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;

    float get_time() { return m_Time; }
    void set_time(float value) { m_Time = value; }
    cv::Str get_functionName() { return m_FunctionName; }
    void set_functionName(cv::Str value) { m_FunctionName = value; }
    cv::Str get_stringParameter() { return m_StringParameter; }
    void set_stringParameter(cv::Str value) { m_StringParameter = value; }
    Object* get_objectReferenceParameter() { return m_ObjectReferenceParameter; }
    void set_objectReferenceParameter(Object* value) { m_ObjectReferenceParameter = value; }
    float get_floatParameter() { return m_FloatParameter; }
    void set_floatParameter(float value) { m_FloatParameter = value; }
    int32_t get_intParameter() { return m_IntParameter; }
    void set_intParameter(int32_t value) { m_IntParameter = value; }
    int32_t get_messageOptions() { return m_MessageOptions; }
    void set_messageOptions(int32_t value) { m_MessageOptions = value; }
    bool get_isFiredByLegacy() { return m_Source == 1; }
    bool get_isFiredByAnimator() { return m_Source == 2; }
    cv::Str get_data() { return m_StringParameter; }
    void set_data(cv::Str value) { m_StringParameter = value; }
    AnimationState* get_animationState();
    // Each logs an error unless the animator fired the event, and returns its field in every case.
    AnimatorStateInfo get_animatorStateInfo();
    AnimatorClipInfo get_animatorClipInfo();
    // The function name's hash code times 33 plus the time's bit pattern (wrapping); a null
    // function name raises NullReferenceException.
    int32_t GetHashCode();
    CV_CLASS(AnimationEvent, System::Object,
             CV_NONSERIALIZED(m_Time, m_FunctionName, m_StringParameter, m_ObjectReferenceParameter, m_FloatParameter,
                              m_IntParameter, m_MessageOptions, m_Source, m_StateSender, m_AnimatorStateInfo,
                              m_AnimatorClipInfo),
             CV_METHODS(GetHashCode));
};

// The legacy animation component: PlayDefaultAnimation plays its default clip from the start
// (play mode 0 stops the other clips of its layer), false when it has no default clip; Play,
// CrossFade and PlayQueued play a clip by name (play mode 0, queue mode 0 by default), PlayQueued
// returning the state it made for the queued clip; GetState finds a state by name (null when
// none); Stop stops every state and Sample writes the pose of the states' times without advancing.
// isPlaying is true while any state plays, IsPlaying asks of one by name; GetStateCount and
// GetStateAtIndex walk the states (the list rebuilt first when its clips changed; an index out of
// range raises VexraException "Animation State out of bounds!").
// The enumerator walks the states by index: each step reads the count first, so a state added
// while enumerating is seen; the element before the first step is index -1, which raises.
// GetClip is the named state's clip, null without such a state. The indexer is GetState.
class Animation final : public Behaviour
{
public:
    class StateEnumerator final : public System::Object
    {
    public:
        Animation* m_Outer = nullptr;
        int32_t m_CurrentIndex = -1;
        static StateEnumerator* Create(Animation* outer);
        System::Object* get_Current();
        bool MoveNext();
        void Reset() { m_CurrentIndex = -1; }
        CV_CLASS(StateEnumerator, System::Object, cvb.SetDeclaringClass(Animation::StaticClass()),
                 CV_PRIVATE(m_Outer, m_CurrentIndex), CV_METHODS(get_Current, MoveNext, Reset));
    };
#include "ScriptingAPI/Members/AnimationMembers.h"
    bool Play() { return PlayDefaultAnimation(0); }
    bool Play(int32_t mode) { return PlayDefaultAnimation(mode); }
    bool Play(cv::Str animation) { return Play(animation, 0); }
    void CrossFade(cv::Str animation, float fadeLength) { CrossFade(animation, fadeLength, 0); }
    AnimationState* PlayQueued(cv::Str animation) { return PlayQueued(animation, 0, 0); }
    AnimationState* get_Item(cv::Str name) { return GetState(name); }
    StateEnumerator* GetEnumerator() { return StateEnumerator::Create(this); }
    AnimationClip* GetClip(cv::Str name);
    CV_CLASS(Animation, Behaviour, CV_METHODS(GetEnumerator, GetClip));
};

// What an animator plays: an animator controller (native only) or an override controller.
class RuntimeAnimatorController : public Object
{
public:
    CV_CLASS(RuntimeAnimatorController, Object);
};

// A controller that plays its base controller's state machine with some clips replaced. The
// constructor makes its native controller (over the plain controller at the end of the given
// controller's chain of overrides; none for null); the indexer reads and replaces a clip by name
// (the clip the base plays) or by the original clip.
class AnimatorOverrideController final : public RuntimeAnimatorController
{
public:
#include "ScriptingAPI/Members/AnimatorOverrideControllerMembers.h"
    void Construct() { Internal_CreateAnimatorOverrideController(this, nullptr); }
    void Construct(RuntimeAnimatorController* controller) { Internal_CreateAnimatorOverrideController(this, controller); }
    AnimationClip* get_Item(cv::Str name) { return Internal_GetClipByName(name, true); }
    void set_Item(cv::Str name, AnimationClip* clip) { Internal_SetClipByName(name, clip); }
    void set_Item(AnimationClip* original, AnimationClip* clip) { Internal_SetClip(original, clip, true); }
    CV_CLASS(AnimatorOverrideController, RuntimeAnimatorController);
};

// The animator component as far as scripts use it: StringToHash gives the 32-bit id that names an
// animator parameter or state (the CRC-32 of the name's UTF-8 bytes; 0 for null); SetFloat, SetBool,
// GetBool, SetTrigger and ResetTrigger reach a parameter by name or id (an unknown one, one of
// another type or one a clip curve drives logs a warning and changes nothing; a failed get is
// false), SetLayerWeight a layer's weight. Play is CrossFade with no transition: both go to a state
// by name or hash on a layer (-1: the layer that has it) at a normalized time (-infinity: the time
// the state is at). GetCurrentAnimatorStateInfo and GetCurrentAnimatorClipInfo describe a layer's
// current state and its weighted clips, IsInTransition whether the layer blends into another
// state. deltaPosition is the last evaluation's root motion. In "OnAnimatorIK" a human animator's
// script sets its IK goals (0 left foot, 1 right foot, 2 left hand, 3 right hand) and look-at
// target in world space with their weights (SetLookAtWeight's body, head and eyes weights are
// scaled by its weight); stabilizeFeet holds the feet where they stand. Update advances the
// animator by a delta time outside the frame.
class Animator final : public Behaviour
{
public:
#include "ScriptingAPI/Members/AnimatorMembers.h"
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    void SetFloat(cv::Str name, float value) { SetFloatString(name, value); }
    void SetFloat(int32_t id, float value) { SetFloatID(id, value); }
    void SetBool(cv::Str name, bool value) { SetBoolString(name, value); }
    void SetBool(int32_t id, bool value) { SetBoolID(id, value); }
    bool GetBool(cv::Str name) { return GetBoolString(name); }
    bool GetBool(int32_t id) { return GetBoolID(id); }
    void SetTrigger(cv::Str name) { SetTriggerString(name); }
    void ResetTrigger(cv::Str name) { ResetTriggerString(name); }
    void Play(cv::Str stateName, int32_t layer = -1, float normalizedTime = kKeepTime)
    {
        Play(StringToHash(stateName), layer, normalizedTime);
    }
    void Play(int32_t stateNameHash) { Play(stateNameHash, -1, kKeepTime); }
    void Play(int32_t stateNameHash, int32_t layer) { Play(stateNameHash, layer, kKeepTime); }
    void CrossFade(cv::Str stateName, float transitionDuration, int32_t layer = -1, float normalizedTime = kKeepTime)
    {
        CrossFade(StringToHash(stateName), transitionDuration, layer, normalizedTime);
    }
    void CrossFade(int32_t stateNameHash, float transitionDuration) { CrossFade(stateNameHash, transitionDuration, -1, kKeepTime); }
    void SetIKPosition(int32_t goal, const Vector3f& position) { INTERNAL_SetIKPosition(goal, position); }
    Vector3f GetIKPosition(int32_t goal) { return INTERNAL_GetIKPosition(goal); }
    void SetLookAtPosition(const Vector3f& position)
    {
        CheckIfInIKPass();
        SetLookAtPositionInternal(position);
    }
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                         float clampWeight = 0.5f)
    {
        CheckIfInIKPass();
        SetLookAtWeightInternal(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
    }
    // Warns (when the animator logs warnings) that a look-at call came outside "OnAnimatorIK";
    // the call goes on.
    void CheckIfInIKPass();
    CV_CLASS(Animator, Behaviour);
};


// A float curve a script owns: its one field is the native curve (created by Init, from the
// constructor, destroyed by Cleanup or the finalizer). A curve whose native curve is gone raises
// a null-reference exception ("GetRef") on every call.
class AnimationCurve final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/AnimationCurveMembers.h"
    // A curve with the given keys (none for a null array), sorted, non-finite keys dropped.
    static AnimationCurve* Create(cv::Array<Keyframe>* keys = nullptr);
    void Construct() { Init(nullptr); }
    cv::Array<Keyframe>* get_keys() { return GetKeys(); }
    void set_keys(cv::Array<Keyframe>* keys) { SetKeys(keys); }
    Keyframe get_Item(int32_t index) { return GetKey_Internal(index); }
    // A straight line between the two keys (the slope unchecked: equal times give a tangent that
    // is not finite) and a curve flat at both keys.
    static AnimationCurve* Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve* EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    void Finalize();
    CV_CLASS(AnimationCurve, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(Linear, EaseInOut));
};
CV_ASSERT_OFFSET(AnimationCurve, m_Ptr, 16)

// A colour gradient a script owns: its one field is the native gradient (two white keys of each
// kind at 0 and 1, blended), made by Init from the constructor and destroyed by Cleanup (once: the
// field is cleared), which the finalizer calls.
class Gradient final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/GradientMembers.h"
    static Gradient* Create();
    void Construct() { Init(); }
    void Finalize();
    CV_CLASS(Gradient, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"));
};
CV_ASSERT_OFFSET(Gradient, m_Ptr, 16)

// --- Particle systems ----------------------------------------------------------------------------
// The renderer of a skinned mesh (the native SkinnedMeshRenderer), in its least form: only what
// the particle shape takes as its emitting mesh; its own members are not bound yet.
class SkinnedMeshRenderer final : public Renderer
{
public:
    CV_CLASS(SkinnedMeshRenderer, Renderer);
};

// A particle system (the native ParticleSystem): playback, its particles as 120-byte records read
// and replaced whole, and its main, emission, shape and colour-over-lifetime modules as small
// value structs that name the system (a struct made by a script names none: its setters raise a
// NullReferenceException and its plain getters answer 0). Every particle call waits for the
// system's update job first.
class ParticleSystem final : public Component
{
public:
    // The particle record as the particle area lays it out (ParticleScriptAccess.h).
    struct Particle
    {
        Vector3f m_Position{0.0f, 0.0f, 0.0f};
        Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
        Vector3f m_AnimatedVelocity{0.0f, 0.0f, 0.0f};
        Vector3f m_InitialVelocity{0.0f, 0.0f, 0.0f};
        Vector3f m_AxisOfRotation{0.0f, 1.0f, 0.0f};
        Vector3f m_Rotation{0.0f, 0.0f, 0.0f};
        Vector3f m_AngularVelocity{0.0f, 0.0f, 0.0f};
        Vector3f m_StartSize{1.0f, 1.0f, 1.0f};
        ColorRGBA32 m_StartColor{255, 255, 255, 255};
        uint32_t m_RandomSeed = 0;
        float m_Lifetime = 0.0f;
        float m_StartLifetime = 0.0f;
        float m_EmitAccumulator0 = 0.0f;
        float m_EmitAccumulator1 = 0.0f;
        Vector3f get_position() const { return m_Position; }
        void set_position(const Vector3f& value) { m_Position = value; }
        Vector3f get_velocity() const { return m_Velocity; }
        void set_velocity(const Vector3f& value) { m_Velocity = value; }
        float get_remainingLifetime() const { return m_Lifetime; }
        void set_remainingLifetime(float value) { m_Lifetime = value; }
        float get_startLifetime() const { return m_StartLifetime; }
        CV_STRUCT(Particle, cvb.SetDeclaringClass(ParticleSystem::StaticClass()),
                  CV_PRIVATE(m_Position, m_Velocity, m_AnimatedVelocity, m_InitialVelocity, m_AxisOfRotation,
                             m_Rotation, m_AngularVelocity, m_StartSize, m_StartColor, m_RandomSeed, m_Lifetime,
                             m_StartLifetime, m_EmitAccumulator0, m_EmitAccumulator1));
    };

    // A curve-or-constant value (mode 0 constant, 1 curve, 2 two curves, 3 two constants), the
    // particle area's ScriptingMinMaxCurve field for field.
    struct MinMaxCurve
    {
        int32_t m_Mode = 0;
        float m_CurveMultiplier = 0.0f;
        AnimationCurve* m_CurveMin = nullptr;
        AnimationCurve* m_CurveMax = nullptr;
        float m_ConstantMin = 0.0f;
        float m_ConstantMax = 0.0f;
        MinMaxCurve() = default;
        // One constant: mode 0, no curves, multiplier 0.
        MinMaxCurve(float constant) : m_ConstantMax(constant) {}
        float get_constant() const { return m_ConstantMax; }
        static MinMaxCurve Constant(float value)
        {
            MinMaxCurve curve;
            curve.m_ConstantMax = value;
            return curve;
        }
        static MinMaxCurve Curve(float multiplier, AnimationCurve* curve)
        {
            MinMaxCurve value;
            value.m_Mode = 1;
            value.m_CurveMultiplier = multiplier;
            value.m_CurveMax = curve;
            return value;
        }
        CV_STRUCT(MinMaxCurve, cvb.SetDeclaringClass(ParticleSystem::StaticClass()),
                  CV_PRIVATE(m_Mode, m_CurveMultiplier, m_CurveMin, m_CurveMax, m_ConstantMin, m_ConstantMax));
    };

    // A colour-or-gradient value (mode 0 one colour, 1 a gradient, 2 two colours, 3 two gradients,
    // 4 a random colour of a gradient).
    struct MinMaxGradient
    {
        int32_t m_Mode = 0;
        Gradient* m_GradientMin = nullptr;
        Gradient* m_GradientMax = nullptr;
        ColorRGBAf m_ColorMin{0.0f, 0.0f, 0.0f, 0.0f};
        ColorRGBAf m_ColorMax{0.0f, 0.0f, 0.0f, 0.0f};
        MinMaxGradient() = default;
        // One colour (mode 0), the other colour opaque black.
        MinMaxGradient(const ColorRGBAf& color) : m_ColorMin(0.0f, 0.0f, 0.0f, 1.0f), m_ColorMax(color) {}
        // One gradient (mode 1) as the upper one, both colours opaque black.
        MinMaxGradient(Gradient* gradient)
            : m_Mode(1), m_GradientMax(gradient), m_ColorMin(0.0f, 0.0f, 0.0f, 1.0f), m_ColorMax(0.0f, 0.0f, 0.0f, 1.0f)
        {
        }
        CV_STRUCT(MinMaxGradient, cvb.SetDeclaringClass(ParticleSystem::StaticClass()),
                  CV_PRIVATE(m_Mode, m_GradientMin, m_GradientMax, m_ColorMin, m_ColorMax));
    };

    struct MainModule
    {
        ParticleSystem* m_ParticleSystem = nullptr;
#include "ScriptingAPI/Members/ParticleMainModuleMembers.h"
        MinMaxCurve get_startLifetime() const
        {
            MinMaxCurve value;
            GetStartLifetime(m_ParticleSystem, &value);
            return value;
        }
        float get_startLifetimeMultiplier() const { return GetStartLifetimeMultiplier(m_ParticleSystem); }
        void set_startLifetimeMultiplier(float value) { SetStartLifetimeMultiplier(m_ParticleSystem, value); }
        void set_startSpeed(MinMaxCurve value) { SetStartSpeed(m_ParticleSystem, &value); }
        // The start size along the first axis.
        void set_startSize(MinMaxCurve value) { SetStartSizeX(m_ParticleSystem, &value); }
        float get_startSizeMultiplier() const { return GetStartSizeXMultiplier(m_ParticleSystem); }
        void set_startSizeMultiplier(float value) { SetStartSizeXMultiplier(m_ParticleSystem, value); }
        void set_startColor(MinMaxGradient value) { SetStartColor(m_ParticleSystem, &value); }
        float get_startSpeedMultiplier() const { return GetStartSpeedMultiplier(m_ParticleSystem); }
        void set_startSpeedMultiplier(float value) { SetStartSpeedMultiplier(m_ParticleSystem, value); }
        int32_t get_simulationSpace() const { return GetSimulationSpace(m_ParticleSystem); }
        void set_simulationSpace(int32_t value) { SetSimulationSpace(m_ParticleSystem, value); }
        int32_t get_maxParticles() const { return GetMaxParticles(m_ParticleSystem); }
        CV_STRUCT(MainModule, cvb.SetDeclaringClass(ParticleSystem::StaticClass()), CV_PRIVATE(m_ParticleSystem));
    };
    struct EmissionModule
    {
        ParticleSystem* m_ParticleSystem = nullptr;
#include "ScriptingAPI/Members/ParticleEmissionModuleMembers.h"
        void set_enabled(bool value) { SetEnabled(m_ParticleSystem, value); }
        CV_STRUCT(EmissionModule, cvb.SetDeclaringClass(ParticleSystem::StaticClass()), CV_PRIVATE(m_ParticleSystem));
    };
    struct ShapeModule
    {
        ParticleSystem* m_ParticleSystem = nullptr;
#include "ScriptingAPI/Members/ParticleShapeModuleMembers.h"
        bool get_enabled() const { return GetEnabled(m_ParticleSystem); }
        void set_shapeType(int32_t value) { SetShapeType(m_ParticleSystem, value); }
        void set_meshRenderer(MeshRenderer* renderer) { SetMeshRenderer(m_ParticleSystem, renderer); }
        void set_skinnedMeshRenderer(SkinnedMeshRenderer* renderer) { SetSkinnedMeshRenderer(m_ParticleSystem, renderer); }
        CV_STRUCT(ShapeModule, cvb.SetDeclaringClass(ParticleSystem::StaticClass()), CV_PRIVATE(m_ParticleSystem));
    };
    struct ColorOverLifetimeModule
    {
        ParticleSystem* m_ParticleSystem = nullptr;
#include "ScriptingAPI/Members/ParticleColorOverLifetimeModuleMembers.h"
        void set_color(MinMaxGradient value) { SetColor(m_ParticleSystem, &value); }
        CV_STRUCT(ColorOverLifetimeModule, cvb.SetDeclaringClass(ParticleSystem::StaticClass()),
                  CV_PRIVATE(m_ParticleSystem));
    };

#include "ScriptingAPI/Members/ParticleSystemMembers.h"
    MainModule get_main() { return MainModule{this}; }
    EmissionModule get_emission() { return EmissionModule{this}; }
    ShapeModule get_shape() { return ShapeModule{this}; }
    ColorOverLifetimeModule get_colorOverLifetime() { return ColorOverLifetimeModule{this}; }
    // Play, stop and clear act on this system and, with children, on the systems below it: depth
    // first, each before its children, siblings in order, through child game objects that all
    // carry a particle system (a child without one ends that branch). Stop behaviour 0 stops
    // emitting and clears, 1 stops emitting and lets the live particles finish.
    using SystemVisitor = cv::Delegate<bool(ParticleSystem*)>;
    void Play() { Play(true); }
    void Play(bool withChildren);
    void Stop() { Stop(true, 1); }
    void Stop(bool withChildren, int32_t stopBehavior);
    void Clear() { Clear(true); }
    void Clear(bool withChildren);
    // The visitor on this system, then (with children) on the systems below it until one asks to
    // stop (answers true); whether one did.
    bool IterateParticleSystems(bool withChildren, SystemVisitor* visitor);
    // Simulates t seconds at once and leaves the system paused; restart clears and restarts it
    // first, fixedTimeStep steps by the fixed time step instead of t's own steps.
    void Simulate(float t, bool restart = true, bool fixedTimeStep = true) { Internal_Simulate(this, t, restart, fixedTimeStep); }
    void Pause() { Internal_Pause(this); }
    void SetParticles(cv::Array<Particle>* particles) { SetParticles(particles, -1); }
    CV_CLASS(ParticleSystem, Component);

private:
    static bool IterateParticleSystemsRecursive(Transform* transform, SystemVisitor* visitor);
    // Made on first use and kept: play and clear allocate nothing after their first call.
    static inline SystemVisitor* s_PlayVisitor = nullptr;
    static inline SystemVisitor* s_ClearVisitor = nullptr;
};
static_assert(sizeof(ParticleSystem::Particle) == 120 && offsetof(ParticleSystem::Particle, m_StartColor) == 96 &&
              offsetof(ParticleSystem::Particle, m_EmitAccumulator1) == 116);
static_assert(sizeof(ParticleSystem::MinMaxCurve) == 32 && offsetof(ParticleSystem::MinMaxCurve, m_CurveMax) == 16);
static_assert(sizeof(ParticleSystem::MainModule) == sizeof(void*));

// One collision of a particle, as the system recorded it in its last update: where, the surface
// normal, the particle's velocity and the collider by instance id (its component through
// InstanceIDToColliderComponent: null for 0).
struct ParticleCollisionEvent
{
    Vector3f m_Intersection{0.0f, 0.0f, 0.0f};
    Vector3f m_Normal{0.0f, 0.0f, 0.0f};
    Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
    int32_t m_ColliderInstanceID = 0;
#include "ScriptingAPI/Members/ParticleCollisionEventMembers.h"
    Vector3f get_intersection() const { return m_Intersection; }
    Vector3f get_normal() const { return m_Normal; }
    Vector3f get_velocity() const { return m_Velocity; }
    Component* get_collider() const { return InstanceIDToColliderComponent(m_ColliderInstanceID); }
    CV_STRUCT(ParticleCollisionEvent, CV_PRIVATE(m_Intersection, m_Normal, m_Velocity, m_ColliderInstanceID));
};
static_assert(sizeof(ParticleCollisionEvent) == 40 && offsetof(ParticleCollisionEvent, m_ColliderInstanceID) == 36);

// The collision events of a particle system against one game object's collider, into a script's
// list (its storage grown when short; its count the number of events copied).
class ParticleSystemExtensionsImpl final : public System::Object
{
public:
#include "ScriptingAPI/Members/ParticleSystemExtensionsImplMembers.h"
    CV_CLASS(ParticleSystemExtensionsImpl, System::Object);
};

// The script-facing form of the collision events: a null or destroyed game object raises
// ArgumentNullException ("go"), then a null list ("collisionEvents"); the system is not checked.
class ParticleSystemCollisionExtensions final : public System::Object
{
public:
    static int32_t GetCollisionEvents(ParticleSystem* ps, GameObject* go,
                                      System::Collections::Generic::List<ParticleCollisionEvent>* collisionEvents);
    CV_CLASS(ParticleSystemCollisionExtensions, System::Object);
};

// The offsets of a rectangle's four edges (the GUI styles' borders, margins and paddings) a script
// owns: its one field is the native record of four integers (left, right, top, bottom), made zero
// by Init from the constructor and freed by Cleanup (once), which the finalizer calls. Every edge
// call raises a null-reference exception ("GetRef") once the record is gone. Add grows a rectangle
// by the offsets, Remove shrinks it.
class RectOffset final : public System::Object
{
public:
    void* m_Ptr = nullptr;
    // The style whose record this offset points into (GUIStyle::GetOffset), which owns it: kept
    // alive by this field, never freed here.
    System::Object* m_SourceStyle = nullptr;
#include "ScriptingAPI/Members/RectOffsetMembers.h"
    static RectOffset* Create(int32_t left = 0, int32_t right = 0, int32_t top = 0, int32_t bottom = 0);
    void Construct() { Init(); }
    void Finalize();
    // "RectOffset (l:%d r:%d t:%d b:%d)" with the four edges read through the internal calls.
    cv::Str ToString();
    CV_CLASS(RectOffset, System::Object, CV_NATIVE(m_Ptr), CV_NONSERIALIZED(m_SourceStyle), CV_FINALIZER(),
             CV_METHOD_AS(Construct, ".ctor"));
};
CV_ASSERT_OFFSET(RectOffset, m_Ptr, 16)

// A device buffer a script owns for compute kernels: its one field is the native buffer, made by
// InitBuffer from the constructor and destroyed by DestroyBuffer (once; Release, Dispose and the
// finalizer call it). A count of 0 or less or a negative stride raises ArgumentException before
// anything is made. A buffer collected without Release logs kComputeBufferNotReleased and is
// released by its finalizer (on the main thread). SetData and GetData move whole elements, at most the buffer's count x stride bytes;
// every call raises a null-reference exception ("GetRef") once the buffer is gone. Type bits:
// 2 append, 4 counter (buffers with a hidden counter).
class ComputeBuffer final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/ComputeBufferMembers.h"
    static constexpr const char* kComputeBufferNotReleased =
        "ComputeBuffer was collected without Release: its native buffer is released now. Call Release() when the "
        "buffer is no longer needed.";
    static ComputeBuffer* Create(int32_t count, int32_t stride, int32_t type = 0);
    void Construct(int32_t count, int32_t stride, int32_t type);
    void Release() { DestroyBuffer(); }
    void Dispose() { DestroyBuffer(); }
    // The array's bytes (its length times elementSize) into the buffer, or the buffer into it.
    void SetData(System::Array* data, int32_t elementSize) { InternalSetData(data, elementSize); }
    void GetData(System::Array* data, int32_t elementSize) { InternalGetData(data, elementSize); }
    void Finalize();
    CV_CLASS(ComputeBuffer, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(Release, Dispose));
};
CV_ASSERT_OFFSET(ComputeBuffer, m_Ptr, 16)

// A compute shader asset: kernels found by name, values set by name, a kernel's buffers and its
// dispatch in thread groups.
class ComputeShader final : public Object
{
public:
#include "ScriptingAPI/Members/ComputeShaderMembers.h"
    CV_CLASS(ComputeShader, Object);
};

// --- Text -----------------------------------------------------------------------------------------

// A glyph of a font's texture as GetCharacterInfo fills it: the character, its rectangle in the
// texture (uv) and in layout space, its advance, the size and style it was made for, and whether it
// is stored rotated.
struct CharacterInfo
{
    int32_t charCode = 0;
    Rectf uvRect{0.0f, 0.0f, 0.0f, 0.0f};
    Rectf glyphRect{0.0f, 0.0f, 0.0f, 0.0f};
    float advanceWidth = 0.0f;
    int32_t size = 0;
    int32_t style = 0;
    bool flipped = false;

    // The layout metrics in whole units (truncated toward zero).
    int32_t get_advance() const { return static_cast<int32_t>(advanceWidth); }
    int32_t get_minX() const { return static_cast<int32_t>(glyphRect.x); }
    int32_t get_maxX() const { return static_cast<int32_t>(glyphRect.x + glyphRect.width); }
    int32_t get_minY() const { return static_cast<int32_t>(glyphRect.y); }
    int32_t get_maxY() const { return static_cast<int32_t>(glyphRect.y + glyphRect.height); }
    // The glyph's corners in the texture; a glyph stored rotated swaps bottom-right and top-left.
    Vector2f get_uvBottomLeft() const { return get_uvBottomLeftUnFlipped(); }
    Vector2f get_uvBottomRight() const { return flipped ? get_uvTopLeftUnFlipped() : get_uvBottomRightUnFlipped(); }
    Vector2f get_uvTopRight() const { return get_uvTopRightUnFlipped(); }
    Vector2f get_uvTopLeft() const { return flipped ? get_uvBottomRightUnFlipped() : get_uvTopLeftUnFlipped(); }

private:
    Vector2f get_uvBottomLeftUnFlipped() const { return Vector2f(uvRect.x, uvRect.y); }
    Vector2f get_uvBottomRightUnFlipped() const { return Vector2f(uvRect.x + uvRect.width, uvRect.y); }
    Vector2f get_uvTopRightUnFlipped() const { return Vector2f(uvRect.x + uvRect.width, uvRect.y + uvRect.height); }
    Vector2f get_uvTopLeftUnFlipped() const { return Vector2f(uvRect.x, uvRect.y + uvRect.height); }

public:
    CV_STRUCT(CharacterInfo, CV_SERIALIZED(charCode), CV_NATIVE(uvRect, glyphRect),
              CV_SERIALIZED(advanceWidth, size, style, flipped),
              CV_METHODS(get_advance, get_minX, get_maxX, get_minY, get_maxY, get_uvBottomLeft, get_uvBottomRight,
                         get_uvTopRight, get_uvTopLeft));
};

// One vertex, character and line of a text generator's layout (the native records' layouts).
struct UIVertex
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, -1.0f};
    ColorRGBA32 color{255, 255, 255, 255};
    Vector2f uv0{0.0f, 0.0f};
    Vector2f uv1{0.0f, 0.0f};
    Vector2f uv2{0.0f, 0.0f};
    Vector2f uv3{0.0f, 0.0f};
    Vector4f tangent{1.0f, 0.0f, 0.0f, -1.0f};
    // White; the tangent (1, 0, 0, -1); the vertex at the origin with normal (0, 0, -1), white,
    // texture coordinates (0, 0) and that tangent (what a UIVertex{} is).
    static ColorRGBA32 get_defaultColor() { return ColorRGBA32(255, 255, 255, 255); }
    static Vector4f get_defaultTangent() { return Vector4f(1.0f, 0.0f, 0.0f, -1.0f); }
    static UIVertex get_defaultVertex() { return UIVertex{}; }
    CV_STRUCT(UIVertex, CV_SERIALIZED(position, normal, color, uv0, uv1, uv2, uv3, tangent));
};
static_assert(sizeof(UIVertex) == 76 && offsetof(UIVertex, color) == 24 && offsetof(UIVertex, tangent) == 60);
struct UICharInfo
{
    Vector2f cursorPos{0.0f, 0.0f};
    float charWidth = 0.0f;
    CV_STRUCT(UICharInfo, CV_SERIALIZED(cursorPos, charWidth));
};
struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
    float topY = 0.0f;
    float leading = 0.0f;
    CV_STRUCT(UILineInfo, CV_SERIALIZED(startCharIdx, height, topY, leading));
};

// A font asset. The engine calls InvokeTextureRebuilt_Internal when it rebuilt the font's glyph
// texture: the handlers of the static event textureRebuilt run with the font, then the font's own
// rebuild callback, when one is set.
class Font final : public Object
{
public:
    using TextureRebuiltHandler = cv::Delegate<void(Font*)>;
    using TextureRebuildCallback = cv::Delegate<void()>;
    TextureRebuildCallback* m_FontTextureRebuildCallback = nullptr;
#include "ScriptingAPI/Members/FontMembers.h"
    static void add_textureRebuilt(TextureRebuiltHandler* handler);
    static void remove_textureRebuilt(TextureRebuiltHandler* handler);
    static void InvokeTextureRebuilt_Internal(Font* font);
    CV_CLASS(Font, Object, CV_PRIVATE(m_FontTextureRebuildCallback),
             CV_METHODS(add_textureRebuilt, remove_textureRebuilt, InvokeTextureRebuilt_Internal));
};

// A skin's text-editing settings (a serializable nested record of the skin).
class GUISettings final : public System::Object
{
public:
    bool m_DoubleClickSelectsWord = true;
    bool m_TripleClickSelectsLine = true;
    ColorRGBAf m_CursorColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_CursorFlashSpeed = -1.0f;
    ColorRGBAf m_SelectionColor{0.5f, 0.5f, 1.0f, 1.0f};
#include "ScriptingAPI/Members/GUISettingsMembers.h"
    // The skin's flash speed, the engine's (2 a second) where it gives none.
    float get_cursorFlashSpeed() const
    {
        return m_CursorFlashSpeed >= 0.0f ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed();
    }
    bool get_doubleClickSelectsWord() const { return m_DoubleClickSelectsWord; }
    bool get_tripleClickSelectsLine() const { return m_TripleClickSelectsLine; }
    ColorRGBAf get_cursorColor() const { return m_CursorColor; }
    ColorRGBAf get_selectionColor() const { return m_SelectionColor; }
    CV_CLASS(GUISettings, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(m_DoubleClickSelectsWord, m_TripleClickSelectsLine, m_CursorColor, m_CursorFlashSpeed,
                           m_SelectionColor));
};

// A GUI skin asset (a scriptable object): a font, twenty built-in styles, custom styles and the
// text-editing settings. BuildStyleCache gives every missing slot a new style and names each slot's
// style by its key; FindStyle looks a style up by name without regard to case (custom styles, the
// later ones first, before the slots), GetStyle warns and answers the error style (red text,
// stretching in height) for a name it does not know. MakeCurrent makes the skin the controls' and
// its font the styles' default. The default skin, "GameSkin/GameSkin.guiskin", is a built-in
// resource (GUIUtility.GetDefaultSkin).
class GUISkin final : public ScriptableObject
{
public:
    Font* m_Font = nullptr;
    GUIStyle* m_box = nullptr;
    GUIStyle* m_button = nullptr;
    GUIStyle* m_toggle = nullptr;
    GUIStyle* m_label = nullptr;
    GUIStyle* m_textField = nullptr;
    GUIStyle* m_textArea = nullptr;
    GUIStyle* m_window = nullptr;
    GUIStyle* m_horizontalSlider = nullptr;
    GUIStyle* m_horizontalSliderThumb = nullptr;
    GUIStyle* m_verticalSlider = nullptr;
    GUIStyle* m_verticalSliderThumb = nullptr;
    GUIStyle* m_horizontalScrollbar = nullptr;
    GUIStyle* m_horizontalScrollbarThumb = nullptr;
    GUIStyle* m_horizontalScrollbarLeftButton = nullptr;
    GUIStyle* m_horizontalScrollbarRightButton = nullptr;
    GUIStyle* m_verticalScrollbar = nullptr;
    GUIStyle* m_verticalScrollbarThumb = nullptr;
    GUIStyle* m_verticalScrollbarUpButton = nullptr;
    GUIStyle* m_verticalScrollbarDownButton = nullptr;
    GUIStyle* m_ScrollView = nullptr;
    cv::Array<GUIStyle*>* m_CustomStyles = nullptr;
    GUISettings* m_Settings = nullptr;
    bool m_Built = false;

    static inline GUIStyle* s_Error = nullptr;
    static inline GUISkin* s_Current = nullptr;

    void OnEnable() { Apply(); }
    void Apply() { BuildStyleCache(); }
    void BuildStyleCache();
    GUIStyle* FindStyle(cv::Str name);
    GUIStyle* GetStyle(cv::Str name);
    void MakeCurrent();
    static GUIStyle* get_error();
    Font* get_font() { return m_Font; }
    GUISettings* get_settings();
#define VEXRA_SKIN_SLOT(name, field)          \
    GUIStyle* get_##name()                    \
    {                                         \
        if (!m_Built)                         \
            BuildStyleCache();                \
        return field;                         \
    }                                         \
    void set_##name(GUIStyle* value)          \
    {                                         \
        field = value;                        \
        Apply();                              \
    }
    VEXRA_SKIN_SLOT(box, m_box)
    VEXRA_SKIN_SLOT(button, m_button)
    VEXRA_SKIN_SLOT(toggle, m_toggle)
    VEXRA_SKIN_SLOT(label, m_label)
    VEXRA_SKIN_SLOT(textField, m_textField)
    VEXRA_SKIN_SLOT(textArea, m_textArea)
    VEXRA_SKIN_SLOT(window, m_window)
    VEXRA_SKIN_SLOT(scrollView, m_ScrollView)
    VEXRA_SKIN_SLOT(horizontalSlider, m_horizontalSlider)
    VEXRA_SKIN_SLOT(horizontalSliderThumb, m_horizontalSliderThumb)
    VEXRA_SKIN_SLOT(verticalSlider, m_verticalSlider)
    VEXRA_SKIN_SLOT(verticalSliderThumb, m_verticalSliderThumb)
    VEXRA_SKIN_SLOT(horizontalScrollbar, m_horizontalScrollbar)
    VEXRA_SKIN_SLOT(verticalScrollbar, m_verticalScrollbar)
#undef VEXRA_SKIN_SLOT
    CV_CLASS(GUISkin, ScriptableObject,
             CV_SERIALIZED(m_Font, m_box, m_button, m_toggle, m_label, m_textField, m_textArea, m_window,
                           m_horizontalSlider, m_horizontalSliderThumb, m_verticalSlider, m_verticalSliderThumb,
                           m_horizontalScrollbar, m_horizontalScrollbarThumb, m_horizontalScrollbarLeftButton,
                           m_horizontalScrollbarRightButton, m_verticalScrollbar, m_verticalScrollbarThumb,
                           m_verticalScrollbarUpButton, m_verticalScrollbarDownButton, m_ScrollView, m_CustomStyles,
                           m_Settings),
             CV_NONSERIALIZED(m_Built));
};

// A component that shows a string as a mesh in its game object's space (drawn by the game
// object's mesh renderer); setting the text or colour rebuilds the mesh when it changed.
class TextMesh final : public Component
{
public:
#include "ScriptingAPI/Members/TextMeshMembers.h"
    CV_CLASS(TextMesh, Component);
};

// A screen-space element drawn by every camera with a GUI layer.
class GUIElement : public Behaviour
{
public:
    CV_CLASS(GUIElement, Behaviour);
};

// A string drawn on top of every camera with a GUI layer, at its transform's viewport position.
class GUIText final : public GUIElement
{
public:
#include "ScriptingAPI/Members/GUITextMembers.h"
    CV_CLASS(GUIText, GUIElement);
};

// A camera's component that draws the screen-space GUI elements over the camera's image and finds
// the element under a screen position.
class GUILayer final : public Behaviour
{
public:
#include "ScriptingAPI/Members/GUILayerMembers.h"
    CV_CLASS(GUILayer, Behaviour);
};

// The component that batches and draws the canvas renderers below it. "SendWillRenderCanvases"
// (called by the engine before the canvases update each frame) raises willRenderCanvases, where
// the UI framework lays out and rebuilds its graphics.
class Canvas final : public Behaviour
{
public:
    using WillRenderCanvases = cv::Delegate<void()>;
#include "ScriptingAPI/Members/CanvasMembers.h"
    static void add_willRenderCanvases(WillRenderCanvases* handler);
    static void remove_willRenderCanvases(WillRenderCanvases* handler);
    static void SendWillRenderCanvases();
    static void ForceUpdateCanvases() { SendWillRenderCanvases(); }
    CV_CLASS(Canvas, Behaviour,
             CV_METHODS(add_willRenderCanvases, remove_willRenderCanvases, SendWillRenderCanvases, ForceUpdateCanvases));
};

// What one UI element draws for its canvas; the UI framework fills it.
class CanvasRenderer final : public Component
{
public:
#include "ScriptingAPI/Members/CanvasRendererMembers.h"
    using Vertices = System::Collections::Generic::List<UIVertex>;
    using Vector3List = System::Collections::Generic::List<Vector3f>;
    using Vector2List = System::Collections::Generic::List<Vector2f>;
    using Vector4List = System::Collections::Generic::List<Vector4f>;
    using ColorList = System::Collections::Generic::List<ColorRGBA32>;
    using IndexList = System::Collections::Generic::List<int32_t>;
    // Slot 0 takes the material (a renderer without slots gets one; the others stay), then the
    // main texture.
    void SetMaterial(Material* material, Texture* texture);
    // The vertex list as attribute streams, one element per vertex; the index list is not touched.
    static void SplitUIVertexStreamsWithoutIndices(Vertices* verts, Vector3List* positions, ColorList* colors,
                                                   Vector2List* uv0S, Vector2List* uv1S, Vector3List* normals,
                                                   Vector4List* tangents)
    {
        SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, normals, tangents);
    }
    // The vertex list as attribute streams with one index per vertex (every list filled, none null).
    static void SplitUIVertexStreams(Vertices* verts, Vector3List* positions, ColorList* colors, Vector2List* uv0S,
                                     Vector2List* uv1S, Vector3List* normals, Vector4List* tangents,
                                     IndexList* indices)
    {
        SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, normals, tangents);
        SplitIndiciesStreamsInternal(verts, indices);
    }
    // One vertex per index, from the streams' elements at that index; an index outside any stream
    // raises IndexOutOfRangeException and leaves the vertex list as it was.
    static void CreateUIVertexStream(Vertices* verts, Vector3List* positions, ColorList* colors, Vector2List* uv0S,
                                     Vector2List* uv1S, Vector3List* normals, Vector4List* tangents,
                                     IndexList* indices)
    {
        CreateUIVertexStreamInternal(verts, positions, colors, uv0S, uv1S, normals, tangents, indices);
    }
    CV_CLASS(CanvasRenderer, Component);
};

// Fades a subtree of UI elements (its alpha multiplies into every canvas renderer below it) and
// tells the UI framework whether the elements below are interactable and block raycasts.
class CanvasGroup final : public Behaviour
{
public:
#include "ScriptingAPI/Members/CanvasGroupMembers.h"
    // The UI framework's raycast filter: valid wherever the group blocks raycasts.
    bool IsRaycastLocationValid(Vector2f /*screenPoint*/, Camera* /*eventCamera*/) { return get_blocksRaycasts(); }
    CV_CLASS(CanvasGroup, Behaviour);
};

// Screen points against UI rectangles, pixel snapping on canvases, and layout flips.
// Screen points are pixels (origin bottom-left); without a live camera a screen point is taken as
// the world point (x, y) of an overlay canvas, looked at along +z.
//
//     Vector2f local;
//     if (RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) ...
//     RectTransformUtility::FlipLayoutOnAxis(rect, 0, false, true);   // mirror horizontally, children too
//
// Flips: a null or destroyed root does nothing; an axis other than 0 or 1 raises
// IndexOutOfRangeException; children (exactly rect transforms) are always flipped with their
// positioning. Every read and write is one native call, in the order the members describe.
class RectTransformUtility final : public System::Object
{
public:
#include "ScriptingAPI/Members/RectTransformUtilityMembers.h"
    // The camera's ray through (x, y, 0), or from (x, y, -100) along (0, 0, 1) without a live camera.
    static Ray ScreenPointToRay(Camera* camera, Vector2f screenPosition);
    // Where the ray through the screen point meets the rect's plane (through its position, facing
    // its rotation's -z); false (and (0, 0, 0)) when it misses or runs parallel. A null rect raises
    // NullReferenceException.
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2f screenPoint, Camera* camera,
                                                   Vector3f& worldPoint);
    // That point in the rect's local space (x and y); (0, 0) and false when it misses.
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2f screenPoint, Camera* camera,
                                                   Vector2f& localPoint);
    // Mirrors the pivot on the axis and, unless keepPositioning, the anchored position and anchors.
    static void FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive);
    // Swaps x and y of the pivot and size delta and, unless keepPositioning, of the anchored
    // position and anchors.
    static void FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive);
    CV_CLASS(RectTransformUtility, System::Object);

private:
    static Vector2f GetTransposed(Vector2f v) { return Vector2f(v.y, v.x); }
};

// One layout request of a text generator. Equals compares every field but generationFlagA, floats
// and colours approximately (Mathf.Approximately) and fonts by the engine-object rule (a destroyed
// font equals none). generationFlagA and generationFlagB reach the layout as its keep-out-of-bounds
// and geometry-bounds flags.
struct TextGenerationSettings
{
    cv::Ref<Font> font;
    ColorRGBAf color{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t fontSize = 0;
    float lineSpacing = 0.0f;
    bool richText = false;
    float scaleFactor = 0.0f;
    int32_t fontStyle = 0;   // FontStyle: 0 normal, 1 bold, 2 italic, 3 both
    int32_t textAnchor = 0;  // TextAnchor: 0..8, upper/middle/lower × left/centre/right
    bool generationFlagB = false;
    bool bestFit = false;
    int32_t bestFitMinSize = 0;
    int32_t bestFitMaxSize = 0;
    bool updateBounds = false;
    int32_t verticalOverflow = 0;    // 0 limited by the height, 1 unlimited
    int32_t horizontalOverflow = 0;  // 0 wrap at the width, 1 unlimited
    Vector2f extents{0.0f, 0.0f};
    Vector2f pivot{0.0f, 0.0f};
    bool generationFlagA = false;

    bool Equals(const TextGenerationSettings& other) const;
    CV_STRUCT(TextGenerationSettings,
              CV_SERIALIZED(font, color, fontSize, lineSpacing, richText, scaleFactor, fontStyle, textAnchor,
                            generationFlagB, bestFit, bestFitMinSize, bestFitMaxSize, updateBounds, verticalOverflow,
                            horizontalOverflow, extents, pivot, generationFlagA),
              CV_METHODS(Equals));
};

// A layout engine a script owns: its first field is the native generator (created by Init from the
// constructor, destroyed by Dispose or the finalizer, which also clear the field). A generator
// whose native generator is gone raises a null-reference exception ("GetRef") on every call.
//
//     TextGenerator* generator = TextGenerator::Create();
//     if (generator->Populate(text, settings))            // lays out again only when text or settings changed
//         for (const UIVertex& v : *generator->get_verts()) ...  // one list object, refilled per layout
//     float width = generator->GetPreferredWidth(text, settings);
//
// The last string, settings and error are kept, so a request equal to the last one answers its
// error without a layout; Invalidate forces the next one. The three lists are filled from the native
// generator on first use after each layout.
class TextGenerator final : public System::Object
{
public:
    void* m_Ptr = nullptr;
    cv::Str m_LastString;
    TextGenerationSettings m_LastSettings;
    bool m_HasGenerated = false;
    uint32_t m_LastError = 0;
    cv::List<UIVertex>* m_VertexList = nullptr;
    cv::List<UICharInfo>* m_CharacterList = nullptr;
    cv::List<UILineInfo>* m_LineList = nullptr;
    bool m_VertexListFilled = false;
    bool m_CharacterListFilled = false;
    bool m_LineListFilled = false;
#include "ScriptingAPI/Members/TextGeneratorMembers.h"
    // A generator whose lists start with room for `capacity` characters.
    static TextGenerator* Create(int32_t capacity = 50);
    void Construct() { ConstructWithCapacity(50); }
    void ConstructWithCapacity(int32_t capacity);
    void Dispose() { Dispose_cpp(); }
    void Invalidate() { m_HasGenerated = false; }
    void Finalize();

    bool Populate(cv::Str text, TextGenerationSettings settings) { return PopulateWithError(text, settings) == 0; }
    // As Populate; a size or style refused by a static font is logged as an error with `context`.
    bool PopulateWithErrors(cv::Str text, TextGenerationSettings settings, GameObject* context);
    // The width of the text on one unbounded line, and its height wrapped at the settings' width.
    float GetPreferredWidth(cv::Str text, TextGenerationSettings settings);
    float GetPreferredHeight(cv::Str text, TextGenerationSettings settings);

    void GetVertices(cv::List<UIVertex>* vertices) { GetVerticesInternal(cv::ObjectOf(vertices)); }
    void GetCharacters(cv::List<UICharInfo>* characters) { GetCharactersInternal(cv::ObjectOf(characters)); }
    void GetLines(cv::List<UILineInfo>* lines) { GetLinesInternal(cv::ObjectOf(lines)); }
    cv::List<UIVertex>* get_verts();
    cv::List<UICharInfo>* get_characters();
    cv::List<UILineInfo>* get_lines();
    int32_t get_characterCountVisible() { return get_characterCount() - 1; }

private:
    uint32_t PopulateWithError(cv::Str text, const TextGenerationSettings& settings);
    uint32_t PopulateAlways(cv::Str text, const TextGenerationSettings& settings);
    TextGenerationSettings ValidatedSettings(TextGenerationSettings settings) const;

public:
    CV_CLASS(TextGenerator, System::Object, CV_NATIVE(m_Ptr),
             CV_PRIVATE(m_LastString, m_LastSettings, m_HasGenerated, m_LastError, m_VertexList, m_CharacterList,
                        m_LineList, m_VertexListFilled, m_CharacterListFilled, m_LineListFilled),
             CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(Dispose, Invalidate, Populate, PopulateWithErrors, GetPreferredWidth, GetPreferredHeight,
                        GetVertices, GetCharacters, GetLines, get_verts, get_characters, get_lines,
                        get_characterCountVisible));
};
CV_ASSERT_OFFSET(TextGenerator, m_Ptr, 16)

// --- Culling groups -----------------------------------------------------------------------------

// A bounding sphere of a culling group: centre and radius, the native sphere's layout.
struct BoundingSphere
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    BoundingSphere() = default;
    BoundingSphere(const Vector3f& p, float r) : position(p), radius(r) {}
    CV_STRUCT(BoundingSphere, CV_SERIALIZED(position, radius));
};

// One sphere's state change (the native event's layout, 8 bytes): bit 7 of a state is the
// visibility, bits 0-6 the distance band.
struct CullingGroupEvent
{
    int32_t m_Index = 0;
    uint8_t m_PrevState = 0;
    uint8_t m_ThisState = 0;
    uint8_t m_Padding[2] = {0, 0};
    int32_t get_index() const { return m_Index; }
    bool get_isVisible() const { return (m_ThisState & 0x80) != 0; }
    bool get_wasVisible() const { return (m_PrevState & 0x80) != 0; }
    bool get_hasBecomeVisible() const { return get_isVisible() && !get_wasVisible(); }
    bool get_hasBecomeInvisible() const { return !get_isVisible() && get_wasVisible(); }
    int32_t get_currentDistance() const { return m_ThisState & 0x7F; }
    int32_t get_previousDistance() const { return m_PrevState & 0x7F; }
    CV_STRUCT(CullingGroupEvent, CV_NATIVE(m_Index, m_PrevState, m_ThisState),
              CV_METHODS(get_index, get_isVisible, get_wasVisible, get_hasBecomeVisible, get_hasBecomeInvisible,
                         get_currentDistance, get_previousDistance));
};

// A script's culling group: its first field is the native group (made by the constructor, freed
// by Dispose, which a script must call on the main thread; a group finalised undisposed reports
// it and is disposed then). The engine calls SendEvents with each cull's changes of the target
// camera, and onStateChanged runs once per change. The sphere array stays referenced here: the
// native group reads it in place.
class CullingGroup final : public System::Object
{
public:
    using StateChanged = cv::Delegate<void(CullingGroupEvent)>;
    void* m_Ptr = nullptr;
    StateChanged* m_OnStateChanged = nullptr;
    cv::Array<BoundingSphere>* m_BoundingSpheres = nullptr;
#include "ScriptingAPI/Members/CullingGroupMembers.h"
    void Construct() { Init(); }
    StateChanged* get_onStateChanged() { return m_OnStateChanged; }
    void set_onStateChanged(StateChanged* handler) { m_OnStateChanged = handler; }
    void SetDistanceReferencePoint(Vector3f point) { SetDistanceReferencePoint_InternalVector3(point); }
    void SetDistanceReferencePoint(Transform* transform) { SetDistanceReferencePoint_InternalTransform(transform); }
    // The events of one batch, count records 8 bytes apart at events.
    static void SendEvents(CullingGroup* group, intptr_t events, int32_t count);
    void Finalize();
    CV_CLASS(CullingGroup, System::Object, CV_NATIVE(m_Ptr), CV_PRIVATE(m_OnStateChanged, m_BoundingSpheres),
             CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(Dispose, SendEvents, get_onStateChanged, set_onStateChanged));
};
CV_ASSERT_OFFSET(CullingGroup, m_Ptr, 16)

// The on-screen keyboard a script opens: shown at the next repaint; its text, state and selection
// are the platform keyboard's. Keyboard types 0..7 (default, ASCII-capable, numbers and
// punctuation, URL, number pad, phone pad, name phone pad, e-mail address).
class TouchScreenKeyboard final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/TouchScreenKeyboardMembers.h"
    static TouchScreenKeyboard* Open(cv::Str text, int32_t keyboardType = 0, bool autocorrection = true,
                                     bool multiline = false, bool secure = false, bool alert = false,
                                     cv::Str textPlaceholder = cv::Str())
    {
        TouchScreenKeyboard* keyboard = cv::New<TouchScreenKeyboard>();
        keyboard->TouchScreenKeyboard_InternalConstructorHelper(keyboardType, autocorrection, multiline, secure, alert,
                                                               text, textPlaceholder);
        return keyboard;
    }
    // The area the keyboard and its input line cover, in the game view's points (zero while down).
    static Rectf get_area() { return INTERNAL_get_area(); }
    // The selection in the keyboard's text (start, length), as the platform reports it: callers
    // test canGetSelection first.
    RangeInt get_selection()
    {
        RangeInt range;
        GetSelectionInternal(&range.start, &range.length);
        return range;
    }
    RangeInt SelectionRange() { return get_selection(); }
    // Whether this player's platform has an on-screen keyboard scripts can open (platforms 8, 11,
    // 23, 26, 30, 31 and 32).
    static bool IsSupportedHere();
    static bool IsSupportedOn(int32_t platform)
    {
        switch (platform)
        {
        case 8:
        case 11:
        case 23:
        case 26:
        case 30:
        case 31:
        case 32:
            return true;
        default:
            return false;
        }
    }
    // Destroys the native keyboard; the base finalisation runs after it even when it raised.
    void Finalize() { Destroy(); }
    CV_CLASS(TouchScreenKeyboard, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(),
             CV_METHODS(get_selection, IsSupportedHere));
};
CV_ASSERT_OFFSET(TouchScreenKeyboard, m_Ptr, 16)

// The platforms a player reports through Application.platform (this player is the phone one).
enum class RuntimePlatform : int32_t
{
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    Android = 11,
    LinuxPlayer = 13,
};
CV_ENUM(RuntimePlatform)

// The kinds of log message, most severe first (an exception always passes the logger's filter).
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};
CV_ENUM(LogType)

// The application package and the device: the bundle's identifier and version, the install mode
// (1 store, 2 development, 3 ad hoc, 4 enterprise), the system language, the internet
// reachability (0 none, 1 carrier, 2 local network), the platform and handing a URL to the system.
// The engine hands every logged message to CallLogCallback and a low-memory warning to
// CallLowMemory (both by name). The log handler runs for messages of the main thread only; the
// threaded handler for messages of any thread, on the logging thread (attached to the runtime for
// the call), so it must keep to data that is safe to share.
class Application final : public System::Object
{
public:
#include "ScriptingAPI/Members/ApplicationMembers.h"
    using LowMemoryCallback = cv::Delegate<void()>;
    using LogCallback = cv::Delegate<void(cv::Str condition, cv::Str stackTrace, LogType type)>;

    // Platforms 8, 11, 18, 19, 20 and 23.
    static bool get_isHandheldPlatform() { return IsHandheldPlatform(static_cast<int32_t>(get_platform())); }
    static bool IsHandheldPlatform(int32_t platform)
    {
        const uint32_t bit = static_cast<uint32_t>(platform) - 8u;
        return bit <= 15u && ((0x9C09u >> bit) & 1u) != 0;
    }
    static void CallLowMemory();
    // The log handler when on the main thread, then the threaded one whatever the thread; each
    // handler is read once.
    static void CallLogCallback(cv::Str logString, cv::Str stackTrace, LogType type, bool invokedOnMainThread);
    static void add_lowMemory(LowMemoryCallback* handler);
    static void remove_lowMemory(LowMemoryCallback* handler);
    static void add_logMessageReceived(LogCallback* handler);
    static void remove_logMessageReceived(LogCallback* handler);
    // Adding a threaded handler lets other threads attach to the runtime from then on.
    static void add_logMessageReceivedThreaded(LogCallback* handler);
    static void remove_logMessageReceivedThreaded(LogCallback* handler);
    // Whether CallLogCallback would invoke a handler for a message of that thread (the engine asks
    // before it makes the message's managed texts).
    static bool HasLogHandlerFor(bool mainThread);
    // The scene manager's asynchronous single load of the named scene (null when none starts).
    static AsyncOperation* LoadSceneAsync(cv::Str sceneName);
    CV_CLASS(Application, System::Object,
             CV_METHODS(get_isHandheldPlatform, CallLowMemory, CallLogCallback, add_lowMemory, remove_lowMemory,
                        add_logMessageReceived, remove_logMessageReceived, add_logMessageReceivedThreaded,
                        remove_logMessageReceivedThreaded, LoadSceneAsync));
};

// The Unix epoch (1970-01-01 00:00:00, kind Utc) and the local time now.
class EngineClock final : public System::Object
{
public:
    static System::DateTime get_epoch();
    static System::DateTime get_now() { return System::DateTime::get_Now(); }
    CV_CLASS(EngineClock, System::Object, CV_METHODS(get_epoch, get_now));
};

// The device's system: the operating system's name and version ("Linux 6.1.0-18-amd64"), its
// family (0), the graphics capabilities, the device's names and model (the configured model, else
// the machine's hardware name) and type (1, handheld).
class SystemInfo final : public System::Object
{
public:
#include "ScriptingAPI/Members/SystemInfoMembers.h"
    CV_CLASS(SystemInfo, System::Object);
};

// The displays as scripts see them: a display's system and rendering sizes by its native handle,
// and which display a screen position falls on. The class keeps the display list the engine
// reports (RecreateDisplayList at start-up and after each change, then FireDisplaysUpdated, both
// by name on the main thread); before the first report it holds one placeholder display with a
// zero handle, so the list and its main display are never empty or null.
class Display final : public System::Object
{
public:
    void* nativeDisplay = nullptr;
#include "ScriptingAPI/Members/DisplayMembers.h"
    using DisplaysUpdatedDelegate = cv::Delegate<void()>;

    static Display* Create(void* handle);
    void Construct() { nativeDisplay = nullptr; }
    void ConstructWith(void* handle) { nativeDisplay = handle; }
    int32_t get_renderingWidth();
    int32_t get_renderingHeight();
    int32_t get_systemWidth();
    int32_t get_systemHeight();
    // (x, y) on the display under the position (truncated), z the display's index.
    static Vector3f RelativeMouseAt(Vector3f position);
    static cv::Array<Display*>* get_displays();
    static Display* get_main();
    // A new list of the handles' displays, the first one main. An empty list would leave no main
    // display: it raises IndexOutOfRangeException and keeps the old list (null raises
    // NullReferenceException, also before anything changes).
    static void RecreateDisplayList(cv::Array<void*>* handles);
    static void FireDisplaysUpdated();
    static void add_onDisplaysUpdated(DisplaysUpdatedDelegate* handler);
    static void remove_onDisplaysUpdated(DisplaysUpdatedDelegate* handler);
    CV_CLASS(Display, System::Object, CV_NATIVE(nativeDisplay), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHOD_AS(ConstructWith, ".ctor"),
             CV_METHODS(get_renderingWidth, get_renderingHeight, get_systemWidth, get_systemHeight, RelativeMouseAt,
                        get_displays, get_main, RecreateDisplayList, FireDisplaysUpdated, add_onDisplaysUpdated,
                        remove_onDisplaysUpdated));
};
CV_ASSERT_OFFSET(Display, nativeDisplay, 16)

// The other platform's Java bridge: AndroidBridgeClasses.h (included below).

// Random numbers from the engine's one generator (main thread only): value in [0, 1] with both
// ends included, Range between two floats (either order) or integers (min included, max excluded;
// reversed bounds give (max, min]), points on and inside the unit sphere, rotations with w >= 0.
class Random final : public System::Object
{
public:
#include "ScriptingAPI/Members/RandomMembers.h"
    static int32_t Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }
    static Vector3f get_insideUnitSphere() { return INTERNAL_get_insideUnitSphere(); }
    static Vector3f get_onUnitSphere() { return INTERNAL_get_onUnitSphere(); }
    static Quaternionf get_rotation() { return INTERNAL_get_rotation(); }
    CV_CLASS(Random, System::Object);
};

// A screen resolution: width and height in pixels, refresh rate in hertz (0: not known).
struct Resolution
{
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RefreshRate = 0;

    int32_t get_width() const { return m_Width; }
    int32_t get_height() const { return m_Height; }
    int32_t get_refreshRate() const { return m_RefreshRate; }
    CV_STRUCT(Resolution, CV_FIELD(m_Width, {cv::kFieldAttrPrivate}), CV_FIELD(m_Height, {cv::kFieldAttrPrivate}),
              CV_FIELD(m_RefreshRate, {cv::kFieldAttrPrivate}), CV_METHODS(get_width, get_height, get_refreshRate));
};

// The screen's current resolution in pixels.
class Screen final : public System::Object
{
public:
#include "ScriptingAPI/Members/ScreenMembers.h"
    CV_CLASS(Screen, System::Object);
};

// Screenshots: the frame being drawn goes to a PNG file named relative to the persistent data
// folder, written off the main thread once the frame is presented; superSize 2 or more renders it
// that many times as wide and high.
class ScreenCapture final : public System::Object
{
public:
#include "ScriptingAPI/Members/ScreenCaptureMembers.h"
    static void CaptureScreenshot(cv::Str filename) { CaptureScreenshot(filename, 0); }
    CV_CLASS(ScreenCapture, System::Object);
};

// How the cursor is held: free, locked to the centre of the view, or kept inside it.
enum class CursorLockMode : int32_t
{
    None = 0,
    Locked = 1,
    Confined = 2,
};
CV_ENUM(CursorLockMode)

// The cursor as scripts see it: whether it shows and how it is held (the screen manager's; on a
// touch screen neither has a visible effect).
class Cursor final : public System::Object
{
public:
#include "ScriptingAPI/Members/CursorMembers.h"
    CV_CLASS(Cursor, System::Object);
};

// The game clock: inside a fixed step the fixed-step values, anywhere else the frame's.
class Time final : public System::Object
{
public:
#include "ScriptingAPI/Members/TimeMembers.h"
    CV_CLASS(Time, System::Object);
};

// The current quality level: its vertical-sync interval and shadow distance.
class QualitySettings final : public System::Object
{
public:
#include "ScriptingAPI/Members/QualitySettingsMembers.h"
    CV_CLASS(QualitySettings, System::Object);
};

// The active scene's render settings: fog, the ambient light (the sky colour) and the reflection
// intensity. Without a scene's settings the getters answer 0 and black and the setters do nothing.
class RenderSettings final : public System::Object
{
public:
#include "ScriptingAPI/Members/RenderSettingsMembers.h"
    CV_CLASS(RenderSettings, System::Object);
};

// The realtime GI of the loaded scenes. SetEmissive gives a renderer's realtime emission a new
// colour (its material's own emission stays); the lightmaps and probes follow within the GI's next
// updates. A renderer the scenes' GI does not list, a null or destroyed one, does nothing.
class DynamicGI final : public System::Object
{
public:
#include "ScriptingAPI/Members/DynamicGIMembers.h"
    CV_CLASS(DynamicGI, System::Object);
};

namespace Rendering
{
struct SphericalHarmonicsL2;
}

// The active scene's light probes. GetInterpolatedProbe gives the probes' lighting at a point: the
// baked and realtime coefficients weighted over the probe cell holding it, or those of the nearest
// probe when the probes have no cells; zero without probes. The renderer is not read yet.
class LightProbes final : public Object
{
public:
#include "ScriptingAPI/Members/LightProbesMembers.h"
    CV_CLASS(LightProbes, Object);
};

// What the preferences raise when the store refuses a write (the earlier value of the key stays).
class PreferencesWriteException final : public System::Exception
{
public:
    CV_CLASS(PreferencesWriteException, System::Exception);
};

// The player preferences: integers, floats and strings kept between runs in the shell's user
// defaults. A set the store refuses raises PreferencesWriteException; Save writes the store to disk.
class PlayerPrefs final : public System::Object
{
public:
#include "ScriptingAPI/Members/PlayerPrefsMembers.h"
    static void SetInt(cv::Str key, int32_t value);
    static void SetFloat(cv::Str key, float value);
    static void SetString(cv::Str key, cv::Str value);
    static int32_t GetInt(cv::Str key) { return GetInt(key, 0); }
    static float GetFloat(cv::Str key) { return GetFloat(key, 0.0f); }
    static cv::Str GetString(cv::Str key) { return GetString(key, CV_LIT(u"")); }
    CV_CLASS(PlayerPrefs, System::Object);
};

// The exception the engine raises for its own rules; its result code is E_POINTER (-2147467261),
// set as the field's default so that an exception made by name (the class's factory, no managed
// constructor) carries it too.
class VexraException : public System::Exception
{
public:
    static constexpr int32_t kResultCode = static_cast<int32_t>(0x80004003u);
    int32_t hResult = kResultCode;
    int32_t get_HResult() const { return hResult; }
    // The three message forms: a fixed message, a message, a message with its inner exception.
    static VexraException* New();
    static VexraException* New(cv::Str message);
    static VexraException* New(cv::Str message, System::Exception* innerException);
    CV_CLASS(VexraException, System::Exception, CV_NONSERIALIZED(hResult), CV_METHODS(get_HResult));
};

// Composite formatting ("{0}", "{1,4}", "{2:F2}") in the invariant culture: numbers never take a
// decimal comma, whatever the process's locale says.
class TextFormat final : public System::Object
{
public:
    static cv::Str Format(cv::Str format, cv::Array<System::Object*>* arguments);
    CV_CLASS(TextFormat, System::Object, CV_METHODS(Format));
};

// --- Helpers the native side calls by name (the coroutine and yield classes: YieldInstructions.h)

// The class attributes the native side asks the managed side about. The walks of the first three
// go from the script class through its bases up to MonoBehaviour (which is not examined) and read
// each class's own attributes.
class AttributeHelperEngine final : public System::Object
{
public:
    // The class of the walk nearest to MonoBehaviour that carries DisallowMultipleInclusionAttribute,
    // or null.
    static System::Type* GetParentTypeDisallowingMultipleInclusion(System::Type* type);
    // The component types the walk's RequiredComponentsAttribute attributes name: for a class right
    // below MonoBehaviour with one such attribute, its three types as they are (nulls included);
    // otherwise every named type in walk order, or null when no class of the walk has one.
    static cv::Array<System::Type*>* GetRequiredComponents(System::Type* type);
    // Whether a class of the walk carries EditorScriptAttribute.
    static bool CheckIsEditorScript(System::Type* type);
    // The order of a script class: the nearest DefaultExecutionOrder attribute of it or its bases,
    // 0 without one.
    static int32_t GetDefaultExecutionOrderFor(System::Type* type);
    // The first attribute of the class T on the type, its bases' attributes included, or null.
    template <class T>
    static const cv::Attribute* FindAttribute(System::Type* type)
    {
        return FindAttribute(type, T::StaticClass());
    }
    static const cv::Attribute* FindAttribute(System::Type* type, const cv::Class* attributeClass);
    CV_CLASS(AttributeHelperEngine, System::Object,
             CV_METHODS(GetParentTypeDisallowingMultipleInclusion, GetRequiredComponents, CheckIsEditorScript,
                        GetDefaultExecutionOrderFor));
};

// The components a script needs on its game object: added before the script, when missing, by the
// component rules. Up to three component types (engine classes or scripts) an attribute:
//     CV_CLASS(Lamp, MonoBehaviour, cvb.ClassAttribute(RequiredComponentsAttribute::StaticClass(), {Light::StaticClass()}))
class RequiredComponentsAttribute final : public System::Attribute
{
public:
    CV_CLASS(RequiredComponentsAttribute, System::Attribute);
};

// At most one script of the class (or of a class derived from it) on a game object.
//     CV_CLASS(Manager, MonoBehaviour, cvb.ClassAttribute(DisallowMultipleInclusionAttribute::StaticClass()))
class DisallowMultipleInclusionAttribute final : public System::Attribute
{
public:
    CV_CLASS(DisallowMultipleInclusionAttribute, System::Attribute);
};

// Marks a script that belongs to the editor: it is not added to game objects.
class EditorScriptAttribute final : public System::Attribute
{
public:
    CV_CLASS(EditorScriptAttribute, System::Attribute);
};

// Sets the execution order of a script class: the attribute's number is the order.
//     CV_CLASS(Late, MonoBehaviour, cvb.ClassAttribute(DefaultExecutionOrder::StaticClass(), nullptr, 100))
class DefaultExecutionOrder final : public System::Attribute
{
public:
    CV_CLASS(DefaultExecutionOrder, System::Attribute);
};

// Marks a behaviour's OnRenderImage: the camera runs it after opaque geometry, not at the end.
//     CV_CLASS(Blur, MonoBehaviour, CV_METHODS(OnRenderImage), cvb.MemberAttribute(ImageEffectOpaque::StaticClass()))
class ImageEffectOpaque final : public System::Attribute
{
public:
    CV_CLASS(ImageEffectOpaque, System::Attribute);
};

// Marks a behaviour's OnRenderImage as turning a high-dynamic-range image into a displayable one:
// the filters after it get low-dynamic-range textures.
class ImageEffectTransformsToLDR final : public System::Attribute
{
public:
    CV_CLASS(ImageEffectTransformsToLDR, System::Attribute);
};

// Turns stack traces and exceptions into log text (the native side calls SetProjectFolder,
// ExtractStackTrace, ExtractStringFromExceptionInternal and PostprocessStacktrace by name).
// Trace lines read "Namespace.Type:Method (Parameters) (at file:line)"; frames of the logging path
// itself (Debug, DebugLogger, DebugLogHandler, Assertions.Assert, MonoBehaviour.print) carry no
// position.
class StackTraceUtility final : public System::Object
{
public:
    // The folder removed from the front of trace file names ("\\" read as "/"); null raises
    // NullReferenceException.
    static void SetProjectFolder(cv::Str folder);
    // The calling code's trace (this method's own frame left out).
    static cv::Str ExtractStackTrace();
    // While set on a thread, ExtractStackTrace only keeps the return addresses of that trace in
    // the record (at most its capacity; count written) and answers an empty text: the engine's log
    // formats them (FormatStackTrace over StackTrace.FromAddresses) when the text is read. Null
    // clears it. Native only.
    struct TraceAddressCapture
    {
        uintptr_t* addresses;
        int32_t capacity;
        int32_t count;
    };
    static void SetTraceAddressCapture(TraceAddressCapture* capture);
    // The message of the innermost exception of the chain ("Type: message", or the type alone
    // for an empty message) and the traces of the chain, outermost last, then the current trace.
    static void ExtractStringFromExceptionInternal(System::Object* exception, cv::Str& message, cv::Str& stackTrace);
    // A raw trace (an exception's "  at ..." lines or ExtractStackTrace's) cleaned for the log:
    // wrapper and nameless frames dropped, "at " and offsets removed, " in file:line" written as
    // " (at file:line)", the project folder removed; with strip, runs of internal frames cut.
    static cv::Str PostprocessStacktrace(cv::Str trace, bool stripEngineInternalInformation);
    static cv::Str FormatStackTrace(System::Diagnostics::StackTrace* trace);
    // Whether a trace line (a string; anything else raises InvalidCastException) is a frame of
    // the engine's logging path or of the runtime's own classes.
    static bool IsInternalFrameLine(System::Object* line);
    CV_CLASS(StackTraceUtility, System::Object,
             CV_METHODS(SetProjectFolder, ExtractStackTrace, ExtractStringFromExceptionInternal, PostprocessStacktrace,
                        FormatStackTrace, IsInternalFrameLine));
};

// --- Logging --------------------------------------------------------------------------------------

// Where formatted log messages go: a text with its kind and context object, or an exception.
class IMessageLogHandler : public System::Interface
{
public:
    virtual void LogFormat(LogType logType, VexraEngine::Object* context, cv::Str format, cv::Array<System::Object*>* arguments) = 0;
    virtual void LogException(System::Exception* exception, VexraEngine::Object* context) = 0;
    CV_INTERFACE(IMessageLogHandler, CV_METHODS(LogFormat, LogException));

protected:
    ~IMessageLogHandler() = default;
};

// A logger: a switch, a severity filter and the handler the messages that pass go to.
class IMessageLogger : public IMessageLogHandler
{
public:
    virtual IMessageLogHandler* get_logHandler() = 0;
    virtual void set_logHandler(IMessageLogHandler* handler) = 0;
    virtual bool get_logEnabled() = 0;
    virtual void set_logEnabled(bool enabled) = 0;
    virtual LogType get_filterLogType() = 0;
    virtual void set_filterLogType(LogType type) = 0;
    virtual bool IsLogTypeAllowed(LogType type) = 0;
    virtual void Log(LogType type, System::Object* message) = 0;
    virtual void Log(LogType type, System::Object* message, VexraEngine::Object* context) = 0;
    virtual void Log(LogType type, cv::Str tag, System::Object* message) = 0;
    virtual void Log(System::Object* message) = 0;
    virtual void Log(cv::Str tag, System::Object* message) = 0;
    virtual void LogWarning(cv::Str tag, System::Object* message) = 0;
    virtual void LogError(cv::Str tag, System::Object* message) = 0;
    virtual void LogFormat(LogType type, cv::Str format, cv::Array<System::Object*>* arguments) = 0;
    using IMessageLogHandler::LogException;
    using IMessageLogHandler::LogFormat;
    virtual void LogException(System::Exception* exception) = 0;
    CV_INTERFACE(IMessageLogger, CV_METHODS(get_logHandler, set_logHandler, get_logEnabled, set_logEnabled,
                                            get_filterLogType, set_filterLogType, IsLogTypeAllowed, LogWarning,
                                            LogError));

protected:
    ~IMessageLogger() = default;
};

// Hands script log messages to the engine's log: the text of the format and its arguments with the
// context's instance id (main thread only), or the exception through the engine's exception report.
class DebugLogHandler final : public System::Object, public IMessageLogHandler
{
public:
#include "ScriptingAPI/Members/DebugLogHandlerMembers.h"
    void LogFormat(LogType logType, VexraEngine::Object* context, cv::Str format, cv::Array<System::Object*>* arguments) override;
    void LogException(System::Exception* exception, VexraEngine::Object* context) override;
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(DebugLogHandler, System::Object, CV_INTERFACES(IMessageLogHandler));
};

// The logger behind Debug: enabled and filtering at LogType.Log when made. A message passes when
// the logger is enabled and its kind is at most as mild as the filter, or is an exception; an
// exception logged with LogException passes whenever the logger is enabled. A null message logs
// "Null". A null handler makes every message that passes raise NullReferenceException.
class DebugLogger final : public System::Object, public IMessageLogger
{
public:
    System::Object* m_Handler = nullptr;  // an IMessageLogHandler
    bool m_Enabled = true;
    LogType m_FilterType = LogType::Log;
    IMessageLogHandler* m_HandlerInterface = nullptr;  // m_Handler as the interface, kept with it

    static DebugLogger* New(IMessageLogHandler* handler);
    static cv::Str MessageText(System::Object* message);

    IMessageLogHandler* get_logHandler() override;
    void set_logHandler(IMessageLogHandler* handler) override;
    bool get_logEnabled() override { return m_Enabled; }
    void set_logEnabled(bool enabled) override { m_Enabled = enabled; }
    LogType get_filterLogType() override { return m_FilterType; }
    void set_filterLogType(LogType type) override { m_FilterType = type; }
    bool IsLogTypeAllowed(LogType type) override
    {
        return m_Enabled && (static_cast<int32_t>(type) <= static_cast<int32_t>(m_FilterType) || type == LogType::Exception);
    }
    void Log(LogType type, System::Object* message) override;
    void Log(LogType type, System::Object* message, VexraEngine::Object* context) override;
    void Log(LogType type, cv::Str tag, System::Object* message) override;
    void Log(System::Object* message) override { Log(LogType::Log, message); }
    void Log(cv::Str tag, System::Object* message) override { Log(LogType::Log, tag, message); }
    void LogWarning(cv::Str tag, System::Object* message) override { Log(LogType::Warning, tag, message); }
    void LogError(cv::Str tag, System::Object* message) override { Log(LogType::Error, tag, message); }
    void LogFormat(LogType type, cv::Str format, cv::Array<System::Object*>* arguments) override;
    void LogFormat(LogType logType, VexraEngine::Object* context, cv::Str format, cv::Array<System::Object*>* arguments) override;
    void LogException(System::Exception* exception) override { LogException(exception, nullptr); }
    void LogException(System::Exception* exception, VexraEngine::Object* context) override;
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(DebugLogger, System::Object, CV_INTERFACES(IMessageLogger, IMessageLogHandler),
             CV_NONSERIALIZED(m_Handler, m_Enabled, m_FilterType), CV_NATIVE(m_HandlerInterface),
             CV_METHODS(get_logHandler, set_logHandler, get_logEnabled, set_logEnabled, get_filterLogType,
                        set_filterLogType, IsLogTypeAllowed, LogWarning, LogError, MessageText));

private:
    IMessageLogHandler& Handler();
    // A single message: straight to the engine's log when the handler is the engine's own (the
    // same text its composite formatting of "{0}" would give).
    void LogMessage(LogType type, System::Object* message, VexraEngine::Object* context);
};

// The scripts' log calls, all through the logger (Debug.logger, made once over a DebugLogHandler).
// The drawing and breaks do nothing in this player; the developer console is the immediate-mode
// GUI module's (hidden without it).
class Debug final : public System::Object
{
public:
#include "ScriptingAPI/Members/DebugMembers.h"
    static IMessageLogger* get_logger();
    static void Log(System::Object* message, VexraEngine::Object* context = nullptr) { get_logger()->Log(LogType::Log, message, context); }
    static void Log(cv::Str message, VexraEngine::Object* context = nullptr) { Log(static_cast<System::Object*>(message.Get()), context); }
    static void LogWarning(System::Object* message, VexraEngine::Object* context = nullptr)
    {
        get_logger()->Log(LogType::Warning, message, context);
    }
    static void LogWarning(cv::Str message, VexraEngine::Object* context = nullptr)
    {
        LogWarning(static_cast<System::Object*>(message.Get()), context);
    }
    static void LogError(System::Object* message, VexraEngine::Object* context = nullptr)
    {
        get_logger()->Log(LogType::Error, message, context);
    }
    static void LogError(cv::Str message, VexraEngine::Object* context = nullptr)
    {
        LogError(static_cast<System::Object*>(message.Get()), context);
    }
    static void LogException(System::Exception* exception, VexraEngine::Object* context = nullptr)
    {
        get_logger()->LogException(exception, context);
    }
    static void LogFormat(cv::Str format, cv::Array<System::Object*>* arguments)
    {
        get_logger()->LogFormat(LogType::Log, format, arguments);
    }
    static void LogWarningFormat(cv::Str format, cv::Array<System::Object*>* arguments)
    {
        get_logger()->LogFormat(LogType::Warning, format, arguments);
    }
    static void LogWarningFormat(VexraEngine::Object* context, cv::Str format, cv::Array<System::Object*>* arguments)
    {
        get_logger()->LogFormat(LogType::Warning, context, format, arguments);
    }
    static void LogErrorFormat(cv::Str format, cv::Array<System::Object*>* arguments)
    {
        get_logger()->LogFormat(LogType::Error, format, arguments);
    }
    static void LogErrorFormat(VexraEngine::Object* context, cv::Str format, cv::Array<System::Object*>* arguments)
    {
        get_logger()->LogFormat(LogType::Error, context, format, arguments);
    }
    // A line from start to end (white, one frame, depth-tested unless said otherwise), and a ray
    // from start along direction.
    static void DrawLine(Vector3f start, Vector3f end, ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f),
                         float duration = 0.0f)
    {
        DrawLine(start, end, color, duration, true);
    }
    static void DrawRay(Vector3f start, Vector3f direction, ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f),
                        float duration = 0.0f, bool depthTest = true)
    {
        DrawLine(start, start + direction, color, duration, depthTest);
    }
    CV_CLASS(Debug, System::Object, CV_METHODS(get_logger));
};

// Where an exception that no script caught is reported: on the main thread its texts go to the
// crash report and the process stops; elsewhere the call does nothing.
class UnhandledExceptionHandler final : public System::Object
{
public:
#include "ScriptingAPI/Members/UnhandledExceptionHandlerMembers.h"
    // The catcher of an exception nothing caught (the domain's unhandled-exception event, which
    // the engine raises for an exception escaping a managed call it made off the main thread): an
    // exception is logged with its inner exceptions, then its type name, message and stack trace
    // go to the native handler; anything else hands over three nulls.
    static void OnUnhandledException(System::Object* sender, System::Object* exceptionObject);
    // Logs the exception, then its inner exception, and so on down the chain (the title is not
    // used).
    static void LogExceptionChain(cv::Str title, System::Exception* exception);
    // Called by the engine at start-up: makes the catcher's delegate once, keeps it and subscribes
    // it to the domain's unhandled-exception event.
    static void RegisterUECatcher();
    // The catcher's delegate, null before RegisterUECatcher.
    static cv::Delegate<void(System::Object*, System::Object*)>* GetCatcher();
    CV_CLASS(UnhandledExceptionHandler, System::Object, CV_METHODS(OnUnhandledException, LogExceptionChain, RegisterUECatcher));
};
}  // namespace VexraEngine

namespace VexraEngine::SceneManagement
{
CV_NAMESPACE("VexraEngine.SceneManagement");

// How a load treats the loaded scenes: a single load replaces them, an additive load adds to them.
enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};
CV_ENUM(LoadSceneMode)

// A scene as scripts see it: the handle of one of the engine's scenes (0 names none).
struct Scene
{
    int32_t m_Handle = 0;

#include "ScriptingAPI/Members/SceneMembers.h"
    int32_t get_handle() const { return m_Handle; }
    // The scene's name (null when the handle names no scene) and build index (-1 then).
    cv::Str get_name() const;
    int32_t get_buildIndex() const;
    int32_t GetHashCode() const { return m_Handle; }
    // True only for a boxed Scene (exactly that type) of the same handle.
    bool Equals(System::Object* other) const;
    CV_STRUCT(Scene, CV_FIELD(m_Handle, {cv::kFieldAttrPrivate}),
              CV_METHODS(get_handle, get_name, get_buildIndex, GetHashCode, Equals));
};

// The scenes of the player: loading, activating, unloading and merging them, and the events the
// engine raises when a scene has loaded, has unloaded or the active scene has changed.
class SceneManager final : public System::Object
{
public:
    using SceneLoadedHandler = cv::Delegate<void(Scene, LoadSceneMode)>;
    using SceneUnloadedHandler = cv::Delegate<void(Scene)>;
    using ActiveSceneChangedHandler = cv::Delegate<void(Scene, Scene)>;

    static void add_sceneLoaded(SceneLoadedHandler* handler);
    static void remove_sceneLoaded(SceneLoadedHandler* handler);
    static void add_sceneUnloaded(SceneUnloadedHandler* handler);
    static void remove_sceneUnloaded(SceneUnloadedHandler* handler);
    static void add_activeSceneChanged(ActiveSceneChangedHandler* handler);
    static void remove_activeSceneChanged(ActiveSceneChangedHandler* handler);

    // get_sceneCount: every scene of the list, loading or loaded. GetSceneAt: IndexOutOfRangeException
    // for an index outside the list. GetSceneByName: the first scene of the list with that name or
    // path, a scene of handle 0 when none has it. SetActiveScene: false for a scene that is not
    // loaded or already active. UnloadScene: false for a scene still loading and for the only loaded
    // scene (with a warning). MergeScenes moves the source's root game objects into the destination
    // and unloads the source.
#include "ScriptingAPI/Members/SceneManagerMembers.h"
    // By name or path, or by build index. LoadScene completes in the next frame; LoadSceneAsync
    // returns the running load (null after an error, which is logged).
    static void LoadScene(cv::Str sceneName, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int32_t sceneBuildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation* LoadSceneAsync(cv::Str sceneName, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation* LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneMode mode = LoadSceneMode::Single);

    // Called by the engine.
    static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previous, Scene next);

    static void CvRowMethods(::cv::ClassBuilder& cvb)
    {
#define VEXRA_ROWS_LIST "ScriptingAPI/Members/SceneManagerMembers.h"
#include "ScriptingAPI/MemberRowMethods.h"
    }
    CV_CLASS(SceneManager, System::Object,
             CV_METHODS(add_sceneLoaded, remove_sceneLoaded, add_sceneUnloaded, remove_sceneUnloaded,
                        add_activeSceneChanged, remove_activeSceneChanged, Internal_SceneLoaded,
                        Internal_SceneUnloaded, Internal_ActiveSceneChanged),
             CvRowMethods(cvb),
             cvb.Method<static_cast<void (*)(cv::Str, LoadSceneMode)>(&LoadScene)>("LoadScene"),
             cvb.Method<static_cast<void (*)(int32_t, LoadSceneMode)>(&LoadScene)>("LoadScene"),
             cvb.Method<static_cast<AsyncOperation* (*)(cv::Str, LoadSceneMode)>(&LoadSceneAsync)>("LoadSceneAsync"),
             cvb.Method<static_cast<AsyncOperation* (*)(int32_t, LoadSceneMode)>(&LoadSceneAsync)>("LoadSceneAsync"));
};

// Registers the scene-management classes (part of RegisterEngineScriptingClasses).
void RegisterSceneManagementClasses(cv::Image* image);
}  // namespace VexraEngine::SceneManagement

namespace VexraEngine::Rendering
{
CV_NAMESPACE("VexraEngine.Rendering");

// A list of rendering commands a script owns: its one field is the native buffer (one reference),
// made by InitBuffer from the constructor and let go by ReleaseBuffer (once; Release and the
// finalizer call it). Cameras and Graphics.ExecuteCommandBuffer take it; every call raises a
// null-reference exception ("GetRef") once the buffer is gone.
class CommandBuffer final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/CommandBufferMembers.h"
    static CommandBuffer* Create();
    void Construct() { InitBuffer(); }
    void Release() { ReleaseBuffer(); }
    void Finalize();
    CV_CLASS(CommandBuffer, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"));
};
CV_ASSERT_OFFSET(CommandBuffer, m_Ptr, 16)

// An order-2 spherical-harmonics lighting term: nine coefficients of red, then of green, then of
// blue (the first of each the ambient term), as the engine's probes hold them.
struct SphericalHarmonicsL2
{
    float shr0 = 0, shr1 = 0, shr2 = 0, shr3 = 0, shr4 = 0, shr5 = 0, shr6 = 0, shr7 = 0, shr8 = 0;
    float shg0 = 0, shg1 = 0, shg2 = 0, shg3 = 0, shg4 = 0, shg5 = 0, shg6 = 0, shg7 = 0, shg8 = 0;
    float shb0 = 0, shb1 = 0, shb2 = 0, shb3 = 0, shb4 = 0, shb5 = 0, shb6 = 0, shb7 = 0, shb8 = 0;
    CV_STRUCT(SphericalHarmonicsL2, CV_PRIVATE(shr0, shr1, shr2, shr3, shr4, shr5, shr6, shr7, shr8, shg0, shg1, shg2,
                                               shg3, shg4, shg5, shg6, shg7, shg8, shb0, shb1, shb2, shb3, shb4, shb5,
                                               shb6, shb7, shb8));
};
static_assert(sizeof(SphericalHarmonicsL2) == 108);
}  // namespace VexraEngine::Rendering

namespace VexraEngine::Sprites
{
CV_NAMESPACE("VexraEngine.Sprites");

// What the UI asks of a sprite: its texture coordinates outside and inside its borders (x, y of
// the lower left, z, w of the upper right), its padding (left, bottom, right, top) and the least
// size its borders need (left + right, bottom + top).
class DataUtility final : public System::Object
{
public:
#include "ScriptingAPI/Members/DataUtilityMembers.h"
    static Vector2f GetMinSize(Sprite* sprite) { return Internal_GetMinSize(sprite); }
    CV_CLASS(DataUtility, System::Object);
};
}  // namespace VexraEngine::Sprites
namespace VexraEngine::Experimental::Director
{
CV_NAMESPACE("VexraEngine.Experimental.Director");

// A playable's handle: the node and the version it had when the handle was made; valid while the
// node lives with that version.
struct PlayableHandle
{
    void* m_Handle = nullptr;
    int32_t m_Version = 0;
#include "ScriptingAPI/Members/PlayableHandleMembers.h"
    bool IsValid() { return IsValidInternal(this); }
    // Equal when both the node and the version are; a boxed value of another type is unequal.
    static bool op_Equality(PlayableHandle x, PlayableHandle y) { return x.m_Handle == y.m_Handle && x.m_Version == y.m_Version; }
    static bool op_Inequality(PlayableHandle x, PlayableHandle y) { return !op_Equality(x, y); }
    bool Equals(System::Object* other);
    // The pointer's hash XOR the version's.
    int32_t GetHashCode() const;
    CV_STRUCT(PlayableHandle, CV_FIELD(m_Handle, {cv::kFieldAttrPrivate}), CV_FIELD(m_Version, {cv::kFieldAttrPrivate}),
              CV_METHODS(op_Equality, op_Inequality, Equals, GetHashCode));
};

// A playable of any kind as scripts hold it, and the value form of a script-defined playable: a
// value of the node's handle (the native side finds both by name).
struct Playable
{
    PlayableHandle handle;
    CV_STRUCT(Playable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};
struct ScriptPlayable
{
    PlayableHandle handle;
    CV_STRUCT(ScriptPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};

// The animation playables as scripts hold them: a value of the playable's handle. Every call
// checks the handle first: a default handle raises ArgumentException ("... please use the
// appropriate Create method"), a null node ArgumentNullException, a deleted playable
// InvalidOperationException ("... It may have been deleted.").
struct AnimationPlayable
{
    PlayableHandle handle;
    CV_STRUCT(AnimationPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};

// A clip played at a speed, with the foot IK and the start offset removal flags.
struct AnimationClipPlayable
{
    PlayableHandle handle;
#include "ScriptingAPI/Members/AnimationClipPlayableMembers.h"
    AnimationClip* get_clip() { return GetAnimationClip(&handle); }
    float get_speed() { return GetSpeed(&handle); }
    void set_speed(float value) { SetSpeed(&handle, value); }
    bool get_applyFootIK() { return GetApplyFootIK(&handle); }
    void set_applyFootIK(bool value) { SetApplyFootIK(&handle, value); }
    bool get_removeStartOffset() { return GetRemoveStartOffset(&handle); }
    void set_removeStartOffset(bool value) { SetRemoveStartOffset(&handle, value); }
    CV_STRUCT(AnimationClipPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};

struct AnimationMixerPlayable
{
    PlayableHandle handle;
    CV_STRUCT(AnimationMixerPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};

struct AnimationLayerMixerPlayable
{
    PlayableHandle handle;
    CV_STRUCT(AnimationLayerMixerPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};

// Offsets its inputs' result by a position and a rotation.
struct AnimationOffsetPlayable
{
    PlayableHandle handle;
#include "ScriptingAPI/Members/AnimationOffsetPlayableMembers.h"
    Vector3f get_position() { return GetPosition(&handle); }
    void set_position(const Vector3f& value) { SetPosition(&handle, value); }
    Quaternionf get_rotation() { return GetRotation(&handle); }
    void set_rotation(const Quaternionf& value) { SetRotation(&handle, value); }
    CV_STRUCT(AnimationOffsetPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};

// A controller played in a graph: its layers, states, clips and parameters as the animator's.
// Parameters by name or hash log their warnings ("Parameter '%s' does not exist.", "Hash %d" for
// hashes, "Animator has not been initialized." while the controller is not bound) and answer
// their neutral values. States go by name (hashed here with the animator's hash) or by hash; the
// shorter forms take layer -1 and, for the fixed-time cross-fade, time 0, otherwise -infinity.
// Clip information into a null list raises ArgumentNullException ("clips") before any call; a
// parameter index outside the parameters raises IndexOutOfRangeException.
struct AnimatorControllerPlayable
{
    PlayableHandle handle;
#include "ScriptingAPI/Members/AnimatorControllerPlayableMembers.h"
    RuntimeAnimatorController* get_animatorController() { return GetAnimatorControllerInternal(&handle); }
    int32_t GetLayerCount() { return GetLayerCountInternal(&handle); }
    cv::Str GetLayerName(int32_t layer) { return GetLayerNameInternal(&handle, layer); }
    int32_t GetLayerIndex(cv::Str name) { return GetLayerIndexInternal(&handle, name); }
    float GetLayerWeight(int32_t layer) { return GetLayerWeightInternal(&handle, layer); }
    void SetLayerWeight(int32_t layer, float weight) { SetLayerWeightInternal(&handle, layer, weight); }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layer) { return GetCurrentAnimatorStateInfoInternal(&handle, layer); }
    AnimatorStateInfo GetNextAnimatorStateInfo(int32_t layer) { return GetNextAnimatorStateInfoInternal(&handle, layer); }
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int32_t layer) { return GetAnimatorTransitionInfoInternal(&handle, layer); }
    cv::Array<AnimatorClipInfo>* GetCurrentAnimatorClipInfo(int32_t layer) { return GetCurrentAnimatorClipInfoInternal(&handle, layer); }
    cv::Array<AnimatorClipInfo>* GetNextAnimatorClipInfo(int32_t layer) { return GetNextAnimatorClipInfoInternal(&handle, layer); }
    void GetCurrentAnimatorClipInfo(int32_t layer, System::Object* clips);
    void GetNextAnimatorClipInfo(int32_t layer, System::Object* clips);
    int32_t GetCurrentAnimatorClipInfoCount(int32_t layer) { return GetAnimatorClipInfoCountInternal(&handle, layer, true); }
    int32_t GetNextAnimatorClipInfoCount(int32_t layer) { return GetAnimatorClipInfoCountInternal(&handle, layer, false); }
    cv::Str ResolveHash(int32_t hash) { return ResolveHashInternal(&handle, hash); }
    AnimatorControllerParameter* GetParameter(int32_t index);
    bool IsInTransition(int32_t layer) { return IsInTransitionInternal(&handle, layer); }
    int32_t get_parameterCount() { return GetParameterCountInternal(&handle); }
    cv::Array<AnimatorControllerParameter*>* get_parameters() { return GetParametersArrayInternal(&handle); }
    bool HasState(int32_t layer, int32_t stateID) { return HasStateInternal(&handle, layer, stateID); }
    void Play(int32_t stateNameHash, int32_t layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity())
    {
        PlayInternal(&handle, stateNameHash, layer, normalizedTime);
    }
    void Play(cv::Str stateName, int32_t layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity())
    {
        PlayInternal(&handle, StringToHash(stateName), layer, normalizedTime);
    }
    void CrossFade(cv::Str stateName, float transitionDuration, int32_t layer = -1,
                   float normalizedTime = -std::numeric_limits<float>::infinity())
    {
        CrossFadeInternal(&handle, StringToHash(stateName), transitionDuration, layer, normalizedTime);
    }
    void PlayInFixedTime(cv::Str stateName, int32_t layer = -1, float fixedTime = -std::numeric_limits<float>::infinity())
    {
        PlayInFixedTimeInternal(&handle, StringToHash(stateName), layer, fixedTime);
    }
    void CrossFadeInFixedTime(cv::Str stateName, float transitionDuration, int32_t layer = -1, float fixedTime = 0.0f)
    {
        CrossFadeInFixedTimeInternal(&handle, StringToHash(stateName), transitionDuration, layer, fixedTime);
    }
    void CrossFade(int32_t stateNameHash, float transitionDuration, int32_t layer = -1,
                   float normalizedTime = -std::numeric_limits<float>::infinity())
    {
        CrossFadeInternal(&handle, stateNameHash, transitionDuration, layer, normalizedTime);
    }
    void PlayInFixedTime(int32_t stateNameHash, int32_t layer = -1, float fixedTime = -std::numeric_limits<float>::infinity())
    {
        PlayInFixedTimeInternal(&handle, stateNameHash, layer, fixedTime);
    }
    void CrossFadeInFixedTime(int32_t stateNameHash, float transitionDuration, int32_t layer = -1, float fixedTime = 0.0f)
    {
        CrossFadeInFixedTimeInternal(&handle, stateNameHash, transitionDuration, layer, fixedTime);
    }
    void SetFloat(cv::Str name, float value) { SetFloatString(&handle, name, value); }
    void SetFloat(int32_t id, float value) { SetFloatID(&handle, id, value); }
    float GetFloat(cv::Str name) { return GetFloatString(&handle, name); }
    float GetFloat(int32_t id) { return GetFloatID(&handle, id); }
    void SetBool(cv::Str name, bool value) { SetBoolString(&handle, name, value); }
    void SetBool(int32_t id, bool value) { SetBoolID(&handle, id, value); }
    bool GetBool(cv::Str name) { return GetBoolString(&handle, name); }
    bool GetBool(int32_t id) { return GetBoolID(&handle, id); }
    void SetInteger(cv::Str name, int32_t value) { SetIntegerString(&handle, name, value); }
    void SetInteger(int32_t id, int32_t value) { SetIntegerID(&handle, id, value); }
    int32_t GetInteger(cv::Str name) { return GetIntegerString(&handle, name); }
    int32_t GetInteger(int32_t id) { return GetIntegerID(&handle, id); }
    void SetTrigger(cv::Str name) { SetTriggerString(&handle, name); }
    void SetTrigger(int32_t id) { SetTriggerID(&handle, id); }
    void ResetTrigger(cv::Str name) { ResetTriggerString(&handle, name); }
    void ResetTrigger(int32_t id) { ResetTriggerID(&handle, id); }
    bool IsParameterControlledByCurve(cv::Str name) { return IsParameterControlledByCurveString(&handle, name); }
    bool IsParameterControlledByCurve(int32_t id) { return IsParameterControlledByCurveID(&handle, id); }
    CV_STRUCT(AnimatorControllerPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};
}  // namespace VexraEngine::Experimental::Director

namespace VexraEngine
{
// The base of the scripts a controller's states and state machines carry. Its own message methods
// are empty and never called: the animator calls a derived class's methods of these names.
class StateMachineBehaviour : public ScriptableObject
{
public:
    void OnStateEnter(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateUpdate(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateExit(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateMove(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateIK(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateMachineEnter(Animator*, int32_t) {}
    void OnStateMachineExit(Animator*, int32_t) {}
    // The same messages with the controller playable that runs the state (C++ names of their own).
    using ControllerPlayable = Experimental::Director::AnimatorControllerPlayable;
    void OnStateEnterInGraph(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateUpdateInGraph(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateExitInGraph(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateMoveInGraph(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateIKInGraph(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateMachineEnterInGraph(Animator*, int32_t, ControllerPlayable) {}
    void OnStateMachineExitInGraph(Animator*, int32_t, ControllerPlayable) {}
    CV_CLASS(StateMachineBehaviour, ScriptableObject, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract),
             CV_METHODS(OnStateEnter, OnStateUpdate, OnStateExit, OnStateMove, OnStateIK, OnStateMachineEnter,
                        OnStateMachineExit),
             CV_METHOD_AS(OnStateEnterInGraph, "OnStateEnter"),
             CV_METHOD_AS(OnStateUpdateInGraph, "OnStateUpdate"),
             CV_METHOD_AS(OnStateExitInGraph, "OnStateExit"),
             CV_METHOD_AS(OnStateMoveInGraph, "OnStateMove"),
             CV_METHOD_AS(OnStateIKInGraph, "OnStateIK"),
             CV_METHOD_AS(OnStateMachineEnterInGraph, "OnStateMachineEnter"),
             CV_METHOD_AS(OnStateMachineExitInGraph, "OnStateMachineExit"));
};
}  // namespace VexraEngine

#include "ScriptingAPI/NetworkingClasses.h"
#include "ScriptingAPI/NotificationClasses.h"
#include "ScriptingAPI/AnalyticsClasses.h"
#include "ScriptingAPI/SocialPlatformsClasses.h"
#include "ScriptingAPI/TextEditorClasses.h"
#include "ScriptingAPI/GUILayoutClasses.h"
#include "ScriptingAPI/AndroidBridgeClasses.h"
#include "ScriptingAPI/LegacyNetworkClasses.h"

#undef VEXRA_ROW

// Registers the classes above into the engine assembly's image, base classes first.
void RegisterEngineScriptingClasses(cv::Image* image);

namespace VexraEngine::Networking::PlayerConnection
{
CV_NAMESPACE("VexraEngine.Networking.PlayerConnection");

// A message from an attached development tool: the sender's id and the message's bytes.
class MessageEventArgs final : public System::Object
{
public:
    int32_t playerId = 0;
    cv::Array<uint8_t>* data = nullptr;
    CV_CLASS(MessageEventArgs, System::Object, CV_NONSERIALIZED(playerId, data));
};

// The subscribers of one message type: the type's id kept as text (parsed into an identifier at
// every read; a text that is no identifier raises FormatException), how many subscribed, and the
// event their handlers are on.
class MessageTypeSubscribers final : public System::Object
{
public:
    using MessageHandler = cv::Delegate<void(MessageEventArgs*)>;
    cv::Str m_messageTypeId;
    int32_t subscriberCount = 0;
    cv::Event<void(MessageEventArgs*)> messageCallback;

    // A record with no subscriber and an empty event.
    static MessageTypeSubscribers* New();
    System::Guid get_MessageTypeId() const;
    void set_MessageTypeId(System::Guid id) { m_messageTypeId = id.ToString(); }
    // The predicate of the subscriber lookups: whether the record's id is `id`.
    static bool MatchesId(System::Guid id, const MessageTypeSubscribers* record);
    CV_CLASS(MessageTypeSubscribers, System::Object, CV_NONSERIALIZED(m_messageTypeId, subscriberCount),
             CV_NATIVE(messageCallback), CV_METHODS(get_MessageTypeId, set_MessageTypeId, MatchesId));
};
// The subscriptions of the tool's messages and the events of tools connecting and leaving.
class EditorConnectionEvents final : public System::Object
{
public:
    using PlayerIdEvent = cv::Event<void(int32_t)>;
    cv::List<MessageTypeSubscribers*>* subscriptions = nullptr;
    PlayerIdEvent connectionEvent;
    PlayerIdEvent disconnectionEvent;
    static EditorConnectionEvents* New();
    // Hands the message to each subscription of the id in list order (a handler that raises ends
    // the walk and the exception goes on); without one, an error naming the id is logged.
    void InvokeMessageIdSubscribers(System::Guid messageId, cv::Array<uint8_t>* data, int32_t playerId);
    CV_CLASS(EditorConnectionEvents, System::Object, CV_NONSERIALIZED(subscriptions), CV_NATIVE(connectionEvent),
             CV_NATIVE(disconnectionEvent));
};

// The player's end of the development tool connection: one hidden instance, made at first use,
// which the native side reaches through the static callbacks by name.
class PlayerConnection final : public ScriptableObject
{
public:
    EditorConnectionEvents* events = nullptr;
    cv::List<int32_t>* connectedPlayers = nullptr;
    static PlayerConnection* GetInstance();
    static void ConnectedCallbackInternal(int32_t playerId);
    static void DisconnectedCallback(int32_t playerId);
    // The message's bytes copied (null for size 0), then its id parsed as an identifier; a text
    // that is none raises FormatException. The native caller uses DeliverMessage, which logs it.
    static void MessageCallbackInternal(const void* data, uint64_t size, int32_t playerId, cv::Str messageId);
    // MessageCallbackInternal for native callers: nothing raised unwinds into native frames, an
    // exception is logged and false returned.
    static bool DeliverMessage(const void* data, uint64_t size, int32_t playerId, cv::Str messageId);
    CV_CLASS(PlayerConnection, ScriptableObject, CV_NONSERIALIZED(events, connectedPlayers),
             CV_METHODS(ConnectedCallbackInternal, DisconnectedCallback, MessageCallbackInternal));
};
void RegisterPlayerConnectionClasses(cv::Image* image);
}  // namespace VexraEngine::Networking::PlayerConnection
