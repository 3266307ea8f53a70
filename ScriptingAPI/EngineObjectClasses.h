#pragma once
// The engine assembly's managed classes of one area (EngineObjectClasses.h): the engine-object wrappers' base (Object, its hide flags), components and behaviours, scriptable objects,
// transforms and rect transforms, game objects, layer masks and text assets.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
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
}  // namespace VexraEngine

#undef VEXRA_ROW
