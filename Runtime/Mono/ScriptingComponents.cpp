/*
 * Connects managed script classes with the engine's components and objects: adding, finding,
 * creating and destroying them on behalf of scripts. One half is a table of callbacks that answers
 * the component code's questions about script classes; the other half, in the Scripting namespace,
 * takes managed types or names, resolves them to a class and returns managed objects. The
 * component searches by type share one matcher, which compares by engine type, interface or script
 * class. Script code may run in the middle of an operation and destroy objects, so several
 * functions keep an instance id and look the object up again before going on.
 */
#include "Runtime/Mono/ScriptingComponents.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ManagedAttributeManager.h"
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
#include "Runtime/Objects/TypeRegistry.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
// Null stands both for a missing manager and for a class the manager has no script for; the
// callers treat the two alike.
MonoScript* ScriptForClass(ScriptingClassPtr klass)
{
    const MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr ? manager->FindScriptByClass(klass) : nullptr;
}

// A script that is found but has no class gives null as well, so a non-null result can be used as
// a class at once. GetComponentByName calls this directly, besides its use through the service
// table.
void* FindScriptClassByName(const char* name)
{
    const MonoManager* manager = GetMonoManagerIfExists();
    MonoScript* script = manager != nullptr ? manager->FindScriptByClassName(name) : nullptr;
    return script != nullptr ? script->GetScriptClass() : nullptr;
}

// At most one script of a single-instance kind: the class of the script's walk that disallows more
// than one, and a script behaviour already on the game object whose class derives from it.
bool CheckSingleInstance(GameObject& gameObject, ScriptingClassPtr klass, core::string* error)
{
    // Null means that no class on the walk forbids duplicates, so nothing on the game object needs
    // checking.
    ScriptingClassPtr single = ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(klass);
    if (single == nullptr)
        return true;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (!component.Is<MonoBehaviour>())
            continue;
        ScriptingClassPtr existing = static_cast<MonoBehaviour&>(component).GetScriptClass();
        // The test runs from the existing class to the restricting one, so siblings exclude each
        // other: if A allows one instance and B and C derive from it, an object that has B refuses
        // C. A behaviour without a class cannot conflict.
        if (existing == nullptr || (existing != single && !cv::IsSubclassOf(existing, single, false)))
            continue;
        core::string text = Format("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                   klass->name, gameObject.GetName(), existing->name);
        // When the component present is of a derived class, the first sentence does not name the
        // class that sets the limit, so a second one does.
        if (existing != single)
            text += Format("\nA GameObject can only contain one '%s' component.", single->name);
        if (error != nullptr)
            *error = text;
        return false;
    }
    return true;
}

bool CanAddScript(GameObject& gameObject, void* scriptClass, core::string* error)
{
    const MonoScript* script = ScriptForClass(static_cast<ScriptingClassPtr>(scriptClass));
    // A class without a script object is accepted here just like a proper behaviour script; for
    // both, only the single-instance rule can still refuse it. Every other script type ends in a
    // refusal below.
    if (script == nullptr || script->GetScriptType() == kScriptTypeMonoBehaviourDerived)
        return CheckSingleInstance(gameObject, static_cast<ScriptingClassPtr>(scriptClass), error);
    const core::string name = script->GetScriptFullName();
    const char* n = name.c_str();
    core::string text;
    // The order picks the message when several reasons hold: an abstract class in an editor script
    // is reported as an editor script. The last branch takes whatever type is left.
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
    // The text is optional for the caller; the refusal stands without it.
    if (error != nullptr)
        *error = text;
    return false;
}

// An engine class names a registered component class and lives in the engine's namespace.
const ClassType* EngineComponentType(ScriptingClassPtr klass)
{
    const char* nameSpace = klass->nameSpace != nullptr ? klass->nameSpace : "";
    // The twelve characters include the dot, so a nested namespace such as VexraEngine.UI passes
    // while VexraEngineTools does not.
    if (StrICmp(nameSpace, "VexraEngine") != 0 && std::strncmp(nameSpace, "VexraEngine.", 12) != 0)
        return nullptr;
    const ClassType* type = FindTypeByName(klass->name);
    return type != nullptr && type->IsDerivedFrom(Component::GetClassTypeStatic()) ? type : nullptr;
}

