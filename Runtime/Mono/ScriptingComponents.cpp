#include "Runtime/Mono/ScriptingComponents.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TagManager.h"

namespace
{
MonoScript* ScriptForClass(ScriptingClassPtr klass)
{
    const MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr ? manager->FindScriptByClass(klass) : nullptr;
}

void* FindScriptClassByName(const char* name)
{
    const MonoManager* manager = GetMonoManagerIfExists();
    MonoScript* script = manager != nullptr ? manager->FindScriptByClassName(name) : nullptr;
    return script != nullptr ? script->GetScriptClass() : nullptr;
}

bool CanAddScript(GameObject&, void* scriptClass, core::string* error)
{
    const MonoScript* script = ScriptForClass(static_cast<ScriptingClassPtr>(scriptClass));
    if (script == nullptr || script->GetScriptType() == kScriptTypeMonoBehaviourDerived)
        return true;
    const core::string name = script->GetScriptFullName();
    const char* n = name.c_str();
    core::string text;
    if (script->GetScriptType() == kScriptTypeClassNotFound)
        text = Format("Can't add script behaviour %s. The scripts file name does not match the name of the class "
                      "defined in the script!",
                      n);
    else if (script->IsEditorScript())
        text = Format("Can't add script behaviour %s because it is an editor script. To attach a script it needs to be "
                      "outside the 'Editor' folder.",
                      n);
    else if (script->GetScriptType() == kScriptTypeClassIsInterface)
        text = Format("Can't add script behaviour %s. The script can't be an interface!", n);
    else if (script->GetScriptType() == kScriptTypeClassIsAbstract)
        text = Format("Can't add script behaviour %s. The script class can't be abstract!", n);
    else if (script->GetScriptType() == kScriptTypeNotInitialized)
        text = Format("Script %s has not finished compilation yet. Please wait until compilation of the script has "
                      "finished and try again.",
                      n);
    else if (script->GetScriptType() == kScriptTypeClassIsGeneric)
        text = Format("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", n);
    else
        text = Format("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", n);
    if (error != nullptr)
        *error = text;
    return false;
}

bool AttachScript(Component& component, void* scriptClass)
{
    const int32_t id = component.GetInstanceID();
    static_cast<MonoBehaviour&>(component).SetScriptClass(static_cast<ScriptingClassPtr>(scriptClass));
    return Object::IDToPointer(id) != nullptr;
}

bool BehaviourHasScript(Component& component, void* scriptClass)
{
    ScriptingObject* instance = static_cast<MonoBehaviour&>(component).GetInstance();
    ScriptingClassPtr klass = Scripting::GetObjectClass(instance);
    ScriptingClassPtr wanted = static_cast<ScriptingClassPtr>(scriptClass);
    return klass != nullptr && (klass == wanted || cv::IsSubclassOf(klass, wanted, true));
}

core::string ScriptTypeName(Component& component)
{
    return static_cast<MonoBehaviour&>(component).GetScriptDisplayName();
}

constinit const ScriptComponentServices kServices = {&FindScriptClassByName, &CanAddScript, &AttachScript,
                                                     &BehaviourHasScript, &ScriptTypeName};
}  // namespace

void InstallScriptComponentServices()
{
    SetScriptComponentServices(&kServices);
}

namespace Scripting
{
ScriptingObject* Internal_AddComponentWithType(GameObject& gameObject, ScriptingTypePtr type)
{
    const int32_t id = gameObject.GetInstanceID();
    ScriptingClassPtr klass = type != nullptr ? ClassFromTypeObject(type) : nullptr;
    if (klass == nullptr)
    {
        ReportMessage("AddComponent asking for invalid type", 0, "", 0, kLogModeWarning, id);
        return nullptr;
    }
    ScriptingClassPtr monoBehaviour = GetCoreScriptingClasses().monoBehaviour;
    core::string error;
    Component* component = nullptr;
    if (klass == monoBehaviour)
    {
        ReportMessage("AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour "
                      "and add it instead.",
                      0, "", 0, kLogModeError, id);
        return nullptr;
    }
    if (monoBehaviour != nullptr && cv::IsSubclassOf(klass, monoBehaviour, false))
    {
        if (ScriptForClass(klass) == nullptr)
            CreateMonoScriptForClass(klass);
        component = AddComponentWithScript(gameObject, MonoBehaviour::GetClassTypeStatic(), klass, &error);
    }
    else
    {
        const ClassType* engineType = FindTypeByName(klass->name);
        if (engineType == nullptr)
        {
            ReportMessage(Format("AddComponent asking for \"%s\" which is not a Vexra engine type.", klass->name).c_str(),
                          0, "", 0, kLogModeWarning, id);
            return nullptr;
        }
        component = AddComponent(gameObject, engineType, &error);
    }
    if (component == nullptr)
    {
        if (!error.empty())
            ReportMessage(error.c_str(), 0, "", 0, kLogModeLog, Object::IDToPointer(id) != nullptr ? id : 0);
        return nullptr;
    }
    if (component->Is<MonoBehaviour>())
        return static_cast<MonoBehaviour*>(component)->GetInstance();
    return WrapperForObject(component);
}

namespace
{
void DisableBehaviours(GameObject& gameObject)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (component.Is<Behaviour>())
            component.SetEnabled(false);
    }
}
}  // namespace

