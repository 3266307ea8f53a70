// The native side of VexraEngine.Object: cloning and instantiation, destruction, names, hide
// flags, the object searches and the existence test by instance id.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/ScriptingComponents.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
// Used by the entry points that need a live object. A null or destroyed wrapper raises
// System.NullReferenceException inside the unwrap, so callers get a reference and make no null
// test of their own.
Object& ThisObject(ScriptingObject* const* self)
{
    return *ScriptingObjectToNative<Object>(self);
}

// The forgiving counterpart of ThisObject: a missing object comes back as null, and the caller
// picks the answer, such as 0 from DestroyImmediate or the text "null" from ToString.
Object* NativeOrNull(ScriptingObject* wrapper)
{
    return static_cast<Object*>(Scripting::NativePointerOfWrapper(wrapper));
}

// Shared last step of both InstantiateSingle entries. A null parent selects the overload without a
// parent, so an entry that requires one has to check it before calling.
ScriptingObject* InstantiateAt(ScriptingObject* source, Transform* parent, const Vector3f& position,
                               const Quaternionf& rotation)
{
    Object& original = ThisObject(&source);
    return Scripting::WrapperForObject(parent != nullptr ? Instantiate(original, parent, position, rotation)
                                                         : Instantiate(original, position, rotation));
}
}  // namespace

int32_t Object_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return static_cast<int32_t>(Object::GetOffsetOfInstanceID());
}

ScriptingObject* Object_Internal_CloneSingle(ScriptingObject* source)
{
    // The source is unwrapped before CloneObject runs, so a missing source raises and nothing is
    // cloned.
    return Scripting::WrapperForObject(CloneObject(ThisObject(&source)));
}

ScriptingObject* Object_Internal_CloneSingleWithParent(ScriptingObject* source, ScriptingObject* parent,
                                                       int32_t worldPositionStays)
{
    Object& original = ThisObject(&source);
    // The parent is required here: a null one raises before the clone is made instead of giving an
    // unparented copy.
    Transform& newParent = *ScriptingObjectToNative<Transform>(&parent);
    return Scripting::WrapperForObject(CloneObject(original, &newParent, worldPositionStays != 0));
}

ScriptingObject* Object_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObject* source, const Vector3f* position,
                                                                 const Quaternionf* rotation)
{
    return InstantiateAt(source, nullptr, *position, *rotation);
}

ScriptingObject* Object_INTERNAL_CALL_Internal_InstantiateSingleWithParent(ScriptingObject* source,
                                                                           ScriptingObject* parent,
                                                                           const Vector3f* position,
                                                                           const Quaternionf* rotation)
{
    // Unwrapping the parent first keeps a null one from reaching InstantiateAt, where it would
    // mean "no parent". The source is checked afterwards, inside that helper.
    Transform& newParent = *ScriptingObjectToNative<Transform>(&parent);
    return InstantiateAt(source, &newParent, *position, *rotation);
}

void Object_EnsureRunningOnMainThread()
{
    if (!CurrentThreadIsMainThread())
        Scripting::RaiseVexraException("EnsureRunningOnMainThread can only be called from the main thread");
}

void Object_Destroy(ScriptingObject* object, float delay)
{
    // Outside play mode the call only logs an error; the object is left alone and no exception is
    // raised.
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                    "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    // Hands over the instance id and not a native pointer, so nothing passed on here can dangle if
    // the object goes away before the delay ends.
    Scripting::DestroyDelayed(Scripting::InstanceIDOfWrapper(object), delay);
}

void Object_DestroyObject(ScriptingObject* object, float delay)
{
    // Takes the same path as Object_Destroy, including its refusal in edit mode.
    Object_Destroy(object, delay);
}

int32_t Object_DestroyImmediate(ScriptingObject* object, int32_t /*allowDestroyingAssets*/)
{
    // Has no play mode test, unlike Object_Destroy. A second call with the same wrapper finds no
    // native object and answers 0.
    Object* native = NativeOrNull(object);
    if (native == nullptr)
        return 0;
    DestroyObject(native);
    return 1;
}

// The second argument selects the search: 1 here and in FindSceneObjectsOfType, which therefore
// give the same result, 0 when assets are included and 2 for FindObjectsOfTypeAll.
ScriptingArrayPtr Object_FindObjectsOfType(ScriptingTypePtr type) { return Scripting::FindObjectsOfType(type, 1); }
ScriptingArrayPtr Object_FindSceneObjectsOfType(ScriptingTypePtr type) { return Scripting::FindObjectsOfType(type, 1); }
ScriptingArrayPtr Object_FindObjectsOfTypeIncludingAssets(ScriptingTypePtr type)
{
    return Scripting::FindObjectsOfType(type, 0);
}
// A null class raises, as Load and GetBuiltinResource do.
ScriptingArrayPtr Resources_FindObjectsOfTypeAll(ScriptingTypePtr type)
{
    return Scripting::FindObjectsOfType(Scripting::NullCheck(type), 2);
}

ScriptingStringPtr Object_get_name(ScriptingObject* self) { return Scripting::NewString(ThisObject(&self).GetName()); }

void Object_set_name(ScriptingObject* self, ScriptingStringPtr name)
{
    Object& object = ThisObject(&self);
    // The converted text lives in a local because SetName receives a pointer into it, which must
    // stay valid for the whole call.
    const core::string text = ScriptingStringToCoreString(&name);
    object.SetName(text.c_str());
}

int32_t Object_get_hideFlags(ScriptingObject* self) { return static_cast<int32_t>(ThisObject(&self).GetHideFlags()); }
// The cast back to unsigned keeps the bit pattern, so a script's -1 arrives as 0xFFFFFFFF with all
// 32 flags set.
void Object_set_hideFlags(ScriptingObject* self, int32_t flags) { ThisObject(&self).SetHideFlags(static_cast<uint32_t>(flags)); }

void Object_DontDestroyOnLoad(ScriptingObject* object)
{
    // A null or destroyed object is ignored without an exception.
    if (Object* native = NativeOrNull(object))
        GetRuntimeSceneManager().DontDestroyOnLoad(*native);
}

ScriptingStringPtr Object_ToString(ScriptingObject* self)
{
    Object* object = NativeOrNull(self);
    if (object == nullptr)
        return Scripting::NewString("null");
    // A script behaviour shows its script's class, namespace-qualified.
    ScriptingClassPtr klass = self != nullptr ? Scripting::GetObjectClass(self) : nullptr;
    // The wrapper's class has to map to another engine type than the native object's own, and the
    // native class has to be MonoBehaviour. An object named Hero with script class Game.Player
    // then prints "Hero (Game.Player)"; whatever fails a test falls through to ObjectToString.
    if (klass != nullptr && Scripting::EngineTypeForScriptingClass(klass) != object->GetType() &&
        std::strcmp(object->GetClassName(), "MonoBehaviour") == 0)
    {
        char fullName[512];
        cv::GetFullName(klass, fullName, sizeof(fullName));
        return Scripting::NewString(Format("%s (%s)", object->GetName(), fullName).c_str());
    }
    return Scripting::NewString(ObjectToString(object).c_str());
}

int32_t Object_DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    // Id 0 stands for no object and is answered without a lookup.
    if (instanceID == 0)
        return 0;
    // An object that is not in memory but could be loaded also counts as existing.
    return Object::IsInstanceIDLoadedOrLoadable(instanceID) ? 1 : 0;
}
