// The native side of VexraEngine.GameObject, Component, Behaviour, LayerMask and ScriptableObject:
// creation, transforms, layers, activation, tags, finding game objects, component queries,
// messages by name and scriptable-object creation.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/ScriptingComponents.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Takes the address of the binding's own self parameter, the form ScriptingObjectToNative works
// on, which is why callers write &self. The result is dereferenced at once, so the bindings built
// on this need a live native object behind the wrapper.
GameObject& SelfGameObject(ScriptingObject* const* self)
{
    return *ScriptingObjectToNative<GameObject>(self);
}
Component& SelfComponent(ScriptingObject* const* self)
{
    return *ScriptingObjectToNative<Component>(self);
}

ScriptingObject* TransformWrapperOf(GameObject& gameObject)
{
    // The first transform of the list (index 0 once loading has repaired it); null without one.
    Component* transform = gameObject.GetTransform();
    // Null goes back to the script as null; no exception is raised for a missing transform.
    return transform != nullptr ? Scripting::WrapperForObject(transform) : nullptr;
}

// The game object a component is attached to, raising "The component is not attached to any game
// object!" when it has none.
GameObject& AttachedGameObject(ScriptingObject* const* self)
{
    GameObject* gameObject = SelfComponent(self).GetGameObjectPtr();
    // The raise does not come back, so callers can use the returned reference without a check.
    // Bindings that must cope with a detached component read GetGameObjectPtr themselves instead.
    if (gameObject == nullptr)
        Scripting::RaiseVexraException("The component is not attached to any game object!");
    return *gameObject;
}

// The shared query behind the single-component getters. They differ only in three settings:
// whether the search goes beyond the object itself, whether inactive objects count, and the
// direction, where 1 is used for the search through parents and 0 otherwise.
ScriptingObject* FirstComponent(GameObject& gameObject, ScriptingTypePtr type, bool recursive, bool includeInactive,
                                int32_t direction)
{
    Scripting::ComponentQuery query;
    query.gameObject = &gameObject;
    query.type = type;
    query.recursive = recursive;
    // Asks for a single result, so what GetComponents returns here is the component itself and not
    // an array.
    query.firstOnly = true;
    query.includeInactive = includeInactive;
    query.direction = direction;
    query.typedArray = true;
    return Scripting::GetComponents(query);
}

// Stores the first component of the type into the caller's slot; null and NullReferenceException
// when there is no game object to search.
ScriptingObject* FastPathInto(GameObject* gameObject, ScriptingTypePtr type, ScriptingObject** slot)
{
    if (gameObject == nullptr)
    {
        // The slot is cleared before the raise, so the caller's variable does not keep an older
        // component when the exception leaves this function.
        if (slot != nullptr)
            *slot = nullptr;
        Scripting::RaiseNullReferenceException("%s", "");
    }
    ScriptingObject* found = Scripting::GetComponentFastPath(*gameObject, type);
    // The result goes out twice, through the slot and as the return value; a caller that needs
    // only the return value may pass a null slot.
    if (slot != nullptr)
        *slot = found;
    return found;
}

using MessageFunction = bool (*)(GameObject&, const char*, ScriptingObject*);

// The send-message options are accepted but not consulted: a message without receiver is dropped.
void SendByName(MessageFunction send, GameObject& gameObject, ScriptingStringPtr name, ScriptingObject* value)
{
    // The local string owns the characters that send receives as a plain pointer, so it has to
    // live until the call is over. The bool that send returns is not used.
    const core::string text = ScriptingStringToCoreString(&name);
    send(gameObject, text.c_str(), value);
}

}  // namespace

ScriptingObject* GameObject_CreatePrimitive(int32_t kind) { return Scripting::WrapperForObject(CreatePrimitive(kind)); }

ScriptingObject* GameObject_get_transform(ScriptingObject* self) { return TransformWrapperOf(SelfGameObject(&self)); }