// Turns the required types of a script class into requests, in the order of the managed array. A
// null array gives no requests, and null entries or types without a class are skipped.
void RequiredComponents(void* scriptClass, dynamic_array<ComponentRequest>& out)
{
    ScriptingArrayPtr types = MonoBehaviour::GetRequiredComponentsForClass(static_cast<ScriptingClassPtr>(scriptClass));
    for (int32_t i = 0; i < ScriptingArrayLengthOrZero(types); ++i)
    {
        auto* type = static_cast<ScriptingTypePtr>(ScriptingArray::GetObjectElement(types, i));
        ScriptingClassPtr klass = type != nullptr ? Scripting::ClassFromTypeObject(type) : nullptr;
        if (klass == nullptr)
            continue;
        // An engine component is requested by its own type with no class. A script is requested as
        // the behaviour type with its class beside it, because scripts share that one engine type.
        if (const ClassType* engine = EngineComponentType(klass))
            out.push_back(ComponentRequest{engine, nullptr});
        else if (ScriptForClass(klass) != nullptr)   // a script without a script object is left out
            out.push_back(ComponentRequest{MonoBehaviour::GetClassTypeStatic(), klass});
    }
}

bool ScriptClassDerivesFrom(void* scriptClass, void* base)
{
    ScriptingClassPtr klass = static_cast<ScriptingClassPtr>(scriptClass);
    ScriptingClassPtr wanted = static_cast<ScriptingClassPtr>(base);
    // A class counts as derived from itself, whatever the runtime call answers for equal classes.
    return klass == wanted || cv::IsSubclassOf(klass, wanted, false);
}

bool AttachScript(Component& component, void* scriptClass)
{
    // The id is read first because setting the class may destroy the component, and the reference
    // must not be used after that. The result tells the caller whether the component survived.
    const int32_t id = component.GetInstanceID();
    static_cast<MonoBehaviour&>(component).SetScriptClass(static_cast<ScriptingClassPtr>(scriptClass));
    return Object::IDToPointer(id) != nullptr;
}

bool BehaviourHasScript(Component& component, void* scriptClass)
{
    // The class is taken from the live managed instance here, not from the class recorded in the
    // behaviour.
    ScriptingObject* instance = static_cast<MonoBehaviour&>(component).GetInstance();
    ScriptingClassPtr klass = Scripting::GetObjectClass(instance);
    ScriptingClassPtr wanted = static_cast<ScriptingClassPtr>(scriptClass);
    return klass != nullptr && (klass == wanted || cv::IsSubclassOf(klass, wanted, true));
}

core::string ScriptTypeName(Component& component)
{
    return static_cast<MonoBehaviour&>(component).GetScriptDisplayName();
}

// The initialiser is positional, so the functions must stay in the member order of
// ScriptComponentServices. Being constinit, the table is complete before any dynamic
// initialisation runs.
constinit const ScriptComponentServices kServices = {&FindScriptClassByName,  &CanAddScript, &RequiredComponents,
                                                     &ScriptClassDerivesFrom, &AttachScript, &BehaviourHasScript,
                                                     &ScriptTypeName};
}  // namespace

void InstallScriptComponentServices()
{
    // Only the address is passed on, which is fine for a table with static storage.
    SetScriptComponentServices(&kServices);
}