void DestroyDelayed(int32_t instanceID, float delay)
{
    Object* object = PPtr<Object>::FromInstanceID(instanceID).Get();
    if (object == nullptr)
        return;
    if (!(delay > 0.0f))
    {
        if (object->Is<Behaviour>())
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->Is<GameObject>())
        {
            GameObject& gameObject = *static_cast<GameObject*>(object);
            DisableBehaviours(gameObject);
            // Direct children only, by id: a script may destroy or move them meanwhile.
            dynamic_array<int32_t> children(MemLabel::TempAlloc);
            if (Transform* transform = gameObject.QueryComponent<Transform>())
                for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                    children.push_back(transform->GetChild(i).GetGameObjectInstanceID());
            for (int32_t child : children)
                if (Object* c = Object::IDToPointer(child); c != nullptr && c->Is<GameObject>())
                    DisableBehaviours(*static_cast<GameObject*>(c));
        }
    }
    object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return;
    if ((object->GetHideFlags() & kHideFlagDestroyNotAllowed) != 0)
    {
        ReportMessage(Format("Destroying object \"%s\" is not allowed at this time.", object->GetName()).c_str(), 0,
                      "", 0, kLogModeError, 0);
        return;
    }
    DestroyObjectDelayed(object, delay);
}

namespace
{
ScriptingObject* ResetAndAwake(MonoBehaviour& behaviour)
{
    const int32_t id = behaviour.GetInstanceID();
    behaviour.Reset();
    behaviour.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return Object::IDToPointer(id) != nullptr ? behaviour.GetInstance() : nullptr;
}
}  // namespace

ScriptingObject* CreateScriptableObjectFromType(ScriptingTypePtr type)
{
    ScriptingClassPtr klass = type != nullptr ? ClassFromTypeObject(type) : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
    behaviour->SetScriptClass(klass);
    return ResetAndAwake(*behaviour);
}

ScriptingObject* CreateScriptableObjectByName(const char* className)
{
    const MonoManager* manager = GetMonoManagerIfExists();
    MonoScript* script = manager != nullptr ? manager->FindScriptByClassName(className) : nullptr;
    const char* text = nullptr;
    if (script == nullptr)
        text = "Instance of %s couldn't be created because there is no script with that name.";
    else if (script->GetScriptType() != kScriptTypeScriptableObjectDerived)
        text = "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.";
    else if (script->GetScriptClass() == nullptr)
        text = "Instance of %s couldn't be created. All script needs to successfully compile first!";
    if (text != nullptr)
    {
        ReportMessage(Format(text, className).c_str(), 0, "", 0, kLogModeError, 0);
        return nullptr;
    }
    MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
    behaviour->SetScript(script->GetInstanceID());
    return ResetAndAwake(*behaviour);
}

uint32_t TagFromName(ScriptingStringPtr name)
{
    if (name == nullptr)
        RaiseNullReferenceException("Tag: tag name is null.");
    const core::string text = StringToCoreString(name);
    const TagManager* tags = GetTagManager();
    const int32_t tag = tags != nullptr ? tags->StringToTag(text) : -1;
    if (tag < 0)
        RaiseVexraException("Tag: %s is not defined.", text.c_str());
    return static_cast<uint32_t>(tag);
}
}  // namespace Scripting