int32_t GameObject_get_layer(ScriptingObject* self) { return static_cast<int32_t>(SelfGameObject(&self).GetLayer()); }
void GameObject_set_layer(ScriptingObject* self, int32_t layer)
{
    SelfGameObject(&self).SetLayer(static_cast<uint32_t>(layer));
}
void GameObject_SetActive(ScriptingObject* self, int32_t active) { SelfGameObject(&self).SetActive(active != 0); }
// Reports the object's own flag only. An object switched on under a parent that is off gives 1
// here and 0 from GameObject_get_activeInHierarchy.
int32_t GameObject_get_activeSelf(ScriptingObject* self) { return SelfGameObject(&self).IsActive() ? 1 : 0; }
int32_t GameObject_get_activeInHierarchy(ScriptingObject* self)
{
    return SelfGameObject(&self).IsActiveInHierarchy() ? 1 : 0;
}
// The value is ignored and nothing is stored; only the lookup of the native object is done.
void GameObject_set_isStatic(ScriptingObject* self, int32_t /*value*/) { SelfGameObject(&self); }

ScriptingStringPtr GameObject_get_tag(ScriptingObject* self)
{
    GameObject& gameObject = SelfGameObject(&self);
    const TagManager* tags = GetTagManager();
    const char* name = tags != nullptr ? tags->TagToString(gameObject.GetTag()).c_str() : "";
    // An empty name covers two cases, a tag the manager has no name for and no tag manager at all;
    // both raise instead of returning an empty tag.
    if (*name == '\0')
        Scripting::RaiseVexraException("GameObject has undefined tag!");
    return Scripting::NewString(name);
}

void GameObject_set_tag(ScriptingObject* self, ScriptingStringPtr name)
{
    GameObject& gameObject = SelfGameObject(&self);
    // A null name and, further down, an undefined one are logged against this object and leave its
    // tag as it was; neither raises an exception.
    if (name == nullptr)
    {
        ErrorStringObject("Tag: tag name is null.", gameObject.GetInstanceID());
        return;
    }
    const core::string text = ScriptingStringToCoreString(&name);
    const TagManager* tags = GetTagManager();
    // Without a tag manager the result is -1, the same as for an unknown name, so both take the
    // error path below.
    const int32_t tag = tags != nullptr ? tags->StringToTag(text) : -1;
    if (tag < 0)
    {
        const core::string message = "Tag: " + text + " is not defined.";
        ErrorStringObject(message.c_str(), gameObject.GetInstanceID());
        return;
    }
    // The negative case has returned by now, so the narrowing to 16 bits does not turn -1 into
    // 65535, which would be stored as a tag.
    gameObject.SetTag(static_cast<uint16_t>(tag));
}

// TagFromName turns the name into a tag number before the search, as in Component_CompareTag, so
// both treat an unknown name the same way.
ScriptingObject* GameObject_FindGameObjectWithTag(ScriptingStringPtr name)
{
    return Scripting::WrapperForObject(FindGameObjectWithTag(Scripting::TagFromName(name)));
}

ScriptingObject* GameObject_Internal_AddComponentWithType(ScriptingObject* self, ScriptingTypePtr type)
{
    return Scripting::Internal_AddComponentWithType(SelfGameObject(&self), type);
}

void GameObject_Internal_CreateGameObject(ScriptingObject* self, ScriptingStringPtr name)
{
    // Only a null name gets the default; an empty string is kept and gives an object with an empty
    // name.
    const core::string text = name != nullptr ? ScriptingStringToCoreString(&name) : core::string("New Game Object");
    GameObject* gameObject = CreateGameObject(text.c_str());
    // The managed object exists before the native one, so the new game object is tied to that
    // wrapper instead of getting one of its own.
    if (gameObject != nullptr && self != nullptr)
        Scripting::AttachWrapper(self, gameObject);
}