namespace Scripting
{
// Resolves the type and then takes one of three paths: MonoBehaviour itself is refused, a class
// derived from it is added as a script, and any other class must have the name of a registered
// engine type. The result is the managed side of the new component, or null on failure.
ScriptingObject* Internal_AddComponentWithType(GameObject& gameObject, ScriptingTypePtr type)
{
    // Read up front because the game object may be gone by the time a failure is reported.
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
        // A class used for the first time may have no script object, so one is created before the
        // component is added. CanAddScript also accepts a class that still has none.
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
        // The report refers to the game object only if it still exists, else to id 0. A failure
        // without an error text is passed on silently as null.
        if (!error.empty())
            ReportMessage(error.c_str(), 0, "", 0, kLogModeLog, Object::IDToPointer(id) != nullptr ? id : 0);
        return nullptr;
    }
    // A script is handed out as its own managed instance, any other component through its wrapper.
    if (component->Is<MonoBehaviour>())
        return static_cast<MonoBehaviour*>(component)->GetInstance();
    return WrapperForObject(component);
}

namespace
{
// The component count is read again on each pass, so a component removed while another is being
// disabled cannot leave the index past the end.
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

// Without a delay, the affected behaviours are switched off at once, before the object is handed
// to DestroyObjectDelayed. With a positive delay nothing is disabled here. An id that leads to no
// object is ignored.
void DestroyDelayed(int32_t instanceID, float delay)
{
    Object* object = PPtr<Object>::FromInstanceID(instanceID).Get();
    if (object == nullptr)
        return;
    // Written as a negation so that NaN counts as no delay, as zero and negative values do: NaN >
    // 0 is false, and the branch is taken.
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
            // Each id is looked up just before use: a child destroyed in the meantime is skipped,
            // while one that only moved to another parent is still disabled.
            for (int32_t child : children)
                if (Object* c = Object::IDToPointer(child); c != nullptr && c->Is<GameObject>())
                    DisableBehaviours(*static_cast<GameObject*>(c));
        }
    }
    // Disabling may have run scripts that destroyed the object, so the earlier pointer can no
    // longer be relied on.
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
// Last step of creating a scriptable object; the script must already be set. Waking it may run
// script code that destroys it, so the id is checked before the behaviour is touched again, and
// null is returned if it is gone.
ScriptingObject* ResetAndAwake(MonoBehaviour& behaviour)
{
    const int32_t id = behaviour.GetInstanceID();
    behaviour.Reset();
    behaviour.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return Object::IDToPointer(id) != nullptr ? behaviour.GetInstance() : nullptr;
}
}  // namespace

// A null type or one without a class gives null with no report, whereas creation by name reports
// why it refuses.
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
    // Stays null as long as nothing speaks against creation. The first check that fails chooses
    // the message, and each message has one %s for the requested name. The null test on the script
    // has to come first, since the later checks read from it.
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
    // The behaviour is linked through the script object's id here; CreateScriptableObjectFromType
    // has only a class to give.
    behaviour->SetScript(script->GetInstanceID());
    return ResetAndAwake(*behaviour);
}

// Relies on both raise calls not returning: after the first the name is not null, and after the
// second the tag is not negative, so the cast cannot turn -1 into 4294967295.
uint32_t TagFromName(ScriptingStringPtr name)
{
    if (name == nullptr)
        RaiseNullReferenceException("Tag: tag name is null.");
    const core::string text = StringToCoreString(name);
    const TagManager* tags = GetTagManager();
    // A missing tag manager is treated like an undefined tag.
    const int32_t tag = tags != nullptr ? tags->StringToTag(text) : -1;
    if (tag < 0)
        RaiseVexraException("Tag: %s is not defined.", text.c_str());
    return static_cast<uint32_t>(tag);
}

