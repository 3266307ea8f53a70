// The native side of VexraEngine.GameObject, Component, Behaviour and LayerMask: creation,
// transforms, layers, activation, tags and finding game objects.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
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
    return gameObject.GetComponentCount() > 0 ? Scripting::WrapperForObject(&gameObject.GetComponentAtIndex(0)) : nullptr;
}

// The tag id of a name, raising for a null name and for a name the tag manager does not define.
uint32_t StrictTag(ScriptingStringPtr name)
{
    if (name == nullptr)
        Scripting::RaiseNullReferenceException("Tag: tag name is null.");
    const core::string text = ScriptingStringToCoreString(&name);
    const TagManager* tags = GetTagManager();
    const int32_t tag = tags != nullptr ? tags->StringToTag(text) : -1;
    if (tag < 0)
        Scripting::RaiseVexraException("Tag: %s is not defined.", text.c_str());
    return static_cast<uint32_t>(tag);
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
int32_t GameObject_get_activeSelf(ScriptingObject* self) { return SelfGameObject(&self).IsActive() ? 1 : 0; }
int32_t GameObject_get_activeInHierarchy(ScriptingObject* self)
{
    return SelfGameObject(&self).IsActiveInHierarchy() ? 1 : 0;
}
void GameObject_set_isStatic(ScriptingObject* self, int32_t /*value*/) { SelfGameObject(&self); }

ScriptingStringPtr GameObject_get_tag(ScriptingObject* self)
{
    GameObject& gameObject = SelfGameObject(&self);
    const TagManager* tags = GetTagManager();
    const char* name = tags != nullptr ? tags->TagToString(gameObject.GetTag()).c_str() : "";
    if (*name == '\0')
        Scripting::RaiseVexraException("GameObject has undefined tag!");
    return Scripting::NewString(name);
}

void GameObject_set_tag(ScriptingObject* self, ScriptingStringPtr name)
{
    GameObject& gameObject = SelfGameObject(&self);
    if (name == nullptr)
    {
        ErrorStringObject("Tag: tag name is null.", gameObject.GetInstanceID());
        return;
    }
    const core::string text = ScriptingStringToCoreString(&name);
    const TagManager* tags = GetTagManager();
    const int32_t tag = tags != nullptr ? tags->StringToTag(text) : -1;
    if (tag < 0)
    {
        const core::string message = "Tag: " + text + " is not defined.";
        ErrorStringObject(message.c_str(), gameObject.GetInstanceID());
        return;
    }
    gameObject.SetTag(static_cast<uint16_t>(tag));
}

ScriptingObject* GameObject_FindGameObjectWithTag(ScriptingStringPtr name)
{
    return Scripting::WrapperForObject(FindGameObjectWithTag(StrictTag(name)));
}

ScriptingObject* GameObject_Internal_AddComponentWithType(ScriptingObject* self, ScriptingTypePtr type)
{
    GameObject& gameObject = SelfGameObject(&self);
    ScriptingClassPtr klass = Scripting::ClassFromTypeObject(type);
    if (klass == nullptr)
        Scripting::RaiseNullReferenceException("Type cannot be null.");
    const ClassType* engineType = Scripting::EngineTypeForScriptingClass(klass);
    core::string error;
    Component* component = engineType != nullptr ? AddComponent(gameObject, engineType, &error) : nullptr;
    if (component == nullptr && !error.empty())
        ErrorStringObject(error.c_str(), gameObject.GetInstanceID());
    return Scripting::WrapperForObject(component);
}

void GameObject_Internal_CreateGameObject(ScriptingObject* self, ScriptingStringPtr name)
{
    const core::string text = name != nullptr ? ScriptingStringToCoreString(&name) : core::string("New Game Object");
    GameObject* gameObject = CreateGameObject(text.c_str());
    if (gameObject != nullptr && self != nullptr)
        Scripting::AttachWrapper(self, gameObject);
}

ScriptingObject* GameObject_Find(ScriptingStringPtr name)
{
    const core::string path = ScriptingStringToCoreString(&name);
    if (path.empty())
        return nullptr;
    Transform* found = FindActiveTransformWithPath(path.c_str());
    return found != nullptr ? Scripting::WrapperForObject(found->GetGameObjectPtr()) : nullptr;
}

ScriptingObject* Component_get_transform(ScriptingObject* self)
{
    Component& component = SelfComponent(&self);
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        Scripting::RaiseVexraException("The component is not attached to any game object!");
    return TransformWrapperOf(*gameObject);
}

ScriptingObject* Component_get_gameObject(ScriptingObject* self)
{
    return Scripting::WrapperForObject(SelfComponent(&self).GetGameObjectPtr());
}

int32_t Component_CompareTag(ScriptingObject* self, ScriptingStringPtr name)
{
    Component& component = SelfComponent(&self);
    const uint32_t tag = StrictTag(name);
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
    return ScriptingObjectToNative<Behaviour>(&self)->IsAddedToManager() ? 1 : 0;
}

int32_t LayerMask_NameToLayer(ScriptingStringPtr name)
{
    const core::string text = ScriptingStringToCoreString(&name);
    const TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->StringToLayer(text) : -1;
}