ScriptingObject* GameObject_Find(ScriptingStringPtr name)
{
    const core::string path = ScriptingStringToCoreString(&name);
    // An empty path, which names no object, ends the search at once with null.
    if (path.empty())
        return nullptr;
    Transform* found = FindActiveTransformWithPath(path.c_str());
    // The search yields a transform, while the script wants the object it belongs to, hence the
    // extra step through GetGameObjectPtr.
    return found != nullptr ? Scripting::WrapperForObject(found->GetGameObjectPtr()) : nullptr;
}

ScriptingObject* Component_get_transform(ScriptingObject* self)
{
    return TransformWrapperOf(AttachedGameObject(&self));
}

// Does not go through AttachedGameObject, so the "not attached" exception of
// Component_get_transform is not raised here.
ScriptingObject* Component_get_gameObject(ScriptingObject* self)
{
    return Scripting::WrapperForObject(SelfComponent(&self).GetGameObjectPtr());
}

int32_t Component_CompareTag(ScriptingObject* self, ScriptingStringPtr name)
{
    Component& component = SelfComponent(&self);
    // The name is resolved before the game object is looked at, so whatever TagFromName does for
    // an unknown name also happens for a detached component. After that a detached component
    // simply compares as 0.
    const uint32_t tag = Scripting::TagFromName(name);
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->GetTag() == tag ? 1 : 0;
}

int32_t Behaviour_get_enabled(ScriptingObject* self) { return ScriptingObjectToNative<Behaviour>(&self)->GetEnabled() ? 1 : 0; }
void Behaviour_set_enabled(ScriptingObject* self, int32_t value)
{
    ScriptingObjectToNative<Behaviour>(&self)->SetEnabled(value != 0);
}
int32_t Behaviour_get_isActiveAndEnabled(ScriptingObject* self)
{
    // Answers from whether the behaviour is registered with its manager, not by combining its
    // enabled flag with the object's active state.
    return ScriptingObjectToNative<Behaviour>(&self)->IsAddedToManager() ? 1 : 0;
}

int32_t LayerMask_NameToLayer(ScriptingStringPtr name)
{
    const core::string text = ScriptingStringToCoreString(&name);
    const TagManager* tags = GetTagManager();
    // Gives -1 when there is no tag manager.
    return tags != nullptr ? tags->StringToLayer(text) : -1;
}

// Searches this object alone, and finds the component even while the object is inactive.
ScriptingObject* GameObject_GetComponent(ScriptingObject* self, ScriptingTypePtr type)
{
    return FirstComponent(SelfGameObject(&self), type, false, true, 0);
}

ScriptingObject* GameObject_GetComponentFastPath(ScriptingObject* self, ScriptingTypePtr type, ScriptingObject** slot)
{
    // Reads the native pointer directly instead of using SelfGameObject, so that a null pointer
    // reaches FastPathInto, which clears the slot before it raises.
    return FastPathInto(static_cast<GameObject*>(Scripting::NativePointerOfWrapper(self)), type, slot);
}

ScriptingObject* GameObject_GetComponentInChildren(ScriptingObject* self, ScriptingTypePtr type, int32_t includeInactive)
{
    return FirstComponent(SelfGameObject(&self), type, true, includeInactive != 0, 0);
}

ScriptingObject* GameObject_GetComponentInParent(ScriptingObject* self, ScriptingTypePtr type)
{
    // Inactive objects are left out here and the script has no flag to change that, unlike in
    // GameObject_GetComponentInChildren.
    return FirstComponent(SelfGameObject(&self), type, true, false, 1);
}