namespace
{
// The engine type paired with the class in the class table itself (not through a base class).
const ClassType* PairedEngineType(ScriptingClassPtr klass)
{
    // Goes to the engine type and back again. A script class leads to the behaviour's engine type,
    // but that type leads back to MonoBehaviour and not to the script class, so the result is null
    // and the search must go by managed class.
    const ClassType* type = klass != nullptr ? EngineTypeForScriptingClass(klass) : nullptr;
    return type != nullptr && ScriptingClassForEngineType(type) == klass ? type : nullptr;
}

// How a component is compared with the wanted class: by native type, by managed class with
// interfaces taken into account, or by the script class and its parents.
enum class SearchKind
{
    Engine,
    Interface,
    Script
};

const ClassType* MonoBehaviourType() { return MonoBehaviour::GetClassTypeStatic(); }

// Compares the type itself, so an engine type derived from MonoBehaviour does not pass.
bool IsExactlyMonoBehaviour(const Component& component)
{
    return component.GetTypeFromFlags() == MonoBehaviourType();
}

// The managed class a component answers to: its script's class for a behaviour, else the class
// paired with its engine type.
ScriptingClassPtr ManagedClassOf(const Component& component)
{
    if (component.Is<MonoBehaviour>())
        return static_cast<const MonoBehaviour&>(component).GetScriptClass();
    return ScriptingClassForEngineType(component.GetTypeFromFlags());
}

// The test a search applies to each component. The kind decides which other field counts: Engine
// reads only engineType, the other two read only klass. MatcherFor fills it in for general
// queries, GetComponentFastPath does so by hand.
struct Matcher
{
    SearchKind kind = SearchKind::Script;
    ScriptingClassPtr klass = nullptr;
    const ClassType* engineType = nullptr;

    bool operator()(const Component& component) const
    {
        switch (kind)
        {
        case SearchKind::Engine:
            // Purely native: no managed class is looked up for the component.
            return component.IsDerivedFrom(engineType);
        case SearchKind::Interface:
        {
            // Interface searches are not limited to scripts; an engine component matches too if
            // its paired class implements the interface.
            ScriptingClassPtr own = ManagedClassOf(component);
            return own != nullptr && (own == klass || ScriptingClass::IsSubclassOf(own, klass));
        }
        case SearchKind::Script:
        {
            if (!IsExactlyMonoBehaviour(component))
                return false;
            ScriptingClassPtr own = static_cast<const MonoBehaviour&>(component).GetScriptClass();
            // A behaviour whose script has no class is passed over, so it never matches a script
            // search.
            return own != nullptr && (own == klass || ScriptingClass::HasParent(own, klass));
        }
        }
        return false;
    }
};

// The engine pairing is tried first, so a class paired with an engine type is compared natively. A
// class that is neither paired nor an interface keeps the default kind, Script.
Matcher MatcherFor(ScriptingClassPtr klass)
{
    Matcher matcher;
    matcher.klass = klass;
    if (const ClassType* engineType = PairedEngineType(klass))
    {
        matcher.kind = SearchKind::Engine;
        matcher.engineType = engineType;
    }
    else if (ScriptingClass::IsInterface(klass))
        matcher.kind = SearchKind::Interface;
    return matcher;
}

// Collects the matches of one game object's components; true when the walk may stop.
bool CollectFrom(const GameObject& gameObject, const Matcher& matches, bool firstOnly,
                 dynamic_array<Component*>& found)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (!matches(component))
            continue;
        // Space for ten is reserved only at the first match of a full search, so searches that
        // find nothing or want a single component do not pay for it.
        if (found.empty() && !firstOnly)
            found.reserve(10);
        found.push_back(&component);
        if (firstOnly)
            return true;
    }
    return false;
}

// Depth first over the children, without recursion: an explicit stack of (transform, next child).
void CollectDownwards(GameObject& root, const Matcher& matches, bool firstOnly, bool includeInactive,
                      dynamic_array<Component*>& found)
{
    // The root is searched whatever its active state; includeInactive only filters the objects
    // below it.
    if (CollectFrom(root, matches, firstOnly, found))
        return;
    Transform* rootTransform = root.QueryComponent<Transform>();
    if (rootTransform == nullptr)
        return;
    // A transform whose own components have been searched already, with the index of the child to
    // visit next.
    struct Step
    {
        Transform* transform;
        size_t next;
    };
    dynamic_array<Step> stack(MemLabel::TempAlloc);
    stack.push_back({rootTransform, 0});
    // Parents come before children and siblings keep their order: a root with children A and B,
    // where A has a child A1, is searched as root, A, A1, B.
    while (!stack.empty())
    {
        Step& top = stack.back();
        if (top.next >= top.transform->GetChildrenCount())
        {
            stack.pop_back();
            continue;
        }
        // The index must advance before the push at the end of the loop, because the push may move
        // the stack's storage and leave top dangling.
        Transform& child = top.transform->GetChild(top.next++);
        GameObject* childObject = child.GetGameObjectPtr();
        // A child skipped here is never pushed, so its whole subtree is left out with it.
        if (childObject == nullptr || (!includeInactive && !childObject->IsActive()))
            continue;
        if (CollectFrom(*childObject, matches, firstOnly, found))
            return;
        stack.push_back({&child, 0});
    }
}

// Searches the start object and then its parents up to the root. The active filter applies to the
// start object too, unlike in CollectDownwards. An inactive object is passed over, but the walk
// still goes on to its parent. Without a transform only the start object is searched.
void CollectUpwards(GameObject& start, const Matcher& matches, bool firstOnly, bool includeInactive,
                    dynamic_array<Component*>& found)
{
    Transform* transform = start.QueryComponent<Transform>();
    GameObject* current = &start;
    while (current != nullptr)
    {
        if ((includeInactive || current->IsActiveInHierarchy()) && CollectFrom(*current, matches, firstOnly, found))
            return;
        transform = transform != nullptr ? transform->GetParent() : nullptr;
        current = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    }
}

// Laid over a managed list so that its fields can be read and written directly. On a 64-bit build
// items lies at offset 16, size at 24 and version at 28; fields and order must match the managed
// side, or GetComponents would corrupt the list.
struct ManagedListLayout
{
    char header[16];
    ScriptingArrayPtr items;
    int32_t size;
    int32_t version;
};
}  // namespace

// The result takes one of three forms: with firstOnly a single wrapper or null, without a result
// list an array returned as an object, and with a result list null, the matches being written into
// the list.
ScriptingObject* GetComponents(const ComponentQuery& query)
{
    ScriptingClassPtr klass = query.type != nullptr ? ClassFromTypeObject(query.type) : nullptr;
    if (klass == nullptr)
        RaiseArgumentException("Type cannot be null.");
    const Matcher matches = MatcherFor(klass);
    dynamic_array<Component*> found(MemLabel::TempAlloc);
    // Direction 1 searches the parents; any other value searches the children.
    if (!query.recursive)
        CollectFrom(*query.gameObject, matches, query.firstOnly, found);
    else if (query.direction == 1)
        CollectUpwards(*query.gameObject, matches, query.firstOnly, query.includeInactive, found);
    else
        CollectDownwards(*query.gameObject, matches, query.firstOnly, query.includeInactive, found);

    if (query.firstOnly)
        return found.empty() ? nullptr : WrapperForObject(found[0]);
    const int32_t count = static_cast<int32_t>(found.size());
    // Without typedArray a new array has Component elements, whatever class was searched for.
    ScriptingClassPtr elementClass = query.typedArray ? klass : GetCoreScriptingClasses().component;
    ManagedListLayout* list = reinterpret_cast<ManagedListLayout*>(query.resultList);
    ScriptingArrayPtr array = list != nullptr ? list->items : nullptr;
    // A list keeps its array if the matches fit: for three matches an array of length 4 is reused,
    // while one of length 2 is replaced by a new one of exactly 3. Without a list a new array is
    // always made.
    if (array == nullptr || static_cast<int32_t>(ScriptingArray::GetLength(array)) < count)
        array = ScriptingArray::New(elementClass, sizeof(ScriptingObject*), count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArray::SetObjectElement(array, i, WrapperForObject(found[static_cast<size_t>(i)]));
    if (list == nullptr)
        return reinterpret_cast<ScriptingObject*>(array);
    // Elements past the new count would keep stale components alive.
    for (int32_t i = count; i < list->size && i < static_cast<int32_t>(ScriptingArray::GetLength(array)); ++i)
        ScriptingArray::SetObjectElement(array, i, nullptr);
    // The size may change only after the loop above, which needs the old count: going from five
    // matches to two clears elements 2, 3 and 4. A newly made array has nothing past the count to
    // clear.
    list->items = array;
    list->size = count;
    // Managed enumerators compare the version, so one that is still walking the list notices that
    // its contents were replaced.
    ++list->version;
    return nullptr;
}

// Answers engine, script and interface searches without building a list or a query. It looks only
// at the game object's own components and ignores whether the object is active.
ScriptingObject* GetComponentFastPath(GameObject& gameObject, ScriptingTypePtr type)
{
    // The type object's class read in place: this is the scripts' most frequent search.
    ScriptingClassPtr klass = type != nullptr ? const_cast<ScriptingClassPtr>(type->klass) : nullptr;
    if (const ClassType* engineType = PairedEngineType(klass))
        return WrapperForObject(gameObject.QueryComponentByType(engineType));
    // A script class or an interface: the first match of the object's own components, without the
    // general query's list.
    if (klass != nullptr)
    {
        // The same choice MatcherFor makes, without repeating the engine pairing that was ruled
        // out just above.
        Matcher matches;
        matches.klass = klass;
        matches.kind = ScriptingClass::IsInterface(klass) ? SearchKind::Interface : SearchKind::Script;
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component& component = gameObject.GetComponentAtIndex(i);
            if (matches(component))
                return WrapperForObject(&component);
        }
        return nullptr;
    }
    // Reached only when the type or its class is null. GetComponents looks the class up in its own
    // way and raises the argument exception if there is still none.
    ComponentQuery query;
    query.gameObject = &gameObject;
    query.type = type;
    query.firstOnly = true;
    query.includeInactive = true;
    query.typedArray = true;
    return GetComponents(query);
}