// The general query with the script's flags passed through. firstOnly is not set, as this call is
// for all matches. Any nonzero flag counts as true, and reverse picks the same direction 1 that
// the search through parents uses.
ScriptingObject* GameObject_GetComponentsInternal(ScriptingObject* self, ScriptingTypePtr type, int32_t useSearchTypeAsArrayReturnType,
                                                  int32_t recursive, int32_t includeInactive, int32_t reverse,
                                                  ScriptingObject* resultList)
{
    Scripting::ComponentQuery query;
    query.gameObject = &SelfGameObject(&self);
    query.type = type;
    query.resultList = resultList;
    query.recursive = recursive != 0;
    query.includeInactive = includeInactive != 0;
    query.direction = reverse != 0 ? 1 : 0;
    query.typedArray = useSearchTypeAsArrayReturnType != 0;
    return Scripting::GetComponents(query);
}

void GameObject_SendMessage(ScriptingObject* self, ScriptingStringPtr name, ScriptingObject* value, int32_t /*options*/)
{
    SendByName(&Scripting::SendMessage, SelfGameObject(&self), name, value);
}

void GameObject_BroadcastMessage(ScriptingObject* self, ScriptingStringPtr name, ScriptingObject* value, int32_t /*options*/)
{
    SendByName(&Scripting::BroadcastMessage, SelfGameObject(&self), name, value);
}

ScriptingObject* Component_GetComponentFastPath(ScriptingObject* self, ScriptingTypePtr type, ScriptingObject** slot)
{
    Component* component = static_cast<Component*>(Scripting::NativePointerOfWrapper(self));
    // A missing component and a component without a game object both become a null game object, so
    // both end in the one NullReferenceException of FastPathInto.
    return FastPathInto(component != nullptr ? component->GetGameObjectPtr() : nullptr, type, slot);
}

// Looks the component up by class name instead of by type, on the object this component is
// attached to; a detached component raises before the name is converted.
ScriptingObject* Component_GetComponent(ScriptingObject* self, ScriptingStringPtr name)
{
    GameObject& gameObject = AttachedGameObject(&self);
    const core::string text = ScriptingStringToCoreString(&name);
    return Scripting::GetComponentByName(gameObject, text.c_str());
}

// Fills the caller's list, so the return value is dropped. Only the fields that matter are set;
// recursion, direction and the rest keep the defaults of ComponentQuery.
void Component_GetComponentsForListInternal(ScriptingObject* self, ScriptingTypePtr type, ScriptingObject* resultList)
{
    Scripting::ComponentQuery query;
    query.gameObject = &AttachedGameObject(&self);
    query.type = type;
    query.resultList = resultList;
    query.includeInactive = true;
    Scripting::GetComponents(query);
}

// The three message calls on a component first find its game object, so a detached component
// raises instead of dropping the message. They differ only in the function given to SendByName.
void Component_SendMessageUpwards(ScriptingObject* self, ScriptingStringPtr name, ScriptingObject* value, int32_t /*options*/)
{
    SendByName(&Scripting::SendMessageUpwards, AttachedGameObject(&self), name, value);
}

void Component_SendMessage(ScriptingObject* self, ScriptingStringPtr name, ScriptingObject* value, int32_t /*options*/)
{
    SendByName(&Scripting::SendMessage, AttachedGameObject(&self), name, value);
}

void Component_BroadcastMessage(ScriptingObject* self, ScriptingStringPtr name, ScriptingObject* value, int32_t /*options*/)
{
    SendByName(&Scripting::BroadcastMessage, AttachedGameObject(&self), name, value);
}

// The managed object already exists when this is called, and it is bound to its native side here.
// The two functions below start from a name or a type instead and return the object they create.
void ScriptableObject_Internal_CreateScriptableObject(ScriptingObject* self) { Scripting::BindScriptableObject(self); }

ScriptingObject* ScriptableObject_CreateInstance(ScriptingStringPtr className)
{
    const core::string text = ScriptingStringToCoreString(&className);
    return Scripting::CreateScriptableObjectByName(text.c_str());
}

ScriptingObject* ScriptableObject_CreateInstanceFromType(ScriptingTypePtr type)
{
    return Scripting::CreateScriptableObjectFromType(type);
}