// Tries the name as an engine component type, then as a known script class, and last as the
// display name of a behaviour on this object. Scripts are returned as their managed instance.
ScriptingObject* GetComponentByName(GameObject& gameObject, const char* name)
{
    const ClassType* engineType = FindTypeByName(name);
    if (engineType != nullptr && engineType->IsDerivedFrom(Component::GetClassTypeStatic()))
        return WrapperForObject(gameObject.QueryComponentByType(engineType));
    ScriptingClassPtr scriptClass = static_cast<ScriptingClassPtr>(FindScriptClassByName(name));
    // The loop does not stop at a hit, so with several behaviours of that display name the last
    // one decides the class. An empty name is never compared.
    if (scriptClass == nullptr && *name != '\0')
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component& component = gameObject.GetComponentAtIndex(i);
            if (!component.Is<MonoBehaviour>())
                continue;
            const MonoBehaviour& behaviour = static_cast<const MonoBehaviour&>(component);
            if (behaviour.GetScriptClass() != nullptr && behaviour.GetScriptDisplayName() == name)
                scriptClass = behaviour.GetScriptClass();
        }
    if (scriptClass == nullptr)
        return nullptr;
    // Returns the first behaviour of the class or of one derived from it, which need not be the
    // one whose display name matched. Behaviours without an instance are skipped.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (!component.Is<MonoBehaviour>())
            continue;
        ScriptingObject* instance = static_cast<MonoBehaviour&>(component).GetInstance();
        ScriptingClassPtr own = instance != nullptr ? GetObjectClass(instance) : nullptr;
        if (own != nullptr && (own == scriptClass || ScriptingClass::IsSubclassOf(own, scriptClass)))
            return instance;
    }
    return nullptr;
}

namespace
{
constexpr uint32_t kHideFlagDontSave = 4;

bool ActiveInHierarchy(const GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Mode 2 keeps every object; modes 0 and 1 skip objects that are not saved; mode 1 also skips
// assets, inactive game objects and components whose game object is missing or inactive, except
// scriptable objects, which have no game object.
bool KeptBySearch(Object& object, int32_t mode)
{
    if (mode == 2)
        return true;
    if ((object.GetHideFlags() & kHideFlagDontSave) != 0)
        return false;
    if (mode == 0)
        return true;
    if (object.IsPersistent())
        return false;
    if (object.Is<GameObject>())
        return ActiveInHierarchy(static_cast<GameObject*>(&object));
    // Has to come before the component test: a scriptable object is also a behaviour, and without
    // a game object it would be dropped there.
    if (object.Is<MonoBehaviour>() &&
        static_cast<MonoBehaviour&>(object).GetScriptType() == kScriptTypeScriptableObjectDerived)
        return true;
    if (object.Is<Component>())
        return ActiveInHierarchy(static_cast<Component&>(object).GetGameObjectPtr());
    // What is neither a game object nor a component has no active state to go by.
    return true;
}
}  // namespace

// The native search by engine type is only a first, coarse step; the mode and the managed class
// then thin out its result. An unusable type is reported and gives null, while a valid type with
// no matches goes on to the array creation with a count of 0.
ScriptingArrayPtr FindObjectsOfType(ScriptingTypePtr type, int32_t mode)
{
    ScriptingClassPtr klass = type != nullptr ? ClassFromTypeObject(type) : nullptr;
    if (klass == nullptr)
    {
        ReportMessage("FindAllObjectsOfType: Invalid Type", 0, "", 0, kLogModeError, 0);
        return nullptr;
    }
    const ClassType* engineType = EngineTypeForScriptingClass(klass);
    if (engineType == nullptr)
    {
        ReportMessage(Format("FindAllObjectsOfType: The type has to be derived from VexraEngine.Object. Type is %s.",
                             ScriptingClass::GetName(klass))
                          .c_str(),
                      0, "", 0, kLogModeError, 0);
        return nullptr;
    }
    // In instance id order. Only what is found is sorted: a script class's engine type is the
    // behaviour's, so the search walks every behaviour of the program, and sorting them all for
    // the few of the class was most of a search's time (a scripted run that looks for its screen
    // every frame spent a third of its CPU there).
    dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(engineType, objects, false);
    cv::ScannedVector<std::pair<int32_t, ScriptingObject*>> found;
    for (Object* object : objects)
    {
        // The mode is tested first, so no wrapper is requested for an object that would be dropped
        // anyway.
        ScriptingObject* wrapper = KeptBySearch(*object, mode) ? WrapperForObject(object) : nullptr;
        ScriptingClassPtr own = wrapper != nullptr ? GetObjectClass(wrapper) : nullptr;
        // The id is stored beside the wrapper, so the sort needs neither the native nor the
        // managed object.
        if (own != nullptr && (own == klass || ScriptingClass::IsSubclassOf(own, klass)))
            found.emplace_back(object->GetInstanceID(), wrapper);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    cv::ScannedVector<ScriptingObject*> wrappers;
    wrappers.reserve(found.size());
    for (const auto& entry : found)
        wrappers.push_back(entry.second);
    return ScriptingArray::FromObjects(wrappers.data(), static_cast<int32_t>(wrappers.size()), klass);
}

// Gives a native behaviour to a scriptable object that managed code made with new. An object that
// already has a native pointer is left alone, so a repeated call has no effect once the object is
// bound.
void BindScriptableObject(ScriptingObject* object)
{
    if (object == nullptr || NativePointerOfWrapper(object) != nullptr)
        return;
    ScriptingClassPtr klass = GetObjectClass(object);
    const char* nameSpace = ScriptingClass::GetNamespace(klass);
    const char* name = ScriptingClass::GetName(klass);
    // The dot appears only with a namespace: Game and Item give Game.Item, an empty namespace
    // gives just Item.
    ReportMessage(Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                         nameSpace, *nameSpace != '\0' ? "." : "", name, name)
                      .c_str(),
                  0, "", 0, kLogModeWarning, 0);
    MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
    // The existing managed object is passed along with the class, since it is the one the caller
    // holds and the one to be bound. That is also why the result of ResetAndAwake is not needed.
    behaviour->SetScriptClass(klass, object);
    ResetAndAwake(*behaviour);
}
}  // namespace Scripting
